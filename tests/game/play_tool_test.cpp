// zktool play runs the game's start-up headless and feeds it a script: the tool's gallery form is
// opened, typed into and clicked, and the control tree, the orders and the screen come out.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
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

// An await line goes on once its event has come (a form shown, a file there, a tick played); one
// whose event does not come within its time names it and ends the script with a failure.
TEST(ZkToolPlay, AwaitGoesOnWhenTheEventComesAndNamesTheOneThatDidNot) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_await_");
  std::ofstream(d + "there.txt") << "x";
  std::ofstream(d + "await.play") << "open Toolkit gallery\nawait tree Toolkit gallery\nawait file " << d
                                  << "there.txt\ntree " << d << "seen.txt\nawait 2 file " << d
                                  << "never.txt\ntree " << d << "after.txt\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "await.play --game " + test::kSampleGamePath, code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_TRUE(std::filesystem::exists(d + "seen.txt")) << out;
  EXPECT_NE(out.find("await.play:5: waited 2 s for the file \"" + d + "never.txt\": it did not come"), std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(d + "after.txt")) << "the rest of the script is left";
  std::ofstream(d + "bad.play") << "await 5 window x\nawait tick soon\n";
  const std::string refused = test::RunZkTool("play " + d + "bad.play --game " + test::kSampleGamePath, code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(refused.find("bad.play:1: \"await\" takes"), std::string::npos) << refused;
  EXPECT_NE(refused.find("bad.play:2: \"await\" takes"), std::string::npos) << refused;
  if (!HasFailure()) std::filesystem::remove_all(d);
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

// The program starts at the main menu, as it does in its window (no line of the script opens it);
// the menu lays its seven buttons out in a column of its window, and its quit button ends the game
// (the script's last lines are then never reached).
TEST(ZkToolPlay, TheMainMenuShowsItsButtonsAndQuits) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_menu_");
  const std::string shot = std::string(ZK_BINARY_DIR) + "/play_main_menu.png";
  {
    std::ofstream script(d + "menu.play");
    script << "wait 50\ntree " << d << "tree.txt\nshot " << shot
           << "\nclick 388 465\nwait 100\nshot " << d << "never.png\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "menu.play --game " + test::kSampleGamePath + " --size 800x600", code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("the game ended before the script did"), std::string::npos) << out;
  EXPECT_NE(out.find("menu.play:5: the game ended before the script did: this line (\"wait 100\") did not run"),
            std::string::npos)
      << "the first line not run is named: " << out;
  EXPECT_FALSE(std::filesystem::exists(d + "never.png"));
  // A script that ends with a dialog open (the main menu's options) fails, naming the dialog; the
  // same script closing it passes.
  for (const bool closed : {false, true}) {
    std::ofstream(d + "options.play") << "wait 50\nclick 388 385\nwait 100\n" << (closed ? "key escape\nwait 100\n" : "");
    const std::string options =
        test::RunZkTool("play " + d + "options.play --game " + test::kSampleGamePath + " --size 800x600", code);
    EXPECT_EQ(code, closed ? 0 : 1) << options;
    EXPECT_EQ(options.find("options.play:3: the script ended with the dialog \"Options\" open") != std::string::npos, !closed)
        << options;
  }
  const std::string tree = ReadAll(d + "tree.txt");
  EXPECT_NE(tree.find("MainMenu [TMainMenu_ver2] (232,164,336,372) visible"), std::string::npos) << tree;
  // The profile's button is wider than the others: it holds the name.
  EXPECT_NE(tree.find("MainMenu:|$bt1 [TDXImageButton] (68,48,200,26) visible enabled"), std::string::npos);
  for (int i = 2; i <= 7; ++i) {
    const std::string line = "MainMenu:|$bt" + std::to_string(i) + " [TDXImageButton] (108," +
                             std::to_string(8 + 40 * i) + ",120,26) visible enabled";
    EXPECT_NE(tree.find(line), std::string::npos) << line;
  }
  EXPECT_NE(tree.find("\"Profile: Player\""), std::string::npos) << "the profile's name";
  if (!HasFailure()) std::filesystem::remove_all(d);
}

// A mission started from a script shows the loading form: every phase the loaders report is a
// shot with its text, and the world follows once the form is gone.
TEST(ZkToolPlay, TheLoadingPhasesAreShot) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_loading_");
  // The shots stay in the build folder to be looked at.
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_loading";
  for (const auto& old : std::filesystem::directory_iterator(ZK_BINARY_DIR))
    if (old.path().filename().string().rfind("play_loading-", 0) == 0) std::filesystem::remove(old.path());
  {
    std::ofstream script(d + "loading.play");
    script << "open MainMenu\nwait 50\n"
           << "phases " << shots << "\n"
           << "start SampleWorld\n"
           << "wait 200\n"
           << "tree " << d << "tree.txt\n"
           << "shot " << shots << "_world.png\n"
           // The mission's objectives closed.
           << "key escape\nwait 200\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "loading.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  std::vector<std::string> phases;
  for (const auto& f : std::filesystem::directory_iterator(ZK_BINARY_DIR)) {
    const std::string name = f.path().filename().string();
    if (name.rfind("play_loading-", 0) == 0) phases.push_back(name);
  }
  std::sort(phases.begin(), phases.end());
  // The start reports 0 and, on the program's first start, 420; the mission's loaders follow with
  // their own phases and end with the session's start (434) and its preparation (435).
  std::vector<std::string> numbers;
  for (const auto& p : phases) numbers.push_back(p.substr(16, p.size() - 20));
  ASSERT_GE(numbers.size(), 5u);
  EXPECT_EQ(numbers[0], "0");
  EXPECT_EQ(numbers[1], "420");
  EXPECT_EQ(numbers.back(), "435");
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), "434"), numbers.end());
  // Each phase's shot carries its own text.
  EXPECT_NE(ReadAll(ZK_BINARY_DIR + std::string("/") + phases[0]), ReadAll(ZK_BINARY_DIR + std::string("/") + phases[2]));
  const std::string tree = ReadAll(d + "tree.txt");
  EXPECT_NE(tree.find("LoadingForm [TLoadingForm] (0,0,1024,768) hidden"), std::string::npos) << tree;
  EXPECT_NE(tree.find("MainMenu [TMainMenu_ver2] (232,164,336,372) hidden"), std::string::npos) << tree;
  EXPECT_GT(std::filesystem::file_size(shots + "_world.png"), 1000u);
  if (!HasFailure()) std::filesystem::remove_all(d);
}

