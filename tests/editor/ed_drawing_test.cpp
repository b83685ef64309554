// The editor's drawing without a world: the depth view's ramp and the colour tables, the layer
// pastes with their checks, the overlay paste, the water image file and the ground image file.
#include <gtest/gtest.h>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundImage.h"
#include "editor/map/EdWaterImage.h"
#include "engine/graphics/Colors.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

void Rgb(uint16_t p, int& r, int& g, int& b) {
  uint8_t cr, cg, cb;
  Color16ToRGB(p, cr, cg, cb);
  r = cr;
  g = cg;
  b = cb;
}

TEST(DepthView, TheRampStaysInsideItsChannels) {
  BuildWorldColourTables();
  const uint16_t* ramp = FalseColourTable();
  ASSERT_NE(ramp, nullptr);
  int r, g, b;
  // 32..47: blue rises from 0 to 240 and never wraps.
  Rgb(ramp[32], r, g, b);
  EXPECT_EQ(b, 0);
  Rgb(ramp[47], r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_GE(b, 232);
  int lastBlue = -1;
  for (int c = 32; c <= 47; ++c) {
    Rgb(ramp[c], r, g, b);
    EXPECT_GE(b, lastBlue) << c;
    lastBlue = b;
  }
  // 48..79: green rises from 0 as blue falls.
  Rgb(ramp[48], r, g, b);
  EXPECT_EQ(g, 0);
  EXPECT_GE(b, 240);
  Rgb(ramp[79], r, g, b);
  EXPECT_GE(g, 244);
  EXPECT_EQ(b, 0);
  // 80..111: red and blue rise, green full; the high byte does not count; 112 and above as 111.
  Rgb(ramp[100], r, g, b);
  EXPECT_EQ(r, 160);
  EXPECT_GE(g, 248);
  EXPECT_EQ(ramp[200], ramp[111]);
  EXPECT_EQ(ramp[0x3364], ramp[0x64]);
  EXPECT_EQ(ramp[10], 0);
  // The grey and pale tables.
  EXPECT_EQ(GreyTable()[RGBToColor16(200, 200, 200)], RGBToColor16(100, 100, 100));
}

struct TBuffers {
  TLayer* layer = nullptr;
  TWinBuf* win = nullptr;
  ~TBuffers() {
    FreeLayer(layer);
    FreeWinBuf(win);
  }
};

TEST(LayerOperations, DepthPastesLeaveAnOddLastColumn) {
  TBuffers b;
  b.layer = NewLayerZ(5, 3);
  b.win = NewWinBuf(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      b.layer->ZRow(y)[x] = uint16_t(100 + x);
      b.win->rows[size_t(y)][x] = 7;
    }
  PasteLayerZToWin(b.layer, b.win, 50);
  EXPECT_EQ(b.win->rows[1][0], 50);
  EXPECT_EQ(b.win->rows[1][3], 53);
  EXPECT_EQ(b.win->rows[1][4], 7);
  EXPECT_EQ(LayerGetZ(b.layer, 2, 1), 102);
  EXPECT_EQ(LayerGetZ(b.layer, -1, 1), 0);
  EXPECT_EQ(LayerGetZ(nullptr, 0, 0), 0);
  EXPECT_THROW(PasteLayerZToWin(nullptr, b.win, 0), ELayerException);
  try {
    PasteLayerToWinLUT(b.layer, nullptr, nullptr);
    FAIL();
  } catch (const ELayerException& e) {
    EXPECT_STREQ(e.what(), "paste_layer2win: win=nil");
  }
}

TEST(LayerOperations, ZoomOutNeedsAWindowBigEnough) {
  TBuffers b;
  b.layer = NewLayer(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) b.layer->Row(y)[x] = uint16_t(y * 100 + x);
  b.win = NewWinBuf(50, 50);
  LayerZoomOut2x(b.layer, b.win);
  EXPECT_EQ(b.win->rows[49][49], 98 * 100 + 98);
  FreeWinBuf(b.win);
  b.win = NewWinBuf(49, 50);
  try {
    LayerZoomOut2x(b.layer, b.win);
    FAIL();
  } catch (const ELayerException& e) {
    EXPECT_STREQ(e.what(), "layer_zoomout2x:2*dim(win)<dim(layer)");
  }
  FreeWinBuf(b.win);
  b.win = NewWinBuf(25, 25);
  LayerZoomOut4x(b.layer, b.win);
  EXPECT_EQ(b.win->rows[1][1], 404);
}

TEST(LayerOperations, WindowPixelsBecomeBytes) {
  TBuffers b;
  b.layer = NewLayer(2, 1);
  b.win = NewWinBuf(4, 1);
  b.win->rows[0][0] = 0x8000;
  b.win->rows[0][1] = 0;
  b.win->rows[0][2] = 0x801F;
  b.win->rows[0][3] = 0x001F;
  PasteWinToByteLayer(b.win, b.layer);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(b.layer->Row(0));
  EXPECT_EQ(bytes[0], 93);
  EXPECT_EQ(bytes[1], 222);
  EXPECT_EQ(bytes[2], 31);
  EXPECT_EQ(bytes[3], 160);
}

TEST(Overlay, PastesInsideTheWindowFromColumnFortyRowHundred) {
  ViewSize = {40, 20};
  ViewOrigin = {0, 0};
  EditorView() = {};
  TOverlayPicture& p = OverlayPicture();
  p.width = 120;
  p.height = 220;
  p.originX = p.originY = 0;
  p.pixels.assign(size_t(p.width) * p.height, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels[size_t(y) * p.width + x] = uint16_t(x < 40 || y < 100 ? 1 : 1000 + x - 40);
  p.pixels[size_t(103) * p.width + 45] = 0;  // clear
  TWinBuf* win = NewWinBuf(40, 20);
  for (auto* row : win->rows) std::fill_n(row, 40, uint16_t(5));
  PasteEditorMapPicture(win);
  EXPECT_EQ(win->rows[0][0], 1000);
  EXPECT_EQ(win->rows[19][39], 1039);
  EXPECT_EQ(win->rows[3][5], 5);
  FreeWinBuf(win);
  p = {};
}

// A view narrower and lower than the meters' places shows the part of them that fits; hidden
// meters leave the picture alone.
TEST(Meters, AViewSmallerThanTheirPlacesShowsWhatFits) {
  const bool hidden = MetersHidden;
  TWinBuf* win = NewWinBuf(200, 40);
  for (auto* row : win->rows) std::fill_n(row, 200, uint16_t(5));
  MetersHidden = true;
  PasteMetersToView(win);
  EXPECT_EQ(win->rows[35][20], 5);
  // Empty meters: a sample per column, each without values.
  for (int i = 0; i < kPerformanceMeterCount; ++i)
    for (int n = 0; n < 150; ++n) PerformanceMeter(i).NextSample();
  MetersHidden = false;
  PasteMetersToView(win);
  // The first meter from column 10, row 30: its full-scale line and its black ground below.
  EXPECT_EQ(win->rows[29][20], 5);
  EXPECT_EQ(win->rows[30][9], 5);
  EXPECT_EQ(win->rows[30][10], 0xFFFF);
  EXPECT_EQ(win->rows[39][20], 0);
  // The second from column 165, cut off at the window's right edge.
  EXPECT_EQ(win->rows[30][164], 5);
  EXPECT_EQ(win->rows[30][199], 0xFFFF);
  EXPECT_EQ(win->rows[39][199], 0);
  FreeWinBuf(win);
  MetersHidden = hidden;
}

TEST(WaterImageFile, ReadsBackWhatItWritesAndRefusesDamage) {
  TWaterImage w;
  w.width = 3;
  w.height = 2;
  w.rowBytes = 6;
  w.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  w.waves.push_back(TWave{10, 20, 3, {1, 2, 3}});
  w.waves.push_back(TWave{-5, 0, 0, {}});
  const std::string good = EncodeWaterImageFile(w);
  TWaterImage read;
  std::string error;
  ASSERT_TRUE(ParseWaterImageFile(good, "water.bin", read, error)) << error;
  EXPECT_EQ(read.bytes, w.bytes);
  ASSERT_EQ(read.waves.size(), 2u);
  EXPECT_EQ(read.waves[0].chain, w.waves[0].chain);
  auto with = [&](size_t at, int32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
  };
  const size_t waves = 12 + 12;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"huge width", with(0, 0x40000000)},  {"negative height", with(4, -1)},  {"short rows", with(8, 2)},
      {"tall", with(4, 1000)},              {"wave count", with(waves, 257)}, {"chain length", with(waves + 4 + 8, 1 << 20)},
      {"kind", with(waves + 4 + 12, 9)},    {"cut", good.substr(0, good.size() - 1)}, {"empty", ""},
  };
  for (const auto& c : cases) {
    TWaterImage kept = read;
    EXPECT_FALSE(ParseWaterImageFile(c.bytes, "water.bin", kept, error)) << c.what;
    EXPECT_EQ(error.rfind("water.bin: ", 0), 0u) << error;
    EXPECT_EQ(kept.bytes, read.bytes) << c.what;
  }
}

