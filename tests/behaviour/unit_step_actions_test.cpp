// The actions of the unit step that end in something of their own: taming, charges, staying
// invisible, the rest of ridden animals, contamination, refits, pushing, dismantling and the
// behemoth's site, the turret turns and the smoke, all through StepUnit on the flat test map.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/UBases.h"
#include "engine/world/UUnitStats.h"
#include "tests/behaviour/path_fixture.h"

#include <vector>

namespace zk {
// The special-hex table's charge writer (its header's table count meets the world queries here).
int32_t AddMine(int32_t x, int32_t y, int32_t side, uint8_t state);
}  // namespace zk

namespace zk::pathtest {
namespace {

// The clock and the event list live at namespace scope because the hooks below are lambdas without
// captures and could not reach members of the fixture.
int32_t ActionsTick = 0;
// One entry per raised event: its number first, then its arguments.
std::vector<std::vector<int32_t>> ActionsEvents;

// Sets up the flat map with a clock, attitudes and an event recorder of its own. The usual path of
// a test is to place units, put an action close to its end with SetUnitAction or Ending, call
// StepUnit and look at the action, tasks and events that follow.
class StepActions : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    FillTaskRuleRows();
    ActionsTick = 1;
    ActionsEvents.clear();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    WorldQueryHooks.currentTick = [] { return ActionsTick; };
    // A side's attitude to itself is 1, anything involving side 0 is 0, and two different other
    // sides give 2. Sides 1 and 2 are therefore enemies, while wild animals on side 0 are neutral.
    WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : (a == 0 || b == 0) ? 0 : 2; };
    OrderHooks.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t argc) {
      std::vector<int32_t> e{event};
      e.insert(e.end(), args, args + argc);
      ActionsEvents.push_back(e);
    };
  }
  void TearDown() override {
    // The hooks are put back before the base world is taken down, so the recorder does not stay
    // installed for other tests.
    OrderHooks = TOrderHooks{};
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    PathWorld::TearDown();
  }
  // A new world for the next case of a table.
  void Fresh() {
    // The clock returns to 1 and the events are emptied as well. Callers place their units anew
    // afterwards.
    TearDown();
    SetUp();
  }
  // The action has just reached its end: the next step finishes it.
  static void Ending(pjednotka u, int32_t action, int32_t total) { SetUnitAction(u, action, total, total); }
  static pjednotka Mount(int x, int y, int side) {
    pjednotka m = PlaceNew(kKindVehicle, x, y, side, 3);
    m->vehicle.chassis = 31;
    m->vehicle.chassisClass = 3;
    m->vehicle.control = 4;
    // The footprint is laid last, once the chassis fields that make the vehicle a ridden animal
    // are set.
    PlaceUnitFootprint(m, false);
    return m;
  }
  // The passenger leaves its hex first, then both ends of the link are written: container on the
  // person and driver on the vehicle. Setting just one would leave the two units disagreeing.
  static void Seat(pjednotka p, pjednotka v) {
    RemoveUnitFootprint(p, false);
    p->person.container = v;
    v->vehicle.driver = p;
  }
};

