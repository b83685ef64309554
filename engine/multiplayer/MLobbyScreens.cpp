/*
 * Builds and drives the multiplayer front end: an entry screen with the games found and an IRC
 * chat, modal forms for an address and a password, a waiting form and a chat line. The entry
 * screen owns the session: OnShow makes it, commands 801 and 802 lend it to the lobby through
 * Lobby->Open, and 814 disconnects and destroys it. In between, Tick polls the session, the master
 * list and the IRC thread and redraws what changed. The hooks set in CreateMultiplayerScreens look
 * up g_entry at each call, so they stay valid when the screens are made anew.
 */
#include "engine/multiplayer/MLobbyScreens.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/gameui/UAvatarEditor.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/graphics/FontList.h"
#include "engine/multiplayer/MGameForms.h"
#include "engine/multiplayer/SOnline.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk::mp {

namespace {

// The one entry screen, or null before its creation and after its destructor. The lobby hooks test
// it at each call instead of keeping a pointer.
TCreateJoinRetunForm* g_entry = nullptr;

std::string ProfileName() { return WideToAnsi(GetProfileName()); }

}  // namespace

// ---- address and password ----------------------------------------------------------------------

void TEnterIPForm::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"enterip:|wind");
  Edit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"enterip edit:|Lst");
  Ok = CreateCommandButton(this, u"enterip", 485, u"1");
  Ok->SetCommand(1);
  Cancel = CreateCommandButton(this, u"enterip", 486, u"2");
  Cancel->SetCommand(2);
  // Marks the form as not laid out, so the first OnShow places the controls that were made here
  // with empty bounds.
  LayoutLook = -1;
}

void TEnterIPForm::OnShow() {
  // The typed address stays while the look does.
  if (InterfaceLook != LayoutLook) {
    LayFrame(Frame, "enterip");
    LayButton(Ok, "enterip", "ok");
    LayButton(Cancel, "enterip", "cancel");
    PlaceEdit(Edit, "enterip", "edit", "enterip edit");
    Edit->ChangeDelay = 1000;
    // Stands inside the look test, so only a first showing or a change of look puts this default
    // back over what the player typed.
    Edit->SetText(u"127.0.0.1");
    Width = Frame->Width;
    Height = Frame->Height;
    LayoutLook = InterfaceLook;
  }
  // Comes after the layout because the form's size is taken from the frame there.
  CenterOnScreen();
  Edit->SetFocus();
}

void TEnterIPForm::Command(int32_t id) {
  if (id == 1) {
    try {
      // The parsed bytes and port arrive in the shared JoinAddress, so the conversion below may
      // only follow a parse that did not throw.
      ParseJoinAddress(WideToAnsi(Edit->Text));
    } catch (const EBadJoinAddress&) {
      return;  // an address that does not read back is refused silently
    }
    JoinAddressValue = TSockAddr::Ipv4(JoinAddress.bytes[0], JoinAddress.bytes[1], JoinAddress.bytes[2],
                                       JoinAddress.bytes[3], JoinAddress.port);
    // The entry screen's command 1019 goes on to join only when ShowModal returns this 1.
    ModalResult = 1;
  } else if (id == 2) {
    ModalResult = 2;
  }
}

void TMulti_Password::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"MultiPassword:|Wind");
  Ok = CreateCommandButton(this, u"Multi", 485, u"Ok");
  Prompt = Create<TDXLabel>(this, 0, 0, 0, 0, u"PasswordLabel");
  Edit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"pass edit:|$E1");
  LayoutLook = -1;
}

