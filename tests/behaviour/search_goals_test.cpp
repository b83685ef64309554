// The goals of the searches: the set-up of every head task code and the goal marks of each
// family of set-ups.
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UVehicleGoals.h"
#include "engine/world/UAreas.h"
#include "engine/world/UCreation.h"
#include "engine/world/USight.h"
#include "tests/behaviour/path_fixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace zk::pathtest {
namespace {

using SearchGoals = PathWorld;

TEST(SearchSetUps, EveryTravellingCodeOfAPersonReachesASetUp) {
  // The travelling codes of the task interpreter; Q (towing) and X are vehicle tasks.
  const std::string people = "%&+,/56<>ABCEGLMNOPTVY^aefghklnopqrstv{|}~R";
  for (char code : people)
    EXPECT_NE(PeopleSetUpKind(static_cast<uint8_t>(code)), TPeopleSetUpKind::None) << code;
  const std::string vehicles = "+6MPXa<v>A|BfCNOhoQV^~qs";
  for (char code : vehicles)
    EXPECT_NE(VehicleSetUpKind(static_cast<uint8_t>(code)), TVehicleSetUpKind::None) << code;
  for (char code : std::string(" Zxw_[")) {
    EXPECT_EQ(PeopleSetUpKind(static_cast<uint8_t>(code)), TPeopleSetUpKind::None) << code;
    EXPECT_EQ(VehicleSetUpKind(static_cast<uint8_t>(code)), TVehicleSetUpKind::None) << code;
  }
}

TEST_F(SearchGoals, ACodeWithoutGoalsPushesNoStart) {
  pjednotka p = Person(12, 10);
  Order(p, 'Z', 14, 10);
  EXPECT_EQ(SearchPathForTask(p, 32000), -1);
  EXPECT_EQ(TheSearchContext.expansions, 1);
}

TEST_F(SearchGoals, AnOccupiedGoalIsSurroundedBySubstituteRings) {
  pjednotka p = Person(12, 10);
  pjednotka holder = Person(18, 14);
  Order(p, 'M', 18, 14);
  holder->state = 4;
  SetUpPeopleSearch(TheSearchContext, p);
  EXPECT_EQ(CellMark(TheSearchContext, 18, 14), 0);
  for (int r = 1; r <= 3; ++r)
    ForEachMapRingHex(18, 14, r, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), 10 * r); });
  ForEachMapRingHex(18, 14, 4, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), kNoGoalMark); });
}

TEST_F(SearchGoals, FiringPositionsLieWithinRangeAndTheOutermostArePenalised) {
  pjednotka p = Person(8, 10);
  p->range = 3;
  pjednotka enemy = Person(18, 14, 1, 2);
  Order(p, 'A', 0, 0, enemy);
  SetUpPeopleSearch(TheSearchContext, p);
  EXPECT_EQ(CellMark(TheSearchContext, 18, 14), kNoGoalMark);
  for (int r = 1; r <= 2; ++r)
    ForEachMapRingHex(18, 14, r, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), 0) << r; });
  ForEachMapRingHex(18, 14, 3, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), 5); });
  ForEachMapRingHex(18, 14, 4, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), kNoGoalMark); });
  // Against a building every position gets the plain mark.
  pjednotka house = PlaceNew(kKindBuilding, 18, 20, 2, 1);
  Order(p, 'A', 0, 0, house);
  SetUpPeopleSearch(TheSearchContext, p);
  ForEachMapRingHex(18, 20, 3, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), 0); });
  // The search walks to the nearest position: three hexes short of the target.
  Order(p, 'A', 0, 0, enemy);
  EXPECT_GT(SearchPathForTask(p, 32000), 0);
  EXPECT_EQ(TheSearchContext.goalX, 18);
}

TEST_F(SearchGoals, SpreadMarksGrowOutwardsAndTheRadiusIsBounded) {
  pjednotka p = Person(5, 5);
  Order(p, '+', 15, 15)->param1 = 3;
  SetUpPeopleSearch(TheSearchContext, p);
  EXPECT_EQ(CellMark(TheSearchContext, 15, 15), 250);
  const int expected[4] = {250, 230, 210, 190};
  for (int r = 1; r <= 3; ++r)
    ForEachMapRingHex(15, 15, r, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), expected[r]); });
  BuildFlatMap(40, 40);
  Order(p, '+', 25, 25)->param1 = 20;
  SetUpPeopleSearch(TheSearchContext, p);
  ForEachMapRingHex(25, 25, 12, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), 10); });
  ForEachMapRingHex(25, 25, 13, [&](int x, int y) { EXPECT_EQ(CellMark(TheSearchContext, x, y), kNoGoalMark); });
}

