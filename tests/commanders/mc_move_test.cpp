// The move commander: a group led along waypoints through the real unit loop, its phases, the
// keep-together and pass-through options and the units that block its way.
#include "engine/behaviour/TTaskNode.h"
#include "engine/commanders/UMcMove.h"
#include "engine/world/UHexGeometry.h"
#include "tests/commanders/commander_fixture.h"

#include <algorithm>

namespace zk::mctest {
namespace {

// Leads small groups with a move commander and checks the phase and waypoint kept for each unit.
// The first test lets the whole world tick until the group arrives; the others call RunMcs by hand
// and read the queued orders, so one step can be looked at alone. In those a first step sends the
// units on, and a later one reacts to arrival, distance or a recorded stuck unit. The entries of
// units and moveStates belong together by index, so a unit that leaves must not shift the others.
class McMove : public CommanderWorld {
 protected:
  // StartMcMove comes last, when units, waypoints and options are all in place.
  static int NewMove(const std::vector<int32_t>& units, const std::vector<std::vector<int32_t>>& waypoints,
                     const std::vector<TMcOption>& options = {}) {
    const int slot = NewMc(kMcMove, 1, units, true);
    SetMcMoveWaypoints(slot, waypoints);
    SetMcOptions(slot, options);
    StartMcMove(slot);
    return slot;
  }
};

TEST_F(McMove, AGroupFollowsThreeWaypointsAroundAWaterWallAndEnds) {
  // The wall covers columns 7 to 28 of row 14, between the start in row 24 and the second waypoint
  // in row 8. The straight way is closed, and the group has to go round one end.
  pathtest::Cells water;
  for (int x = 7; x <= 28; ++x) water.push_back({x, 14});
  BuildMapWithWater(30, 30, water);
  const std::vector<pjednotka> group = {Walker(14, 24), Walker(16, 24), Walker(18, 24)};
  const std::vector<std::pair<int, int>> wp = {{16, 18}, {18, 8}, {28, 4}};
  const int slot = NewMove({group[0]->id, group[1]->id, group[2]->id},
                           {{wp[0].first, wp[0].second}, {wp[1].first, wp[1].second}, {wp[2].first, wp[2].second}});
  const int32_t id = McId(slot);
  std::vector<int> closest(group.size(), 1000);  // each unit's closest approach to the middle waypoint
  int ticks = 0;
  // The limit on ticks turns a group that never arrives into a failed check instead of an endless
  // loop.
  while (IsMcAlive(id) && ticks < 6000) {
    Tick();
    ++ticks;
    for (size_t i = 0; i < group.size(); ++i) {
      closest[i] = std::min(closest[i], HexDistance(group[i]->x, group[i]->y, wp[1].first, wp[1].second));
      ASSERT_FALSE(group[i]->y == 14 && group[i]->x >= 7 && group[i]->x <= 28);
    }
  }
  EXPECT_FALSE(IsMcAlive(id)) << "still moving after " << ticks << " ticks";
  // After the last waypoint the end reason is kMcDoneNoPeople, unlike the kMcDoneNormal of a
  // commander that had nothing to do.
  EXPECT_TRUE(SawEvent(24, {id, kMcDoneNoPeople}));
  for (size_t i = 0; i < group.size(); ++i) {
    EXPECT_LT(closest[i], 4) << i;
    EXPECT_LT(HexDistance(group[i]->x, group[i]->y, wp[2].first, wp[2].second), 4) << i;
    EXPECT_EQ(group[i]->mcId, 0) << i;
  }
}

// McMoveRecordStuck only notes the unit, and the next step looks for what blocks it. The enemy
// stands one row from b, yet a gets the attack order too, because the whole group deals with the
// blocker.
TEST_F(McMove, AStuckUnitNextToAnEnemyMakesTheGroupAttackIt) {
  pjednotka a = Walker(10, 10), b = Walker(12, 10);
  pjednotka enemy = Walker(12, 11, 1, 2);
  enemy->state = 4;
  const int slot = NewMove({a->id, b->id}, {{25, 10}});
  RunMcs();
  // The first marching orders are thrown away, so that only the answer to the stuck unit is
  // compared.
  TakeOrders();
  McMoveRecordStuck(McId(slot), b->id);
  RunMcs();
  EXPECT_EQ(OrdersOf(TakeOrders(), 'A'), (std::vector<std::pair<int32_t, int32_t>>{{a->id, enemy->id}, {b->id, enemy->id}}));
  EXPECT_EQ(McTable.slots[slot].moveStates[1].waypoint, 1);  // the group does not move on
}

TEST_F(McMove, ACapturedUnitLeavesTheGroupAndGetsNoOrders) {
  pjednotka a = Walker(10, 10), b = Walker(12, 10);
  const int slot = NewMove({a->id, b->id}, {{25, 10}});
  b->mcId = 0;  // as a capture leaves it
  b->side = 2;
  RunMcs();
  // The entry is set to 0 and not removed, so the remaining units keep their index into
  // moveStates.
  EXPECT_EQ(McTable.slots[slot].units[1], 0);
  for (const TCommandRecord& r : TakeOrders()) EXPECT_EQ(r.units[0], a->id);
}

TEST_F(McMove, WithoutWaypointsOrUnitsItEndsOnItsFirstStep) {
  const int noWaypoints = NewMove({Walker(5, 5)->id}, {});
  const int noUnits = NewMove({}, {{10, 10}});
  // The ids are read before the step, because both commanders are gone after it.
  const int32_t a = McId(noWaypoints), b = McId(noUnits);
  RunMcs();
  EXPECT_TRUE(SawEvent(24, {a, kMcDoneNormal}));
  EXPECT_TRUE(SawEvent(24, {b, kMcDoneNormal}));
  EXPECT_FALSE(IsMcAlive(a));
  EXPECT_FALSE(IsMcAlive(b));
}

// The limits are strict: a vehicle 5 hexes away has arrived, a person at 5 has not, and one at 3
// has. Moving through asks for the waypoint itself, so even 1 hex is too far and only 0 counts.
TEST_F(McMove, AWaypointIsReachedBelowFourHexesForPeopleAndSixForVehiclesUnlessMovingThrough) {
  struct TCase {
    bool vehicle;
    bool through;
    int distance;
    bool reached;
  };
  const TCase cases[] = {{true, false, 5, true}, {false, false, 5, false}, {false, false, 3, true},
                         {true, true, 1, false}, {true, true, 0, true}};
  for (const TCase& c : cases) {
    // Each case gets an empty table and a new map, so no unit or phase is carried over from the
    // case before.
    ClearMcTable();
    ResetWorldModel();
    BuildFlatMap(30, 30);
    pjednotka u = c.vehicle ? Vehicle(10, 10) : Walker(10, 10);
    if (c.vehicle) u->vehicle.control = 3;
    const int slot = NewMove({u->id}, {{10 + c.distance, 10}, {25, 12}},
                             c.through ? std::vector<TMcOption>{{kMcMoveThrough, 1}} : std::vector<TMcOption>{});
    RunMcs();  // phase 0: sent on
    RunMcs();  // phase 1: arrived or not
    // Phase 4 is a unit that has arrived, and phase 1 one that is still on its way.
    EXPECT_EQ(McTable.slots[slot].moveStates[0].phase, c.reached ? 4 : 1)
        << c.vehicle << c.through << c.distance;
    TakeOrders();
  }
}

TEST_F(McMove, KeepingTogetherHaltsAUnitTooFarAheadOfTheSlowest) {
  // The slowest unit is 17 hexes from the waypoint; the wait distance is 4 for option value 1
  // and the value itself above 1. A unit more than that ahead of the slowest waits.
  struct TCase {
    int wait;
    int ahead;  // hexes ahead of the slowest
    bool waits;
  };
  // The pairs sit on either side of the limit. With option 1 the wait distance is 4: a lead of 5
  // halts the unit and a lead of 4 does not. With option 6 the same change falls between 7 and 6.
  const TCase cases[] = {{1, 5, true}, {1, 4, false}, {6, 7, true}, {6, 6, false}};
  for (const TCase& c : cases) {
    ClearMcTable();
    ResetWorldModel();
    BuildFlatMap(30, 30);
    pjednotka behind = Walker(8, 10), ahead = Walker(8 + c.ahead, 10);
    const int slot = NewMove({ahead->id, behind->id}, {{25, 10}}, {{kMcMoveWait, c.wait}});
    RunMcs();
    // The orders must be carried out here, or the next step would find units without a march to
    // compare.
    ExecuteQueuedCommands();  // both now head for the waypoint
    RunMcs();
    EXPECT_EQ(McTable.slots[slot].waitDistance, c.wait == 1 ? 4 : c.wait);
    EXPECT_EQ(McTable.slots[slot].moveStates[0].phase, c.waits ? 3 : 1) << c.wait << " " << c.ahead;
    const auto halts = OrdersOf(TakeOrders(), '4');
    EXPECT_EQ(halts.size(), c.waits ? 1u : 0u) << c.wait << " " << c.ahead;
  }
}

TEST_F(McMove, AnEmptyEnemyVehicleInTheWayIsBoardedAndJoinsTheGroup) {
  pjednotka p = Walker(10, 10), q = Walker(12, 10);
  pjednotka v = Vehicle(14, 10);
  v->side = 2;
  const int slot = NewMove({p->id, q->id}, {{25, 10}});
  // No step has run yet, so the waypoint the unit is heading for is set by hand.
  McTable.slots[slot].moveStates[0].waypoint = 1;
  // The unit that was blocked is q, but p is the one sent to board.
  McMoveHandleBlocker(McId(slot), q, v);
  EXPECT_EQ(OrdersOf(TakeOrders(), 'E'), (std::vector<std::pair<int32_t, int32_t>>{{p->id, v->id}}));
  ASSERT_EQ(McTable.slots[slot].units.size(), 3u);
  EXPECT_EQ(McTable.slots[slot].units[2], v->id);
  // The vehicle joins in phase 0, the phase in which the next step sends a unit on, so it will
  // follow the group.
  EXPECT_EQ(McTable.slots[slot].moveStates[2].phase, 0);
  EXPECT_EQ(v->mcId, McId(slot));
  // With mc_move_dontcapture nothing is done about it; an armed enemy is attacked by everyone.
  ClearMcTable();
  const int careful = NewMove({p->id, q->id}, {{25, 10}}, {{kMcMoveDontCapture, 1}});
  pjednotka w = Vehicle(16, 12);
  McMoveHandleBlocker(McId(careful), q, w);
  EXPECT_TRUE(TakeOrders().empty());
  pjednotka enemy = Walker(14, 12, 1, 2);
  enemy->unsuitable[1] = -1;
  McMoveHandleBlocker(McId(careful), q, enemy);
  EXPECT_EQ(OrdersOf(TakeOrders(), 'A'),
            (std::vector<std::pair<int32_t, int32_t>>{{p->id, enemy->id}, {q->id, enemy->id}}));
  // The mark for side 1 was -1, which means none, and ordering the attack sets it to 0.
  EXPECT_EQ(enemy->unsuitable[1], 0);
}

// Without the option, a stuck unit with nothing in its way makes the whole group treat the
// waypoint as reached. With kMcMoveOwnStuck the unit has to get free by itself and the group keeps
// its waypoint.
TEST_F(McMove, AStuckUnitWithNoBlockerMovesTheWholeGroupOnUnlessItMustFreeItself) {
  for (int ownStuck : {0, 1}) {
    ClearMcTable();
    pjednotka a = Walker(10, 10), b = Walker(12, 12);
    const int slot = NewMove({a->id, b->id}, {{25, 10}, {25, 20}},
                             ownStuck ? std::vector<TMcOption>{{kMcMoveOwnStuck, 1}} : std::vector<TMcOption>{});
    RunMcs();
    McMoveRecordStuck(McId(slot), b->id);
    // The first report stays until a step handles it, so this second one is ignored. The step
    // clears the record in both variants.
    McMoveRecordStuck(McId(slot), a->id);  // one is recorded at a time
    EXPECT_EQ(McTable.slots[slot].stuckUnit, b->id);
    RunMcs();
    const TMcRecord& r = McTable.slots[slot];
    EXPECT_EQ(r.stuckUnit, 0);
    if (ownStuck) {
      EXPECT_EQ(r.moveStates[0].waypoint, 1);
      EXPECT_EQ(r.moveStates[1].waypoint, 1);
    } else {
      // Both were set at waypoint 1, ready, and went on to waypoint 2 in the same step.
      EXPECT_EQ(r.furthestWaypoint, 2);
      EXPECT_EQ(r.moveStates[0].waypoint, 2);
      EXPECT_EQ(r.moveStates[1].waypoint, 2);
    }
    EXPECT_EQ(r.moveStates[0].phase, 1);
    TakeOrders();
    // The world is renewed at the end of a round because the first round uses the one from SetUp.
    ResetWorldModel();
    BuildFlatMap(30, 30);
  }
}

}  // namespace
}  // namespace zk::mctest
