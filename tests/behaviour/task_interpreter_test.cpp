// The task interpreter through the unit loop on the flat map: validity, immediate tasks,
// travelling with the real search and steps, give-up, building sites, tasks inside buildings and
// factory output.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/behaviour/UJobSearch.h"
#include "engine/behaviour/UWeaponSteps.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHints.h"

#include <algorithm>
#include "tests/behaviour/path_fixture.h"

#include <utility>
#include <vector>

namespace zk::pathtest {
namespace {

int32_t InterpTick = 0;
bool InterpMultiplayer = false;
int32_t InterpCounters[9][6] = {};
bool InterpTech[9][73] = {};
std::vector<std::pair<int32_t, int32_t>> Texts;  // (text, number)
std::vector<std::pair<int32_t, int32_t>> Hints;
std::vector<int32_t> Events;

int32_t TypeOf(int32_t kind) { return kind + 1; }

class TaskInterp : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    InterpTick = 1;
    InterpMultiplayer = false;
    for (auto& s : InterpCounters)
      for (auto& c : s) c = 0;
    for (auto& s : InterpTech)
      for (auto& t : s) t = false;
    Texts.clear();
    Hints.clear();
    Events.clear();
    WorldQueryHooks.currentTick = [] { return InterpTick; };
    WorldQueryHooks.localSide = [] { return 1; };
    WorldQueryHooks.multiplayer = [] { return InterpMultiplayer; };
    WorldQueryHooks.nonCampaignMission = [] { return InterpMultiplayer; };
    WorldQueryHooks.sideCounter = [](int32_t s, int32_t c) { return InterpCounters[s][c]; };
    WorldQueryHooks.researched = [](int32_t s, int32_t t) { return s >= 0 && s <= 8 && t >= 0 && t <= 72 && InterpTech[s][t]; };
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    ResetTaskInterpreterHooks();
    TaskInterpreterHooks.sideText = [](int32_t, int32_t text, int32_t number, int32_t) { Texts.emplace_back(text, number); };
    TaskInterpreterHooks.hint = [](int32_t text, int32_t number, pjednotka, int32_t) { Hints.emplace_back(text, number); };
    TaskInterpreterHooks.scriptEvent = [](int32_t event, int32_t, const int32_t*) { Events.push_back(event); };
    FillTaskRuleRows();
    defmicrologic.waitCannot = 10;
    defmicrologic.waitFollow = 10;
    defmicrologic.waitSomeone = 5;
  }
  void TearDown() override {
    ResetTaskInterpreterHooks();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    PathWorld::TearDown();
  }

  static void Tick() {
    RunUnitsTick();
    ++InterpTick;
  }
  static pjednotka Walker(int x, int y, int cls = 1) {
    pjednotka p = Person(x, y, cls);
    p->person.attr[2] = 10;  // what a recompute of its values gives as its speed
    p->speed = 10;
    return p;
  }
  // A one-hex building of the kind, with its exits given as offsets.
  static pjednotka Building(int kind, int x, int y, std::vector<HexOffset> exits = {}, int side = 1) {
    pjednotka b = PlaceNew(kKindBuilding, x, y, side, 1);
    b->building.btype = static_cast<uint8_t>(TypeOf(kind));
    if (!exits.empty()) {
      b->building.entrance = NewHexList(static_cast<int32_t>(exits.size()));
      b->building.entrance->pairs = exits;
    }
    PlaceUnitFootprint(b, false);
    return b;
  }
  static TTaskNode* Add(pjednotka u, TTaskCode code, int32_t p1 = 0, int32_t p2 = 0) {
    TTaskNode* t = AppendTask(u, 1);
    t->code = code;
    t->param1 = p1;
    t->param2 = p2;
    return t;
  }
  // A factory at (10, y) facing direction 1 whose finished vehicle (chassis 1, engine 1, the
  // control and weapon given) waits to leave, action 24 at done of 105.
  static pjednotka FactoryWithVehicle(int y, int32_t control, int32_t weapon, int32_t done) {
    pjednotka f = Building(3, 10, y);
    f->dir = 1;
    f->building.construct[0] = 1;
    f->building.construct[1] = 1;
    f->building.construct[2] = control;
    f->building.construct[3] = weapon;
    SetUnitAction(f, 24, done, 105);
    return f;
  }
  static void PutInside(pjednotka p, pjednotka b) {
    RemoveUnitFootprint(p, false);
    b->building.inside[b->building.insideCount++] = p;
    p->person.container = b;
    p->x = b->x;
    p->y = b->y;
  }
  static int32_t MakeBase(int32_t cans) {
    BaseCount = 1;
    PoolCount = 1;
    Pools[1] = new MaterialPool;
    Pools[1]->side = 1;
    Pools[1]->cans = cans;
    Bases[1].side = 1;
    Bases[1].pool = Pools[1];
    return 1;
  }
  static bool SawText(int32_t text, int32_t number = -1) {
    for (auto [t, n] : Texts)
      if (t == text && (number < 0 || n == number)) return true;
    return false;
  }
};

