// The skirmish commander: its settings, its saved record, the jobs a pass plans for a small base,
// the same plan after a save and reload, and the hand-over of finished vehicles.
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/foundation/EReadException.h"
#include "engine/world/UCreation.h"
#include "engine/world/U_Map.h"
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapSideSections.h"
#include "tests/commanders/commander_fixture.h"

namespace zk::mctest {
namespace {


std::vector<uint8_t> SkirmishSectionBytes() {
  SaveStreamCreateInMemory();
  WriteCommandersSection();
  SaveStreamClose();
  return SaveStreamBytes();
}

void ReadSkirmishSection(const std::vector<uint8_t>& bytes) {
  ClearMcTable();
  LoadStreamOpenBuffer(bytes, "mc");
  try {
    if (LoadReadKeyword() != kw::MC_COMMANDS) throw EReadException("no section");
    ReadCommandersSection();
  } catch (...) {
    LoadStreamClose();
    throw;
  }
  LoadStreamClose();
}

class McSkirmish : public CommanderWorld {
 protected:
  int NewSkirmish(const std::vector<int32_t>& units) {
    const int slot = NewMc(kMcSkirmish, 1, units);
    NewMcSkirmishData(slot);
    return slot;
  }
  static void Passes(int slot, int n) {
    for (int i = 0; i < n * kMcsPassSteps; ++i) McSkirmishTick(slot);
  }
};

TEST_F(McSkirmish, PositionListsAndStrategyStopWhereTheListsGoWrong) {
  const int slot = NewSkirmish({});
  std::vector<TMcArg> depots{I(mcs_depot_pos)};
  for (int i = 1; i <= 17; ++i) depots.push_back(L({I(i), I(2 * i), I(1)}));
  McSSetPosList(slot, L({L(depots), L({I(4), L({I(5), I(6), I(2)})}), L({I(99), L({I(1), I(1), I(1)})}),
                         L({I(5), L({I(7), I(7), I(0)})})}));
  const TMcSkirmishData& d = *McSkirmishData(slot);
  EXPECT_EQ(d.positions[0][15], (TMcsPosition{15, 30, 1}));
  EXPECT_EQ(d.positions[3][1], (TMcsPosition{5, 6, 2}));
  EXPECT_TRUE(d.positions[4][1].Empty());  // after the group that is no position kind

  McSSetStrategy(slot, L({L({I(mcs_Tech), I(20)}), L({I(99)}), L({I(mcs_Mat), I(50)})}));
  ASSERT_EQ(d.strategy.size(), 1u);
  EXPECT_EQ(d.strategy[0].code, 4);
  McSSetStrategy(slot, L({L({I(mcs_Blank), I(5)}), L({I(mcs_Blank)}), L({I(mcs_Veh), I(3)})}));
  ASSERT_EQ(d.strategy.size(), 3u);
  EXPECT_EQ(d.strategy[0].par32, 4);
  EXPECT_EQ(d.strategy[1].par32, 0);
  EXPECT_EQ(d.strategy[2].par32, 3);  // the count is missing: reading stops after this step
}

TEST_F(McSkirmish, EntriesReportAChangeOnlyWhenSomethingChanged) {
  const int slot = NewSkirmish({});
  for (int e = 1; e <= kMcsVehicleEntries; ++e) EXPECT_EQ(McSSetVehicleEntry(slot, 0, {1}, {1}, {1}, {e}, -1), e);
  EXPECT_EQ(McSSetVehicleEntry(slot, 0, {1}, {1}, {1}, {9}, -1), 0);
  struct TCase {
    int32_t entry;
    std::vector<int32_t> weapons;
    int32_t parking;
    int32_t result;
    bool changed;
  } cases[] = {
      {3, {3}, -1, 3, false}, {3, {4}, -1, 3, true}, {3, {4}, 2, 3, true},
      {3, {}, 2, 0, true},    {3, {}, 2, 0, false},  {-1, {4}, 2, 0, false}, {21, {4}, 2, 0, false},
  };
  for (const TCase& c : cases) {
    bool changed = true;
    EXPECT_EQ(McSSetVehicleEntry(slot, c.entry, {1}, {1}, {1}, c.weapons, c.parking, &changed), c.result) << c.entry;
    EXPECT_EQ(changed, c.changed) << c.entry << " " << c.weapons.size();
  }
  const TMcsVehicleEntry& e3 = McSkirmishData(slot)->vehicles[3];
  EXPECT_EQ(e3.inUse, 0);  // switched off, its lists kept
  EXPECT_EQ(e3.weapon, std::vector<int32_t>{4});

  bool changed = false;
  EXPECT_EQ(McSSetFortificationEntry(slot, 0, {32}, {5}, &changed), 1);
  EXPECT_TRUE(changed);
  EXPECT_EQ(McSSetFortificationEntry(slot, 1, {32}, {5}, &changed), 1);
  EXPECT_FALSE(changed);
  EXPECT_EQ(McSSetFortificationEntry(slot, -2, {32}, {5}, &changed), 0);
  EXPECT_TRUE(McSParking(slot, 7, true));
  EXPECT_FALSE(McSParking(slot, 7, true));
}

// A base: a finished depot of base 1, a factory and a laboratory; seven engineers; material for
// one power plant, not for the second, which hands its priority to the crate job.
class McSkirmishBase : public McSkirmish {
 protected:
  void SetUp() override {
    McSkirmish::SetUp();
    WorldQueryHooks.baseStore = [](int32_t base, int32_t material) { return base == 1 && material == 1 ? 50 : 0; };
    for (int k : {26, 27}) defbuildings.buildings[TypeOfKind(k)].cans = 30;
    deftech[5].lab = 6;
    depot = PlacedBuilding(0, 10, 10);
    factory = PlacedBuilding(3, 20, 8);
    lab = PlacedBuilding(6, 20, 20);
    for (pjednotka b : {depot, factory, lab}) b->building.base = 1;
    std::vector<int32_t> ids;
    for (int i = 0; i < 7; ++i) ids.push_back(Walker(4 + i, 25, 2)->id);
    slot = NewSkirmish(ids);
    McSSetPosList(slot, L({L({I(mcs_depot_pos), L({I(10), I(10), I(0)})}), L({I(4), L({I(20), I(20), I(0)})}),
                           L({I(5), L({I(14), I(15), I(1)}), L({I(25), I(15), I(1)})})}));
    McSSetStrategy(slot, L({L({I(mcs_Build), I(0), I(1)}), L({I(mcs_Tech), I(5)}), L({I(mcs_Build), I(26), I(1)}),
                            L({I(mcs_Blank), I(5)}), L({I(mcs_Build), I(27), I(2)}), L({I(mcs_Build), I(6), I(3)})}));
  }
  pjednotka depot = nullptr, factory = nullptr, lab = nullptr;
  int slot = -1;
};

TEST_F(McSkirmishBase, PlansTheJobsOfTheStrategy) {
  Passes(slot, 1);
  // The first pass does not know its depot yet: no crate job, the build jobs have no place.
  EXPECT_EQ(McSkirmishData(slot)->depot, depot->id);
  Passes(slot, 1);
  const std::vector<std::string> expected = {
      "crates place 1 target 0 step 5 prio 6.589e+08 cap 1 load 1 par 0 0 0 0 units 4",
      "build place 1 target 0 step 3 prio 2.513e+09 cap 1 load 1 par 14 15 1 27 units 9",
      "lab place 3 target 3 step 2 prio 3.142e+09 cap 6 load 5 par 5 0 0 0 units 10 8 7 6 5",
  };
  EXPECT_EQ(McsDescribeLastJobs(slot), expected);
  // A depot and no crate in sight: the commander asks for crates, naming its collector.
  EXPECT_EQ(McEventLog(), (std::vector<TMcEventRecord>{{kEventMcSNeedCrates, {McId(slot), 4}}}));
  // The builder walks to the site, the scientists-to-be to the laboratory, the laboratory researches.
  ASSERT_NE(UnitById(9)->tasks, nullptr);
  EXPECT_EQ(UnitById(9)->tasks->code, 'B');
  EXPECT_EQ(UnitById(9)->tasks->param1, 27);
  ASSERT_NE(lab->tasks, nullptr);
  EXPECT_EQ(lab->tasks->code, 'i');
  EXPECT_EQ(lab->tasks->param1, 5);
}

TEST_F(McSkirmishBase, PlansTheSameJobsAfterASaveAndReload) {
  Passes(slot, 1);
  McSkirmishData(slot)->crates[3].count = 1;
  McSkirmishData(slot)->crates[3].ids[1] = 3 + 1024 * 3;
  McSkirmishData(slot)->needCrates = 1;
  const pjednotka built = Vehicle(5, 5);
  ASSERT_EQ(McSSetVehicleEntry(slot, 0, {1}, {1}, {1}, {2}, 3), 1);
  IntArrayAdd(McSkirmishData(slot)->vehicles[1].built, built->id);
  McSSetFortificationEntry(slot, 0, {31}, {});
  McSParking(slot, built->id, true);
  SetMcSkirmishOption(slot, 2);
  const std::vector<uint8_t> bytes = SkirmishSectionBytes();
  const TMcSkirmishData before = *McSkirmishData(slot);
  Passes(slot, 1);
  const std::vector<std::string> planned = McsDescribeLastJobs(slot);
  ReadSkirmishSection(bytes);
  ASSERT_NE(McSkirmishData(slot), nullptr);
  EXPECT_EQ(*McSkirmishData(slot), before);
  Passes(slot, 1);
  EXPECT_EQ(McsDescribeLastJobs(slot), planned);
}

TEST_F(McSkirmish, DamagedSavedEntriesAreRefused) {
  const int slot = NewSkirmish({});
  McSSetVehicleEntry(slot, 2, {1}, {1}, {1}, {2}, 4);
  const std::string good(reinterpret_cast<const char*>(SkirmishSectionBytes().data()), SkirmishSectionBytes().size());
  const size_t at = good.find("VEHICLE 2 1");
  ASSERT_NE(at, std::string::npos) << good;
  for (const char* bad : {"VEHICLE -2 1", "VEHICLE 21 1", "VEHICLE 0 1"}) {
    std::string text = good;
    text.replace(at, 11, bad);
    EXPECT_THROW(ReadSkirmishSection(std::vector<uint8_t>(text.begin(), text.end())), EReadException) << bad;
  }
}

TEST_F(McSkirmish, CyclicPrerequisitesEndThePass) {
  pjednotka lab = PlacedBuilding(6, 20, 20);
  pjednotka depot = PlacedBuilding(0, 10, 10);
  lab->building.base = depot->building.base = 1;
  deftech[5].requiresTech[1] = 6;
  deftech[6].requiresTech[1] = 5;
  const int slot = NewSkirmish({Walker(4, 25, 4)->id});
  McSkirmishData(slot)->depot = static_cast<int16_t>(depot->id);
  McSSetStrategy(slot, L({L({I(mcs_Tech), I(5)})}));
  Passes(slot, 1);
  const auto jobs = McsDescribeLastJobs(slot);
  ASSERT_FALSE(jobs.empty());
}

TEST_F(McSkirmish, AFinishedVehicleGoesToTheNearerCommander) {
  pjednotka near = PlacedBuilding(0, 20, 20), far = PlacedBuilding(0, 3, 3);
  const int a = NewSkirmish({}), b = NewSkirmish({});
  for (int s : {a, b}) {
    McSkirmishData(s)->side = 1;
    McSSetVehicleEntry(s, 0, {1}, {1}, {1}, {11}, -1);
    McSSetStrategy(s, L({L({I(mcs_Veh), I(1), I(2)})}));
  }
  McSkirmishData(a)->depot = static_cast<int16_t>(far->id);
  McSkirmishData(b)->depot = static_cast<int16_t>(near->id);
  pjednotka v = Vehicle(18, 18);
  v->vehicle.chassis = v->vehicle.engine = v->vehicle.control = 1;
  v->vehicle.weapon = 11;
  FindSkirmishForUnit(v);
  EXPECT_EQ(McSkirmishData(b)->vehicles[1].built.count, 1);
  EXPECT_EQ(McSkirmishData(a)->vehicles[1].built.count, 0);
  EXPECT_TRUE(SawEvent(kEventMcSVehicleAdded, {v->id, McId(b), 1, 1}));
  pjednotka other = Vehicle(18, 12);
  other->vehicle.weapon = 12;
  FindSkirmishForUnit(other);
  EXPECT_FALSE(IntArrayContains(McSkirmishData(b)->vehicleList, other->id));
}

}  // namespace
}  // namespace zk::mctest

