// The nations' looks played through zktool play: a mission whose player is Arabian starts its game
// screen in the Arabian look; the main menu stands over the desktop picture, and the developers'
// look switch takes the alien and the Arabian looks, in which the skirmish list opens. The shots stay in
// the build folder to be looked at (looks_*.png).
#include "engine/graphics/PngFiles.h"
#include "tests/common/PlayFolderTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zk {
namespace {

using test::ReadText;

class LooksPlay : public test::TPlayFolderTest {
 protected:
  LooksPlay() : TPlayFolderTest("zk_looks_") {}
  std::string Tree(const std::string& name) const { return ReadText(dir_ / name); }
  static std::string Shot(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/looks_" + name + ".png"; }
};

bool TreeHas(const std::string& tree, const std::string& line) { return tree.find(line) != std::string::npos; }

TEST_F(LooksPlay, AnArabianPlayersMissionStartsItsScreenInTheArabianLook) {
  std::ostringstream s;
  // The party stands at the ford: the view goes there.
  s << "start ArabOutpost\nwait 1500\nview 524 430\nwait 200\nshot " << Shot("arab_game") << "\ntree "
    << Out("game.txt") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 1024x768", code);
  EXPECT_EQ(code, 0) << out;
  const std::string game = Tree("game.txt");
  EXPECT_TRUE(TreeHas(game, "GameScreen [TGameScreen] (0,0,1024,768) visible")) << game;
  // The Arabian panel in place of the American one, and the Arabian command panel of three
  // backgrounds (one third of its picture).
  EXPECT_TRUE(TreeHas(game, "ArabPanel1 [TDXImage] (240,606,200,12) visible")) << game;
  EXPECT_TRUE(TreeHas(game, "USPanel1 [TDXImage] (240,606,200,12) hidden"));
  EXPECT_TRUE(TreeHas(game, "CommPanel [TCommPanel] (240,600,200,168) visible"));
}

TEST_F(LooksPlay, TheLookSwitchTakesTheAlienAndTheArabianLooks) {
  // The look switch comes with the alien box checked; the Arabian box is the fourth. Escape applies
  // the choice; the skirmish list then opens in that look.
  struct TCase {
    const char* look;
    const char* clicks;
    const char* dialog;  // the alien look's band puts the dialog lower than the nations' looks do
  } cases[] = {{"alien", "", "Skirmish [TSkirmish] (232,218,336,264) visible"},
               {"arab", "click 320 362\nwait 50\n", "Skirmish [TSkirmish] (232,168,336,264) visible"}};
  for (const TCase& c : cases) {
    std::ostringstream s;
    s << "shot " << Shot("menu") << "\ntree " << Out("menu.txt") << "\nkey ctrl+f5\nwait 50\n" << c.clicks
      << "key escape\nwait 100\nopen Skirmish\nwait 100\nshot " << Shot(std::string(c.look) + "_skirmish")
      << "\ntree " << Out("look.txt") << "\n";
    int code = 0;
    const std::string out = RunScript(s.str(), "--size 800x600 --switch DEVMODE", code);
    EXPECT_EQ(code, 0) << out;
    // No look is missing: nothing was refused.
    EXPECT_EQ(out.find("Look"), std::string::npos) << out;
    const std::string menu = Tree("menu.txt");
    EXPECT_TRUE(TreeHas(menu, "MainMenu [TMainMenu_ver2] (232,164,336,372) visible")) << menu;
    EXPECT_TRUE(TreeHas(menu, "Deska pro background [TDesktopImg] (0,0,800,600) visible"));
    EXPECT_TRUE(TreeHas(menu, "Pozadi [TDXImage2] (0,0,800,600) visible"));
    const std::string tree = Tree("look.txt");
    EXPECT_TRUE(TreeHas(tree, c.dialog)) << c.look << "\n" << tree;
  }
}

// A damaged sizes.txt (a picture wider than any screen) in the game's archive: the game does not
// start with a menu off the screen; it ends with the data error that names the file, the line and
// the value, as for the other look files.
TEST_F(LooksPlay, ASizeBeyondTheScreenInSizesTxtIsADataErrorNamingFileAndValue) {
  namespace sfs = std::filesystem;
  const sfs::path archive = game_ / "Data1.zkp", update = dir_ / "update" / "Interface" / "Amer" / "edit";
  sfs::remove(archive);
  sfs::copy_file(sfs::path(test::kSampleGamePath) / "Data1.zkp", archive);
  sfs::create_directories(update);
  int code = 0;
  std::string out = test::RunZkTool("pak extract " + archive.string() + " 'Interface\\Amer\\edit\\sizes.txt' -o " +
                                        (update / "sizes.txt").string(), code);
  ASSERT_EQ(code, 0) << out;
  std::string sizes = ReadText(update / "sizes.txt");
  const size_t width = sizes.find("Width=");
  ASSERT_NE(width, std::string::npos);
  const std::string picture = sizes.substr(5, sizes.find('\r') - 5);
  sizes.replace(width, sizes.find('\r', width) - width, "Width=99999");
  std::ofstream(update / "sizes.txt", std::ios::binary) << sizes;
  out = test::RunZkTool("pak build " + (dir_ / "update").string() + " " + archive.string(), code);
  ASSERT_EQ(code, 0) << out;
  out = RunScript("wait 100\n", "", code);
  EXPECT_NE(code, 0) << out;
  EXPECT_NE(out.find("Interface\\Amer\\edit\\sizes.txt, line 2: the picture size 99999 of \"" + picture + "\""),
            std::string::npos)
      << out;
}

// The factory of the factory yard, selected: its choices name the parts as the language texts
// do, never by the rule tables' names. The shot is kept to be looked at (shots-111 of the build folder).
TEST_F(LooksPlay, TheFactoryNamesItsPartsAsTheTextsDo) {
  std::filesystem::create_directories(std::string(ZK_BINARY_DIR) + "/shots-111");
  std::ostringstream s;
  // The factory (unit 2) is drawn at (518, 658) of the map: with the view at (0, 300) at (518, 390).
  s << "start FactoryYard\nwait 1500\nkey escape\nwait 200\nview 0 300\nwait 100\nclick 518 380\nwait 300\nshot "
    << ZK_BINARY_DIR << "/shots-111/factory.png\ntree " << Out("factory.txt") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "", code);
  ASSERT_EQ(code, 0) << out;
  const std::string tree = Tree("factory.txt");
  EXPECT_TRUE(TreeHas(tree, "1024_Factory combobox:combobox|0 [TDXImageComboBox]")) << tree;
  for (const char* name : {"\"Light wheeled\"", "\"Machine gun\"", "\"Manual control\""}) EXPECT_TRUE(TreeHas(tree, name)) << name;
  // No caption of the factory's combo boxes is a rule table's name ("Light_wheeled").
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);)
    if (line.find("_Factory combobox:") != std::string::npos && line.find('"') != std::string::npos) {
      EXPECT_EQ(line.substr(line.find('"')).find('_'), std::string::npos) << line;
    }
}