TEST_F(SearchGoals, APersonMakingWayEndsBesideThePathNeverOnIt) {
  pjednotka p = Person(14, 12);
  pjednotka house = PlaceNew(kKindBuilding, 14, 18, 1, 1);
  TUnitLink link;
  link.requester = house;
  link.count = 5;
  for (int i = 1; i <= 5; ++i) {
    link.hexes[i][0] = 14;
    link.hexes[i][1] = 10 + i;  // (14, 11) .. (14, 15), through the person's hex
  }
  p->serveFor = &link;
  Order(p, '>', 0, 0);
  const int32_t r = RunUnitSearch(p, 250);
  ASSERT_GT(r, 0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(CellMark(TheSearchContext, 14, 10 + i), kNoGoalMark);
  EXPECT_EQ(CellMark(TheSearchContext, 15, 12), 0);
  const int d = (r & 15) - 1;
  const int nx = 14 + HexDX[d], ny = 12 + HexDY[d];
  EXPECT_FALSE(nx == 14 && ny >= 11 && ny <= 15);
  EXPECT_EQ(r >> 4, 0);  // one step is enough
  p->serveFor = nullptr;
}

TEST_F(SearchGoals, MakingWayForAVehicleClearsItsWidthAndStaysBounded) {
  pjednotka p = Person(14, 12);
  pjednotka truck = Vehicle(5, 20);
  TUnitLink link;
  link.requester = truck;
  link.count = 30;
  for (int i = 1; i <= 30; ++i) {
    link.hexes[i][0] = 3 + i / 2;
    link.hexes[i][1] = 2 + i / 2 + (i & 1);
  }
  p->serveFor = &link;
  Order(p, '>', 0, 0);
  SetUpPeopleSearch(TheSearchContext, p);
  // Cells next to the path are cleared too; the goals lie two cells from it.
  int goals = 0;
  ForEachMapHex([&](int x, int y) {
    if (CellMark(TheSearchContext, x, y) == 0) ++goals;
  });
  EXPECT_GT(goals, 0);
  EXPECT_EQ(CellMark(TheSearchContext, link.hexes[1][0], link.hexes[1][1]), kNoGoalMark);
  p->serveFor = nullptr;
}

TEST_F(SearchGoals, FleeingRunsAwayFromTheThreatAndNotFromNowhere) {
  pjednotka p = Person(15, 15);
  Order(p, '{', 10, 15);
  SetUpPeopleSearch(TheSearchContext, p);
  EXPECT_EQ(TheSearchContext.goalX, 20);
  EXPECT_EQ(TheSearchContext.goalY, 15);
  EXPECT_EQ(CellMark(TheSearchContext, 20, 15), 0);
  // On the threat point itself there is no direction: no goal and nothing to move.
  Order(p, '{', 15, 15);
  PathSearchBudget = 0;
  EXPECT_EQ(SearchPathForTask(p, 32000), 0);
  EXPECT_EQ(PathSearchBudget, 0);
}

TEST_F(SearchGoals, ACargoVehicleUnloadsWithItsRearToTheEntrance) {
  pjednotka v = Vehicle(16, 22);
  pjednotka depot = PlaceNew(kKindBuilding, 20, 12, 1, 0);
  depot->building.entrance = NewHexList(0);
  depot->building.entrance->pairs.push_back({0, 2});
  depot->building.entrance->count = 1;
  Order(v, 'v', 0, 0, depot);
  SetUpVehicleSearch(TheSearchContext, v);
  for (int i = 0; i < 6; ++i) {
    // One cell from the entrance (20, 14), heading away from it.
    EXPECT_EQ(StateMark(TheSearchContext, 20 + HexDX[i], 14 + HexDY[i], i), 0) << i;
    EXPECT_EQ(StateMark(TheSearchContext, 20 + HexDX[i], 14 + HexDY[i], (i + 3) % 6), kNoGoalMark) << i;
  }
  EXPECT_GT(SearchPathForTask(v, 32000), 0);
  EXPECT_LT(TheSearchContext.bestGoalScore, kNoGoalScore);
  FreeHexList(depot->building.entrance);
}

TEST_F(SearchGoals, VehicleMarkersNearTheGridEdgeWriteNothingOffIt) {
  BuildFlatMap(30, 30);
  pjednotka v = Vehicle(10, 10);
  pjednotka edge = Vehicle(1, 1);  // footprint 3 right at the corner of the grid
  for (TTaskCode code : {'O', 'q', 'Q', 'A', 'C', 'M', '+'}) {
    TTaskNode* t = Order(v, code, 0, 0, edge);
    t->param1 = 4;
    SetUpVehicleSearch(TheSearchContext, v);
    EXPECT_GE(SearchPathForTask(v, 32000), -1) << code;
  }
}

// A job search's walks that are not kept are metered by the tick: a tick asked for more makes
// only its grant of them and refuses the rest, which the next tick makes, while the walks made
// stay free; in the end every centre has the walk made without the meter.
TEST_F(SearchGoals, FreshFiringWalksOverTheTicksGrantWaitForTheNextTick) {
  pjednotka p = Person(2, 2);
  p->weaponKind = 1;
  pjednotka enemy = Person(30, 25, 1, 2);
  // Centres and ranges, each a walk of its own.
  std::vector<std::tuple<int, int, int>> centres;
  constexpr size_t kAsked = kFreshFiringWalksPerTick * 5 / 2;
  for (int range = 5; range < 9 && centres.size() < kAsked; ++range)
    for (int y = 0; y < 30 && centres.size() < kAsked; ++y)
      for (int x = 0; x < 60 && centres.size() < kAsked; ++x)
        if (!IsHexOutsideMap(x, y)) centres.emplace_back(x, y, range);
  ASSERT_EQ(centres.size(), kAsked);
  const auto walkAt = [&](const std::tuple<int, int, int>& c) {
    p->range = static_cast<uint8_t>(std::get<2>(c));
    return FiringPositionCells(p, enemy, std::get<0>(c), std::get<1>(c));
  };
  std::vector<std::vector<uint32_t>> unmetered;
  KeepFiringWalks(false);
  for (const auto& c : centres) unmetered.push_back(walkAt(c));
  ForgetFiringWalks();

  std::vector<bool> found(centres.size(), false);
  std::vector<int> madePerTick;
  for (int tick = 0; tick < 4; ++tick) {
    KeepFiringWalks(true);
    RefillFreshFiringWalks();
    MeterFreshFiringWalks = true;
    int made = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
      FreshFiringWalkRefused = false;
      const std::vector<uint32_t> cells = walkAt(centres[i]);
      if (FreshFiringWalkRefused) {
        EXPECT_TRUE(cells.empty());
        EXPECT_FALSE(found[i]) << "a walk made before is refused at " << i;
        continue;
      }
      // A walk made is handed out again, in this tick and the next ones, free.
      EXPECT_EQ(cells, unmetered[i]) << i << " in tick " << tick;
      if (!found[i]) ++made;
      found[i] = true;
    }
    MeterFreshFiringWalks = false;
    FreshFiringWalkRefused = false;
    KeepFiringWalks(false);
    madePerTick.push_back(made);
  }
  EXPECT_EQ(madePerTick, (std::vector<int>{kFreshFiringWalksPerTick, kFreshFiringWalksPerTick,
                                           kFreshFiringWalksPerTick / 2, 0}));
  EXPECT_EQ(std::count(found.begin(), found.end(), true), static_cast<long>(centres.size()));
  // Outside the job search nothing is metered: the walks are made whatever is left.
  ForgetFiringWalks();
  KeepFiringWalks(true);
  FreshFiringWalksLeft = 0;
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(walkAt(centres[i]), unmetered[i]);
  EXPECT_FALSE(FreshFiringWalkRefused);
  KeepFiringWalks(false);
  RefillFreshFiringWalks();
  ForgetFiringWalks();
}

}  // namespace
}  // namespace zk::pathtest

