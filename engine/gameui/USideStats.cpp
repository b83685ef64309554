/*
 * Gathers the per-side figures of a running mission into SessionRecords.statistics, where each
 * side has its own list of snapshots. The periodic call appends a new snapshot and writes the
 * counts into the one before it, so the newest entry stands for the period still running and
 * collects the events. Nothing here runs by itself: InstallSideStatsJoins puts the functions into
 * the slots of the session, the unit loop, the orders, the work events and the game tick.
 */
#include "engine/gameui/USideStats.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionState.h"
#include "engine/world/UBases.h"
#include "engine/world/UCombatValues.h"
#include "engine/world/UWorkEvents.h"

namespace zk {

int32_t SideKills[3][9] = {};

void ClearSideStats() {
  for (auto& list : SessionRecords.statistics) list.clear();
  for (auto& row : SideKills)
    for (int32_t& n : row) n = 0;
}

void TakeStatSnapshot(bool first) {
  UpdateShownSides();
  auto& stats = SessionRecords.statistics;
  for (int s = 0; s < 9; ++s)
    if ((stats[s].empty() || (!first && ShownSides[s])) && stats[s].size() < size_t(kMaxStatSnapshots))
      stats[s].emplace_back();
  if (first || LocalPlayerSide < 0 || LocalPlayerSide > 8) return;
  // Picks the last but one snapshot of a shown side: with four in the list, index 2 takes the
  // counts while index 3 goes on collecting events. A side with fewer than two has no finished
  // period and gives null, which the loops below skip.
  auto target = [&](int side) -> TStatSnapshot* {
    if (side < 0 || side > 8 || !ShownSides[side] || stats[side].size() < 2) return nullptr;
    return &stats[side][stats[side].size() - 2];
  };
  // The sums are kept in 16 bits as the record holds them.
  auto add = [](int16_t& v, int32_t n) { v = int16_t(uint16_t(v) + uint16_t(n)); };
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u || !u->placed || u->kind < 1 || u->kind > 3) continue;
    if (TStatSnapshot* t = target(u->side)) add(t->values[u->kind - 1], 1);
  }
  for (int b = 1; b <= BaseCount; ++b) {
    const MaterialPool* pool = Bases[b].pool;
    TStatSnapshot* t = target(Bases[b].side);
    if (!pool || !t) continue;
    add(t->values[kStatCrates], pool->cans);
    add(t->values[kStatOil], pool->oil);
    add(t->values[kStatSiberite], pool->siberite);
  }
  for (int s = 0; s < 9; ++s)
    if (TStatSnapshot* t = target(s)) {
      const TSideStrength strength = side_strength(s);
      t->values[kStatPeopleStrength] = int16_t(strength.people);
      t->values[kStatVehicleStrength] = int16_t(strength.vehicles);
      t->values[kStatBuildingStrength] = int16_t(strength.buildings);
    }
}

void AddSideStatEvent(int32_t kind, int32_t side, int32_t value) {
  if (side < 0 || side > 8 || SessionRecords.statistics[side].empty()) return;
  TStatSnapshot& snap = SessionRecords.statistics[side].back();
  snap.hasEvents = true;
  snap.events.emplace_back(uint8_t(kind), uint8_t(value));
}

void AddObjectStatEvent(const tclovek* unit, int32_t destroyingSide) {
  if (!unit) return;
  if (destroyingSide == -1) destroyingSide = 0;
  if (unit->side == 0 && unit->nation == 0) return;
  if (unit->kind < 1 || unit->kind > 3) return;
  // A building (kind 3) of side 2 destroyed by side 5 gives k = 2: event 8 with value 5 for side
  // 2, and event 11 with value 2 for side 5.
  const int k = unit->kind - 1;
  AddSideStatEvent(6 + k, unit->side, destroyingSide);
  AddSideStatEvent(9 + k, destroyingSide, unit->side);
  if (destroyingSide >= 0 && destroyingSide <= 8) ++SideKills[k][destroyingSide];
}

void InstallSideStatsJoins() {
  SessionHooks().clearSideStats = ClearSideStats;
  SessionHooks().takeFirstStatSnapshot = [] { TakeStatSnapshot(true); };
  UnitLoopHooks.takeStatSnapshot = [](int32_t) { TakeStatSnapshot(false); };
  OrderHooks.sideStatEvent = AddSideStatEvent;
  WorkEventHooks.addSideStatEvent = [](int32_t kind, int32_t side, pjednotka) { AddSideStatEvent(kind, side, 0); };
  GameTickHooks.addObjectStatEvent = [](pjednotka u, int32_t side) { AddObjectStatEvent(u, side); };
}

}  // namespace zk
