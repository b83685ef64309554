// The mission file commands in the running editor: the sample skirmish opened, a hex raised, the
// mission saved under a new name and backed up; the saved mission, packed into the game's last
// archive, plays in the game's own simulation.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

namespace zk::test {
namespace {

class MissionSavePlay : public TEditorPlayTest {};

TEST_F(MissionSavePlay, SaveAsWritesAMissionThatPlays) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      // A first start: a mod is made and chosen; the mission is saved into the mod's folder. The
      // sample keeps its fog off, so each save warns.
      "await ModNameEdit\nset ModNameEdit Saving\nset DirEdit saving\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish\n"
      "click ToolRaiseHeight\nhex 40 40\nhex 41 40\nclick ToolHand\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Changed\nclick ButOk\nawait-gone FSaveAs\n"
      "menu Files|Create Backup\nmenu Files|Create Backup\n"
      "menu Files|Save\nawait-text FEdMain _test\\Changed]\ntree after.txt\n"
      // Back to the sample through Open, then Restart reloads it.
      "menu Files|Open\nclick ButUp\nset LBMissions Skirmish\nclick ButOpen\nawait-text FEdMain Missions\\Skirmish]\nmenu Files|Restart\n"
      "await-text FEdMain Missions\\Skirmish]\ntree opened.txt\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const sfs::path mission = game_ / "mods" / "saving" / "Missions" / "_test" / "Changed";
  for (const char* name : {"description.txt", "map.txt", "map.bin", "nodes.bin", "sources.txt", "libarysources.txt",
                           "main.src"})
    EXPECT_TRUE(sfs::exists(mission / name)) << name << "\n" << out;
  // The caption names the new mission (and the sample again after Open); Save backed the saved files up, Create Backup numbered two.
  EXPECT_NE(Read("after.txt").find("_test\\Changed]"), std::string::npos) << Read("after.txt").substr(0, 400);
  EXPECT_NE(Read("opened.txt").find("Missions\\Skirmish]"), std::string::npos) << Read("opened.txt").substr(0, 400);
  const sfs::path backup = game_ / "mods" / "BackupData" / "Missions" / "_test" / "Changed";
  EXPECT_TRUE(sfs::exists(backup / "BACKUP" / "map.bin"));
  EXPECT_TRUE(sfs::exists(backup / "Version 00" / "map.bin"));
  EXPECT_TRUE(sfs::exists(backup / "Version 01" / "map.bin"));

  // The game's archive set with the saved mission in its last member.
  const std::string sim = PlaySavedMission(mission, "Changed");
  EXPECT_NE(sim.find("result 0 tick 300"), std::string::npos) << sim;
  EXPECT_NE(sim.find("units 1:23 2:23"), std::string::npos) << sim;
}

}  // namespace
}  // namespace zk::test
