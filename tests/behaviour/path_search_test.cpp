// The path search: entry points, the people expansion and its step costs.
#include "engine/behaviour/UPeopleSearch.h"
#include "engine/world/UHexGeometry.h"
#include "tests/behaviour/path_fixture.h"

#include <algorithm>

namespace zk::pathtest {
namespace {

using PathSearch = PathWorld;

// Distance 2 gives a first pass limit of 2 * 25 + 25 = 75, and two steps on free ground cost 50,
// so the first pass already reaches the goal.
TEST_F(PathSearch, TwoFreeStepsSouthArePackedAsTwoMoves) {
  defmicrologic.minPlan = 5;
  pjednotka p = Person(12, 10);
  Order(p, 'M', 12, 12);
  PathSearchBudget = 5000;
  const int32_t r = SearchPathForTask(p, 32000);
  // Moves are packed a nibble per step as direction plus 1, with the first step in the lowest
  // nibble. Direction 3 adds 1 to y, so 0x44 is that step twice, from (12, 10) to (12, 12).
  EXPECT_EQ(r, 0x44);
  EXPECT_EQ(TheSearchContext.bestGoalScore, 50);
  // The first limit (75) was enough: the budget pays the expansions and 1000.
  EXPECT_EQ(PathSearchBudget, 5000 - TheSearchContext.expansions - 1000);
  EXPECT_LT(TheSearchContext.expansions, 30);
}

// A result of 0 means arrived, which differs from the -1 of a refusal; WalkPerson relies on that
// difference to end its loop.
TEST_F(PathSearch, AUnitOnItsGoalHasNothingToMove) {
  pjednotka p = Person(12, 10);
  Order(p, 'M', 12, 10);
  EXPECT_EQ(SearchPathForTask(p, 32000), 0);
  EXPECT_EQ(TheSearchContext.bestGoalScore, 0);
  EXPECT_TRUE(IsOpenListEmpty(TheSearchContext));
}

// The budget is set once and compared after the last call, so a charge by any of these searches
// would show at the end.
TEST_F(PathSearch, EarlyRefusalsChargeNothing) {
  pjednotka p = Person(12, 10);
  PathSearchBudget = 100;
  Order(p, 'M', 200, 10);  // off the map
  EXPECT_EQ(SearchPathForTask(p, 32000), -1);
  Order(p, 'M', 14, 10);
  HexAt(14, 10).blocked = 1;
  EXPECT_EQ(SearchPathForTask(p, 32000), -1);
  // Fleeing from no threat point: nothing to move.
  Order(p, '{', 0, 0);
  // The flee order takes its threat point from the shared context rather than from the task, so
  // whatever an earlier search left there has to be cleared first.
  TheSearchContext.goalX = TheSearchContext.goalY = 0;
  EXPECT_EQ(SearchPathForTask(p, 32000), 0);
  // Buildings never search.
  pjednotka house = PlaceNew(kKindBuilding, 20, 20, 1, 3);
  Order(house, 'M', 22, 20);
  EXPECT_EQ(SearchPathForTask(house, 32000), -1);
  // The two entry points answer a building differently: SearchPathForTask gives -1, RunUnitSearch
  // gives 0.
  EXPECT_EQ(RunUnitSearch(house, 250), 0);
  EXPECT_EQ(PathSearchBudget, 100);
}

TEST_F(PathSearch, PassSchedules) {
  // The task search: 25 per hex of distance and 25, then 75 more per pass.
  EXPECT_EQ(FirstTaskPassLimit(10, 32000), 275);
  // 2000 hexes would give 50025; the limit passed in caps it at 32000.
  EXPECT_EQ(FirstTaskPassLimit(2000, 32000), 32000);
  // Both schedules grow in equal shares and end on the full limit: five shares of 500, and three
  // of 250 rounded down, so 250 * 2 / 3 is 166.
  std::vector<int32_t> job, makeWay;
  for (int32_t s = 1; s <= 5; ++s) job.push_back(JobPassLimit(500, s));
  for (int32_t s = 1; s <= 3; ++s) makeWay.push_back(MakeWayPassLimit(250, s));
  EXPECT_EQ(job, (std::vector<int32_t>{100, 200, 300, 400, 500}));
  EXPECT_EQ(makeWay, (std::vector<int32_t>{83, 166, 250}));
  // A refill adds 2000 but stops at 4000: 3500 becomes 4000, not 5500. A debt is paid off over
  // several refills, as -5000 becomes -3000.
  PathSearchBudget = 3500;
  RefillPathSearchBudget();
  EXPECT_EQ(PathSearchBudget, 4000);
  PathSearchBudget = -5000;
  RefillPathSearchBudget();
  EXPECT_EQ(PathSearchBudget, -3000);
}

// The count is raised before it is tested against the cap, so it ends at the cap plus 1, and the
// start node is still on the open list because the abort comes before the pop.
TEST_F(PathSearch, TheExpansionAfterTheCapAbortsWithoutPopping) {
  pjednotka p = Person(12, 10);
  SearchContext& c = TheSearchContext;
  InitPeopleSearch(c);
  PushSearchNode(c, 12, 10, true, 0, 0, 0);
  c.expansions = kExpansionCap;
  EXPECT_FALSE(ExpandPeopleNode(c, p, 1000, false));
  EXPECT_TRUE(c.abort);
  EXPECT_EQ(c.expansions, kExpansionCap + 1);
  EXPECT_FALSE(IsOpenListEmpty(c));
}

TEST_F(PathSearch, NeighboursArePushedInTheFixedDirectionOrder) {
  pjednotka p = Person(12, 10);
  SearchContext& c = TheSearchContext;
  InitPeopleSearch(c);
  PushSearchNode(c, 12, 10, true, 0, 0, 0);
  ASSERT_TRUE(ExpandPeopleNode(c, p, 1000, false));
  // Slots count from 1 and low is the first free one. The start node was popped out of slot 1, so
  // its six neighbours fill slots 1 to 6.
  ASSERT_EQ(c.low, 7);
  const int order[6] = {0, 5, 1, 3, 2, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c.open[i + 1].x, 12 + HexDX[order[i]]);
    EXPECT_EQ(c.open[i + 1].y, 10 + HexDY[order[i]]);
    // The start node carries no moves, so a neighbour's packed moves are just its own direction
    // plus 1.
    EXPECT_EQ(c.open[i + 1].moves, order[i] + 1);
    EXPECT_EQ(c.open[i + 1].cost, 25);
  }
}

// At the corner of the grid and at the map's edges only the neighbours on the map are pushed,
// still in the fixed order (the edge ring, closed to everyone, is opened for it); a smaller map
// made after a search on the larger one is searched within its own bounds.
TEST_F(PathSearch, AtTheEdgesOnlyTheNeighboursOnTheMapArePushed) {
  struct Case {
    int mapSize, x, y;
    // Expected directions in push order, which is the fixed order 0, 5, 1, 3, 2, 4 with the
    // neighbours off the map left out.
    std::vector<int> directions;
  };
  const Case cases[] = {
      {30, 0, 0, {1, 2}},     // rows and columns below 0 are off the grid, (0, 1) is off the map
      {30, 5, 10, {0, 1, 2}},  // the first column of rows 9, 10 and 11 is 5, 5 and 6
      {30, 9, 9, {0, 5, 1, 3, 2, 4}},
      {10, 9, 9, {0, 5, 1, 4}},  // row 9 is the last of the 10 x 10 map
  };
  SearchContext& c = TheSearchContext;
  for (const Case& k : cases) {
    // The smaller map stays in place once built, so its case must come last; a 30 x 30 case after
    // it would run on the 10 x 10 map.
    if (k.mapSize != 30) BuildFlatMap(k.mapSize, k.mapSize);
    // The expansion starts from the pushed node, not from where the unit stands, so the person can
    // be kept clear of the hexes under test.
    pjednotka p = Person(2, 3);
    for (int d = 0; d < 6; ++d)
      if (HexOnMap(k.x + HexDX[d], k.y + HexDY[d])) HexAt(k.x + HexDX[d], k.y + HexDY[d]).blockFlags = 0;
    InitPeopleSearch(c);
    PushSearchNode(c, k.x, k.y, true, 0, 0, 0);
    ASSERT_TRUE(ExpandPeopleNode(c, p, 1000, false));
    ASSERT_EQ(c.low, 1 + static_cast<int>(k.directions.size())) << k.x << "," << k.y;
    for (size_t i = 0; i < k.directions.size(); ++i) {
      const int d = k.directions[i];
      EXPECT_EQ(c.open[i + 1].x, k.x + HexDX[d]) << k.x << "," << k.y << " " << i;
      EXPECT_EQ(c.open[i + 1].y, k.y + HexDY[d]) << k.x << "," << k.y << " " << i;
      EXPECT_EQ(c.open[i + 1].moves, d + 1) << k.x << "," << k.y << " " << i;
    }
  }
}

// A cost of 0 means the hex is closed. With nervousness 7, states 1 and 3 add it once (25 + 7 =
// 32) and state 2 three times (25 + 21 = 46). State 4 closes the hex, except in a group move,
// where it adds eight times 7 and 3000.
TEST_F(PathSearch, OccupantsMakeHexesDearerOrCloseThem) {
  pjednotka p = Person(12, 10);
  p->nervousness = 7;
  pjednotka other = Person(13, 10);
  struct Case {
    uint8_t state;
    bool groupMove;
    int expected;
  };
  for (const Case& k : {Case{0, false, 25}, Case{1, false, 32}, Case{3, false, 32}, Case{2, false, 46},
                        Case{4, false, 0}, Case{4, true, 25 + 56 + 3000}}) {
    other->state = k.state;
    TheSearchContext.groupMove = k.groupMove;
    EXPECT_EQ(PeopleStepCost(p, 13, 10, 1), k.expected) << int(k.state) << " " << k.groupMove;
  }
  TheSearchContext.groupMove = false;
  // Unsigned 16-bit arithmetic: the sum wraps.
  other->state = 1;
  // 25 + 65516 is 65541, which wraps to 5, so a very nervous unit can find an occupied hex cheaper
  // than a free one.
  p->nervousness = 65536 - 20;
  EXPECT_EQ(PeopleStepCost(p, 13, 10, 1), 5);
  EXPECT_EQ(PeopleStepCost(p, 200, 10, 1), 0);
}

// Occupancy is the occupant's state, here 4, for a unit of the same side. Side 2 gets 0, as for a
// free hex, so its searches do not give the hidden unit away.
TEST_F(PathSearch, AHiddenUnitCountsOnlyForItsOwnSightGroup) {
  pjednotka p = Person(12, 10, 1, 1);
  pjednotka friendOfP = Person(13, 10, 1, 1);
  friendOfP->action = 43;
  friendOfP->state = 4;
  EXPECT_EQ(PeopleHexOccupancy(p, 13, 10), 4);
  pjednotka enemy = Person(20, 10, 1, 2);
  EXPECT_EQ(PeopleHexOccupancy(enemy, 13, 10), 0);
}

// Person makes units of side 1 by default, so answering 2 makes them foreign to the local side.
// The fixture resets the hook after the test.
int32_t OtherLocalSide() { return 2; }

TEST_F(PathSearch, AGoalHeldByAStandingUnitIsReplacedByTheRingsAroundIt) {
  WorldQueryHooks.localSide = OtherLocalSide;  // no near-arrival for units of another side
  pjednotka p = Person(12, 10);
  pjednotka other = Person(16, 10);
  other->state = 4;
  Order(p, 'M', 16, 10);
  const int32_t r = SearchPathForTask(p, 32000);
  ASSERT_GT(r, 0);
  // The nearest hex of ring 1 is three steps away, 3 * 25 = 75, and its mark of 10 weighs 5 a
  // point, which adds 50.
  EXPECT_EQ(TheSearchContext.bestGoalScore, 75 + 50);  // ring 1 at cost 75, mark 10
  const Cells walked = WalkPerson(p);
  ASSERT_FALSE(walked.empty());
  EXPECT_EQ(HexDistance(p->x, p->y, 16, 10), 1);
}

// The stopping distance depends on the unit: with the goal held, a person walks on from 5 hexes
// and stops at 4, while the vehicle already stops at 6.
TEST_F(PathSearch, NearArrivalStopsVehiclesButNotPeople) {
  pjednotka holder = Person(20, 12);
  holder->state = 4;
  pjednotka p = Person(15, 12);
  Order(p, 'M', 20, 12);
  EXPECT_GT(SearchPathForTask(p, 32000), 0);  // 5 hexes: a person still walks
  MoveTo(p, 16, 12);
  EXPECT_EQ(SearchPathForTask(p, 32000), 0);  // 4 hexes
  pjednotka v = Vehicle(20, 18);
  Order(v, 'M', 20, 12);
  EXPECT_EQ(SearchPathForTask(v, 32000), 0);
}

// Small maps where the first moves are known.
struct TGridCase {
  const char* name;
  Cells water;
  std::pair<int, int> start, goal;
  // Hexes the walk has to include, in any order; left empty where no single hex is forced.
  Cells mustPass;
};

class PathGrids : public PathWorld, public ::testing::WithParamInterface<TGridCase> {};

TEST_P(PathGrids, APersonWalksItsMovesToTheGoal) {
  const TGridCase& k = GetParam();
  // The map is rebuilt before the person is made, so that its footprint is written to the new
  // hexes.
  BuildMapWithWater(30, 30, k.water);
  pjednotka p = Person(k.start.first, k.start.second);
  Order(p, 'M', k.goal.first, k.goal.second);
  const Cells walked = WalkPerson(p);
  ASSERT_FALSE(walked.empty());
  // WalkPerson also adds an entry when it gives up, so a walk that is not empty proves nothing;
  // the final position does.
  EXPECT_EQ(std::make_pair(p->x, p->y), k.goal) << k.name;
  for (auto c : walked) EXPECT_NE(HexAt(c.first, c.second).ground, 3) << k.name;
  for (auto c : k.mustPass) EXPECT_NE(std::find(walked.begin(), walked.end(), c), walked.end()) << k.name;
}

// The default gap of -1 matches no column of the rows used here, so the water is unbroken.
Cells RowOfWater(int y, int x0, int x1, int gap = -1) {
  Cells w;
  for (int x = x0; x <= x1; ++x)
    if (x != gap) w.push_back({x, y});
  return w;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PathGrids,
    ::testing::Values(TGridCase{"open ground", {}, {12, 8}, {18, 14}, {}},
                      TGridCase{"around a wall", RowOfWater(12, 10, 18), {14, 9}, {14, 15}, {}},
                      TGridCase{"across a river by the one ford", RowOfWater(14, 7, 36, 25), {12, 10}, {12, 18},
                                {{25, 14}}}));

TEST_F(PathSearch, NoWayAcrossAClosedRiver) {
  // Row y starts at column (y + 1) / 2, so on a map 30 wide row 14 runs from 7 to 36 and this
  // water closes it from edge to edge.
  BuildMapWithWater(30, 30, RowOfWater(14, 7, 36));
  pjednotka p = Person(12, 10);
  Order(p, 'M', 12, 18);
  EXPECT_EQ(SearchPathForTask(p, 32000), -1);
}

// taskFlag remembers the last choice and keeps a vehicle near the threshold from switching back
// and forth: it starts at 12 hexes or fewer and, once on, lasts through 29.
TEST_F(PathSearch, ExactVehicleSearchSwitchesOnAt12AndStaysOnUntil30) {
  pjednotka v = Vehicle(10, 10);
  pjednotka p = Person(20, 20);
  v->vehicle.taskFlag = false;
  EXPECT_TRUE(WantsExactVehicleSearch(v, 12));
  EXPECT_FALSE(WantsExactVehicleSearch(v, 13));
  v->vehicle.taskFlag = true;
  EXPECT_TRUE(WantsExactVehicleSearch(v, 29));
  EXPECT_FALSE(WantsExactVehicleSearch(v, 30));
  EXPECT_FALSE(WantsExactVehicleSearch(p, 1));
  EXPECT_FALSE(WantsExactVehicleSearchTo(v, nullptr));
}

int32_t MoveCommanderKind(int32_t slot) { return slot == 7 ? 2 : 1; }

TEST_F(PathSearch, AVehicleInAMoveCommanderSearchesExactlyNearItsGoal) {
  SearchCommanderHooks.slotKind = MoveCommanderKind;
  pjednotka v = Vehicle(10, 12);
  // The id carries 256 on top of slot 7, while the hook answers kind 2 only to a plain 7.
  v->mcId = 256 + 7;
  Order(v, 'M', 22, 12);  // 12 hexes
  EXPECT_GT(SearchPathForTask(v, 32000), 0);
  EXPECT_TRUE(v->vehicle.taskFlag);
  EXPECT_EQ(TheSearchContext.movesThreshold, kMovesExact);
  // The vehicle has not moved and its flag is still set, so 12 hexes alone would keep the exact
  // search on; losing the commander is what turns it off.
  v->mcId = 0;
  EXPECT_GT(SearchPathForTask(v, 32000), 0);
  EXPECT_FALSE(v->vehicle.taskFlag);
}

// groupMove lives in the shared context and changes step costs, so a leftover flag would let a
// lone unit path through hexes held by state 4 units.
TEST_F(PathSearch, NoSearchInheritsTheGroupMoveFlagOfTheLastOne) {
  SearchCommanderHooks.slotKind = MoveCommanderKind;
  pjednotka a = Person(12, 10);
  a->mcId = 7;
  Order(a, 'M', 20, 10);
  SearchPathForTask(a, 32000);
  EXPECT_TRUE(TheSearchContext.groupMove);
  pjednotka b = Person(12, 14);
  Order(b, '>', 0, 0);
  RunUnitSearch(b, 250);
  EXPECT_FALSE(TheSearchContext.groupMove);
  // Sets the flag again, so that the check on PrepareUnitSearch does not pass merely because
  // RunUnitSearch had cleared it.
  SearchPathForTask(a, 32000);
  Order(b, '^', 0, 0);
  PrepareUnitSearch(b, 500);
  EXPECT_FALSE(TheSearchContext.groupMove);
}

}  // namespace
}  // namespace zk::pathtest
