/*
 * Checks the values worked out for persons, vehicles and buildings from the rule tables, the
 * numbered Params and the WorldRuleHooks. Most expected numbers are a base times a power of a
 * level, rounded to the nearest whole number. Stats are stored in the unit, so after changing a
 * rule, a skill or a link by hand a test has to call the matching recompute before it reads them.
 * The later tests cover shelter marks and remote links, which tie the stats of one unit to
 * another.
 */
#include "units_fixture.h"

namespace zk::unitstest {
namespace {

// The first number is the base value, the second the row and the third the level. Row 4 grows by
// 1.08 a level, so 100 at level 1 gives 108, and level 0 leaves a value as it is.
TEST(PowerCurveTest, ValuesRowsAndClamping) {
  EXPECT_DOUBLE_EQ(PowerCurveAt(4, 0), 1.0);
  EXPECT_EQ(ApplyPowerCurve(100, 4, 1), 108);
  EXPECT_EQ(ApplyPowerCurve(1000, 2, 10), 1480);         // 1.04^10 = 1.4802
  EXPECT_EQ(ApplyPowerCurve(1000, 1, 60), 2692);         // level clamped to 50: 1.02^50
  EXPECT_EQ(ApplyPowerCurve(1000, 6, -20), 322);         // level clamped to -10: 1.12^-10
  EXPECT_EQ(ApplyPowerCurve(1000, 9, 1), 1120);          // row clamped to 6
  EXPECT_EQ(ApplyPowerCurve(1000, 0, 5), 0);             // row 0 holds zeros
  EXPECT_EQ(ApplyPowerCurve(1000, -3, 5), 0);
  EXPECT_EQ(ApplyPowerCurve(25, 4, 0), 25);
}

class UnitStatsTest : public UnitsWorld {};

TEST_F(UnitStatsTest, PersonSpeedArmourSightAndWork) {
  defhuman.classes[1].speedBonusValue = -30;
  pjednotka p = Person(5, 5, 1);
  EXPECT_EQ(p->speed, 1);  // attribute 10 + bonus -30 is below 1
  EXPECT_EQ(p->armour, 10);
  EXPECT_EQ(p->sight, 6);
  p->person.skill[1] = 3;  // soldier: the combat skill counts twice, 1.04^6 and 1.08^6
  RecomputeHumanStats(p);
  EXPECT_EQ(p->armour, 13);
  EXPECT_EQ(p->damageVs[1], 159);
  // With lives down to 200 the person no longer sees, which is stored as sight -1 and not as 0.
  p->lives = 200;
  RecomputeHumanStats(p);
  EXPECT_EQ(p->sight, -1);
  pjednotka e = Person(8, 5, 2);
  e->person.skill[2] = 5;
  // An engineer's skill of 5 in its own trade counts twice, which gives the level 10 used below.
  RecomputeHumanStats(e);
  EXPECT_EQ(e->person.workValue, BuildValue(e));
  EXPECT_EQ(BuildValue(e), 22);  // 1.08^10 x 10
}

TEST_F(UnitStatsTest, ManualVehicleWithoutDriverAndRemoteControlLevel) {
  pjednotka v = Vehicle(10, 10);
  EXPECT_EQ(v->armour, 50);  // half the chassis armour
  EXPECT_EQ(v->damageVs[1], 0);
  EXPECT_EQ(v->sight, -1);

  Params[32] = 6;
  pjednotka r = Vehicle(20, 20, 1, 2);
  pjednotka m = Person(3, 3, 3);
  m->person.skill[3] = 2;
  r->vehicle.remoteDriver = m;
  m->person.remoteCount = 1;
  // Parameter 32 gives 6 and the mechanic's skill of 2 counts twice, so the level is 10 with one
  // vehicle. Each further vehicle takes off 2, hence 4 less with three.
  const int32_t one = ControlLevel(r);
  m->person.remoteCount = 3;
  EXPECT_EQ(ControlLevel(r), one - 4);
  EXPECT_EQ(one, 6 + 4);
}

TEST_F(UnitStatsTest, BuildingLevelRaisedOnlyDuringTheRecompute) {
  // Parameter 7 adds 2 to level 1 while the armour is worked out, which gives the exponent 3. The
  // stored level must read 1 again afterwards, or repeated recomputes would keep raising it.
  Params[7] = 2;
  pjednotka b = Building(kTTower, 15, 15);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->building.level, 1);
  EXPECT_EQ(b->armour, 126);  // 100 x 1.08^3
}

TEST_F(UnitStatsTest, WeaponValuesAtTheSevenHundredLine) {
  Params[27] = 5;
  pjednotka b = Building(kTTower, 15, 15);
  b->building.turretWeapon = 1;
  defvehicles.weapons[1].attack.eff[1] = 700;
  defvehicles.weapons[1].attack.eff[2] = 699;
  // A value of 700 or more is left unscaled by the turret's level, while 699 is still scaled and
  // so ends up higher than 700.
  EXPECT_EQ(ScaledWeaponValue(b, 1), 700);
  EXPECT_EQ(ScaledWeaponValue(b, 2), 935);  // 699 x 1.06^5

  pjednotka v = Vehicle(15, 20, 1, 3);  // computer control: level = parameter 27
  // The vehicle's value does rise from 700, by 34 percent to 938.
  EXPECT_EQ(VehicleWeaponValue(v, 1), 700 * (100 + 34) / 100);
}

TEST_F(UnitStatsTest, ZeroRuleValuesDoNotDivideByZero) {
  // The zeros go into a copy in slot 6, so weapon 1 keeps its frequencies.
  defvehicles.weapons[6] = defvehicles.weapons[1];
  defvehicles.weapons[6].attack.frequency1 = 0;
  defvehicles.weapons[6].attack.frequency2 = 0;
  pjednotka v = Vehicle(10, 10);
  v->vehicle.weapon = 6;
  EXPECT_EQ(VehicleWeaponValue(v, 1), 100);
  Params[3] = 0;
  Params[1] = 0;
  pjednotka plant = Building(kTOilPlant, 20, 20);
  pjednotka mine = Building(kTOilPlant, 22, 20);
  ASSERT_NE(plant, nullptr);
  ASSERT_NE(mine, nullptr);
  // The type is switched after the building is made, so the same rule entry serves to test the
  // output of a mine as well as of a plant.
  mine->building.btype = kTOilMine;
  EXPECT_EQ(BuildingPowerOutput(plant), 0);
  EXPECT_EQ(BuildingPowerOutput(mine), 0);
}


// Speed and sight of a vehicle by its control: who drives it, the control level, the tracks.
TEST_F(UnitStatsTest, VehicleSpeedAndSightByControl) {
  Params[5] = 150;  // engine 1: chassis speed 20 becomes 30
  Params[26] = 2;
  Params[27] = 10;
  Params[32] = 6;
  Params[33] = 3;
  // Being static, the flag can be read by a lambda without captures. Its initialiser runs once per
  // process, so the assignment below resets it if the test is repeated.
  static bool remoteWorks = true;
  remoteWorks = true;
  WorldRuleHooks.hasWorkingRemoteControl = [](const tclovek*) { return remoteWorks; };

  pjednotka manual = Vehicle(5, 5);
  EXPECT_EQ(manual->speed, 30);  // a driverless vehicle is not scaled
  EXPECT_EQ(manual->sight, -1);
  // A person made on the hex of a driverless manual vehicle becomes its driver, as the next check
  // confirms.
  pjednotka driver = Person(5, 5);
  ASSERT_EQ(manual->vehicle.driver, driver);
  driver->person.skill[3] = 5;
  RecomputeVehicleStats(manual);
  EXPECT_EQ(manual->speed, 33);  // 30 x 1.02^5
  EXPECT_EQ(manual->sight, 9);

  pjednotka computer = Vehicle(10, 5, 1, 3);
  EXPECT_EQ(computer->speed, 37);  // 30 x 1.02^10
  EXPECT_EQ(computer->sight, 11);  // 9 + parameter 26
  computer->lives = 200;
  RecomputeVehicleStats(computer);
  EXPECT_EQ(computer->sight, -1);

  pjednotka remote = Vehicle(15, 5, 1, 2);
  EXPECT_EQ(remote->speed, 30);
  EXPECT_EQ(remote->sight, 12);  // 9 + parameter 33 while the remote control works
  pjednotka mechanic = Person(20, 20, 3);
  mechanic->person.skill[3] = 2;  // a mechanic's mechanical skill counts twice: level 6 + 4
  remote->vehicle.remoteDriver = mechanic;
  mechanic->person.remoteCount = 1;
  RecomputeVehicleStats(remote);
  EXPECT_EQ(remote->speed, 37);
  remoteWorks = false;
  RecomputeVehicleStats(remote);
  EXPECT_EQ(remote->sight, -1);

  defvehicles.chassis[2].movementType = 5;  // special tracks: x parameter 28 / 100
  Params[28] = 50;
  pjednotka tracked = Vehicle(22, 12, 2, 3);
  // The level is applied and rounded first and the track percentage after it, in whole numbers: 30
  // becomes 37, and 37 x 50 / 100 is 18.
  EXPECT_EQ(tracked->speed, 37 * 50 / 100);
}

// Ranges by weapon kind and shelter, vehicle and turret ranges by weapon.
TEST_F(UnitStatsTest, RangeRules) {
  Params[20] = 2;
  Params[18] = 3;
  Params[9] = 1;
  struct Case {
    // The base range is 5 and the base sight 6. Kind 3 adds 2 to both and kind 4 adds 3 to both,
    // while kinds 1 and 5 add 1 to the range alone.
    int kind, range, sight;
  } const persons[] = {{2, 5, 6}, {3, 7, 8}, {4, 8, 9}, {1, 6, 6}, {5, 6, 6}};
  pjednotka p = Person(5, 5);
  for (const Case& c : persons) {
    defhuman.classes[1].attacks[1].anim[2] = static_cast<uint8_t>(c.kind);
    RecomputeHumanStats(p);
    EXPECT_EQ(p->weaponKind, c.kind);
    EXPECT_EQ(p->range, c.range) << c.kind;
    EXPECT_EQ(p->sight, c.sight) << c.kind;
  }
  defhuman.classes[1].attacks[1].anim[2] = 2;
  defbuildings.buildings[kTWarehouse].kind = kBBarracks;
  pjednotka barracks = Building(kTWarehouse, 20, 20);
  ASSERT_NE(barracks, nullptr);
  // Only the person's own pointer is set, not the barracks' list, and that is enough for the range
  // bonus.
  p->person.container = barracks;
  RecomputeHumanStats(p);
  EXPECT_EQ(p->range, 5 + 2);
  WorldRuleHooks.multiplayerRules = [] { return true; };
  RecomputeHumanStats(p);
  EXPECT_EQ(p->range, 5 + 4);
  WorldRuleHooks.multiplayerRules = nullptr;
  p->person.container = nullptr;

  Params[13] = 2;
  Params[48] = 150;
  Params[49] = 1;
  // Copies of weapon 1 differ only in their number, so the ranges below come from rules tied to
  // the number: 8 + 2, 8 x 150 / 100 and 8 + 1.
  for (int w : {7, 8, 9}) defvehicles.weapons[w] = defvehicles.weapons[1];
  struct WeaponCase {
    int weapon, range;
  } const weapons[] = {{1, 8}, {7, 10}, {8, 12}, {9, 9}};
  pjednotka v = Vehicle(10, 12, 1, 3);
  for (const WeaponCase& c : weapons) {
    v->vehicle.weapon = static_cast<uint8_t>(c.weapon);
    RecomputeVehicleStats(v);
    EXPECT_EQ(v->range, c.range) << c.weapon;
  }
  // Without fuel the vehicle loses its range and its weapon kind, though the weapon itself stays
  // fitted.
  v->vehicle.outOfFuel = true;
  RecomputeVehicleStats(v);
  EXPECT_EQ(v->range, 0);
  EXPECT_EQ(v->weaponKind, 0);

  pjednotka turret = Building(kTTower, 25, 5);
  ASSERT_NE(turret, nullptr);
  turret->building.turretWeapon = 7;
  RecomputeBuildingStats(turret);
  EXPECT_EQ(turret->range, 8 + 2 + 1);  // rocket bonus, then the turret's
}

// A person's shelter mark follows its container as its stats are made; a shelter's stats mark the
// people it holds (its kind may have changed under them); people elsewhere keep theirs.
TEST_F(UnitStatsTest, ShelterMarksOfPeopleAndTheirShelters) {
  defbuildings.buildings[kTWarehouse].kind = kBBreastwork;
  pjednotka shelter = Building(kTWarehouse, 20, 20);
  ASSERT_NE(shelter, nullptr);
  pjednotka inside = Person(5, 5), outside = Person(8, 5), unplaced = Person(11, 5);
  struct Case {
    const char* what;
    int kind;
    pjednotka container;
    bool viaShelter;
    // The rows run in order and each starts from the marks the last one left. viaShelter picks
    // whose stats are made: the shelter's when its kind changed under the person, the person's own
    // when the container changed.
    uint8_t mark;
  } const cases[] = {
      {"behind a breastwork", kBBreastwork, shelter, false, 1},
      {"the breastwork made a fort", kBFort, shelter, true, 2},
      {"in a barracks", kBBarracks, shelter, false, 2},
      {"the barracks made a depot", kBDepot, shelter, true, 0},
      {"the depot made an armoury", kBArmoury, shelter, true, 2},
      {"out again", kBArmoury, nullptr, false, 0},
  };
  unplaced->placed = false;
  unplaced->person.shelterKind = 2;
  for (const Case& c : cases) {
    defbuildings.buildings[kTWarehouse].kind = c.kind;
    inside->person.container = c.container;
    shelter->building.insideCount = c.container ? 1 : 0;
    shelter->building.inside[0] = c.container ? inside : nullptr;
    if (c.viaShelter) RecomputeBuildingStats(shelter);
    else RecomputeHumanStats(inside);
    EXPECT_EQ(inside->person.shelterKind, c.mark) << c.what;
    EXPECT_EQ(outside->person.shelterKind, 0) << c.what;
    EXPECT_EQ(unplaced->person.shelterKind, 2) << c.what;  // off the map: marked as it was
  }
  // A loaded game marks every placed person afresh.
  outside->person.shelterKind = 1;
  RecountShelterMarks();
  EXPECT_EQ(outside->person.shelterKind, 0);
  EXPECT_EQ(unplaced->person.shelterKind, 2);
  // A person put behind the breastwork without its stats or the shelter's made is marked once any
  // stats were made, where the tick ends (or a save begins); with none made the marks stay.
  defbuildings.buildings[kTWarehouse].kind = kBBreastwork;
  outside->person.container = shelter;
  // The full recount above left nothing stale, so this call does nothing although the container
  // has changed.
  RecountStaleShelterMarks();
  EXPECT_EQ(outside->person.shelterKind, 0);
  // Making another person's stats is what lets the next stale recount run; it does not itself
  // touch this mark. The shelter's list is empty here, so the recount goes by the person's
  // container pointer.
  RecomputeHumanStats(inside);
  EXPECT_EQ(outside->person.shelterKind, 0);
  RecountStaleShelterMarks();
  EXPECT_EQ(outside->person.shelterKind, 1);
  outside->person.container = nullptr;
  shelter->building.insideCount = 0;
  shelter->building.inside[0] = nullptr;
}

TEST_F(UnitStatsTest, StrengthEstimates) {
  // The three effect values of 100 add up to 300, and a soldier's skill of 2 counts as level 4.
  // Class 17, with the same rules, gets half.
  EXPECT_EQ(ClassStrength(1, 2), 408);  // 300 x 1.08^4
  defhuman.classes[17] = defhuman.classes[1];
  EXPECT_EQ(ClassStrength(17, 2), 204);
  defhuman.classes[1].attackCount = 0;
  EXPECT_EQ(ClassStrength(1, 2), 0);

  Params[27] = 10;
  defvehicles.weapons[29] = defvehicles.weapons[1];
  // Both copies are taken while the effects are 100, so the later change of weapon 1 to 700 does
  // not reach them.
  defvehicles.weapons[10] = defvehicles.weapons[1];
  pjednotka manual = Vehicle(5, 5);
  EXPECT_EQ(VehicleStrength(manual), 300);
  pjednotka computer = Vehicle(10, 5, 1, 3);
  EXPECT_EQ(VehicleStrength(computer), 537);  // 300 x 1.06^10
  computer->vehicle.weapon = 29;
  EXPECT_EQ(VehicleStrength(computer), 268);
  manual->vehicle.weapon = 10;
  EXPECT_EQ(VehicleStrength(manual), 150);
  for (int i = 1; i <= 3; ++i) defvehicles.weapons[1].attack.eff[i] = 700;
  computer->vehicle.weapon = 1;
  // Effects of 700 are summed without the level's scaling and then divided by 4, which gives 525.
  EXPECT_EQ(VehicleStrength(computer), 2100 / 4);

  for (int i = 1; i <= 3; ++i) defvehicles.weapons[1].attack.eff[i] = 100;
  pjednotka turret = Building(kTTower, 20, 20);
  ASSERT_NE(turret, nullptr);
  turret->building.turretWeapon = 1;
  EXPECT_EQ(BuildingStrength(turret), 537);
  turret->building.turretWeapon = 10;
  EXPECT_EQ(BuildingStrength(turret), 268);
}

TEST_F(UnitStatsTest, SetHumanAttack) {
  pjednotka p = Person(5, 5);
  EXPECT_FALSE(SetHumanAttack(p, 1));  // already chosen
  EXPECT_FALSE(SetHumanAttack(p, 0));
  EXPECT_FALSE(SetHumanAttack(p, 2));  // the class has one attack
  tdefclass& c = defhuman.classes[1];
  c.attackCount = 2;
  c.attacks[2] = c.attacks[1];
  c.attacks[2].range = 9;
  c.attacks[2].anim[2] = 4;
  Params[18] = 1;
  // The new attack's range 9 plus parameter 18 gives 10. The change takes the person off the map
  // and puts it back, so the checks below make sure that it stands on its hex and is counted once.
  ASSERT_TRUE(SetHumanAttack(p, 2));
  EXPECT_EQ(p->person.activeAttack, 2);
  EXPECT_EQ(p->range, 10);
  EXPECT_EQ(p->weaponKind, 4);
  EXPECT_TRUE(p->placed);
  EXPECT_EQ(HexAt(5, 5).unit, p);  // put back where it stood
  EXPECT_EQ(p->onMapCount, 1);
}

TEST_F(UnitStatsTest, RecountRemoteLinks) {
  Params[32] = 6;
  static bool inTower = true;
  inTower = true;
  WorldRuleHooks.isMechanicInControlTower = [](const tclovek*) { return inTower; };
  pjednotka m = Person(3, 3, 3);
  pjednotka a = Vehicle(10, 10, 1, 2);
  pjednotka b = Vehicle(15, 10, 1, 2);
  pjednotka other = Vehicle(20, 10, 1, 2);
  a->vehicle.remoteDriver = b->vehicle.remoteDriver = m;
  // Counts the vehicles that name this mechanic as remote driver, stores the number and remakes
  // their stats. The result tells whether links remain.
  EXPECT_TRUE(RecountRemoteLinks(m));
  EXPECT_EQ(m->person.remoteCount, 2);
  EXPECT_EQ(ControlLevel(a), 6 + 0 - 2);
  EXPECT_EQ(a->speed, 22);  // recomputed with the level of two vehicles: 20 x 1.02^4
  // Once the mechanic is out of the tower, the recount cuts the links from the vehicles' side and
  // sets the count to 0, leaving the vehicles on the map.
  inTower = false;
  EXPECT_FALSE(RecountRemoteLinks(m));
  EXPECT_EQ(m->person.remoteCount, 0);
  EXPECT_EQ(a->vehicle.remoteDriver, nullptr);
  EXPECT_EQ(b->vehicle.remoteDriver, nullptr);
  EXPECT_EQ(HexAt(10, 10).unit, a);
  // The mechanic is still out of the tower and its stored count is already 0, so this link, set by
  // hand without a count, is not cut.
  other->vehicle.remoteDriver = m;  // no count before or after: nothing is touched
  EXPECT_FALSE(RecountRemoteLinks(m));
  EXPECT_EQ(other->vehicle.remoteDriver, m);
}

}  // namespace
}  // namespace zk::unitstest
