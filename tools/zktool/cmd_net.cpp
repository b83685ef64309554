// zktool net MISSION|lobby MAP [--game GAMEFOLDER] [--password PW] [--peers N] [--ticks T] [--orders FILE] [--loss P]
//            [--duplicate P] [--delay MIN,MAX] [--kill-host-at T] [--kill-peer-at I,T] [--host-tick MS] [--client-tick MS]
//            [--port P] [--seed S] [--timeout S] [--server 1]:
// plays a multiplayer game of N peers (2 by default), each a process of its own on 127.0.0.1
// with the world of its own, through the real session: peer 0 hosts on port P (27963 by default),
// the others join, every peer runs the mission headless and its order queue goes through the
// lock-step exchange. Player 1 commands side 1, player 2 side 2, the others watch; the mission's
// computer commanders run on every peer.
//
// --orders FILE: lines "TICK PLAYER TEXT" as for zktool sim; player P gives the order on its
// machine before the tick whose counter is TICK runs. --loss, --duplicate and --delay inject
// faults into every datagram each peer sends. --kill-host-at T: the host's machine vanishes when
// its game reaches tick T, and the others hand the game over to a new host. --kill-peer-at I,T:
// peer I's machine vanishes at tick T; the others wait for it, then drop it as the waiting form
// offers, and play on. --host-tick and
// --client-tick shorten the host's 150 ms and the client's 100 ms tick. --seed S: the game's seed
// (else the host draws one), so that runs can be compared.
//
// lobby MAP (a map of "missions\_multiplayer" and its game type, "TwoRivers\Teams"): the peers
// meet in the lobby instead: peer 0 hosts the map (with the game password PW when given), the
// others join (first with a wrong password, which the host refuses), each takes a side of its own
// and says it is ready, the host starts when the lobby's start check passes, and every peer starts
// the map's mission with the sides the check drew; each prints its sides ("peer I side S team T
// nation N position P players ...") and the run fails when the peers' sides differ.
//
// --server 1 (with lobby MAP): a dedicated server hosts the game on port P instead of peer 0; every
// peer joins it, says it is ready and waits for the server to start the game (it counts down
// once enough players are ready); the peers play until the mission is over.
//
// Every peer prints "peer I tick T check V" every 20 ticks; at the end "equal through tick T on
// N peers" or "peers differ at tick T" (exit code 1), and "peer I failed: TEXT" for a peer that
// did not finish, and the time the run took ("played in S s").

#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/graphics/USyncLog.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/multiplayer/MLobby.h"
#include "engine/multiplayer/MSession.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "platform/net/Net.h"
#include "platform/text/CodePage.h"
#include "tools/zktool/zktool.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zktool_net {

namespace stdfs = std::filesystem;
using zk::mp::TMultiSession;

struct TNetOptions {
  std::string mission;
  std::string game;
  int32_t peers = 2;
  int32_t ticks = 1000;
  std::string orders;
  zk::net::TNetFaults faults;
  int32_t killHostAt = -1;
  int32_t killPeer = -1, killPeerAt = -1;
  uint32_t hostTickMs = 150, clientTickMs = 100;
  uint16_t port = zk::net::kGamePort;
  int32_t timeoutS = 300;
  std::optional<int32_t> seed;
  int32_t peer = -1;  // set in a peer's own process
  std::string outFile;
  // "lobby MAP": the peers meet in the lobby on the map (folder, a backslash, game type).
  std::string lobbyMap;
  std::string password;
  // A dedicated server hosts: nobody of the peers does.
  bool server = false;
};

bool Number(const std::string& text, double& v) {
  std::istringstream in(text);
  return static_cast<bool>(in >> v) && in.eof();
}

