// The firing steps and the target choice: burst cadence of an automatic rifle, facing, a turret's
// half turn before its first shot, fuel burnt by bursts, turret buildings and power, the choice
// of the best target and how long a target is kept.
#include <cmath>
#include <random>
#include <vector>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWeaponSteps.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UCreation.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UUnitRegions.h"
#include "tests/world/units_fixture.h"

namespace zk::unitstest {
namespace {

struct TStepsWorld {
  int32_t tick = 0;
  int32_t wounds = 0;
};
TStepsWorld& StepsWorld() {
  static TStepsWorld w;
  return w;
}

int32_t ScheduledHits() {
  int32_t n = 0;
  for (const TExplosion* e = ExplosionList; e; e = e->next) ++n;
  return n;
}

class WeaponSteps : public UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    ResetWorldQueryHooks();
    ResetUnitLoopHooks();
    ResetWeaponStepState();
    StepsWorld() = TStepsWorld{};
    WorldQueryHooks.currentTick = [] { return StepsWorld().tick; };
    WorldQueryHooks.localSide = [] { return 1; };
    WorldRuleHooks.currentTick = [] { return StepsWorld().tick; };
    WorldRuleHooks.fogOn = [] { return false; };
    ExplosionHooks.woundUnit = [](const int32_t*, pjednotka, int32_t, double, pjednotka, double) {
      ++StepsWorld().wounds;
    };
    // A rifle of nine firing ticks a burst and 20 ticks of reload; a gun for vehicles and turrets.
    tdefattack& rifle = defhuman.classes[1].attacks[1];
    rifle.anim[2] = 1;
    rifle.frequency1 = 9;
    rifle.frequency2 = 20;
    defvehicles.weapons[3] = defvehicles.weapons[1];
    defvehicles.weapons[3].rotateType = 3;
    defvehicles.weapons[3].attack.frequency1 = 3;
    defvehicles.weapons[3].attack.frequency2 = 20;
  }
  void TearDown() override {
    ExplosionHooks.woundUnit = nullptr;
    ResetExplosions();
    ResetUnitLoopHooks();
    ResetWorldQueryHooks();
    UnitsWorld::TearDown();
  }

  // A scripted target priority for the side, noted as the game's writers note it.
  static void Scripted(pjednotka t, int32_t side, int32_t priority) {
    t->unsuitable[side] = static_cast<int16_t>(priority);
    NoteScriptedPriority(side, priority);
  }

  static void Face(pjednotka u, const tclovek* t) { u->dir = static_cast<uint8_t>(HexDirectionTo(u->x, u->y, t->x, t->y)); }

  // A computer-driven gun vehicle (weapon 3: a turret of kind 3).
  static pjednotka GunVehicle(int x, int y) {
    pjednotka v = Vehicle(x, y, 1, 3);
    v->vehicle.weapon = 3;
    v->vehicle.turretKind = 3;  // the weapon row's rotation, as a new vehicle takes it
    RecomputeVehicleStats(v);
    return v;
  }
};

TEST_F(WeaponSteps, AnAutomaticRifleShootsOnTheFirstFifthAndNinthFiringTickOfEachBurst) {
  pjednotka p = Person(10, 10, 1, 1);
  pjednotka target = Person(13, 10, 1, 2);
  ASSERT_EQ(p->weaponKind, 1);
  Face(p, target);
  std::vector<int32_t> shots;
  for (int32_t tick = 1; tick <= 40; ++tick) {
    StepsWorld().tick = tick;
    const int32_t before = StepsWorld().wounds;
    p->attackTarget = target;
    PersonWeaponStep(p);
    if (StepsWorld().wounds > before) shots.push_back(tick);
  }
  // The reload of L + 1 ticks after the ninth firing tick runs out in tick 30.
  EXPECT_EQ(shots, (std::vector<int32_t>{1, 5, 9, 30, 34, 38}));
  EXPECT_EQ(p->fireCooldown, 10 - 2);  // two ticks without a shot since the last firing tick
}

