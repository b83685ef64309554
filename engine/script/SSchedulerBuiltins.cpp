/*
 * Lets script threads steer their own scheduling: each handler just sets fields of the scheduler
 * or calling thread and returns at once.
 */
#include "engine/script/SSchedulerBuiltins.h"

#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptThreads.h"

namespace zk {
namespace {

constexpr int32_t kExclusiveOn = 4, kExclusiveOff = 5, kWait = 67, kDWait = 68;

void ExclusiveOn(TBuiltinCall& call) { ScriptScheduler().exclusive = &call.thread; }
// Clears the holder whichever thread calls.
void ExclusiveOff(TBuiltinCall&) { ScriptScheduler().exclusive = nullptr; }

void Wait(TBuiltinCall& call) {
  call.thread.waitKind = 1;
  call.thread.waitCounter = call.I(1);
  SetValueInteger(call.result, 1);
}

void DWait(TBuiltinCall& call) {
  // During skipped dialogue no wait is set, and -1 lets the script tell this from a started wait,
  // which gives 1.
  if (ScriptScheduler().dialogueSkipped) {
    SetValueInteger(call.result, -1);
    return;
  }
  call.thread.waitKind = 5;
  call.thread.waitCounter = call.I(1);
  SetValueInteger(call.result, 1);
}

}  // namespace

void RegisterSchedulerBuiltins() {
  RegisterBuiltinHandler(kExclusiveOn, ExclusiveOn);
  RegisterBuiltinHandler(kExclusiveOff, ExclusiveOff);
  RegisterBuiltinHandler(kWait, Wait);
  RegisterBuiltinHandler(kDWait, DWait);
}

}  // namespace zk
