// The hosting cycle with scripted players on loopback: the server hosts its list's games one
// after another through its own lobby, as the spectator "SERVER". The server's timers run on a
// virtual clock; the sessions' sockets and threads are real.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/multiplayer/MLobby.h"
#include "server/DedicatedCore.h"
#include "server/ServerHosting.h"
#include "tests/common/TempGameFolder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/server/LoopbackOutsider.h"
#include "tests/server/LoopbackSession.h"
#include "tests/multiplayer/LobbyTestData.h"

namespace zk {
namespace {

using mp::TLobby;
using mp::TMultiSession;

std::string IniBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void SetIniBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

uint16_t HostingPort(int run) { return static_cast<uint16_t>(33000 + (getpid() * 11 + run * 23) % 20000); }

// The map descriptions of the lobby, by file name.
mp::TLobbyFiles Files(const std::map<std::string, std::string>* descs) {
  mp::TLobbyFiles f;
  f.mapFolders = [descs](bool) {
    std::vector<std::string> folders;
    for (const auto& [name, text] : *descs) {
      const std::string folder = name.substr(22, name.find('\\', 22) - 22);
      if (folders.empty() || folders.back() != folder) folders.push_back(folder);
    }
    return folders;
  };
  f.listFiles = [descs](const std::string& folder, const std::string&) {
    std::vector<std::string> files;
    for (const auto& [name, text] : *descs)
      if (name.rfind(folder + "\\", 0) == 0) files.push_back(name.substr(name.rfind('\\') + 1));
    return files;
  };
  f.readFile = [descs](const std::string& name, std::string& bytes) {
    const auto it = descs->find(name);
    if (it == descs->end()) return false;
    bytes = mp::test::Wri(it->second);
    return true;
  };
  return f;
}

// A stand-in for the server's world: it reports loaded and takes the ticks until its last one.
struct TStandInGame : IServerGame {
  mp::TMultiSession* session = nullptr;
  int32_t tick = 1, lastTick = 40, started = 0;
  std::string Start(mp::TMultiSession& s) override {
    session = &s;
    tick = 1;
    started += 1;
    s.SetLoaded();
    return {};
  }
  bool Update(uint64_t, std::string& error) override {
    if (session->HostState() != mp::hsGame) return true;
    while (session->TakeTick(tick, &error) == mp::TTickWait::Ready) {
      mp::TGameOrder o;
      while (session->TakeCommand(o)) {
      }
      if (++tick > lastTick) return false;
    }
    return error.empty();
  }
  void Close() override { session = nullptr; }
};

// A scripted player: its session, its lobby, and its stand-in game.
struct TPlayer {
  std::unique_ptr<TMultiSession> session;
  std::unique_ptr<TLobby> lobby;
  int32_t tick = 1;
  bool loads = true;  // false: the player's loading never ends
  void Step(uint64_t now) {
    if (!session) return;
    const uint8_t state = session->HostState();
    if (lobby && state != mp::hsLoading && state != mp::hsGame) lobby->Tick(now);
    if (state == mp::hsLoading && loads) session->SetLoaded();
    if (state != mp::hsGame) return;
    std::string error;
    while (session->TakeTick(tick, &error) == mp::TTickWait::Ready) {
      mp::TGameOrder o;
      while (session->TakeCommand(o)) {
      }
      tick += 1;
    }
  }
  bool Heard(const std::string& text) {
    for (const mp::TServerMessage& m : session->ServerMessages())
      if (m.text == text) return true;
    return false;
  }
  int32_t Count(const std::string& text) {
    int32_t n = 0;
    for (const mp::TServerMessage& m : session->ServerMessages()) n += m.text == text;
    return n;
  }
};

const char* const kDuel =
    "NAME Duel CHECKBOX 3 Crates default TRUE \"No crates\" \"Crates\" "
    "TEAMS_DEFINITION TEAMS 2 2 POSITION 1 West UAR POSITION 2 East UAR END_TEAMS_DEFINITION";

class HostingCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    mp::test::LoadSampleTexts();
    descs["Missions\\_multiplayer\\Ford\\MultiDescDuel.wri"] = kDuel;
    descs["Missions\\_multiplayer\\Ford\\MultiDescQuick.wri"] = kDuel;
  }
  void TearDown() override {
    for (TPlayer& p : players)
      if (p.session) p.session->Disconnect();
    hosting.reset();
  }
  void StartServer(int run, uint32_t autoKick = 5, bool pauseAllowed = true, const std::string& password = "") {
    port = HostingPort(run);
    core = std::make_unique<TDedicatedCore>(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
    core->SetClock(&clock);
    TDedicatedSettings settings;
    settings.StartOnLaunch = false;
    settings.ServerName = "Test Server";
    settings.AutoKickTime = autoKick;
    settings.PauseAllowed = pauseAllowed;
    settings.ServerPassword = password;
    ASSERT_TRUE(SaveDedicatedSettings(core->IniPath(), settings));
    core->Start();
    Attach();
    ASSERT_TRUE(core->Command("run"));
    ASSERT_TRUE(hosting->Hosting()) << core->Log().Lines().back();
  }
  // The hosting on the core, with the list of two games the start loads.
  void Attach() {
    TGames games;
    for (const char* type : {"Duel", "Quick"}) {
      TGame& g = games.Add();
      g.MapFolder = "Ford";
      g.GameType = type;
      g.Settings[3] = 1;  // the check box's item 1: FALSE
    }
    games.Items[1].Settings[3] = 0;  // item 0: TRUE
    std::filesystem::create_directories(dir.Dir() + "dedigames");
    ASSERT_TRUE(games.SaveToFile(dir.Dir() + "dedigames/default.game"));
    core->Games() = games;
    hosting = std::make_unique<TServerHosting>(
        *core,
        [this] { return test::LoopbackSession("SERVER", port, messagesKept); },
        Files(&descs), &game);
    core->SetHost(hosting.get());
    core->SetAnnouncer(&announcer);
  }
  // A player tries to join with the password.
  bool TryJoin(const std::string& name, const std::string& password) {
    TPlayer& p = players.emplace_back();
    p.session = test::LoopbackSession(name, port);
    p.session->StartClient();
    p.lobby = std::make_unique<TLobby>(*p.session, Files(&descs));
    mp::GamePassword = password;
    const bool joined = p.lobby->JoinServer(mp::TSockAddr::Ipv4(127, 0, 0, 1, port));
    mp::GamePassword.clear();
    return joined;
  }
  TPlayer& Join(const std::string& name) {
    TPlayer& p = players.emplace_back();
    p.session = test::LoopbackSession(name, port);
    p.session->StartClient();
    p.lobby = std::make_unique<TLobby>(*p.session, Files(&descs));
    EXPECT_TRUE(p.lobby->JoinServer(mp::TSockAddr::Ipv4(127, 0, 0, 1, port)));
    p.lobby->Show(name);
    return p;
  }
  // The virtual clock moves on by `ms` in steps of `step`, a little real time for each.
  void Run(uint64_t ms, uint64_t step = 30) {
    for (uint64_t t = 0; t < ms; t += step) {
      clock.Advance(step);
      core->Tick();
      for (TPlayer& p : players) p.Step(clock.NowMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool RunUntil(const std::function<bool()>& done, uint64_t limitMs = 60000, uint64_t step = 30) {
    for (uint64_t t = 0; t < limitMs; t += step) {
      if (done()) return true;
      Run(step, step);
    }
    // On a loaded machine the sessions may lag behind the fast clock: go on at the pace of real
    // time for a while.
    for (int i = 0; i < 1000 && !done(); ++i) {
      clock.Advance(10);
      core->Tick();
      for (TPlayer& p : players) p.Step(clock.NowMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // Real time passes while the virtual clock stands still (the sessions tell each other of
  // their players once a second of real time).
  bool Settle(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      core->Tick();
      for (TPlayer& p : players) p.Step(clock.NowMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  int32_t LoggedCount(const std::string& text) {
    int32_t n = 0;
    for (const std::string& l : core->Log().Lines()) n += l.find(text) != std::string::npos;
    return n;
  }
  bool Logged(const std::string& text) {
    for (const std::string& l : core->Log().Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<THostedCommand> Sent(uint8_t kind) {
    std::vector<THostedCommand> r;
    for (const THostedCommand& c : hosting->Trace())
      if (c.kind == kind) r.push_back(c);
    return r;
  }
  // Whether the server's copy of the lobby has the player, ready or not as asked.
  bool ServerSees(const std::string& name, bool ready) {
    const mp::TMultiGameInfo info = hosting->Session()->GameInfo();
    for (int32_t i = 0; i < info.playerCount; ++i)
      if (info.players[static_cast<size_t>(i)].name == name) return info.players[static_cast<size_t>(i)].ready == ready;
    return false;
  }
  int32_t ServerPlayers() { return hosting->Session() ? hosting->Session()->GameInfo().playerCount : 0; }

  test::TempGameFolder dir{"dedi_hosting"};
  test::TTestHttpServer http{[](const test::TFormFields&) { return std::string("OK"); }};
  TServerAnnouncer announcer{{http.Url(), false, "#eng", "", ""}};
  TTestClock clock{1000};
  std::map<std::string, std::string> descs;
  uint16_t port = 0;
  int32_t messagesKept = mp::kServerMessagesKept;  // by the server's host for each player
  std::unique_ptr<TDedicatedCore> core;
  TStandInGame game;
  std::unique_ptr<TServerHosting> hosting;
  std::deque<TPlayer> players;
};

// The password is stored sealed in Dedicated.ini; the server read from it still takes the
// password players give, and only that one.
TEST_F(HostingCycle, ASealedPasswordStillLetsItsPlayersIn) {
  StartServer(5, 5, true, "letmein");
  std::ifstream in(core->IniPath(), std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.find("letmein"), std::string::npos) << file;
  EXPECT_EQ(core->Settings().ServerPassword, "letmein");
  ASSERT_TRUE(RunUntil([&] { return hosting->Lobby() && hosting->Lobby()->Desc().loaded; }));
  struct Attempt {
    const char* name;
    const char* password;
    bool joins;
  };
  for (const Attempt& a : {Attempt{"Eve", "letmeout", false}, Attempt{"Ann", "letmein", true}}) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(TryJoin(a.name, a.password), a.joins);
  }
}

// Dedicated.ini damaged: one stray line, as an editor may leave it, or cut at a line's end before
// the password line, or cut inside it. The file is left as it is, start after start, and the server never opens a
// game without the password it had: with a password it had sealed it hosts with that one; else it
// waits, whatever start it is, until its operator sets a password (or says "run").
TEST_F(HostingCycle, ADamagedSettingsFileNeverHostsAnOpenGame) {
  enum TCut { kNoCut, kBeforeThePassword, kInsideThePassword };
  struct Case {
    const char* name;
    bool sealed;
    TCut cut;
  };
  int run = 20;
  for (const Case c : {Case{"a stray line, a sealed password", true, kNoCut}, Case{"a stray line", false, kNoCut},
                       Case{"cut before the sealed password", true, kBeforeThePassword},
                       Case{"cut, no password", false, kBeforeThePassword},
                       Case{"cut inside the sealed password's line", true, kInsideThePassword}}) {
    SCOPED_TRACE(c.name);
    const std::string ini = dir.Dir() + "Dedicated.ini";
    TDedicatedSettings settings;
    settings.ServerName = "Garbled";
    if (c.sealed) settings.ServerPassword = "letmein";
    ASSERT_TRUE(SaveDedicatedSettings(ini, settings));
    std::string bytes = IniBytes(ini);
    if (c.cut == kNoCut) bytes += "this line is no key\r\n";
    else bytes = bytes.substr(0, bytes.find("ServerPassword=") + (c.cut == kInsideThePassword ? 15 : 0));
    SetIniBytes(ini, bytes);
    const bool hosts = c.sealed && c.cut == kNoCut;
    auto start = [&] {
      port = HostingPort(run++);
      core = std::make_unique<TDedicatedCore>(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
      core->SetClock(&clock);
      Attach();
      core->Start();
    };
    auto stop = [&] {
      for (TPlayer& p : players)
        if (p.session) p.session->Disconnect();
      players.clear();
      core->Shutdown();
      hosting.reset();
    };
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE("start " + std::to_string(n));
      start();
      EXPECT_EQ(IniBytes(ini), bytes) << "the damaged file was written over";
      EXPECT_EQ(hosting->Hosting(), hosts) << core->Log().Lines().back();
      if (hosts) {
        EXPECT_EQ(core->Settings().ServerPassword, "letmein");
      } else {
        EXPECT_FALSE(core->Running());
        EXPECT_TRUE(Logged("does not host until its operator"));
      }
      if (n == 3 && hosts) {
        ASSERT_TRUE(RunUntil([&] { return hosting->Lobby() && hosting->Lobby()->Desc().loaded; }));
        EXPECT_FALSE(TryJoin("Eve", "")) << "a player joined without the password";
        EXPECT_TRUE(TryJoin("Ann", "letmein"));
      }
      if (n < 3) stop();
    }
    if (!hosts) {
      // The operator sets a password: the settings are written again (a damaged file kept
      // beside), and the server hosts with it from the next start on.
      ASSERT_TRUE(core->Command("password opensesame"));
      if (c.cut == kNoCut) {
        EXPECT_EQ(IniBytes(ini + ".damaged"), bytes);
      }
      stop();
      start();
      ASSERT_TRUE(hosting->Hosting()) << core->Log().Lines().back();
      ASSERT_TRUE(RunUntil([&] { return hosting->Lobby() && hosting->Lobby()->Desc().loaded; }));
      EXPECT_FALSE(TryJoin("Eve", "")) << "a player joined without the password";
      EXPECT_TRUE(TryJoin("Ann", "opensesame"));
    }
    stop();
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove_all(e.path());
  }
}

TEST_F(HostingCycle, GreetsCountsDownPlaysAndHostsTheNextGame) {
  StartServer(1, 5, false);
  // The server in its own lobby: its name, the game's map and type, a spectator's side.
  const std::vector<THostedCommand> opening = {
      {0, 0, 0, "SERVER"}, {10, 0, 0, "Ford\\Duel"}, {1, 1, 0, ""}, {18, 1, 0, ""}, {2, 0, 0, ""}, {5, 0, 0, ""}};
  ASSERT_GE(hosting->Trace().size(), opening.size());
  EXPECT_EQ(std::vector<THostedCommand>(hosting->Trace().begin(), hosting->Trace().begin() + 6), opening);
  EXPECT_TRUE(Logged("Running Server"));
  // The game's options follow 500 ms later: the settings 0 to 29, the check box as the lobby
  // takes it (the stored item 1 is FALSE: 0).
  Run(600);
  const std::vector<THostedCommand> options = Sent(11);
  ASSERT_EQ(options.size(), 30u);
  EXPECT_EQ(options[3], (THostedCommand{11, 3, 0, ""}));
  ASSERT_TRUE(RunUntil([&] { return hosting->Lobby() && hosting->Lobby()->Desc().loaded; }));
  EXPECT_TRUE(hosting->Session()->GameInfo().players[0].spectator);
  EXPECT_FALSE(hosting->SetupError().empty()) << "the server alone cannot start the map";

  // One player: welcomed, answered, never counted down or warned.
  TPlayer& ann = Join("Ann");
  ASSERT_TRUE(RunUntil([&] { return ann.Heard("Welcome to Test Server Ann"); })) << [&] {
    std::string all;
    for (const auto& l : core->Log().Lines()) all += l + "\n";
    for (const auto& m : ann.session->ServerMessages()) all += "ann: " + std::to_string(m.kind) + " " + m.text + "\n";
    for (const auto& m : hosting->Session()->ServerMessages()) all += "srv: " + std::to_string(m.kind) + " " + m.text + "\n";
    return all;
  }();
  EXPECT_TRUE(RunUntil([&] { return ann.Heard("Waiting for more players."); }));
  ann.lobby->ChatEntered("Ann", "hello", 10000, [](const std::string& s) { return int32_t(s.size()); });
  ASSERT_TRUE(RunUntil([&] { return ann.Heard("This is an automated Server. Waiting for more players."); }));
  EXPECT_TRUE(Logged(" [Ann] hello"));
  // The server's own talk is never answered, whatever it says.
  ASSERT_TRUE(core->Command("talk [x] hi"));
  Run(2000);
  ASSERT_TRUE(ann.Heard("[SERVER] [x] hi"));
  EXPECT_EQ(LoggedCount("[x] hi"), 1) << "the operator's talk is logged once";
  EXPECT_EQ(ann.Count("This is an automated Server. Waiting for more players."), 1);
  EXPECT_EQ(hosting->Countdown(), -1);

  // A second player: both ready, the countdown runs 5 to 1 and the game starts.
  TPlayer& bob = Join("Bob");
  ann.lobby->ColourChanged(1);
  bob.lobby->ColourChanged(2);
  ann.lobby->ReadyChanged(true);
  bob.lobby->ReadyChanged(true);
  ASSERT_TRUE(RunUntil([&] { return hosting->Countdown() >= 0; })) << WideToUtf8(hosting->Lobby()->StartBlockReason());
  ASSERT_TRUE(RunUntil([&] { return hosting->InGame(); }, 10000));
  for (const char* n : {"5", "4", "3", "2", "1"}) EXPECT_TRUE(bob.Heard(n)) << n;
  EXPECT_TRUE(Logged("Starting Game - Game 1"));

  // In the game a pause is refused (the server does not allow it), and asked off again only
  // once a second.
  ASSERT_TRUE(RunUntil([&] { return ann.session->HostState() == mp::hsGame; }));
  ann.session->SendPause();
  ASSERT_TRUE(RunUntil([&] { return bob.Heard("Server Does Not Allow Pausing"); }, 5000, 10));
  EXPECT_TRUE(RunUntil([&] { return !bob.session->PausedByHost() && !hosting->Session()->PausedByHost(); }, 5000, 10));
  EXPECT_LE(bob.Count("Server Does Not Allow Pausing"), 3);
  ann.lobby->ChatEntered("Ann", "gg", 10000, [](const std::string& s) { return int32_t(s.size()); });

  // The game ends: the next game of the list is hosted.
  ASSERT_TRUE(RunUntil([&] { return Logged("Game Ended - Game 1"); }));
  EXPECT_TRUE(Logged("[Ann] gg"));
  EXPECT_EQ(hosting->CurrentGame(), 1);
  ASSERT_TRUE(hosting->Hosting());
  EXPECT_FALSE(hosting->InGame());
  EXPECT_EQ(Sent(10).back(), (THostedCommand{10, 0, 0, "Ford\\Quick"}));
  Run(600);
  EXPECT_EQ(Sent(11).back().p1, 29);
  EXPECT_EQ(Sent(11)[30 + 3], (THostedCommand{11, 3, 1, ""})) << "item 0 of a check box is TRUE";
  EXPECT_EQ(game.started, 1);

  // The players come back for the second game; after the last game of the list the first is
  // hosted again.
  for (TPlayer& p : players) p.session->Disconnect();
  players.clear();
  TPlayer& cat = Join("Cat");
  TPlayer& dan = Join("Dan");
  cat.lobby->ColourChanged(1);
  dan.lobby->ColourChanged(2);
  cat.lobby->ReadyChanged(true);
  dan.lobby->ReadyChanged(true);
  ASSERT_TRUE(RunUntil([&] { return Logged("Game Ended - Game 2"); }, 120000));
  EXPECT_EQ(game.started, 2);
  EXPECT_EQ(hosting->CurrentGame(), 0);
  EXPECT_EQ(Sent(10).back(), (THostedCommand{10, 0, 0, "Ford\\Duel"}));

  // Stop leaves the server stopped; Reset Current Game hosts the first game again.
  ASSERT_TRUE(core->Command("stop"));
  EXPECT_FALSE(hosting->Hosting());
  EXPECT_TRUE(Logged("Stoped Server"));
  // The master server heard of each lobby when it opened, of the start and of the stop.
  std::vector<std::string> announces;
  for (const test::TFormFields& f : http.Requests())
    announces.push_back(f[0].second + (f[0].second == "DELETEGAME" ? " " + f[1].second : ""));
  EXPECT_EQ(announces, (std::vector<std::string>{"ADDGAME", "DELETEGAME 1", "ADDGAME", "DELETEGAME 1", "ADDGAME",
                                                  "DELETEGAME 0"}));
  hosting->ResetCurrentGame();
  EXPECT_EQ(hosting->CurrentGame(), 0);
  EXPECT_EQ(Sent(10).back(), (THostedCommand{10, 0, 0, "Ford\\Duel"}));
}

// A status query of the hosted game is answered as a dedicated server's.
TEST_F(HostingCycle, TheServersStatusReplySaysItIsDedicated) {
  StartServer(12);
  std::mutex lock;
  std::optional<mp::TDiscoveryReply> reply;
  mp::TSessionConfig c;
  c.playerName = "Asker";
  c.statusReply = [&](const mp::TSockAddr&, const uint8_t* p, size_t n) {
    mp::TDiscoveryReply d;
    std::lock_guard<std::mutex> guard(lock);
    if (d.Read(p, n)) reply = d;
  };
  TMultiSession asker(c);
  asker.StartClient();
  ASSERT_TRUE(Settle([&] {
    asker.SendStatusQuery(mp::TSockAddr::Ipv4(127, 0, 0, 1, port));
    std::lock_guard<std::mutex> guard(lock);
    return reply.has_value();
  }));
  // Later replies to the queries sent while waiting may still come in: the answer is read under
  // the lock, and the session is let go without it (its socket thread may be waiting for it).
  mp::TDiscoveryReply got;
  {
    std::lock_guard<std::mutex> guard(lock);
    got = *reply;
  }
  asker.Disconnect();
  EXPECT_EQ(got.dedicated, 1);
  EXPECT_EQ(got.hostName, "Test Server");
}

// A lobby player floods the chat with a thousand lines: the host passes on a few a second, the
// server logs at most a few of them a second, and the other player keeps only those few.
TEST_F(HostingCycle, AChatFloodInTheLobbyIsNeitherKeptNorLogged) {
  StartServer(11);
  TPlayer& ann = Join("Ann");
  TPlayer& flo = Join("Flo");
  ASSERT_TRUE(Settle([&] { return ServerPlayers() == 3; }));
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) flo.session->SendChatMessage("[Flo] spam " + std::to_string(i));
  ASSERT_TRUE(Settle([&] { return ann.Heard("[Flo] spam 0") && Logged("[Flo] spam 0"); }));
  Run(3000, 30);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  int32_t kept = 0;
  for (const mp::TServerMessage& m : ann.session->ServerMessages()) kept += m.text.rfind("[Flo] spam", 0) == 0;
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 10 + 2 * seconds + 1) << "the flood reached the other player";
  EXPECT_LE(LoggedCount("[Flo] spam"), kept);
  EXPECT_LT(LoggedCount("[Flo] spam"), 1000);
}

// A stranger joins and leaves the open lobby two thousand times as fast as the host answers: the
// players' and the server's lists of server messages stay bounded, the server logs and welcomes
// only a few of those joins, and a player in the lobby still hears the server.
TEST_F(HostingCycle, AStrangerWhoJoinsAndLeavesAgainAndAgainCostsNoMemoryAndNoLog) {
  StartServer(13);
  TPlayer& ann = Join("Ann");
  ASSERT_TRUE(Settle([&] { return ServerPlayers() == 2; }));
  test::TLoopbackOutsider mallory;
  ASSERT_TRUE(mallory.Ready());
  const auto started = std::chrono::steady_clock::now();
  constexpr int kCycles = 2000;
  int joined = 0;
  for (int i = 0; i < kCycles; ++i) {
    mp::TJoin j;
    j.name = "Mallory";
    j.key = 0x5000 + static_cast<uint32_t>(i);
    ASSERT_TRUE(mallory.SendJoin(port, j));
    if (mallory.Answer() == mp::jrAccepted) joined += 1;
    ASSERT_TRUE(mallory.SendLeave(port, j.key));
    if (i % 50 == 0) core->Tick();
  }
  EXPECT_GT(joined, kCycles / 2);
  // Ann's line comes after every message of the joins and leaves: once the server has it, it has
  // taken all of them.
  ann.session->SendChatMessage("[Ann] after them");
  ASSERT_TRUE(Settle([&] { return Logged("[Ann] after them") && ServerPlayers() == 2; }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LE(hosting->Session()->ServerMessages().size(), size_t(mp::kServerMessagesKept));
  EXPECT_LE(ann.session->ServerMessages().size(), size_t(mp::kServerMessagesKept));
  EXPECT_LE(hosting->WelcomesWaiting(), size_t(mp::kMaxPlayers));
  const std::string joinedLine = WideToUtf8(FormatText(885, {std::u16string(u"Mallory")}));
  const std::string leftLine = WideToUtf8(FormatText(886, {std::u16string(u"Mallory")}));
  EXPECT_GT(LoggedCount(joinedLine), 0);
  EXPECT_LE(LoggedCount(joinedLine) + LoggedCount(leftLine), 40 + 8 * seconds) << seconds << " s";
  core->Command("talk still here");
  EXPECT_TRUE(Settle([&] { return ann.Heard("[SERVER] still here"); }));
}

// A stranger who asks to join a game with a password from a hundred ports takes a challenge for
// each, but the challenge a player was given stays good until the player answers it.
TEST_F(HostingCycle, ChallengesOfAStrangerLeaveThePlayersChallengeGood) {
  StartServer(14, 5, true, "letmein");
  test::TLoopbackOutsider ann(1);
  ASSERT_TRUE(ann.Ready());
  mp::TJoin j;
  j.name = "Ann";
  j.key = 0xA11;
  ASSERT_TRUE(ann.SendJoin(port, j));
  std::array<uint8_t, mp::kChallengeSize> nonce{};
  ASSERT_EQ(ann.Answer(&nonce), mp::mtJoinChallenge);
  std::deque<test::TLoopbackOutsider> strangers;
  for (int i = 0; i < 100; ++i) {
    test::TLoopbackOutsider& s = strangers.emplace_back();
    ASSERT_TRUE(s.Ready());
    mp::TJoin sj;
    sj.name = "Mallory";
    sj.key = 0x5000 + static_cast<uint32_t>(i);
    ASSERT_TRUE(s.SendJoin(port, sj));
    ASSERT_EQ(s.Answer(), mp::mtJoinChallenge);
  }
  j.proof = mp::PasswordProof("letmein", nonce, j.name, j.key);
  ASSERT_TRUE(ann.SendJoin(port, j));
  EXPECT_EQ(ann.Answer(), mp::jrAccepted) << "the player's challenge was thrown away";
  ASSERT_TRUE(ann.SendLeave(port, j.key));
}

// A player floods the lobby's chat until the host's list for another player is full (a short
// list here, as a long session fills the long one): the oldest lines go, the new ones still come,
// the server's own notices among them.
TEST_F(HostingCycle, AFullChatListLetsItsOldestLinesGoAndTheNewOnesIn) {
  messagesKept = 8;
  StartServer(15, 2);
  TPlayer& ann = Join("Ann");
  TPlayer& flo = Join("Flo");
  ann.lobby->ColourChanged(1);
  flo.lobby->ColourChanged(2);
  ASSERT_TRUE(Settle([&] { return ServerPlayers() == 3; }));
  for (int i = 0; i < 100; ++i) flo.session->SendChatMessage("[Flo] spam " + std::to_string(i));
  ASSERT_TRUE(Settle([&] { return ann.Heard("[Flo] spam 9"); }));
  core->Command("talk after the flood");
  ASSERT_TRUE(Settle([&] { return ann.Heard("[SERVER] after the flood"); })) << "the server's line did not come";
  const std::string warning = "Warning: You will be kicked in 1 minute if you do not Ready Up";
  ASSERT_TRUE(RunUntil([&] { return ann.Heard(warning); }, 70000, 500)) << "the server's warning did not come";
  mp::TGameHost* host = hosting->Session()->HostObject();
  ASSERT_NE(host, nullptr);
  EXPECT_LE(host->MessagesKept(1), 8);
  EXPECT_LE(hosting->Session()->ServerMessages().size(), 8u) << "the server's own session keeps them all";
}

TEST_F(HostingCycle, WarnsAndKicksThePlayerWhoIsNotReadyAndAbortsTheCountdown) {
  StartServer(2, 2);
  TPlayer& ann = Join("Ann");
  TPlayer& bob = Join("Bob");
  ann.lobby->ColourChanged(1);
  bob.lobby->ColourChanged(2);
  ann.lobby->ReadyChanged(true);
  ASSERT_TRUE(Settle([&] { return ServerPlayers() == 3 && ServerSees("Ann", true) && ServerSees("Bob", false); }));
  // Bob is not ready: warned once, a minute before the kick, and only he hears it.
  const std::string warning = "Warning: You will be kicked in 1 minute if you do not Ready Up";
  Run(55000, 500);
  EXPECT_FALSE(bob.Heard(warning));
  Run(10000, 500);
  ASSERT_TRUE(RunUntil([&] { return bob.Heard(warning); }, 2000));
  EXPECT_FALSE(ann.Heard(warning));
  EXPECT_EQ(hosting->Countdown(), -1) << "no countdown while a player is not ready";
  Run(50000, 500);
  EXPECT_TRUE(Sent(13).empty());
  Run(10000, 500);
  ASSERT_EQ(Sent(13).size(), 1u);
  ASSERT_TRUE(RunUntil([&] { return ServerPlayers() == 2; }));
  EXPECT_EQ(bob.Count(warning), 1);

  // Carl joins ready; when he leaves during the countdown it is aborted.
  TPlayer& carl = Join("Carl");
  carl.lobby->ColourChanged(3);
  carl.lobby->ReadyChanged(true);
  ASSERT_TRUE(RunUntil([&] { return hosting->Countdown() == 4; }));
  carl.session->Disconnect();
  ASSERT_TRUE(Settle([&] { return ServerPlayers() == 2; }));
  ASSERT_TRUE(RunUntil([&] { return ann.Heard("Countdown Aborted"); }, 5000)) << [&] {
    std::string all;
    for (const auto& l : core->Log().Lines()) all += l + "\n";
    for (const auto& m : ann.session->ServerMessages()) all += "ann: " + std::to_string(m.kind) + " " + m.text + "\n";
    return all + std::to_string(ServerPlayers()) + " " + std::to_string(hosting->Countdown());
  }();
  EXPECT_EQ(hosting->Countdown(), -1);
  EXPECT_FALSE(hosting->InGame());
  EXPECT_TRUE(Logged(WideToUtf8(FormatText(886, {std::u16string(u"Carl")}))));
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST_F(HostingCycle, APlayerNotHeardInTheGameIsDroppedOnceAfterThirtySecondsAndAnEmptyGameEnds) {
  game.lastTick = 1 << 30;
  StartServer(3);
  std::vector<int32_t> reported;
  hosting->reportLadderDrop = [&](int32_t slot) { reported.push_back(slot); };
  TPlayer& ann = Join("Ann");
  TPlayer& bob = Join("Bob");
  ann.lobby->ColourChanged(1);
  bob.lobby->ColourChanged(2);
  ann.lobby->ReadyChanged(true);
  bob.lobby->ReadyChanged(true);
  ASSERT_TRUE(RunUntil([&] { return hosting->InGame() && ann.session->HostState() == mp::hsGame; }, 30000));
  // Bob's machine vanishes; the server hears of it, and drops him 30 s later, once.
  bob.session->Crash();
  ASSERT_TRUE(Settle([&] { return hosting->Session()->GameInfo().players[2].noResponse != 0; }));
  const std::string dropped = WideToUtf8(FormatText(889, {std::u16string(u"Bob")}));
  Run(28000, 500);
  EXPECT_FALSE(Logged(dropped));
  Run(3000, 500);
  ASSERT_TRUE(RunUntil([&] { return Logged(dropped); }, 3000));
  const int32_t annTick = ann.tick;
  ASSERT_TRUE(Settle([&] { return ann.tick > annTick + 20; })) << "the game goes on without him";
  Run(40000, 500);
  size_t lines = 0;
  for (const std::string& l : core->Log().Lines()) lines += l.find(dropped) != std::string::npos;
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(reported.empty()) << "not a ladder game";
  EXPECT_TRUE(hosting->InGame());
  // When the last player is gone too, the game nobody plays ends and the next is hosted.
  ann.session->Crash();
  ASSERT_TRUE(Settle([&] { return hosting->Session()->GameInfo().players[1].noResponse != 0; }));
  Run(32000, 500);
  ASSERT_TRUE(Settle([&] { return hosting->Session()->GameInfo().players[1].present == 0; }));
  Run(4000, 500);
  EXPECT_FALSE(Logged("Every player has left the game"));
  ASSERT_TRUE(RunUntil([&] { return Logged("Every player has left the game"); }, 3000));
  ASSERT_TRUE(RunUntil([&] { return Logged("Game Ended - Game 1"); }, 10000));
  EXPECT_FALSE(hosting->InGame());
  EXPECT_EQ(hosting->CurrentGame(), 1);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Run Server while the game loads does nothing; Stop then ends the loading game and the server
// stays stopped.
// What keeps a game from being hosted goes to the log with the port or the file it concerns: a
// port another program holds, a map without its descriptions.
TEST_F(HostingCycle, APortInUseAndAMissingMapDescriptionAreLogged) {
  descs.erase("Missions\\_multiplayer\\Ford\\MultiDescDuel.wri");
  StartServer(5);
  ASSERT_TRUE(RunUntil([&] { return Logged("Multiplayer: Missing map WRI !"); })) << [&] {
    std::string all;
    for (const auto& l : core->Log().Lines()) all += l + "\n";
    return all;
  }();
  EXPECT_TRUE(Logged("Multiplayer: Missing map WRI ! (Ford)")) << [&] {
    std::string all;
    for (const auto& l : core->Log().Lines()) all += l + "\n";
    return all;
  }();
  // A second server on the same port cannot host.
  std::filesystem::create_directories(dir.Path() / "second");
  TDedicatedCore second(dir.Path().string() + "/second", nullptr, [] { return std::string("[t]"); });
  TServerHosting other(second, [this] { return test::LoopbackSession("SERVER", port); }, Files(&descs), &game);
  second.SetHost(&other);
  second.Start();
  second.Command("run");
  bool named = false;
  for (const std::string& l : second.Log().Lines())
    named = named || l.find("port " + std::to_string(port)) != std::string::npos;
  EXPECT_TRUE(named) << [&] {
    std::string all;
    for (const auto& l : second.Log().Lines()) all += l + "\n";
    return all;
  }();
  EXPECT_FALSE(other.Hosting());
}

TEST_F(HostingCycle, RunWhileTheGameLoadsDoesNothing) {
  StartServer(4);
  TPlayer& ann = Join("Ann");
  TPlayer& bob = Join("Bob");
  bob.loads = false;
  ann.lobby->ColourChanged(1);
  bob.lobby->ColourChanged(2);
  ann.lobby->ReadyChanged(true);
  bob.lobby->ReadyChanged(true);
  ASSERT_TRUE(RunUntil([&] { return hosting->InGame() && hosting->Session()->HostState() == mp::hsLoading; }, 30000));
  const size_t sent = hosting->Trace().size();
  hosting->Run();
  Run(3000);
  EXPECT_TRUE(hosting->InGame());
  EXPECT_EQ(hosting->Session()->HostState(), mp::hsLoading);
  EXPECT_EQ(hosting->Trace().size(), sent);
  ASSERT_TRUE(core->Command("stop"));
  EXPECT_FALSE(hosting->Hosting());
  EXPECT_TRUE(Logged("Game Ended - Game 1"));
  Run(1000);
  EXPECT_FALSE(hosting->Hosting()) << "no next game after a stop";
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The program's ladder report of a dropped player: one end-of-game post in the dropped player's
// name, lost, and its outcome in the log; nothing without a ladder game in play or for a slot
// that holds no player.
TEST(ServerLadderDrop, OneLostReportInTheDroppedPlayersName) {
  test::TTestHttpServer server([](const test::TFormFields&) { return std::string("OK:"); });
  mp::LadderConfig() = {server.Url(), false, {2000, 2000}};
  std::vector<std::string> lines;
  const auto log = [&](const std::string& l) { lines.push_back(l); };
  mp::LadderGameInPlay.reset();
  ReportLadderDrop(1, log);
  EXPECT_TRUE(server.Requests().empty());
  mp::TLadderGame game;
  for (const char* name : {"SERVER", "Ann", "Bob"}) {
    mp::TLadderPlayer p;
    p.name = name;
    p.ladderId = std::string("S") + name;
    p.ladderUserId = static_cast<uint32_t>(p.name.size());
    game.players.push_back(p);
  }
  game.myIndex = 0;
  mp::LadderGameInPlay = game;
  ReportLadderDrop(7, log);
  EXPECT_TRUE(server.Requests().empty()) << "no such slot";
  ReportLadderDrop(2, log);
  const std::vector<test::TFormFields> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const test::TFormFields& f = requests.front();
  EXPECT_EQ(test::FieldOf(f, "ACTION"), "EGWL");
  EXPECT_EQ(test::FieldOf(f, "SID"), "SBob");
  EXPECT_EQ(test::FieldOf(f, "MESSAGE"), "-1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Ladder report of the dropped player Bob: OK");
  mp::LadderGameInPlay.reset();
}

}  // namespace
}  // namespace zk
