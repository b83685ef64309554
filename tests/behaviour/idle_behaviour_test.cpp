// The idle step of units without orders: homesickness, stepping aside, class reactions and the
// idle life of animals.
#include "engine/behaviour/UIdleBehaviour.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/world/UCreation.h"
#include "engine/world/UWorldHooks.h"
#include "tests/behaviour/path_fixture.h"

namespace zk::pathtest {
namespace {

int32_t IdleTestTick = 1;

class Idle : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    IdleTestTick = 1;
    WorldQueryHooks.currentTick = [] { return IdleTestTick; };
    WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : 2; };
    for (int c = 1; c <= 4; ++c) defhuman.classes[c].classType = static_cast<uint8_t>(c);
    defmicrologic.homesicknessDistance = 3;
    defmicrologic.homesicknessDelay = 5;
  }

  // A held person standing at (x, y) whose hold position is (hx, hy).
  static pjednotka Held(int x, int y, int hx, int hy, int cls = 1) {
    pjednotka p = Person(x, y, cls);
    p->unitMode = true;
    p->modeX = hx;
    p->modeY = hy;
    p->actionDone = 1;
    return p;
  }
  static pjednotka PutCrate(int x, int y, int material) {
    TCrateCreate rec;
    rec.place = true;
    rec.x = x;
    rec.y = y;
    rec.amount = 1;
    rec.crateType = static_cast<uint8_t>(material);
    return CreateCrate(rec);
  }
  static pjednotka Building(int x, int y, int lives) {
    pjednotka b = PlaceNew(kKindBuilding, x, y, 1, 1);
    b->lives = lives;
    PlaceUnitFootprint(b, false);
    return b;
  }
  // The idle steps until the unit has a task (at most limit).
  static int StepsUntilTask(pjednotka u, int limit) {
    for (int i = 1; i <= limit; ++i) {
      IdleUnitTick(u);
      if (u->tasks) return i;
    }
    return 0;
  }
};

TEST_F(Idle, AHeldPersonFarFromItsHoldWalksBackAfterTheDelay) {
  pjednotka p = Held(15, 5, 5, 5);
  EXPECT_EQ(StepsUntilTask(p, 20), 6);  // DELAY + 1
  ASSERT_TRUE(HeadTaskIs(p, 'a'));
  EXPECT_EQ(p->tasks->x, 5);
  EXPECT_EQ(p->tasks->y, 5);
  EXPECT_FALSE(p->planActive);  // a task of its own
  EXPECT_EQ(p->taskB1, 0);
  // Near enough it stays.
  pjednotka near = Held(8, 5, 5, 5);
  EXPECT_EQ(StepsUntilTask(near, 20), 0);
}

TEST_F(Idle, AHoldHexTakenByAnotherHeldUnitKeepsItWaiting) {
  pjednotka p = Held(15, 5, 5, 5);
  Held(5, 5, 6, 5);  // holds a place within 2 hexes of p's hold
  EXPECT_EQ(StepsUntilTask(p, 40), 0);
}

TEST_F(Idle, AHoldThatNamesAUnitLeadsIntoIt) {
  const std::pair<uint8_t, uint8_t> cases[] = {{kKindVehicle, 'E'}, {kKindBuilding, 'e'}};
  for (auto [kind, code] : cases) {
    pjednotka home = kind == kKindVehicle ? Vehicle(20, 20) : Building(20, 12, 1000);
    pjednotka p = Held(10, 12, -1, home->id);
    EXPECT_EQ(StepsUntilTask(p, 20), 6) << int(kind);
    ASSERT_TRUE(HeadTaskIs(p, code));
    EXPECT_EQ(p->tasks->target, home);
  }
}

TEST_F(Idle, OrdersOrARunningActionResetTheCounter) {
  pjednotka p = Held(15, 5, 5, 5);
  for (int i = 0; i < 4; ++i) Homesickness(p);
  EXPECT_EQ(p->taskB1, 4);
  TTaskNode* order = AppendTask(p, 1);  // an order of the player
  order->code = '4';
  p->planActive = true;
  Homesickness(p);
  EXPECT_EQ(p->taskB1, 0);
  ClearTaskQueue(p);
  p->action = 9;
  Homesickness(p);
  EXPECT_EQ(p->taskB1, 0);
}

