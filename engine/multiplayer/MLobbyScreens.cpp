#include "engine/multiplayer/MLobbyScreens.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk::mp {

namespace {

TCreateJoinRetunForm* g_entry = nullptr;

std::u16string Num(int64_t v) { return AnsiToWide(std::to_string(v)); }

template <class T>
T* Button(TDXControl* form, int x, int y, int w, int32_t command, const std::u16string& name) {
  T* b = TDXControl::Create<T>(form, x, y, w, 24, name);
  b->SetCaptionId(command);
  return b;
}

std::string ProfileName() { return WideToAnsi(GetProfileName()); }

std::u16string NationName(int32_t n) { return n >= 1 && n <= 3 ? GetText(809 + n) : u"?"; }

}  // namespace

// ---- address and password ----------------------------------------------------------------------

void TEnterIPForm::FormInit() {
  BackColor = 0x202830;
  Edit = Create<TDXEdit>(this, 10, 10, Width - 20, 22, u"enterip edit:|Lst");
  Edit->SetText(u"127.0.0.1");
  Button<TDXGenericButton>(this, 10, Height - 34, 100, 485, u"enterip:|$1");
  Button<TDXGenericButton>(this, Width - 110, Height - 34, 100, 486, u"enterip:|$2");
}

void TEnterIPForm::Command(int32_t id) {
  if (id == 485) {
    try {
      ParseJoinAddress(WideToAnsi(Edit->Text));
    } catch (const EBadJoinAddress&) {
      return;  // an address that does not read back is refused silently
    }
    JoinAddressValue = TSockAddr::Ipv4(JoinAddress.bytes[0], JoinAddress.bytes[1], JoinAddress.bytes[2],
                                       JoinAddress.bytes[3], JoinAddress.port);
    ModalResult = 1;
  } else if (id == 486) {
    ModalResult = 2;
  }
}

void TMulti_Password::FormInit() {
  BackColor = 0x202830;
  Prompt = Create<TDXLabel>(this, 10, 6, Width - 20, 20, u"MultiAvatar password");
  Edit = Create<TDXEdit>(this, 10, 30, Width - 20, 22, u"pass edit:|$E1");
  Button<TDXGenericButton>(this, (Width - 100) / 2, Height - 34, 100, 485, u"Multi:|$Ok");
}

void TMulti_Password::OnShow() {
  Prompt->SetCaption(GetText(HostMode ? 1040 : 1041));
  Edit->SetText(u"");
}

void TMulti_Password::Command(int32_t id) {
  if (id != 485) return;
  GamePassword = WideToAnsi(Edit->Text).substr(0, 20);
  ModalResult = 485;
}

// ---- the waiting form ----

void TWaitFor::FormInit() {
  BackColor = 0x202830;
  Reason = Create<TDXLabel>(this, 10, 6, Width - 20, 20, u"Waitfor why");
  List = Create<TDXListBox>(this, 10, 30, Width - 20, Height - 74, u"Waitfor listbox:|Waitfor listbox");
  Left = Button<TDXGenericButton>(this, 10, Height - 34, 120, 823, u"Waitfor:|$BtLeft");
  Button<TDXGenericButton>(this, Width - 130, Height - 34, 120, 803, u"Waitfor:|$BtRight");
}

void TWaitFor::Tick() {
  if (!Session) return;
  const uint64_t now = MonotonicMs();
  if (Mode != ShownMode) {
    ShownMode = Mode;
    LastRefresh = 0;
  }
  if (LastRefresh != 0 && now < LastRefresh + 100) return;
  LastRefresh = now;
  const TWaitRows rows = WaitFormRows(Session->GameInfo(), Mode, Session->ServerIndex());
  Reason->SetCaption(rows.reasonText ? GetText(rows.reasonText) : u"");
  Left->Enabled = rows.leftEnabled;
  List->Clear();
  for (const std::string& n : rows.names) List->Items.push_back(AnsiToWide(n));
  List->Invalidate();
}

void TWaitFor::Command(int32_t id) {
  if (!Session) return;
  if (id == 803) {
    Hide();
    if (Mode == 1) Session->SendLeave();
    else if (quitGame) quitGame();
  } else if (id == 823 && Mode >= 2) {
    const TMultiGameInfo info = Session->GameInfo();
    const int32_t host = Session->ServerIndex();
    if (Mode == 4 && host >= 0 && host < kMaxPlayers && info.players[static_cast<size_t>(host)].noResponse)
      Session->BroadcastAbort();
    else
      Session->SendGameLeave(Mode);
  }
}

// ---- the entry screen --------------------------------------------------------------------------

