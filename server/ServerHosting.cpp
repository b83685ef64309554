/*
 * Hosts the prepared games one after another: a lobby opens, counts down, turns into a running
 * game, and the next lobby follows. Run builds the session and the lobby; repeated calls of Update
 * then move things on, going to StartGame when the lobby reports a start and to GameEnded when the
 * game is over. A null session_ means stopped, and inGame_ tells whether the lobby or the game is
 * in charge. EndSession clears one session's flags, while currentGame_ lasts across sessions.
 */
#include "server/ServerHosting.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/foundation/PLang.h"
#include "engine/multiplayer/MGameHooks.h"
#include "server/ServerMainMenu.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The language text of a player event (join, leave, kick, time-out) with the player's name.
std::string EventText(int32_t textNumber, const std::string& name) {
  // If formatting throws, the line is still written: the plain text, a blank and the name.
  try {
    return WideToUtf8(FormatText(textNumber, {AnsiToWide(name)}));
  } catch (const std::exception&) {
    return WideToUtf8(GetText(textNumber)) + " " + WideToUtf8(AnsiToWide(name));
  }
}

// A text from the network (Windows-1252) as the log takes it.
std::string LogText(const std::string& text) { return WideToUtf8(AnsiToWide(text)); }

}  // namespace

TServerHosting::TServerHosting(TDedicatedCore& core,
                               std::function<std::unique_ptr<mp::TMultiSession>()> makeSession,
                               mp::TLobbyFiles files, IServerGame* game)
    : core_(core), makeSession_(std::move(makeSession)), files_(std::move(files)), game_(game) {}

// The game is closed before the session it was started with goes away. Unlike Stop, this sends no
// delete request.
TServerHosting::~TServerHosting() {
  if (inGame_ && game_) game_->Close();
  EndSession();
}

uint64_t TServerHosting::Now() { return core_.Now(); }

void TServerHosting::Send(uint8_t kind, int32_t p1, int32_t p2, const std::string& text) {
  trace_.push_back({kind, p1, p2, text});
  if (session_) session_->SendLobbyCommand(kind, p1, p2, 0, text);
}

void TServerHosting::Chat(const std::string& text) {
  // To every slot the host may have: the host hands it to the players it has when it comes,
  // whether or not this session's copy of the player list has caught up with them yet.
  std::vector<int32_t> everyone;
  for (int32_t i = 0; i < mp::kMaxPlayers; ++i) everyone.push_back(i);
  if (session_) session_->SendMessageTo(everyone, text);
}

// ---- Run, Stop, the end of a game --------------------------------------------------------------

void TServerHosting::Run() {
  // A game that is loading is not interrupted.
  if (session_ && session_->HostState() == mp::hsLoading) return;
  // From a lobby the same entry is hosted again; from a running game Stop goes through GameEnded,
  // which moves currentGame_ on by one.
  if (session_) Stop();
  if (TServerMainMenu* menu = ServerMainMenu()) menu->Hide();
  session_ = makeSession_();
  session_->StartClient();
  core_.Announce(true);
  core_.SetMasterTimer(true);

  mp::GamePassword = core_.Settings().ServerPassword;
  mp::TLobbyHooks hooks;
  hooks.setupError = [this](const std::u16string& text, const std::string& file) {
    core_.Log().Add(WideToUtf8(text) + (file.empty() ? std::string() : " (" + LogText(file) + ")"));
  };
  lobby_ = std::make_unique<mp::TLobby>(*session_, files_, hooks);
  lobby_->LoadMapList();
  if (!lobby_->HostGame()) {
    // The error text and the port come from the session, so the message must be complete before
    // EndSession destroys it. After the throw the server is stopped, with session_ null.
    std::string why = session_->ErrorText();
    if (why.empty()) why = "Unable to create server";
    // The usual cause: another program holds the port.
    why += ": port " + std::to_string(session_->HostPort()) + " cannot be opened (in use?)";
    EndSession();
    throw std::runtime_error(why);
  }
  Send(0, 0, 0, "SERVER");
  // Showing the lobby sends the name once more.
  lobby_->Show("SERVER");

  const uint64_t now = Now();
  TGames& games = core_.Games();
  if (games.Count() > 0) {
    // Past the last entry the list starts over: with three games, GameEnded leaves 3 after the
    // last one and this makes it 0. It also covers a list shortened in the meantime.
    if (currentGame_ >= games.Count() || currentGame_ < 0) currentGame_ = 0;
    const TGame& g = *games.Get(currentGame_);
    Send(10, 0, 0, (g.MapFolder + "\\" + g.GameType).substr(0, 255));
    Send(1, 1, 0, "");
    Send(18, 1, 0, "");
    Send(2, 0, 0, "");
    Send(5, 0, 0, "");
    mapParamsOn_ = true;
    mapParamsAt_ = now + kMapParamsAfterMs;
  }
  nextStats_ = now + kStatsEveryMs;
  seenMessages_ = 0;
  watch_ = {};
  welcomeQueue_.clear();
  core_.Log().Add("Running Server");
}

