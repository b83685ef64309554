// The unit loop on the largest map (161 x 200 hexes) with 2000 units of four sides: 1400 people and
// 600 vehicles, half of them ordered to far hexes so that they search, wait and step every tick.
// Prints the median and the 99th percentile of the time of one tick (RunUnitsTick) over 400 ticks,
// and the share of the tick period at the highest game speed (96 ticks a second). The searches are
// metered by the path-search budget of the loop, as in the game, so only a few units search a tick.
// Then the whole game tick (GameTick, every step of the session's tick) on the sample mission
// "SampleWorld" of the sample game folder (or the game folder given as the first argument),
// started through StartMission, with its median and 99th percentile over 2000 ticks.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/URandom.h"
#include "engine/script/SSessionJoins.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionLife.h"
#include "engine/world/GameInit.h"
#include "platform/fs/FileSystem.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"

namespace {

constexpr int kWidth = 161, kHeight = 200;
constexpr int kTicks = 400;
int32_t BenchTick = 1;

// The benchmark's own fixed-seed generator, apart from the game's random streams.
struct TBenchRandom {
  std::mt19937 engine{20261215u};
  int Below(int n) { return static_cast<int>(engine() % static_cast<uint32_t>(n)); }
};

zk::pjednotka NewUnit(uint8_t kind, int x, int y, int side, uint8_t footprint) {
  zk::TCreationBlock b;
  b.x = x;
  b.y = y;
  b.side = static_cast<uint8_t>(side);
  b.nation = 1;
  b.lives = 1000;
  zk::pjednotka u = zk::NewUnitRecord(b, kind, 0);
  u->maxLives = 1000;
  u->footprintKind = footprint;
  u->placed = true;
  return u;
}

// A random hex of the map (columns of row y run from (y + 1) / 2).
void RandomHex(TBenchRandom& rnd, int& x, int& y) {
  y = 2 + rnd.Below(kHeight - 4);
  x = (y + 1) / 2 + 2 + rnd.Below(kWidth - 4);
}

void BuildWorld() {
  zk::ResetRuleTables();
  zk::ResetWorldModel();
  zk::SeedRandomStreams(1);
  zk::defmicrologic.minPlan = 65536;
  zk::defmicrologic.substTargetCount = 3;
  zk::defmicrologic.substTargetIncr = 10;
  zk::BuildFlatMap(kWidth, kHeight);
  for (int c = 1; c <= 4; ++c) zk::defhuman.classes[c].classType = static_cast<uint8_t>(c);
  zk::WorldQueryHooks.currentTick = [] { return BenchTick; };
  zk::ResetUnitLoopState();
  TBenchRandom rnd;
  for (int i = 0; i < 2000; ++i) {
    int x = 0, y = 0;
    for (int tries = 0; tries < 50; ++tries) {
      RandomHex(rnd, x, y);
      if (zk::IsHexFree(x, y)) break;
    }
    const bool person = i < 1400;
    zk::pjednotka u = NewUnit(person ? zk::kKindPerson : zk::kKindVehicle, x, y, 1 + i % 4, person ? 1 : 1);
    u->speed = 10;
    if (person) {
      u->person.class_ = 1;
      u->person.attr[2] = 10;
    } else {
      u->vehicle.chassisClass = 1;
      u->vehicle.movementType = 1;
      u->vehicle.control = 3;
      u->vehicle.engine = 2;
      u->vehicle.fuel = u->vehicle.fuelMax = 10000;
    }
    zk::PlaceUnitFootprint(u, false);
    if (i % 2 == 0) {
      int tx = 0, ty = 0;
      RandomHex(rnd, tx, ty);
      zk::TTaskNode* t = zk::AppendTask(u, 1);
      t->code = 'M';
      t->x = tx;
      t->y = ty;
    }
  }
}

struct TTickFigures {
  double median = 0, p99 = 0;
};

TTickFigures Figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100]};
}

// The sample mission through the session's start and tick.
int RunSampleMission(const std::string& gameFolder) {
  std::string folder = std::filesystem::absolute(gameFolder).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    std::fprintf(stderr, "No game archive in %s\n", folder.c_str());
    return 1;
  }
  zk::ResetRuleTables();
  zk::ResetWorldModel();
  zk::InstallArchiveHooks();
  zk::InstallSessionTickHooks();
  zk::InstallScriptSessionHooks();
  zk::fs::SetGameFolder(folder);
  zk::SetGameDataFolder({});
  zk::OpenGameArchives();
  constexpr int kMissionTicks = 2000;
  std::vector<double> ms;
  ms.reserve(kMissionTicks);
  try {
    zk::GameSessionDataLoaded() = false;
    zk::InitGameSessionData();
    zk::StartMission("SampleWorld");
    for (int t = 0; t < kMissionTicks; ++t) {
      const auto start = std::chrono::steady_clock::now();
      zk::GameTick();
      const auto end = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    zk::CloseGameSession();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "SampleWorld: %s\n", e.what());
    zk::CloseGameArchives();
    return 1;
  }
  zk::CloseGameArchives();
  const TTickFigures f = Figures(ms);
  std::printf("sample mission ticks %d tick counter %d\n", kMissionTicks, zk::GameTickCounter());
  std::printf("game tick median %.3f ms\n", f.median);
  std::printf("game tick p99 %.3f ms\n", f.p99);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BuildWorld();
  std::vector<std::pair<int32_t, int32_t>> before;
  for (int id = 1; id <= zk::UnitCount; ++id) before.emplace_back(zk::UnitTable[id]->x, zk::UnitTable[id]->y);
  std::vector<double> ms;
  ms.reserve(kTicks);
  for (int t = 0; t < kTicks; ++t) {
    const auto start = std::chrono::steady_clock::now();
    zk::RunUnitsTick();
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    ++BenchTick;
  }
  int moved = 0;
  for (int id = 1; id <= zk::UnitCount; ++id)
    if (zk::UnitTable[id] && std::make_pair(zk::UnitTable[id]->x, zk::UnitTable[id]->y) != before[id - 1]) ++moved;
  const TTickFigures f = Figures(ms);
  const double period = 1000.0 / 96.0;
  std::printf("units %d ticks %d moved %d\n", zk::UnitCount, kTicks, moved);
  std::printf("tick median %.3f ms\n", f.median);
  std::printf("tick p99 %.3f ms\n", f.p99);
  std::printf("median share of the 96-tick period %.3f\n", f.median / period);
  zk::ClearWorldObjects();
  zk::ResetWorldModel();
  zk::WorldQueryHooks.currentTick = nullptr;
  return RunSampleMission(argc > 1 ? argv[1] : std::string(ZK_BINARY_DIR) + "/game");
}
