/*
 * Builds, publishes and frees the hex map together with the finer grid of nodes at the hexes'
 * corners and centres. CreateHexMap lays out the hexes, measures which nodes they touch, and then
 * allocates, types and edge-marks those nodes. CurrentMap, HexRows and NodeRows are set together
 * at the end and cleared together when that map is freed. The node lookups work only on the
 * current map.
 */
#include "engine/world/U_Map.h"

#include <stdexcept>

#include "engine/foundation/URandom.h"

namespace zk {

HexGrid* CurrentMap = nullptr;
// Goes up with each map created and does not change on freeing, so a stored value shows whether a
// new map has been built since.
uint32_t HexMapSerial = 0;
uint32_t FireBlockerSerial = 0;
HexRecord** HexRows = nullptr;
FogNodeRecord** NodeRows = nullptr;

namespace {

// The seven nodes of a hex relative to its base node (2x - y, x + y), with their types.
struct NodeOffset {
  int dc, dr;
  uint8_t type;
};
constexpr NodeOffset kHexNodes[7] = {{0, 0, 2}, {0, 1, 1}, {1, 2, 2}, {2, 2, 1},
                                     {2, 1, 2}, {1, 0, 1}, {1, 1, 4}};

void InitHexCell(HexRecord& h) {
  h = HexRecord{};
  h.zone = 1;
  h.ground = 1;
  for (auto& k : h.lastSeenKind) k = 255;
  h.drawnFog = 130;
  h.sectorX = -1;
  h.sectorY = -1;
}

void InitNode(FogNodeRecord& n) {
  n = FogNodeRecord{};
  // Two separate statements fix the order of the draws, which C++ leaves open within one
  // expression. The draws also make the heights depend on the order in which nodes are
  // initialised.
  const int32_t a = RandomStream3(2);
  const int32_t b = RandomStream3(2);
  n.heightOffset = static_cast<int8_t>(a - b);
  n.fog[1] = 255;
  n.type = 255;
  n.cover2 = 255;
}

// Relies on the start values set in CreateHexMap, high for the minima and 0 for the maxima.
void AddNodeToBounds(HexGrid& g, int c, int r) {
  if (r < g.firstNodeRow) g.firstNodeRow = static_cast<int16_t>(r);
  if (r > g.lastNodeRow) g.lastNodeRow = static_cast<int16_t>(r);
  if (c < g.firstNodeCol) g.firstNodeCol = static_cast<int16_t>(c);
  if (c > g.lastNodeCol) g.lastNodeCol = static_cast<int16_t>(c);
  if (c < g.nodeRowFirstCol[r]) g.nodeRowFirstCol[r] = static_cast<int16_t>(c);
  if (c > g.nodeRowLastCol[r]) g.nodeRowLastCol[r] = static_cast<int16_t>(c);
  if (r < g.nodeColFirstRow[c]) g.nodeColFirstRow[c] = static_cast<int16_t>(r);
  if (r > g.nodeColLastRow[c]) g.nodeColLastRow[c] = static_cast<int16_t>(r);
}

bool NodeOnGrid(const HexGrid& g, int c, int r) {
  // The overall bounds are tested first because r then indexes the per-row arrays.
  return c >= g.firstNodeCol && c <= g.lastNodeCol && r >= g.firstNodeRow && r <= g.lastNodeRow &&
         c >= g.nodeRowFirstCol[r] && c <= g.nodeRowLastCol[r];
}

// A corner node lies on the map's edge when one of its three neighbours of the other corner
// type is missing.
bool IsEdgeNode(const HexGrid& g, int c, int r, uint8_t type) {
  switch (type) {
    case 1: return !NodeOnGrid(g, c, r - 1) || !NodeOnGrid(g, c - 1, r) || !NodeOnGrid(g, c + 1, r + 1);
    case 2: return !NodeOnGrid(g, c - 1, r - 1) || !NodeOnGrid(g, c, r + 1) || !NodeOnGrid(g, c + 1, r);
    // Already marked as edge corners, so they stay so. Centres, type 4, are never edges.
    case 8:
    case 16: return true;
    default: return false;
  }
}

// Odd sides move inwards, so the rectangle never grows.
void AlignEven(TMapRect& r) {
  if (r.Left & 1) ++r.Left;
  if (r.Top & 1) ++r.Top;
  if (r.Right & 1) --r.Right;
  if (r.Bottom & 1) --r.Bottom;
}

}  // namespace

bool IsMapSizeAllowed(int width, int height) {
  // Rows shift right as they go down, by up to half the height, so the width plus that shift must
  // fit in the row storage.
  return width >= 1 && height >= 1 && height <= kMaxHexRows && width + (height + 1) / 2 <= kMaxHexCols;
}

// Refuses a bad size before allocating anything. The previous CurrentMap is replaced, not freed,
// so its owner must free it separately.
HexGrid* CreateHexMap(int width, int height) {
  if (!IsMapSizeAllowed(width, height)) throw std::length_error("Map too large");
  auto* g = new HexGrid{};
  for (int y = 0; y < height; ++y) {
    // The shift keeps the map's left side upright: with width 10, row 3 runs from column 2 to 11.
    g->firstCol[y] = static_cast<int16_t>((y + 1) / 2);
    g->lastCol[y] = static_cast<int16_t>(width + (y + 1) / 2 - 1);
  }
  g->firstRow = 0;
  g->lastRow = static_cast<int16_t>(height - 1);

  // The row pointers start as null, and rows outside the map stay null.
  g->nodeRows = new FogNodeRecord*[kMaxNodeRows]();
  g->hexRows = new HexRecord*[kMaxHexRows]();
  g->firstNodeRow = kMaxNodeRows;
  g->lastNodeRow = 0;
  for (int r = 0; r < kMaxNodeRows; ++r) {
    g->nodeRowFirstCol[r] = 0x7FFF;
    g->nodeRowLastCol[r] = 0;
  }
  g->firstNodeCol = kMaxNodeCols;
  g->lastNodeCol = 0;
  for (int c = 0; c < kMaxNodeCols; ++c) {
    g->nodeColFirstRow[c] = 0x7FFF;
    g->nodeColLastRow[c] = 0;
  }

  // The rows lie one after another in one block (see HexRows).
  HexRecord* const cells = new HexRecord[static_cast<size_t>(height) * kMaxHexCols];
  for (int y = 0; y < height; ++y) {
    HexRecord* row = cells + static_cast<size_t>(y) * kMaxHexCols;
    for (int x = 0; x < kMaxHexCols; ++x) InitHexCell(row[x]);
    g->hexRows[y] = row;
    // Only hexes inside the map widen the node bounds. Hex x 3, y 2 has its base at column 4, row
    // 5 and reaches column 6, row 7.
    for (int x = g->firstCol[y]; x <= g->lastCol[y]; ++x)
      for (const auto& n : kHexNodes) AddNodeToBounds(*g, 2 * x - y + n.dc, x + y + n.dr);
  }

  TMapRect& b = g->pixelBounds;
  // A hex lies at pixel x * 28 - y * 14, y * 18, with margins of 56 and 96 around. For 10 by 5
  // hexes this gives left -56, top -96, right 308 and bottom 168.
  b.Left = g->firstCol[g->firstRow] * 28 - g->firstRow * 14 - 56;
  b.Top = g->firstRow * 18 - 96;
  b.Right = g->lastCol[g->lastRow] * 28 - g->lastRow * 14 + 56;
  b.Bottom = g->lastRow * 18 + 96;
  AlignEven(b);
  g->innerPixelBounds = b;
  g->innerPixelBounds.Left += 56;
  g->innerPixelBounds.Right -= 56;

  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r) {
    FogNodeRecord* row = new FogNodeRecord[kMaxNodeCols]();
    g->nodeRows[r] = row;
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) InitNode(row[c]);
  }

  // Runs after all nodes are initialised, because InitNode resets the type. Neighbouring hexes
  // share corners and write the same type there.
  for (int y = 0; y < height; ++y)
    for (int x = g->firstCol[y]; x <= g->lastCol[y]; ++x)
      for (const auto& n : kHexNodes) g->nodeRows[x + y + n.dr][2 * x - y + n.dc].type = n.type;

  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) {
      FogNodeRecord& n = g->nodeRows[r][c];
      // Marking in place is possible because the test looks at whether neighbours exist, not at
      // their types.
      if (!IsEdgeNode(*g, c, r, n.type)) continue;
      if (n.type == 1) n.type = 8;
      else if (n.type == 2) n.type = 16;
    }

  CurrentMap = g;
  ++HexMapSerial;
  HexRows = g->hexRows;
  NodeRows = g->nodeRows;
  return g;
}

void FreeHexMap(HexGrid* grid) {
  if (!grid) return;
  // Row 0 points to the start of the single block that holds all hex rows, so this frees them all;
  // node rows were allocated one by one.
  delete[] grid->hexRows[0];
  for (int r = grid->firstNodeRow; r <= grid->lastNodeRow; ++r) delete[] grid->nodeRows[r];
  delete[] grid->hexRows;
  delete[] grid->nodeRows;
  // Freeing a map that is not current leaves the published pointers alone.
  if (grid == CurrentMap) {
    CurrentMap = nullptr;
    HexRows = nullptr;
    NodeRows = nullptr;
  }
  delete grid;
}

void ResetHexMap() { FreeHexMap(CurrentMap); }

bool IsNodeOnMap(int col, int row) { return CurrentMap && NodeOnGrid(*CurrentMap, col, row); }

// The pointer is valid until the map is freed; off the map, or without one, it is null.
FogNodeRecord* NodeAt(int col, int row) {
  return IsNodeOnMap(col, row) ? &NodeRows[row][col] : nullptr;
}

}  // namespace zk
