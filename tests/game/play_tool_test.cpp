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

namespace zk {
namespace {

// The hash that "shot FILE" printed, empty when there is none.
std::string ShotHash(const std::string& out, const std::string& file) {
  const std::string key = "shot " + file + " ";
  const size_t at = out.find(key);
  if (at == std::string::npos) return {};
  const size_t h = out.find(" hash ", at);
  return h == std::string::npos ? std::string() : out.substr(h + 6, 16);
}

TEST(ZkToolPlay, TheSkirmishIsPlayedOnTheGameScreen) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_game_");
  // The game saves: it plays on a copy of the sample folder.
  const std::string game = d + "game";
  test::CopyGameFolder(test::kSampleGamePath, game);
  const std::string save = game + "/UserProfiles/normal/Player/GameSaves/Base.zkp";
  // The shots of the paused screen stay in the build folder to be looked at.
  const std::string shots = std::string(ZK_BINARY_DIR) + "/game_screen_";
  {
    std::ofstream script(d + "skirmish.play");
    script << "# from the main menu into the skirmish: scroll, minimap, pause, speed, save, quit\n"
           << "open MainMenu\n"
           << "wait 100\n"
           // The menu's skirmish button, the sample skirmish's row of the list.
           << "click 388 383\n"
           << "wait 100\n"
           << "click 316 329\n"
           << "wait 1500\n"
           << "shot " << d << "start.png\n"
           << "move 1023 300\n"
           << "wait 600\n"
           << "move 600 300\n"
           << "shot " << d << "edge.png\n"
           << "key right\n"
           << "wait 300\n"
           << "shot " << d << "keys.png\n"
           << "click 950 700\n"
           << "wait 100\n"
           << "key space\n"
           // The minimap repaints its units every 500 ms: it catches up before the shot.
           << "wait 600\n"
           << "shot " << shots << "1024x768.png\n"
           << "wait 700\n"
           << "shot " << d << "still.png\n"
           << "command GameScreen 927\n"
           << "key add\n"
           << "key add\n"
           << "wait 500\n"
           << "shot " << d << "faster.png\n"
           << "key f2\n"
           << "wait 200\n"
           << "text Base\n"
           << "key enter\n"
           << "wait 300\n"
           << "key enter\n"
           << "wait 100\n"
           << "command GameScreen 593\n"
           << "wait 100\n"
           << "key enter\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "skirmish.play --game " + game, code);
  ASSERT_EQ(code, 0) << out;
  auto hash = [&](const std::string& name) { return ShotHash(out, d + name); };
  // The mouse at the right edge, the arrow key and the minimap each moved the view.
  EXPECT_NE(hash("start.png"), hash("edge.png"));
  EXPECT_NE(hash("edge.png"), hash("keys.png"));
  EXPECT_NE(hash("keys.png"), ShotHash(out, shots + "1024x768.png"));
  // Paused, nothing moves; the pause button went on with the game.
  EXPECT_EQ(ShotHash(out, shots + "1024x768.png"), hash("still.png"));
  EXPECT_NE(hash("still.png"), hash("faster.png"));
  EXPECT_EQ(ShotHash(out, shots + "1024x768.png"), "2f19429d773ddf3c");
  // F2 saved the game through the saved-game browser; the quit command, confirmed, ended the
  // program after the script's last line.
  EXPECT_TRUE(std::filesystem::exists(save));

  // A screen wider than 1024: the 1024 pictures, and what belongs to the bottom 256 pixels lower.
  {
    std::ofstream script(d + "wide.play");
    script << "open MainMenu\nwait 100\nclick 388 383\nwait 100\nclick 316 329\nwait 1500\nkey space\nwait 100\n"
           << "shot " << shots << "1280x1024.png\n"
           << "tree " << d << "wide.txt\n";
  }
  const std::string wide =
      test::RunZkTool("play " + d + "wide.play --game " + game + " --game-size 1280x1024", code);
  ASSERT_EQ(code, 0) << wide;
  EXPECT_EQ(ShotHash(wide, shots + "1280x1024.png"), "f91077d897b4bc28");
  const std::string tree = ReadAll(d + "wide.txt");
  for (const char* line : {"TopBar [TDXImage] (0,0,1024,32)", "GameWindow [TGameWindow] (0,32,1280,842)",
                           "MiniMap [TMiniMap] (1036,844,244,180)", "LogButton [TDXGenericButton] (752,878,22,22)",
                           "HintPanel [TDXImage] (780,656,244,180)"})
    EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
  if (!HasFailure()) std::filesystem::remove_all(d);
}

}  // namespace
}  // namespace zk
