/*
 * Points the hook tables of saving, orders, path search, work events, scripts and the task
 * interpreter at commander functions, so those subsystems can reach the commanders through plain
 * function pointers. The small adapters fit the hooks' arguments to the commanders' own functions,
 * mostly by turning ids into slots and checking ranges. A hook assigned here replaces whatever its
 * table held before.
 */
#include "engine/commanders/UCommanderWiring.h"

#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/commanders/UMcBuiltins.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcMove.h"
#include "engine/commanders/UMcSave.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/script/SScriptThreads.h"
#include "engine/session/SSessionRecords.h"
#include "engine/world/UWorkEvents.h"

namespace zk {
namespace {

int32_t KindOfCommander(int32_t id) { return McKindOfId(id); }

// The search asks by slot (0..255): slots 128 and above hold nothing.
int32_t KindOfSlot(int32_t slot) { return slot >= 0 && slot < kMcSlotCount ? McKind(slot) : 0; }

// An attack commander's murder flag: its units finish off dying people too.
int32_t AttackSparesPeople(int32_t slot) {
  // The answer has three values: 1 for an attack commander with the murder flag, 0 for one without
  // it, and -1 when the slot is out of range or holds no attack commander.
  const TMcAttackData* a = slot >= 0 && slot < kMcSlotCount ? McAttackOf(slot) : nullptr;
  return a ? (a->murder ? 1 : 0) : -1;
}

// A unit of a skirmish commander that gave up its task is handed back to that commander.
void NotifyMcSkirmishUnit(pjednotka u) {
  if (!u || u->mcId <= 0) return;
  // The slot is the remainder of the commander id by 256, so id 773 gives slot 5. Ids of 0 and
  // below were turned away above, which keeps the remainder from being negative.
  const int32_t slot = u->mcId % 256;
  if (KindOfSlot(slot) == kMcSkirmish) McsNoteCrateTask(slot, u);
}

void RaiseCommanderEvent(int32_t event, const int32_t* args, int32_t count) {
  RaiseScriptEvent(ScriptScheduler(), event, args, count);
}

}  // namespace

void InstallCommanderHooks() {
  CommanderSaveHooks.writeRecord = WriteMcRecord;
  CommanderSaveHooks.readRecord = ReadMcRecord;
  CommanderSaveHooks.runValues = McRunValues;
  CommanderSaveHooks.setRunValues = SetMcRunValues;
  OrderHooks.commanderCapture = NotifyMcRepairCapture;
  OrderHooks.commanderBlocker = McMoveHandleBlocker;
  OrderHooks.commanderKind = KindOfCommander;
  OrderHooks.commanderBlockedUnit = McMoveRecordStuck;
  SearchCommanderHooks.slotKind = KindOfSlot;
  SearchCommanderHooks.attackSparesPeople = AttackSparesPeople;
  WorkEventHooks.notifyMcRepairSavedVehicle = NotifyMcRepairSavedVehicle;
  ScriptScheduler().hooks.isMcAlive = IsMcAlive;
  McHooks.raiseScriptEvent = RaiseCommanderEvent;
  TaskInterpreterHooks.vehicleConstructed = FindSkirmishForUnit;
  TaskInterpreterHooks.notifyCommander = NotifyMcSkirmishUnit;
  RegisterCommanderBuiltins();
  RegisterSkirmishBuiltins();
}

}  // namespace zk
