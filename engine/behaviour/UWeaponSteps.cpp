#include "engine/behaviour/UWeaponSteps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UJobSearch.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace weapon_steps {

// Automatic targets are looked for within this many hexes.
constexpr int32_t kTargetSearchHexes = 37;
// A shot keeps the weapon warm for this many ticks; a resting turret turns back only at 0.
constexpr int32_t kCooldownShot = 10, kCooldownPart = 20, kCooldownBehemoth = 50;
constexpr int32_t kRiderArc = 9;

std::vector<int8_t>& SweepStates() {
  static std::vector<int8_t> states(kMaxUnits + 1, 0);
  return states;
}

int32_t Norm36(int32_t d) { return ((d % 36) + 36) % 36; }
// A signed deflection -18..17 of direction a from direction b.
int32_t Signed36(int32_t a, int32_t b) {
  const int32_t d = Norm36(a - b);
  return d >= 18 ? d - 36 : d;
}
int32_t StepTowards(int32_t v, int32_t want) { return v < want ? v + 1 : v > want ? v - 1 : v; }

bool HasAttackHex(const tclovek* u) { return u->attackX != 0 || u->attackY != 0; }

bool Faces(const tclovek* u, int32_t x, int32_t y) { return HexDirectionTo(u->x, u->y, x, y) == u->dir; }

pjednotka UnitOnHex(int32_t x, int32_t y) {
  return (CurrentMap && HexOnMap(x, y)) ? HexAt(x, y).unit : nullptr;
}

bool IsRider(const tclovek* u) {
  return IsPersonUnit(u) && u->person.class_ == 11 && IsChassis31Vehicle(u->person.container);
}

bool IsCrate(const tclovek* u) { return u && u->id < 0; }

// Part of the lock-step state: people's exclamations and the unused draw of kind 26.
int32_t Draw7(int32_t n) { return RandomStream7(n); }

void Exclaim(pjednotka u) { LoopExclamation(u, 4, 0, false); }
void Exclaim20(pjednotka u) {
  if (Draw7(100) < 20) Exclaim(u);
}

void Sound(pjednotka u, bool engine = false) {
  if (WeaponHooks.weaponSound) WeaponHooks.weaponSound(u, engine);
}
void StopSound(pjednotka u) {
  if (WeaponHooks.stopWeaponSound) WeaponHooks.stopWeaponSound(u);
}

void LowerCooldown(pjednotka u) {
  if (u->fireCooldown > 0) --u->fireCooldown;
}

// Attack actions end when a tick passes without a shot.
void RevertAttackAction(pjednotka u) {
  if (u->action == 32) u->action = 0;
  else if (u->action == 33) u->action = 7;
  else if (u->action == 34) u->action = 8;
}

bool TargetKnockedOut(const tclovek* t) {
  if (!t) return true;
  if (IsVehicleUnit(t)) t = t->vehicle.driver;
  return !t || !IsAble(t);
}

// The target of the head task 'A' of `owner` (the unit itself, or a behemoth's first part): the
// task's unit when it may and can be shot now. Answers whether the task decided the target
// (false: the automatic choice follows). An attack on a unit that has left the map (into a
// building or a vehicle) is given up; the unit's other links stay as they are.
bool TakeAttackTask(pjednotka u, pjednotka owner, const TTaskNode* t, bool building) {
  pjednotka target = t->target;
  if (!target || (IsInvisibleNow(target) && target->side != u->side)) return false;
  if (CanFireAtUnit(u, target)) {
    if (target->placed) u->attackTarget = target;
    else FinishHeadTask(owner, false);
    return true;
  }
  if (building) {
    FinishHeadTask(owner, false);
    return true;
  }
  return false;
}

bool ElementBlocksHex(int32_t x, int32_t y) {
  if (!CurrentMap || !HexOnMap(x, y)) return false;
  const ObstacleRecord* e = HexAt(x, y).environment;
  return e && !ElementCanBeRunOver(e);
}

