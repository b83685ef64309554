// Sight on the largest map (200 rows, 261 columns) with hills, trees and 2000 units: adding and
// removing one sight source of radius 5, 10 and 20 (the work of a timed or mission source), and
// recomputing all sight (after a load or a siberite explosion).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace {

constexpr int kWidth = 161;  // 161 + (200 + 1) div 2 = 261 columns
constexpr int kHeight = 200;

std::vector<zk::ObstacleRecord> Trees;

void BuildWorld() {
  zk::ResetWorldModel();
  zk::SeedRandomStreams(1);
  zk::CreateHexMap(kWidth, kHeight);
  zk::InstallSightRuleHooks();
  zk::fogOff = 0;
  Trees.assign(4000, zk::ObstacleRecord{});
  size_t tree = 0;
  zk::ForEachMapHex([&](int x, int y) {
    zk::HexRecord& h = zk::HexAt(x, y);
    h.height = static_cast<uint8_t>(((x * 7) ^ (y * 13)) % 9);
    if ((x * 5 + y * 11) % 37 == 0 && tree < Trees.size()) {
      zk::ObstacleRecord& o = Trees[tree++];
      o.x = x;
      o.y = y;
      o.type = 1;
      o.cls = 2;
      h.environment = &o;
    }
  });
  zk::TCreationBlock b;
  b.lives = 1000;
  int placed = 0;
  zk::ForEachMapHex([&](int x, int y) {
    if (placed >= zk::kMaxUnits || (x + 3 * y) % 7 != 0 || zk::HexAt(x, y).environment) return;
    b.x = x;
    b.y = y;
    b.side = static_cast<uint8_t>(1 + placed % 8);
    const uint8_t kind = placed % 3 == 0 ? zk::kKindVehicle : zk::kKindPerson;
    zk::pjednotka u = zk::NewUnitRecord(b, kind, 0);
    u->footprintKind = 1;
    u->sight = 6 + placed % 7;
    u->placed = true;
    ++placed;
  });
  zk::RecomputeAllSight();
}

void TearDown() {
  zk::ResetWorldModel();
  Trees.clear();
}

void BM_AddRemoveSightSource(benchmark::State& state) {
  BuildWorld();
  const int radius = static_cast<int>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    // Sources on a spread of hexes in the middle rows, so hills and trees differ between them.
    const int y = 60 + (i * 17) % 80;
    const int x = zk::CurrentMap->firstCol[y] + 40 + (i * 29) % 80;
    ++i;
    zk::AddSightSource(1 + i % 8, x, y, 0, radius);
    zk::RemoveSightSource(-1, x, y);
  }
  TearDown();
}
BENCHMARK(BM_AddRemoveSightSource)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_RecomputeAllSight(benchmark::State& state) {
  BuildWorld();
  for (auto _ : state) {
    zk::RecomputeAllSight();
    benchmark::DoNotOptimize(zk::HexAt(80, 100).sightCount[1]);
  }
  TearDown();
}
BENCHMARK(BM_RecomputeAllSight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