TEST_F(TaskInterp, TheValidityTableDropsTasksTheUnitCannotDo) {
  pjednotka soldier = Walker(5, 5, 1);
  pjednotka engineer = Walker(7, 5, 2);
  pjednotka bazooker = Walker(9, 5, 9);
  pjednotka bunker = Building(32, 12, 12);
  pjednotka depot = Building(0, 16, 12);
  struct Case {
    pjednotka unit;
    TTaskCode code;
    pjednotka target;
    bool valid;
  } cases[] = {
      {soldier, '%', nullptr, false}, {bazooker, '%', nullptr, true}, {soldier, 'B', nullptr, false},
      {engineer, 'B', nullptr, true}, {bunker, '2', nullptr, true},   {depot, '2', nullptr, false},
      {bunker, 'M', nullptr, false},  {soldier, 'M', nullptr, true},  {engineer, 'C', nullptr, true},
      {soldier, 'C', nullptr, false}, {soldier, 'u', nullptr, false}, {depot, 'u', nullptr, true}, {soldier, '<', depot, true},
      {soldier, '<', bunker, false},  {bunker, 'j', nullptr, true},   {soldier, 'j', nullptr, false},
      {soldier, 'c', nullptr, true},  {engineer, 'c', nullptr, false}, {soldier, 'O', nullptr, true},
      {bunker, 131, nullptr, false},  {soldier, 131, nullptr, true},  {soldier, '>', nullptr, false},
  };
  for (const Case& c : cases) {
    ClearTaskQueue(c.unit);
    Add(c.unit, c.code)->target = c.target;
    EXPECT_EQ(CanDoHeadTask(c.unit), c.valid) << static_cast<int>(c.code) << " unit " << c.unit->id;
    ClearTaskQueue(c.unit);
  }
  // '^' and '~' only as the last task or before a repeating one.
  Add(soldier, '^');
  Add(soldier, 'M');
  EXPECT_FALSE(CanDoHeadTask(soldier));
  soldier->tasks->next->repeat = 1;
  EXPECT_TRUE(CanDoHeadTask(soldier));
}

// A unit that stops serving a building lets go of the building's request: the last one to let go
// frees it.
TEST_F(TaskInterp, AServerWhoseBuildingIsIdleLetsGoOfItsRequest) {
  pjednotka b = Building(3, 12, 12);
  pjednotka p = Walker(5, 5);
  TUnitLink* link = AddUnitLinkRecord(b);
  link->references = 1;
  p->serveFor = link;
  Add(p, '>');
  EXPECT_FALSE(CanDoHeadTask(p));
  EXPECT_EQ(p->serveFor, nullptr);
  EXPECT_EQ(b->request, nullptr);
}

TEST_F(TaskInterp, ARepeatedInvalidTaskIsDroppedAndTheTestStopsThere) {
  pjednotka p = Walker(5, 5, 1);
  p->unitMode = false;  // not held: its own initiative gives it no task of its own
  Add(p, 'B')->repeat = 1;
  Add(p, 'Y');  // also invalid for a soldier, but tested only in the next call
  ExecuteHeadTask(p);
  ASSERT_NE(p->tasks, nullptr);
  EXPECT_EQ(p->tasks->code, 'Y');
  EXPECT_EQ(TaskCount(p), 1);
  ExecuteHeadTask(p);
  EXPECT_EQ(p->tasks, nullptr);
}

TEST_F(TaskInterp, AWaitTaskStaysItsTicksFromItsFirstTest) {
  pjednotka p = Walker(5, 5, 1);
  Add(p, '4', 50);
  InterpTick = 100;
  int ticks = 0;
  while (p->tasks && ticks < 100) {
    ExecuteHeadTask(p);
    ++InterpTick;
    ++ticks;
  }
  EXPECT_EQ(ticks, 51);  // true for the ticks 100..149, dropped at 150
  // Without a time it waits only while nothing follows.
  Add(p, '4');
  ExecuteHeadTask(p);
  EXPECT_NE(p->tasks, nullptr);
  Add(p, 'S', 3);
  ExecuteHeadTask(p);
  EXPECT_EQ(p->action, 9);
  EXPECT_EQ(p->actionTotal, 3);
  EXPECT_EQ(p->tasks, nullptr);
}

TEST_F(TaskInterp, ABreastworkBecomesABunkerWhenTheBasePays) {
  defbuildings.buildings[TypeOf(32)].cans = 30;
  pjednotka b = Building(31, 10, 10);
  b->building.base = static_cast<int16_t>(MakeBase(20));
  Add(b, '2');
  ExecuteHeadTask(b);
  EXPECT_EQ(b->tasks, nullptr);
  EXPECT_TRUE(SawText(455));
  EXPECT_EQ(b->building.btype, TypeOf(31));
  Pools[1]->cans = 40;
  Add(b, '2');
  ExecuteHeadTask(b);
  EXPECT_EQ(b->building.btype, TypeOf(32));
  EXPECT_EQ(b->state, 4);
  EXPECT_EQ(b->lives, 1);
  EXPECT_EQ(b->actionDone, 1);
  EXPECT_EQ(Pools[1]->cans, 10);
}

TEST_F(TaskInterp, AnOccupiedDefenceSendsItsFirstOccupantOutFirst) {
  pjednotka b = Building(31, 10, 10);
  pjednotka p = Walker(12, 12);
  PutInside(p, b);
  Add(b, '3');
  ExecuteHeadTask(b);
  ASSERT_NE(p->tasks, nullptr);
  EXPECT_EQ(p->tasks->code, 'u');
  ASSERT_NE(b->tasks, nullptr);
  EXPECT_EQ(b->tasks->code, '3');
}

TEST_F(TaskInterp, ATurretOverTheComputerLimitReportsTheLimit) {
  InterpMultiplayer = true;
  InterpTech[1][59] = true;  // the top level: the limit 15 is shown as -15
  InterpCounters[1][3] = 15;
  pjednotka b = Building(31, 10, 10);
  Add(b, '3');
  ExecuteHeadTask(b);
  EXPECT_EQ(b->tasks, nullptr);
  EXPECT_TRUE(SawText(412, 15));
  ASSERT_EQ(Hints.size(), 1u);
  EXPECT_EQ(Hints[0], std::make_pair(412, 15));
  EXPECT_EQ(b->building.btype, TypeOf(31));
}