// The head task's part of the choice; true when it decided.
bool TargetFromTask(pjednotka u) {
  TTaskNode* t = u->tasks;
  if (!t) return false;
  switch (t->code) {
    case 'A': return TakeAttackTask(u, u, t, IsBuildingUnit(u));
    case '|':
      if (!CanFireAtHex(u, t->x, t->y)) return false;
      if (ElementBlocksHex(t->x, t->y)) {
        FinishHeadTask(u, false);
      } else {
        u->attackX = t->x;
        u->attackY = t->y;
      }
      return true;
    case '%':
      if (!CanFireAtHex(u, t->x, t->y) || !Faces(u, t->x, t->y)) return false;
      u->attackMode = 2;
      u->attackX = t->x;
      u->attackY = t->y;
      return true;
    case '&': {
      const bool onUnit = t->target && t->target->placed;
      const int32_t x = onUnit ? t->target->x : t->x, y = onUnit ? t->target->y : t->y;
      if (!CanFireAtHex(u, x, y) || !Faces(u, x, y)) return false;
      u->attackMode = 3;
      u->attackX = x;
      u->attackY = y;
      return true;
    }
    case 'n':
      if (!t->target || !CanFireAtUnit(u, t->target)) return false;
      if (t->target->placed) {
        u->attackMode = 2;
        u->attackTarget = u->actionTarget ? u->actionTarget : t->target;
      }
      return true;
    case 'Y':
      if (!UnitAdjacentToHex(u, t->x, t->y)) return false;
      if (IsPersonUnit(u)) SetHumanAttack(u, 2);
      u->attackTarget = u->actionTarget;
      return true;
    default: return false;
  }
}

// A behemoth's body follows what its first part was told.
bool TargetFromFirstPart(pjednotka u) {
  pjednotka part = u->vehicle.parts[1];
  if (!part) return false;
  if (const TTaskNode* t = part->tasks) {
    if (t->code == 'A' && TakeAttackTask(u, part, t, false)) return true;
    if (t->code == '|' && CanFireAtHex(u, t->x, t->y)) {
      pjednotka on = UnitOnHex(t->x, t->y);
      if (on && on != u) {
        u->attackTarget = on;
      } else {
        u->attackX = t->x;
        u->attackY = t->y;
      }
      return true;
    }
  }
  if (part->action == 32 && part->actionTarget && CanFireAtUnit(u, part->actionTarget)) {
    u->attackTarget = part->actionTarget;
    return true;
  }
  return false;
}

void AutomaticTarget(pjednotka u, bool force) {
  if (u->action == 32 && u->actionTarget && !IsInvisibleNow(u->actionTarget) &&
      CanFireAtUnit(u, u->actionTarget)) {
    u->attackTarget = u->actionTarget;
    return;
  }
  if (IsTimeLapser(u) || u->weaponKind == 23) return;
  if (IsVehicleUnit(u) && u->vehicle.chassis == 26 && TargetFromFirstPart(u)) return;
  const int32_t tick = CurrentGameTick();
  if (force) {
    u->attackTarget = FindBestTarget(u);
    return;
  }
  pjednotka previous = u->attackTargetId > 0 ? UnitById(u->attackTargetId) : nullptr;
  // A previous target out of reach is no target to keep: the weapon would fire past its range.
  if (previous && previous->placed && CanFireAtUnit(u, previous)) {
    u->attackTarget = (u->id + tick) % 10 == 0 ? FindBestTarget(u) : previous;
  } else if ((u->id + tick) % 8 == 0) {
    u->attackTarget = FindBestTarget(u);
  }
}

// The aim direction at a target unit: between the two hexes of its step, by the step's progress.
int32_t AimDirection(const tclovek* u, const tclovek* t, int32_t x, int32_t y) {
  int32_t o = HexSector36To(u->x, u->y, x, y);
  if (!t || IsCrate(t) || t->action < 1 || t->action > 6 || t->actionTotal <= 0) return o;
  // The step runs from the hex the target left to the hex it enters, in its step direction
  // (backwards for a reversing vehicle), whichever of the two it stands on now.
  int32_t sx = t->x, sy = t->y, ex = t->x, ey = t->y;
  if (t->moveFlag) {
    ex = t->moveX;
    ey = t->moveY;
  } else {
    sx -= HexDX[t->stepDir % 6];
    sy -= HexDY[t->stepDir % 6];
  }
  const int32_t os = HexSector36To(u->x, u->y, sx, sy), oe = HexSector36To(u->x, u->y, ex, ey);
  if (os == oe) return o;
  const int32_t total = t->actionTotal, done = t->actionDone < total ? t->actionDone : total;
  o = static_cast<int32_t>(std::nearbyint(static_cast<double>(os * (total - done) + oe * done) / total));
  return Norm36(o);
}

// Where the shot goes: the target's hex, or one hex ahead of a target that is stepping.
void ShotHex(const tclovek* t, int32_t& x, int32_t& y) {
  if (!t) return;
  x = t->x;
  y = t->y;
  if (t->action >= 1 && t->action <= 3) {
    const int32_t nx = x + HexDX[t->stepDir % 6], ny = y + HexDY[t->stepDir % 6];
    if (CurrentMap && HexOnMap(nx, ny)) {
      x = nx;
      y = ny;
    }
  }
}

// ---- people ----

