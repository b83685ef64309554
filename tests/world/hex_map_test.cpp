/*
 * Checks what CreateHexMap builds: slanted hex rows, the finer node grid with its node types,
 * pixel bounds and starting values, and which sizes it refuses. Creation also installs the map in
 * CurrentMap, HexRows and NodeRows, through which the cells are then reached, and FreeHexMap
 * clears these again. Node height offsets are drawn at random during creation, so the random
 * streams are reset around every test.
 */
#include "engine/world/U_Map.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/foundation/URandom.h"
#include "engine/world/UHexGeometry.h"

namespace zk {
namespace {

class HexMapTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandomStreams(); }
  void TearDown() override {
    ResetHexMap();
    ResetRandomStreams();
  }
};

TEST_F(HexMapTest, SmallMapRowsAndNodes) {
  HexGrid* g = CreateHexMap(2, 2);
  ASSERT_EQ(g, CurrentMap);
  EXPECT_EQ(HexRows, g->hexRows);
  EXPECT_EQ(NodeRows, g->nodeRows);
  // The rows lie one after another: a neighbour is at a fixed distance from its hex.
  EXPECT_EQ(&HexAt(1, 1) - &HexAt(0, 0), kMaxHexCols + 1);
  EXPECT_EQ(g->firstCol[0], 0);
  EXPECT_EQ(g->lastCol[0], 1);
  EXPECT_EQ(g->firstCol[1], 1);
  EXPECT_EQ(g->lastCol[1], 2);
  EXPECT_EQ(g->firstRow, 0);
  EXPECT_EQ(g->lastRow, 1);
  // Hex (0, 0): base node (0, 0), centre (1, 1); hex (1, 1): base node (1, 2).
  ASSERT_TRUE(IsNodeOnMap(0, 0));
  EXPECT_EQ(NodeAt(1, 1)->type, 4);
  EXPECT_EQ(NodeAt(1 + 1, 2 + 1)->type, 4);  // centre of hex (1, 1)
  EXPECT_EQ(g->pixelBounds.Left, -56);
  EXPECT_EQ(g->pixelBounds.Top, -96);
  EXPECT_EQ(g->innerPixelBounds.Left, 0);
  // The inner bounds leave out the margin of 56 on each side: -56 + 56 = 0 on the left.
  EXPECT_EQ(g->innerPixelBounds.Right, g->pixelBounds.Right - 56);
}

TEST_F(HexMapTest, RowsOfAWiderMap) {
  HexGrid* g = CreateHexMap(10, 8);
  // Row r starts at column (r + 1) / 2, rounded down, which keeps the slanted rows within an
  // upright rectangle. Row 5 starts at 3 and ends at 3 + 10 - 1 = 12.
  EXPECT_EQ(g->firstCol[5], 3);
  EXPECT_EQ(g->lastCol[5], 12);
  EXPECT_EQ(g->pixelBounds.Left, -56);
  EXPECT_EQ(g->pixelBounds.Top, -96);
  // Right = 13 * 28 - 7 * 14 + 56 = 322, Bottom = 7 * 18 + 96 = 222.
  EXPECT_EQ(g->pixelBounds.Right, 322);
  EXPECT_EQ(g->pixelBounds.Bottom, 222);
}

TEST_F(HexMapTest, InitialCellsAndNodes) {
  CreateHexMap(6, 6);
  const HexRecord& h = HexAt(3, 3);
  EXPECT_EQ(h.zone, 1);
  EXPECT_EQ(h.ground, 1);
  EXPECT_EQ(h.unit, nullptr);
  EXPECT_EQ(h.lastSeenKind[0], 255);
  EXPECT_EQ(h.lastSeenKind[8], 255);
  EXPECT_EQ(h.sightCount[4], 0);
  EXPECT_EQ(h.drawnFog, 130);
  EXPECT_EQ(h.sectorX, -1);
  EXPECT_EQ(h.sectorY, -1);
  int nx, ny;
  HexToNodeXY(3, 3, nx, ny);
  const FogNodeRecord* n = NodeAt(nx, ny);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->fog[1], 255);
  EXPECT_EQ(n->cover2, 255);
  // The offset is drawn at random, so only its range can be checked.
  EXPECT_GE(n->heightOffset, -1);
  EXPECT_LE(n->heightOffset, 1);
}

