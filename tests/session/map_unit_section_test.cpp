/*
 * Builds small worlds of units, writes them as binary and text map images, reads them back and
 * checks that values and links between units survive. BuildUnitWorld supplies the common world
 * through the creator helpers; other tests feed hand-written section text to LoadErrorOf, which
 * gives an empty string when the load succeeds. Reading an image replaces the units, so the tests
 * look them up again by id instead of using earlier pointers. The map state is global and shared
 * by the helpers, the writers and the readers, so a world must be built or loaded before it is
 * inspected.
 */
#include <gtest/gtest.h>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/SMapUnitSection.h"
#include "engine/session/SMapValues.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"
#include "tests/session/map_state_fixture.h"

namespace zk::map_state_test {
namespace {

// With place false the person is created without being put on its hex; callers use this for people
// who are then linked into a vehicle or building at the same position.
pjednotka Person(int id, int x, int y, bool place = true) {
  thumancreate r;
  r.id = static_cast<int16_t>(id);
  r.place = place;
  r.x = x;
  r.y = y;
  r.side = 1;
  r.nation = 1;
  r.lives = 1000;
  r.name = "Person " + std::to_string(id);
  r.class_ = 1;
  r.basicSkill[0] = 3;
  // The creation test runs before the creation, and a refusal shows its reason in the failure
  // message.
  EXPECT_TRUE(CanCreateHuman(r)) << CreationErrorText;
  return CreateHuman(r, false);
}

pjednotka Vehicle(int id, int x, int y) {
  TVehicleCreate r;
  r.id = static_cast<int16_t>(id);
  r.place = true;
  r.x = x;
  r.y = y;
  r.side = 2;
  r.nation = 1;
  r.lives = 800;
  r.chassis = 1;
  r.engine = 1;
  r.control = 1;
  r.weapon = 1;
  EXPECT_TRUE(CanCreateVehicle(r)) << CreationErrorText;
  return CreateVehicle(r);
}

pjednotka Building(int id, int type, int x, int y) {
  TBuildingCreate r;
  r.id = static_cast<int16_t>(id);
  r.place = true;
  r.x = x;
  r.y = y;
  r.side = 1;
  r.nation = 1;
  r.lives = 1000;
  r.type = type;
  r.base = -1;
  int32_t code = 0;
  EXPECT_TRUE(CanCreateBuilding(r, false, code, false)) << CreationErrorText;
  return CreateBuilding(r);
}

// Crates get no id here, so tests find them through CrateList and tell them apart by position or
// state.
pjednotka Crate(int x, int y, bool fall) {
  TCrateCreate r;
  r.place = true;
  r.x = x;
  r.y = y;
  r.amount = 3;
  r.crateType = 2;
  r.fall = fall;
  r.delayed = fall;
  EXPECT_TRUE(CanCreateCrate(r)) << CreationErrorText;
  return CreateCrate(r);
}

// The function must return void because it uses ASSERT macros. It sets links by hand, and a link
// between two units has to be entered on both sides.
void BuildUnitWorld() {
  ClearMapState();
  BuildFlatMap(30, 24);
  // Set before the falling crate is made, whose arrival is counted from this tick: 500 + 100 =
  // 600.
  MapValues.tick = 500;
  pjednotka walker = Person(1, 6, 6);
  pjednotka driver = Person(2, 12, 8, false);
  pjednotka tank = Vehicle(5, 12, 8);
  ASSERT_NE(tank, nullptr);
  tank->vehicle.driver = driver;
  driver->person.container = tank;
  tank->vehicle.cargo[2] = 40;
  tank->vehicle.cargo[0] = 40;
  pjednotka depot = Building(9, 1, 20, 12);
  ASSERT_NE(depot, nullptr);
  pjednotka worker = Person(3, 20, 12, false);
  worker->person.container = depot;
  // inside and insideCount belong together: the worker takes place 0 and the count becomes 1.
  depot->building.inside[0] = worker;
  depot->building.insideCount = 1;
  // A change of profession clears the kind of what a person carries, not its amount.
  worker->person.cargoKind = 0;
  worker->person.cargoAmount = 10;
  walker->person.cargoKind = 2;
  walker->person.cargoAmount = 3;
  // The two tasks cover both ways to name a goal: the first by coordinates, the second by a
  // pointer to another unit, which must point to the newly loaded tank after a read.
  TTaskNode* t = AppendTask(walker, 1);
  t->code = 'M';
  t->x = 8;
  t->y = 9;
  TTaskNode* t2 = AppendTask(walker, 1);
  t2->code = 'E';
  t2->target = tank;
  t2->param1 = 4;
  t2->repeat = 1;
  walker->action = 12;
  walker->moveX = 7;
  walker->hitBy = 5;
  walker->hitBySide = 2;
  walker->person.otherFlag = true;
  pjednotka crate = Crate(15, 15, false);
  ASSERT_NE(crate, nullptr);
  crate->lives = 64;  // hit: its top layer has 64 of its 200 lives left
  pjednotka falling = Crate(16, 17, true);
  ASSERT_NE(falling, nullptr);
  falling->animState3 = MapValues.tick + 100;
  AddEffects();
}

TEST_F(MapStateTest, UnitsSurviveBothForms) {
  BuildUnitWorld();
  UnitById(1)->state = 3;  // a unit with tasks whose state is not the one a new queue gives
  // The forms are chained: the text is written from the world read from binary, and the last
  // binary from the world read from text. A value lost in either form therefore shows up in the
  // comparison with the first image.
  const TMapImage binary = WriteMapImage(true);
  ReadMapImage(binary, true);
  const TMapImage text = WriteMapImage(false);
  ReadMapImage(text, false);
  EXPECT_EQ(WriteMapImage(true).map, binary.map);
  EXPECT_EQ(TextOf(WriteMapImage(false)), TextOf(text));

  pjednotka walker = UnitById(1);
  pjednotka driver = UnitById(2);
  pjednotka tank = UnitById(5);
  pjednotka depot = UnitById(9);
  pjednotka worker = UnitById(3);
  ASSERT_TRUE(walker && driver && tank && depot && worker);
  EXPECT_EQ(tank->vehicle.driver, driver);
  EXPECT_EQ(driver->person.container, tank);
  EXPECT_EQ(worker->person.container, depot);
  EXPECT_EQ(depot->building.inside[0], worker);
  EXPECT_EQ(tank->vehicle.cargo[2], 40);
  EXPECT_EQ(worker->person.cargoKind, 0);
  EXPECT_EQ(worker->person.cargoAmount, 10);
  EXPECT_EQ(walker->person.cargoKind, 2);
  EXPECT_EQ(walker->person.cargoAmount, 3);
  EXPECT_EQ(std::string(walker->person.name), "Person 1");
  ASSERT_EQ(TaskCount(walker), 2);
  EXPECT_EQ(walker->tasks->code, 'M');
  EXPECT_EQ(walker->tasks->next->target, tank);
  EXPECT_EQ(walker->tasks->next->param1, 4);
  EXPECT_EQ(walker->tasks->next->repeat, 1);
  EXPECT_EQ(walker->state, 3);
  EXPECT_EQ(walker->hitBySide, 2);
  EXPECT_TRUE(walker->person.otherFlag);
  // People standing on the map are put on it again; people inside units are not.
  EXPECT_EQ(HexAt(6, 6).unit, walker);
  EXPECT_NE(HexAt(12, 8).unit, driver);
  int crates = 0;
  for (const TCrateNode* c = CrateList; c; c = c->next) {
    ++crates;
    // The hit crate at x 15 keeps its 64 lives; the one at x 16 has the full 200 of an untouched
    // layer.
    EXPECT_EQ(c->unit->lives, c->unit->x == 15 ? 64 : 200) << c->unit->x;
  }
  EXPECT_EQ(crates, 2);
  EXPECT_EQ(BaseCount, 1);
  // Bases are counted from 1, so with a BaseCount of 1 the depot is in Bases[1].
  EXPECT_EQ(Bases[1].depot, depot);
  EXPECT_EQ(EffectRecords.projectiles.size(), 2u);
}

// A requester's link held by two units, and a link without requester, come back joined.
TEST_F(MapStateTest, LinkRecordsSurviveBothForms) {
  // Removing a unit frees its links, as in the game.
  WorldRuleHooks.detachUnitLinks = DetachUnitLinks;
  UnitRecordHooks.freeOwnedExtras = DetachUnitLinks;
  // Restores the global hooks even when an ASSERT leaves the test early. The map is cleared first,
  // while the hooks are still set, so that the links of the removed units are freed through them.
  struct Restore {
    ~Restore() {
      ClearMapState();
      WorldRuleHooks.detachUnitLinks = nullptr;
      UnitRecordHooks.freeOwnedExtras = nullptr;
    }
  } restore;
  BuildUnitWorld();
  pjednotka requester = UnitById(1);
  pjednotka a = Person(20, 7, 6);
  pjednotka b = Person(21, 8, 6);
  pjednotka loner = Person(22, 10, 10);
  TUnitLink* link = AddUnitLinkRecord(requester);
  link->count = 2;
  // Entry 0 is the requester's own hex and the entries after it those of the helpers, so a count
  // of 2 goes with three hexes.
  const int32_t hexes[3][2] = {{6, 6}, {7, 6}, {8, 6}};
  for (int i = 0; i < 3; ++i) {
    link->hexes[i][0] = hexes[i][0];
    link->hexes[i][1] = hexes[i][1];
  }
  // Must equal the number of units whose serveFor holds the record, here a and b.
  link->references = 2;
  a->serveFor = link;
  b->serveFor = link;
  TUnitLink* own = AddUnitLinkRecord(nullptr);
  own->references = 1;
  loner->serveFor = own;

  const TMapImage text = WriteMapImage(false);
  EXPECT_NE(TextOf(text).find("SERVE_FOR 1"), std::string::npos);
  ReadMapImage(text, false);
  const TMapImage binary = WriteMapImage(true);
  ReadMapImage(binary, true);
  EXPECT_EQ(TextOf(WriteMapImage(false)), TextOf(text));

  requester = UnitById(1);
  const TUnitLink* back = HeldLink(UnitById(20));
  ASSERT_NE(back, nullptr);
  // Both units must get the same record back, not two equal copies.
  EXPECT_EQ(back, HeldLink(UnitById(21)));
  EXPECT_EQ(back->requester, requester);
  EXPECT_EQ(back->references, 2);
  ASSERT_EQ(back->count, 2);
  EXPECT_EQ(back->hexes[2][0], 8);
  EXPECT_EQ(back->hexes[2][1], 6);
  const TUnitLink* single = HeldLink(UnitById(22));
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->requester, nullptr);
  EXPECT_EQ(single->references, 1);
  EXPECT_EQ(single->count, 0);
  // The test never set a hex for this link; after the load it holds the loner's own position,
  // 10,10.
  EXPECT_EQ(single->hexes[0][0], 10);
  EXPECT_EQ(single->hexes[0][1], 10);
}

TEST_F(MapStateTest, AMovingUnitHoldsItsTargetHex) {
  BuildUnitWorld();
  pjednotka walker = UnitById(1);
  walker->moveFlag = true;
  walker->moveX = 7;
  walker->moveY = 6;
  walker->moveDir = 0;
  // Nothing in the test puts the walker on 7,6 itself, so finding it there afterwards shows that
  // the load reserves the target of a unit in motion.
  ReadMapImage(WriteMapImage(true), true);
  walker = UnitById(1);
  EXPECT_EQ(HexAt(6, 6).unit, walker);
  EXPECT_EQ(HexAt(7, 6).unit, walker);
  EXPECT_EQ(walker->x, 6);
}

// The text names existing units of an unfitting kind: a person inside itself, a building as tamer
// and as driver, a vehicle as depot. The load must succeed and leave those pointers null.
TEST_F(MapStateTest, ReferencesToUnitsOfTheWrongKindAreDropped) {
  const std::string person = " HUMAN DEFINITION POS 3 3 0 HUMAN NAME a END_OF_DEFINITION GAME_STATE ";
  const std::string vehicle =
      " VEHICLE DEFINITION POS 5 5 0 VEHICLE CHASSIS 1 COMBINATION 1 1 1 END_OF_DEFINITION GAME_STATE ";
  const std::string building =
      " BUILDING DEFINITION POS 12 8 0 BUILDING TYPE 1 BASE 0 END_OF_DEFINITION GAME_STATE ";
  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS SIZE 20 16 END_OF_MAIN_DEFINITIONS NEW_UNITS UNIT 1" + person +
                        "INSIDE 1 TAMER 3 END_OF_GAME_STATE UNIT 2" + vehicle +
                        "IS_DRIVER 3 F END_OF_GAME_STATE UNIT 3" + building +
                        "IS_INSIDE 3 2 99 1 END_OF_GAME_STATE END_OF_NEW_UNITS "
                        "BASES BASE 1 UNIT 2 END_OF_BASES"),
            "");
  ASSERT_TRUE(UnitById(1) && UnitById(2) && UnitById(3));
  EXPECT_EQ(UnitById(1)->person.container, nullptr);
  EXPECT_EQ(UnitById(1)->person.tamer, nullptr);
  EXPECT_EQ(UnitById(2)->vehicle.driver, nullptr);
  // Of the three listed ids, 2 is a vehicle and 99 names no unit. Just person 1 remains and moves
  // up to place 0, so the list has no gaps.
  EXPECT_EQ(UnitById(3)->building.insideCount, 1);
  EXPECT_EQ(UnitById(3)->building.inside[0], UnitById(1));
  EXPECT_EQ(Bases[1].depot, nullptr);
}

