#include "engine/world/UTerrain.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/world/UHexGeometry.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

class TerrainTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetHexMap(); }

  static void Build(int w, int h, const std::function<int(int, int)>& heightAt) {
    std::vector<uint8_t> heights;
    for (int y = 0; y < h; ++y)
      for (int i = 0; i < w; ++i) heights.push_back(static_cast<uint8_t>(heightAt((y + 1) / 2 + i, y)));
    BuildTestMap(w, h, heights, {});
  }
};

TEST_F(TerrainTest, FlatMap) {
  BuildFlatMap(12, 10, 1, 4);
  ForEachMapHex([](int x, int y) {
    EXPECT_EQ(HexAt(x, y).slope, 0);
    int nx, ny;
    HexToNodeXY(x, y, nx, ny);
    for (int d = 0; d < 7; ++d) {
      const FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
      EXPECT_EQ(n->height, 8);
    }
  });
  // Nodes away from the outline have a zero gradient.
  int nx, ny;
  HexToNodeXY(6, 5, nx, ny);
  EXPECT_EQ(NodeAt(nx, ny)->shade, 0);
  EXPECT_EQ(NodeAt(nx + 1, ny)->shade, 0);
}

TEST_F(TerrainTest, SingleRaisedHex) {
  Build(14, 14, [](int x, int y) { return x == 8 && y == 7 ? 3 : 0; });
  EXPECT_EQ(HexAt(8, 7).slope, 0);
  for (int d = 0; d < 6; ++d) {
    const HexRecord& n = HexAt(8 + HexDX[d], 7 + HexDY[d]);
    EXPECT_EQ(SlopeSteepness(n.slope), 3) << d;
    EXPECT_EQ(SlopeDirection(n.slope), OppositeDir(d)) << d;
  }
  EXPECT_EQ(HexAt(8, 5).slope, 0);  // two away
  // Node heights: the raised hex's nodes are all twice its height; its neighbours' centres get
  // lo + hi = 3.
  int nx, ny;
  HexToNodeXY(8, 7, nx, ny);
  EXPECT_EQ(NodeAt(nx, ny)->height, 6);
  for (int d = 0; d < 6; ++d) EXPECT_EQ(NodeAt(nx + HexDX[d], ny + HexDY[d])->height, 6);
  HexToNodeXY(8, 6, nx, ny);
  EXPECT_EQ(NodeAt(nx, ny)->height, 3);
}

TEST_F(TerrainTest, HeightHelpers) {
  Build(10, 10, [](int x, int y) { return x == 5 && y == 5 ? 4 : (x == 6 && y == 5 ? 2 : 1); });
  int lo, hi;
  HexHeightRange(5, 4, lo, hi);  // neighbours (5, 5) below and (6, 5) below right
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 4);
  EXPECT_EQ(CornerHeight(5, 5, 1), 4);   // itself the highest
  EXPECT_EQ(CornerHeight(6, 5, 4), 4);   // directions 3 and 4: (6, 6) and (5, 5)
  EXPECT_EQ(CornerHeight(6, 5, 1), 2);
}

TEST_F(TerrainTest, UndeterminedAndPropagatedDirections) {
  // A pit: every neighbour is equally high and each has an equal opposite neighbour, so no
  // direction is flagged and no neighbour ever has one: the direction stays undetermined.
  Build(16, 14, [](int x, int y) { return x == 9 && y == 7 ? 0 : 2; });
  const HexRecord& h = HexAt(9, 7);
  EXPECT_EQ(SlopeSteepness(h.slope), 2);
  EXPECT_EQ(SlopeDirection(h.slope), 6);
  EXPECT_EQ(HexMoveCost(9, 7, 6), 0);
  ResetHexMap();
  // Below a straight wall every hex sees two equal highest neighbours (directions 0 and 5); only
  // the last hex of the row, whose direction-0 neighbour is off the map, is determined at once,
  // and the repeated passes carry its direction along the whole row.
  Build(16, 10, [](int, int y) { return y <= 4 ? 2 : 0; });
  for (int x = CurrentMap->firstCol[5]; x <= CurrentMap->lastCol[5]; ++x) {
    EXPECT_EQ(SlopeSteepness(HexAt(x, 5).slope), 2);
    EXPECT_EQ(SlopeDirection(HexAt(x, 5).slope), 5) << x;
  }
  ResetHexMap();
  // With one raised hex on the wall its neighbours below get a direction first, and the rest
  // of the row follows from them.
  Build(16, 10, [](int x, int y) { return y <= 4 ? (x == 8 && y == 4 ? 3 : 2) : 0; });
  const HexRecord& a = HexAt(8, 5);   // below the raised hex
  EXPECT_EQ(SlopeSteepness(a.slope), 3);
  EXPECT_EQ(SlopeDirection(a.slope), 0);
  const HexRecord& b = HexAt(10, 5);
  EXPECT_EQ(SlopeSteepness(b.slope), 2);
  EXPECT_NE(SlopeDirection(b.slope), 6);
}

TEST_F(TerrainTest, SteepnessIsCapped) {
  Build(12, 12, [](int x, int y) { return x == 6 && y == 6 ? 9 : 0; });
  const HexRecord& n = HexAt(6, 7);
  EXPECT_EQ(SlopeSteepness(n.slope), 6);
  EXPECT_EQ(SlopeDirection(n.slope), 0);
}

TEST_F(TerrainTest, ShadingAndCornerNodes) {
  Build(14, 14, [](int x, int) { return x >= 9 ? 3 : 0; });
  bool lit = false, dark = false;
  ForEachMapHex([&](int x, int y) {
    int nx, ny;
    HexToNodeXY(x, y, nx, ny);
    const FogNodeRecord* n = NodeAt(nx, ny);
    EXPECT_GE(n->shade, -3);
    EXPECT_LE(n->shade, 3);
    lit = lit || n->shade > 0;
    dark = dark || n->shade < 0;
  });
  EXPECT_TRUE(lit || dark);
  int nx, ny;
  HexToNodeXY(5, 5, nx, ny);
  NodeAt(nx, ny)->heightOffset = -2;
  NodeAt(nx + 1, ny)->heightOffset = 1;
  AnalyseCornerNodes();
  EXPECT_EQ(NodeAt(nx, ny)->heightOffset, 0);
  EXPECT_EQ(NodeAt(nx + 1, ny)->heightOffset, 1);
}

TEST_F(TerrainTest, BuilderRejectsBadInput) {
  EXPECT_THROW(BuildTestMap(5, 5, std::vector<uint8_t>(24, 0), {}), std::invalid_argument);
  EXPECT_THROW(BuildTestMap(5, 5, {}, std::vector<uint8_t>(25, 0)), std::invalid_argument);
  EXPECT_THROW(BuildFlatMap(300, 5), std::length_error);
  EXPECT_EQ(CurrentMap, nullptr);
}

}  // namespace
}  // namespace zk
