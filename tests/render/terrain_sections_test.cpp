// Terrain sections: the file's checks, the section grid, the encodings and the water plane; the
// water paths and wavelets; the ground image's shade and the animated ground's frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/graphics/Colors.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UGroundImage.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/U_Map.h"
#include "engine/render/UGroundLayer.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"

namespace zk {
namespace {

// Writes v low byte first, so 56 becomes 38 00 00 00 in hex. The cast to unsigned keeps the shift
// well defined for negative values.
void Put32(std::vector<uint8_t>& b, int32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

// A section file of columns x rows sections; section i is kind `kinds[i]` filled with colour
// index i + 1 (kind 4 refers to `refs[i]`); palette entry n is the colour n.
std::vector<uint8_t> SectionFile(int columns, int rows, const std::vector<uint8_t>& kinds,
                                 const std::vector<uint16_t>& refs = {}, const std::vector<uint8_t>& water = {}) {
  std::vector<uint8_t> b;
  // Version, section width and height, columns and rows: five words, so the header is 20 bytes
  // long. The 512 palette bytes follow.
  for (int32_t v : {1, 56, 48, columns, rows}) Put32(b, v);
  for (int i = 0; i < 256; ++i) {
    b.push_back(uint8_t(i));
    b.push_back(0);
  }
  for (size_t i = 0; i < kinds.size(); ++i) {
    b.push_back(kinds[i]);
    if (kinds[i] == 4) {
      b.push_back(uint8_t(refs[i]));
      b.push_back(uint8_t(refs[i] >> 8));
    } else {
      // A section has 56 x 48 = 2688 pixels. Kind 1 stores a byte for each, kind 2 half as many
      // bytes and kind 3 a quarter. The top bit of the kind does not change this size.
      const int colourBytes = (kinds[i] & 0x7F) == 1 ? 2688 : (kinds[i] & 0x7F) == 2 ? 1344 : 672;
      b.insert(b.end(), size_t(colourBytes), uint8_t(i + 1));
      // Bit 0x80 appends a water plane of one byte a pixel. `water` is indexed by section, so when
      // given it needs an entry for every section with that bit.
      if (kinds[i] & 0x80) b.insert(b.end(), 2688, water.empty() ? uint8_t(0xC5) : water[i]);
    }
    Put32(b, 0);
  }
  Put32(b, 0);
  // Entries of `water` beyond the number of sections are not planes: they are copied as they stand
  // to the end of the file.
  b.insert(b.end(), water.size() > kinds.size() ? water.begin() + long(kinds.size()) : water.end(), water.end());
  return b;
}

// The pixel a floating layer shows at (x, y).
uint16_t Shown(const TLayer* l, int x, int y) {
  // A floating layer's rows and columns wrap round its origin, so the position is taken modulo the
  // size. x and y must not be negative, since % would then give a negative index.
  return l->Row((y + l->originY) % l->height)[(x + l->originX) % l->width];
}

struct SectionFixture : ::testing::Test {
  // Read when the fixture is constructed, before SetUp overwrites the global, so TearDown can put
  // the old value back.
  bool saved565 = IsDisplay565;
  void SetUp() override {
    IsDisplay565 = true;
    ViewOrigin = {-56, -96};
    ViewSize = {112, 96};
  }
  void TearDown() override {
    // The parsed sections are global state and would otherwise still be there for the next test.
    FreeTerrainSections();
    ViewOrigin = {};
    ViewSize = {};
    IsDisplay565 = saved565;
  }
  static bool Parse(const std::vector<uint8_t>& bytes, std::string& error) {
    return ParseTerrainSections("groundbi\\test", bytes, error);
  }
};

TEST_F(SectionFixture, DamagedFilesAreRefusedWithAnErrorNamingTheFile) {
  // Section 1 refers to section 0. `refs` is indexed by section, so the entry of a section that is
  // no reference is ignored.
  const std::vector<uint8_t> good = SectionFile(2, 1, {1, 4}, {0, 0});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<Case> cases;
  // Header and palette take 532 bytes and section 0 needs 2688 more for its colours, so byte 1000
  // falls inside it.
  cases.push_back({"truncated inside a section", std::vector<uint8_t>(good.begin(), good.begin() + 1000), "ends inside section 0"});
  cases.push_back({"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 12), "header"});
  // A 2 x 1 grid has sections 0 and 1, so 2 is the first number out of range.
  cases.push_back({"reference beyond the grid", SectionFile(2, 1, {1, 4}, {0, 2}), "refers to section 2"});
  // The two sections refer to each other. Refusing a reference to a reference rules out such
  // circles, and one lookup is enough to find the pixels.
  cases.push_back({"reference to a reference", SectionFile(2, 1, {4, 4}, {1, 0}), "itself a reference"});
  cases.push_back({"grid beyond the limits", SectionFile(70000, 1, {}), "beyond the limits"});
  cases.push_back({"empty grid", SectionFile(0, 5, {}), "beyond the limits"});
  auto wrongVersion = good;
  wrongVersion[0] = 2;
  cases.push_back({"version 2", wrongVersion, "version 2"});
  auto damagedPaths = good;
  // Announces one water path but supplies a single word of it, where a path begins with four. The
  // error counts paths from 1.
  Put32(damagedPaths, 1);
  Put32(damagedPaths, 0);
  cases.push_back({"water path cut short", damagedPaths, "water path 1"});
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.bytes, error)) << c.what;
    EXPECT_NE(error.find("groundbi\\test"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(HasTerrainSections()) << c.what;
  }
  std::string error;
  // The intact file comes last, so that the checks in the loop run with nothing loaded before
  // them.
  EXPECT_TRUE(Parse(good, error)) << error;
  EXPECT_TRUE(HasTerrainSections());
}

TEST_F(SectionFixture, TheGridStartsAtTheMapsTopLeftAndAReferenceDrawsAsItsSection) {
  // 2 x 3 sections; section 5 (column 1, row 2) refers to section 0; section 3 is kind 2.
  std::string error;
  ASSERT_TRUE(Parse(SectionFile(2, 3, {1, 0x81, 1, 2, 3, 4}, {0, 0, 0, 0, 0, 0}), error)) << error;
  ViewSize = {112, 144};
  TLayer* layer = NewFloatLayerZ(112, 144);
  // No palette entry of the test file is 0xFFFF, so a pixel left undrawn cannot pass for a drawn
  // one.
  ClearLayer(layer, 0xFFFF);
  DrawSections(layer, {0, 0, 112, 144});
  // World (-56, -96) is pixel (0, 0) of section (0, 0); world (0, 0) lies in section (1, 2).
  EXPECT_EQ(Shown(layer, 0, 0), 1);
  EXPECT_EQ(Shown(layer, 56 + 0, 96 + 0), 1);  // section 5 draws as section 0
  EXPECT_EQ(Shown(layer, 57, 1), 2);
  EXPECT_EQ(Shown(layer, 57, 49), 4);  // kind 2: two pixels a byte
  EXPECT_EQ(Shown(layer, 1, 97), 5);   // kind 3
  // The water plane: 0xC5 gives 0xC005 + 32; ground without a plane 32.
  EXPECT_EQ(LayerZRow(layer, 3)[60], 0xC005 + 32);
  EXPECT_EQ(LayerZRow(layer, 3)[3], 32);
  // Takes world coordinates: (4, -90) is pixel (60, 6) of the grid, in section 1, which has a
  // plane. Section 0 has none and 10000 lies off the grid, and both give 0.
  EXPECT_EQ(GetGroundWaterByte(4, -90), 0xC5);
  EXPECT_EQ(GetGroundWaterByte(-50, -90), 0);
  EXPECT_EQ(GetGroundWaterByte(10000, 0), 0);
  // A scrolled floating layer receives the same picture at its origin.
  ScrollLayer(layer, 10, 6);
  ClearLayer(layer, 0xFFFF);
  DrawSections(layer, {0, 0, 112, 144});
  EXPECT_NE(layer->originX, 0);
  EXPECT_EQ(Shown(layer, 57, 49), 4);
  // The last pixel lies in section 5 and so shows section 0. With an origin from 1 to 111 its
  // column passes the width of 112 and wraps.
  EXPECT_EQ(Shown(layer, 111, 143), 1);
  FreeLayer(layer);
}

TEST_F(SectionFixture, ColoursChangedInPlaceOrANewFileAreDrawnAtOnce) {
  std::string error;
  ASSERT_TRUE(Parse(SectionFile(2, 2, {1, 1, 1, 4}, {0, 0, 0, 0}), error)) << error;
  TLayer* layer = NewFloatLayerZ(112, 96);
  DrawSections(layer, {0, 0, 112, 96});
  EXPECT_EQ(Shown(layer, 10, 10), 1);
  // Another file of as many blocks and the same colours, its blocks in other places.
  ASSERT_TRUE(Parse(SectionFile(2, 2, {4, 1, 1, 1}, {1, 0, 0, 0}), error)) << error;
  // The number of blocks and the palette equal those of the first file, so neither can tell that a
  // picture kept from it is stale.
  DrawSections(layer, {0, 0, 112, 96});
  EXPECT_EQ(Shown(layer, 10, 10), 2);
  EXPECT_EQ(Shown(layer, 60, 10), 2);
  EXPECT_EQ(Shown(layer, 60, 60), 4);
  // The colour profiles repaint the palette where it lies.
  const_cast<uint16_t*>(GetTerrainPalette())[2] = 0x1234;
  DrawSections(layer, {0, 0, 112, 96});
  EXPECT_EQ(Shown(layer, 60, 10), 0x1234);
  FreeLayer(layer);
}

TEST_F(SectionFixture, DirtyRectanglesGrowToEvenEdges) {
  struct Case {
    // Left and top go down and right and bottom go up, also below zero: -3 becomes -4, where
    // rounding towards zero would give -2 and shrink the rectangle.
    TRect in, out;
  } cases[] = {{{1, 3, 7, 9}, {0, 2, 8, 10}}, {{2, 4, 6, 8}, {2, 4, 6, 8}}, {{-3, -1, 1, 1}, {-4, -2, 2, 2}}};
  for (const Case& c : cases) {
    TRect r = c.in;
    AlignRectEvenOutward(r);
    EXPECT_EQ(r, c.out);
  }
}

// ---- water ----

std::vector<uint8_t> PathBytes(const std::vector<std::vector<uint8_t>>& paths) {
  std::vector<uint8_t> b;
  // The count comes first. Each path then has four words, the third being its number of step
  // bytes, followed by those bytes.
  Put32(b, int32_t(paths.size()));
  for (const auto& p : paths) {
    Put32(b, 100);
    Put32(b, 50);
    Put32(b, int32_t(p.size()));
    Put32(b, 0);
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}

struct WaterFixture : ::testing::Test {
  void TearDown() override { FreeWaterPaths(); }
  static void Load(const std::vector<std::vector<uint8_t>>& paths) {
    const auto bytes = PathBytes(paths);
    std::string error;
    // A failed ASSERT here leaves only Load, not the test that called it.
    ASSERT_TRUE(LoadWaterPaths(bytes.data(), bytes.size(), error)) << error;
  }
};

TEST_F(WaterFixture, WaveletsMoveByTheirStepsSpeedAndTakeNoNumberFromTheStreams) {
  // All 300 steps are alike, so the expected movement does not depend on where along the path the
  // wavelet starts.
  Load({std::vector<uint8_t>(300, 0x32)});
  int32_t seeds[RandomStreamCount + 1];
  std::memcpy(seeds, RandomSeeds, sizeof seeds);
  SetWaterSettings(1, 0xFFFFFF, 3);
  AdvanceWaterWavelets();  // starts the wavelet and takes its first step: 50 is not above 64
  TWavelet& w = Water().wavelets[1];
  ASSERT_TRUE(w.running);
  // Copies are needed because w refers to the live wavelet, which the next advance changes.
  const int32_t x0 = w.x, y0 = w.y, index0 = w.index;
  EXPECT_EQ(w.index, w.first);
  AdvanceWaterWavelets();  // 100: one step east (direction 2), 36 left
  EXPECT_EQ(w.x, x0 + 1);
  EXPECT_EQ(w.y, y0);
  EXPECT_EQ(w.index, index0 + 1);
  EXPECT_EQ(0, std::memcmp(seeds, RandomSeeds, sizeof seeds));
  SetWaterSettings(0, 0xFFFFFF, 3);
  AdvanceWaterWavelets();
  EXPECT_EQ(Water().running, 0);
}

TEST_F(WaterFixture, PathsTooShortForAStretchLeaveTheWaveletOutInsteadOfLooping) {
  Load({std::vector<uint8_t>(41, 0x04), std::vector<uint8_t>(10, 0x04)});
  SetWaterSettings(3, 0xFFFFFF, 3);
  AdvanceWaterWavelets();
  // The count follows the setting even though no wavelet could start; whether one moves is told by
  // its own flag. Wavelets are numbered from 1.
  EXPECT_EQ(Water().running, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Water().wavelets[i].running);
  // No paths at all: nothing is started, nothing divides by zero.
  FreeWaterPaths();
  AdvanceWaterWavelets();
  StartWavelet(1);
  EXPECT_FALSE(Water().wavelets[1].running);
}

TEST_F(WaterFixture, ACountAboveTheLimitMeansNoPaths) {
  std::vector<uint8_t> b;
  Put32(b, 257);
  std::string error;
  // Too large a count is no error: loading succeeds with an empty list, although no path data
  // follows the count.
  EXPECT_TRUE(LoadWaterPaths(b.data(), b.size(), error));
  EXPECT_TRUE(Water().paths.empty());
}

// ---- ground image and animated ground ----

TEST(GroundImage, ShadesAreClampedToSixteenSteps) {
  // The results fit 8 plus the first argument divided by 6 and rounded, held within 0 to 15: 100
  // gives 17 + 8 = 25, cut to 15, and -100 gives -9, raised to 0.
  EXPECT_EQ(GroundImageShade(0, 0), 8);
  EXPECT_EQ(GroundImageShade(100, 0), 15);
  EXPECT_EQ(GroundImageShade(-100, 0), 0);
  EXPECT_EQ(GroundImageShade(9, 0), 10);   // 1.5 rounds to even
  EXPECT_EQ(GroundImageShade(15, 0), 10);  // 2.5 rounds to even
}

TEST(GroundImage, TurningItOffKeepsTheImageAndRedrawsTheView) {
  BuildFlatMap(6, 5, 2);
  ViewOrigin = {0, 0};
  ViewSize = {100, 80};
  ClearWorldRectLists();
  EnableGroundImage(true);
  TLayer256* image = GroundImage();
  ASSERT_NE(image, nullptr);
  const TMapRect& b = CurrentMap->pixelBounds;
  EXPECT_EQ(image->width, b.Right - b.Left);
  EXPECT_TRUE(GroundImageEnabled());
  // Ground type 2 with shades around 8: every painted pixel lies in the second row of 16.
  const uint8_t middle = image->pixels[size_t(image->height / 2) * size_t(image->pitch) + size_t(image->width / 2)];
  EXPECT_GE(middle, 16);
  EXPECT_LT(middle, 32);
  // Counted after the image was turned on, so that any growth comes from turning it off.
  const int before = DirtyRectCount();
  EnableGroundImage(false);
  EXPECT_EQ(GroundImage(), image);
  EXPECT_FALSE(GroundImageEnabled());
  EXPECT_GT(DirtyRectCount(), before);
  FreeGroundImage();
  EXPECT_EQ(GroundImage(), nullptr);
  ClearWorldRectLists();
  FreeHexMap(CurrentMap);
  ViewSize = {};
}

TEST(AnimatedGround, FrameNamesAndTheFrameOfATick) {
  EXPECT_EQ(AnimGroundFrameName("water0000.bmp", 0), "water0000.bmp");
  EXPECT_EQ(AnimGroundFrameName("groundbi\\anim\\water0003.bmp", 16), "groundbi\\anim\\water0016.bmp");
  EXPECT_EQ(AnimGroundFrameName("nodot", 1), "");
  // Each frame lasts 7 ticks and five frames repeat after 35: 20 / 7 = 2, and 55 / 7 = 7, which
  // modulo 5 is 2 again.
  for (int tick : {14, 20, 49, 55}) EXPECT_EQ(AnimGroundFrameAt(tick, 5), 2) << tick;
  EXPECT_EQ(AnimGroundFrameAt(21, 5), 3);
}

TEST(AnimatedGround, FramesLoadUntilOneIsMissingAndAtMostSeventeen) {
  std::vector<std::string> asked;
  LoadAnimGroundBitmap = [&asked](const std::string& name, TLayer256*& frame) {
    asked.push_back(name);
    // Comparing the names as text works because their numbers have four digits. Frames 0 to 2
    // load, which makes three.
    if (name.find("pool") != std::string::npos && name >= "pool0003.bmp") return false;
    if (name == "bad0002.bmp") throw std::runtime_error("not 8 bits bmp!");
    frame = NewLayer256(4, 3);
    return true;
  };
  LoadAnimGroundItem(2, "pool0000.bmp", 10, 20);
  ASSERT_NE(AnimGroundItem(2), nullptr);
  EXPECT_EQ(AnimGroundItem(2)->frameCount, 3);
  EXPECT_EQ(AnimGroundItem(2)->width, 4);
  // A frame of another pixel format ends the frames; those before it stay.
  LoadAnimGroundItem(3, "bad0000.bmp", 0, 0);
  EXPECT_EQ(AnimGroundItem(3)->frameCount, 2);
  asked.clear();
  LoadAnimGroundItem(2, "lake0000.bmp", 0, 0);
  EXPECT_EQ(AnimGroundItem(2)->frameCount, 17);
  // No lake frame is ever missing, so only the limit ends the loading, and an eighteenth frame is
  // not even asked for.
  EXPECT_EQ(asked.size(), 17u);
  FreeAnimGroundAndReset();
  EXPECT_EQ(AnimGroundItem(2), nullptr);
  // The hook holds a reference to the local `asked` and must not outlive it.
  LoadAnimGroundBitmap = nullptr;
}

TEST(AnimatedGround, EightBitBitmapsAreReadAndOthersRefused) {
  std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6};
  auto bmp = EncodeBmp8(3, 2, px);
  TLayer256* frame = nullptr;
  std::string error;
  ASSERT_TRUE(DecodeBmp8(bmp, frame, error)) << error;
  EXPECT_EQ(frame->pixels[0], 1);
  EXPECT_EQ(frame->pixels[frame->pitch + 2], 6);
  FreeLayer256(frame);
  // Byte 28 of a BMP is the low byte of its bits per pixel.
  bmp[28] = 24;
  EXPECT_FALSE(DecodeBmp8(bmp, frame, error));
  EXPECT_EQ(error, "not 8 bits bmp!");
  // The depth is put back first, so that the next refusal can come only from the missing bytes.
  bmp[28] = 8;
  bmp.resize(60);
  EXPECT_FALSE(DecodeBmp8(bmp, frame, error));
}

}  // namespace
}  // namespace zk
