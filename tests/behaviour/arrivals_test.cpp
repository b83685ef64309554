// The arrivals of the travelling tasks that move material, vehicles and units about, the capture
// of buildings and the clearing of building sites, entrances and exits, on the flat map.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UTravelArrivals.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/behaviour/path_fixture.h"

namespace zk {
// The world's special-hex table (its header may not meet the world queries in one file).
void ResetSpecialHexes();
}  // namespace zk

namespace zk::pathtest {
namespace {

// Places units on a flat map, gives them tasks with Order and lets the arrival happen through
// ExecuteHeadTask, RunArrivalAction or whole ticks, then checks actions, cargo, task queues and
// links; a few tests call the clearing or giving-up functions directly. The clock and the three
// lists here are shared with the code under test through hooks that SetUp installs: the world
// reads the tick and the special hexes from them, and texts and script events are written into
// them for Said and Event to search. SetUp empties them, so a test fills in its special hexes
// afterwards.
int32_t ArrivalTick = 0;
std::vector<std::pair<int32_t, int32_t>> ArrivalTexts;
std::vector<std::vector<int32_t>> ArrivalEvents;
std::vector<TSpecialHexView> ArrivalSpecialHexes;

class Arrivals : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ArrivalTick = 1;
    ArrivalTexts.clear();
    ArrivalEvents.clear();
    ArrivalSpecialHexes.clear();
    WorldQueryHooks.currentTick = [] { return ArrivalTick; };
    WorldQueryHooks.localSide = [] { return 1; };
    // The hooks read the list at the time of the call, so a deposit that a test adds after SetUp
    // is seen.
    WorldQueryHooks.specialHexCount = [] { return static_cast<int32_t>(ArrivalSpecialHexes.size()); };
    WorldQueryHooks.specialHexAt = [](int32_t i, TSpecialHexView& e) {
      // An index outside the list returns false and leaves the caller's view untouched.
      if (i < 0 || i >= static_cast<int32_t>(ArrivalSpecialHexes.size())) return false;
      e = ArrivalSpecialHexes[static_cast<size_t>(i)];
      return true;
    };
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    ResetTaskInterpreterHooks();
    TaskInterpreterHooks.sideText = [](int32_t, int32_t text, int32_t number, int32_t) {
      ArrivalTexts.emplace_back(text, number);
    };
    TaskInterpreterHooks.scriptEvent = [](int32_t event, int32_t argc, const int32_t* args) {
      std::vector<int32_t> e{event};
      e.insert(e.end(), args, args + argc);
      ArrivalEvents.push_back(e);
    };
    // The same events can come by this second way, whose arguments are in the other order: the
    // array first, then the count. Both hooks write to one list, so a test need not know which of
    // them raised an event.
    OrderHooks.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t argc) {
      std::vector<int32_t> e{event};
      e.insert(e.end(), args, args + argc);
      ArrivalEvents.push_back(e);
    };
    FillTaskRuleRows();
    defmicrologic.waitCannot = 10;
    defmicrologic.waitAttack = 4;
    defmicrologic.waitSomeone = 5;
  }
  void TearDown() override {
    OrderHooks.raiseScriptEvent = nullptr;
    ResetTaskInterpreterHooks();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    PathWorld::TearDown();
  }

  // The units run before the clock moves on, so the first call after SetUp runs them at tick 1 and
  // leaves the clock at 2.
  static void Tick() {
    RunUnitsTick();
    ++ArrivalTick;
  }
  static pjednotka Walker(int x, int y, int cls = 1, int side = 1) {
    pjednotka p = Person(x, y, cls, side);
    p->person.attr[2] = 10;
    p->speed = 10;
    return p;
  }
  // The exits are offsets from the building's own hex: {-1, 0} for a building at 15, 10 means the
  // hex 14, 10. Type and entrance are filled in before the footprint is placed. Without exits the
  // entrance stays as PlaceNew left it.
  static pjednotka Building(int kind, int x, int y, int side = 1, std::vector<HexOffset> exits = {}) {
    pjednotka b = PlaceNew(kKindBuilding, x, y, side, 1);
    b->building.btype = static_cast<uint8_t>(kind + 1);
    if (!exits.empty()) {
      b->building.entrance = NewHexList(static_cast<int32_t>(exits.size()));
      b->building.entrance->pairs = exits;
    }
    PlaceUnitFootprint(b, false);
    return b;
  }
  // A person inside the building, told to leave it.
  static pjednotka Leaver(pjednotka building) {
    // Walker puts the person on the map at 1, 1, so the footprint and the placed flag have to be
    // undone before the person counts as inside. The link has two ends, the building's inside list
    // and the person's container, and both must be set.
    pjednotka p = Walker(1, 1);
    RemoveUnitFootprint(p, false);
    p->placed = false;
    building->building.inside[building->building.insideCount++] = p;
    p->person.container = building;
    Order(p, 'u', 0, 0);
    return p;
  }
  // Uses slot 1 of both tables, so a test can have one base at a time. The base takes its side
  // from the depot, and the depot points back to the base by number.
  static int32_t Base(pjednotka depot, int32_t cans, int32_t oil, int32_t siberite) {
    BaseCount = 1;
    PoolCount = 1;
    Pools[1] = new MaterialPool;
    Pools[1]->side = depot->side;
    Pools[1]->cans = cans;
    Pools[1]->oil = oil;
    Pools[1]->siberite = siberite;
    Bases[1].side = depot->side;
    Bases[1].pool = Pools[1];
    Bases[1].depot = depot;
    depot->building.base = 1;
    return 1;
  }
  static pjednotka Crate(int x, int y, int material, int size) {
    pjednotka c = PutCrate(x, y, material, size);
    c->pool = size;  // not yet touched
    return c;
  }
  static bool Said(int32_t text) {
    return std::any_of(ArrivalTexts.begin(), ArrivalTexts.end(), [&](auto p) { return p.first == text; });
  }
  // Gives the first event with this number, not the latest. The pointer leads into ArrivalEvents
  // and is no longer valid once another event is added or the list is cleared.
  static const std::vector<int32_t>* Event(int32_t event) {
    for (const auto& e : ArrivalEvents)
      if (e[0] == event) return &e;
    return nullptr;
  }
};

