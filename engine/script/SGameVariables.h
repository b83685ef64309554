// The game variables a mission script reads and writes, with their read and write rules, and the
// tag store behind SetTag and GetTag.
#pragma once
#include "engine/script/SScriptVM.h"

#include <array>
#include <cstdint>
#include <map>

namespace zk {

struct TScriptGameVars {
  // Cell n holds the stored value of game variable n (1 to 76) where the game keeps no other state.
  std::array<TScriptValue, 77> values;
  std::map<int32_t, int32_t> tags;  // ascending keys
  // The stored values of hc_skills are experience points rather than skill levels.
  bool hcSkillsAreExperience = false;
};
TScriptGameVars& ScriptGameVars();

// The values after script start (flags and lists that start set).
void ResetGameVariables(TScriptGameVars& g = ScriptGameVars());
// Read-only variables are never written; a number outside 1 to 76 reads empty and writes nothing.
TScriptValue ReadGameVariable(int32_t number, TScriptGameVars& g = ScriptGameVars());
void WriteGameVariable(int32_t number, const TScriptValue& value, TScriptGameVars& g = ScriptGameVars());

void SetTagValue(int32_t key, int32_t value, TScriptGameVars& g = ScriptGameVars());
int32_t GetTagValue(int32_t key, const TScriptGameVars& g = ScriptGameVars());
void ClearTags(TScriptGameVars& g = ScriptGameVars());

// Registers SetTag and GetTag and points the machine's game-variable hooks at these rules.
void InstallGameVariableHooks(TScriptHooks& hooks);

}  // namespace zk
