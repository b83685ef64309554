// ZerkDedicated: the dedicated server, headless. Reads console commands from standard input and
// stops cleanly on SIGTERM or SIGINT. Between events it sleeps in poll(): no game, no processor;
// while it hosts, the lobby and the game screen are updated every 30 ms.
//
//   ZerkDedicated [--folder DIR] [--game GAMEFOLDER] [--port P] [--master URL] [NOLISTING] [--window]
//                 [the game's switches: LOG, DEVMODE, CLANBASEURL URL, ...]
//
// DIR holds Dedicated.ini, the logs and dedigames (default: the program's folder); GAMEFOLDER the
// game's archives (default: "game" beside the program's folder); P the port games are hosted on.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/media/MSoundPaks.h"
#include "engine/multiplayer/MLobby.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "programs/game/GameStartup.h"
#include "server/DedicatedCore.h"
#include "server/ServerCrash.h"
#include "server/ServerGameScreen.h"
#include "server/ServerHosting.h"
#include "server/ServerMainMenu.h"
#include "server/ServerWatch.h"
#include "platform/display/DisplaySdl.h"
#ifdef ZK_SERVER_WINDOW
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "server/window/ServerWindow.h"
#endif

// Qt's font lookup keeps a cache of fontconfig that is never freed (read only by the sanitizer
// builds' leak check).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::string ProgramFolder(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::filesystem::path(std::string(buf, n)).parent_path().string();
  return std::filesystem::absolute(argv0).parent_path().string();
}

// Reads what standard input holds and runs each whole line; false at "quit".
bool ReadConsole(zk::TDedicatedCore& core, std::string& pending, bool& stdinOpen) {
  char buf[512];
  ssize_t n = ::read(0, buf, sizeof buf);
  if (n <= 0) {
    stdinOpen = false;
    return true;
  }
  pending.append(buf, n);
  size_t nl;
  while ((nl = pending.find('\n')) != std::string::npos) {
    std::string line = pending.substr(0, nl);
    pending.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "quit") return false;
    if (!line.empty() && !core.Command(line)) std::printf("Unknown command: %s\n", line.c_str());
  }
  return true;
}

// The debug window: the game screen's size of the server.
constexpr int kWatchWidth = 800, kWatchHeight = 600;
// The debug window's frames: every 30 ms, as the engine's own updates.
constexpr int kWatchFrameMs = 30;

// Sleeps in poll() until a console line, a signal or the next timer (with the debug window, at
// most until its next frame; closing it ends the server).
void Serve(zk::TDedicatedCore& core, int sfd, zk::TServerWatch* watch, const zk::TServerGameScreen& screen) {
  bool stdinOpen = true;
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{sfd, POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}};
    int64_t wait = core.Tick();
    if (watch) {
      if (!watch->Frame(screen.RunningGame())) return;
      wait = wait < 0 ? kWatchFrameMs : std::min<int64_t>(wait, kWatchFrameMs);
    }
    int timeout = wait < 0 ? -1 : int(std::min<int64_t>(wait, INT32_MAX));
    if (::poll(fds, 2, timeout) < 0) continue;
    if (fds[0].revents & POLLIN) break;
    if ((fds[1].revents & (POLLIN | POLLHUP)) && !ReadConsole(core, pending, stdinOpen)) return;
  }
}

#ifdef ZK_SERVER_WINDOW
// The same events through Qt's loop, with the control window open; closing it stops the server.
void ServeWindow(zk::TDedicatedCore& core, zk::TServerHosting* hosting, int sfd, int& argc, char** argv,
                 zk::TServerWatch* watch, const zk::TServerGameScreen& screen) {
  QApplication app(argc, argv);
  QTimer frames;
  if (watch) {
    QObject::connect(&frames, &QTimer::timeout, &app, [&] {
      if (!watch->Frame(screen.RunningGame())) app.quit();
    });
    frames.start(kWatchFrameMs);
  }
  zk::TServerWindow window(core, hosting, hosting ? zk::mp::GameLobbyFiles() : zk::mp::TLobbyFiles{});
  bool stdinOpen = true;
  std::string pending;
  QSocketNotifier stopSignal(sfd, QSocketNotifier::Read);
  QObject::connect(&stopSignal, &QSocketNotifier::activated, &app, [&] { app.quit(); });
  QSocketNotifier console(0, QSocketNotifier::Read);
  QObject::connect(&console, &QSocketNotifier::activated, &app, [&] {
    if (!ReadConsole(core, pending, stdinOpen)) app.quit();
    if (!stdinOpen) console.setEnabled(false);
  });
  QTimer timers;
  timers.setSingleShot(true);
  auto arm = [&] {
    int64_t wait = core.Tick();
    if (wait >= 0) timers.start(int(std::min<int64_t>(wait, INT32_MAX)));
  };
  QObject::connect(&timers, &QTimer::timeout, &app, arm);
  // A command may start the timers: look again after every event the window handles.
  QTimer rearm;
  QObject::connect(&rearm, &QTimer::timeout, &app, [&] { if (!timers.isActive()) arm(); });
  rearm.start(1000);
  arm();
  window.show();
  app.exec();
}
#endif

