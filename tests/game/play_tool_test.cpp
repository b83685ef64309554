// zktool play runs the game's start-up headless and feeds it a script: the tool's gallery form is
// opened, typed into and clicked, and the control tree, the orders and the screen come out.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zk {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder for one test's scripts and outputs, with a trailing "/".
std::string FreshDir(const std::string& tag) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / (tag + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

TEST(ZkToolPlay, TheGalleryIsTypedIntoAndClicked) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_");
  // The two shots stay in the build folder to be looked at.
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_gallery_";
  {
    std::ofstream script(d + "gallery.play");
    script << "# the gallery: type into the edit, then press Start\n"
           << "open Toolkit gallery\n"
           << "wait 50\n"
           << "click 200 360\n"
           << "text hello\n"
           << "key backspace\n"
           << "key shift+a\n"
           << "text  world!\n"
           << "key enter\n"
           << "orders " << d << "orders.txt\n"
           << "move 230 270\n"
           << "wait 20\n"
           << "shot " << shots << "hover.png\n"
           << "click 230 270\n"
           << "wait 50\n"
           << "tree " << d << "tree.txt\n"
           << "shot " << shots << "after.png\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "gallery.play --game " + test::kSampleGamePath + " --size 800x600", code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(ReadAll(d + "orders.txt"), "~gallery hellA world!\n");
  const std::string tree = ReadAll(d + "tree.txt");
  const std::string golden = ReadAll(std::string(ZK_SOURCE_DIR) + "/tests/game/golden/play_gallery_tree.txt");
  EXPECT_EQ(tree, golden) << "the tree is in " << d << "tree.txt";
  EXPECT_TRUE(std::filesystem::exists(shots + "hover.png"));
  EXPECT_GT(std::filesystem::file_size(shots + "after.png"), 1000u);

  // A script with a mistake is refused before anything runs, with its line.
  {
    std::ofstream bad(d + "bad.play");
    bad << "wait 10\nclick 10\njump 3\n";
  }
  const std::string refused = test::RunZkTool("play " + d + "bad.play --game " + test::kSampleGamePath, code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(refused.find("bad.play:2: \"click\" takes 2 argument(s)"), std::string::npos) << refused;
  EXPECT_NE(refused.find("bad.play:3: unknown line \"jump\""), std::string::npos) << refused;
  if (!HasFailure()) std::filesystem::remove_all(d);
}

// The main menu lays its seven buttons out in a column of its window, and its quit button ends
// the game (the script's last lines are then never reached).
TEST(ZkToolPlay, TheMainMenuShowsItsButtonsAndQuits) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_menu_");
  const std::string shot = std::string(ZK_BINARY_DIR) + "/play_main_menu.png";
  {
    std::ofstream script(d + "menu.play");
    script << "open MainMenu\nwait 50\ntree " << d << "tree.txt\nshot " << shot
           << "\nclick 388 343\nwait 100\nshot " << d << "never.png\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "menu.play --game " + test::kSampleGamePath + " --size 800x600", code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("the game ended before the script did"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(d + "never.png"));
  const std::string tree = ReadAll(d + "tree.txt");
  EXPECT_NE(tree.find("MainMenu [TMainMenu_ver2] (232,42,336,384) visible"), std::string::npos) << tree;
  for (int i = 1; i <= 7; ++i) {
    const std::string line = "MainMenu:|$bt" + std::to_string(i) + " [TDXImageButton] (96," +
                             std::to_string(8 + 40 * i) + ",120,26) visible enabled";
    EXPECT_NE(tree.find(line), std::string::npos) << line;
  }
  EXPECT_NE(tree.find("\"Profile: Player\""), std::string::npos) << "the profile's name";
  if (!HasFailure()) std::filesystem::remove_all(d);
}

}  // namespace
}  // namespace zk
