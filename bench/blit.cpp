// The sprite blitters against memcpy of the same pixel count: a 1024 x 768 layer covered by
// 64 x 64 sprites of each stream, opaque E, translucent E, A, X, shadows and depth-tested Z.
// After the runs it prints each blitter's speed as a share of memcpy's (1.00 = as fast). The opaque
// A and translucent E blitters run also in their plain forms (no vector instructions beyond the
// baseline) and with AVX2 at most (on a processor without AVX-512 those are the forms in use).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"
#include "engine/graphics/SpriteStreams.h"
#include "engine/graphics/U_pic_c.h"

namespace {

constexpr int kW = 1024, kH = 768, kS = 64;

struct BenchSprite {
  std::vector<uint8_t> data;
  std::vector<uint32_t> rows;  // A: the row table a loaded picture carries
};

// A round sprite: coded inside a circle touching the edges, with `opaque` indices or translucent ones.
BenchSprite MakeSprite(char type, bool full, bool opaque) {
  zk::TSpritePixels px;
  px.Resize(kS, kS);
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const size_t i = size_t(y * kS + x);
      const int dx = x - kS / 2, dy = y - kS / 2;
      px.present[i] = full || dx * dx + dy * dy < (kS / 2) * (kS / 2);
      px.value[i] = uint16_t(type == 'A' ? 0x7BEF + x : opaque ? 224 + (x + y) % 32 : 1 + (x * 7 + y) % 220);
      px.aux[i] = uint8_t(type == 'A' ? (opaque ? 8 : 4) : (x + y) % 16);
    }
  BenchSprite s{zk::EncodeSpriteStream(type, px), {}};
  if (type == 'A') s.rows = zk::ARowStarts(s.data.data(), s.data.size(), kS, kS);
  return s;
}

std::vector<uint16_t> Table() {
  std::vector<uint16_t> t(512);
  for (int i = 0; i < 512; ++i) t[size_t(i)] = uint16_t(i * 131);
  return t;
}

template <class Blit>
void RunCover(benchmark::State& state, const BenchSprite& s, bool depth, Blit&& blit) {
  zk::TLayer* layer = zk::NewLayerZ(kW, kH);
  std::vector<uint16_t> padded(size_t(kW) * kH * 2 + 4096);
  const zk::TBlitTarget target = std::getenv("ZK_BLIT_PAD") ? zk::TBlitTarget{reinterpret_cast<uint8_t*>(padded.data()), kW * 2, kW * kH * 2 + 2 * std::atoi(std::getenv("ZK_BLIT_PAD"))} : zk::TBlitTarget{layer->pixels, layer->pitch, layer->depthOffset};
  const zk::TBlitClip clip{0, 0, kW, kH};
  // Every pixel of the Z sprites passes against the depth it wrote itself the time before.
  if (depth) zk::ClearLayerZBuffer(layer, 0);
  const uint32_t* rows = s.rows.empty() ? nullptr : s.rows.data();
  for (auto _ : state) {
    for (int y = 0; y < kH; y += kS)
      for (int x = 0; x < kW; x += kS)
        blit(zk::TBlitPicture{s.data.data(), x, y, kS, kS, 0, 0, s.data.size(), rows}, target, clip);
    benchmark::DoNotOptimize(layer->pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
  zk::FreeLayer(layer);
}

const std::vector<uint16_t> kTable = Table();

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint16_t> a(size_t(kW) * kH, 1), b(a.size());
  for (auto _ : state) {
    for (int y = 0; y < kH; y += kS)  // row by row, as the sprites are laid
      for (int r = 0; r < kS; ++r) std::memcpy(&b[size_t((y + r) * kW)], &a[size_t((y + r) * kW)], kW * 2);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}

void BM_EOpaque(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('E', true, true);
  RunCover(state, s, false, [](auto p, auto t, auto c) { zk::blit_e_565(p, t, kTable.data(), c); });
}
void BM_ETranslucent(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('E', true, false);
  RunCover(state, s, false, [](auto p, auto t, auto c) { zk::blit_e_565(p, t, kTable.data(), c); });
}
void BM_ERound(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('E', false, true);
  RunCover(state, s, false, [](auto p, auto t, auto c) { zk::blit_e_565(p, t, kTable.data(), c); });
}
void BM_AOpaque(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('A', false, true);
  RunCover(state, s, false, [](auto p, auto t, auto c) { zk::blit_a_565(p, t, c); });
}
// The same two in their plain forms and with AVX2 at most; the runs above use the widest forms
// the processor has.
template <class Bench>
void Capped(benchmark::State& state, zk::TBlitWidth width, Bench&& bench) {
  zk::SetBlitWidth(width);
  bench(state);
  zk::SetBlitWidth(zk::ProcessorBlitWidth());
}
void BM_ETranslucentPlain(benchmark::State& state) { Capped(state, zk::TBlitWidth::Plain, BM_ETranslucent); }
void BM_AOpaquePlain(benchmark::State& state) { Capped(state, zk::TBlitWidth::Plain, BM_AOpaque); }
void BM_ETranslucentAvx2(benchmark::State& state) { Capped(state, zk::TBlitWidth::Avx2, BM_ETranslucent); }
void BM_AOpaqueAvx2(benchmark::State& state) { Capped(state, zk::TBlitWidth::Avx2, BM_AOpaque); }
void BM_X(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('X', false, true);
  RunCover(state, s, false, [](auto p, auto t, auto c) { zk::blit_x(p, t, kTable.data(), c); });
}
void BM_Shadow(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('S', false, true);
  RunCover(state, s, false, [](auto p, auto t, auto c) { zk::blit_s_565(p, t, c); });
}
void BM_ZDepth(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('Z', true, true);
  RunCover(state, s, true, [](auto p, auto t, auto c) { zk::blit_z(p, t, kTable.data(), c, 0x40); });
}
void BM_ZDepthRound(benchmark::State& state) {
  static const BenchSprite s = MakeSprite('Z', false, true);
  RunCover(state, s, true, [](auto p, auto t, auto c) { zk::blit_z(p, t, kTable.data(), c, 0x40); });
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ETranslucent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ERound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ETranslucentPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AOpaquePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ETranslucentAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AOpaqueAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_X)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shadow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZDepth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZDepthRound)->Unit(benchmark::kMicrosecond);

// Prints every blitter's speed as a share of memcpy's after the runs.
class BlitRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = times_["BM_Memcpy"];
    if (copy <= 0) return;
    for (const auto& [name, t] : times_)
      if (name != "BM_Memcpy" && t > 0) std::printf("%s_speed_to_memcpy %.2f\n", name.c_str() + 3, copy / t);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BlitRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
