#include "engine/render/UFogNodes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/UTriDraw.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

std::vector<std::unique_ptr<TFogShape>> FogShapeTable;

int FogNodeY(int c, int r) { return IsNodeOnMap(c, r) ? NodeToScreenY(c, r) : 12 * r - 6 * c - 6; }
int FogMidY(int c, int r, int c2, int r2) { return FogNodeY(c, r) + (FogNodeY(c2, r2) - FogNodeY(c, r)) / 2; }

void MakeFogShape(int c, int r, TFogShape& s) {
  s.column = c;
  s.row = r;
  const FogNodeRecord* n = NodeAt(c, r);
  s.type = n ? n->type : 0;
  const int Y = FogNodeY(c, r);
  int q[4] = {};
  switch (s.type) {
    case 1:
      q[0] = FogMidY(c, r, c - 1, r);
      q[1] = Y;
      q[2] = FogMidY(c, r, c + 1, r + 1);
      q[3] = FogNodeY(c, r - 1) + (Y - FogNodeY(c, r - 1)) / 2;
      s.y0 = q[3];
      s.y1 = std::max({q[0], q[1], q[2]});
      break;
    case 8:
      q[0] = Y + 3, q[1] = Y, q[2] = Y + 3, q[3] = Y - 6;
      s.y0 = q[3];
      s.y1 = Y + 3;
      break;
    case 2:
      q[0] = FogMidY(c, r, c - 1, r - 1);
      q[1] = Y;
      q[2] = FogMidY(c, r, c + 1, r);
      q[3] = Y + (FogNodeY(c, r + 1) - Y) / 2;
      s.y0 = std::min({q[0], q[1], q[2]});
      s.y1 = q[3];
      break;
    case 16:
      q[0] = Y - 3, q[1] = Y, q[2] = Y - 3, q[3] = Y + 6;
      s.y0 = Y - 3;
      s.y1 = q[3];
      break;
    default: {
      const int top = std::max({FogMidY(c, r - 1, c - 1, r - 1), FogNodeY(c, r - 1), FogMidY(c, r - 1, c + 1, r)});
      const int bottom = std::min({FogMidY(c, r + 1, c - 1, r), FogNodeY(c, r + 1), FogMidY(c, r + 1, c + 1, r + 1)});
      q[0] = q[1] = s.y0 = top;
      q[2] = q[3] = s.y1 = bottom;
      break;
    }
  }
  s.x0 = -kFogTileHalfWidth;
  s.x1 = kFogTileHalfWidth;
  const int qx[4] = {-7, 0, 7, 0};
  for (int i = 0; i < 4; ++i) {
    s.qx[i] = qx[i];
    s.qy[i] = q[i] - Y;
  }
  s.y0 -= Y;
  s.y1 -= Y;
}

int FogShapeDistance(const TFogShape& a, const TFogShape& b) {
  int d = std::abs(a.y0 - b.y0) + std::abs(a.y1 - b.y1);
  for (int i = 0; i < 4; ++i) d += std::abs(a.qy[i] - b.qy[i]);
  return d;
}

struct TPaint {
  int8_t flag;  // 0..2 = E1..E3, -1 none
  uint8_t a, b;
  bool rest;
};
struct TPainting {
  TPaint first, second;
};
constexpr TPaint kNoFogPaint{-1, 0, 0, false};
// By corner code a * 9 + b * 3 + c.
constexpr TPainting kPaintings[27] = {
    {{-1, 0, 0, true}, kNoFogPaint}, {{2, 1, 0, true}, kNoFogPaint},  {{2, 2, 0, true}, kNoFogPaint},
    {{1, 1, 0, true}, kNoFogPaint},  {{0, 0, 1, true}, kNoFogPaint},  {{0, 0, 1, true}, {2, 2, 1, false}},
    {{1, 2, 0, true}, kNoFogPaint},  {{0, 0, 1, true}, {1, 2, 1, false}}, {{0, 0, 2, true}, kNoFogPaint},
    {{0, 1, 0, true}, kNoFogPaint},  {{1, 0, 1, true}, kNoFogPaint},  {{1, 0, 1, true}, {2, 2, 1, false}},
    {{2, 0, 1, true}, kNoFogPaint},  {{-1, 1, 1, true}, kNoFogPaint}, {{2, 2, 1, true}, kNoFogPaint},
    {{2, 0, 1, true}, {1, 2, 1, false}}, {{1, 2, 1, true}, kNoFogPaint}, {{0, 1, 2, true}, kNoFogPaint},
    {{0, 2, 0, true}, kNoFogPaint},  {{1, 0, 1, true}, {0, 2, 1, false}}, {{1, 0, 2, true}, kNoFogPaint},
    {{-1, 1, 1, true}, kNoFogPaint}, {{0, 2, 1, true}, kNoFogPaint},  {{1, 1, 2, true}, kNoFogPaint},
    {{2, 0, 2, true}, kNoFogPaint},  {{2, 1, 2, true}, kNoFogPaint},  {{-1, 2, 2, true}, kNoFogPaint},
};

