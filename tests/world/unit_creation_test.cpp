#include <functional>

#include "engine/world/USpecialHexes.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

class UnitCreationTest : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    tdefenviroment& set = defenviroments.sets[1];
    set.defined = true;
    set.type = 2;
    set.count = 3;
    set.obstacle = true;
  }

  static ObstacleRecord* Tree(int x, int y) {
    TEnvironmentCreate e;
    e.x = x;
    e.y = y;
    e.set = 1;
    e.element = 1;
    EXPECT_TRUE(CanCreateEnvironment(e)) << CreationErrorText;
    return CreateObstacle(e);
  }

  static pjednotka Crate(int x, int y, uint8_t type = 1) {
    TCrateCreate c;
    c.place = true;
    c.x = x;
    c.y = y;
    c.amount = 2;
    c.crateType = type;
    EXPECT_TRUE(CanCreateCrate(c)) << CreationErrorText;
    return CreateCrate(c);
  }

  static bool CheckBuilding(TBuildingCreate r) {
    int32_t code = 0;
    return CanCreateBuilding(r, false, code, false);
  }
};

struct RefusalCase {
  const char* name;
  std::function<bool()> check;
  const char* text;
};

TEST_F(UnitCreationTest, RefusalTexts) {
  using T = UnitCreationTest;
  const RefusalCase cases[] = {
      {"identifier in another case",
       [] {
         thumancreate a = HumanAt(10, 10);
         SetShortString(a.ident, "Hero");
         CreateHuman(a, false);
         thumancreate b = HumanAt(12, 12);
         SetShortString(b.ident, "HERO");
         return CanCreateHuman(b);
       },
       "Identifier 'HERO' already used"},
      {"person on the map edge", [] { thumancreate r = T::HumanAt(0, 0); return CanCreateHuman(r); },
       "Coordinates out of map!"},
      {"person on a building",
       [] {
         T::Building(kTTower, 10, 10);
         thumancreate r = T::HumanAt(10, 10);
         return CanCreateHuman(r);
       },
       "Cannot create on another object!"},
      {"person on a locked vehicle",
       [] {
         T::Vehicle(10, 10);
         WorldRuleHooks.isVehicleFreeToBoard = [](const tclovek*) { return false; };
         thumancreate r = T::HumanAt(10, 10);
         return CanCreateHuman(r);
       },
       "Cannot enter this vehicle!"},
      {"soldier on a ridden animal",
       [] {
         T::Vehicle(10, 10, 1, 4);
         thumancreate r = T::HumanAt(10, 10);
         return CanCreateHuman(r);
       },
       "Only desert warrior can ride mastodont!"},
      {"vehicle beside the edge", [] { TVehicleCreate r = T::VehicleAt(2, 2); return CanCreateVehicle(r); },
       "Vehicle out of map!"},
      {"vehicle beside a tree",
       [] {
         T::Tree(11, 10);
         TVehicleCreate r = T::VehicleAt(10, 10);
         return CanCreateVehicle(r);
       },
       "Cannot create on environment!"},
      {"vehicle beside a crate",
       [] {
         T::Crate(11, 10);
         TVehicleCreate r = T::VehicleAt(10, 10);
         return CanCreateVehicle(r);
       },
       "Cannot create on another object!"},
      {"computer vehicle beside a person",
       [] {
         T::Person(11, 10);
         TVehicleCreate r = T::VehicleAt(10, 10, 3);
         return CanCreateVehicle(r);
       },
       "This vehicle cannot be driven by human"},
      {"animal beside a soldier",
       [] {
         T::Person(11, 10);
         TVehicleCreate r = T::VehicleAt(10, 10, 4);
         return CanCreateVehicle(r);
       },
       "This animal can be rided only by Desert Warrior"},
      {"two drivers",
       [] {
         T::Person(11, 10);
         T::Person(9, 10);
         TVehicleCreate r = T::VehicleAt(10, 10);
         return CanCreateVehicle(r);
       },
       "Only one man can drive a vehicle!"},
      {"building on the border", [] { return T::CheckBuilding(T::BuildingAt(kTDepot, 1, 1)); },
       "Cannot build on map border"},
      {"building on a tree",
       [] {
         T::Tree(11, 11);
         return T::CheckBuilding(T::BuildingAt(kTDepot, 10, 10));
       },
       "Cannot build on environment"},
      {"building on water",
       [] {
         HexAt(10, 11).ground = 4;
         return T::CheckBuilding(T::BuildingAt(kTDepot, 10, 10));
       },
       "Cannot build on water"},
      {"building on a steep hex",
       [] {
         HexAt(10, 9).slope = 3 << 3;
         return T::CheckBuilding(T::BuildingAt(kTDepot, 10, 10));
       },
       "Cannot build on this terrain"},
      {"building on an artefact crate",
       [] {
         T::Crate(10, 11, 4);
         return T::CheckBuilding(T::BuildingAt(kTDepot, 10, 10));
       },
       "Cannot build on another unit"},
      {"entrance on a tree",
       [] {
         T::Tree(10, 12);
         return T::CheckBuilding(T::BuildingAt(kTDepot, 10, 10));
       },
       "Entrance cannot be on blocking hex"},
      {"extension without factory", [] { return T::CheckBuilding(T::BuildingAt(kTExtension, 10, 10)); },
       "Cannot link extension to factory"},
      {"oil mine without source", [] { return T::CheckBuilding(T::BuildingAt(kTOilMine, 10, 10)); },
       "Oil source not found"},
      {"building of another footprint kind",
       [] {
         defbuildings.buildings[kTDepot].reserved = 3;
         return T::CheckBuilding(T::BuildingAt(kTDepot, 10, 10));
       },
       "Building shape error!"},
      {"crate on the edge",
       [] {
         TCrateCreate c;
         c.place = true;
         return CanCreateCrate(c);
       },
       "Coordinates out of map!"},
      {"crate on a person",
       [] {
         T::Person(10, 10);
         TCrateCreate c;
         c.place = true;
         c.x = 10;
         c.y = 10;
         return CanCreateCrate(c);
       },
       "Cannot create here!"},
      {"environment off the map",
       [] {
         TEnvironmentCreate e;
         e.x = -4;
         e.set = 1;
         return CanCreateEnvironment(e);
       },
       "Coordinates out of map!"},
      {"environment element beyond the set",
       [] {
         TEnvironmentCreate e;
         e.x = e.y = 10;
         e.set = 1;
         e.element = 4;
         return CanCreateEnvironment(e);
       },
       "No object of this number!"},
      {"environment set not defined",
       [] {
         TEnvironmentCreate e;
         e.x = e.y = 10;
         e.set = 2;
         return CanCreateEnvironment(e);
       },
       "This set of elements is not defined!"},
      {"tree on a tree",
       [] {
         T::Tree(10, 10);
         TEnvironmentCreate e;
         e.x = e.y = 10;
         e.set = 1;
         return CanCreateEnvironment(e);
       },
       "Cannot create on another enviroment element!"},
      {"tree on a unit",
       [] {
         T::Person(10, 10);
         TEnvironmentCreate e;
         e.x = e.y = 10;
         e.set = 1;
         return CanCreateEnvironment(e);
       },
       "Cannot create on a unit!"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    EXPECT_FALSE(c.check());
    EXPECT_EQ(CreationErrorText, c.text);
  }
}

TEST_F(UnitCreationTest, FriendlyPersonOnSiteRefusedSilentlyAndSiteStaysUsable) {
  Person(10, 11);
  TBuildingCreate r = BuildingAt(kTDepot, 10, 10);
  int32_t code = 0;
  EXPECT_FALSE(CanCreateBuilding(r, false, code, false));
  EXPECT_EQ(CreationErrorText, "");
  EXPECT_TRUE(r.siteUsable);
}

TEST_F(UnitCreationTest, BoardingDriversAndOilMines) {
  pjednotka v = Vehicle(10, 10);
  thumancreate r = HumanAt(10, 10);
  ASSERT_TRUE(CanCreateHuman(r));
  EXPECT_EQ(r.boardVehicle, v);
  pjednotka p = CreateHuman(r, false);
  EXPECT_EQ(v->vehicle.driver, p);
  EXPECT_EQ(p->person.container, v);

  pjednotka q = Person(20, 20);
  TVehicleCreate vr = VehicleAt(21, 20);
  ASSERT_TRUE(CanCreateVehicle(vr)) << CreationErrorText;
  EXPECT_EQ(vr.driver, q);

  ASSERT_TRUE(AddSpecialHex(14, 15, kSpecialOil, 2));  // known to side 2 only
  TBuildingCreate mine = BuildingAt(kTOilMine, 15, 15);
  EXPECT_FALSE(CheckBuilding(mine));
  mine.labKind1 = mine.labKind2 = 255;
  int32_t code = 0;
  ASSERT_TRUE(CanCreateBuilding(mine, false, code, false)) << CreationErrorText;
  EXPECT_EQ(mine.x, 14);
}

TEST_F(UnitCreationTest, CratesChassisAndVoices) {
  TCrateCreate c;
  c.place = true;
  c.x = c.y = 10;
  c.fall = true;
  c.delayed = true;
  pjednotka late = CreateCrate(c);
  EXPECT_FALSE(late->placed);
  EXPECT_EQ(late->animState3, 525);
  c.delayed = false;
  c.x = 12;
  pjednotka soon = CreateCrate(c);
  EXPECT_TRUE(soon->placed);
  EXPECT_EQ(soon->animState3, 65);
  EXPECT_EQ(HexAt(12, 10).unit, soon);
  EXPECT_LT(late->id, 0);

  pjednotka v = Vehicle(20, 20, 15);
  EXPECT_EQ(v->vehicle.chassis, 31);

  thumancreate r = HumanAt(15, 15);
  r.nation = 3;
  pjednotka p = CreateHuman(r, false);
  EXPECT_TRUE(p->person.voice == 11 || p->person.voice == 13 || p->person.voice == 15);
  defhuman.classes[2].classType = 6;
  thumancreate a = HumanAt(17, 15, 2);
  EXPECT_EQ(CreateHuman(a, false)->person.voice, 255);
}

TEST_F(UnitCreationTest, PlacingAndRemovingRestoresTheMapForEveryBodyKind) {
  Tree(25, 25);
  const std::vector<uint8_t> before = MapBytes();
  std::vector<pjednotka> units;
  units.push_back(Person(10, 10));
  units.push_back(Vehicle(15, 15, 1));
  units.push_back(Vehicle(20, 12, 2));
  units.push_back(Vehicle(14, 22, 3));
  units.push_back(Building(kTDepot, 22, 18));
  pjednotka crawler = Person(11, 16);
  RemoveUnitFootprint(crawler, true);
  crawler->footprintKind = 2;
  PlaceUnitFootprint(crawler, true);
  units.push_back(crawler);
  for (pjednotka u : units) ASSERT_NE(u, nullptr);
  EXPECT_NE(MapBytes(), before);
  for (pjednotka u : units) {
    EXPECT_EQ(u->onMapCount, 1);
    TakeUnitOffMap(u, true);
    EXPECT_EQ(u->onMapCount, 0);
  }
  EXPECT_EQ(MapBytes(), before);
  for (pjednotka u : units) {
    PutUnitOnMap(u, true);
    destroy_unit(u, false);
  }
  EXPECT_EQ(MapBytes(), before);
}

TEST_F(UnitCreationTest, BodyKindOneBitsAndActionFiftyNine) {
  pjednotka p = Person(10, 10);
  EXPECT_EQ(HexAt(10, 9).nearUnitDirs, HexDirBit[3]);
  EXPECT_EQ(HexAt(10, 10).occupancy, 3);
  p->action = 59;
  RemoveUnitFootprint(p, true);
  EXPECT_EQ(HexAt(10, 10).unit, p);
  p->action = 0;
  PlaceUnitFootprint(p, true);
  EXPECT_EQ(p->onMapCount, 2);
  RemoveUnitFootprint(p, true);
  EXPECT_EQ(p->onMapCount, 1);
  EXPECT_EQ(HexAt(10, 9).nearUnitDirs, 0);
}

TEST_F(UnitCreationTest, MapObjectTableMovesTheLastObjectDown) {
  ObstacleRecord* a = Tree(10, 10);
  ObstacleRecord* b = Tree(14, 14);
  ObstacleRecord* c = Tree(18, 18);
  DestroyObstacle(a);
  EXPECT_EQ(MapObjectCount, 2);
  EXPECT_EQ(MapObjects[1], c);
  EXPECT_EQ(c->index, 1);
  DestroyObstacle(b);
  EXPECT_EQ(MapObjectCount, 1);
  EXPECT_EQ(HexAt(10, 10).environment, nullptr);
  for (int i = MapObjectCount; i < kMaxMapObjects; ++i) {
    auto* o = new ObstacleRecord{};
    o->x = 5;
    o->y = 5;
    ASSERT_TRUE(AddMapObject(o));
  }
  auto* extra = new ObstacleRecord{};
  EXPECT_FALSE(AddMapObject(extra));
  delete extra;
}

}  // namespace
}  // namespace zk::unitstest