TEST_F(TaskInterp, AFactoryWithoutMaterialWarnsOnceAndRetriesAfter35Ticks) {
  defvehicles.chassis[1].cans = 50;
  pjednotka f = Building(3, 10, 10);
  f->building.base = static_cast<int16_t>(MakeBase(0));
  Add(f, 'j', 1 + 256 * 1, 2 + 256 * 4);
  ExecuteHeadTask(f);
  EXPECT_EQ(f->action, 60);
  EXPECT_EQ(f->actionTotal, 35);
  EXPECT_EQ(Texts.size(), 1u);
  EXPECT_EQ(Hints.size(), 1u);
  for (int i = 0; i < 34; ++i) StepUnit(f);
  EXPECT_EQ(f->actionDone, 35);
  StepUnit(f);  // tried again, still without material: silent
  EXPECT_EQ(f->action, 60);
  EXPECT_EQ(f->actionDone, 2);
  EXPECT_EQ(Texts.size(), 1u);
  Pools[1]->cans = 60;
  f->actionDone = f->actionTotal;
  RunUnitsTick();
  EXPECT_EQ(f->action, 23);
  EXPECT_EQ(f->tasks, nullptr);
  EXPECT_EQ(SideTickSummary[1].remoteUnits, 1);
  EXPECT_EQ(f->building.construct[3], 4);
  EXPECT_EQ(Events, (std::vector<int32_t>{6}));
}

TEST_F(TaskInterp, AFactoryOverTheRemoteLimitDropsTheOrder) {
  InterpMultiplayer = true;
  InterpCounters[1][4] = 6;
  pjednotka f = Building(3, 10, 10);
  Add(f, 'j', 1 + 256, 2 + 256 * 4)->repeat = 1;
  ExecuteHeadTask(f);
  EXPECT_EQ(f->tasks, nullptr);
  EXPECT_TRUE(SawText(413, 6));
}

TEST_F(TaskInterp, WithTheBudgetSpentAUnitWaitsOneTickAndIsSteppedFirstNext) {
  Walker(3, 3);
  pjednotka p = Walker(5, 5);
  Order(p, 'M', 20, 20);
  PathSearchBudget = -3000;  // still negative after the tick's grant
  Tick();
  EXPECT_EQ(p->action, 9);
  EXPECT_EQ(p->actionTotal, 1);
  EXPECT_EQ(RoundRobinStart, p->id);
  EXPECT_EQ(p->plan, 0);
  Tick();  // the wait ends, the search runs
  EXPECT_GE(p->action, 1);
  EXPECT_LE(p->action, 6);
}

TEST_F(TaskInterp, AUnitWithoutAPathTellsItsSideEachTickAndGivesUpAfter141Ticks) {
  pjednotka p = Walker(5, 5);
  p->planActive = true;
  Order(p, 'M', 200, 200);  // off the map: no path
  Add(p, 'S', 7);
  int ticks = 0;
  while (p->tasks && p->tasks->code == 'M' && ticks < 300) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 142);  // failures at the ticks 1..141, given up at the 142nd
  int told = 0;
  for (auto [t, n] : Texts) told += t == 457;
  EXPECT_EQ(told, 143);  // every failed tick, and once more on giving up
  EXPECT_EQ(p->expireStop, 0);
  Tick();
  EXPECT_EQ(p->action, 9);  // the next task goes ahead
}

// "There is no path there." is the local player's: a computer side's unit that finds no path
// (also while no side is local) and a unit its commander runs say nothing, the player's own say it.
TEST_F(TaskInterp, OnlyTheLocalPlayersOwnUnitsSayThereIsNoPath) {
  static int32_t local = 0;
  WorldQueryHooks.localSide = [] { return local; };
  struct Case {
    int32_t local, side, mcId;
    bool told;
  } cases[] = {
      {1, 1, 0, true},   // the player's own order
      {1, 2, 0, false},  // another side's unit
      {0, 2, 0, false},  // a computer side while no side is local
      {0, 1, 0, false},
      {2, 2, 3, false},  // a unit of the player's side that a commander runs
  };
  int x = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "local " << c.local << " side " << c.side << " mc " << c.mcId);
    local = c.local;
    Texts.clear();
    pjednotka p = Walker(x += 2, 5);
    p->side = static_cast<uint8_t>(c.side);
    p->mcId = c.mcId;
    p->planActive = true;
    Order(p, 'M', 200, 200);  // off the map: no path
    Events.clear();
    Tick();
    EXPECT_EQ(p->plan, 0);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), 16), 1);  // the script hears of it all the same
    int told = 0;
    for (auto [t, n] : Texts) told += t == 457;
    EXPECT_EQ(told, c.told ? 1 : 0);
    ClearTaskQueue(p);
  }
}

TEST_F(TaskInterp, APersonOrderedToAFarHexWalksThereThroughTheLoop) {
  pjednotka p = Walker(3, 3);
  Order(p, 'M', 24, 22);
  int ticks = 0;
  while ((p->tasks || p->action != 0) && ticks < 2000) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(p->x, 24);
  EXPECT_EQ(p->y, 22);
  EXPECT_EQ(HexAt(24, 22).unit, p);
  EXPECT_EQ(HexAt(3, 3).unit, nullptr);
  EXPECT_EQ(p->tasks, nullptr);
  EXPECT_LT(ticks, 2000);
  // Staying there: further ticks do not move it.
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(p->x, 24);
  EXPECT_EQ(p->y, 22);
}

