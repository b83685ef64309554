// The minimap's whole refresh on the largest map (161 x 200 hexes, 261 columns) with fog on and
// a unit on every seventh hex, at the zoom such a map gets, beside copying the 256 x 200 layer
// with memcpy (what a refresh at least costs in memory traffic).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/graphics/Layers.h"
#include "engine/render/UMiniMap.h"
#include "engine/world/RuleTables.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace {

constexpr int kWidth = 161;
constexpr int kHeight = 200;

// Builds the world and the minimap surface from nothing, so a benchmark that calls it has to free
// the surface, set fogOff back to 1 and reset the world model when it ends.
void MakeLargestMap() {
  zk::CreateHexMap(kWidth, kHeight);
  for (int g = 1; g <= 20; ++g) zk::defgrounds.grounds[g].dummyColor = 0x204060 + g * 0x030507;
  zk::fogOff = 0;
  zk::viewGroup = 1;
  zk::TCreationBlock b;
  b.lives = 1000;
  int n = 0;
  zk::ForEachMapHex([&](int x, int y) {
    zk::HexRecord& h = zk::HexAt(x, y);
    h.ground = uint8_t(1 + (x + y) % 20);
    // The low three bits take 0 to 5 and the bits above them 0 to 4: x = 3, y = 2 gives 5 | (1 <<
    // 3) = 13.
    h.slope = uint8_t(((x * 5 + y) % 6) | (((x ^ y) % 5) << 3));
    h.drawnFog = uint8_t((x / 20 + y / 20) % 3 == 0 ? 129 : (x + y) % 3 == 0 ? 132 : 130);
    // The 3 * y staggers the units from row to row; once n reaches kMaxUnits the remaining hexes
    // get terrain and fog but no unit.
    if ((x + 3 * y) % 7 || n >= zk::kMaxUnits) return;
    b.x = x, b.y = y;
    zk::pjednotka u = zk::NewUnitRecord(b, zk::kKindVehicle, 0);
    // Odd sides stay unseen and even sides are marked seen for view group 1, set above: n = 0
    // gives side 1 unseen, n = 1 side 2 seen.
    u->placed = true, u->side = uint8_t(1 + n % 8), u->seenBy[1] = uint8_t(n % 2);
    h.unit = u;
    ++n;
  });
  zk::InitMiniMapSurface();
  zk::InitMiniMap(zk::kMiniMapWidth, zk::kMiniMapHeight);
  zk::ComputeTerrainColours();
  zk::SetMiniMapTimes(0, 0);
}

void BM_MiniMapFullRefresh(benchmark::State& state) {
  MakeLargestMap();
  uint32_t now = 1000;
  for (auto _ : state) {
    zk::RefreshMiniMap(0, 0, 0, now);
    // The clock jumps about a second per refresh and wraps, staying within 1000 to 4999: 1000,
    // 2001, 3002, 4003, 1004.
    now = 1000 + (now + 1) % 4000;
    benchmark::DoNotOptimize(zk::MiniMapLayer()->pixels);
  }
  zk::FreeMiniMapSurface();
  zk::fogOff = 1;
  zk::ResetWorldModel();
}
BENCHMARK(BM_MiniMapFullRefresh)->Unit(benchmark::kMicrosecond);

void BM_MiniMapTerrainColours(benchmark::State& state) {
  MakeLargestMap();
  for (auto _ : state) zk::ComputeTerrainColours();
  zk::FreeMiniMapSurface();
  zk::fogOff = 1;
  zk::ResetWorldModel();
}
BENCHMARK(BM_MiniMapTerrainColours)->Unit(benchmark::kMicrosecond);

void BM_MemcpyMiniMapLayer(benchmark::State& state) {
  std::vector<uint16_t> from(zk::kMiniMapWidth * zk::kMiniMapHeight, 0x1234), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 2);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyMiniMapLayer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
