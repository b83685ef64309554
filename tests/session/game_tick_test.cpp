// The game tick's order of steps, the mission end and stop_action in it, and the dying-units pass.
#include "engine/behaviour/UCommandQueue.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionState.h"
#include "session_fixture.h"
#include "tests/world/units_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zk::sessiontest {
namespace {

// Checks the game tick by having its hooks write their names into one list, which is then compared
// with the expected order. The first tests call GameTick and vary the clock, the stop flag and the
// mission end code. The later ones call TickDyingUnits directly on units whose dying counter was
// set by hand, and record events, explosions and losses in a second record. Both records live
// outside the fixtures because the hooks are lambdas without captures, so they are cleared before
// each test.
std::vector<std::string>& TickSteps() {
  static std::vector<std::string> steps;
  return steps;
}
// This flag and the clock below are inputs that the hooks read at every call, so a test can change
// them between two ticks.
bool TickTestStopAction = false;
uint32_t TickTestClock = 0;

class GameTickTest : public unitstest::UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    TickSteps().clear();
    TickTestStopAction = false;
    TickTestClock = 0;
    ClearCommandQueue();
    // The session's own hooks go in first and the recording ones are laid over them; in the other
    // order they could replace the recorders.
    InstallSessionTickHooks();
    auto& h = GameTickHooks;
    h.scriptTick = [] { TickSteps().push_back("script"); };
    h.runMcs = [] { TickSteps().push_back("mcs"); };
    h.stopAction = [] { return TickTestStopAction; };
    h.updateWind = [] { TickSteps().push_back("wind"); };
    h.updateMouseInput = [] { TickSteps().push_back("mouse"); };
    h.tickUnitDrawAnimations = [] { TickSteps().push_back("draw"); };
    h.tickAnimEffects = [] { TickSteps().push_back("effects"); };
    h.tickEnvironmentSounds = [] { TickSteps().push_back("sounds"); };
    h.syncLogTick = [] { TickSteps().push_back("sync"); };
    h.updateMusic = [](bool forced) { TickSteps().push_back(forced ? "music forced" : "music"); };
    h.nowMs = [] { return TickTestClock; };
    // Only the number of the meter series is recorded, not the value, which need not be the same
    // on each run.
    h.meterSet = [](int32_t series, int32_t) { TickSteps().push_back("meter " + std::to_string(series)); };
  }
  void TearDown() override {
    ClearCommandQueue();
    // These hooks belong to the world rules and would outlive the test, so they are cleared before
    // the world itself is torn down.
    WorldRuleHooks.currentTick = nullptr;
    WorldRuleHooks.sessionReady = nullptr;
    UnitsWorld::TearDown();
  }
  TSessionFiles files_;
};

TEST_F(GameTickTest, StepsRunInTheirOrderAndTheCounterAdvances) {
  // The clock counts from 0, so 100 is enough for the mouse work. At 149 only 49 ms have passed
  // and the step is left out.
  TickTestClock = 100;
  GameTick();
  // The mouse work runs only when 50 ms passed since the last time.
  EXPECT_EQ(TickSteps(), (std::vector<std::string>{"script", "mcs", "meter 0", "wind", "mouse", "draw", "effects", "sounds",
                                                   "meter 1", "meter 2", "meter 3", "sync"}));
  EXPECT_EQ(GameTickCounter(), 1);
  // The world rules read the same counter through their hook, so the two must agree.
  EXPECT_EQ(WorldRuleHooks.currentTick(), 1);
  TickSteps().clear();
  TickTestClock = 149;
  GameTick();
  EXPECT_EQ(TickSteps(), (std::vector<std::string>{"script", "mcs", "meter 0", "wind", "draw", "effects", "sounds", "meter 1",
                                                   "meter 2", "meter 3", "sync"}));
  EXPECT_EQ(GameTickCounter(), 2);
}

