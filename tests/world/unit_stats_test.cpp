#include "units_fixture.h"

namespace zk::unitstest {
namespace {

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
  p->lives = 200;
  RecomputeHumanStats(p);
  EXPECT_EQ(p->sight, -1);
  pjednotka e = Person(8, 5, 2);
  e->person.skill[2] = 5;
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
  const int32_t one = ControlLevel(r);
  m->person.remoteCount = 3;
  EXPECT_EQ(ControlLevel(r), one - 4);
  EXPECT_EQ(one, 6 + 4);
}

TEST_F(UnitStatsTest, BuildingLevelRaisedOnlyDuringTheRecompute) {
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
  EXPECT_EQ(ScaledWeaponValue(b, 1), 700);
  EXPECT_EQ(ScaledWeaponValue(b, 2), 935);  // 699 x 1.06^5

  pjednotka v = Vehicle(15, 20, 1, 3);  // computer control: level = parameter 27
  EXPECT_EQ(VehicleWeaponValue(v, 1), 700 * (100 + 34) / 100);
}

TEST_F(UnitStatsTest, ZeroRuleValuesDoNotDivideByZero) {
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
  mine->building.btype = kTOilMine;
  EXPECT_EQ(BuildingPowerOutput(plant), 0);
  EXPECT_EQ(BuildingPowerOutput(mine), 0);
}

}  // namespace
}  // namespace zk::unitstest
