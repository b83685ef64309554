/*
 * Checks the arithmetic between hexes, map nodes, the screen and the view with exact numbers,
 * along with rectangle helpers, team membership and the reset of unit draw marks. The fixture
 * builds a small map in global state, and its tests give the nodes heights and types before asking
 * for positions, rectangles and edges. The plain tests need no map, but some of them set globals
 * such as the view origin or the local player's side and put them back at the end. Rectangles are
 * half open throughout: Right and Bottom lie just outside.
 */
#include "engine/graphics/Geometry.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

#include <gtest/gtest.h>

#include <functional>

namespace zk {
namespace {

// A small map of the world as the map loader makes it, with heights and node types set.
class MapGeometryFixture : public ::testing::Test {
 protected:
  void SetUp() override { CreateHexMap(8, 6); }
  // Clears MapGeometry as well as the map, since a test that sets heightsOff would otherwise
  // change the positions seen by the next one.
  void TearDown() override {
    ResetHexMap();
    MapGeometry = {};
  }
  // Each node row has its own first and last column, so the inner bounds are read per row;
  // positions without a record are skipped.
  static void ForEachNode(const std::function<void(int, int, FogNodeRecord&)>& f) {
    const HexGrid* g = CurrentMap;
    for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
      for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c)
        if (FogNodeRecord* n = NodeAt(c, r)) f(c, r, *n);
  }
};

TEST_F(MapGeometryFixture, HexAndNodePositionsFollowTheMapHeights) {
  int x, y;
  HexToScreenFlat(0, 0, x, y);
  EXPECT_EQ(std::tie(x, y), std::make_tuple(0, 0));
  HexToScreenFlat(1, 0, x, y);
  EXPECT_EQ(std::tie(x, y), std::make_tuple(28, 0));
  // One step down a hex column also moves half a hex width to the left: 14 of 28 pixels.
  HexToScreenFlat(0, 1, x, y);
  EXPECT_EQ(std::tie(x, y), std::make_tuple(-14, 18));

  // The height changes from one column to the next, so a lookup of the wrong neighbour gives a
  // different screen y.
  ForEachNode([](int c, int r, FogNodeRecord& n) { n.height = uint8_t((c * 3 + r) % 11); });
  int checked = 0;
  ForEachMapHex([&](int hx, int hy) {
    int ax, ay, bx, by;
    HexToScreen(hx, hy, ax, ay);
    // The node belonging to a hex: hex (2, 3) uses node (2 * 2 - 3 + 1, 2 + 3 + 1) = (2, 6).
    NodeToScreen(2 * hx - hy + 1, hx + hy + 1, bx, by);
    EXPECT_EQ(std::tie(ax, ay), std::tie(bx, by));
    HexToScreenFlat(hx, hy, bx, by);
    // Height lifts a point, so it is subtracted from the flat y.
    EXPECT_EQ(ay, by - NodeAt(2 * hx - hy + 1, hx + hy + 1)->height);
    ++checked;
  });
  // Guards against a walk that visits no hex, in which case the checks above would pass without
  // running.
  EXPECT_GT(checked, 0);
  MapGeometry.heightsOff = true;
  // The nodes still hold their heights, but heightsOff makes the result flat: the centre is (14,
  // 54) and the rectangle {0, 42, 28, 66}.
  TRect r = HexToScreenRect(2, 3);
  EXPECT_EQ(r, (TRect{28 * 2 - 14 * 3 - 14, 18 * 3 - 12, 28 * 2 - 14 * 3 + 14, 18 * 3 + 12}));
}

TEST_F(MapGeometryFixture, NodeRectAndMembershipOnTheMap) {
  const HexGrid* g = CurrentMap;
  // Hex membership is the world's.
  for (int hy = -1; hy <= 7; ++hy)
    for (int hx = -2; hx <= 12; ++hx) EXPECT_EQ(IsHexOnMap(hx, hy), HexOnMap(hx, hy)) << hx << "," << hy;
  EXPECT_TRUE(IsHexOnMap(g->firstCol[0], 0));
  EXPECT_FALSE(IsHexOnMap(g->lastCol[0] + 1, 0));

  // One column inside the row's left end and two rows below the first, so that the neighbours of
  // this node are on the map too.
  const int row = g->firstNodeRow + 2, col = g->nodeRowFirstCol[row] + 1;
  TRect r = NodeToRect(col, row);
  EXPECT_EQ(r.Right - r.Left, 60);
  EXPECT_EQ(r.Bottom - r.Top, 65);
  // The node is not centred: 45 of the 65 pixels lie above it and 20 from it downwards.
  EXPECT_EQ(NodeToScreenY(col, row) - r.Top, 45);
  EXPECT_THROW(
      {
        try {
          NodeToRect(g->nodeRowLastCol[row] + 1, row);
        } catch (const std::runtime_error& e) {
          // The text is checked here and the exception thrown again, because EXPECT_THROW has to
          // see it leave the block.
          EXPECT_STREQ(e.what(), "node2rect, bad node!");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_TRUE(IsGeometryNodeOnMap(col, row));
  EXPECT_FALSE(IsGeometryNodeOnMap(g->lastNodeCol + 1, row));

  // Edge nodes by their type.
  ForEachNode([](int, int, FogNodeRecord& n) { n.type = 4; });
  // Among nodes of type 4, a single type 8 is enough to make this node an edge; the same place
  // with type 4 is not one.
  NodeAt(col, row)->type = 8;
  EXPECT_TRUE(IsMapEdgeNode(col, row));
  NodeAt(col, row)->type = 4;
  EXPECT_FALSE(IsMapEdgeNode(col, row));
  const int first = g->nodeRowFirstCol[row];
  NodeAt(first, row)->type = 1;  // (first - 1, row) is off the map
  EXPECT_TRUE(IsMapEdgeNode(first, row));

  // Only the copied numbers col and row are used from here on; g must not be read after the reset.
  ResetHexMap();
  EXPECT_FALSE(IsHexOnMap(0, 0));
  EXPECT_THROW(NodeToRect(col, row), std::runtime_error);
}

TEST(GeometryTest, RectangleArithmetic) {
  EXPECT_FALSE(RectsIntersect({0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_TRUE(RectsIntersect({0, 0, 10, 10}, {9, 9, 20, 20}));
  // Left 5 is greater than Right 4, and such an inverted rectangle meets nothing, even inside a
  // larger one.
  EXPECT_FALSE(RectsIntersect({5, 0, 4, 10}, {0, 0, 100, 100}));
  TRect c;
  EXPECT_TRUE(MergeRectsIfCheap({1, 1, 5, 5}, {1, 1, 5, 5}, c));
  // The joint box covers 11 pixels for two rectangles of one pixel each, so the merge is refused,
  // yet c still receives that box.
  EXPECT_FALSE(MergeRectsIfCheap({0, 0, 1, 1}, {10, 0, 11, 1}, c));
  EXPECT_EQ(c, (TRect{0, 0, 11, 1}));
  TRect a{1, 3, 7, 9};
  // Odd edges move inwards: left and top go up to 2 and 4, right and bottom down to 6 and 8.
  AlignRectEven(a);
  EXPECT_EQ(a, (TRect{2, 4, 6, 8}));
  EXPECT_EQ(ScreenRectToNodeRange({0, 0, 0, 0}), (TRect{0, -1, 4, 11}));
  TRect u = UnsetBoundsRect;
  EXPECT_TRUE(IsRectUnset(u));
  ExtendBoundsToPoint(u, 3, 4);
  ExtendBoundsToPoint(u, -1, 7);
  // Right and Bottom end one past the largest point, so x = 3 gives 4 and y = 7 gives 8.
  EXPECT_EQ(u, (TRect{-1, 4, 4, 8}));
  EXPECT_TRUE(IsEmptyMarkerRect(EmptyMarkerRect));
  EXPECT_TRUE(IsRectOutOfRange({0, 0, 100001, 5}));
  EXPECT_EQ(RectQuarter({0, 0, 10, 6}, 3, {}), (TRect{5, 3, 10, 6}));
  // 7 is not a quarter, so the rectangle passed as the last argument comes back.
  EXPECT_EQ(RectQuarter({0, 0, 10, 6}, 7, {1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
  TRect clip{-5, -5, 50, 50};
  ClipRect(clip, {0, 0, 20, 20});
  EXPECT_EQ(clip, (TRect{0, 0, 20, 20}));
  EXPECT_FALSE(IsPointInRect(10, 5, {0, 0, 10, 10}));
  ViewOrigin = {100, 50};
  ViewSize = {640, 480};
  EXPECT_EQ(WorldRectToView({110, 60, 120, 70}), (TRect{10, 10, 20, 20}));
  EXPECT_EQ(ViewRectToWorld({10, 10, 20, 20}), (TRect{110, 60, 120, 70}));
  ViewOrigin = {};
  ViewSize = {};
  int x = 9, y = 8;
  ScaleMapCoords(x, y, true);
  EXPECT_EQ(std::tie(x, y), std::make_tuple(14, 12));
}

TEST(GeometryTest, ClipBlitRectsMovesBothSides) {
  // Ten source columns lie left of the source bounds; cutting them moves dx from 5 to 15 and
  // shortens w from 30 to 20, which keeps the pixels aligned.
  int sx = -10, sy = 0, dx = 5, dy = 5, w = 30, h = 10;
  ASSERT_TRUE(ClipBlitRects(sx, sy, dx, dy, w, h, {0, 0, 100, 100}, {0, 0, 100, 100}));
  EXPECT_EQ(std::tie(sx, dx, w), std::make_tuple(0, 15, 20));
  // The target now spans -100 to -50, wholly outside its bounds, so nothing is left to copy.
  sx = 0, dx = -100, w = 50;
  EXPECT_FALSE(ClipBlitRects(sx, sy, dx, dy, w, h, {0, 0, 100, 100}, {0, 0, 100, 100}));
}

TEST(GeometryTest, SidesShareThePlayersTeam) {
  const int player = LocalPlayerSide;
  EXPECT_EQ(SideTeamMode, 2);  // the start value: every side shares the team
  LocalPlayerSide = 3;
  // Odd sides get team 1 and even sides team 0, so the local side 3 shares with 5 but not with 4
  // once the mode is 0.
  for (int s = 0; s < MaxSides; ++s) MultiplayerTables.sideTeam[s] = s % 2;
  EXPECT_TRUE(SideSharesPlayerTeam(4));
  SideTeamMode = 0;
  EXPECT_TRUE(SideSharesPlayerTeam(3));
  EXPECT_TRUE(SideSharesPlayerTeam(5));
  EXPECT_FALSE(SideSharesPlayerTeam(4));
  // Side 9 is odd as well, so parity alone would say yes; the expected answer is still no.
  EXPECT_FALSE(SideSharesPlayerTeam(9));
  SideTeamMode = 2;
  LocalPlayerSide = player;
  ResetMultiplayerTables();
}

TEST(GeometryTest, ClearUnitDrawMarksClearsEveryUnit) {
  ResetUnitTable();
  TCreationBlock b;
  pjednotka units[3];
  for (auto& u : units) {
    u = NewUnitRecord(b, kKindPerson, 0);
    ASSERT_NE(u, nullptr);
    u->mark = 7;
  }
  // A freed slot inside the range is passed over.
  UnitTable[2] = nullptr;
  // The slot was emptied first, so the table does not point at the record once it is freed;
  // units[1] is not read again.
  FreeUnitRecord(units[1]);
  ClearUnitDrawMarks();
  EXPECT_EQ(units[0]->mark, 0);
  EXPECT_EQ(units[2]->mark, 0);
  ResetUnitTable();
}

}  // namespace
}  // namespace zk
