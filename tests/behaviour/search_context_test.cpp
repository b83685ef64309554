// The open list and the best costs of the search context.
#include "engine/behaviour/USearchContext.h"
#include "engine/world/RuleTables.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

// Exercises the search's two-ended open list together with its best costs, goal score and packed
// moves. A push goes to the low or high end by its in-limit flag and the parity, and lowers the
// best cost of its state; a pop serves the current end and uses those costs to skip stale entries.
// The tests share one global context, so it is initialised before each of them.
class SearchContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defmicrologic.minPlan = 65536;
    InitPeopleSearch(c);
  }
  // minPlan lives in a global rule table, so without this the 65536 would leak into later tests.
  void TearDown() override { ResetRuleTables(); }
  SearchContext& c = TheSearchContext;
};

TEST_F(SearchContextTest, EachEndDeliversItsOldestEntryFirstThenItsTop) {
  PushSearchNode(c, 1, 1, true, 10, 0, 0);
  PushSearchNode(c, 2, 2, true, 10, 0, 0);
  PushSearchNode(c, 3, 3, true, 10, 0, 0);
  TSearchNode n;
  std::vector<int> order;
  while (PopSearchNode(c, n)) order.push_back(n.x);
  // Slot 1 goes first and the newest entry comes next, as if it had filled the hole: 1 2 3, then 3
  // 2, then 2.
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
  EXPECT_TRUE(IsOpenListEmpty(c));
}

TEST_F(SearchContextTest, StatesBeyondTheLimitBecomeCurrentAfterTheParityIsInverted) {
  PushSearchNode(c, 1, 1, false, 10, 0, 0);
  PushSearchNode(c, 2, 2, false, 10, 0, 0);
  PushSearchNode(c, 3, 3, false, 10, 0, 0);
  TSearchNode n;
  EXPECT_FALSE(PopSearchNode(c, n));
  // The high end grows downwards: the three states took slots 96000, 95999 and 95998.
  EXPECT_EQ(c.high, kOpenListSlots - 3);
  InvertSearchParity(c);
  ASSERT_TRUE(PopSearchNode(c, n));
  EXPECT_EQ(n.x, 1);  // from slot 96000
  // With parity 0 the in-limit flag goes to the high end.
  PushSearchNode(c, 4, 4, true, 10, 0, 0);
  // low is the next free slot, so 1 means that nothing was added at the low end.
  EXPECT_EQ(c.low, 1);
}

TEST_F(SearchContextTest, ACheaperPushOverwritesTheBestCostAndTheDearerEntryIsSkipped) {
  PushSearchNode(c, 5, 5, true, 60, 1, 0);
  PushSearchNode(c, 5, 5, true, 40, 2, 0);
  PushSearchNode(c, 5, 5, true, 40, 3, 0);  // the same cost again: nothing
  PushSearchNode(c, 6, 6, true, 70, 0, 0);
  TSearchNode n;
  ASSERT_TRUE(PopSearchNode(c, n));
  // Cost 70 comes out before cost 40: the list is not ordered by cost.
  EXPECT_EQ(n.x, 6);  // the entry of cost 60 in slot 1 is stale
  ASSERT_TRUE(PopSearchNode(c, n));
  EXPECT_EQ(n.x, 5);
  EXPECT_EQ(n.cost, 40);
  EXPECT_EQ(n.moves, 2);
  EXPECT_FALSE(PopSearchNode(c, n));
}

// A caller must therefore expect an entry dearer than its best cost when it is the only one left.
TEST_F(SearchContextTest, AStaleLastEntryIsStillDelivered) {
  PushSearchNode(c, 5, 5, true, 60, 0, 0);
  c.bestCosts[SearchCellIndex(5, 5)] = 30;
  TSearchNode n;
  ASSERT_TRUE(PopSearchNode(c, n));
  EXPECT_EQ(n.cost, 60);
}

// Only a mark of 0 keeps a state out of the list and its best cost unwritten; a mark of 10 is
// scored, yet the state stays open.
TEST_F(SearchContextTest, GoalStatesAreScoredButNeverStored) {
  c.goalMarks[SearchCellIndex(4, 4)] = 0;
  c.goalMarks[SearchCellIndex(7, 7)] = 10;
  PushSearchNode(c, 4, 4, true, 0, 0, 0);
  EXPECT_EQ(c.bestGoalScore, 0);
  EXPECT_EQ(c.bestGoalMoves, 0);
  EXPECT_TRUE(IsOpenListEmpty(c));
  EXPECT_EQ(c.bestCosts[SearchCellIndex(4, 4)], kNeverReached);
  // Starts afresh, since the score 0 from above would beat the 70 expected below.
  InitPeopleSearch(c);
  c.goalMarks[SearchCellIndex(7, 7)] = 10;
  PushSearchNode(c, 7, 7, true, 20, 3, 0);
  EXPECT_EQ(c.bestGoalScore, 70);  // 20 + 5 x 10, and the state is still open
  EXPECT_FALSE(IsOpenListEmpty(c));
}