void TServerHosting::Stop() {
  if (!session_) return;
  countdownOn_ = false;
  core_.SetMasterTimer(false);
  if (inGame_) {
    // A stopped game does not host the next one: the server stays stopped.
    GameEnded(false);
  } else {
    // This is for a lobby only; for a game, CountdownStep sent the delete request before the
    // start.
    if (session_->IsHost()) core_.Announce(false, false);
    EndSession();
  }
  core_.Log().Add("Stoped Server");
}

void TServerHosting::ResetCurrentGame() {
  currentGame_ = 0;
  Run();
}

void TServerHosting::EndSession() {
  // The lobby was built on a reference to the session, so it goes first.
  lobby_.reset();
  if (session_) session_->Disconnect();
  session_.reset();
  mapParamsOn_ = welcomeOn_ = countdownOn_ = false;
  starting_ = inGame_ = false;
  pauseRefused_ = false;
  gameOverAt_ = 0;
  // -1 stands for nothing seen yet, so the next session's first lobby update checks the ladder
  // logins.
  seenPlayers_ = seenSettings_ = -1;
  aloneSince_ = 0;
}

// Ends the game and its session and moves to the next entry, even when hostNext is false and the
// server stays stopped. The log line comes before the increment because it names the game that
// ended: index 0 is logged as Game 1.
void TServerHosting::GameEnded(bool hostNext) {
  if (game_) game_->Close();
  inGame_ = false;
  EndSession();
  core_.Log().Add("Game Ended - Game " + std::to_string(currentGame_ + 1));
  // The menu is up between games.
  if (TServerMainMenu* menu = ServerMainMenu()) menu->Show();
  currentGame_ += 1;
  if (hostNext) Run();
}

// Hands the session from the lobby to the game screen: the lobby object goes, the session stays,
// and Update takes its game branch from here on.
void TServerHosting::StartGame() {
  inGame_ = true;
  starting_ = false;
  countdownOn_ = welcomeOn_ = mapParamsOn_ = false;
  lobby_.reset();
  const std::string error = game_ ? game_->Start(*session_) : std::string("this server has no game screen");
  // A game that cannot start counts as ended, so its entry is passed over and the next lobby
  // opens.
  if (!error.empty()) {
    core_.Log().Add("The game could not start: " + error);
    GameEnded(true);
  }
}

// ---- the operator ------------------------------------------------------------------------------

bool TServerHosting::Kick(const std::string& player) {
  for (const auto& [slot, p] : PlayerRows())
    if (p.name == player) {
      Send(13, p.playerId, 0, "");
      return true;
    }
  return false;
}

// Reports in the dropped player's place: myIndex is changed in a copy, so LadderGameInPlay keeps
// its own. Without a ladder game, or for a slot outside its players, nothing is sent.
void ReportLadderDrop(int32_t slot, const std::function<void(const std::string&)>& log) {
  if (!mp::LadderGameInPlay || slot < 0 || static_cast<size_t>(slot) >= mp::LadderGameInPlay->players.size()) return;
  mp::TLadderGame game = *mp::LadderGameInPlay;
  game.myIndex = slot;
  const std::string result = mp::SendLadderGameEnd(game, 0, true, "");
  if (log) log("Ladder report of the dropped player " + LogText(game.players[static_cast<size_t>(slot)].name) + ": " + result);
}

void TServerHosting::Talk(const std::string& text) {
  if (text.empty() || !session_) return;
  // Kept so that TakeTalkEcho can recognise the line when it comes back. The copy is cut to 127
  // characters, 9 of them the prefix, and must equal the returning text exactly. Beyond 32 waiting
  // lines the oldest is forgotten.
  talkEchoes_.push_back(("[SERVER] " + text).substr(0, 127));
  if (talkEchoes_.size() > 32) talkEchoes_.pop_front();
  Chat("[SERVER] " + text);
}

