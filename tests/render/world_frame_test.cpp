// The world frame driver on a small painted map: the scroll threshold, the view check, option
// changes, and the property that a frame drawn from what changed shows, pixel for pixel, what a
// frame redrawn from nothing shows, after any sequence of scrolls, jumps, option and fog changes
// with the water running. Also the screen sectors and the registered pictures.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <random>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/U_pic_c.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UGroundLayer.h"
#include "engine/render/URegPic.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/USight.h"
#include "tools/sample-data/TerrainArt.h"

namespace zk {
namespace {

// A 30 x 24 map with hills, a river of shallow and deep water down its middle and a road.
void BuildPaintedMap() {
  const int w = 30, h = 24;
  std::vector<uint8_t> heights(size_t(w * h)), grounds(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w; ++i) {
      const size_t at = size_t(y * w + i);
      heights[at] = uint8_t(4 + ((i * 7 + y * 3) % 11 < 3 ? 12 : 0));
      const int river = 14 + (y % 5) / 2;
      grounds[at] = i >= river && i < river + 2 ? 6 : (i == river - 1 || i == river + 2) ? 5 : (y == 12 ? 7 : 1);
      if (grounds[at] >= 5) heights[at] = 0;
    }
  BuildTestMap(w, h, heights, grounds);
}

struct WorldFrameFixture : ::testing::Test {
  bool saved565 = IsDisplay565;
  uint8_t savedFog = fogOff;
  void SetUp() override {
    IsDisplay565 = true;
    fogOff = 0;
    BuildPaintedMap();
    std::string error;
    ASSERT_TRUE(ParseTerrainSections("groundbi\\painted", terrain_art::TerrainSectionFile(), error)) << error;
    ViewSize = {200, 150};
    ViewOrigin = {0, 0};
    EOptions.fill(1);
    PrepareWorldDrawing();
    TerrainSectionsChosen = true;
    StartWorldDrawing();
    SetWaterSettings(6, 0xE8E860, 3);
    ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = uint8_t(x % 7 == 0 ? 130 : 129); });
    RebuildScreenSectors();
  }
  void TearDown() override {
    EndWorldDrawing();
    FreeHexMap(CurrentMap);
    WorldFrame().alwaysFullRedraw = false;
    ViewSize = {};
    ViewOrigin = {};
    EOptions.fill(1);
    IsDisplay565 = saved565;
    fogOff = savedFog;
  }
};

TEST_F(WorldFrameFixture, TheScrollThresholdIsFourFifthsOfTheView) {
  DrawWorldFrame();
  // 160 = four fifths of 200: the whole view; 158 scrolls.
  struct Case {
    int dx;
    bool scrolls;
  } cases[] = {{158, true}, {-160, false}, {2, true}, {0, false}};
  for (const Case& c : cases) {
    ViewOrigin.x = 200 + c.dx;
    WorldFrame().lastX = 200;
    DrawWorldFrame();
    EXPECT_EQ(WorldFrame().scrolls, c.scrolls) << c.dx;
  }
}

TEST_F(WorldFrameFixture, AViewOutsideTheMapStopsTheFrameAndIsCheckedAgain) {
  DrawWorldFrame();
  MapView = nullptr;  // nothing clamps the view
  ViewOrigin = {-500, 0};
  EXPECT_THROW(DrawWorldFrame(), EWorldViewException);
  EXPECT_EQ(WorldFrame().lastX, 0);
  EXPECT_THROW(DrawWorldFrame(), EWorldViewException);
  // an origin whose right edge would wrap to a small number is outside too, at either end
  for (int32_t x : {INT32_MAX - 1, INT32_MIN, INT32_MAX - 100}) {
    ViewOrigin = {x, 0};
    EXPECT_THROW(DrawWorldFrame(), EWorldViewException) << x;
    EXPECT_EQ(WorldFrame().lastX, 0);
  }
}