TEST(GroundImageFile, WritingAndReadingBackKeepsEveryIndex) {
  CreateHexMap(10, 10);
  const TMapRect b = CurrentMap->pixelBounds;
  const int w = b.Right - b.Left, h = b.Bottom - b.Top;
  TLayer256* image = NewLayer256(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->pixels[size_t(y) * image->pitch + x] = uint8_t(x + 3 * y);
  std::array<uint16_t, 256> palette{};
  for (int i = 0; i < 256; ++i) palette[size_t(i)] = RGBToColor16(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
  SetGroundImage(image, palette);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeGroundImage(bytes));
  std::string error;
  ASSERT_TRUE(LoadGroundImageBytes(bytes, error)) << error;
  const TLayer256* back = GroundImage();
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) ASSERT_EQ(back->pixels[size_t(y) * back->pitch + x], uint8_t(x + 3 * y)) << x << "," << y;
  for (int i = 0; i < 256; ++i) EXPECT_EQ(GroundImagePalette()[i], palette[size_t(i)]) << i;
  // A picture of another size or depth changes nothing.
  const std::vector<uint8_t> small = EncodeBmp8(4, 4, std::vector<uint8_t>(16, 9));
  EXPECT_FALSE(LoadGroundImageBytes(small, error));
  std::vector<uint8_t> deep = bytes;
  deep[28] = 24;
  EXPECT_FALSE(LoadGroundImageBytes(deep, error));
  EXPECT_EQ(GroundImage(), back);
  FreeGroundImage();
  ResetHexMap();
}

}  // namespace
}  // namespace zk::editor

