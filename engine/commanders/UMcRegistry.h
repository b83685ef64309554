// The registry commander owns no units: it watches for the enemies of one side that matter to a
// mission (inside an area to guard, named units to guard, attackers of a protected area or of
// protected units), rebuilds that list and its combined strength every refresh, and tells the
// script when the result changed. Defend, attack and patrol commanders are its children.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/commanders/UMcUtils.h"
#include "engine/world/UUnitTable.h"

namespace zk {

enum : int {
  kMcRegRefreshTime = 1,
  kMcRegAreaToGuard = 2,
  kMcRegAreaToProtect = 3,
  kMcRegUnitsToProtect = 4,
  kMcRegExpireStopsToAttack = 5,
  kMcRegExpireLeavesArea = 6,
  kMcRegIgnoreFog = 7,
  kMcRegOnlyImportant = 8,
  kMcRegBuildings = 9,
  kMcRegUnitsToGuard = 10,
};

struct TMcRegistryData {
  int32_t id = 0;
  int32_t side = 0;
  int32_t defendCount = 0, attackCount = 0, patrolCount = 0;
  int32_t refreshCount = 0;
  int32_t refreshTime = 35;
  TMcArea areaToGuard, areaToProtect;
  TUnitIdArray unitsToGuard, unitsToProtect;
  int32_t expireStopsToAttack = 105;
  int32_t expireLeavesArea = 70;
  bool ignoreFog = false, onlyImportant = false, buildings = false;
  std::array<int32_t, kMaxUnits + 1> countdowns{};  // by unit number
  TStrengthBalance enemyStrength;
  std::vector<int32_t> result;  // registered unit numbers, ascending
  int32_t lastStrength = 0;
  int32_t lastCount = 0;
};

// After AllocMcSlot and StartMcSlot (kind 3, priority 128): the record with its defaults and
// the options; the first step refreshes at once. Returns the refresh time.
int32_t CreateMcRegistry(int slot, int32_t side, const std::vector<TMcArg>& options);
void SetMcRegistryOptions(TMcRegistryData& r, const std::vector<TMcArg>& options);
// The built-in McRegistryChangeOptions: false (and nothing changed) unless id is an alive registry.
bool McRegistryChangeOptions(int32_t id, const std::vector<TMcArg>& options);
void McRegistryTick(int slot);
// True when the result changed.
bool McRegistryRefresh(TMcRegistryData& r);
void FreeMcRegistry(int slot);

}  // namespace zk
