// The smaller screens played through zktool play: the credits from the main menu, the demo menu
// with its credits and its way out through the outro, the help with a link followed and the
// avatar editor, each opened and closed again (the message log is the game screen's: log_panel). The shots stay in the build folder to
// be looked at (screens_*.png).
#include "tests/common/PlayFolderTest.h"

#include <string>

namespace zk {
namespace {

using test::ReadText;

class ScreensPlay : public test::TPlayFolderTest {
 protected:
  ScreensPlay() : TPlayFolderTest("zk_screens_") {}
  std::string Play(const std::string& lines, int& code) { return RunScript(lines, "--size 800x600", code); }
  std::string Tree(const std::string& name) const { return ReadText(dir_ / name); }
  static std::string Shot(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/screens_" + name + ".png"; }
};

bool Has(const std::string& tree, const std::string& line) { return tree.find(line) != std::string::npos; }

TEST_F(ScreensPlay, CreditsFromTheMainMenuAndBack) {
  std::ostringstream s;
  // The credits button of the menu (232, 164 + its place); 9 s of scrolling.
  s << "click 388 425\nwait 9000\nshot " << Shot("credits") << "\ntree " << Out("credits.txt")
    << "\nkey esc\nwait 100\ntree " << Out("menu.txt") << "\n";
  int code = 0;
  const std::string out = Play(s.str(), code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_TRUE(Has(Tree("credits.txt"), "TitleForm [TTitleForm] (0,0,800,600) visible")) << Tree("credits.txt");
  EXPECT_TRUE(Has(Tree("credits.txt"), "MainMenu [TMainMenu_ver2] (232,164,336,372) hidden"));
  EXPECT_TRUE(Has(Tree("menu.txt"), "TitleForm [TTitleForm] (0,0,800,600) hidden"));
  EXPECT_TRUE(Has(Tree("menu.txt"), "MainMenu [TMainMenu_ver2] (232,164,336,372) visible"));
}

// The demo menu's F1 shows the diplomacy form, OK closes it; its credits close to the main menu;
// its quit shows the outro, whose click ends the program.
TEST_F(ScreensPlay, DemoMenuCreditsAndTheOutro) {
  std::ostringstream s;
  s << "open DemoMenu\nwait 100\nkey f1\nwait 100\ntree " << Out("diplomacy.txt") << "\nclick 600 357\nwait 100\n"
    << "shot " << Shot("demo_menu") << "\ntree " << Out("demo.txt")
    << "\nclick 100 100\nwait 2000\ntree " << Out("credits.txt") << "\nkey esc\nwait 100\ntree " << Out("back.txt")
    << "\nopen DemoMenu\nwait 100\nclick 100 572\nwait 200\nshot " << Shot("outro") << "\ntree " << Out("outro.txt")
    << "\nclick 400 300\nwait 1000\n";
  int code = 0;
  const std::string out = Play(s.str(), code);
  EXPECT_TRUE(Has(Tree("diplomacy.txt"), "DiplomacyForm [TDiplomacyForm] (124,222,552,156) visible"))
      << Tree("diplomacy.txt");
  EXPECT_TRUE(Has(Tree("demo.txt"), "DiplomacyForm [TDiplomacyForm] (124,222,552,156) hidden"));
  EXPECT_TRUE(Has(Tree("demo.txt"), "DemoMenu [TDemoMenu] (0,0,800,600) visible")) << Tree("demo.txt");
  EXPECT_TRUE(Has(Tree("demo.txt"), "MainMenuQuitBtn [TDXGenericButton] (0,560,200,25) visible enabled \"Quit\""));
  EXPECT_TRUE(Has(Tree("credits.txt"), "TitleForm [TTitleForm] (0,0,800,600) visible"));
  EXPECT_TRUE(Has(Tree("credits.txt"), "DemoMenu [TDemoMenu] (0,0,800,600) hidden"));
  EXPECT_TRUE(Has(Tree("back.txt"), "MainMenu [TMainMenu_ver2] (232,164,336,372) visible"));
  EXPECT_TRUE(Has(Tree("outro.txt"), "OutroForm [TOutroForm] (0,0,800,600) visible")) << Tree("outro.txt");
  EXPECT_TRUE(Has(Tree("outro.txt"), "DemoMenu [TDemoMenu] (0,0,800,600) hidden"));
  // The click on the outro ended the game: the wait after it never ran (a game ending with a
  // script's last line would count as the script done).
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("the game ended before the script did"), std::string::npos) << out;
}

// The demo menu's "Rebuild img sizes" reads the look's picture folder on disk; without one the
// old sizes file stays and the menu says why, shown again afterwards.
TEST_F(ScreensPlay, TheDemoMenuRebuildsTheSizesFileOrSaysWhyNot) {
  int code = 0;
  const std::string out = Play("open DemoMenu\nwait 100\ncommand DemoMenu 970\nwait 100\ntree " + Out("demo.txt") + "\n", code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Cannot read the folder Interface\\Alien\\edit\\"), std::string::npos) << out;
  EXPECT_TRUE(Has(Tree("demo.txt"), "DemoMenu [TDemoMenu] (0,0,800,600) visible")) << Tree("demo.txt");
}

TEST_F(ScreensPlay, HelpAndAvatarEditorOpenAndClose) {
  std::ostringstream s;
  // The help: the link to topic 1.2. on the first page, then Esc.
  s << "open HelpForm\nwait 100\nclick 370 193\nwait 100\nshot " << Shot("help") << "\ntree " << Out("help.txt")
    << "\nkey esc\nwait 100\n"
    // The avatar editor: Random, then Cancel.
    << "open Multi_Avatar\nwait 200\nclick 400 456\nwait 100\nshot " << Shot("avatar") << "\ntree " << Out("avatar.txt")
    << "\nclick 552 456\nwait 100\ntree " << Out("end.txt") << "\n";
  int code = 0;
  const std::string out = Play(s.str(), code);
  EXPECT_EQ(code, 0) << out;
  const std::string help = Tree("help.txt");
  EXPECT_TRUE(Has(help, "HelpForm [THelpForm] (88,60,624,480) visible")) << help;
  EXPECT_TRUE(Has(help, "\"{1.2.} #20 Giving orders\"")) << "the link opened its topic's row";
  const std::string avatar = Tree("avatar.txt");
  EXPECT_TRUE(Has(avatar, "Multi_Avatar [TMulti_Avatar] (148,84,504,432) visible")) << avatar;
  EXPECT_TRUE(Has(avatar, "face combobox:combobox|face [TDXImageComboBox]"));
  const std::string end = Tree("end.txt");
  EXPECT_TRUE(Has(end, "HelpForm [THelpForm] (88,60,624,480) hidden"));
  EXPECT_TRUE(Has(end, "Multi_Avatar [TMulti_Avatar] (148,84,504,432) hidden")) << end;
}

}  // namespace
}  // namespace zk
