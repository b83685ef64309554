// Small pieces the later built-in families share: a unit argument, integer and list results, and
// the hexes of an area as the built-ins visit them (row by row from the top, inside the map,
// cell bit set).
#pragma once
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptValue.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk::kit {

// The unit an argument names; nullptr outside 1..2000 or for an empty slot.
inline pjednotka ArgUnit(int32_t id) { return id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr; }

inline void Int(TBuiltinCall& call, int32_t v) { SetValueInteger(call.result, v); }
inline void Bool(TBuiltinCall& call, bool v) { SetValueBoolean(call.result, v); }

inline TScriptValue IntList(const std::vector<int32_t>& items) {
  std::vector<TScriptValue> values;
  values.reserve(items.size());
  for (int32_t v : items) values.push_back(TScriptValue::Integer(v));
  return TScriptValue::List(std::move(values));
}

inline bool ValidSide(int32_t side) { return side >= 0 && side <= 8; }

// Area n with a cell map; nullptr for no area.
inline const TAreaBitmap* AreaCells(int32_t n) {
  return n >= 1 && n <= AreaCount && Areas[n] && Areas[n]->cells ? Areas[n]->cells : nullptr;
}
inline bool AreaExists(int32_t n) { return n >= 1 && n <= AreaCount && Areas[n]; }

// The hex lies in the area's rectangle, inside the map, with its cell bit set.
inline bool HexInArea(const TAreaBitmap& a, int32_t x, int32_t y) { return !IsHexOutsideMap(x, y) && a.Contains(x, y); }

template <typename F>
void ForEachAreaHex(const TAreaBitmap& a, F&& f) {
  for (int32_t j = 0; j < a.height; ++j)
    for (int32_t i = 0; i < a.width; ++i) {
      const int32_t x = a.x0 + i, y = a.y0 + j;
      if (HexInArea(a, x, y)) f(x, y);
    }
}

// Placed, and not a person inside a vehicle or building.
inline bool StandsByItself(const tclovek* u) { return u && u->placed && !(IsPersonUnit(u) && u->person.container); }

// A file name a script gives for a file of a fixed folder: no folder part and nothing that climbs
// out of the folder, so that a mission cannot reach other files.
inline bool PlainFileName(const std::string& name) {
  if (name.empty()) return false;
  return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace zk::kit
