// The jobs of the skirmish commander's passes: crate claims that last only while a worker goes for
// the crate, the build jobs of a base without depot, the parking area of a vehicle, the laboratory
// job, the deliveries of cargo vehicles, the factory's vehicles and the fortifications with their
// weapons.
#include "engine/behaviour/TTaskNode.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/world/UAreas.h"
#include "engine/world/UCreation.h"
#include "engine/world/RuleTables.h"
#include "engine/world/U_Map.h"
#include "tests/commanders/commander_fixture.h"

#include <algorithm>

namespace zk::mctest {
namespace {

int32_t Pack(int x, int y) { return x + 1024 * y; }

class McSkirmishJobs : public CommanderWorld {
 protected:
  void TearDown() override {
    FreeAllAreas();
    CommanderWorld::TearDown();
  }
  int NewSkirmish(const std::vector<int32_t>& units, pjednotka depot = nullptr) {
    const int slot = NewMc(kMcSkirmish, 1, units);
    NewMcSkirmishData(slot);
    if (depot) McSkirmishData(slot)->depot = static_cast<int16_t>(depot->id);
    return slot;
  }
  static void Pass(int slot) {
    for (int i = 0; i < kMcsPassSteps; ++i) McSkirmishTick(slot);
  }
  static pjednotka Crate(int x, int y, int amount) {
    TCrateCreate c;
    c.x = x;
    c.y = y;
    c.amount = amount;
    c.place = true;
    pjednotka k = CreateCrate(c);
    EXPECT_NE(k, nullptr);
    k->seenBy[1] = 1;
    return k;
  }
  static int JobsOfKind(int slot, const std::string& kind) {
    const std::vector<std::string> lines = McsDescribeLastJobs(slot);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&kind](const std::string& l) { return l.rfind(kind + " ", 0) == 0; }));
  }
  static void Task(pjednotka u, uint8_t code, int x = 0, int y = 0) {
    TTaskNode* t = AppendTask(u, 1);
    t->code = code;
    t->x = x;
    t->y = y;
  }
  static std::string Codes(const tclovek* u) {
    std::string s;
    for (const TTaskNode* t = u->tasks; t; t = t->next) s += static_cast<char>(t->code);
    return s;
  }
};

// A claimed crate stays out of the targets while a unit of the side goes for it; a claim nobody
// holds any more, or of a crate that is gone, is let go, and a crate still lying there is a
// target again.
TEST_F(McSkirmishJobs, ACrateClaimLastsWhileAWorkerGoesForTheCrate) {
  pjednotka depot = PlacedBuilding(0, 10, 10);
  depot->building.base = 1;
  Crate(14, 12, 3);
  Crate(16, 12, 2);
  pjednotka other = Walker(30, 30, 1);  // of the side, not of the commander
  Task(other, 's', 14, 12);
  const int slot = NewSkirmish({Walker(25, 25, 1)->id}, depot);
  TMcSkirmishData& d = *McSkirmishData(slot);
  for (int32_t pos : {Pack(14, 12), Pack(16, 12), Pack(18, 12)}) IntArrayAdd(d.crates[7], pos);
  Pass(slot);
  ASSERT_EQ(d.crates[7].count, 1);
  EXPECT_EQ(d.crates[7].ids[1], Pack(14, 12));
  EXPECT_TRUE(IntArrayContains(d.crates[2], Pack(16, 12)));
  EXPECT_FALSE(IntArrayContains(d.crates[3], Pack(14, 12)));

  // The holder gives up: the crate goes back into its class list.
  ClearTaskQueue(other);
  Pass(slot);
  EXPECT_FALSE(IntArrayContains(d.crates[7], Pack(14, 12)));
  EXPECT_TRUE(IntArrayContains(d.crates[3], Pack(14, 12)) || IntArrayContains(d.crates[7], Pack(14, 12)));
}

// Over many passes the commander's engineer goes on to the crate it claimed instead of being sent
// from crate to crate, and brings the material home.
TEST_F(McSkirmishJobs, ACollectorKeepsTheCrateItClaimed) {
  pjednotka depot = PlacedBuilding(0, 10, 10);
  depot->building.base = 1;
  Crate(14, 12, 1);
  Crate(8, 14, 1);
  pjednotka engineer = Walker(11, 13, 2);
  const int slot = NewSkirmish({engineer->id}, depot);
  Pass(slot);
  ASSERT_NE(engineer->tasks, nullptr);
  ASSERT_EQ(engineer->tasks->code, 's');
  const int32_t x = engineer->tasks->x, y = engineer->tasks->y;
  for (int i = 0; i < 3; ++i) {
    Pass(slot);
    ASSERT_NE(engineer->tasks, nullptr);
    EXPECT_EQ(engineer->tasks->code, 's');
    EXPECT_EQ(engineer->tasks->x, x);
    EXPECT_EQ(engineer->tasks->y, y);
  }
}