namespace zk::editor {
namespace {

TEST(WaterMap, TracesEachWaveLineOnce) {
  // Row 1: a wave of kind 0 along three line pixels (values 0, 1, 2), a gap, a wave of kind 1
  // along two; row 3: a lone start, and water and the second mark.
  std::vector<uint8_t> px = {
      0, 0,  0,  0,  0, 0, 0,  0,   //
      2, 16, 17, 18, 0, 3, 20, 21,  //
      0, 0,  0,  0,  0, 0, 0,  0,   //
      9, 0,  1,  15, 1, 0, 0,  0,   //
  };
  std::vector<TWave> waves;
  std::string error;
  ASSERT_TRUE(TraceWaves(px, 8, 4, waves, error)) << error;
  ASSERT_EQ(waves.size(), 3u);
  EXPECT_EQ(waves[0].x, 0 - 56);
  EXPECT_EQ(waves[0].y, 1 - 96);
  EXPECT_EQ(waves[0].kind, 0);
  EXPECT_EQ(waves[0].chain, (std::vector<uint8_t>{2, 2 + 16, 2 + 32}));
  EXPECT_EQ(waves[1].kind, 1);
  EXPECT_EQ(waves[1].chain, (std::vector<uint8_t>{2 + 64, 2 + 80}));
  EXPECT_EQ(waves[2].kind, 7);
  EXPECT_TRUE(waves[2].chain.empty());
  for (uint8_t v : px) EXPECT_TRUE(v == 0 || v == 1 || v == 15);
  // A line that touches another's start is followed by the first wave only: its pixels, once
  // visited, no longer count as line pixels.
  std::vector<uint8_t> touching = {2, 16, 16, 0, 0, 16, 16, 3};
  ASSERT_TRUE(TraceWaves(touching, 4, 2, waves, error));
  ASSERT_EQ(waves.size(), 2u);
  EXPECT_EQ(waves[0].chain.size() + waves[1].chain.size(), 4u);
  // More than 256 starts is an error.
  std::vector<uint8_t> many(300, 2);
  EXPECT_FALSE(TraceWaves(many, 300, 1, waves, error));
  EXPECT_EQ(error, "too many waves: more than 256 wave starts");
}

TEST(WaterMap, ImportsAnEightBitPicture) {
  const std::vector<uint8_t> picture = {0, 1, 15, 1, 2, 16, 0, 0};
  TWaterImage water;
  std::string error;
  ASSERT_TRUE(ImportWaterAnimMap(EncodeBmp8(4, 2, picture), water, error)) << error;
  EXPECT_EQ(water.width, 2);
  EXPECT_EQ(water.height, 2);
  ASSERT_EQ(water.bytes.size(), 8u);
  EXPECT_EQ(water.bytes[0], 0);
  EXPECT_EQ(water.bytes[1], 0x80);
  EXPECT_EQ(water.bytes[2], 0x40);
  EXPECT_EQ(water.bytes[4], 0x80);  // the wave's start
  EXPECT_EQ(water.bytes[5], 0x80);  // its line
  ASSERT_EQ(water.waves.size(), 1u);
  // A value the map cannot hold changes nothing; neither does a picture of another depth.
  TWaterImage kept = water;
  EXPECT_FALSE(ImportWaterAnimMap(EncodeBmp8(4, 2, {0, 12, 0, 0, 0, 0, 0, 0}), kept, error));
  EXPECT_NE(error.find("value 12"), std::string::npos);
  std::vector<uint8_t> deep = EncodeBmp8(4, 2, picture);
  deep[28] = 24;
  EXPECT_FALSE(ImportWaterAnimMap(deep, kept, error));
  EXPECT_EQ(kept.bytes, water.bytes);
}

}  // namespace
}  // namespace zk::editor
