// The editor's map edits on the largest map (161 x 200 hexes): one press of the Raise tool on
// the top of a hill with the steepest limit of one step a hex, so that levelling reaches farthest
// (its undo entry, the levelling and the terrain analysis); the paste of a 40 x 40 selection onto
// a levelled map, each paste 10 rows below the last (its two undo entries, the ground, the
// levelling and the analysis); and the levelling of a single spike of
// height 255 on a flat map. Each prints its time (aim: each under 16 ms, a frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/TimesReporter.h"
#include "editor/map/EdClipboard.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdTools.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdWorld.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace ze = zk::editor;

void LargestFlatMap() {
  if (zk::CurrentMap) zk::ResetHexMap();
  zk::CreateHexMap(161, 200);
  ze::EditMode = true;
  ze::Terraforming() = {};
  ze::ClearUndoHistory();
  // The editor analyses a map whole at its first edit; the timed edits come after that.
  ze::AnalyseTerrainAfterEdit();
}


void BM_RaiseWithTheLargestRange(benchmark::State& state) {
  LargestFlatMap();
  ze::Terraforming().maxSlopeSelected = ze::Terraforming().maxSlopeUnselected = 1;
  const int c = 80 + 50, r = 100;
  for (auto _ : state) {
    // A hill of 60 steps that the press raises by one more.
    zk::ForEachMapHex([](int x, int y) { zk::HexAt(x, y).height = 0; });
    zk::HexAt(c, r).height = 60;
    ze::LevelHeights();
    int x = 0, y = 0;
    zk::HexToScreen(c, r, x, y);
    ze::ToolPalette().activeTool = 10;
    const auto t0 = Clock::now();
    ze::EditorMapClick(1, 0, x, y);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (zk::HexAt(c + 61, r).height != 0 || zk::HexAt(c + 60, r).height != 1) state.SkipWithError("the hill is not levelled");
  }
}
BENCHMARK(BM_RaiseWithTheLargestRange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PasteA40By40Selection(benchmark::State& state) {
  LargestFlatMap();
  zk::ForEachMapHex([](int x, int y) { zk::HexAt(x, y).height = uint8_t((x * 7 + y * 3) % 5); });
  // Levelled and analysed, as the editor leaves a map after every height edit: the paste's own
  // levelling then reaches only around the pasted hexes, not across a map nobody levelled.
  ze::AnalyseTerrainAfterHeightEdit();
  // The selection a bumpy plateau above the rest, so that every paste raises the ground it covers.
  for (int r = 20; r < 60; ++r)
    for (int k = 0; k < 40; ++k) {
      const int c = zk::CurrentMap->firstCol[r] + 10 + k;
      zk::HexAt(c, r).height = uint8_t(zk::HexAt(c, r).height + 8 + (k * 7 + r * 3) % 5);
      ze::SelectHex(c, r, ze::kSelectAdd);
    }
  ze::AnalyseTerrainAfterHeightEdit();
  int oc = 0, orow = 0;
  ze::CopySelection(oc, orow);
  ze::AnalyseTerrainAfterEdit();
  int n = 0;
  for (auto _ : state) {
    // Each paste lands on hexes the last one did not cover all of, so that each changes the ground.
    const int down = 60 + 10 * (n++ % 8);
    const auto t0 = Clock::now();
    ze::PasteSelection(oc + 60, orow + down, true, false);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
}
BENCHMARK(BM_PasteA40By40Selection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LevelA255Spike(benchmark::State& state) {
  LargestFlatMap();
  for (auto _ : state) {
    zk::ForEachMapHex([](int x, int y) { zk::HexAt(x, y).height = 0; });
    zk::HexAt(130, 100).height = 255;
    const auto t0 = Clock::now();
    ze::LevelHeights();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (zk::HexAt(131, 100).height != 249) state.SkipWithError("the spike is not levelled");
  }
}
BENCHMARK(BM_LevelA255Spike)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return zk::bench::RunBenchmarks(argc, argv, [](zk::bench::TBenchTimes& t) {
    for (const char* name : {"BM_RaiseWithTheLargestRange/iterations:5/manual_time", "BM_PasteA40By40Selection/iterations:5/manual_time",
                             "BM_LevelA255Spike/iterations:5/manual_time"})
      std::printf("%s: %.2f ms (aim: under 16 ms)\n", name, t[name]);
  });
}