// The first move sits in the lowest nibble: 3, then 5, gives 0x53. With limit 16 that stops there,
// as 0x53 is 83. With 65536 the fifth code is left out although 0x2153 is still below the limit.
TEST_F(SearchContextTest, MovesAreRecordedWhileBelowTheRecordLimit) {
  struct Case {
    int32_t limit;
    std::vector<int32_t> expected;
  };
  for (const Case& k : {Case{1, {3, 3, 3, 3, 3}}, Case{16, {3, 0x53, 0x53, 0x53, 0x53}},
                        Case{65536, {3, 0x53, 0x153, 0x2153, 0x2153}}}) {
    int32_t p = 0, q = 0;  // q: the people's way, the nibble found once per expansion
    const int32_t codes[5] = {3, 5, 1, 2, 4};
    for (int i = 0; i < 5; ++i) {
      p = ExtendPackedMoves(p, codes[i], k.limit, false);
      q = AddNextMove(q, codes[i], NextMoveShift(q, k.limit));
      EXPECT_EQ(p, k.expected[i]) << "limit " << k.limit << " step " << i;
      EXPECT_EQ(q, k.expected[i]) << "limit " << k.limit << " step " << i;
    }
  }
  int32_t p = 0;
  for (int i = 0; i < 9; ++i) p = ExtendPackedMoves(p, 1 + i % 9, kMovesHeadingFree, true);
  // An eighth nibble would reach the sign bit of the int32_t.
  EXPECT_EQ(p, 0x7654321);  // seven moves, then unchanged
}

TEST_F(SearchContextTest, AFullOpenListRefusesThePushAndEndsTheSearch) {
  // Every cell twice, the second time cheaper, until the 96000 slots are taken.
  for (int32_t pushed = 0; pushed < kOpenListSlots; ++pushed) {
    const int32_t cell = pushed % kSearchCells;
    PushSearchNode(c, cell / kSearchRows, cell % kSearchRows, (pushed & 1) != 0, 100 - pushed / kSearchCells, 0, 0);
  }
  // The flag alternates, so each end took 48000 entries: low is 48001 and high 48000.
  ASSERT_EQ(c.low, c.high + 1);
  EXPECT_FALSE(c.full);
  const TSearchNode first = c.open[1], last = c.open[kOpenListSlots];
  PushSearchNode(c, 260, 199, true, 50, 0, 0);
  EXPECT_TRUE(c.full);
  EXPECT_TRUE(c.abort);
  // The last cell was reached only in the first round, at cost 100; the refused push must not
  // leave its 50 behind.
  EXPECT_EQ(c.bestCosts[SearchCellIndex(260, 199)], 100);
  EXPECT_EQ(c.open[1].x, first.x);
  EXPECT_EQ(c.open[kOpenListSlots].x, last.x);
  InitPeopleSearch(c);
  EXPECT_FALSE(c.full);
  EXPECT_FALSE(c.abort);
}

TEST_F(SearchContextTest, StatesOffTheGridAreRefused) {
  PushSearchNode(c, -1, 5, true, 10, 0, 0);
  PushSearchNode(c, 261, 5, true, 10, 0, 0);
  PushSearchNode(c, 5, 200, true, 10, 0, 0);
  EXPECT_TRUE(IsOpenListEmpty(c));
  InitVehicleSearch(c);
  // Heading 7 is out of range here, as are modes 3 and 0 below.
  PushVehicleNode(c, 5, 5, 7, true, 10, 0, 0);
  InitTwoModeSearch(c);
  PushTwoModeNode(c, 5, 5, 1, 3, true, 10, 0, 0);
  PushTwoModeNodeFar(c, 5, 5, 1, 0, true, 10, 0, 0);
  EXPECT_TRUE(IsOpenListEmpty(c));
}

TEST_F(SearchContextTest, FarPushesAlsoWriteTheHeadingFreeSlot) {
  InitTwoModeSearch(c);
  PushTwoModeNodeFar(c, 8, 9, 2, 1, true, 55, 4, 0);
  EXPECT_EQ(c.bestCosts[TwoModeStateIndex(8, 9, 2, 1)], 55);
  EXPECT_EQ(c.bestCosts[TwoModeStateIndex(8, 9, kHeadingFree, 1)], 55);
  // The heading-free cost is written for both modes, but the cost under heading 2 only for the
  // mode pushed.
  EXPECT_EQ(c.bestCosts[TwoModeStateIndex(8, 9, kHeadingFree, 2)], 55);
  EXPECT_EQ(c.bestCosts[TwoModeStateIndex(8, 9, 2, 2)], kNeverReached);
  TSearchNode n;
  ASSERT_TRUE(PopTwoModeNode(c, n));
  EXPECT_EQ(n.heading, 2);
  EXPECT_EQ(n.mode, 1);
  EXPECT_EQ(n.moves, 4);
}

}  // namespace
}  // namespace zk