TEST_F(GameTickTest, ATickThatEndsTheMissionRunsNothingAfterTheTest) {
  SetGameTickCounter(41);
  // The order is queued before the tick to show on which side of the mission end test orders are
  // executed.
  SendCommandString("000000+X0000", kOrderFromGame);
  // The script stores the mission result in this tick.
  GameTickHooks.scriptTick = [] {
    TickSteps().push_back("script");
    GameSession().missionEndCode = 3;
  };
  GameTick();
  // The script and the commanders come before the test for the mission end, so they still run in
  // the last tick. Wind, drawing and sync come after it and do not.
  EXPECT_EQ(TickSteps(), (std::vector<std::string>{"script", "mcs", "meter 0"}));
  EXPECT_EQ(GameTickCounter(), 41);
  EXPECT_EQ(QueuedCommandCount(), 1);  // the orders of the tick wait
  // The tick leaves the code set, so its caller can still see how the mission ended.
  EXPECT_EQ(GameSession().missionEndCode, 3);
}

TEST_F(GameTickTest, StopActionFreezesTheCounterAndTheWorld) {
  SetGameTickCounter(9);
  TickTestStopAction = true;
  SendCommandString("000000+X0000", kOrderFromGame);
  GameTick();
  GameTick();
  // Scripts, orders and the end test go on; commanders and world steps do not.
  const std::vector<std::string> still = {"script", "meter 0", "meter 1", "meter 2", "meter 3", "sync"};
  std::vector<std::string> twice = still;
  twice.insert(twice.end(), still.begin(), still.end());
  EXPECT_EQ(TickSteps(), twice);
  EXPECT_EQ(GameTickCounter(), 9);
  // The queued order was executed although the action is stopped, unlike in a tick that ends the
  // mission.
  EXPECT_EQ(QueuedCommandCount(), 0);
  TickTestStopAction = false;
  GameTick();
  // The counter goes on from 9 to 10; the stopped ticks are not added later.
  EXPECT_EQ(GameTickCounter(), 10);
}

TEST_F(GameTickTest, TheMusicHoldReleasesTheMusicWhenItReachesZero) {
  // The hold falls by one a tick, from 2 to 1 and then to 0, and the forced update comes in the
  // tick that reaches 0, not in the one after.
  GameSession().musicHold = 2;
  GameTick();
  EXPECT_EQ(std::count(TickSteps().begin(), TickSteps().end(), "music forced"), 0);
  GameTick();
  EXPECT_EQ(std::count(TickSteps().begin(), TickSteps().end(), "music forced"), 1);
  EXPECT_EQ(GameSession().musicHold, 0);
}

TEST_F(GameTickTest, DialogueSkippedIsClearedUnlessAVideoOrADialogueRuns) {
  // Static, so that the hooks without captures can read and change them.
  static bool skipped, video;
  struct Case {
    bool video, stop, cleared;
  };
  // The flag survives while a video runs or the action is stopped, and is cleared when neither is
  // the case.
  const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    skipped = true;
    video = c.video;
    TickTestStopAction = c.stop;
    GameTickHooks.dialogueSkipped = [] { return skipped; };
    GameTickHooks.clearDialogueSkipped = [] { skipped = false; };
    GameTickHooks.inGameVideo = [] { return video; };
    GameTick();
    EXPECT_EQ(!skipped, c.cleared) << c.video << c.stop;
  }
}

// ---- the dying-units pass ---------------------------------------------------------------------

struct TDyingRecord {
  std::vector<std::vector<int32_t>> events;  // event number then its arguments
  std::vector<std::vector<int32_t>> explosions;
  std::vector<std::vector<int32_t>> crates;
  int32_t losses = 0;
};
// The record is kept in a function so that the hooks and the tests reach the same one; it is
// emptied before each test and, for vehicles, before each case.
TDyingRecord& Dying() {
  static TDyingRecord r;
  return r;
}

