/*
 * Carries out the shared steps behind script built-ins: testing units against nested filter lists,
 * sending orders, placing and removing units, and turning script lists into C++ values and back. A
 * filter goes from UnitMatchesFilter to MatchFilter, which tests one condition through
 * MatchCondition or hands a joined list to MatchJunction; that calls MatchFilter again for each
 * sub-filter. The order functions fill only the command fields they need and end in
 * SendScriptOrder, which adds tick, queue flag and code and sends the text. PlaceUnitCore and
 * RemoveUnitCore work on the unit directly instead of sending an order. Filter warnings need a
 * TBuiltinCall; without one the results are the same but nothing is reported.
 */
#include "engine/script/SBuiltinSupport.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/URandom.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"

#include <algorithm>
#include <string>

namespace zk {

namespace {
// The game variable "enable_human_prediction".
constexpr int32_t kEnableHumanPrediction = 51;
}  // namespace
namespace {

// Filter codes (the f_ constants).
enum : int32_t {
  // Codes 1 to 3 join other filters and are handled in MatchFilter and MatchJunction. Each code
  // from 21 on needs both a row in kFilterCodes and a case in MatchCondition; lacking either, the
  // condition is false for every unit.
  kFAnd = 1, kFOr = 2, kFNot = 3, kFType = 21, kFSide = 22, kFNation = 23, kFLives = 24, kFClass = 25,
  kFSex = 26, kFMinSkill = 28, kFMaxSkill = 29, kFBType = 30, kFChassis = 31, kFEngine = 32, kFControl = 33,
  kFWeapon = 34, kFBWeapon = 35, kFOk = 50, kFAlive = 51, kFPlaced = 52, kFReady = 53, kFInside = 54,
  kFDriving = 55, kFOutside = 56, kFConstructed = 57, kFEmpty = 58, kFOccupied = 59, kFHasTask = 60,
  kFLinked = 61, kFEnemy = 81, kFAlly = 82, kFNeutral = 83, kFDist = 91, kFDistXY = 92, kFInArea = 95,
  kFExceptArea = 96, kFSee = 101
};

// One row per plain condition, used to check a filter's length before its parameters are read. The
// name serves only the warning text.
struct TFilterCode {
  int32_t code;
  const char* name;
  // Both counts leave out the code itself, so {f_dist, unit, limit} has two parameters. maxParams
  // may not exceed 3, the size of the buffer MatchFilter copies them into.
  int8_t minParams, maxParams;
};

// Only f_linked has an optional parameter; the other rows demand an exact count.
constexpr TFilterCode kFilterCodes[] = {
    {kFType, "f_type", 1, 1},       {kFSide, "f_side", 1, 1},         {kFNation, "f_nation", 1, 1},
    {kFLives, "f_lives", 1, 1},     {kFClass, "f_class", 1, 1},       {kFSex, "f_sex", 1, 1},
    {kFMinSkill, "f_minskill", 2, 2}, {kFMaxSkill, "f_maxskill", 2, 2}, {kFBType, "f_btype", 1, 1},
    {kFChassis, "f_chassis", 1, 1}, {kFEngine, "f_engine", 1, 1},     {kFControl, "f_control", 1, 1},
    {kFWeapon, "f_weapon", 1, 1},   {kFBWeapon, "f_bweapon", 1, 1},   {kFOk, "f_ok", 0, 0},
    {kFAlive, "f_alive", 0, 0},     {kFPlaced, "f_placed", 0, 0},     {kFReady, "f_ready", 0, 0},
    {kFInside, "f_inside", 0, 0},   {kFDriving, "f_driving", 0, 0},   {kFOutside, "f_outside", 0, 0},
    {kFConstructed, "f_constructed", 0, 0}, {kFEmpty, "f_empty", 0, 0}, {kFOccupied, "f_occupied", 0, 0},
    {kFHasTask, "f_hastask", 0, 0}, {kFLinked, "f_linked", 0, 1},     {kFEnemy, "f_enemy", 1, 1},
    {kFAlly, "f_ally", 1, 1},       {kFNeutral, "f_neutral", 1, 1},   {kFDist, "f_dist", 2, 2},
    {kFDistXY, "f_distxy", 3, 3},   {kFInArea, "f_inarea", 1, 1},     {kFExceptArea, "f_exceptarea", 1, 1},
    {kFSee, "f_see", 1, 1},
};

// A null result means the code is no plain condition. The joining codes are not found here, so
// MatchFilter must deal with them first.
const TFilterCode* FindFilterCode(int32_t code) {
  for (const TFilterCode& c : kFilterCodes)
    if (c.code == code) return &c;
  return nullptr;
}

// Only reports; the caller still has to return false itself, as the text promises.
void ReportFilterError(TBuiltinCall* call, const std::string& text) {
  if (call) ReportScriptWarning(call->rt, call->thread, "Filter error: " + text + "  Result set to false");
}

// The unit's own position, or that of the vehicle or building holding it.
const tclovek* PositionHolder(const tclovek* u) {
  if (IsPersonUnit(u) && u->person.container) return u->person.container;
  return u;
}

// Compares the kind of the holder, not of the person, which is how f_inside and f_driving share
// one test. A person outside has no container and fails both.
bool IsPersonOfClassInside(const tclovek* u, uint8_t containerKind) {
  return IsPersonUnit(u) && u->person.container && u->person.container->kind == containerKind;
}

bool BuildingHoldsPeople(const tclovek* u) { return IsBuildingUnit(u) && u->building.insideCount > 0; }

// Expects a non-null unit and parameters already counted by MatchFilter. Unused entries of p are
// 0, so a condition with an optional parameter must look at n to tell a missing one from a given
// 0.
bool MatchCondition(const tclovek* u, int32_t code, const int32_t* p, int32_t n) {
  switch (code) {
    case kFType: return u->kind == p[0];
    case kFSide: return u->side == p[0];
    case kFNation: return u->nation == p[0];
    // A lower bound, not an exact match: {f_lives, 500} accepts 500 and 700 but not 499.
    case kFLives: return u->lives >= p[0];
    case kFClass: return IsPersonUnit(u) && u->person.class_ == p[0];
    case kFSex: return IsPersonUnit(u) && u->person.sex == p[0];
    case kFMinSkill:
    case kFMaxSkill: {
      // The skill number comes straight from the script and is used as an index, so it is limited
      // to 1..4 before the array is read. Outside that range both the minimum and the maximum test
      // fail.
      if (!IsPersonUnit(u) || p[0] < 1 || p[0] > 4) return false;
      const int32_t skill = u->person.skill[p[0]];
      return code == kFMinSkill ? skill >= p[1] : skill <= p[1];
    }
    case kFBType: return IsBuildingUnit(u) && BuildingKindOf(u) == p[0];
    case kFChassis: return IsVehicleUnit(u) && u->vehicle.chassis == p[0];
    case kFEngine: return IsVehicleUnit(u) && u->vehicle.engine == p[0];
    case kFControl: return IsVehicleUnit(u) && u->vehicle.control == p[0];
    case kFWeapon: return IsVehicleUnit(u) && u->vehicle.weapon == p[0];
    case kFBWeapon: return IsBuildingUnit(u) && u->building.turretWeapon == p[0];
    // Lives must exceed 250, so exactly 250 passes only when IsWoundedButAble accepts the unit.
    case kFOk: return u->placed && (u->lives > 250 || IsWoundedButAble(u));
    case kFAlive: return u->placed && u->lives > 0;
    case kFPlaced: return u->placed;
    case kFReady: return IsUnitFreeToAct(u);
    case kFInside: return IsPersonOfClassInside(u, kKindBuilding);
    case kFDriving: return IsPersonOfClassInside(u, kKindVehicle);
    case kFOutside: return IsPersonUnit(u) && !u->person.container;
    case kFConstructed: return IsBuildingUnit(u) && u->action == 18;
    case kFEmpty:
      // A vehicle counts as empty only with control value 1; one with another control value is not
      // empty even though it has no driver.
      if (IsVehicleUnit(u)) return u->vehicle.control == 1 && !u->vehicle.driver;
      return IsBuildingUnit(u) && IsEnterableBuilding(u) && u->building.insideCount == 0;
    case kFOccupied: return (IsVehicleUnit(u) && u->vehicle.driver) || BuildingHoldsPeople(u);
    case kFHasTask: return u->tasks && u->actionTarget;
    case kFLinked:
      if (!IsVehicleUnit(u) || !u->vehicle.remoteDriver) return false;
      // Without a parameter any remote driver will do; with one, its id must match.
      return n == 0 || u->vehicle.remoteDriver->id == p[0];
    // The side from the script is passed first and the unit's side second, so the attitude asked
    // for is that of the named side towards the unit. The order matters if the two sides regard
    // each other differently.
    case kFEnemy: return RuleAttitude(p[0], u->side) == 2;
    case kFAlly: return RuleAttitude(p[0], u->side) == 1;
    case kFNeutral: return RuleAttitude(p[0], u->side) == 0;
    // Both ends are measured from their holders, so a person in a vehicle is as far away as the
    // vehicle. Both holders must be placed, and the limit is inclusive: at {f_dist, 12, 5} a
    // distance of 5 passes and 6 fails.
    case kFDist: {
      const tclovek* other = UnitById(p[0]);
      if (!other) return false;
      const tclovek* a = PositionHolder(u);
      const tclovek* b = PositionHolder(other);
      return a->placed && b->placed && HexDistanceBetweenUnits(a, b) <= p[1];
    }
    case kFDistXY: {
      const tclovek* a = PositionHolder(u);
      return a->placed && HexDistance(a->x, a->y, p[0], p[1]) <= p[2];
    }
    case kFInArea: return IsUnitInArea(u, p[0]);
    // The plain opposite of f_inarea, so a unit that is off the map, or an area number out of
    // range, passes here.
    case kFExceptArea: return !IsUnitInArea(u, p[0]);
    // As See: what a side sees is kept by its fog group.
    case kFSee: return p[0] >= 0 && p[0] <= 8 && sightGroup[p[0]] <= 8 && u->seenBy[sightGroup[p[0]]] != 0;
    default: return false;
  }
}

bool MatchFilter(const tclovek* u, const TScriptValue& filter, TBuiltinCall* call);

// An AND or OR list from element `first` on; every element is a sub-filter, each preceded by
// any number of f_not.
bool MatchJunction(const tclovek* u, const TScriptValue& filter, int32_t first, bool isOr, TBuiltinCall* call) {
  // Set by f_not and used up by the next sub-filter; two in a row cancel out.
  bool invert = false;
  for (int32_t i = first; i < filter.ListCount(); ++i) {
    const TScriptValue& e = filter.ListElement(i);
    if (e.Kind() == TValueKind::Integer && e.IntegerPayload() == kFNot) {
      invert = !invert;
      continue;
    }
    if (e.Kind() != TValueKind::List) {
      ReportFilterError(call, "list or 'not' expected");
      return false;
    }
    // Inequality of two booleans flips the result when invert is set. For {f_or, {f_side, 1},
    // f_not, {f_type, 2}} and a unit of side 3 and kind 1, the first sub-filter gives false and
    // the loop goes on; the second gives false, is flipped to true and ends the OR with true.
    const bool v = MatchFilter(u, e, call) != invert;
    invert = false;
    if (isOr && v) return true;
    if (!isOr && !v) return false;
  }
  // Reached when no sub-filter settled the matter: an AND has met no false one and holds, an OR
  // has met no true one and fails. A list without sub-filters therefore gives true for AND and
  // false for OR.
  return !isOr;
}

bool MatchFilter(const tclovek* u, const TScriptValue& filter, TBuiltinCall* call) {
  // An empty filter sets no condition and accepts the unit.
  if (filter.Kind() != TValueKind::List || filter.ListCount() == 0) return true;
  const TScriptValue& head = filter.ListElement(0);
  // A list that begins with a sub-filter is an AND without its code, so reading starts at element
  // 0 instead of 1.
  if (head.Kind() == TValueKind::List) return MatchJunction(u, filter, 0, false, call);
  const int32_t code = ValueAsInteger(head);
  if (code == kFAnd) return MatchJunction(u, filter, 1, false, call);
  if (code == kFOr) return MatchJunction(u, filter, 1, true, call);
  // Starts at element 0, so that MatchJunction meets the f_not itself and flips the sub-filter
  // after it.
  if (code == kFNot) return MatchJunction(u, filter, 0, false, call);
  const TFilterCode* c = FindFilterCode(code);
  if (!c) return false;
  const int32_t n = filter.ListCount() - 1;
  if (n < c->minParams) {
    ReportFilterError(call, std::string("parameters missing in ") + c->name);
    return false;
  }
  if (n > c->maxParams) {
    ReportFilterError(call, std::string("too many parameters in ") + c->name);
    return false;
  }
  // Zeroed so that an omitted optional parameter reads as 0. The count check above keeps the loop
  // below within the three entries.
  int32_t params[3] = {};
  for (int32_t i = 0; i < n; ++i) params[i] = ValueAsInteger(filter.ListElement(i + 1));
  return MatchCondition(u, code, params, n);
}

bool InRangeOf(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

void SetIntegerList(TScriptValue& cell, std::initializer_list<int32_t> items) {
  const int32_t n = static_cast<int32_t>(items.size());
  // A list that already has the right length is filled in place, sparing the building of a new
  // one. Three integers for a cell holding two elements, or no integers at all, take the path
  // below and replace the cell's value.
  if (cell.Kind() == TValueKind::List && cell.ListCount() == n && n > 0) {
    int32_t i = 0;
    for (int32_t v : items) cell.MutableListElement(i++).SetInteger(v);
    return;
  }
  std::vector<TScriptValue> values;
  values.reserve(items.size());
  for (int32_t v : items) values.push_back(TScriptValue::Integer(v));
  cell = TScriptValue::List(std::move(values));
}

std::vector<int32_t> ListIntegers(const TScriptValue& list) {
  std::vector<int32_t> out;
  if (list.Kind() != TValueKind::List) {
    // A single value is treated as a list of one, so 7 gives {7}; an empty value gives no entries.
    if (!list.IsEmpty()) out.push_back(ValueAsInteger(list));
    return out;
  }
  out.reserve(static_cast<size_t>(list.ListCount()));
  for (int32_t i = 0; i < list.ListCount(); ++i) out.push_back(ValueAsInteger(list.ListElement(i)));
  return out;
}

TScriptValue HexPairValue(int32_t x, int32_t y) {
  return TScriptValue::List({TScriptValue::Integer(x), TScriptValue::Integer(y)});
}

// Reads the script variable afresh for each order, so a script can switch between queueing and
// replacing from one order to the next.
char ScriptOrderFlag() {
  return ValueIsTrue(ScriptGameVars().values[gamevar::kComQueue]) ? kCommandAdd : kCommandReplace;
}

// Works on a copy of the parameters; tick, flag and code are overwritten here, so values a caller
// sets in them have no effect. If the command cannot be written, nothing is sent and the result is
// false.
bool SendScriptOrder(uint8_t code, const std::vector<int32_t>& units, const TCommandRecord& parameters) {
  TCommandRecord r = parameters;
  r.tick = ScriptScheduler().gameTick;
  r.flag = ScriptOrderFlag();
  r.code = code;
  TCommandString text;
  if (!WriteScriptCommand(r, units, text)) return false;
  SendCommandString(text, kOrderFromGame);
  return true;
}

bool SendUnitsOrder(const std::vector<int32_t>& units, uint8_t code) { return SendScriptOrder(code, units, {}); }

bool SendUnitsOrderTo(const std::vector<int32_t>& units, uint8_t code, int32_t x, int32_t y) {
  TCommandRecord r;
  r.x = x;
  r.y = y;
  return SendScriptOrder(code, units, r);
}

bool SendUnitsOrderOnUnit(const std::vector<int32_t>& units, uint8_t code, int32_t unit) {
  TCommandRecord r;
  r.unit = unit;
  return SendScriptOrder(code, units, r);
}

bool SendUnitsOrderOnUnitTo(const std::vector<int32_t>& units, uint8_t code, int32_t unit, int32_t x, int32_t y) {
  TCommandRecord r;
  r.unit = unit;
  r.x = x;
  r.y = y;
  return SendScriptOrder(code, units, r);
}

// Carries a unit and a number; what they mean depends on the order code, which is not checked
// here.
bool SendUnitsOrderWithParameter(const std::vector<int32_t>& units, uint8_t code, int32_t unit, int32_t par) {
  TCommandRecord r;
  r.unit = unit;
  r.par = par;
  return SendScriptOrder(code, units, r);
}

// The number travels in the record's par field, not as text.
bool SendUnitsOrderText(const std::vector<int32_t>& units, uint8_t code, int32_t n) {
  TCommandRecord r;
  r.par = n;
  return SendScriptOrder(code, units, r);
}

bool SendUnitsOrderText4(const std::vector<int32_t>& units, uint8_t code, int32_t a, int32_t b, int32_t c, int32_t d) {
  TCommandRecord r;
  r.comb = {a, b, c, d};
  return SendScriptOrder(code, units, r);
}

// Builds a new list of attackers before sending. Ids outside 1..kMaxUnits and empty slots are
// dropped, buildings of four kinds are replaced by the people in them, and other units keep their
// place in the order.
bool SendAttackOrder(const std::vector<int32_t>& units, uint8_t code, int32_t target) {
  std::vector<int32_t> attackers;
  for (int32_t id : units) {
    if (!InRangeOf(id, 1, kMaxUnits)) continue;
    const tclovek* u = UnitById(id);
    if (!u) continue;
    // A building that is not placed gets -1 as well, so it stays in the list as itself.
    const int32_t kind = u->placed && IsBuildingUnit(u) ? BuildingKindOf(u) : -1;
    if (kind == 4 || kind == 5 || kind == 31 || kind == 35) {
      // A building that holds fighters attacks through them.
      for (int32_t i = 0; i < u->building.insideCount; ++i) {
        const tclovek* o = u->building.inside[i];
        // Occupants the caller named are skipped here because the outer loop adds them under their
        // own id; otherwise they would appear twice.
        if (o && std::find(units.begin(), units.end(), o->id) == units.end()) attackers.push_back(o->id);
      }
      continue;
    }
    attackers.push_back(id);
  }
  return SendUnitsOrderOnUnit(attackers, code, target);
}

pjednotka PlaceUnitCore(pjednotka u, bool effect) {
  if (!u) return nullptr;
  // A unit already on the map, or a person inside something, is returned unchanged, so a repeated
  // call does not place it a second time.
  if (u->placed || (IsPersonUnit(u) && u->person.container)) return u;
  RecomputeUnitAndHostStats(u);
  // Start and current hex are made equal, so the unit does not appear to be coming from an earlier
  // position.
  u->fromX = static_cast<int16_t>(u->x);
  u->fromY = static_cast<int16_t>(u->y);
  if (effect && IsPersonUnit(u) && ValueAsInteger(ReadGameVariable(kEnableHumanPrediction)) != 0) {
    // Predicted arrival: the person comes 525 ticks later (the unit loop places it then), a few
    // hexes off its place.
    u->animState3 = ScriptScheduler().gameTick + 525;
    // The offset is tried first, then its mirror image, and if both are off the map the unit keeps
    // its hex. From (40, 2) an offset of (3, -4) leads to (43, -2); if that is off the map, (37,
    // 6) is tried.
    const int32_t ox = RandomStream15(11) - 10, oy = RandomStream15(11) - 10;
    if (HexOnMap(u->x + ox, u->y + oy)) {
      u->x += ox;
      u->y += oy;
    } else if (HexOnMap(u->x - ox, u->y - oy)) {
      u->x -= ox;
      u->y -= oy;
    }
    // The unit is still not placed at this point, so a caller must not take a non-null result as
    // proof that it stands on the map.
    return u;
  }
  PutUnitOnMap(u, true);
  u->placed = true;
  // The driver's placed flag follows the vehicle's; RemoveUnitCore clears it again in the same
  // way.
  if (IsVehicleUnit(u) && u->vehicle.driver) u->vehicle.driver->placed = true;
  if (effect) SetUnitAction(u, 21, 0, 30);
  else SetUnitAction(u, 0, 0, 2);
  if (IsBuildingUnit(u)) {
    // Existing bases get the first chance to take in the building. Only a building of kind 0 or 1
    // still without a base then founds one, and power is recomputed last, when membership and
    // extension links are settled.
    AssignBasesToBuildings();
    const int32_t kind = BuildingKindOf(u);
    if ((kind == 0 || kind == 1) && u->building.base == 0) CreateBaseForDepot(u);
    LinkFactoryExtensions(u->side);
    if (u->building.base > 0) RecomputeBasePower(u->building.base);
  } else if (IsVehicleUnit(u)) {
    UpdateMoveDataForUnit(u, u->x, u->y, u->dir);
  }
  StampUnitTick(u);
  return u;
}

void RemoveUnitCore(pjednotka u) {
  if (!u) return;
  const bool person = IsPersonUnit(u);
  // Fetched before anything changes, since the branches below clear the person's container
  // pointer. A unit neither placed nor held has nothing to undo.
  pjednotka holder = person ? u->person.container : nullptr;
  if (!u->placed && !holder) return;
  ClearTaskQueue(u);
  if (!holder) {
    // Only a unit without a holder is taken off the map itself; a held person is detached from the
    // holder instead.
    TakeUnitOffMap(u, true);
  } else if (holder->kind == kKindVehicle) {
    if (holder->vehicle.driver == u) holder->vehicle.driver = nullptr;
    u->person.container = nullptr;
  } else {
    // The building is lifted off the map while its occupant list changes and put back afterwards,
    // so both calls must stay around the edit as a pair.
    RemoveUnitWithEntrance(holder, false);
    TBuildingTail& b = holder->building;
    // Closes the gap while keeping the order of the others. With {A, u, B} the write index ends at
    // 2, the list becomes {A, B, null} and the count 2.
    int32_t w = 0;
    for (int32_t i = 0; i < b.insideCount; ++i)
      if (b.inside[i] != u) b.inside[w++] = b.inside[i];
    for (int32_t i = w; i < b.insideCount; ++i) b.inside[i] = nullptr;
    b.insideCount = static_cast<uint8_t>(w);
    u->person.container = nullptr;
    PlaceUnitWithEntrance(holder, false);
  }
  u->placed = false;
  u->action = 0;
  u->state = 0;
  // Those inside stay linked to the removed unit but no longer count as placed.
  if (IsVehicleUnit(u) && u->vehicle.driver) u->vehicle.driver->placed = false;
  if (IsBuildingUnit(u))
    for (int32_t i = 0; i < u->building.insideCount; ++i)
      if (pjednotka o = u->building.inside[i]) o->placed = false;
}

bool IsUnitInArea(const tclovek* u, int32_t area) {
  if (area < 1 || area > AreaCount || !u) return false;
  // A person inside a vehicle or building is judged by the holder's hex and placed flag. An area
  // without a cell map contains no unit.
  const tclovek* at = PositionHolder(u);
  if (!u->placed && at == u) return false;
  if (!at->placed) return false;
  const tarea* a = Areas[area];
  return a && a->cells && a->cells->Contains(at->x, at->y);
}

// A null unit matches nothing, not even an empty filter.
bool UnitMatchesFilter(const tclovek* u, const TScriptValue& filter, TBuiltinCall* call) {
  return u && MatchFilter(u, filter, call);
}

// Orders list by the numbers in keys, ascending for sign 1 and descending for sign -1. With list
// {a, b, c} and keys {3, 1, 2}, sign 1 gives {b, c, a} and sign -1 gives {a, c, b}; single returns
// just the first of these.
void SortListByKeys(TScriptValue& result, const TScriptValue& list, const TScriptValue& keys, bool single, int32_t sign) {
  // Surplus elements of the longer list are left out of the result.
  const int32_t count = std::min(list.ListCount(), keys.ListCount());
  if (count == 0) {
    // With nothing to sort the result is the integer 0, not an empty list, for both forms.
    SetValueInteger(result, 0);
    return;
  }
  std::vector<std::pair<int64_t, int32_t>> order;
  order.reserve(static_cast<size_t>(count));
  // The key is widened to 64 bits before the sign is applied, so negating the lowest 32-bit value
  // cannot overflow. Its index travels along to find the element afterwards.
  for (int32_t i = 0; i < count; ++i)
    order.emplace_back(static_cast<int64_t>(sign) * ValueAsInteger(keys.ListElement(i)), i);
  // Stable, so elements with equal keys keep their order from the list, also when sorting
  // downwards.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (single) {
    result = list.ListElement(order.front().second);
    return;
  }
  std::vector<TScriptValue> items;
  items.reserve(order.size());
  for (const auto& [key, i] : order) items.push_back(list.ListElement(i));
  result = TScriptValue::List(std::move(items));
}

void ApplyBattleFlagOptions(BattleFlagRecord& flag, const TScriptValue& options, TBuiltinCall* call) {
  auto warn = [call](const std::string& text) {
    if (call) ReportScriptWarning(call->rt, call->thread, text);
  };
  // Limits a value to the 16-bit range, so a large script number stops at the end of the range
  // instead of wrapping round.
  auto field = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  for (int32_t i = 0; i < options.ListCount(); ++i) {
    const TScriptValue& option = options.ListElement(i);
    if (option.ListCount() < 2) {
      warn("BFoptions list format error.");
      continue;
    }
    const int32_t code = ValueAsInteger(option.ListElement(0));
    // Held in 64 bits so that adding 100 cannot overflow. A bonus turns into an inverse
    // percentage: 25 gives 10000 / 125 = 80, and -50 gives 10000 / 50 = 200.
    const int64_t value = ValueAsInteger(option.ListElement(1));
    // A bonus of -100 % or less would divide by zero or turn the factor over: the largest factor.
    const int16_t factor = value + 100 <= 0 ? INT16_MAX : field(RoundedQuotient(10000, value + 100));
    switch (code) {
      case 1: flag.factorHuman = factor; break;
      case 2: flag.factorVehicle = factor; break;
      case 3: flag.factorBuilding = factor; break;
      case 10: flag.range = field(value); break;
      case 20: flag.height = field(value); break;
      default: warn("BFoptions unknown option " + std::to_string(code) + "."); break;
    }
  }
  // Applied after all options, so the height ends up in 0..100 even if no option touched it.
  flag.height = std::clamp<int16_t>(flag.height, 0, 100);
}

// Reads each element as code, x, y, target unit, two parameters and a repeat flag, in that order;
// values after the seventh are ignored.
bool AppendTaskList(pjednotka u, const TScriptValue& list) {
  if (!u) return false;
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    TScriptValue element = list.ListElement(i);
    ValueAsList(element);
    TTaskNode* t = AppendTask(u, 1);
    if (element.ListCount() < 7) return false;
    const TScriptValue& code = element.ListElement(0);
    if (code.Kind() != TValueKind::String || code.StringView().size() != 1) return false;
    // The task code is the character's own value, so "A" is stored as 65.
    t->code = static_cast<uint8_t>(code.StringView()[0]);
    t->x = ValueAsInteger(element.ListElement(1));
    t->y = ValueAsInteger(element.ListElement(2));
    // The script gives a unit number, while the task holds the pointer found for it.
    t->target = UnitById(ValueAsInteger(element.ListElement(3)));
    t->param1 = ValueAsInteger(element.ListElement(4));
    t->param2 = ValueAsInteger(element.ListElement(5));
    t->repeat = ValueIsTrue(element.ListElement(6)) ? 1 : 0;
  }
  return true;
}

}  // namespace zk
