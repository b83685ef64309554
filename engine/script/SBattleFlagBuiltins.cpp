/*
 * Lets mission scripts plant, remove, find and alter battle flags, and expands conditional
 * skirmish strategies into ordered build steps. The flag handlers work on the shared BattleFlags
 * table, counted from 1: those that take an identifier turn it into a table position with
 * FlagPosition, act on that entry and leave their answer in call.result. A change that affects a
 * flag's look is followed by InitBattleFlagPictures. The strategy filter touches no world state
 * and only builds a new list. RegisterBattleFlagBuiltins ties the handlers to their script
 * numbers.
 */
#include "engine/script/SBattleFlagBuiltins.h"

#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"

#include <set>
#include <vector>

namespace zk {
namespace battleflags {

enum : int32_t {
  kMcSConditionalStrategyFilter = 413, kSetBattleFlag = 418, kKillBattleFlag = 419, kFindBattleFlag = 420,
  kGetBattleFlagSide = 421, kChangeBattleFlagSide = 422, kChangeBattleFlagOptions = 423
};

// Strategy step codes and the building kinds the filter adds.
constexpr int32_t kMcsBuild = 1, kMcsUpgrade = 2;
constexpr int32_t kDepot = 0, kWarehouse = 1, kWorkshop = 2, kFactory = 3, kArmoury = 4, kBarracks = 5, kLab = 6;
constexpr int32_t kFirstLabKind = 9, kLastLabKind = 15, kFirstExtension = 16, kLastExtension = 25;

// The table position (1-based) of the first flag with the identifier; 0 for none.
int32_t FlagPosition(int32_t id) {
  for (int32_t i = 1; i <= BattleFlagCount; ++i)
    if (BattleFlags[i].flagId == id) return i;
  return 0;
}

void SetBattleFlagBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1), x = call.I(2), y = call.I(3);
  // The refusal value is stored first, so each early return below answers 0 to the script.
  SetValueInteger(call.result, 0);
  if (side < 0 || side > 8 || IsHexOutsideMap(x, y) || BattleFlagCount >= kMaxBattleFlags) return;
  const int32_t id = AddBattleFlag(side, x, y);
  if (id == 0) return;
  // The new flag is taken to be the last entry of the table, so nothing may add or remove a flag
  // between AddBattleFlag and these two calls.
  ApplyBattleFlagOptions(BattleFlags[BattleFlagCount], call.L(4), &call);
  InitBattleFlagPictures(BattleFlagCount);
  SetValueInteger(call.result, id);
}

void KillBattleFlagBuiltin(TBuiltinCall& call) {
  const int32_t at = FlagPosition(call.I(1));
  if (at > 0) RemoveBattleFlag(at);
  SetValueBoolean(call.result, at > 0);
}

void FindBattleFlagBuiltin(TBuiltinCall& call) {
  int32_t found = -1;
  for (int32_t i = 1; i <= BattleFlagCount && found < 0; ++i)
    if (BattleFlags[i].x == call.I(1) && BattleFlags[i].y == call.I(2)) found = i;
  SetValueInteger(call.result, found);
}

void GetBattleFlagSideBuiltin(TBuiltinCall& call) {
  const int32_t at = FlagPosition(call.I(1));
  // Answers 0 for an unknown identifier as well as for a flag of side 0, so a script cannot tell
  // the two apart by this value.
  SetValueInteger(call.result, at > 0 ? BattleFlags[at].side : 0);
}

void ChangeBattleFlagSideBuiltin(TBuiltinCall& call) {
  const int32_t at = FlagPosition(call.I(1)), side = call.I(2);
  // The flag's colours exist for sides 0..8 only.
  if (at == 0 || side < 0 || side > 8) return SetValueBoolean(call.result, false);
  BattleFlags[at].side = static_cast<int16_t>(side);
  InitBattleFlagPictures(at);
  SetValueBoolean(call.result, true);
}

