// The front door played through zktool play: from the main menu to a new profile, a skirmish, a
// campaign mission saved and loaded again, the options and the mods. Each run gets a game folder
// of its own (the sample archives linked into it), so its profiles, saves and mods stay there.
// The shots stay in the build folder to be looked at (front_door_*.png).
#include "engine/graphics/PngFiles.h"
#include "tests/common/PlayFolderTest.h"

#include <filesystem>
#include <string>

namespace zk {
namespace {

namespace sfs = std::filesystem;
using test::ReadText;

class FrontDoorPlay : public test::TPlayFolderTest {
 protected:
  FrontDoorPlay() : TPlayFolderTest("zk_front_door_") {}
  // Runs the script's lines (after the menu is shown) at 800 x 600, the game screen too; the output
  // of the tool.
  std::string Play(const std::string& lines, int expectedCode = 0) {
    int code = 0;
    const std::string out = RunScript(lines, "--size 800x600 --game-size 800x600", code);
    EXPECT_EQ(code, expectedCode) << out;
    return out;
  }
  static std::string Shot(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/front_door_" + name + ".png"; }
  sfs::path Profiles() const { return game_ / "UserProfiles" / "normal"; }
};

// Menu positions at 800 x 600: the menu stands at (232, 164), its buttons 40 pixels apart.
constexpr const char* kProfileButton = "388 225";
constexpr const char* kCampaignButton = "388 265";
constexpr const char* kModsButton = "388 345";
constexpr const char* kOptionsButton = "388 385";
constexpr const char* kSkirmishButton = "388 505";

TEST_F(FrontDoorPlay, ANewProfileGetsItsFolderAndTheMenuItsName) {
  std::ostringstream s;
  s << "click " << kProfileButton << "\nwait 100\n"
    << "tree " << Out("profiles.txt") << "\nshot " << Shot("profiles") << "\n"
    // New: the name editor; what would climb out of the folder cannot be typed.
    << "click 492 233\nwait 100\ntext ..\\/x:\ntext Anna\nwait 50\nshot " << Shot("new_profile") << "\n"
    << "key enter\nwait 200\ntree " << Out("menu.txt") << "\n";
  Play(s.str());
  EXPECT_NE(ReadText(Out("profiles.txt")).find("Profile [TProfile] (232,180,336,240) visible"), std::string::npos);
  EXPECT_TRUE(sfs::is_directory(Profiles() / "xAnna"));
  // Nothing else was made, inside the profiles folder or beside it.
  EXPECT_EQ(std::distance(sfs::directory_iterator(Profiles()), sfs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(sfs::directory_iterator(game_ / "UserProfiles"), sfs::directory_iterator()), 1);
  const std::string menu = ReadText(Out("menu.txt"));
  EXPECT_NE(menu.find("\"Profile: xAnna\""), std::string::npos) << menu;
  EXPECT_NE(menu.find("Profile [TProfile] (232,180,336,240) hidden"), std::string::npos) << "the dialog closed";
}

TEST_F(FrontDoorPlay, TheSkirmishListStartsTheSampleSkirmish) {
  std::ostringstream s;
  s << "click " << kSkirmishButton << "\nwait 100\ntree " << Out("list.txt") << "\nshot " << Shot("skirmish_list")
    << "\nclick 316 445\nwait 2000\nshot " << Shot("skirmish_game") << "\n"
    // F10 opens the file menu over the game; Esc closes it again.
    << "key f10\nwait 100\ntree " << Out("file_menu.txt") << "\nshot " << Shot("file_menu") << "\nkey esc\nwait 100\n"
    << "tree " << Out("game.txt") << "\n";
  Play(s.str());
  const std::string list = ReadText(Out("list.txt"));
  EXPECT_NE(list.find("Skirmish [TSkirmish] (232,218,336,264) visible"), std::string::npos) << list;
  EXPECT_NE(list.find("TDXImageTEXT [TDXImageText] (6,6,144,15) visible enabled \"Skirmish\""), std::string::npos);
  const std::string menu = ReadText(Out("file_menu.txt"));
  for (const char* button : {"Load game$1", "Save game$2", "Quit and save for later$3", "Restart mission$4",
                             "Leave mission$6", "Quit game$7", "Back to the game$8"})
    EXPECT_NE(menu.find("FileMenu:|" + std::string(button) + " [TDXImageButton]"), std::string::npos) << button;
  EXPECT_NE(menu.find("MenuFileForm [TMenuFile] (272,90,256,288) visible"), std::string::npos) << menu;
  const std::string game = ReadText(Out("game.txt"));
  EXPECT_NE(game.find("MainMenu [TMainMenu_ver2] (232,164,336,372) hidden"), std::string::npos);
  EXPECT_NE(game.find("MenuFileForm [TMenuFile] (272,90,256,288) hidden"), std::string::npos);
}

TEST_F(FrontDoorPlay, ACampaignSaveIsListedPreselectedAndLoaded) {
  std::ostringstream s;
  s << "click " << kCampaignButton << "\nwait 100\nmove 400 183\nwait 50\nshot " << Shot("side_choice") << "\n"
    << "tree " << Out("side.txt") << "\nclick 400 183\nwait 500\n"
    // The campaign screen: its Play button plays the sequence before the first mission, which End
    // cuts short.
    << "click 650 512\nwait 200\nkey end\nwait 2000\n"
    // The mission's objectives window opens with it: Esc closes it.
    << "key escape\nwait 100\n"
    // F2: the browser in save mode; a period cannot be typed, so ".." never reaches the name.
    << "key f2\nwait 200\ntext ..Base\nwait 50\nshot " << Shot("save") << "\nkey enter\nwait 300\n"
    // The game was saved: the notice is confirmed.
    << "key enter\nwait 100\n"
    << "key f3\nwait 300\ntree " << Out("load.txt") << "\nshot " << Shot("load") << "\nkey enter\nwait 1000\n"
    << "tree " << Out("loaded.txt") << "\nshot " << Shot("loaded") << "\n";
  Play(s.str());
  const std::string side = ReadText(Out("side.txt"));
  EXPECT_NE(side.find("Choose side [TChoiceSide] (0,0,800,600) visible"), std::string::npos) << side;
  EXPECT_NE(side.find("\"Lead the American expedition"), std::string::npos) << "the explanation follows the pointer";
  // Mission 1 of the American campaign: the name carries the campaign's mark.
  EXPECT_TRUE(sfs::exists(Profiles() / "Player" / "GameSaves" / "Am01 Base.zkp"));
  const std::string load = ReadText(Out("load.txt"));
  EXPECT_NE(load.find("\"Am 01 #60 {Am01 }Base\""), std::string::npos) << load;
  // The title is drawn over the frame (a control comes after those it is drawn over).
  const size_t frame = load.find("LoadForm:|Win ["), title = load.find("Load caption [");
  ASSERT_NE(title, std::string::npos) << load;
  EXPECT_LT(frame, title) << load;
  EXPECT_NE(load.find("\"Load game\"", title), std::string::npos);
  // The preselected row puts its description into the edit.
  const size_t edit = load.find("Load edit:|Edit [TDXImageEdit]");
  ASSERT_NE(edit, std::string::npos);
  EXPECT_NE(load.substr(edit, load.find('\n', edit) - edit).find("\"Base\""), std::string::npos) << load;
  const std::string loaded = ReadText(Out("loaded.txt"));
  EXPECT_NE(loaded.find("LoadForm [TLoadForm] (124,42,552,384) hidden"), std::string::npos) << loaded;
}

// The game speed's slider stands at the same place in the main menu's options as in the options
// of a game just started (the speed every mission starts with).
TEST_F(FrontDoorPlay, TheGameSpeedSliderShowsTheSameSpeedInTheMenuAndInTheGame) {
  std::ostringstream s;
  s << "click " << kOptionsButton << "\nwait 100\ntree " << Out("menu_options.txt") << "\nkey escape\nwait 300\n"
    << "start Skirmish\nwait 2000\n# the game screen's Options button\nclick 318 15\nwait 300\ntree "
    << Out("game_options.txt") << "\nkey escape\nwait 300\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "", code);
  ASSERT_EQ(code, 0) << out;
  const auto thumb = [](const std::string& tree) {
    const size_t bar = tree.find("Options:|ScSpeed ");
    const size_t at = bar == std::string::npos ? bar : tree.find("Img(hsc_slider)", bar);
    return at == std::string::npos ? std::string() : tree.substr(at, tree.find('\n', at) - at);
  };
  const std::string menu = thumb(ReadText(Out("menu_options.txt"))), game = thumb(ReadText(Out("game_options.txt")));
  EXPECT_FALSE(menu.empty());
  EXPECT_EQ(menu, game);
}

TEST_F(FrontDoorPlay, OptionsCancelAndModsThereAndBack) {
  sfs::create_directories(game_ / "mods" / "Sample");
  std::ofstream(game_ / "mods" / "Sample.ini") << "[Main]\nMod=Sample mod\nMod_Ver=2\nReq_Ver=1.10\n";
  std::ostringstream s;
  // The options: the music slider moved by two clicks on its track, then Cancel; shown again, the
  // slider stands where it stood; then Esc.
  s << "click " << kOptionsButton << "\nwait 100\ntree " << Out("options.txt") << "\nshot " << Shot("options")
    << "\nclick 190 232\nwait 50\nclick 190 232\nwait 50\ntree " << Out("moved.txt") << "\nclick 572 511\nwait 100\n"
    << "click " << kOptionsButton << "\nwait 100\ntree " << Out("again.txt") << "\nkey esc\nwait 100\n"
    // The mods: the sample mod chosen, then "Default" again.
    << "click " << kModsButton << "\nwait 100\nclick 300 274\nwait 50\nshot " << Shot("mods") << "\nclick 316 457\n"
    << "wait 200\ntree " << Out("with_mod.txt") << "\nclick " << kModsButton << "\nwait 100\nclick 300 259\n"
    << "wait 50\nclick 316 457\nwait 200\ntree " << Out("without_mod.txt") << "\n";
  Play(s.str());
  const std::string options = ReadText(Out("options.txt"));
  EXPECT_NE(options.find("Options [TOptiony] (148,164,504,372) visible"), std::string::npos) << options;
  // The music slider's thumb in each tree.
  const auto thumb = [](const std::string& tree) {
    const size_t bar = tree.find("Options:|ScVolMusic ");
    const size_t at = bar == std::string::npos ? bar : tree.find("Img(hsc_slider)", bar);
    return at == std::string::npos ? std::string() : tree.substr(at, tree.find('\n', at) - at);
  };
  EXPECT_FALSE(thumb(options).empty()) << options;
  EXPECT_NE(thumb(ReadText(Out("moved.txt"))), thumb(options));
  EXPECT_EQ(thumb(ReadText(Out("again.txt"))), thumb(options)) << "Cancel keeps the stored volume";
  EXPECT_NE(ReadText(Out("with_mod.txt")).find("\"Version 2\""), std::string::npos) << ReadText(Out("with_mod.txt"));
  const std::string back = ReadText(Out("without_mod.txt"));
  EXPECT_NE(back.find("\"Version 1.10\""), std::string::npos) << back;
  EXPECT_NE(back.find("Mods [TMods] (232,206,336,288) hidden"), std::string::npos);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The state of each option in a control tree: the sliders' thumbs and the boxes' ticks.
std::string OptionStates(const std::string& tree) {
  std::string states;
  for (const char* name : {"ScVolMusic ", "ScVolEffects ", "ScVolSpeech ", "ScGamma ", "ScBri ", "$Sub ", "$Shadow ",
                           "$Hold_Mode ", "$Vehicles "}) {
    const size_t at = tree.find(name);
    const size_t mark = at == std::string::npos ? at : tree.find(name[0] == 'S' ? "Img(hsc_slider)" : "Img(chk_on)", at);
    states += std::string(name) + (mark == std::string::npos ? "?" : tree.substr(mark, tree.find('\n', mark) - mark)) + "\n";
  }
  return states;
}

// Every option the dialog sets is found again by the next start of the game: the volumes, gamma and
// brightness as the sliders stored them, the boxes as OK took them.
TEST_F(FrontDoorPlay, EveryOptionSurvivesARestart) {
  const std::string settings = (dir_ / "settings").string();
  std::ostringstream first;
  first << "click " << kOptionsButton << "\nwait 100\ntree " << Out("before.txt") << "\n";
  for (const char* at : {"204 232", "204 272", "204 312", "284 400", "284 440", "172 342", "172 490", "424 320", "424 386"})
    first << "click " << at << "\nwait 50\n";
  first << "tree " << Out("changed.txt") << "\nclick 444 511\nwait 100\n";
  int code = 0;
  std::string out = RunScript(first.str(), "--size 800x600 --settings-folder " + settings, code);
  ASSERT_EQ(code, 0) << out;
  std::ostringstream second;
  second << "click " << kOptionsButton << "\nwait 100\ntree " << Out("after.txt") << "\nkey escape\nwait 100\n";
  out = RunScript(second.str(), "--size 800x600 --settings-folder " + settings, code);
  ASSERT_EQ(code, 0) << out;
  const std::string before = OptionStates(ReadText(Out("before.txt"))), changed = OptionStates(ReadText(Out("changed.txt")));
  EXPECT_EQ(changed.find('?'), std::string::npos) << changed;
  // Each click changed its option, and the second start shows them all as they were left.
  std::istringstream b(before), c(changed);
  for (std::string x, y; std::getline(b, x) && std::getline(c, y);) EXPECT_NE(x, y);
  EXPECT_EQ(OptionStates(ReadText(Out("after.txt"))), changed);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

struct TBox {
  int x = 0, y = 0, w = 0, h = 0;
};
// The bounds of the first control of the tree whose line begins with `name`.
TBox BoundsOf(const std::string& tree, const std::string& name) {
  TBox b;
  const size_t at = tree.find("  " + name + " [");
  if (at != std::string::npos) std::sscanf(tree.c_str() + tree.find("] (", at) + 3, "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
  return b;
}

// The menus' Yes/No question: its buttons stand under its text, inside its frame, and the upper
// half of "Yes" answers as well as the lower one.
TEST_F(FrontDoorPlay, TheQuestionShowsItsTextAboveButtonsInsideItsFrame) {
  std::ostringstream s;
  s << "click " << kProfileButton << "\nwait 100\nclick 492 233\nwait 100\ntext Anna\nkey enter\nwait 200\n"
    << "click " << kProfileButton << "\nwait 200\nclick 492 305\nwait 200\nshot " << Shot("question") << "\ntree "
    << Out("question.txt") << "\n"
    // No to the question, then the profiles closed with OK.
    << "click 400 387\nwait 200\nclick 492 381\nwait 200\n";
  Play(s.str());
  const std::string tree = ReadText(Out("question.txt"));
  const TBox form = BoundsOf(tree, "DialogForm"), label = BoundsOf(tree, "DialogLabelQ");
  const TBox yes = BoundsOf(tree, "Query:|Yes$0"), no = BoundsOf(tree, "Query:|No$1");
  ASSERT_GT(form.h, 0) << tree;
  for (const TBox& b : {yes, no}) {
    EXPECT_GE(b.y, label.y + label.h) << tree;
    EXPECT_LE(b.y + b.h, form.h) << tree;
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.w, form.w);
  }
  EXPECT_GE(no.y, yes.y + yes.h);
  ASSERT_TRUE(sfs::exists(Profiles() / "Anna"));
  // The upper quarter of "Yes" deletes the profile.
  std::ostringstream again;
  again << "click " << kProfileButton << "\nwait 200\nclick 492 305\nwait 200\nclick " << form.x + yes.x + yes.w / 2
        << " " << form.y + yes.y + yes.h / 4 << "\nwait 200\n"
        // Without a profile the profiles stay until a new one is made.
        << "click 492 233\nwait 100\ntext Bob\nkey enter\nwait 200\n";
  Play(again.str());
  EXPECT_FALSE(sfs::exists(Profiles() / "Anna"));
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The campaign screen's difficulty panel shows its two lines of text.
TEST_F(FrontDoorPlay, TheCampaignScreenShowsTheNewDifficulty) {
  std::ostringstream s;
  s << "click " << kCampaignButton << "\nwait 100\nclick 400 183\nwait 500\nshot " << Shot("campaign_screen") << "\ntree "
    << Out("campaign.txt") << "\n";
  Play(s.str());
  const TBox panel = BoundsOf(ReadText(Out("campaign.txt")), "CampFormDiffPanel");
  ASSERT_GT(panel.w, 0);
  TRgbaImage shot;
  std::string why;
  ASSERT_TRUE(ReadPngFile(Shot("campaign_screen"), shot, why)) << why;
  int white = 0;
  for (int y = panel.y; y < panel.y + panel.h && y < shot.height; ++y)
    for (int x = panel.x; x < panel.x + panel.w && x < shot.width; ++x) {
      const uint8_t* p = &shot.rgba[size_t(y * shot.width + x) * 4];
      white += p[0] > 240 && p[1] > 240 && p[2] > 240;
    }
  EXPECT_GT(white, 50) << "the panel shows no text";
}

}  // namespace
}  // namespace zk
