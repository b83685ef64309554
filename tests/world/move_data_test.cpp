#include "engine/world/UMoveData.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UTerrain.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

// Builds a width x height map whose heights and grounds come from functions of (x, y).
HexGrid* BuildMap(int width, int height, const std::function<int(int, int)>& heightAt,
                  const std::function<int(int, int)>& groundAt = nullptr) {
  std::vector<uint8_t> heights, grounds;
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width; ++i) {
      const int x = (y + 1) / 2 + i;
      heights.push_back(static_cast<uint8_t>(heightAt ? heightAt(x, y) : 0));
      grounds.push_back(static_cast<uint8_t>(groundAt ? groundAt(x, y) : 1));
    }
  return BuildTestMap(width, height, heights, grounds);
}

class MoveDataTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& e : elements_) HexAt(e.x, e.y).environment = nullptr;
    ResetHexMap();
    ResetUnitTable();
    ResetRuleTables();
  }
  void PutElement(int x, int y, uint8_t type) {
    elements_.push_back(ObstacleRecord{x, y, type, 0, 2, {}});
  }
  void LayElements() {
    for (auto& e : elements_) HexAt(e.x, e.y).environment = &e;
    RecomputeMapMoveData();
  }
  std::vector<ObstacleRecord> elements_ = [] {
    std::vector<ObstacleRecord> v;
    v.reserve(16);
    return v;
  }();
};

TEST(MoveTables, PinnedValues) {
  EXPECT_EQ(CoverHigh[15], 190);
  EXPECT_EQ(CoverLow[15], 130);
  // Flat ground without cover costs 25; cover and slope scale it.
  EXPECT_EQ(CrossCost[0][0][0], 25);
  EXPECT_EQ(CrossCost[3][0][15], 32);        // 130 x 0.25 = 32.5, rounded to even
  EXPECT_EQ(CrossCost[3][0][3 * 16 + 15], 48);  // 190 x 0.25 = 47.5
  EXPECT_EQ(CrossCost[2][0][1 * 16 + 3], 28);   // (106 + 12 / 3) x 0.25 = 27.5
  EXPECT_EQ(CrossCost[0][8 + 0][0], 32);     // steepness 1, along the slope: 32.5
  EXPECT_EQ(CrossCost[1][8 + 0][0], 30);
  EXPECT_EQ(CrossCost[2][8 + 0][0], 25);
  EXPECT_EQ(CrossCost[3][8 + 0][0], 18);     // 17.5
  EXPECT_EQ(CrossCost[5][8 + 0][0], 30);
  EXPECT_EQ(CrossCost[0][4 * 8 + 2][0], 40);  // steepness 4 at 120 degrees
  EXPECT_EQ(CrossCost[0][5 * 8 + 1][0], 0);
  EXPECT_EQ(CrossCost[0][2 * 8 + 6][0], 0);  // direction not determined
  EXPECT_EQ(CrossCost[0][0][64], 0);
  EXPECT_EQ(StepCost[1][0 * 64 + 4], 25);
  EXPECT_EQ(StepCost[1][4 * 64 + 4], 55);
  EXPECT_EQ(StepCost[1][5 * 64 + 4], 0);
  EXPECT_EQ(StepCost[2][10 * 64 + 4], 22);   // 22.5
  EXPECT_EQ(StepCost[6][6 * 64 + 4], 68);    // 67.5
  EXPECT_EQ(StepCost[4][7 * 64 + 8], 85);
  EXPECT_EQ(StepCost[7][13 * 64 + 12], 75);
  EXPECT_EQ(StepCost[1][0 * 64 + 0], 0);
  EXPECT_EQ(StepCost[5][kStepBlocked], 0);
}

TEST(MoveTables, StepDuration) {
  EXPECT_EQ(StepDuration(10, 25), 18);  // (175 - 1) div 10 + 1
  EXPECT_EQ(StepDuration(1, 1), 7);
  EXPECT_EQ(StepDuration(700, 25), 1);
  EXPECT_EQ(StepDuration(0, 25), 65535);  // a unit that cannot move never finishes a step
  EXPECT_EQ(StepDuration(0, 0), 65535);
}

