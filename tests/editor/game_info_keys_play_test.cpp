// Game mode's info keys in the running editor: with the developer panel's keys set to two kinds
// of map data, Shift+I in game mode shows the info layer in the game's display with the numbers
// of the first kind, Ctrl+I with those of the second, and I alone takes the layer away again.
#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

class GameInfoKeysPlay : public TEditorPlayTest {};

TEST_F(GameInfoKeysPlay, ShiftIShowsTheChosenKindInTheGamesPicture) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Keys\nset DirEdit keys\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish\n"
      "menu Windows|Develop Visible\nawait FDevelop\nset DXILCB1 Height\nset DXILCB2 Terrain\n"
      "menu Mode|Go to Game Mode\nawait-ticks 30\nshot off1.png GameDisplay\nwait 100\nshot off2.png GameDisplay\n"
      "key shift+i GameDisplay\nwait 100\nshot height.png GameDisplay\n"
      "key ctrl+i GameDisplay\nwait 100\nshot terrain.png GameDisplay\n"
      "key i GameDisplay\nwait 100\nshot off3.png GameDisplay\n"
      "menu Mode|Go to Edit Mode\nawait-gone GameDisplay\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const long still = DifferingPixels("off1.png", "off2.png");
  const long shown = DifferingPixels("off2.png", "height.png");
  const long other = DifferingPixels("height.png", "terrain.png");
  // I alone takes the layer away: the shot after it differs from the one with the layer as much
  // as the layer's numbers, not just by what the game changed in a tenth of a second.
  const long gone = DifferingPixels("terrain.png", "off3.png");
  // The game goes on between the shots: what changes without the layer is the measure.
  ASSERT_GE(still, 0) << out;
  EXPECT_GT(shown, still + 500) << "Shift+I showed no numbers";
  EXPECT_GT(other, still + 100) << "Ctrl+I showed the same kind";
  EXPECT_GT(gone, still + 500) << "I left the layer on";
}

}  // namespace
}  // namespace zk::test
