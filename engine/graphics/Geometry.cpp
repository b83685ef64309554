/*
 * Places hexes and grid nodes in world pixels, tells which of them lie on the map, and supplies
 * the rectangle arithmetic behind clipping, merging and view tests. The hex and node formulas
 * describe one skewed layout, and the height-aware ones subtract a node's height from y, so high
 * ground is drawn further up. World and view rectangles differ by ViewOrigin alone. Apart from the
 * heightsOff switch no state is kept here: the current map, the view and the game tables are read
 * on each call, so results follow them.
 */
#include "engine/graphics/Geometry.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace zk {

TMapGeometry MapGeometry;

namespace {
// Nodes off the grid read as height 0 and type 0.
int Height(int col, int row) {
  const FogNodeRecord* n = NodeAt(col, row);
  return n ? n->height : 0;
}
// Only HexToScreenRect reads heights through this switch; HexToScreen and NodeToScreenY keep the
// real height while it is set.
int HeightForRect(int col, int row) { return MapGeometry.heightsOff ? 0 : Height(col, row); }
}  // namespace

TRect ViewRectInWorld() {
  const TRectI v = GetViewRect();
  return {v.left, v.top, v.right, v.bottom};
}

void HexToScreen(int x, int y, int& sx, int& sy) {
  sx = 28 * x - 14 * y;
  // The height comes from the node at the hex's centre. Hex (3, 2) gives x = 56 and flat y = 36;
  // its node (5, 6) gives the same 14 * 5 - 14 = 56 and 12 * 6 - 6 * 5 - 6 = 36.
  sy = 18 * y - Height(2 * x - y + 1, x + y + 1);
}
void HexToScreenFlat(int x, int y, int& sx, int& sy) {
  sx = 28 * x - 14 * y;
  sy = 18 * y;
}
int NodeColumnToScreenX(int col, int) { return 14 * col - 14; }
int NodeToScreenY(int col, int row) { return NodeToScreenY(col, row, Height(col, row)); }
void NodeToScreen(int col, int row, int& sx, int& sy) {
  sx = NodeColumnToScreenX(col, row);
  sy = NodeToScreenY(col, row);
}

TRect NodeToRect(int col, int row) {
  if (!IsGeometryNodeOnMap(int16_t(col), int16_t(row))) throw std::runtime_error("node2rect, bad node!");
  int sx = 14 * col - 14, sy = NodeToScreenY(col, row);
  return {sx - 30, sy - 45, sx + 30, sy + 20};
}

TRect HexToScreenRect(int x, int y) {
  int cx = 28 * x - 14 * y, r = x + y, c = 2 * x - y;
  TRect out;
  out.Left = cx - 14;
  out.Right = cx + 14;
  // The six corners are nodes with heights of their own, so the top is the smallest y of the three
  // upper corners and the bottom the largest of the three lower ones. On flat ground this gives 28
  // by 24 pixels centred on (cx, 18 * y).
  out.Top = std::min({18 * y - 6 - HeightForRect(c, r), 18 * y - 12 - HeightForRect(c + 1, r),
                      18 * y - 6 - HeightForRect(c + 2, r + 1)});
  out.Bottom = std::max({18 * y + 6 - HeightForRect(c, r + 1), 18 * y + 12 - HeightForRect(c + 1, r + 2),
                         18 * y + 6 - HeightForRect(c + 2, r + 2)});
  return out;
}

TRect ScreenRectToNodeRange(const TRect& r) {
  // Solves the node formulas for column and row without heights, then widens the result by a
  // margin. For {0, 0, 280, 180}, c0 = 1 and r0 = 1, which gives {0, -1, 24, 31}. The rows hold
  // for the left column: the same y lies half a row further on for each column to the right.
  int16_t c0 = int16_t((r.Left + 14) / 14);
  int16_t r0 = int16_t((r.Top + 6 * c0 + 6) / 12);
  return {c0 - 1, r0 - 2, (r.Right + 14) / 14 + 3, r0 + 2 * ((r.Bottom - r.Top) / 18 + 1) + 8};
}