TEST_F(MoveDataTest, FlatGroundsAndTheEdge) {
  BuildMap(12, 12, nullptr, [](int x, int) { return x < 5 ? 1 : (x < 7 ? 5 : (x < 9 ? 8 : 3)); });
  for (int t = 0; t < 6; ++t) {
    EXPECT_EQ(HexMoveCost(4, 5, t), 25);  // second ring: open for people
    EXPECT_EQ(HexMoveCost(5, 5, t), 50);
    EXPECT_EQ(HexMoveCost(7, 5, t), 75);
    EXPECT_EQ(HexMoveCost(9, 5, t), 0);
  }
  EXPECT_EQ(HexMoveCost(0, 0, 2), 0);  // the edge ring
  EXPECT_EQ(HexAt(0, 0).zone, 4);
  EXPECT_EQ(HexAt(2, 2).zone, 2);
  EXPECT_EQ(HexAt(4, 3).zone, 1);
  EXPECT_EQ(HexAt(2, 2).blockFlags, 2);
  EXPECT_EQ(HexAt(0, 0).blockFlags, 10);
  EXPECT_EQ(HexMoveCost(-1, 3, 0), 0);
  EXPECT_EQ(HexStepCost(0, 0, 0, 1), 0);  // off the map
  EXPECT_EQ(HexEntryCost(40, 40, 0), 0);
  // A vehicle needs one hex to the edge: the second ring is closed for it.
  EXPECT_EQ(HexStepCost(3, 4, 5, 1), 0);
  EXPECT_EQ(HexStepCost(2, 2, 1, 1), 25);
  EXPECT_EQ(HexAt(3, 2).stepClass[2], 4);
  // Ground speeds around the target are averaged: (5, 4) has four hexes of ground 5 around.
  EXPECT_EQ(HexStepCost(4, 4, 1, 1), 38);
}

TEST_F(MoveDataTest, OneRowMapIsClosed) {
  BuildFlatMap(10, 1);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(HexAt(x, 0).zone, 4);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(HexMoveCost(x, 0, t), 0);
    for (int d = 0; d < 7; ++d) EXPECT_EQ(HexStepCost(x, 0, d, 1), 0);
  }
}

TEST_F(MoveDataTest, SlopeCosts) {
  // (8, 8) raised by 1: its neighbours get steepness 1 facing it.
  BuildMap(16, 16, [](int x, int y) { return x == 8 && y == 8 ? 1 : 0; });
  const int nx = 8 + HexDX[3], ny = 8 + HexDY[3];  // below the raised hex, uphill direction 0
  EXPECT_EQ(HexAt(nx, ny).slope, 8 * 1 + 0);
  EXPECT_EQ(HexMoveCost(nx, ny, 0), 32);
  EXPECT_EQ(HexMoveCost(nx, ny, 1), 30);
  EXPECT_EQ(HexMoveCost(nx, ny, 5), 30);
  EXPECT_EQ(HexMoveCost(nx, ny, 2), 25);
  EXPECT_EQ(HexMoveCost(nx, ny, 3), 18);
  EXPECT_EQ(HexMoveCost(nx, ny, 6), 32);  // its own slope direction
  EXPECT_EQ(HexEntryCost(nx, ny, 6), 32);
  // An undetermined direction closes the hex; so does steepness 5.
  HexAt(nx, ny).slope = 8 * 2 + 6;
  for (int t = 0; t < 6; ++t) EXPECT_EQ(HexMoveCost(nx, ny, t), 0);
  EXPECT_EQ(HexMoveCost(nx, ny, 6), 0);
  HexAt(nx, ny).slope = 8 * 5 + 1;
  for (int t = 0; t < 6; ++t) EXPECT_EQ(HexMoveCost(nx, ny, t), 0);
}

TEST_F(MoveDataTest, StepClassesOnASlope) {
  BuildMap(16, 16, [](int x, int y) { return x == 8 && y == 8 ? 2 : 0; });
  // Below the raised hex: its own slope (steepness 2 facing 0) and the neighbours' slopes.
  const int x = 8 + 2 * HexDX[3], y = 8 + 2 * HexDY[3];  // two below: flat, next to the slope
  const HexRecord& h = HexAt(x, y);
  EXPECT_EQ(SlopeSteepness(h.slope), 0);
  // Entering uphill (entry direction 0): rel 0 raises up to 3; the class is 3.
  EXPECT_EQ(h.stepClass[0] / 64, 3);
  EXPECT_EQ(h.stepClass[0] % 64, 4);
  // Entering downhill (3): rel 3 raises down to 3; class 3 + 9.
  EXPECT_EQ(h.stepClass[3] / 64, 12);
  EXPECT_EQ(h.stepClass[6] / 64, 3);
  EXPECT_EQ(HexStepCost(x + HexDX[3], y + HexDY[3], 0, 1), StepCost[1][3 * 64 + 4]);
}

