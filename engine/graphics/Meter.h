// A small rolling graph of timings: up to six stacked series drawn as vertical bars.
#pragma once
#include <cstdint>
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
  TLayer* Draw();
  void VertBar(int x, int from, uint16_t colour, int to);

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

// The game tick's meter: script and commander time (series 0), the rest of the tick (1) and the
// two path-search shares (2, 3), one sample a tick.
TMeter& GameTickMeter();

}  // namespace zk
