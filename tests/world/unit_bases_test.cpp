/*
 * Builds small worlds of depots, factories, turrets and people, then checks how buildings are
 * assigned to bases and how bases pay for work and supply power. Bases and their material pools
 * live in global arrays counted from 1, and a building stores its base as an index, with 0 meaning
 * that it belongs to none. Tests change the shared definition tables and option flags in place, so
 * a changed value governs buildings that already stand. The factory tests use a second fixture
 * that adds a factory with two linked extensions.
 */
#include "engine/world/VehicleCombination.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

class BasesTest : public UnitsWorld {};

TEST_F(BasesTest, ReachOfDepotsAndWarehouses) {
  pjednotka depot = Depot(10, 10);
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(BaseCount, 1);
  EXPECT_EQ(depot->building.base, 1);
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 10, 36), 1);  // 26 hexes away
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 10, 37), 0);  // 27 hexes away
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 2, 10, 12), 0);  // another side
  // The table entry changes the depot already standing at (10, 10). Its distance now counts 8
  // less, so 34 hexes count as 26 and pass, while 35 count as 27 and fail.
  defbuildings.buildings[kTDepot].kind = kBWarehouse;
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 10, 44), 1);  // 34 - 8
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 10, 45), 0);
  // With a single base per side distance no longer matters: even 80 hexes away the site gets base
  // 1.
  MultipleBasesPerSide = false;
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 10, 90), 1);
}

TEST_F(BasesTest, NearerBaseLaterInOrderNeedsAsManyCans) {
  pjednotka far = Depot(8, 8);
  pjednotka near = Depot(20, 20);
  ASSERT_NE(far, nullptr);
  ASSERT_NE(near, nullptr);
  Bases[1].pool->cans = 100;
  Bases[2].pool->cans = 50;
  // The site lies nearer to base 2, but base 1 comes first in the array and is given up only for a
  // base with at least as many cans. So 50 against 100 keeps base 1, and the tie at 100 moves to
  // base 2.
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 18, 22), 1);
  Bases[2].pool->cans = 100;
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 18, 22), 2);
  Bases[2].pool->cans = 0;
  EXPECT_EQ(BaseIndexForSite(kTTower, 0, 1, 8, 10), 1);  // the nearer one comes first
}

TEST_F(BasesTest, OneBasePerSideWhenMultipleBasesAreOff) {
  MultipleBasesPerSide = false;
  SeparateBasePools = false;
  pjednotka a = Depot(8, 8);
  pjednotka b = Depot(20, 20);
  EXPECT_EQ(BaseCount, 1);
  EXPECT_EQ(PoolCount, 1);
  EXPECT_EQ(a->building.base, 1);
  EXPECT_EQ(b->building.base, 1);
  // The shared base outlives the depot that founded it: the remaining depot takes over the record
  // under the same index.
  destroy_unit(a, false);
  EXPECT_EQ(BaseCount, 1);
  EXPECT_EQ(Bases[1].depot, b);
}

TEST_F(BasesTest, FiftyFirstDepotIsRefusedAndTheWorldStaysConsistent) {
  // Slots are filled from 1 because index 0 stands for no base. The records have no depot behind
  // them, and the counts are set by hand to match.
  for (int i = 1; i <= kMaxBases; ++i) {
    Pools[i] = new MaterialPool{};
    Bases[i] = BaseRecord{2, Pools[i], nullptr};
  }
  BaseCount = PoolCount = kMaxBases;
  TBuildingCreate r;
  r.place = true;
  r.type = kTDepot;
  r.x = r.y = 12;
  r.side = 1;
  r.nation = 1;
  r.lives = 1000;
  r.base = -1;
  int32_t code = 0;
  EXPECT_FALSE(CanCreateBuilding(r, false, code, false));
  EXPECT_EQ(CreationErrorText, "Too many bases!");
  // Taken before the attempt, so that the checks below show a refused creation leaves no unit
  // counted, no base added and nothing on the hex.
  const int32_t units = UnitCount;
  EXPECT_EQ(CreateBuilding(r), nullptr);
  EXPECT_EQ(UnitCount, units);
  EXPECT_EQ(BaseCount, kMaxBases);
  EXPECT_EQ(HexAt(12, 12).unit, nullptr);
  // A depot that cannot found its base no longer breaks the membership pass.
  pjednotka odd = Building(kTWarehouse, 20, 20, 1, 0, 0);
  ASSERT_NE(odd, nullptr);
  EXPECT_NO_THROW(AssignBasesToBuildings());
  EXPECT_EQ(odd->building.base, 0);
}

