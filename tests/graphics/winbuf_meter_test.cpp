/*
 * Pins exact results for 32-bit image scaling, for the row strides of 16-bit picture buffers and
 * for the timing meter, with its drawn bars and the timedemo lines made from it. A meter gathers
 * values per line for the current sample, and NextSample closes it. Averages count closed samples,
 * while Draw also shows the open one, in the rightmost history column.
 */
#include "engine/graphics/Meter.h"
#include "engine/graphics/WinBuf.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

TEST(ScaleImageTest, SameSizeCopiesAndHalvingAverages) {
  std::vector<uint8_t> src = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
  std::vector<uint8_t> dst(16, 0);
  ASSERT_TRUE(ScaleImage32(dst.data(), 2, 2, 8, src.data(), 2, 2, 8));
  EXPECT_EQ(dst, src);

  std::vector<uint8_t> four(16, 200);
  four[15] = 7;  // byte 3 of the bottom-right pixel
  uint8_t one[4] = {};
  ASSERT_TRUE(ScaleImage32(one, 1, 1, 4, four.data(), 2, 2, 8));
  // Byte 0 comes out as 199 from four 200s, while byte 3 is not averaged: the bottom-right 7 is
  // taken over, where the mean would be about 151.
  EXPECT_EQ(one[0], 199);
  EXPECT_EQ(one[3], 7);

  EXPECT_FALSE(ScaleImage32(one, 0, 1, 4, four.data(), 2, 2, 8));
  EXPECT_FALSE(ScaleImage32(one, 1, 1, 4, four.data(), 0, 2, 8));
  // Enlarging keeps every channel in range.
  std::vector<uint8_t> white(4, 255), big(4 * 9);
  ASSERT_TRUE(ScaleImage32(big.data(), 3, 3, 12, white.data(), 1, 1, 4));
  for (size_t i = 0; i < big.size(); i += 4) EXPECT_EQ(big[i], 255);
}

TEST(WinBufTest, StrideAndFree) {
  TWinBuf* a = NewWinBuf(100, 1);
  EXPECT_EQ(a->rowStride, 0);
  TWinBuf* b = NewWinBuf(100, 100);
  EXPECT_EQ(b->rowStride, 200);
  FreeWinBuf(a);
  FreeWinBuf(b);
  EXPECT_EQ(a, nullptr);
  FreeWinBuf(a);
  std::vector<uint16_t> px(12);
  // The rows lie bottom up in memory: each next row starts 4 pixels of 2 bytes lower, so the
  // stride is -8.
  uint16_t* rows[3] = {&px[8], &px[4], &px[0]};
  TWinBuf* c = WinBufFromRows(rows, 4, 3);
  EXPECT_EQ(WinBufRowStride(*c), -8);
  FreeWinBuf(c);
}

using MeterTest = GfxTest;

TEST_F(MeterTest, ScaleBarsAndAverage) {
  TMeter m(150, 5, 50);
  EXPECT_EQ(m.Average(), -1);
  m.AddValue(10, 0);
  m.Draw();
  EXPECT_EQ(m.scale(), 1);
  const uint16_t blue = RGBToColor16(0, 50, 255);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(LayerGetPixel(m.layer(), 149, y), y >= 40 ? blue : 0) << y;
  m.AddValue(-5, 1);
  EXPECT_EQ(m.History(1, 149), 0);
  m.AddValue(200000, 2);
  EXPECT_EQ(m.History(2, 149), 100000);
  EXPECT_THROW(m.AddValue(1, 6), std::out_of_range);
  m.NextSample();
  // -5 became 0 and 200000 became 100000, so the one closed sample adds up to 10 + 0 + 100000.
  EXPECT_EQ(m.Average(), 100010);
  for (int i = 0; i < 150; ++i) m.NextSample();
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 150; ++i) ASSERT_EQ(m.History(k, i), 0);
}

TEST_F(MeterTest, FullScaleLine) {
  TMeter m(10, 2, 50);
  m.AddValue(100, 0);
  m.AddValue(20, 1);
  m.Draw();
  // The sample's total of 120 over 50 rows needs 2.4 units per row, rounded up to 3. The value 100
  // then fills 33 rows and 20 the next ones, up to 40; the white line stands 50 / 3 = 16 rows from
  // the bottom, at row 34.
  EXPECT_EQ(m.scale(), 3);
  EXPECT_EQ(LayerGetPixel(m.layer(), 2, 34), 0xFFFF);
  EXPECT_EQ(LayerGetPixel(m.layer(), 9, 34), RGBToColor16(0, 50, 255));  // the line leaves out its end point
  EXPECT_EQ(LayerGetPixel(m.layer(), 9, 12), RGBToColor16(30, 255, 30));
  EXPECT_EQ(LayerGetPixel(m.layer(), 11, 0), 0xFFFF);
  EXPECT_EQ(LayerGetPixel(m.layer(), 11, 4), 0);  // 4 * 3 / 10 = 1: an odd band
}

}  // namespace
}  // namespace zk::test

namespace zk {
namespace {

// The timed demonstration's statistics: with nothing drawn and no tick the averages are -1 and
// their sum -2, and no frame rate is given; otherwise the averages, the sums in seconds and the
// frame rate of both.
TEST(TimedemoStats, LinesFromTheDrawingAndTheTickMeters) {
  TMeter drawing(150, 5, 50), tick(150, 5, 50);
  EXPECT_EQ(TimedemoStatsLines(drawing, tick),
            (std::vector<std::string>{"ticks:0", "av tick gr/mc/tot (ms):-1 / -1 / -2", "sum gr/mc/tot (sec):0 / 0 / 0"}));
  for (int i = 0; i < 100; ++i) {
    drawing.AddValue(30, 0);
    drawing.AddValue(10, 1);
    drawing.NextSample();
  }
  for (int i = 0; i < 200; ++i) {
    tick.AddValue(10, 0);
    tick.NextSample();
  }
  // The frame rate comes from the two averages, 1000 / (40 + 10) = 20, not from 100 frames in 6
  // seconds. The tick meter's 200 samples count in full although its history holds 150.
  EXPECT_EQ(TimedemoStatsLines(drawing, tick),
            (std::vector<std::string>{"ticks:200", "av tick gr/mc/tot (ms):40 / 10 / 50", "sum gr/mc/tot (sec):4 / 2 / 6",
                                      "av fps:20"}));
}

}  // namespace
}  // namespace zk
