// The state of the sides and of the session that the map-state file carries and that no lower
// subsystem keeps: the allied-victory and artifact-research flags, the mission objectives, the
// player's interface state (active unit, numbered groups, view, exclamation flags), the slots of
// the group AI commanders and the statistics snapshots of the debriefing.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk {

struct TObjective {
  std::u16string text;
  int32_t kind = 1;     // 1 main, 2 alternative, 3 secondary
  std::string name;
  char status = 'O';
};

constexpr int kNumberedGroups = 10;
struct TNumberedGroup {
  int32_t flag = 0;
  std::vector<int16_t> units;  // identifiers
};

// One statistics snapshot of a side: nine values and, for some, a list of events (kind, value).
struct TStatSnapshot {
  int16_t values[9] = {};
  bool hasEvents = false;
  std::vector<std::pair<uint8_t, uint8_t>> events;
};
constexpr int32_t kMaxStatSnapshots = 1 << 20;  // per side

constexpr int kCommanderSlots = 128;
struct TCommanderIdent {
  int32_t id = 0;
  int32_t kind = 0;
};

// The group AI commanders write and read their own records; until they fill these in at
// start-up, no commander carries a record.
struct TCommanderSaveHooks {
  void (*writeRecord)(int slot) = nullptr;
  void (*readRecord)(int slot) = nullptr;
  // What a commander keeps beyond its record, for the run state of a saved game: the values of a
  // slot (empty: nothing to keep), and putting them back into the slot the map state made (false
  // when they are not what a commander of the slot's kind keeps).
  std::vector<int32_t> (*runValues)(int slot) = nullptr;
  bool (*setRunValues)(int slot, const std::vector<int32_t>& values) = nullptr;
};
extern TCommanderSaveHooks CommanderSaveHooks;

struct TSessionRecords {
  bool alliedVictory[9] = {};
  bool artifactResearch[9] = {};
  std::vector<TObjective> objectives;
  std::vector<std::u16string> objectiveLines;  // what the objectives window shows
  pjednotka activeUnit = nullptr;
  TNumberedGroup groups[kNumberedGroups];
  int32_t viewExtra[3] = {};
  bool exclamationsOff = false, exclamationsInSpecialStates = false;
  TCommanderIdent commanders[kCommanderSlots];
  int32_t commanderCount = 0;
  std::vector<TStatSnapshot> statistics[9];
};

extern TSessionRecords SessionRecords;

void ResetSessionRecords();
// Rebuilds the lines of the objectives window from the objectives list.
void RebuildObjectiveLines();

}  // namespace zk
