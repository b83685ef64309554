/*
 * Checks the hex arithmetic on bare coordinates first (distance, direction, rotation, length),
 * then the queries that need a map or units: node conversion, bounds, lines, crates, adjacency and
 * building shapes. The second group works on global state: BuildFlatMap installs the current map,
 * NewUnitRecord makes the units and PlaceOn enters them in the grid. The map must therefore exist
 * before a unit is placed, and MapGeometryTest clears map, units and rule tables after each test.
 */
#include "engine/world/UHexGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace {

// The axes are skewed: (1, 1) is a single step but (1, -1) takes two. Offsets of equal sign cost
// the larger part, offsets of opposite sign the sum: (10, 4) to (7, 9) is -3 and 5, hence 8.
TEST(HexGeometry, Distances) {
  struct Case {
    int c1, r1, c2, r2, d;
  };
  const Case cases[] = {{0, 0, 2, 2, 2}, {0, 0, 2, -2, 4}, {0, 0, 0, -3, 3}, {5, 5, 5, 5, 0},
                        {3, 1, 0, 0, 3}, {0, 0, -3, 2, 5}, {10, 4, 7, 9, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(HexDistance(c.c1, c.r1, c.c2, c.r2), c.d) << c.c1 << "," << c.r1 << " " << c.c2 << "," << c.r2;
    EXPECT_EQ(HexDistance(c.c2, c.r2, c.c1, c.r1), c.d);
  }
  for (int d = 0; d < 6; ++d) EXPECT_EQ(HexDistance(4, 4, 4 + 3 * HexDX[d], 4 + 3 * HexDY[d]), 3);
}

TEST(HexGeometry, Directions) {
  // Equal hexes still yield a direction, 2, so a caller must test for equal positions itself.
  EXPECT_EQ(HexDirectionTo(3, 3, 3, 3), 2);
  // The offset (2, -2) is two steps in direction 0 plus two in direction 1, exactly between them.
  EXPECT_EQ(HexDirectionTo(3, 3, 5, 1), 0);  // the tie goes to 0
  for (int d = 0; d < 6; ++d) {
    EXPECT_EQ(HexDirectionTo(7, 7, 7 + HexDX[d], 7 + HexDY[d]), d);
    EXPECT_EQ(HexDirectionTo(7, 7, 7 + 4 * HexDX[d], 7 + 4 * HexDY[d]), d);
    EXPECT_EQ(HexSector36To(7, 7, 7 + HexDX[d], 7 + HexDY[d]), 6 * d);
    EXPECT_EQ(OppositeDir(d), (d + 3) % 6);
    EXPECT_EQ(HexDirBitMirror[d], HexDirBit[OppositeDir(d)]);
  }
  // These are offsets in the plane with y pointing down, not hex steps. Sectors are ten degrees
  // wide and run clockwise from direction 0, which lies 30 degrees right of straight up; so up is
  // 36 - 3 = 33 and east is 6.
  EXPECT_EQ(AngleToSector36(0, -1), 33);
  EXPECT_EQ(AngleToSector36(1, 0), 6);
  EXPECT_EQ(AngleToSector36(0, 1), 15);
  EXPECT_EQ(AngleToSector36(-1, 0), 24);
}

// Turning the step of direction k by d must give the step of direction k + d, wrapped at six: k =
// 5 turned by 2 becomes direction 1.
TEST(HexGeometry, RotationsTurnStepsBySixtyDegrees) {
  for (int d = 0; d < 6; ++d) {
    for (int k = 0; k < 6; ++k) {
      int c, r;
      RotateHexOffset(HexDX[k], HexDY[k], d, c, r);
      EXPECT_EQ(c, HexDX[(k + d) % 6]) << "d " << d << " k " << k;
      EXPECT_EQ(r, HexDY[(k + d) % 6]);
    }
    // Entries 1 and 3 are the image of the offset (0, 1). That offset is direction 3, so turned by
    // d it is the step of direction d + 3.
    EXPECT_EQ(HexRotation[d][1], HexDX[(d + 3) % 6]);
    EXPECT_EQ(HexRotation[d][3], HexDY[(d + 3) % 6]);
  }
}

TEST(HexGeometry, LengthsAndScalars) {
  for (int d = 0; d < 6; ++d) EXPECT_EQ(HexOffsetPixelLength(HexDX[d], HexDY[d]), 86);
  // (1, 2) is made of the steps (1, 1) and (0, 1) with a bend between them, so the straight length
  // stays below 2 x 86 = 172.
  EXPECT_EQ(HexOffsetPixelLength(1, 2), 150);
  // The table is indexed by offset + 100 to allow negative offsets: [101][102] is the offset (1,
  // 2).
  EXPECT_EQ(HexLengthTable[101][102], 150);
  EXPECT_EQ(HexLengthTable[100][100], 0);
  EXPECT_EQ(SignOf(-7), -1);
  EXPECT_EQ(SignOf(0), 0);
  EXPECT_EQ(PowerOf(0, 3), 0);
  EXPECT_NEAR(PowerOf(2, 10), 1024, 1e-9);
}

// There is no SetUp, since each test builds the map size it needs. MapBounds starts without a map
// and so depends on earlier tests having removed theirs.
class MapGeometryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetHexMap();
    ResetUnitTable();
    ResetRuleTables();
  }
};

