/*
 * Checks the shapes that fog takes over the nodes of a hex map and the per-pixel masks made from
 * them. Each test creates a map, sets heights or fog levels and only then builds the shapes,
 * because they are derived from the nodes as they stand at that moment. Map and shapes are global,
 * so the fixture releases both after each test, the shapes first.
 */
#include "engine/render/UFogNodes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "engine/graphics/Geometry.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

template <typename F>
void ForEachNode(F&& f) {
  // Each row has its own column range and positions without a node are skipped, so f gets a valid
  // reference each time; CurrentMap must exist.
  const HexGrid* g = CurrentMap;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c)
      if (FogNodeRecord* n = NodeAt(c, r)) f(c, r, *n);
}

class FogShapes : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeFogShapes();
    ResetHexMap();
  }
};

TEST_F(FogShapes, FlatGroundSharesOneShapePerType) {
  CreateHexMap(8, 6);
  BuildFogShapes();
  std::map<int, std::set<int32_t>> byType;
  ForEachNode([&](int, int, FogNodeRecord& n) {
    // The sets drop duplicates, so a size of 1 means that the nodes of a type all got the same
    // shape index.
    if (n.type != 255) byType[n.type].insert(n.fogShape);
  });
  EXPECT_EQ(byType[1].size(), 1u);
  EXPECT_EQ(byType[2].size(), 1u);
  EXPECT_EQ(byType[4].size(), 1u);
  const TFogShape* one = FogShapeAt(*byType[1].begin());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->y0, -6);
  EXPECT_EQ(one->y1, 3);
  EXPECT_EQ(one->qy[0], 3);
  EXPECT_EQ(one->qy[3], -6);
  const TFogShape* two = FogShapeAt(*byType[2].begin());
  EXPECT_EQ(two->y0, -3);
  EXPECT_EQ(two->y1, 6);
  // Uniform combinations and the centre shape have no mask; the others all have one.
  const int32_t oneIndex = *byType[1].begin();
  EXPECT_EQ(FogShapeMask(oneIndex, 0, 0, 0), nullptr);
  EXPECT_EQ(FogShapeMask(oneIndex, 1, 1, 1), nullptr);
  EXPECT_NE(FogShapeMask(oneIndex, 0, 0, 1), nullptr);
  EXPECT_EQ(FogShapeMask(*byType[4].begin(), 0, 0, 1), nullptr);

  // Level a alone visible (code 022): the region below the curve from Q1 to Q3 is visible, the
  // rest unexplored.
  const TFogMask& m = *FogShapeMask(oneIndex, 0, 2, 2);
  EXPECT_EQ(FogMaskCell(m, 0, 2), 0);
  EXPECT_EQ(FogMaskCell(m, 0, -5), 2);
  EXPECT_EQ(FogMaskCell(m, -6, -5), 2);
}

TEST_F(FogShapes, SteepVariedGroundStaysInsideTheTable) {
  CreateHexMap(60, 60);
  unsigned seed = 7;
  ForEachNode([&](int, int, FogNodeRecord& n) {
    // The fixed seed and wrapping unsigned arithmetic give the same heights on every run; bits 16
    // to 23 become a height of 0 to 255.
    seed = seed * 1103515245u + 12345u;
    n.height = uint8_t((seed >> 16) & 0xFF);
  });
  BuildFogShapes();
  // These heights fill the table to its limit, so the loop below shows that nodes still get an
  // existing shape of their own type.
  EXPECT_EQ(FogShapeCount(), kMaxFogShapes);
  ForEachNode([&](int, int, FogNodeRecord& n) {
    if (n.type == 255) return;
    const TFogShape* s = FogShapeAt(n.fogShape);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, n.type);
  });
}

TEST_F(FogShapes, MaskOfARectangleFollowsTheHexes) {
  CreateHexMap(10, 10);
  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = 4; });
  BuildFogShapes();
  int sx = 0, sy = 0;
  HexToScreen(5, 5, sx, sy);
  const TRect rect{sx - 40, sy - 30, sx + 40, sy + 30};
  std::vector<uint8_t> buffer;
  BuildFogMask(rect, buffer);
  ASSERT_EQ(buffer.size(), 80u * 60u);
  for (uint8_t v : buffer) ASSERT_EQ(v, 2);  // only unexplored hexes
  // Offsets count from the screen position of hex (5, 5): at(0, 0) reads index 30 * 80 + 40 =
  // 2440.
  auto at = [&](int dx, int dy) { return buffer[size_t(dy + 30) * 80 + size_t(dx + 40)]; };

  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = 2; });
  BuildFogMask(rect, buffer);
  for (uint8_t v : buffer) ASSERT_EQ(v, 1);  // all explored: tiles of 1s without masks

  HexAt(5, 5).drawnFog = 1;  // one hex in sight among explored ones
  BuildFogMask(rect, buffer);
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(0, -8), 0);
  EXPECT_EQ(at(0, 8), 0);
  EXPECT_EQ(at(-30, 0), 1);
  EXPECT_EQ(at(30, 0), 1);
  EXPECT_EQ(at(0, -25), 1);
  EXPECT_EQ(at(0, 25), 1);
  // Inside the hex near its side corners, and just beyond them.
  for (const auto& [dx, dy, level] : {std::tuple{10, -3, 0}, {-10, 3, 0}, {10, 3, 0}, {-10, -3, 0}, {20, -3, 1}, {-20, 3, 1}})
    EXPECT_EQ(at(dx, dy), level) << dx << "," << dy;
}

}  // namespace
}  // namespace zk