TEST_F(HexMapTest, BrightnessVariationFollowsStreamThree) {
  // The draws happen inside CreateHexMap, so the seed has to be set before it, both here and for
  // the second map.
  SeedRandomStreams(12345);
  CreateHexMap(20, 20);
  std::vector<int8_t> first;
  ForEachMapHex([&](int x, int y) {
    int nx, ny;
    HexToNodeXY(x, y, nx, ny);
    first.push_back(NodeAt(nx, ny)->heightOffset);
  });
  // Without this check a constant offset would pass the comparison below.
  bool varied = false;
  for (int8_t v : first) varied = varied || v != first[0];
  EXPECT_TRUE(varied);
  ResetHexMap();
  SeedRandomStreams(12345);
  CreateHexMap(20, 20);
  // Matching by a running index relies on ForEachMapHex visiting the hexes in the same order both
  // times.
  size_t i = 0;
  ForEachMapHex([&](int x, int y) {
    int nx, ny;
    HexToNodeXY(x, y, nx, ny);
    EXPECT_EQ(NodeAt(nx, ny)->heightOffset, first[i++]);
  });
}

TEST_F(HexMapTest, EdgeNodeTypes) {
  HexGrid* g = CreateHexMap(7, 6);
  // Inner corner nodes keep 1 and 2, centres 4, the outline becomes 8 and 16.
  int counts[32] = {};
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) {
      const uint8_t t = NodeAt(c, r)->type;
      ASSERT_TRUE(t == 1 || t == 2 || t == 4 || t == 8 || t == 16 || t == 255) << int(t);
      // 255 is an accepted type but lies beyond the end of counts.
      if (t < 32) ++counts[t];
    }
  // Each hex has one centre node of its own, while corner nodes are shared between neighbours.
  EXPECT_EQ(counts[4], 7 * 6);
  EXPECT_GT(counts[8], 0);
  EXPECT_GT(counts[16], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
  // Every corner of an inner hex is an inner node; the corners of the first hex are on the edge.
  for (int d = 0; d < 6; ++d) {
    int cx, cy;
    HexCornerToNodeXY(3, 3, d, cx, cy);
    const uint8_t t = NodeAt(cx, cy)->type;
    EXPECT_TRUE(t == 1 || t == 2) << d;
  }
  int cx, cy;
  HexCornerToNodeXY(0, 0, 0, cx, cy);
  EXPECT_TRUE(NodeAt(cx, cy)->type == 8 || NodeAt(cx, cy)->type == 16);
}

TEST_F(HexMapTest, SizeLimits) {
  // The slant adds half the rows to the width: 161 + 200 / 2 = 261 columns just fit, 162 would
  // need 262. The height has its own limit of 200, so 10 x 201 is refused although it is narrow.
  EXPECT_TRUE(IsMapSizeAllowed(161, 200));
  EXPECT_FALSE(IsMapSizeAllowed(162, 200));
  EXPECT_FALSE(IsMapSizeAllowed(10, 201));
  EXPECT_FALSE(IsMapSizeAllowed(0, 5));
  EXPECT_TRUE(IsMapSizeAllowed(260, 1));
  HexGrid* g = CreateHexMap(4, 4);
  // The size is checked before the old map is given up, so a caller can catch the exception and go
  // on with it.
  EXPECT_THROW(CreateHexMap(200, 200), std::length_error);
  EXPECT_EQ(CurrentMap, g);  // the refused size leaves the current map
}

TEST_F(HexMapTest, LargestMapTwice) {
  for (int i = 0; i < 2; ++i) {
    HexGrid* g = CreateHexMap(161, 200);
    EXPECT_EQ(g->lastCol[199], 260);
    // These are the highest indexes in use, so they must stay strictly below the array sizes.
    EXPECT_LT(g->lastNodeRow, kMaxNodeRows);
    EXPECT_LT(g->lastNodeCol, kMaxNodeCols);
    // Freeing the current map also clears the global pointers; g and every cell reference are
    // invalid from here on. The second round shows that a new map can be created afterwards.
    FreeHexMap(g);
    EXPECT_EQ(CurrentMap, nullptr);
    EXPECT_EQ(HexRows, nullptr);
  }
  FreeHexMap(nullptr);
}

}  // namespace
}  // namespace zk
