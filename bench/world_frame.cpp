// The world frame of the sample skirmish at 1024 x 768 (its map built from the sample rules and
// seed, its ground the painted terrain sections): a frame redrawn from nothing, a frame scrolled by
// 8 pixels, both again under the fog of war of three camps, and a frame in which 20 people of the sample
// art walk through the view (each one's old and new area is restored from the ground with its fog,
// drawn again and handed to the window), each presented through the
// change list; and a frame of the object layer with 300 units in view (people, vehicles and
// buildings of the sample art, a third of them walking), composed, listed and drawn; a frame of the
// battle's effects with 300 projectiles in flight (shells, bazooka bolts and rockets with their
// smoke trails) and 300 time-lapser particles, advanced a tick and drawn; beside memcpy
// of the frame buffer in the same run, and the scrolls once more with a memcpy after every frame
// in the same loop, and so are the full redraws with and without fog (the ratio unmoved by the
// machine's load changing between runs). Aim: a full redraw within 10 times the memcpy, with fog
// and without, an incremental frame within twice it.
#include <benchmark/benchmark.h>

#include "bench/BesideMemcpy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UColors.h"
#include "engine/render/UEffects.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UObjLayer.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitTable.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/GameInit.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"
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

// The fog of war as a side sees it early in a game: three camps in sight, a ring of explored
// ground around each and the rest unexplored, so that many rectangles mix the fog levels.
void SetCampFog(bool on) {
  zk::fogOff = on ? 0 : 1;
  zk::ForEachMapHex([on](int x, int y) {
    uint8_t state = 129;
    if (on) {
      const int d = std::min({zk::HexDistance(x, y, 45, 30), zk::HexDistance(x, y, 62, 46), zk::HexDistance(x, y, 40, 52)});
      state = d <= 7 ? 129 : d <= 13 ? 130 : 132;
    }
    zk::HexAt(x, y).drawnFog = state;
  });
  zk::RebuildScreenSectors();
  zk::InvalidateWorldView();
}