void PersonRest(pjednotka u) {
  RevertAttackAction(u);
  LowerCooldown(u);
  if (IsRider(u) && !u->attackTarget && u->fireCooldown == 0) {
    const tclovek* mount = u->person.container;
    const int32_t a = mount->action;
    if (a != 7 && a != 8 && a != 33 && a != 34) u->turretDir = static_cast<int8_t>(TurnStep36(u->turretDir, mount->dir * 6));
  }
  switch (u->weaponKind) {
    case 1: case 3: case 11: u->firePhase = 0; break;
    case 5: u->firePhase = u->firePhase == 1 ? 2 : 0; break;
    case 2: case 4:
      if (u->firePhase > 0 && ++u->firePhase > 12) u->firePhase = 0;
      break;
    case 6:
      if (u->firePhase > 0 && ++u->firePhase > 20) u->firePhase = 0;
      break;
    default: break;
  }
}

// Aims the person's weapon; true when it may fire at the target this tick.
bool PersonAims(pjednotka u) {
  const pjednotka t = u->attackTarget;
  const bool crawl = u->person.crawl;
  if (u->range == 0 || (!t && !HasAttackHex(u)) || (crawl && u->action != 0 && u->action != 32)) return false;
  const int32_t x = t ? t->x : u->attackX, y = t ? t->y : u->attackY;
  if (IsRider(u)) {
    const int32_t to = HexSector36To(u->x, u->y, x, y);
    if (Sector36Deflection(to, u->person.container->dir * 6) > kRiderArc) return false;
    u->turretDir = static_cast<int8_t>(TurnStep36(u->turretDir, to));
    return u->turretDir == to;
  }
  if (u->person.class_ == 14) return true;
  const bool onHex = !t && u->x == x && u->y == y;
  if (!onHex && !(t && crawl) && !Faces(u, x, y)) return false;
  if (!onHex) u->turretDir = static_cast<int8_t>(HexSector36To(u->x, u->y, x, y));
  return true;
}

bool PersonMayFire(const tclovek* u) {
  if (u->weaponKind == 1) return true;
  const int32_t a = u->action, s = u->animState1;
  return a == 0 || a == 9 || a == 32 || a == 50 || (a == 11 && ((s >= 14 && s <= 16) || (s >= 22 && s <= 26)));
}

void PersonShot(pjednotka u, bool real) {
  pjednotka t = u->attackTarget;
  int32_t x = u->attackX, y = u->attackY;
  if (t) {
    x = t->x;
    y = t->y;
  } else {
    t = UnitOnHex(x, y);
    if (t == u) t = nullptr;
  }
  ResolveHit(u, t, x, y, real, 0);
}

void PersonFires(pjednotka u, const TBurstValues& burst) {
  const int32_t s = burst.shots;
  switch (u->weaponKind) {
    case 1:
      if (u->firePhase == 0) Sound(u);
      if (Draw7(300) == 0) Exclaim(u);
      if (AdvanceAutomaticFirePhase(u)) PersonShot(u, true);
      break;
    case 11:
      if (u->firePhase == 0) Sound(u);
      Exclaim20(u);
      if (AdvanceAutomaticFirePhase(u)) PersonShot(u, true);
      break;
    case 3:
      ++u->firePhase;
      if (u->firePhase == s - 30) {
        const bool second = u->attackMode == 2;
        if (second) SetHumanAttack(u, 2);
        PersonShot(u, true);
        Sound(u);
        u->firePhase = -30;
        if (second) {
          if (HeadTaskIs(u, 'n') && TargetKnockedOut(u->attackTarget)) FinishHeadTask(u, false);
          SetHumanAttack(u, 1);
        }
      }
      if (u->firePhase == 1) Exclaim20(u);
      break;
    case 4: {
      u->firePhase = 1;
      const bool variant = u->attackMode == 2 || u->attackMode == 3;
      if (variant) SetHumanAttack(u, u->attackMode);
      PersonShot(u, true);
      Sound(u);
      Exclaim20(u);
      if (variant) {
        if (HeadTaskIs(u, '%') || HeadTaskIs(u, '&')) FinishHeadTask(u, false);
        SetHumanAttack(u, 1);
      }
      break;
    }
    case 5:
      ++u->firePhase;
      if (u->firePhase == s - 10) {
        PersonShot(u, true);
        Sound(u);
        u->firePhase = -10;
      }
      if (u->firePhase == 1) Exclaim20(u);
      break;
    case 6:
      u->firePhase = 1;
      PersonShot(u, true);
      Sound(u);
      Exclaim20(u);
      break;
    case 19:
      Sound(u);
      ++u->firePhase;
      Exclaim(u);
      PersonShot(u, u->firePhase == 1);
      break;
    case 26:
      u->firePhase = 1;
      PersonShot(u, true);
      Draw7(100);
      break;
    default: break;
  }
  u->fireCooldown = kCooldownShot;
}

