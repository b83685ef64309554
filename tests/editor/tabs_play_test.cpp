// The tool pages in the running editor on the sample skirmish: grass brushed, trees placed, an area
// made from the selection, a soldier, a vehicle and a building made with the Create Unit tool and
// found in the unit list's file; the mission saved and played by the game's own simulation. The
// pictures are kept under the build folder (editor_shots/tabs) to be looked at.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <fstream>

namespace zk::test {
namespace {

class TabsPlay : public TEditorPlayTest {};

TEST_F(TabsPlay, GrassTreesAnAreaAndThreeUnitsAreSavedAndPlay) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string list = (dir_ / "units.txt").string();
  const std::string old = (dir_ / "old.txt").string();
  std::ofstream(old) << "kept";
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Tabs\nset DirEdit tabs\nclick Button1\nawait LaunchButton\nclick LaunchButton\nawait-text FEdMain Skirmish\n"
      // The grass filter grows grass on three selected hexes.
      "click ToolHand\nhex 22 40\nhex 23 40 shift\nhex 24 40 shift\nclick ToolGrass\n"
      "click BtnGrassFilter\nshot filter.png FGrassFilter\nclick ButApply\nkey escape\nawait-gone FGrassFilter\n"
      // Grass: a strong wide brush, two presses with Shift.
      "click ToolGrass\nset SEdGrassStr 40\nset SEdGrassRan 60\nhex 30 40 shift\nhex 33 41 shift\n"
      // A mix of types for the brush.
      "click BtnBrushEdit\nclick BtnLeftToRight\nset SEPercent 60\nshot brush.png FGrassBrush\nclick Button3\n"
      "shot grass_page.png PageControl\n"
      // Trees: three pines; a fourth press on a tree's hex is refused.
      "click ToolEnv\nhex 36 44 shift\nhex 38 44 shift\nhex 37 46 shift\nhex 37 46 shift\n"
      "shot env_page.png PageControl\n"
      // An area of three selected hexes.
      "click ToolHand\nhex 26 36\nhex 27 36 shift\nhex 28 36 shift\nset PageControl Areas\nclick ButCreateArea\n"
      "set EdAreaName Meeting\nshot areas_page.png PageControl\n"
      // A soldier, a vehicle and a depot.
      "click ToolUnit\nset EdIdent Scout\nhex 30 44 shift\n"
      "set PCVlastnosti Vehicle\nhex 32 47 shift\nshot vehicle_page.png PageControl\n"
      "set PCVlastnosti Building\nhex 26 50 shift\ntree refused.txt\nhex 28 30 shift\nshot building_page.png PageControl\n"
      "set PageControl Unit List\nshot unitlist_page.png PageControl\n"
      // Remove all asks with the remove-units dialog; cancelled, it removes nothing.
      "click BtnDelAll\nawait FRemoveUnits\ntree removeall.txt\nanswer Cancel\nawait-gone FRemoveUnits\n"
      // Write asks before it replaces a file, and writes a new one.
      "click ButWri\nanswer " + old + "\nanswer No\n"
      "click ButWri\nanswer " + list + "\n"
      "shot window.png\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Tabs\nclick ButOk\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots" / "tabs";
  sfs::create_directories(kept);
  for (const char* name : {"filter.png", "brush.png", "grass_page.png", "env_page.png", "areas_page.png", "vehicle_page.png", "building_page.png",
                           "unitlist_page.png", "window.png"}) {
    ASSERT_TRUE(sfs::exists(dir_ / name)) << name << "\n" << out;
    sfs::copy_file(dir_ / name, kept / name, sfs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(Read("old.txt"), "kept");
  EXPECT_NE(Read("removeall.txt").find("FRemoveUnits"), std::string::npos);
  // The unit list holds the three new units at their hexes.
  const std::string units = Read("units.txt");
  EXPECT_NE(units.find("OK    30    44 human"), std::string::npos) << units;
  EXPECT_NE(units.find("OK    32    47 vehicle"), std::string::npos) << units;
  EXPECT_NE(units.find("OK    28    30 building"), std::string::npos) << units;
  EXPECT_NE(units.find(" Scout American"), std::string::npos) << units;
  // A refusal of the world's check shows in the error bar.
  EXPECT_NE(Read("refused.txt").find("Last Error: Cannot build on map border"), std::string::npos);
  const sfs::path mission = game_ / "mods" / "tabs" / "Missions" / "_test" / "Tabs";
  ASSERT_TRUE(sfs::exists(mission / "map.bin")) << out;

  // The saved mission in the game's last archive plays with the three units on side 1.
  const std::string sim = PlaySavedMission(mission, "Tabs");
  EXPECT_NE(sim.find("result 0 tick 300"), std::string::npos) << sim;
  EXPECT_NE(sim.find("units 1:26 2:23"), std::string::npos) << sim;
}

}  // namespace
}  // namespace zk::test