void FullRedraws(benchmark::State& state, bool fog) {
  zk::TLayer* screen = Screen();
  if (fog) SetCampFog(true);
  for (auto _ : state) {
    zk::InvalidateWorldView();
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
  if (fog) SetCampFog(false);
}

void Scrolls(benchmark::State& state, bool fog) {
  zk::TLayer* screen = Screen();
  if (fog) SetCampFog(true);
  zk::DrawWorldFrame();
  int frame = 0;
  for (auto _ : state) {
    // Back and forth along the map, 8 pixels a frame.
    zk::ViewOrigin.x += (frame / 60) % 2 ? -8 : 8;
    ++frame;
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
  if (fog) SetCampFog(false);
}

// Frames beside the memcpy of the frame buffer (bench/BesideMemcpy.h), presented through the
// change list.
template <typename Frame>
void BesideMemcpy(benchmark::State& state, bool fog, Frame&& frame) {
  zk::TLayer* screen = Screen();
  if (fog) SetCampFog(true);
  zk::DrawWorldFrame();
  zk::bench::FramesBesideMemcpy(state, size_t(kW) * kH * 2, [&](int count) {
    frame(count);
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  });
  if (fog) SetCampFog(false);
}

void ScrollsBesideMemcpy(benchmark::State& state, bool fog) {
  BesideMemcpy(state, fog, [](int frame) {
    zk::ViewOrigin.x += (frame / 60) % 2 ? -8 : 8;
    zk::DrawWorldFrame();
  });
}

void FullRedrawsBesideMemcpy(benchmark::State& state, bool fog) {
  BesideMemcpy(state, fog, [](int) {
    zk::InvalidateWorldView();
    zk::DrawWorldFrame();
  });
}

void BM_FullRedraw(benchmark::State& state) { FullRedraws(state, false); }
void BM_Scroll8BesideMemcpy(benchmark::State& state) { ScrollsBesideMemcpy(state, false); }
void BM_FullRedrawBesideMemcpy(benchmark::State& state) { FullRedrawsBesideMemcpy(state, false); }
void BM_FullRedrawFogBesideMemcpy(benchmark::State& state) { FullRedrawsBesideMemcpy(state, true); }
void BM_Scroll8FogBesideMemcpy(benchmark::State& state) { ScrollsBesideMemcpy(state, true); }
void BM_Scroll8(benchmark::State& state) { Scrolls(state, false); }
void BM_FullRedrawFog(benchmark::State& state) { FullRedraws(state, true); }
void BM_Scroll8Fog(benchmark::State& state) { Scrolls(state, true); }

// The sample art of the units and the effects, loaded once.
void LoadSampleSprites() {
  static bool loaded = false;
  if (loaded) return;
  zk::GraphicsHooks.loadFile = [](const std::string& name) {
    return zk::ReadDiskFile(std::string(ZK_BINARY_DIR) + "/generated/Data1/" + zk::DiskPath(name));
  };
  zk::InstallSpritePaletteHooks();
  zk::LoadGameSpriteSets();
  loaded = true;
}

// A person of the sample art standing at hex (x, y).
zk::pjednotka NewViewPerson(int x, int y, int k) {
  zk::TCreationBlock b;
  b.x = x, b.y = y, b.dir = uint8_t(k % 6), b.side = 1, b.nation = 1;
  b.lives = 1000;
  zk::pjednotka u = zk::NewUnitRecord(b, zk::kKindPerson, 0);
  if (!u) return nullptr;
  u->placed = true;
  u->person.sex = 1, u->person.class_ = 1;
  zk::LoadPersonPicSets(u->id, 1, 1, 1, 0);
  return u;
}

// The object layer's joins of the game: composed from the unit table, drawn by rectangles.
void JoinObjectDrawing(int32_t& tick) {
  static int32_t* shown = nullptr;
  shown = &tick;
  zk::WorldLayerHooks.collectObjectChanges = [] { zk::ComposeObjectLayer(*shown); };
  zk::WorldLayerHooks.drawObjects = zk::DrawObjectsInRect;
  zk::WorldLayerHooks.prepareUnitDrawMoves = zk::PrepareUnitDrawMoves;
  zk::ObjDrawHooks.gameTick = [] { return *shown; };
}

void LeaveObjectDrawing() {
  zk::WorldLayerHooks.collectObjectChanges = nullptr;
  zk::WorldLayerHooks.drawObjects = nullptr;
  zk::WorldLayerHooks.prepareUnitDrawMoves = nullptr;
}

// Twenty people walking through the view, back and forth along their rows, a hex every ten
// ticks: each frame their old and their new areas are restored from the ground and drawn again.
void BM_TwentyUnitsMoving(benchmark::State& state) {
  zk::TLayer* screen = Screen();
  LoadSampleSprites();
  static std::vector<zk::pjednotka> walkers;
  static int32_t tick = 0;
  if (walkers.empty())
    for (int k = 0; k < 20; ++k)
      if (zk::pjednotka u = NewViewPerson(24 + (k % 5) * 8 + (k / 5) * 2, 20 + (k / 5) * 9, k)) walkers.push_back(u);
  for (zk::pjednotka u : walkers) u->placed = true;
  JoinObjectDrawing(tick);
  for (auto _ : state) {
    ++tick;
    for (size_t k = 0; k < walkers.size(); ++k) {
      zk::pjednotka u = walkers[k];
      const bool east = (tick / 60 + int(k)) % 2 == 0;
      if (tick % 10 == 0) u->x += east ? 1 : -1;
      u->dir = east ? 1 : 4;
      u->action = 2, u->actionTotal = 10, u->actionDone = tick % 10 + 1;
    }
    zk::ResetObjectDrawing();
    zk::DrawWorldFrame();
    // Without the sample art the people have no pictures and the frames would draw nothing.
    if (zk::PresentWorldLayer(screen) == 0 && tick == 1) {
      state.SkipWithError("the people drew nothing: is the sample art generated?");
      break;
    }
    benchmark::DoNotOptimize(screen->pixels);
  }
  // Out of the other cases' view.
  for (zk::pjednotka u : walkers) u->placed = false;
  zk::ResetObjectDrawing();
  zk::DrawWorldFrame();
  LeaveObjectDrawing();
}

// 300 units over the view: 150 people (a third walking), 100 vehicles and 50 buildings.
void BM_ThreeHundredUnits(benchmark::State& state) {
  zk::TLayer* screen = Screen();
  static std::vector<zk::pjednotka> units;
  static int32_t tick = 0;
  if (units.empty()) {
    LoadSampleSprites();
    int chassis = 1;
    while (chassis < 100 && zk::VehicleChassisBase(chassis).empty()) ++chassis;
    int btype = 1;
    while (btype < 100 && zk::BuildingSpriteBase(btype, 0).empty()) ++btype;
    for (int k = 0; k < 300; ++k) {
      zk::TCreationBlock b;
      b.x = 22 + (k % 20) * 2 + (k / 20) / 2, b.y = 18 + (k / 20) * 2, b.dir = uint8_t(k % 6), b.side = 1, b.nation = 1;
      b.lives = 1000;
      const uint8_t kind = k < 150 ? zk::kKindPerson : k < 250 ? zk::kKindVehicle : zk::kKindBuilding;
      zk::pjednotka u = zk::NewUnitRecord(b, kind, 0);
      if (!u) continue;
      u->placed = true;
      if (kind == zk::kKindPerson) {
        u->person.sex = 1, u->person.class_ = 1;
        zk::LoadPersonPicSets(u->id, 1, 1, 1, 0);
      } else if (kind == zk::kKindVehicle) {
        u->vehicle.chassis = uint8_t(chassis), u->vehicle.engine = 1, u->vehicle.control = 1;
        zk::LoadVehiclePicSets(chassis, 1, 1, 0);
      } else {
        u->building.btype = uint8_t(btype);
        zk::LoadBuildingPicSets(btype, 0, 0);
      }
      units.push_back(u);
    }
  }
  JoinObjectDrawing(tick);
  for (auto _ : state) {
    // a tick: every third person walks a step of 10 phases forward
    ++tick;
    for (size_t k = 0; k < 150 && k < units.size(); k += 3) {
      zk::pjednotka u = units[k];
      u->action = 2, u->actionTotal = 10, u->actionDone = tick % 10 + 1;
    }
    zk::ResetObjectDrawing();
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
  LeaveObjectDrawing();
}

// 300 projectiles crossing the view and 300 particles, each frame one tick of the effects.
void BM_ThreeHundredProjectiles(benchmark::State& state) {
  zk::TLayer* screen = Screen();
  LoadSampleSprites();
  static int32_t tick = 0;
  zk::EffectHooks.gameTick = [] { return tick; };
  zk::SeedVisualStreams(5);
  zk::ClearAllEffects();
  static constexpr int32_t kinds[3] = {2, 1, 7};
  auto launch = [](zk::TStrela& p, int k) {
    p = zk::TStrela{};
    p.active = true;
    p.seen = true;
    p.kind = kinds[k % 3];
    p.arc = p.kind == 2 ? 85 : 10;
    p.paletteSide = 1;
    p.startTick = tick;
    p.endTick = tick + 40 + k % 60;
    p.startX = zk::ViewOrigin.x + 20 + (k * 37) % 900, p.startY = zk::ViewOrigin.y + 60 + (k * 53) % 600;
    p.targetX = p.startX + 200 - (k * 7) % 400, p.targetY = p.startY + 100 - (k * 11) % 200;
    p.startZ = p.targetZ = 20;
    for (auto& t : p.trail) t = {zk::kEmptyTrail, 0, 0};
  };
  int k = 0;
  for (zk::TStrela& p : zk::Projectiles()) launch(p, k++);
  zk::WorldLayerHooks.addOverlayItems = zk::DrawAnimEffects;
  zk::WorldLayerHooks.tickEffects = zk::TickAnimEffects;
  for (auto _ : state) {
    ++tick;
    // the shells that landed are fired again and the particles that faded come back
    for (zk::TStrela& p : zk::Projectiles())
      if (!p.active) launch(p, k++);
    while (zk::LapserParticles().size() < 300) {
      const int n = int(zk::LapserParticles().size());
      zk::AddLapserParticle(zk::ViewOrigin.x + (n * 29) % 1000, zk::ViewOrigin.y + (n * 41) % 740, n % 4, 40);
    }
    zk::ResetObjectDrawing();
    zk::DrawWorldFrame();
    zk::PresentWorldLayer(screen);
    benchmark::DoNotOptimize(screen->pixels);
  }
  zk::WorldLayerHooks.addOverlayItems = nullptr;
  zk::WorldLayerHooks.tickEffects = nullptr;
  zk::ClearAllEffects();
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
BENCHMARK(BM_FullRedrawFog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll8Fog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedrawBesideMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedrawFogBesideMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll8BesideMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scroll8FogBesideMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyUnitsMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeHundredUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeHundredProjectiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMicrosecond);

// Prints each frame's time over the memcpy's after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      times_[r.benchmark_name()] = r.GetAdjustedRealTime();
      if (auto c = r.counters.find("to_memcpy"); c != r.counters.end()) beside_[r.benchmark_name()] = c->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double copy = times_["BM_MemcpyReference"];
    if (copy <= 0) return;
    for (const char* name :
         {"BM_FullRedraw", "BM_Scroll8", "BM_FullRedrawFog", "BM_Scroll8Fog", "BM_TwentyUnitsMoving", "BM_ThreeHundredUnits", "BM_ThreeHundredProjectiles"})
      if (times_[name] > 0) std::printf("%s_to_memcpy_ratio %.2f\n", name + 3, times_[name] / copy);
    for (const auto& [name, ratio] : beside_) std::printf("%s_to_memcpy_ratio %.2f\n", name.c_str() + 3, ratio);
  }

 private:
  std::map<std::string, double> times_, beside_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
