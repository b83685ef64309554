// The VESK script machine: script threads and the step that runs one instruction of a thread.
//
// The machine is an accumulator machine. Each thread has a value stack (pending left operands,
// loop lists and limits), a parameter stack (arguments, parameters and locals) and a call stack of
// words; each holds up to 2048 entries. A thread that would pass a stack's bounds, jump outside the
// code or use a variable that does not exist gets a run-time error: the thread ends and the error
// text stays in its record. Nothing of that kind reaches past the thread.
//
// The built-in functions and the game variables are reached through the hook table of the run
// time; until a later subsystem fills it in, each use is a run-time error of the thread.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/script/SScriptCode.h"
#include "engine/script/SScriptMemory.h"
#include "engine/script/SScriptValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zk {

inline constexpr int32_t kThreadStackSize = 2048;
// The room a stack is first given; it doubles from there as the stack grows.
inline constexpr int32_t kThreadStackFirstRoom = 16;

// One stack of a thread, holding up to kThreadStackSize entries. Its room is made as it grows,
// doubling each time: most threads use a few entries of each stack, and thousands of threads
// with whole stacks would spread those few over far more memory than the caches hold. The room
// is no bound of the stack: the machine holds a stack to kThreadStackSize itself, and makes room
// (Reserve) before it writes above the room there is.
template <typename T>
class TThreadStack {
 public:
  T& operator[](size_t i) noexcept { return cells_[i]; }
  const T& operator[](size_t i) const noexcept { return cells_[i]; }
  T* data() noexcept { return cells_.get(); }
  const T* data() const noexcept { return cells_.get(); }
  // The entries there is room for now: 0 until the first Reserve, never more than kThreadStackSize.
  int32_t Room() const noexcept { return room_; }
  // Makes room for `count` entries (count at most kThreadStackSize); the entries kept move along.
  void Reserve(int32_t count) {
    if (count > room_) Grow(count);
  }

 private:
  void Grow(int32_t count) {
    int32_t room = room_ < kThreadStackFirstRoom ? kThreadStackFirstRoom : room_;
    while (room < count && room < kThreadStackSize) room *= 2;
    if (room > kThreadStackSize) room = kThreadStackSize;
    auto cells = std::make_unique<T[]>(static_cast<size_t>(room));
    for (int32_t i = 0; i < room_; ++i) cells[static_cast<size_t>(i)] = std::move(cells_[static_cast<size_t>(i)]);
    cells_ = std::move(cells);
    room_ = room;
  }

  std::unique_ptr<T[]> cells_;
  int32_t room_ = 0;
};

// A record begins a cache line: what a thread's start, its steps and its end read and write (up to
// the error text's pointer and length) shares that line, so that a short thread touches one line
// of its record.
struct alignas(64) TScriptThread {
  bool alive = false;
  uint8_t waitKind = 0;       // 0 runnable, 1 to 5 the waits of the scheduler
  bool sync = true;
  int32_t position = 0;
  TScriptValue accumulator;
  int32_t valueDepth = 0;
  int32_t paramDepth = 0;
  int32_t callDepth = 0;
  int32_t waitCounter = 0;
  TProcedureNode* procedure = nullptr;
  // The run-time error that ended the thread ("Runtime error at ...!"), empty otherwise.
  std::string error;
  uint32_t waitHandle = 0;  // set by every wait that has a handle, read only while it waits
  TThreadStack<int32_t> callStack;
  TThreadStack<TScriptValue> valueStack;
  TThreadStack<TScriptValue> paramStack;
};

// Empties the stacks and the accumulator; not alive, runnable, no procedure, sync on.
void ResetThread(TScriptThread& thread);
void StartThreadAt(TScriptThread& thread, TProcedureNode& node);
// Pushes a copy of a value onto the parameter stack (event arguments); false when it is full.
bool PushThreadArgument(TScriptThread& thread, const TScriptValue& value);

struct TScriptRuntime;

// Filled in by the subsystems that own built-ins and game variables. Every hook receives the run
// time and the thread it works for.
struct TScriptHooks {
  // Runs built-in `index` with `result` (emptied) as its result cell. Its arguments are the top
  // cells of the thread's parameter stack, the first deepest; the machine removes them afterwards.
  void (*callBuiltin)(TScriptRuntime& rt, int32_t index, TScriptValue& result, TScriptThread& thread);
  // The parameter letters of built-in `index`; nullptr when there is no such built-in.
  const char* (*builtinSignature)(int32_t index);
  // The name of built-in `index` (for error texts); nullptr when unknown.
  const char* (*builtinName)(int32_t index);
  // Game variable `index`: read into `value`, write from `value`.
  void (*readGameVariable)(TScriptRuntime& rt, int32_t index, TScriptValue& value, TScriptThread& thread);
  void (*writeGameVariable)(TScriptRuntime& rt, int32_t index, const TScriptValue& value, TScriptThread& thread);
  // Every warning and run-time error text, once composed. The game drops them.
  void (*warning)(TScriptRuntime& rt, const TScriptThread& thread, const std::string& text);
};
// The defaults: built-ins and game variables give a run-time error of the thread; warnings are dropped.
TScriptHooks DefaultScriptHooks();

// The machine's pre-decoded form of a code, made again whenever the code changes.
struct TDecodedScriptCode;

struct TScriptRuntime {
  TScriptCode code;
  TScriptMemory memory;
  TScriptHooks hooks = DefaultScriptHooks();
  TScriptThread* currentThread = nullptr;  // the thread whose instruction runs
  std::shared_ptr<const TDecodedScriptCode> decodedCode;
};

// The run time of the game's one loaded script.
TScriptRuntime& ScriptRuntime();

// Executes one instruction of the thread. Errors of the instruction set itself (LD_FROM_ZKVAR and
// errors of built-ins, wrapped as "VESK function ...") are thrown as EScriptError.
void RunScriptThread(TScriptRuntime& rt, TScriptThread& thread);
inline void RunScriptThread(TScriptThread& thread) { RunScriptThread(ScriptRuntime(), thread); }

// Executes instructions of the thread, each exactly as RunScriptThread would, until it ends or
// waits or `budget` instructions have run; returns the number of instructions run.
int64_t RunScriptThreadSteps(TScriptRuntime& rt, TScriptThread& thread, int64_t budget);

// "Runtime error at " + position + ": " + text + "!", handed to the warning hook; the thread goes on.
void ReportScriptWarning(TScriptRuntime& rt, TScriptThread& thread, std::string_view text);
inline void ReportScriptWarning(TScriptThread& thread, std::string_view text) {
  ReportScriptWarning(ScriptRuntime(), thread, text);
}
// A run-time error that ends the thread: the same text, kept in thread.error; alive := 0.
void ScriptThreadError(TScriptRuntime& rt, TScriptThread& thread, int32_t position, std::string_view text);
std::string ScriptRuntimeMessage(int32_t position, std::string_view text);
// A list read past its end gives 0. The editor asks about it first (the question is null in the
// game): "Yes" to "ignore further errors?" sets IgnoreListReadErrors. The run is the same either way.
extern bool (*ListReadPastEndQuestion)(const std::string& text);
extern bool IgnoreListReadErrors;
void AskAboutListReadPastEnd(int32_t position, int32_t index, const TScriptValue& list);
// Where a code position lies in the sources, for people: " (main line 12)", or "" when the code
// keeps no statement marks (code read from a compiled file).
std::string ScriptSourcePlace(const TScriptRuntime& rt, int32_t position);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots ScriptMachineHookSlots();
}  // namespace zk
