// The commander built-ins as a mission script calls them: creating, handing units over, asking,
// killing, waiting, and the errors that stop the script.
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/script/SScriptVM.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptThreads.h"
#include "engine/world/UBases.h"
#include "tests/commanders/commander_fixture.h"
#include "tests/script/compiler_fixture.h"

namespace zk::mctest {
namespace {

// Checks the commander built-ins from the script side: a test compiles a short script, runs its
// starting block, then compares the script's variables with the commander table and the units. An
// empty text from Compile or RunStarting means success, so those two checks come before any
// variable is read. The slot of a commander is its id modulo 256, which is how the tests get from
// a script's answer to McTable. The last tests go round the script where needed, calling a handler
// directly or hooking the runtime's warnings.
class McBuiltins : public CommanderWorld {
 protected:
  // The base SetUp comes first because the walkers need its world. They get the numbers 1 to 6 and
  // stand at x 5, 7, 9, 11, 13 and 15 in row 5. Unit 6 is taken off the map, so a script can name
  // a unit that exists but is not placed.
  void SetUp() override {
    CommanderWorld::SetUp();
    for (int i = 0; i < 6; ++i) Walker(5 + 2 * i, 5);
    UnitById(6)->placed = false;
  }
  // The error that stops the starting block (the scheduler reports it as the thread's error).
  std::string RunError() {
    // An error may come back as text or be thrown; both end as a string, so a caller searches the
    // text without caring which way it came.
    try {
      return fx_.RunStarting();
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  test::TCompileFixture fx_;
};

// The custom commander has priority 5 and McMove only 1, so unit 1 passes from m to c while m
// still lists it. Killing c hands the unit back to m, which is why back equals m although owner
// was c.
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
  // Slot 0 gives the id 256, not 0, because 0 in a unit's mcId means that no commander has it.
  // Slots 1 to 3 give their plain numbers.
  EXPECT_EQ(m, 256);
  EXPECT_EQ(fx_.Int("b"), 1);
  EXPECT_EQ(fx_.Int("r"), 2);
  EXPECT_EQ(fx_.Int("c"), 3);
  EXPECT_EQ(fx_.Int("owner"), 3);
  // The lent unit 1 is still in the list but moves to its end, after the units m holds itself.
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
  // The sum is 0 only if all three answers are 0. -256 has the remainder 0 and would land on the
  // living slot 0, so a negative id must be refused before the slot is looked up.
  EXPECT_EQ(fx_.Int("none"), 0);
  EXPECT_TRUE(SawEvent(24, {3, kMcDoneKilled}));
  // What the kinds were given.
  const TMcRecord& move = McTable.slots[0];
  EXPECT_EQ(move.options[3], 1);  // keeping together waits at every waypoint
  // The waypoint [25] has no second number; the missing y is stored as -1.
  EXPECT_EQ(move.waypoints[1].y, -1);
  EXPECT_EQ(move.moveStates.size(), move.units.size());
  const TMcRecord& base = McTable.slots[1];
  // A build entry of three numbers has no direction and gets -1, while the fourth number of the
  // second entry is kept.
  EXPECT_EQ(base.build[0].dir, -1);
  EXPECT_EQ(base.build[1].dir, 1);
  EXPECT_EQ(base.techs, (std::vector<uint8_t>{5}));
  // An option listed without a value, here mc_base_cont, counts as 1.
  EXPECT_EQ(base.options[1], 1);
  ASSERT_NE(McTable.slots[2].registry, nullptr);
  EXPECT_EQ(McTable.slots[2].registry->refreshTime, 10);
  EXPECT_TRUE(McTable.slots[2].registry->ignoreFog);
  EXPECT_EQ(McTable.slots[2].registry->side, 2);
}

TEST_F(McBuiltins, AFullTableAndABadUnitNumberStopTheScriptAndLeaveNoSlotBehind) {
  ASSERT_EQ(fx_.Compile("var x; starting x := McMove(1, [2001], [[3, 3]], []);"), "");
  EXPECT_NE(RunError().find("Range check error"), std::string::npos);
  // An empty table hands out slot 0 first, so finding it free shows that the failed McMove kept
  // nothing.
  EXPECT_EQ(McKind(0), kMcFree);
  // Each slot is started as well as allocated, which fills the table; the next McCustom then has
  // to stop the script with an error that names the function.
  for (int i = 0; i < kMcSlotCount; ++i) StartMcSlot(AllocMcSlot() % 256, kMcCustom, 0);
  ASSERT_EQ(fx_.Compile("var x; starting x := McCustom(0, []);"), "");
  const std::string error = RunError();
  EXPECT_NE(error.find("VESK function \"McCustom\" : Mc error!"), std::string::npos) << error;
}

// The change built-ins answer whether the entry was set, also to what it held already; only a
// number that names no entry answers false.
TEST_F(McBuiltins, McSChangeAnswersWhetherTheEntryWasSet) {
  // Entries are numbered from 1, and vehicles and fortifications are counted apart, so both a and
  // d are 1. The numbers 21 and 11 name no entry. An empty chassis list in g still answers 1,
  // since the entry exists and was changed.
  ASSERT_EQ(fx_.Compile("var mc, a, b, c, d, e, f, g; starting begin mc := McSkirmish(1, [], []);"
                        "a := McSAddVehicles(mc, [2], [1], [1], [1], -1);"
                        "b := McSChangeVehicles(mc, a, [2], [1], [1], [1], -1);"
                        "c := McSChangeVehicles(mc, 21, [2], [1], [1], [1], -1);"
                        "g := McSChangeVehicles(mc, a, [], [1], [1], [1], -1);"
                        "d := McSAddFortification(mc, [31], []);"
                        "e := McSChangeFortification(mc, d, [31], []);"
                        "f := McSChangeFortification(mc, 11, [31], []); end;"),
            "");
  ASSERT_EQ(fx_.RunStarting(), "");
  EXPECT_EQ(fx_.Int("a"), 1);
  EXPECT_EQ(fx_.Int("b"), 1);
  EXPECT_EQ(fx_.Int("c"), 0);
  EXPECT_EQ(fx_.Int("g"), 1);  // switched off
  EXPECT_EQ(fx_.Int("d"), 1);
  EXPECT_EQ(fx_.Int("e"), 1);
  EXPECT_EQ(fx_.Int("f"), 0);
}

// The laboratory is placed before the depot, so the expected order cannot come from unit numbers.
// Each row is kind, x, y and direction; the laboratory gives one row for each module, with its own
// place and direction, and none for its own kind 8.
TEST_F(McBuiltins, GetBuildListListsABaseDepotFirstAndALaboratoryByItsModules) {
  BaseCount = 1;
  pjednotka lab = PlacedBuilding(8, 14, 12);
  lab->building.base = 1;
  // The slots hold building types; the list names their kinds.
  lab->building.labKind1 = static_cast<uint8_t>(TypeOfKind(10));
  lab->building.labKind2 = static_cast<uint8_t>(TypeOfKind(12));
  lab->dir = 2;
  pjednotka depot = PlacedBuilding(0, 10, 12);
  depot->building.base = 1;
  Bases[1].depot = depot;
  // A building of another base, which must not show up in the list of base 1.
  PlacedBuilding(5, 20, 12)->building.base = 2;
  // GetBuildList takes a base number or a list of units. In b the unit 1 is a walker from SetUp
  // and adds no row; in c base 7 does not exist and gives an empty list, not an error.
  ASSERT_EQ(fx_.Compile("var a, b, c; starting begin a := GetBuildList(1); b := GetBuildList([" +
                        std::to_string(lab->id) + ", 1]); c := GetBuildList(7); end;"),
            "");
  ASSERT_EQ(fx_.RunStarting(), "");
  EXPECT_EQ(ValueToText(fx_.Var("a")), "[[0,10,12,0],[10,14,12,2],[12,14,12,2]]");
  EXPECT_EQ(ValueToText(fx_.Var("b")), "[[10,14,12,2],[12,14,12,2]]");
  EXPECT_EQ(ValueToText(fx_.Var("c")), "[]");
  // Bases[1] points at a building of this test, so the global base table is emptied before the
  // next one.
  ResetBases();
}

// The built-in does not block; it only marks the thread with a wait kind and the commander's id.
// The scheduler's isMcAlive hook then tells whether the wait goes on, so it must turn false as
// soon as the commander is killed.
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

// The warning hook captures nothing and reaches the list through this function. The list is static
// and outlives a test, so it has to be cleared before use.
std::vector<std::string>& McBuiltinWarnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

// Options come bare, as pairs, or negated to switch one off. A malformed entry in the McRepair and
// McWithdraw lists costs a warning and is skipped, while the entries around it still count.
TEST_F(McBuiltins, TheFightingAndCareCommandersAreCreatedByScript) {
  McBuiltinWarnings().clear();
  fx_.rt().hooks.warning = [](TScriptRuntime&, const TScriptThread&, const std::string& text) {
    McBuiltinWarnings().push_back(text);
  };
  ASSERT_EQ(fx_.Compile("var r, d, a, p, nod, rep, wd;"
                        "starting begin"
                        "  r := McRegistry(1, [[mc_reg_area_to_guard, [10, 10, 4]]]);"
                        "  d := McDefend(4, r, [1, 2], [[mc_def_advantage, 300], -mc_def_change_to_mechanics]);"
                        "  a := McAttack(3, r, [3], [mc_no_stop, [mc_out_of_fuel, 20]]);"
                        "  p := McPatrol(2, r, [4], [mc_pat_aggresive]);"
                        "  nod := McDefend(4, d, [5], []);"
                        "  rep := McRepair(6, [1], [2], [mcr_area_only, [mcr_hum_area, 2], 99, [mcr_safety]]);"
                        "  wd := McWithdraw(7, rep, [3, 4], [[mcw_hum_lo, 300], 5, [mcw_veh_area, [1, 2, 3]]]);"
                        "end;"),
            "");
  ASSERT_EQ(fx_.RunStarting(), "");
  // McDefend needs a registry; given the defend commander d instead, it answers -1 and the script
  // runs on.
  EXPECT_EQ(fx_.Int("nod"), -1);
  EXPECT_EQ(McKindOfId(fx_.Int("d")), kMcDefend);
  const TMcDefendData& d = *McDefendOf(McSlotOf(fx_.Int("d")));
  EXPECT_EQ(d.candidates, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d.advantage, 300);
  EXPECT_FALSE(d.changeToMechanics);
  const TMcAttackData& a = *McAttackOf(McSlotOf(fx_.Int("a")));
  EXPECT_TRUE(a.noStop);
  EXPECT_EQ(a.outOfFuel, 20);
  EXPECT_EQ(a.units, (std::vector<int32_t>{3}));
  EXPECT_TRUE(McPatrolOf(McSlotOf(fx_.Int("p")))->aggressive);
  EXPECT_EQ(McTable.slots[McSlotOf(fx_.Int("r"))].registry->defendCount, 1);
  const TMcRepairData& rep = *McRepairOf(McSlotOf(fx_.Int("rep")));
  EXPECT_EQ(rep.areaOnly, 1);
  EXPECT_EQ(rep.healingArea, 2);
  const TMcWithdrawData& w = *McWithdrawOf(McSlotOf(fx_.Int("wd")));
  EXPECT_EQ(w.repairId, fx_.Int("rep"));
  EXPECT_EQ(w.peopleLo, 300);
  // The script gives no area for people. The one found here is number 2, the same as the repair
  // commander's mcr_hum_area.
  EXPECT_EQ(w.peopleArea, (TMcArea{1, 2, 0, 0, 0}));
  // Three numbers make a circle: form 2, with x, y and radius in the last three fields.
  EXPECT_EQ(w.vehicleArea, (TMcArea{2, 0, 1, 2, 3}));
  // McRepair warns for 99 and for the pair without a value, McWithdraw for the 5, in the order the
  // script calls them.
  ASSERT_EQ(McBuiltinWarnings().size(), 3u);
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(McBuiltinWarnings()[static_cast<size_t>(i)].find("McRepair options list format error."), std::string::npos);
  EXPECT_NE(McBuiltinWarnings()[2].find("McWithdraw options list format error."), std::string::npos);
}

}  // namespace
}  // namespace zk::mctest