TEST_F(MoveDataTest, ElementsAndPushingVehicles) {
  defenviroments.sets[3].destroy = true;   // a bush: can be run over
  defenviroments.sets[4].destroy = false;  // a rock
  BuildFlatMap(20, 20);
  PutElement(10, 10, 3);
  LayElements();
  EXPECT_EQ(HexAt(10, 10).blockFlags, 10);
  EXPECT_EQ(HexAt(11, 10).blockFlags, 2);
  for (int t = 0; t < 6; ++t) EXPECT_EQ(HexMoveCost(10, 10, t), 0);
  EXPECT_EQ(HexMoveCost(11, 10, 0), 25);  // people pass beside it
  // An ordinary vehicle stepping from (12, 10) west onto (11, 10) is stopped.
  EXPECT_EQ(HexStepCost(12, 10, 4, 1), 0);
  EXPECT_EQ(ClearingStepCost(nullptr, 12, 10, 1, 4, 4), 35);  // facing the step
  EXPECT_EQ(ClearingStepCost(nullptr, 12, 10, 1, 0, 4), 50);
  EXPECT_EQ(HeavyStepCost(nullptr, 12, 10, 1, 4), 75);
  EXPECT_EQ(HeavyStepCost(nullptr, 11, 10, 1, 4), 25);  // onto the element itself
  // A rock cannot be run over.
  PutElement(12, 14, 4);
  LayElements();
  EXPECT_EQ(ClearingStepCost(nullptr, 14, 14, 1, 4, 4), 0);
  EXPECT_EQ(HeavyStepCost(nullptr, 13, 14, 1, 4), 0);
  EXPECT_FALSE(CanStandOnHex(10, 10));
  EXPECT_TRUE(CanStandOnHex(11, 10));

  // Unit step costs and the seven-hex test of big units.
  TCreationBlock b;
  b.x = 12;
  b.y = 12;
  pjednotka v = NewUnitRecord(b, kKindVehicle, 0);
  v->vehicle.movementType = 1;
  v->footprintKind = 3;
  EXPECT_EQ(UnitStepCost(v, 14, 12, 1, 15, 12), 25);
  HexAt(15, 12).nearUnitDirs = 4;
  EXPECT_EQ(UnitStepCost(v, 14, 12, 1, 15, 12), -1);
  EXPECT_EQ(BigUnitStepCost(v, 14, 12, 1, 15, 12), -1);
  // One impassable hex of the seven (the rock) wins over an occupied one met first.
  HexAt(12, 13).nearUnitDirs = 1;
  EXPECT_EQ(HeavyUnitStepCost(v, 12, 15, 0, 12, 13), -1);
  EXPECT_EQ(BigUnitStepCost(v, 12, 15, 0, 12, 14), 0);
  EXPECT_EQ(UnitStepCost(v, 60, 12, 1, 61, 12), 0);
  EXPECT_EQ(UnitHexCost(v, 12, 10, 4), 0);
  v->vehicle.chassisClass = 2;
  EXPECT_EQ(UnitHexCost(v, 12, 10, 4), 75);
  v->weaponKind = 12;
  v->dir = 4;
  EXPECT_EQ(UnitHexCost(v, 12, 10, 4), 35);
}

TEST_F(MoveDataTest, AmphibiousClass) {
  // A lake of ground 4 in the middle of the map.
  BuildMap(20, 20, nullptr, [](int x, int y) { return (x >= 12 && x <= 15 && y >= 8 && y <= 11) ? 4 : 1; });
  for (int t = 0; t < 6; ++t) EXPECT_EQ(HexMoveCost(13, 9, t), 0);
  EXPECT_EQ(HexStepCost(12, 9, 1, 1), 0);
  EXPECT_EQ(HexStepCost(12, 9, 1, 7), 25);  // onto the water
  // (11, 9) is ground 1 but next to the water: blocked for others, 50 for class 7.
  EXPECT_EQ(HexAt(11, 9).stepClass[1], kStepBlocked);
  EXPECT_EQ(HexStepCost(10, 9, 1, 1), 0);
  EXPECT_EQ(HexStepCost(10, 9, 1, 7), 50);
  // Not when a neighbour of the target holds a unit.
  TCreationBlock b;
  pjednotka u = NewUnitRecord(b, kKindPerson, 0);
  HexAt(11, 10).unit = u;
  EXPECT_EQ(HexStepCost(10, 9, 1, 7), 0);
  HexAt(11, 10).unit = nullptr;
}

TEST_F(MoveDataTest, LocalRecomputationMatchesTheWholeMap) {
  BuildMap(30, 30, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 2 : 0; });
  // Trample cover around a hex and recompute only there.
  int nx, ny;
  HexToNodeXY(15, 15, nx, ny);
  for (int d = 0; d < 7; ++d) {
    FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
    n->cover = static_cast<uint8_t>((n->cover & 0xF0) | 12);
  }
  RecomputeMoveDataAround(15, 15, 1);
  std::vector<uint8_t> mix;
  std::vector<uint16_t> steps;
  ForEachMapHex([&](int x, int y) {
    mix.push_back(HexAt(x, y).grassMix);
    for (uint16_t s : HexAt(x, y).stepClass) steps.push_back(s);
  });
  RecomputeMapMoveData();
  size_t i = 0, j = 0;
  ForEachMapHex([&](int x, int y) {
    EXPECT_EQ(HexAt(x, y).grassMix, mix[i++]) << x << "," << y;
    for (uint16_t s : HexAt(x, y).stepClass) EXPECT_EQ(s, steps[j++]) << x << "," << y;
  });
  EXPECT_EQ(HexAt(15, 15).grassMix, 12 + 16 * 3);
}

}  // namespace
}  // namespace zk
