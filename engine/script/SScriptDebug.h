// The editor's debugging of a running mission script: where every code word came from, the
// breakpoints, the thread walk that stops before a breakpoint and the single step of the stopped
// thread. The game never attaches a debugger; without one the scheduler runs its threads as
// always and nothing here is touched.
#pragma once
#include "engine/script/SScriptThreads.h"

#include <cstdint>
#include <vector>

namespace zk {

inline constexpr int32_t kDebugCodeWords = 65536;

struct TScriptDebugger {
  // Per code word: the source index and line (0 = none) of the statement it was compiled in.
  std::vector<uint8_t> lineSource = std::vector<uint8_t>(kDebugCodeWords, 0);
  std::vector<int32_t> lineNumber = std::vector<int32_t>(kDebugCodeWords, 0);
  // Per code word: 0 none, 1 breakpoint, 2 one-shot breakpoint.
  std::vector<uint8_t> breakpoints = std::vector<uint8_t>(kDebugCodeWords, 0);
  // A step runs the whole source line (else one instruction).
  bool traceSource = true;

  uint8_t BreakAt(int32_t position) const {
    return position >= 0 && position < kDebugCodeWords ? breakpoints[static_cast<size_t>(position)] : 0;
  }
};

// Fills the line table from the statement marks of the code just compiled (code read from a
// compiled file has none: every word stays without a line) and clears the breakpoints.
void ResetDebugTables(TScriptDebugger& d, const TScriptCode& code);
void ClearBreakpoints(TScriptDebugger& d);
// The first code word at or after the line of that source gets the value; false when none does.
bool SetLineBreakpoint(TScriptDebugger& d, const TScriptCode& code, int32_t source, int32_t line, uint8_t value);

// Attaches the debugger to the scheduler (null detaches it). While attached, a thread about to run
// a word with a breakpoint stops before it and becomes the scheduler's break thread; the threads
// after it wait for the next tick, which resumes at the stopped thread.
void AttachScriptDebugger(TScriptScheduler& s, TScriptDebugger* d);
// The scheduler's walk while a debugger is attached (RunScriptThreads calls it).
void RunScriptThreadsWithBreakpoints(TScriptScheduler& s, size_t first);
// One step of the stopped thread (a source line or one instruction, as traceSource says); true
// while the thread is alive and does not wait afterwards.
bool TraceStep(TScriptScheduler& s);

}  // namespace zk