// Each remembered line takes out one returning message, so a text said twice is stored twice and
// matched twice. The same text from another slot is no echo and stays.
bool TServerHosting::TakeTalkEcho(const mp::TServerMessage& m, int32_t ownSlot) {
  if (m.kind != 0 || m.sender != ownSlot) return false;
  const auto it = std::find(talkEchoes_.begin(), talkEchoes_.end(), m.text);
  if (it == talkEchoes_.end()) return false;
  talkEchoes_.erase(it);
  return true;
}

// Each change restarts the wait, so several quick changes go out as one set of settings.
void TServerHosting::OptionsChanged() {
  if (!session_ || starting_ || session_->HostState() != mp::hsLobby) return;
  mapParamsOn_ = true;
  mapParamsAt_ = Now() + kMapParamsAfterMs;
}

bool TServerHosting::KickRow(int32_t row) {
  const auto rows = PlayerRows();
  // A row is a position in PlayerRows, not a slot: with the server in slot 0, row 0 is slot 1.
  // Without a session there are no rows, so the range test returns before session_ is used.
  if (row < 0 || row >= int32_t(rows.size()) || session_->HostState() != mp::hsLobby) return false;
  Send(13, rows[size_t(row)].second.playerId, 0, "");
  return true;
}

uint8_t TServerHosting::SessionState() {
  if (!session_) return 5;
  if (!session_->Connected()) return 5;
  return session_->HostState();
}

// The slot goes along with each player because leaving out the server's own entry shifts the rows.
std::vector<std::pair<int32_t, mp::TMultiPlayerInfo>> TServerHosting::PlayerRows() {
  std::vector<std::pair<int32_t, mp::TMultiPlayerInfo>> rows;
  if (!session_) return rows;
  const mp::TMultiGameInfo info = session_->GameInfo();
  for (int32_t i = 0; i < std::min(info.playerCount, mp::kMaxPlayers); ++i)
    if (i != info.myIndex) rows.emplace_back(i, info.players[static_cast<size_t>(i)]);
  return rows;
}

std::string TServerHosting::SetupError() {
  if (!lobby_ || !lobby_->StartBlocked()) return {};
  return WideToUtf8(lobby_->StartBlockReason());
}

std::vector<std::string> TServerHosting::PlayerNames() {
  std::vector<std::string> names;
  for (const auto& [slot, p] : PlayerRows()) names.push_back(p.name);
  return names;
}

// ---- the update --------------------------------------------------------------------------------

int64_t TServerHosting::Update() {
  if (!session_) return -1;
  const uint64_t now = Now();
  if (inGame_) {
    // While gameOverAt_ is 0 the game is on. Once it is set the game is no longer updated, and
    // GameEnded follows after kGameOverLingerMs. GameEnded closes the game again, so Close must
    // bear a second call.
    if (gameOverAt_ == 0) {
      std::string error;
      const bool goesOn = game_ && game_->Update(now, error);
      if (!error.empty()) core_.Log().Add("Game error: " + error);
      if (!goesOn || Abandoned(now)) {
        // The players may still run their last ticks: the hosted session stays a moment.
        if (game_) game_->Close();
        gameOverAt_ = now;
      }
    }
    if (gameOverAt_ != 0 && now >= gameOverAt_ + kGameOverLingerMs) {
      GameEnded(true);
      return session_ ? int64_t(kUpdateMs) : -1;
    }
    if (gameOverAt_ == 0) RefusePause(now);
    PumpMessages();
  } else {
    lobby_->Tick(now);
    PumpMessages();
    if (!session_->Connected()) {
      // The own lobby was lost (the hosted server failed): host it again.
      core_.Log().Add("The lobby was lost");
      Run();
      return int64_t(kUpdateMs);
    }
    if (lobby_->Started()) {
      StartGame();
      return session_ ? int64_t(kUpdateMs) : -1;
    }
    const mp::TLobbySessionState ls = session_->LobbyState();
    // Without this comparison the login lines would be logged again at every lobby update.
    if (ls.appliedPlayers != seenPlayers_ || ls.appliedSettings != seenSettings_) {
      seenPlayers_ = ls.appliedPlayers;
      seenSettings_ = ls.appliedSettings;
      CheckLadderLogins();
    }
  }
  if (mapParamsOn_ && now >= mapParamsAt_) SendMapParams();
  if (now >= nextStats_) {
    nextStats_ = now + kStatsEveryMs;
    StatsStep(now);
  }
  if (session_ && countdownOn_ && now >= nextCountdown_) {
    nextCountdown_ = now + kCountdownStepMs;
    CountdownStep();
  }
  if (session_ && welcomeOn_ && now >= nextWelcome_) {
    nextWelcome_ = now + kWelcomeEveryMs;
    WelcomeStep();
  }
  if (!session_) return -1;
  return int64_t(inGame_ ? kUpdateMs : kLobbyUpdateMs);
}

