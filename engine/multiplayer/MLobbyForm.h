// The lobby screen ("OPMulti") laid out from the interface definitions: the tabs (players and
// teams, game options, map, kick, other games), the chat, the name field, the status lines and
// the lock, random and several-players boxes, Start and Leave. The players tab holds a row per
// team and a row per side with the side's colour, nation and position boxes, its join button,
// its closed box, its status picture and the leader's avatar. Everything the player changes goes
// to TLobby, which sends it to the host; the screen redraws from what the host sends back.
#pragma once
#include "engine/gameui/UAvatarEditor.h"
#include "engine/multiplayer/MColourListBox.h"
#include "engine/multiplayer/MLobby.h"
#include "engine/ui/USkinControls.h"

#include <array>
#include <memory>

namespace zk::mp {

class TOPMultiForm;
class TCreateJoinRetunForm;
class TWaitFor;
class TOPChatForm;

// The gallery of the players' faces, by player index + 1.
inline const std::string kAvatarGallery = "MULTIAVATARS";

// An element of the interface definitions (empty when the templates lack it).
OElement LobbyElement(const std::string& section, const std::string& name);

// An edit placed at an element of a section and skinned by the "window" element of its own.
void PlaceEdit(TDXImageEdit* edit, const std::string& section, const std::string& place, const std::string& skin);
// A form's frame laid out from the "window" element of its section, at the form's corner.
void LayFrame(TDXImageFrame* frame, const std::string& section);

// A player of the lobby's record as the avatar editor and the side rows read it.
TAvatarPlayer LobbyAvatarPlayer(const TMultiPlayerInfo& player);

// The colours of the colour box's background, by colour number 1..8 (0x00RRGGBB).
uint32_t LobbyColourRgb(int32_t colour);

// The status picture of a side row: 1 the host's side, 2 ready, 3 not ready; another kind hides it.
class TStatus : public TDXControl {
 public:
  void Init() override;
  void Paint() override {}
  const char* ClassName() const override { return "TStatus"; }
  void SetStatus(int32_t kind);
  TDXImage* Image = nullptr;
  int32_t Kind = 0;
};

// A team row of the players tab.
class TMTeam : public TDXControl {
 public:
  void Init() override;
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TMTeam"; }
  // Tall enough for that many side rows (grows by one repeat step at least).
  void FitFrame(int32_t rows);
  void SetButtonCaption(const std::u16string& text);

  TDXImageFrame* Frame = nullptr;
  TDXImageButton *JoinButton = nullptr, *AddComputer = nullptr;
  OElement JoinElement;
  TDXImageEdit* NameEdit = nullptr;
  TDXImageComboBox* Location = nullptr;
  TDXLabel* Count = nullptr;
  int32_t FrameHeight = 0;
};

// A side row of the players tab: a form of its own, so its join button's command reaches it.
class TStrana : public TDXForm {
 public:
  void FormInit() override;
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  void Command(int32_t id) override;
  const char* ClassName() const override { return "TStrana"; }
  void SetButtonCaption(const std::u16string& text);

  TOPMultiForm* Lobby = nullptr;
  TDXImageFrame* Frame = nullptr;
  TDXLabel* Names = nullptr;
  TDXImageComboBox *Colour = nullptr, *Nation = nullptr, *Position = nullptr;
  OElement JoinElement;
  TDXImageButton* JoinButton = nullptr;
  TDXImageCheckbox* Lock = nullptr;
  TStatus* Status = nullptr;
  TDXLayerImage* Avatar = nullptr;
  int32_t Leader = -1;  // the player index whose avatar the row shows
  int32_t FrameHeight = 0;
};

class TMPlayers : public TDXControl {
 public:
  void Paint() override {}
  const char* ClassName() const override { return "TMPlayers"; }
  std::array<TMTeam*, 9> Teams{};
  std::array<TStrana*, 12> Rows{};
};

class TMOptions : public TDXControl {
 public:
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TMOptions"; }
  std::array<TDXLabel*, 30> Labels{};
  std::array<TDXImageComboBox*, 30> Boxes{};
  std::array<std::vector<std::u16string>, 31> Hints;
};

class TMMapGame : public TDXControl {
 public:
  void Init() override;
  void Paint() override {}
  const char* ClassName() const override { return "TMMapGame"; }
  // The map picture ("missions\_multiplayer\<folder>\mappic.tga"), hidden when the map has none.
  void ShowMapPicture(const std::string& folder);
  // The map's description, wrapped to the content's width; a scroll bar beside it when it is
  // longer than the content shows.
  void SetDescription(const std::u16string& text);
  void ScrollDescription(int32_t firstLine);

