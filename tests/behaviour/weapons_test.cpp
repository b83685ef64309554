// Reach of weapons: contact weapons, the fog rule for unseen targets, fixed forward weapons, arcs
// and the burst values with upgrades.
#include <vector>

#include "engine/behaviour/UWeapons.h"
#include "engine/behaviour/UWorldQueries.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {
namespace {

struct TWeaponWorld {
  bool fog = true;
  bool multiplayer = false;
  int32_t localSide = 1;
  int32_t stepBacks = 0;
};
TWeaponWorld& WeaponWorld() {
  static TWeaponWorld w;
  return w;
}

class WeaponsTest : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    ResetWorldQueryHooks();
    ResetWeaponHooks();
    WeaponWorld() = TWeaponWorld{};
    WorldRuleHooks.fogOn = [] { return WeaponWorld().fog; };
    WorldQueryHooks.multiplayer = [] { return WeaponWorld().multiplayer; };
    WorldQueryHooks.localSide = [] { return WeaponWorld().localSide; };
    WeaponHooks.startStepBack = [](pjednotka) { ++WeaponWorld().stepBacks; };
    DefineClass(14, 8);
  }
  void TearDown() override {
    ResetWeaponHooks();
    ResetWorldQueryHooks();
    UnitsWorld::TearDown();
  }
};

TEST_F(WeaponsTest, UnseenTargetsInSingleAndMultiplayer) {
  pjednotka mine = Person(10, 10, 1, 1);
  pjednotka theirs = Person(12, 10, 1, 2);
  ASSERT_EQ(mine->weaponKind, 2);  // needs a line of sight
  mine->seenBy[2] = theirs->seenBy[1] = 0;

  // Single player: the local side shoots only at what it sees; a computer side at anything.
  EXPECT_FALSE(CanFireAtUnit(mine, theirs));
  EXPECT_TRUE(CanFireAtUnit(theirs, mine));
  // Multiplayer: nobody shoots at what its sight group does not see.
  WeaponWorld().multiplayer = true;
  EXPECT_FALSE(CanFireAtUnit(mine, theirs));
  EXPECT_FALSE(CanFireAtUnit(theirs, mine));
  theirs->seenBy[1] = 1;
  EXPECT_TRUE(CanFireAtUnit(mine, theirs));
  // Without fog of war everything in reach is fair game.
  WeaponWorld().fog = false;
  EXPECT_TRUE(CanFireAtUnit(theirs, mine));
  // The reach itself still counts.
  pjednotka far = Person(25, 10, 1, 2);
  EXPECT_FALSE(CanFireAtUnit(mine, far));
  EXPECT_FALSE(CanFireAtHex(mine, 11, 10));  // nobody to hit there
  EXPECT_TRUE(CanFireAtHex(mine, 12, 10));
}

TEST_F(WeaponsTest, ContactWeaponsOfPersons) {
  pjednotka p = Person(10, 10, 1, 1);
  p->weaponKind = 11;
  EXPECT_TRUE(UnitAdjacentToHex(p, 10, 10));
  for (int d = 0; d < 6; ++d) EXPECT_TRUE(UnitAdjacentToHex(p, 10 + HexDX[d], 10 + HexDY[d])) << d;
  EXPECT_FALSE(UnitAdjacentToHex(p, 12, 10));
  pjednotka next = Person(11, 10, 1, 2);
  next->seenBy[1] = 1;
  EXPECT_TRUE(CanFireAtUnit(p, next));
  p->action = 1;  // walking: no contact attack
  EXPECT_FALSE(UnitAdjacentToHex(p, 11, 10));
}

TEST_F(WeaponsTest, ATigerStrikesAheadAndBacksOffFromItsFlank) {
  pjednotka tiger = Person(10, 10, 14, 0);
  tiger->dir = 1;
  for (int d : {5, 0, 1, 2}) {
    EXPECT_TRUE(UnitAdjacentToHex(tiger, 10 + HexDX[d], 10 + HexDY[d])) << d;
  }
  EXPECT_EQ(WeaponWorld().stepBacks, 0);
  EXPECT_FALSE(UnitAdjacentToHex(tiger, 10 + HexDX[3], 10 + HexDY[3]));
  EXPECT_EQ(WeaponWorld().stepBacks, 1);
  EXPECT_EQ(tiger->actionDone, 1);
  EXPECT_FALSE(UnitAdjacentToHex(tiger, 10 + HexDX[4], 10 + HexDY[4]));  // straight behind
  EXPECT_EQ(WeaponWorld().stepBacks, 1);
}