TEST_F(Idle, AUnitHoldingALinkStepsAsideUntilItsRequesterIsGone) {
  pjednotka walker = Person(3, 3);
  pjednotka p = Person(10, 10);
  p->unitMode = false;
  TUnitLink* link = AddUnitLinkRecord(walker);
  link->references = 1;
  p->serveFor = link;
  IdleUnitTick(p);
  ASSERT_TRUE(HeadTaskIs(p, '>'));
  EXPECT_EQ(TaskCount(p), 1);
  IdleUnitTick(p);
  EXPECT_EQ(TaskCount(p), 1);  // no second push while it makes way
  DetachUnitLinks(walker);
  IdleUnitTick(p);
  EXPECT_EQ(p->tasks, nullptr);
  EXPECT_EQ(HeldLink(p), nullptr);
}

TEST_F(Idle, AHeldUnitWithoutTasksLooksForAJobEveryTwentyTicks) {
  pjednotka p = Held(10, 10, 10, 10);
  p->actionDone = 40;
  IdleUnitTick(p);
  EXPECT_TRUE(HeadTaskIs(p, '~'));
  pjednotka q = Held(12, 12, 12, 12);
  q->actionDone = 41;
  IdleUnitTick(q);
  EXPECT_EQ(q->tasks, nullptr);
  // A wild creature looks for nothing.
  pjednotka tiger = Held(20, 20, 20, 20, 14);
  tiger->side = 0;
  tiger->actionDone = 40;
  IdleBehaviour(tiger);
  EXPECT_EQ(tiger->tasks, nullptr);
}

TEST_F(Idle, AnEngineerRepairsBeforeItCollects) {
  pjednotka e = Person(10, 10, 2);
  e->unitMode = false;
  pjednotka crate = PutCrate(10, 9, 1);
  pjednotka b = Building(11, 10, 600);
  IdleReaction(e);
  EXPECT_EQ(e->action, kActionRepairBuilding);
  EXPECT_EQ(e->actionTarget, b);
  // Without the damaged building it collects the crate, unless it dropped that crate itself.
  b->lives = 1000;
  e->action = 0;
  IdleReaction(e);
  ASSERT_TRUE(HeadTaskIs(e, 'C'));
  EXPECT_EQ(e->tasks->target, crate);
  ClearTaskQueue(e);
  crate->action = e->id;
  IdleReaction(e);
  EXPECT_EQ(e->tasks, nullptr);
}

TEST_F(Idle, AFrightenedBaggieFleesAndPassesHalfItsFear) {
  const std::pair<int, int> cases[] = {{100, 500}, {600, 600}};
  for (auto [before, after] : cases) {
    ResetWorldModel();
    BuildFlatMap(30, 30);
    pjednotka a = Person(10, 10, 13);
    a->person.fearLevel = 1000;
    pjednotka b = Person(7, 10, 13);
    b->person.fearLevel = before;
    // Enemies on the right outweigh the random start weights of the directions.
    for (auto [x, y] : Cells{{12, 10}, {12, 9}, {12, 11}, {13, 11}, {12, 12}, {13, 12}}) Person(x, y, 1, 2);
    IdleBehaviour(a);
    EXPECT_EQ(b->person.fearLevel, after) << before;
    ASSERT_GE(a->action, 1);
    ASSERT_LE(a->action, 6);
    const int d = a->stepDir;
    EXPECT_TRUE(d == 3 || d == 4 || d == 5) << d;  // away from the enemy
  }
}

TEST_F(Idle, AFishOnDryLandFades) {
  pjednotka fish = Person(10, 10, 20);
  fish->lives = 800;
  FishIdle(fish);
  EXPECT_EQ(fish->lives, 250);
  EXPECT_EQ(fish->pool, -1000);
  EXPECT_EQ(fish->state, 4);
  // In water it keeps its lives.
  for (int d = 0; d <= 6; ++d) HexAt(20 + HexDX[d], 20 + HexDY[d]).ground = 5;
  pjednotka swimmer = Person(20, 20, 20);
  swimmer->lives = 800;
  FishIdle(swimmer);
  EXPECT_EQ(swimmer->lives, 800);
}

