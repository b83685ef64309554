#include "engine/script/SScriptThreads.h"

#include "engine/script/SScriptDebug.h"

#include <algorithm>
#include <string>

namespace zk {

TScriptScheduler& ScriptScheduler() {
  static TScriptScheduler scheduler;
  return scheduler;
}

TScriptThread& NewScriptThread(TScriptScheduler& s) {
  if (s.spareThreads.empty()) {
    s.threads.push_back(std::make_unique<TScriptThread>());
  } else {
    s.threads.push_back(std::move(s.spareThreads.back()));
    s.spareThreads.pop_back();
  }
  return *s.threads.back();
}

void RemoveEndedThreads(TScriptScheduler& s) {
  // One pass: the live threads close up in order, the ended ones are emptied and kept.
  size_t kept = 0;
  for (size_t i = 0; i < s.threads.size(); ++i) {
    std::unique_ptr<TScriptThread>& t = s.threads[i];
    if (t->alive) {
      if (kept != i) s.threads[kept] = std::move(t);
      ++kept;
      continue;
    }
    if (s.exclusive == t.get()) s.exclusive = nullptr;
    if (s.breakThread == t.get()) s.breakThread = nullptr;
    ResetThread(*t);
    t->waitCounter = 0;  // the wait handle is left: every wait that reads it sets it first
    s.spareThreads.push_back(std::move(t));
  }
  s.threads.resize(kept);
}

void FreeAllThreads(TScriptScheduler& s) {
  s.threads.clear();
  s.spareThreads.clear();
  s.exclusive = nullptr;
  s.breakThread = nullptr;
}

void ResetScheduler(TScriptScheduler& s) {
  FreeAllThreads(s);
  s.tickInstructions = 0;
  s.tickOffset = 0;
  s.firstTickDone = false;
  s.dialogueSkipped = false;
}

void RunScriptThreads(TScriptScheduler& s, size_t first) {
  if (s.debugger) return RunScriptThreadsWithBreakpoints(s, first);
  TScriptRuntime& rt = s.Runtime();
  // The list may grow during the walk (events raised by built-ins); indexes stay valid.
  for (size_t i = first; i < s.threads.size(); ++i) {
    TScriptThread* thread = s.threads[i].get();
    if (!thread->alive || (s.exclusive && s.exclusive != thread)) continue;
    // The budget of the tick is spent: the threads that did not get their turn run on the next.
    const int64_t allowed = s.instructionLimit - s.tickInstructions;
    if (allowed <= 0) break;
    const int64_t steps = RunScriptThreadSteps(rt, *thread, allowed);
    s.tickInstructions += steps;
    if (!thread->alive || thread->waitKind != 0 || steps < allowed) continue;
    const std::string limit = std::to_string(s.instructionLimit);
    ScriptThreadError(rt, *thread, thread->position,
                      allowed == s.instructionLimit
                          ? "thread stopped after " + limit + " instructions in one tick without waiting"
                          : "thread stopped without waiting when the script had run " + limit +
                                " instructions in one tick");
  }
}

void UpdateScriptWaits(TScriptScheduler& s) { UpdateScriptWaits(s, s.threads.size()); }

void UpdateScriptWaits(TScriptScheduler& s, size_t count) {
  for (size_t i = 0; i < count && i < s.threads.size(); ++i) {
    TScriptThread& t = *s.threads[i];
    if (s.exclusive && s.exclusive != &t) continue;
    if (t.waitKind == 0) continue;
    bool over = false;
    switch (t.waitKind) {
      case 3:
      case 5:
        if (s.dialogueSkipped) {
          over = true;
          break;
        }
        [[fallthrough]];
      case 1:
      case 2:  // the speech sound's remaining ticks, counted like a plain wait
        over = --t.waitCounter < 1;
        break;
      case 4:
        over = !(s.hooks.isMcAlive && s.hooks.isMcAlive(static_cast<int32_t>(t.waitHandle)));
        break;
      case 6:  // a question: its answer order ends the wait; a question lost (a loaded game) ends it empty
        over = !(s.hooks.questionOpen && s.hooks.questionOpen(t.waitHandle));
        break;
      default:
        break;
    }
    if (!over) continue;
    if (t.waitKind == 3) {
      t.waitKind = 2;
      t.waitCounter = s.hooks.speechTicks ? s.hooks.speechTicks(t.waitHandle) : 0;
      // A sound of one tick or less has ended by the next update.
      if (t.waitCounter < 1) t.waitCounter = 1;
    } else if (s.speechDelay < 1) {
      t.waitKind = 0;
    } else if (t.waitKind == 2) {
      t.waitKind = 1;
      t.waitCounter = s.speechDelay;
    } else {
      t.waitKind = 0;
    }
  }
}

void RunPeriodicProcedures(TScriptScheduler& s) {
  if (s.exclusive) return;
  TScriptRuntime& rt = s.Runtime();
  const int64_t now = s.ScriptTime();
  for (TProcedureNode& node : rt.memory.periodicProcedures) {
    if (!node.enabled) continue;
    // A period of 1 or below it: due at every tick after the start offset (and no division).
    if (node.startOffset < now && (node.period <= 1 || (now - node.startOffset) % node.period == 0)) {
      StartThreadAt(NewScriptThread(s), node);
    }
  }
}

void ScriptTick(TScriptScheduler& s) {
  if (!s.running) return;
  TScriptRuntime& rt = s.Runtime();
  s.tickInstructions = 0;
  if (!s.firstTickDone) {
    s.firstTickDone = true;
    if (s.hooks.onFirstTick) s.hooks.onFirstTick();
    if (rt.memory.startingBlock) StartThreadAt(NewScriptThread(s), *rt.memory.startingBlock);
  }
  const bool breakRunnable = s.breakThread && s.breakThread->waitKind == 0;
  size_t first = 0;
  if (!breakRunnable) {
    // The threads the periodic procedures start now wait for nothing: only those before them may.
    const size_t older = s.threads.size();
    if (s.gameTick != 0) RunPeriodicProcedures(s);
    UpdateScriptWaits(s, older);
  } else {
    for (size_t i = 0; i < s.threads.size(); ++i)
      if (s.threads[i].get() == s.breakThread) first = i;
  }
  RunScriptThreads(s, first);
  if (s.exclusive && !s.exclusive->alive) s.exclusive = nullptr;
  if (s.hooks.updateMessages) s.hooks.updateMessages();
  if (!s.breakThread || s.breakThread->waitKind != 0) RemoveEndedThreads(s);
}

void RaiseScriptEvent(TScriptScheduler& s, int32_t event, const int32_t* args, int32_t count) {
  if (!s.running) return;
  TScriptRuntime& rt = s.Runtime();
  auto* slot = rt.memory.HandlerSlot(event);
  if (!slot || !*slot || !(*slot)->enabled) return;
  TScriptThread& thread = NewScriptThread(s);
  StartThreadAt(thread, **slot);
  for (int32_t i = 0; i < count; ++i) PushThreadArgument(thread, TScriptValue::Integer(args[i]));
  TScriptThread* const outer = rt.currentThread;
  RunScriptThreads(s, s.threads.size() - 1);
  rt.currentThread = outer;
}

void RaiseScriptEvent0(int32_t event) { RaiseScriptEvent(ScriptScheduler(), event, nullptr, 0); }
void RaiseScriptEvent1(int32_t event, int32_t a1) { RaiseScriptEvent(ScriptScheduler(), event, &a1, 1); }
void RaiseScriptEvent2(int32_t event, int32_t a1, int32_t a2) {
  const int32_t a[] = {a1, a2};
  RaiseScriptEvent(ScriptScheduler(), event, a, 2);
}
void RaiseScriptEvent3(int32_t event, int32_t a1, int32_t a2, int32_t a3) {
  const int32_t a[] = {a1, a2, a3};
  RaiseScriptEvent(ScriptScheduler(), event, a, 3);
}
void RaiseScriptEvent4(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const int32_t a[] = {a1, a2, a3, a4};
  RaiseScriptEvent(ScriptScheduler(), event, a, 4);
}
void RaiseScriptEvent5(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  const int32_t a[] = {a1, a2, a3, a4, a5};
  RaiseScriptEvent(ScriptScheduler(), event, a, 5);
}
void RaiseScriptEvent8(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
  const int32_t a[] = {a1, a2, a3, a4, a5, a6, a7, a8};
  RaiseScriptEvent(ScriptScheduler(), event, a, 8);
}
void RaiseScriptEvent10(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8, int32_t a9, int32_t a10) {
  const int32_t a[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
  RaiseScriptEvent(ScriptScheduler(), event, a, 10);
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots SchedulerHookSlots() {
  const auto& h = ScriptScheduler().hooks;
  return {
      {"speechTicks", HookSet(h.speechTicks)},
      {"questionOpen", HookSet(h.questionOpen)},
      {"isMcAlive", HookSet(h.isMcAlive)},
      {"onFirstTick", HookSet(h.onFirstTick)},
      {"updateMessages", HookSet(h.updateMessages)},
  };
}

}  // namespace zk