// ---- vehicles and turret buildings ----

// The firing part of the rest step (also the only part in later reload ticks).
void VehicleRestPhase(pjednotka u) {
  switch (u->weaponKind) {
    case 2: case 4:
      if (u->firePhase > 0 && ++u->firePhase > 12) u->firePhase = 0;
      break;
    default: break;
  }
  if ((u->weaponKind == 11 || u->weaponKind == 12) && u->firePhase > 0) StopSound(u);
  switch (u->weaponKind) {
    case 0: case 1: case 7: case 9: case 10: case 11: case 12: case 23: u->firePhase = 0; break;
    default: break;
  }
}

// A weapon still turning to its target (aiming) does not turn back to the facing.
void VehicleRest(pjednotka u, bool aiming = false) {
  RevertAttackAction(u);
  LowerCooldown(u);
  const int32_t tk = IsVehicleUnit(u) && !aiming ? u->vehicle.turretKind : 0;
  if (CanUnitAttack(u) || (CurrentGameTick() + u->id) % 12 == 1 || u->weaponKind == 14) {
    const int32_t a = u->action;
    if ((tk == 3 || tk == 4) && u->fireCooldown == 0 && a != 1 && a != 3 && a != 4 && a != 6)
      u->turretDir = static_cast<int8_t>(TurnStep36(u->turretDir, u->dir * 6));
    if ((tk == 2 && u->fireCooldown == 0) || tk == 6) u->turretDir = static_cast<int8_t>(StepTowards(u->turretDir, 0));
    u->attackFlag = false;
  }
  VehicleRestPhase(u);
  LowerCooldown(u);
}

// Aims by the turret kind; true when aimed and the action allows firing.
bool VehicleAims(pjednotka u, int32_t o, int32_t x, int32_t y) {
  const int32_t a = u->action;
  switch (u->vehicle.turretKind) {
    case 1:
      u->turretDir = static_cast<int8_t>(o);
      if ((u->weaponKind == 7 || u->weaponKind == 23) && !Faces(u, x, y)) return false;
      return a == 0 || a == 9 || a == 32;
    case 2: {
      const int32_t want = Signed36(o, u->dir * 6);
      const int32_t clamped = want < -2 ? -2 : want > 2 ? 2 : want;
      u->turretDir = static_cast<int8_t>(StepTowards(u->turretDir, clamped));
      return Faces(u, x, y);
    }
    case 3: case 4: case 7:
      u->turretDir = static_cast<int8_t>(TurnStep36(u->turretDir, o));
      return u->turretDir == o;
    case 5: return a == 0 || a == 9 || a == 32 || a == 39 || a == 40;
    case 6: {
      if (!(a == 0 || a == 9 || a == 11 || a == 32)) return false;
      const int32_t d = u->dir % 6;
      const bool straight = x == u->x + 2 * HexDX[d] && y == u->y + 2 * HexDY[d];
      if (straight) return true;
      const int32_t want = Signed36(o, u->dir * 6);
      if (want < -5 || want > 5) return false;
      u->turretDir = static_cast<int8_t>(StepTowards(u->turretDir, want));
      return true;
    }
    default: return true;
  }
}

void BurnFuelForBurst(pjednotka v, const TBurstValues& b) {
  auto& t = v->vehicle;
  if (t.fuelMax <= 0) return;
  t.fuel -= ((b.shots % 256) + ((b.reload + 1) % 256)) / 3;
  if (t.engine == 2) t.fuel -= GetTechUpgradedValue(2, v->side) * (b.shots + b.reload + 1) / 3;
  else if (t.engine == 1) t.fuel -= GetTechUpgradedValue(3, v->side) * (b.shots + b.reload + 1) / 3;
  if (t.fuel <= 0) {
    t.fuel = 0;
    t.outOfFuel = true;
    RecomputeVehicleStats(v);
  }
}

