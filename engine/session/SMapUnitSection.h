// The unit section of the map-state file ("NEW_UNITS"): every person, vehicle, building and crate
// with a definition block, from which the unit is created again with its old identifier, and a
// game-state block with its running state, task queue and references to other units.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

void WriteUnitsSection();
void ReadUnitsSection();
void WriteUnit(const tclovek& u);
// The building block of a definition: type, level, base and the laboratory kinds, on one line.
void WriteBuildingDefinition(int32_t type, int32_t level, int32_t base, int32_t labKind1, int32_t labKind2);
// After the whole file is read: people standing on the map are put on it and every unit's
// derived values are computed again.
void RebuildUnitsAfterLoad();

}  // namespace zk
