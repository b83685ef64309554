// Estimates of units and sides: the combat values of a unit as it is, or of a vehicle or building
// as it would be with a given person inside (for the choices of unit behaviour and the script),
// the strength of a side's people, vehicles and buildings for the statistics, and the order that
// changes the attitude between two sides.
#pragma once
#include <cstdint>
#include <string>

#include "engine/world/UUnitTable.h"

namespace zk {

struct TCombatValues {
  int32_t speed = 0, armour = 0, sight = 0, range = 0;
  int32_t eff[3] = {};  // against persons, vehicles, buildings
  bool operator==(const TCombatValues&) const = default;
};

TCombatValues GetUnitCombatValues(const tclovek* u);
// The values of the host (a vehicle or a building, or nullptr) with the person inside, or of the
// person alone; `classOverride` above 0 replaces the person's class. Works on records of its own
// that are never placed or entered in the unit table: the world is left as it was.
TCombatValues GetComboCombatValues(const tclovek* host, const tclovek* person,
                                   int32_t classOverride);

struct TSideStrength {
  int32_t people = 0, vehicles = 0, buildings = 0;  // -1 when a sum does not fit in 16 bits
  bool operator==(const TSideStrength&) const = default;
};
TSideStrength side_strength(int32_t side);

// Where the attitude order goes: the order queue (filled at start-up by the session).
struct TEstimateHooks {
  void (*sendCommandString)(const std::string& order) = nullptr;
};
extern TEstimateHooks EstimateHooks;
void ResetEstimateHooks();

// The order text that sets the attitude of side a to side b.
std::string AttitudeCommandText(int32_t tick, int32_t a, int32_t b, int32_t attitude);
void QueueAttitudeCommand(int32_t a, int32_t b, int32_t attitude);

}  // namespace zk