TEST_F(Idle, AnimalsWithAChanceActOnlyWhenItComes) {
  pjednotka tiger = Person(10, 10, 14);
  tiger->side = 0;
  EXPECT_FALSE(TigerIdle(tiger, 0, false));
  pjednotka tamer = Person(3, 3, 4);
  tiger->person.tamer = tamer;
  EXPECT_FALSE(TigerIdle(tiger, 100, true));  // a tamed tiger follows its master instead
  tiger->person.tamer = nullptr;
  tiger->modeX = 1;
  EXPECT_TRUE(TigerIdle(tiger, 100, true));
  EXPECT_EQ(tiger->modeX, 10);  // its hex becomes its hold
  EXPECT_EQ(tiger->state, 4);
  EXPECT_GE(tiger->action, 1);  // a forced tiger steps
  EXPECT_LE(tiger->action, 6);
  pjednotka beast = Person(20, 20, 21);
  beast->side = 0;
  beast->hitBy = 7;
  EXPECT_FALSE(Class21Idle(beast, -40, false));  // the attack adds 40 to a chance of -40
  EXPECT_EQ(beast->hitBy, 7);
  EXPECT_TRUE(Class21Idle(beast, 100, true));
  EXPECT_EQ(beast->hitBy, -1);
  EXPECT_EQ(beast->state, 4);
}

TEST_F(Idle, WanderingWeighsTheNeighboursByTheirDistanceFromTheHold) {
  pjednotka far = Held(25, 25, 3, 3);
  WanderNearHold(far);
  EXPECT_EQ(far->action, 0);  // every neighbour is 8 or more from the hold
  pjednotka p = Held(10, 10, 10, 10);
  p->action = 0;
  WanderNearHold(p);
  EXPECT_GE(p->action, 1);
  EXPECT_LE(p->action, 6);
}

}  // namespace
}  // namespace zk::pathtest

namespace zk::pathtest {
namespace {

// The idle step and the lapser field as the unit loop plays them.
class IdleLoop : public Idle {
 protected:
  void SetUp() override {
    Idle::SetUp();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    WorldRuleHooks.isTimeLapser = IsTimeLapser;
    InstallLapserLaserHooks();
  }
  void TearDown() override {
    ResetWorldRuleHooks();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    Idle::TearDown();
  }
  static void Tick() {
    ++IdleTestTick;
    RunUnitsTick();
  }
};

TEST_F(IdleLoop, AStrayedPersonWalksHome) {
  pjednotka p = Held(15, 5, 5, 5);
  p->actionDone = 1;
  p->speed = 100;
  int ticks = 0;
  while (ticks < 400 && HexDistance(p->x, p->y, 5, 5) > 0) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(HexDistance(p->x, p->y, 5, 5), 0);
  EXPECT_GT(ticks, 6);  // not before the delay
}

TEST_F(IdleLoop, ALapserOnTheMapSlowsThePeopleAroundIt) {
  defvehicles.weapons[49].hasAttack = true;
  defvehicles.weapons[49].attack.range = 3;
  defupgrades[38].levels[0] = 100;
  pjednotka lapser = Vehicle(15, 15);
  RemoveUnitFootprint(lapser, false);
  lapser->vehicle.control = 3;
  lapser->vehicle.weapon = 49;
  PlaceUnitFootprint(lapser, false);
  EXPECT_EQ(lapser->lapserX, 15);
  pjednotka p = Person(15, 13);
  p->unitMode = false;
  int acted = 0, lapserActed = 0;
  for (int i = 0; i < 10; ++i) {
    Tick();
    acted += !p->heldThisTick;
    lapserActed += !lapser->heldThisTick;
  }
  EXPECT_EQ(acted, 3);
  EXPECT_EQ(lapserActed, 10);  // its own hex lies inside ring 2
}

}  // namespace
}  // namespace zk::pathtest