// One firing tick of a vehicle-like weapon; the shot goes to (x, y) and the target unit t. Turret
// buildings and behemoths come here only with the kinds they fire.
void VehicleFires(pjednotka u, pjednotka t, int32_t x, int32_t y, const TBurstValues& burst) {
  auto shot = [&](bool real) { ResolveHit(u, t, x, y, real, 0); };
  switch (u->weaponKind) {
    case 0:
      ++u->firePhase;
      if (u->firePhase == burst.shots * 7 / 10) shot(true);
      break;
    case 1: case 11:
      if (u->firePhase == 0) Sound(u);
      if (AdvanceAutomaticFirePhase(u)) shot(u->firePhase == 1);
      break;
    case 2: case 4: case 7: case 8: case 9:
      u->firePhase = 1;
      shot(true);
      Sound(u);
      break;
    case 10:
      if (u->firePhase == 0) Sound(u);
      ++u->firePhase;
      if (u->firePhase % 2 == 0) shot(true);
      break;
    case 12:
      if (u->firePhase == 0) Sound(u, true);
      if (AdvanceAutomaticFirePhase(u)) {
        if (!t) t = UnitOnHex(u->attackX, u->attackY);
        shot(u->firePhase == 1);
      }
      if (u->weaponLoad == burst.shots / 4 && HasAttackHex(u) && CurrentMap && HexOnMap(u->attackX, u->attackY)) {
        DestroyObstacleAt(u->attackX, u->attackY);
        if (HeadTaskIs(u, '|') && u->tasks->x == u->attackX && u->tasks->y == u->attackY) FinishHeadTask(u, false);
      }
      break;
    case 19:
      shot(u->firePhase == 1);
      break;
    case 23:
      SetUnitAction(u, 55, 1, 20);
      u->actionX = x;
      u->actionY = y;
      Sound(u);
      if (HeadTaskIs(u, 'A') || HeadTaskIs(u, '|')) FinishHeadTask(u, false);
      break;
    default: break;
  }
  u->fireCooldown = kCooldownShot;
}

// The target hex and unit of a vehicle-like weapon this tick; false without either.
bool WeaponTargetHex(pjednotka u, int32_t& x, int32_t& y) {
  if (u->attackTarget) {
    ShotHex(u->attackTarget, x, y);
    return true;
  }
  if (!HasAttackHex(u) || !CurrentMap || !HexOnMap(u->attackX, u->attackY)) return false;
  x = u->attackX;
  y = u->attackY;
  return true;
}

// The burst of a vehicle-like weapon: false while the reload runs.
bool TakeVehicleBurst(pjednotka u, const TBurstValues& burst, bool fuel) {
  const bool newBurst = u->weaponLoad == 0 && u->weaponLoad2 == 0;
  if (!TakeBurstShot(u, burst)) return false;
  if (newBurst && fuel && IsVehicleUnit(u)) BurnFuelForBurst(u, burst);
  return true;
}

// ---- turret buildings ----

void SweepTurret(pjednotka b, bool mayTurn) {
  int8_t& sweep = SweepStates()[b->id > 0 && b->id <= kMaxUnits ? b->id : 0];
  if (b->sight < 0) {
    sweep = 1;
  } else {
    const int32_t r = RandomStream6(100);
    if (r >= 10 && r <= 15) sweep = 0;
    else if ((r == 50 || r == 51) && sweep == 0) sweep = RandomStream6(2) == 0 ? 1 : -1;
  }
  if (mayTurn && sweep != 0) b->turretDir = static_cast<int8_t>(Norm36(b->turretDir + sweep));
}

// ---- behemoths ----

pjednotka BehemothOwner(pjednotka u) {
  pjednotka owner = u->vehicle.parts[1];
  return IsVehicleUnit(owner) ? owner : u;
}

void BehemothOwnStep(pjednotka u, bool part) {
  StartWeaponTick(u);
  const pjednotka owner = part ? BehemothOwner(u) : u;
  if (LoopStopAction()) {
    u->attackTarget = nullptr;
  } else if (owner->lives <= kLivesAble) {
    u->attackTarget = nullptr;
  } else {
    ChooseTarget(u, false);
    if (u->attackTarget && !u->attackTarget->placed) u->attackTarget = nullptr;
  }
  const int32_t tick = CurrentGameTick();
  const int32_t tk = u->vehicle.turretKind;
  int32_t x = 0, y = 0;
  bool fired = false;
  const bool aiming = u->range > 0 && owner->lives > kLivesAble && WeaponTargetHex(u, x, y);
  if (aiming) {
    const int32_t o = HexSector36To(u->x, u->y, x, y);
    bool aimed = true;
    if (tk == 2) {
      // The same centre as the reach test's arc.
      const pjednotka first = u->vehicle.parts[1] ? u->vehicle.parts[1] : u;
      const int32_t centre = Norm36(first->vehicle.weaponDestDir + static_cast<int8_t>(first->vehicle.partOffsetA));
      const int32_t half = WeaponArc(u->vehicle.weapon) / 2;
      int32_t want = Signed36(o, centre);
      want = want < -half ? -half : want > half ? half : want;
      if (tick % 2 == 0) u->turretDir = static_cast<int8_t>(StepTowards(u->turretDir, want));
      aimed = Norm36(centre + u->turretDir) == o;
    } else if (tk == 3 || tk == 4 || tk == 7) {
      if (tick % 3 == 0) u->turretDir = static_cast<int8_t>(TurnStep36(u->turretDir, o));
      aimed = u->turretDir == o;
    }
    u->attackFlag = aimed && u->attackTarget;
    const int32_t k = u->weaponKind;
    const bool firingKind = k == 1 || k == 2 || k == 4 || k == 7 || k == 10;
    if (aimed && firingKind && TakeVehicleBurst(u, WeaponBurstValues(u), false)) {
      pjednotka victim = u->attackTarget ? u->attackTarget : UnitOnHex(x, y);
      VehicleFires(u, victim, x, y, WeaponBurstValues(u));
      u->fireCooldown = part ? kCooldownPart : kCooldownBehemoth;
      fired = true;
    }
  }
  if (!fired) {
    RevertAttackAction(u);
    LowerCooldown(u);
    // Only a weapon at rest turns back; one with a target keeps turning to it.
    if (!aiming && tk == 2 && u->fireCooldown == 0 && tick % 2 == 0)
      u->turretDir = static_cast<int8_t>(StepTowards(u->turretDir, 0));
    if (!aiming && (tk == 3 || tk == 4) && tick % 3 == 0)
      u->turretDir = static_cast<int8_t>(TurnStep36(u->turretDir, u->dir * 6));
    VehicleRestPhase(u);
  }
  u->attackTargetId = u->attackTarget ? u->attackTarget->id : 0;
}

}  // namespace weapon_steps

