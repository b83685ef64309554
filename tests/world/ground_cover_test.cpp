#include "engine/world/UGroundCover.h"

#include <gtest/gtest.h>

#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

class GroundCoverTest : public ::testing::Test {
 protected:
  // Without the fog display's refresh, which takes the change marks of the nodes.
  void SetUp() override {
    ResetRandomStreams();
    MapRefreshHooks = TMapRefreshHooks{};
  }
  void TearDown() override {
    for (auto& e : elements_) HexAt(e.x, e.y).environment = nullptr;
    ResetWorldModel();
    ResetRuleTables();
    ResetRandomStreams();
  }

  // A meadow: every node carries cover of height h and stiffness t.
  static void Meadow(int w, int hgt, int h, int t) {
    BuildFlatMap(w, hgt);
    const HexGrid* g = CurrentMap;
    for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
      for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) {
        FogNodeRecord& n = NodeRows[r][c];
        n.cover = 0x30;  // a cover kind, kept by every change
        SetNodeCoverHeight(n, h);
        SetNodeStiffness(n, t);
      }
    RecomputeMapMoveData();
  }

  static FogNodeRecord& Node(int x, int y, int d) {
    int nx, ny;
    HexToNodeXY(x, y, nx, ny);
    return *NodeAt(nx + HexDX[d], ny + HexDY[d]);
  }

  std::vector<ObstacleRecord> elements_ = std::vector<ObstacleRecord>();
};

TEST_F(GroundCoverTest, TrampleStiffnessLimits) {
  Meadow(8, 8, 40, 0);
  int nx, ny;
  HexToNodeXY(4, 4, nx, ny);
  struct Case {
    int t, amount, limit, expected;
  };
  const Case cases[] = {{31, 3, 25, 25}, {25, 0, 25, 23}, {20, 3, 25, 17}, {24, 0, 25, 23},
                        {2, 9, 25, 0},   {31, 3, 15, 15}, {14, 0, 15, 13}};
  for (const auto& c : cases) {
    SetNodeStiffness(*NodeAt(nx, ny), c.t);
    TrampleStiffness(nx, ny, c.amount, c.limit);
    EXPECT_EQ(NodeStiffness(*NodeAt(nx, ny)), c.expected) << c.t << " " << c.amount << " " << c.limit;
    EXPECT_EQ(NodeCoverHeight(*NodeAt(nx, ny)), 40);
  }
  TrampleCoverHeight(nx, ny, 15);
  EXPECT_EQ(NodeCoverHeight(*NodeAt(nx, ny)), 25);
  TrampleCoverHeight(nx, ny, 99);
  EXPECT_EQ(NodeCoverHeight(*NodeAt(nx, ny)), 0);
  EXPECT_EQ(NodeAt(nx, ny)->cover & 0xF0, 0x30);
  EXPECT_TRUE(NodeAt(nx, ny)->flags & kNodeChanged);
  // Nothing happens outside the node grid.
  TrampleCoverHeight(-5, 900, 3);
  TrampleStiffness(10000, 2, 3, 25);
  TrampleCoverAtHex(-40, 3, 5);
}

