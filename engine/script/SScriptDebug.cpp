/*
 * Ties each code word to the source and line it was compiled from, and uses that table to stop
 * threads before a breakpoint and to step a stopped one. Breakpoints are asked for by line but
 * stored by code position, so ResetDebugTables has to fill the table before a line can be found.
 * The walk leaves the thread it stopped in the scheduler's breakThread, and both the next walk and
 * TraceStep go on from there.
 */
#include "engine/script/SScriptDebug.h"

#include <algorithm>
#include <string>

namespace zk {

void ClearBreakpoints(TScriptDebugger& d) { std::fill(d.breakpoints.begin(), d.breakpoints.end(), uint8_t{0}); }

void ResetDebugTables(TScriptDebugger& d, const TScriptCode& code) {
  std::fill(d.lineSource.begin(), d.lineSource.end(), uint8_t{0});
  std::fill(d.lineNumber.begin(), d.lineNumber.end(), 0);
  ClearBreakpoints(d);
  const auto& marks = code.StatementMarks();
  const int32_t count = std::min(code.Count(), kDebugCodeWords);
  for (size_t i = 0; i < marks.size(); ++i) {
    const TStatementMark& m = marks[i];
    if (m.source < 0 || m.line <= 0) continue;
    const int32_t end = i + 1 < marks.size() ? std::min(marks[i + 1].position, count) : count;
    for (int32_t p = std::max(m.position, 0); p < end; ++p) {
      d.lineSource[static_cast<size_t>(p)] = static_cast<uint8_t>(m.source);
      d.lineNumber[static_cast<size_t>(p)] = m.line;
    }
  }
}

bool SetLineBreakpoint(TScriptDebugger& d, const TScriptCode& code, int32_t source, int32_t line, uint8_t value) {
  const int32_t count = std::min(code.Count(), kDebugCodeWords);
  for (int32_t p = 0; p < count; ++p) {
    const auto i = static_cast<size_t>(p);
    // The scan follows code positions, so a line without code of its own takes the first word of a
    // later line. A value of 0 removes a breakpoint the same way.
    if (d.lineNumber[i] != 0 && d.lineSource[i] == static_cast<uint8_t>(source) && d.lineNumber[i] >= line) {
      d.breakpoints[i] = value;
      return true;
    }
  }
  return false;
}

void AttachScriptDebugger(TScriptScheduler& s, TScriptDebugger* d) {
  s.debugger = d;
  if (!d) s.breakThread = nullptr;
}

namespace {

bool MayRun(const TScriptScheduler& s, const TScriptThread& t) { return t.alive && (!s.exclusive || s.exclusive == &t); }

// One instruction; false once the tick's instruction budget is spent (the thread then ends as the
// plain walk would end it).
bool StepCounted(TScriptScheduler& s, TScriptRuntime& rt, TScriptThread& t) {
  if (s.tickInstructions >= s.instructionLimit) {
    ScriptThreadError(rt, t, t.position,
                      "thread stopped without waiting when the script had run " + std::to_string(s.instructionLimit) +
                          " instructions in one tick");
    return false;
  }
  ++s.tickInstructions;
  RunScriptThread(rt, t);
  return true;
}

void ClearOneShot(TScriptDebugger& d, const TScriptThread& t) {
  if (d.BreakAt(t.position) == 2) d.breakpoints[static_cast<size_t>(t.position)] = 0;
}

}  // namespace

void RunScriptThreadsWithBreakpoints(TScriptScheduler& s, size_t first) {
  TScriptDebugger& d = *s.debugger;
  TScriptRuntime& rt = s.Runtime();
  // The list may grow during the walk (events raised by built-ins); indexes stay valid.
  for (size_t i = first; i < s.threads.size(); ++i) {
    TScriptThread* t = s.threads[i].get();
    if (!MayRun(s, *t)) continue;
    // The thread that stopped last passes its own breakpoint, else it could not leave it;
    // breakThread is cleared before the instruction so that the next breakpoint counts again.
    if (t->waitKind == 0 && (s.breakThread == t || d.BreakAt(t->position) == 0)) {
      do {
        s.breakThread = nullptr;
        if (!StepCounted(s, rt, *t)) break;
      } while (t->alive && t->waitKind == 0 && d.BreakAt(t->position) == 0);
      ClearOneShot(d, *t);
    }
    if (MayRun(s, *t) && t->waitKind == 0) {
      s.breakThread = t;
      return;
    }
  }
}

bool TraceStep(TScriptScheduler& s) {
  TScriptThread* t = s.breakThread;
  if (!s.debugger || !t || !t->alive || t->waitKind != 0) return false;
  TScriptDebugger& d = *s.debugger;
  TScriptRuntime& rt = s.Runtime();
  auto place = [&d](int32_t p) {
    return p >= 0 && p < kDebugCodeWords ? std::pair{d.lineSource[static_cast<size_t>(p)], d.lineNumber[static_cast<size_t>(p)]}
                                         : std::pair{uint8_t{0}, 0};
  };
  const auto from = place(t->position);
  s.tickInstructions = 0;
  for (;;) {
    if (!StepCounted(s, rt, *t)) break;
    if (!d.traceSource || !t->alive || t->waitKind != 0) break;
    // A source step ends when the source or line changes, so a loop written on one line runs on
    // until it leaves that line, waits, ends or meets a breakpoint.
    if (place(t->position) != from || d.BreakAt(t->position) != 0) break;
  }
  ClearOneShot(d, *t);
  return t->alive && t->waitKind == 0;
}

}  // namespace zk
