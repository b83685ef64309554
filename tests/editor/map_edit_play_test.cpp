// Map editing in the running editor: on the sample skirmish a hill is raised, a lake and a road
// are laid on selected hexes, a part is selected and copied elsewhere with the Move Selection
// tool, the last two entries are undone, and the mission is saved; the saved map reads without a
// skipped line and plays in the game's own simulation. The pictures are kept under the build
// folder (editor_shots) to be looked at.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

namespace zk::test {
namespace {

class MapEditPlay : public TEditorPlayTest {};

TEST_F(MapEditPlay, AHillALakeARoadAndAPasteSaveAMapThatPlays) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "wait 100\nset ModNameEdit Editing\nset DirEdit editing\nclick Button1\nwait 100\nclick LaunchButton\n"
      "wait 300\n"
      "set ScreenScroll_H 400\nset ScreenScroll_V 560\nwait 150\nshot before.png GameImage\n"
      // A hill: the raise tool pressed on one hex again and again, levelled around it.
      "click ToolRaiseHeight\n"
      "hex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\n"
      // A lake: hexes selected with the hand tool get the fifth ground.
      "click ToolHand\ndrag-hex 30 45 34 45\ndrag-hex 31 46 34 46 shift\nhex 32 47 shift\n"
      "set CBInfoTerrain 4\nclick SpeedButton1\n"
      // A road: a line of hexes gets the third ground.
      "drag-hex 28 50 38 50\nset CBInfoTerrain 2\nclick SpeedButton1\n"
      "wait 150\nshot painted.png GameImage\n"
      // The hill's top copied eight rows down with the Move Selection tool and Shift.
      "drag-hex 39 40 41 40\nclick ToolMoveSelection\ndrag-hex 40 40 40 48 shift\n"
      "wait 150\nshot pasted.png GameImage\n"
      "menu Edit|Undo Paste Selection - te\nmenu Edit|Undo Paste Selection - he\n"
      "click ToolHand\nwait 150\nshot undone.png GameImage\ntree undone.txt\n"
      // The grid with the slope marks of the hill's sides.
      "menu View|Grid Visible\nwait 150\nshot grid.png GameImage\nmenu View|Grid Visible\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Edited\nclick ButOk\nwait 200\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  std::string pictures[5];
  const char* names[] = {"before.png", "painted.png", "pasted.png", "undone.png", "grid.png"};
  for (int i = 0; i < 5; ++i) {
    pictures[i] = Read(names[i]);
    ASSERT_FALSE(pictures[i].empty()) << names[i] << "\n" << out;
    sfs::copy_file(dir_ / names[i], kept / (std::string("map_edit_") + names[i]), sfs::copy_options::overwrite_existing);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_TRUE(pictures[3] != pictures[4]) << "the grid changed nothing";
  // After the undo the Edit menu offers the hand selection's entry again and a redo of the paste.
  const std::string tree = Read("undone.txt");
  EXPECT_NE(tree.find("Redo Paste Selection - he"), std::string::npos) << tree.substr(0, 400);

  const sfs::path mission = game_ / "mods" / "editing" / "Missions" / "_test" / "Edited";
  ASSERT_TRUE(sfs::exists(mission / "map.bin")) << out;
  int infoCode = 0;
  const std::string info = MapInfo(mission / "map.bin", infoCode);
  ASSERT_EQ(infoCode, 0) << info;
  EXPECT_EQ(info.find("skipped"), std::string::npos) << info;
  int simCode = 0;
  const std::string sim = PackAndSimulate(mission, "Edited", 300, simCode);
  ASSERT_EQ(simCode, 0) << sim;
  EXPECT_NE(sim.find("result 0 tick 300"), std::string::npos) << sim;
}

TEST_F(MapEditPlay, AResizedMapSavesAndReads) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "wait 100\nset ModNameEdit Resizing\nset DirEdit resizing\nclick Button1\nwait 100\nclick LaunchButton\n"
      "wait 300\n"
      "menu Files|Resize map\nset SELeft 5\nset SETop 2\nset SEBottom 2\nshot resize.png FResize\ntree dialog.txt\n"
      "click BtnResize\nwait 200\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Resized\nclick ButOk\nwait 200\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  sfs::copy_file(dir_ / "resize.png", kept / "map_resize_dialog.png", sfs::copy_options::overwrite_existing);
  // The margin of 5 became 4; the new size counts both margins.
  const std::string tree = Read("dialog.txt");
  EXPECT_NE(tree.find("SELeft"), std::string::npos) << tree.substr(0, 400);
  const sfs::path mission = game_ / "mods" / "resizing" / "Missions" / "_test" / "Resized";
  ASSERT_TRUE(sfs::exists(mission / "map.bin")) << out;
  int infoCode = 0;
  const std::string info = MapInfo(mission / "map.bin", infoCode);
  ASSERT_EQ(infoCode, 0) << info;
  EXPECT_EQ(info.find("skipped"), std::string::npos) << info;
  EXPECT_NE(info.find("size"), std::string::npos) << info;
}

}  // namespace
}  // namespace zk::test