TEST_F(GroundCoverTest, PersonTramplesAndGrassRegrows) {
  Meadow(16, 16, 100, 31);
  EXPECT_EQ(HexAt(8, 8).grassMix, 12 + 16 * 3);
  TCreationBlock b;
  b.x = 8;
  b.y = 8;
  pjednotka p = NewUnitRecord(b, kKindPerson, 0);
  UpdateMoveDataForUnit(p, 8, 8, 0);
  EXPECT_EQ(NodeCoverHeight(Node(8, 8, 6)), 97);
  EXPECT_EQ(NodeStiffness(Node(8, 8, 6)), 22);  // 31 - 9 = 22
  EXPECT_EQ(NodeStiffness(Node(8, 8, 0)), 25);  // 31 - 3 = 28, capped at 25
  EXPECT_EQ(NodeCoverHeight(Node(8, 8, 0)), 99);
  EXPECT_EQ(HexAt(8, 8).grassMix, 12 + 16 * 2);  // recomputed around the person

  // Regrowth raises the stiffness again, but not under a unit.
  HexAt(8, 8).unit = p;
  RefreshHexNodes(8, 8, 0);
  EXPECT_EQ(NodeStiffness(Node(8, 8, 6)), 22);
  HexAt(8, 8).unit = nullptr;
  RefreshHexNodes(8, 8, 0);
  EXPECT_EQ(NodeStiffness(Node(8, 8, 6)), 23);
  RefreshHexNodes(8, 8, 0);
  EXPECT_EQ(NodeStiffness(Node(8, 8, 6)), 24);  // a multiple of 8: movement data recomputed
  EXPECT_EQ(HexAt(8, 8).grassMix, 12 + 16 * 3);
  // Corner 0 is shared with the hexes above: a unit on (8, 7) holds it down.
  HexAt(8, 7).unit = p;
  const int before = NodeStiffness(Node(8, 8, 0));
  RefreshHexNodes(8, 8, 2);
  EXPECT_EQ(NodeStiffness(Node(8, 8, 0)), before);
  HexAt(8, 7).unit = nullptr;
  RefreshHexNodes(8, 8, 2);
  EXPECT_EQ(NodeStiffness(Node(8, 8, 0)), before + 1);
}

TEST_F(GroundCoverTest, RegrowthIsEqualForEqualSeeds) {
  auto run = [](uint32_t seed) {
    Meadow(60, 50, 80, 3);
    SeedRandomStreams(seed);
    for (int i = 0; i < 200; ++i) TickRandomHexes();
    std::vector<uint8_t> state;
    const HexGrid* g = CurrentMap;
    for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
      for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) state.push_back(NodeRows[r][c].cover2);
    ForEachMapHex([&](int x, int y) { state.push_back(HexAt(x, y).grassMix); });
    ResetHexMap();
    return state;
  };
  const auto a = run(77), b = run(77), c = run(78);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The walk raised some stiffness.
  Meadow(60, 50, 80, 3);
  SeedRandomStreams(77);
  TickRandomHexes();
  int raised = 0;
  const HexGrid* g = CurrentMap;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int col = g->nodeRowFirstCol[r]; col <= g->nodeRowLastCol[r]; ++col)
      raised += NodeStiffness(NodeRows[r][col]) == 4;
  EXPECT_GT(raised, 0);
  EXPECT_LT(raised, 200);
}

TEST_F(GroundCoverTest, BuildingClearsItsGroundAndEntrances) {
  Meadow(20, 20, 100, 31);
  TCreationBlock b;
  b.x = 10;
  b.y = 10;
  pjednotka bld = NewUnitRecord(b, kKindBuilding, 0);
  bld->footprint = new HexList{1, {{0, 0}}};
  bld->building.border = new HexList{1, {{1, 0}}};  // the hex east of it
  UpdateMoveDataForUnit(bld, 10, 10, 0);
  for (int d = 0; d < 7; ++d) {
    EXPECT_EQ(Node(10, 10, d).cover & 15, 0) << d;
    if (d != 1 && d != 2) {  // 1 and 2 face the entrance
      EXPECT_EQ(Node(10, 10, d).cover2, 255);
    }
  }
  // The entrance hex (11, 10) faces the building in direction 4: its corner 4 (shared with the
  // building's hex) is cleared to nothing; corner 5, also the building's, had only the low bits
  // of its cleared height left and drops to 0; corner 3 and the centre lose 30 after the height
  // was cut to 70.
  EXPECT_EQ(Node(11, 10, 4).cover & 15, 0);
  EXPECT_EQ(Node(11, 10, 4).cover2, 0);
  EXPECT_EQ(NodeCoverHeight(Node(11, 10, 5)), 0);
  EXPECT_EQ(NodeCoverHeight(Node(11, 10, 3)), 40);
  EXPECT_EQ(NodeCoverHeight(Node(11, 10, 6)), 40);
  EXPECT_EQ(NodeCoverHeight(Node(11, 10, 1)), 100);
  // No cover left; the stiffness class drops where the entrance cleared the stiffness.
  EXPECT_EQ(HexAt(10, 10).grassMix, 16 * 2);
}

