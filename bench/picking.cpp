// Picking the unit under the cursor with 2000 units on a hilly map of 120 x 120 hexes: a pick
// narrowed by the units' region index, beside the scan of the whole unit table in the same run
// (the reference, which gives the same answer). A click anywhere in the map's middle, a click on
// a crowd, and the pick of the 50 ms cursor update all come down to one such pick.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Geometry.h"
#include "engine/render/UObjDraw.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace {

constexpr int kSize = 120;

std::vector<std::pair<int32_t, int32_t>> Points;

void BuildWorld() {
  zk::ResetWorldModel();
  zk::BuildFlatMap(kSize, kSize);
  zk::fogOff = 1;
  // Gentle hills: nodes up to 40 pixels high.
  for (int row = zk::CurrentMap->firstNodeRow; row <= zk::CurrentMap->lastNodeRow; ++row)
    for (int col = zk::CurrentMap->nodeRowFirstCol[row]; col <= zk::CurrentMap->nodeRowLastCol[row]; ++col)
      if (zk::FogNodeRecord* n = zk::NodeAt(col, row)) n->height = static_cast<uint8_t>(((col * 7) ^ (row * 13)) % 41);
  std::mt19937 rng(3);
  zk::TCreationBlock b;
  b.place = true;
  b.lives = 1000;
  int placed = 0;
  zk::ForEachMapHex([&](int x, int y) {
    if (placed >= zk::kMaxUnits || (x + 3 * y) % 7 != 0) return;
    b.x = x;
    b.y = y;
    b.side = static_cast<uint8_t>(1 + placed % 2);
    zk::pjednotka u = zk::NewUnitRecord(b, placed % 3 == 0 ? zk::kKindVehicle : zk::kKindPerson, 0);
    u->footprintKind = static_cast<uint8_t>(placed % 3 == 0 ? 2 + placed % 4 : 1);
    u->placed = true;
    // Drawn where the hex is, or on the way to a neighbour.
    zk::TUnitDraw& d = zk::UnitDraw(u);
    int sx = 0, sy = 0;
    zk::HexToScreen(x, y, sx, sy);
    d.drawX = sx + static_cast<int32_t>(rng() % 29) - 14;
    d.drawY = sy + static_cast<int32_t>(rng() % 19) - 9;
    d.prepared = true;
    ++placed;
  });
  zk::SelectionHooks.drawnPoint = [](const zk::tclovek* u, int32_t& x, int32_t& y) {
    const zk::TUnitDraw& d = zk::UnitDraw(u);
    x = d.drawX;
    y = d.drawY;
  };
  zk::SyncUnitRegions();
  Points.clear();
  for (int i = 0; i < 4096; ++i) {
    int sx = 0, sy = 0;
    zk::HexToScreen(10 + static_cast<int>(rng() % 100), 10 + static_cast<int>(rng() % 100), sx, sy);
    Points.emplace_back(sx + static_cast<int32_t>(rng() % 40) - 20, sy + static_cast<int32_t>(rng() % 40) - 20);
  }
}

void Pick(benchmark::State& state, bool useIndex) {
  BuildWorld();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& p = Points[i++ & 4095];
    const zk::tclovek* u = zk::UnitDrawnAtPoint(p.first, p.second, useIndex);
    hits += u != nullptr;
    benchmark::DoNotOptimize(u);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  zk::ClearUnitDrawing();
  zk::ResetWorldModel();
}

void BM_PickWithIndex(benchmark::State& state) { Pick(state, true); }
void BM_PickScanReference(benchmark::State& state) { Pick(state, false); }

BENCHMARK(BM_PickWithIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickScanReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
