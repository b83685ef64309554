// How the fog of war is drawn. The world keeps its fog mode (`fogOff`): what units see, fire at
// and report follows it alike on every machine of a game. A viewer who plays no side, as the
// dedicated server's watch window, sees the whole map: while `WholeMapView` is set the world is
// drawn as with the fog off, and only the drawing reads it.
#pragma once
#include <cstdint>

#include "engine/world/USight.h"

namespace zk {

inline bool WholeMapView = false;

// The fog mode the world is drawn with: the world's, or 2 (all shown) for the whole map's view.
inline uint8_t DrawnFogMode() { return WholeMapView ? uint8_t(2) : fogOff; }
inline bool FogIsDrawn() { return DrawnFogMode() == 0; }

}  // namespace zk
