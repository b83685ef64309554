// A full 1024 x 768 frame of the software layers: the world layer scrolled, pasted onto the back
// surface's layer view and written on, against a plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/U_textout.h"

namespace {

constexpr int kW = 1024, kH = 768;

zk::TDXFont& BenchFont() {
  static zk::TDXFont font = [] {
    std::vector<zk::TFontGlyphData> glyphs;
    for (int c = 32; c < 127; ++c) {
      zk::TFontGlyphData g{uint16_t(c), 7, 12, uint16_t(c), std::vector<uint8_t>(84)};
      for (size_t i = 0; i < g.bitmap.size(); ++i) g.bitmap[i] = uint8_t((i + size_t(c)) % 3 == 0);
      glyphs.push_back(g);
    }
    zk::TDXFont f;
    f.LoadFromBytes(zk::EncodeFontFile("bench", 0, 14, glyphs));
    return f;
  }();
  return font;
}

void BM_LayerFrame(benchmark::State& state) {
  zk::TLayer* world = zk::NewLayer(kW, kH);
  zk::TLayer* back = zk::NewLayer(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) world->Row(y)[x] = uint16_t(x * 31 + y * 17);
  zk::ScreenTextFont = &BenchFont();
  const std::u16string line = u"^FFFFFFUnits: 120  ^00FF00Power: 75%  ^0000FFThe base is under attack!";
  int frame = 0;
  for (auto _ : state) {
    zk::ScrollLayer(world, (frame & 1) ? 2 : -2, (frame & 2) ? 1 : -1);
    zk::PasteLayerToLayer(world, back);
    for (int i = 0; i < 20; ++i) zk::DrawScreenText(back, 8, 8 + i * 16, line, 0, true);
    benchmark::DoNotOptimize(back->pixels);
    ++frame;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
  zk::FreeLayer(world);
  zk::FreeLayer(back);
}

// The reference: the same bytes copied by memcpy, as many times as the frame moves them.
void BM_MemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kW) * kH * 2, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}

BENCHMARK(BM_LayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMicrosecond);

// Prints the ratio of the frame to the memcpy of the same bytes after the two runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.benchmark_name() == "BM_LayerFrame") frame_ = r.GetAdjustedRealTime();
      if (r.benchmark_name() == "BM_MemcpyReference") copy_ = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (frame_ > 0 && copy_ > 0) std::printf("frame_to_memcpy_ratio %.2f\n", frame_ / copy_);
  }

 private:
  double frame_ = 0, copy_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