void PaintFogCorner(TTriangleWork& w, const TPaint& p) {
  w.edges[0] = w.edges[1] = w.edges[2] = 0;
  if (p.flag >= 0) w.edges[p.flag] = 1;
  FillCurvedTriangle(w, p.a, p.b, p.rest);
}

void RenderFogMask(const TFogShape& s, int a, int b, int c, TFogMask& mask) {
  TTriangleWork w;
  w.nodeColumn = s.column;
  w.nodeRow = s.row;
  w.kind = (s.type == 1 || s.type == 8) ? 1 : 2;
  w.levels[0] = uint8_t(a), w.levels[1] = uint8_t(b), w.levels[2] = uint8_t(c);
  // The window in the grid's rows (x) and columns (y), kept inside the mask.
  w.firstRow = std::max(s.x0, -7);
  w.endRow = std::min(s.x1, 8);
  w.firstColumn = std::max(s.y0, -20);
  w.endColumn = std::min(s.y1, 21);
  for (int i = 0; i < 4; ++i) w.q[i] = {s.qx[i], s.qy[i]};
  const TPainting& p = kPaintings[a * 9 + b * 3 + c];
  PaintFogCorner(w, p.first);
  if (p.second.flag >= 0) PaintFogCorner(w, p.second);
  mask.fill(2);
  for (int x = w.firstRow; x < w.endRow; ++x)
    for (int y = w.firstColumn; y < w.endColumn; ++y)
      mask[size_t((y + 20) * kFogMaskColumns + (x + 7))] =
          w.grid[size_t((x - w.firstRow) * kTriangleGridColumns + (y - w.firstColumn))];
}

// A shape's 26 masks are drawn when the fog is first drawn over a node of the shape: a run that
// never draws (the headless tools, a dedicated server) never draws them.
const TFogMask* ShapeMask(TFogShape& s, int a, int b, int c) {
  if (s.type != 1 && s.type != 2 && s.type != 8 && s.type != 16) return nullptr;
  if (a == b && b == c) return nullptr;
  auto& m = s.masks[size_t(a * 9 + b * 3 + c)];
  if (!m) {
    m = std::make_unique<TFogMask>();
    RenderFogMask(s, a, b, c, *m);
  }
  return m.get();
}

// The shapes of the table by what makes two equal: the type and window, and the four points but
// for the centre shape. A shape equal to one in the table is found at once, however many the map
// has.
using TFogShapeKey = std::array<int32_t, 13>;
struct TFogShapeKeyHash {
  size_t operator()(const TFogShapeKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (int32_t v : k) h = (h ^ uint32_t(v)) * 1099511628211ull;
    return size_t(h);
  }
};
std::unordered_map<TFogShapeKey, int32_t, TFogShapeKeyHash> FogShapeIndex;

TFogShapeKey FogShapeKey(const TFogShape& s) {
  TFogShapeKey k{s.type, s.x0, s.y0, s.x1, s.y1};
  if (s.type != 4)
    for (int i = 0; i < 4; ++i) k[size_t(5 + i)] = s.qx[i], k[size_t(9 + i)] = s.qy[i];
  return k;
}

}  // namespace

int FogShapeCount() { return int(FogShapeTable.size()); }
const TFogShape* FogShapeAt(int index) {
  return index >= 0 && index < int(FogShapeTable.size()) ? FogShapeTable[size_t(index)].get() : nullptr;
}
void FreeFogShapes() {
  FogShapeTable.clear();
  FogShapeIndex.clear();
}
void ClearFogShapeCount() { FreeFogShapes(); }

const TFogMask* FogShapeMask(int index, int a, int b, int c) {
  if (index < 0 || index >= int(FogShapeTable.size()) || a < 0 || b < 0 || c < 0 || a > 2 || b > 2 || c > 2) return nullptr;
  return ShapeMask(*FogShapeTable[size_t(index)], a, b, c);
}

uint8_t FogMaskCell(const TFogMask& mask, int x, int y) {
  x = std::clamp(x, -7, 7);
  y = std::clamp(y, -20, 20);
  return mask[size_t((y + 20) * kFogMaskColumns + (x + 7))];
}

int32_t FogShapeForNode(int column, int row) {
  TFogShape s;
  MakeFogShape(column, row, s);
  // The table never holds two equal shapes: an equal one is the only one.
  const TFogShapeKey key = FogShapeKey(s);
  if (const auto found = FogShapeIndex.find(key); found != FogShapeIndex.end()) return found->second;
  if (int(FogShapeTable.size()) >= kMaxFogShapes) {
    int best = -1, bestDistance = INT_MAX;
    for (size_t i = 0; i < FogShapeTable.size(); ++i) {
      if (FogShapeTable[i]->type != s.type) continue;
      const int d = FogShapeDistance(*FogShapeTable[i], s);
      if (d < bestDistance) best = int(i), bestDistance = d;
    }
    return best;
  }
  FogShapeTable.push_back(std::make_unique<TFogShape>(std::move(s)));
  const int32_t index = int32_t(FogShapeTable.size() - 1);
  FogShapeIndex.emplace(key, index);
  return index;
}