// Without a depot only one build job is made, whatever the number of workers: five power plants
// to build give one job, and three once the depot stands.
TEST_F(McSkirmishJobs, ABaseWithoutDepotHasOneBuildJob) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(Walker(4 + i, 25, 2)->id);
  const int slot = NewSkirmish(ids);
  std::vector<TMcArg> sites{I(5)}, steps;
  for (int i = 1; i <= 5; ++i) {
    sites.push_back(L({I(12 + 3 * i), I(15), I(0)}));
    steps.push_back(L({I(mcs_Build), I(26), I(i)}));
  }
  McSSetPosList(slot, L({L(sites)}));
  McSSetStrategy(slot, L(steps));
  Pass(slot);
  EXPECT_EQ(JobsOfKind(slot, "build"), 1);

  pjednotka depot = PlacedBuilding(0, 10, 10);
  depot->building.base = 1;
  McSkirmishData(slot)->depot = static_cast<int16_t>(depot->id);
  Pass(slot);
  EXPECT_EQ(JobsOfKind(slot, "build"), 1 + 12 / 6);
}

// A vehicle of an entry without a parking area of its own parks in the default area; one of an
// entry with its own area parks there.
TEST_F(McSkirmishJobs, VehiclesOfAnEntryWithoutParkingUseTheDefaultArea) {
  const int area = AddArea("park", 0, 0, false, ' ', new TAreaBitmap{30, 30, 2, 2, std::vector<uint8_t>(4, 1)});
  const int own = AddArea("own", 0, 0, false, ' ', new TAreaBitmap{34, 30, 2, 2, std::vector<uint8_t>(4, 1)});
  struct TCase {
    int32_t entryParking;
    int32_t expectedArea;
  } cases[] = {{-1, area}, {own, own}};
  for (const TCase& c : cases) {
    pjednotka v = Vehicle(12, 12);
    v->vehicle.control = 3;  // computer-controlled: it drives itself
    // The commander needs one worker to plan at all.
    const int slot = NewSkirmish({Walker(3, 3, 1)->id});
    TMcSkirmishData& d = *McSkirmishData(slot);
    d.side = 1;
    d.defaultParking = TMcArea{1, area, 0, 0, 0};
    ASSERT_EQ(McSSetVehicleEntry(slot, 0, {1}, {1}, {1}, {1}, c.entryParking), 1);
    IntArrayAdd(d.vehicles[1].built, v->id);
    IntArrayAdd(d.vehicleList, v->id);
    Pass(slot);
    ASSERT_NE(v->tasks, nullptr) << c.entryParking;
    EXPECT_EQ(v->tasks->code, 'M');
    EXPECT_EQ(v->tasks->param2, c.expectedArea) << c.entryParking;
    KillMc(McId(slot));
    ClearTaskQueue(v);
  }
}

// The laboratory job: the laboratory's queue is made anew even while it researches the right
// technology, and a person inside who is no scientist is made one.
TEST_F(McSkirmishJobs, TheLaboratoryJobRetrainsThoseInsideAndRenewsTheQueue) {
  pjednotka depot = PlacedBuilding(0, 10, 10);
  pjednotka lab = PlacedBuilding(6, 20, 20);
  depot->building.base = lab->building.base = 1;
  deftech[5].lab = 9;
  pjednotka soldier = Person(20, 20, 1);
  soldier->placed = false;
  soldier->person.container = lab;
  lab->building.inside[lab->building.insideCount++] = soldier;
  SetUnitAction(lab, 26, 1, 1000);
  lab->building.research = 5;
  Task(lab, 'x');  // a leftover that the job replaces
  const int slot = NewSkirmish({soldier->id}, depot);
  McSSetStrategy(slot, L({L({I(mcs_Tech), I(5)})}));
  Pass(slot);
  EXPECT_EQ(Codes(lab), "");
  EXPECT_EQ(Codes(soldier), "!");
  EXPECT_EQ(soldier->tasks->param1, 4);
}

