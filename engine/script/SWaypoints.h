// Random hexes for the script (anywhere on the map, near a hex, inside an area) and the area
// waypoints: a corridor-shaped area turned into a small graph of at most 30 waypoints, and
// routes through that graph. Random hexes draw from stream 12, the waypoint choices from 14.
#pragma once
#include "engine/script/SScriptValue.h"

#include <cstdint>

namespace zk {

struct TBuiltinCall;

inline constexpr int32_t kMaxWaypoints = 30;

// A hex strictly inside the map (never a border row or a row's border column); (-1, -1) without map.
void RandomMapHex(int32_t& x, int32_t& y);
// A hex within r steps of (x, y), uniform over the ring of a uniformly drawn distance.
void RandomHexNear(int32_t x, int32_t y, int32_t r, int32_t& outX, int32_t& outY);
// A random cell of area n; (-1, -1) for an area number outside the table or an area without cells.
void RandomHexInArea(int32_t area, int32_t& x, int32_t& y);

// The waypoint matrix of area n: [waypoints [x, y]..., link rows]; empty for a bad area number.
TScriptValue AreaToWaypointMatrix(int32_t area);
// The route [x, y]... through the matrix's waypoints to each target in turn ([x, y], [x, y, r] or
// an area number); a target list too short is reported as a warning of the calling built-in.
TScriptValue RouteThroughWaypoints(const TScriptValue& matrix, const TScriptValue& targets, TBuiltinCall* call);

// Registers RandHex, RandHexArea, RandHexXYR, AreaToMatrix and WaypointsFromMatrix.
void RegisterWaypointBuiltins();

}  // namespace zk