TEST_F(GroundCoverTest, EntranceCornerFacingTheBuilding) {
  Meadow(20, 20, 100, 31);
  ClearCoverAtEntrance(11, 10, 10, 10);
  EXPECT_EQ(Node(11, 10, 4).cover & 15, 0);
  EXPECT_EQ(Node(11, 10, 4).cover2, 0);
  for (int d : {5, 3, 6}) {
    EXPECT_EQ(NodeCoverHeight(Node(11, 10, d)), 40) << d;  // 100 -> 70 -> 40
    EXPECT_EQ(Node(11, 10, d).cover & 0xF0, 0x30);
    EXPECT_EQ(Node(11, 10, d).cover2 & ~7 & 0xFF, (31 << 3) & 0x88);
  }
  EXPECT_EQ(NodeCoverHeight(Node(11, 10, 1)), 100);
  ClearCoverAtEntrance(11, 10, 10, 10);
  EXPECT_EQ(NodeCoverHeight(Node(11, 10, 6)), 10);
  ClearCoverAtEntrance(11, 10, 10, 10);
  EXPECT_EQ(NodeCoverHeight(Node(11, 10, 6)), 0);
}

TEST_F(GroundCoverTest, VehicleFootprints) {
  const size_t counts[7] = {0, 5, 7, 10, 19, 7, 7};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(VehicleTramplePoints(k, 5, 5, 2).size(), counts[k]) << k;
  EXPECT_TRUE(VehicleTramplePoints(0, 5, 5, 2).empty());
  const auto p3 = VehicleTramplePoints(3, 5, 5, 0);
  EXPECT_EQ(p3[7].x, 5);  // -2 d[0] behind the vehicle
  EXPECT_EQ(p3[7].y, 7);
  EXPECT_EQ(p3[7].weight, 2);
  const auto p1 = VehicleTramplePoints(1, 5, 5, 1);
  EXPECT_EQ(p1[0].x, 6);  // d[0] for facing 1
  EXPECT_EQ(p1[0].y, 5);

  Meadow(20, 20, 100, 31);
  defvehicles.chassis[2].trampleType = 5;
  defvehicles.chassis[2].trampleCover[2] = 4;
  defvehicles.chassis[2].trampleStiffness[2] = 2;
  TCreationBlock b;
  b.x = 10;
  b.y = 10;
  pjednotka v = NewUnitRecord(b, kKindVehicle, 0);
  v->vehicle.chassis = 2;
  v->footprintKind = 3;
  UpdateMoveDataForUnit(v, 10, 10, 0);
  // The centre node of the vehicle's hex is trampled once, as a centre: by 3 x 4 and 3 x 2.
  EXPECT_EQ(NodeCoverHeight(Node(10, 10, 6)), 100 - 12);
  EXPECT_EQ(NodeStiffness(Node(10, 10, 6)), 15);
  EXPECT_EQ(NodeCoverHeight(Node(10, 13, 6)), 100);  // outside the footprint
}

