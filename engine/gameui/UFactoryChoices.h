// The production choices of the building whose choices the command panel shows: the chassis,
// engines, controls and weapons a workshop or factory can build, or the weapons a bunker or turret
// can mount, each list with a chosen entry written back into the building's chosen parts.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int32_t kFactoryChoiceEntries = 15;
enum TFactoryChoicePart : int32_t { kChoiceChassis = 0, kChoiceEngine = 1, kChoiceControl = 2, kChoiceWeapon = 3 };

struct TFactoryChoiceEntry {
  std::u16string name;
  int32_t row = -1;  // -1: no row (the "none" entry)
};

struct TFactoryChoiceList {
  std::vector<TFactoryChoiceEntry> entries;  // at most 15; rows past them are left out
  int32_t chosen = 1;                        // position 1.. in entries
};

struct TFactoryChoices {
  pjednotka shown = nullptr;
  int32_t shownId = 0;  // a shown unit no longer in the unit table is forgotten
  std::array<TFactoryChoiceList, 4> lists;  // chassis, engines, controls, weapons
};
TFactoryChoices& FactoryChoices();

// Rebuilds the lists when `unit` is not already the one shown; any unit that builds nothing (or
// none) clears them.
void ShowFactoryChoices(pjednotka unit);
// The chosen entries into the shown building's chosen parts (a bunker or turret: the weapon only).
void ApplyFactoryChoices();
// The shown unit and its chosen parts (chassis, engine, control, weapon); false when none shown.
bool ShownFactoryChoice(pjednotka& unit, int32_t parts[4]);
// The shown unit is gone from the world: forget it.
void ForgetFactoryChoicesOf(pjednotka unit);

}  // namespace zk