bool IsHexOnMap(int x, int y) {
  const HexGrid* m = CurrentMap;
  // The row test must come before the column tests, because y indexes firstCol and lastCol.
  // Without a map no hex is on it.
  return m && y >= m->firstRow && y <= m->lastRow && x >= m->firstCol[y] && x <= m->lastCol[y];
}

bool IsGeometryNodeOnMap(int col, int row) { return IsNodeOnMap(col, row); }

bool IsMapEdgeNode(int col, int row) {
  const FogNodeRecord* n = NodeAt(col, row);
  const int type = n ? n->type : 0;
  // Types 1 and 2 have different sets of three neighbours, and one of them off the map makes the
  // node an edge. Types 8 and 16 are edges by themselves, and a missing node counts as type 0,
  // which is none.
  switch (type) {
    case 1:
      return !IsGeometryNodeOnMap(col, row - 1) || !IsGeometryNodeOnMap(col - 1, row) || !IsGeometryNodeOnMap(col + 1, row + 1);
    case 2:
      return !IsGeometryNodeOnMap(col - 1, row - 1) || !IsGeometryNodeOnMap(col, row + 1) || !IsGeometryNodeOnMap(col + 1, row);
    case 8:
    case 16:
      return true;
    default:
      return false;
  }
}

// The product needs 64 bits: UnsetBoundsRect alone gives 200000000 squared. The absolute value
// keeps a rectangle with one inverted side from counting as negative.
int64_t RectArea(const TRect& r) { return std::llabs(int64_t(r.Bottom - r.Top) * (r.Right - r.Left)); }
bool IsRectUnset(const TRect& r) { return r == UnsetBoundsRect; }
bool IsEmptyMarkerRect(const TRect& r) { return r == EmptyMarkerRect; }
bool IsRectOutOfRange(const TRect& r) {
  for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom})
    if (v > OutOfRangeLimit || v < -OutOfRangeLimit) return true;
  return false;
}
bool RectsIntersect(const TRect& a, const TRect& b) {
  // The first two tests reject rectangles with Right below Left, such as EmptyMarkerRect.
  // Rectangles that merely touch do not intersect, since right and bottom are exclusive.
  return a.Right >= a.Left && b.Right >= b.Left && a.Top < b.Bottom && a.Left < b.Right && b.Left < a.Right &&
         b.Top < a.Bottom;
}
bool RectInside(const TRect& a, const TRect& b) {
  return a.Left >= b.Left && a.Right <= b.Right && a.Top >= b.Top && a.Bottom <= b.Bottom;
}
bool RectsEqual(const TRect& a, const TRect& b) { return a == b; }
bool IsPointInRect(int x, int y, const TRect& r) { return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom; }

void ClipRect(TRect& r, const TRect& b) {
  // std::clamp requires its low limit not to exceed the high one, so inverted bounds are collapsed
  // to their left or top edge. A rectangle wholly outside ends with no size on the border: 50..60
  // against 0..40 becomes 40..40.
  r.Left = std::clamp(r.Left, b.Left, std::max(b.Left, b.Right));
  r.Right = std::clamp(r.Right, b.Left, std::max(b.Left, b.Right));
  r.Top = std::clamp(r.Top, b.Top, std::max(b.Top, b.Bottom));
  r.Bottom = std::clamp(r.Bottom, b.Top, std::max(b.Top, b.Bottom));
}
void ClipRectToView(TRect& r) { ClipRect(r, ViewRectInWorld()); }
bool RectIntersectsView(const TRect& r) { return RectsIntersect(r, ViewRectInWorld()); }

