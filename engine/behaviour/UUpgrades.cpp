/*
 * Turns a side's researched technologies into numbers and carries a change of research over to the
 * units that depend on it. Queries look for the highest researched technology of three and use its
 * level as an index into a parameter row or as the step of a cap. When a technology changes, the
 * parameter rows are scanned for what it reaches, and the placed units of that side are then
 * recomputed, persons before vehicles and buildings. The special-hex lookup at the end does not
 * depend on research; it scans the table in order and stops at the first entry on the hex.
 */
#include "engine/behaviour/UUpgrades.h"

#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"

#include <cstdlib>

namespace zk {

namespace {

// Side counters of the side records.
enum : int32_t { kCounterComputer = 3, kCounterRemote = 4, kCounterSpecialSoldiers = 5 };

// The first researched of three technologies, highest level first: 3, 2, 1, or 0 for none.
int32_t ResearchedLevel(int32_t side, int32_t tech1, int32_t tech2, int32_t tech3) {
  // The highest technology decides alone: a side that holds only tech3 is at level 3 even without
  // the two below it.
  if (SideResearched(side, tech3)) return 3;
  if (SideResearched(side, tech2)) return 2;
  if (SideResearched(side, tech1)) return 1;
  return 0;
}

// base at level 0, +3 per level, the top level negated.
int32_t LimitOfLevel(int32_t level, int32_t base) {
  const int32_t value = base + 3 * level;
  return level == 3 ? -value : value;
}

}  // namespace

int32_t GetTechUpgradedValue(int32_t n, int32_t side) {
  using Rows = decltype(defupgrades);
  if (!Rows::Contains(n)) return 0;
  const tdefupgrade& row = defupgrades[n];
  if (side < 1 || side > 8) return row.levels[0];
  return row.levels[ResearchedLevel(side, row.tech[1], row.tech[2], row.tech[3])];
}

namespace upgrades_apply {

constexpr int32_t kParamSightSources = 35;
constexpr int32_t kParamLapserStrength = 38;

// Which kinds of unit a technology changes, and which of them must be re-placed.
struct TUpgradeReach {
  bool persons = false, vehicles = false, buildings = false;
  bool replacePersons = false, replaceVehicles = false, replaceBuildings = false;
  bool sightSources = false, lapserStrength = false;
};

TUpgradeReach ReachOfTechnology(int32_t tech, int32_t side) {
  TUpgradeReach r;
  for (int32_t n = 1; n <= 50; ++n) {
    const tdefupgrade& row = defupgrades[n];
    for (int32_t j = 1; j <= 3; ++j) {
      if (row.tech[j] != tech) continue;
      // A level that equals the one below brings nothing new, so a held technology with levels
      // such as 10, 10 is passed over. If the side does not hold the technology, as after a loss,
      // the row counts even then.
      if (row.levels[j] == row.levels[j - 1] && SideResearched(side, tech)) continue;
      r.persons |= row.uhp;
      r.vehicles |= row.uvp;
      r.buildings |= row.ubp;
      // A replace flag is set only together with the plain flag of the same kind, so re-placing
      // always comes with new stats.
      r.replacePersons |= row.los && row.uhp;
      r.replaceVehicles |= row.los && row.uvp;
      r.replaceBuildings |= row.los && row.ubp;
      r.sightSources |= n == kParamSightSources;
      r.lapserStrength |= n == kParamLapserStrength;
    }
  }
  return r;
}

void RecomputeForUpgrade(pjednotka u, bool replace) {
  // A person inside a container gets new stats but is neither removed nor placed.
  const bool onMap = replace && !(IsPersonUnit(u) && u->person.container);
  // The unit leaves the map with its old stats and returns with the new ones; recomputing first
  // would remove it by values it was not placed with.
  if (onMap) RemoveUnitWithEntrance(u, true);
  RecomputeUnitStats(u);
  if (onMap) PlaceUnitWithEntrance(u, true);
}

}  // namespace upgrades_apply

void ApplyTechnologyUpgrades(int32_t tech, int32_t side) {
  using namespace upgrades_apply;
  const TUpgradeReach r = ReachOfTechnology(tech, side);
  if (r.persons || r.vehicles || r.buildings) {
    if (r.persons)
      for (int32_t id = 1; id <= UnitCount; ++id) {
        pjednotka u = UnitTable[id];
        if (u && u->placed && u->side == side && IsPersonUnit(u)) RecomputeForUpgrade(u, r.replacePersons);
      }
    for (int32_t id = 1; id <= UnitCount; ++id) {
      pjednotka u = UnitTable[id];
      if (!u || !u->placed || u->side != side) continue;
      if (r.vehicles && IsVehicleUnit(u)) RecomputeForUpgrade(u, r.replaceVehicles);
      if (r.buildings && IsBuildingUnit(u)) RecomputeForUpgrade(u, r.replaceBuildings);
    }
  }
  if (r.sightSources) RefreshSightSourceRanges();
  if (r.lapserStrength) RebuildLapserField();
}

bool AreUnitLimitsOn() { return IsMultiplayerGame() && IsNonCampaignMission(); }

int32_t GetSideUnitLimit(int32_t side, int32_t control) {
  if (control == 3) return LimitOfLevel(ResearchedLevel(side, 57, 58, 59), 6);
  if (control == 2) return LimitOfLevel(ResearchedLevel(side, 60, 61, 62), 6);
  return 100;
}

bool IsUnderSideUnitLimit(int32_t side, int32_t control) {
  if (!AreUnitLimitsOn()) return true;
  // The minus sign only marks the top level. Compared raw, -15 would refuse a side without a
  // single such unit.
  const int32_t limit = std::abs(GetSideUnitLimit(side, control));
  if (control == 2) return SideCounter(side, kCounterRemote) < limit;
  if (control == 3) return SideCounter(side, kCounterComputer) < limit;
  return true;
}

int32_t GetSideSpecialSoldierLimit(int32_t side) {
  if (!AreUnitLimitsOn()) return 100;
  const int32_t level = ResearchedLevel(side, 51, 52, 53);
  return level == 3 ? -5 : 2 + level;
}

bool IsUnderSpecialSoldierLimit(int32_t side) {
  // With the limits off this still compares with 100, whereas IsUnderSideUnitLimit returns true
  // without counting.
  return SideCounter(side, kCounterSpecialSoldiers) < std::abs(GetSideSpecialSoldierLimit(side));
}

int32_t GetMineStateAt(int32_t column, int32_t row, int32_t side) {
  const int32_t count = SpecialHexCount();
  for (int32_t i = 0; i < count; ++i) {
    TSpecialHexView entry;
    if (!SpecialHexAt(i, entry) || entry.x != column || entry.y != row) continue;
    // The first entry on the hex settles the answer: if the side's sight group does not know it,
    // the result is -1 and later entries are not looked at. Side -1 skips the knowledge test.
    if (side != -1 && entry.known[SightGroupOf(side)] == 0) return -1;
    return entry.state;
  }
  return -1;
}

bool IsMineState2At(int32_t column, int32_t row, int32_t side) { return GetMineStateAt(column, row, side) == 2; }

}  // namespace zk
