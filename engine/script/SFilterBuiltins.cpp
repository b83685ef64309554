/*
 * Answers script questions about sets of units: which ones pass a filter, which listed one is
 * nearest, and how a list is ordered by keys. The selections collect plain identifiers and turn
 * them into a script list at the end. Whole-map searches walk the unit table, while the search
 * inside an area walks the area's hexes, so their results come in different orders. Invalid areas
 * and identifiers produce an empty list or 0.
 */
#include "engine/script/SFilterBuiltins.h"

#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"

#include <vector>

namespace zk {
namespace {

enum : int32_t {
  kFilterAllUnits = 69, kFilterUnitsInArea = 70, kFilterUnitsExceptArea = 71, kUnitFilter = 72,
  kNearestUnitToXY = 73, kNearestUnitToUnit = 74, kAllNearestUnitToUnit = 75, kSortListByListAsc = 76,
  kSortListByListDesc = 77, kWorstFromListByList = 78, kBestFromListByList = 79
};

// Starting distance of the search: a unit this far away or farther is never chosen.
constexpr int32_t kFarAway = 100000;

// On the map by itself: placed, and no person inside a vehicle or building.
bool StandsOnMap(const tclovek* u) { return u && u->placed && !(IsPersonUnit(u) && u->person.container); }

TScriptValue IdList(const std::vector<int32_t>& ids) {
  std::vector<TScriptValue> items;
  items.reserve(ids.size());
  for (int32_t id : ids) items.push_back(TScriptValue::Integer(id));
  return TScriptValue::List(std::move(items));
}

void FilterAllUnitsBuiltin(TBuiltinCall& call) { call.result = IdList(FilterAllUnits(call.L(1), &call)); }

void FilterUnitsInAreaBuiltin(TBuiltinCall& call) { call.result = IdList(FilterUnitsInArea(call.I(1), call.L(2), &call)); }

void FilterUnitsExceptAreaBuiltin(TBuiltinCall& call) {
  std::vector<int32_t> ids;
  const int32_t n = call.I(1);
  // An area that does not exist or has no cells gives an empty list, not all units, although no
  // unit lies inside it.
  if (n >= 1 && n <= AreaCount && Areas[n] && Areas[n]->cells) {
    const TAreaBitmap& a = *Areas[n]->cells;
    for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
      const tclovek* u = UnitTable[id];
      if (StandsOnMap(u) && !a.Contains(u->x, u->y) && UnitMatchesFilter(u, call.L(2), &call)) ids.push_back(id);
    }
  }
  call.result = IdList(ids);
}

// Tests only the listed units. There is no test for standing on the map, so people inside vehicles
// and units not yet placed can pass.
void UnitFilterBuiltin(TBuiltinCall& call) {
  std::vector<int32_t> ids;
  for (int32_t id : ListIntegers(call.L(1))) {
    const tclovek* u = id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr;
    if (u && UnitMatchesFilter(u, call.L(2), &call)) ids.push_back(id);
  }
  call.result = IdList(ids);
}

// The first of the nearest listed units to (x, y); people inside something take part at their
// container's position only when `inside` is set.
int32_t NearestListed(const TScriptValue& list, int32_t x, int32_t y, bool inside) {
  int32_t best = 0, bestDist = kFarAway;
  for (int32_t id : ListIntegers(list)) {
    const tclovek* u = id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr;
    if (!u) continue;
    const tclovek* at = u;
    if (IsPersonUnit(u) && u->person.container) {
      if (!inside) continue;
      at = u->person.container;
    }
    // For a person inside something, the carrier must be on the map and supplies the position, but
    // the person's own identifier is returned.
    if (!at->placed) continue;
    const int32_t d = HexDistance(at->x, at->y, x, y);
    // The strict comparison keeps the earlier unit on a tie: distances 5, 3, 3 select the second.
    // With no usable unit the result stays 0.
    if (d < bestDist) {
      best = id;
      bestDist = d;
    }
  }
  return best;
}

void NearestUnitToXYBuiltin(TBuiltinCall& call) {
  SetValueInteger(call.result, NearestListed(call.L(1), call.I(2), call.I(3), false));
}

void NearestUnitToUnitBuiltin(TBuiltinCall& call) {
  const int32_t id = call.I(2);
  const tclovek* u = id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr;
  // The reference unit must stand on the map by itself, even for call 75; that call only lets
  // listed people inside something take part. The reference unit is not excluded from the list, so
  // it competes at distance 0 if listed.
  if (!StandsOnMap(u)) {
    SetValueInteger(call.result, 0);
    return;
  }
  SetValueInteger(call.result, NearestListed(call.L(1), u->x, u->y, call.index == kAllNearestUnitToUnit));
}

void SortBuiltin(TBuiltinCall& call) {
  TScriptValue& list = ValueAsList(call.V(1));
  TScriptValue& keys = ValueAsList(call.V(2));
  // The four calls differ in two settings: 76 sorts the whole list with sign 1, 77 with -1, 78
  // asks for a single result with sign 1, and 79 for a single result with -1.
  const bool single = call.index == kWorstFromListByList || call.index == kBestFromListByList;
  const int32_t sign = call.index == kSortListByListDesc || call.index == kBestFromListByList ? -1 : 1;
  SortListByKeys(call.result, list, keys, single, sign);
}

}  // namespace

std::vector<int32_t> FilterAllUnits(const TScriptValue& filter, TBuiltinCall* call) {
  std::vector<int32_t> ids;
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id)
    if (const tclovek* u = UnitTable[id]; StandsOnMap(u) && UnitMatchesFilter(u, filter, call)) ids.push_back(id);
  return ids;
}

std::vector<int32_t> FilterUnitsInArea(int32_t n, const TScriptValue& filter, TBuiltinCall* call) {
  std::vector<int32_t> ids;
  if (n >= 1 && n <= AreaCount && Areas[n] && Areas[n]->cells) {
    const TAreaBitmap& a = *Areas[n]->cells;
    for (int32_t j = 0; j < a.height; ++j)
      for (int32_t i = 0; i < a.width; ++i) {
        const int32_t x = a.x0 + i, y = a.y0 + j;
        // An area's rectangle may reach past the map edge, so this test must come before HexAt.
        // Contains then leaves out hexes of the rectangle that are not in the area.
        if (IsHexOutsideMap(x, y) || !a.Contains(x, y)) continue;
        const tclovek* u = HexAt(x, y).unit;
        // A unit covering several hexes is taken once, at its own position.
        if (u && u->x == x && u->y == y && UnitMatchesFilter(u, filter, call)) ids.push_back(u->id);
      }
  }
  return ids;
}

void RegisterFilterBuiltins() {
  RegisterBuiltinHandler(kFilterAllUnits, FilterAllUnitsBuiltin);
  RegisterBuiltinHandler(kFilterUnitsInArea, FilterUnitsInAreaBuiltin);
  RegisterBuiltinHandler(kFilterUnitsExceptArea, FilterUnitsExceptAreaBuiltin);
  RegisterBuiltinHandler(kUnitFilter, UnitFilterBuiltin);
  RegisterBuiltinHandler(kNearestUnitToXY, NearestUnitToXYBuiltin);
  RegisterBuiltinHandler(kNearestUnitToUnit, NearestUnitToUnitBuiltin);
  RegisterBuiltinHandler(kAllNearestUnitToUnit, NearestUnitToUnitBuiltin);
  for (int32_t i = kSortListByListAsc; i <= kBestFromListByList; ++i) RegisterBuiltinHandler(i, SortBuiltin);
}

}  // namespace zk