TEST_F(MapStateTest, FuelAboveTheTankIsCut) {
  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS SIZE 20 16 END_OF_MAIN_DEFINITIONS NEW_UNITS UNIT 2 VEHICLE DEFINITION "
                        "POS 5 5 0 VEHICLE CHASSIS 1 COMBINATION 1 1 1 END_OF_DEFINITION GAME_STATE VEHICLE "
                        "NEW_FUEL 99999999 T END_OF_GAME_STATE END_OF_NEW_UNITS"),
            "");
  const pjednotka v = UnitById(2);
  ASSERT_NE(v, nullptr);
  // Checked first, so that the comparison below cannot pass as 0 equal to 0.
  EXPECT_GT(v->vehicle.fuelMax, 0);
  EXPECT_EQ(v->vehicle.fuel, v->vehicle.fuelMax);
  EXPECT_FALSE(v->vehicle.outOfFuel);
}

TEST_F(MapStateTest, PendingCrateArrivesRelativeToTheLoadedTick) {
  BuildUnitWorld();
  const std::string text = LinesOf(WriteMapImage(false));
  // A pending arrival is written as the ticks still to go, 600 - 500 = 100; the crate that already
  // lies on the map has -1.
  EXPECT_NE(text.find("SIZE 3 100 CRATE_TYPE 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("SIZE 3 -1 CRATE_TYPE 2\n"), std::string::npos);
  std::string later = text;
  // Changes the saved tick alone. The remaining 100 ticks then count from 900, which gives the
  // 1000 expected below.
  later.replace(later.find("TICK 500"), 8, "TICK 900");
  ReadMapImage(TextImage(later), false);
  bool found = false;
  for (const TCrateNode* c = CrateList; c; c = c->next)
    if (c->unit->animState3 > 0) {
      EXPECT_EQ(c->unit->animState3, 1000);
      found = true;
    }
  EXPECT_TRUE(found);
}

// A building takes in as many people as its record has places for: all of them are written and
// read, so none still names the building as its container without being inside it.
TEST_F(MapStateTest, EveryOccupantOfABuildingSurvives) {
  BuildUnitWorld();
  pjednotka depot = UnitById(9);
  // Ids 20 to 34 are 15 people; with the worker already inside they fill the 16 places.
  for (int32_t id = 20; id < 35; ++id) {
    pjednotka p = Person(id, 20, 12, false);
    ASSERT_NE(p, nullptr);
    p->person.container = depot;
    depot->building.inside[depot->building.insideCount++] = p;
  }
  ASSERT_EQ(depot->building.insideCount, 16);  // the record's places
  // The second round starts from the world the first one loaded, so the text form is tested on
  // units that came from binary.
  for (const bool binary : {true, false}) {
    ReadMapImage(WriteMapImage(binary), binary);
    depot = UnitById(9);
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(depot->building.insideCount, 16) << binary;
    EXPECT_EQ(depot->building.inside[0], UnitById(3));
    // Order is kept too: place 1 holds person 20 and place 15 holds person 34.
    for (int32_t i = 1; i < 16; ++i) EXPECT_EQ(depot->building.inside[i], UnitById(19 + i)) << i;
  }
}

TEST_F(MapStateTest, UnitSectionErrors) {
  // A valid person whose game state is left open, so each case can add one faulty entry and then
  // close the sections.
  const std::string head = "MAIN_DEFINITIONS SIZE 10 10 END_OF_MAIN_DEFINITIONS NEW_UNITS UNIT 4 HUMAN DEFINITION "
                           "POS 3 3 0 SIDE 1 HUMAN NAME a CLASS 1 END_OF_DEFINITION GAME_STATE ";
  struct Case {
    std::string state, message;
  } cases[] = {
      {"HIT 4 1 2 3 4", "Load hits error."},
      {"VEHICLE OTHER 5 1 2 3 4 5", "Load \"other\" error."},
      {"REQUEST 32", "Value out of range: 32 is not in 0 to 31"},
      {"IS_INSIDE 17", "Value out of range: 17 is not in 0 to 16"},
      {"COPY 10", "Value out of range: 10 is not in 0 to 9"},
      {"CRATERS 3 0 0", "Load crate(rs) error."},
      {"DISMANTLE F 0 0", "Load dismantle error."},
      {"SPECS 2 0 0", "Load behemoth weapon error."},
      {"SMOKE_ELEMENTS 15", "Value out of range: 15 is not in 1 to 14"},
      {"ACTION 1 T 0", "'END_OF_GAME_STATE' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const std::string message = LoadErrorOf(head + c.state + " END_OF_GAME_STATE END_OF_NEW_UNITS");
    // Cuts off the line number; a message without one is compared whole.
    EXPECT_EQ(message.substr(0, message.find(" at line")), c.message) << c.state;
    // Unit 4 had a complete definition before the fault, yet a failed load must not leave it
    // behind.
    EXPECT_EQ(UnitById(4), nullptr);
  }
  // The same head without an extra entry loads, so the errors above come from the added entries.
  EXPECT_EQ(LoadErrorOf(head + "END_OF_GAME_STATE END_OF_NEW_UNITS"), "");
  ASSERT_NE(UnitById(4), nullptr);
  // A unit whose creation test fails is read past.
  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS SIZE 10 10 END_OF_MAIN_DEFINITIONS NEW_UNITS UNIT 4 VEHICLE DEFINITION "
                        "POS 99 99 0 VEHICLE CHASSIS 1 COMBINATION 1 1 1 END_OF_DEFINITION GAME_STATE ACTION 1 T 0 0 "
                        "VEHICLE NEW_FUEL 5 F IS_DRIVER 3 T OTHER 1 1 END_OF_GAME_STATE UNIT 6 HUMAN DEFINITION POS 3 3 "
                        "0 HUMAN NAME b END_OF_DEFINITION GAME_STATE END_OF_GAME_STATE END_OF_NEW_UNITS"),
            "");
  // Position 99,99 is outside the 10 by 10 map. The reader still has to take in the whole state of
  // unit 4, or it would not find the start of unit 6.
  EXPECT_EQ(UnitById(4), nullptr);
  EXPECT_NE(UnitById(6), nullptr);
  EXPECT_EQ(LoadErrorOf(head + "END_OF_GAME_STATE END_OF_NEW_UNITS NEW_UNITS END_OF_NEW_UNITS"),
            "Unexpected keyword 'NEW_UNITS' at line 1 of map");
  // The first section was valid and had defined unit 4, but the repeated section fails the load as
  // a whole.
  EXPECT_EQ(UnitById(4), nullptr);
}

}  // namespace
}  // namespace zk::map_state_test
