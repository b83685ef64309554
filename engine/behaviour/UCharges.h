// Charges laid by soldiers: a fused charge goes off by itself after its fuse has burnt down, a
// remote charge waits for its owner's order. Both live in the world's special-hex table; the
// friends around a fused charge are told to step aside.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// A charge with a running fuse at the unit's hex, owned by the unit; nothing when the hex already
// holds a charge or the table is full.
void PlantFusedCharge(pjednotka u);
// A charge waiting for the person's order at its hex; only while the person has none laid.
void PlantRemoteCharge(pjednotka person);
// Every unit of a friendly side in unit mode within the radius of (x, y), the warner with them,
// steps aside (a task "+" in front) unless it is walking off ("M") or laying a charge ("p").
void WarnUnitsAround(pjednotka u, int32_t x, int32_t y, int32_t radius);

}  // namespace zk