TEST_F(Arrivals, APusherStartsBehindAVehicleOutOfFuel) {
  struct Case {
    bool outOfFuel;
    bool driver;
    TTaskCode code;
    TTaskCode headAfter;  // ' ' when the task is gone
    int32_t action;
  };
  const Case cases[] = {
      {true, true, 't', ',', 38},    // behind it: the pushing starts, the task goes on as ','
      {false, false, 't', 'E', 0},   // fuel left and nobody at the wheel: get in instead
      {false, true, ',', ' ', 0},    // fuel left and driven: nothing to do
  };
  for (const Case& c : cases) {
    // Each case starts in a fresh world; the framework's own SetUp is undone first and its final
    // TearDown ends the last case.
    TearDown();
    SetUp();
    pjednotka v = Vehicle(15, 10, 1);
    v->vehicle.outOfFuel = c.outOfFuel;
    if (c.driver) v->vehicle.driver = Walker(2, 2);
    pjednotka p = Walker(15 - 2, 10);  // two hexes straight behind a vehicle facing direction 1
    p->dir = 1;
    Order(p, c.code, v->x, v->y, v);
    ExecuteHeadTask(p);
    EXPECT_EQ(p->tasks ? p->tasks->code : ' ', c.headAfter) << c.code;
    // An action of 0 in the table means that the action is not checked.
    if (c.action) {
      EXPECT_EQ(p->action, c.action);
      EXPECT_EQ(p->actionTarget, v);
    }
  }
}