TEST_F(WorldFrameFixture, ChangingAnyOptionRedrawsTheWholeView) {
  DrawWorldFrame();
  for (int option : {kOptionUnsaved, kOptionShadows}) {
    EOptions[size_t(option)] ^= 1;
    ResetScrollState();
    DrawWorldFrame();
    // The whole view went through the ground: every pixel of the world layer came from the sections.
    EXPECT_FALSE(WorldFrame().redrawRequested);
    EXPECT_EQ(WorldFrame().seenOptions, EOptions);
  }
}

// The presented picture and the world layer after a frame redrawn from nothing must agree.
TEST_F(WorldFrameFixture, AnIncrementalFrameEqualsAFullRedrawAfterAnySequence) {
  TLayer* screen = NewLayer(200, 150);
  TLayer* full = NewLayer(200, 150);
  std::mt19937 random(20261215);
  // An effect of the overlay: a line and a pixel that move on every tick.
  static int effectPhase = 0;
  WorldLayerHooks.addOverlayItems = [](TRegBack& overlay) {
    TRegBackItem* line = overlay.TakeItem();
    line->kind = kBackLine;
    line->x = effectPhase % 180, line->y = 10 + effectPhase % 100, line->x2 = line->x + 30, line->y2 = line->y + 17;
    line->colour = 0xF800;
    line->bounds = {line->x, line->y, line->x2 + 1, line->y2 + 1};
    overlay.AddItem(line);
    TRegBackItem* pixel = overlay.TakeItem();
    pixel->kind = kBackPixel;
    pixel->x = (effectPhase * 7) % 200, pixel->y = (effectPhase * 3) % 150;
    pixel->colour = 0x07E0;
    pixel->bounds = {pixel->x, pixel->y, pixel->x + 1, pixel->y + 1};
    overlay.AddItem(pixel);
  };
  WorldLayerHooks.tickEffects = [] { effectPhase += 13; };
  DrawWorldFrame();
  PresentWorldLayer(screen);
  const TMapRect& bounds = CurrentMap->innerPixelBounds;
  for (int step = 0; step < 160; ++step) {
    const int what = int(random() % 10);
    if (what < 4) {  // a scroll by up to 40 pixels
      ViewOrigin.x += int(random() % 81) - 40;
      ViewOrigin.y += int(random() % 81) - 40;
    } else if (what == 4) {  // a jump anywhere
      ViewOrigin.x = bounds.Left + int(random() % uint32_t(bounds.Right - bounds.Left));
      ViewOrigin.y = bounds.Top + int(random() % uint32_t(bounds.Bottom - bounds.Top));
    } else if (what == 5) {  // an option
      EOptions[random() % kDrawOptionCount] ^= 1;
    } else if (what == 6) {  // the fog of a few hexes
      for (int k = 0; k < 5; ++k) {
        const int y = int(random() % 24), x = CurrentMap->firstCol[y] + int(random() % 30);
        const uint8_t states[3] = {129, 130, 132};
        HexAt(x, y).drawnFog = states[random() % 3];
        MarkHexSectorsDirty(x, y);
      }
    } else {  // a tick of the water
      ResetObjectDrawing();
    }
    DrawWorldFrame();
    PresentWorldLayer(screen);
    // The same state drawn from nothing, the fog masks kept between frames drawn again too.
    InvalidateFogMasks();
    InvalidateWorldView();
    DrawWorldFrame();
    PasteLayerToLayer(GetWorldLayer(), full);
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        ASSERT_EQ(LayerRow(screen, y)[x], LayerRow(full, y)[x])
            << "step " << step << " (" << what << ") view " << ViewOrigin.x << "," << ViewOrigin.y << " pixel " << x << "," << y;
    PresentWorldLayer(screen);
  }
  WorldLayerHooks.addOverlayItems = nullptr;
  WorldLayerHooks.tickEffects = nullptr;
  FreeLayer(screen);
  FreeLayer(full);
}