namespace zk::pathtest {
namespace {

TEST_F(SearchGoals, AFixedGunFiresOnlyFacingItsTargetAndATurretFromAnyHeading) {
  pjednotka v = Vehicle(8, 20);
  v->range = 2;
  pjednotka enemy = Person(18, 14, 1, 2);
  Order(v, 'A', 0, 0, enemy);
  v->vehicle.turretKind = 1;
  SetUpVehicleSearch(TheSearchContext, v);
  // Two cells west of the target, facing east (direction 1); at the edge of the range against a
  // unit: the mark + 5.
  EXPECT_EQ(StateMark(TheSearchContext, 16, 14, 1), 5);
  EXPECT_EQ(StateMark(TheSearchContext, 16, 14, kHeadingFree), 5);
  EXPECT_EQ(StateMark(TheSearchContext, 17, 14, 1), 0);
  EXPECT_EQ(StateMark(TheSearchContext, 16, 14, 4), kNoGoalMark);
  v->vehicle.turretKind = 3;
  SetUpVehicleSearch(TheSearchContext, v);
  for (int h = 0; h < kSearchHeadings; ++h) EXPECT_EQ(StateMark(TheSearchContext, 16, 14, h), 5) << h;
  EXPECT_EQ(StateMark(TheSearchContext, 15, 14, 0), kNoGoalMark);  // three cells: out of range
}

TEST_F(SearchGoals, ATwoModeVehicleOrderedOntoAnAreaMarksEveryHeading) {
  TAreaBitmap* bits = new TAreaBitmap;
  bits->x0 = 14;
  bits->y0 = 14;
  bits->width = 2;
  bits->height = 1;
  bits->cells = {1, 1};
  const int n = AddArea("target", 0, 0, false, ' ', bits);
  pjednotka v = Vehicle(10, 20, 0, 3, 5);
  Order(v, 'M', 0, 0)->param2 = n;
  SetUpTwoModeSearch(TheSearchContext, v);
  for (int h = 0; h < kSearchHeadings; ++h) {
    EXPECT_EQ(StateMark(TheSearchContext, 14, 14, h), 0);
    EXPECT_EQ(StateMark(TheSearchContext, 15, 14, h), 0);
  }
  EXPECT_EQ(StateMark(TheSearchContext, 16, 14, 0), kNoGoalMark);
  FreeAllAreas();
}

TEST_F(SearchGoals, AVehicleTouchingABareHexStandsOnItOrFacesItFromANeighbour) {
  pjednotka v = Vehicle(8, 20);
  v->range = 1;
  Order(v, 'A', 18, 14);
  SetUpVehicleSearch(TheSearchContext, v);
  for (int h = 0; h < kSearchHeadings; ++h) EXPECT_EQ(StateMark(TheSearchContext, 18, 14, h), 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(StateMark(TheSearchContext, 18 + HexDX[i], 14 + HexDY[i], i), 0);
    EXPECT_EQ(StateMark(TheSearchContext, 18 + HexDX[i], 14 + HexDY[i], (i + 3) % 6), kNoGoalMark);
  }
}

}  // namespace
}  // namespace zk::pathtest

