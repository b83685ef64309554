// Checks script code that comes from a file (the compiled script file, a saved game) before it may
// run: every instruction is whole and known, every jump and call lands on an instruction, every
// variable, game variable, built-in and string index exists, and the value stack is balanced on
// every path. The parameter and call stacks depend on run-time data (recursion, event arguments);
// the machine bounds them as it runs.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zk {

struct TScriptRuntime;

struct TCodeLimits {
  int32_t globals = 0;        // lengths of the three variable sets
  int32_t exports = 0;
  int32_t modules = 0;
  int32_t strings = 0;        // entries of the string table
  int32_t gameVariables = 76;
  int32_t builtins = 540;
};

struct TCodeVerification {
  bool ok = false;
  std::string error;                   // "Damaged script code: ..." when not ok
  std::vector<uint8_t> instructionStart;  // one flag per code word: an instruction begins there
};

// entries: the positions at which threads start (blocks, periodic procedures, event handlers).
TCodeVerification VerifyScriptCode(std::span<const int32_t> code, const TCodeLimits& limits,
                                   std::span<const int32_t> entries);

// The same for the script loaded into a run time: limits and entries are taken from its memory
// and string table.
TCodeVerification VerifyLoadedScript(const TScriptRuntime& rt, int32_t gameVariables = 76, int32_t builtins = 540);

}  // namespace zk
