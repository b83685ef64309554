// Rectangles (exclusive right and bottom), hex and node positions in world pixels, and the
// conversion between world and view pixels.
#pragma once
#include <cstdint>
#include <vector>

namespace zk {

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};

constexpr TRect EmptyMarkerRect{0, 0, -1, -1};
constexpr TRect UnsetBoundsRect{100000000, 100000000, -100000000, -100000000};
constexpr int32_t OutOfRangeLimit = 100000;

// The geometry reads the world's current map (CurrentMap): its hex rows and columns, its node
// grid and each node's height and type. Only the draw switch is kept here.
struct TMapGeometry {
  bool heightsOff = false;  // draw switch: every height reads as 0 in HexToScreenRect
};
extern TMapGeometry MapGeometry;

// The game view in world pixels: the view origin and size of the global game state.
TRect ViewRectInWorld();

void HexToScreen(int x, int y, int& sx, int& sy);
void HexToScreenFlat(int x, int y, int& sx, int& sy);
void NodeToScreen(int col, int row, int& sx, int& sy);
inline void NodeToScreenPos(int col, int row, int& sx, int& sy) { NodeToScreen(col, row, sx, sy); }
int NodeColumnToScreenX(int col, int row);
int NodeToScreenY(int col, int row);
// The same for a node whose height is in hand.
inline int NodeToScreenY(int col, int row, int height) { return 12 * row - 6 * col - height - 6; }
TRect NodeToRect(int col, int row);  // throws std::runtime_error "node2rect, bad node!"
TRect HexToScreenRect(int x, int y);
TRect ScreenRectToNodeRange(const TRect& r);

bool IsHexOnMap(int x, int y);
bool IsGeometryNodeOnMap(int col, int row);
bool IsMapEdgeNode(int col, int row);

int64_t RectArea(const TRect& r);
bool IsRectUnset(const TRect& r);
bool IsEmptyMarkerRect(const TRect& r);
bool IsRectOutOfRange(const TRect& r);
bool RectsIntersect(const TRect& a, const TRect& b);
bool RectInside(const TRect& a, const TRect& b);
bool RectsEqual(const TRect& a, const TRect& b);
bool IsPointInRect(int x, int y, const TRect& r);
void ClipRect(TRect& r, const TRect& bounds);
void ClipRectToView(TRect& r);
bool RectIntersectsView(const TRect& r);
TRect UnionRect(const TRect& a, const TRect& b);
bool MergeRectsIfCheap(const TRect& a, const TRect& b, TRect& c);
void ExtendBoundsToPoint(TRect& r, int x, int y);
void OffsetRect(TRect& r, int dx, int dy);
TRect OffsetRectTo(const TRect& r, int dx, int dy);
void InflateRectBy(TRect& r, int n);
TRect RectQuarter(const TRect& r, int q, const TRect& unchanged);
void AlignRectEven(TRect& r);
TRect WorldRectToView(const TRect& r);
void WorldRectToViewInPlace(TRect& r);
TRect ViewRectToWorld(const TRect& r);
void ViewRectToWorldInPlace(TRect& r);

// Clips a blit: the source rectangle (sx, sy, w, h) against its bounds and the target position
// (dx, dy) against the target's, moving the other side by the same amount; false when nothing is left.
bool ClipBlitRects(int& sx, int& sy, int& dx, int& dy, int& w, int& h, const TRect& sourceBounds,
                   const TRect& targetBounds);

const uint16_t* SecondTableHalf(const uint16_t* table);
void ScaleMapCoords(int& x, int& y, bool flag);

// True while the game-wide team mode is 2; otherwise when the side and the local player's side
// belong to the same team. A side outside 0..8 shares no team.
bool SideSharesPlayerTeam(int side);
// Sets the mark byte of every unit in the table to 0.
void ClearUnitDrawMarks();

}  // namespace zk