// A hex just outside the view changes its fog: the curved edge its corner nodes draw reaches
// into the view, and the frame drawn from what changed shows it as the frame redrawn from nothing.
TEST_F(WorldFrameFixture, AFogChangeBesideTheViewRedrawsTheEdgeItDrawsIntoIt) {
  ViewOrigin = {112, 96};
  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = 132; });
  RebuildScreenSectors();
  TLayer* screen = NewLayer(200, 150);
  TLayer* full = NewLayer(200, 150);
  DrawWorldFrame();
  PresentWorldLayer(screen);
  int changed = 0, compared = 0;
  ForEachMapHex([&](int x, int y) {
    int sx = 0, sy = 0;
    HexToScreen(x, y, sx, sy);
    // the hexes whose centre lies within 30 pixels outside the view's edges
    const bool beside = sx > ViewOrigin.x - 30 && sx < ViewOrigin.x + 230 && sy > ViewOrigin.y - 30 &&
                        sy < ViewOrigin.y + 180 &&
                        (sx < ViewOrigin.x || sx >= ViewOrigin.x + 200 || sy < ViewOrigin.y || sy >= ViewOrigin.y + 150);
    if (!beside || changed >= 40) return;
    ++changed;
    HexAt(x, y).drawnFog = 129;
    MarkHexSectorsDirty(x, y);
    DrawWorldFrame();
    PresentWorldLayer(screen);
    InvalidateFogMasks();
    InvalidateWorldView();
    DrawWorldFrame();
    PasteLayerToLayer(GetWorldLayer(), full);
    ++compared;
    for (int py = 0; py < 150; ++py)
      for (int px = 0; px < 200; ++px)
        ASSERT_EQ(LayerRow(screen, py)[px], LayerRow(full, py)[px]) << "hex " << x << "," << y << " pixel " << px << "," << py;
    PresentWorldLayer(screen);
  });
  EXPECT_GT(compared, 10);
  FreeLayer(screen);
  FreeLayer(full);
}

// A water image's flags go into the ground's depth where the terrain is drawn: its byte (0, 0) is
// world pixel (-56, -96); without the image, or with the terrain hidden, the ground keeps its own.
TEST_F(WorldFrameFixture, TheWaterImageFlagsTheGroundsDepth) {
  ViewOrigin = {40, 30};
  auto depthAt = [](int vx, int vy) {
    const TLayer* g = GroundLayer();
    const int row = ((vy + g->originY) % g->height + g->height) % g->height;
    const int col = ((vx + g->originX) % g->width + g->width) % g->width;
    return g->ZRow(row)[col];
  };
  DrawWorldFrame();
  std::vector<uint16_t> own;
  for (int k = 0; k < 40; ++k) own.push_back(depthAt(k * 5, k * 3));
  const TMapRect& b = CurrentMap->pixelBounds;
  TLayer* water = NewLayer((b.Right + 56) / 2 + 8, b.Bottom + 96 + 8);
  auto byteAt = [water](int wx, int wy) { return uint8_t((wx * 5 + wy * 3) % 256); };
  for (int y = 0; y < water->height; ++y)
    for (int x = 0; x < 2 * water->width; ++x) reinterpret_cast<uint8_t*>(water->Row(y))[x] = byteAt(x, y);
  SetGroundWaterImage(water);
  DrawWorldFrame();
  for (int k = 0; k < 40; ++k) {
    const uint32_t v = byteAt(ViewOrigin.x + k * 5 + 56, ViewOrigin.y + k * 3 + 96);
    ASSERT_EQ(depthAt(k * 5, k * 3), uint16_t(((v * 257) & 0xC03F) + 32)) << k;
  }
  WorldLayersShown.terrain = false;
  InvalidateWorldView();
  DrawWorldFrame();
  EXPECT_EQ(depthAt(50, 30), 32);
  WorldLayersShown.terrain = true;
  SetGroundWaterImage(nullptr);
  DrawWorldFrame();
  for (int k = 0; k < 40; ++k) ASSERT_EQ(depthAt(k * 5, k * 3), own[size_t(k)]) << k;
  FreeLayer(water);
}

