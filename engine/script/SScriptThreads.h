// The scheduler of a running mission script: the thread list, the exclusive and break threads, the
// script time, the waits, the periodic procedures and the script events.
//
// Every decision here depends only on what every machine of a game knows: the game tick, the
// script's own state and what the hooks answer from the simulated world. A speech wait lasts the
// speech's length taken from the sound database (never from a local sound file or device),
// and a thread that never waits is stopped after a counted number of instructions in one tick.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/script/SScriptVM.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zk {

// Instructions the threads of a script may run together in one tick (the scheduler's tick and the
// events raised until the next one): the thread that runs without waiting when they are used up
// is stopped, and the threads after it run on the next tick. About a second of work.
inline constexpr int64_t kThreadInstructionLimit = 200'000'000;

struct TSchedulerHooks {
  // The length in ticks of the speech sound with the handle (from its file); 0 when unknown.
  int32_t (*speechTicks)(uint32_t handle) = nullptr;
  // Whether the question with the number still waits for its answer.
  bool (*questionOpen)(uint32_t question) = nullptr;
  // Whether group AI commander `id` exists.
  bool (*isMcAlive)(int32_t id) = nullptr;
  // Called on the first tick of a script (the named units are rebuilt there).
  void (*onFirstTick)() = nullptr;
  // Called every tick after the threads ran (the timed script message slots).
  void (*updateMessages)() = nullptr;
};

struct TScriptDebugger;

struct TScriptScheduler {
  TScriptRuntime* rt = nullptr;      // the script the scheduler runs (ScriptRuntime() when unset)
  std::vector<std::unique_ptr<TScriptThread>> threads;  // in creation order
  TScriptThread* exclusive = nullptr;
  TScriptThread* breakThread = nullptr;
  int32_t gameTick = 0;              // set by the game tick before ScriptTick
  int32_t tickOffset = 0;            // script time = game tick + tick offset
  bool firstTickDone = false;
  bool running = false;              // a compiled script is loaded and may run
  bool dialogueSkipped = false;
  int32_t speechDelay = 0;           // ticks a thread waits after a speech
  int64_t instructionLimit = kThreadInstructionLimit;
  int64_t tickInstructions = 0;      // instructions run since the tick began
  // Records of ended threads, kept with the room their stacks have grown to for the next threads:
  // making one anew for every start of a periodic procedure costs more than most procedures' own
  // work.
  std::vector<std::unique_ptr<TScriptThread>> spareThreads;
  TSchedulerHooks hooks;
  // The editor's debugger (SScriptDebug.h); never set in the game.
  TScriptDebugger* debugger = nullptr;

  TScriptRuntime& Runtime() { return rt ? *rt : ScriptRuntime(); }
  int32_t ScriptTime() const { return static_cast<int32_t>(static_cast<uint32_t>(gameTick) + static_cast<uint32_t>(tickOffset)); }
};
TScriptScheduler& ScriptScheduler();

void ScriptTick(TScriptScheduler& s = ScriptScheduler());
// Runs the thread at index `first` and every later thread of the list.
void RunScriptThreads(TScriptScheduler& s, size_t first);
void UpdateScriptWaits(TScriptScheduler& s = ScriptScheduler());
// The same for the first `count` threads of the list only.
void UpdateScriptWaits(TScriptScheduler& s, size_t count);
void RunPeriodicProcedures(TScriptScheduler& s = ScriptScheduler());
TScriptThread& NewScriptThread(TScriptScheduler& s = ScriptScheduler());
void RemoveEndedThreads(TScriptScheduler& s = ScriptScheduler());
void FreeAllThreads(TScriptScheduler& s = ScriptScheduler());
// Clears the threads, the exclusive and break threads, the offset and the first-tick flag.
void ResetScheduler(TScriptScheduler& s = ScriptScheduler());

// Raises event 1 to 62 with the integer arguments (at most 10).
void RaiseScriptEvent(TScriptScheduler& s, int32_t event, const int32_t* args, int32_t count);
void RaiseScriptEvent0(int32_t event);
void RaiseScriptEvent1(int32_t event, int32_t a1);
void RaiseScriptEvent2(int32_t event, int32_t a1, int32_t a2);
void RaiseScriptEvent3(int32_t event, int32_t a1, int32_t a2, int32_t a3);
void RaiseScriptEvent4(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void RaiseScriptEvent5(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
void RaiseScriptEvent8(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8);
void RaiseScriptEvent10(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8, int32_t a9, int32_t a10);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots SchedulerHookSlots();
}  // namespace zk