// In developer mode Ctrl+F8 opens the colour dialog over the screen and Ctrl+F5 the look switch;
// Esc closes each (the look switch keeps the look when the one checked has no files).
TEST(ZkToolPlay, TheDeveloperKeysOpenTheirDialogs) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_dev_");
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_dev_";
  {
    std::ofstream script(d + "dev.play");
    script << "wait 50\nkey ctrl+f8\nwait 50\nclick 250 100\nwait 50\ntree " << d << "colour.txt\nshot " << shots
           << "colour.png\nkey escape\nwait 50\nkey ctrl+f5\nwait 50\ntree " << d << "look.txt\nkey escape\nwait 50\n"
           << "tree " << d << "after.txt\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "dev.play --game " + test::kSampleGamePath + " --switch DEVMODE", code);
  ASSERT_EQ(code, 0) << out;
  const std::string colour = ReadAll(d + "colour.txt");
  EXPECT_NE(colour.find("ColorDialog [TColorDlg] (100,165,600,270) visible"), std::string::npos) << colour;
  EXPECT_NE(colour.find("ColorTri [TColorTri] (30,10,360,200) visible"), std::string::npos) << colour;
  const std::string look = ReadAll(d + "look.txt");
  EXPECT_NE(look.find("ColorDialog [TColorDlg] (100,165,600,270) hidden"), std::string::npos) << look;
  EXPECT_NE(look.find("Dialog [TSDlg] (300,250,200,170) visible"), std::string::npos) << look;
  EXPECT_NE(ReadAll(d + "after.txt").find("Dialog [TSDlg] (300,250,200,170) hidden"), std::string::npos);
  EXPECT_GT(std::filesystem::file_size(shots + "colour.png"), 1000u);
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
           << "click 388 505\n"
           << "wait 100\n"
           << "click 316 445\n"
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
           // Yes to "Quit the game?": the game ends with the script's last line.
           << "click 512 304\n";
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
  EXPECT_EQ(ShotHash(out, shots + "1024x768.png"), "ca9ae561503b27a1");
  // F2 saved the game through the saved-game browser; the quit command, confirmed, ended the
  // program after the script's last line.
  EXPECT_TRUE(std::filesystem::exists(save));

  // A screen wider than 1024: the 1024 pictures, and what belongs to the bottom 256 pixels lower.
  {
    std::ofstream script(d + "wide.play");
    script << "open MainMenu\nwait 100\nclick 388 505\nwait 100\nclick 316 445\nwait 1500\nkey space\nwait 100\n"
           << "shot " << shots << "1280x1024.png\n"
           << "tree " << d << "wide.txt\n";
  }
  const std::string wide =
      test::RunZkTool("play " + d + "wide.play --game " + game + " --game-size 1280x1024", code);
  ASSERT_EQ(code, 0) << wide;
  EXPECT_EQ(ShotHash(wide, shots + "1280x1024.png"), "60ce5ce2a5dff20d");
  const std::string tree = ReadAll(d + "wide.txt");
  for (const char* line : {"TopBar [TDXImage] (0,0,1024,32)", "GameWindow [TGameWindow] (0,32,1280,842)",
                           "MiniMap [TMiniMap] (1036,844,244,180)", "LogButton [TDXGenericButton] (246,896,22,22)",
                           "HintPanel [TDXImage] (780,656,244,180)"})
    EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
  if (!HasFailure()) std::filesystem::remove_all(d);
}