// A scroll moves where the world layer's planes start inside their block, so the pixels it
// uncovers hold whatever lay there: the block beside the planes, or the far ends of the
// neighbouring rows. All of them are drawn again within the same frame: a layer poisoned
// everywhere except what stays in view shows after the scroll what a frame redrawn from nothing
// shows.
TEST_F(WorldFrameFixture, WhatAScrollUncoversIsDrawnInTheSameFrame) {
  constexpr uint16_t kPoison = 0xF81F;
  std::mt19937 random(52);
  DrawWorldFrame();
  int scrolled = 0;
  for (int step = 0; step < 40; ++step) {
    ViewOrigin.x += int(random() % 81) - 40;
    ViewOrigin.y += int(random() % 81) - 40;
    ClampViewport();
    const int dx = WorldFrame().lastX - ViewOrigin.x, dy = WorldFrame().lastY - ViewOrigin.y;
    TLayer* l = GetWorldLayer();
    ASSERT_GT(l->slack, 0);
    const size_t plane = size_t(l->height) * size_t(l->pitch);
    auto* block = static_cast<uint8_t*>(l->block);
    const size_t blockSize = 2 * plane + 4 * size_t(l->slack);
    const uint8_t* picture = l->pixels;
    const uint8_t* depth = l->pixels + l->depthOffset;
    for (size_t at = 0; at + 1 < blockSize; at += 2) {
      const uint8_t* p = block + at;
      if ((p >= picture && p < picture + plane) || (p >= depth && p < depth + plane)) continue;
      std::memcpy(block + at, &kPoison, 2);
    }
    for (int y = 0; y < l->height; ++y)
      for (int x = 0; x < l->width; ++x)
        if (x + dx < 0 || x + dx >= l->width || y + dy < 0 || y + dy >= l->height) l->Row(y)[x] = kPoison;
    DrawWorldFrame();
    scrolled += WorldFrame().scrolls;
    const TLayer* shown = GetWorldLayer();
    std::vector<uint16_t> after(size_t(200 * 150));
    for (int y = 0; y < 150; ++y) std::memcpy(&after[size_t(y * 200)], shown->Row(y), 400);
    InvalidateWorldView();
    DrawWorldFrame();
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        ASSERT_EQ(after[size_t(y * 200 + x)], GetWorldLayer()->Row(y)[x])
            << "step " << step << " scroll " << dx << "," << dy << " pixel " << x << "," << y;
  }
  EXPECT_GT(scrolled, 20);
}

TEST_F(WorldFrameFixture, ADirtyRectangleWithOddEdgesIsRedrawnToTheLastPixel) {
  DrawWorldFrame();
  TLayer* ground = GroundLayer();
  ClearLayer(ground, 0x1234);
  ResetScrollState();
  MarkRectDirty({ViewOrigin.x + 1, ViewOrigin.y + 3, ViewOrigin.x + 7, ViewOrigin.y + 9});
  DrawGroundLayer(0);
  auto shown = [ground](int x, int y) {
    return ground->Row((y + ground->originY) % ground->height)[(x + ground->originX) % ground->width];
  };
  for (auto [x, y] : {std::pair{1, 3}, {6, 8}, {1, 8}, {6, 3}}) EXPECT_NE(shown(x, y), 0x1234) << x << "," << y;
  EXPECT_EQ(shown(9, 3), 0x1234);
}