TEST_F(Arrivals, FetchingFromADepotTakesWhatLiesAboveTheReserve) {
  struct Case {
    bool vehicle;
    int32_t kind;  // param1
    int32_t pool[3];
    int32_t taken[3];
  };
  // A person takes one load of 10 even when 50 lie there. In the last case the vehicle's bay is
  // full at 100: 60 cans and 30 oil leave room for only 10 of the 40 siberite.
  const Case cases[] = {
      {false, 1, {50, 0, 0}, {10, 0, 0}},
      {false, 2, {0, 9, 0}, {0, 0, 0}},      // less than 10 above the reserve: nothing
      {true, 3, {0, 0, 70}, {0, 0, 70}},
      {true, 5, {60, 30, 40}, {60, 30, 10}},  // every kind in turn up to a full bay
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    pjednotka depot = Building(0, 15, 10);
    Base(depot, c.pool[0], c.pool[1], c.pool[2]);
    pjednotka u;
    if (c.vehicle) {
      u = Vehicle(15 + 2, 10, 1);  // its rear at the depot
      u->vehicle.weapon = 12;
    } else {
      u = Walker(14, 10, 2);
    }
    Order(u, '<', 15, 10, depot)->param1 = c.kind;
    ExecuteHeadTask(u);
    EXPECT_EQ(u->tasks, nullptr) << c.kind;
    for (int m = 1; m <= 3; ++m) {
      // A vehicle counts each material separately, while a person carries a single kind with one
      // amount; a person holding another kind counts as 0 here.
      const int32_t got = c.vehicle ? u->vehicle.cargo[m] : (u->person.cargoKind == m ? u->person.cargoAmount : 0);
      EXPECT_EQ(got, c.taken[m - 1]) << c.kind << " material " << m;
    }
    // What the unit gained must have left the pool: in the last case 130 less 100 leaves 30.
    EXPECT_EQ(Pools[1]->cans + Pools[1]->oil + Pools[1]->siberite,
              c.pool[0] + c.pool[1] + c.pool[2] - c.taken[0] - c.taken[1] - c.taken[2]);
  }
}

TEST_F(Arrivals, AFetchForATransportOrderIsFollowedByItsDelivery) {
  pjednotka depot = Building(0, 15, 10);
  pjednotka to = Building(2, 25, 10);
  Base(depot, 40, 0, 0);
  // The transport order is kept on the depot: the destination in transport and the material in
  // transportKind. The fetch below sets no param1 of its own, yet brings 10 of material 1 and is
  // followed by the delivery 'v' to that destination.
  depot->transport = to;
  depot->building.transportKind = 1;
  pjednotka p = Walker(14, 10, 2);
  Order(p, '<', 15, 10, depot);
  ExecuteHeadTask(p);
  EXPECT_EQ(p->person.cargoAmount, 10);
  EXPECT_EQ(p->transport, depot);
  ASSERT_NE(p->tasks, nullptr);
  EXPECT_EQ(p->tasks->code, 'v');
  EXPECT_EQ(p->tasks->target, to);
}

TEST_F(Arrivals, AVehicleRefuelsFromTheCargoOfTheOneInFrontUnitByUnit) {
  pjednotka tanker = Vehicle(16, 10, 3);
  tanker->vehicle.cargo[2] = 2;
  // Entry 0 is set to the sum of the materials and has to go down together with entry 2, as the
  // last checks show.
  tanker->vehicle.cargo[0] = 2;
  pjednotka v = Vehicle(12, 10, 1);
  v->vehicle.fuel = 0;
  v->vehicle.fuelMax = 10000;
  v->vehicle.outOfFuel = true;
  Order(v, 'X', 16, 10, tanker);
  std::vector<int32_t> fuel;
  // The loop allows five calls but ends with the task, so a list of three values also shows that
  // the third call ended it. Each unit adds 3334, a third of 10000 rounded up: 0, 3334, 6668.
  for (int i = 0; i < 5 && v->tasks; ++i) {
    // Each idle call takes one unit while the source stands in front (it does not move here).
    v->action = 0;
    v->plan = 0;
    PathSearchBudget = 4000;
    ExecuteHeadTask(v);
    fuel.push_back(v->vehicle.fuel);
  }
  EXPECT_EQ(fuel, (std::vector<int32_t>{3334, 6668, 6668}));  // the third call finds the source empty
  EXPECT_EQ(v->tasks, nullptr);
  EXPECT_FALSE(v->vehicle.outOfFuel);
  EXPECT_EQ(tanker->vehicle.cargo[2], 0);
  EXPECT_EQ(tanker->vehicle.cargo[0], 0);
}

TEST_F(Arrivals, ATeleportSendsAPersonToItsExitOrSaysWhyNot) {
  for (bool exit : {true, false}) {
    TearDown();
    SetUp();
    pjednotka tp = Building(34, 15, 10);
    if (exit) {
      tp->building.teleportX = 25;
      tp->building.teleportY = 20;
    }
    pjednotka p = Walker(14, 10);
    Order(p, 'q', 15, 10, tp);
    ExecuteHeadTask(p);
    if (exit) {
      EXPECT_EQ(p->action, 46);
      // The person is sent close to the exit at 25, 20, not necessarily onto it: up to 5 hexes
      // away is accepted.
      EXPECT_LE(HexDistance(p->actionX, p->actionY, 25, 20), 5);
      EXPECT_EQ(tp->action, 48);
      EXPECT_EQ(p->tasks, nullptr);
      const auto* e = Event(15);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ((*e)[1], tp->id);
      EXPECT_EQ((*e)[2], p->id);
    } else {
      EXPECT_TRUE(Said(449));
      // Without an exit the refusal is spoken but the order stays in the queue, and the teleport
      // itself does not start.
      ASSERT_NE(p->tasks, nullptr);
      EXPECT_EQ(tp->action, 0);
    }
  }
}