TCreateJoinRetunForm* CreateMultiplayerScreens() {
  if (g_entry) return g_entry;
  g_entry = TDXControl::Create<TCreateJoinRetunForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"OPSerMulti");
  g_entry->Hide();
  return g_entry;
}

TCreateJoinRetunForm* MultiplayerEntryScreen() { return g_entry; }

void ShowMultiplayerEntry(TDXForm* opener) {
  TCreateJoinRetunForm* f = CreateMultiplayerScreens();
  f->Opener = opener;
  if (opener) opener->Hide();
  f->Show();
}

void TCreateJoinRetunForm::FormInit() {
  BackColor = 0x101820;
  Caption = Create<TDXLabel>(this, 20, 10, 400, 20, u"Caption");
  Caption->SetCaption(GetText(847));
  Servers = Create<TDXListBox>(this, 20, 40, Width - 200, Height - 100, u"MSServers listbox:|Start MultiServer_Servery");
  Servers->OnDblClick = [this](TDXControl*) { Command(802); };
  const int x = Width - 160;
  Button<TDXGenericButton>(this, x, 40, 140, 801, u"Start MultiServer:|$Create");
  Button<TDXGenericButton>(this, x, 74, 140, 802, u"Start MultiServer:|$Join");
  Button<TDXGenericButton>(this, x, 108, 140, 1019, u"Start MultiServer:|$EnterIP");
  Button<TDXGenericButton>(this, x, Height - 50, 140, 814, u"Start MultiServer:|$Reurn")->IsCancel = true;
  Lobby = Create<TOPMultiForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"OPMulti");
  Lobby->Hide();
  Lobby->ReturnForm = this;
  Address = Create<TEnterIPForm>(Desktop, (ScreenWidth() - 300) / 2, (ScreenHeight() - 90) / 2, 300, 90, u"EnterIPForm");
  Address->Hide();
  Password = Create<TMulti_Password>(Desktop, (ScreenWidth() - 300) / 2, (ScreenHeight() - 100) / 2, 300, 100,
                                     u"Multi_Password");
  Password->Hide();
}

void TCreateJoinRetunForm::OnShow() {
  if (!session_) {
    TSessionConfig c = GameSessionConfig();
    c.playerName = CleanPlayerName(ProductKey ? ProductKey->ReadString("MultiPlayerName", "") : "", ProfileName());
    session_ = std::make_unique<TMultiSession>(c);
    session_->StartClient();
  }
  lastDiscovery_ = lastRebuild_ = 0;
  Servers->Clear();
  rows_.clear();
}

void TCreateJoinRetunForm::Tick() {
  if (!session_) return;
  const uint64_t now = MonotonicMs();
  if (lastDiscovery_ == 0 || now > lastDiscovery_ + 1000) {
    session_->Discover();
    lastDiscovery_ = now;
  }
  if (lastRebuild_ == 0 || now > lastRebuild_ + 500) {
    const int32_t selected = Servers->ItemIndex;
    const bool had = selected >= 0 && selected < static_cast<int32_t>(rows_.size());
    const TSockAddr remembered = had ? rows_[static_cast<size_t>(selected)].server.address : TSockAddr();
    rows_ = BuildGameRows(session_->LanGames(), {}, session_->GameInfo().gameId,
                          LoadModList(fs::GameFolder() + "mods"));
    Servers->Clear();
    Servers->ItemIndex = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
      Servers->Items.push_back(AnsiToWide(rows_[i].text));
      if (had && rows_[i].server.address == remembered) Servers->ItemIndex = static_cast<int32_t>(i);
    }
    Servers->Invalidate();
    lastRebuild_ = now;
  }
}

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
      Lobby->Open(*session_);
      if (Lobby->Logic()->CreateGame(WideToAnsi(GetProfileName()))) ShowLobby();
      break;
    }
    case 802: {
      GamePassword.clear();
      TSockAddr target;
      if (!JoinAddressGiven) {
        const int32_t row = Servers->ItemIndex;
        if (row < 0 || row >= static_cast<int32_t>(rows_.size())) {
          Servers->ItemIndex = -1;
          break;
        }
        const TGameServerInfo& g = rows_[static_cast<size_t>(row)].server;
        target = g.address;
        if (g.hasPassword) {
          Password->HostMode = 0;
          Password->ShowModal();
        }
      }
      Lobby->Open(*session_);
      if (Lobby->Logic()->JoinServer(target)) ShowLobby();
      break;
    }
    case 1019:
      if (Address->ShowModal() == 1) {
        JoinAddressGiven = true;
        Command(802);
      }
      break;
    case 814:
      Hide();
      if (session_) session_->Disconnect();
      session_.reset();
      if (Opener) Opener->Show();
      break;
    default:
      break;
  }
}