// Adds hooks for the effects of a death to those of the tick tests. The pass is called directly,
// so one call is one step of the dying counter.
class DyingUnitsTest : public GameTickTest {
 protected:
  void SetUp() override {
    GameTickTest::SetUp();
    Dying() = TDyingRecord{};
    auto& h = GameTickHooks;
    // The number and its arguments are copied into one row, as the pointer need not stay valid
    // after the call. The removal of unit 12 would be recorded as 2, 12.
    h.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t count) {
      std::vector<int32_t> e{event};
      e.insert(e.end(), args, args + count);
      Dying().events.push_back(e);
    };
    h.startExplosion = [](int32_t x, int32_t y, int32_t kind, int32_t size) {
      Dying().explosions.push_back({x, y, kind, size});
    };
    h.addObjectStatEvent = [](pjednotka, int32_t) { ++Dying().losses; };
  }
  // The cans lying in crates on the map, counted in the units of a crate's size.
  static int32_t CrateCans() {
    // Only crates of type 1 count, at 10 cans for each unit of animState2, so one crate of 2 and
    // two crates of 1 both give 20.
    int32_t total = 0;
    for (const TCrateNode* n = CrateList; n; n = n->next)
      if (n->unit->crateType == 1) total += n->unit->animState2 * 10;
    return total;
  }
  // Puts a unit straight at a chosen point of its death. 0 means not yet counted as dead, -1 is
  // the first tick of it, and lower values are later ticks.
  static pjednotka Dead(pjednotka u, int32_t dying) {
    u->lives = 0;
    u->dying = dying;
    return u;
  }
};

TEST_F(DyingUnitsTest, VehiclesLeaveAWreckOrExplodeAndGoTwentyTicksLater) {
  struct Case {
    int32_t control, dying;
    bool removed;
    size_t explosions, wrecks;
  };
  const Case cases[] = {
      {3, -1, true, 0, 1},    // computer-driven: a wreck at once
      {1, -1, false, 1, 0},   // any other: an explosion of kind 1, size 6
      {1, -20, false, 0, 0},  // still burning
      {1, -21, true, 0, 0},   // removed when seen with -21
      {1, 0, false, 0, 0},    // not yet dead
  };
  for (const Case& c : cases) {
    Dying() = TDyingRecord{};
    // Bodies are compared as a difference, because wrecks of earlier cases stay in the count.
    const int32_t bodies = DeadBodyCount();
    pjednotka v = Dead(Vehicle(10, 10, 1, c.control), c.dying);
    // The id is kept because v may be destroyed by the pass. From here on the unit is looked up in
    // the table, never through the old pointer.
    const int32_t id = v->id;
    TickDyingUnits();
    EXPECT_EQ(UnitTable[id] == nullptr, c.removed) << c.control << " " << c.dying;
    EXPECT_EQ(Dying().explosions.size(), c.explosions) << c.control << " " << c.dying;
    if (c.explosions) {
      EXPECT_EQ(Dying().explosions[0], (std::vector<int32_t>{10, 10, 1, 6}));
    }
    EXPECT_EQ(static_cast<size_t>(DeadBodyCount() - bodies), c.wrecks) << c.control << " " << c.dying;
    if (c.removed) {
      // Two events are raised on removal, 27 first and then 2 with the unit's id. The size is
      // asserted as both entries are indexed next.
      ASSERT_EQ(Dying().events.size(), 2u);
      EXPECT_EQ(Dying().events[0][0], 27);
      EXPECT_EQ(Dying().events[1], (std::vector<int32_t>{2, id}));
      EXPECT_EQ(Dying().losses, 1);
    }
    // Vehicles that outlast their case are removed, so that the next one finds hex 10, 10 empty.
    if (UnitTable[id]) destroy_unit(UnitTable[id], false, true);
  }
}

TEST_F(DyingUnitsTest, APersonLeavesACorpseAndRaisesItsEvents) {
  pjednotka p = Dead(Person(8, 8), -1);
  p->person.sex = 2;
  const int32_t id = p->id;
  const int32_t bodies = DeadBodyCount();
  TickDyingUnits();
  // The unit may be gone from the table or still be there marked as dead; both are accepted. The
  // short-circuit keeps the second test from reading a null entry.
  EXPECT_EQ(UnitTable[id] == nullptr || UnitTable[id]->deadUnit, true);
  EXPECT_EQ(DeadBodyCount(), bodies + 1);
  ASSERT_EQ(Dying().events.size(), 2u);
  // Event 26 comes before event 2, and its arguments include the person's id and hex 8, 8.
  EXPECT_EQ(Dying().events[0], (std::vector<int32_t>{26, id, 1, 1, 8, 8, 0, 2, 1}));
  EXPECT_EQ(Dying().events[1], (std::vector<int32_t>{2, id}));
}