namespace zk::pathtest {
namespace {

TEST_F(SearchGoals, AVehicleGoingToAUnitEndsTwoCellsFromItsBodyInAnyHeading) {
  pjednotka v = Vehicle(8, 22);
  pjednotka other = Vehicle(18, 14);  // a cell and its six neighbours
  Order(v, 'M', 0, 0, other);
  SetUpVehicleSearch(TheSearchContext, v);
  ForEachMapRingHex(18, 14, 1, [&](int x, int y) { EXPECT_EQ(StateMark(TheSearchContext, x, y, 0), kNoGoalMark); });
  ForEachMapRingHex(18, 14, 2, [&](int x, int y) { EXPECT_EQ(StateMark(TheSearchContext, x, y, 0), kNoGoalMark); });
  ForEachMapRingHex(18, 14, 3, [&](int x, int y) {
    for (int h = 0; h < kSearchHeadings; ++h) EXPECT_EQ(StateMark(TheSearchContext, x, y, h), 0);
  });
  EXPECT_EQ(StateMark(TheSearchContext, 18, 14, 0), kNoGoalMark);
}

TEST_F(SearchGoals, ACraneStandsTwoCellsBesideABuilding) {
  pjednotka crane = Vehicle(8, 22);
  pjednotka shed = PlaceNew(kKindBuilding, 18, 14, 1, 0);
  HexList shape;
  shape.pairs = {{0, 0}, {1, 0}};
  shape.count = 2;
  shed->footprint = new HexList(shape);
  HexAt(18, 14).unit = HexAt(19, 14).unit = shed;
  Order(crane, 'h', 0, 0, shed);
  SetUpVehicleSearch(TheSearchContext, crane);
  // Two cells west of the building in the heading of that step (west), two cells north of its
  // east half heading north.
  EXPECT_EQ(StateMark(TheSearchContext, 16, 14, 4), 0);
  EXPECT_EQ(StateMark(TheSearchContext, 19, 12, 0), 0);
  EXPECT_EQ(StateMark(TheSearchContext, 16, 14, 1), kNoGoalMark);
  EXPECT_EQ(StateMark(TheSearchContext, 17, 14, 4), kNoGoalMark);
  EXPECT_TRUE(TheSearchContext.hasGoal);
  HexAt(18, 14).unit = HexAt(19, 14).unit = nullptr;
}

}  // namespace
}  // namespace zk::pathtest