// A base short of crates: the crate job takes the priority of the step that waits for them, its
// capacity is what the crates hold, and it takes the engineer before the nearer soldier (an
// engineer scores 1000 for collecting, anyone else 900 less its skills, wherever they stand).
TEST_F(McSkirmishJobs, TheCrateJobOfAShortBaseTakesTheEngineerFirst) {
  WorldQueryHooks.baseStore = [](int32_t, int32_t) { return 0; };
  defbuildings.buildings[TypeOfKind(26)].cans = 30;
  pjednotka depot = PlacedBuilding(0, 10, 10);
  depot->building.base = 1;
  Crate(14, 12, 2);
  pjednotka soldier = Walker(13, 12, 1);
  pjednotka engineer = Walker(30, 30, 2);
  soldier->person.skill[1] = 3;
  const int slot = NewSkirmish({soldier->id, engineer->id}, depot);
  McSSetPosList(slot, L({L({I(5), L({I(20), I(15), I(0)})})}));
  McSSetStrategy(slot, L({L({I(mcs_Build), I(26), I(1)})}));
  Pass(slot);
  const std::vector<std::string> lines = McsDescribeLastJobs(slot);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "crates place " + std::to_string(depot->id) + " target 0 step 1 prio 3.927e+09 cap 2 load 2 par 0 0 0 0 units " +
                          std::to_string(engineer->id) + " " + std::to_string(soldier->id));
  EXPECT_EQ(JobsOfKind(slot, "build"), 0);  // the plant waits for the crates
  ASSERT_NE(engineer->tasks, nullptr);
  EXPECT_EQ(engineer->tasks->code, 's');
  WorldQueryHooks.baseStore = nullptr;
}

// Steps the main list can't follow are reported with their line: a position number beyond the
// fifteen, a kind of building without a position list, and a position the list leaves empty.
TEST_F(McSkirmishJobs, StepsWithoutAPositionAreReportedWithTheirLine) {
  std::vector<std::pair<std::string, int64_t>> reports;
  McsReportErrorHook = [&reports](const std::string& problem, int64_t line) { reports.emplace_back(problem, line); };
  const int slot = NewSkirmish({Walker(13, 12, 2)->id});
  McSSetPosList(slot, L({L({I(5), L({I(20), I(15), I(0)})})}));
  McSSetStrategy(slot, L({L({I(mcs_Build), I(26), I(16)}), L({I(mcs_Build), I(35), I(1)}), L({I(mcs_Build), I(26), I(9)}),
                          L({I(mcs_Build), I(26), I(1)})}));
  Pass(slot);
  McsReportErrorHook = nullptr;
  const std::vector<std::pair<std::string, int64_t>> expected = {{"Totally out of building position list.", 1},
                                                                 {"Unsupported kind of building.", 2},
                                                                 {"Out of building position list.", 3}};
  EXPECT_EQ(reports, expected);
}

// A crate nearer to an enemy's depot than to the commander's lies in the enemy's base: no worker
// is sent for it, however near the worker stands; a crate on the commander's side of the map is
// collected.
TEST_F(McSkirmishJobs, NoWorkerIsSentForACrateInTheEnemysBase) {
  pjednotka depot = PlacedBuilding(0, 10, 10);
  depot->building.base = 1;
  PlacedBuilding(0, 40, 10, 2);
  WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : 2; };
  Crate(30, 12, 2);
  pjednotka engineer = Walker(29, 12, 2);
  const int slot = NewSkirmish({engineer->id}, depot);
  Pass(slot);
  EXPECT_EQ(engineer->tasks, nullptr);
  Crate(20, 12, 1);
  Pass(slot);
  ASSERT_NE(engineer->tasks, nullptr);
  EXPECT_EQ(engineer->tasks->code, 's');
  EXPECT_EQ(engineer->tasks->x, 20);
  WorldQueryHooks.attitude = nullptr;
}