bool ParseArgs(const zktool::Args& args, TNetOptions& o, std::vector<std::string>& passOn) {
  if (args.empty() || args[0].rfind("--", 0) == 0) return false;
  o.mission = args[0];
  size_t first = 1;
  if (o.mission == "lobby") {
    if (args.size() < 2) return false;
    o.lobbyMap = args[1];
    first = 2;
  }
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    double n = 0;
    const bool num = Number(v, n);
    if (a != "--peer" && a != "--out") {
      passOn.push_back(a);
      passOn.push_back(v);
    }
    if (a == "--game") o.game = v;
    else if (a == "--password") o.password = v;
    else if (a == "--orders") o.orders = v;
    else if (a == "--out") o.outFile = v;
    else if (a == "--delay") {
      const size_t comma = v.find(',');
      double lo = 0, hi = 0;
      if (comma == std::string::npos || !Number(v.substr(0, comma), lo) || !Number(v.substr(comma + 1), hi) || lo < 0 ||
          hi < lo)
        return false;
      o.faults.delayMinMs = static_cast<uint32_t>(lo);
      o.faults.delayMaxMs = static_cast<uint32_t>(hi);
    } else if (a == "--kill-peer-at") {
      const size_t comma = v.find(',');
      double who = 0, at = 0;
      if (comma == std::string::npos || !Number(v.substr(0, comma), who) || !Number(v.substr(comma + 1), at) || who < 1 ||
          at < 0)
        return false;
      o.killPeer = static_cast<int32_t>(who);
      o.killPeerAt = static_cast<int32_t>(at);
    } else if (!num) {
      return false;
    } else if (a == "--peers") {
      o.peers = static_cast<int32_t>(n);
      if (o.peers < 2 || o.peers > zk::mp::kMaxPlayers) return false;
    } else if (a == "--ticks") o.ticks = static_cast<int32_t>(n);
    else if (a == "--loss") o.faults.loss = n;
    else if (a == "--duplicate") o.faults.duplicate = n;
    else if (a == "--kill-host-at") o.killHostAt = static_cast<int32_t>(n);
    else if (a == "--host-tick") o.hostTickMs = static_cast<uint32_t>(std::max(1.0, n));
    else if (a == "--client-tick") o.clientTickMs = static_cast<uint32_t>(std::max(1.0, n));
    else if (a == "--port") o.port = static_cast<uint16_t>(n);
    else if (a == "--timeout") o.timeoutS = static_cast<int32_t>(n);
    else if (a == "--seed") o.seed = static_cast<int32_t>(n);
    else if (a == "--server") o.server = n != 0;
    else if (a == "--peer") o.peer = static_cast<int32_t>(n);
    else return false;
  }
  return o.ticks > 0 && (!o.server || !o.lobbyMap.empty()) && o.killPeer < o.peers;
}

std::string DefaultGameFolder() {
  std::error_code ec;
  const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (exe.parent_path().parent_path() / "game").string();
}

// This peer's recorded orders by tick.
bool ReadOrders(const std::string& path, int32_t player, std::multimap<int32_t, std::string>& orders) {
  if (path.empty()) return true;
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int32_t tick = 0, who = 0;
    if (!(fields >> tick >> who)) return false;
    fields >> std::ws;
    std::string text;
    std::getline(fields, text);
    if (who == player) orders.emplace(tick, text);
  }
  return true;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A line the starting process waits for (a peer hosts, a peer joined): written out at once.
void Announce(const char* format, int32_t me) {
  std::printf(format, me);
  std::fflush(stdout);
}

bool FileHolds(const stdfs::path& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str().find(text) != std::string::npos;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  for (int waited = 0; !done(); waited += 5) {
    if (waited > timeoutMs) return false;
    SleepMs(5);
  }
  return true;
}

// The session of a peer: UDP with the faults of the options.
zk::mp::TSessionConfig PeerConfig(const TNetOptions& o, int32_t me, int32_t* transports) {
  zk::mp::TSessionConfig c;
  c.playerName = "Peer" + std::to_string(me);
  c.hostTickMs = o.hostTickMs;
  c.clientTickMs = o.clientTickMs;
  c.hostPort = o.port;
  c.seed = o.seed;
  c.password = o.password;
  zk::net::TNetFaults faults = o.faults;
  c.makeTransport = [faults, me, transports]() mutable {
    zk::net::TNetFaults f = faults;
    f.seed = static_cast<uint32_t>(1000 * (me + 1) + (*transports)++);
    return std::make_unique<zk::net::TFaultyTransport>(std::make_unique<zk::net::TUdpTransport>(), f, nullptr);
  };
  return c;
}