void TMulti_Password::OnShow() {
  if (InterfaceLook != LayoutLook) {
    LayFrame(Frame, "MultiPassword");
    LayButton(Ok, "MultiPassword", "ok");
    // The label is replaced, not restyled. The one from FormInit is a placeholder that gives the
    // first layout something to free.
    Prompt->Free();
    Prompt = StyledLabel(this, "MultiPassword", "password", u"MultiAvatar password", 0, u"");
    PlaceEdit(Edit, "MultiPassword", "edit", "pass edit");
    Edit->ChangeDelay = 1000;
    Edit->IsMasked = true;
    Width = Frame->Width;
    Height = Frame->Height;
    LayoutLook = InterfaceLook;
  }
  CenterOnScreen();
  // HostMode can differ from one showing to the next while the look stays the same, so the prompt
  // is set outside the layout block.
  Prompt->SetCaption(GetText(HostMode ? 1040 : 1041));
  // The previous password must not be offered for another game.
  Edit->SetText(u"");
  Edit->SetFocus();
}

void TMulti_Password::Command(int32_t id) {
  if (id != 485) return;
  // The limit counts bytes of the converted text: an entry of 25 bytes keeps its first 20, and an
  // empty edit gives an empty password. The entry screen clears GamePassword before it shows this
  // form, so leaving without OK also means no password.
  GamePassword = WideToAnsi(Edit->Text).substr(0, 20);
  ModalResult = 485;
}

// ---- the waiting form ----

void TWaitFor::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Waitfor:|wind");
  Left = CreateCommandButton(this, u"Waitfor", 823, u"BtLeft");
  Right = CreateCommandButton(this, u"Waitfor", 803, u"BtRight");
  Reason = Create<TDXLabel>(this, 0, 0, 0, 0, u"Waitfor why");
  List = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Waitfor listbox:|Waitfor listbox");
  LayoutLook = -1;
  // Mode starts at 1, so 0 differs from it and the first Tick fills the form without waiting.
  ShownMode = 0;
}

void TWaitFor::OnShow() {
  if (InterfaceLook != LayoutLook) {
    OElement w = LobbyElement("Waitfor", "window");
    // The definition's window position is dropped: the frame sits at the form's own origin, and
    // CenterOnScreen places the form.
    w.X = w.Y = 0;
    Frame->SetElement(w, true);
    LayButton(Left, "Waitfor", "left");
    LayButton(Right, "Waitfor", "right");
    List->Free();
    List = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Waitfor listbox:|Waitfor listbox");
    PlaceListBox(List, "Waitfor", "Waitfor listbox");
    const OElement c = LobbyElement("Waitfor", "caption");
    Reason->UseStyle = false;
    // A caption without a font style of its own falls back to "Label text".
    Reason->Canvas->Font = StyleFont(c.FontStyle.empty() ? "Label text" : c.FontStyle, Reason->TextColour);
    Reason->SetBounds(c.X, c.Y, c.Width, c.Height);
    Reason->SetCaption(u"");
    Width = Frame->Width;
    Height = Frame->Height;
    LayoutLook = InterfaceLook;
  }
  CenterOnScreen();
}

// Polls the session's game info and rebuilds the form from the rows that WaitFormRows computes for
// the current mode. The form keeps no list of players itself, so a change in the session shows up
// at the next refresh.
void TWaitFor::Tick() {
  if (!Session) return;
  const uint64_t now = MonotonicMs();
  if (Mode != ShownMode) {
    ShownMode = Mode;
    // Zero lifts the time limit below, so a new mode shows at once. OnHide sets ShownMode to 0,
    // which gives the same immediate refresh when the form is shown again.
    LastRefresh = 0;
  }
  // At most one refresh per 100 ms: after one at 5000, a tick at 5099 returns here and one at 5100
  // goes on.
  if (LastRefresh != 0 && now < LastRefresh + 100) return;
  LastRefresh = now;
  const TWaitRows rows = WaitFormRows(Session->GameInfo(), Mode, Session->ServerIndex());
  // A text number of 0 means there is no reason to show, and the caption is emptied.
  Reason->SetCaption(rows.reasonText ? GetText(rows.reasonText) : u"");
  if (Left->Enabled != rows.leftEnabled) {
    Left->Enabled = rows.leftEnabled;
    Left->Invalidate();
  }
  List->Clear();
  for (const std::string& n : rows.names) List->AddItem(AnsiToWide(n));
  // The new list may be shorter than the old one, so the kept selection is brought back into
  // range.
  List->ClampSelection();
  List->Invalidate();
}