TEST_F(WeaponSteps, APersonFiresOnlyAtWhatItFacesUnlessItCrawls) {
  struct Case {
    bool faces, crawl;
    int32_t action;
    bool fires;
  };
  const Case cases[] = {
      {true, false, 0, true},  {false, false, 0, false}, {false, true, 0, true},
      {true, true, 9, false},  {true, false, 9, true},   {true, false, 1, true},  // kind 1 fires walking
  };
  int32_t row = 5;
  for (const Case& c : cases) {
    pjednotka p = Person(10, row, 1, 1);
    pjednotka target = Person(13, row, 1, 2);
    row += 2;
    Face(p, target);
    if (!c.faces) p->dir = static_cast<uint8_t>((p->dir + 3) % 6);
    p->person.crawl = c.crawl;
    p->action = c.action;
    StepsWorld().wounds = 0;
    p->attackTarget = target;
    PersonWeaponStep(p);
    EXPECT_EQ(StepsWorld().wounds > 0, c.fires) << c.faces << c.crawl << c.action;
    EXPECT_EQ(p->attackFlag, c.fires) << c.faces << c.crawl << c.action;
  }
}

TEST_F(WeaponSteps, ATurretFacingNorthTurnsHalfRoundInEighteenTicksBeforeItsFirstShot) {
  pjednotka v = GunVehicle(10, 10);
  pjednotka target = Person(12, 14, 1, 2);  // straight south
  const int32_t north = HexSector36To(10, 10, 8, 6), south = HexSector36To(10, 10, 12, 14);
  ASSERT_EQ(Sector36Deflection(north, south), 18);
  ASSERT_EQ(v->vehicle.turretKind, 3);
  v->turretDir = static_cast<int8_t>(north);
  int32_t firstShot = 0;
  for (int32_t tick = 1; tick <= 25 && !firstShot; ++tick) {
    StepsWorld().tick = tick;
    v->attackTarget = target;
    VehicleWeaponStep(v);
    if (tick < 18) { EXPECT_EQ(v->turretDir, (north + tick) % 36) << tick; }  // clockwise on a tie
    if (ScheduledHits() > 0) firstShot = tick;
  }
  EXPECT_EQ(firstShot, 18);
  EXPECT_EQ(v->turretDir, south);
  EXPECT_EQ(v->fireCooldown, 10);
}

TEST_F(WeaponSteps, EveryBurstBurnsFuelUntilTheTankIsEmpty) {
  pjednotka v = GunVehicle(10, 10);
  pjednotka target = Person(12, 14, 1, 2);
  v->turretDir = static_cast<int8_t>(HexSector36To(10, 10, 12, 14));
  defupgrades[3].levels[0] = 100;
  v->vehicle.fuelMax = 100000;
  v->vehicle.fuel = 1000;
  std::vector<int32_t> fuelAtBurst;
  for (int32_t tick = 1; tick <= 60; ++tick) {
    StepsWorld().tick = tick;
    const int32_t before = v->vehicle.fuel;
    v->attackTarget = target;
    VehicleWeaponStep(v);
    if (v->vehicle.fuel != before) fuelAtBurst.push_back(v->vehicle.fuel);
  }
  // (S + L + 1) / 3 = 8, and parameter 3 (100) x (S + L + 1) / 3 = 800 for a combustion engine.
  EXPECT_EQ(fuelAtBurst, (std::vector<int32_t>{192, 0}));
  EXPECT_TRUE(v->vehicle.outOfFuel);
  // The burst that empties the tank fires nothing: without fuel the vehicle has no weapon.
  EXPECT_EQ(ScheduledHits(), 3);
}