// The key hints: the sample set "misc\\textiky" holds the six letter pictures, and Meadow (whose map
// sets MOUSE_TEXTS) shows the letters of a right click with Shift and Ctrl held rising by the
// pointer: three letters one above the other, apart, above the cursor; the same frame without the
// click shows none. The shot is kept to be looked at (shots-111 of the build folder).
TEST_F(LooksPlay, MeadowShowsTheKeyHintLettersOfAClick) {
  int code = 0;
  const std::string dump = test::RunZkTool("sprites dump " + std::string(ZK_BINARY_DIR) +
                                               "/generated/Data1/misc/textiky.gma " + Out("textiky"),
                                           code);
  ASSERT_EQ(code, 0) << dump;
  EXPECT_NE(dump.find(": 6 pictures written"), std::string::npos) << dump;
  std::filesystem::create_directories(std::string(ZK_BINARY_DIR) + "/shots-111");
  // The pointer stands at (520, 320); the letters' ink is the sample set's light yellow.
  constexpr int kX = 520, kY = 320;
  const auto letterInk = [](const uint8_t* p) { return p[0] >= 0xE0 && p[1] >= 0xD0 && p[2] <= 0xA0; };
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click ? "clicked" : "not clicked");
    const std::string shot =
        click ? std::string(ZK_BINARY_DIR) + "/shots-111/key_hints.png" : Out("no_hint.png");
    std::ostringstream s;
    s << "start Meadow\nwait 1500\nkey escape\nwait 200\nmove " << kX << " " << kY << "\nwait 100\n"
      << "hold shift\nhold ctrl\n" << (click ? "rclick 520 320\n" : "") << "wait 40\nshot " << shot
      << "\nrelease ctrl\nrelease shift\n";
    const std::string out = RunScript(s.str(), "", code);
    ASSERT_EQ(code, 0) << out;
    TRgbaImage picture;
    std::string why;
    ASSERT_TRUE(ReadPngFile(shot, picture, why)) << why;
    // The rows by the pointer that hold the letters' ink, and the bands they form.
    std::vector<std::pair<int, int>> bands;
    int inkInCursor = 0;
    for (int y = kY - 120; y < kY + 24; ++y) {
      bool ink = false;
      for (int x = kX - 16; x < kX + 16; ++x) {
        const bool here = letterInk(&picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4]);
        ink = ink || here;
        if (here && x >= kX && y >= kY) ++inkInCursor;
      }
      if (!ink) continue;
      if (!bands.empty() && bands.back().second == y - 1) bands.back().second = y;
      else bands.push_back({y, y});
    }
    std::string seen;
    for (const auto& [top, bottom] : bands) seen += " " + std::to_string(top) + "-" + std::to_string(bottom);
    if (!click) {
      EXPECT_TRUE(bands.empty()) << seen;
      continue;
    }
    ASSERT_EQ(bands.size(), 3u) << "the letters of the right button, Shift and Ctrl, each apart:" << seen;
    for (const auto& [top, bottom] : bands) EXPECT_LT(bottom, kY) << "a letter reaches the cursor:" << seen;
    // Each letter's outline and ink stand clear of the next one's.
    for (size_t k = 1; k < bands.size(); ++k) EXPECT_GE(bands[k].first - bands[k - 1].second, 3) << seen;
    EXPECT_EQ(inkInCursor, 0);
  }
}

}  // namespace
}  // namespace zk
