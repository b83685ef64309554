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

namespace {

std::string ProgramFolder(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::filesystem::path(std::string(buf, n)).parent_path().string();
  return std::filesystem::absolute(argv0).parent_path().string();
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
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buf[512];
      ssize_t n = ::read(0, buf, sizeof buf);
      if (n <= 0) {
        stdinOpen = false;
        continue;
      }
      pending.append(buf, n);
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "quit") return;
        if (!line.empty() && !core.Command(line)) std::printf("Unknown command: %s\n", line.c_str());
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ProgramFolder(argv[0]);
  zk::TServerAnnounceConfig announce;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--folder" && i + 1 < argc) folder = argv[++i];
    else if (a == "--master" && i + 1 < argc) announce.address = argv[++i];
    else if (a == "NOLISTING") announce.noListing = true;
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
    Serve(core, sfd);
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