// The right button (803) leaves: in mode 1 by a leave message to the session, otherwise by
// quitGame if it is set, or else by asking the game screen. The left button (823) gives up waiting
// for the silent players and keeps the game.
void TWaitFor::Command(int32_t id) {
  if (!Session) return;
  if (id == 803) {
    Hide();
    if (Mode == 1) {
      Session->SendLeave();
    } else if (quitGame) {
      quitGame();
    } else if (TGameScreen* screen = GameScreen()) {
      // The game screen asks whether to leave; the form may show again when the player stays.
      WaitFormAllowed = false;
      screen->Command(592);
      WaitFormAllowed = true;
    }
  } else if (id == 823 && Mode >= 2) {
    // Mode 1 never gets here, so the session is told to stop waiting only in the modes from 2 up.
    Session->StopWaitingForSilent(static_cast<uint8_t>(Mode));
  }
}

// ---- the lobby's chat entry --------------------------------------------------------------------

void TOPChatForm::FormInit() {
  // A strip 20 pixels high at the bottom of the form: with a Height of 600 it starts at 580. It is
  // placed only once, from the size the form has now.
  Edit = Create<TDXEdit>(this, 0, Height - 20, Width, 20, u"ChatEd");
  Edit->OnEnter = [this](TDXControl*) { Send(); };
}

// Without a session the line is dropped, but the form still hides and empties, so Enter closes it
// in either case.
void TOPChatForm::Send() {
  if (!Edit) return;
  if (Session) SendTeamChatWrapped(*Session, LobbyMultiDef, WideToAnsi(Edit->Text));
  Hide();
  Edit->SetText(u"");
}

// ---- the entry screen --------------------------------------------------------------------------

TCreateJoinRetunForm* CreateMultiplayerScreens() {
  // A repeated call must stop here. Going on would make a second entry screen and wrap the
  // openScreen hook around itself once more.
  if (g_entry) return g_entry;
  g_entry = TDXControl::Create<TCreateJoinRetunForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"OPSerMulti");
  g_entry->Hide();
  CreateMultiplayerGameForms();
  // The running game: its loading phase, waiting form and server messages each frame; Enter opens
  // the chat, the diplomacy button the diplomacy form; a side's flag for the scripts.
  GameScreenHooks.multiplayerFrame = [] { MultiFrameHook(g_entry && g_entry->Lobby ? g_entry->Lobby->Wait : nullptr); };
  GameScreenHooks.multiplayerStarting = MultiGameStarting;
  GameScreenHooks.openChat = [] {
    // All three are needed: a multiplayer game, a chat form and an active session. Otherwise the
    // key does nothing.
    if (IsMultiplayer && InGameChatForm() && ActiveGameSession()) InGameChatForm()->Show();
  };
  // The handler found here is captured by value, because the new lambda outlives this function. It
  // still gets every command but 794 in a multiplayer game, and may be empty.
  auto previous = GameScreenHooks.openScreen;
  GameScreenHooks.openScreen = [previous](int32_t command) {
    if (command == 794 && IsMultiplayer) return ShowDiplomacy();
    if (previous) previous(command);
  };
  // The avatar editor works on the lobby's player table; what it applies goes to the host.
  AvatarEditorHooks.localSlot = [] {
    TOPMultiForm* lobby = g_entry ? g_entry->Lobby : nullptr;
    // Slot 0 is the answer while there is no lobby or its logic is not there yet.
    return lobby && lobby->Logic() ? lobby->Logic()->Info().myIndex : 0;
  };
  AvatarEditorHooks.player = [](int32_t slot) {
    TOPMultiForm* lobby = g_entry ? g_entry->Lobby : nullptr;
    // A slot outside 0 to kMaxPlayers - 1 gets a default player, which keeps the index into the
    // player table in range.
    if (!lobby || !lobby->Logic() || slot < 0 || slot >= kMaxPlayers) return TAvatarPlayer{};
    return LobbyAvatarPlayer(lobby->Logic()->Info().players[static_cast<size_t>(slot)]);
  };
  AvatarEditorHooks.sendAvatar = [](int32_t sex, const std::string& avatar) {
    TOPMultiForm* lobby = g_entry ? g_entry->Lobby : nullptr;
    // The avatar text is cut to 255 bytes before it is sent; without a session nothing is sent.
    if (lobby && lobby->Session()) lobby->Session()->SendLobbyCommand(17, sex, 0, 0, avatar.substr(0, 255));
  };
  AvatarEditorHooks.lobbyTick = [] {
    if (g_entry && g_entry->Lobby) g_entry->Lobby->Tick();
  };
  AvatarEditorHooks.lobbyTicksItself = [] { return g_entry && g_entry->Lobby && g_entry->Lobby->Visible; };
  // The end of a ladder game goes to the ladder service.
  MultiDebriefHooks.isLadderGame = [] { return LadderGameInPlay.has_value(); };
  MultiDebriefHooks.reportLadderGameEnd = [](int32_t result, bool lost) {
    // Without a ladder game there is nothing to report, and the caller gets "OK".
    if (!LadderGameInPlay) return std::string("OK");
    return ReportLadderGameEnd(*LadderGameInPlay, static_cast<uint8_t>(result), lost, "");
  };
  GameScreenHooks.reportLadderQuit = [] { return ReportLadderGameInPlayEnd(4, ""); };
  RunProgramHooks().crashed = [](const std::string& message) { ReportLadderGameInPlayEnd(3, message); };
  OrderHooks.setAlliedVictory = [](int32_t side, bool on) {
    // Sides 0 to 8 have a flag; other numbers from a script are ignored and do not index past the
    // table.
    if (side >= 0 && side <= 8) SideScriptFlags[static_cast<size_t>(side)] = on ? 1 : 0;
  };
  return g_entry;
}

