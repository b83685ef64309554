// The unit loop, the order queue and the unit step on the flat map of the path tests.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/world/UDamage.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UWorldHooks.h"
#include "tests/behaviour/path_fixture.h"

#include <vector>

namespace zk::pathtest {
namespace {

// The game tick that the currentTick hook reports. RunUnitsTick does not advance it; Tick or the
// test itself does.
int32_t LoopTick = 0;
std::vector<int32_t> Exclaimed;

class UnitLoop : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    LoopTick = 0;
    Exclaimed.clear();
    WorldQueryHooks.currentTick = [] { return LoopTick; };
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    ClearCommandQueue();
  }
  void TearDown() override {
    ClearCommandQueue();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    PathWorld::TearDown();
  }

 public:
  using PathWorld::PlaceNew;
  using PathWorld::Person;
  using PathWorld::Vehicle;
  // Static and public, like the helpers taken over from PathWorld above, because RunWorld builds
  // its units from outside the fixture.
  static pjednotka Walker(int x, int y) {
    pjednotka p = PlaceNew(kKindPerson, x, y, 1, 1);
    p->person.class_ = 1;
    return p;
  }
  // The counter moves on after the units have run, so a whole tick sees the same number.
  static void Tick() {
    RunUnitsTick();
    ++LoopTick;
  }
};

TEST_F(UnitLoop, BudgetCarriesADebtAndCapsASurplus) {
  // Each tick adds 2000 and caps the result at 4000. A debt is paid off and not forgiven: -5000
  // becomes -3000, while 3500 would reach 5500 and is cut to 4000.
  const std::pair<int32_t, int32_t> cases[] = {{-5000, -3000}, {3500, 4000}, {0, 2000}, {2000, 4000}};
  for (auto [before, after] : cases) {
    PathSearchBudget = before;
    RunUnitsTick();
    EXPECT_EQ(PathSearchBudget, after) << before;
  }
}

TEST_F(UnitLoop, StepsUnitsInRotationFromTheStart) {
  // One step short of 4200 idle ticks, where the exclamation for situation 34 is raised. So each
  // unit records its id at the moment the loop steps it.
  for (int i = 0; i < 10; ++i) Walker(3 + 2 * i, 5)->idleTicks = 4199;
  UnitLoopHooks.playExclamation = [](pjednotka u, int32_t, int32_t situation, bool) {
    if (situation == 34) Exclaimed.push_back(u->id);
  };
  // The loop runs from 7 to the last unit and wraps round to the ones before 7.
  RoundRobinStart = 7;
  RunUnitsTick();
  EXPECT_EQ(Exclaimed, (std::vector<int32_t>{7, 8, 9, 10, 1, 2, 3, 4, 5, 6}));
  // Nobody asked for a search while the budget was negative: the start stays.
  EXPECT_EQ(RoundRobinStart, 7);
}

TEST_F(UnitLoop, StopActionStepsNothingButStillRebuildsTheSummary) {
  pjednotka p = Walker(5, 5);
  p->person.class_ = 5;
  p->idleTicks = 7;
  bool stopped = true;
  // The lambda captures nothing, so it reaches the local flag through a static pointer.
  static bool* stop = &stopped;
  UnitLoopHooks.stopAction = [] { return *stop; };
  RunUnitsTick();
  EXPECT_EQ(p->idleTicks, 7);
  EXPECT_EQ(SideTickSummary[1].specialists, 1);
  EXPECT_TRUE(SideTickSummary[1].nations[1]);
  stopped = false;
  RunUnitsTick();
  EXPECT_EQ(p->idleTicks, 8);
}

TEST_F(UnitLoop, ListsTheFirstFiftyDoubleLasersOfASide) {
  // Five rows of twelve, with ids 1 to 60 in order of placement. The list has to stop at 50
  // entries: index 49 holds id 50, and the last ten are left out.
  for (int i = 0; i < 60; ++i) {
    pjednotka v = PlaceNew(kKindVehicle, 2 + (i % 12) * 2, 2 + (i / 12) * 3, 2, 1);
    v->vehicle.weapon = 10;
  }
  RunUnitsTick();
  EXPECT_EQ(SideTickSummary[2].doubleLaserCount, 50);
  EXPECT_EQ(SideTickSummary[2].doubleLasers[49]->id, 50);
  EXPECT_TRUE(AnyDoubleLaser);
}

