/*
 * Pins the packing of colours into 16-bit pixels, the HSV conversions, the software gamma and the
 * row converters. IsDisplay565 is a global that chooses between the 5-6-5 and 5-5-5 layouts; the
 * fixture sets it to true before each test. For gamma, a test changes GammaSettings, calls
 * ResetSoftwareGamma and then ApplySoftwareGamma, and only then reads GammaChannelTable.
 */
#include "engine/graphics/Colors.h"
#include <cmath>

#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using ColorsTest = GfxTest;

TEST_F(ColorsTest, PacksAndUnpacksBothFormats) {
  EXPECT_EQ(RGBToColor16(255, 255, 255), 0xFFFF);
  // The smallest visible step of each channel: 8 >> 3 is 1 at bit 11, 4 >> 2 is 1 at bit 5, and 8
  // >> 3 is 1 at bit 0.
  EXPECT_EQ(RGBToColor16(8, 4, 8), 0x0821);
  uint8_t r, g, b;
  Color16ToRGB(0xFFFF, r, g, b);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(248, 252, 248));
  EXPECT_EQ(ColorTo16(0xFFFFFF), 0xFFFF);
  EXPECT_EQ(ColorTo16(0), 0);
  EXPECT_EQ(ColorRefToColor16(0x0000FF), 0xF800);  // red in the low byte
  EXPECT_EQ(RGBToColor16Clamped(300, -4, 0), 0xF800);
  IsDisplay565 = false;
  EXPECT_EQ(RGBToColor16(255, 255, 255), 0x7FFF);
  EXPECT_EQ(RGBToColor16(8, 4, 8), 0x0401);
  EXPECT_EQ(ColorTo16(0xFFFFFF), 0x7FFF);
  // 300 is held at 255, -5 at 0, and 127.5 rounds to 128, whose top five bits are 0x10.
  EXPECT_EQ(RGBFloatToColor16(300, -5, 127.5), 0x7C10);
  EXPECT_EQ(RGBFloatToColor16(std::nan(""), 0, 0), 0);
  EXPECT_EQ(Color16ToColorRef(0x7C00), 0x0000F8u);
}

TEST_F(ColorsTest, HsvVectors) {
  struct Case {
    uint8_t r, g, b;
    int h, s, v;
  } cases[] = {{255, 0, 0, 0, 100, 100}, {0, 255, 0, 120, 100, 100}, {0, 0, 255, 240, 100, 100}, {0, 0, 0, 0, 0, 0}};
  for (auto c : cases) {
    int h, s, v;
    RGBToHSV(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(std::tie(h, s, v), std::tie(c.h, c.s, c.v)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  int h, s, v;
  RGBToHSV(200, 200, 100, h, s, v);
  EXPECT_EQ(h, 60);
  uint8_t r, g, b;
  HSVToRGB(30, 100, 100, r, g, b);
  // Halfway between red and yellow, green is 127.5 and is cut to 127.
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(255, 127, 0));
  HSVToRGB(240, 100, 100, r, g, b);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(0, 0, 255));
}

TEST_F(ColorsTest, GammaTables) {
  uint16_t p = 0x1234;
  ApplySoftwareGamma(p);
  EXPECT_EQ(p, 0x1234);  // 100 maps every channel to itself
  EXPECT_EQ(GammaChannelTable[64], 64);

  GammaSettings = {50, 0};
  ResetSoftwareGamma();
  ApplySoftwareGamma(p);
  EXPECT_EQ(GammaChannelTable[64], 128);

  GammaSettings = {0, 0};  // switched off
  ResetSoftwareGamma();
  p = 0x1234;
  ApplySoftwareGamma(p);
  EXPECT_EQ(p, 0x1234);

  // A negative type-1 setting darkens to black instead of wrapping to bright values.
  GammaSettings = {-40, 1};
  // Type 1 adds the setting: 16 - 40 stops at 0 and 200 - 40 is 160.
  ResetSoftwareGamma();
  p = RGBToColor16(16, 200, 255);
  ApplySoftwareGamma(p);
  EXPECT_EQ(GammaChannelTable[16], 0);
  EXPECT_EQ(GammaChannelTable[200], 160);
  EXPECT_EQ(p, RGBToColor16(0, 160, 215));
  GammaSettings = {40, 1};
  ResetSoftwareGamma();
  ApplySoftwareGamma(p);
  EXPECT_EQ(GammaChannelTable[250], 255);
}

TEST_F(ColorsTest, RowConverters) {
  uint16_t px[2] = {0x7FFF, 0};
  uint8_t out[8];
  Row555To32(px, out, 2);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[2], 255);
  // The low three bits are filled with ones, so 31 becomes 255 but 0 becomes 7.
  EXPECT_EQ(out[4], 7);
  const uint8_t bgr[3] = {0x10, 0x80, 0xF0};
  uint16_t d;
  Row24To565(bgr, &d, 1);
  EXPECT_EQ(d, RGBToColor16(0xF0, 0x80, 0x10));
  uint16_t p555 = 0x7C1F, p565;
  Row555To565(&p555, &p565, 2);
  EXPECT_EQ(p565, 0xF81F);
  Row565To555(&p565, &p555, 2);
  EXPECT_EQ(p555, 0x7C1F);
  const uint8_t argb[4] = {1, 2, 3, 0x99};
  uint8_t alpha = 0;
  Row32To565Alpha(argb, &d, 1, &alpha);
  EXPECT_EQ(alpha, 0x99);
}

}  // namespace
}  // namespace zk::test