TCreateJoinRetunForm* MultiplayerEntryScreen() { return g_entry; }

std::string ReportLadderGameInPlayEnd(uint8_t code, const std::string& error) {
  if (!ActiveGameSession() || !LadderGameInPlay) return "OK";
  // One end per game: a quit refused by the service ends the program through the crash path,
  // which then has nothing more to report.
  const TLadderGame game = *LadderGameInPlay;
  // The value was copied first because the reset destroys it. Clearing before the report means a
  // call that arrives during the report finds no game and returns "OK".
  LadderGameInPlay.reset();
  return ReportLadderGameEnd(game, code, false, error);
}

// Frees the old forms and makes new ones, while the hooks installed earlier stay in place. They
// read g_entry on each call and so find the new screen.
bool RecreateMultiplayerScreens() {
  TCreateJoinRetunForm* old = g_entry;
  // A join that switched to the host's mod is still inside these forms: they stay and join again.
  if (!old || old->Visible || (old->Lobby && old->Lobby->Visible)) return false;
  TDXForm* opener = old->Opener;
  // The pointers are read before anything is freed, since the waiting form and the chat entry are
  // reached through the lobby. These forms live on the desktop, not inside the entry screen, so
  // each is freed by itself.
  TDXControl* wait = old->Lobby ? old->Lobby->Wait : nullptr;
  TDXControl* chat = old->Lobby ? old->Lobby->ChatEntry : nullptr;
  for (TDXControl* form : {wait, chat, static_cast<TDXControl*>(old->Lobby), static_cast<TDXControl*>(old->Address),
                           static_cast<TDXControl*>(old->Password)})
    if (form) form->Free();
  old->Free();
  // The FormInit of the new entry screen makes the lobby, address and password forms too, so only
  // this one is created here.
  g_entry = TDXControl::Create<TCreateJoinRetunForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"OPSerMulti");
  g_entry->Hide();
  g_entry->Opener = opener;
  return true;
}

// The desktop's end takes the screens along: the next start makes them anew.
TCreateJoinRetunForm::~TCreateJoinRetunForm() {
  // The test keeps the end of a replaced screen from clearing the pointer to its successor.
  if (g_entry == this) g_entry = nullptr;
  // The body of a destructor runs before the members are destroyed, so the status queries let go
  // of the session while it still exists.
  if (session_) SetStatusSession(nullptr);
}