TEST_F(UnitLoop, OrdersComeOutInTheOrderSentWithTheirSender) {
  SendCommandString("000000>M0001 to:0005,0005 ", 2);
  SendCommandString("000000>S0001", kOrderFromGame);
  EXPECT_EQ(QueuedCommandCount(), 2);
  std::string text;
  int32_t sender = -1;
  ASSERT_TRUE(TakeDueCommand(text, 255, sender));
  EXPECT_EQ(text, "000000>M0001 to:0005,0005 ");
  EXPECT_EQ(sender, 2);
  // The length limit cuts the text to four characters, but the order is taken off the queue as a
  // whole; the rest of it does not come out in the next call.
  ASSERT_TRUE(TakeDueCommand(text, 4, sender));
  EXPECT_EQ(text, "0000");
  EXPECT_EQ(sender, kOrderFromGame);
  EXPECT_FALSE(TakeDueCommand(text, 255, sender));
}

TEST_F(UnitLoop, AnOrderStampedAheadWaitsForTheCounterAndClearingDropsIt) {
  LoopTick = 50;
  SendCommandString("000050>S0001", 1);
  SendCommandString("000050>S0002", 1);
  LoopTick = 10;  // the counter was set back
  std::string text;
  int32_t sender = 0;
  EXPECT_FALSE(TakeDueCommand(text, 255, sender));
  LoopTick = 50;
  // One call runs all orders that are due, here both of them.
  ExecuteQueuedCommands();
  EXPECT_EQ(QueuedCommandCount(), 0);
  SendCommandString("000050>S0001", 1);
  ClearCommandQueue();
  EXPECT_FALSE(TakeDueCommand(text, 255, sender));
}

std::vector<std::pair<std::string, int32_t>> Sent;

TEST_F(UnitLoop, MultiplayerOrdersGoToTheSessionWithTheirSender) {
  Sent.clear();
  WorldQueryHooks.multiplayer = [] { return true; };
  CommandQueueHooks.sendOrder = [](std::string_view t, int32_t s) { Sent.emplace_back(std::string(t), s); };
  SendCommandString("000000>S0001", 3);
  // The hooks are put back before the ASSERT below, because a failing ASSERT leaves the test at
  // once and would skip the reset.
  CommandQueueHooks = TCommandQueueHooks{};
  EXPECT_EQ(QueuedCommandCount(), 0);
  ASSERT_EQ(Sent.size(), 1u);
  EXPECT_EQ(Sent[0].second, 3);
}

// In a multiplayer game every machine runs the same scripts and commanders: their orders are
// never sent to the others (each would be applied once per player) but executed where they were
// made, in their tick and before the players' orders of that tick.
std::vector<std::string> QueueLog;

TEST_F(UnitLoop, TheGamesOwnOrdersStayOnTheMachineAndRunFirstInTheirTick) {
  Sent.clear();
  QueueLog.clear();
  WorldQueryHooks.multiplayer = [] { return true; };
  CommandQueueHooks.sendOrder = [](std::string_view t, int32_t s) { Sent.emplace_back(std::string(t), s); };
  // Stands in for the session and has no order to give. Returning false ends the polling, so
  // "players" is logged once per call of ExecuteQueuedCommands.
  CommandQueueHooks.takeOrder = [](std::string&, size_t, int32_t&) {
    QueueLog.push_back("players");
    return false;
  };
  OrderHooks.dialogueSkipped = [] { QueueLog.push_back("skip"); };
  LoopTick = 7;
  TCommandString order;
  ASSERT_TRUE(WriteDialogueSkip(LoopTick, order));
  SendCommandString(order, kOrderFromGame);
  // The same text sent as side 2 goes to the session, so only the sender decides between the two
  // ways.
  SendCommandString(order, 2);
  EXPECT_EQ(Sent.size(), 1u);  // only the player's
  EXPECT_EQ(QueuedCommandCount(), 1);
  ExecuteQueuedCommands();
  CommandQueueHooks = TCommandQueueHooks{};
  OrderHooks.dialogueSkipped = nullptr;
  WorldQueryHooks.multiplayer = nullptr;
  EXPECT_EQ(QueuedCommandCount(), 0);
  EXPECT_EQ(QueueLog, (std::vector<std::string>{"skip", "players"}));
}

