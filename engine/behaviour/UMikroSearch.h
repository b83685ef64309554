// The path search entry points: which first moves bring a unit closer to the goal of its head
// task. A search answers at most the next four moves, packed into 16 bits (the first in the
// lowest nibble; people move in direction code - 1, vehicles by the move kinds of the vehicle
// search); 0 means nothing to move and -1 no way. The unit asks again as it goes.
//
// Every search is charged to the path-search budget of the unit loop: the unit loop grants the
// budget each tick (RefillPathSearchBudget) and refuses searches while it is negative.
#pragma once
#include <cstdint>

#include "engine/behaviour/TTaskNode.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// ---- the path-search budget ----
extern int32_t PathSearchBudget;
// The unit loop's grant at the start of a tick: clamped to 2000, then 2000 added.
void RefillPathSearchBudget();
// What a search that made that many expansions costs: the expansions and 1000.
void ChargePathSearchBudget(int32_t expansions);

// ---- the job of an idle unit, shared with the task interpreter ----
struct TJobChoice {
  TTaskCode code = ' ';       // ' ' for none
  pjednotka target = nullptr;
  int32_t mark = 0;           // the goal mark of the chosen job
};
extern TJobChoice JobChoice;
// Set by PrepareUnitSearch for the job choosers.
extern int32_t JobDistance;
extern int32_t AttackDistance;

// ---- what the path search asks of the group AI commanders ----
struct TSearchCommanderHooks {
  // The kind of commander slot 0..255 (2: move commander); 0 when none.
  int32_t (*slotKind)(int32_t slot) = nullptr;
  // For a slot with attack-commander data: its people-sparing byte (0 or 1); -1 without data.
  int32_t (*attackSparesPeople)(int32_t slot) = nullptr;
};
extern TSearchCommanderHooks SearchCommanderHooks;
// The unit belongs to a move commander.
bool IsInMoveCommander(const tclovek* u);

// ---- the entry points ----
// The search for the goal of the head task; end is the cost limit (32000 from the interpreter).
int32_t SearchPathForTask(pjednotka unit, int32_t end);
// The search of an idle unit for the nearest job; budget is MAX_JOB. Fills JobChoice.
// kJobSearchRefused when a firing-position walk it needed was over the tick's fresh walks (see
// RefillFreshFiringWalks): nothing was searched, the set-up is charged as a search without
// expansions, and the unit asks again next tick.
constexpr int32_t kJobSearchRefused = -2;
int32_t PrepareUnitSearch(pjednotka unit, int32_t budget);
// The short make-way search of a unit serving a building (limit 250): moves or 0.
int32_t RunUnitSearch(pjednotka unit, int32_t limit);

// The pass limits: the task search starts at 25 per hex of distance plus 25 (at most end) and
// adds 75 per pass; the job search runs fifths of its budget, the make-way search thirds.
int32_t FirstTaskPassLimit(int32_t distance, int32_t end);
int32_t JobPassLimit(int32_t budget, int32_t pass);
int32_t MakeWayPassLimit(int32_t limit, int32_t pass);

// -1 (not a target) or a priority of 0 or more; lower is preferred.
int32_t TargetPriority(const tclovek* attacker, const tclovek* target);
// A vehicle switches the exact search on at 12 hexes and keeps it until 30.
bool WantsExactVehicleSearch(const tclovek* unit, int32_t distance);
bool WantsExactVehicleSearchTo(const tclovek* unit, const tclovek* other);

// The search state that the last search left: the vehicle's exact flag aside, nothing of it is
// meant to survive into the next search (the reset routine of the module's globals).
void ResetPathSearchState();

}  // namespace zk