TEST_F(StepActions, TamingEndsWithTheRideTheFollowerOrTheNextAnimal) {
  enum Kind { OwnMount, OwnTiger, WildFacing, WildAside, Nothing };
  // A mount of the same side leads to boarding, a wild animal ahead to another round, a wild one
  // to the side to a turn first, and a tamed tiger or no animal ends the order.
  for (Kind kind : {OwnMount, OwnTiger, WildFacing, WildAside, Nothing}) {
    SCOPED_TRACE(kind);
    Fresh();
    pjednotka tamer = Person(10, 10, 11);
    tamer->sight = 9;
    tamer->dir = 1;  // east
    pjednotka animal = nullptr;
    if (kind == OwnMount) animal = Mount(13, 10, 1);
    if (kind == OwnTiger || kind == WildFacing) animal = Person(12, 10, 14, kind == OwnTiger ? 1 : 0);
    if (kind == WildAside) animal = Person(10, 12, 14, 0);  // straight below: a turn clockwise first
    if (kind == OwnTiger) animal->person.tamer = tamer;
    Order(tamer, 'T', 10, 10, animal);
    // The animal is given twice, as the target of the order and as that of the running action.
    tamer->actionTarget = animal;
    Ending(tamer, 35, 40);
    StepUnit(tamer);
    switch (kind) {
      case OwnMount:
        ASSERT_NE(tamer->tasks, nullptr);
        // The taming order has been replaced at the head by an 'E' task aimed at the mount.
        EXPECT_EQ(tamer->tasks->code, 'E');
        EXPECT_EQ(tamer->tasks->target, animal);
        break;
      case WildFacing:
        EXPECT_EQ(tamer->action, 35);
        EXPECT_EQ(tamer->actionTotal, 40);
        EXPECT_EQ(tamer->actionDone, 2);  // started at 1, one tick on
        EXPECT_EQ(tamer->actionTarget, animal);
        EXPECT_TRUE(HeadTaskIs(tamer, 'T'));
        break;
      case WildAside:
        // The tamer looks in direction 1 and the animal lies in direction 2, so a five-tick turn
        // comes before the next attempt, with the order kept.
        EXPECT_EQ(tamer->action, 8);
        EXPECT_EQ(tamer->actionTotal, 5);
        EXPECT_EQ(tamer->stepDir, 2);
        EXPECT_TRUE(HeadTaskIs(tamer, 'T'));
        break;
      case OwnTiger:
      case Nothing:
        EXPECT_FALSE(HeadTaskIs(tamer, 'T'));
        EXPECT_NE(tamer->action, 35);
        break;
    }
  }
}

TEST_F(StepActions, ASoldierPlantsARemoteChargeOnceAndAFusedOneThatSendsFriendsAside) {
  pjednotka soldier = Person(10, 10, 1);
  TTaskNode* t = Order(soldier, 'p', 10, 10);
  // For this order param1 selects the charge: 1 is the remote kind and 0 the fused one.
  t->param1 = 1;
  Ending(soldier, 41, 60);
  StepUnit(soldier);
  EXPECT_EQ(soldier->person.charge, 1);
  EXPECT_FALSE(HeadTaskIs(soldier, 'p'));

  // A second remote charge is not laid while the first waits.
  MoveTo(soldier, 14, 10);
  Order(soldier, 'p', 14, 10)->param1 = 1;
  Ending(soldier, 41, 60);
  StepUnit(soldier);
  EXPECT_EQ(soldier->person.charge, 1);
  // The probe is not a mere question: AddMine returns 1 because it has just laid a charge here.
  // That charge counts in the number expected further down.
  EXPECT_EQ(AddMine(14, 10, 1, 156), 1) << "no charge lay on the hex";

  // A fused charge is laid in front of the remote one, whose number moves back by one.
  pjednotka friendNear = Person(18, 10, 2);
  // This friend stands two hexes from the coming charge and the other one six. The unit of side 2
  // is only one hex away but gets no order, as it is not a friend.
  friendNear->unitMode = true;
  pjednotka friendFar = Person(26, 10, 2);
  friendFar->unitMode = true;
  pjednotka enemy = Person(19, 10, 1, 2);
  enemy->unitMode = true;
  MoveTo(soldier, 20, 10);
  Order(soldier, 'p', 20, 10)->param1 = 0;
  Ending(soldier, 41, 60);
  StepUnit(soldier);
  // The remote charge began as number 1; the probe at (14, 10) moved it to 2 and the fused charge
  // at (20, 10) to 3.
  EXPECT_EQ(soldier->person.charge, 3) << "two charges were laid in front of it";
  EXPECT_EQ(AddMine(20, 10, 1, 156), 0) << "a charge lies on the hex";
  ASSERT_TRUE(HeadTaskIs(friendNear, '+'));
  EXPECT_EQ(friendNear->tasks->x, 20);
  EXPECT_EQ(friendNear->tasks->y, 10);
  EXPECT_EQ(friendNear->tasks->param1, 4);
  EXPECT_EQ(friendFar->tasks, nullptr);
  EXPECT_EQ(enemy->tasks, nullptr);
}