// The ground restored under the fog, for the whole view and for rectangles that start and end
// inside fog squares, is the ground's pixel taken by its fog level (visible as it is, explored
// shaded, unexplored black) with the ground's depth, also where the floating ground wraps.
TEST_F(WorldFrameFixture, TheGroundUnderTheFogIsEachPixelByItsLevel) {
  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = uint8_t(x % 7 == 0 ? 130 : (x + y) % 9 == 0 ? 132 : 129); });
  RebuildScreenSectors();
  DrawWorldFrame();
  ViewOrigin.x += 37;
  ViewOrigin.y += 21;
  DrawWorldFrame();
  const TLayer* ground = GroundLayer();
  ASSERT_NE(ground->originX, 0);
  const uint16_t* shade = ShadingTable();
  TLayer* layer = NewLayerZ(200, 150);
  for (const TRect view : {TRect{0, 0, 200, 150}, TRect{3, 5, 131, 97}, TRect{61, 70, 199, 149}}) {
    ClearLayer(layer, 0x1234);
    ClearLayerZBuffer(layer, 7);
    const TRect world = ViewRectToWorld(view);
    RestoreGroundWithFog(world, layer);
    std::vector<uint8_t> levels;
    BuildFogMask(world, levels);
    const int w = view.Right - view.Left;
    for (int y = view.Top; y < view.Bottom; ++y)
      for (int x = view.Left; x < view.Right; ++x) {
        const int gy = (y + ground->originY) % ground->height, gx = (x + ground->originX) % ground->width;
        const uint16_t from = ground->Row(gy)[gx];
        const uint8_t m = levels[size_t((y - view.Top) * w + (x - view.Left))];
        ASSERT_EQ(layer->Row(y)[x], (m & 2) ? 0 : (m & 1) ? shade[from] : from) << "pixel " << x << "," << y;
        ASSERT_EQ(layer->ZRow(y)[x], ground->ZRow(gy)[gx]) << "depth " << x << "," << y;
      }
  }
  FreeLayer(layer);
}

TEST_F(WorldFrameFixture, FogStatesOfARectangleComeFromItsSectors) {
  const TRect r{300, 150, 340, 190};
  ForEachMapHex([](int x, int y) { HexAt(x, y).drawnFog = 129; });
  RebuildScreenSectors();
  EXPECT_EQ(SectorFogOfRect(r), 1);
  int hx = 0, hy = 0;
  ASSERT_TRUE(HexAtScreenPoint(320, 170, hx, hy));
  HexAt(hx, hy).drawnFog = 130;
  // A hex changing twice queues its sectors once; the levels count the change once reported.
  const int before = SectorQueueLength();
  MarkHexSectorsDirty(hx, hy);
  EXPECT_EQ(SectorFogOfRect({318, 168, 322, 172}), 3);
  const int once = SectorQueueLength();
  MarkHexSectorsDirty(hx, hy);
  EXPECT_GT(once, before);
  EXPECT_EQ(SectorQueueLength(), once);
  fogOff = 2;
  EXPECT_EQ(GroundFogState({318, 168, 322, 172}), 1);
}

// Explored ground is shaded many pixels at a time without the table on a 565 display: every pixel
// value comes out as the table says, and so does every level of a fog mask, at any run length and
// in every width of steps the processor has.
TEST(GroundShading, EveryPixelAndMaskLevelComesOutAsTheTableSays) {
  const bool saved565 = IsDisplay565;
  IsDisplay565 = true;
  BuildWorldColourTables();
  const uint16_t* table = ShadingTable();
  std::vector<uint16_t> from(65536 + 7), to(from.size());
  std::vector<uint8_t> levels(from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    from[i] = uint16_t(i * 40503u);
    levels[i] = uint8_t((i * 7 + i / 3) % 4);
  }
  struct WidestAfter {
    ~WidestAfter() { SetBlitWidth(ProcessorBlitWidth()); }
  } widestAfter;
  for (const TBlitWidth width : {TBlitWidth::Plain, TBlitWidth::Avx2, TBlitWidth::Avx512}) {
    if (width > ProcessorBlitWidth()) continue;
    SetBlitWidth(width);
    SCOPED_TRACE("width " + std::to_string(int(width)));
    for (const int n : {int(from.size()), 37, 13, 8, 3}) {
      std::fill(to.begin(), to.end(), 0x1234);
      ShadePixelRun(to.data(), from.data(), n, table);
      for (int i = 0; i < n; ++i) ASSERT_EQ(to[size_t(i)], table[from[size_t(i)]]) << "pixel " << from[size_t(i)];
      CopyFogMaskedRun(to.data(), from.data(), levels.data(), n, table);
      for (int i = 0; i < n; ++i) {
        const uint8_t m = levels[size_t(i)];
        ASSERT_EQ(to[size_t(i)], (m & 2) ? 0 : (m & 1) ? table[from[size_t(i)]] : from[size_t(i)]) << "level " << int(m);
      }
      EXPECT_EQ(to[size_t(n) % to.size()], n == int(from.size()) ? to[0] : 0x1234);
    }
  }
  IsDisplay565 = saved565;
  BuildWorldColourTables();
}