// True once no other player has been present for kAbandonedAfterMs without a break. aloneSince_
// holds the start of that time, and a single present player sets it back to 0.
bool TServerHosting::Abandoned(uint64_t now) {
  if (session_->HostState() != mp::hsGame) return false;
  for (const auto& [slot, p] : PlayerRows())
    if (p.present) {
      aloneSince_ = 0;
      return false;
    }
  if (aloneSince_ == 0) aloneSince_ = now;
  if (now < aloneSince_ + kAbandonedAfterMs) return false;
  // Nobody would ever end a game that every player has left: the next game is hosted.
  core_.Log().Add("Every player has left the game");
  return true;
}

void TServerHosting::SendMapParams() {
  // The request is used up even when the checks below refuse to send; Run or OptionsChanged must
  // set it again.
  mapParamsOn_ = false;
  if (starting_ || session_->HostState() != mp::hsLobby) return;
  const TGame* g = core_.Games().Get(currentGame_);
  if (!g) return;
  // The lobby takes a check box as 1 for TRUE; the list stores it as its item index (0 = TRUE).
  std::vector<TGameOption> options;
  std::string bytes, error;
  const std::string file = "Missions\\_multiplayer\\" + g->MapFolder + "\\MultiDesc" + g->GameType + ".wri";
  // If the description cannot be read, no option matches below and the stored values go out
  // unconverted.
  if (files_.readFile && files_.readFile(file, bytes)) options = ReadGameOptions(bytes, error);
  // Only the settings 0 to 29 exist in the lobby.
  for (int32_t i = 0; i < 30; ++i) {
    int32_t value = g->Settings[static_cast<size_t>(i)];
    for (const TGameOption& o : options)
      if (o.Index == i) value = LobbySettingValue(o, value);
    Send(11, i, value, "");
  }
}

// Watches for silent players in a game, and in a lobby for the start condition and for players who
// do not get ready. Time is added in fixed steps of kStatsEveryMs, not read from the clock, so a
// late update still counts as one step.
void TServerHosting::StatsStep(uint64_t now) {
  (void)now;
  const mp::TMultiGameInfo info = session_->GameInfo();
  const int32_t n = std::min(info.playerCount, mp::kMaxPlayers);
  const uint8_t state = session_->HostState();
  if (state == mp::hsGame) {
    for (int32_t i = 0; i < n && i < int32_t(watch_.size()); ++i) {
      if (i == info.myIndex) continue;
      TPlayerWatch& w = watch_[static_cast<size_t>(i)];
      if (!info.players[static_cast<size_t>(i)].noResponse) {
        w.elapsedMs = 0;
        continue;
      }
      w.elapsedMs += kStatsEveryMs;
      if (w.elapsedMs < kDropAfterMs) continue;
      // The player is dropped once; the time starts again, so a player still listed as not
      // heard is not dropped and reported at every update.
      w.elapsedMs = 0;
      mp::TGameHost* host = session_->HostObject();
      // The report depends on DropPlayer's success, so a drop that did not happen is not reported.
      if (host && host->DropPlayer(i, 4) && info.ladderGame && reportLadderDrop) reportLadderDrop(i);
    }
  }
  const bool setupError = !lobby_ || lobby_->StartBlocked() || !lobby_->Check().canStart;
  // playerCount includes the server, so n > 2 means at least two players. The first number is said
  // one step later, not at once.
  if (!starting_ && state == mp::hsLobby && n > 2 && !setupError && !countdownOn_) {
    countdown_ = 5;
    countdownOn_ = true;
    nextCountdown_ = Now() + kCountdownStepMs;
  }
  if (starting_ && state != mp::hsLobby) starting_ = false;
  if (state != mp::hsLobby || n <= 1) return;
  const uint64_t limit = core_.Settings().AutoKickMs();
  for (int32_t i = 0; i < n && i < int32_t(watch_.size()); ++i) {
    if (i == info.myIndex) continue;
    const mp::TMultiPlayerInfo& p = info.players[static_cast<size_t>(i)];
    TPlayerWatch& w = watch_[static_cast<size_t>(i)];
    // Another id in the slot is another player, who must not inherit the time of the one before.
    if (w.lastId != p.playerId) w = TPlayerWatch{false, 0, p.playerId};
    // Getting ready, or being the only player, clears the time and the warning; whoever takes it
    // back has the full limit again.
    if (p.ready || n <= 2) {
      w.elapsedMs = 0;
      w.warned = false;
      continue;
    }
    w.elapsedMs += kStatsEveryMs;
    if (w.elapsedMs < limit) {
      // With a limit of 300000 ms the warning goes out at the first check from 240000 ms on and
      // the kick at 300000 ms.
      if (!w.warned && w.elapsedMs + 60000 >= limit) {
        session_->SendMessageTo({i}, "Warning: You will be kicked in 1 minute if you do not Ready Up");
        w.warned = true;
      }
    } else {
      w.elapsedMs = 0;
      w.warned = false;
      Send(13, p.playerId, 0, "");
    }
  }
}

