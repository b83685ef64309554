// A test that drives the editor program through "zk_editor --play" on a game folder of its own
// (the sample archives linked into it) and a settings folder of its own, so that the mods,
// missions and settings a script makes stay there. The folder goes when the test passed.
#pragma once
#include <gtest/gtest.h>

#include "tests/common/ToolRunner.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/graphics/PngFiles.h"

namespace zk::test {

// The number (from 1) of the first line of the sample skirmish's module that is `text`, or 0:
// the tests that move the editor's cursor to a line of it follow the module as it is written.
inline int SkirmishModuleLine(const std::string& text) {
  std::ifstream in(std::filesystem::path(ZK_SOURCE_DIR) / "data/sample/Data1/Missions/Skirmish/main.src",
                   std::ios::binary);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == text) return n;
  }
  return 0;
}

class TEditorPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace sfs = std::filesystem;
    dir_ = sfs::path(testing::TempDir()) /
           ("zk_editor_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
            std::to_string(getpid()));
    sfs::remove_all(dir_);
    game_ = dir_ / "game";
    sfs::create_directories(game_);
    sfs::create_directories(dir_ / "config");
#ifdef ZK_SAMPLE_GAME
    for (const auto& e : sfs::directory_iterator(ZK_SAMPLE_GAME))
      if (e.is_regular_file()) sfs::create_symlink(sfs::absolute(e.path()), game_ / e.path().filename());
#endif
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Runs the editor on the script's lines; the program's output (standard output and errors). The
  // time-out only ends an editor that hangs: the sanitizer build on a loaded machine takes minutes.
  std::string Play(const std::string& lines, int& code, const std::string& arguments = "") {
    const std::filesystem::path script = dir_ / ("run" + std::to_string(++runs_) + ".play");
    std::ofstream(script) << lines;
    const std::string command = "cd " + dir_.string() + " && XDG_CONFIG_HOME=" + (dir_ / "config").string() +
                                " QT_QPA_PLATFORM=offscreen timeout -k 5 900 " + ZK_EDITOR_PATH + " --play " + script.string() +
                                " --game " + game_.string() + " " + arguments + " 2>&1";
    return RunShellCommand(command, code);
  }
  // A mod on disk as the creation window leaves it.
  void MakeMod(const std::string& shortName, const std::string& title) {
    std::filesystem::create_directories(game_ / "mods" / shortName / "Missions");
    std::ofstream(game_ / "mods" / (shortName + ".ini")) << "[Main]\r\nMod=" << title << "\r\n";
  }
  // Every value stored in the settings store, as "NAME=VALUE" lines of every key file.
  std::string StoredSettings() const {
    std::string out;
    if (!std::filesystem::exists(dir_ / "config")) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_ / "config"))
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out += s.str() + "\n";
      }
    return out;
  }
  // The pixels that differ between two shots of the test's folder; -1 when either can't be read or
  // their sizes differ.
  long DifferingPixels(const std::string& a, const std::string& b) const {
    TRgbaImage x, y;
    std::string why;
    if (!ReadPngFile((dir_ / a).string(), x, why) || !ReadPngFile((dir_ / b).string(), y, why)) return -1;
    if (x.width != y.width || x.height != y.height) return -1;
    long n = 0;
    for (size_t i = 0; i + 3 < x.rgba.size(); i += 4)
      if (x.rgba[i] != y.rgba[i] || x.rgba[i + 1] != y.rgba[i + 1] || x.rgba[i + 2] != y.rgba[i + 2]) ++n;
    return n;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The mission folder saved under mods, packed as Missions\_test\NAME into the game's last
  // archive, played 300 ticks by `zktool sim`; its output, empty with the failure recorded when the
  // archive could not be built or the simulation failed.
  std::string PlaySavedMission(const std::filesystem::path& mission, const std::string& name) {
    namespace sfs = std::filesystem;
    const sfs::path packed = dir_ / "packed";
    sfs::create_directories(packed / "Missions" / "_test");
    sfs::copy(mission, packed / "Missions" / "_test" / name);
    sfs::remove(game_ / "data5.zkp");
    int code = 0;
    const std::string pack = RunShellCommand(std::string(ZK_TOOL_PATH) + " pak build " + packed.string() + " " +
                                                 (game_ / "data5.zkp").string() + " 2>&1",
                                             code);
    if (code != 0) {
      ADD_FAILURE() << pack;
      return {};
    }
    const std::string sim = RunShellCommand(std::string(ZK_TOOL_PATH) + " sim '_test\\" + name + "' --game " +
                                                game_.string() + " --ticks 300 2>&1",
                                            code);
    if (code != 0) {
      ADD_FAILURE() << sim;
      return {};
    }
    return sim;
  }
#ifdef ZK_TOOL_PATH
  // "zktool map info" of a saved map; its output, the exit code in `code`.
  std::string MapInfo(const std::filesystem::path& mapFile, int& code) const {
    return RunShellCommand(std::string(ZK_TOOL_PATH) + " map info " + mapFile.string() + " --game " + game_.string() +
                               " 2>&1",
                           code);
  }
  // The saved mission `folder` (named `name` below "Missions\_test") packed into the game's last
  // archive and played by "zktool sim" for `ticks` ticks; its output, the exit code in `code`
  // (a failed packing is reported as the output with its code).
  std::string PackAndSimulate(const std::filesystem::path& folder, const std::string& name, int ticks, int& code) {
    namespace sfs = std::filesystem;
    const sfs::path packed = dir_ / "packed";
    sfs::create_directories(packed / "Missions" / "_test");
    sfs::copy(folder, packed / "Missions" / "_test" / name);
    sfs::remove(game_ / "data5.zkp");
    const std::string pack = RunShellCommand(std::string(ZK_TOOL_PATH) + " pak build " + packed.string() + " " +
                                                 (game_ / "data5.zkp").string() + " 2>&1",
                                             code);
    if (code != 0) return pack;
    return RunShellCommand(std::string(ZK_TOOL_PATH) + " sim '_test\\" + name + "' --game " + game_.string() +
                               " --ticks " + std::to_string(ticks) + " 2>&1",
                           code);
  }
#endif
  std::filesystem::path dir_, game_;
  int runs_ = 0;
};

}  // namespace zk::test