TEST_F(UnitLoop, AStepOfTenChangesTheHexAtItsSixthTick) {
  pjednotka p = Walker(10, 10);
  p->action = 4;  // west
  p->actionDone = 0;
  p->actionTotal = 10;
  p->moveX = 9;
  p->moveY = 10;
  p->moveDir = 4;
  p->moveFlag = true;
  // Each call does one tick of the step. The body changes hex once more than half is done: x is
  // still 10 after tick 5 and 9 from tick 6, while the remaining ticks finish the movement.
  for (int done = 1; done <= 10; ++done) {
    StepUnit(p);
    EXPECT_EQ(p->actionDone, done);
    EXPECT_EQ(p->x, done >= 6 ? 9 : 10) << done;
  }
  EXPECT_EQ(HexAt(9, 10).unit, p);
  EXPECT_EQ(HexAt(10, 10).unit, nullptr);
  StepUnit(p);  // completed: back to idle
  EXPECT_EQ(p->action, 0);
}

// A walk of a person and of a vehicle, step by step from the hold of each next hex to its
// arrival there: wherever the walker stands at rest, its body and its sight lie on the map once.
TEST_F(UnitLoop, AWalkerLaysItsBodyAndSightOnceWhereverItStands) {
  // Net number of times sight has been laid on the map: the hook adds one for each laying and
  // takes one off for each removal.
  static int32_t Laid = 0;
  WorldRuleHooks.applyUnitSight = [](pjednotka, bool add) { Laid += add ? 1 : -1; };
  for (int32_t kind : {kKindPerson, kKindVehicle}) {
    Laid = 0;
    pjednotka u = kind == kKindPerson ? Person(10, 10) : Vehicle(10, 10);
    u->speed = 7;
    if (kind == kKindVehicle) u->vehicle.control = 3;
    // The state right after placement is the measure for the end: sight or body laid twice, or
    // left behind on the way, would make the counts differ after the walk.
    const int32_t laid = Laid, onMap = u->onMapCount;
    TTaskNode* t = AppendTask(u, 0);
    t->code = 'M';
    t->x = 15;
    t->y = 10;
    int32_t steps = 0;
    for (int i = 0; i < 600; ++i) {
      const int32_t x = u->x, y = u->y;
      Tick();
      if (u->x != x || u->y != y) ++steps;
    }
    EXPECT_GE(steps, 2) << kind;
    EXPECT_FALSE(u->moveFlag) << kind;
    EXPECT_EQ(u->onMapCount, onMap) << kind;
    EXPECT_EQ(Laid, laid) << kind;
    destroy_unit(u, false, false);
  }
  WorldRuleHooks.applyUnitSight = nullptr;
}

TEST_F(UnitLoop, ARemoteVehicleWithoutControllerForgetsItsOrdersAfter141Ticks) {
  for (TTaskCode head : {'M', 'D'}) {
    pjednotka v = PlaceNew(kKindVehicle, 12, 12, 1, 1);
    v->vehicle.control = 2;
    v->vehicle.chassisClass = 1;
    AppendTask(v, 0)->code = head;
    int ticks = 0;
    // The bound of 200 ends the test with a failure, not an endless loop, if the queue is never
    // emptied.
    while (v->tasks && ticks < 200) {
      StepUnit(v);
      ++ticks;
    }
    // The unlink task is not forgotten: an uncontrolled vehicle still carries it out, at once.
    EXPECT_EQ(ticks, head == 'M' ? 141 : 1);
    ClearTaskQueue(v);
    destroy_unit(v, false, true);
  }
}

TEST_F(UnitLoop, ACargoBayTakesOneOilWhenTheTankIsBelowAFifth) {
  pjednotka v = PlaceNew(kKindVehicle, 12, 12, 1, 1);
  v->vehicle.engine = 1;
  v->vehicle.weapon = 12;
  v->vehicle.fuelMax = 100000;
  // A fifth of 100000 is 20000, so 19000 is low enough to burn one oil. That adds 3334 and brings
  // the tank to 22334, above the limit, which is why the second step takes nothing.
  v->vehicle.fuel = 19000;
  v->vehicle.cargo[0] = 2;
  v->vehicle.cargo[2] = 2;
  StepUnit(v);
  EXPECT_EQ(v->vehicle.fuel, 22334);
  EXPECT_EQ(v->vehicle.cargo[2], 1);
  StepUnit(v);
  EXPECT_EQ(v->vehicle.fuel, 22334);
  EXPECT_EQ(v->vehicle.cargo[2], 1);
}

