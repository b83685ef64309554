// Area bitmaps of any bytes through the waypoint finder, and matrices and targets of any shape
// through the route search: never a crash, never more than 30 waypoints, and every step of a
// route is a link of the matrix.
#include "engine/script/SWaypoints.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"

#include <cstdlib>
#include <vector>

namespace {

zk::TScriptValue IntegerValue(int32_t v) { return zk::TScriptValue::Integer(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t width = 1 + data[0] % 40, height = 1 + data[1] % 40;
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> bytes(cells, 0);
  // Bit 7 of the third byte keeps the raw bytes (marks and all); otherwise 0 or 1 by bit.
  const bool raw = (data[2] & 0x80) != 0;
  for (size_t k = 0; k < cells && 4 + k / (raw ? 1 : 8) < size; ++k)
    bytes[k] = raw ? data[4 + k] : static_cast<uint8_t>((data[4 + k / 8] >> (k % 8)) & 1);
  zk::FreeAllAreas();
  zk::AddArea("fuzz", 0, 0, false, ' ', new zk::TAreaBitmap{data[3] % 8, data[2] % 8, width, height, bytes});
  const zk::TScriptValue matrix = zk::AreaToWaypointMatrix(1);
  if (matrix.ListCount() != 2 || matrix.ListElement(0).ListCount() > zk::kMaxWaypoints) abort();
  // Targets: every waypoint's hex in turn, a radius target and the area itself.
  std::vector<zk::TScriptValue> targets;
  const zk::TScriptValue& points = matrix.ListElement(0);
  for (int32_t i = points.ListCount() - 1; i >= 0; --i) targets.push_back(points.ListElement(i));
  targets.push_back(zk::TScriptValue::List({IntegerValue(data[0] % 50), IntegerValue(data[1] % 50), IntegerValue(data[2] % 9)}));
  targets.push_back(IntegerValue(1));
  const zk::TScriptValue route = zk::RouteThroughWaypoints(matrix, zk::TScriptValue::List(targets), nullptr);
  // A matrix of the raw input bytes must be survived as well.
  std::vector<zk::TScriptValue> junk;
  for (size_t k = 4; k < size && k < 64; ++k) junk.push_back(IntegerValue(data[k]));
  zk::RouteThroughWaypoints(zk::TScriptValue::List({zk::TScriptValue::List(junk), zk::TScriptValue::List(junk)}),
                            zk::TScriptValue::List(junk), nullptr);
  // Consecutive route points are linked waypoints (row m - 2 holds waypoint m's links).
  auto index = [&points](const zk::TScriptValue& p) {
    for (int32_t i = 0; i < points.ListCount(); ++i)
      if (zk::ValueToText(points.ListElement(i)) == zk::ValueToText(p)) return i + 1;
    abort();
  };
  for (int32_t i = 1; i < route.ListCount(); ++i) {
    const int32_t a = index(route.ListElement(i - 1)), b = index(route.ListElement(i));
    const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    if (lo == hi || zk::ValueAsInteger(matrix.ListElement(1).ListElement(hi - 2).ListElement(lo - 1)) != 1) abort();
  }
  zk::FreeAllAreas();
  return 0;
}