TEST_F(Arrivals, AnEngineerPicksUpACrateAndDeliversItToTheDepot) {
  pjednotka depot = Building(0, 20, 10);
  Base(depot, 0, 0, 0);
  pjednotka crate = Crate(11, 10, 1, 2);
  pjednotka p = Walker(10, 10, 2);
  Order(p, 'C', 11, 10)->param1 = 1;
  AppendTask(p, 1)->code = 'v';
  p->tasks->next->target = depot;
  RunArrivalAction(p);
  EXPECT_EQ(p->person.cargoKind, 1);
  EXPECT_EQ(p->person.cargoAmount, 10);
  // The crate was put down with size 2, and one load of 10 leaves 1.
  EXPECT_EQ(crate->animState2, 1);
  EXPECT_EQ(p->action, 9);
  // Without the queue flag the pick-up is done after one load; the delivery follows.
  ASSERT_NE(p->tasks, nullptr);
  EXPECT_EQ(p->tasks->code, 'v');
  p->action = 0;
  // The action was cleared above, so the delivery need not sit out the wait after the pick-up. The
  // limit of 200 ticks makes a delivery that never ends fail the check below instead of hanging
  // the test.
  for (int i = 0; i < 200 && p->tasks; ++i) Tick();
  EXPECT_EQ(p->tasks, nullptr);
  EXPECT_EQ(Pools[1]->cans, 10);
  EXPECT_EQ(p->person.cargoKind, 0);
}

TEST_F(Arrivals, TheLastLoadOfACrateTakesTheCrateAway) {
  Crate(11, 10, 2, 1);
  pjednotka p = Walker(10, 10, 2);
  TTaskNode* t = Order(p, 'N', 11, 10);
  t->param1 = 2;
  // The repeat flag keeps the task in the queue after the first load, so the second call below can
  // find the crate gone.
  t->repeat = true;
  RunArrivalAction(p);
  EXPECT_EQ(p->person.cargoAmount, 10);
  // The hex may be empty or hold something else; only a crate still standing there would be wrong.
  const pjednotka left = HexAt(11, 10).unit;
  EXPECT_TRUE(left == nullptr || left->kind != kKindCrate);
  // Nothing left to pick up: the repeated task ends for good.
  p->person.cargoKind = 0;
  // With the hands emptied, a full load cannot be the reason why the task ends.
  p->person.cargoAmount = 0;
  p->action = 0;
  RunArrivalAction(p);
  EXPECT_EQ(p->tasks, nullptr);
}

TEST_F(Arrivals, AVehicleDrivesIntoAnIdleFactoryInFrontOfIt) {
  pjednotka f = Building(3, 15, 10);
  // Direction 4 is opposite to the vehicle's direction 1, so the two look at each other along the
  // row.
  f->dir = 4;  // facing the vehicle
  pjednotka v = Vehicle(11, 10, 1);
  v->vehicle.weapon = 12;
  v->vehicle.cargo[1] = 20;
  v->vehicle.cargo[0] = 20;
  Order(v, 'Q', 15, 10, f);
  f->action = 9;  // busy: the vehicle waits
  RunArrivalAction(v);
  EXPECT_EQ(v->action, 9);
  EXPECT_EQ(v->actionTotal, 35);
  ASSERT_NE(v->tasks, nullptr);
  f->action = 0;
  v->action = 0;
  // The factory is idle now, so both are occupied for the same 150: the vehicle with the drive in,
  // the factory with action 9, the very state that made this vehicle wait a moment ago.
  RunArrivalAction(v);
  EXPECT_EQ(v->action, 51);
  EXPECT_EQ(v->actionTotal, 150);
  EXPECT_EQ(v->actionTarget, f);
  EXPECT_EQ(v->toX, 15);
  EXPECT_EQ(f->action, 9);
  EXPECT_EQ(f->actionTotal, 150);
  EXPECT_EQ(v->tasks, nullptr);
  EXPECT_EQ(v->vehicle.cargo[1], 0);  // the load was dropped before
}

