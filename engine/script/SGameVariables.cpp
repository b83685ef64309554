/*
 * Holds the script-visible game variables and tags and applies their reading and writing rules. An
 * access first meets the few variables computed here, or the read-only check when writing, then
 * gets offered to the world variables, and only then reaches the stored cell. Writes are converted
 * to the variable's declared kind, so later readers can rely on it. The hooks installed at the end
 * connect the script machine to these functions.
 */
#include "engine/script/SGameVariables.h"

#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldVariables.h"

namespace zk {
namespace {

enum : int32_t {
  kTick = 1, kHcAttr = 29, kHcBasicSkills = 30, kHcSkills = 31, kBcTread = 46,
  kDisplayStrings = 47, kDebugStrings = 48, kDisablePrediction = 50, kHideInterface = 53,
  kDialogueSkipped = 59, kGainedMedals = 61, kMissingMedals = 62, kGameSpeed = 65, kDifficulty = 67, kMusicNat = 71, kMusicClass = 72
};

// The first `limit` elements of a list (a single value counts as a list of one).
TScriptValue TakeElements(const TScriptValue& value, int32_t limit) {
  // An empty value becomes an empty list, so the result is a list in every case.
  std::vector<TScriptValue> items;
  if (value.Kind() == TValueKind::List) {
    for (int32_t i = 0; i < value.ListCount() && i < limit; ++i) items.push_back(value.ListElement(i));
  } else if (!value.IsEmpty()) {
    items.push_back(value);
  }
  return TScriptValue::List(std::move(items));
}

// Element i of a list value, 0 when the list is shorter or the value is no list.
int32_t ElementAsInteger(const TScriptValue& list, int32_t i) {
  if (list.Kind() != TValueKind::List || i >= list.ListCount()) return 0;
  return ValueAsInteger(list.ListElement(i));
}

// hc_skills reads the basic skill plus the stored skill value of each of the four skills.
TScriptValue SkillSums(const TScriptGameVars& g) {
  // Together with StoreSkills this gives scripts a total. With a basic skill of 3, writing 5
  // stores 2 and reads back as 5; writing 1 stores 0 and reads back as 3. A later change of the
  // basic skill shifts the total too.
  std::vector<TScriptValue> items;
  for (int32_t i = 0; i < 4; ++i)
    items.push_back(TScriptValue::Integer(ElementAsInteger(g.values[kHcBasicSkills], i) +
                                          ElementAsInteger(g.values[kHcSkills], i)));
  return TScriptValue::List(std::move(items));
}

// Writing hc_skills stores, for up to four given skills, what lies above the basic skill (at
// least 0); the stored values then count as skill levels, not as experience.
void StoreSkills(TScriptGameVars& g, const TScriptValue& value) {
  const TScriptValue given = TakeElements(value, 4);
  std::vector<TScriptValue> stored;
  for (int32_t i = 0; i < 4; ++i) {
    // A skill missing from a shorter list keeps its stored value: writing two elements changes
    // only the first two skills.
    int32_t v = ElementAsInteger(g.values[kHcSkills], i);
    if (i < given.ListCount()) {
      const int32_t above = ValueAsInteger(given.ListElement(i)) - ElementAsInteger(g.values[kHcBasicSkills], i);
      v = above < 0 ? 0 : above;
    }
    stored.push_back(TScriptValue::Integer(v));
  }
  g.values[kHcSkills] = TScriptValue::List(std::move(stored));
  g.hcSkillsAreExperience = false;
}

void SetTagBuiltin(TBuiltinCall& call) { SetTagValue(call.I(1), call.I(2)); }
void GetTagBuiltin(TBuiltinCall& call) { SetValueInteger(call.result, GetTagValue(call.I(1))); }

}  // namespace

// One set for the whole program, created on first use; it starts without the defaults that
// ResetGameVariables gives.
TScriptGameVars& ScriptGameVars() {
  static TScriptGameVars vars;
  return vars;
}

void ResetGameVariables(TScriptGameVars& g) {
  for (auto& v : g.values) v.Finalize();
  // Variable numbers start at 1 and the description table at 0, hence n - 1. Kinds other than I,
  // B, L and S stay empty after the Finalize pass.
  for (int32_t n = 1; n <= kScriptGameVariableCount; ++n) {
    const char kind = ScriptGameVariables[n - 1].kind;
    if (kind == 'I' || kind == 'B') g.values[static_cast<size_t>(n)] = TScriptValue::Integer(0);
    if (kind == 'L') g.values[static_cast<size_t>(n)] = TScriptValue::EmptyList();
    if (kind == 'S') g.values[static_cast<size_t>(n)] = TScriptValue::String("");
  }
  // These special defaults must follow the loop, which would otherwise overwrite them with the
  // plain default of their kind.
  g.values[kBcTread] = TScriptValue::Integer(1);
  g.values[kGainedMedals] = TScriptValue::EmptyList();
  g.values[kMissingMedals] = TScriptValue::EmptyList();
  g.values[kDisplayStrings] = TScriptValue::EmptyList();
  g.values[kDebugStrings] = TScriptValue::EmptyList();
  g.values[kHideInterface] = TScriptValue::Integer(1);
  g.values[kGameSpeed] = TScriptValue::Integer(4);
  g.values[kDifficulty] = TScriptValue::Integer(2);
  g.hcSkillsAreExperience = false;
  ClearTags(g);
}

TScriptValue ReadGameVariable(int32_t number, TScriptGameVars& g) {
  // An unknown number reads as an empty value and, in WriteGameVariable, is ignored without an
  // error.
  if (number < 1 || number > kScriptGameVariableCount) return {};
  auto& s = ScriptScheduler();
  if (number == kTick) return TScriptValue::Integer(s.ScriptTime());
  if (number == kDialogueSkipped) return TScriptValue::Boolean(s.dialogueSkipped);
  if (number == kHcSkills) return SkillSums(g);
  TScriptValue world;
  // The world's answer takes precedence over the cell, so a value stored under such a number is
  // not seen while the world supplies it.
  if (ReadWorldGameVariable(number, world)) return world;
  return g.values[static_cast<size_t>(number)];
}

void WriteGameVariable(int32_t number, const TScriptValue& value, TScriptGameVars& g) {
  if (number < 1 || number > kScriptGameVariableCount || IsGameVariableReadOnly(number)) return;
  // A write taken by the world code ends here and leaves the cell unchanged.
  if (WriteWorldGameVariable(number, value)) return;
  auto& cell = g.values[static_cast<size_t>(number)];
  auto& s = ScriptScheduler();
  const int32_t n = ValueAsInteger(value);
  switch (number) {
    case kTick:
      // The game tick itself is not changed; only the script's offset from it is. Writing 100 at
      // game tick 250 stores -150. The unsigned subtraction wraps around for extreme values, where
      // a signed one would be undefined.
      s.tickOffset = static_cast<int32_t>(static_cast<uint32_t>(n) - static_cast<uint32_t>(s.gameTick));
      return;
    case kDifficulty: {
      // Only the low byte counts, and the result is always 1 to 3: 0 and 256 give 1, while 7 and
      // -1 (low byte 255) give 3.
      const int32_t low = n & 0xFF;
      cell = TScriptValue::Integer(low > 3 ? 3 : low == 0 ? 1 : low);
      return;
    }
    case kHcAttr:
      cell = TakeElements(value, 2);
      return;
    case kHcBasicSkills:
      cell = TakeElements(value, 4);
      return;
    case kHcSkills:
      StoreSkills(g, value);
      return;
    case kMusicNat:
    case kMusicClass:
      // Keeps the low 16 bits as a signed number, so 40000 is stored as -25536.
      cell = TScriptValue::Integer(static_cast<int16_t>(n));
      return;
    case kDialogueSkipped:
      s.dialogueSkipped = ValueIsTrue(value);
      return;
    default:
      break;
  }
  // Variables without a rule of their own are converted by declared kind: a single number written
  // to a list variable becomes a list of one, and an unlisted kind stores the value unchanged.
  switch (ScriptGameVariables[number - 1].kind) {
    case 'I': cell = TScriptValue::Integer(n); break;
    case 'B': cell = TScriptValue::Boolean(ValueIsTrue(value)); break;
    case 'S': cell = TScriptValue::String(ValueToCountedString(value)); break;
    case 'L': cell = TakeElements(value, INT32_MAX); break;
    default: cell = value; break;
  }
}

void SetTagValue(int32_t key, int32_t value, TScriptGameVars& g) { g.tags[key] = value; }
// A missing tag reads as 0, so scripts cannot tell it from a tag set to 0. Reading does not add an
// entry.
int32_t GetTagValue(int32_t key, const TScriptGameVars& g) {
  auto it = g.tags.find(key);
  return it == g.tags.end() ? 0 : it->second;
}
void ClearTags(TScriptGameVars& g) { g.tags.clear(); }

// The runtime and thread arguments are not used: every script reads and writes the same default
// set of variables. The two tag calls are registered here as well, since they work on that set.
void InstallGameVariableHooks(TScriptHooks& hooks) {
  hooks.readGameVariable = [](TScriptRuntime&, int32_t index, TScriptValue& value, TScriptThread&) {
    value = ReadGameVariable(index);
  };
  hooks.writeGameVariable = [](TScriptRuntime&, int32_t index, const TScriptValue& value, TScriptThread&) {
    WriteGameVariable(index, value);
  };
  RegisterBuiltinHandler(109, SetTagBuiltin);
  RegisterBuiltinHandler(110, GetTagBuiltin);
}

}  // namespace zk
