// A small world for the unit tests: a flat 30 x 30 map, a few classes, building types and
// vehicle parts, and the upgradable parameters at neutral values.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace zk::unitstest {

// Building types of the fixture.
enum : int32_t {
  // These numbers are row indexes into defbuildings.buildings, not building kinds; DefineRules
  // gives each row its kind. The extensions aren't contiguous: the first is row 3, the others are
  // rows 9 to 12.
  kTDepot = 1, kTFactory = 2, kTExtension = 3, kTWarehouse = 4, kTOilMine = 5, kTOilPlant = 6,
  kTLab = 7, kTTower = 8, kTExtension2 = 9, kTExtension3 = 10, kTExtension4 = 11, kTExtension5 = 12,
};

// Indexed from 1 to 50 like the parameters themselves; element 0 is never read by ParamHook. A
// test can change an entry after SetUp and the hook returns the new value at the next call.
inline int32_t Params[51];
// Stands in for the upgrade lookup. The second argument is ignored, so both nations and all sides
// see the same values, and a number outside 1 to 50 gives 0 instead of reading past the array.
inline int32_t ParamHook(int32_t n, int32_t) { return (n >= 1 && n <= 50) ? Params[n] : 0; }

// Keeps count equal to the number of pairs, since HexList stores the two separately.
inline HexList Shape(std::initializer_list<HexOffset> hexes) {
  HexList l;
  l.pairs = hexes;
  l.count = static_cast<int32_t>(l.pairs.size());
  return l;
}

// The centre hex and its six neighbours in the map's skewed hex coordinates, where (1, 1) and (-1,
// -1) are adjacent but (1, -1) is not.
inline HexList SevenHexes() { return Shape({{0, 0}, {0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}}); }

class UnitsWorld : public ::testing::Test {
 protected:
  // The resets come first because they would wipe what follows: the parameter hook has to be
  // installed after ResetWorldRuleHooks and the rules defined after ResetRuleTables. The fixed
  // seed makes random draws repeat from run to run.
  void SetUp() override {
    ResetRuleTables();
    ResetWorldModel();
    ResetWorldRuleHooks();
    SeedRandomStreams(1234);
    for (int n = 1; n <= 50; ++n) Params[n] = 0;
    // Percentages rest at 100; parameters not listed stay 0, apart from number 30 below.
    for (int n : {1, 3, 4, 5, 10, 12, 14, 11, 15, 16, 17, 21, 22, 28, 34, 44, 48}) Params[n] = 100;
    Params[30] = 6;
    WorldRuleHooks.techUpgradedValue = ParamHook;
    DefineRules();
    BuildFlatMap(30, 30);
  }

  // Objects are removed first, while the map, hooks and rule tables they were made with still
  // exist.
  void TearDown() override {
    ClearWorldObjects();
    ResetWorldModel();
    ResetWorldRuleHooks();
    ResetRuleTables();
  }

  static void DefineClass(int c, int type) {
    tdefclass& k = defhuman.classes[c];
    k.name = "class";
    k.classType = type;
    k.attackCount = 1;
    // Attacks, damage and eff are filled from index 1, and the damage loop covers 1 to 3.
    k.attacks[1].range = 5;
    k.attacks[1].anim[2] = 2;
    for (int i = 1; i <= 3; ++i) {
      k.attacks[1].damage[i] = 100;
      k.attacks[1].eff[i] = 100;
    }
  }

  static void DefineBuilding(int t, int kind, HexList shape, int power = 0) {
    tdefbuilding& b = defbuildings.buildings[t];
    b.name = "building";
    b.nation = 1;
    b.kind = kind;
    // Derived from the kind, so a row given kind 16 to 25 becomes an extension without a separate
    // argument.
    b.isExtension = kind >= 16 && kind <= 25;
    b.shape = shape;
    b.entrances = Shape({{0, 2}});
    b.defense = 100;
    b.power = power;
    b.cans = 30;
  }