  TDXImage* Picture = nullptr;
  TDXImageComboBox *MapBox = nullptr, *GameTypeBox = nullptr;
  TDXImageText* Description = nullptr;
  TDXImageScrollBar* DescriptionBar = nullptr;
  std::vector<std::u16string> DescriptionLines;
  int32_t DescriptionRows = 1;
  TDXLabel *Hint1 = nullptr, *Hint2 = nullptr;
  std::string Folder, GameType;
};

class TMServers : public TDXControl {
 public:
  void Init() override;
  void Paint() override {}
  const char* ClassName() const override { return "TMServers"; }
  TDXImageListBox* Names = nullptr;
  TDXImageColourServerListBox* Games = nullptr;
  TDXImageButton* JoinButton = nullptr;
  TDXLabel *Hint1 = nullptr, *Hint2 = nullptr;
};

class TMKick : public TDXControl {
 public:
  void Init() override;
  void Paint() override {}
  const char* ClassName() const override { return "TMKick"; }
  TDXImageListBox* List = nullptr;
  TDXImageButton* KickButton = nullptr;
  TDXLabel* Hint = nullptr;
};

// The ladder tab: a normal or a ladder game (the host chooses), the ladder login.
class TMClanBase : public TDXControl {
 public:
  void Init() override;
  void Paint() override {}
  const char* ClassName() const override { return "TMClanBase"; }
  TDXImageComboBox* GameTypeBox = nullptr;
  TDXLabel *Hint1 = nullptr, *Hint2 = nullptr;
  TDXImageEdit *UserEdit = nullptr, *PasswordEdit = nullptr;
  TDXImageButton* LoginButton = nullptr;
};

class TOPMultiForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TOPMultiForm"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Tick() override;
  void Command(int32_t id) override;
  bool HandleEvent(const TDXEvent& event) override;
  // A new lobby on the session (after hosting or joining).
  void Open(TMultiSession& session);
  TLobby* Logic() { return lobby_.get(); }
  TMultiSession* Session() { return session_; }

  void SelectTab(int32_t tab);
  // The avatar editor for a player's avatar (a client's ready box is unticked first).
  void AvatarClicked(int32_t player);
  void TabClicked(int32_t tab);
  // The ladder tab, its panel and its checks exist only when the settings and the mod allow it.
  static bool LadderAvailable();
  // The language text of the hover hint at a point of the form (0: none).
  int32_t HintTextAt(int32_t x, int32_t y) const;

  TCreateJoinRetunForm* ReturnForm = nullptr;
  TDXImageFrame *Window = nullptr, *KickFrame = nullptr;
  std::array<TDXImageCheckbox*, 6> Tabs{};
  TDXImageButton *StartButton = nullptr, *LeaveButton = nullptr;
  TDXImageCheckbox *LockBox = nullptr, *RandomPositionsBox = nullptr, *RandomColoursBox = nullptr,
                   *MultiSideBox = nullptr;
  TDXImageListBox* ChatList = nullptr;
  TDXImageEdit *NameEdit = nullptr, *ChatEdit = nullptr;
  TDXLabel *CaptionLabel = nullptr, *JoinResultLabel = nullptr, *CounterLabel = nullptr, *StatusLabel = nullptr;
  // The short code of the players' public values (see TMultiSession::ValuesCode).
  TDXLabel* CodeLabel = nullptr;
  TMPlayers* PlayersPanel = nullptr;
  TMOptions* OptionsPanel = nullptr;
  TMMapGame* MapPanel = nullptr;
  TMKick* KickPanel = nullptr;
  TMServers* ServersPanel = nullptr;
  TMClanBase* LadderPanel = nullptr;
  TWaitFor* Wait = nullptr;
  TOPChatForm* ChatEntry = nullptr;
  int32_t LayoutLook = -1;
  int32_t CurrentTab = 1;
  TDXControl* FocusControl = nullptr;

 private:
  void Layout();
  void Refresh();
  void FillPlayers();
  void FillSideRow(TStrana* row, int32_t team, const std::vector<int32_t>& members, bool own);
  // The row shows the portrait of its side's leader, made anew when the leader's avatar changed.
  void ShowLeaderAvatar(TStrana* row, int32_t leader);
  void LayOptions();
  void ShowSettings();
  void FillGameList();
  void KeepFocus();
  void SendOwnAvatar();
  void GameStarts();
  // The "Connecting to" dialog of a join (the lobby's wait for the join).
  bool WaitForJoin(const std::u16string& text);
  // The ladder tab made anew with the ladder service's state; its game-type box's handler; the
  // login of command 1029.
  void MakeLadderPanel();
  void LadderTypeChanged(int32_t row);
  void ShowLadderType(int32_t row);
  void LadderLogin();
  std::u16string PlayerName() const;
  std::unique_ptr<TLobby> lobby_;
  TMultiSession* session_ = nullptr;
  int32_t hintShown_ = 0;  // the text of the hover hint shown, 0 none
  int32_t shownRefresh_ = -1;
  std::string shownMap_;
  std::vector<TGameServerInfo> shownGames_;  // the games the list's rows point at
  size_t shownChat_ = 0;
  bool filling_ = false;
  // The players' gallery of faces, made once from the avatars known: entry k + 1 is the face of
  // player k while it leads a side, else empty.
  void MakeAvatarGallery();
  struct TLeaderAvatar {
    std::unique_ptr<TAvatarType> avatar;
    uint8_t sex = 255;
  };
  std::array<TLeaderAvatar, kMaxPlayers> avatars_;
};

}  // namespace zk::mp