TEST_F(BasesTest, PoolPaymentsUseTheCratesUnderTheSiteFirst) {
  pjednotka depot = Depot(8, 8);
  MaterialPool* pool = Bases[depot->building.base].pool;
  pool->cans = 50;
  TCrateCreate c = CrateAt(20, 21);
  CreateCrate(c);
  int32_t under[5];
  // The crate lies on (20, 21), not on the site's own hex (20, 20), yet it counts as being under
  // the depot. The result is indexed by material, with cans at 1.
  CratesUnderBuilding(kTDepot, 0, 20, 20, under);
  EXPECT_EQ(under[1], 20);
  TMaterialAmounts extra{under[1], under[2], under[3]};
  // The depot costs 30 cans: the 20 from the crates go first and the pool gives the other 10,
  // falling from 50 to 40. The amounts passed in are used up by the call.
  EXPECT_TRUE(PayForBuilding(kTDepot, 1, extra));
  EXPECT_EQ(pool->cans, 40);
  EXPECT_EQ(extra.cans, 0);

  EXPECT_TRUE(BaseCanAffordVehicle(1, 0, 0, 1, 1));
  EXPECT_TRUE(PayForVehicle(1, 0, 0, 1, 1));
  EXPECT_EQ(pool->cans, 25);
  // The vehicle costs 15 cans, so 14 is one short. A refused payment must take nothing from the
  // pool.
  pool->cans = 14;
  EXPECT_FALSE(PayForVehicle(1, 0, 0, 1, 1));
  EXPECT_EQ(pool->cans, 14);
  EXPECT_FALSE(BaseCanAffordVehicle(1, 0, 0, 0, 1));
  TMaterialAmounts none;
  EXPECT_FALSE(BaseCanAffordBuilding(kTDepot, 0, none, false));
  AddToBasePool(1, TMaterialAmounts{6, 1, 2});
  EXPECT_EQ(pool->cans, 20);
  EXPECT_EQ(pool->siberite, 2);
}

TEST_F(BasesTest, FactoryWithFiveExtensionsLeavesTheSmallestOut) {
  Depot(8, 8);
  pjednotka f = Building(kTFactory, 15, 15);
  ASSERT_NE(f, nullptr);
  for (int t : {kTExtension, kTExtension2, kTExtension3, kTExtension4, kTExtension5}) {
    // The first extension has its own case; the others count up from place 2 by their distance
    // from kTExtension2, which relies on those constants being consecutive.
    const int place = t == kTExtension ? 1 : t - kTExtension2 + 2;
    int32_t x, y, d;
    ExtensionSlotHex(15, 15, 0, place, x, y, d);
    ASSERT_NE(Building(t, x, y), nullptr) << CreationErrorText;
  }
  LinkFactoryExtensions(0);
  int linked = 0;
  for (pjednotka e : f->building.linkedExtensions) linked += e != nullptr;
  EXPECT_EQ(linked, 5);
  EXPECT_EQ(BuildingPowerNeed(f), 50 + 10 + 20 + 30 + 40);
  EXPECT_TRUE(FactoryHasExtension(f, 17));
  EXPECT_FALSE(FactoryHasExtension(f, 21));
}