TEST_F(TaskInterp, AVehicleDrivesAroundAWaterWall) {
  Cells water;
  for (int x = 6; x <= 24; ++x) water.push_back({x, 14});
  BuildMapWithWater(30, 30, water);
  pjednotka v = Vehicle(15, 20, 0);
  v->vehicle.control = 3;  // computer-driven: no driver needed
  v->speed = 10;
  Order(v, 'M', 15, 8);
  int ticks = 0;
  bool crossedWater = false;
  while ((v->tasks || v->action != 0) && ticks < 4000) {
    Tick();
    ++ticks;
    if (v->y == 14 && v->x >= 6 && v->x <= 24) crossedWater = true;
  }
  EXPECT_FALSE(crossedWater);
  EXPECT_EQ(v->x, 15);
  EXPECT_EQ(v->y, 8);
  EXPECT_EQ(v->tasks, nullptr);
  EXPECT_EQ(HexAt(15, 8).unit, v);
}

TEST_F(TaskInterp, APersonWalksToAnEmptyVehicleAndGetsIn) {
  pjednotka v = Vehicle(15, 8, 0);
  v->vehicle.control = 1;
  pjednotka p = Walker(15, 20);
  Order(p, 'E', 15, 8)->target = v;
  int ticks = 0;
  while (p->person.container != v && ticks < 1000) {
    Tick();
    ++ticks;
  }
  ASSERT_EQ(p->person.container, v);
  EXPECT_EQ(v->vehicle.driver, p);
  EXPECT_EQ(HexAt(p->x, p->y).unit == p, false);
  EXPECT_EQ(HexAt(15, 8).unit, v);
  EXPECT_EQ(p->tasks, nullptr);
  // Told to get out, the driver stands beside the vehicle again.
  Add(v, 'U');
  Tick();
  EXPECT_EQ(p->person.container, nullptr);
  EXPECT_EQ(v->vehicle.driver, nullptr);
  EXPECT_EQ(HexAt(p->x, p->y).unit, p);
  EXPECT_EQ(v->tasks, nullptr);
}

// Work that starts beside its target: the action each task code begins with.
TEST_F(TaskInterp, ArrivingBesideTheTargetStartsTheWork) {
  struct Case {
    TTaskCode code;
    int cls;
    int32_t action;  // -1: the task ends without an action
  };
  const Case cases[] = {{'r', 3, 15}, {'o', 2, 20}, {'l', 4, 14}, {'k', 4, 44}, {'p', 1, 41}, {'p', 2, -1}};
  const int row = 10;
  for (const Case& c : cases) {
    // every case in a world of its own
    TearDown();
    SetUp();
    InterpTech[1][32] = true;  // hacking
    pjednotka u = Walker(10, row, c.cls);
    u->person.skill[2] = 5;
    pjednotka target = nullptr;
    if (c.code == 'r' || c.code == 'k') {
      target = Vehicle(11, row, 0, 1);
      target->vehicle.control = c.code == 'k' ? 3 : 1;
      if (c.code == 'k') target->side = 2;
      target->lives = 600;
    } else if (c.code == 'o') {
      target = Building(5, 11, row);
      target->maxLives = 1000;
      target->lives = 600;
    } else if (c.code == 'l') {
      target = Walker(11, row);
      target->lives = 400;
    }
    Order(u, c.code, 11, row, target);
    Events.clear();
    for (int i = 0; i < 60 && u->tasks && u->action != c.action; ++i) Tick();
    if (c.action < 0) {
      EXPECT_EQ(u->tasks, nullptr) << c.code;
      EXPECT_EQ(u->action, 0) << c.code;
      continue;
    }
    EXPECT_EQ(u->action, c.action) << c.code;
    if (c.code == 'l') {
      EXPECT_NE(std::find(Events.begin(), Events.end(), 60), Events.end());
    }
  }
}

TEST_F(TaskInterp, OilCarriedToAVehicleFillsItsTankUnitByUnit) {
  pjednotka v = Vehicle(14, 10, 0);
  v->vehicle.fuel = 0;
  v->vehicle.fuelMax = 10000;
  pjednotka p = Walker(10, 10);
  p->person.cargoKind = 2;
  p->person.cargoAmount = 5;
  Order(p, 'O', 11, 10, v);
  std::vector<int32_t> fuel;
  for (int i = 0; i < 400 && p->tasks; ++i) {
    Tick();
    if (fuel.empty() || fuel.back() != v->vehicle.fuel) fuel.push_back(v->vehicle.fuel);
  }
  EXPECT_EQ(p->tasks, nullptr);
  EXPECT_EQ(fuel, (std::vector<int32_t>{0, 3334, 6668, 10000}));
  EXPECT_EQ(p->person.cargoAmount, 2);
}

TEST_F(TaskInterp, TamingWithNoAnimalAroundTellsTheSide) {
  pjednotka p = Walker(10, 10, 4);
  Order(p, 'T', 12, 10);
  for (int i = 0; i < 60 && p->tasks; ++i) Tick();
  EXPECT_EQ(p->tasks, nullptr);
  EXPECT_NE(std::find(Texts.begin(), Texts.end(), std::make_pair(460, 0)), Texts.end());
}

TEST_F(TaskInterp, APersonEntersABuildingAndLeavesIt) {
  pjednotka b = Building(5, 15, 10, {{0, 1}, {1, 1}});
  pjednotka p = Walker(15, 20);
  Order(p, 'M', 15, 11);
  TTaskNode* enter = Add(p, 'e');
  enter->target = b;
  int ticks = 0;
  while (p->person.container != b && ticks < 1000) {
    Tick();
    ++ticks;
  }
  ASSERT_EQ(p->person.container, b);
  EXPECT_EQ(b->building.insideCount, 1);
  EXPECT_EQ(b->building.inside[0], p);
  EXPECT_EQ(HexAt(15, 11).unit, nullptr);
  EXPECT_EQ(p->x, 15);
  EXPECT_EQ(p->y, 10);
  EXPECT_NE(std::find(Events.begin(), Events.end(), 28), Events.end());
  Tick();
  EXPECT_EQ(p->person.container, b);  // stays inside without a task

  Add(p, 'u');
  Tick();
  EXPECT_EQ(p->person.container, nullptr);
  EXPECT_EQ(b->building.insideCount, 0);
  EXPECT_EQ(p->x, 15);
  EXPECT_EQ(p->y, 11);
  EXPECT_EQ(HexAt(15, 11).unit, p);
  EXPECT_NE(std::find(Events.begin(), Events.end(), 29), Events.end());
  // Then it walks away again.
  Order(p, 'M', 15, 16);
  for (int i = 0; i < 300 && (p->tasks || p->action); ++i) Tick();
  EXPECT_EQ(p->y, 16);
}