void ShowMultiplayerEntry(TDXForm* opener) {
  TCreateJoinRetunForm* f = CreateMultiplayerScreens();
  // Kept so that command 814 can show the caller's form again; null is allowed and then nothing is
  // shown on return.
  f->Opener = opener;
  if (opener) opener->Hide();
  f->Show();
}

// Makes the parts that last as long as the form. The game, player and IRC lists are not among
// them: they are null until the first OnShow runs Layout.
void TCreateJoinRetunForm::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Start MultiServer:|wind");
  Caption = StyledLabel(this, "Start MultiServer", "caption", u"Caption", 0, GetText(847));
  const std::u16string s = u"Start MultiServer";
  JoinButton = CreateCommandButton(this, s, 802, u"Join");
  CreateButton = CreateCommandButton(this, s, 801, u"Create");
  ReturnButton = CreateCommandButton(this, s, 814, u"Reurn");
  ReturnButton->IsCancel = true;
  EnterIpButton = CreateCommandButton(this, s, 1019, u"EnterIP");
  IrcSendButton = CreateCommandButton(this, s, 1115, u"ircsend");
  TIrcLobbyHooks h;
  h.screenExists = [] { return true; };
  // The name is read at each call, so a name stored later through setPlayerName is picked up.
  h.playerName = [] {
    return CleanPlayerName(ProductKey ? ProductKey->ReadString("MultiPlayerName", "") : "", ProfileName());
  };
  h.setPlayerName = [](const std::string& name) {
    if (ProductKey) ProductKey->WriteString("MultiPlayerName", name);
  };
  h.myIP = [] { return std::string("ERROR"); };
  h.logFolder = fs::GameFolder();
  irc_ = std::make_unique<TIRCThread>(h);
  // The lobby and the two dialogs are made on the desktop because ShowLobby hides this form before
  // it shows the lobby.
  Lobby = Create<TOPMultiForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"OPMulti");
  Lobby->Hide();
  Lobby->ReturnForm = this;
  Address = Create<TEnterIPForm>(Desktop, 0, 0, 0, 0, u"EnterIPForm");
  Address->Hide();
  Password = Create<TMulti_Password>(Desktop, 0, 0, 0, 0, u"Multi_Password");
  Password->Hide();
  LayoutLook = -1;
}

void TCreateJoinRetunForm::Layout() {
  const std::string s = "Start MultiServer";
  LayFrame(Frame, s);
  LayButton(ReturnButton, s, "return");
  LayButton(JoinButton, s, "join");
  LayButton(CreateButton, s, "create");
  LayButton(EnterIpButton, s, "enterip");
  LayButton(IrcSendButton, s, "ircsend");
  // The lists and the IRC line are made anew for the look.
  for (TDXControl* old : std::initializer_list<TDXControl*>{Servers, PlayerNames, IrcEdit, IrcChat, IrcPlayers})
    if (old) old->Free();
  // On the first layout the five pointers are null and the loop above frees nothing; later each
  // freed control is replaced below before it is used again.
  Servers = Create<TDXImageColourServerListBox>(this, 0, 0, 0, 0, u"MSServers listbox:|Start MultiServer_Servery");
  PlaceListBox(Servers, s, "MSServers listbox", "servers");
  Servers->ShowServerIcons = true;
  Servers->OnChange = [this](TDXControl*) { GameRowSelected(); };
  // A double click does the same as the Join button, with the password question and the checks in
  // command 802.
  Servers->OnDblClick = [this](TDXControl*) { Command(802); };
  // The names of the players of the game under the selection, as that game answers.
  PlayerNames = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"msplayers listbox:|Start MultiServer_Hraci");
  PlaceListBox(PlayerNames, s, "msplayers listbox", "players");
  IrcEdit = Create<TDXImageEdit>(this, 0, 0, 0, 0, u"ircchat edit:|Start MultiServer_ircchatedit");
  PlaceEdit(IrcEdit, s, "ircchatedit", "ircchat edit");
  IrcEdit->OnEnter = [this](TDXControl*) { SendIrcLine(); };
  // Stays off until ShowIrcLists copies the IRC thread's editEnabled.
  IrcEdit->Enabled = false;
  // The IRC lobby below the games: its chat, its users and the line to send.
  IrcChat = Create<TDXImageColourListBox>(this, 0, 0, 0, 0, u"irclobbychat listbox:|Start MultiServer_ircchat");
  PlaceListBox(IrcChat, s, "irclobbychat listbox", "ircchat");
  IrcPlayers = Create<TDXImageColourListBox>(this, 0, 0, 0, 0, u"irclobbyplayers listbox:|Start MultiServer_ircplayers");
  PlaceListBox(IrcPlayers, s, "irclobbyplayers listbox", "ircplayers");
  IrcPlayers->OnChange = [this](TDXControl*) {
    // The choice is stored with the IRC lists because ShowIrcLists restores it from there after it
    // refills the users.
    if (irc_) irc_->Lists().selectedUser = IrcPlayers->Selection;
  };
  // The new lists are empty, so the record of what is shown starts again too. Otherwise
  // ShowIrcLists would take the old rows as still shown and leave the lists blank.
  shownChatRows_ = 0;
  shownUsers_.clear();
  Width = Frame->Width;
  Height = Frame->Height;
  CenterOnScreen();
}