namespace weapon_steps {

// The tests of a candidate that cost little and touch nothing: placed, on the map, seen, not
// inside a container, within the search distance, an enemy or scripted for the shooter's side,
// not cloaked.
bool PlainTargetCandidate(const tclovek* u, const THostilityView& sides, const tclovek* t, int32_t group,
                          int32_t side, int32_t distance = kTargetSearchHexes) {
  // The tests that turn most units away come first: the shooter's own see themselves.
  if (!t || t->seenBy[group] == 0 || (t->unsuitable[side] < 0 && !sides.Hostile(t))) return false;
  if (t == u || !t->placed || t->x < 0) return false;
  if (IsPersonUnit(t) && t->person.container) return false;
  if (HexDistanceBetweenUnits(u, t) > distance) return false;
  return !IsInvisibleNow(t);
}

// The whole table in identifier order: the lowest priority wins, the lower identifier on a tie.
pjednotka ScanTableForTarget(pjednotka u, int32_t group, int32_t side, bool tiger) {
  pjednotka best = nullptr;
  int32_t bestPriority = 0;
  const THostilityView sides(u);
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka t = UnitTable[id];
    if (!PlainTargetCandidate(u, sides, t, group, side)) continue;
    // The reach test is the dear part: it is asked only of candidates that would win. A tiger
    // asks it of every candidate, since its flank test may make it step back.
    const int32_t p = TargetPriority(u, t);
    if (!tiger && (p < 0 || (best && p >= bestPriority))) continue;
    if (!CanFireAtUnit(u, t) || p < 0) continue;
    if (!best || p < bestPriority) {
      best = t;
      bestPriority = p;
    }
  }
  return best;
}

// The same choice from the regions around the shooter, nearest rings first, within the search
// distance and the weapon's reach (no unit beyond it passes the reach test). The reach test of a
// unit that is not a tiger changes nothing, so the order of the visits does not matter as long as
// the comparison takes the identifier on a tie. A computed priority is the distance plus a value
// of at least 0, so once no scripted priority of the side can beat the best one, a ring or a
// region whose least distance exceeds it holds no better target, and neither does a unit farther.
pjednotka SearchRegionsForTarget(pjednotka u, int32_t group, int32_t side) {
  pjednotka best = nullptr;
  int32_t bestPriority = 0, bestId = 0;
  const int32_t scripted = LeastScriptedPriority(side);
  const THostilityView sides(u);
  // Without a scripted priority for the side only an enemy is a candidate: the lists of the sides
  // no enemy can be of are passed over.
  const uint32_t lists = scripted == kNoScriptedPriority ? sides.HostileSides() : kAllUnitSides;
  // No unit beyond the weapon's reach passes the reach test: the units farther are passed over
  // before their priority and the reach test are asked.
  const int32_t radius = std::min(kTargetSearchHexes, TargetReachHexes(u));
  VisitUnitRegionRings(
      u->x, u->y, radius, lists,
      [&](int32_t leastDistance) { return !best || leastDistance <= bestPriority || scripted <= bestPriority; },
      [&](const int32_t* ids, int32_t n, int32_t leastDistance) {
        if (best && leastDistance > bestPriority && scripted > bestPriority) return;
        for (int32_t i = 0; i < n; ++i) {
          // Records are far apart in memory: ask for the one a few places on while testing this one.
          if (i + 6 < n)
            if (const tclovek* ahead = UnitTable[ids[i + 6]]) __builtin_prefetch(&ahead->seenBy);
          const int32_t id = ids[i];
          pjednotka t = UnitTable[id];
          if (!PlainTargetCandidate(u, sides, t, group, side, radius)) continue;
          const int32_t p = TargetPriority(u, t);
          if (p < 0 || (best && (p > bestPriority || (p == bestPriority && id > bestId)))) continue;
          if (!CanFireAtUnit(u, t)) continue;
          best = t;
          bestPriority = p;
          bestId = id;
        }
      });
  return best;
}

}  // namespace weapon_steps