// The people who talk at the start of the sample world show their faces over the view: the
// sergeant's talking face with his caption, then the east's commander over the radio (with its
// noise); when both lines are over, face and caption are gone. (The shots show the map's
// deposits, the oil source the script adds among them.)
TEST(ZkToolPlay, TheSpeakersFaceTalksWhileItsLinePlays) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_talk_");
  // The shots stay in the build folder to be looked at.
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_talking_";
  {
    std::ofstream script(d + "talk.play");
    script << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\nkey escape\nwait 100\n"
           << "tree " << d << "sergeant.txt\nshot " << shots << "sergeant.png\n"
           << "wait 5000\ntree " << d << "radio.txt\nshot " << shots << "radio.png\n"
           << "wait 6000\ntree " << d << "over.txt\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "talk.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  const std::string sergeant = ReadAll(d + "sergeant.txt");
  EXPECT_NE(sergeant.find("Xicht [TXichtLayer] (10,65,80,100) visible"), std::string::npos) << sergeant;
  // The caption stands under the face: the speaker's name, then what is said.
  EXPECT_NE(sergeant.find("LTextLayer 1 [TTextLayer] (10,165,80,15) visible enabled \"^00D8F0Squad 1-1:\""),
            std::string::npos);
  EXPECT_NE(sergeant.find("LTextLayer 2 [TTextLayer] (10,180,530,15) visible enabled \"Squad, on me."),
            std::string::npos);
  const std::string radio = ReadAll(d + "radio.txt");
  EXPECT_NE(radio.find("Xicht [TXichtLayer] (10,65,80,100) visible"), std::string::npos) << radio;
  EXPECT_NE(radio.find("\"^2020E0Squad 2-1:\""), std::string::npos) << radio;
  const std::string over = ReadAll(d + "over.txt");
  EXPECT_NE(over.find("Xicht [TXichtLayer] (10,65,80,100) hidden"), std::string::npos) << over;
  EXPECT_NE(over.find("LTextLayer 1 [TTextLayer] (10,165,80,15) hidden"), std::string::npos) << over;
  EXPECT_EQ(ShotHash(out, shots + "sergeant.png"), "7885b1d4a66b2861");
  EXPECT_EQ(ShotHash(out, shots + "radio.png"), "dabd7ec8e7ac1704");
  if (!HasFailure()) std::filesystem::remove_all(d);
}