void BuildFogShapes() {
  FreeFogShapes();
  ForEachMapHex([](int x, int y) {
    int nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    static const int kOffset[7][2] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}, {0, 0}};
    for (const auto& [dx, dy] : kOffset)
      if (FogNodeRecord* n = NodeAt(nx + dx, ny + dy)) n->fogShape = FogShapeForNode(nx + dx, ny + dy);
  });
}

}  // namespace zk

namespace zk {
namespace {

uint8_t HexLevelOfNode(int nx, int ny) {
  int c = 0, r = 0;
  NodeToHexXY(nx, ny, c, r);
  return IsHexOnMap(c, r) ? GetHexVisibility(c, r) : 2;
}

void NodeCornerStates(int c, int r, uint8_t type, uint8_t& a, uint8_t& b, uint8_t& cc) {
  // Level b is drawn on the left of the node and level c on its right (see the painting table):
  // b is taken from the hex on the left, c from the hex on the right.
  if (type == 1 || type == 8) {
    a = HexLevelOfNode(c, r + 1), b = HexLevelOfNode(c - 1, r - 1), cc = HexLevelOfNode(c + 1, r);
  } else if (type == 2 || type == 16) {
    a = HexLevelOfNode(c, r - 1), b = HexLevelOfNode(c + 1, r + 1), cc = HexLevelOfNode(c - 1, r);
  } else {
    a = b = cc = HexLevelOfNode(c, r);
  }
}

}  // namespace

uint8_t GetHexVisibility(int x, int y) {
  switch (HexAt(x, y).drawnFog & 0x7F) {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
  }
}

void DrawNodeFog(std::vector<uint8_t>& buffer, const TRect& rect, int column, int row) {
  const FogNodeRecord* n = NodeAt(column, row);
  if (!n) return;
  const TFogShape* s = FogShapeAt(n->fogShape);
  if (!s) return;
  const int X = NodeColumnToScreenX(column, row), Y = NodeToScreenY(column, row, n->height);
  const TRect tile{X + s->x0, Y + s->y0, X + s->x1, Y + s->y1};
  if (!RectsIntersect(tile, rect)) return;
  uint8_t a = 2, b = 2, c = 2;
  NodeCornerStates(column, row, n->type, a, b, c);
  const TFogMask* mask = FogShapeMask(n->fogShape, a, b, c);
  const int w = rect.Right - rect.Left;
  const int left = std::max(tile.Left, rect.Left), right = std::min(tile.Right, rect.Right);
  for (int py = std::max(tile.Top, rect.Top); py < std::min(tile.Bottom, rect.Bottom); ++py) {
    uint8_t* row = buffer.data() + size_t(py - rect.Top) * size_t(w);
    if (!mask) {
      std::fill(row + (left - rect.Left), row + (right - rect.Left), a);  // one level over the whole tile
      continue;
    }
    // The mask's rows run along the screen's: a row of the tile inside the mask is one copy.
    const int my = py - Y;
    if (left - X >= -kFogTileHalfWidth && right - X <= kFogTileHalfWidth + 1 && my >= -20 && my <= 20) {
      std::memcpy(row + (left - rect.Left), mask->data() + size_t((my + 20) * kFogMaskColumns + (left - X + 7)),
                  size_t(right - left));
      continue;
    }
    for (int px = left; px < right; ++px) row[px - rect.Left] = FogMaskCell(*mask, px - X, my);
  }
}

void BuildFogMask(const TRect& rect, std::vector<uint8_t>& buffer) {
  const int w = std::max(0, rect.Right - rect.Left), h = std::max(0, rect.Bottom - rect.Top);
  buffer.assign(size_t(w) * size_t(h), 2);
  if (!CurrentMap || w == 0 || h == 0) return;
  const TRect range = ScreenRectToNodeRange(rect);
  for (int k = range.Left; k < range.Right; ++k) {
    // Every tile spans the 14 columns of pixels around its node's point: a column of nodes whose
    // tiles all miss the rectangle is passed over without reading a node.
    const int X = NodeColumnToScreenX(k, 0);
    if (X + kFogTileHalfWidth <= rect.Left || X - kFogTileHalfWidth >= rect.Right) continue;
    const int shift = (k - range.Left) / 2;
    for (int r = range.Top + shift; r < range.Bottom + shift; ++r) DrawNodeFog(buffer, rect, k, r);
  }
}

}  // namespace zk