TEST_F(StepActions, AnInvisibleUnitStaysSoWhileAloneIdleAndAble) {
  enum Case { Alone, EnemyBeside, WildBeside, HasTask, Wounded };
  for (Case c : {Alone, EnemyBeside, WildBeside, HasTask, Wounded}) {
    SCOPED_TRACE(c);
    Fresh();
    pjednotka u = Person(10, 10, 1);
    u->actionX = 1;  // invisible by its own order
    if (c == EnemyBeside) Person(11, 10, 1, 2);
    // The wild animal is as close as the enemy in the case before, but side 0 is neutral and does
    // not reveal the unit.
    if (c == WildBeside) Person(11, 10, 14, 0)->nation = 0;
    if (c == HasTask) Order(u, 'H', 10, 10);
    if (c == Wounded) u->lives = 200;
    Ending(u, 43, 10);
    StepUnit(u);
    const bool stays = c == Alone || c == WildBeside;
    EXPECT_EQ(u->action == 43, stays);
    EXPECT_EQ(u->actionX, stays ? 1 : 0);
    // Event 25 with the unit's identifier is expected when invisibility ends; while it lasts, the
    // list must stay empty.
    const std::vector<std::vector<int32_t>> visibleAgain{{25, u->id}};
    EXPECT_EQ(ActionsEvents, stays ? std::vector<std::vector<int32_t>>{} : visibleAgain);
  }
}

TEST_F(StepActions, ARiddenAnimalLiesDownRestsAndGetsUpForARiderOrOrders) {
  struct Case {
    int32_t anim;
    bool rider, task, getOff;
    int32_t nextAnim;  // 0: back to idle
  };
  // Animation 11 is lying down, 12 resting and 13 getting up. A rider, a task or an order to get
  // off each turns 12 into 13, and after 13 the animal is idle again.
  const Case cases[] = {
      {11, false, false, false, 12}, {12, true, false, false, 13}, {12, false, true, false, 13},
      {12, true, false, true, 13},   {13, false, false, false, 0},
  };
  for (const Case& c : cases) {
    // The trace packs the case into one number: animation 12 with a rider and an order to get off
    // gives 1200 + 10 + 1000 = 2210.
    SCOPED_TRACE(c.anim * 100 + c.rider * 10 + c.task + c.getOff * 1000);
    Fresh();
    pjednotka m = Mount(10, 10, 1);
    pjednotka rider = Person(20, 20, 11);
    if (c.rider) Seat(rider, m);
    if (c.task) Order(m, 'M', 20, 10);
    if (c.getOff) Order(m, 'U', 10, 10);
    m->animState1 = c.anim;
    Ending(m, 11, 20);
    StepUnit(m);
    if (c.nextAnim == 0) {
      EXPECT_FALSE(m->action == 11 && m->animState1 == 13);
      continue;
    }
    EXPECT_EQ(m->action, 11);
    EXPECT_EQ(m->animState1, c.nextAnim);
    EXPECT_EQ(m->actionTotal, 20);
    EXPECT_EQ(m->actionDone, c.anim == 11 ? 1 : 2);  // lying down starts at 0, the others at 1
    // Getting off happens in the same step as the start of getting up: both ends of the link are
    // cleared and the rider stands on a map hex again.
    if (c.getOff) {
      EXPECT_EQ(m->vehicle.driver, nullptr);
      EXPECT_EQ(rider->person.container, nullptr);
      EXPECT_EQ(HexAt(rider->x, rider->y).unit, rider);
    }
  }
  // Alone and idle it rests on, and gets up now and then by chance.
  pjednotka m = Mount(10, 10, 1);
  m->animState1 = 12;
  int rests = 0;
  // Getting up is left to chance, so the loop repeats the end of the rest until it happens. The
  // cap of 2000 keeps a mount that never rises from hanging the test.
  for (; rests < 2000 && m->animState1 == 12; ++rests) {
    Ending(m, 11, 20);
    StepUnit(m);
  }
  EXPECT_GT(rests, 1);
  EXPECT_LT(rests, 2000);
  EXPECT_EQ(m->animState1, 13);
}