// A long line is wrapped into the left lines under the face; the script's message lines stand
// white at the right, a long one wrapped; with the frame-rate counter on, the three meters show
// over the view. Once the lines are gone, the lines are hidden again.
TEST(ZkToolPlay, SubtitlesMessageLinesAndMetersStandOverTheView) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_overlays_");
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_overlays_";
  {
    std::ofstream script(d + "overlays.play");
    script << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\nkey escape\n"
           // The mission's own two lines are over after fourteen seconds.
           << "wait 14000\n"
           << "say 7 Squad, listen. The east base lies across the ford, past the two rocks on the far bank. Keep "
              "low, stay together, and wait for my word before anyone crosses the water; the first of us to reach "
              "their gate holds it until the rest are in.\n"
           << "messages Reinforcements in 0:26 | The east base still stands | Hold the ford: the patrol of the "
              "east side is coming down the river bank with four soldiers, and the crossing must not fall before "
              "the reinforcements are in\n"
           << "wait 300\nshot " << shots << "shown.png\ntree " << d << "shown.txt\n"
           << "messages\nwait 20000\ntree " << d << "gone.txt\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool(
      "play " + d + "overlays.play --game " + test::kSampleGamePath + " --switch ENABLEFPSCOUNTER", code);
  ASSERT_EQ(code, 0) << out;
  const std::string shown = ReadAll(d + "shown.txt");
  for (const char* line : {
           "Meter cislo 1 [TMeterLayer] (10,30,150,50) visible",
           "Meter cislo 3 [TMeterLayer] (320,30,150,50) visible",
           "LTextLayer 1 [TTextLayer] (10,165,60,15) visible enabled \"^00D8F0West 1:\"",
           "LTextLayer 2 [TTextLayer] (10,180,529,15) visible enabled \"Squad, listen. The east base lies across "
           "the ford, past the two rocks on the far\"",
           "LTextLayer 4 [TTextLayer] (10,210,467,15) visible enabled \"water; the first of us to reach their "
           "gate holds it until the rest are in.\"",
           "LTextLayer 5 [TTextLayer] (10,225,100,15) hidden",
           "RTextLayer 1 [TTextLayer] (852,10,162,15) visible enabled \"^FFFFFFReinforcements in 0:26\"",
           "RTextLayer 3 [TTextLayer] (633,40,381,15) visible enabled \"^FFFFFFHold the ford: the patrol of the "
           "east side is coming down\"",
           "RTextLayer 5 [TTextLayer] (764,70,250,15) visible enabled \"fall before the reinforcements are in\"",
           "RTextLayer 6 [TTextLayer] (0,85,100,15) hidden"})
    EXPECT_NE(shown.find(line), std::string::npos) << line;
  const std::string gone = ReadAll(d + "gone.txt");
  for (const char* line : {"LTextLayer 1 [TTextLayer] (10,165,60,15) hidden", "RTextLayer 1 [TTextLayer] "
                                                                              "(852,10,162,15) hidden"})
    EXPECT_NE(gone.find(line), std::string::npos) << line << "\n" << gone;
  EXPECT_EQ(ShotHash(out, shots + "shown.png"), "ad3fe6e3e95e14cd");
  if (!HasFailure()) std::filesystem::remove_all(d);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The first mission of the sample campaign won from the campaign screen: the party walks to the
