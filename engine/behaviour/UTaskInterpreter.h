// The task interpreter: what an idle unit does with the head task of its queue. Immediate tasks
// act at once; travelling tasks bring the unit to their goal with the path search first (asking
// again while it goes, waiting while the tick's search budget is spent, giving up after a while
// without a path) and act on arrival; a person inside a building has its own small set of tasks.
//
// Unit fields used beside the queue: `plan` (the packed moves still to make, 0 none, -1 the last
// search found no path), `expireStop` (the tick of the first failed search of the head task),
// `noStop` (the builder's retry count), `uiTimes[1]` (the message throttle, wall-clock
// milliseconds).
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// Ticks of failed searches after which a travelling task is given up.
constexpr int32_t kGiveUpTicks = 140;
// A builder whose site is blocked by units retries this many times, 10 ticks apart.
constexpr int32_t kBuildRetries = 35;

// What the interpreter tells the subsystems above it. Every hook defaults to nothing except
// sideText, which shows the language text to the side through the game state's message channel.
struct TTaskInterpreterHooks {
  // A script event with up to five arguments.
  void (*scriptEvent)(int32_t event, int32_t argc, const int32_t* args) = nullptr;
  // A language text (with its number, 0 for none) shown to one side for ms milliseconds.
  void (*sideText)(int32_t side, int32_t text, int32_t number, int32_t ms) = nullptr;
  // A hint about the unit for the local player.
  void (*hint)(int32_t text, int32_t number, pjednotka u, int32_t ms) = nullptr;
  // A commander's unit gave up its task.
  void (*notifyCommander)(pjednotka u) = nullptr;
  // The charge of special-hex entry 1.. goes off at the next charge tick (its state becomes 0).
  void (*fireCharge)(int32_t entry) = nullptr;
  // The side's stored progress of a technology's research (nullptr when none is kept).
  int32_t* (*storedResearch)(int32_t side, int32_t tech) = nullptr;
  // The person's pictures, palettes and portrait follow its new class; the panels refresh.
  void (*personClassChanged)(pjednotka p) = nullptr;
  // A factory completed the vehicle: a skirmish commander of its side may take it.
  void (*vehicleConstructed)(pjednotka v) = nullptr;
  // Entry 1..15 of the side's restriction table of the map state.
  int32_t (*sideRestriction)(int32_t side, int32_t entry) = nullptr;
  // The wall clock in milliseconds for the message throttle (interface time stamps only).
  uint32_t (*nowMs)() = nullptr;
};
extern TTaskInterpreterHooks TaskInterpreterHooks;
void ResetTaskInterpreterHooks();
THookSlots TaskInterpreterHookSlots();

// Validates the head task of an idle unit and turns it into an action, other tasks or a change
// of the world.
void ExecuteHeadTask(pjednotka u);
// Whether the unit may carry out its head task at all (true without one). May update the head's
// bookkeeping fields (the wait task's start tick, the collector's flags).
bool CanDoHeadTask(pjednotka u);

// The tasks of a person inside a building.
void ExecuteTaskInBuilding(pjednotka p);
// The end of a class change.
void SetHumanClass(pjednotka p, int32_t cls);
// A factory puts its finished vehicle onto the map; false while the exit is blocked.
bool ReleaseBuiltVehicle(pjednotka f);
// Clears the selection leader when it may not be commanded here and picks another.
void DropLeaderIfNotCommandable(pjednotka u);
// A person that found a path may shout about its task.
void MaybeShoutOnTask(pjednotka p);

// The travelling branch of the interpreter (after the dispatch has taken the immediate codes).
void ExecuteTravellingTask(pjednotka u);
bool IsTravellingTaskCode(uint8_t code);
// A unit already standing on its goal settles there: it keeps no plan, and a person standing
// up faces the job's target (when there is one).
void SettleAtGoal(pjednotka u, const tclovek* target);
// The arrival action of the head task of a unit standing at its goal.
void RunArrivalAction(pjednotka u);

// Small services shared by the interpreter's files.
void TaskScriptEvent(int32_t event, int32_t argc, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                     int32_t e = 0);
void TaskSideText(int32_t side, int32_t text, int32_t number, int32_t ms);
void TaskHint(int32_t text, int32_t number, pjednotka u, int32_t ms);
// Side message and, after a material refusal, the unit's message throttle.
void TaskRefusal(pjednotka u, int32_t text, int32_t ms);
bool IsPersonInBuilding(const tclovek* u);
// The building the unit serves, when it still exists.
pjednotka ServedBuildingOf(const tclovek* u);

}  // namespace zk