TEST_F(Arrivals, AScientistMovesTheTeleportExitToWhereSheStands) {
  // The special-hex table is shared by the whole world, so it is emptied here and again at the
  // end, and no exit made by this test stays behind.
  ResetSpecialHexes();
  pjednotka tp = Building(34, 5, 5);
  pjednotka s = Walker(12, 12, 4);
  s->nation = 3;
  TTaskNode* t = Order(s, 'L', 12, 12);
  t->param1 = tp->id;
  ExecuteHeadTask(s);
  EXPECT_EQ(tp->building.teleportX, 12);
  EXPECT_EQ(tp->building.teleportY, 12);
  EXPECT_EQ(s->tasks, nullptr);
  EXPECT_FALSE(Said(446));
  // Elsewhere than on the hex of the order: refused.
  t = Order(s, 'L', 14, 12);
  t->param1 = tp->id;
  // The arrival is run directly, without the walk to 14, 12, so the scientist is still at 12, 12.
  // The refusal must leave the exit where the first order put it.
  RunArrivalAction(s);
  EXPECT_TRUE(Said(446));
  EXPECT_EQ(tp->building.teleportX, 12);
  ResetSpecialHexes();
}

TEST_F(Arrivals, ContaminatingADepositStartsOnlyWhereNoneLiesYet) {
  TSpecialHexView deposit;
  deposit.x = 12;
  deposit.y = 10;
  deposit.state = 2;
  // The deposit is marked as known for every entry, so the order cannot fail because the side has
  // not found it.
  for (auto& k : deposit.known) k = 1;
  ArrivalSpecialHexes.push_back(deposit);
  pjednotka s = Walker(10, 10, 4);
  s->nation = 2;
  Order(s, 'G', 12, 10);
  RunArrivalAction(s);
  EXPECT_EQ(s->action, 47);
  EXPECT_EQ(s->actionTotal, 20);
  EXPECT_EQ(s->dir, HexDirectionTo(10, 10, 12, 10));
  ASSERT_NE(s->tasks, nullptr);
  const int32_t damage[3] = {1, 1, 1};
  // A contamination that is only scheduled for the hex already counts: no tick runs before the
  // second attempt, and it is refused with text 447. ResetExplosions at the end drops the
  // scheduled hit.
  ScheduleHitFrom(100, kExplContamination, s, damage, 12, 10, 6);
  s->action = 0;
  RunArrivalAction(s);
  EXPECT_TRUE(Said(447));
  EXPECT_EQ(s->tasks, nullptr);
  ResetExplosions();
}

TEST_F(Arrivals, AGroundAttackFiresWhenTheHexIsInReachAndOtherwiseWaitsOrEnds) {
  struct Case {
    TTaskCode code;
    bool inReach;
    int32_t action;
    bool taskLeft;
  };
  const Case cases[] = {
      {'&', false, 9, true},    // waits for the hex to come in reach
      {'|', false, 9, false},   // out of reach: the order is given up
      {'&', true, 32, true},
      {'|', true, 32, true},    // a shell weapon keeps firing at the hex
  };
  for (const Case& c : cases) {
    pjednotka p = Walker(10, 10, 9);
    p->dir = 1;
    p->weaponKind = 4;  // a weapon that fires at hexes, not only at units it sees
    p->minRange = 0;
    // The target lies three hexes away; 430 covers that distance and 0 does not.
    p->range = c.inReach ? 5 * 86 : 0;
    Order(p, c.code, 13, 10);
    RunArrivalAction(p);
    EXPECT_EQ(p->action, c.action) << c.code << c.inReach;
    EXPECT_EQ(p->tasks != nullptr, c.taskLeft) << c.code << c.inReach;
    // The cases share one world, so each attacker is taken away by hand. Its footprint has to go
    // too, since the next one is placed on the same hex 10, 10.
    ClearTaskQueue(p);
    RemoveUnitFootprint(p, false);
    destroy_unit(p, false, true);
  }
}

