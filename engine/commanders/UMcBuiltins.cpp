/*
 * Connects the script's commander built-ins to the commander modules: each handler reads its
 * arguments by position, converts script values to plain integers, rows or TMcArg trees, calls the
 * commander functions and writes its answer to call.result. The creating handlers go through
 * CreateMc, which takes a slot, starts it, lets the kind's own lambda fill it and returns the id,
 * freeing the slot if filling throws. Defend, attack and patrol first pass CreateRegistryChild,
 * which demands a live registry. Unit handlers share HandUnits, GetUnits and ClearUnits, where
 * category 0 serves the forms without a category argument. RegisterCommanderBuiltins must run
 * before scripts can reach any of this.
 */
#include "engine/commanders/UMcBuiltins.h"

#include <stdexcept>

#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcMove.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptVM.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UBases.h"

namespace zk {
namespace mcbuiltins {

// The numbers under which RegisterCommanderBuiltins registers the handlers, so a changed value
// would attach a handler to another built-in. They are not consecutive: 403 is followed by 414.
enum : int32_t {
  kWaitForMc = 385,
  kExistMc = 386,
  kKillMc = 387,
  kGetUnitMc = 388,
  kGetMcUnits = 389,
  kAddMcUnits = 390,
  kRemoveMcUnits = 391,
  kClearMcUnits = 392,
  kGetMcUnitsSpec = 393,
  kAddMcUnitsSpec = 394,
  kRemoveMcUnitsSpec = 395,
  kClearMcUnitsSpec = 396,
  kMcBaseBuiltin = 397,
  kMcMoveBuiltin = 398,
  kMcRegistryBuiltin = 399,
  kMcRegistryChangeOptions = 400,
  kMcDefendBuiltin = 401,
  kMcAttackBuiltin = 402,
  kMcPatrolBuiltin = 403,
  kMcRepairBuiltin = 414,
  kMcWithdrawBuiltin = 415,
  kMcCustomBuiltin = 416,
  kGetBuildList = 417,
};

// The wait of the scheduler that lasts while a commander lives.
constexpr uint8_t kWaitForCommander = 4;
// Deeper lists than any option list needs are read as their counts.
constexpr int kMaxArgNesting = 8;

// Recursion stops at kMaxArgNesting, so a list nested however deep cannot exhaust the stack. A
// list at depth 8 goes through ValueAsInteger like a plain value and its elements are not visited.
TMcArg ArgOf(const TScriptValue& v, int depth) {
  if (v.Kind() != TValueKind::List || depth >= kMaxArgNesting) return TMcArg::Int(ValueAsInteger(v));
  std::vector<TMcArg> items;
  items.reserve(static_cast<size_t>(v.ListCount()));
  for (int32_t i = 0; i < v.ListCount(); ++i) items.push_back(ArgOf(v.ListElement(i), depth + 1));
  return TMcArg::List(std::move(items));
}

// Flattens nothing: an element that is itself a list becomes the single integer ValueAsInteger
// gives for it. Use Rows where the inner lists matter.
std::vector<int32_t> Integers(const TScriptValue& list) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < list.ListCount(); ++i) out.push_back(ValueAsInteger(list.ListElement(i)));
  return out;
}

// Each element as a list of integers (a plain value is a list of one).
std::vector<std::vector<int32_t>> Rows(const TScriptValue& list) {
  std::vector<std::vector<int32_t>> out;
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    const TScriptValue& e = list.ListElement(i);
    out.push_back(e.Kind() == TValueKind::List ? Integers(e) : std::vector<int32_t>{ValueAsInteger(e)});
  }
  return out;
}

// An option is a number with an optional value that defaults to 1: both 5 and [5] give {5, 1},
// while [5, 3] gives {5, 3}. Elements after the second are ignored and an empty row is skipped, as
// it has no option number to read.
std::vector<TMcOption> Options(const TScriptValue& list) {
  std::vector<TMcOption> out;
  for (const std::vector<int32_t>& row : Rows(list))
    if (!row.empty()) out.push_back({row[0], row.size() > 1 ? row[1] : 1});
  return out;
}

