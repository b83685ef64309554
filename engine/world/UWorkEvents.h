// What experience grants and work steps tell the subsystems above the world model: voice
// exclamations, dialogue-log lines, side statistics, script events, the interface's refresh
// flags, and the behaviour services a step needs (clearing a task queue, capturing a vehicle,
// a commander's repair notice). Every hook defaults to nothing; the owners fill them in at
// start-up, tests with their own recorders. The presentation hooks only carry news out; the
// behaviour services change the world and run alike on every machine.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>
#include <string>

#include "engine/world/UUnitTable.h"

namespace zk {

struct TWorkEventHooks {
  // The unit's voice plays an exclamation of the group (kind) in the situation.
  void (*playExclamation)(int32_t kind, pjednotka unit, int32_t situation) = nullptr;
  // A dialogue-log entry about the unit, with its kind and flag value.
  void (*addDialogLogEntry)(pjednotka unit, const std::u16string& text, int32_t kind,
                            int32_t flag) = nullptr;
  // A statistics event of a side (0 a unit produced, 1 a building finished) about the unit.
  void (*addSideStatEvent)(int32_t kind, int32_t side, pjednotka unit) = nullptr;
  // A script event with one argument (59 `UnitGoesFromRed`).
  void (*raiseScriptEvent1)(int32_t event, int32_t a) = nullptr;
  // The interface's unit-data-changed flag and building refresh flag.
  void (*markUnitDataChanged)() = nullptr;
  void (*markBuildingRefresh)() = nullptr;
  // A person's name as the player reads it; default: the stored name.
  std::u16string (*translateObjectName)(const tclovek* unit) = nullptr;

  // Unit behaviour services.
  void (*clearTaskQueue)(pjednotka unit) = nullptr;
  void (*transferUnitToSide)(pjednotka capturer, pjednotka unit) = nullptr;
  void (*notifyMcRepairSavedVehicle)(pjednotka mechanic, pjednotka vehicle) = nullptr;
};

extern TWorkEventHooks WorkEventHooks;
void ResetWorkEventHooks();

// The calls, doing nothing where no hook is set.
void WorkExclamation(int32_t kind, pjednotka unit, int32_t situation);
void WorkDialogLogEntry(pjednotka unit, const std::u16string& text, int32_t kind, int32_t flag);
void WorkSideStatEvent(int32_t kind, int32_t side, pjednotka unit);
void WorkScriptEvent1(int32_t event, int32_t a);
void WorkUnitDataChanged();
void WorkBuildingRefresh();
std::u16string WorkObjectName(const tclovek* unit);
void WorkClearTaskQueue(pjednotka unit);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots WorkEventHookSlots();
}  // namespace zk
