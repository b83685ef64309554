// ZerkDedicated: the dedicated server, headless. Reads console commands from standard input and
// stops cleanly on SIGTERM or SIGINT. Between events it sleeps in poll(): no game, no processor.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "server/DedicatedCore.h"
#ifdef ZK_SERVER_WINDOW
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "server/window/ServerWindow.h"
#endif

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

// Sleeps in poll() until a console line, a signal or the next timer.
void Serve(zk::TDedicatedCore& core, int sfd) {
  bool stdinOpen = true;
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{sfd, POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}};
    int64_t wait = core.Tick();
    int timeout = wait < 0 ? -1 : int(std::min<int64_t>(wait, INT32_MAX));
    if (::poll(fds, 2, timeout) < 0) continue;
    if (fds[0].revents & POLLIN) break;
    if ((fds[1].revents & (POLLIN | POLLHUP)) && !ReadConsole(core, pending, stdinOpen)) return;
  }
}

#ifdef ZK_SERVER_WINDOW
// The same events through Qt's loop, with the control window open; closing it stops the server.
void ServeWindow(zk::TDedicatedCore& core, int sfd, int& argc, char** argv) {
  QApplication app(argc, argv);
  zk::TServerWindow window(core);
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
  core.Log().OnLine = nullptr;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ProgramFolder(argv[0]);
  zk::TServerAnnounceConfig announce;
  bool withWindow = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--folder" && i + 1 < argc) folder = argv[++i];
    else if (a == "--master" && i + 1 < argc) announce.address = argv[++i];
    else if (a == "NOLISTING") announce.noListing = true;
    else if (a == "--window") withWindow = true;
  }
  zk::TServerAnnouncer announcer(announce);

  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  int sfd = signalfd(-1, &mask, SFD_CLOEXEC);

  zk::TDedicatedCore core(folder, nullptr);
  core.SetAnnouncer(&announcer);
  core.Log().OnLine = [](const std::string& l) { std::printf("%s\n", l.c_str()); std::fflush(stdout); };
  bool startedUp = false;
  try {
    core.Start();
    startedUp = true;
#ifdef ZK_SERVER_WINDOW
    if (withWindow) ServeWindow(core, sfd, argc, argv);
    else Serve(core, sfd);
#else
    if (withWindow) core.Log().Add("This build has no control window");
    Serve(core, sfd);
#endif
  } catch (const std::exception& e) {
    core.Log().Add(std::string("Error: ") + e.what());
    if (zk::ShouldRelaunch(core.Settings(), startedUp)) {
      core.Log().Add("Relaunching");
      sigprocmask(SIG_UNBLOCK, &mask, nullptr);
      ::execv("/proc/self/exe", argv);
    }
    return 1;
  }
  core.Shutdown();
  return 0;
}