// Starts at depth 1 because the outer list already counts as depth 0, so elements get the same
// nesting limit here as when McArgOf converts the whole list.
std::vector<TMcArg> ArgList(const TScriptValue& list) {
  std::vector<TMcArg> out;
  for (int32_t i = 0; i < list.ListCount(); ++i) out.push_back(ArgOf(list.ListElement(i), 1));
  return out;
}

// A new slot of the kind, or the error that stops the script when the table is full. Whatever
// the kind's own steps refuse (a value out of range) frees the slot again before the error
// reaches the script.
template <typename Fill>
void CreateMc(TBuiltinCall& call, uint8_t kind, int8_t priority, Fill fill) {
  const int32_t id = AllocMcSlot();
  if (id < 0) throw std::runtime_error("Mc error!");
  // The slot is the low part of the id: 515 gives slot 3. Table functions take the slot, while the
  // script and KillMc use the full id.
  const int slot = id % 256;
  StartMcSlot(slot, kind, priority);
  try {
    fill(slot);
  } catch (...) {
    // Without this a refused argument would leave a started but half-filled commander in the
    // table. No McEvent is sent from here, and the rethrow skips the result below.
    KillMc(id);
    throw;
  }
  SetValueInteger(call.result, id);
}

// Numbers that no longer belong to a unit are dropped, so the script's list may be shorter than
// the commander's own.
void SetUnitList(TScriptValue& result, const std::vector<int32_t>& ids) {
  SetValueEmptyList(result);
  for (int32_t id : ids)
    if (UnitById(id)) AppendListInteger(result, id);
}

// An id without a live commander yields an empty list, not an error.
void GetUnits(TBuiltinCall& call, int32_t category) {
  const int slot = McSlotOf(call.I(1));
  SetUnitList(call.result, slot < 0 ? std::vector<int32_t>{} : GetMcUnitList(slot, category));
}

// Adding offers only the placed units, removing every unit that exists; the first refusal ends
// the walk.
bool HandUnits(int32_t id, const std::vector<int32_t>& ids, int32_t category, bool add) {
  // A dead commander gives false. Missing units, and unplaced ones when adding, are skipped
  // without counting as a refusal, so an empty list gives true. Units handled before a refusal
  // stay added or removed; nothing is rolled back.
  const int slot = McSlotOf(id);
  if (slot < 0) return false;
  for (int32_t n : ids) {
    pjednotka u = UnitById(n);
    if (!u || (add && !u->placed)) continue;
    if (!(add ? AddUnitToMc(slot, u, category) : RemoveMcUnit(slot, u, category))) return false;
  }
  return true;
}

bool ClearUnits(int32_t id, int32_t category) {
  const int slot = McSlotOf(id);
  if (slot < 0) return false;
  // The numbers are gathered before the first removal, so shrinking the commander's list cannot
  // disturb the walk over it.
  std::vector<int32_t> present;
  for (int32_t n : GetMcUnitList(slot, category))
    if (UnitById(n)) present.push_back(n);
  // The answer of HandUnits is not passed on: true from ClearUnits means only that the commander
  // exists.
  HandUnits(id, present, category, false);
  return true;
}

// Only marks the calling thread; the handler itself does not block. The scheduler reads the kind
// and the handle, which is the commander's full id, not its slot.
void WaitForMcBuiltin(TBuiltinCall& call) {
  call.thread.waitKind = kWaitForCommander;
  call.thread.waitHandle = static_cast<uint32_t>(call.I(1));
}

void ExistMcBuiltin(TBuiltinCall& call) { SetValueBoolean(call.result, IsMcAlive(call.I(1))); }

// The event goes out only when KillMc really ended a commander, so killing the same id a second
// time returns false and raises no second event.
void KillMcBuiltin(TBuiltinCall& call) {
  const int32_t id = call.I(1);
  const bool killed = KillMc(id);
  if (killed) McEvent(24, id, kMcDoneKilled);
  SetValueBoolean(call.result, killed);
}

