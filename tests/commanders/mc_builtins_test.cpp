// The commander built-ins as a mission script calls them: creating, handing units over, asking,
// killing, waiting, and the errors that stop the script.
#include "engine/commanders/UMcRegistry.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptThreads.h"
#include "engine/world/UBases.h"
#include "tests/commanders/commander_fixture.h"
#include "tests/script/compiler_fixture.h"

namespace zk::mctest {
namespace {

class McBuiltins : public CommanderWorld {
 protected:
  void SetUp() override {
    CommanderWorld::SetUp();
    for (int i = 0; i < 6; ++i) Walker(5 + 2 * i, 5);
    UnitById(6)->placed = false;
  }
  // The error that stops the starting block (the scheduler reports it as the thread's error).
  std::string RunError() {
    try {
      return fx_.RunStarting();
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  test::TCompileFixture fx_;
};

TEST_F(McBuiltins, AScriptCreatesCommandersHandsThemUnitsAndKillsThem) {
  ASSERT_EQ(fx_.Compile("var m, b, r, c, owner, units, taken, removed, killed, again, back, none;"
                        "starting begin"
                        "  m := McMove(1, [1, 2, 3], [[20, 10], [25]], [[mc_move_wait, 1]]);"
                        "  b := McBase(2, [4], [[0, 10, 12], [6, 14, 12, 1]], [5], 0, [[mc_base_cont]]);"
                        "  r := McRegistry(2, [[mc_reg_refresh_time, 10], mc_reg_ignore_fog]);"
                        "  c := McCustom(5, [1]);"
                        "  owner := GetUnitMc(1);"
                        "  units := GetMcUnits(m);"
                        "  taken := AddMcUnits(m, [6, 5]);"
                        "  removed := RemoveMcUnits(m, [2]);"
                        "  killed := KillMc(c);"
                        "  again := KillMc(c);"
                        "  back := GetUnitMc(1);"
                        "  none := ExistMc(0) + ExistMc(-256) + ExistMc(c);"
                        "end;"),
            "");
  ASSERT_EQ(fx_.RunStarting(), "");
  const int32_t m = fx_.Int("m");
  EXPECT_EQ(m, 256);
  EXPECT_EQ(fx_.Int("b"), 1);
  EXPECT_EQ(fx_.Int("r"), 2);
  EXPECT_EQ(fx_.Int("c"), 3);
  EXPECT_EQ(fx_.Int("owner"), 3);
  EXPECT_EQ(ValueToText(fx_.Var("units")), ValueToText(TScriptValue::List({TScriptValue::Integer(2), TScriptValue::Integer(3),
                                                                          TScriptValue::Integer(1)})));
  EXPECT_EQ(fx_.Int("taken"), 1);
  EXPECT_EQ(UnitById(5)->mcId, m);
  EXPECT_EQ(UnitById(6)->mcId, 0);  // not on the map: not offered
  EXPECT_EQ(fx_.Int("removed"), 1);
  EXPECT_EQ(UnitById(2)->mcId, 0);
  EXPECT_EQ(fx_.Int("killed"), 1);
  EXPECT_EQ(fx_.Int("again"), 0);
  EXPECT_EQ(fx_.Int("back"), m);
  EXPECT_EQ(fx_.Int("none"), 0);
  EXPECT_TRUE(SawEvent(24, {3, kMcDoneKilled}));
  // What the kinds were given.
  const TMcRecord& move = McTable.slots[0];
  EXPECT_EQ(move.options[3], 1);  // keeping together waits at every waypoint
  EXPECT_EQ(move.waypoints[1].y, -1);
  EXPECT_EQ(move.moveStates.size(), move.units.size());
  const TMcRecord& base = McTable.slots[1];
  EXPECT_EQ(base.build[0].dir, -1);
  EXPECT_EQ(base.build[1].dir, 1);
  EXPECT_EQ(base.techs, (std::vector<uint8_t>{5}));
  EXPECT_EQ(base.options[1], 1);
  ASSERT_NE(McTable.slots[2].registry, nullptr);
  EXPECT_EQ(McTable.slots[2].registry->refreshTime, 10);
  EXPECT_TRUE(McTable.slots[2].registry->ignoreFog);
  EXPECT_EQ(McTable.slots[2].registry->side, 2);
}

TEST_F(McBuiltins, AFullTableAndABadUnitNumberStopTheScriptAndLeaveNoSlotBehind) {
  ASSERT_EQ(fx_.Compile("var x; starting x := McMove(1, [2001], [[3, 3]], []);"), "");
  EXPECT_NE(RunError().find("Range check error"), std::string::npos);
  EXPECT_EQ(McKind(0), kMcFree);
  for (int i = 0; i < kMcSlotCount; ++i) StartMcSlot(AllocMcSlot() % 256, kMcCustom, 0);
  ASSERT_EQ(fx_.Compile("var x; starting x := McCustom(0, []);"), "");
  const std::string error = RunError();
  EXPECT_NE(error.find("VESK function \"McCustom\" : Mc error!"), std::string::npos) << error;
}

TEST_F(McBuiltins, GetBuildListListsABaseDepotFirstAndALaboratoryByItsModules) {
  BaseCount = 1;
  pjednotka lab = PlacedBuilding(8, 14, 12);
  lab->building.base = 1;
  lab->building.labKind1 = 10;
  lab->building.labKind2 = 12;
  lab->dir = 2;
  pjednotka depot = PlacedBuilding(0, 10, 12);
  depot->building.base = 1;
  Bases[1].depot = depot;
  PlacedBuilding(5, 20, 12)->building.base = 2;
  ASSERT_EQ(fx_.Compile("var a, b, c; starting begin a := GetBuildList(1); b := GetBuildList([" +
                        std::to_string(lab->id) + ", 1]); c := GetBuildList(7); end;"),
            "");
  ASSERT_EQ(fx_.RunStarting(), "");
  EXPECT_EQ(ValueToText(fx_.Var("a")), "[[0,10,12,0],[10,14,12,2],[12,14,12,2]]");
  EXPECT_EQ(ValueToText(fx_.Var("b")), "[[10,14,12,2],[12,14,12,2]]");
  EXPECT_EQ(ValueToText(fx_.Var("c")), "[]");
  ResetBases();
}

TEST_F(McBuiltins, WaitForMcWaitsWhileTheCommanderLives) {
  const int slot = NewMc(kMcCustom, 0);
  const int32_t id = McId(slot);
  TScriptThread thread;
  TScriptValue result;
  TBuiltinCall call{fx_.rt(), thread, result, 385, 1, {}};
  call.args[0].integer = id;
  BuiltinHandler(385)(call);
  EXPECT_EQ(thread.waitKind, 4);
  EXPECT_EQ(thread.waitHandle, static_cast<uint32_t>(id));
  ASSERT_NE(ScriptScheduler().hooks.isMcAlive, nullptr);
  EXPECT_TRUE(ScriptScheduler().hooks.isMcAlive(id));
  KillMc(id);
  EXPECT_FALSE(ScriptScheduler().hooks.isMcAlive(id));
}

}  // namespace
}  // namespace zk::mctest