TEST_F(TaskInterp, LeavingWaitsWhileEveryExitIsTaken) {
  std::vector<int32_t> heard;
  static auto* sink = &heard;
  UnitLoopHooks.playExclamation = [](pjednotka, int32_t, int32_t situation, bool) { sink->push_back(situation); };
  pjednotka b = Building(5, 15, 10, {{0, 1}});
  pjednotka p = Walker(20, 20);
  PutInside(p, b);
  pjednotka blocker = Walker(15, 11);
  blocker->state = 4;  // holding: it will not move, so nobody complains
  Add(p, 'u');
  ExecuteHeadTask(p);
  EXPECT_EQ(p->person.container, b);
  EXPECT_EQ(p->tasks->code, 'u');
  EXPECT_TRUE(heard.empty());
  blocker->state = 1;
  ExecuteHeadTask(p);
  EXPECT_EQ(heard, (std::vector<int32_t>{29}));
}

TEST_F(TaskInterp, AClassChangeRespectsTheSpecialistLimit) {
  InterpMultiplayer = true;
  InterpTech[1][12] = true;  // the technology that opens class 5
  pjednotka b = Building(5, 15, 10, {{0, 1}});
  pjednotka p = Walker(20, 20, 1);
  PutInside(p, b);
  SideTickSummary[1].specialists = 2;  // the cap without research is 2
  Add(p, '!', 5);
  ExecuteHeadTask(p);
  EXPECT_EQ(p->tasks, nullptr);
  EXPECT_EQ(p->action, 0);
  EXPECT_TRUE(SawText(415, 2));
  InterpTech[1][53] = true;  // the top level: -5
  SideTickSummary[1].specialists = 5;
  Add(p, '!', 5);
  ExecuteHeadTask(p);
  EXPECT_TRUE(SawText(416, 5));
  // Another class goes ahead, and the change ends with the new class.
  p->person.class_ = 2;
  Add(p, '!', 1);
  ExecuteHeadTask(p);
  EXPECT_EQ(p->action, 22);
  EXPECT_EQ(p->person.otherA, 1);
  p->actionDone = p->actionTotal;
  FinishUnitAction(p);
  EXPECT_EQ(p->person.class_, 1);
  // Under the cap a specialist is counted at once for the rest of the tick.
  SideTickSummary[1].specialists = 1;
  InterpTech[1][53] = false;
  p->action = 0;
  Add(p, '!', 5);
  ExecuteHeadTask(p);
  EXPECT_EQ(p->action, 22);
  EXPECT_EQ(SideTickSummary[1].specialists, 2);
}

TEST_F(TaskInterp, ABuilderBlockedByUnitsTries35TimesBeforeTheRefusal) {
  defbuildings.buildings[TypeOf(0)].cans = 0;
  pjednotka e = Walker(10, 10, 2);
  pjednotka stander = Walker(12, 10);
  stander->state = 1;  // a moving unit: the site may be cleared
  TTaskNode* t = Order(e, 'B', 12, 10);
  t->param1 = TypeOf(0);
  int tries = 0;
  while (e->tasks && tries < 100) {
    RunArrivalAction(e);
    if (e->action == 9) {
      EXPECT_EQ(e->actionTotal, 10);
      ++tries;
      e->action = 0;
    }
  }
  EXPECT_EQ(tries, 35);
  EXPECT_EQ(e->noStop, 0);
  EXPECT_TRUE(SawText(443));
  // The site cleared: the depot goes up and the builder helps it.
  ClearTaskQueue(stander);
  RemoveUnitFootprint(stander, false);
  stander->x = 20;
  PlaceUnitFootprint(stander, false);
  Order(e, 'B', 12, 10)->param1 = TypeOf(0);
  RunArrivalAction(e);
  pjednotka depot = HexAt(12, 10).unit;
  ASSERT_TRUE(IsBuildingUnit(depot));
  EXPECT_EQ(depot->action, 18);
  EXPECT_EQ(depot->lives, 1);
  ASSERT_NE(e->tasks, nullptr);
  EXPECT_EQ(e->tasks->code, 'h');
  EXPECT_EQ(e->tasks->target, depot);
  // The depot founds its base.
  EXPECT_EQ(BaseCount, 1);
  EXPECT_EQ(depot->building.base, 1);
}

TEST_F(TaskInterp, ABuildingGoesUpInTheBaseThatPaysForIt) {
  defbuildings.buildings[TypeOf(26)].cans = 30;
  pjednotka depot = Building(0, 5, 10);
  depot->building.base = static_cast<int16_t>(MakeBase(100));
  Bases[1].depot = depot;
  pjednotka e = Walker(10, 10, 2);
  Order(e, 'B', 12, 10)->param1 = TypeOf(26);
  RunArrivalAction(e);
  pjednotka plant = HexAt(12, 10).unit;
  ASSERT_TRUE(IsBuildingUnit(plant));
  EXPECT_EQ(plant->action, 18);
  EXPECT_EQ(plant->building.base, 1);
  EXPECT_EQ(Pools[1]->cans, 70);
}

