/*
 * Keeps a list of the enemies that matter to one side and raises an event when that list or its
 * strength changes. The tick counts up to the refresh time and then rebuilds the list from all
 * units. A countdown per unit number carries over between refreshes, so an enemy that leaves sight
 * or stops attacking remains listed for a while. Options can be set at creation or changed later
 * by the same function, which touches only what the entries name.
 */
#include "engine/commanders/UMcRegistry.h"

#include <algorithm>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"

namespace zk {
namespace mcregistry {

// The value is taken as a list: a plain number is a list of one.
void FillUnitArray(TUnitIdArray& a, const TMcArg& value) {
  // Clearing first makes the option replace the old list instead of extending it.
  IntArrayClear(a);
  if (!value.isList) {
    IntArrayAdd(a, value.value);
    return;
  }
  for (const TMcArg& item : value.items) IntArrayAdd(a, item.value);
}

}  // namespace mcregistry

void SetMcRegistryOptions(TMcRegistryData& r, const std::vector<TMcArg>& options) {
  for (const TMcArg& o : options) {
    if (!o.isList) {
      // The sign of a plain switch turns it on or off: 7 sets ignoreFog, -7 clears it.
      const int32_t n = o.value < 0 ? -o.value : o.value;
      const bool on = o.value > 0;
      if (n == kMcRegIgnoreFog) r.ignoreFog = on;
      if (n == kMcRegOnlyImportant) r.onlyImportant = on;
      if (n == kMcRegBuildings) r.buildings = on;
      continue;
    }
    if (o.items.size() < 2) continue;  // an option without a value
    const std::vector<TMcArg> rest(o.items.begin() + 1, o.items.end());
    const int32_t value = rest.front().value;
    switch (o.items.front().value) {
      case kMcRegRefreshTime: r.refreshTime = value; break;
      case kMcRegAreaToGuard:
        // An area may be nested or spread out: [2, [1, 5]] and [2, 1, 5] both reach the parser as
        // the list [1, 5].
        r.areaToGuard = ParseAreaParameter(rest.size() == 1 ? rest.front() : TMcArg::List(rest));
        break;
      case kMcRegAreaToProtect:
        r.areaToProtect = ParseAreaParameter(rest.size() == 1 ? rest.front() : TMcArg::List(rest));
        break;
      case kMcRegUnitsToProtect: mcregistry::FillUnitArray(r.unitsToProtect, rest.front()); break;
      case kMcRegUnitsToGuard: mcregistry::FillUnitArray(r.unitsToGuard, rest.front()); break;
      case kMcRegExpireStopsToAttack: r.expireStopsToAttack = value; break;
      case kMcRegExpireLeavesArea: r.expireLeavesArea = value; break;
      default: break;
    }
  }
}

int32_t CreateMcRegistry(int slot, int32_t side, const std::vector<TMcArg>& options) {
  auto r = std::make_shared<TMcRegistryData>();
  r->id = McId(slot);
  r->side = side;
  SetMcRegistryOptions(*r, options);
  // Starting with a full count makes the first tick refresh.
  r->refreshCount = r->refreshTime;
  McTable.slots[slot].registry = r;
  return r->refreshTime;
}

bool McRegistryChangeOptions(int32_t id, const std::vector<TMcArg>& options) {
  const int slot = McSlotOf(id);
  if (slot < 0 || McKind(slot) != kMcRegistry || !McTable.slots[slot].registry) return false;
  SetMcRegistryOptions(*McTable.slots[slot].registry, options);
  return true;
}

bool McRegistryRefresh(TMcRegistryData& r) {
  r.result.clear();
  ClearBalance(r.enemyStrength);
  const int32_t group = SightGroupOf(r.side);
  for (int32_t n = 1; n <= UnitCount && n <= kMaxUnits; ++n) {
    const pjednotka u = UnitById(n);
    int32_t& c = r.countdowns[static_cast<size_t>(n)];
    if (u && u->placed && IsEnemyOfSide(r.side, u) && (CanUnitAttack(u) || (IsBuildingUnit(u) && r.buildings))) {
      // With a refresh time of 35 and an expiry of 70, an enemy last seen in the guarded area
      // starts at 70, is still listed with 35 at the next refresh and drops out with 0 at the one
      // after.
      c = std::max(0, c - r.refreshTime);
      const bool seen = (group >= 0 && group <= 8 && u->seenBy[group] != 0) || r.ignoreFog;
      if (seen) {
        int32_t v = 0;
        const tclovek* target = u->attackTarget;
        if (target && (IntArrayContains(r.unitsToProtect, target->id) || UnitInMcArea(target, r.areaToProtect)))
          v = r.expireStopsToAttack;
        if (IntArrayContains(r.unitsToGuard, n) || UnitInMcArea(u, r.areaToGuard)) v = std::max(v, r.expireLeavesArea);
        // Taking the larger value keeps a new, shorter reason from cutting off a longer one that
        // is still running.
        c = std::max(c, v);
      }
    } else {
      // A unit that is gone, not placed or no longer counted loses its countdown at once. This
      // also ensures that a count above 0 below belongs to an existing unit.
      c = 0;
    }
    if (c > 0) {
      r.result.push_back(n);
      AddUnitToBalance(r.enemyStrength, u);
    }
  }
  const int32_t count = static_cast<int32_t>(r.result.size());
  const int32_t total = r.enemyStrength.total;
  // With onlyImportant just the step between none and some counts: going from 3 enemies to 2 is no
  // change, from 1 to 0 is one.
  const bool changed = r.onlyImportant
                           ? ((total == 0) != (r.lastStrength == 0)) || ((count == 0) != (r.lastCount == 0))
                           : total != r.lastStrength || count != r.lastCount;
  r.lastCount = count;
  r.lastStrength = total;
  return changed;
}

void McRegistryTick(int slot) {
  TMcRegistryData* r = McTable.slots[slot].registry.get();
  if (!r) return;
  // A refresh time lowered below the count reached refreshes at once instead of never again.
  if (r->refreshCount >= r->refreshTime) {
    r->refreshCount = 1;
    if (McRegistryRefresh(*r))
      McEvent3(32, r->id, static_cast<int32_t>(r->result.size()), r->enemyStrength.total);
  } else {
    ++r->refreshCount;
  }
}

void FreeMcRegistry(int slot) {
  // The defend, attack and patrol children are killed with their registry.
  KillMcRegistryChildren(McTable.slots[slot].registry.get());
  McTable.slots[slot].registry.reset();
}

}  // namespace zk