namespace zk::pathtest {
namespace {

bool EveryBuildingBlocksSight(int32_t) { return true; }

TEST_F(SearchGoals, AShooterNeedsALineOfFire) {
  SightHooks.buildingBlocksSight = EveryBuildingBlocksSight;
  pjednotka p = Person(8, 20);
  p->range = 4;
  p->weaponKind = 1;
  pjednotka enemy = Person(18, 14, 1, 2);
  pjednotka wall = PlaceNew(kKindBuilding, 17, 14, 2, 0);
  HexAt(17, 14).unit = wall;
  Order(p, 'A', 0, 0, enemy);
  SetUpPeopleSearch(TheSearchContext, p);
  EXPECT_NE(CellMark(TheSearchContext, 17, 14), kNoGoalMark);
  EXPECT_EQ(CellMark(TheSearchContext, 16, 14), kNoGoalMark);  // behind the wall
  EXPECT_EQ(CellMark(TheSearchContext, 15, 14), kNoGoalMark);
  EXPECT_NE(CellMark(TheSearchContext, 20, 14), kNoGoalMark);
  p->weaponKind = 0;  // no line of fire needed
  SetUpPeopleSearch(TheSearchContext, p);
  EXPECT_NE(CellMark(TheSearchContext, 16, 14), kNoGoalMark);
  HexAt(17, 14).unit = nullptr;
  SightHooks.buildingBlocksSight = nullptr;
}

// The unit loop keeps a target's firing positions for its other attackers and the ticks after:
// what it hands out is the walk of the world as it stands, also after a building rose or went.
TEST_F(SearchGoals, KeptFiringPositionsFollowTheBuildingsThatRiseAndGo) {
  SightHooks.buildingBlocksSight = EveryBuildingBlocksSight;
  pjednotka p = Person(8, 20);
  p->range = 5;
  p->weaponKind = 1;
  pjednotka enemy = Person(18, 14, 1, 2);
  auto fresh = [&] {
    KeepFiringWalks(false);
    return FiringPositionCells(p, enemy, enemy->x, enemy->y);
  };
  auto kept = [&] {
    KeepFiringWalks(true);
    const std::vector<uint32_t> cells = FiringPositionCells(p, enemy, enemy->x, enemy->y);
    KeepFiringWalks(false);
    return cells;
  };
  const std::vector<uint32_t> open = fresh();
  EXPECT_EQ(kept(), open);
  EXPECT_EQ(kept(), open);  // the kept walk
  pjednotka wall = PlaceNew(kKindBuilding, 16, 14, 2, 1);
  PlaceUnitFootprint(wall, false);
  const std::vector<uint32_t> walled = fresh();
  EXPECT_LT(walled.size(), open.size());  // the cells behind the wall have no line of fire
  EXPECT_EQ(kept(), walled);
  RemoveUnitFootprint(wall, false);
  EXPECT_EQ(kept(), open);
  // Another weapon is another walk.
  p->range = 3;
  EXPECT_EQ(kept(), fresh());
  EXPECT_LT(fresh().size(), open.size());
  ForgetFiringWalks();
  SightHooks.buildingBlocksSight = nullptr;
}

// Over even ground a walk is its weapon's one walk, made once: what it hands out is the walk over
// the hexes wherever the ground is uneven within its reach (a hill, a tree, a wall, the map's
// edge), for weapons with and without a line of fire, a least range and a target on a cover.
TEST_F(SearchGoals, FiringPositionsOverEvenGroundAreTheWalksOverTheHexes) {
  SightHooks.buildingBlocksSight = EveryBuildingBlocksSight;
  defenviroments.sets[1].camera = true;  // a tree that ends a line of fire
  ObstacleRecord tree{.x = 9, .y = 20, .type = 1, .variant = 0, .cls = 2, .pictures = {}};
  HexAt(tree.x, tree.y).environment = &tree;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (!IsHexOutsideMap(x, y) && x > 24) HexAt(x, y).height = static_cast<uint8_t>(3 * (x - 24));
  HexAt(14, 10).coverHeight = 6;
  PlaceNew(kKindBuilding, 18, 22, 2, 0);
  pjednotka p = Person(2, 2);
  pjednotka enemy = Person(3, 2, 1, 2);
  KeepFiringWalks(false);
  int even = 0, compared = 0;
  for (const auto& [kind, range, least] : {std::tuple{1, 3, 0}, std::tuple{1, 5, 2}, std::tuple{4, 4, 0}}) {
    p->weaponKind = static_cast<uint8_t>(kind);
    p->range = static_cast<uint8_t>(range);
    p->minRange = static_cast<uint8_t>(least);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        if (IsHexOutsideMap(x, y)) continue;
        FiringWalksOnEvenGround = false;
        const std::vector<uint32_t> hexes = FiringPositionCells(p, enemy, x, y);
        FiringWalksOnEvenGround = true;
        EXPECT_EQ(FiringPositionCells(p, enemy, x, y), hexes) << x << "," << y << " range " << range;
        ++compared;
        even += x > 8 && x < 14 && y > 8 && y < 14;
      }
  }
  EXPECT_GT(compared, 2000);
  EXPECT_GT(even, 50);
  HexAt(9, 20).environment = nullptr;
  defenviroments.sets[1].camera = false;
  SightHooks.buildingBlocksSight = nullptr;
}

// Over many ticks of many walks, more than are kept at once, every walk handed out is the walk of
// the world as it stands: the walks that make room go, the ones of the last ticks stay.
TEST_F(SearchGoals, KeptFiringPositionsStayRightWhileOldWalksMakeRoom) {
  pjednotka p = Person(2, 2);
  p->weaponKind = 1;
  std::vector<pjednotka> enemies;
  for (int i = 0; i < 6; ++i) enemies.push_back(Person(4 + 3 * i, 25, 1, 2));
  constexpr int kTicks = 12;
  std::map<std::tuple<int, int, int>, std::vector<uint32_t>> fresh;
  KeepFiringWalks(false);
  for (int range = 2; range < 2 + kTicks + 1; ++range)
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
        if (!IsHexOutsideMap(x, y)) {
          p->range = static_cast<uint8_t>(range);
          fresh[{range, x, y}] = FiringPositionCells(p, enemies[0], x, y);
        }
  int handed = 0;
  for (int tick = 0; tick < kTicks; ++tick) {
    // A tick asks for the walks of two ranges, one of them the last tick's too.
    KeepFiringWalks(true);
    for (int range = 2 + tick; range < 2 + tick + 2; ++range)
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
          if (IsHexOutsideMap(x, y)) continue;
          p->range = static_cast<uint8_t>(range);
          pjednotka enemy = enemies[static_cast<size_t>((x + y) % 6)];
          const std::vector<uint32_t>& expected = fresh[{range, x, y}];
          ASSERT_EQ(FiringPositionCells(p, enemy, x, y), expected) << x << "," << y << " range " << range;
          // The same target asked again, as its attackers ask one after the other.
          ASSERT_EQ(FiringPositionCells(p, enemy, x, y), expected) << x << "," << y << " range " << range;
          ++handed;
        }
    KeepFiringWalks(false);
  }
  EXPECT_GT(handed, 9000);
  ForgetFiringWalks();
}

}  // namespace
}  // namespace zk::pathtest
