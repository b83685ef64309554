// The multiplayer screens on the toolkit: the entry screen ("OPSerMulti": the games found, Create,
// Join, Enter IP, Return), the lobby ("OPMulti": the players and their sides, the map and game type,
// the colour and nation boxes, the team buttons, ready or lock, the chat, Start and Leave), the
// address form ("EnterIPForm") and the password form ("Multi_Password"). The lobby's work is
// TLobby's; these forms show it and hand it the player's choices. The lobby's start hides the
// screens and starts the game with the sides of the start check.
#pragma once
#include "engine/multiplayer/MLobby.h"
#include "engine/multiplayer/MLobbyForm.h"
#include "engine/multiplayer/SIRCThread.h"
#include "engine/ui/UPlainControls.h"

#include <memory>

namespace zk::mp {

class TOPMultiForm;

// The waiting form ("Multiplayer wait for someone"): the players the game waits for, its reason
// and two ways out; its users set the mode before they show it.
class TWaitFor : public TDXForm {
 public:
  const char* ClassName() const override { return "TWaitFor"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void OnHide() override { ShownMode = 0; }
  void Tick() override;
  void Command(int32_t id) override;
  TMultiSession* Session = nullptr;
  uint8_t Mode = 1, ShownMode = 0;
  TDXImageFrame* Frame = nullptr;
  TDXImageListBox* List = nullptr;
  TDXLabel* Reason = nullptr;
  TDXImageButton *Left = nullptr, *Right = nullptr;
  uint64_t LastRefresh = 0;
  int32_t LayoutLook = -1;
  std::function<void()> quitGame;  // modes 2 to 4: the game screen asks whether to quit
};

// The lobby's one-line chat entry ("ChatForm"): Return sends the line as a chat line to the
// player's own and allied sides, hides the form and empties the line.
class TOPChatForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TOPChatForm"; }
  void Paint() override {}
  void FormInit() override;
  void Send();
  TMultiSession* Session = nullptr;
  TDXEdit* Edit = nullptr;
};

// The address form: OK (command 1) takes only an address that reads back as typed; Cancel is 2.
class TEnterIPForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TEnterIPForm"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  TDXImageFrame* Frame = nullptr;
  TDXImageButton *Ok = nullptr, *Cancel = nullptr;
  TDXImageEdit* Edit = nullptr;
  int32_t LayoutLook = -1;
};

// The password form: in host mode the password of the new game, in join mode that of the game
// joined; OK (485) puts it into GamePassword.
class TMulti_Password : public TDXForm {
 public:
  const char* ClassName() const override { return "TMulti_Password"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  TDXImageFrame* Frame = nullptr;
  TDXImageButton* Ok = nullptr;
  TDXImageEdit* Edit = nullptr;
  TDXLabel* Prompt = nullptr;
  uint8_t HostMode = 1;
  int32_t LayoutLook = -1;
};

class TCreateJoinRetunForm : public TDXForm {
 public:
  ~TCreateJoinRetunForm() override;
  const char* ClassName() const override { return "TCreateJoinRetunForm"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Tick() override;
  void Command(int32_t id) override;
  TMultiSession* Session() { return session_.get(); }

  // The IRC edit's line to the channel, or privately to the selected user (not row 0).
  void SendIrcLine();
  TIRCThread* Irc() { return irc_.get(); }

  TDXForm* Opener = nullptr;
  TDXImageFrame* Frame = nullptr;
  TDXImageButton *CreateButton = nullptr, *JoinButton = nullptr, *ReturnButton = nullptr, *EnterIpButton = nullptr,
                 *IrcSendButton = nullptr;
  TDXImageColourServerListBox* Servers = nullptr;
  TDXImageListBox* PlayerNames = nullptr;
  TDXImageColourListBox *IrcChat = nullptr, *IrcPlayers = nullptr;
  TDXImageEdit* IrcEdit = nullptr;
  int32_t LayoutLook = -1;
  bool FirstShowing = true;
  // A join switched to the host's mod: the next tick joins the same address again.
  bool RejoinPending = false;
  TDXLabel* Caption = nullptr;
  TOPMultiForm* Lobby = nullptr;
  TEnterIPForm* Address = nullptr;
  TMulti_Password* Password = nullptr;

 private:
  void ShowLobby();
  void ShowIrcLists();
  // The layout of the interface definitions' "Start MultiServer" with its lists made anew.
  void Layout();
  void GameRowSelected();
  int32_t SelectedRow() const;
  std::unique_ptr<TMultiSession> session_;
  std::unique_ptr<TIRCThread> irc_;
  std::vector<TGameRow> rows_;
  uint64_t lastDiscovery_ = 0, lastRebuild_ = 0, lastMasterPoll_ = 0;
  size_t shownChatRows_ = 0;
  std::vector<std::string> shownUsers_;
};

// Creates the screens on the desktop, hidden; the main menu's multiplayer command shows the
// entry screen.
TCreateJoinRetunForm* CreateMultiplayerScreens();
TCreateJoinRetunForm* MultiplayerEntryScreen();
// A mod switch: the entry screen, the lobby and the address and password forms are made anew for
// the new interface (the entry screen keeps the form it returns to). Not while they are shown (a
// join that switched to the host's mod goes on in them and joins again): false then, or without
// the screens.
bool RecreateMultiplayerScreens();
void ShowMultiplayerEntry(TDXForm* opener);

// The end of the ladder game in play (while a multiplayer game runs) reported once to the ladder
// service with the result code and error text: the service's answer, "OK" when no ladder game is
// in play. The game menu's quit reports code 4, a crash code 3 with the crash's message.
std::string ReportLadderGameInPlayEnd(uint8_t code, const std::string& error);

}  // namespace zk::mp