void ChangeBattleFlagOptionsBuiltin(TBuiltinCall& call) {
  const int32_t at = FlagPosition(call.I(1));
  if (at > 0) ApplyBattleFlagOptions(BattleFlags[at], call.L(2), &call);
  SetValueBoolean(call.result, at > 0);
}

TScriptValue Step(int32_t code, int32_t kind, int32_t count) {
  return TScriptValue::List({TScriptValue::Integer(code), TScriptValue::Integer(kind), TScriptValue::Integer(count)});
}

void McSConditionalStrategyFilterBuiltin(TBuiltinCall& call) { call.result = ConditionalStrategy(call.L(1)); }

}  // namespace battleflags

TScriptValue ConditionalStrategy(const TScriptValue& pairs) {
  using namespace battleflags;
  std::vector<TScriptValue> out;
  std::set<int32_t> seenLabs;
  int32_t labs = 0;
  // An unpaired last element is ignored, because the loop needs both the condition and its step.
  for (int32_t i = 0; i + 1 < pairs.ListCount(); i += 2) {
    if (ValueAsInteger(pairs.ListElement(i)) == 0) continue;
    const TScriptValue& step = pairs.ListElement(i + 1);
    const std::vector<int32_t> v = ListIntegers(step);
    // Fields missing from a short step read as 0, so an empty step matches no rule here and is
    // passed on as it is.
    const int32_t code = v.size() > 0 ? v[0] : 0, kind = v.size() > 1 ? v[1] : 0;
    int32_t count = v.size() > 2 ? v[2] : 0;
    if (code == kMcsBuild && kind >= kFirstExtension && kind <= kLastExtension) {
      // One factory for every five extensions, rounded up: a count of 5 gives (5 - 1) / 5 + 1 = 1,
      // a count of 6 gives 2.
      const int32_t factories = (count - 1) / 5 + 1;
      out.push_back(Step(kMcsBuild, kWorkshop, factories));
      out.push_back(Step(kMcsUpgrade, kFactory, factories));
    }
    if (code == kMcsUpgrade) {
      if (kind == kBarracks) out.push_back(Step(kMcsBuild, kArmoury, count));
      else if (kind == kWarehouse) out.push_back(Step(kMcsBuild, kDepot, count));
      else if (kind == kFactory) out.push_back(Step(kMcsBuild, kWorkshop, count));
      else if (kind >= kFirstLabKind && kind <= kLastLabKind) {
        // A count of 0 asks for the number of laboratories to be worked out, two specialisations
        // to each: the first and second new kinds give 1, the third gives (3 - 1) / 2 + 1 = 2. A
        // kind already seen leaves the pass at once, so neither a laboratory nor the step itself
        // is added again. Steps with their own count do not enter the set.
        if (count == 0) {
          // A specialisation met before needs no laboratory of its own.
          if (!seenLabs.insert(kind).second) continue;
          ++labs;
          count = (labs - 1) / 2 + 1;
        }
        out.push_back(Step(kMcsBuild, kLab, count));
      }
    }
    // The step goes in after the steps it depends on, unchanged: a count worked out above is used
    // for the laboratory only.
    out.push_back(step);
  }
  return TScriptValue::List(std::move(out));
}

void RegisterBattleFlagBuiltins() {
  using namespace battleflags;
  RegisterBuiltinHandler(kMcSConditionalStrategyFilter, McSConditionalStrategyFilterBuiltin);
  RegisterBuiltinHandler(kSetBattleFlag, SetBattleFlagBuiltin);
  RegisterBuiltinHandler(kKillBattleFlag, KillBattleFlagBuiltin);
  RegisterBuiltinHandler(kFindBattleFlag, FindBattleFlagBuiltin);
  RegisterBuiltinHandler(kGetBattleFlagSide, GetBattleFlagSideBuiltin);
  RegisterBuiltinHandler(kChangeBattleFlagSide, ChangeBattleFlagSideBuiltin);
  RegisterBuiltinHandler(kChangeBattleFlagOptions, ChangeBattleFlagOptionsBuiltin);
}

}  // namespace zk