// The game's modules started without a window on the game folder; false (and why, in the log)
// when the folder holds no game.
bool StartGame(const std::string& gameFolder, const std::vector<std::string>& params, zk::TServerLog& log) {
  std::string folder = std::filesystem::absolute(gameFolder).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    log.Add("No game in " + folder + ": no games are hosted");
    return false;
  }
  zk::settings::SetStore(std::make_unique<zk::settings::MemoryStore>());
  zk::fs::SetGameFolder(folder);
  zk::InstallGameHooks([] { return std::make_unique<zk::display::HeadlessDevice>(); }, {}, false);
  // The server plays no sound: it goes on without the sound archive.
  zk::SoundArchivesOptional = true;
  try {
    if (!zk::StartGameModules(params)) {
      log.Add("The game in " + folder + " did not start: no games are hosted");
      return false;
    }
  } catch (const std::exception& e) {
    // A damaged definition file of the game: named in the log, and the server runs without games.
    if (!zk::IsDataError(e)) throw;
    log.Add("Data Error: " + std::string(e.what()));
    log.Add("The game in " + folder + " did not start: no games are hosted");
    return false;
  }
  if (!zk::SoundArchives().main) log.Add("No sound archive Data2.zkp in " + folder + ": the server plays no sound");
  return true;
}

}  // namespace

// The exit code of a command line the server does not understand.
constexpr int kUsageExitCode = 2;

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "Usage: ZerkDedicated [--folder DIR] [--game GAMEFOLDER] [--port P] [--master URL] [--window]\n"
               "                     [NOLISTING] [the game's switches]\n"
               "The dedicated server: hosts the games of its game list one after another.\n"
               "  --folder DIR        the folder of Dedicated.ini, the logs and dedigames (default: the\n"
               "                      program's folder)\n"
               "  --game GAMEFOLDER   the game's archives (default: \"game\" beside the program's folder)\n"
               "  --port P            the port games are hosted on, 1 to 65535 (default: the game's port)\n"
               "  --master URL        the master server the games are announced to\n"
               "  --window            open the control window\n"
               "  --help, -h          this text\n"
               "  --version           the server's version\n"
               "Commands on standard input: run, stop, reset, kick NAME, talk TEXT, password [TEXT], quit.\n"
               "The game's switches:\n%s",
               zk::CommandLineSwitchesHelp().c_str());
}