// The lobby of a peer, until its host starts the game: peer 0 hosts the map with the password,
// the others join with it (a first join with a wrong password is refused); every peer takes a
// side of its own (a team by turns on a map of teams, its own colour, a nation) and a client says
// it is ready; the host starts once the start check passes. The sides come from the check.
std::string MeetInLobby(const TNetOptions& o, TMultiSession& session, int32_t me) {
  zk::mp::TLobby lobby(session, zk::mp::GameLobbyFiles());
  const std::string name = "Peer" + std::to_string(me);
  const zk::net::TSockAddr host = zk::net::TSockAddr::Ipv4(127, 0, 0, 1, o.port);
  zk::mp::GamePassword = o.password;
  const bool hosts = me == 0 && !o.server;
  // With a dedicated server the lobby holds the server as well.
  const int32_t expected = o.peers + (o.server ? 1 : 0);
  if (hosts) {
    lobby.LoadMapList();
    if (!lobby.CreateGame(name)) return "cannot host: " + session.ErrorText();
    std::string folder, type;
    zk::mp::SplitMapName(o.lobbyMap, folder, type);
    lobby.GameTypeChanged(folder, type);
    Announce("peer %d hosts\n", me);
  } else {
    if (!o.password.empty()) {
      zk::mp::GamePassword = o.password + "x";
      zk::mp::JoinAddressGiven = true;  // the address is given as a typed one is
      zk::mp::JoinAddressValue = host;
      if (lobby.JoinServer(host)) return "joined with a wrong password";
      std::printf("peer %d wrong password refused (%d)\n", me, session.JoinResult());
      zk::mp::GamePassword = o.password;
    }
    zk::mp::JoinAddressGiven = true;
    zk::mp::JoinAddressValue = host;
    if (!lobby.JoinServer(host)) return "cannot join (" + std::to_string(session.JoinResult()) + ")";
    Announce("peer %d joined\n", me);
  }
  lobby.Show(name);
  bool chosen = false, asked = false;
  const auto began = std::chrono::steady_clock::now();
  while (!lobby.Started()) {
    if (std::chrono::steady_clock::now() - began > std::chrono::seconds(60))
      return "the lobby did not start: " + zk::WideToUtf8(lobby.StartBlockReason());
    lobby.Tick(zk::MonotonicMs());
    const zk::mp::TMultiGameInfo& info = lobby.Info();
    if (!chosen && lobby.Desc().loaded && info.playerCount == expected && lobby.LoadedMap() == o.lobbyMap) {
      chosen = true;
      if (lobby.Desc().HasTeamDefs()) lobby.Command(100000 + me % 2 + 1);
      lobby.ColourChanged(me + 1);
      lobby.NationChanged(1 + me % 3);
      if (!hosts) lobby.ReadyChanged(true);
    }
    if (hosts && chosen && !asked && lobby.Check().canStart) {
      asked = true;
      lobby.Command(804);
    }
    SleepMs(10);
  }
  const zk::mp::TMultiGameInfo info = session.GameInfo();
  for (int32_t s = 1; s <= 8; ++s) {
    const zk::mp::TMultiSideInfo& side = zk::mp::LobbyMultiDef.sides[static_cast<size_t>(s)];
    if (side.playerCount > 0)
      std::printf("peer %d side %d team %d nation %d position %d players %s\n", me, s, side.team, side.nation,
                  side.position, side.names.c_str());
  }
  std::printf("peer %d plays side %d\n", me, zk::mp::LobbyMultiDef.mySide);
  // The game start as the lobby makes it: the sides, the map and the seed into the game.
  zk::InitGameSessionData();
  zk::mp::ApplyMultiDefToGame(info, zk::mp::LobbyMultiDef);
  zk::IsMultiplayer = true;
  zk::StartMultiplayerMission();
  return {};
}