// Turns the list's selection into an index for rows_, or -1 for none. With three rows a selection
// of 2 is valid and 3 gives -1, so callers need only test for a negative result.
int32_t TCreateJoinRetunForm::SelectedRow() const {
  const int32_t row = Servers ? Servers->Selection : -1;
  return row >= 0 && row < static_cast<int32_t>(rows_.size()) ? row : -1;
}

void TCreateJoinRetunForm::GameRowSelected() {
  const int32_t row = SelectedRow();
  if (row < 0) {
    Servers->Selection = -1;
    return;
  }
  // Only asks for the names. They are read from session_->Names() at a later rebuild in Tick.
  if (session_) session_->QueryNames(rows_[static_cast<size_t>(row)].server.address);
}

void TCreateJoinRetunForm::OnShow() {
  // A session that is still there is kept, as when the screen is shown again after the lobby. Only
  // the first showing and one after command 814 make a new one.
  if (!session_) {
    TSessionConfig c = GameSessionConfig();
    // A ladder game given up (a lost host, players dropped) is reported lost.
    c.reportLadderLoss = [] {
      if (LadderGameInPlay) SendLadderGameEnd(*LadderGameInPlay, 0, true, "");
    };
    c.playerName = CleanPlayerName(ProductKey ? ProductKey->ReadString("MultiPlayerName", "") : "", ProfileName());
    session_ = std::make_unique<TMultiSession>(c);
    session_->StartClient();
    // The master-server list asks its servers for their status through this session's socket.
    SetStatusSession(session_.get());
  }
  // Must come before the lists are used below, since the first layout creates them.
  if (InterfaceLook != LayoutLook) {
    Layout();
    LayoutLook = InterfaceLook;
  }
  // Zero means due now, so the next Tick polls, searches and rebuilds without waiting for its
  // intervals.
  lastDiscovery_ = lastRebuild_ = lastMasterPoll_ = 0;
  Servers->ClearRows();
  PlayerNames->Clear();
  // Emptied together with the visible rows, because a selection in the list is used as an index
  // into rows_.
  rows_.clear();
  WaitFormAllowed = true;
  if (OnlineServices().master) OnlineServices().master->StartRefresh();
  // The IRC identity from the player's name, and the lobby's server (a setting; none: no IRC).
  const std::string ircServer = ProductKey ? ProductKey->ReadString("IrcServerAddress", "") : std::string();
  // Connects on the first showing or whenever the connection is gone, but only with a server set.
  // Without one FirstShowing stays true.
  if ((FirstShowing || !irc_->IsConnected()) && !ircServer.empty()) {
    FirstShowing = false;
    const std::string name =
        CleanPlayerName(ProductKey ? ProductKey->ReadString("MultiPlayerName", "") : "", ProfileName());
    // For a player named Anna the filter gets "Anna", the game prefix followed by "Anna", and
    // "RAnnaN" as the real name.
    const std::string user = NickFilter(name, true), real = NickFilter("R" + name + "N", true);
    irc_->SetNames(&user, NickFilter(kGamePrefix + name, false), nullptr, &real);
    irc_->RequestConnect(ircServer);
  }
}