// ford, the scout's question is answered, the victory form plays its medals, the debriefing shows
// the mission's graphs, "leave" goes back to the campaign screen, which now holds the won node and
// starts the second mission from it.
TEST(ZkToolPlay, TheFirstCampaignMissionIsWonAndTheSecondStartedFromTheCampaignScreen) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string d = FreshDir("zk_play_campaign_");
  // The campaign saves go into the profile of a game folder of the test's own.
  const std::string game = d + "game";
  test::CopyGameFolder(test::kSampleGamePath, game);
  const std::string saves = game + "/UserProfiles/normal/Player/CampaignSaves";
  // The shots stay in the build folder to be looked at.
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_campaign_";
  const char* const kShots[] = {"start", "sequence", "victory", "debriefing", "won", "film"};
  {
    std::ofstream script(d + "campaign.play");
    script << "open CampForm\nwait 100\nshot " << shots << "start.png\n"
           // The sequence before the first mission plays on the plain form; End cuts it short; the
           // mission's objectives window opens with it: Esc closes it.
           << "click 650 512\nwait 300\nshot " << shots << "sequence.png\ntree " << d << "sequence.txt\n"
           << "key end\nwait 500\nkey escape\nwait 100\n"
           << "order 000010>M0004:0044,0045,0046,0047 to:0061,0038 \n"
           // The scout's question stands in its dialog (the game waits); its second button answers.
           << "wait 25000\nshot " << shots << "query.png\ntree " << d << "query.txt\n"
           << "answer 2\nwait 3000\nshot " << shots << "victory.png\ntree " << d << "victory.txt\n"
           // The reward: the last face is selected; its experience goes to mechanics, then OK.
           << "click 388 391\nwait 500\nshot " << shots << "skills.png\ntree " << d << "skills.txt\n"
           << "orders " << d << "skill_orders.txt\nclick 190 400\nwait 200\nclick 648 513\nwait 500\n"
           << "shot " << shots << "debriefing.png\ntree " << d << "debriefing.txt\n"
           << "click 100 565\nwait 500\nshot " << shots << "won.png\ntree " << d << "won.txt\n"
           // The second mission's film plays on the AVI form; Escape ends it and the mission starts.
           << "phases " << shots << "second\nclick 650 512\nwait 500\nshot " << shots << "film.png\ntree " << d
           << "film.txt\n"
           << "key esc\nwait 2000\ntree " << d << "second.txt\n"
           // The second mission's objectives, then its team selection: the one of the party who
           // came is taken out of the team, OK refuses the empty team, he is taken again and OK
           // sends the team.
           << "key escape\nwait 10000\norders " << d << "team_orders.txt\n"
           << "shot " << shots << "team.png\ntree " << d << "team.txt\n"
           << "click 60 215\nwait 200\nclick 92 410\nwait 200\nclick 571 561\nwait 200\n"
           << "shot " << shots << "refused.png\ntree " << d << "refused.txt\nkey enter\nwait 200\n"
           << "click 436 105\nwait 200\nclick 468 410\nwait 200\nclick 571 561\nwait 500\n"
           << "tree " << d << "chosen.txt\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "campaign.play --game " + game + " --size 800x600 --game-size 800x600", code);
  ASSERT_EQ(code, 0) << out;
  const std::string victory = ReadAll(d + "victory.txt");
  EXPECT_NE(victory.find("Victory [TVictoryForm] (148,19,504,432) visible"), std::string::npos) << victory;
  const std::string query = ReadAll(d + "query.txt");
  // The longest choice widens the buttons by whole tiles, and the window and its question with them.
  EXPECT_NE(query.find("DialogLabelQ [TDXLabel] (16,16,316,13) visible enabled \"Which way does the party go on?\""),
            std::string::npos)
      << query;
  EXPECT_NE(query.find("Query:|Round by the north, out of their sight$1 [TDXImageButton]"), std::string::npos) << query;
  // The objectives window halted the game at the start, so the ford was reached within the first
  // minute; not all of the party made it: the medals of speed and of the mission played through
  // are earned, at the pad (40, 84) + (110, 170).
  EXPECT_NE(victory.find("Med1 [TDXAnimPanel] (40,84,64,80) visible"), std::string::npos) << victory;
  EXPECT_NE(victory.find("Med2 [TDXAnimPanel] (155,84,64,80) hidden"), std::string::npos) << victory;
  EXPECT_NE(victory.find("Med4 [TDXAnimPanel] (150,254,64,80) visible"), std::string::npos) << victory;
  EXPECT_NE(victory.find("Mission acomp:|OK$1 [TDXImageButton] (180,360,120,26) visible"), std::string::npos);
  const std::string skills = ReadAll(d + "skills.txt");
  EXPECT_NE(skills.find("SkillsUpForm [TSkillsUp] (76,60,648,480) visible"), std::string::npos) << skills;
  EXPECT_NE(skills.find("\"Every one of your people gains 875 points of experience.\""), std::string::npos) << skills;
  // The answer names a skill for each of the two rewarded, mechanics for the last one.
  const std::string skillOrders = ReadAll(d + "skill_orders.txt");
  ASSERT_GE(skillOrders.size(), 8u) << skillOrders;
  EXPECT_EQ(skillOrders.substr(6, 2), std::string(">\x92")) << skillOrders;
  EXPECT_NE(skillOrders.find(",0003 par:"), std::string::npos) << skillOrders;
  const std::string debriefing = ReadAll(d + "debriefing.txt");
  EXPECT_NE(debriefing.find("Debriefing [TDebrief] (0,0,800,600) visible"), std::string::npos) << debriefing;
  EXPECT_NE(debriefing.find("\"Mission time: 0:00\""), std::string::npos) << debriefing;
  EXPECT_NE(debriefing.find("Debriefing:|Continue$1 [TDXImageButton] (640,552,120,26) visible"), std::string::npos);
  // Back on the campaign screen, the won node of mission 1 is selected with the placeholder of 2.
  const std::string won = ReadAll(d + "won.txt");
  EXPECT_NE(won.find("CampForm [TCampForm] (10,12,780,576) visible"), std::string::npos) << won;
  EXPECT_NE(won.find("Campaign:|Play$1 [TDXImageButton] (590,500,120,26) visible enabled \"Play\""), std::string::npos);
  bool node = false;
  for (const auto& e : std::filesystem::directory_iterator(saves)) node |= e.path().filename().string().rfind("Am01-", 0) == 0;
  EXPECT_TRUE(node) << "the won mission's campaign save";
  const std::string sequence = ReadAll(d + "sequence.txt");
  EXPECT_NE(sequence.find("KelSeqForm [TKelSeqForm] (0,0,800,600) visible"), std::string::npos) << sequence;
  EXPECT_NE(sequence.find("KelSeqArea [TKelSeqArea] (0,0,640,480) visible"), std::string::npos) << sequence;
  const std::string film = ReadAll(d + "film.txt");
  EXPECT_NE(film.find("KelSeqForm [TAVI_ALL] (0,0,800,600) visible"), std::string::npos) << film;
  const std::string second = ReadAll(d + "second.txt");
  EXPECT_NE(second.find("CampForm [TCampForm] (10,12,780,576) hidden"), std::string::npos);
  EXPECT_NE(second.find("KelSeqForm [TAVI_ALL] (0,0,800,600) hidden"), std::string::npos);
  EXPECT_NE(second.find("GameScreen [TGameScreen] (0,0,800,600) visible"), std::string::npos) << second;
  // The team selection: the scout fixed in the team, the one of the party who came chosen.
  const std::string team = ReadAll(d + "team.txt");
  EXPECT_NE(team.find("TeamForm [TTeamForm] (16,12,768,576) visible"), std::string::npos) << team;
  EXPECT_NE(team.find("\"The far shore\""), std::string::npos) << team;
  const std::string refused = ReadAll(d + "refused.txt");
  EXPECT_NE(refused.find("\"Take from 1 to 3 people.\""), std::string::npos) << refused;
  EXPECT_NE(ReadAll(d + "chosen.txt").find("TeamForm [TTeamForm] (16,12,768,576) hidden"), std::string::npos);
  // Its answer is the selection order of one person.
  const std::string orders = ReadAll(d + "team_orders.txt");
  ASSERT_GE(orders.size(), 8u) << orders;
  EXPECT_EQ(orders.substr(6, 2), std::string(">\x92")) << orders;
  EXPECT_NE(orders.find(" par:"), std::string::npos) << orders;
  // The golden shots.
  std::string hashes;
  for (const char* s : kShots) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %016llx\n", s,
                  static_cast<unsigned long long>(Fnv1a(ReadAll(shots + s + ".png"))));
    hashes += line;
  }
  EXPECT_EQ(hashes, ReadAll(std::string(ZK_SOURCE_DIR) + "/tests/game/golden/play_campaign_shots.txt"))
      << "the shots are " << shots << "*.png";
  if (!HasFailure()) std::filesystem::remove_all(d);
}

}  // namespace
}  // namespace zk
