/*
 * Passes news from the work rules to whichever subsystem has filled the matching slot of the
 * global WorkEventHooks table. The functions look the slot up at the moment of the call, so a hook
 * may be set or replaced at any time, and a call through an empty slot is dropped. Only
 * WorkObjectName has an answer of its own to fall back on.
 */
#include "engine/world/UWorkEvents.h"

#include "platform/text/CodePage.h"

namespace zk {

TWorkEventHooks WorkEventHooks;

// A fresh table puts null back in the slots, including the one InstallWorldModelHooks fills, so
// that wiring has to be repeated after a reset.
void ResetWorkEventHooks() { WorkEventHooks = TWorkEventHooks{}; }

void WorkExclamation(int32_t kind, pjednotka unit, int32_t situation) {
  if (WorkEventHooks.playExclamation) WorkEventHooks.playExclamation(kind, unit, situation);
}

void WorkDialogLogEntry(pjednotka unit, const std::u16string& text, int32_t kind, int32_t flag) {
  if (WorkEventHooks.addDialogLogEntry) WorkEventHooks.addDialogLogEntry(unit, text, kind, flag);
}

void WorkSideStatEvent(int32_t kind, int32_t side, pjednotka unit) {
  if (WorkEventHooks.addSideStatEvent) WorkEventHooks.addSideStatEvent(kind, side, unit);
}

void WorkScriptEvent1(int32_t event, int32_t a) {
  if (WorkEventHooks.raiseScriptEvent1) WorkEventHooks.raiseScriptEvent1(event, a);
}

void WorkUnitDataChanged() {
  if (WorkEventHooks.markUnitDataChanged) WorkEventHooks.markUnitDataChanged();
}

void WorkBuildingRefresh() {
  if (WorkEventHooks.markBuildingRefresh) WorkEventHooks.markBuildingRefresh();
}

std::u16string WorkObjectName(const tclovek* unit) {
  // Tested before the hook, which therefore never receives null from here.
  if (!unit) return {};
  if (WorkEventHooks.translateObjectName) return WorkEventHooks.translateObjectName(unit);
  // The name tail is read only for persons; other kinds get an empty name.
  return unit->kind == kKindPerson ? AnsiToWide(unit->person.name) : std::u16string{};
}

void WorkClearTaskQueue(pjednotka unit) {
  if (WorkEventHooks.clearTaskQueue) WorkEventHooks.clearTaskQueue(unit);
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots WorkEventHookSlots() {
  // A new slot in the struct must be added here by hand. The last two have no wrapper function, so
  // callers test them before calling.
  const auto& h = WorkEventHooks;
  return {
      {"playExclamation", HookSet(h.playExclamation)},
      {"addDialogLogEntry", HookSet(h.addDialogLogEntry)},
      {"addSideStatEvent", HookSet(h.addSideStatEvent)},
      {"raiseScriptEvent1", HookSet(h.raiseScriptEvent1)},
      {"markUnitDataChanged", HookSet(h.markUnitDataChanged)},
      {"markBuildingRefresh", HookSet(h.markBuildingRefresh)},
      {"translateObjectName", HookSet(h.translateObjectName)},
      {"clearTaskQueue", HookSet(h.clearTaskQueue)},
      {"transferUnitToSide", HookSet(h.transferUnitToSide)},
      {"notifyMcRepairSavedVehicle", HookSet(h.notifyMcRepairSavedVehicle)},
  };
}

}  // namespace zk
