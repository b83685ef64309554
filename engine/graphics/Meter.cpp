/*
 * Collects timings in stacked series, graphs the latest of them and derives averages for the
 * timed-demonstration statistics. AddValue writes into the newest column, the last index of a
 * history, and NextSample closes it by moving the histories one step left. The graph sees just the
 * last width_ columns, while the totals cover the meter's whole life; totals_[6] holds the sum
 * over the series and the number of samples.
 */
#include "engine/graphics/Meter.h"

#include <algorithm>
#include <stdexcept>

#include "engine/graphics/Colors.h"

namespace zk {

TMeter::TMeter(int width, int seriesCount, int height)
    : width_(std::clamp(width, 1, 65536)), height_(std::max(height, 1)), seriesCount_(std::clamp(seriesCount, 0, 6)) {
  // Three columns beyond the histories: a gap, the ruler at width_ + 1 and another gap.
  layer_ = NewLayer(width_ + 3, height_);
  ClearLayer(layer_, 0);
  static const uint8_t kColours[6][3] = {{0, 50, 255},   {30, 255, 30},   {255, 0, 130},
                                         {255, 30, 255}, {255, 255, 255}, {255, 255, 0}};
  for (int k = 0; k < 6; ++k) colours_[k] = RGBToColor16(kColours[k][0], kColours[k][1], kColours[k][2]);
  for (auto& h : histories_) h.assign(size_t(width_), 0);
}

TMeter::~TMeter() { FreeLayer(layer_); }

void TMeter::AddValue(int value, int series) {
  if (series < 0 || series >= 6) throw std::out_of_range("Range check error");
  value = std::clamp(value, 0, 100000);
  int32_t count, total, all;
  // The sums are checked before anything is stored, so a throw leaves the meter unchanged. A
  // second value for a series in the same sample replaces the first in the graph, but both count
  // in the totals.
  if (__builtin_add_overflow(totals_[series].count, 1, &count) ||
      __builtin_add_overflow(totals_[series].total, value, &total) ||
      __builtin_add_overflow(totals_[6].total, value, &all))
    throw std::out_of_range("Range check error");
  histories_[series][width_ - 1] = value;
  totals_[series].count = count;
  totals_[series].total = total;
  totals_[6].total = all;
}

void TMeter::NextSample() {
  for (auto& h : histories_) {
    std::move(h.begin() + 1, h.end(), h.begin());
    h.back() = 0;
  }
  ++totals_[6].count;
}

void TMeter::SetColour(int series, uint16_t colour) {
  if (series >= 0 && series < 6) colours_[series] = colour;
}

int TMeter::Average() const { return totals_[6].count == 0 ? -1 : totals_[6].total / totals_[6].count; }

// Covers the values from up to to - 1, counted from the bottom row. With height_ 50 and scale_ 3,
// 0 to 10 fills rows 49 - 9 / 3 = 46 to 49.
void TMeter::VertBar(int x, int from, uint16_t colour, int to) {
  if (to - 1 < from) return;
  int b = from / scale_, c = height_ - 1 - (to - 1) / scale_;
  if (c > height_ - 1 - b) return;
  for (int y = std::max(c, 0); y <= height_ - 1 - b && y < height_; ++y) LayerPutPixel(layer_, x, y, colour);
}

TLayer* TMeter::Draw() {
  int64_t a = 0;
  for (int x = 0; x < width_; ++x) {
    int64_t sum = 0;
    for (int k = 0; k < seriesCount_; ++k) sum += histories_[k][x];
    a = std::max(a, sum);
  }
  // A tallest column of 120 in a height of 50 gives 120 / 50 + 1 = 3, so it takes 40 rows and
  // fits.
  scale_ = a < height_ ? 1 : int(a / height_ + 1);
  ClearLayer(layer_, 0);
  for (int y = 0; y < height_; ++y)
    LayerPutPixel(layer_, width_ + 1, y, ((int64_t(y) * scale_ / 10) & 1) ? 0 : 0xFFFF);
  for (int x = 0; x < width_; ++x) {
    int sum = 0;
    for (int k = 0; k < seriesCount_; ++k) {
      int v = histories_[k][x];
      VertBar(x, sum, colours_[k], sum + v);
      sum += v;
    }
  }
  if (scale_ > 0) {
    // The line marks the value height_: the top row at scale 1, row 50 - 50 / 3 = 34 at scale 3.
    int c = std::min(height_ - height_ / scale_, height_ - 1);
    LayerLine(layer_, 0xFFFF, 0, c, width_ - 1, c);
  }
  return layer_;
}

std::vector<std::string> TimedemoStatsLines(const TMeter& drawing, const TMeter& tick) {
  const int g = drawing.Average(), m = tick.Average();
  const int gs = drawing.Total() / 1000, ms = tick.Total() / 1000;
  std::vector<std::string> lines = {
      "ticks:" + std::to_string(tick.Samples()),
      "av tick gr/mc/tot (ms):" + std::to_string(g) + " / " + std::to_string(m) + " / " + std::to_string(g + m),
      "sum gr/mc/tot (sec):" + std::to_string(gs) + " / " + std::to_string(ms) + " / " + std::to_string(gs + ms)};
  // Averages of 12 and 8 ms give 50; two meters without samples give -1 each and no line.
  if (g + m > 0) lines.push_back("av fps:" + std::to_string(1000 / (g + m)));
  return lines;
}

void WriteTimedemoStats(const TMeter& drawing, const TMeter& tick) {
  for (const std::string& line : TimedemoStatsLines(drawing, tick)) LogWrite(LogTimes, line);
}

TMeter& GameTickMeter() {
  static TMeter meter(150, 5, 50);
  static const bool coloured = [] {
    static const uint8_t kColours[4][3] = {{255, 255, 255}, {0, 180, 20}, {210, 20, 100}, {0, 100, 250}};
    for (int k = 0; k < 4; ++k) meter.SetColour(k, RGBToColor16(kColours[k][0], kColours[k][1], kColours[k][2]));
    return true;
  }();
  (void)coloured;
  return meter;
}

}  // namespace zk
