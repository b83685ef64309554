// Reach of weapons: whether a unit can hit a hex or a unit now, by the kind of its weapon (contact
// weapons, weapons that need a line of sight, weapons that fire over obstacles), the arcs of
// fixed and front weapons, the sight rule for targets in fog, and the burst and reload values of
// a weapon with its side's upgrades. The weapon steps that fire every tick build on these.
//
// Unit fields read here: `weaponKind`, `minRange`, `range`, `dir`, `action`, `seenBy`, a
// vehicle's `turretKind`, `chassis`, `weapon` and first part (`weaponDestDir`, `partOffsetA`), a
// person's `class_` and `container`.
#pragma once
#include <cstdint>

#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// What the reach tests ask of the unit step (a tiger that feels an enemy at its rear flank
// starts a step back) and what firing tells the sound: a weapon's shot sound, the running sound
// of a drill or flame weapon (engine true) and its end.
struct TWeaponHooks {
  void (*startStepBack)(pjednotka u) = nullptr;
  void (*weaponSound)(pjednotka u, bool engine) = nullptr;
  void (*stopWeaponSound)(pjednotka u) = nullptr;
};
extern TWeaponHooks WeaponHooks;
void ResetWeaponHooks();
THookSlots WeaponHookSlots();

// The full arc of a weapon in 10-degree steps (half of it either side).
int32_t WeaponArc(int32_t weapon);
// The smaller angle between two 36-step directions, 0..18.
int32_t Sector36Deflection(int32_t a, int32_t b);

// Contact weapons: the unit reaches the hex (or the unit standing on it) from where it stands.
bool UnitAdjacentToHex(pjednotka u, int32_t x, int32_t y);
// The reach test of the weapon kind with explicit ranges; `target` may be nullptr for a hex.
bool CanFireAt(pjednotka u, const tclovek* target, int32_t minRange, int32_t maxRange);
bool CanFireAtHex(pjednotka u, int32_t x, int32_t y);
// The reach test plus the rules for targets: the fog rule, behemoth and rider arcs.
bool CanFireAtUnit(pjednotka u, const tclovek* target);
// A number of hexes beyond which CanFireAtUnit never holds for the unit's weapon (a bound, not
// the reach itself: what lies within it must still be asked).
int32_t TargetReachHexes(const tclovek* u);

// Shots per burst S and reload ticks L of the unit's weapon or active attack variant, with the
// side's upgrades of the burst and reload values.
struct TBurstValues {
  int32_t shots = 0;   // S
  int32_t reload = 0;  // L
};
TBurstValues WeaponBurstValues(const tclovek* u);

// The counters every weapon step shares. The start of a weapon's tick: `attackFlag` is cleared
// and the reload runs down; when it has run out the burst is over.
void StartWeaponTick(pjednotka u);
// A firing tick: when shots are left or the reload has run out, one shot is taken from the burst
// (a new burst is loaded first) and the reload starts again; false while reloading.
bool TakeBurstShot(pjednotka u, const TBurstValues& burst);
// An automatic weapon's phase advances every firing tick; it shoots on every fourth one, the
// first included.
bool AdvanceAutomaticFirePhase(pjednotka u);
// One 10-degree step from `from` towards `to` the shorter way round (0..35; clockwise when both
// ways are equal).
int32_t TurnStep36(int32_t from, int32_t to);

}  // namespace zk