// A laboratory's slots hold building types: a technology of a specialised kind is researched in
// a laboratory whose slot holds a type of that kind, not in one whose slot number merely equals it.
TEST_F(TaskInterp, ASpecialisedLaboratoryResearchesTheTechnologiesOfItsKind) {
  deftech[7].lab = 11;
  deftech[7].time = 5;
  struct TCase {
    int32_t slotType;
    bool researches;
  } cases[] = {{TypeOf(11), true}, {11, false}, {TypeOf(12), false}};
  for (const TCase& c : cases) {
    pjednotka lab = Building(7, 20, 20);
    lab->building.labKind1 = static_cast<uint8_t>(c.slotType);
    Add(lab, 'i', 7);
    ExecuteHeadTask(lab);
    EXPECT_EQ(lab->action == 26, c.researches) << c.slotType;
    EXPECT_EQ(lab->building.research == 7, c.researches) << c.slotType;
    destroy_unit(lab, false);
  }
}

// A builder with a reserved identifier erects the building under it and lets the reservation go;
// an identifier reserved for a builder who is gone goes to the next new unit.
TEST_F(TaskInterp, ABuildingGetsTheIdentifierReservedForItsBuilder) {
  defbuildings.buildings[TypeOf(0)].cans = 0;
  pjednotka e = Walker(10, 10, 2);
  const int32_t reserved = ReserveUnitId();
  ASSERT_EQ(reserved, UnitCount);
  e->person.reservedBuildingId = static_cast<int16_t>(reserved);
  pjednotka later = Walker(30, 30);  // made after the reservation
  ASSERT_NE(later->id, reserved);
  Order(e, 'B', 12, 10)->param1 = TypeOf(0);
  RunArrivalAction(e);
  pjednotka depot = HexAt(12, 10).unit;
  ASSERT_TRUE(IsBuildingUnit(depot));
  EXPECT_EQ(depot->id, reserved);
  EXPECT_EQ(e->person.reservedBuildingId, 0);

  // The identifier held for the building queued next moves up once the first stands.
  destroy_unit(depot, false);
  pjednotka second = Walker(10, 20, 2);
  const int32_t head = ReserveUnitId(), queued = ReserveUnitId();
  second->person.reservedBuildingId = static_cast<int16_t>(head);
  second->person.reservedNextIds[0] = static_cast<int16_t>(queued);
  Order(second, 'B', 12, 20)->param1 = TypeOf(0);
  RunArrivalAction(second);
  ASSERT_TRUE(IsBuildingUnit(HexAt(12, 20).unit));
  EXPECT_EQ(HexAt(12, 20).unit->id, head);
  EXPECT_EQ(second->person.reservedBuildingId, queued);
  EXPECT_EQ(second->person.reservedNextIds[0], 0);
  destroy_unit(second, false);

  pjednotka gone = Walker(20, 20, 2);
  const int32_t unused = ReserveUnitId();
  gone->person.reservedBuildingId = static_cast<int16_t>(unused);
  const int32_t count = UnitCount;
  destroy_unit(gone, false);
  pjednotka next = Walker(22, 22);
  EXPECT_EQ(next->id, unused);
  EXPECT_EQ(UnitCount, count);
}

TEST_F(TaskInterp, AFinishedVehicleLeavesTheFactoryOnATenthTickOnceTheExitIsFree) {
  defvehicles.chassis[1].unitSize = 1;
  pjednotka f = FactoryWithVehicle(5, 3, 4, 1);
  const int ex = 10 + 5 * HexDX[1], ey = 5 + 5 * HexDY[1];
  pjednotka block = Building(0, ex, ey);
  InterpTick = 1;
  for (int i = 0; i < 150; ++i) {
    StepUnit(f);
    ++InterpTick;
  }
  EXPECT_EQ(f->action, 24);
  EXPECT_EQ(f->actionDone, f->actionTotal - 1);
  RemoveUnitFootprint(block, false);
  destroy_unit(block, false, true);
  int ticks = 0;
  while (!IsVehicleUnit(HexAt(ex, ey).unit) && ticks < 30) {
    StepUnit(f);
    ++InterpTick;
    ++ticks;
  }
  EXPECT_EQ((InterpTick - 1) % 10, 0);  // released on a tick that is a multiple of 10
  EXPECT_EQ(f->actionDone, f->actionTotal);
  pjednotka v = HexAt(ex, ey).unit;
  ASSERT_TRUE(IsVehicleUnit(v));
  EXPECT_EQ(v->action, 25);
  EXPECT_EQ(v->fromX, 10);
  EXPECT_EQ(v->vehicle.weapon, 4);
  EXPECT_NE(std::find(Events.begin(), Events.end(), 5), Events.end());
}

