/*
 * Paints terrain cells as horizontal spans of a repeating texture. ForEachCellInRect picks the
 * cells, DrawTexturedHexInMap drops those off the map and decides about clipping, DrawTexturedHex
 * chooses texture and position, and FillTexturedHexCell cuts the cell into spans for
 * FillTexturedSpan. Target, texture, view origin and switches travel through the one shared
 * TexturedFill state, not as arguments, so target and view must be set before drawing.
 */
#include "editor/map/EdTexturedFill.h"

#include <algorithm>

#include "editor/map/EdTextures.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// A remainder that is never negative, so textures also repeat left of and above the map origin:
// Mod(-3, 64) is 61. The 64-bit argument keeps the callers' sum of pixel and view origin from
// overflowing.
int Mod(int64_t a, int b) { return b <= 0 ? 0 : int(((a % b) + b) % b); }

// The height of the corner node in direction d from the hex's centre node (0 without a node).
int CornerNodeHeight(int c, int r, int d) {
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  const FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
  return n ? n->height : 0;
}

void Span(int32_t x1, int32_t x2, int32_t y) { FillTexturedSpan(x1, x2, y); }

}  // namespace

TTexturedFill& TexturedFill() {
  static TTexturedFill f;
  return f;
}

void SetSpanTarget(TLayer* layer) { TexturedFill().target = layer; }

void FillTexturedSpan(int32_t x1, int32_t x2, int32_t y) {
  const TTexturedFill& f = TexturedFill();
  TLayer* t = f.target;
  const TTexturePattern* tex = f.texture;
  if (!t || !tex || tex->width == 0 || tex->height == 0) return;
  int32_t a = std::min(x1, x2), b = std::max(x1, x2);
  if (!f.noClipping) {
    if (y < t->clip.Top || y >= t->clip.Bottom) return;
    // Clamping squeezes a span wholly beside the clip rectangle onto one column, which the
    // equality test then drops: with Right = 100, 120..130 becomes 99..99.
    a = std::clamp(a, t->clip.Left, t->clip.Right - 1);
    b = std::clamp(b, t->clip.Left, t->clip.Right - 1);
    if (a == b) return;
  } else {
    if (a == b) return;
    // The right end is exclusive on this path: 10 to 24 fills pixels 10..23.
    --b;
  }
  // These limits protect the layer's memory on both paths, even if the clip rectangle is larger
  // than the layer.
  if (y < 0 || y >= t->height) return;
  a = std::max(a, 0);
  b = std::min(b, t->width - 1);
  uint16_t* row = t->Row(y);
  uint16_t* depth = t->HasDepth() ? t->ZRow(y) : nullptr;
  // Adding the view origin ties the texture to the map, so it scrolls with the ground instead of
  // sliding under it.
  const int v = Mod(int64_t(y) + f.viewY, tex->height);
  const size_t pitch = tex->pitch ? tex->pitch : tex->width;
  for (int32_t x = a; x <= b; ++x) {
    const int u = Mod(int64_t(x) + f.viewX, tex->width);
    const size_t at = size_t(v) * pitch + size_t(u);
    row[x] = at < tex->pixels.size() ? tex->palette16[tex->pixels[at]] : 0;
    if (depth) depth[x] = 32;
  }
}