TEST_F(Arrivals, AnEngineerCapturesAnEmptyBuildingOfAnotherSide) {
  pjednotka b = Building(5, 15, 10, 2, {{-1, 0}});
  pjednotka e = Walker(13, 10, 2);
  Order(e, 'e', 15, 10, b);
  int ticks = 0;
  // The engineer has one step to the entrance at 14, 10. The same counter runs on through the next
  // loop, so the capture must start within 40 ticks and be complete within 400, counted from the
  // beginning.
  while (e->action != 36 && ticks < 40) {
    Tick();
    ++ticks;
  }
  ASSERT_EQ(e->action, 36);
  EXPECT_EQ(e->actionTarget, b);
  while (b->side != 1 && ticks < 400) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(b->side, 1);
  EXPECT_LE(e->actionTotal, 50);
  EXPECT_EQ(e->actionTarget, nullptr);
  EXPECT_EQ(e->tasks, nullptr);
  const auto* ev = Event(14);
  ASSERT_NE(ev, nullptr);
  // The event names the building, its former side 2 and the engineer, so the old side has to be
  // noted before the building changes hands.
  EXPECT_EQ(*ev, (std::vector<int32_t>{14, b->id, 2, e->id}));
}

TEST_F(Arrivals, ABuildingOfAnotherSidesBaseIsLeftAlone) {
  pjednotka depot = Building(0, 25, 25, 2);
  Base(depot, 0, 0, 0);
  pjednotka b = Building(5, 15, 10, 2, {{-1, 0}});
  // This link to a base with a depot is what prevents the capture: the test above takes a building
  // of the same kind that was given no base. The order ends instead of waiting.
  b->building.base = 1;
  pjednotka e = Walker(14, 10, 2);
  Order(e, 'e', 15, 10, b);
  ExecuteHeadTask(e);
  EXPECT_NE(e->action, 36);
  EXPECT_EQ(e->tasks, nullptr);
  EXPECT_EQ(b->side, 2);
}

TEST_F(Arrivals, ThePersonEnteringTheAlienBuildingLeavesTheMap) {
  pjednotka b = Building(38, 15, 10, 2, {{-1, 0}});
  pjednotka p = Walker(14, 10);
  pjednotka foe = Walker(20, 20, 1, 2);
  // The enemy aims at the person before the entering, so that the test can see the target passed
  // on to the building.
  Order(foe, 'A', 14, 10, p);
  Order(p, 'e', 15, 10, b);
  ExecuteHeadTask(p);
  EXPECT_EQ(foe->tasks->target, b);  // the attack follows it into the building
  EXPECT_EQ(b->action, 56);
  EXPECT_EQ(b->actionTotal, 50);
  // The person ends up in neither place: off the map, and yet without a container and missing from
  // the building's inside list.
  EXPECT_FALSE(p->placed);
  EXPECT_EQ(p->person.container, nullptr);
  EXPECT_EQ(b->building.insideCount, 0);
  EXPECT_NE(HexAt(14, 10).unit, p);
}

TEST_F(Arrivals, APatrolThatGivesUpEndsItsCollectingTooAndHeadsForTheDepot) {
  pjednotka depot = Building(0, 5, 5);
  pjednotka p = Walker(10, 10, 2);
  p->planActive = true;
  TTaskNode* patrol = Order(p, 'P', 20, 20);
  AppendTask(p, 1)->code = 's';
  p->plan = 0;
  p->expireStop = 1;
  patrol->x = 20;
  // Both the patrol 'P' and the collecting 's' behind it must go; a single move to the depot at 5,
  // 5 takes their place.
  EXPECT_TRUE(travel_arrivals::PatrolOrCollectGiveUp(p, true));
  ASSERT_NE(p->tasks, nullptr);
  EXPECT_EQ(p->tasks->code, 'M');
  EXPECT_EQ(p->tasks->x, depot->x);
  EXPECT_EQ(p->tasks->next, nullptr);
}