TRect UnionRect(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}
bool MergeRectsIfCheap(const TRect& a, const TRect& b, TRect& c) {
  // c receives the union even when the answer is false. Two 10 by 10 squares side by side merge
  // (200 >= 200); with a gap of 10 between them the union is 300 and they do not.
  c = UnionRect(a, b);
  return RectArea(a) + RectArea(b) >= RectArea(c);
}
void ExtendBoundsToPoint(TRect& r, int x, int y) {
  // Works from UnsetBoundsRect as the starting value: the first point (5, 7) turns it into {5, 7,
  // 6, 8}.
  r.Left = std::min(r.Left, x);
  r.Right = std::max(r.Right, x + 1);
  r.Top = std::min(r.Top, y);
  r.Bottom = std::max(r.Bottom, y + 1);
}
void OffsetRect(TRect& r, int dx, int dy) {
  r.Left += dx, r.Right += dx, r.Top += dy, r.Bottom += dy;
}
TRect OffsetRectTo(const TRect& r, int dx, int dy) {
  TRect c = r;
  OffsetRect(c, dx, dy);
  return c;
}
void InflateRectBy(TRect& r, int n) {
  r.Left -= n, r.Top -= n, r.Right += n, r.Bottom += n;
}
TRect RectQuarter(const TRect& r, int q, const TRect& unchanged) {
  // The quarters meet at the middle without overlap; with an odd size the right or lower one gets
  // the extra pixel, so 0..5 splits into 0..2 and 2..5.
  int mx = r.Left + (r.Right - r.Left) / 2, my = r.Top + (r.Bottom - r.Top) / 2;
  switch (q) {
    case 0: return {r.Left, r.Top, mx, my};
    case 1: return {mx, r.Top, r.Right, my};
    case 2: return {r.Left, my, mx, r.Bottom};
    case 3: return {mx, my, r.Right, r.Bottom};
    default: return unchanged;
  }
}
void AlignRectEven(TRect& r) {
  // Odd edges move inwards, so the result never reaches outside the rectangle given: {1, 1, 5, 5}
  // becomes {2, 2, 4, 4}.
  if (r.Left & 1) ++r.Left;
  if (r.Top & 1) ++r.Top;
  if (r.Right & 1) --r.Right;
  if (r.Bottom & 1) --r.Bottom;
}
TRect WorldRectToView(const TRect& r) { return OffsetRectTo(r, -ViewOrigin.x, -ViewOrigin.y); }
void WorldRectToViewInPlace(TRect& r) { r = WorldRectToView(r); }
TRect ViewRectToWorld(const TRect& r) { return OffsetRectTo(r, ViewOrigin.x, ViewOrigin.y); }
void ViewRectToWorldInPlace(TRect& r) { r = ViewRectToWorld(r); }

bool ClipBlitRects(int& sx, int& sy, int& dx, int& dy, int& w, int& h, const TRect& sb, const TRect& tb) {
  // A cut at the low end moves both positions, so source and target pixels stay paired; a cut at
  // the high end only shortens. With sx = -3, dx = 10, w = 8 and a low bound of 0 the result is sx
  // = 0, dx = 13, w = 5. The length may turn negative, which the final test catches.
  auto cut = [](int& a, int& b, int& len, int lo, int hi) {
    if (a < lo) {
      b += lo - a;
      len -= lo - a;
      a = lo;
    }
    if (a + len > hi) len = hi - a;
  };
  cut(sx, dx, w, sb.Left, sb.Right);
  cut(sy, dy, h, sb.Top, sb.Bottom);
  cut(dx, sx, w, tb.Left, tb.Right);
  cut(dy, sy, h, tb.Top, tb.Bottom);
  return w > 0 && h > 0;
}

const uint16_t* SecondTableHalf(const uint16_t* table) { return table + 256; }
void ScaleMapCoords(int& x, int& y, bool flag) {
  if (!flag) return;
  // Multiplying before dividing keeps the fraction until the end: x = 10 gives 140 / 9 = 15.
  x = x * 14 / 9;
  y = y * 12 / 8;
}

bool SideSharesPlayerTeam(int side) {
  if (SideTeamMode == 2) return true;
  auto valid = [](int s) { return s >= 0 && s < MaxSides; };
  // Both sides index sideTeam below, so the local player's side is checked as well.
  if (!valid(side) || !valid(LocalPlayerSide)) return false;
  return MultiplayerTables.sideTeam[side] == MultiplayerTables.sideTeam[LocalPlayerSide];
}

void ClearUnitDrawMarks() {
  // Unit ids start at 1, and an id without a unit is skipped.
  for (int32_t id = 1; id <= std::min<int32_t>(UnitCount, kMaxUnits); ++id)
    if (pjednotka u = UnitById(id)) u->mark = 0;
}

}  // namespace zk
