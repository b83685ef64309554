/*
 * Decides whether a unit's weapon can reach a hex or another unit, and does the counting for
 * bursts, reloads and turret turns. The reach tests share one choice by weapon kind: contact
 * weapons go to an adjacency test, the others to a sight test, with facing or arc limits added
 * around it. Burst timing lives in the unit's two load counters, which the start of the tick
 * counts down and a shot refills or spends. A reach test can call a global hook and change the
 * shooter, so it is not a pure query.
 */
#include "engine/behaviour/UWeapons.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"

namespace zk {

TWeaponHooks WeaponHooks;

void ResetWeaponHooks() { WeaponHooks = TWeaponHooks{}; }

// A hook is reported only if it has a row here.
THookSlots WeaponHookSlots() {
  const auto& h = WeaponHooks;
  return {
      {"startStepBack", HookSet(h.startStepBack)},
      {"weaponSound", HookSet(h.weaponSound)},
      {"stopWeaponSound", HookSet(h.stopWeaponSound)},
  };
}

namespace {

bool WeaponsContactKind(int32_t k) { return k == 11 || k == 12 || k == 19 || k == 26; }
bool WeaponsSightKind(int32_t k) { return k == 1 || k == 2 || k == 3 || k == 5 || k == 8; }

bool WeaponsReachAction(int32_t a) {
  return a == 0 || a == 9 || a == 11 || a == 32 || a == 39 || a == 40 || a == 50;
}

pjednotka WeaponsUnitOnHex(int32_t x, int32_t y) {
  return (CurrentMap && HexOnMap(x, y)) ? HexAt(x, y).unit : nullptr;
}

// A hex matches when it is the hex asked for or the unit standing there stands on it.
bool WeaponsHexMatches(int32_t hx, int32_t hy, int32_t x, int32_t y, const tclovek* onHex,
                       bool hexItself) {
  if (hexItself && hx == x && hy == y) return true;
  return onHex && WeaponsUnitOnHex(hx, hy) == onHex;
}

// Wraps any direction into 0..5. The second modulo is needed because % keeps the sign in C++: -2
// gives 4.
int32_t WeaponsDir(int32_t d) { return ((d % 6) + 6) % 6; }

// May step off the map; WeaponsUnitOnHex checks the bounds before it reads a hex.
void WeaponsStep(int32_t& x, int32_t& y, int32_t d) {
  x += HexDX[WeaponsDir(d)];
  y += HexDY[WeaponsDir(d)];
}

// A fixed forward weapon fires only along the vehicle's facing.
bool WeaponsFacesTarget(const tclovek* u, int32_t x, int32_t y) {
  return HexDirectionTo(u->x, u->y, x, y) == u->dir;
}

bool WeaponsFixedForward(const tclovek* u) {
  return IsVehicleUnit(u) && u->vehicle.turretKind == 2;
}

// The reach of the weapon kind at (x, y), where `target` is the unit shot at (nullptr: the
// unit standing on the hex, for the kinds that need one).
bool WeaponsReach(pjednotka u, const tclovek* target, int32_t x, int32_t y, int32_t minRange,
                  int32_t maxRange) {
  const int32_t k = u->weaponKind;
  if (k == 0) return false;
  if (WeaponsContactKind(k)) return UnitAdjacentToHex(u, x, y);
  if (WeaponsSightKind(k)) {
    if (!target) target = WeaponsUnitOnHex(x, y);
    return target && UnitCanSeeUnit(u, target, minRange, maxRange);
  }
  // Takes the maximum range before the minimum, the reverse of the unit test above.
  return UnitCanSeeHex(u, x, y, maxRange, minRange);
}

}  // namespace

int32_t WeaponArc(int32_t weapon) {
  if (weapon == 56 || weapon == 57) return 10;
  if (weapon == 58) return 12;
  return 4;
}

// The shorter way round between two sectors, 0..18. Sectors 1 and 35 differ by 2, whichever comes
// first.
int32_t Sector36Deflection(int32_t a, int32_t b) {
  const int32_t d = std::abs((((a - b) % 36) + 36) % 36);
  return d > 18 ? 36 - d : d;
}

bool UnitAdjacentToHex(pjednotka u, int32_t x, int32_t y) {
  if (!u || !WeaponsReachAction(u->action)) return false;
  // The unit itself is no target: its own body never matches.
  pjednotka onHex = WeaponsUnitOnHex(x, y);
  if (onHex == u) onHex = nullptr;
  if (u->kind == kKindPerson) {
    if (u->person.class_ == 14) {
      // Covers the facing, one hex clockwise and two the other way in direction numbers; the hex
      // directly behind is not tested.
      for (int32_t d = -2; d <= 1; ++d) {
        int32_t hx = u->x, hy = u->y;
        WeaponsStep(hx, hy, u->dir + d);
        if (WeaponsHexMatches(hx, hy, x, y, onHex, true)) return true;
      }
      int32_t hx = u->x, hy = u->y;
      WeaponsStep(hx, hy, u->dir + 2);
      // A match on this side never counts as reach. It only ends the current action, and only in
      // actions 0 and 9, so the tiger can turn before a later test succeeds.
      if (WeaponsHexMatches(hx, hy, x, y, onHex, true) && (u->action == 0 || u->action == 9)) {
        // Something at its flank: the tiger backs off to face it.
        if (WeaponHooks.startStepBack) WeaponHooks.startStepBack(u);
        u->actionDone = 1;
      }
      return false;
    }
    if (WeaponsHexMatches(u->x, u->y, x, y, onHex, true)) return true;
    for (int32_t d = 0; d < 6; ++d) {
      int32_t hx = u->x, hy = u->y;
      WeaponsStep(hx, hy, d);
      if (WeaponsHexMatches(hx, hy, x, y, onHex, true)) return true;
    }
    return false;
  }
  if (u->kind != kKindVehicle) return false;
  int32_t ax = u->x, ay = u->y;
  WeaponsStep(ax, ay, u->dir);
  if (u->vehicle.chassis == 31) {
    // Only the single hex two steps ahead counts; the hex between does not.
    int32_t hx = ax, hy = ay;
    WeaponsStep(hx, hy, u->dir);
    return WeaponsHexMatches(hx, hy, x, y, onHex, true);
  }
  // Reaches its own hex and the three hexes beyond the one ahead, but not the hex ahead itself.
  if (u->weaponKind == 12) {
    if (WeaponsHexMatches(u->x, u->y, x, y, onHex, true)) return true;
    for (int32_t d = -1; d <= 1; ++d) {
      int32_t hx = ax, hy = ay;
      WeaponsStep(hx, hy, u->dir + d);
      if (WeaponsHexMatches(hx, hy, x, y, onHex, true)) return true;
    }
    return false;
  }
  if (u->x == x && u->y == y) return true;
  // From here a bare hex does not match: another unit must stand on (x, y) and also cover the hex
  // ahead or one of its neighbours.
  if (WeaponsHexMatches(ax, ay, x, y, onHex, false)) return true;
  for (int32_t d = 0; d < 6; ++d) {
    int32_t hx = ax, hy = ay;
    WeaponsStep(hx, hy, d);
    if (WeaponsHexMatches(hx, hy, x, y, onHex, false)) return true;
  }
  return false;
}

// Uses the caller's range limits and skips the fog and arc tests of CanFireAtUnit.
bool CanFireAt(pjednotka u, const tclovek* target, int32_t minRange, int32_t maxRange) {
  if (!u || !target) return false;
  if (!WeaponsReach(u, target, target->x, target->y, minRange, maxRange)) return false;
  return !WeaponsFixedForward(u) || WeaponsFacesTarget(u, target->x, target->y);
}

bool CanFireAtHex(pjednotka u, int32_t x, int32_t y) {
  if (!u) return false;
  if (!WeaponsReach(u, nullptr, x, y, u->minRange, u->range)) return false;
  return !WeaponsFixedForward(u) || WeaponsFacesTarget(u, x, y);
}

// An upper bound for discarding distant targets, not proof of a hit. Measuring from the lowest
// ground keeps it valid for every target hex. Range 5 with no height advantage gives 460 / 74 = 6
// hexes. Callers must not add to the INT32_MAX result, which would overflow.
int32_t TargetReachHexes(const tclovek* u) {
  if (!u || u->weaponKind == 0) return 0;
  // A contact weapon matches a hex of the target's body, which may lie away from its position.
  if (WeaponsContactKind(u->weaponKind)) return INT32_MAX;
  // Both sight tests need maxRange * 86 + 24 * (the height the shooter stands above the
  // target's hex) + 30 to reach the length D of the offset, and D is at least 74 per hex.
  const int32_t own = IsHexOutsideMap(u->x, u->y) ? 0 : HexAt(u->x, u->y).height;
  const int32_t above = std::max(own - LeastMapHeight(), 0);
  return (u->range * 86 + 24 * above + 30) / 74;
}

bool CanFireAtUnit(pjednotka u, const tclovek* t) {
  if (!u || !t) return false;
  // Buildings skip the fog test. In single player it binds only the local side's units.
  if (t->kind != kKindBuilding && (IsMultiplayerGame() || u->side == LocalSide()) && RuleFogOn()) {
    const int32_t group = SightGroupOf(u->side);
    if (group < 0 || group > 8 || t->seenBy[group] == 0) return false;
  }
  const bool behemothArc = IsVehicleUnit(u) && u->vehicle.chassis == 26 && u->vehicle.turretKind == 2;
  if (behemothArc) {
    const tclovek* part = u->vehicle.parts[1];
    const int32_t centre = part ? (part->vehicle.weaponDestDir + static_cast<int8_t>(part->vehicle.partOffsetA)) % 36 : 0;
    const int32_t to = HexSector36To(u->x, u->y, t->x, t->y);
    // The arc is split evenly about the centre: an arc of 10 allows 5 sectors either way.
    if (Sector36Deflection(to, centre) > WeaponArc(u->vehicle.weapon) / 2) return false;
  }
  if (IsPersonUnit(u) && u->person.class_ == 11) {
    const tclovek* mount = u->person.container;
    // The mount's direction times 6 converts six directions to 36 sectors. Facing 2 is sector 12,
    // so sectors 3 to 21 pass.
    if (IsVehicleUnit(mount) && mount->vehicle.chassis == 31 &&
        Sector36Deflection(HexSector36To(u->x, u->y, t->x, t->y), mount->dir * 6) > 9)
      return false;
  }
  if (!WeaponsReach(u, t, t->x, t->y, u->minRange, u->range)) return false;
  return !WeaponsFixedForward(u) || behemothArc || WeaponsFacesTarget(u, t->x, t->y);
}

// Without an attack row the defaults are returned. Persons leave the weapon number at 0, so the
// upgrades below never apply to them.
TBurstValues WeaponBurstValues(const tclovek* u) {
  TBurstValues r;
  if (!u) return r;
  const tdefattack* a = nullptr;
  int32_t weapon = 0;
  if (u->kind == kKindPerson) {
    a = ActiveAttackOf(u);
  } else if (u->kind == kKindVehicle) {
    weapon = u->vehicle.weapon;
    a = WeaponAttack(weapon);
  } else if (u->kind == kKindBuilding) {
    weapon = u->building.turretWeapon;
    a = WeaponAttack(weapon);
  }
  if (!a) return r;
  r.shots = a->frequency1;
  r.reload = a->frequency2;
  // Upgrades are percentages, multiplied before dividing to limit rounding: a reload of 50 at 80
  // becomes 40.
  if (weapon == 6 || weapon == 46) r.reload = r.reload * GetTechUpgradedValue(14, u->side) / 100;
  if (weapon == 2 || weapon == 24 || weapon == 42)
    r.shots = r.shots * GetTechUpgradedValue(11, u->side) / 100;
  return r;
}

void StartWeaponTick(pjednotka u) {
  if (!u) return;
  u->attackFlag = false;
  if (u->weaponLoad2 > 0) {
    --u->weaponLoad2;
    // Shots left from an interrupted burst are dropped once the reload runs out, so the next burst
    // starts full.
    if (u->weaponLoad2 == 0) u->weaponLoad = 0;
  }
}

// An empty load with the counter still running means reloading. Each shot restarts the counter, so
// it matters only after the last one. With 3 shots and reload 10, three successive ticks fire; the
// counter then stands at 11 and the next burst starts 11 ticks later.
bool TakeBurstShot(pjednotka u, const TBurstValues& burst) {
  if (!u || (u->weaponLoad == 0 && u->weaponLoad2 != 0)) return false;
  if (u->weaponLoad == 0) u->weaponLoad = static_cast<uint8_t>(burst.shots);
  u->weaponLoad2 = static_cast<uint8_t>(burst.reload + 1);
  if (u->weaponLoad > 0) --u->weaponLoad;
  return true;
}

bool AdvanceAutomaticFirePhase(pjednotka u) {
  if (!u) return false;
  ++u->firePhase;
  // Starting from phase 0, calls 1, 5 and 9 return true.
  return u->firePhase % 4 == 1;
}

int32_t TurnStep36(int32_t from, int32_t to) {
  from = ((from % 36) + 36) % 36;
  to = ((to % 36) + 36) % 36;
  if (from == to) return from;
  const int32_t clockwise = (to - from + 36) % 36;
  // Adding 35 modulo 36 is one step back without going negative. From 2 to 34 the clockwise way is
  // 32, so the result is 1; an exact half turn goes clockwise.
  return (from + (clockwise <= 18 ? 1 : 35)) % 36;
}

}  // namespace zk
