// The sample data holds every interface picture the screens a player sees ask for: zktool play
// goes through the sample skirmish (the menu, the skirmish list, the game screen with a person's,
// the vehicle's and every building's page, the forces review, the objectives, the options, the
// log, the help, the pause, the file menu and its question back to the menu), the campaign's first
// mission (its sequence, the game screen and its pages, the log, the help, the pause, the
// scout's question, the victory, the rewards, the debriefing and the campaign screen it returns
// to) and every other sample mission, and the list of pictures asked for and not found holds
// none (only the probes its allow-list explains). The shots stay in the build folder
// (pictures_*.png).
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

std::string PicturesReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "missing" lines of a list that zktool play wrote; a list never written is a miss too.
std::vector<std::string> MissingLines(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return {"no list " + path.string()};
  std::istringstream in(PicturesReadAll(path));
  std::vector<std::string> missing;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("missing ", 0) == 0) missing.push_back(line);
  return missing;
}

std::filesystem::path PicturesFolder(const std::string& prefix) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / (prefix + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The form of that name (its tree line's start) shows in the tree file.
bool FormShown(const std::filesystem::path& tree, const std::string& form) {
  std::istringstream in(PicturesReadAll(tree));
  for (std::string line; std::getline(in, line);)
    if (line.find(form) != std::string::npos) return line.find(") visible") != std::string::npos;
  return false;
}

// A click on each place (x, y) with a wait after it.
std::string ClickEach(const std::vector<std::pair<int, int>>& places, int waitMs = 100) {
  std::string s;
  for (const auto& [x, y] : places) s += "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(waitMs) + "\n";
  return s;
}

TEST(ZkToolPlay, TheSampleSkirmishsScreensFindEveryPictureTheyAskFor) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = PicturesFolder("zk_play_pictures_skirmish_");
  const std::string d = dir.string() + "/";
  const std::string shots = std::string(ZK_BINARY_DIR) + "/pictures_skirmish_";
  {
    std::ofstream script(d + "skirmish.play");
    // The menu at 800 x 600, the game at 1024 x 768: the tool buttons along the top, the face
    // panel's people, vehicle and buildings at the bottom.
    script << "open MainMenu\nwait 100\nshot " << shots << "menu.png\nclick 388 505\nwait 100\nshot " << shots
           << "list.png\nclick 316 445\nwait 1500\nshot " << shots << "game.png\n"
           << "# a person, the vehicle and each building of the base\n"
           << ClickEach({{463, 645}, {656, 650}}) << "shot " << shots << "vehicle.png\n"
           << ClickEach({{720, 640}, {752, 640}, {720, 672}, {752, 672}, {720, 705}, {752, 705}, {720, 737}})
           << "shot " << shots << "building.png\n"
           << "# the forces review, the objectives and the options by their tool buttons\n"
           << "click 137 15\nwait 300\ntree " << d << "forces.txt\nshot " << shots << "forces.png\nkey escape\nwait 200\n"
           << "click 228 15\nwait 300\ntree " << d << "objectives.txt\nkey escape\nwait 200\n"
           << "click 318 15\nwait 300\ntree " << d << "options.txt\nkey escape\nwait 200\n"
           << "# the log by its key and its button, the help by its tool button\n"
           << "key l\nwait 200\ntree " << d << "log.txt\nkey escape\nwait 100\nclick 425 751\nwait 200\nkey escape\nwait 100\n"
           << "click 408 16\nwait 300\ntree " << d << "help.txt\nshot " << shots << "help.png\nkey escape\nwait 200\n"
           << "key space\nwait 200\ntree " << d << "pause.txt\nshot " << shots << "pause.png\nkey space\nwait 100\n"
           << "# the file menu, its question to leave, and the menu again\n"
           << "key f10\nwait 100\ntree " << d << "file_menu.txt\nclick 510 331\nwait 300\nshot " << shots
           << "leave.png\nclick 511 303\nwait 1500\ntree " << d << "menu.txt\npictures " << d << "pictures.txt\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "skirmish.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  // Each screen was shown, so that its pictures were asked for.
  const struct {
    const char* tree;
    const char* form;
  } shown[] = {{"forces.txt", "ReviewTeamForm [TReview]"}, {"objectives.txt", "DialogForm [TDialogForm]"},
               {"options.txt", "Options [TOptiony]"},        {"log.txt", "LogFrom [TLogForm]"},
               {"help.txt", "HelpForm [THelpForm]"},       {"pause.txt", "GamePausedLabel [TDXLabel]"},
               {"file_menu.txt", "MenuFileForm [TMenuFile]"}, {"menu.txt", "MainMenu [TMainMenu_ver2]"}};
  for (const auto& s : shown) EXPECT_TRUE(FormShown(dir / s.tree, s.form)) << s.tree << ": " << s.form;
  EXPECT_EQ(MissingLines(dir / "pictures.txt"), std::vector<std::string>{}) << PicturesReadAll(dir / "pictures.txt");
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

TEST(ZkToolPlay, TheFirstCampaignMissionsScreensFindEveryPictureTheyAskFor) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = PicturesFolder("zk_play_pictures_campaign_");
  const std::string d = dir.string() + "/";
  // The campaign saves go into the profile of a game folder of the test's own.
  const std::string game = d + "game";
  test::CopyGameFolder(test::kSampleGamePath, game);
  const std::string shots = std::string(ZK_BINARY_DIR) + "/pictures_campaign_";
  {
    std::ofstream script(d + "campaign.play");
    // At 800 x 600: Play on the campaign screen, End cuts the sequence short, Esc closes the
    // objectives; the face panel's people, vehicle and buildings; the log button at (596, 480).
    script << "open CampForm\nwait 100\nclick 650 512\nwait 300\nkey end\nwait 500\nkey escape\nwait 100\n"
           << "shot " << shots << "game.png\n"
           << ClickEach({{370, 502}, {515, 515}, {565, 500}, {590, 500}, {565, 530}, {590, 530}, {565, 560}})
           << "shot " << shots << "building.png\n"
           << "key l\nwait 200\ntree " << d << "log.txt\nkey escape\nwait 100\n"
           << "click 344 13\nwait 300\ntree " << d << "help.txt\nkey escape\nwait 200\n"
           << "key space\nwait 200\ntree " << d << "pause.txt\nkey space\nwait 100\n"
           // The party walks to the ford; the scout's question is answered; the victory, the
           // rewards (the last face, mechanics, OK), the debriefing and the campaign screen.
           << "order 000010>M0004:0044,0045,0046,0047 to:0061,0038 \nwait 25000\nanswer 2\nwait 3000\n"
           << "tree " << d << "victory.txt\nshot " << shots << "victory.png\n"
           << "click 388 391\nwait 500\ntree " << d << "skills.txt\nclick 190 400\nwait 200\nclick 648 513\nwait 500\n"
           << "tree " << d << "debriefing.txt\nshot " << shots << "debriefing.png\nclick 100 565\nwait 500\n"
           << "tree " << d << "won.txt\npictures " << d << "pictures.txt\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "campaign.play --game " + game + " --size 800x600 --game-size 800x600", code);
  ASSERT_EQ(code, 0) << out;
  const struct {
    const char* tree;
    const char* form;
  } shown[] = {{"log.txt", "LogFrom [TLogForm]"},        {"help.txt", "HelpForm [THelpForm]"},
               {"pause.txt", "GamePausedLabel [TDXLabel]"}, {"victory.txt", "Victory [TVictoryForm]"},
               {"skills.txt", "SkillsUpForm [TSkillsUp]"}, {"debriefing.txt", "Debriefing [TDebrief]"},
               {"won.txt", "CampForm [TCampForm]"}};
  for (const auto& s : shown) EXPECT_TRUE(FormShown(dir / s.tree, s.form)) << s.tree << ": " << s.form;
  // The loading screen of the first mission is its own picture (the start of the campaign leads
  // to mission 1), not a picture of a mission 0.
  EXPECT_EQ(MissingLines(dir / "pictures.txt"), std::vector<std::string>{}) << PicturesReadAll(dir / "pictures.txt");
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// Every other sample mission: started from the menu, its objectives closed, a person and a
// building picked.
TEST(ZkToolPlay, EveryOtherSampleMissionFindsThePicturesItAsksFor) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = PicturesFolder("zk_play_pictures_missions_");
  const std::string d = dir.string() + "/";
  for (const char* mission : {"SampleWorld", "ArabOutpost", "FactoryYard", "Meadow", "Menagerie", "SkirmishBattle",
                              "VeskSample", "__Am/02"}) {
    std::filesystem::remove(dir / "pictures.txt");
    std::ofstream(d + "mission.play") << "open MainMenu\nwait 100\nstart " << mission << "\nwait 300\nkey escape\nwait 1000\n"
                                      << ClickEach({{463, 645}, {720, 640}}) << "pictures " << d << "pictures.txt\n"
                                      // The campaign's team choice: Cancel, and Yes to leaving the mission.
                                      << (std::string(mission) == "__Am/02" ? "click 927 716\nwait 500\nclick 512 310\nwait 500\n" : "");
    int code = 0;
    const std::string out = test::RunZkTool("play " + d + "mission.play --game " + test::kSampleGamePath, code);
    ASSERT_EQ(code, 0) << mission << ": " << out;
    EXPECT_EQ(MissingLines(dir / "pictures.txt"), std::vector<std::string>{}) << mission;
  }
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