TEST_F(WeaponSteps, ATurretBuildingWithoutPowerNeitherTurnsNorReloads) {
  Depot(10, 10);
  pjednotka plant = Building(kTOilPlant, 14, 10);
  defbuildings.buildings[kTTower].power = 10;
  pjednotka turret = Building(kTTower, 12, 16);
  ASSERT_NE(plant, nullptr);
  ASSERT_NE(turret, nullptr);
  turret->building.turretWeapon = 3;
  turret->building.turretActive = 1;
  turret->weaponKind = 7;
  turret->range = 8;
  RecomputeBasePower(0);
  pjednotka target = Person(12, 12, 1, 2);
  const int32_t o = HexSector36To(12, 16, 12, 12);
  auto run = [&](int32_t ticks) {
    for (int32_t i = 0; i < ticks; ++i) {
      ++StepsWorld().tick;
      turret->attackTarget = target;
      BuildingWeaponStep(turret);
    }
  };
  const int32_t away = (o + 18) % 36;
  turret->turretDir = static_cast<int8_t>(away);
  turret->weaponLoad2 = 5;
  // Without power: no turn, no reload.
  const int16_t base = turret->building.base;
  turret->building.base = 0;
  run(8);
  EXPECT_EQ(turret->turretDir, away);
  EXPECT_EQ(turret->weaponLoad2, 5);
  EXPECT_EQ(ScheduledHits(), 0);
  // With power it turns a step every second tick (clockwise when both ways are equal), reloads
  // every tick and fires once it is aligned.
  turret->building.base = base;
  ASSERT_FALSE(BaseLacksPower(base));
  StepsWorld().tick = 0;
  run(4);
  EXPECT_EQ(turret->turretDir, (away + 2) % 36);
  EXPECT_EQ(turret->weaponLoad2, 1);
  run(31);
  EXPECT_EQ(turret->turretDir, (o + 35) % 36);
  EXPECT_EQ(ScheduledHits(), 0);
  run(1);
  EXPECT_EQ(turret->turretDir, o);
  EXPECT_EQ(ScheduledHits(), 1);
}

TEST_F(WeaponSteps, TheBestTargetHasTheLowestPriorityAndTheLowerIdentifierOnATie) {
  pjednotka shooter = Person(10, 10, 1, 1);
  struct Candidate {
    int x, y, side, priority;
    bool seen;
  };
  const Candidate candidates[] = {
      {13, 10, 2, 7, true},   // worse
      {12, 12, 2, 3, true},   // best, lower identifier
      {11, 12, 2, 3, true},   // as good
      {12, 10, 2, 0, false},  // best of all, but nobody of side 1 sees it
      {11, 11, 1, -1, true},  // a friend without a scripted priority
      {10, 12, 2, -2, true},  // never a target
      {25, 10, 2, 0, true},   // out of reach
  };
  std::vector<pjednotka> units;
  for (const Candidate& c : candidates) {
    pjednotka t = Person(c.x, c.y, 1, c.side);
    Scripted(t, 1, c.priority);
    t->seenBy[1] = c.seen;
    units.push_back(t);
  }
  EXPECT_EQ(FindBestTarget(shooter), units[1]);
  Scripted(units[1], 1, 4);
  EXPECT_EQ(FindBestTarget(shooter), units[2]);
  // A friend carrying a scripted priority for the side is a target as well (the places that give
  // one note it, as here).
  units[4]->unsuitable[1] = 1;
  NoteScriptedPriority(1, 1);
  EXPECT_EQ(FindBestTarget(shooter), units[4]);
}

// In a crowd of two sides, every shooter's target from the regions around it is the one the scan
// of the whole table finds: nearer and farther targets, ties, scripted priorities, the dying (a
// worse priority), the unseen and the invisible.
TEST_F(WeaponSteps, TheRegionsAroundAShooterGiveTheTargetOfTheWholeTable) {
  BuildFlatMap(60, 60);
  defhuman.classes[1].attacks[1].range = 9;
  std::mt19937 rnd(11);
  std::vector<pjednotka> crowd;
  for (int i = 0; i < 500; ++i) {
    thumancreate r = HumanAt(static_cast<int>(rnd() % 60), static_cast<int>(rnd() % 60), 1, 1 + static_cast<int>(rnd() % 2));
    if (!CanCreateHuman(r)) continue;
    pjednotka p = CreateHuman(r, false);
    p->state = 0;
    for (int side = 1; side <= 2; ++side) p->seenBy[side] = rnd() % 5 != 0;
    if (rnd() % 12 == 0) Scripted(p, 3 - p->side, static_cast<int32_t>(rnd() % 12));
    if (rnd() % 10 == 0) p->lives = 100;
    if (rnd() % 15 == 0) {
      p->action = kActionInvisible;
      p->actionX = 1;
    }
    crowd.push_back(p);
  }
  SyncUnitRegions();
  int found = 0;
  for (pjednotka shooter : crowd) {
    UnitRegionsOn = false;
    const tclovek* scanned = FindBestTarget(shooter);
    UnitRegionsOn = true;
    EXPECT_EQ(FindBestTarget(shooter), scanned) << "shooter " << shooter->id;
    found += scanned != nullptr;
  }
  EXPECT_GT(found, 250);
}

