// The animations of building types as the drawing reads them from the 30-byte items of the rule
// tables' building phases, and the sprite sets they name: an animated part of the building type
// itself (set numbers -1 to -3) or a shared building effect (0 and above).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/RuleTables.h"

namespace zk {

// One animation entry. Item layout, little-endian: x, y, depth offset, set number, style (16-bit
// each), needs-work flag (byte), speed in frames per 350 ticks, phase offset, pause and second
// pause in ticks (16-bit each); bytes 19 to 29 are not used.
struct TBuildingAnimEntry {
  int16_t x = 0, y = 0, depth = 0;
  int16_t set = 0;    // -1..-3 an animated part of the type, 0 and above a building effect
  int16_t style = 0;  // 0 loop, 1 back and forth, 2 follows the aim
  bool needsWork = false;
  int16_t speed = 0, phaseOffset = 0, pause = 0, pause2 = 0;
};
TBuildingAnimEntry DecodeBuildingAnimItem(const TBuildingAnimItem& item);
TBuildingAnimItem EncodeBuildingAnimItem(const TBuildingAnimEntry& entry);

// The animated parts (1 to 3) that some phase of the type draws in some direction, ascending. The
// phases carry no level: every level of a type draws the same parts.
std::vector<int32_t> BuildingAnimatedParts(int32_t type);
// The building effects (rows with a sprite set: kind other than "N") that the type draws,
// ascending.
std::vector<int32_t> BuildingEffectsOfType(int32_t type);
// The file of a building effect's set ("buildings\efects\" + its name, ".gma" when the name
// carries no extension); empty for an effect without a set.
std::string BuildingEffectFile(int32_t effect);

}  // namespace zk