namespace zk::mctest {
namespace {

// Thirty build steps and workers for more than twenty build jobs: the list stops at twenty.
TEST_F(McSkirmish, NoPassPlansMoreThanTwentyJobs) {
  pjednotka depot = PlacedBuilding(0, 15, 15);
  depot->building.base = 1;
  std::vector<int32_t> ids;
  for (int i = 0; i < 130; ++i) ids.push_back(Walker(8 + i % 20, 20 + i / 20, 2)->id);
  const int slot = NewSkirmish(ids);
  McSkirmishData(slot)->depot = static_cast<int16_t>(depot->id);
  std::vector<TMcArg> power{I(5)}, towers{I(11)};
  std::vector<TMcArg> steps;
  for (int i = 1; i <= 15; ++i) {
    power.push_back(L({I(8 + i), I(10), I(0)}));
    towers.push_back(L({I(8 + i), I(12), I(0)}));
    steps.push_back(L({I(mcs_Build), I(26), I(i)}));
    steps.push_back(L({I(mcs_Build), I(36), I(i)}));
  }
  McSSetPosList(slot, L({L(power), L(towers)}));
  McSSetStrategy(slot, L(steps));
  Passes(slot, 1);
  const std::vector<std::string> jobs = McsDescribeLastJobs(slot);
  EXPECT_EQ(jobs.size(), static_cast<size_t>(kMcsMaxJobs)) << jobs.size();
}

}  // namespace
}  // namespace zk::mctest