TEST_F(WeaponSteps, APreviousTargetIsKeptBetweenTheTenthTicksAndDroppedOutOfReach) {
  pjednotka shooter = Person(10, 10, 1, 1);
  pjednotka first = Person(13, 10, 1, 2);
  first->seenBy[1] = 1;
  Scripted(first, 1, 5);
  const int32_t id = shooter->id;
  auto choose = [&](int32_t tick, bool force = false) {
    StepsWorld().tick = tick;
    ChooseTarget(shooter, force);
    return shooter->attackTarget;
  };
  // Without a previous target the best one is looked for on every eighth tick only.
  EXPECT_EQ(choose(81 - id), nullptr);
  EXPECT_EQ(choose(80 - id), first);
  EXPECT_EQ(shooter->attackTargetId, first->id);
  // A better target appears: the previous one stays until the next tenth tick.
  pjednotka better = Person(12, 12, 1, 2);
  better->seenBy[1] = 1;
  Scripted(better, 1, 1);
  EXPECT_EQ(choose(81 - id), first);
  EXPECT_EQ(choose(89 - id), first);
  EXPECT_EQ(choose(90 - id), better);
  EXPECT_EQ(choose(91 - id, true), better);
  // A target out of reach is not kept.
  RemoveUnitFootprint(better, false);
  better->x = 25;
  PlaceUnitFootprint(better, false);
  EXPECT_EQ(choose(93 - id), nullptr);
  EXPECT_EQ(shooter->attackTargetId, 0);
}

TEST_F(WeaponSteps, AHeadTaskNamesTheTargetOrTheHex) {
  pjednotka shooter = Person(10, 10, 1, 1);
  pjednotka near = Person(13, 10, 1, 2);
  pjednotka far = Person(25, 10, 1, 2);
  near->seenBy[1] = far->seenBy[1] = 1;
  StepsWorld().tick = 1 - shooter->id + 80;  // no automatic choice this tick
  TTaskNode* t = AppendTask(shooter, 1);
  t->code = 'A';
  t->target = near;
  ChooseTarget(shooter, false);
  EXPECT_EQ(shooter->attackTarget, near);
  EXPECT_EQ(shooter->attackTargetId, near->id);
  // Out of reach the task does not decide: the automatic choice keeps the previous target.
  t->target = far;
  ChooseTarget(shooter, false);
  EXPECT_EQ(shooter->attackTarget, near);
  EXPECT_TRUE(HeadTaskIs(shooter, 'A'));
  t->code = '|';
  t->x = 13;
  t->y = 10;
  ChooseTarget(shooter, false);
  EXPECT_EQ(shooter->attackTarget, nullptr);
  EXPECT_EQ(shooter->attackX, 13);
  EXPECT_EQ(shooter->attackY, 10);
  // An attack on a unit that has left the map (into a building, say) is given up.
  t->code = 'A';
  t->target = near;
  TakeUnitOffMap(near, false);
  near->placed = false;
  ChooseTarget(shooter, false);
  EXPECT_EQ(shooter->attackTarget, nullptr);
  EXPECT_EQ(shooter->tasks, nullptr);
}

TEST_F(WeaponSteps, ADoubleLaserBeamFiresOnlyWhenBothPartnersAreReady) {
  defvehicles.weapons[kDoubleLaserWeapon] = defvehicles.weapons[3];
  defvehicles.weapons[kDoubleLaserWeapon].attack.frequency2 = 30;
  pjednotka a = GunVehicle(8, 10), b = GunVehicle(16, 10);
  pjednotka victim = Person(11, 10, 1, 2);
  bool stop = false;
  static bool* stopFlag = &stop;
  UnitLoopHooks.stopAction = [] { return *stopFlag; };
  struct Case {
    int32_t loadA, loadB;
    bool stop, fires;
  };
  const Case cases[] = {{0, 0, false, true}, {3, 0, false, false}, {0, 1, false, false}, {0, 0, true, false}};
  for (const Case& c : cases) {
    a->weaponLoad2 = static_cast<uint8_t>(c.loadA);
    b->weaponLoad2 = static_cast<uint8_t>(c.loadB);
    stop = c.stop;
    const int32_t before = ScheduledHits();
    EXPECT_EQ(FireDoubleLaserBeam(victim, a, b), c.fires) << c.loadA << c.loadB << c.stop;
    EXPECT_EQ(ScheduledHits() - before, c.fires ? 2 : 0);
    if (c.fires) {
      EXPECT_EQ(a->weaponLoad2, 30);
      EXPECT_EQ(b->weaponLoad2, 30);
    }
  }
  EXPECT_FALSE(FireDoubleLaserBeam(victim, a, nullptr));
}