// ---- the lobby ---------------------------------------------------------------------------------

void TOPMultiForm::FormInit() {
  BackColor = 0x101820;
  ScreenMode = 1;
  Caption = Create<TDXLabel>(this, 20, 8, Width - 40, 20, u"Caption");
  Players = Create<TDXListBox>(this, 20, 34, Width / 2, 200, u"Panel Players");
  Map = Create<TDXComboBox>(this, Width / 2 + 40, 34, 200, 22, u"MapName combobox:combobox|MP");
  Map->OnChange = [this](TDXControl*) {
    const auto& folders = lobby_->MapFolders();
    if (Map->ItemIndex >= 0 && Map->ItemIndex < static_cast<int32_t>(folders.size()))
      lobby_->MapChanged(folders[static_cast<size_t>(Map->ItemIndex)]);
  };
  GameType = Create<TDXComboBox>(this, Width / 2 + 40, 64, 200, 22, u"GameTyp combobox:combobox|GP");
  GameType->OnChange = [this](TDXControl*) {
    std::string folder, type;
    SplitMapName(lobby_->LoadedMap(), folder, type);
    const auto& types = lobby_->GameTypes();
    if (GameType->ItemIndex >= 0 && GameType->ItemIndex < static_cast<int32_t>(types.size()))
      lobby_->GameTypeChanged(folder, types[static_cast<size_t>(GameType->ItemIndex)]);
  };
  Colour = Create<TDXComboBox>(this, 20, 244, 80, 22, u"Color combobox:combobox|CC");
  Colour->List->Items.push_back(u"?");
  for (int c = 1; c <= 8; ++c) Colour->List->Items.push_back(Num(c));
  Colour->OnChange = [this](TDXControl*) { lobby_->ColourChanged(Colour->ItemIndex); };
  Nation = Create<TDXComboBox>(this, 110, 244, 120, 22, u"Nation combobox:combobox|NC");
  for (int n = 810; n <= 812; ++n) Nation->List->Items.push_back(GetText(n));
  Nation->List->Items.push_back(GetText(1113));
  Nation->OnChange = [this](TDXControl*) { lobby_->NationChanged(Nation->ItemIndex + 1); };
  Ready = Create<TDXCheckBox>(this, 240, 244, 160, 22, u"Multi:|$MCh1");
  Ready->OnChange = [this](TDXControl*) {
    if (session_->IsHost()) lobby_->LockChanged(Ready->Checked);
    else lobby_->ReadyChanged(Ready->Checked);
  };
  for (int t = 1; t <= 8; ++t) {
    TeamButtons[static_cast<size_t>(t - 1)] =
        Button<TDXGenericButton>(this, 20 + (t - 1) * 70, 274, 64, 100000 + t, u"MultiTeam:J/L| $MultiTeamJ/L" + Num(t));
    TeamButtons[static_cast<size_t>(t - 1)]->SetCaption(GetText(830) + u" " + Num(t));
  }
  Status = Create<TDXLabel>(this, 20, 306, Width - 40, 20, u"Status");
  Chat = Create<TDXListBox>(this, 20, 332, Width - 40, Height - 420, u"Chat listbox:|$L1");
  ChatEdit = Create<TDXEdit>(this, 20, Height - 80, Width - 40, 22, u"Chat edit:|$E2");
  ChatEdit->OnEnter = [this](TDXControl*) {
    if (ChatEdit->Text.empty()) return;
    lobby_->ChatEntered(WideToAnsi(GetProfileName()), WideToAnsi(ChatEdit->Text), Chat->Width - 10,
                        [](const std::string& s) { return 7 * static_cast<int32_t>(s.size()); });
    ChatEdit->SetText(u"");
  };
  Wait = Create<TWaitFor>(Desktop, (ScreenWidth() - 320) / 2, (ScreenHeight() - 200) / 2, 320, 200,
                          u"Multiplayer wait for someone");
  Wait->Hide();
  Start = Button<TDXGenericButton>(this, Width - 300, Height - 46, 130, 804, u"Multi:|$Start");
  Leave = Button<TDXGenericButton>(this, Width - 160, Height - 46, 130, 803, u"Multi:|$Leave");
}