// A dying person is no worker: the crate job goes to the able engineer far off, the dying one
// beside the crate is given nothing, and once nobody able is left the commander plans no more.
TEST_F(McSkirmishJobs, ADyingPersonTakesNoJob) {
  pjednotka depot = PlacedBuilding(0, 10, 10);
  depot->building.base = 1;
  Crate(14, 12, 2);
  pjednotka dying = Walker(13, 12, 2);
  dying->lives = 200;
  pjednotka engineer = Walker(30, 30, 2);
  const int slot = NewSkirmish({dying->id, engineer->id}, depot);
  Pass(slot);
  EXPECT_EQ(dying->tasks, nullptr);
  ASSERT_NE(engineer->tasks, nullptr);
  EXPECT_EQ(engineer->tasks->code, 's');
  const std::vector<std::string> lines = McsDescribeLastJobs(slot);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(lines[0].rfind(" units ")), " units " + std::to_string(engineer->id));

  engineer->lives = 100;
  ClearTaskQueue(engineer);
  Pass(slot);
  EXPECT_EQ(engineer->tasks, nullptr);
  EXPECT_TRUE(McsDescribeLastJobs(slot).empty());
}

// A full cargo vehicle keeps what it is doing and gets one delivery behind it, not one a pass.
TEST_F(McSkirmishJobs, AFullCargoVehicleGetsOneDeliveryBehindItsTasks) {
  pjednotka depot = PlacedBuilding(0, 10, 10);
  depot->building.base = 1;
  Crate(14, 12, 2);
  pjednotka cargo = Vehicle(20, 12);
  cargo->vehicle.weapon = 12;
  cargo->vehicle.control = 3;
  cargo->vehicle.cargo[1] = 100;
  const int slot = NewSkirmish({cargo->id}, depot);
  Task(cargo, 'M', 22, 12);
  Pass(slot);
  Pass(slot);
  EXPECT_EQ(Codes(cargo), "Mv");
}

// A base with a depot, a factory with a mechanic inside, a store that lacks nothing, and one
// vehicle part of every kind (chassis 1, engine 1, computer control 3, weapon 2) that the
// factory makes; the rule rows are put back afterwards.
class McSkirmishFactory : public McSkirmishJobs {
 protected:
  void SetUp() override {
    McSkirmishJobs::SetUp();
    savedVehicles_ = defvehicles;
    tdefchassis& c = defvehicles.chassis[1];
    c.nation = 1;
    c.weight = 1;
    c.cans = 10;
    c.producedIn = 2;
    tdefengine& e = defvehicles.engines[1];
    e.weightMin = 1, e.weightMax = 3, e.cans = 5, e.producedIn = 2;
    tdefcontrol& k = defvehicles.controls[3];
    k.weightMin = 1, k.weightMax = 3, k.cans = 5, k.producedIn = 2;
    tdefweapon& w = defvehicles.weapons[2];
    w.nation = 1, w.weightMin = 1, w.weightMax = 3, w.cans = 8, w.producedIn = 2;
    WorldQueryHooks.baseStore = [](int32_t, int32_t) { return 500; };
    depot = PlacedBuilding(0, 10, 10);
    factory = PlacedBuilding(3, 20, 10);
    depot->building.base = factory->building.base = 1;
    mechanic = Person(20, 10, 3);
    mechanic->placed = false;
    mechanic->person.container = factory;
    factory->building.inside[factory->building.insideCount++] = mechanic;
  }
  void TearDown() override {
    WorldQueryHooks.baseStore = nullptr;
    defvehicles = savedVehicles_;
    McSkirmishJobs::TearDown();
  }
  // The factory's 'j' task: chassis + 256 engine, control + 256 weapon; 0 0 when it has none.
  std::pair<int32_t, int32_t> Construction() const {
    for (const TTaskNode* t = factory->tasks; t; t = t->next)
      if (t->code == 'j') return {t->param1, t->param2};
    return {0, 0};
  }
  pjednotka depot = nullptr, factory = nullptr, mechanic = nullptr;

 private:
  decltype(defvehicles) savedVehicles_;
};