void TCreateJoinRetunForm::SendIrcLine() {
  const std::string text = WideToAnsi(IrcEdit->Text);
  if (text.empty() || !irc_) return;
  const int32_t row = IrcPlayers->Selection;
  if (row > 0 && row < static_cast<int32_t>(IrcPlayers->Items.size())) {
    // The message goes to the row's key, which is stored apart from the text on display.
    const std::string target = WideToAnsi(IrcPlayers->GetKey(row));
    irc_->SendText(text, &target);
  } else {
    irc_->SendText(text, nullptr);
  }
  IrcEdit->SetText(u"");
}

void TCreateJoinRetunForm::ShowIrcLists() {
  // Pumped first, so that the lists read below include what has just arrived.
  irc_->Pump();
  const TLobbyLists& l = irc_->Lists();
  if (IrcEdit->Enabled != l.editEnabled) {
    IrcEdit->Enabled = l.editEnabled;
    IrcEdit->Invalidate();
  }
  // The chat rows (the thread keeps at most its limit; a shorter list starts again).
  if (l.chat.size() < shownChatRows_) {
    IrcChat->ClearRows();
    shownChatRows_ = 0;
  }
  if (l.chat.size() != shownChatRows_) {
    // Only the new rows are added: with 10 shown and 12 in the list, rows 10 and 11 are appended.
    for (; shownChatRows_ < l.chat.size(); ++shownChatRows_) {
      const TLobbyRow& r = l.chat[shownChatRows_];
      IrcChat->AddRow(AnsiToWide(r.text), r.colour, r.state, AnsiToWide(r.key));
    }
    // Scrolls to the last page: 30 rows with 12 visible start at row 18, and 5 rows start at 0. A
    // VisibleRows of 0 counts as 1, so the last row stays in view.
    IrcChat->TopRow = std::max(0, static_cast<int32_t>(IrcChat->Items.size()) - std::max(1, IrcChat->VisibleRows));
    IrcChat->Invalidate();
  }
  std::vector<std::string> users;
  // The separator keeps text and key apart in the comparison: without it "ab" with "c" would equal
  // "a" with "bc", and the change would be missed.
  for (const TLobbyRow& r : l.users) users.push_back(r.text + "\x01" + r.key);
  if (users != shownUsers_) {
    shownUsers_ = users;
    IrcPlayers->ClearRows();
    for (const TLobbyRow& r : l.users) IrcPlayers->AddRow(AnsiToWide(r.text), r.colour, r.state, AnsiToWide(r.key));
    IrcPlayers->Selection = l.selectedUser;
    IrcPlayers->ClampSelection();
    IrcPlayers->Invalidate();
  }
}