// The result is 0 for a unit that does not exist, otherwise whatever the unit's mcId holds.
void GetUnitMcBuiltin(TBuiltinCall& call) {
  const pjednotka u = UnitById(call.I(1));
  SetValueInteger(call.result, u ? u->mcId : 0);
}

void GetMcUnitsBuiltin(TBuiltinCall& call) { GetUnits(call, 0); }
void GetMcUnitsSpecBuiltin(TBuiltinCall& call) { GetUnits(call, call.I(2)); }
void AddMcUnitsBuiltin(TBuiltinCall& call) {
  SetValueBoolean(call.result, HandUnits(call.I(1), Integers(call.L(2)), 0, true));
}
void AddMcUnitsSpecBuiltin(TBuiltinCall& call) {
  SetValueBoolean(call.result, HandUnits(call.I(1), Integers(call.L(2)), call.I(3), true));
}
void RemoveMcUnitsBuiltin(TBuiltinCall& call) {
  SetValueBoolean(call.result, HandUnits(call.I(1), Integers(call.L(2)), 0, false));
}
void RemoveMcUnitsSpecBuiltin(TBuiltinCall& call) {
  SetValueBoolean(call.result, HandUnits(call.I(1), Integers(call.L(2)), call.I(3), false));
}
void ClearMcUnitsBuiltin(TBuiltinCall& call) { SetValueBoolean(call.result, ClearUnits(call.I(1), 0)); }
void ClearMcUnitsSpecBuiltin(TBuiltinCall& call) { SetValueBoolean(call.result, ClearUnits(call.I(1), call.I(2))); }

// Checks before narrowing, since a plain cast would wrap 128 to -128 and turn a high priority into
// the lowest. Callers evaluate this as an argument of CreateMc, so a bad priority throws before
// any slot is taken.
int8_t PriorityOf(int32_t value) {
  if (value < -128 || value > 127) throw std::out_of_range("Range check error: priority " + std::to_string(value));
  return static_cast<int8_t>(value);
}

void McBaseBuiltin(TBuiltinCall& call) {
  CreateMc(call, kMcBase, PriorityOf(call.I(1)), [&call](int slot) {
    SetMcUnits(slot, Integers(call.L(2)), false);
    SetMcBaseBuildList(slot, Rows(call.L(3)));
    SetMcBaseTechList(slot, Integers(call.L(4)));
    SetMcOptions(slot, Options(call.L(6)));  // the fifth argument has no meaning
  });
}

// StartMcMove comes last because it starts a commander whose units, waypoints and options are
// already in the slot.
void McMoveBuiltin(TBuiltinCall& call) {
  CreateMc(call, kMcMove, PriorityOf(call.I(1)), [&call](int slot) {
    SetMcUnits(slot, Integers(call.L(2)), true);
    SetMcMoveWaypoints(slot, Rows(call.L(3)));
    SetMcOptions(slot, Options(call.L(4)));
    StartMcMove(slot);
  });
}

// The only creating handler whose first argument is not a priority: the registry runs at the fixed
// kMcRegistryPriority and the argument is handed to CreateMcRegistry.
void McRegistryBuiltin(TBuiltinCall& call) {
  CreateMc(call, kMcRegistry, kMcRegistryPriority,
           [&call](int slot) { CreateMcRegistry(slot, call.I(1), ArgList(call.L(2))); });
}

void McRegistryChangeOptionsBuiltin(TBuiltinCall& call) {
  SetValueBoolean(call.result, McRegistryChangeOptions(call.I(1), ArgList(call.L(2))));
}

// The defend, attack and patrol commanders live under an alive registry; without one nothing
// is created and the result is -1.
template <typename Fill>
void CreateRegistryChild(TBuiltinCall& call, uint8_t kind, Fill fill) {
  const int32_t registry = call.I(2);
  // Tested before CreateMc, so a refused call takes no slot. It also precedes the priority check:
  // a bad priority combined with a dead registry returns -1 and does not throw.
  if (McKindOfId(registry) != kMcRegistry) {
    SetValueInteger(call.result, -1);
    return;
  }
  CreateMc(call, kind, PriorityOf(call.I(1)), [&](int slot) { fill(slot, registry); });
}

