// A small rolling graph of timings: up to six stacked series drawn as vertical bars.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"

namespace zk {

class TMeter {
 public:
  TMeter(int width, int seriesCount, int height);
  virtual ~TMeter();
  TMeter(const TMeter&) = delete;
  TMeter& operator=(const TMeter&) = delete;

  void AddValue(int value, int series);  // throws std::out_of_range for a bad series or an overflow
  void NextSample();
  int Average() const;
  // The samples taken and the sum of every value added.
  int32_t Samples() const { return totals_[6].count; }
  int32_t Total() const { return totals_[6].total; }
  TLayer* Draw();
  void VertBar(int x, int from, uint16_t colour, int to);
  // Gives a series (0..5) another display colour; other numbers are ignored.
  void SetColour(int series, uint16_t colour);

  int width() const { return width_; }
  int scale() const { return scale_; }
  int32_t History(int series, int index) const { return histories_[series][index]; }
  TLayer* layer() const { return layer_; }

 private:
  int width_, height_, scale_ = 1;
  TLayer* layer_ = nullptr;
  int seriesCount_;
  uint16_t colours_[6];
  std::vector<int32_t> histories_[6];
  struct Total {
    int32_t count = 0, total = 0;
  } totals_[7];
};

// The game tick's meter: script and commander time (series 0, white), the rest of the tick (1,
// green) and the two path-search shares (2 pink, 3 blue), one sample a tick.
TMeter& GameTickMeter();

// The timing statistics of a timed demonstration from the drawing meter and the game tick's
// meter: the tick count, the average milliseconds of a frame's drawing, of a tick and of both,
// their sums in seconds and, when the averages add up to more than 0, the frame rate.
std::vector<std::string> TimedemoStatsLines(const TMeter& drawing, const TMeter& tick);
// Writes those lines to the timing log channel.
void WriteTimedemoStats(const TMeter& drawing, const TMeter& tick);

}  // namespace zk
