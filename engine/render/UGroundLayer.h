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
// n pixels through the shading table `shade` (the world's own table worked out without it on a 565
// display), as explored ground under the fog shows.
void ShadePixelRun(uint16_t* to, const uint16_t* from, int n, const uint16_t* shade);
// n pixels by the fog mask's levels: bit 1 black, else bit 0 shaded, else as they are.
void CopyFogMaskedRun(uint16_t* to, const uint16_t* from, const uint8_t* levels, int n, const uint16_t* shade);
// A water image (one byte of water flags a map pixel, byte (0, 0) at world pixel (-56, -96)) whose
// flags the ground's depth takes where the terrain is drawn; none: depth 32.
void SetGroundWaterImage(const TLayer* image);
// The fog masks kept between frames drawn again when next used: all of them, or those of the
// squares a world rectangle touches (its fog changed).
void InvalidateFogMasks();
void InvalidateFogMasksIn(const TRect& world);
// Rounds a rectangle outward to even edges, so that no odd edge pixel is left undrawn.
void AlignRectEvenOutward(TRect& r);

}  // namespace zk