TEST_F(MapGeometryTest, NodeRoundTripOverTheWholeGrid) {
  BuildFlatMap(161, 200);  // 161 + 100 = 261 columns: the largest grid
  const HexGrid* g = CurrentMap;
  for (int r = g->firstRow; r <= g->lastRow; ++r)
    for (int c = g->firstCol[r]; c <= g->lastCol[r]; ++c) {
      int nx, ny, c2, r2;
      HexToNodeXY(c, r, nx, ny);
      ASSERT_TRUE(IsNodeOnMap(nx, ny));
      // Despite its name the function is given node coordinates here.
      ASSERT_FALSE(IsHexOutsideInnerArea(nx, ny));
      NodeToHexXY(nx, ny, c2, r2);
      ASSERT_EQ(c2, c);
      ASSERT_EQ(r2, r);
      NodeToNearestHexXY(nx, ny, c2, r2);
      ASSERT_EQ(c2, c);
      ASSERT_EQ(r2, r);
      for (int d = 0; d < 6; ++d) {
        int cx, cy;
        HexCornerToNodeXY(c, r, d, cx, cy);
        // A corner lies one direction step from the centre node. Even the outermost hexes must
        // have all six corners inside the node grid, as drawing on corners does not stop at the
        // map's edge.
        ASSERT_EQ(cx, nx + HexDX[d]);
        ASSERT_TRUE(IsNodeOnMap(cx, cy));
      }
    }
}

TEST_F(MapGeometryTest, MapBounds) {
  EXPECT_TRUE(IsHexOutsideMap(0, 0));  // no map
  EXPECT_TRUE(IsHexOutsideOrUnusable(0, 0));
  BuildFlatMap(10, 8);
  EXPECT_FALSE(IsHexOutsideMap(0, 0));
  EXPECT_TRUE(IsHexOutsideMap(0, 2));   // row 2 starts at column 1
  EXPECT_FALSE(IsHexOutsideMap(1, 2));
  EXPECT_TRUE(IsHexOutsideMap(3, -1));
  EXPECT_TRUE(IsHexOutsideMap(3, 8));
  EXPECT_TRUE(IsHexOutsideOrUnusable(0, 0));   // edge ring
  EXPECT_FALSE(IsHexOutsideOrUnusable(3, 3));  // second ring is usable
  // The row has to be clamped first because the column limits depend on it: row 40 becomes 7,
  // which starts at column (7 + 1) / 2 = 4, and -5 is raised to that.
  int c = -5, r = 40;
  ClampHexToMap(c, r);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(c, 4);
  c = 99, r = -3;
  ClampHexToMap(c, r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 9);
}

