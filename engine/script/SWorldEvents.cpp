#include "engine/script/SWorldEvents.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"

#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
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

// Explosions: UnitDestroyed and UnitKamikazed with the unit, SiberiteRocketExploded with the unit
// and the hex, SiberiteDepositDestroyed with the hex.
void RaiseExplosionEvent(int32_t event, int32_t argc, int32_t a, int32_t b, int32_t c) {
  const int32_t args[3] = {a, b, c};
  RaiseScriptEvent(ScriptScheduler(), event, args, argc < 0 ? 0 : argc > 3 ? 3 : argc);
}

void WireExplosionEvents(bool on) { Wire(ExplosionHooks.raiseScriptEvent, &RaiseExplosionEvent, on); }

// The order decoder, the unit loop and the ends of actions: orders given, finished buildings and
// research, captures, hacks.
void RaiseOrderEvent(int32_t event, const int32_t* args, int32_t count) {
  RaiseScriptEvent(ScriptScheduler(), event, args, count < 0 ? 0 : count > 4 ? 4 : count);
}

// The task interpreter: give-ups, built vehicles, finished tasks.
void RaiseTaskEvent(int32_t event, int32_t argc, const int32_t* args) {
  RaiseScriptEvent(ScriptScheduler(), event, args, argc < 0 ? 0 : argc > 5 ? 5 : argc);
}

// A player's Backspace, carried by an order: dialogue_skipped and the event DialogueSkipped.
void SkipDialogue() {
  ScriptScheduler().dialogueSkipped = true;
  RaiseScriptEvent1(kEventDialogueSkipped, 1);
}

void WireUnitLoopEvents(bool on) {
  Wire(OrderHooks.raiseScriptEvent, &RaiseOrderEvent, on);
  Wire(OrderHooks.dialogueSkipped, &SkipDialogue, on);
  Wire(OrderHooks.queryAnswered, &AnswerScriptQuestion, on);
  Wire(OrderHooks.selectionAnswered, &AnswerScriptSelection, on);
  Wire(OrderHooks.selectionClassChanged, &ChangeSelectionClass, on);
  Wire(OrderHooks.selectionCancelled, &CancelSelection, on);
  Wire(TaskInterpreterHooks.scriptEvent, &RaiseTaskEvent, on);
}

// The switches of the script's game variables that the wound model and the explosions read.
constexpr int32_t kInGameVideo = 52, kStopAction = 55, kGameSpeed = 65, kAutoEnemy = 74, kGodMode = 75;
bool Switch(int32_t number) { return ValueAsInteger(ReadGameVariable(number)) != 0; }
bool StopAction() { return Switch(kStopAction); }
bool AutoEnemy() { return Switch(kAutoEnemy); }
bool GodMode() { return Switch(kGodMode); }
// The explosions slow the game down and run in-game sequences through the same variables.
int32_t GameSpeed() { return ValueAsInteger(ReadGameVariable(kGameSpeed)); }
void SetGameSpeed(int32_t speed) { WriteGameVariable(kGameSpeed, TScriptValue::Integer(speed)); }
void SetInGameVideo(bool on) { WriteGameVariable(kInGameVideo, TScriptValue::Boolean(on)); }

void WireGameVariableSwitches(bool on) {
  Wire(DamageHooks.stopAction, &StopAction, on);
  Wire(DamageHooks.autoEnemy, &AutoEnemy, on);
  Wire(DamageHooks.godMode, &GodMode, on);
  Wire(ExplosionHooks.stopAction, &StopAction, on);
  Wire(UnitLoopHooks.stopAction, &StopAction, on);
  Wire(ExplosionHooks.gameSpeed, &GameSpeed, on);
  Wire(ExplosionHooks.setGameSpeed, &SetGameSpeed, on);
  Wire(ExplosionHooks.setInGameVideo, &SetInGameVideo, on);
}

// Every world hook table that raises script events or reads the script's switches is wired here,
// once on and once off.
void WireWorldEventTables(bool on) {
  WireSideContactEvents(on);
  WireUnitStateEvents(on);
  WireExplosionEvents(on);
  WireUnitLoopEvents(on);
  WireGameVariableSwitches(on);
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
