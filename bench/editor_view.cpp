// The editor's map view: on the largest map (161 x 200 hexes, 261 hex columns across, the sample
// world's rules and seed, its ground the map's own ground image) the hex under a point as the
// editor finds it (from the geometry) beside the scan of every hex it replaces (aim: under 20 us);
// a full redraw of a 1024 x 768 map view of the sample skirmish (its terrain sections) through the
// game's world frame, pasted into the view's rows with the editor's overlay, beside memcpy of the
// frame (aim: within 10 times), and the same on the largest map, each also beside a memcpy in one
// loop (the counter "to_memcpy"); and once, the largest map's
// whole-map ground image made from its rendered ground, with its time and the peak memory of the
// process printed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/BesideMemcpy.h"
#include "bench/TimesReporter.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundImage.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/WinBuf.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWorldFrame.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/GameInit.h"
#include "engine/world/U_Map.h"
#include "tools/sample-data/SampleMapBuilder.h"
#include "tools/sample-data/TerrainArt.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMapWidth = 161, kMapHeight = 200;

// The map the benchmarks draw: the sample skirmish with its terrain sections, or the largest map
// with its ground image. Built when another one is current.
enum class EMap { kNone, kSkirmish, kLargest };

zk::TWinBuf* View(EMap map = EMap::kLargest) {
  static EMap current = EMap::kNone;
  static zk::TWinBuf* view = zk::NewWinBuf(kW, kH);
  if (current == map) return view;
  current = map;
  static const bool rules = [] {
    zk::SetGameDataFolder(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1");
    zk::LoadGameInit();
    // The editor's view writes its texts in the styles of the interface's colours, as the editor
    // loads them at its start.
    std::ifstream colours(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/UIColors.txt", std::ios::binary);
    zk::ReadUIColors(std::string(std::istreambuf_iterator<char>(colours), {}), "Interface\\UIColors.txt");
    return true;
  }();
  (void)rules;
  zk::ViewSize = {kW, kH};
  if (map == EMap::kSkirmish) {
    zk::sample_map::BuildSampleWorld(80, 80, 20261215u, true);
    std::string error;
    if (!zk::ParseTerrainSections("groundbi\\skirmish", zk::terrain_art::TerrainSectionFile(), error))
      std::fprintf(stderr, "%s\n", error.c_str());
    zk::ViewOrigin = {400, 300};
  } else {
    zk::sample_map::BuildSampleWorld(kMapWidth, kMapHeight, 20261215u);
    zk::ViewOrigin = {1500, 1200};
  }
  zk::PrepareWorldDrawing();
  if (map == EMap::kSkirmish) zk::TerrainSectionsChosen = true;
  zk::StartWorldDrawing();
  if (map == EMap::kLargest) zk::EnableGroundImage(true);
  zk::editor::EditMode = true;
  zk::editor::PrepareEditorWorldDrawing();
  zk::editor::RedrawWorldNow();
  zk::editor::PasteWorldToView(view);
  return view;
}

// Points over the whole map, the same for both lookups.
std::vector<std::pair<int32_t, int32_t>> Points() {
  std::vector<std::pair<int32_t, int32_t>> p;
  const zk::TMapRect b = zk::CurrentMap->pixelBounds;
  uint32_t s = 12345;
  for (int i = 0; i < 4096; ++i) {
    s = s * 1103515245u + 12345u;
    const int32_t x = b.Left + int32_t((s >> 8) % uint32_t(b.Right - b.Left));
    s = s * 1103515245u + 12345u;
    const int32_t y = b.Top + int32_t((s >> 8) % uint32_t(b.Bottom - b.Top));
    p.emplace_back(x, y);
  }
  return p;
}

void BM_HexUnderPoint(benchmark::State& state) {
  View();
  const auto points = Points();
  size_t i = 0;
  for (auto _ : state) {
    int32_t c = 0, r = 0;
    const auto& [x, y] = points[i++ % points.size()];
    benchmark::DoNotOptimize(zk::editor::ScreenPointToHex(x, y, c, r));
    benchmark::DoNotOptimize(c + r);
  }
}
BENCHMARK(BM_HexUnderPoint)->Unit(benchmark::kMicrosecond);

// What the editor did before: every hex of the map visited on every move.
void BM_HexUnderPointScanningTheMap(benchmark::State& state) {
  View();
  const auto points = Points();
  size_t i = 0;
  for (auto _ : state) {
    const auto& point = points[i++ % points.size()];
    const int x = point.first, y = point.second;
    int64_t best = 800;
    int32_t c = 0, r = 0;
    zk::ForEachMapHex([&](int hx, int hy) {
      int sx = 0, sy = 0;
      zk::HexToScreen(hx, hy, sx, sy);
      const int64_t d = int64_t(sx - x) * (sx - x) + int64_t(sy - y) * (sy - y);
      if (d < best) {
        best = d;
        c = hx;
        r = hy;
      }
    });
    benchmark::DoNotOptimize(c + r);
  }
}
BENCHMARK(BM_HexUnderPointScanningTheMap)->Unit(benchmark::kMicrosecond);

void FullRedraws(benchmark::State& state, EMap map) {
  zk::TWinBuf* view = View(map);
  for (auto _ : state) {
    zk::editor::RedrawWorldNow();
    zk::editor::PasteWorldToView(view);
    benchmark::DoNotOptimize(view->rows[0]);
  }
}
// The same beside memcpy of the frame in one loop (bench/BesideMemcpy.h).
void FullRedrawsBesideMemcpy(benchmark::State& state, EMap map) {
  zk::TWinBuf* view = View(map);
  zk::bench::FramesBesideMemcpy(state, size_t(kW) * kH * 2, [view](int) {
    zk::editor::RedrawWorldNow();
    zk::editor::PasteWorldToView(view);
    benchmark::DoNotOptimize(view->rows[0]);
  });
}
void BM_FullRedraw(benchmark::State& state) { FullRedraws(state, EMap::kSkirmish); }
void BM_FullRedrawBesideMemcpy(benchmark::State& state) { FullRedrawsBesideMemcpy(state, EMap::kSkirmish); }
void BM_FullRedrawLargestMapBesideMemcpy(benchmark::State& state) { FullRedrawsBesideMemcpy(state, EMap::kLargest); }
void BM_FullRedrawLargestMap(benchmark::State& state) { FullRedraws(state, EMap::kLargest); }
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawLargestMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawBesideMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawLargestMapBesideMemcpy)->Unit(benchmark::kMillisecond);

void BM_MemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kW) * kH * 2, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_GroundImageOfTheLargestMap(benchmark::State& state) {
  View();
  const long before = PeakKilobytes();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string error;
    if (!zk::editor::GenerateGroundImage(error)) state.SkipWithError(error.c_str());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const zk::TLayer256* image = zk::GroundImage();
  std::printf("ground image %dx%d pixels in %.3f s, peak memory %ld MB (%ld MB before)\n", image ? image->width : 0,
              image ? image->height : 0, seconds, PeakKilobytes() / 1024, before / 1024);
  state.counters["peak_MB"] = double(PeakKilobytes()) / 1024;
}
BENCHMARK(BM_GroundImageOfTheLargestMap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zk::bench::RunBenchmarks(argc, argv, [](zk::bench::TBenchTimes& times) {
    const double copy = times["BM_MemcpyReference"];
    if (copy <= 0) return;
    for (const char* name : {"BM_FullRedraw", "BM_FullRedrawLargestMap"})
      if (times[name] > 0) std::printf("%s_to_memcpy_ratio %.2f\n", name + 3, times[name] / copy);
  });
}
