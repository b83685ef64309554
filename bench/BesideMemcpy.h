// A frame and a memcpy of a frame buffer taken in turns within one loop, each timed on its own,
// so that both meet the same load of a shared machine: the counter "to_memcpy" is the median,
// over blocks of 32 frames, of the frames' summed time over the copies' (a burst of load on the
// machine moves a block or two, not the median).
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zk::bench {

template <typename Frame>
void FramesBesideMemcpy(benchmark::State& state, size_t frameBytes, Frame&& frame) {
  std::vector<uint8_t> a(frameBytes, 1), b(a.size());
  using Clock = std::chrono::steady_clock;
  Clock::duration frames{}, copies{};
  std::vector<double> blocks;
  int count = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame(count++);
    const auto t1 = Clock::now();
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    frames += t1 - t0;
    copies += t2 - t1;
    if (count % 32 == 0 && copies.count() > 0) {
      blocks.push_back(double(frames.count()) / double(copies.count()));
      frames = copies = {};
    }
  }
  if (!blocks.empty()) {
    std::nth_element(blocks.begin(), blocks.begin() + std::ptrdiff_t(blocks.size() / 2), blocks.end());
    state.counters["to_memcpy"] = blocks[blocks.size() / 2];
  }
}

}  // namespace zk::bench