int main(int argc, char** argv) {
  std::string folder = ProgramFolder(argv[0]);
  std::string gameFolder = (std::filesystem::path(folder).parent_path() / "game").string();
  zk::TServerAnnounceConfig announce;
  bool withWindow = false;
  int port = -1;
  // The game's own switches (LOG, DEVMODE, CLANBASEURL ...) go to the game's start-up; those
  // that would host or join a game from the command line have no use here and are left out.
  std::vector<std::string> gameParams;
  auto usageError = [](const std::string& what) {
    std::fprintf(stderr, "ZerkDedicated: %s\n", what.c_str());
    PrintUsage(stderr);
    return kUsageExitCode;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (zk::IsHelpSwitch(a)) {
      PrintUsage(stdout);
      return 0;
    }
    if (zk::IsVersionSwitch(a)) {
      std::printf("ZerkDedicated %s\n", zk::kGameVersion);
      return 0;
    }
    const bool withValue = a == "--folder" || a == "--game" || a == "--port" || a == "--master";
    if (withValue && i + 1 >= argc) return usageError(a + " needs a value");
    if (a == "--folder") folder = argv[++i];
    else if (a == "--game") gameFolder = argv[++i];
    else if (a == "--port") {
      const std::string v = argv[++i];
      char* end = nullptr;
      errno = 0;
      const long p = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || errno != 0 || p < 1 || p > 65535)
        return usageError("--port takes a port from 1 to 65535, not \"" + v + "\"");
      port = int(p);
    } else if (a == "--master") announce.address = argv[++i];
    else if (a == "--window") withWindow = true;
    else if (a == "/H" || a == "/h" || a == "DEMOMENU") continue;
    else if (a == "/J" || a == "/j") i += 2;
    else if (a == "ZKLINK") i += 1;
    else {
      if (a == "NOLISTING") announce.noListing = true;
      gameParams.push_back(a);
    }
  }
  if (const std::string unknown = zk::UnknownCommandLineSwitch(gameParams); !unknown.empty())
    return usageError("unknown switch \"" + unknown + "\"");
  // Two seconds before anything else: a relaunched server finds the port and the files of the
  // instance before it released.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));

  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  int sfd = signalfd(-1, &mask, SFD_CLOEXEC);

  zk::TDedicatedCore core(folder, nullptr);
  core.Log().OnLine = [](const std::string& l) { std::printf("%s\n", l.c_str()); std::fflush(stdout); };
  const bool gameStarted = StartGame(gameFolder, gameParams, core.Log());
  // The menu form, hidden until a hosted game ends.
  if (gameStarted) zk::CreateServerMainMenu();
  // The announces name the language and the mod the game started with.
  announce.languageCode = zk::LanguageFileCode();
  if (zk::ModActive) {
    announce.modFolder = zk::ModDir;
    announce.modName = zk::ModName;
  }
  zk::TServerAnnouncer announcer(announce);
  core.SetAnnouncer(&announcer);
  zk::TServerGameScreen screen([&core](const std::string& line) { core.Log().Add(line); });
  std::unique_ptr<zk::TServerHosting> hosting;
  if (gameStarted) {
    hosting = std::make_unique<zk::TServerHosting>(
        core,
        [&core, port] {
          zk::mp::TSessionConfig c = zk::mp::GameSessionConfig();
          c.playerName = "SERVER";
          c.identity.hostName = core.Settings().ServerName.substr(0, 20);
          c.identity.dedicated = true;
          if (port > 0 && port < 65536) c.hostPort = static_cast<uint16_t>(port);
          return std::make_unique<zk::mp::TMultiSession>(c);
        },
        zk::mp::GameLobbyFiles(), &screen);
    hosting->reportLadderDrop = [&core](int32_t slot) {
      zk::ReportLadderDrop(slot, [&core](const std::string& line) { core.Log().Add(line); });
    };
    core.SetHost(hosting.get());
  }
  bool startedUp = false;
  try {
    core.Start();
    startedUp = true;
    // The debug window follows the setting as it was at start; a change takes effect at the next.
    std::unique_ptr<zk::TServerWatch> watch;
    if (core.Settings().HasWindow && gameStarted) {
      watch = std::make_unique<zk::TServerWatch>(zk::display::CreateSdlDevice());
      std::string why;
      if (!watch->Open(kWatchWidth, kWatchHeight, why)) {
        core.Log().Add("The debug window could not be opened (" + why + "): the server runs without it");
        watch.reset();
      }
    }
#ifdef ZK_SERVER_WINDOW
    if (withWindow) ServeWindow(core, hosting.get(), sfd, argc, argv, watch.get(), screen);
    else Serve(core, sfd, watch.get(), screen);
#else
    if (withWindow) core.Log().Add("This build has no control window");
    Serve(core, sfd, watch.get(), screen);
#endif
  } catch (const std::exception& e) {
    const zk::TServerCrash crash = zk::ReportServerCrash(core, e.what(), startedUp, zk::IsDataError(e));
    if (crash.relaunch) {
      core.Log().Add("Relaunching");
      sigprocmask(SIG_UNBLOCK, &mask, nullptr);
      ::execv("/proc/self/exe", argv);
      core.Log().Add(std::string("The server could not be started again: ") + std::strerror(errno));
    }
    return 1;
  }
  core.Shutdown();
  hosting.reset();
  if (gameStarted) zk::FinishGameModules();
  return 0;
}
