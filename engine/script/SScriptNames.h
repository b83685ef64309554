// The names a mission script gets from the game: the 62 script events, the 76 game variables and
// the 403 named integer constants. The lexer resolves these names; their behaviour lives with the
// script threads and the game-variable rules.
#pragma once
#include <cstdint>
#include <string_view>

namespace zk {

inline constexpr int32_t kScriptGameVariableCount = 76;
inline constexpr int32_t kScriptConstantCount = 403;

struct TScriptEventInfo {
  const char* name;
  int32_t parameterCount;  // integer arguments the raiser passes (the handler's parameters)
};
// Index e - 1 describes event e (1 to 62).
extern const TScriptEventInfo ScriptEventNames[62];

struct TScriptGameVariableInfo {
  const char* name;
  bool readOnly;
  char kind;  // 'I' integer, 'B' flag, 'S' text, 'L' list, 'V' any value
};
// Index n - 1 describes game variable n (1 to 76).
extern const TScriptGameVariableInfo ScriptGameVariables[kScriptGameVariableCount];

struct TScriptConstantInfo {
  const char* name;
  int32_t value;
};
// In table order; several names may share a value.
extern const TScriptConstantInfo ScriptConstants[kScriptConstantCount];

// Case-insensitive look-ups; a repeated name keeps its first entry.
bool FindScriptEvent(std::string_view name, int32_t& number);
bool FindGameVariable(std::string_view name, int32_t& number);
bool FindScriptConstant(std::string_view name, int32_t& value);
// False for numbers outside 1 to 76.
bool IsGameVariableReadOnly(int32_t number);
// The event's name, or nullptr outside 1 to 62.
const char* ScriptEventName(int32_t number);
int32_t ScriptEventParameterCount(int32_t number);

}  // namespace zk
