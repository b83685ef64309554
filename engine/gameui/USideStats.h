// The side statistics of a running mission: every 350 ticks a snapshot of each shown side's
// forces and stores, and the events of each period (units made, captured, lost and destroyed,
// research finished), kept in the session's records for the debriefing graphs and the saves.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// The values of a snapshot, in their order in the record.
enum TStatValue : int {
  kStatPeople = 0,
  kStatVehicles,
  kStatBuildings,
  kStatPeopleStrength,
  kStatVehicleStrength,
  kStatBuildingStrength,
  kStatCrates,
  kStatOil,
  kStatSiberite,
};

// Every side's list emptied (a mission starts).
void ClearSideStats();
// A snapshot for every side without one; unless `first`, one more for every shown side, and the
// one before it takes the counts of the period that has just ended.
void TakeStatSnapshot(bool first);
// Appended to the side's newest snapshot; a side outside 0 to 8 or without a snapshot records nothing.
void AddSideStatEvent(int32_t kind, int32_t side, int32_t value);
// The loss of a unit: 6/7/8 for its side, 9/10/11 for the destroying side (-1 counts as 0).
void AddObjectStatEvent(const tclovek* unit, int32_t destroyingSide);
// People, vehicles and buildings destroyed by each side.
extern int32_t SideKills[3][9];

// Fills the session's, the world's and behaviour's statistics slots.
void InstallSideStatsJoins();

}  // namespace zk