TEST_F(StepActions, AContaminatingScientistWorksUpToTheDelayThenLosesLife) {
  // With rounds of 20 ticks, a delay of 60 is reached at the third end, 60 / 20 = 3.
  defgameconstants.contaminatedelay = 60;
  pjednotka s = Person(10, 10, 4);
  s->nation = 2;
  Order(s, 'G', 11, 10);
  s->noStop = 0;
  Ending(s, 47, 20);
  int ends = 0;
  while (HeadTaskIs(s, 'G') && ends < 10) {
    // Each pass jumps straight to the end of a round instead of stepping through its ticks; the
    // limit of ten stops the loop if the order never finishes.
    s->actionDone = s->actionTotal;
    StepUnit(s);
    ++ends;
  }
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(ActionsEvents, (std::vector<std::vector<int32_t>>{{11, s->id, 11, 10}}));
  EXPECT_EQ(s->dropDX, 127);
  // The lives are read after the work is done, so the one life lost belongs to the single step
  // that follows.
  const int32_t lives = s->lives;
  StepUnit(s);
  EXPECT_EQ(s->lives, lives - 1);
}

std::vector<std::pair<int32_t, int32_t>> SmokeCalls;  // (level, -1 for a drift)

TEST_F(StepActions, ADamagedVehicleSetsItsSmokeByWhatIsLeftOfItsLives) {
  struct Case {
    int32_t lives;
    uint8_t chassisClass;
    std::vector<std::pair<int32_t, int32_t>> calls;
  };
  // Below 500, 300 and 250 lives the expected levels are 4, 2 and 1, and full lives give 0. At 150
  // no level is set and the puffs merely drift, while chassis class 3 makes no smoke calls.
  const Case cases[] = {
      {1000, 1, {{0, 0}, {-1, -1}}}, {499, 1, {{4, 0}, {-1, -1}}}, {299, 1, {{2, 0}, {-1, -1}}},
      {249, 1, {{1, 0}, {-1, -1}}},  {150, 1, {{-1, -1}}},         {499, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lives);
    Fresh();
    UnitLoopHooks.updateSmokeEmission = [](pjednotka, int32_t level) { SmokeCalls.push_back({level, 0}); };
    UnitLoopHooks.driftSmokePuffs = [](pjednotka) { SmokeCalls.push_back({-1, -1}); };
    pjednotka v = Vehicle(15, 15);
    v->vehicle.chassisClass = c.chassisClass;
    v->lives = c.lives;
    // SetUp does not empty this list, so it is cleared by hand just before the step, which also
    // drops anything recorded while the vehicle was placed.
    SmokeCalls.clear();
    StepUnit(v);
    EXPECT_EQ(SmokeCalls, c.calls);
  }
}

TEST_F(StepActions, TurretsTurnBySixthsOfStepsAndTurns) {
  struct Case {
    int32_t action;
    uint8_t turretKind, chassisClass;
    bool rider;
    int32_t total;
    int32_t turret, riderTurret;  // after the whole action, from 0
  };
  // The turn is spread over the length of the action, so 12 ticks and 36 ticks can both end at 6.
  // For the ridden animal it is the rider's turret direction that changes, not the mount's.
  const Case cases[] = {
      {1, 3, 1, false, 12, 30, 0}, {3, 4, 1, false, 12, 6, 0}, {2, 7, 1, false, 12, 0, 0},
      {4, 1, 1, false, 12, 0, 0},  {8, 0, 2, false, 36, 6, 0}, {7, 0, 3, true, 12, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action * 10 + c.chassisClass);
    Fresh();
    pjednotka v = c.rider ? Mount(15, 15, 1) : Vehicle(15, 15);
    v->vehicle.turretKind = c.turretKind;
    v->vehicle.chassisClass = c.chassisClass;
    pjednotka rider = nullptr;
    if (c.rider) {
      rider = Person(20, 20, 11);
      Seat(rider, v);
    }
    // Action 7 turns the opposite way from action 8, so from direction 0 it heads for 5 rather
    // than 1.
    v->stepDir = static_cast<uint8_t>(c.action == 7 ? 5 : 1);
    SetUnitAction(v, c.action, 0, c.total);
    // The action is stepped exactly to its total and not finished: one more step would end it and
    // start something else.
    for (int i = 0; i < c.total; ++i) StepUnit(v);
    EXPECT_EQ(v->actionDone, c.total);
    EXPECT_EQ(v->turretDir, c.turret);
    if (rider) { EXPECT_EQ(rider->turretDir, c.riderTurret); }
  }
}

