// A world for the path search tests: the flat 30 x 30 map of the unit tests with the search
// constants of the sample data, helpers for water, head tasks and walking a unit along the
// moves a search answers.
#pragma once
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zk::pathtest {

using Cells = std::vector<std::pair<int, int>>;

class PathWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRuleTables();
    ResetWorldModel();
    ResetWorldQueryHooks();
    SeedRandomStreams(1234);
    ResetPathSearchState();
    SearchCommanderHooks = TSearchCommanderHooks{};
    // As at start-up: a record freed with the table lets go of its link records.
    UnitRecordHooks.freeOwnedExtras = DetachUnitLinks;
    defmicrologic.minPlan = 65536;
    defmicrologic.substTargetCount = 3;
    defmicrologic.substTargetIncr = 10;
    BuildFlatMap(30, 30);
  }
  void TearDown() override {
    SearchCommanderHooks = TSearchCommanderHooks{};
    ResetPathSearchState();
    ResetWorldModel();
    UnitRecordHooks.freeOwnedExtras = nullptr;
    ResetWorldQueryHooks();
    ResetRuleTables();
  }

  static pjednotka PlaceNew(uint8_t kind, int x, int y, int side, uint8_t footprint, int dir = 0) {
    TCreationBlock b;
    b.x = x;
    b.y = y;
    b.side = static_cast<uint8_t>(side);
    b.nation = 1;
    b.lives = 1000;
    b.dir = static_cast<uint8_t>(dir);
    pjednotka u = NewUnitRecord(b, kind, 0);
    u->maxLives = 1000;
    u->footprintKind = footprint;
    u->dir = static_cast<uint8_t>(dir);
    u->placed = true;
    return u;
  }
  static pjednotka Person(int x, int y, int cls = 1, int side = 1) {
    pjednotka p = PlaceNew(kKindPerson, x, y, side, 1);
    p->person.class_ = static_cast<uint8_t>(cls);
    PlaceUnitFootprint(p, false);
    return p;
  }
  // A vehicle of movement class 1 (footprint 3: a cell and its six neighbours).
  static pjednotka Vehicle(int x, int y, int dir = 0, uint8_t footprint = 3, uint8_t movementType = 1) {
    pjednotka v = PlaceNew(kKindVehicle, x, y, 1, footprint, dir);
    v->vehicle.chassisClass = 1;
    v->vehicle.movementType = movementType;
    v->vehicle.control = 1;
    PlaceUnitFootprint(v, false);
    return v;
  }

  // The person class types and one-hex building rows (type k + 1 of kind k, nation 1, build
  // time 5) that the task tests use.
  static void FillTaskRuleRows() {
    const int32_t types[22] = {0, 1, 2, 3, 4, 1, 0, 1, 1, 1, 0, 5, 6, 7, 8, 6, 6, 6, 7, 7, 7, 7};
    for (int c = 1; c <= 21; ++c) defhuman.classes[c].classType = types[c];
    for (int k = 0; k <= 39; ++k) {
      tdefbuilding& row = defbuildings.buildings[k + 1];
      row.name = "B" + std::to_string(k);
      row.kind = k;
      row.nation = 1;
      row.time = 5;
      row.humans = (k <= 8 || k == 31 || k == 32 || k == 35 || k == 36 || k == 38) ? 5 : 0;
      row.shape.count = 1;
      row.shape.pairs = {{0, 0}};
    }
    highestBuilding = 40;
  }

  // A crate of the material and size lying on the hex at once.
  static pjednotka PutCrate(int x, int y, int material, int size) {
    TCrateCreate rec;
    rec.place = true;
    rec.x = x;
    rec.y = y;
    rec.amount = size;
    rec.crateType = static_cast<uint8_t>(material);
    return CreateCrate(rec);
  }

  // Rebuilds the flat map with water (ground 3) on the given hexes.
  static void BuildMapWithWater(int width, int height, const Cells& water) {
    std::vector<uint8_t> grounds(static_cast<size_t>(width) * height, 1);
    for (auto [x, y] : water) grounds[static_cast<size_t>(y) * width + (x - (y + 1) / 2)] = 3;
    BuildTestMap(width, height, {}, grounds);
  }

  static TTaskNode* Order(pjednotka u, TTaskCode code, int x, int y, pjednotka target = nullptr) {
    ClearTaskQueue(u);
    TTaskNode* t = AppendTask(u, 1);
    t->code = code;
    t->x = x;
    t->y = y;
    t->target = target;
    return t;
  }

  // Moves a person's body to (x, y) on the map.
  static void MoveTo(pjednotka u, int x, int y) {
    RemoveUnitFootprint(u, false);
    u->x = x;
    u->y = y;
    PlaceUnitFootprint(u, false);
  }

  // Walks a person by its searches until it arrives (result 0) or gives up; the hexes walked.
  static Cells WalkPerson(pjednotka u, int maxSearches = 40) {
    Cells walked;
    for (int i = 0; i < maxSearches; ++i) {
      const int32_t r = SearchPathForTask(u, 32000);
      if (r <= 0) {
        if (r < 0) walked.push_back({-1, -1});
        return walked;
      }
      for (int32_t m = r; m != 0; m >>= 4) {
        const int d = (m & 15) - 1;
        MoveTo(u, u->x + HexDX[d], u->y + HexDY[d]);
        walked.push_back({u->x, u->y});
      }
    }
    walked.push_back({-2, -2});
    return walked;
  }

  static std::vector<int> Nibbles(int32_t moves) {
    std::vector<int> n;
    for (; moves > 0; moves >>= 4) n.push_back(moves & 15);
    return n;
  }
};

}  // namespace zk::pathtest