TEST_F(Arrivals, HeldUnitsOnASiteOrAnExitAreAskedToMakeRoom) {
  // The shape covers the building's own hex and the one east of it, so a site at 10, 10 takes in
  // 10, 10 and 11, 10. Both are occupied, but only the unit in state 3 is asked to leave.
  defbuildings.buildings[1].shape.count = 2;
  defbuildings.buildings[1].shape.pairs = {{0, 0}, {1, 0}};
  pjednotka builder = Walker(5, 5, 2);
  pjednotka held = Walker(11, 10);
  held->state = 3;
  pjednotka busy = Walker(10, 10);
  busy->state = 4;
  ClearBuildingSite(builder, 1, 0, 10, 10);
  ASSERT_NE(HeldLink(held), nullptr);
  EXPECT_EQ(HeldLink(held)->requester, builder);
  EXPECT_EQ(HeldLink(busy), nullptr);
  // A factory facing direction 1 clears three lines of hexes 2.. in front of it.
  pjednotka f = Building(3, 20, 20);
  f->dir = 1;
  pjednotka ahead = Walker(22, 20);
  ahead->state = 3;
  pjednotka near = Walker(21, 20);
  near->state = 3;
  ClearBuildingExit(f, 4);
  ASSERT_NE(HeldLink(ahead), nullptr);
  // Three lines of four hexes each, the 4 being the length passed in, give 12 hexes to keep clear.
  EXPECT_EQ(HeldLink(ahead)->count, 12);
  EXPECT_EQ(HeldLink(near), nullptr);
  // A person who cannot leave because its only exit is taken asks the one standing there.
  pjednotka barracks = Building(5, 25, 25, 1, {{1, 0}});
  pjednotka onExit = Walker(26, 25);
  onExit->state = 3;
  pjednotka inside = Leaver(barracks);
  ExecuteHeadTask(inside);
  EXPECT_EQ(inside->person.container, barracks);
  ASSERT_NE(HeldLink(onExit), nullptr);
  EXPECT_EQ(HeldLink(onExit)->hexes[0][0], 25);
  // The two functions accept only buildings: a person or a vehicle makes them throw.
  EXPECT_THROW(ClearBuildingExit(held, 4), std::runtime_error);
  EXPECT_THROW(ClearBuildingEntrances(Vehicle(25, 5)), std::runtime_error);
}

// A crate on a building's only exit, or a person waiting there to come in, never makes way: the
// person leaving steps out beside the building next to it instead of waiting for good. A person
// passing by on the exit is asked to make room and waited for as before.
TEST_F(Arrivals, WhatNeverMakesWayOnTheOnlyExitIsWalkedAround) {
  struct Case {
    const char* name;
    int y;
    bool out;
  };
  // The row also selects what blocks the exit: 5 a crate, 15 a person with an order to enter, 25 a
  // person without one. Different rows keep the three barracks apart, since the world is not reset
  // between cases.
  for (const Case& c : {Case{"crate", 5, true}, Case{"waiting to come in", 15, true}, Case{"passing by", 25, false}}) {
    SCOPED_TRACE(c.name);
    pjednotka barracks = Building(5, 25, c.y, 1, {{1, 0}});
    barracks->building.border = NewHexList(6);
    // The border lists the six neighbouring hexes as offsets, which gives the person leaving other
    // places to step out to than the one exit.
    for (int d = 0; d < 6; ++d) barracks->building.border->pairs[d] = {static_cast<int16_t>(HexDX[d]), static_cast<int16_t>(HexDY[d])};
    pjednotka blocker = c.y == 5 ? Crate(26, c.y, 1, 2) : Walker(26, c.y);
    blocker->state = 3;
    // The order to enter this same building is all that sets the waiting person apart from the one
    // passing by.
    if (c.y == 15) Order(blocker, 'e', 25, c.y, barracks);
    pjednotka inside = Leaver(barracks);
    ExecuteHeadTask(inside);
    EXPECT_EQ(HexAt(26, c.y).unit, blocker);
    if (c.out) {
      EXPECT_EQ(inside->person.container, nullptr);
      EXPECT_EQ(barracks->building.insideCount, 0);
      EXPECT_EQ(HexAt(inside->x, inside->y).unit, inside);
      EXPECT_EQ(HexDistance(inside->x, inside->y, 25, c.y), 1);
      // Being next to both the barracks and the blocked exit leaves only the two hexes that these
      // neighbours have in common.
      EXPECT_EQ(HexDistance(inside->x, inside->y, 26, c.y), 1);
      EXPECT_EQ(inside->tasks, nullptr);
    } else {
      EXPECT_EQ(inside->person.container, barracks);
      ASSERT_NE(inside->tasks, nullptr);
      EXPECT_EQ(inside->tasks->code, 'u');
      // The person passing by has been asked to make room, and the order 'u' stays in the queue
      // for another try.
      EXPECT_NE(HeldLink(blocker), nullptr);
    }
  }
}

}  // namespace
}  // namespace zk::pathtest