TEST_F(UnitLoop, AnIdlePersonGetsTheFirstTimeExclamationOnce) {
  pjednotka p = Walker(5, 5);
  ASSERT_EQ(p->id, 1);
  std::vector<std::pair<int32_t, bool>> heard;
  static auto* sink = &heard;
  UnitLoopHooks.playExclamation = [](pjednotka u, int32_t, int32_t, bool first) { sink->emplace_back(u->idleTicks, first); };
  // The second step reaches 4200 and gives the first exclamation, still without the first-time
  // flag. 400 steps lead well past 4300, where the flag must be set, and leave room for a wrong
  // repetition to show.
  p->idleTicks = 4198;
  for (int i = 0; i < 400; ++i) StepUnit(p);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front().first, 4200);
  int firsts = 0;
  for (auto [ticks, first] : heard)
    if (first) {
      ++firsts;
      EXPECT_EQ(ticks, 4300);
    }
  EXPECT_EQ(firsts, 1);
}

// A digest of what the loop changes in the unit records.
uint64_t UnitDigest() {
  // Every value is mixed in by xor and then multiplied, so the digest depends on the order of the
  // values as well as on the values themselves. Unit ids start at 1, and empty table slots are
  // skipped.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  for (int id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u) continue;
    for (int64_t v : {int64_t{u->x}, int64_t{u->y}, int64_t{u->dir}, int64_t{u->action}, int64_t{u->actionDone},
                      int64_t{u->idleTicks}, int64_t{u->lives}, int64_t{u->state}, int64_t{u->animState4}})
      mix(v);
    if (u->kind == kKindVehicle) mix(u->vehicle.fuel);
  }
  return h;
}

uint64_t RunWorld() {
  // The persons' actions last from 5 to 16 ticks, so they end at different times. The vehicles
  // below alternate control and engine and start with 2000 to 2500 fuel, so the 2000 ticks run
  // through differing cases.
  for (int i = 0; i < 12; ++i) {
    pjednotka p = UnitLoop::Walker(2 + 2 * i, 4);
    p->action = 9;
    p->actionTotal = 5 + i;
  }
  for (int i = 0; i < 6; ++i) {
    pjednotka v = UnitLoop::PlaceNew(kKindVehicle, 3 + 3 * i, 20, 2, 1);
    v->vehicle.control = i % 2 ? 2 : 1;
    v->vehicle.engine = static_cast<uint8_t>(1 + i % 2);
    v->vehicle.fuelMax = 5000;
    v->vehicle.fuel = 2000 + 100 * i;
    v->action = 10;
    v->actionTotal = 30;
  }
  for (int t = 0; t < 2000; ++t) UnitLoop::Tick();
  return UnitDigest();
}

TEST_F(UnitLoop, TheHitStampThatShowsAnEnemysMarksGoesOutAfterTwoSeconds) {
  static uint32_t clock;
  DamageHooks.wallClockMs = [] { return clock; };
  pjednotka p = Walker(5, 5);
  // At 10000 the stamp is exactly 2000 ms old and is kept; at 10001 it is older than that and is
  // set to 0.
  p->uiTimes[kHitMarksStamp] = 8000;
  clock = 10000;
  StepUnit(p);
  EXPECT_EQ(p->uiTimes[kHitMarksStamp], 8000u);
  clock = 10001;
  StepUnit(p);
  EXPECT_EQ(p->uiTimes[kHitMarksStamp], 0u);
  DamageHooks.wallClockMs = nullptr;
}

TEST_F(UnitLoop, TwoRunsOfTheSameWorldEndEqual) {
  const uint64_t first = RunWorld();
  // Resetting by hand gives a second world within one test. State that outlives the reset, or a
  // result that depends on anything but the starting world, would make the digests differ.
  TearDown();
  SetUp();
  EXPECT_EQ(RunWorld(), first);
}

}  // namespace
}  // namespace zk::pathtest