// A line leaves out both of its ends, so neighbours and equal hexes have nothing between them. The
// result is then a null pointer, not a list of length 0, and callers must test for it.
TEST_F(MapGeometryTest, LinesBetweenNeighboursAreEmpty) {
  HexList* list = nullptr;
  for (int d = 0; d < 6; ++d) {
    BuildHexLine(5, 5, 5 + HexDX[d], 5 + HexDY[d], list);
    EXPECT_EQ(list, nullptr);
  }
  BuildHexLine(5, 5, 5, 5, list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(MapGeometryTest, LinePointsAndGapFilling) {
  // Down-right steps count as one step, so this line has four parts; the gaps at the two row
  // changes are filled with the hex before the new row's point.
  HexList* list = nullptr;
  BuildHexLine(0, 0, 7, 3, list);
  ASSERT_NE(list, nullptr);
  const std::vector<HexOffset> expected = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
  EXPECT_EQ(list->pairs, expected);
  EXPECT_EQ(list->count, 5);
  // From the other end the same hexes come in reverse order.
  BuildHexLine(7, 3, 0, 0, list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->pairs, std::vector<HexOffset>(expected.rbegin(), expected.rend()));
  // A climbing line: (2, 9) to (8, 1) has no down-right part, eight row steps.
  BuildHexLine(2, 9, 8, 1, list);
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->count, 2);
  EXPECT_EQ(list->pairs[0], (HexOffset{1, 8}));  // the gap before the first point
  EXPECT_EQ(list->pairs[1], (HexOffset{2, 8}));
  for (const HexOffset& p : list->pairs) {
    EXPECT_FALSE(p.x == 2 && p.y == 9);
    EXPECT_FALSE(p.x == 8 && p.y == 1);
  }
  // The caller owns the list and deletes it after the last call.
  delete list;
}

// Sixty steps have 59 hexes between the ends, more than the limit of 50. For the second and third
// line the nine hexes next to (c1, r1) are the ones dropped, so a walk from there does not begin
// beside its start.
TEST_F(MapGeometryTest, LongLinesKeepFiftyHexes) {
  HexList* list = nullptr;
  BuildHexLine(0, 0, 60, 0, list);  // c1 < c2: the 50 nearest (c1, r1), from it
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 50);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(list->pairs[i].x, i + 1);
  BuildHexLine(0, 60, 0, 0, list);  // equal columns: the 50 nearest (c2, r2), from it
  ASSERT_EQ(list->count, 50);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(list->pairs[i].y, i + 1);
  BuildHexLine(60, 0, 0, 0, list);  // c1 > c2: the 50 nearest (c2, r2), farthest first
  ASSERT_EQ(list->count, 50);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(list->pairs[i].x, 50 - i);
  delete list;
}

TCreationBlock At(int x, int y, int dir = 0) {
  TCreationBlock b;
  b.x = x;
  b.y = y;
  b.dir = static_cast<uint8_t>(dir);
  b.lives = 1000;
  return b;
}

// Does the grid's half of placing a unit: the hex points to it and it counts as placed. It checks
// neither bounds nor an earlier occupant, whose pointer would be overwritten. The unit is returned
// so that the call can wrap NewUnitRecord.
pjednotka PlaceOn(pjednotka u) {
  HexAt(u->x, u->y).unit = u;
  u->placed = true;
  return u;
}

