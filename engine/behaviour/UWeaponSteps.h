// The weapon pass's steps: target choice and the firing step of each kind of unit, run for every
// placed unit after the units have stepped. A unit takes its target from its head task or, without
// one, keeps its last target or picks the best one in reach; the firing steps aim the weapon
// (at once, a 10-degree turret step a tick, or by facing the target), run the bursts and reloads
// and hand every shot to the hit delivery of the explosions. Every draw is from random stream 7
// (people's exclamations) or 6 (the sweep of turret buildings).
//
// Unit fields written here: `attackTarget`, `attackTargetId`, `attackX`, `attackY`,
// `attackMode`, `weaponLoad`, `weaponLoad2`, `firePhase`, `turretDir`, `attackFlag`,
// `fireCooldown`, a vehicle's `fuel` and `outOfFuel`, the attack actions 32..34 and action 55.
#pragma once
#include "engine/behaviour/UWeapons.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The best automatic target of the unit: seen, hostile (or scripted for its side), within 37
// hexes, not cloaked and in reach; the lowest TargetPriority wins, the lower identifier on a tie.
pjednotka FindBestTarget(pjednotka u);
// Sets the unit's target for this tick from its head task, its attack action or the automatic
// choice; force asks for the best target every time (double lasers).
void ChooseTarget(pjednotka u, bool force);
void PersonWeaponStep(pjednotka u);
void VehicleWeaponStep(pjednotka u);
void BuildingWeaponStep(pjednotka u);
// A behemoth's own step, then (part false) the step of each of its nine parts.
void BehemothWeaponStep(pjednotka u, bool part);

// The sweep of turret buildings without a target (0 resting, 1 clockwise, -1 the other way),
// by unit identifier; cleared for a new session.
int8_t TurretSweepState(int32_t id);
// A loaded game puts the sweeps back (values outside -1..1 are taken as 0).
void SetTurretSweepState(int32_t id, int8_t state);
void ResetWeaponStepState();

// The beam of a pair of double lasers that covers the victim's hex: when both partners have
// reloaded, are powered and the game is not stopped, each hits the victim with its own weapon and
// both wait the beam pause of the double-laser weapon row. True when the beam fired.
constexpr int32_t kDoubleLaserWeapon = 10;
bool FireDoubleLaserBeam(pjednotka victim, pjednotka a, pjednotka b);

// The step back of a tiger's flank test goes to the unit step, and the job search gets the reach
// test of the weapons. Called once at start-up.
void InstallWeaponHooks();

}  // namespace zk