void McDefendBuiltin(TBuiltinCall& call) {
  CreateRegistryChild(call, kMcDefend, [&call](int slot, int32_t registry) {
    CreateMcDefend(slot, Integers(call.L(3)), registry, ArgList(call.L(4)));
  });
}

// Unlike McDefend, attack and patrol pass the third argument twice: to the slot's common unit list
// through SetMcUnits, and then to the kind's own creation.
void McAttackBuiltin(TBuiltinCall& call) {
  CreateRegistryChild(call, kMcAttack, [&call](int slot, int32_t registry) {
    SetMcUnits(slot, Integers(call.L(3)), false);
    CreateMcAttack(slot, Integers(call.L(3)), registry, ArgList(call.L(4)));
  });
}

void McPatrolBuiltin(TBuiltinCall& call) {
  CreateRegistryChild(call, kMcPatrol, [&call](int slot, int32_t registry) {
    SetMcUnits(slot, Integers(call.L(3)), false);
    CreateMcPatrol(slot, Integers(call.L(3)), registry, ArgList(call.L(4)));
  });
}

// The script gets the same warning once per rejected option, so three bad options give three
// warnings. Unlike an exception, this leaves the commander alive.
void ReportOptionErrors(TBuiltinCall& call, int32_t count, const char* text) {
  for (int32_t i = 0; i < count; ++i) ReportScriptWarning(call.rt, call.thread, text);
}

void McRepairBuiltin(TBuiltinCall& call) {
  CreateMc(call, kMcRepair, PriorityOf(call.I(1)), [&call](int slot) {
    CreateMcRepair(slot, Integers(call.L(2)), Integers(call.L(3)));
    // McRepairOf is dereferenced, so CreateMcRepair must already have put its data in the slot.
    // McWithdraw relies on the same order.
    ReportOptionErrors(call, SetMcRepairOptions(*McRepairOf(slot), ArgList(call.L(4))), kMcRepairOptionsError);
  });
}

void McWithdrawBuiltin(TBuiltinCall& call) {
  CreateMc(call, kMcWithdraw, PriorityOf(call.I(1)), [&call](int slot) {
    CreateMcWithdraw(slot, Integers(call.L(3)), call.I(2));
    ReportOptionErrors(call, SetMcWithdrawOptions(*McWithdrawOf(slot), ArgList(call.L(4))), kMcWithdrawOptionsError);
  });
}

void McCustomBuiltin(TBuiltinCall& call) {
  CreateMc(call, kMcCustom, PriorityOf(call.I(1)), [&call](int slot) { SetMcUnits(slot, Integers(call.L(2)), false); });
}

// A building's build-list entries [kind, x, y, direction]: a laboratory with modules gives one
// entry per module kind instead of its own.
void AppendBuildEntries(TScriptValue& list, const tclovek* b) {
  // Entries of one laboratory share its place and direction and differ only in kind: kind 8 at
  // (20, 30) facing 2 with slot kinds 10 and 12 gives [10, 20, 30, 2] and [12, 20, 30, 2].
  auto entry = [&](int32_t kind) {
    AppendListValue(list, TScriptValue::List({TScriptValue::Integer(kind), TScriptValue::Integer(b->x),
                                              TScriptValue::Integer(b->y), TScriptValue::Integer(b->dir)}));
  };
  const int32_t kind = BuildingKindOf(b);
  if (kind == 7) {
    entry(LabSlotKind(b, 1));
  } else if (kind == 8) {
    entry(LabSlotKind(b, 1));
    entry(LabSlotKind(b, 2));
  } else {
    entry(kind);
  }
}

bool PlacedBuilding(const tclovek* u) { return IsBuildingUnit(u) && u->placed; }

