// A test that drives the game through zktool play on a game folder of its own: the sample archives
// linked into it (the intro films left out, so the menu comes first), so that the profiles, saves
// and mods a script makes stay there. The folder goes when the test passed.
#pragma once
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zk::test {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TPlayFolderTest : public ::testing::Test {
 protected:
  explicit TPlayFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    namespace sfs = std::filesystem;
    if (!ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
    dir_ = sfs::path(testing::TempDir()) /
           (prefix_ + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
            std::to_string(getpid()));
    sfs::remove_all(dir_);
    game_ = dir_ / "game";
    sfs::create_directories(game_);
    for (const auto& e : sfs::directory_iterator(kSampleGamePath))
      if (e.is_regular_file() && e.path().filename() != "data4.zkp")
        sfs::create_symlink(sfs::absolute(e.path()), game_ / e.path().filename());
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Runs the script's lines after the main menu is shown, with the tool's further arguments; the
  // output of the tool.
  std::string RunScript(const std::string& lines, const std::string& arguments, int& code) {
    std::ofstream(dir_ / "run.play") << "open MainMenu\nwait 100\n" << lines;
    return RunZkTool("play " + (dir_ / "run.play").string() + " --game " + game_.string() + " " + arguments, code);
  }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  std::string prefix_;
  std::filesystem::path dir_, game_;
};

}  // namespace zk::test
