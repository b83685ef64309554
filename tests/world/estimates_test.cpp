// Combat value estimates, side strength and the attitude order.
#include <string>

#include "engine/world/UCombatValues.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {
namespace {

class EstimatesTest : public UnitsWorld {
 protected:
  void TearDown() override {
    ResetEstimateHooks();
    UnitsWorld::TearDown();
  }

  // What a real unit shows, field by field.
  static TCombatValues ValuesOf(const tclovek* u) {
    // Builds the expected values from the unit's own state, so that an estimate can be compared
    // with a unit that really is in that state. eff counts from 0, while the skill and weapon
    // functions count from 1.
    TCombatValues r{u->speed, u->armour, u->sight, u->range, {}};
    for (int i = 1; i <= 3; ++i) {
      r.eff[i - 1] = u->kind == kKindPerson    ? EffectiveHumanSkill(u, i)
                     : u->kind == kKindVehicle ? VehicleWeaponValue(u, i)
                                               : ScaledWeaponValue(u, i);
    }
    return r;
  }
};

TEST_F(EstimatesTest, UnitValuesAreItsFieldsAndZeroWithoutRange) {
  pjednotka p = Person(5, 5, 1);
  p->person.skill[1] = 3;
  RecomputeHumanStats(p);
  EXPECT_EQ(GetUnitCombatValues(p), ValuesOf(p));
  EXPECT_GT(GetUnitCombatValues(p).eff[0], 100);
  // Range 0 takes away the efficiencies alone; the armour is still reported.
  p->range = 0;
  const TCombatValues unarmed = GetUnitCombatValues(p);
  EXPECT_EQ(unarmed.armour, p->armour);
  EXPECT_EQ(unarmed.eff[0], 0);
  EXPECT_EQ(GetUnitCombatValues(nullptr), TCombatValues{});
}

TEST_F(EstimatesTest, NothingGivesZerosAndLeavesTheWorldAlone) {
  pjednotka v = Vehicle(5, 5);
  const auto map = MapBytes();
  const int32_t count = UnitCount;
  EXPECT_EQ(GetComboCombatValues(nullptr, nullptr, 0), TCombatValues{});
  EXPECT_EQ(GetComboCombatValues(v, nullptr, 0).armour, v->armour);
  EXPECT_EQ(MapBytes(), map);
  EXPECT_EQ(UnitCount, count);
  EXPECT_EQ(v->vehicle.driver, nullptr);
}

TEST_F(EstimatesTest, AVehicleWithAPersonIsEstimatedAsIfItDrove) {
  pjednotka v = Vehicle(5, 5);
  pjednotka p = Person(9, 9, 3);
  p->person.skill[3] = 5;
  RecomputeHumanStats(p);
  // The estimate is taken while the two are apart. Below they are linked in both directions and
  // recomputed for real, which must give the same values.
  const TCombatValues estimate = GetComboCombatValues(v, p, 0);
  EXPECT_EQ(v->vehicle.driver, nullptr);
  EXPECT_EQ(p->person.container, nullptr);

  v->vehicle.driver = p;
  p->person.container = v;
  RecomputeVehicleStats(v);
  EXPECT_EQ(estimate, ValuesOf(v));
  EXPECT_GT(estimate.eff[0], 100);
  // A class override counts instead of the person's own class (here no mechanic's doubling).
  v->vehicle.driver = nullptr;
  p->person.container = nullptr;
  // The 0 in the first estimate left the person's own class 3 in force; with class 1 the same
  // skills count for less.
  EXPECT_LT(GetComboCombatValues(v, p, 1).eff[0], estimate.eff[0]);
}

TEST_F(EstimatesTest, StrengthOfASide) {
  EXPECT_EQ(side_strength(1), TSideStrength{});
  pjednotka p = Person(5, 5, 1);
  ASSERT_EQ(p->armour, 10);
  // Class strength 300 (three efficiencies of 100 at level 0), armour 10, 760 lives counted.
  EXPECT_EQ(side_strength(1), (TSideStrength{300 * 10 * 760 / 256 / 200, 0, 0}));
  EXPECT_EQ(side_strength(2), TSideStrength{});
  p->lives = 250;  // too weak to count
  EXPECT_EQ(side_strength(1).people, 0);
  p->lives = 1000;
  p->armour = 100000;  // a sum beyond 16 bits, computed without overflow
  // Unlimited, this would be 300 x 100000 x 760 / 256 / 200 = 445312, whose low 16 bits read as a
  // signed number are -13440. The result -1 has all bits set, so it is not that number simply cut
  // down. The product alone, 22.8 billion, does not fit into 32 bits.
  EXPECT_EQ(side_strength(1).people, -1);

  pjednotka v = Vehicle(9, 9);
  (void)v;
  // Weapon efficiency 300, chassis defence 100.
  EXPECT_EQ(side_strength(1).vehicles, 300 * 100 * 760 / 256 / 260);
}

TEST_F(EstimatesTest, AttitudeOrderText) {
  EXPECT_EQ(AttitudeCommandText(123, 1, 2, 2), "000123>+0001 0002 0002 ");
  static std::string sent;
  EstimateHooks.sendCommandString = [](const std::string& order) { sent = order; };
  WorldRuleHooks.currentTick = [] { return 77; };
  // The tick comes from the currentTick hook, here 77, and is padded to six digits.
  QueueAttitudeCommand(3, 0, 1);
  EXPECT_EQ(sent, "000077>+0003 0000 0001 ");
}

}  // namespace
}  // namespace zk::unitstest