TEST_F(BasesTest, PowerPercentageAndRoll) {
  Depot(10, 10);
  pjednotka plant = Building(kTOilPlant, 14, 10);
  defbuildings.buildings[kTTower].power = 80;
  pjednotka turret = Building(kTTower, 12, 16);
  ASSERT_NE(plant, nullptr);
  ASSERT_NE(turret, nullptr);
  turret->building.turretWeapon = 1;
  turret->building.turretActive = 1;
  RecomputeBasePower(0);
  const MaterialPool* pool = Bases[1].pool;
  EXPECT_EQ(pool->capacity, 60);
  EXPECT_EQ(pool->supply, 60);
  EXPECT_EQ(pool->demand, 80);
  // 60 supplied for 80 demanded gives 75 percent.
  EXPECT_EQ(pool->percent, 75);
  EXPECT_EQ(plant->action, 28);
  int yes = 0;
  // At 75 percent about 3000 of 4000 rolls succeed. The margin of 200 is over seven standard
  // deviations, so chance alone will hardly fail the test.
  for (int i = 0; i < 4000; ++i) yes += BasePowerRoll(1);
  EXPECT_GT(yes, 2800);
  EXPECT_LT(yes, 3200);
  EXPECT_FALSE(BaseLacksPower(1));
  EXPECT_TRUE(BaseLacksPower(2));
  // The need is now below the 60 the plant can give, and the percentage stops at 100.
  defbuildings.buildings[kTTower].power = 10;
  RecomputeBasePower(1);
  EXPECT_EQ(pool->percent, 100);
}

TEST_F(BasesTest, DestroyingTheDepotDissolvesItsBase) {
  pjednotka a = Depot(8, 8);
  pjednotka b = Depot(20, 20);
  pjednotka t = Building(kTTower, 21, 24);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->building.base, 2);
  // Removing base 1 moves base 2 down into its place, so every building that stored index 2 must
  // be renumbered to 1.
  destroy_unit(a, false);
  EXPECT_EQ(BaseCount, 1);
  EXPECT_EQ(PoolCount, 1);
  EXPECT_EQ(b->building.base, 1);
  EXPECT_EQ(t->building.base, 1);
  EXPECT_EQ(Bases[1].depot, b);
}


// A factory with the extensions of kinds 16 and 17 on their places.
class FactoryTest : public BasesTest {
 protected:
  void SetUp() override {
    BasesTest::SetUp();
    Depot(8, 8);
    factory = Building(kTFactory, 15, 15);
    ASSERT_NE(factory, nullptr);
    for (int t : {kTExtension, kTExtension2}) {
      int32_t x, y, d;
      ExtensionSlotHex(15, 15, 0, t == kTExtension ? 1 : 2, x, y, d);
      ext[t == kTExtension ? 0 : 1] = Building(t, x, y);
      ASSERT_NE(ext[t == kTExtension ? 0 : 1], nullptr) << CreationErrorText;
    }
    LinkFactoryExtensions(0);
    mechanic = Person(3, 3, 3);
  }
  void TearDown() override {
    // The option is global and would otherwise carry over into later tests.
    ExtensionOption = false;
    BasesTest::TearDown();
  }
  // Appends at the current count without a bounds check, and leaves the person's own record
  // unchanged.
  static void Inside(pjednotka b, pjednotka p) {
    b->building.inside[b->building.insideCount++] = p;
  }
  pjednotka factory = nullptr;
  pjednotka ext[2] = {nullptr, nullptr};  // kinds 16 and 17
  pjednotka mechanic = nullptr;
};

TEST_F(FactoryTest, FactoryCanBuildVehicle) {
  // Makes sure the parts fit together, so that the refusals below come from the factory's own
  // conditions.
  ASSERT_TRUE(CheckVehicleCombination(1, 1, 1, 1).fits);
  EXPECT_TRUE(FactoryCanBuildVehicle(factory, 1, 1, 1, 1));
  EXPECT_FALSE(FactoryCanBuildVehicle(ext[0], 1, 1, 1, 1));  // no factory
  defvehicles.weapons[1].producedIn = 18;                    // an extension it lacks
  EXPECT_FALSE(FactoryCanBuildVehicle(factory, 1, 1, 1, 1));
  defvehicles.weapons[1].producedIn = 17;
  EXPECT_TRUE(FactoryCanBuildVehicle(factory, 1, 1, 1, 1));
  // Static, so that the lambda can read it without a capture and the test can switch the answer
  // later.
  static bool known = false;
  WorldRuleHooks.researched = [](int32_t, int32_t) { return known; };
  defvehicles.controls[1].technology = 5;
  EXPECT_FALSE(FactoryCanBuildVehicle(factory, 1, 1, 1, 1));
  known = true;
  EXPECT_TRUE(FactoryCanBuildVehicle(factory, 1, 1, 1, 1));
  defvehicles.weapons[1].nation = 2;  // another nation's weapon
  EXPECT_FALSE(FactoryCanBuildVehicle(factory, 1, 1, 1, 1));
}

