// The wound model: what one hit does to a person, a vehicle, a building or a crate, and what a
// damaged unit does by itself tick by tick (regeneration, falling, bleeding, getting up, vehicles
// and buildings burning down), plus the ageing of dead bodies.
//
// Lives run 0..1000 (crates start at 200): at most kLivesDying (250) the unit is red (a person
// is down, a vehicle or building burns), at most kLivesWounded (500) it is wounded, 1000 is full
// health. A unit whose lives reached 0 is left for the dying-units pass of the game tick, which
// removes it through destroy_unit.
//
// Everything runs in the simulation tick; random draws come from streams 6 (knock-outs) and 7
// (reactions). What belongs to other subsystems (experience, explosions, script events, task
// queues, the interface, voices and sounds) goes out through DamageHooks.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// Script-visible names of the life thresholds.
constexpr int32_t hranice_umirani = kLivesDying;    // 250
constexpr int32_t hranice_zraneni = kLivesWounded;  // 500
constexpr int32_t hranice_zdravi = kLivesFull;      // 1000

// The age after which a dead body is removed.
constexpr int32_t kDeadBodyMaxAge = 10999;

struct TDamageHooks {
  // Game variables of the session and the scripts ("godmode", "stop_action", "autoenemy").
  bool (*godMode)() = nullptr;
  bool (*stopAction)() = nullptr;
  bool (*autoEnemy)() = nullptr;

  // Experience for damage dealt (attacker, victim, amount).
  void (*addDamageExperience)(pjednotka attacker, pjednotka victim, int32_t amount) = nullptr;
  // A scheduled explosion at an absolute tick (the burst of an oil crate: kind 27, dir 6).
  void (*scheduleHitFrom)(int32_t tick, int32_t kind, pjednotka attacker, const int32_t damage[3],
                          int32_t x, int32_t y, int32_t dir) = nullptr;
  // One shot of a unit (a kamikaze apeman going down fires itself at its own hex).
  void (*resolveHit)(pjednotka attacker, pjednotka target, int32_t x, int32_t y, bool realShot,
                     int32_t weaponKind) = nullptr;

  // Mission script events with the unit's identifier: 1 UnitGoesToRed, 4 UnitGoesToSleep,
  // 45 SpontaneousTeleported, 59 UnitGoesFromRed.
  void (*raiseScriptEvent)(int32_t event, int32_t unitId) = nullptr;

  // Task queues (unit behaviour).
  // The code of task `index` (0 = the head), -1 past the end of the queue.
  int32_t (*taskCode)(const tclovek* u, int32_t index) = nullptr;
  void (*clearTasks)(pjednotka u) = nullptr;
  // The queue becomes this one task.
  void (*replaceTasks)(pjednotka u, uint8_t code) = nullptr;
  void (*prependTask)(pjednotka u, uint8_t code, uint8_t queueFlag) = nullptr;
  void (*finishHeadTask)(pjednotka u, bool force) = nullptr;

  // Unit behaviour services.
  bool (*shouldRunAway)(const tclovek* u) = nullptr;
  // Redirects the other units' references to a unit that went down or red.
  void (*redirectReferences)(pjednotka u) = nullptr;
  void (*dropCargo)(pjednotka u) = nullptr;
  void (*fallOver)(pjednotka person) = nullptr;
  void (*sendUnitAway)(pjednotka u, int32_t distance, int32_t dir) = nullptr;

  // Interface, voices and sounds.
  void (*unitDataChanged)() = nullptr;
  // A unit went down or red: the interface drops it as its watched unit and refreshes the panel.
  void (*unitWentDown)(pjednotka u) = nullptr;
  void (*addHint)(int32_t text, int32_t ms, int32_t kind, int32_t x, int32_t y) = nullptr;
  // held: the exclamation player's hold flag is on for this call.
  void (*playExclamation)(int32_t kind, pjednotka u, int32_t situation, int32_t flag,
                          bool held) = nullptr;
  void (*playSpecialSound)(pjednotka u, int32_t sound) = nullptr;
  // Wall-clock milliseconds for the interface stamps of a unit (`uiTimes`); without it the
  // stamps are left alone.
  uint32_t (*wallClockMs)() = nullptr;
};

extern TDamageHooks DamageHooks;
void ResetDamageHooks();
// The stamp of a unit's `uiTimes` that a hit sets and the unit step clears two seconds later:
// while it is set, an enemy's marks show to the side that hit it.
constexpr int kHitMarksStamp = 6;

// The experience factor a hit on the victim earns (by kind, class type, weapon, building kind,
// power and occupants), before the reduction for a red victim.
double DamageExperienceFactor(const tclovek* victim);

// Evaluates one hit on the victim. damage holds the three values against persons, vehicles and
// buildings (a unit's own values are &u->damageVs[1]); attackerSide is -1 for none. Nothing
// happens without a victim.
void vyhodnot_zraneni(const int32_t damage[3], pjednotka victim, int32_t attackerSide,
                      double strength, pjednotka attacker, double share);

// Takes `amount` lives from the unit (none while god mode is on or for a stunning blow), handles
// knock-outs, the run-away reaction, the friendly-damage balance and the voice reactions.
// attackerSide 0 means none.
void DamageUnitLives(pjednotka u, int32_t amount, int32_t attackerSide, bool stunning);

// One health tick over every placed unit of the unit table.
void TickUnitHealth();
// Ages the dead bodies; at most one body that grew too old is removed per tick.
void TickDeadBodies();
// A broken-down ridden vehicle turns by four steps and retreats one hex where it can.
void StepBackAfterBreakdown(pjednotka vehicle);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots DamageHookSlots();
}  // namespace zk
