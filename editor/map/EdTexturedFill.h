// The editor's textured ground: every hex cell filled with the texture pattern its centre node
// names (the node's terrain value), shaped by the heights of its six corner nodes, span by span
// into a 16-bit layer with depth. The spans are clipped to the layer's clip rectangle unless the
// whole cell lies inside it.
#pragma once
#include <cstdint>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk::editor {

struct TTexturePattern;

// Where the spans go, the view origin in map pixels that places the textures, and the switches.
struct TTexturedFill {
  TLayer* target = nullptr;
  bool noClipping = false;
  const TTexturePattern* texture = nullptr;
  int32_t viewX = 0, viewY = 0;
  bool heightsHidden = false;
  bool terrainHidden = false;
  bool texturesOff = false;
  // The texture number of a hex in place of its centre node's terrain value (the editor's ground
  // after edits); none reads the node.
  int (*textureNumberOf)(int column, int row) = nullptr;
};
TTexturedFill& TexturedFill();
void SetSpanTarget(TLayer* layer);

// One row span from x1 to x2 (either order) at y, in target pixels.
void FillTexturedSpan(int32_t x1, int32_t x2, int32_t y);
// The cell of hex (column, row) with its top-left at (x, y).
void FillTexturedHexCell(int32_t x, int32_t y, int column, int row);
void DrawTexturedHex(int column, int row);
void DrawTexturedHexInMap(int column, int row);
bool HexInsideClip(int column, int row);
// Every cell that covers the rectangle of map pixels.
void ForEachCellInRect(const TRect& rect);

}  // namespace zk::editor