void TOPMultiForm::Open(TMultiSession& session) {
  session_ = &session;
  TLobbyHooks h;
  h.showDialog = [this](const std::u16string& text) { Status->SetCaption(text); };
  h.closed = [this] {
    Hide();
    if (ReturnForm) ReturnForm->Show();
  };
  h.quitProgram = QuitGame;
  h.startGame = [this] { GameStarts(); };
  lobby_ = std::make_unique<TLobby>(session, GameLobbyFiles(), h);
  lobby_->mods = LoadModList(fs::GameFolder() + "mods");
  lobby_->LoadMapList();
  shownPlayers_.clear();
  shownMap_.clear();
  shownChat_ = 0;
  Chat->Clear();
  Map->List->Items.clear();
  for (const std::string& f : lobby_->MapFolders()) Map->List->Items.push_back(AnsiToWide(f));
}

void TOPMultiForm::OnShow() {
  if (lobby_) lobby_->Show(WideToAnsi(GetProfileName()));
}

void TOPMultiForm::Tick() {
  if (!lobby_ || !Visible) return;
  lobby_->Tick(MonotonicMs());
  // The lobby waits for a host that has not been heard for a while.
  if (lobby_->WaitingForHost() != Wait->Visible) {
    Wait->Session = session_;
    Wait->Mode = 1;
    Wait->SetVisible(lobby_->WaitingForHost());
  }
  if (lobby_ && Visible) Refresh();
}

void TOPMultiForm::Refresh() {
  const TMultiGameInfo& info = lobby_->Info();
  std::string players;
  for (int32_t i = 0; i < info.playerCount && i < kMaxPlayers; ++i) {
    const TMultiPlayerInfo& p = info.players[static_cast<size_t>(i)];
    players += p.name + "  " + WideToAnsi(GetText(830)) + " " + std::to_string(p.team) + "/" +
               std::to_string(p.sideSlot) + "  " + (p.colour ? std::to_string(p.colour) : "?") + "  " +
               (p.spectator ? WideToAnsi(GetText(1113)) : WideToAnsi(NationName(p.nation))) + "  " +
               (i == 0 ? "(server)" : p.ready ? WideToAnsi(GetText(818)) : "") + "\n";
  }
  if (players != shownPlayers_) {
    shownPlayers_ = players;
    Players->Clear();
    size_t at = 0;
    for (size_t end; (end = players.find('\n', at)) != std::string::npos; at = end + 1)
      Players->Items.push_back(AnsiToWide(players.substr(at, end - at)));
    Players->Invalidate();
  }
  if (lobby_->LoadedMap() != shownMap_) {
    shownMap_ = lobby_->LoadedMap();
    Caption->SetCaption(AnsiToWide(shownMap_) + u" - " + lobby_->Desc().name);
    GameType->List->Items.clear();
    for (const std::string& t : lobby_->GameTypes()) GameType->List->Items.push_back(AnsiToWide(t));
    std::string folder, type;
    SplitMapName(shownMap_, folder, type);
    Map->SetText(AnsiToWide(folder));
    GameType->SetText(AnsiToWide(type));
  }
  if (info.myIndex >= 0 && info.myIndex < info.playerCount) {
    const TMultiPlayerInfo& me = info.players[static_cast<size_t>(info.myIndex)];
    Colour->SetText(me.colour ? Num(me.colour) : u"?");
    Nation->SetText(me.spectator ? GetText(1113) : NationName(me.nation));
  }
  const auto& chat = lobby_->ChatLines();
  if (chat.size() < shownChat_) {
    Chat->Clear();
    shownChat_ = 0;
  }
  for (; shownChat_ < chat.size(); ++shownChat_) Chat->Items.push_back(chat[shownChat_]);
  if (Chat->Items.size() > static_cast<size_t>(kMaxChatLines))
    Chat->Items.erase(Chat->Items.begin(), Chat->Items.end() - kMaxChatLines);
  const TLobbySessionState s = session_->LobbyState();
  Status->SetCaption(lobby_->StartBlocked() ? lobby_->StartBlockReason() : lobby_->Check().StatusText());
  Start->Visible = s.isHost && !s.startRequested;
  Map->Enabled = GameType->Enabled = s.isHost;
  Ready->Text = GetText(s.isHost ? 817 : 818);
}

void TOPMultiForm::Command(int32_t id) {
  if (lobby_) lobby_->Command(id);
}

void TOPMultiForm::GameStarts() {
  Hide();
  const TMultiGameInfo info = session_->GameInfo();
  ApplyMultiDefToGame(info, LobbyMultiDef);
  InstallMultiplayerGameHooks(session_);
  // The game's end comes back through the debriefing to the menu.
  if (TGameScreen* screen = GameScreen()) screen->ReturnProc = [] { MultiGameExit(); };
  GameScreenStartGame(kStartMultiplayer, "");
  MultiLoadingStep();
}

}  // namespace zk::mp
