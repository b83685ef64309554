// The unit info sheet played through zktool play: the forces review opened on the sample world
// shows a person's, a vehicle's and a building's sheet, each in its own frame of the skin with
// its summary, and the faces of the review stay whole. The shots stay in the build folder to be
// looked at (info_sheet_*.png).
#include "tests/common/PlayFolderTest.h"

#include <string>

namespace zk {
namespace {

using test::ReadText;

class InfoSheetPlay : public test::TPlayFolderTest {
 protected:
  InfoSheetPlay() : TPlayFolderTest("zk_info_sheet_") {}
  std::string Tree(const std::string& name) const { return ReadText(dir_ / name); }
  static std::string Shot(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/info_sheet_" + name + ".png"; }
};

bool SheetHas(const std::string& tree, const std::string& line) { return tree.find(line) != std::string::npos; }

TEST_F(InfoSheetPlay, TheForcesReviewShowsEachKindsSheetInItsFrame) {
  std::ostringstream s;
  // The review's tabs at (40, 52), (64, 52) and (88, 52); the first face of each tab below them.
  s << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\nkey escape\nwait 50\nclick 118 13\nwait 300\n";
  const char* const kTabs[3][2] = {{"people", "40 60"}, {"vehicles", "64 60"}, {"buildings", "88 60"}};
  for (const auto& tab : kTabs)
    s << "click " << tab[1] << "\nwait 200\nclick 50 100\nwait 200\nshot " << Shot(tab[0]) << "\ntree " << Out(tab[0])
      << "\n";
  // The review's OK closes it.
  s << "click 708 561\nwait 200\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 800x600", code);
  ASSERT_EQ(code, 0) << out;
  struct Case {
    const char* tab;
    int frame;             // the frame shown: 1 person, 2 vehicle, 3 building
    const char* summary;   // a line of the summary that must stand on the sheet
  } cases[] = {
      {"people", 1, "Tev-InfoPanel Num1 [TDXLabel] (134,6,30,14) visible"},
      {"vehicles", 2, "Tev-InfoPanel Num1 [TDXLabel] (116,6,30,14) visible"},
      {"buildings", 3, "Tev-InfoPanel Hint1 [TDXLabel] (80,6,"},
  };
  for (const Case& c : cases) {
    const std::string tree = Tree(c.tab);
    // The skill mode's frame is the experience distribution's size; the review never shows it.
    for (int k = 1; k <= 4; ++k)
      EXPECT_TRUE(SheetHas(tree, "Tev-InfoPanel" + std::to_string(k) + " [TDXImageFrame] " +
                                     (k == 4 ? "(0,0,612,144) " : "(0,0,360,84) ") + (k == c.frame ? "visible" : "hidden")))
          << c.tab << " frame " << k;
    EXPECT_TRUE(SheetHas(tree, c.summary)) << c.tab << "\n" << tree;
  }
  // A building has no number column.
  EXPECT_TRUE(SheetHas(Tree("buildings"), "Tev-InfoPanel Num1 [TDXLabel] (116,6,30,14) hidden"));
}

}  // namespace
}  // namespace zk
