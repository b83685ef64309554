// The game program run in a copy of the sample game folder on a private X server, and the X
// server's own input and screen through xdotool, xwininfo and ImageMagick's import.
#pragma once
#include "platform/fs/FileSystem.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/Xvfb.h"

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zk::test {

class RealGameWindow {
 public:
  // Why the tests can't run here, or empty.
  std::string Unusable() const {
    if (!ProgramsBuilt()) return "the game is not built";
    if (kSanitizerBuild) return "a real window is tested in the normal build";
    for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/xwininfo", "/usr/bin/import"})
      if (access(tool, X_OK) != 0) return std::string(tool) + " is not installed";
    return {};
  }
  bool Start(const char* screen = "1024x768x24") {
    folder_ = fs::MakeTempFolder("real_game_window");
    CopyGameFolder(kSampleGamePath, folder_);
    return xvfb_.Start(screen);
  }
  ~RealGameWindow() {
    Stop();
    if (!folder_.empty()) fs::RemoveTree(folder_);
  }
  const std::string& folder() const { return folder_; }
  const std::string& display() const { return xvfb_.display(); }

  // Starts the game with these switches; its stderr goes to a file of the folder.
  void Launch(const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ == 0) {
      // A group of its own: SDL shows a box from a child process, which must go with the game.
      setpgid(0, 0);
      if (chdir(folder_.c_str()) != 0) _exit(99);
      setenv("DISPLAY", xvfb_.display().c_str(), 1);
      setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      unsetenv("ZK_DIALOG_ANSWER");
      const int fd = open((folder_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      std::vector<std::string> all = args;
      std::vector<char*> argv{const_cast<char*>(kZerkFullPath)};
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(kZerkFullPath, argv.data());
      _exit(98);
    }
  }
  bool Running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  // The exit code once the game ends by itself (-1 when it hangs for two minutes or dies).
  int WaitForExit() {
    for (int i = 0; i < 6000 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Running()) Stop();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
    status_ = -1;
  }
  std::string Errors() const {
    std::ifstream in(folder_ + "/stderr.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // An xdotool command on the X server; its output.
  std::string XDo(const std::string& arguments) const { return Shell("xdotool " + arguments); }
  // The first window whose name is exactly `name`, while the game runs (at most two minutes);
  // empty when none comes, or one named in `orNames` comes first.
  std::string WaitForWindow(const std::string& name, const std::vector<std::string>& orNames = {}) {
    for (int i = 0; i < 1200 && Running(); ++i) {
      if (std::string id = WindowNamed(name); !id.empty()) return id;
      // Another window that comes in its place ends the wait.
      for (const std::string& other : orNames)
        if (!WindowNamed(other).empty()) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  // A window of the screen whose name is exactly `name` (xwininfo reads names of either text
  // type; xdotool misses UTF-8 ones), or empty.
  std::string WindowNamed(const std::string& name) const {
    std::istringstream tree(Shell("xwininfo -root -tree"));
    std::string line;
    while (std::getline(tree, line)) {
      const size_t id = line.find("0x");
      if (id == std::string::npos || line.find(" \"" + name + "\":", id) == std::string::npos) continue;
      return line.substr(id, line.find(' ', id) - id);
    }
    return {};
  }
  // Waits until `ready` holds while the game runs (at most two minutes).
  bool WaitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 1200 && Running(); ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The size of the window of that name as "WxH", or empty.
  std::string WindowSize(const std::string& name) const {
    std::istringstream tree(Shell("xwininfo -root -tree"));
    std::string line;
    while (std::getline(tree, line)) {
      const size_t at = line.find(" \"" + name + "\":");
      if (at == std::string::npos) continue;
      const size_t close = line.find(")", at);
      const size_t start = line.find_first_not_of(' ', close + 1);
      return line.substr(start, line.find('+', start) - start);
    }
    return {};
  }
  // The colour of a point of the screen as "#RRGGBB".
  std::string Pixel(int x, int y) const {
    const std::string out = Shell("import -display " + xvfb_.display() + " -window root -crop 1x1+" +
                                  std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:-");
    const size_t hash = out.find('#', out.find('\n'));
    return hash == std::string::npos ? std::string() : out.substr(hash, 7);
  }
  bool WaitForPixel(int x, int y, const std::string& colour) {
    return WaitFor([&] { return Pixel(x, y) == colour; });
  }
  // A click of the left button at a point of the screen.
  void Click(int x, int y) const { XDo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }
  // The whole screen of the X server as a PNG file.
  bool Screenshot(const std::string& path) const {
    return Shell("import -display " + xvfb_.display() + " -window root '" + path + "' && echo ok") == "ok\n";
  }

 private:
  std::string Shell(const std::string& command) const {
    const std::string line = "DISPLAY=" + xvfb_.display() + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(line.c_str(), "r")) {
      char buffer[256];
      while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }

  Xvfb xvfb_;
  std::string folder_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace zk::test
