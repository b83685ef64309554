#include "engine/script/SGameVariables.h"

#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"

namespace zk {
namespace {

enum : int32_t {
  kTick = 1, kYourSide = 2, kHcAttr = 29, kHcBasicSkills = 30, kHcSkills = 31, kBcTread = 46,
  kDisplayStrings = 47, kDebugStrings = 48, kDisablePrediction = 50, kHideInterface = 53,
  kDialogueSkipped = 59, kGameSpeed = 65, kDifficulty = 67
};

// The first `limit` elements of a list (a single value counts as a list of one).
TScriptValue TakeElements(const TScriptValue& value, int32_t limit) {
  std::vector<TScriptValue> items;
  if (value.Kind() == TValueKind::List) {
    for (int32_t i = 0; i < value.ListCount() && i < limit; ++i) items.push_back(value.ListElement(i));
  } else if (!value.IsEmpty()) {
    items.push_back(value);
  }
  return TScriptValue::List(std::move(items));
}

void SetTagBuiltin(TBuiltinCall& call) { SetTagValue(call.I(1), call.I(2)); }
void GetTagBuiltin(TBuiltinCall& call) { SetValueInteger(call.result, GetTagValue(call.I(1))); }

}  // namespace

TScriptGameVars& ScriptGameVars() {
  static TScriptGameVars vars;
  return vars;
}

void ResetGameVariables(TScriptGameVars& g) {
  for (auto& v : g.values) v.Finalize();
  for (int32_t n = 1; n <= kScriptGameVariableCount; ++n) {
    const char kind = ScriptGameVariables[n - 1].kind;
    if (kind == 'I' || kind == 'B') g.values[static_cast<size_t>(n)] = TScriptValue::Integer(0);
    if (kind == 'L') g.values[static_cast<size_t>(n)] = TScriptValue::EmptyList();
    if (kind == 'S') g.values[static_cast<size_t>(n)] = TScriptValue::String("");
  }
  g.values[kBcTread] = TScriptValue::Integer(1);
  g.values[kDisplayStrings] = TScriptValue::EmptyList();
  g.values[kDebugStrings] = TScriptValue::EmptyList();
  g.values[kHideInterface] = TScriptValue::Integer(1);
  g.values[kGameSpeed] = TScriptValue::Integer(4);
  g.values[kDifficulty] = TScriptValue::Integer(2);
  ClearTags(g);
}

TScriptValue ReadGameVariable(int32_t number, TScriptGameVars& g) {
  if (number < 1 || number > kScriptGameVariableCount) return {};
  auto& s = ScriptScheduler();
  if (number == kTick) return TScriptValue::Integer(s.ScriptTime());
  if (number == kDialogueSkipped) return TScriptValue::Boolean(s.dialogueSkipped);
  return g.values[static_cast<size_t>(number)];
}

void WriteGameVariable(int32_t number, const TScriptValue& value, TScriptGameVars& g) {
  if (number < 1 || number > kScriptGameVariableCount || IsGameVariableReadOnly(number)) return;
  auto& cell = g.values[static_cast<size_t>(number)];
  auto& s = ScriptScheduler();
  const int32_t n = ValueAsInteger(value);
  switch (number) {
    case kTick:
      s.tickOffset = static_cast<int32_t>(static_cast<uint32_t>(n) - static_cast<uint32_t>(s.gameTick));
      return;
    case kYourSide:
      if (n >= 0 && n <= 8) cell = TScriptValue::Integer(n);
      return;
    case kDifficulty: {
      const int32_t low = n & 0xFF;
      cell = TScriptValue::Integer(low > 3 ? 3 : low == 0 ? 1 : low);
      return;
    }
    case kHcAttr:
      cell = TakeElements(value, 2);
      return;
    case kHcBasicSkills:
    case kHcSkills:
      cell = TakeElements(value, 4);
      return;
    case kDialogueSkipped:
      s.dialogueSkipped = ValueIsTrue(value);
      return;
    default:
      break;
  }
  switch (ScriptGameVariables[number - 1].kind) {
    case 'I': cell = TScriptValue::Integer(n); break;
    case 'B': cell = TScriptValue::Boolean(ValueIsTrue(value)); break;
    case 'S': cell = TScriptValue::String(ValueToCountedString(value)); break;
    case 'L': cell = TakeElements(value, INT32_MAX); break;
    default: cell = value; break;
  }
}

void SetTagValue(int32_t key, int32_t value, TScriptGameVars& g) { g.tags[key] = value; }
int32_t GetTagValue(int32_t key, const TScriptGameVars& g) {
  auto it = g.tags.find(key);
  return it == g.tags.end() ? 0 : it->second;
}
void ClearTags(TScriptGameVars& g) { g.tags.clear(); }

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