TEST_F(GroundCoverTest, CratersAndBurns) {
  Meadow(10, 10, 60, 31);
  SeedRandomStreams(5);
  int nx, ny;
  HexToNodeXY(5, 5, nx, ny);
  SetNodeHeightOffset(nx, ny, 300);
  EXPECT_EQ(NodeAt(nx, ny)->heightOffset, 3);
  SetNodeHeightOffset(nx, ny, 900);
  EXPECT_EQ(NodeAt(nx, ny)->heightOffset, 3);
  SetNodeHeightOffset(nx, ny, -200);
  EXPECT_EQ(NodeAt(nx, ny)->heightOffset, -2);
  SetNodeHeightOffset(nx, ny, -150);
  const int v = NodeAt(nx, ny)->heightOffset;
  EXPECT_TRUE(v == -1 || v == -2);
  NodeAt(nx, ny)->heightOffset = 1;
  LowerNodeHeightOffset(nx, ny, -200);
  EXPECT_EQ(NodeAt(nx, ny)->heightOffset, -1);
  LowerNodeHeightOffset(nx, ny, 100);  // not lower: unchanged
  EXPECT_EQ(NodeAt(nx, ny)->heightOffset, -1);
  LowerNodeHeightOffset(nx, ny, -900);
  EXPECT_EQ(NodeAt(nx, ny)->heightOffset, -3);
  // The hex versions touch the centre and corners 0 and 1 only.
  SetHeightOffsetAtHex(3, 3, 200);
  EXPECT_EQ(Node(3, 3, 6).heightOffset, 2);
  EXPECT_EQ(Node(3, 3, 0).heightOffset, 2);
  EXPECT_EQ(Node(3, 3, 1).heightOffset, 2);
  TrampleCoverAtHex(3, 3, 50);
  EXPECT_EQ(NodeCoverHeight(Node(3, 3, 6)), 10);
  EXPECT_EQ(NodeCoverHeight(Node(3, 3, 2)), 60);
  MarkGroundAhead(6, 6);
  EXPECT_EQ(NodeCoverHeight(Node(6, 6, 6)), 51);
  EXPECT_EQ(NodeCoverHeight(Node(6, 6, 3)), 57);
}

TEST_F(GroundCoverTest, MapDataView) {
  BuildFlatMap(10, 10, 5);
  TCreationBlock b;
  b.x = 4;
  b.y = 4;
  pjednotka u = NewUnitRecord(b, kKindPerson, 0);
  HexAt(4, 4).unit = u;
  HexAt(4, 4).occupancy = 3;
  HexAt(5, 4).unit = u;
  HexAt(5, 4).occupancy = 1;
  ShowMapDataView(4, 0);
  EXPECT_EQ(HexAt(4, 4).debugValue, -1);
  EXPECT_EQ(HexAt(5, 4).debugValue, 1);
  EXPECT_EQ(HexAt(6, 6).debugValue, 0);
  ShowMapDataView(10, 0);
  EXPECT_EQ(HexAt(6, 6).debugValue, 5);
  ShowMapDataView(17, 0);
  ShowMapDataView(-1, 0);  // the last mode again
  EXPECT_EQ(MapDataViewMode, 17);
  EXPECT_EQ(HexAt(0, 0).debugValue, 4);
  ShowMapDataView(7, 2);
  EXPECT_EQ(HexAt(4, 4).debugValue, 50);
  HexAt(4, 4).unit = HexAt(5, 4).unit = nullptr;
}