TEST_F(MapGeometryTest, ReadyCratesNextToAPerson) {
  BuildFlatMap(12, 12);
  pjednotka p = PlaceOn(NewUnitRecord(At(6, 6, 1), kKindPerson, 0));
  pjednotka oil = PlaceOn(NewUnitRecord(At(6 + HexDX[1], 6 + HexDY[1]), kKindCrate, -1));
  oil->crateType = 2;
  oil->animState3 = 40;  // may be picked up from tick 40
  pjednotka cans = PlaceOn(NewUnitRecord(At(6 + HexDX[3], 6 + HexDY[3]), kKindCrate, -1));
  cans->crateType = 1;
  // -1 makes the crate ready at every tick tested here.
  cans->animState3 = -1;
  EXPECT_EQ(FindReadyCrateNear(p, 2, 39), cans);  // oil not yet ready: the last other ready crate
  EXPECT_EQ(FindReadyCrateNear(p, 2, 40), oil);
  EXPECT_EQ(FindReadyCrateNear(p, 0, 40), oil);   // direction 1 comes before 3 for facing 1
  // Neither crate has type 3 and at tick 10 only the cans are ready, so they are returned as a
  // substitute. A caller who needs a certain type must check the result's type.
  EXPECT_EQ(FindReadyCrateNear(p, 3, 10), cans);
}

TEST_F(MapGeometryTest, AdjacencyAndBuildingShapes) {
  BuildFlatMap(20, 20);
  pjednotka p = PlaceOn(NewUnitRecord(At(10, 10), kKindPerson, 0));
  p->footprintKind = 1;
  pjednotka q = PlaceOn(NewUnitRecord(At(11, 10), kKindPerson, 0));
  pjednotka far = PlaceOn(NewUnitRecord(At(13, 10), kKindPerson, 0));
  EXPECT_TRUE(IsUnitAdjacent(p, q));
  EXPECT_FALSE(IsUnitAdjacent(p, far));
  EXPECT_FALSE(IsUnitAdjacent(p, nullptr));
  EXPECT_TRUE(IsUnitNextTo(p, q));

  // A long vehicle facing 0: its rear is two steps behind (direction 3).
  pjednotka v = NewUnitRecord(At(10, 14, 0), kKindVehicle, 0);
  v->footprintKind = 3;
  // Two steps of (0, 1) from (10, 14) lead to (10, 16).
  pjednotka r = PlaceOn(NewUnitRecord(At(10, 16), kKindPerson, 0));
  EXPECT_TRUE(IsAtVehicleRear(r, v));
  EXPECT_TRUE(IsAtVehicleRearCentre(r, v));
  EXPECT_TRUE(IsUnitInVehicleRing(v, r));

  // Shapes are offsets from the building's own hex and are looked up by building type. The count
  // is kept apart from the pairs and must be set with them.
  defbuildings.buildings[4].shape.pairs = {{0, 0}, {1, 0}, {0, 1}};
  defbuildings.buildings[4].shape.count = 3;
  pjednotka b = NewUnitRecord(At(10, 9), kKindBuilding, 0);
  b->building.btype = 4;
  EXPECT_TRUE(IsUnitInBuildingShape(p, b));  // offset (0, 1)
  // q at (11, 10) has the offset (1, 1) from (10, 9), which is not in the shape.
  EXPECT_FALSE(IsUnitInBuildingShape(q, b));
  EXPECT_EQ(FindBuildingAtUnit(p), b);
  EXPECT_EQ(FindBuildingAtUnit(far), nullptr);
}

TEST_F(MapGeometryTest, AreaFreeOfBuildings) {
  BuildFlatMap(30, 30);
  // Facing 1 moves the tested hex five steps in direction 1.
  EXPECT_TRUE(IsHexAreaFreeOfBuildings(15, 15, 1));
  pjednotka b = NewUnitRecord(At(21, 15), kKindBuilding, 0);  // a neighbour of (20, 15)
  HexAt(21, 15).unit = b;
  // Five steps in direction 1 lead from (15, 15) to (20, 15), and a building on a neighbouring hex
  // is enough to refuse the area. Direction 4 tests (10, 15) instead.
  EXPECT_FALSE(IsHexAreaFreeOfBuildings(15, 15, 1));
  EXPECT_TRUE(IsHexAreaFreeOfBuildings(15, 15, 4));
  // Five steps of (-1, -1) end at (-2, -2); a place off the map counts as not free.
  EXPECT_FALSE(IsHexAreaFreeOfBuildings(3, 3, 5));  // off the map
}

}  // namespace
}  // namespace zk