// One peer: joins, loads, plays. Its lines go to stdout.
int RunPeer(const TNetOptions& o) {
  const int32_t me = o.peer;
  std::multimap<int32_t, std::string> orders;
  if (!ReadOrders(o.orders, me + 1, orders)) {
    std::fprintf(stderr, "Cannot read the orders %s\n", o.orders.c_str());
    return 1;
  }
  if (!zktool::StartHeadlessGame(o.game.empty() ? DefaultGameFolder() : o.game)) return 1;
  int32_t transports = 0;
  TMultiSession session(PeerConfig(o, me, &transports));
  session.StartClient();
  const zk::net::TSockAddr host = zk::net::TSockAddr::Ipv4(127, 0, 0, 1, o.port);
  auto fail = [&](const std::string& why) {
    std::printf("peer %d failed: %s\n", me, why.c_str());
    std::fflush(stdout);
    session.Disconnect();
    zk::FinishGameModules();
    return 1;
  };
  if (!o.lobbyMap.empty()) {
    const std::string error = MeetInLobby(o, session, me);
    if (!error.empty()) return fail(error);
  } else {
    if (me == 0) {
      if (!session.Host()) return fail("cannot host: " + session.ErrorText());
      Announce("peer %d hosts\n", me);
    } else {
      if (!session.Join(host, 150)) return fail("cannot join (" + std::to_string(session.JoinResult()) + ")");
      Announce("peer %d joined\n", me);
    }
    if (!WaitFor([&] { return session.GameInfo().playerCount == o.peers; }, 30000)) return fail("the lobby did not fill");
    // The lobby screen's start check passes for the full list; the host asks to start until every
    // player has confirmed it.
    session.ConfirmPlayers();
    if (me == 0) session.RequestStart(0);
    if (!WaitFor([&] { return session.HostState() == zk::mp::hsLoading; }, 30000)) return fail("the game did not start");

    // The game start: the mission, the game's seed for the random streams, the player list.
    zk::InitGameSessionData();
    zk::StartMission(o.mission);
    const zk::mp::TMultiGameInfo info = session.GameInfo();
    zk::SeedRandomStreams(static_cast<uint32_t>(info.gameId));
    zk::IsMultiplayer = true;
    zk::MultiPlayers.clear();
    for (int32_t i = 0; i < info.playerCount; ++i) {
      zk::TMultiPlayerInfo p;
      p.side = i < 2 ? i + 1 : 0;
      p.name = info.players[static_cast<size_t>(i)].name;
      zk::MultiPlayers.push_back(p);
    }
  }
  zk::mp::InstallMultiplayerGameHooks(&session);
  zk::mp::MultiLoadingStep();
  if (!WaitFor([&] { return session.HostState() == zk::mp::hsGame; }, 30000)) {
    const auto i = session.GameInfo();
    std::string flags;
    for (int32_t k = 0; k < i.playerCount; ++k) flags += std::to_string(i.players[static_cast<size_t>(k)].loadedFlag);
    return fail("the loading did not end (state " + std::to_string(session.HostState()) + ", loaded " + flags + ", tick " + std::to_string(zk::GameTickCounter()) + ", connected " + std::to_string(session.Connected()) + ", lost " + std::to_string(session.LostMode()) + ", received " + std::to_string(session.LastTickReceived()) + ")");
  }

  auto& game = zk::GameSession();
  uint64_t waitingSince = 0;
  const auto started = std::chrono::steady_clock::now();
  while (zk::GameTickCounter() <= o.ticks && game.missionEndCode == 0) {
    const int32_t tick = zk::GameTickCounter();
    if ((o.killHostAt >= 0 && tick >= o.killHostAt && me == 0) ||
        (o.killPeerAt >= 0 && tick >= o.killPeerAt && me == o.killPeer)) {
      std::fflush(stdout);
      _exit(0);  // the machine vanishes without a word
    }
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(o.timeoutS)) return fail("out of time");
    // Orders of the ticks before the first one the lock-step runs are given with it.
    const auto last = orders.upper_bound(tick);
    for (auto it = orders.begin(); it != last; ++it) zk::SendCommandString(it->second, me + 1);
    orders.erase(orders.begin(), last);
    std::string error;
    if (session.WaitForTick(tick, &error)) {
      zk::GameTick();
      if (zk::GameTickCounter() % 20 == 0)
        std::printf("peer %d tick %d check %u\n", me, zk::GameTickCounter(), zk::SyncCheckValue());
      continue;
    }
    if (!error.empty()) return fail(error);
    // The waiting form: after a moment the player takes its choice to go on without the silent
    // ones (a silent host is given up, a silent player dropped once the host has not heard it
    // for long enough).
    if (!session.WaitingForSilentPlayer() || session.LostMode()) {
      waitingSince = 0;
    } else if (waitingSince == 0) {
      waitingSince = zk::MonotonicMs();
    } else if (zk::MonotonicMs() - waitingSince > 1000) {
      session.StopWaitingForSilent(zk::mp::hsGame);
      waitingSince = 0;
    }
  }
  std::fflush(stdout);
  // The others may still run their last ticks, or ask for some again: the machine stays a
  // moment, then goes.
  SleepMs(1500);
  zk::mp::InstallMultiplayerGameHooks(nullptr);
  zk::CloseGameSession();
  zk::IsMultiplayer = false;
  session.Crash();
  zk::FinishGameModules();
  return 0;
}