TEST_F(StepActions, ATurnWhileAttackingEndsInTheAttack) {
  pjednotka soldier = Person(10, 10, 1);
  pjednotka enemy = Person(12, 10, 1, 2);
  soldier->dir = 1;
  soldier->actionTarget = enemy;
  // Action 34 is the turn and 32 the attack itself; the target has to survive the change from one
  // to the other.
  Ending(soldier, 34, 4);
  StepUnit(soldier);
  EXPECT_EQ(soldier->action, 32);
  EXPECT_EQ(soldier->actionTarget, enemy);
}

TEST_F(StepActions, ARefittedVehicleFollowsItsFactoryUntilItLetsGo) {
  pjednotka f = PlaceNew(kKindBuilding, 5, 5, 1, 1);
  f->building.btype = 4;  // a factory
  pjednotka v = Vehicle(15, 15);
  v->actionTarget = f;
  SetUnitAction(v, 37, 1, 35);
  f->actionTarget = v;
  // The two units point at each other, and the vehicle then takes over the factory's progress: its
  // own 1 of 35 becomes 70 of 200.
  SetUnitAction(f, 23, 70, 200);
  StepUnit(v);
  EXPECT_EQ(v->action, 37);
  EXPECT_EQ(v->actionDone, 70);
  EXPECT_EQ(v->actionTotal, 200);
  // Waiting in the factory's queue it stays; cancelled, it takes its order back.
  SetUnitAction(f, 0, 0, 0);
  TTaskNode* j = AppendTask(f, 0);
  j->code = 'j';
  j->target = v;
  StepUnit(v);
  EXPECT_EQ(v->action, 37);
  // Cancelling has to clear both sides: the vehicle leaves its waiting action and the 'j' task
  // naming it disappears from the factory.
  Order(v, 'x', 0, 0);
  StepUnit(v);
  EXPECT_NE(v->action, 37);
  EXPECT_FALSE(HasTaskWithTarget(f, v, 'j'));
  // Without a task for it at an idle factory the wait ends by itself.
  SetUnitAction(v, 37, 1, 35);
  StepUnit(v);
  EXPECT_NE(v->action, 37);
}

TEST_F(StepActions, APushGoesOnWhileTheVehicleIsOutOfFuel) {
  pjednotka v = Vehicle(15, 15);
  v->vehicle.outOfFuel = true;
  pjednotka p = Person(15, 18, 2);
  Order(p, ',', 15, 15, v);
  p->actionTarget = v;
  // The pusher's own step leaves the count at 1, so stepping it alone shows whether the push
  // continues, not how far it has got.
  SetUnitAction(p, 38, 1, 100);
  StepUnit(p);
  EXPECT_EQ(p->action, 38);
  EXPECT_EQ(p->actionDone, 1) << "the vehicle's steps move the push on";
  v->vehicle.outOfFuel = false;
  StepUnit(p);
  EXPECT_EQ(p->action, 0);
  EXPECT_EQ(p->actionDone, 1);
  EXPECT_EQ(p->actionTarget, nullptr);
}

