// The ground layer: a floating (wrapping, scrollable) 16-bit layer with depth of the view's size,
// named "ground", drawn from the terrain sections (or the ground image, or black) where the
// dirty-rectangle manager says the ground changed; and the copy of the ground into the world
// layer with the fog of war for every rectangle the object pass redraws.
#pragma once
#include <cstdint>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk {

TLayer* GroundLayer();
void InitGroundLayer();
void ResetGroundLayer();
void FreeGroundLayer();
void RebuildGround();
// The per-frame ground pass; `tick` gives the animated ground its frame.
void DrawGroundLayer(int32_t tick);
void MarkHexDirty(int column, int row);
// rect in world pixels; copies the ground of the rectangle into the layer with its fog.
void RestoreGroundWithFog(const TRect& rect, TLayer* layer);
// The fog state RestoreGroundWithFog uses for a world rectangle: 1 visible, 2 explored,
// 4 unexplored, anything else mixed.
uint8_t GroundFogState(const TRect& rect);
// Rounds a rectangle outward to even edges, so that no odd edge pixel is left undrawn.
void AlignRectEvenOutward(TRect& r);

}  // namespace zk