namespace zk::mctest {
namespace {

}  // namespace
}  // namespace zk::mctest

namespace zk::mctest {
namespace {

// What the side sees corrects the crate lists: a reported crate is filed by its amount, a known
// crate that is gone is forgotten, and a crate out of sight stays where it was listed.
TEST_F(McSkirmish, CrateListsFollowWhatTheSideSees) {
  const int slot = NewSkirmish({Walker(4, 25, 2)->id});
  TCrateCreate c;
  c.x = 12;
  c.y = 12;
  c.amount = 3;
  c.place = true;
  ASSERT_NE(CreateCrate(c), nullptr);
  TMcSkirmishData& d = *McSkirmishData(slot);
  const auto pack = [](int x, int y) { return x + 1024 * y; };
  IntArrayAdd(d.crates[6], pack(12, 12));  // reported, now in sight: amount 3
  IntArrayAdd(d.crates[1], pack(14, 12));  // in sight, no crate there any more
  IntArrayAdd(d.crates[2], pack(16, 20));  // out of sight
  for (auto [x, y] : {std::pair{12, 12}, std::pair{14, 12}}) HexAt(x, y).sightCount[1] = 1;
  Passes(slot, 1);
  EXPECT_EQ(d.crates[6].count, 0);
  EXPECT_EQ(d.crates[1].count, 0);
  ASSERT_EQ(d.crates[3].count, 1);
  EXPECT_EQ(d.crates[3].ids[1], pack(12, 12));
  ASSERT_EQ(d.crates[2].count, 1);
  EXPECT_EQ(d.crates[2].ids[1], pack(16, 20));
}

}  // namespace
}  // namespace zk::mctest

namespace zk::mctest {
namespace {

// A building of the strategy under construction: the engineer beside it that the pass gives the
// job helps it up.
TEST_F(McSkirmish, TheWorkersOfABuildJobHelpTheBuildingUp) {
  pjednotka depot = PlacedBuilding(0, 10, 10);
  pjednotka site = PlacedBuilding(26, 14, 15);
  depot->building.base = site->building.base = 1;
  SetUnitAction(site, kActionUnderConstruction, 1, 2000);
  site->lives = site->maxLives = 1;
  pjednotka engineer = Walker(15, 15, 2);
  const int slot = NewSkirmish({engineer->id});
  McSkirmishData(slot)->depot = static_cast<int16_t>(depot->id);
  McSSetPosList(slot, L({L({I(5), L({I(14), I(15), I(0)})})}));
  McSSetStrategy(slot, L({L({I(mcs_Build), I(26), I(1)})}));
  for (int i = 0; i < 200; ++i) Tick();
  EXPECT_TRUE(HasTaskWithTarget(engineer, site, 'h'));
  EXPECT_GT(site->lives, 1);
}

}  // namespace
}  // namespace zk::mctest
