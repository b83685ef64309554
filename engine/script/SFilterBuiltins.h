// The built-ins that select units by the filter language (all units, inside or outside an area,
// of a list), find the nearest unit of a list, and sort a list by a list of keys.
#pragma once
#include "engine/script/SScriptValue.h"

#include <cstdint>
#include <vector>

namespace zk {

struct TBuiltinCall;

// The units standing on the map by themselves that pass the filter: all of them in identifier
// order, or those whose own hex lies in area n, row by row. Filter problems are warnings of the
// calling built-in when there is one.
std::vector<int32_t> FilterAllUnits(const TScriptValue& filter, TBuiltinCall* call);
std::vector<int32_t> FilterUnitsInArea(int32_t area, const TScriptValue& filter, TBuiltinCall* call);

// Registers built-ins 69 to 79.
void RegisterFilterBuiltins();

}  // namespace zk