pjednotka FindBestTarget(pjednotka u) {
  using namespace weapon_steps;
  // An unarmed unit reaches nothing: no need to look at every unit.
  if (!u || u->weaponKind == 0) return nullptr;
  const int32_t group = SightGroupOf(u->side);
  const int32_t side = u->side <= 8 ? u->side : 0;
  if (group < 0 || group > 8) return nullptr;
  const bool tiger = IsPersonUnit(u) && u->person.class_ == 14;
  if (tiger || !UnitRegionsOn) return ScanTableForTarget(u, group, side, tiger);
  return SearchRegionsForTarget(u, group, side);
}

void ChooseTarget(pjednotka u, bool force) {
  using namespace weapon_steps;
  if (!u) return;
  u->attackTarget = nullptr;
  u->attackX = u->attackY = 0;
  u->attackMode = 1;
  if (IsPersonUnit(u)) {
    if (u->tasks && u->person.activeAttack > 0) u->attackMode = static_cast<uint8_t>(u->person.activeAttack);
    if (IsChassis31Vehicle(u->person.container)) SetHumanAttack(u, 2);
  }
  if (!TargetFromTask(u)) AutomaticTarget(u, force);
  u->attackTargetId = u->attackTarget ? u->attackTarget->id : 0;
}

void PersonWeaponStep(pjednotka u) {
  using namespace weapon_steps;
  if (!IsPersonUnit(u)) return;
  StartWeaponTick(u);
  if (!CanUnitAttack(u)) {
    u->firePhase = 0;
    u->weaponLoad = 0;
    u->attackTargetId = 0;
    PersonRest(u);
    return;
  }
  const TBurstValues burst = WeaponBurstValues(u);
  if (PersonAims(u) && PersonMayFire(u)) {
    u->attackFlag = true;
    if (TakeBurstShot(u, burst)) {
      PersonFires(u, burst);
      return;
    }
  }
  PersonRest(u);
}

void VehicleWeaponStep(pjednotka u) {
  using namespace weapon_steps;
  if (!IsVehicleUnit(u)) return;
  StartWeaponTick(u);
  if (u->weaponKind == 14 && !u->attackTarget && (u->action == 19 || u->action == 20)) {
    u->attackTarget = u->actionTarget;
  } else if (!CanUnitAttack(u)) {
    u->firePhase = 0;
    u->weaponLoad = 0;
    u->attackTargetId = 0;
    VehicleRest(u);
    return;
  }
  int32_t x = 0, y = 0;
  if (u->range == 0 || !WeaponTargetHex(u, x, y)) {
    VehicleRest(u);
    return;
  }
  pjednotka t = u->attackTarget;
  const int32_t o = AimDirection(u, t, t ? t->x : x, t ? t->y : y);
  if (!VehicleAims(u, o, t ? t->x : x, t ? t->y : y)) {
    VehicleRest(u, true);
    return;
  }
  const TBurstValues burst = WeaponBurstValues(u);
  if (t) {
    u->attackFlag = true;
    if (u->weaponLoad == 0 && u->weaponLoad2 != 0) {
      if (u->weaponLoad2 == burst.reload) VehicleRest(u);
      else VehicleRestPhase(u);
      return;
    }
    if (!CanFireAtUnit(u, t)) {
      VehicleRest(u);
      return;
    }
  }
  if (!TakeVehicleBurst(u, burst, true)) {
    VehicleRest(u);
    return;
  }
  if (!t) t = UnitOnHex(x, y);
  if (t == u) t = nullptr;
  VehicleFires(u, t, x, y, burst);
}

