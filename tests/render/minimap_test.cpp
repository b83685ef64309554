// The minimap picture: zoom, hex placement at every zoom, fog colours and the refresh cadence.
#include "engine/render/UMiniMap.h"

#include <gtest/gtest.h>

#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/world/RuleTables.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

uint64_t MiniLayerHash() {
  const TLayer* l = MiniMapLayer();
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < l->height; ++y)
    for (int x = 0; x < l->width; ++x) h = (h ^ l->Row(y)[x]) * 1099511628211ull;
  return h;
}

class MiniMap : public ::testing::Test {
 protected:
  void SetUp() override {
    IsDisplay565 = true;
    for (int g = 1; g <= 20; ++g) defgrounds.grounds[g].dummyColor = 0x102030 + g * 0x050301;
    fogOff = 1;
    InitMiniMapSurface();
  }
  void TearDown() override {
    fogOff = 1;
    ResetWorldModel();
    FreeMiniMapSurface();
  }
  // A map of varied grounds and slopes, every hex visible.
  void MakeMap(int w, int h) {
    CreateHexMap(w, h);
    ForEachMapHex([](int x, int y) {
      HexRecord& r = HexAt(x, y);
      r.ground = uint8_t(1 + (x * 3 + y) % 20);
      r.slope = uint8_t(((x + 2 * y) % 8) | (((x * y) % 4) << 3));
      r.drawnFog = 129;
    });
  }
  void Paint(int zoom) {
    InitMiniMap(kMiniMapWidth, kMiniMapHeight);
    SetMiniMapZoom(zoom);
    ComputeTerrainColours();
    SetMiniMapTimes(0, 0);
    RefreshMiniMap(0, 0, 0, 1000);
  }
};

TEST(MiniMapZoom, FollowsLayoutAndMapSize) {
  struct Case {
    int w, h, columns, rows, zoom;
  } cases[] = {
      {200, 150, 100, 100, 6},  // min(8, 6)
      {200, 150, 801, 100, 1},  // wider than four layouts
      {244, 180, 20, 20, 8},    // limited to 8
      {400, 320, 200, 160, 5},  // a layout larger than the layer counts as 256 x 200
  };
  for (const Case& c : cases) EXPECT_EQ(MiniMapZoomFor(c.w, c.h, c.columns, c.rows), c.zoom) << c.w << "x" << c.h;
}

TEST_F(MiniMap, HexPlacesFollowTheZoom) {
  MakeMap(40, 30);
  const int32_t x = 20, y = 9;  // d = 15, first column of row 9 is 5
  const int32_t g = CurrentMap->firstCol[y];
  struct Case {
    int zoom, px, py;
  } cases[] = {{1, 7, 4}, {2, 7, 4}, {3, 12, 7}, {4, 15, 9}, {5, 15, 9},
               {6, (x - g) / 4 * 6 + 1, 13}, {8, 2 * (x - g), 18}};
  for (const Case& c : cases) {
    SetMiniMapZoom(c.zoom);
    int32_t px = -1, py = -1;
    HexToMiniMap(x, y, px, py);
    EXPECT_EQ(px, c.px) << c.zoom;
    EXPECT_EQ(py, c.py) << c.zoom;
  }
}

TEST_F(MiniMap, PicturesTileWithoutHolesAndKeepTheirHashes) {
  MakeMap(60, 50);
  struct Case {
    int zoom;
    uint64_t hash;
  } cases[] = {{1, 0xff26e281c4a68612ull}, {4, 0x609b554d54112cd0ull}, {6, 0x787c525720f37badull}, {8, 0x0d36ff0b9679f5bfull}};
  for (const Case& c : cases) {
    Paint(c.zoom);
    const TMiniMapBounds& b = MiniMapBounds();
    ASSERT_GE(b.maxX, b.minX) << c.zoom;
    EXPECT_EQ(b.minX, 0) << c.zoom;
    EXPECT_EQ(b.minY, 0) << c.zoom;
    // Zoom 1 halves both sides; 6 gives 3 pixels for 2 hexes; 8 doubles.
    const int wide[] = {0, 30, 0, 0, 60, 0, 90, 0, 120};
    EXPECT_EQ(b.maxX + 1, wide[c.zoom]) << c.zoom;
    if (c.zoom >= 4) {
      // Every pixel of the drawn picture belongs to some hex: no black holes between them.
      int holes = 0;
      for (int py = b.minY; py <= b.maxY; ++py)
        for (int px = b.minX; px <= b.maxX; ++px) holes += MiniMapLayer()->Row(py)[px] == 0;
      EXPECT_EQ(holes, 0) << c.zoom;
    }
    EXPECT_EQ(MiniLayerHash(), c.hash) << c.zoom;
  }
}

TEST_F(MiniMap, FogDarkensExploredAndHidesUnexplored) {
  MakeMap(20, 20);
  fogOff = 0;
  viewGroup = 1;
  ComputeTerrainColours();
  const uint16_t terrain = uint16_t(HexAt(10, 10).miniMapColour);
  ASSERT_NE(terrain, 0);
  EXPECT_EQ(HexMiniMapColour(10, 10), terrain);
  HexAt(10, 10).drawnFog = 130;
  EXPECT_EQ(HexMiniMapColour(10, 10), HalfPixel(terrain));
  // An enemy standing unseen on an unexplored hex leaves it black.
  HexAt(10, 10).drawnFog = 132;
  tclovek enemy{};
  enemy.side = 3, enemy.placed = true, enemy.x = 10, enemy.y = 10, enemy.kind = kKindVehicle;
  HexAt(10, 10).unit = &enemy;
  EXPECT_EQ(HexMiniMapColour(10, 10), 0);
  // Seen, it shows in its side's colour.
  defsides.sides[3].color = 0x0000FF;
  enemy.seenBy[1] = 1;
  EXPECT_EQ(HexMiniMapColour(10, 10), RGBToColor16(255, 0, 0));
  // Without fog every hex shows its terrain (and every unit).
  enemy.seenBy[1] = 0;
  fogOff = 1;
  EXPECT_EQ(HexMiniMapColour(10, 10), RGBToColor16(255, 0, 0));
  HexAt(10, 10).unit = nullptr;
  EXPECT_EQ(HexMiniMapColour(10, 10), terrain);
}

TEST_F(MiniMap, RefreshesAtMostEvery500ms) {
  MakeMap(20, 20);
  InitMiniMap(200, 150);
  // The first call computes the terrain colours and draws nothing else.
  EXPECT_TRUE(UpdateMiniMapTick(false, 10000));
  EXPECT_LT(MiniMapBounds().maxX, 0);
  EXPECT_TRUE(UpdateMiniMapTick(true, 10001));
  EXPECT_GE(MiniMapBounds().maxX, 0);
  EXPECT_FALSE(UpdateMiniMapTick(false, 10400));
  EXPECT_TRUE(UpdateMiniMapTick(false, 10502));
  EXPECT_TRUE(UpdateMiniMapTick(true, 10503));
}

}  // namespace
}  // namespace zk