TEST_F(WeaponSteps, ABehemothsPartsAimSlowlyFireWithTheirOwnCooldownAndStopWhenItIsDown) {
  defvehicles.chassis[26] = defvehicles.chassis[1];
  pjednotka owner = GunVehicle(10, 10);
  owner->vehicle.chassisClass = 2;
  owner->vehicle.weapon = 0;
  owner->weaponKind = 0;
  pjednotka part = CreateBehemothPart(owner, 3, 0, 1, 0);
  ASSERT_NE(part, nullptr);
  owner->vehicle.parts[1] = part;
  ASSERT_EQ(part->vehicle.turretKind, 3);
  pjednotka target = Person(12, 14, 1, 2);
  target->seenBy[1] = 1;
  Scripted(target, 1, 0);
  const int32_t o = HexSector36To(part->x, part->y, target->x, target->y);
  part->turretDir = static_cast<int8_t>((o + 3) % 36);
  int32_t firstShot = 0;
  for (int32_t tick = 1; tick <= 60 && !firstShot; ++tick) {
    StepsWorld().tick = tick;
    BehemothWeaponStep(owner, false);
    if (ScheduledHits() > 0) firstShot = tick;
  }
  // Chosen on the first eighth tick, then three steps on every third tick.
  ASSERT_GT(firstShot, 0);
  EXPECT_EQ(firstShot % 3, 0);
  EXPECT_EQ(part->turretDir, o);
  EXPECT_EQ(part->fireCooldown, 20);
  EXPECT_EQ(owner->attackTarget, nullptr);  // unarmed: it only leads
  owner->lives = 200;
  const int32_t hits = ScheduledHits();
  for (int32_t i = 0; i < 40; ++i) {
    ++StepsWorld().tick;
    BehemothWeaponStep(owner, false);
  }
  EXPECT_EQ(ScheduledHits(), hits);
  EXPECT_EQ(part->attackTarget, nullptr);
}

}  // namespace
}  // namespace zk::unitstest

namespace zk::unitstest {
namespace {

// A vehicle backing away is aimed at between the hex it left and the hex it now stands on, along
// its step, not along its heading.
TEST_F(WeaponSteps, AGunAimsAlongTheStepOfAReversingVehicle) {
  WorldQueryHooks.attitude = [](int32_t a, int32_t b) { return a == b ? 1 : 2; };
  pjednotka gun = GunVehicle(10, 10);
  gun->vehicle.turretKind = 1;  // points at once: the aim itself shows
  pjednotka target = Vehicle(13, 10);
  target->side = 2;
  // Facing south while it backs away north: past the middle of the step, on the new hex.
  RemoveUnitFootprint(target, false);
  target->dir = 3;
  target->stepDir = 0;
  target->moveFlag = false;
  PlaceUnitFootprint(target, false);
  SetUnitAction(target, 4, 12, 20);
  TTaskNode* t = AppendTask(gun, 1);
  t->code = 'A';
  t->target = target;
  StepsWorld().tick = 1;
  RunUnitsTick();
  ASSERT_EQ(gun->attackTarget, target);
  const int32_t done = target->actionDone, total = target->actionTotal;
  const auto between = [&](int32_t fromX, int32_t fromY) {
    const int32_t os = HexSector36To(gun->x, gun->y, fromX, fromY);
    const int32_t oe = HexSector36To(gun->x, gun->y, target->x, target->y);
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(os * (total - done) + oe * done) / total)) % 36;
  };
  const int32_t alongStep = between(target->x - HexDX[0], target->y - HexDY[0]);
  const int32_t alongHeading = between(target->x - HexDX[3], target->y - HexDY[3]);
  ASSERT_NE(alongStep, alongHeading);
  EXPECT_EQ(gun->turretDir, alongStep);
}

}  // namespace
}  // namespace zk::unitstest
