#include "engine/script/SWorldEvents.h"

#include "engine/script/SScriptThreads.h"
#include "engine/world/UDamage.h"
#include "engine/world/USideContacts.h"
#include "engine/world/UWorkEvents.h"

namespace zk {
namespace {

bool installed = false;

// Sets `hook` to `ours` when installing; when removing, empties it only while it is still ours.
template <typename F>
void Wire(F& hook, F ours, bool on) {
  if (on) hook = ours;
  else if (hook == ours) hook = nullptr;
}

// Side contacts: event 30 with the two sides at their first contact after a long pause.
void WireSideContactEvents(bool on) { Wire(SideContactHooks.raiseScriptEvent2, &RaiseScriptEvent2, on); }

// The health tick: UnitGoesToRed, UnitGoesToSleep, SpontaneousTeleported and UnitGoesFromRed with
// the unit; the work steps: UnitGoesFromRed after a repair.
void WireUnitStateEvents(bool on) {
  Wire(DamageHooks.raiseScriptEvent, &RaiseScriptEvent1, on);
  Wire(WorkEventHooks.raiseScriptEvent1, &RaiseScriptEvent1, on);
}

// Every world hook table that raises script events is wired here, once on and once off.
void WireWorldEventTables(bool on) {
  WireSideContactEvents(on);
  WireUnitStateEvents(on);
}

}  // namespace

void InstallWorldEventHooks() {
  WireWorldEventTables(true);
  installed = true;
}

void RemoveWorldEventHooks() {
  WireWorldEventTables(false);
  installed = false;
}

bool WorldEventHooksInstalled() { return installed; }

}  // namespace zk