TEST_F(WeaponsTest, AFixedForwardWeaponNeedsTheVehicleToFaceItsTarget) {
  WeaponWorld().fog = false;
  pjednotka v = Vehicle(10, 10);
  pjednotka target = Person(10, 6, 1, 2);
  v->vehicle.turretKind = 2;
  v->dir = 0;  // "up": towards the target
  EXPECT_TRUE(CanFireAtUnit(v, target));
  v->dir = 2;
  EXPECT_FALSE(CanFireAtUnit(v, target));
  EXPECT_FALSE(CanFireAt(v, target, 0, 8));
  v->vehicle.turretKind = 3;  // a turret turns instead
  EXPECT_TRUE(CanFireAtUnit(v, target));
  EXPECT_FALSE(CanFireAt(v, target, 5, 8));  // inside the minimum range
}

TEST_F(WeaponsTest, ArcsAndDeflections) {
  EXPECT_EQ(WeaponArc(56), 10);
  EXPECT_EQ(WeaponArc(57), 10);
  EXPECT_EQ(WeaponArc(58), 12);
  EXPECT_EQ(WeaponArc(1), 4);
  EXPECT_EQ(Sector36Deflection(35, 1), 2);
  EXPECT_EQ(Sector36Deflection(0, 18), 18);
  EXPECT_EQ(Sector36Deflection(-3, 3), 6);
}

TEST_F(WeaponsTest, BurstValuesWithTheSidesUpgrades) {
  pjednotka v = Vehicle(10, 10);
  defvehicles.weapons[2] = defvehicles.weapons[1];
  defvehicles.weapons[2].attack.frequency1 = 4;
  defvehicles.weapons[2].attack.frequency2 = 20;
  defvehicles.weapons[6] = defvehicles.weapons[2];
  defupgrades[11].levels[0] = 150;
  defupgrades[14].levels[0] = 50;
  v->vehicle.weapon = 2;
  EXPECT_EQ(WeaponBurstValues(v).shots, 6);
  EXPECT_EQ(WeaponBurstValues(v).reload, 20);
  v->vehicle.weapon = 6;
  EXPECT_EQ(WeaponBurstValues(v).shots, 4);
  EXPECT_EQ(WeaponBurstValues(v).reload, 10);
  pjednotka p = Person(12, 12, 1);
  defhuman.classes[1].attacks[1].frequency1 = 3;
  defhuman.classes[1].attacks[1].frequency2 = 20;
  EXPECT_EQ(WeaponBurstValues(p).shots, 3);
  EXPECT_EQ(WeaponBurstValues(p).reload, 20);
}

TEST_F(WeaponsTest, ABurstOfThreeThenTwentyTicksOfReload) {
  pjednotka p = Person(10, 10, 1);
  const TBurstValues burst{3, 20};
  std::vector<int> shotTicks;
  for (int tick = 1; tick <= 60; ++tick) {
    StartWeaponTick(p);
    if (TakeBurstShot(p, burst)) shotTicks.push_back(tick);
  }
  // Three shots, then the reload of L + 1 ticks runs out in tick 24 and the next burst begins.
  EXPECT_EQ(shotTicks, (std::vector<int>{1, 2, 3, 24, 25, 26, 47, 48, 49}));
}

TEST_F(WeaponsTest, AnAutomaticWeaponShootsOnEveryFourthFiringTick) {
  pjednotka p = Person(10, 10, 1);
  std::vector<int> shots;
  for (int tick = 1; tick <= 12; ++tick)
    if (AdvanceAutomaticFirePhase(p)) shots.push_back(tick);
  EXPECT_EQ(shots, (std::vector<int>{1, 5, 9}));
}

TEST_F(WeaponsTest, ATurretTurnsHalfRoundInEighteenTicks) {
  int32_t dir = 0;  // north
  int ticks = 0;
  while (dir != 18 && ticks < 40) {
    dir = TurnStep36(dir, 18);
    ++ticks;
  }
  EXPECT_EQ(ticks, 18);
  EXPECT_EQ(TurnStep36(2, 34), 1);  // the shorter way across 0
  EXPECT_EQ(TurnStep36(0, 35), 35);
  EXPECT_EQ(TurnStep36(7, 7), 7);
}

}  // namespace
}  // namespace zk::unitstest
