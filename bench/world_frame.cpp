// The world frame of the sample skirmish at 1024 x 768 (its map built from the sample rules and
// seed, its ground the painted terrain sections): a frame redrawn from nothing, a frame scrolled by
// 8 pixels, and a frame in which about 20 units move (each moving unit's old and new area is
// restored from the ground with its fog and handed to the window), each presented through the
// change list; beside memcpy of the frame buffer in the same run. Aim: a full redraw within 10
// times the memcpy, an incremental frame within twice it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/GameInit.h"
#include "tools/sample-data/SampleMapBuilder.h"
#include "tools/sample-data/TerrainArt.h"

namespace {

constexpr int kW = 1024, kH = 768;

zk::TLayer* Screen() {
  static zk::TLayer* screen = [] {
    zk::SetGameDataFolder(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1");
    zk::LoadGameInit();
    zk::sample_map::BuildSampleWorld(80, 80, 20261215u, true);
    std::string error;
    if (!zk::ParseTerrainSections("groundbi\\skirmish", zk::terrain_art::TerrainSectionFile(), error))
      std::fprintf(stderr, "%s\n", error.c_str());
    zk::ViewSize = {kW, kH};
    zk::ViewOrigin = {400, 300};
    zk::PrepareWorldDrawing();
    zk::TerrainSectionsChosen = true;
    zk::StartWorldDrawing();
    zk::SetWaterSettings(12, 0xE8E860, 3);
    zk::TLayer* s = zk::NewLayer(kW, kH);
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(s);
    return s;
  }();
  return screen;
}

void BM_FullRedraw(benchmark::State& state) {
  zk::TLayer* screen = Screen();
  for (auto _ : state) {
    zk::InvalidateWorldView();
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
}

void BM_Scroll8(benchmark::State& state) {
  zk::TLayer* screen = Screen();
  int frame = 0;
  for (auto _ : state) {
    // Back and forth along the map, 8 pixels a frame.
    zk::ViewOrigin.x += (frame / 60) % 2 ? -8 : 8;
    ++frame;
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
}

void BM_TwentyUnitsMoving(benchmark::State& state) {
  zk::TLayer* screen = Screen();
  static int phase = 0;
  // Each unit: a 40 x 50 area moving one pixel a frame; its previous and its new area change.
  zk::WorldLayerHooks.collectObjectChanges = [] {
    for (int u = 0; u < 20; ++u) {
      const int x = zk::ViewOrigin.x + 40 + (u % 5) * 190 + phase % 60, y = zk::ViewOrigin.y + 60 + (u / 5) * 170 + (phase / 2) % 40;
      zk::MarkObjectRectDirty({x - 1, y - 1, x + 40, y + 50});
    }
    ++phase;
  };
  for (auto _ : state) {
    zk::ResetObjectDrawing();
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
  zk::WorldLayerHooks.collectObjectChanges = nullptr;
}

void BM_MemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kW) * kH * 2, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}

BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyUnitsMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMicrosecond);

// Prints each frame's time over the memcpy's after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = times_["BM_MemcpyReference"];
    if (copy <= 0) return;
    for (const char* name : {"BM_FullRedraw", "BM_Scroll8", "BM_TwentyUnitsMoving"})
      if (times_[name] > 0) std::printf("%s_to_memcpy_ratio %.2f\n", name + 3, times_[name] / copy);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