void BuildingWeaponStep(pjednotka b) {
  using namespace weapon_steps;
  if (!IsBuildingUnit(b)) return;
  const int32_t kind = BuildingKindOf(b);
  if (kind != 32 && kind != 33) return;
  const int32_t weapon = b->building.turretWeapon;
  const int32_t rotate = weapon >= 1 && weapon <= 200 ? defvehicles.weapons[weapon].rotateType : 0;
  const int32_t base = b->building.base;
  const bool powered = base > 0 && !BaseLacksPower(base);
  const bool wasRunning = b->weaponLoad > 0 || b->weaponLoad2 > 0;
  const int32_t tick = CurrentGameTick();
  const bool roll = powered && BasePowerRoll(base);
  const bool turnTick = (rotate == 1 || rotate == 2) ? tick % 8 == 0 : tick % 2 == 0;
  const bool mayTurn = b->lives >= kLivesAble && roll && turnTick;
  b->attackFlag = false;
  if (roll && b->weaponLoad2 > 0 && --b->weaponLoad2 == 0) b->weaponLoad = 0;
  if (!CanUnitAttack(b)) {
    b->firePhase = 0;
    b->weaponLoad = 0;
    b->attackTargetId = 0;
  } else {
    int32_t x = 0, y = 0;
    const bool hasTarget = b->range > 0 && WeaponTargetHex(b, x, y);
    if (hasTarget) {
      const int32_t o = HexSector36To(b->x, b->y, x, y);
      if (mayTurn) b->turretDir = static_cast<int8_t>(TurnStep36(b->turretDir, o));
      const bool aligned = Norm36(b->turretDir) == o;
      b->attackFlag = aligned;
      const TBurstValues burst = WeaponBurstValues(b);
      const int32_t k = b->weaponKind;
      const bool firingKind = k == 1 || k == 2 || k == 4 || k == 7 || k == 8 || k == 9 || k == 10 || k == 23;
      if (aligned && powered && firingKind && CanFireAtHex(b, x, y) && TakeVehicleBurst(b, burst, false)) {
        pjednotka victim = b->attackTarget ? b->attackTarget : UnitOnHex(x, y);
        if (victim == b) victim = nullptr;
        VehicleFires(b, victim, x, y, burst);
      } else {
        RevertAttackAction(b);
        LowerCooldown(b);
        VehicleRestPhase(b);
      }
    } else {
      if (rotate != 1) SweepTurret(b, mayTurn);
      LowerCooldown(b);
      VehicleRestPhase(b);
    }
  }
  const bool running = b->weaponLoad > 0 || b->weaponLoad2 > 0;
  if (running != wasRunning && base > 0) RecomputeBasePower(base);
}

void BehemothWeaponStep(pjednotka u, bool part) {
  using namespace weapon_steps;
  if (!IsVehicleUnit(u)) return;
  // A part is stepped by its behemoth, never as one itself.
  if (u->vehicle.partIndex > 0) part = true;
  BehemothOwnStep(u, part);
  if (part) return;
  for (int i = 1; i <= 9; ++i) {
    pjednotka p = u->vehicle.parts[i];
    if (!IsVehicleUnit(p) || p == u) continue;
    if (u->action == 32) p->action = 32;
    if (u->actionTarget) p->actionTarget = u->actionTarget;
    BehemothOwnStep(p, true);
  }
}

int8_t TurretSweepState(int32_t id) {
  return id > 0 && id <= kMaxUnits ? weapon_steps::SweepStates()[id] : 0;
}

void SetTurretSweepState(int32_t id, int8_t state) {
  if (id > 0 && id <= kMaxUnits) weapon_steps::SweepStates()[id] = state >= -1 && state <= 1 ? state : 0;
}

void ResetWeaponStepState() {
  auto& s = weapon_steps::SweepStates();
  std::fill(s.begin(), s.end(), 0);
}

bool FireDoubleLaserBeam(pjednotka victim, pjednotka a, pjednotka b) {
  if (!victim || !a || !b || LoopStopAction()) return false;
  if (a->weaponLoad2 != 0 || b->weaponLoad2 != 0 || !IsUnitPowered(a) || !IsUnitPowered(b)) return false;
  ResolveHit(a, victim, victim->x, victim->y, true, 0);
  ResolveHit(b, victim, victim->x, victim->y, true, 0);
  const tdefattack* row = WeaponAttack(kDoubleLaserWeapon);
  const int32_t pause = row ? row->frequency2 : 0;
  a->weaponLoad2 = b->weaponLoad2 = static_cast<uint8_t>(pause < 0 ? 0 : pause > 255 ? 255 : pause);
  return true;
}

void InstallWeaponHooks() {
  WeaponHooks.startStepBack = StartStepBack;
  // The job search asks the weapons' own reach test.
  CanFireAtUnitHook = [](const tclovek* u, const tclovek* t) { return CanFireAtUnit(const_cast<pjednotka>(u), t); };
}

}  // namespace zk