namespace zk::unitstest {
namespace {

TEST_F(UnitCreationTest, FreePlacesNearAndTheNearestFreePerson) {
  pjednotka a = Person(15, 15);
  thumancreate r = HumanAt(15, 15);
  r.place = false;
  pjednotka b = CreateHuman(r, false);
  b->placed = false;
  ASSERT_FALSE(IsUnitFootprintFree(b));
  ASSERT_TRUE(PlaceUnitNearFree(b, 2));
  EXPECT_TRUE(b->x != 15 || b->y != 15);
  EXPECT_LE(std::abs(b->x - 15), 2);
  EXPECT_EQ(HexAt(b->x, b->y).unit, b);
  EXPECT_EQ(HexAt(15, 15).unit, a);

  a->sight = 30;
  b->sight = 30;
  pjednotka far = Person(24, 27);
  far->sight = 30;
  EXPECT_EQ(FindNearestFreeHumanOfSide(15, 15, 1), a);
  EXPECT_EQ(FindNearestFreeHumanOfSide(15, 15, 2), nullptr);
  TakeUnitOffMap(a, true);
  a->placed = false;
  TakeUnitOffMap(b, true);
  b->placed = false;
  EXPECT_EQ(FindNearestFreeHumanOfSide(5, 5, 1), nullptr);  // 20 hexes and more away
}

}  // namespace
}  // namespace zk::unitstest
