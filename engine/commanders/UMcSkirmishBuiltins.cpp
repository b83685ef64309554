// The script built-ins of the skirmish commander: McSkirmish creates one; the McS* family
// configures a live one. Configuration of anything but a live skirmish commander is a warning
// to the script, never an error that stops it.
#include <stdexcept>

#include "engine/commanders/UMcBuiltins.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptVM.h"

namespace zk {
namespace mcsbuiltins {

enum : int32_t {
  kMcSkirmishBuiltin = 404,
  kMcSSetPosList = 405,
  kMcSAddVehicles = 406,
  kMcSChangeVehicles = 407,
  kMcSAddFortification = 408,
  kMcSChangeFortification = 409,
  kMcSSetStrategy = 410,
  kMcSGetVehList = 411,
  kMcSParkingBuiltin = 412,
};

std::vector<int32_t> IntsOf(const TScriptValue& v) {
  std::vector<int32_t> out;
  if (v.Kind() != TValueKind::List) return out;
  for (int32_t i = 0; i < v.ListCount(); ++i) out.push_back(ValueAsInteger(v.ListElement(i)));
  return out;
}

// The slot of a live skirmish commander; -1 with the warning otherwise.
int SkirmishSlot(TBuiltinCall& call) {
  const int slot = McSlotOf(call.I(1));
  if (slot >= 0 && McKind(slot) == kMcSkirmish && McSkirmishData(slot)) return slot;
  ReportScriptWarning(call.rt, call.thread, "McSkirmish config: macro not found.");
  return -1;
}

void McSkirmishBuiltin(TBuiltinCall& call) {
  const int32_t priority = call.I(1);
  if (priority < -128 || priority > 127) throw std::out_of_range("Range check error: priority " + std::to_string(priority));
  const int32_t id = AllocMcSlot();
  if (id < 0) throw std::runtime_error("Mc error!");
  const int slot = id % 256;
  StartMcSlot(slot, kMcSkirmish, static_cast<int8_t>(priority));
  try {
    SetMcUnits(slot, IntsOf(call.L(2)), false);
  } catch (...) {
    KillMc(id);
    throw;
  }
  NewMcSkirmishData(slot);
  const TMcArg options = McArgOf(call.L(3));
  for (const TMcArg& o : options.items) {
    const bool pair = o.isList && o.items.size() >= 2 && !o.items[0].isList;
    const int32_t option = pair ? o.items[0].value : 0;
    if (pair && option == mcs_PosList && o.items[1].isList) {
      McSSetPosList(slot, o.items[1]);
    } else if (pair && option == mcs_Strategy && o.items[1].isList) {
      McSSetStrategy(slot, o.items[1]);
    } else if (pair && option == mcs_Parking) {
      SetMcSkirmishOption(slot, o.items[1].value);
    } else {
      ReportScriptWarning(call.rt, call.thread, "McSkirmish options list format error.");
    }
  }
  SetValueInteger(call.result, id);
}

void McSSetPosListBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  if (slot >= 0) McSSetPosList(slot, McArgOf(call.L(2)));
  SetValueBoolean(call.result, slot >= 0);
}

void McSSetStrategyBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  if (slot >= 0) McSSetStrategy(slot, McArgOf(call.L(2)));
  SetValueBoolean(call.result, slot >= 0);
}

void McSAddVehiclesBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  int32_t entry = 0;
  if (slot >= 0)
    entry = McSSetVehicleEntry(slot, 0, IntsOf(call.L(3)), IntsOf(call.L(4)), IntsOf(call.L(5)), IntsOf(call.L(2)), call.I(6));
  SetValueInteger(call.result, entry);
}

// True only when the entry changed, so that a script can tell a repeated setting from a new one.
// The change built-ins answer whether the entry was set (also to what it was already, or switched
// off by an empty list): false only for a missing commander or an entry number out of range.
void McSChangeVehiclesBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  const int32_t entry = call.I(2);
  const bool valid = slot >= 0 && entry >= 1 && entry <= kMcsVehicleEntries;
  if (valid)
    McSSetVehicleEntry(slot, entry, IntsOf(call.L(4)), IntsOf(call.L(5)), IntsOf(call.L(6)), IntsOf(call.L(3)),
                       call.I(7));
  SetValueBoolean(call.result, valid);
}

void McSAddFortificationBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  SetValueInteger(call.result, slot >= 0 ? McSSetFortificationEntry(slot, 0, IntsOf(call.L(2)), IntsOf(call.L(3))) : 0);
}

void McSChangeFortificationBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  const int32_t entry = call.I(2);
  const bool valid = slot >= 0 && entry >= 1 && entry <= kMcsFortEntries;
  if (valid) McSSetFortificationEntry(slot, entry, IntsOf(call.L(3)), IntsOf(call.L(4)));
  SetValueBoolean(call.result, valid);
}

void McSGetVehListBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  SetValueEmptyList(call.result);
  const int32_t e = call.I(2);
  if (slot < 0 || e < 1 || e > kMcsVehicleEntries) return;
  const TUnitIdArray& built = McSkirmishData(slot)->vehicles[e].built;
  for (int32_t i = 1; i <= built.count; ++i) AppendListInteger(call.result, built.ids[static_cast<size_t>(i)]);
}

void McSParkingBuiltin(TBuiltinCall& call) {
  const int slot = SkirmishSlot(call);
  if (slot >= 0)
    for (int32_t id : IntsOf(call.L(2))) McSParking(slot, id, call.B(3));
  SetValueBoolean(call.result, slot >= 0);
}

}  // namespace mcsbuiltins

void RegisterSkirmishBuiltins() {
  using namespace mcsbuiltins;
  RegisterBuiltinHandler(kMcSkirmishBuiltin, McSkirmishBuiltin);
  RegisterBuiltinHandler(kMcSSetPosList, McSSetPosListBuiltin);
  RegisterBuiltinHandler(kMcSAddVehicles, McSAddVehiclesBuiltin);
  RegisterBuiltinHandler(kMcSChangeVehicles, McSChangeVehiclesBuiltin);
  RegisterBuiltinHandler(kMcSAddFortification, McSAddFortificationBuiltin);
  RegisterBuiltinHandler(kMcSChangeFortification, McSChangeFortificationBuiltin);
  RegisterBuiltinHandler(kMcSSetStrategy, McSSetStrategyBuiltin);
  RegisterBuiltinHandler(kMcSGetVehList, McSGetVehListBuiltin);
  RegisterBuiltinHandler(kMcSParkingBuiltin, McSParkingBuiltin);
}

}  // namespace zk
