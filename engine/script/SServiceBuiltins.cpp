#include "engine/script/SServiceBuiltins.h"

#include "engine/foundation/URandom.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SCreationBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptThreads.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionState.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zk {
namespace {

enum : int32_t {
  kReplace = 1, kInsert = 2, kDelete = 3, kDialogueOn = 6, kDialogueOff = 7, kInGameOn = 8, kInGameOff = 9,
  kRandomize = 10, kRandomizeAll = 11, kRand = 12, kProb = 13, kMultiRand = 14, kInitUc = 18, kInitHc = 19,
  kInitVc = 20, kInitBc = 21, kSaveForQuickRestart = 22
};

constexpr int32_t kSeparatorLength = 46;

std::vector<TScriptValue> ElementsOf(const TScriptValue& list) {
  std::vector<TScriptValue> items;
  items.reserve(static_cast<size_t>(list.ListCount()));
  for (int32_t i = 0; i < list.ListCount(); ++i) items.push_back(list.ListElement(i));
  return items;
}

// Replace and Insert fill up to a position the script names: the limit is checked before anything
// is allocated.
void ReplaceBuiltin(TBuiltinCall& call) {
  const int32_t n = call.I(2);
  CheckScriptListCount(n);
  std::vector<TScriptValue> items = ElementsOf(call.L(1));
  if (n >= 1) {
    if (static_cast<int64_t>(n) > static_cast<int64_t>(items.size())) items.resize(static_cast<size_t>(n));
    items[static_cast<size_t>(n - 1)] = call.V(3);
  }
  call.result = TScriptValue::List(std::move(items));
}

void InsertBuiltin(TBuiltinCall& call) {
  const int32_t n = call.I(2);
  CheckScriptListCount(std::max<int64_t>(n, static_cast<int64_t>(call.L(1).ListCount()) + 1));
  std::vector<TScriptValue> items = ElementsOf(call.L(1));
  if (n >= 1) {
    if (static_cast<int64_t>(n) > static_cast<int64_t>(items.size()) + 1) items.resize(static_cast<size_t>(n - 1));
    items.insert(items.begin() + (n - 1), call.V(3));
  }
  call.result = TScriptValue::List(std::move(items));
}

void DeleteBuiltin(TBuiltinCall& call) {
  std::vector<TScriptValue> items = ElementsOf(call.L(1));
  const int32_t n = call.I(2);
  if (n >= 1 && static_cast<size_t>(n) <= items.size()) items.erase(items.begin() + (n - 1));
  call.result = TScriptValue::List(std::move(items));
}

void AddDialogueSeparator() {
  if (auto add = MissionBuiltinHooks().addDialogLogEntry) add(4, 0, std::string(kSeparatorLength, '-'));
}

// Dialogue and in-game modes: the action stops (or the in-game sequence runs) and the thread
// runs alone; when the mode ends the script time goes on from where it stood.
void ModeOn(TBuiltinCall& call, int32_t flagVariable) {
  auto& s = ScriptScheduler();
  AddDialogueSeparator();
  WriteGameVariable(gamevar::kStoredTick, TScriptValue::Integer(s.ScriptTime()));
  WriteGameVariable(flagVariable, TScriptValue::Boolean(true));
  s.exclusive = &call.thread;
}

void ModeOff(int32_t flagVariable) {
  auto& s = ScriptScheduler();
  AddDialogueSeparator();
  const int32_t stored = ValueAsInteger(ReadGameVariable(gamevar::kStoredTick));
  s.tickOffset = static_cast<int32_t>(static_cast<uint32_t>(stored) - static_cast<uint32_t>(s.gameTick));
  WriteGameVariable(flagVariable, TScriptValue::Boolean(false));
  s.exclusive = nullptr;
}

void DialogueOnBuiltin(TBuiltinCall& call) { ModeOn(call, gamevar::kStopAction); }
void DialogueOffBuiltin(TBuiltinCall&) { ModeOff(gamevar::kStopAction); }
void InGameOnBuiltin(TBuiltinCall& call) {
  ModeOn(call, gamevar::kIngameVideo);
  if (ValueIsTrue(ReadGameVariable(gamevar::kHideInterfaceAutomaticaly)))
    WriteGameVariable(gamevar::kInterfaceHidden, TScriptValue::Boolean(true));
}
void InGameOffBuiltin(TBuiltinCall&) {
  ModeOff(gamevar::kIngameVideo);
  if (ValueIsTrue(ReadGameVariable(gamevar::kHideInterfaceAutomaticaly)))
    WriteGameVariable(gamevar::kInterfaceHidden, TScriptValue::Boolean(false));
}

// A new seed for stream `stream` from the session's random state: every stream's seed and the
// game tick, folded through the shared generator's step. Every peer and every replay holds the
// same state at the same tick, so all of them reseed alike; the clock never enters.
int32_t SessionDerivedSeed(int32_t stream) {
  TRuntimeRandom g;
  g.Seed = static_cast<uint32_t>(ScriptScheduler().gameTick) * 2654435761u ^ static_cast<uint32_t>(stream);
  for (int32_t i = 1; i <= RandomStreamCount; ++i) {
    g.Random(1);
    g.Seed ^= static_cast<uint32_t>(RandomSeeds[i]) + static_cast<uint32_t>(i) * 40503u;
  }
  g.Random(1);
  return static_cast<int32_t>(g.Seed);
}

void ReseedStream(int32_t stream) {
  SetRandomStreamSeed(stream, SessionDerivedSeed(stream));
  RandomStream(stream, 1000);
}

void RandomizeBuiltin(TBuiltinCall&) {
  ReseedStream(14);
  SetRandomStreamSeed(12, SessionDerivedSeed(12));
}

void RandomizeAllBuiltin(TBuiltinCall&) {
  for (int32_t i = 1; i <= RandomStreamCount; ++i) ReseedStream(i);
}

// a + a draw of stream 14 below b - a + 1; the bound is kept within the generator's range.
int32_t DrawBetween(int32_t a, int32_t b) {
  const int64_t span = std::min<int64_t>(int64_t{b} - a + 1, INT32_MAX);
  return static_cast<int32_t>(a + RandomStream14(static_cast<int32_t>(span)));
}

void RandBuiltin(TBuiltinCall& call) {
  const int32_t a = call.I(1), b = call.I(2);
  SetValueInteger(call.result, b < a ? 0 : DrawBetween(a, b));
}

void ProbBuiltin(TBuiltinCall& call) { SetValueBoolean(call.result, RandomStream14(100) < call.I(1)); }

void MultiRandBuiltin(TBuiltinCall& call) {
  const int32_t a = call.I(1), b = call.I(2), n = call.I(3);
  if (b < a || n <= 0) {
    SetValueInteger(call.result, 0);
    return;
  }
  int64_t sum = 0;
  for (int32_t i = 0; i < n; ++i) sum += DrawBetween(a, b);
  SetValueInteger(call.result, static_cast<int32_t>(RoundedQuotient(sum, n)));
}

void InitUcBuiltin(TBuiltinCall&) { InitUnitCreation(); }
void InitHcBuiltin(TBuiltinCall&) { InitHumanCreation(); }
void InitVcBuiltin(TBuiltinCall&) { InitVehicleCreation(); }
void InitBcBuiltin(TBuiltinCall&) { InitBuildingCreation(); }

// The quick-restart save is the save "___tmp"; the game then offers restarting from it.
// A save that fails is told as the script's warning, with its reason.
void SaveForQuickRestartBuiltin(TBuiltinCall& call) {
  std::string error;
  if (WriteSavedGame("___tmp", error))
    GameSession().quickRestartSave = true;
  else
    ReportScriptWarning(call.rt, call.thread, error);
}

}  // namespace

