// The command-icon states and the command panel's menu for a selection leader, per call: a
// soldier, an engineer (who also decides the building placements), a vehicle with a crane, a
// workshop with mechanics inside and a laboratory, in a world of 600 units of two sides. The
// states are decided once a tick, so a call has a tick's share of time (50 ms at normal speed) and
// should stay far below it. Beside them, the reference: copying the 239 states of one call.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/gameui/UCommPanel.h"
#include "engine/gameui/UCommandIcons.h"
#include "engine/gameui/USelection.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UWorldState.h"

namespace {

struct TWorld {
  zk::pjednotka soldier = nullptr, engineer = nullptr, crane = nullptr, workshop = nullptr, lab = nullptr;
  zk::TCommPanel* panel = nullptr;
};

zk::pjednotka NewUnit(uint8_t kind, int32_t side, int32_t x, int32_t y) {
  zk::TCreationBlock b;
  b.place = true;
  b.lives = 1000;
  b.x = x;
  b.y = y;
  b.side = uint8_t(side);
  b.nation = 1;
  zk::pjednotka u = zk::NewUnitRecord(b, kind, 0);
  u->maxLives = 1000;
  return u;
}

TWorld& World() {
  static TWorld w = [] {
    TWorld t;
    zk::ResetWorldModel();
    zk::BuildFlatMap(60, 60);
    zk::LocalPlayerSide = 1;
    for (int k = 0; k <= 39; ++k) {
      zk::defbuildings.buildings[k + 1].kind = k;
      zk::defbuildings.buildings[k + 1].humans = 5;
    }
    for (int k = 0; k <= 40; ++k) zk::SideAvailability[k][1] = 1;
    for (int i = 0; i < 600; ++i) {
      zk::pjednotka u = NewUnit(i % 3 == 0 ? zk::kKindVehicle : zk::kKindPerson, 1 + i % 2, 2 + i % 50, 2 + i / 50);
      if (zk::IsPersonUnit(u)) u->person.class_ = uint8_t(1 + i % 4);
    }
    t.soldier = NewUnit(zk::kKindPerson, 1, 55, 55);
    t.soldier->person.class_ = 1;
    t.engineer = NewUnit(zk::kKindPerson, 1, 56, 55);
    t.engineer->person.class_ = 2;
    t.crane = NewUnit(zk::kKindVehicle, 1, 57, 55);
    t.crane->vehicle.control = 3;
    t.crane->vehicle.weapon = 13;
    t.workshop = NewUnit(zk::kKindBuilding, 1, 40, 40);
    t.workshop->building.btype = 3;  // kind 2
    for (int i = 0; i < 3; ++i) {
      zk::pjednotka m = NewUnit(zk::kKindPerson, 1, 41, 41);
      m->person.class_ = 3;
      m->person.container = t.workshop;
      m->placed = false;
      m->selected = true;
      t.workshop->building.inside[t.workshop->building.insideCount++] = m;
    }
    t.lab = NewUnit(zk::kKindBuilding, 1, 45, 45);
    t.lab->building.btype = 7;  // kind 6
    zk::ResetButtonDefs();
    std::string lines;
    for (const zk::TButtonDef& d : zk::ButtonDefs)
      if (!d.name.empty()) lines += "1 0 " + std::to_string(d.code) + " " + d.name + "\n";
    zk::ReadButtonsTxt(lines, "Buttons.txt");
    t.panel = zk::TDXControl::Create<zk::TCommPanel>(nullptr, 0, 0, 200, 168, u"CommPanel");
    t.panel->Build();
    return t;
  }();
  return w;
}

void Lead(zk::pjednotka u) {
  zk::DeselectAllUnits();
  zk::SetUnitSelected(u, true);
  zk::SetSelectionLeader(u);
}

void IconStates(benchmark::State& state, zk::pjednotka TWorld::*leader) {
  TWorld& w = World();
  Lead(w.*leader);
  for (auto _ : state) {
    zk::UpdateCommandIconStates();
    w.panel->Frame(zk::CommandIconResult().menu, false);
    benchmark::DoNotOptimize(zk::IconStates().data());
  }
}

void BM_IconStateSoldier(benchmark::State& s) { IconStates(s, &TWorld::soldier); }
void BM_IconStateEngineer(benchmark::State& s) { IconStates(s, &TWorld::engineer); }
void BM_IconStateCraneVehicle(benchmark::State& s) { IconStates(s, &TWorld::crane); }
void BM_IconStateWorkshop(benchmark::State& s) { IconStates(s, &TWorld::workshop); }
void BM_IconStateLaboratory(benchmark::State& s) { IconStates(s, &TWorld::lab); }

void BM_ReferenceCopyStates(benchmark::State& state) {
  World();
  std::vector<zk::TIconState> copy(zk::kCommandButtonCount);
  for (auto _ : state) {
    for (int32_t i = 0; i < zk::kCommandButtonCount; ++i) copy[size_t(i)] = zk::IconStates()[size_t(i)];
    benchmark::DoNotOptimize(copy.data());
  }
}

BENCHMARK(BM_IconStateSoldier);
BENCHMARK(BM_IconStateEngineer);
BENCHMARK(BM_IconStateCraneVehicle);
BENCHMARK(BM_IconStateWorkshop);
BENCHMARK(BM_IconStateLaboratory);
BENCHMARK(BM_ReferenceCopyStates);

}  // namespace

BENCHMARK_MAIN();