// Starts every peer as a process of its own and compares what they printed.
int RunGame(const TNetOptions& o, const std::vector<std::string>& passOn) {
  std::error_code ec;
  const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
  const stdfs::path folder = stdfs::temp_directory_path() / ("zktool_net_" + std::to_string(::getpid()));
  stdfs::create_directories(folder);
  std::vector<pid_t> children;
  const auto began = std::chrono::steady_clock::now();
  int rc = 0;
  for (int32_t i = 0; i < o.peers; ++i) {
    // The peers start in turn: each once the one before hosts (peer 0 without a server) or has
    // joined, so that they join in their order however slowly each starts.
    if (i > 0) {
      const int32_t before = i - 1;
      const stdfs::path previous = folder / ("peer" + std::to_string(before) + ".txt");
      const std::string line = "peer " + std::to_string(before) + (before == 0 && !o.server ? " hosts" : " joined");
      int status = 0;
      const bool came = WaitFor([&] {
        return FileHolds(previous, line + "\n") || FileHolds(previous, " failed: ") ||
               ::waitpid(children.back(), &status, WNOHANG) != 0;
      }, o.timeoutS * 1000);
      if (!came || !FileHolds(previous, line + "\n")) {
        std::printf("peer %d did not print \"%s\"%s\n", before, line.c_str(),
                    came ? "" : (" within " + std::to_string(o.timeoutS) + " s").c_str());
        for (pid_t pid : children) ::kill(pid, SIGKILL);
        rc = 1;
        break;
      }
    }
    const std::string out = (folder / ("peer" + std::to_string(i) + ".txt")).string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<std::string> words = {exe.string(), "net", o.mission};
      if (!o.lobbyMap.empty()) words.push_back(o.lobbyMap);
      words.insert(words.end(), passOn.begin(), passOn.end());
      for (const std::string& w : {std::string("--peer"), std::to_string(i), std::string("--out"), out}) words.push_back(w);
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      if (!std::freopen(out.c_str(), "w", stdout)) _exit(1);
      ::execv(argv[0], argv.data());
      _exit(1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  // Every peer's lines, and the values by tick.
  std::map<int32_t, std::map<int32_t, uint32_t>> checks;
  std::map<int32_t, std::string> sides;  // the lobby's sides as each peer drew them
  for (int32_t i = 0; i < static_cast<int32_t>(children.size()); ++i) {
    std::ifstream in(folder / ("peer" + std::to_string(i) + ".txt"));
    std::string line;
    while (std::getline(in, line)) {
      std::printf("%s\n", line.c_str());
      int32_t peer = 0, tick = 0;
      uint32_t value = 0;
      if (std::sscanf(line.c_str(), "peer %d tick %d check %u", &peer, &tick, &value) == 3) checks[tick][peer] = value;
      const size_t side = line.find(" side ");
      if (line.rfind("peer ", 0) == 0 && side != std::string::npos && line.find(" plays ") == std::string::npos)
        sides[i] += line.substr(side) + "\n";
      if (line.find(" failed: ") != std::string::npos) rc = 1;
    }
  }
  stdfs::remove_all(folder, ec);
  std::printf("played in %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  for (const auto& [peer, text] : sides)
    if (text != sides.begin()->second) {
      std::printf("peers differ in their sides\n");
      return 1;
    }
  if (!sides.empty()) std::printf("sides equal on %zu peers\n", sides.size());
  int32_t through = 0;
  for (const auto& [tick, values] : checks) {
    for (const auto& [peer, value] : values)
      if (value != values.begin()->second) {
        std::printf("peers differ at tick %d\n", tick);
        return 1;
      }
    through = tick;
  }
  const size_t last = checks.empty() ? 0 : checks.rbegin()->second.size();
  std::printf("equal through tick %d on %zu peers\n", through, last);
  return rc;
}

int Run(const zktool::Args& args) {
  TNetOptions o;
  std::vector<std::string> passOn;
  if (!ParseArgs(args, o, passOn)) {
    std::fprintf(stderr,
                 "usage: zktool net MISSION|lobby MAP [--game GAMEFOLDER] [--password PW] [--peers N] [--ticks T] [--orders FILE] [--loss P]"
                 " [--duplicate P] [--delay MIN,MAX] [--kill-host-at T] [--kill-peer-at I,T] [--host-tick MS] [--client-tick MS] [--port P]"
                 " [--seed S] [--timeout S]\n");
    return 1;
  }
  if (o.peer >= 0) return RunPeer(o);
  return RunGame(o, passOn);
}

zktool::ZkToolCommand reg("net",
                          "net MISSION|lobby MAP [--game GAMEFOLDER] [--password PW] [--peers N] [--ticks T] [--orders FILE] [--loss P] "
                          "[--duplicate P] [--delay MIN,MAX] [--kill-host-at T] [--kill-peer-at I,T] [--host-tick MS] [--client-tick MS] "
                          "[--port P] [--seed S] [--timeout S] [--server 1]",
                          Run);

}  // namespace zktool_net