// A vehicle step takes the factory job with the entry's first combination the factory can make:
// the manned factory is told to construct it (after finishing what it had done), and a worker
// outside is sent in; an entry that has its count gives the factory nothing to do.
TEST_F(McSkirmishFactory, AVehicleStepHasTheFactoryConstructTheEntrysCombination) {
  pjednotka walker = Walker(14, 12, 3);
  const int slot = NewSkirmish({mechanic->id, walker->id}, depot);
  // Weapon 7 and chassis 9 have no rows: the factory can make neither.
  ASSERT_EQ(McSSetVehicleEntry(slot, 0, {9, 1}, {1}, {3}, {7, 2}, -1), 1);
  McSSetStrategy(slot, L({L({I(mcs_Veh), I(1), I(2)})}));
  struct TCase {
    int32_t action;
    std::string codes;
  } cases[] = {{0, "j"}, {30, "xj"}};
  for (const TCase& c : cases) {
    factory->action = static_cast<uint8_t>(c.action);
    Pass(slot);
    const std::vector<std::string> lines = McsDescribeLastJobs(slot);
    const std::string job = "factory place " + std::to_string(factory->id) + " target 0 step 1 ";
    const auto line = std::find_if(lines.begin(), lines.end(), [&job](const std::string& l) { return l.rfind(job, 0) == 0; });
    ASSERT_NE(line, lines.end()) << c.action;
    EXPECT_NE(line->find(" par 1 1 3 2 units "), std::string::npos) << *line;
    EXPECT_EQ(Codes(factory), c.codes) << c.action;
    EXPECT_EQ(Construction(), (std::pair<int32_t, int32_t>{1 + 256 * 1, 3 + 256 * 2}));
    EXPECT_NE(walker->tasks, nullptr) << "the worker outside goes into the factory";
  }
  // Two vehicles of the entry stand: the step is done and the factory gets no construction.
  factory->action = 0;
  ClearTaskQueue(factory);
  TMcSkirmishData& d = *McSkirmishData(slot);
  IntArrayAdd(d.vehicles[1].built, Vehicle(30, 20)->id);
  IntArrayAdd(d.vehicles[1].built, Vehicle(32, 20)->id);
  Pass(slot);
  EXPECT_EQ(Construction(), (std::pair<int32_t, int32_t>{0, 0}));
}

// A fortification step: on an empty defend position a build job for the first kind of the entry
// (a breastwork, at the position's place and direction); a finished bunker of the entry without
// the entry's weapon has the factory make it and fetches it from there.
TEST_F(McSkirmishFactory, AFortificationStepBuildsAndArmsTheFortification) {
  pjednotka builder = Walker(14, 12, 2);
  const int slot = NewSkirmish({mechanic->id, builder->id}, depot);
  McSSetPosList(slot, L({L({I(6), L({I(30), I(14), I(2)})})}));
  ASSERT_EQ(McSSetFortificationEntry(slot, 0, {31}, {}), 1);
  ASSERT_EQ(McSSetFortificationEntry(slot, 0, {32}, {2}), 2);
  McSSetStrategy(slot, L({L({I(mcs_Fort), I(1), I(1)})}));
  Pass(slot);
  const std::string build = "build place " + std::to_string(depot->id) + " target 0 step 1 ";
  const std::vector<std::string> lines = McsDescribeLastJobs(slot);
  const auto line = std::find_if(lines.begin(), lines.end(), [&build](const std::string& l) { return l.rfind(build, 0) == 0; });
  ASSERT_NE(line, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_NE(line->find(" par 30 14 2 " + std::to_string(TypeOfKind(31)) + " units " + std::to_string(builder->id)),
            std::string::npos)
      << *line;

  pjednotka bunker = PlacedBuilding(32, 26, 18);
  bunker->building.base = 1;
  McSSetPosList(slot, L({L({I(6), L({I(26), I(18), I(0)})})}));
  McSSetStrategy(slot, L({L({I(mcs_Fort), I(2), I(1)})}));
  Pass(slot);
  const std::string arm = "factory place " + std::to_string(factory->id) + " target " + std::to_string(bunker->id) + " step 1 ";
  const std::vector<std::string> armed = McsDescribeLastJobs(slot);
  const auto job = std::find_if(armed.begin(), armed.end(), [&arm](const std::string& l) { return l.rfind(arm, 0) == 0; });
  ASSERT_NE(job, armed.end()) << ::testing::PrintToString(armed);
  EXPECT_NE(job->find(" par 0 0 0 2 units "), std::string::npos) << *job;
  ASSERT_NE(bunker->tasks, nullptr);
  EXPECT_EQ(bunker->tasks->code, 'W');
  EXPECT_EQ(bunker->tasks->target, factory);
  EXPECT_EQ(bunker->tasks->param2, 256 * 2);
  // Armed with the entry's weapon, the bunker needs nothing more.
  bunker->building.turretWeapon = 2;
  ClearTaskQueue(bunker);
  Pass(slot);
  const std::vector<std::string> done = McsDescribeLastJobs(slot);
  EXPECT_TRUE(std::none_of(done.begin(), done.end(), [&arm](const std::string& l) { return l.rfind(arm, 0) == 0; }));
  EXPECT_EQ(bunker->tasks, nullptr);
}

}  // namespace
}  // namespace zk::mctest