  static void DefineRules() {
    // Class 11 is the one whose type differs from its number: it gets type 1, the same as class 1.
    for (int c : {1, 2, 3, 4, 11}) DefineClass(c, c == 11 ? 1 : c);
    DefineBuilding(kTDepot, kBDepot, SevenHexes());
    DefineBuilding(kTFactory, kBFactory, SevenHexes(), 50);
    DefineBuilding(kTExtension, 16, Shape({{0, 0}}), 10);
    DefineBuilding(kTExtension2, 17, Shape({{0, 0}}), 20);
    DefineBuilding(kTExtension3, 18, Shape({{0, 0}}), 30);
    DefineBuilding(kTExtension4, 19, Shape({{0, 0}}), 40);
    DefineBuilding(kTExtension5, 20, Shape({{0, 0}}), 5);
    DefineBuilding(kTWarehouse, kBWarehouse, SevenHexes());
    DefineBuilding(kTOilMine, kBOilMine, Shape({{0, 0}}));
    DefineBuilding(kTOilPlant, kBOilPlant, Shape({{0, 0}}), -60);
    DefineBuilding(kTLab, kBLab, SevenHexes(), 80);
    DefineBuilding(kTTower, kBTurret, Shape({{0, 0}}), 0);
    // Overwrites the entrance DefineBuilding gave to every row: the factory, depot, laboratory and
    // warehouse keep one at (0, 2), the other eight rows end with none.
    for (int t = 1; t <= 12; ++t) defbuildings.buildings[t].entrances = t == kTFactory || t == kTDepot || t == kTLab || t == kTWarehouse ? Shape({{0, 2}}) : HexList{};
    for (int c = 1; c <= 3; ++c) {
      tdefchassis& ch = defvehicles.chassis[c];
      ch.name = "chassis";
      ch.nation = 1;
      ch.vehicleType = 1;
      ch.movementType = 1;
      ch.unitSize = static_cast<uint8_t>(c + 2);  // body kinds 3, 4, 5
      ch.speed = 20;
      ch.defend = 100;
      ch.cans = 10;
      ch.producedIn = 2;
    }
    // Copied after the loop, so row 31 is a full double of chassis 1, including body kind 3.
    defvehicles.chassis[31] = defvehicles.chassis[1];
    for (int e = 1; e <= 3; ++e) defvehicles.engines[e].name = "engine";
    for (int c = 1; c <= 5; ++c) defvehicles.controls[c].name = "control";
    tdefweapon& w = defvehicles.weapons[1];
    w.name = "gun";
    w.nation = 1;
    w.hasAttack = true;
    w.sight = 9;
    w.attack.range = 8;
    for (int i = 1; i <= 3; ++i) {
      w.attack.damage[i] = 100;
      w.attack.eff[i] = 100;
    }
    w.attack.anim[2] = 7;
    w.cans = 5;
  }

  // A placed crate of two tens of the material at (x, y).
  static TCrateCreate CrateAt(int x, int y, uint8_t material = 1) {
    TCrateCreate c;
    c.place = true;
    c.x = x;
    c.y = y;
    c.amount = 2;
    c.crateType = material;
    return c;
  }
  // Only fills in a request; nothing exists until CreateHuman gets it, so a test can alter fields
  // in between.
  static thumancreate HumanAt(int x, int y, int cls = 1, int side = 1) {
    thumancreate r;
    r.place = true;
    r.x = x;
    r.y = y;
    r.side = static_cast<uint8_t>(side);
    r.nation = 1;
    r.lives = 1000;
    r.class_ = static_cast<uint8_t>(cls);
    r.attr[0] = 10;
    r.attr[1] = 10;
    return r;
  }

  static pjednotka Person(int x, int y, int cls = 1, int side = 1) {
    thumancreate r = HumanAt(x, y, cls, side);
    // A failed check is reported but doesn't stop the helper, as ASSERT can't be used in a
    // function that returns a value. The creation error text says why the place was refused.
    EXPECT_TRUE(CanCreateHuman(r)) << CreationErrorText;
    pjednotka p = CreateHuman(r, false);
    p->state = 0;
    return p;
  }

  // Control comes before chassis here, while Vehicle takes chassis before control. Both are plain
  // ints, so swapping them compiles without a warning.
  static TVehicleCreate VehicleAt(int x, int y, int control = 1, int chassis = 1) {
    TVehicleCreate r;
    r.place = true;
    r.x = x;
    r.y = y;
    r.side = 1;
    r.nation = 1;
    r.lives = 1000;
    r.chassis = chassis;
    r.engine = 1;
    r.control = control;
    r.weapon = 1;
    return r;
  }

  static TBuildingCreate BuildingAt(int type, int x, int y) {
    TBuildingCreate r;
    r.place = true;
    r.type = type;
    r.x = x;
    r.y = y;
    r.side = 1;
    r.nation = 1;
    r.lives = 1000;
    return r;
  }

  static pjednotka Vehicle(int x, int y, int chassis = 1, int control = 1) {
    TVehicleCreate r = VehicleAt(x, y, control, chassis);
    EXPECT_TRUE(CanCreateVehicle(r)) << CreationErrorText;
    return CreateVehicle(r);
  }

  // Unlike Person and Vehicle, a refused place gives null without failing the test, so callers
  // check the result themselves.
  static pjednotka Building(int type, int x, int y, int side = 1, int dir = 0, int16_t base = 0) {
    TBuildingCreate r = BuildingAt(type, x, y);
    r.dir = static_cast<uint8_t>(dir);
    r.side = static_cast<uint8_t>(side);
    r.base = base;
    r.level = 1;
    int32_t code = 0;
    if (!CanCreateBuilding(r, false, code, false)) return nullptr;
    pjednotka b = CreateBuilding(r);
    // What the callers do after a building is placed.
    AssignBasesToBuildings();
    // Runs after the bases are assigned, because power is summed per base.
    RecomputeBasePower(0);
    return b;
  }

  // Differs from other buildings in passing base -1 instead of 0.
  static pjednotka Depot(int x, int y, int side = 1, int type = kTDepot) {
    return Building(type, x, y, side, 0, -1);
  }

  // The bytes of every cell of the current map.
  static std::vector<uint8_t> MapBytes() {
    std::vector<uint8_t> bytes;
    ForEachMapHex([&](int x, int y) {
      // Copies raw memory, padding and pointers included, so two snapshots can be compared within
      // one test but not between runs.
      const auto* p = reinterpret_cast<const uint8_t*>(&HexAt(x, y));
      bytes.insert(bytes.end(), p, p + sizeof(HexRecord));
    });
    return bytes;
  }
};

}  // namespace zk::unitstest
