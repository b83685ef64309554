// The jobs of the skirmish commander's passes: crate claims that last only while a worker goes for
// the crate, the build jobs of a base without depot, the parking area of a vehicle, the laboratory
// job and the deliveries of cargo vehicles.
#include "engine/behaviour/TTaskNode.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/world/UAreas.h"
#include "engine/world/UCreation.h"
#include "engine/world/U_Map.h"
#include "tests/commanders/commander_fixture.h"

#include <algorithm>

namespace zk::mctest {
namespace {

TMcArg I(int32_t v) { return TMcArg::Int(v); }
TMcArg L(std::vector<TMcArg> items) { return TMcArg::List(std::move(items)); }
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

}  // namespace
}  // namespace zk::mctest