// A vehicle that cannot drive away (out of fuel, or without its driver) on the exit never makes
// room: the finished vehicle comes out beside it on the next tenth tick. One that can drive is
// asked to make room and waited for.
TEST_F(TaskInterp, AVehicleStrandedOnTheFactoryExitIsDrivenAround) {
  defvehicles.chassis[1].unitSize = 1;
  int row = 5;
  for (const char* blocker : {"out of fuel", "no driver", "able to drive"}) {
    SCOPED_TRACE(blocker);
    const int ex = 10 + 5 * HexDX[1], ey = row + 5 * HexDY[1];
    pjednotka f = FactoryWithVehicle(row, 3, 4, 103);
    row += 8;
    pjednotka stuck = Vehicle(ex, ey, 1);
    stuck->vehicle.fuel = stuck->vehicle.fuelMax = 1000;
    if (blocker[0] != 'n') {
      pjednotka driver = Walker(1, 1);
      RemoveUnitFootprint(driver, false);
      driver->person.container = stuck;
      stuck->vehicle.driver = driver;
    }
    if (blocker[0] == 'o') {
      stuck->vehicle.fuel = 0;
      stuck->vehicle.outOfFuel = true;
    }
    const int32_t before = UnitCount;
    while (InterpTick % 10 != 0) ++InterpTick;
    StepUnit(f);
    ++InterpTick;
    EXPECT_EQ(HexAt(ex, ey).unit, stuck);
    if (blocker[0] == 'a') {
      EXPECT_EQ(f->action, 24);
      EXPECT_EQ(UnitCount, before);
      continue;
    }
    EXPECT_EQ(f->actionDone, f->actionTotal);
    EXPECT_EQ(UnitCount, before + 1);
    pjednotka v = UnitCount > before ? UnitTable[UnitCount] : nullptr;
    if (!IsVehicleUnit(v)) {
      ADD_FAILURE() << "no vehicle came out";
      continue;
    }
    EXPECT_EQ(HexAt(v->x, v->y).unit, v);
    EXPECT_GE(HexDistance(v->x, v->y, ex, ey), 1);
    EXPECT_LE(HexDistance(v->x, v->y, ex, ey), 4);
    EXPECT_EQ(v->action, 25);
  }
}

}  // namespace
}  // namespace zk::pathtest

namespace zk::pathtest {
namespace {

TEST_F(TaskInterp, ABuildingTurnsToItsTargetAndKeepsAnOpenTurnTask) {
  pjednotka b = Building(36, 10, 10);
  Add(b, 'R')->x = 14;
  b->tasks->y = 10;
  ExecuteHeadTask(b);
  EXPECT_EQ(b->dir, HexDirectionTo(10, 10, 14, 10));
  ASSERT_NE(b->tasks, nullptr);  // without param2 it stays at the head
  EXPECT_EQ(HexAt(10, 10).unit, b);
  b->tasks->param2 = 1;
  ExecuteHeadTask(b);
  EXPECT_EQ(b->tasks, nullptr);
}

TEST_F(TaskInterp, ACarrierHandsItsLoadToANeighbour) {
  pjednotka a = Walker(10, 10, 2);
  pjednotka b = Walker(11, 10, 2);
  a->person.cargoKind = 2;
  a->person.cargoAmount = 10;
  Order(a, '5', 11, 10, b);
  RunArrivalAction(a);
  EXPECT_EQ(b->person.cargoKind, 2);
  EXPECT_EQ(b->person.cargoAmount, 10);
  EXPECT_EQ(a->person.cargoKind, 0);
  EXPECT_EQ(a->tasks, nullptr);
}

}  // namespace
}  // namespace zk::pathtest

namespace zk::pathtest {
namespace {

// An idle unit's job search ends in the job itself: at once where the unit stands at its goal,
// after a walk where it does not.
TEST_F(TaskInterp, AnIdleUnitTakesUpTheJobItFinds) {
  struct Case {
    const char* what;
    int mechanicX;  // 0: an armed vehicle in place of the mechanic
    int32_t action;
  };
  const Case cases[] = {{"a mechanic beside a damaged vehicle", 17, 15},
                        {"a mechanic five hexes away", 22, 15},
                        {"an armed vehicle in reach of a seen enemy", 0, 32}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    defmicrologic.maxJob = 500;
    WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : (a == 0 || b == 0) ? 0 : 2; };
    pjednotka worker = nullptr, job = nullptr;
    if (c.mechanicX) {
      job = Vehicle(15, 15);
      job->lives = 300;
      worker = Walker(c.mechanicX, 15, 3);
    } else {
      worker = Vehicle(15, 15);
      worker->vehicle.control = 3;  // computer-driven: it acts without a driver
      worker->range = 4;
      worker->weaponKind = 4;
      worker->vehicle.weapon = 2;
      worker->vehicle.turretKind = 3;
      job = Person(18, 15, 1, 2);
      job->seenBy[1] = 1;
    }
    Order(worker, '~', 0, 0);
    for (int i = 0; i < 120 && worker->actionTarget != job; ++i) Tick();
    EXPECT_EQ(worker->actionTarget, job) << c.what;
    // A shot the weapon pass cannot fire this tick ends the firing action at once.
    if (c.action != 32) { EXPECT_EQ(worker->action, c.action) << c.what; }
  }
}

// A careful person (wounded, of the local side) that can shoot an enemy from where it stands
// takes that attack at once instead of walking to a firing position.
TEST_F(TaskInterp, ACarefulPersonAttacksAtOnceWhatItCanShoot) {
  defmicrologic.maxJob = 500;
  WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : (a == 0 || b == 0) ? 0 : 2; };
  pjednotka p = Walker(10, 10, 1);
  p->lives = 400;
  p->weaponKind = 4;  // fires over obstacles
  p->range = 6;
  pjednotka enemy = Person(13, 10, 1, 2);
  enemy->seenBy[1] = 1;
  InstallWeaponHooks();  // the job search asks the weapons' reach
  Order(p, '~', 0, 0);
  Tick();
  CanFireAtUnitHook = nullptr;
  EXPECT_EQ(p->actionTarget, enemy);
  EXPECT_TRUE(p->action == 32 || p->action == 33 || p->action == 34) << p->action;
  EXPECT_EQ(p->x, 10);
}

