// The built-in functions of the script language: their numbers, names and parameter signatures,
// the name look-up, and the dispatcher that the machine's CALL_ZK reaches. Each family of
// built-ins registers its handlers here; a call of a built-in whose handler is not registered
// ends the calling thread with a run-time error.
#pragma once
#include "engine/script/SScriptVM.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

inline constexpr int32_t kBuiltinCount = 540;

struct TBuiltinInfo {
  const char* name;       // empty for a number that names no built-in (514)
  const char* signature;  // one letter per parameter: i integer, b flag, s text, l list, - any value
};
// Index n - 1 describes built-in n.
extern const TBuiltinInfo BuiltinTable[kBuiltinCount];

// The name and signature of built-in n; nullptr outside the table or for a gap.
const char* BuiltinName(int32_t index);
const char* BuiltinSignature(int32_t index);
// Case-insensitive.
bool FindBuiltin(std::string_view name, int32_t& index);

// The arguments of one call, converted by the built-in's signature.
struct TBuiltinCall {
  TScriptRuntime& rt;
  TScriptThread& thread;
  TScriptValue& result;  // the thread's accumulator, emptied
  int32_t index;
  int32_t count = 0;
  struct TArgument {
    int32_t integer = 0;
    bool flag = false;
    std::string text;
    TScriptValue* cell = nullptr;  // 'l': the cell made a list in place; '-': the cell as it is
  };
  TArgument args[8];

  // Argument j, counted from 1.
  int32_t I(int32_t j) const { return args[j - 1].integer; }
  bool B(int32_t j) const { return args[j - 1].flag; }
  const std::string& S(int32_t j) const { return args[j - 1].text; }
  TScriptValue& L(int32_t j) const { return *args[j - 1].cell; }
  TScriptValue& V(int32_t j) const { return *args[j - 1].cell; }
};

using TBuiltinHandler = void (*)(TBuiltinCall& call);

// Installs (or with nullptr removes) the handler of built-in n.
void RegisterBuiltinHandler(int32_t index, TBuiltinHandler handler);
TBuiltinHandler BuiltinHandler(int32_t index);

// The thread of the built-in now running (waits, the sync flag and warnings use it).
TScriptThread* CurrentBuiltinThread();

// Runs built-in n for the thread: the arguments are the top cells of its parameter stack, the
// first deepest; they stay there (the machine removes them). An index outside 1 to 540 does
// nothing.
void CallBuiltin(TScriptRuntime& rt, int32_t index, TScriptValue& result, TScriptThread& thread);

// Points the run time's built-in hooks at this table and dispatcher.
void InstallBuiltinHooks(TScriptHooks& hooks);

}  // namespace zk