// Says one number a step, 5 down to 1, and starts the game on the sixth. The conditions are tested
// at each step, so a count below three or a blocked start aborts it; StatsStep can later begin
// again from 5.
void TServerHosting::CountdownStep() {
  if (starting_) {
    countdownOn_ = false;
    return;
  }
  const int32_t n = session_->GameInfo().playerCount;
  const bool setupError = !lobby_ || lobby_->StartBlocked() || !lobby_->Check().canStart;
  if (n < 3 || setupError || session_->HostState() != mp::hsLobby) {
    countdownOn_ = false;
    Chat("Countdown Aborted");
    return;
  }
  if (countdown_ > 0) {
    Chat(std::to_string(countdown_));
    countdown_ -= 1;
    return;
  }
  core_.Log().Add("Starting Game - Game " + std::to_string(currentGame_ + 1));
  countdownOn_ = false;
  core_.SetMasterTimer(false);
  // Until the start takes effect, this holds off a second countdown and any late sending of
  // settings.
  starting_ = true;
  core_.Announce(false, true);
  session_->RequestStart(0);
}

void TServerHosting::WelcomeStep() {
  // One name is welcomed a step. With one left this step is the last, and ProcessMsg switches the
  // welcomes on again at the next join.
  if (welcomeQueue_.size() <= 1) welcomeOn_ = false;
  if (welcomeQueue_.empty()) return;
  Chat("Welcome to " + core_.Settings().ServerName + " " + welcomeQueue_.front());
  if (PlayerNames().size() < 2) Chat("Waiting for more players.");
  welcomeQueue_.pop_front();
}

// ---- lobby and game messages -------------------------------------------------------------------

void TServerHosting::PumpMessages() {
  const std::vector<mp::TServerMessage> messages = session_->ServerMessagesFrom(seenMessages_);
  if (messages.empty()) return;
  const mp::TMultiGameInfo info = session_->GameInfo();
  for (const mp::TServerMessage& m : messages) {
    // Echoes are taken out ahead of both branches, so they are logged neither in the lobby nor in
    // a game.
    if (TakeTalkEcho(m, info.myIndex)) continue;
    if (inGame_) LogGameMessage(m);
    else ProcessMsg(m, info.playerCount, info.myIndex);
  }
}