void TCreateJoinRetunForm::Tick() {
  if (!session_) return;
  if (RejoinPending) {
    // Cleared before the join, so that a join which asks for another one is not forgotten.
    RejoinPending = false;
    Command(802);
  }
  ShowIrcLists();
  const uint64_t now = MonotonicMs();
  // The three jobs below run on their own intervals: the master list every 3 seconds, the local
  // search every second and the rows every half second. A stamp of 0 counts as due.
  if (lastMasterPoll_ == 0 || now > lastMasterPoll_ + 3000) {
    if (OnlineServices().master) OnlineServices().master->StartRefresh();
    lastMasterPoll_ = now;
  }
  if (lastDiscovery_ == 0 || now > lastDiscovery_ + 1000) {
    session_->Discover();
    lastDiscovery_ = now;
  }
  if (lastRebuild_ == 0 || now > lastRebuild_ + 500) {
    // The rebuild can reorder the games, so the selection is remembered by address and not by row.
    // If the game at row 1 moves to row 4, row 4 becomes selected; if it is gone, nothing is.
    const int32_t selected = SelectedRow();
    const TSockAddr remembered = selected >= 0 ? rows_[static_cast<size_t>(selected)].server.address : TSockAddr();
    std::vector<TGameServerInfo> internet;
    if (OnlineServices().master)
      for (const TMSServerInfo& g : OnlineServices().master->Servers().Snapshot()) internet.push_back(g);
    rows_ = BuildGameRows(session_->LanGames(), internet, session_->GameInfo().gameId,
                          LoadModList(fs::GameFolder() + "mods"));
    Servers->ClearRows();
    Servers->Selection = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
      Servers->AddServerRow(AnsiToWide(rows_[i].text), static_cast<uint32_t>(rows_[i].colour), &rows_[i].server);
      // The test of selected matters: without a selection, remembered is only a default address
      // and must not be compared.
      if (selected >= 0 && rows_[i].server.address == remembered) Servers->Selection = static_cast<int32_t>(i);
    }
    Servers->Invalidate();
    // The names text: each name ends with a carriage return; an empty piece ends the list.
    std::vector<std::u16string> names;
    for (const std::string& n : SplitNamesText(session_->Names())) names.push_back(AnsiToWide(n));
    // The names are refilled only when they differ, which spares the list a needless repaint every
    // half second.
    if (names != PlayerNames->Items) {
      PlayerNames->Clear();
      for (const auto& n : names) PlayerNames->AddItem(n);
      PlayerNames->Invalidate();
    }
    lastRebuild_ = now;
  }
}

// Needs a live session_, which OnShow has made. Both callers get here only after the game was
// created or joined.
void TCreateJoinRetunForm::ShowLobby() {
  Hide();
  Lobby->Open(*session_);
  Lobby->Show();
}

void TCreateJoinRetunForm::Command(int32_t id) {
  switch (id) {
    case 801: {
      GamePassword.clear();
      Password->HostMode = 1;
      Password->ShowModal();
      // Open comes before Logic() is used, since the lobby can be without its logic until then. If
      // creating the game fails, the entry screen simply stays.
      Lobby->Open(*session_);
      if (Lobby->Logic()->CreateGame(WideToAnsi(GetProfileName()))) ShowLobby();
      break;
    }
    case 802: {
      GamePassword.clear();
      TSockAddr target;
      // With an address given no row is needed: target stays at its default, the address form has
      // put the real one into JoinAddressValue, and no password is asked for.
      if (!JoinAddressGiven) {
        const int32_t row = SelectedRow();
        if (row < 0) {
          Servers->Selection = -1;
          break;
        }
        const TGameServerInfo& g = rows_[static_cast<size_t>(row)].server;
        // Copied before the password form opens. Should Tick run while that form is up, it
        // replaces rows_ and the reference g is no longer valid.
        target = g.address;
        if (g.hasPassword) {
          Password->HostMode = 0;
          Password->ShowModal();
        }
      }
      Lobby->Open(*session_);
      if (Lobby->Logic()->JoinServer(target) && session_->Connected()) ShowLobby();
      break;
    }
    case 1019:
      if (Address->ShowModal() == 1) {
        // Makes the join below skip the selected row, so it works with an empty game list.
        JoinAddressGiven = true;
        Command(802);
      }
      break;
    case 1115:
      SendIrcLine();
      break;
    case 814:
      if (irc_) irc_->Disconnect();
      if (OnlineServices().master) OnlineServices().master->StopRefresh();
      Hide();
      if (session_) session_->Disconnect();
      // With session_ null Tick returns at once, and the next OnShow makes a new session. The IRC
      // thread object is kept and connects again there.
      session_.reset();
      if (Opener) Opener->Show();
      break;
    default:
      break;
  }
}

}  // namespace zk::mp
