#include "engine/script/SOrderBuiltins.h"

#include <iterator>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UWorldHooks.h"

namespace zk {
namespace {

constexpr int32_t kFirstOrder = 111, kLastOrder = 170, kFirstAddOrder = 171, kLastAddOrder = 230;

// How an order built-in reads its arguments after the unit list.
enum class TOrderForm : uint8_t {
  None,       // nothing
  To,         // x, y
  Unit,       // a unit (or an area for "k")
  Label,      // one number after the code's label
  Comb,       // four numbers
  Tame,       // x, y; the unit field 0
  Charge,     // x, y, target; F "0" timed
  Remote,     // x, y, target; F "1" remote
  Attack,     // target; fighters' buildings replaced by their occupants
  Enter,      // target; "E" for a vehicle, else "m"
  LinkTo,     // the remote controller of the unit
  Build,      // kind, x, y, direction
  Upgrade,    // " unitcr:" 0
  Transport,  // unit, n
  TeleportExit,  // x, y, n
  Behemoth,   // kind, x, y, n
};

struct TOrderSpec {
  uint8_t code;
  TOrderForm form;
  bool hexTest;
};

using F = TOrderForm;
// Built-ins 111 to 170, in order.
constexpr TOrderSpec kOrders[kLastOrder - kFirstOrder + 1] = {
    {'M', F::To, true},            // 111 ComMoveXY
    {'m', F::Unit, false},         // 112 ComMoveUnit
    {'k', F::Unit, false},         // 113 ComMoveToArea
    {'a', F::To, true},            // 114 ComAgressiveMove
    {'A', F::Attack, false},       // 115 ComAttackUnit
    {124, F::To, true},            // 116 ComAttackPlace
    {'c', F::To, true},            // 117 ComCollect
    {'/', F::To, true},            // 118 ComTurnXY
    {92, F::Unit, false},          // 119 ComTurnUnit
    {'E', F::Enter, false},        // 120 ComEnterUnit
    {'U', F::None, false},         // 121 ComExitVehicle
    {'u', F::None, false},         // 122 ComExitBuilding
    {'P', F::Label, false},        // 123 ComChangeProfession
    {'i', F::Label, false},        // 124 ComResearch
    {'j', F::Comb, false},         // 125 ComConstruct
    {'_', F::None, false},         // 126 ComPause
    {'x', F::None, false},         // 127 ComCancel
    {'L', F::Unit, false},         // 128 ComHeal
    {'R', F::Unit, false},         // 129 ComRepairVehicle
    {'r', F::Unit, false},         // 130 ComRepairBuilding
    {'T', F::Tame, true},          // 131 ComTameXY
    {'p', F::Charge, true},        // 132 ComPlaceDelayedCharge
    {'p', F::Remote, true},        // 133 ComPlaceRemoteCharge
    {'*', F::None, false},         // 134 ComFireExplosives
    {'l', F::LinkTo, false},       // 135 ComLinkTo
    {'n', F::None, false},         // 136 ComUnlink
    {'C', F::None, false},         // 137 ComCrawl
    {'W', F::None, false},         // 138 ComWalk
    {'F', F::None, false},         // 139 ComFree
    {'H', F::None, false},         // 140 ComHold
    {'S', F::None, false},         // 141 ComStop
    {'s', F::Label, false},        // 142 ComWait
    {'@', F::None, false},         // 143 ComRemember
    {'#', F::None, false},         // 144 ComReturn
    {'B', F::Build, true},         // 145 ComBuild
    {'b', F::Upgrade, false},      // 146 ComUpgrade
    {'b', F::Label, false},        // 147 ComUpgradeLab
    {'w', F::Label, false},        // 148 ComPlaceWeapon
    {'-', F::Label, false},        // 149 ComAnim
    {'O', F::Unit, false},         // 150 ComRefuel
    {'<', F::Transport, false},    // 151 ComTransport
    {'I', F::None, false},         // 152 ComInvisible
    {'%', F::To, true},            // 153 ComSpaceShift
    {'&', F::To, true},            // 154 ComTimeShift
    {'h', F::Unit, false},         // 155 ComHack
    {'e', F::TeleportExit, true},  // 156 ComTeleportExit
    {'g', F::To, true},            // 157 ComHiddenCamera
    {'G', F::To, true},            // 158 ComContaminate
    {'J', F::None, false},         // 159 ComUnload
    {'N', F::To, true},            // 160 ComGet
    {'v', F::Unit, false},         // 161 ComGive
    {'Z', F::None, false},         // 162 ComCarabine
    {'z', F::None, false},         // 163 ComSabre
    {';', F::Label, false},        // 164 ComVeskEvent
    {'4', F::None, false},         // 165 ComStand
    {'t', F::Unit, false},         // 166 ComAttackSoporific
    {'Y', F::Unit, false},         // 167 ComDismantle
    {'Q', F::Unit, false},         // 168 ComRecycle
    {']', F::Unit, false},         // 169 ComLinkToBase
    {'X', F::Behemoth, true},      // 170 ComBuildBehemoth
};

// The hex of the built-in's arguments (2, 3) lies on the map; otherwise the warning.
bool HexArgumentOnMap(TBuiltinCall& call) {
  if (!IsHexOutsideMap(call.I(2), call.I(3))) return true;
  ReportScriptWarning(call.rt, call.thread, "Command to invalid hex!");
  return false;
}

// ComBuild and ComBuildBehemoth: the result is the identifier the building will get, 0 when nothing
// was sent. The builder keeps its reservation until it erects a building; every machine of a
// multiplayer game reserves alike, as it runs the same script.
void SendBuildOrder(TBuiltinCall& call, const TOrderSpec& spec, const std::vector<int32_t>& units) {
  SetValueInteger(call.result, 0);
  TCommandString probe;
  TCommandRecord r;
  r.tick = 0;
  r.code = 'S';
  if (!WriteScriptCommand(r, units, probe)) return;
  const TScriptValue& list = call.L(1);
  const int32_t first = list.ListCount() > 0 ? ValueAsInteger(list.ListElement(0)) : 0;
  pjednotka u = first >= 1 && first <= kMaxUnits ? UnitById(first) : nullptr;
  if (!u) return;
  const int32_t type = FindBuildingType(call.I(2), u->nation);
  if (type <= 0 || !IsPersonUnit(u)) return;
  int16_t& reserved = u->person.reservedBuildingId;
  int16_t* next = u->person.reservedNextIds;
  const auto pending = [](int32_t id) { return id >= 1 && id <= UnitCount && UnitById(id) == nullptr; };
  int32_t promised = reserved;
  if (!pending(reserved)) {
    // A new identifier only while the unit table has a free one.
    const int32_t id = ReserveUnitId();
    if (id == 0) return;
    reserved = static_cast<int16_t>(id);
    promised = id;
    for (size_t i = 0; i < std::size(u->person.reservedNextIds); ++i) next[i] = 0;
  } else if (ScriptOrderFlag() == kCommandAdd) {
    // A building queued behind the one still to come gets an identifier of its own.
    size_t free = 0;
    while (free < std::size(u->person.reservedNextIds) && pending(next[free])) ++free;
    if (free == std::size(u->person.reservedNextIds)) return;
    const int32_t id = ReserveUnitId();
    if (id == 0) return;
    next[free] = static_cast<int16_t>(id);
    promised = id;
  } else {
    // The new order replaces the queue: the buildings queued behind give their identifiers back.
    for (size_t i = 0; i < std::size(u->person.reservedNextIds); ++i) {
      if (pending(next[i])) ReturnUnitId(next[i]);
      next[i] = 0;
    }
  }
  TCommandRecord p;
  p.x = call.I(3);
  p.y = call.I(4);
  if (spec.form == F::Build) {
    p.kind = type;
    p.dir = call.I(5);
  } else {
    p.par = call.I(5);
  }
  if (SendScriptOrder(spec.code, units, p)) SetValueInteger(call.result, promised);
}

void RunOrder(TBuiltinCall& call, int32_t index) {
  const TOrderSpec& spec = kOrders[index - kFirstOrder];
  const std::vector<int32_t> units = ListIntegers(call.L(1));
  switch (spec.form) {
    case F::Build:
    case F::Behemoth: {
      // The hex of a build order is its third and fourth argument.
      if (IsHexOutsideMap(call.I(3), call.I(4))) {
        SetValueInteger(call.result, 0);
        ReportScriptWarning(call.rt, call.thread, "Command to invalid hex!");
        return;
      }
      SendBuildOrder(call, spec, units);
      return;
    }
    default:
      break;
  }
  if (spec.hexTest && !HexArgumentOnMap(call)) return;
  switch (spec.form) {
    case F::None: SendUnitsOrder(units, spec.code); break;
    case F::To: SendUnitsOrderTo(units, spec.code, call.I(2), call.I(3)); break;
    case F::Unit: SendUnitsOrderOnUnit(units, spec.code, call.I(2)); break;
    case F::Label: SendUnitsOrderText(units, spec.code, call.I(2)); break;
    case F::Upgrade: SendUnitsOrderText(units, spec.code, 0); break;
    case F::Comb: SendUnitsOrderText4(units, spec.code, call.I(2), call.I(3), call.I(4), call.I(5)); break;
    case F::Tame: SendUnitsOrderOnUnitTo(units, spec.code, 0, call.I(2), call.I(3)); break;
    case F::Charge:
    case F::Remote: {
      TCommandRecord r;
      r.x = call.I(2);
      r.y = call.I(3);
      r.unit = call.I(4);
      r.remote = spec.form == F::Remote;
      SendScriptOrder(spec.code, units, r);
      break;
    }
    case F::Attack: SendAttackOrder(units, spec.code, call.I(2)); break;
    case F::Enter: {
      const int32_t target = call.I(2);
      const tclovek* t = target >= 1 && target <= kMaxUnits ? UnitById(target) : nullptr;
      if (t) SendUnitsOrderOnUnit(units, IsVehicleUnit(t) ? 'E' : 'm', target);
      break;
    }
    case F::LinkTo: {
      const int32_t id = call.I(2);
      const tclovek* u = id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr;
      const tclovek* controller = u ? GetRemoteController(u) : nullptr;
      if (controller) SendUnitsOrderOnUnit(units, spec.code, controller->id);
      break;
    }
    case F::Transport: SendUnitsOrderWithParameter(units, spec.code, call.I(2), call.I(3)); break;
    case F::TeleportExit: {
      TCommandRecord r;
      r.x = call.I(2);
      r.y = call.I(3);
      r.par = call.I(4);
      SendScriptOrder(spec.code, units, r);
      break;
    }
    default: break;
  }
}

void OrderBuiltin(TBuiltinCall& call) { RunOrder(call, call.index); }

// The Add twins queue behind the units' tasks whatever com_queue says, and leave it as it was.
void AddOrderBuiltin(TBuiltinCall& call) {
  TScriptValue& queue = ScriptGameVars().values[gamevar::kComQueue];
  const TScriptValue before = queue;
  queue = TScriptValue::Boolean(true);
  RunOrder(call, call.index - (kFirstAddOrder - kFirstOrder));
  ScriptGameVars().values[gamevar::kComQueue] = before;
}

}  // namespace

void RegisterOrderBuiltins() {
  for (int32_t i = kFirstOrder; i <= kLastOrder; ++i) RegisterBuiltinHandler(i, OrderBuiltin);
  for (int32_t i = kFirstAddOrder; i <= kLastAddOrder; ++i) RegisterBuiltinHandler(i, AddOrderBuiltin);
}

}  // namespace zk