TMissionBuiltinHooks& MissionBuiltinHooks() {
  static TMissionBuiltinHooks hooks;
  return hooks;
}

THookSlots MissionBuiltinHookSlots() {
  const auto& h = MissionBuiltinHooks();
  return {
      {"addDialogLogEntry", HookSet(h.addDialogLogEntry)},
      {"dialogLogSeparated", HookSet(h.dialogLogSeparated)},
  };
}

int64_t RoundedQuotient(int64_t p, int64_t q) {
  if (q < 0) {
    p = -p;
    q = -q;
  }
  int64_t f = p / q, r = p % q;
  if (r < 0) {
    --f;
    r += q;
  }
  if (2 * r > q || (2 * r == q && (f & 1) != 0)) ++f;
  return f;
}

void RegisterServiceBuiltins() {
  RegisterBuiltinHandler(kReplace, ReplaceBuiltin);
  RegisterBuiltinHandler(kInsert, InsertBuiltin);
  RegisterBuiltinHandler(kDelete, DeleteBuiltin);
  RegisterBuiltinHandler(kDialogueOn, DialogueOnBuiltin);
  RegisterBuiltinHandler(kDialogueOff, DialogueOffBuiltin);
  RegisterBuiltinHandler(kInGameOn, InGameOnBuiltin);
  RegisterBuiltinHandler(kInGameOff, InGameOffBuiltin);
  RegisterBuiltinHandler(kRandomize, RandomizeBuiltin);
  RegisterBuiltinHandler(kRandomizeAll, RandomizeAllBuiltin);
  RegisterBuiltinHandler(kRand, RandBuiltin);
  RegisterBuiltinHandler(kProb, ProbBuiltin);
  RegisterBuiltinHandler(kMultiRand, MultiRandBuiltin);
  RegisterBuiltinHandler(kInitUc, InitUcBuiltin);
  RegisterBuiltinHandler(kInitHc, InitHcBuiltin);
  RegisterBuiltinHandler(kInitVc, InitVcBuiltin);
  RegisterBuiltinHandler(kInitBc, InitBcBuiltin);
  RegisterBuiltinHandler(kSaveForQuickRestart, SaveForQuickRestartBuiltin);
}

}  // namespace zk
