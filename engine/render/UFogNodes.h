// Fog shapes of the corner nodes: every node owns a small fog tile shaped by the terrain heights
// around it. For every distinct node shape the tiles of all combinations of its three
// neighbouring hex levels are rendered once when the ground is built (curved borders between
// the levels) and only copied while drawing. Levels: 0 visible, 1 explored, 2 unexplored.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zk {

constexpr int kMaxFogShapes = 1000;
// Every tile spans the pixels from 7 left of its node's point to 7 right of it (exclusive).
constexpr int kFogTileHalfWidth = 7;
constexpr int kFogMaskColumns = 15;  // x -7..7
constexpr int kFogMaskCells = 41;    // y -20..20
// A tile's levels row by row (y -20..20), each row the columns x -7..7.
using TFogMask = std::array<uint8_t, kFogMaskColumns * kFogMaskCells>;

struct TFogShape {
  int32_t column = 0, row = 0;  // the node that made the shape
  uint8_t type = 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the window, relative to the node's screen point
  int32_t qx[4] = {}, qy[4] = {};          // Q1..Q4, relative likewise
  std::array<std::unique_ptr<TFogMask>, 27> masks;  // [a * 9 + b * 3 + c], drawn when first asked for
};

int FogShapeCount();
const TFogShape* FogShapeAt(int index);
// Forgets every shape and mask; ClearFogShapeCount is the same for the ground layer's creation.
void FreeFogShapes();
void ClearFogShapeCount();
// Builds the shapes of the current map and gives every node of a hex its shape number.
void BuildFogShapes();
// The mask of shape `index` for the corner levels a, b, c (0..2), drawn when first asked for; none
// for one level on all three corners, for the centre shape and for a shape not in the table.
const TFogMask* FogShapeMask(int index, int a, int b, int c);
// The shape number for a node (an equal shape is shared; a full table gives the closest shape of
// the node's type).
int32_t FogShapeForNode(int column, int row);
// The drawing level of a mask cell (x -7..7, y -20..20; outside: the nearest cell).
uint8_t FogMaskCell(const TFogMask& mask, int x, int y);

}  // namespace zk

namespace zk {
struct TRect;
// The drawing level of a hex's drawn fog state: 0 visible, 1 explored, 2 unexplored.
uint8_t GetHexVisibility(int x, int y);
// The per-pixel fog levels of a world rectangle, rows of its width, from the nodes' tiles; pixels
// no tile covers are 2.
void BuildFogMask(const TRect& rect, std::vector<uint8_t>& buffer);
// One node's tile written into a fog buffer of the rectangle.
void DrawNodeFog(std::vector<uint8_t>& buffer, const TRect& rect, int column, int row);
}  // namespace zk