TEST_F(StepActions, APusherLeftAsideStopsAndASprintingTigerSlowsDown) {
  for (int aside : {0, 1}) {
    SCOPED_TRACE(aside);
    Fresh();
    pjednotka v = Vehicle(15, 15);  // facing up: straight behind is two hexes down
    v->vehicle.outOfFuel = true;
    // With 0 the pusher stands straight behind the vehicle, with 1 a column beside that place, and
    // there the push stops.
    pjednotka p = Person(15 + aside, 17, 2);
    p->actionTarget = v;
    SetUnitAction(p, 38, 5, 100);
    // The vehicle is the one stepped here: the end of its move is what sets the pusher's count
    // from 5 back to 1 or sends the pusher back to idle.
    Ending(v, 1, 10);
    StepUnit(v);
    EXPECT_EQ(p->action, aside ? 0 : 38);
    EXPECT_EQ(p->actionDone, 1);
    EXPECT_EQ(p->actionTotal, 100);
  }
  pjednotka tiger = Person(5, 5, 14, 1);
  Order(tiger, 'M', 5, 20);
  tiger->animState2 = 2;
  Ending(tiger, 2, 10);
  StepUnit(tiger);
  EXPECT_NE(tiger->animState2, 2);
}

TEST_F(StepActions, AVehicleDrivenIntoTheDismantlingFactoryLeavesItsDriverInside) {
  pjednotka f = PlaceNew(kKindBuilding, 5, 5, 1, 1);
  f->building.btype = 4;  // a factory, room for five
  pjednotka v = Vehicle(15, 15);
  pjednotka driver = Person(20, 20, 3);
  Seat(driver, v);
  v->actionTarget = f;
  v->toX = 6;
  v->toY = 5;
  // At 147 of 150 the first step still leaves the vehicle driving in, and the second completes the
  // drive.
  SetUnitAction(v, 51, 147, 150);
  StepUnit(v);
  EXPECT_EQ(v->action, 51);
  StepUnit(v);
  EXPECT_EQ(v->action, 59);
  EXPECT_EQ(v->actionTotal, 20);
  EXPECT_EQ(v->x, 6);
  EXPECT_EQ(v->y, 5);
  EXPECT_EQ(HexAt(15, 15).unit, nullptr);
  EXPECT_EQ(v->vehicle.driver, nullptr);
  ASSERT_EQ(f->building.insideCount, 1);
  EXPECT_EQ(f->building.inside[0], driver);
  EXPECT_EQ(driver->person.container, f);
  // The same step starts the factory's own action, aimed at the vehicle that has just driven in.
  EXPECT_EQ(f->action, 52);
  EXPECT_EQ(f->actionTotal, 300);
  EXPECT_EQ(f->actionTarget, v);
  // The mechanic inside takes it apart on the twentieth tick of its own round.
  driver->actionDone = 0;
  for (int i = 0; i < 20; ++i) {
    // The mechanic is stepped before the factory, so the factory sees the count already raised in
    // the same tick.
    StepUnit(driver);
    StepUnit(f);
  }
  EXPECT_GT(f->actionDone, 0);
}

// A worker inside is stepped like every placed unit: its own idle step counts its round, and the
// building it works in takes one step of work from it every 25 ticks.
TEST_F(StepActions, AWorkerInsideWorksOnceEvery25Ticks) {
  InitPowerCurve();
  for (const int kind : {3, 6}) {
    SCOPED_TRACE(kind);
    Fresh();
    InitPowerCurve();
    BaseCount = PoolCount = 1;
    Pools[1] = new MaterialPool;
    Pools[1]->side = 1;
    Bases[1] = BaseRecord{1, Pools[1], nullptr};
    pjednotka b = PlaceNew(kKindBuilding, 5, 5, 1, 1);
    // Building types are numbered one above their kind: 4 is the factory of kind 3 and 7 the
    // laboratory of kind 6.
    b->building.btype = static_cast<uint8_t>(kind + 1);
    b->building.base = 1;
    PlaceUnitFootprint(b, false);
    pjednotka w = PlaceNew(kKindPerson, 5, 5, 1, 1);
    w->person.class_ = static_cast<uint8_t>(kind == 3 ? 3 : 4);
    w->person.skill[kind == 3 ? 3 : 4] = 5;
    w->person.container = b;
    b->building.inside[b->building.insideCount++] = w;
    int32_t value = 0;
    if (kind == 3) {
      b->building.construct[0] = 1;
      // The total is far beyond what 100 ticks can reach, so the action does not finish while its
      // progress is being measured.
      SetUnitAction(b, 23, 1, 100000);
      value = ProductionValue(w);
    } else {
      deftech[5].lab = 9;
      b->building.research = 5;
      TechStates[5][1] = TTechState{};
      SetUnitAction(b, 26, 1, 100000);
      value = ResearchValue(w);
    }
    // A value of 0 would make the last expectation hold even if the worker did nothing.
    ASSERT_GT(value, 0);
    for (int i = 0; i < 100; ++i) {
      RunUnitsTick();
      // The clock does not move with RunUnitsTick and has to be advanced by hand after each tick.
      ++ActionsTick;
    }
    // A hundred ticks hold 100 / 25 = 4 rounds, and the count began at 1.
    EXPECT_EQ(b->actionDone, 1 + 4 * value);
  }
}