TEST(ScreenSectors, CountsFollowThePixelSizeRoundedUp) {
  BuildFlatMap(10, 10);
  struct Case {
    int w, h, columns, rows;
  } cases[] = {{560, 480, 10, 10}, {561, 481, 11, 11}, {56, 48, 1, 1}};
  for (const Case& c : cases) {
    CurrentMap->pixelBounds = {-56, -96, -56 + c.w, -96 + c.h};
    RebuildScreenSectors();
    EXPECT_EQ(SectorColumns(), c.columns);
    EXPECT_EQ(SectorRows(), c.rows);
  }
  // Outside the grid: unexplored, no hex.
  EXPECT_EQ(SectorFogAt(-1000, 0), 4);
  int x, y;
  EXPECT_FALSE(HexAtScreenPoint(-1000, 0, x, y));
  // 30 pixels from the nearest centre (squared 900) is too far.
  CurrentMap->pixelBounds = {-56, -96, 500, 400};
  RebuildScreenSectors();
  int sx, sy;
  HexToScreen(3, 3, sx, sy);
  EXPECT_TRUE(HexAtScreenPoint(sx + 5, sy, x, y));
  EXPECT_FALSE(HexAtScreenPoint(sx, sy - 30, x, y) && x == 3 && y == 3);
  // A class-4 hex and unexplored hexes only: 16 + 4.
  ForEachMapHex([](int hx, int hy) {
    HexAt(hx, hy).drawnFog = 132;
    HexAt(hx, hy).zone = 4;
  });
  RebuildScreenSectors();
  EXPECT_EQ(SectorFogOfRect({0, 0, 10, 10}), 20);
  FreeScreenSectors();
  FreeHexMap(CurrentMap);
}

// The world's question: the hex drawn nearest a point, from the map alone.
TEST(ScreenSectors, TheHexNearestAScreenPointCountsItsHeight) {
  BuildFlatMap(10, 10);
  int sx = 0, sy = 0;
  HexToScreen(5, 5, sx, sy);
  const int flatX = sx, flatY = sy;
  NodeAt(2 * 5 - 5 + 1, 5 + 5 + 1)->height = 60;  // hex (5, 5) stands 60 pixels higher
  HexToScreen(5, 5, sx, sy);
  ASSERT_EQ(sy, flatY - 60);
  const int firstRow = CurrentMap->firstRow, lastRow = CurrentMap->lastRow, firstColumn = CurrentMap->firstCol[firstRow];
  int topX = 0, topY = 0, bottomX = 0, bottomY = 0;
  HexToScreen(firstColumn, firstRow, topX, topY);
  HexToScreen(CurrentMap->lastCol[lastRow], lastRow, bottomX, bottomY);
  struct Case {
    const char* what;
    double x, y;
    bool found;
    int hx, hy;
  } cases[] = {
      {"on the raised hex", double(sx), double(sy), true, 5, 5},
      {"near it", sx + 6.5, sy - 4.0, true, 5, 5},
      {"where it would lie flat: the first of four neighbours as near", double(flatX), double(flatY), true, 4, 4},
      {"the map's first hex", double(topX), double(topY), true, firstColumn, firstRow},
      {"above the map's top edge", double(topX), topY - 40.0, false, 0, 0},
      {"the map's last hex", double(bottomX), double(bottomY), true, CurrentMap->lastCol[lastRow], lastRow},
      {"below the map's bottom edge", double(bottomX), bottomY + 40.0, false, 0, 0},
      {"far off the map", -5000.0, 90000.0, false, 0, 0},
  };
  for (const Case& c : cases) {
    for (bool heightsOff : {false, true}) {
      MapGeometry.heightsOff = heightsOff;  // a draw switch: never the world's answer
      int32_t hx = -1, hy = -1;
      EXPECT_EQ(HexNearestScreenPoint(c.x, c.y, hx, hy), c.found) << c.what;
      if (c.found) {
        EXPECT_EQ(std::make_pair(hx, hy), std::make_pair(int32_t(c.hx), int32_t(c.hy))) << c.what;
      }
    }
  }
  MapGeometry.heightsOff = false;
  FreeHexMap(CurrentMap);
}

