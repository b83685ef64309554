/*
 * Checks how units, buildings, crates and map objects are created, refused, placed and changed,
 * and what each step leaves on the hexes. A test fills a request record, passes it to a CanCreate
 * function and then hands the same record to the matching Create function. That order matters: the
 * check leaves its refusal text in CreationErrorText and also writes into the request, for
 * instance the vehicle to board or the driver to seat. The world, the definition tables and the
 * hooks are globals, which the tests change directly.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/world/UMoveData.h"
#include "engine/world/USpecialHexes.h"
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

// Adds environment set 1 to the common world so that trees can be made. The helpers are static
// because the refusal cases are lambdas that capture nothing and so have no object to call them
// on.
class UnitCreationTest : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    tdefenviroment& set = defenviroments.sets[1];
    // Set 1 alone is defined here, with elements up to 3. The refusal cases count on both limits:
    // element 4 lies just beyond the set, and set 2 is not defined.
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
    TCrateCreate c = CrateAt(x, y, type);
    EXPECT_TRUE(CanCreateCrate(c)) << CreationErrorText;
    return CreateCrate(c);
  }

  // Takes the request by value, so what CanCreateBuilding writes into it is lost to the caller.
  // Tests that look at siteUsable or at the moved x call CanCreateBuilding themselves.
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
         // Identifiers are compared without regard to case: 'HERO' clashes with the 'Hero' already
         // made, and the text quotes the spelling of the new request.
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
         // The tree is one hex away from the requested centre, yet it counts, because a vehicle
         // covers the hexes around its centre as well.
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
         // A person within the vehicle's hexes is not an obstacle but its would-be driver, as
         // BoardingDriversAndOilMines shows. Control kind 3 takes no human driver, so the request
         // is refused for that reason.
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
         // 3 << 3 is 24, so the 3 sits above the three lowest bits of slope. Hex (10, 9) is a
         // neighbour of the centre: one steep hex under the building is enough to refuse it.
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
         // (10, 12) is the depot's entrance, two hexes from the centre and outside the body of the
         // building, so a tree there gives another text than the one at (11, 11).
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
    // The framework has already called SetUp for this test, so each case first takes that world
    // down and builds a new one. Units left by one case would otherwise stand on the hexes the
    // next one uses. The framework's own TearDown at the end matches the last SetUp.
    TearDown();
    SetUp();
    EXPECT_FALSE(c.check());
    EXPECT_EQ(CreationErrorText, c.text);
  }
}

// Hex (10, 11) lies under the planned depot. The answer is no, but without a text and with
// siteUsable still true, so a caller can tell an occupied site from an unsuitable one.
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
  // The check has found the vehicle on the hex and noted it in the request. CreateHuman then links
  // both ways, driver and container, so the two calls need the same record.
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
  // With both labKind fields at 255 the same request passes, although the source is known to side
  // 2 alone. CheckBuilding worked on a copy, so mine still asks for (15, 15) here.
  mine.labKind1 = mine.labKind2 = 255;
  int32_t code = 0;
  ASSERT_TRUE(CanCreateBuilding(mine, false, code, false)) << CreationErrorText;
  // The check moved the request from x 15 to 14, onto the oil hex (14, 15), so a mine has to be
  // created from the changed record.
  EXPECT_EQ(mine.x, 14);
}

// A crate on a building's entrance would shut the way in and out: none is made there, beside it
// one is; a saved crate that lies there is loaded where it lay.
TEST_F(UnitCreationTest, NoCrateIsMadeOnABuildingsEntrance) {
  ASSERT_NE(Building(kTDepot, 10, 10), nullptr);  // its entrance is (10, 12)
  TCrateCreate c = CrateAt(10, 12);
  // The entrance can be walked on, so the refusal below comes from the rule about entrances and
  // not from a blocked hex.
  ASSERT_TRUE(CanStandOnHex(10, 12));
  EXPECT_FALSE(CanCreateCrate(c));
  EXPECT_EQ(CreationErrorText, "Cannot create here!");
  MapLoadingFlag = true;
  EXPECT_TRUE(CanCreateCrate(c)) << CreationErrorText;
  MapLoadingFlag = false;
  c.x = 11;
  EXPECT_TRUE(CanCreateCrate(c)) << CreationErrorText;
}

TEST_F(UnitCreationTest, CratesChassisAndVoices) {
  TCrateCreate c;
  c.place = true;
  c.x = c.y = 10;
  c.fall = true;
  c.delayed = true;
  pjednotka late = CreateCrate(c);
  // A delayed crate is not on the map yet and starts with 525 in animState3; the one below without
  // a delay is placed at once and starts with 65, which is 460 less.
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
  // Chassis 15 in the request is stored as 31, the value that the info texts treat as a ridden
  // animal.
  EXPECT_EQ(v->vehicle.chassis, 31);

  thumancreate r = HumanAt(15, 15);
  r.nation = 3;
  pjednotka p = CreateHuman(r, false);
  EXPECT_TRUE(p->person.voice == 11 || p->person.voice == 13 || p->person.voice == 15);
  defhuman.classes[2].classType = 6;
  thumancreate a = HumanAt(17, 15, 2);
  EXPECT_EQ(CreateHuman(a, false)->person.voice, 255);
}

// What the in-game interface's faces answer, as a test double: the seed counter, the seed each
// portrait was made with, and the colours and colour code of every portrait.
struct TFaceDouble {
  // The fields are static so that the hook lambdas can reach them without captures. They outlive a
  // single test, which is why Install sets each one back first.
  static inline int32_t counter = 0;
  static inline int32_t builtWith = -1;
  static inline std::vector<std::pair<int32_t, int32_t>> names;  // group, entry
  static inline std::vector<pjednotka> recoloured;
  static void Install() {
    counter = 0;
    builtWith = -1;
    names.clear();
    recoloured.clear();
    CreationHooks.portraitSeedCounter = [] { return &counter; };
    // Notes the counter's value at the moment the portrait is made. This is how a test sees a seed
    // that stands in the counter for that moment alone.
    CreationHooks.buildPortrait = [](pjednotka, TXichtPortret*) { builtWith = counter; };
    CreationHooks.portraitColours = [](const tclovek*, int32_t colours[2], std::string& code) {
      colours[0] = 0x123456;
      colours[1] = 0x654321;
      // Longer than the stored code and with an 'x' after the digit. The person's colorCode drops
      // the 'x' and ends after eight characters, '31ABCDEF', and the leading 3 is also kept as
      // colorDigit.
      code = "3x1ABCDEFGH";
    };
    CreationHooks.recolourVehiclePalettes = [](pjednotka v) { recoloured.push_back(v); };
    WorldRuleHooks.randomName = [](int32_t group, int32_t, int32_t entry) -> const char16_t* {
      names.emplace_back(group, entry);
      return u"Pavel";
    };
  }
};

TEST_F(UnitCreationTest, PortraitSeedColoursAndNames) {
  TFaceDouble::Install();
  // Mode 0 without a seed takes the counter, set to 1 when it is 0, and writes it back.
  thumancreate r = HumanAt(5, 5);
  r.gallery = "old";
  r.face = 4;
  pjednotka a = CreateHuman(r, false);
  EXPECT_EQ(r.randomSeed, 1);
  EXPECT_EQ(a->person.randomSeed, 1);
  EXPECT_EQ(TFaceDouble::builtWith, 1);
  EXPECT_TRUE(a->person.gallery.empty());
  EXPECT_EQ(a->person.face, 0);
  EXPECT_EQ(a->person.colors[0], 0x123456);
  EXPECT_EQ(a->person.colors[1], 0x654321);
  EXPECT_STREQ(a->person.colorCode, "31ABCDEF");
  EXPECT_EQ(a->person.colorDigit, 3);
  // A given seed stands in for the counter while the portrait is made (mode 2 counts as 0).
  TFaceDouble::counter = 5;
  thumancreate g = HumanAt(7, 5);
  g.portraitMode = 2;
  g.randomSeed = 77;
  pjednotka b = CreateHuman(g, false);
  EXPECT_EQ(b->person.portraitMode, 0);
  EXPECT_EQ(b->person.randomSeed, 77);
  EXPECT_EQ(TFaceDouble::builtWith, 77);
  EXPECT_EQ(TFaceDouble::counter, 5);
  // Mode 1 takes gallery and face and leaves the counter alone.
  thumancreate m = HumanAt(9, 5);
  m.portraitMode = 1;
  m.gallery = "heroes";
  m.face = 3;
  pjednotka c = CreateHuman(m, false);
  EXPECT_EQ(c->person.gallery, "heroes");
  EXPECT_EQ(c->person.face, 3);
  EXPECT_EQ(TFaceDouble::counter, 5);

  // Names: the group by nation and class; an animal of nation 0 takes entry 28 of group 1.
  defhuman.classes[2].classType = 6;
  struct NameCase {
    int nation, cls, group, entry;
  } const cases[] = {{1, 1, 1, 0}, {2, 11, 2, 0}, {2, 1, 3, 0}, {3, 1, 4, 0}, {0, 2, 1, 28}};
  int x = 3;
  for (const NameCase& n : cases) {
    TFaceDouble::names.clear();
    // x starts at 3 and grows by 2 before each use, giving 5, 7, 9, 11 and 13, so no two of these
    // persons share a hex.
    thumancreate h = HumanAt(x += 2, 12, n.cls);
    h.nation = static_cast<uint8_t>(n.nation);
    pjednotka p = CreateHuman(h, false);
    ASSERT_EQ(TFaceDouble::names.size(), 1u) << n.nation << " " << n.cls;
    EXPECT_EQ(TFaceDouble::names[0], std::make_pair(n.group, n.entry)) << n.nation << " " << n.cls;
    EXPECT_STREQ(p->person.name, "Pavel");
  }
  CreationHooks = {};
}

TEST_F(UnitCreationTest, LastMissionAndTheBoardedVehicle) {
  TFaceDouble::Install();
  static int32_t mission = 0;
  static std::vector<int32_t> granted;
  WorldRuleHooks.campaignMission = [] { return mission; };
  CreationHooks.addEventExperience = [](pjednotka, int32_t m) { granted.push_back(m); };
  thumancreate r = HumanAt(5, 5);
  // The person was last in mission 3 and appears in mission 7, so the missions in between, 4, 5
  // and 6, are granted one by one. The person then counts as being in 7, and the number in the
  // request is cleared.
  r.lastMission = 3;
  mission = 7;
  EXPECT_EQ(CreateHuman(r, false)->person.lastMission, 7);
  EXPECT_EQ(granted, (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(r.lastMission, 0);
  // Outside a campaign the person takes part in mission 0.
  thumancreate o = HumanAt(7, 5);
  o.lastMission = 3;
  mission = 0;
  EXPECT_EQ(CreateHuman(o, false)->person.lastMission, 0);

  pjednotka v = Vehicle(12, 12);
  v->side = 2;
  thumancreate d = HumanAt(12, 12, 1, 3);
  ASSERT_TRUE(CanCreateHuman(d));
  CreateHuman(d, false);
  EXPECT_EQ(v->side, 3);
  EXPECT_EQ(TFaceDouble::recoloured, std::vector<pjednotka>{v});
  CreationHooks = {};
}

TEST_F(UnitCreationTest, PlacingAndRemovingRestoresTheMapForEveryBodyKind) {
  Tree(25, 25);
  // The snapshot is taken with the tree standing and before the first unit, so the later
  // comparisons show whether units remove their own marks and nothing else.
  const std::vector<uint8_t> before = MapBytes();
  std::vector<pjednotka> units;
  units.push_back(Person(10, 10));
  units.push_back(Vehicle(15, 15, 1));
  units.push_back(Vehicle(20, 12, 2));
  units.push_back(Vehicle(14, 22, 3));
  units.push_back(Building(kTDepot, 22, 18));
  pjednotka crawler = Person(11, 16);
  // The footprint is taken off before its kind changes. Removal has to undo the same kind that was
  // laid, or marks of the old kind would stay on the map.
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
  // Hex (10, 9) lies in direction 0 from the person, so it gets the bit of the opposite direction,
  // 3, which points back at the unit.
  EXPECT_EQ(HexAt(10, 9).nearUnitDirs, HexDirBit[3]);
  EXPECT_EQ(HexAt(10, 10).occupancy, 3);
  // With action 59 the removal leaves the unit on its hex and the count at 1. That is why the
  // placing below brings the count to 2 and the next removal takes it back to 1.
  p->action = 59;
  RemoveUnitFootprint(p, true);
  EXPECT_EQ(HexAt(10, 10).unit, p);
  p->action = 0;
  PlaceUnitFootprint(p, true);
  EXPECT_EQ(p->onMapCount, 2);
  RemoveUnitFootprint(p, true);
  EXPECT_EQ(p->onMapCount, 1);
  // The direction bits are not counted: one removal clears them though onMapCount is still 1.
  EXPECT_EQ(HexAt(10, 9).nearUnitDirs, 0);
}

TEST_F(UnitCreationTest, MapObjectTableMovesTheLastObjectDown) {
  ObstacleRecord* a = Tree(10, 10);
  ObstacleRecord* b = Tree(14, 14);
  ObstacleRecord* c = Tree(18, 18);
  // The table counts from 1, so a, b and c hold 1, 2 and 3. Removing a puts the last entry, c,
  // into place 1 and leaves b at 2. The index kept in c has to follow, since it must name the
  // place c now holds.
  DestroyObstacle(a);
  EXPECT_EQ(MapObjectCount, 2);
  EXPECT_EQ(MapObjects[1], c);
  EXPECT_EQ(c->index, 1);
  DestroyObstacle(b);
  EXPECT_EQ(MapObjectCount, 1);
  EXPECT_EQ(HexAt(10, 10).environment, nullptr);
  // One object is left, so this adds kMaxMapObjects - 1 more and fills the table exactly.
  for (int i = MapObjectCount; i < kMaxMapObjects; ++i) {
    auto* o = new ObstacleRecord{};
    o->x = 5;
    o->y = 5;
    ASSERT_TRUE(AddMapObject(o));
  }
  auto* extra = new ObstacleRecord{};
  EXPECT_FALSE(AddMapObject(extra));
  // A refused object is not in the table, so it still belongs to the test and is deleted here.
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
  // a and b are taken out of the search, which leaves far at (24, 27). From (5, 5) that is 19
  // columns and 22 rows, or 22 steps, since one step can change both by 1.
  TakeUnitOffMap(a, true);
  a->placed = false;
  TakeUnitOffMap(b, true);
  b->placed = false;
  EXPECT_EQ(FindNearestFreeHumanOfSide(5, 5, 1), nullptr);  // 20 hexes and more away
}


// Type changes in place keep the building on its hexes, laid once.
TEST_F(UnitCreationTest, UpgradeAndRebuildBuildings) {
  constexpr int kTHalfLab = 13, kTFullLab = 14;
  DefineBuilding(kTHalfLab, kBHalfLab, SevenHexes(), 80);
  DefineBuilding(kTFullLab, kBFullLab, SevenHexes(), 80);
  defbuildings.buildings[kTHalfLab].defense = 200;
  // upgradedTo holds a building kind, kBHalfLab, while btype holds a row number such as kTHalfLab,
  // so an upgrade has to find the row of that kind.
  defbuildings.buildings[kTLab].upgradedTo = kBHalfLab;
  defbuildings.buildings[kTHalfLab].upgradedTo = kBFullLab;
  pjednotka lab = Building(kTLab, 15, 15);
  ASSERT_NE(lab, nullptr);
  lab->buildingChanged = false;
  UpgradeBuildingType(lab, 11);
  EXPECT_EQ(lab->building.btype, kTHalfLab);
  EXPECT_EQ(lab->building.labKind1, 11);
  EXPECT_EQ(lab->action, 18);
  EXPECT_TRUE(lab->buildingChanged);
  EXPECT_EQ(lab->armour, 216);  // the new row's defence, 200 x 1.08^1
  EXPECT_EQ(HexAt(15, 15).unit, lab);
  EXPECT_EQ(lab->onMapCount, 1);
  UpgradeBuildingType(lab, 12);
  EXPECT_EQ(lab->building.btype, kTFullLab);
  EXPECT_EQ(lab->building.labKind1, 11);
  EXPECT_EQ(lab->building.labKind2, 12);
  UpgradeBuildingType(lab, 13);  // a full laboratory upgrades to nothing
  EXPECT_EQ(lab->building.btype, kTFullLab);

  pjednotka turret = Building(kTTower, 20, 20);
  ASSERT_NE(turret, nullptr);
  turret->building.turretWeapon = 1;
  RecomputeBuildingStats(turret);
  ASSERT_EQ(turret->range, 9);
  // Rebuilding as the same type clears the weapon and with it the range; the old weapon number, 1,
  // is kept in actionDir.
  RebuildBuildingAs(turret, kTTower);
  EXPECT_EQ(turret->actionDir, 1);  // the weapon it had
  EXPECT_EQ(turret->building.turretWeapon, 0);
  EXPECT_EQ(turret->range, 0);
  EXPECT_EQ(turret->action, 18);
  EXPECT_EQ(HexAt(20, 20).unit, turret);
  EXPECT_EQ(turret->onMapCount, 1);
  turret->building.turretWeapon = 1;
  RebuildBuildingAs(turret, kTOilPlant);
  EXPECT_EQ(turret->building.btype, kTOilPlant);
  EXPECT_EQ(turret->actionDir, 0);
}

TEST_F(UnitCreationTest, WeaponChangeAndRemoteLinks) {
  // Weapon 7 is a copy of weapon 1 with the range raised to 12, so the range alone, 8 or 12, tells
  // which weapon the stats were worked out from.
  defvehicles.weapons[7] = defvehicles.weapons[1];
  defvehicles.weapons[7].attack.range = 12;
  static int dropped = 0;
  static bool doubleLaser = false;
  dropped = 0;
  doubleLaser = false;
  WorldRuleHooks.isDoubleLaser = [](const tclovek*) { return doubleLaser; };
  WorldRuleHooks.clearDoubleLaserLinks = [](pjednotka) { ++dropped; };
  pjednotka v = Vehicle(10, 10, 1, 3);
  ChangeUnitWeapon(v, 7, false);
  EXPECT_EQ(v->vehicle.weapon, 7);
  EXPECT_EQ(v->range, 12);
  EXPECT_EQ(HexAt(10, 10).unit, v);
  EXPECT_EQ(v->onMapCount, 1);
  EXPECT_EQ(dropped, 0);
  doubleLaser = true;
  ChangeUnitWeapon(v, 1, true);
  EXPECT_EQ(v->range, 8);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(v->onMapCount, 1);

  static bool inTower = true;
  inTower = true;
  WorldRuleHooks.isMechanicInControlTower = [](const tclovek*) { return inTower; };
  pjednotka first = Person(3, 3, 3), second = Person(5, 3, 3);
  pjednotka remote = Vehicle(20, 20, 1, 2);
  EXPECT_FALSE(LinkRemoteVehicle(v, first));  // not remote-controlled
  UnitsChanged = false;
  ASSERT_TRUE(LinkRemoteVehicle(remote, first));
  EXPECT_TRUE(UnitsChanged);
  EXPECT_EQ(remote->vehicle.remoteDriver, first);
  EXPECT_EQ(first->person.remoteCount, 1);
  ASSERT_TRUE(LinkRemoteVehicle(remote, second));  // the old link is undone first
  EXPECT_EQ(first->person.remoteCount, 0);
  EXPECT_EQ(second->person.remoteCount, 1);
  EXPECT_EQ(HexAt(20, 20).unit, remote);
  EXPECT_EQ(remote->onMapCount, 1);
  EXPECT_TRUE(UnlinkRemoteVehicle(remote));
  EXPECT_EQ(remote->vehicle.remoteDriver, nullptr);
  EXPECT_EQ(second->person.remoteCount, 0);
  // The mechanic has to be in a control tower to take over a vehicle; a refusal leaves the vehicle
  // without a link.
  inTower = false;
  EXPECT_FALSE(LinkRemoteVehicle(remote, first));
  EXPECT_EQ(remote->vehicle.remoteDriver, nullptr);
}

}  // namespace
}  // namespace zk::unitstest