TEST_F(StepActions, AFinishedBehemothSiteGivesWayToTheVehicle) {
  pjednotka b = PlaceNew(kKindBuilding, 15, 15, 1, 1, 2);
  b->building.btype = 38;  // kind 37
  PlaceUnitFootprint(b, false);
  // The identifier is kept because the site may be gone after the step, so b is not read again.
  const int32_t id = b->id;
  SetUnitAction(b, 53, 0, 1);
  StepUnit(b);
  pjednotka v = nullptr;
  // The step creates the vehicle and hands back no pointer, so the unit table is searched from
  // index 1.
  for (int32_t i = 1; i <= UnitCount; ++i)
    if (UnitTable[i] && UnitTable[i]->kind == kKindVehicle) v = UnitTable[i];
  ASSERT_NE(v, nullptr);
  // The slot of the site may be empty or may already have been given to the new vehicle; both are
  // accepted.
  EXPECT_TRUE(UnitTable[id] == nullptr || UnitTable[id] == v);
  EXPECT_EQ(v->vehicle.chassis, 25);
  EXPECT_EQ(v->x, 15);
  EXPECT_EQ(v->y, 15);
  EXPECT_EQ(v->action, 57);
  EXPECT_EQ(ActionsEvents, (std::vector<std::vector<int32_t>>{{44, v->id}}));
}

TEST_F(StepActions, AHackerTurnsToTheVehicleBeforeItsEffortCounts) {
  pjednotka hacker = Person(10, 10, 4);
  pjednotka v = Vehicle(12, 10);  // its western hex is next to the hacker
  v->side = 2;
  v->vehicle.control = 3;
  Order(hacker, 'k', 12, 10, v);
  hacker->actionTarget = v;
  // The effort is set high from the start, so that the missing turn is the one thing holding back
  // the first attempt.
  hacker->noStop = 1000;
  hacker->dir = 0;
  Ending(hacker, 44, 10);
  StepUnit(hacker);
  EXPECT_EQ(v->side, 2) << "not faced yet";
  EXPECT_EQ(hacker->dir, 1);
  EXPECT_EQ(hacker->action, 44);
  // Now that the hacker faces direction 1, the end of the second round moves the vehicle from side
  // 2 to side 1.
  hacker->actionDone = hacker->actionTotal;
  StepUnit(hacker);
  EXPECT_EQ(v->side, 1);
}

TEST_F(StepActions, APlantOnStandbyIsSuspendedByItsOrder) {
  pjednotka plant = PlaceNew(kKindBuilding, 5, 5, 1, 1);
  plant->building.btype = 27;  // kind 26
  SetUnitAction(plant, 31, 0, 40);
  StepUnit(plant);
  EXPECT_EQ(plant->action, 31);
  EXPECT_EQ(plant->actionDone, 1);
  // The order takes effect in the very next step, although the action is far from its total of 40,
  // and is used up by it.
  Order(plant, '_', 0, 0);
  StepUnit(plant);
  EXPECT_EQ(plant->action, 30);
  EXPECT_EQ(plant->tasks, nullptr);
}

}  // namespace
}  // namespace zk::pathtest