TEST_F(GroundCoverTest, ElementsNearAVehicle) {
  defenviroments.sets[2].destroy = true;
  BuildFlatMap(20, 20);
  elements_.reserve(4);
  elements_.push_back(ObstacleRecord{10, 8, 2, 0, 2, {}});  // two ahead of (10, 10) facing 0
  elements_.push_back(ObstacleRecord{13, 10, 2, 0, 2, {}});  // three to the east
  for (auto& e : elements_) HexAt(e.x, e.y).environment = &e;
  TCreationBlock b;
  b.x = 10;
  b.y = 10;
  pjednotka v = NewUnitRecord(b, kKindVehicle, 0);
  EXPECT_EQ(FindElementAhead(v), &elements_[0]);
  v->dir = 3;
  EXPECT_EQ(FindElementAhead(v), nullptr);
  EXPECT_EQ(FindElementAround(v, 1), nullptr);
  // With a fixed seed the draws decide alike every time.
  SeedRandomStreams(3);
  ObstacleRecord* first = nullptr;
  for (int i = 0; i < 50 && !first; ++i) first = FindElementAround(v, 3);
  ASSERT_NE(first, nullptr);
  TCreationBlock pb;
  pjednotka person = NewUnitRecord(pb, kKindPerson, 0);
  EXPECT_EQ(FindElementAhead(person), nullptr);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Every operation near and beyond the map's edge leaves the cells outside the map untouched and
// never reaches outside the grid (the sanitizer build checks the node rows).
TEST(MapEdge, WritesStayInsideTheMap) {
  ResetRandomStreams();
  BuildFlatMap(10, 10);
  std::vector<uint8_t> before;
  auto snapshot = [](std::vector<uint8_t>& out) {
    out.clear();
    for (int y = CurrentMap->firstRow; y <= CurrentMap->lastRow; ++y)
      for (int x = 0; x < kMaxHexCols; ++x) {
        if (!IsHexOutsideMap(x, y)) continue;
        const HexRecord& h = HexAt(x, y);
        out.push_back(h.zone);
        out.push_back(h.grassMix);
        out.push_back(h.blockFlags);
        out.push_back(static_cast<uint8_t>(h.stepClass[0]));
        out.push_back(h.areaColour);
        out.push_back(static_cast<uint8_t>(h.debugValue));
      }
  };
  snapshot(before);
  defvehicles.chassis[1].trampleType = 4;
  defvehicles.chassis[1].trampleCover[1] = 5;
  defvehicles.chassis[1].trampleCover[2] = 5;
  TCreationBlock b;
  pjednotka p = NewUnitRecord(b, kKindPerson, 0);
  pjednotka v = NewUnitRecord(b, kKindVehicle, 0);
  v->vehicle.chassis = 1;
  v->footprintKind = 5;
  pjednotka bld = NewUnitRecord(b, kKindBuilding, 0);
  bld->footprint = new HexList{3, {{0, 0}, {1, 0}, {0, 1}}};
  bld->building.border = new HexList{3, {{-1, 0}, {2, 0}, {0, 2}}};
  for (int y = -3; y <= 13; ++y)
    for (int x = -3; x <= 19; ++x) {
      UpdateMoveDataForUnit(p, x, y, 0);
      UpdateMoveDataForUnit(v, x, y, (x + y) % 6 < 0 ? 0 : (x + y) % 6);
      UpdateMoveDataForUnit(bld, x, y, 0);
      TrampleCoverAtHex(x, y, 5);
      SetHeightOffsetAtHex(x, y, 150);
      LowerHeightOffsetAtHex(x, y, -150);
      MarkGroundAhead(x, y);
      RefreshHexNodes(x, y, 1);
      RefreshHexNodes(x, y, 2);
      RecomputeMoveDataInSquare(x, y, 2);
      RecomputeBlockFlagsInSquare(x, y, 2);
      for (int d = 0; d <= 6; ++d) {
        HexMoveCost(x, y, d);
        HexStepCost(x, y, d, 7);
        ClearingStepCost(v, x, y, 2, 0, d);
        HeavyStepCost(v, x, y, 2, d);
        BigUnitStepCost(v, x, y, d, x + 1, y);
        HexEntryCost(x, y, d);
        UnitHexCost(v, x, y, d);
      }
      EXPECT_EQ(GetHexOccupantKind(x, y) == 0 || !IsHexOutsideMap(x, y), true);
    }
  for (int i = 0; i < 30; ++i) TickRandomHexes();
  std::vector<uint8_t> after;
  snapshot(after);
  EXPECT_EQ(before, after);
  ResetWorldModel();
  ResetRuleTables();
}

}  // namespace
}  // namespace zk