void FillTexturedHexCell(int32_t x, int32_t y, int c, int r) {
  const TTexturedFill& f = TexturedFill();
  if (f.terrainHidden) return;
  auto corner = [&](int d, int offset) { return y + offset - (f.heightsHidden ? 0 : CornerNodeHeight(c, r, d)); };
  // A level cell is 28 pixels wide and 24 high; each corner moves up by its node's height.
  int yT = corner(0, 0), yUR = corner(1, 6), yLR = corner(2, 18), yB = corner(3, 24), yLL = corner(4, 18), yUL = corner(5, 6);
  const int xm = x + 14;
  // Left half.
  if (yT < yUL) {
    for (int yy = yT; yy < yUL; ++yy) Span(x + (yUL - yy) * 14 / (yUL - yT), xm, yy);
  } else if (yUL < yT) {
    for (int yy = yUL; yy < yT; ++yy) Span(x, x + (yy - yUL) * 14 / (yT - yUL), yy);
    // With the side corner above the tip, the slanted part already reaches down to yT, so the
    // middle must start there or rows would be filled twice.
    yUL = yT;
  }
  if (yLL < yB) {
    for (int yy = yLL; yy < yB; ++yy) Span(x + (yy - yLL) * 14 / (yB - yLL), xm, yy);
  } else if (yB < yLL) {
    for (int yy = yB; yy < yLL; ++yy) Span(x, x + (yLL - yy) * 14 / (yLL - yB), yy);
    yLL = yB;
  }
  for (int yy = yUL; yy < yLL; ++yy) Span(x, xm, yy);
  // Right half.
  if (yT < yUR) {
    for (int yy = yT; yy < yUR; ++yy) Span(xm, xm + (yy - yT) * 14 / (yUR - yT), yy);
  } else if (yUR < yT) {
    for (int yy = yUR; yy < yT; ++yy) Span(xm + (yT - yy) * 14 / (yT - yUR), x + 28, yy);
    yUR = yT;
  }
  if (yLR < yB) {
    for (int yy = yLR; yy < yB; ++yy) Span(xm, xm + (yB - yy) * 14 / (yB - yLR), yy);
  } else if (yB < yLR) {
    for (int yy = yB; yy < yLR; ++yy) Span(xm + (yy - yB) * 14 / (yLR - yB), x + 28, yy);
    yLR = yB;
  }
  for (int yy = yUR; yy < yLR; ++yy) Span(xm, x + 28, yy);
}

void DrawTexturedHex(int c, int r) {
  int number = 0;
  if (TexturedFill().textureNumberOf) {
    number = TexturedFill().textureNumberOf(c, r);
  } else {
    int nx = 0, ny = 0;
    HexToNodeXY(c, r, nx, ny);
    const FogNodeRecord* centre = NodeAt(nx, ny);
    number = centre ? centre->worldValue : 0;
  }
  if (number == 0) return;
  // An empty or out-of-range slot gives null here, and FillTexturedSpan then draws nothing.
  TexturedFill().texture = TerrainTextures().GetTexturePattern(number);
  const TTexturedFill& f = TexturedFill();
  // Each row lies 18 pixels lower and half a cell further left: hex (3, 2) with the view at 0 goes
  // to x = 84 - 28 - 14 = 42, y = 36 - 12 = 24.
  FillTexturedHexCell(28 * c - 14 * r - f.viewX - 14, 18 * r - f.viewY - 12, c, r);
}

bool HexInsideClip(int c, int r) {
  const TLayer* t = TexturedFill().target;
  if (!t) return false;
  TRect s = HexToScreenRect(c, r);
  const int32_t vx = TexturedFill().viewX, vy = TexturedFill().viewY;
  const int32_t xs[2] = {s.Left - vx, s.Right - vx}, ys[2] = {s.Top - vy, s.Bottom - vy};
  for (int32_t px : xs)
    for (int32_t py : ys)
      if (px < t->clip.Left || px >= t->clip.Right || py < t->clip.Top || py >= t->clip.Bottom) return false;
  return true;
}

void DrawTexturedHexInMap(int c, int r) {
  if (!CurrentMap || IsHexOutsideMap(c, r)) return;
  // Must be set for each hex, since the value stays in the shared state and would otherwise apply
  // to the next cell.
  TexturedFill().noClipping = HexInsideClip(c, r);
  if (!TexturedFill().texturesOff) DrawTexturedHex(c, r);
}

void ForEachCellInRect(const TRect& rect) {
  const int firstRow = rect.Top / 18;
  // The rows run on past the bottom edge, because heights can lift lower cells into the rectangle.
  const int rows = (rect.Bottom - rect.Top) / 18 + 6;
  const int columns = (rect.Right - rect.Left) / 28 + 2;
  for (int a = firstRow; a < firstRow + rows; ++a) {
    // Makes up for the half-cell shift per row: with Left = 0, row 4 starts at column 2, whose
    // cell begins at x = -14.
    const int first = rect.Left / 28 + (a + 1) / 2;
    for (int c = first; c < first + columns; ++c) DrawTexturedHexInMap(c, a);
  }
}

}  // namespace zk::editor