// Takes either a list of units or a base number. The list form keeps the script's order and
// repeats a building that is listed twice; units that are not placed buildings are left out. A
// base number outside 1..BaseCount gives an empty list.
void GetBuildListBuiltin(TBuiltinCall& call) {
  SetValueEmptyList(call.result);
  const TScriptValue& arg = call.V(1);
  if (arg.Kind() == TValueKind::List) {
    for (int32_t i = 0; i < arg.ListCount(); ++i)
      if (const pjednotka b = UnitById(ValueAsInteger(arg.ListElement(i))); PlacedBuilding(b))
        AppendBuildEntries(call.result, b);
    return;
  }
  const int32_t base = ValueAsInteger(arg);
  if (base < 1 || base > BaseCount) return;
  const pjednotka depot = Bases[base].depot;
  // The depot leads the list, so a base commander given this list meets it first. The loop below
  // skips it to avoid a second entry and adds the rest in order of unit number.
  if (PlacedBuilding(depot)) AppendBuildEntries(call.result, depot);
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const pjednotka b = UnitById(id);
    if (b != depot && PlacedBuilding(b) && b->building.base == base) AppendBuildEntries(call.result, b);
  }
}

}  // namespace mcbuiltins

// Depth 0 is the value itself, so lists at depths 0 to 7 are converted to lists and one at depth 8
// is read as a number.
TMcArg McArgOf(const TScriptValue& value) { return mcbuiltins::ArgOf(value, 0); }

// Each number of the enum above has its line here; a new built-in needs both, as well as a handler
// that takes TBuiltinCall&.
void RegisterCommanderBuiltins() {
  using namespace mcbuiltins;
  RegisterBuiltinHandler(kWaitForMc, WaitForMcBuiltin);
  RegisterBuiltinHandler(kExistMc, ExistMcBuiltin);
  RegisterBuiltinHandler(kKillMc, KillMcBuiltin);
  RegisterBuiltinHandler(kGetUnitMc, GetUnitMcBuiltin);
  RegisterBuiltinHandler(kGetMcUnits, GetMcUnitsBuiltin);
  RegisterBuiltinHandler(kAddMcUnits, AddMcUnitsBuiltin);
  RegisterBuiltinHandler(kRemoveMcUnits, RemoveMcUnitsBuiltin);
  RegisterBuiltinHandler(kClearMcUnits, ClearMcUnitsBuiltin);
  RegisterBuiltinHandler(kGetMcUnitsSpec, GetMcUnitsSpecBuiltin);
  RegisterBuiltinHandler(kAddMcUnitsSpec, AddMcUnitsSpecBuiltin);
  RegisterBuiltinHandler(kRemoveMcUnitsSpec, RemoveMcUnitsSpecBuiltin);
  RegisterBuiltinHandler(kClearMcUnitsSpec, ClearMcUnitsSpecBuiltin);
  RegisterBuiltinHandler(kMcBaseBuiltin, McBaseBuiltin);
  RegisterBuiltinHandler(kMcMoveBuiltin, McMoveBuiltin);
  RegisterBuiltinHandler(kMcRegistryBuiltin, McRegistryBuiltin);
  RegisterBuiltinHandler(kMcRegistryChangeOptions, McRegistryChangeOptionsBuiltin);
  RegisterBuiltinHandler(kMcDefendBuiltin, McDefendBuiltin);
  RegisterBuiltinHandler(kMcAttackBuiltin, McAttackBuiltin);
  RegisterBuiltinHandler(kMcPatrolBuiltin, McPatrolBuiltin);
  RegisterBuiltinHandler(kMcRepairBuiltin, McRepairBuiltin);
  RegisterBuiltinHandler(kMcWithdrawBuiltin, McWithdrawBuiltin);
  RegisterBuiltinHandler(kMcCustomBuiltin, McCustomBuiltin);
  RegisterBuiltinHandler(kGetBuildList, GetBuildListBuiltin);
}

}  // namespace zk