TEST_F(DyingUnitsTest, CratesVanishAfterSixteenTicks) {
  // A counter of 0 means alive and stays 0. From -1 it falls by one a pass, and a crate seen with
  // -16 is removed instead of going to -17.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {-1, -2}, {-15, -16}, {-16, 1}};  // 1: removed
  for (const auto& [before, after] : cases) {
    TCrateCreate r;
    r.place = true;
    r.x = 20;
    r.y = 20;
    r.amount = 1;
    ASSERT_TRUE(CanCreateCrate(r));
    pjednotka c = CreateCrate(r);
    c->dying = before;
    TickDyingUnits();
    bool listed = false;
    // The pointer is only compared here, not followed, since the crate may have been destroyed; it
    // is used again only if the list still holds it.
    for (TCrateNode* n = CrateList; n; n = n->next) listed |= n->unit == c;
    EXPECT_EQ(listed, after != 1) << before;
    if (listed) {
      EXPECT_EQ(c->dying, after) << before;
      destroy_unit(c, true, true);
    }
  }
}

TEST_F(DyingUnitsTest, ABuildingWithEngagedUnitsGoesAtOnceDroppingHalfItsCost) {
  // At -3 a building without engaged units would still be waiting for -21. The worker set up below
  // is what makes it go at once.
  pjednotka b = Dead(Building(unitstest::kTFactory, 15, 15), -3);
  ASSERT_NE(b, nullptr);
  pjednotka worker = Person(5, 5);
  worker->action = 50;
  worker->actionTarget = b;
  const int32_t id = b->id;
  // Cans are compared as a difference too, so crates already on the map do not matter. Half of 30
  // is 15, and 5 more make 20.
  const int32_t cratesBefore = CrateCans();
  TickDyingUnits();
  EXPECT_EQ(UnitTable[id], nullptr);
  // Half of the 30 cans plus 5, as crates within 1 hex.
  EXPECT_EQ(CrateCans() - cratesBefore, 20);
  for (const TCrateNode* n = CrateList; n; n = n->next) {
    EXPECT_LE(HexDistance(n->unit->x, n->unit->y, 15, 15), 1);
  }
  // The building no longer exists, so the worker must not keep pointing at it during the passes
  // that follow.
  worker->actionTarget = nullptr;

  // Without engaged units a ruined building explodes by the class of its type, then waits for -21.
  defbuildings.effects[unitstest::kTFactory].kind = 1;
  pjednotka c = Dead(Building(unitstest::kTFactory, 15, 15), -1);
  TickDyingUnits();
  ASSERT_EQ(Dying().explosions.size(), 1u);
  // Effect class 1 gives an explosion of kind 10 here, while the vehicles above explode with kind
  // 1; the size is 6 for both.
  EXPECT_EQ(Dying().explosions[0], (std::vector<int32_t>{15, 15, 10, 6}));
  // The counter is set by hand to skip the waiting ticks. At -20 the ruin still stands, and at -21
  // the next pass removes it.
  c->dying = -20;
  ASSERT_NE(c, nullptr);
  const int32_t id2 = c->id;
  TickDyingUnits();
  EXPECT_NE(UnitTable[id2], nullptr);
  c->dying = -21;
  const int32_t cansBefore = CrateCans();
  TickDyingUnits();
  EXPECT_EQ(UnitTable[id2], nullptr);
  EXPECT_EQ(CrateCans(), cansBefore);  // a building of no base with nobody at work drops nothing
}

}  // namespace
}  // namespace zk::sessiontest
