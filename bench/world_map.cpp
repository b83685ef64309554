// The largest map (200 rows, 261 columns) with 2000 units: creating the grid, the terrain
// analysis, placing the units and tearing everything down, against zero-filling the same
// amount of memory. Also the hot cost lookups of the path search.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/foundation/URandom.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UTerrain.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace {

constexpr int kWidth = 161;  // 161 + (200 + 1) div 2 = 261 columns
constexpr int kHeight = 200;

// Rolling hills so that the analysis has slopes to resolve.
void FillHeights() {
  zk::ForEachMapHex([](int x, int y) { zk::HexAt(x, y).height = static_cast<uint8_t>(((x * 7) ^ (y * 13)) % 5); });
}

void PlaceUnits(int count) {
  zk::TCreationBlock b;
  b.lives = 1000;
  int placed = 0;
  zk::ForEachMapHex([&](int x, int y) {
    if (placed >= count || (x + 3 * y) % 7 != 0) return;
    b.x = x;
    b.y = y;
    const uint8_t kind = placed % 3 == 0 ? zk::kKindVehicle : zk::kKindPerson;
    zk::pjednotka u = zk::NewUnitRecord(b, kind, 0);
    zk::HexAt(x, y).unit = u;
    u->placed = true;
    ++placed;
  });
}

void BM_CreateAnalyseTearDown(benchmark::State& state) {
  zk::SeedRandomStreams(1);
  for (auto _ : state) {
    zk::CreateHexMap(kWidth, kHeight);
    FillHeights();
    zk::AnalyseTerrainAfterLoad();
    PlaceUnits(zk::kMaxUnits);
    benchmark::DoNotOptimize(zk::UnitCount);
    zk::ResetWorldModel();
  }
}
BENCHMARK(BM_CreateAnalyseTearDown)->Unit(benchmark::kMillisecond);

void BM_CreateAndFreeGrid(benchmark::State& state) {
  zk::SeedRandomStreams(1);
  for (auto _ : state) {
    zk::HexGrid* g = zk::CreateHexMap(kWidth, kHeight);
    benchmark::DoNotOptimize(g);
    zk::FreeHexMap(g);
  }
}
BENCHMARK(BM_CreateAndFreeGrid)->Unit(benchmark::kMillisecond);

void BM_AnalyseOnly(benchmark::State& state) {
  zk::SeedRandomStreams(1);
  zk::CreateHexMap(kWidth, kHeight);
  FillHeights();
  for (auto _ : state) zk::AnalyseTerrainAfterLoad();
  zk::ResetWorldModel();
}
BENCHMARK(BM_AnalyseOnly)->Unit(benchmark::kMillisecond);

// Reference: allocating and zero-filling as many bytes as the grid's cells and nodes.
void BM_ReferenceZeroFill(benchmark::State& state) {
  const size_t bytes = sizeof(zk::HexRecord) * zk::kMaxHexCols * kHeight +
                       sizeof(zk::FogNodeRecord) * zk::kMaxNodeCols * 462;
  for (auto _ : state) {
    std::unique_ptr<char[]> p(new char[bytes]);
    std::memset(p.get(), 0, bytes);
    benchmark::DoNotOptimize(p.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReferenceZeroFill)->Unit(benchmark::kMillisecond);

void BM_CostLookups(benchmark::State& state) {
  zk::SeedRandomStreams(1);
  zk::CreateHexMap(kWidth, kHeight);
  FillHeights();
  zk::AnalyseTerrainAfterLoad();
  int x = 20, y = 20, d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zk::HexMoveCost(x, y, d));
    benchmark::DoNotOptimize(zk::HexStepCost(x, y, d, 2));
    d = (d + 1) % 6;
    x = 20 + (x * 31 + 7) % 120;
  }
  zk::ResetWorldModel();
}
BENCHMARK(BM_CostLookups);

}  // namespace

BENCHMARK_MAIN();