// A driver shot at while out of its vehicle runs back into it.
TEST_F(TaskInterp, AnAttackedDriverGetsBackIntoItsVehicle) {
  defmicrologic.maxJob = 500;
  WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : (a == 0 || b == 0) ? 0 : 2; };
  WorldQueryHooks.sideOption = [](int32_t, int32_t option) { return option == 152; };
  pjednotka car = Vehicle(15, 15);
  pjednotka driver = Walker(19, 15, 1);
  driver->modeX = -1;
  driver->modeY = car->id;
  pjednotka enemy = Person(26, 26, 1, 2);
  driver->hitBy = enemy->id;
  driver->hitTime = InterpTick;
  Order(driver, '~', 0, 0);
  Tick();
  // At once, not after the homesick wait.
  ASSERT_NE(driver->tasks, nullptr);
  EXPECT_EQ(driver->tasks->code, 'E');
  EXPECT_EQ(driver->tasks->target, car);
  for (int i = 0; i < 200 && car->vehicle.driver != driver; ++i) Tick();
  EXPECT_EQ(car->vehicle.driver, driver);
  EXPECT_EQ(driver->person.container, car);
}

// A walker asks a held friend standing in a narrow pass to step aside, and gets through.
TEST_F(TaskInterp, AWalkerAsksAHeldFriendOnItsWayToStepAside) {
  for (int x = 4; x <= 26; ++x) {
    if (x != 12) HexAt(x, 9).blocked = 1;  // one niche beside the pass
    HexAt(x, 11).blocked = 1;
  }
  pjednotka walker = Walker(6, 10);
  pjednotka friend_ = Walker(12, 10);
  friend_->unitMode = true;
  friend_->state = 3;
  friend_->lives = 500;  // too tired to wander off by itself
  Order(walker, 'M', 18, 10);
  bool stepped = false;
  for (int i = 0; i < 400 && !(walker->x == 18 && walker->y == 10); ++i) {
    Tick();
    stepped = stepped || friend_->y == 9;
  }
  EXPECT_EQ(walker->x, 18);
  EXPECT_EQ(walker->y, 10);
  EXPECT_TRUE(stepped);  // into the niche, and home again once the walker has passed
}

// The capture-or-attack order on an enemy building: an engineer captures it, a soldier attacks.
TEST_F(TaskInterp, TheCaptureOrAttackOrderCapturesWhereTheUnitMay) {
  for (const auto& [cls, code] : {std::pair{2, 'e'}, std::pair{1, 'A'}}) {
    TearDown();
    SetUp();
    pjednotka b = Building(5, 15, 10, {{-1, 0}}, 2);
    b->seenBy[1] = 1;
    pjednotka u = Walker(11, 10, cls);
    u->weaponKind = 4;
    u->range = 6;
    Order(u, '}', 15, 10);
    Tick();
    ASSERT_NE(u->tasks, nullptr);
    EXPECT_EQ(u->tasks->code, code) << cls;
    EXPECT_EQ(u->tasks->target, b) << cls;
    if (code != 'e') continue;
    for (int i = 0; i < 80 && u->action != 36; ++i) Tick();
    EXPECT_EQ(u->action, 36);
  }
}

// 'U' for a person in a busy vehicle: a wounded person stays unless the drugs keep it able.
TEST_F(TaskInterp, AWoundedButAblePersonStaysInABusyVehicle) {
  for (const bool drugs : {false, true}) {
    TearDown();
    SetUp();
    InterpTech[1][5] = drugs;  // stimulation drugs
    pjednotka car = Vehicle(15, 15);
    pjednotka p = Walker(15, 15);
    RemoveUnitFootprint(p, false);
    p->person.container = car;
    car->vehicle.driver = p;
    p->nation = 2;
    p->lives = 200;
    Add(car, '4');  // the vehicle stands waiting: its queue stays
    Add(p, 'U');
    Tick();
    EXPECT_EQ(p->person.container == car, drugs) << drugs;
    EXPECT_EQ(p->tasks, nullptr) << drugs;
  }
}

// The released vehicle: the exit is cleared first, the driver is seated as boarding seats one
// (the selection moves to the vehicle), and the local side sees the weapon's hint once.
TEST_F(TaskInterp, AReleasedVehicleSeatsItsDriverAndShowsItsWeaponHint) {
  static std::vector<std::u16string> shown;
  shown.clear();
  ClearHintMemory();
  HintHooks.showHint = [](const std::u16string& text, int32_t, int32_t, int32_t, int32_t) { shown.push_back(text); };
  HintFile.lines.Clear();
  HintFile.lines.Add(u"COMMON HINT X W4");
  HintFile.lines.Add(u"A gun of its own");
  defvehicles.chassis[1].unitSize = 1;
  defvehicles.weapons[4].name = "W4";
  // A held friend on the side line of the exit, clear of the new vehicle's body (stepped before
  // the factory, so that it still holds the request when the tick ends).
  const int sx = 10 + HexDX[5] + 2 * HexDX[1], sy = 5 + HexDY[5] + 2 * HexDY[1];
  pjednotka bystander = Walker(sx, sy);
  bystander->state = 3;
  pjednotka f = Building(3, 10, 5);
  f->dir = 1;
  f->building.construct[0] = 1;
  f->building.construct[1] = 1;
  f->building.construct[2] = 1;
  f->building.construct[3] = 4;
  pjednotka soldier = Walker(10, 5);
  PutInside(soldier, f);
  soldier->selected = true;
  SetUnitAction(f, 24, 103, 105);
  while (InterpTick % 10 != 0) ++InterpTick;
  Tick();
  pjednotka v = soldier->person.container;
  ASSERT_TRUE(IsVehicleUnit(v));
  EXPECT_EQ(v->vehicle.driver, soldier);
  EXPECT_FALSE(soldier->selected);
  EXPECT_EQ(soldier->modeY, v->id);
  EXPECT_NE(HeldLink(bystander), nullptr);
  EXPECT_EQ(shown, std::vector<std::u16string>{u"A gun of its own"});
  HintHooks.showHint = nullptr;
  HintFile.lines.Clear();
}

}  // namespace
}  // namespace zk::pathtest