void TServerHosting::ProcessMsg(const mp::TServerMessage& m, int32_t playerCount, int32_t ownSlot) {
  // The server's own chat is known by its sender, never by what the text says.
  const bool own = m.kind == 0 && m.sender == ownSlot;
  // Texts opening with a digit from 1 to 5 stay out of the log, which covers the countdown's own
  // numbers.
  if (Lower(m.text) != "server" && !m.text.empty() && !(m.text[0] >= '1' && m.text[0] <= '5')) {
    static const int32_t texts[] = {0, 885, 886, 888, 889};
    if (m.kind == 0) {
      if (ChatLogAllowed(m)) core_.Log().Add(" " + LogText(m.text));
    } else if (m.kind <= 6 && EventLogAllowed()) {
      if (m.kind <= 4) core_.Log().Add(EventText(texts[m.kind], m.text));
      else if (m.kind == 5) core_.Log().Add("PlayerDrop " + LogText(m.text));
      else core_.Log().Add("ServerRelocated " + LogText(m.text));
    }
  }
  if (m.kind == 1 && Lower(m.text) != "server") {
    // A name joining again and again is not welcomed again and again.
    if (welcomeQueue_.size() >= kWelcomesWaiting) welcomeQueue_.pop_front();
    welcomeQueue_.push_back(m.text);
    // Only the first waiting name sets the time; later joins must not push it back.
    if (!welcomeOn_) {
      welcomeOn_ = true;
      nextWelcome_ = Now() + kWelcomeEveryMs;
    }
  }
  // Only joins and other players' chat can draw the notice below, so the server does not answer
  // its own lines.
  if (m.kind > 1 || own) return;
  if (!m.text.empty() && m.text[0] == '[' && Lower(m.text.substr(0, 8)) != "[server]" && playerCount < 3)
    Chat("This is an automated Server. Waiting for more players.");
}

// Counts lines by sender and whole second: times 4999 and 5000 lie in different seconds, so the
// count starts again. The first line past the limit writes one notice, and the rest of that second
// is dropped silently. A sender outside chatLogged_ is not logged.
bool TServerHosting::ChatLogAllowed(const mp::TServerMessage& m) {
  if (m.sender < 0 || static_cast<size_t>(m.sender) >= chatLogged_.size()) return false;
  TChatLogCount& c = chatLogged_[static_cast<size_t>(m.sender)];
  const uint64_t second = Now() / 1000;
  if (c.second != second) c = {second, 0};
  c.lines += 1;
  if (c.lines == kChatLogLinesPerSecond + 1)
    core_.Log().Add("Further chat lines of player " + std::to_string(m.sender) + " in this second are not logged");
  return c.lines <= kChatLogLinesPerSecond;
}

// One count serves the events of all players. Each call adds to it, so it must be asked just once
// for each message.
bool TServerHosting::EventLogAllowed() {
  const uint64_t second = Now() / 1000;
  if (eventsLogged_.second != second) eventsLogged_ = {second, 0};
  eventsLogged_.lines += 1;
  if (eventsLogged_.lines == kEventLogLinesPerSecond + 1)
    core_.Log().Add("Further players joining or leaving in this second are not logged");
  return eventsLogged_.lines <= kEventLogLinesPerSecond;
}

// Kinds 1 and 3 write nothing during a game. Chat keeps its limit per second; the events here have
// none.
void TServerHosting::LogGameMessage(const mp::TServerMessage& m) {
  // The message lines a running game shows go to the log: chat and the player events.
  switch (m.kind) {
    case 0:
      if (ChatLogAllowed(m)) core_.Log().Add(LogText(m.text));
      break;
    case 2: core_.Log().Add(EventText(886, m.text)); break;
    case 4: core_.Log().Add(EventText(889, m.text)); break;
    case 5: core_.Log().Add(EventText(890, m.text)); break;
    case 6: core_.Log().Add(EventText(891, m.text)); break;
    default: break;
  }
}

void TServerHosting::CheckLadderLogins() {
  const mp::TMultiGameInfo info = session_->GameInfo();
  if (!info.ladderGame) return;
  for (const auto& [slot, p] : PlayerRows())
    if (p.ladderId.empty() || p.ladderId == "NOID")
      core_.Log().Add("Player \"" + LogText(p.name.substr(0, 28)) + "\" Needs to login");
}

void TServerHosting::RefusePause(uint64_t now) {
  // Clearing the flag once the pause is gone lets the next pause be refused at once, without
  // waiting out kPauseRefusalEveryMs.
  if (core_.Settings().PauseAllowed || !session_->PausedByHost()) {
    pauseRefused_ = false;
    return;
  }
  // Asked again once a second until the unpause has gone round, not at every update.
  if (pauseRefused_ && now < lastPauseRefusal_ + kPauseRefusalEveryMs) return;
  pauseRefused_ = true;
  lastPauseRefusal_ = now;
  session_->SendUnpause();
  Chat("Server Does Not Allow Pausing");
}

}  // namespace zk