// ---- registered pictures ----

struct RegPicFixture : ::testing::Test {
  TPicSet shadows{"no such set.gms"}, plain{"no such set.gmz"};
  bool shadowsOn = true;
  void SetUp() override {
    shadows.loaded = plain.loaded = true;
    shadows.type = 'S';
    plain.type = 'A';
  }
};

TEST_F(RegPicFixture, PicturesCompareItemByItemInOrder) {
  TRegPic a("a"), b("b");
  a.AddPicture(1, 2, 3, &plain, 1, nullptr);
  a.AddPicture(5, 6, 7, &shadows, 2, nullptr);
  b.AddPicture(5, 6, 7, &shadows, 2, nullptr);
  b.AddPicture(1, 2, 3, &plain, 1, nullptr);
  EXPECT_FALSE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(nullptr));
  // With the reduced flag, a differing pair of 'A' items at the same place does not count.
  TRegPic c("c"), d("d");
  c.AddPicture(1, 2, 3, &plain, 1, nullptr);
  d.AddPicture(9, 9, 9, &plain, 4, nullptr);
  EXPECT_FALSE(c.Equals(&d));
  c.reduced = true;
  EXPECT_TRUE(c.Equals(&d));
  // Shadows off: a shadow set adds nothing.
  RegPicShadowsOn = [] { return false; };
  TRegPic e("e");
  e.AddPicture(0, 0, 0, &shadows, 1, nullptr);
  EXPECT_EQ(e.Count(), 0);
  RegPicShadowsOn = nullptr;
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_TRUE(a.changed);
}

TEST(RegBack, ItemsOutsideTheLayerGoBackToThePoolAndResetKeepsIt) {
  TLayer* layer = NewLayer(100, 100);
  TRegBack back;
  back.SetLayer(layer);
  TRegBackItem* line = back.TakeItem();
  line->kind = kBackLine;
  line->x = 200, line->y = 200, line->x2 = 300, line->y2 = 250;
  line->bounds = {200, 200, 301, 251};
  back.AddItem(line);
  EXPECT_EQ(back.ItemCount(), 0);
  EXPECT_EQ(back.PoolCount(), 1);
  TRegBackItem* pixel = back.TakeItem();
  pixel->kind = kBackPixel;
  pixel->x = pixel->y = 10;
  pixel->colour = 0x1234;
  pixel->bounds = {10, 10, 11, 11};
  back.AddItem(pixel);
  ClearLayer(layer, 7);
  back.BackupAndMark();
  back.DrawItems();
  EXPECT_EQ(LayerGetPixel(layer, 10, 10), 0x1234);
  back.RestoreBackground(false, 0, 0);
  EXPECT_EQ(LayerGetPixel(layer, 10, 10), 7);
  back.Reset();
  const int pool = back.PoolCount();
  back.Reset();
  EXPECT_EQ(back.PoolCount(), pool);
  FreeLayer(layer);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(TimedemoStats, LinesWithoutSamplesAndWithThem) {
  auto none = TimedemoStatLines(-1, -1, 0, 0, 0);
  EXPECT_EQ(none[0], "ticks:0");
  EXPECT_EQ(none[1], "av tick gr/mc/tot (ms):-1 / -1 / -2");
  EXPECT_EQ(none[2], "sum gr/mc/tot (sec):0 / 0 / 0");
  EXPECT_EQ(none[3], "");
  auto some = TimedemoStatLines(12, 8, 61000, 40500, 5000);
  EXPECT_EQ(some[2], "sum gr/mc/tot (sec):61 / 40 / 101");
  EXPECT_EQ(some[3], "av fps:50");
}

}  // namespace
}  // namespace zk