TEST_F(FactoryTest, FactoryWorkPowerStartsAndStopsExtensions) {
  defvehicles.weapons[1].producedIn = 17;
  // Part 1 in each slot puts weapon 1 into the vehicle, which makes the extension of kind 17 the
  // one needed.
  for (int i = 0; i < 4; ++i) factory->building.construct[i] = 1;
  ExtensionOption = true;
  ext[0]->action = 23;
  EXPECT_EQ(FactoryWorkPower(factory), 0);  // not producing: working extensions stop
  EXPECT_EQ(ext[0]->action, 0);
  factory->action = 23;
  ext[0]->action = 23;
  EXPECT_EQ(FactoryWorkPower(factory), 50 + 20);
  EXPECT_EQ(ext[0]->action, 0);  // not needed
  EXPECT_EQ(ext[1]->action, 23);  // needed: started
  EXPECT_EQ(ext[1]->actionDone, 5);
  EXPECT_EQ(ext[1]->actionTotal, 10);
  EXPECT_TRUE(ext[1]->actionFlag);
  ExtensionOption = false;  // without the option the working ones add theirs
  ext[0]->action = 23;
  EXPECT_EQ(FactoryWorkPower(factory), 50 + 10 + 20);
  ext[0]->action = ext[1]->action = 0;
  EXPECT_EQ(FactoryWorkPower(factory), 50);
}

TEST_F(FactoryTest, BuildingCanWork) {
  defvehicles.weapons[1].producedIn = 18;
  for (int i = 0; i < 4; ++i) factory->building.construct[i] = 1;
  factory->action = 23;
  Inside(factory, mechanic);
  EXPECT_FALSE(BuildingCanWork(factory));  // the weapon's extension is missing
  defvehicles.weapons[1].producedIn = 17;
  EXPECT_TRUE(BuildingCanWork(factory));
  factory->building.construct[2] = 5;  // an apeman control: a quarter of the work first
  // A quarter of 10 is 2.5, so 2 is still too early and 3 is enough.
  factory->actionDone = 2;
  factory->actionTotal = 10;
  EXPECT_FALSE(BuildingCanWork(factory));
  factory->actionDone = 3;
  EXPECT_TRUE(BuildingCanWork(factory));
  // Lowering the count is enough to empty the factory; the old pointer stays in the array but is
  // not looked at.
  factory->building.insideCount = 0;
  EXPECT_FALSE(BuildingCanWork(factory));  // no mechanic inside

  pjednotka lab = Building(kTLab, 22, 22);
  ASSERT_NE(lab, nullptr);
  EXPECT_FALSE(BuildingCanWork(lab));
  Inside(lab, Person(5, 5, 4));
  EXPECT_TRUE(BuildingCanWork(lab));
  deftech[3].lab = 2;
  lab->building.research = 3;
  lab->action = 26;
  EXPECT_FALSE(BuildingCanWork(lab));  // this research needs a person of class type 6 too
  defhuman.classes[11].classType = 6;
  Inside(lab, Person(6, 5, 11));
  EXPECT_TRUE(BuildingCanWork(lab));

  pjednotka turret = Building(kTTower, 25, 10);
  ASSERT_NE(turret, nullptr);
  EXPECT_FALSE(BuildingCanWork(turret));
  turret->building.turretWeapon = 1;
  EXPECT_TRUE(BuildingCanWork(turret));
  defbuildings.buildings[kTTower].kind = kBBunker;
  EXPECT_FALSE(BuildingCanWork(turret));  // a bunker also needs somebody inside
  Inside(turret, Person(10, 5, 1));
  EXPECT_TRUE(BuildingCanWork(turret));
  // The person of class 1 is still inside and was enough for the bunker, but a control tower works
  // only once the mechanic joins.
  defbuildings.buildings[kTTower].kind = kBControlTower;
  EXPECT_FALSE(BuildingCanWork(turret));
  Inside(turret, mechanic);
  EXPECT_TRUE(BuildingCanWork(turret));
  EXPECT_TRUE(BuildingCanWork(ext[0]));  // other kinds always can
}

}  // namespace
}  // namespace zk::unitstest
