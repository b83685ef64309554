// The vehicle search: headings, move kinds, two-mode vehicles and step costs; target priorities.
#include "engine/behaviour/UVehicleSearch.h"
#include "tests/behaviour/path_fixture.h"

namespace zk::pathtest {
namespace {

int32_t NoSuchLocalSide() { return 5; }

class VehicleSearch : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    // Movers of another side than the local one: no near-arrival rule.
    WorldQueryHooks.localSide = NoSuchLocalSide;
  }
};

TEST_F(VehicleSearch, AnOrdinaryVehicleBacksIntoTheCellBehindIt) {
  pjednotka v = Vehicle(15, 15, 0);
  Order(v, 'M', 15, 16);
  // The path is a single move, so the packed result is just that move's code.
  EXPECT_EQ(SearchPathForTask(v, 32000), kMoveReverse);
  EXPECT_EQ(TheSearchContext.bestGoalScore, 50);  // double the step
}

TEST_F(VehicleSearch, AForwardOnlyVehicleTurnsOnTheSpotFirst) {
  pjednotka v = Vehicle(15, 15, 0, 3, 4);
  Order(v, 'M', 15, 16);
  // Turning from heading 0 to 3 takes three turns either way round. The tie may go left or right,
  // so the test only demands that all three turns agree.
  const std::vector<int> moves = Nibbles(SearchPathForTask(v, 32000));
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_TRUE(moves[0] == kMoveTurnLeft || moves[0] == kMoveTurnRight);
  EXPECT_EQ(moves[1], moves[0]);
  EXPECT_EQ(moves[2], moves[0]);
  EXPECT_EQ(moves[3], kMoveStraight);
  // The step costs 25, which leaves 75 for the three turns.
  EXPECT_EQ(TheSearchContext.bestGoalScore, 100);
}

TEST_F(VehicleSearch, AFarGoalKeepsTheFirstFourMoves) {
  pjednotka v = Vehicle(15, 20, 0);
  Order(v, 'M', 15, 8);
  const int32_t r = SearchPathForTask(v, 32000);
  // One hex digit holds one move, so four straight moves fit, although the goal is twelve cells
  // away.
  EXPECT_EQ(r, 0x2222);
  EXPECT_FALSE(v->vehicle.taskFlag);
  EXPECT_GE(TheSearchContext.bestGoalMoves, kMovesHeadingFree);  // seven moves recorded
}

TEST_F(VehicleSearch, ATwoModeVehicleSwitchesModeForAGoalOnlyTheOtherClassCanEnter) {
  pjednotka v = Vehicle(15, 15, 0, 3, 5);
  // A ridge of steep ground across the map: class 5 cannot climb it, class 6 can.
  ForEachMapHex([](int x, int y) {
    if (y == 13)
      for (auto& s : HexAt(x, y).stepClass) s = static_cast<uint16_t>(4 + 64 * 6);
  });
  // From (15, 14) heading 0 leads onto the ridge at (15, 13). These two checks make sure the
  // terrain really separates the classes before the search relies on it.
  ASSERT_EQ(HexStepCost(15, 14, 0, 5), 0);
  ASSERT_GT(HexStepCost(15, 14, 0, 6), 0);
  Order(v, 'M', 15, 11);
  const std::vector<int> moves = Nibbles(SearchPathForTask(v, 32000));
  EXPECT_NE(std::find(moves.begin(), moves.end(), kMoveSwitchMode), moves.end());
  // Already in the climbing mode, the same order needs no switch: four straight moves cover rows
  // 15 to 11.
  v->vehicle.movementType = 6;
  EXPECT_EQ(SearchPathForTask(v, 32000), 0x2222);
}

TEST_F(VehicleSearch, ALongVehicleReversesStraightBackAndPivots) {
  pjednotka v = Vehicle(15, 15, 0, 4);
  v->state = 0;
  SearchContext& c = TheSearchContext;
  InitVehicleSearch(c);
  c.movesThreshold = kMovesExact;
  // Expands one hand-made node of cost 0 instead of running a whole search, so bestCosts holds
  // just the moves that leave this state.
  PushVehicleNodeFar(c, 15, 15, 0, true, 0, 0, 0);
  ASSERT_TRUE(ExpandVehicleNode(c, v, 1000, false));
  // Kind 4: one cell straight behind, heading 5, twice the mean of the two costs plus 10.
  EXPECT_EQ(c.bestCosts[VehicleStateIndex(15, 16, 5)], 2 * 25 + 10);
  EXPECT_EQ(c.bestCosts[VehicleStateIndex(15, 16, 0)], 2 * 25);
  EXPECT_EQ(c.bestCosts[VehicleStateIndex(15, 16, 1)], 2 * 25 + 10);
  // Going forward is not doubled: 25 plus 10 for the change of heading gives 35, against 60 for
  // the same turn in reverse.
  EXPECT_EQ(c.bestCosts[VehicleStateIndex(14, 14, 5)], 25 + 10);
  v->vehicle.outOfFuel = true;
  // The costs must be cleared first, or the 50 from the expansion above would still stand in the
  // cell behind and hide that a vehicle without fuel cannot back up.
  InitVehicleSearch(c);
  PushVehicleNodeFar(c, 15, 15, 0, true, 0, 0, 0);
  ExpandVehicleNode(c, v, 1000, false);
  EXPECT_EQ(c.bestCosts[VehicleStateIndex(15, 16, 0)], kNeverReached);
}

TEST_F(VehicleSearch, ATurnOnAClosedOwnCellDoesNotLowerTheCost) {
  pjednotka v = Vehicle(15, 15, 0, 3, 4);
  Order(v, 'M', 15, 25);
  v->state = 4;  // closes its own cells for itself
  // Here -1 marks a closed cell and is not a price. Added to a path it would make every further
  // turn cheaper, and the search would keep reopening the same cell; the bound on expansions below
  // catches that.
  ASSERT_EQ(VehicleStepCost(v, 15, 15, 6), -1);
  EXPECT_EQ(SearchPathForTask(v, 32000), -1);
  EXPECT_LT(TheSearchContext.expansions, 100);
  EXPECT_FALSE(TheSearchContext.abort);
}

TEST_F(VehicleSearch, OverlappingUnitsAddToTheStepCost) {
  pjednotka v = Vehicle(10, 20, 0);
  v->state = 0;
  v->nervousness = 6;
  // Two moving people beside the cell (15, 15): it is overlapped twice.
  pjednotka a = Person(16, 15);
  pjednotka b = Person(14, 15);
  a->state = b->state = 1;
  TOccupantCounts counts;
  EXPECT_EQ(VehicleHexOccupancy(v, 15, 15, counts), -1);
  EXPECT_EQ(counts.byState[1], 2);
  // From (15, 16) heading 0 leads into (15, 15), between the two people. Each adds the nervousness
  // of 6 once: 25 + 12 = 37.
  EXPECT_EQ(VehicleStepCost(v, 15, 16, 0), 25 + 2 * 6);
  b->state = 4;
  EXPECT_EQ(VehicleStepCost(v, 15, 16, 0), -1);
  TheSearchContext.groupMove = true;
  // A group move turns the closed cell into a very dear one, 25 + 48 + 3000 = 3073, so it stays a
  // last resort.
  EXPECT_EQ(VehicleStepCost(v, 15, 16, 0), 25 + 8 * 6 + 3000);
  TheSearchContext.groupMove = false;
  // 0 means that the move is impossible, unlike -1, which means that units close the cell.
  EXPECT_EQ(VehicleStepCost(v, 300, 16, 0), 0);
}

TEST_F(VehicleSearch, ABehemothNeedsAllSevenCellsFree) {
  pjednotka v = Vehicle(15, 15, 0, 5);
  v->state = 0;
  v->vehicle.chassisClass = 2;
  EXPECT_EQ(VehicleStepCost(v, 15, 15, 0), 25);
  // The water is three cells from the centre. The centre's own step to (16, 15) stays clear of it,
  // but the cell leading it moves on to (17, 15).
  BuildMapWithWater(30, 30, {{18, 15}});
  // A neighbour's step ends next to the water: the whole move is impossible.
  EXPECT_EQ(VehicleStepCost(v, 15, 15, 1), 0);
}

TEST_F(VehicleSearch, AClearingVehiclePushesThroughRemovableTreesAndSearchesExactly) {
  defenviroments.sets[1].destroy = true;
  ObstacleRecord tree{};
  tree.x = 15;
  tree.y = 12;
  tree.type = 1;
  tree.cls = 2;
  HexAt(15, 12).environment = &tree;
  // The tree has to be on the map before this call, which works it into the step costs.
  RecomputeMapMoveData();
  pjednotka v = Vehicle(15, 15, 0);
  Order(v, 'M', 15, 8);
  // Weapon kind 12 turns clearing on. The search itself sets the flag in the shared context, so it
  // must run again after the weapon changes below.
  v->weaponKind = 12;
  SearchPathForTask(v, 32000);
  EXPECT_TRUE(TheSearchContext.clearing);
  EXPECT_TRUE(v->vehicle.taskFlag);  // the clearing search is exact
  EXPECT_GT(VehicleStepCost(v, 15, 13, 0), 0);
  v->weaponKind = 0;
  SearchPathForTask(v, 32000);
  EXPECT_FALSE(TheSearchContext.clearing);
  EXPECT_EQ(VehicleStepCost(v, 15, 13, 0), 0);
  // The tree is a local variable, so the map must let go of it before the test returns.
  HexAt(15, 12).environment = nullptr;
}

// Target priorities.
class TargetPriorityTest : public PathWorld {};

int32_t SparesPeople(int32_t) { return 1; }
int32_t SparesNobody(int32_t) { return 0; }

TEST_F(TargetPriorityTest, Examples) {
  defbuildings.buildings[34].kind = 33;  // a turret
  defbuildings.buildings[21].kind = 20;
  pjednotka attacker = Person(10, 10, 1, 1);
  pjednotka car = Vehicle(13, 10);  // 3 hexes away, weapon 0: no ranged weapon
  // A lower number is a better target and -1 is no target. Distance counts in hexes: the car at 3
  // gives 223.
  EXPECT_EQ(TargetPriority(attacker, car), 223);
  car->lives = 200;
  EXPECT_EQ(TargetPriority(attacker, car), -1);
  // A scripted priority for the attacker's side replaces the computed one, even for this wreck and
  // without adding distance; -2 rules the target out.
  car->unsuitable[1] = 40;
  EXPECT_EQ(TargetPriority(attacker, car), 40);
  car->unsuitable[1] = -2;
  EXPECT_EQ(TargetPriority(attacker, car), -1);

  pjednotka man = Person(10, 14, 1, 2);
  man->person.importance = 30;
  // Importance 30 plus 4 hexes gives 34. Being stunned or dying adds 250, which makes 284: still a
  // target, but a late choice.
  EXPECT_EQ(TargetPriority(attacker, man), 34);
  man->person.stunTicks = 5;
  EXPECT_EQ(TargetPriority(attacker, man), 284);
  man->person.stunTicks = 0;
  man->lives = 100;
  EXPECT_EQ(TargetPriority(attacker, man), 284);

  pjednotka turret = PlaceNew(kKindBuilding, 10, 12, 2, 1);
  turret->building.btype = 34;
  EXPECT_EQ(TargetPriority(attacker, turret), -1);
  // A turret counts only once it belongs to a base, and the shed below only while someone is
  // inside.
  turret->building.base = 1;
  EXPECT_EQ(TargetPriority(attacker, turret), 122);
  pjednotka shed = PlaceNew(kKindBuilding, 12, 10, 2, 1);
  shed->building.btype = 21;
  EXPECT_EQ(TargetPriority(attacker, shed), -1);
  shed->building.insideCount = 1;
  EXPECT_EQ(TargetPriority(attacker, shed), 202);

  // A commander's attacker takes dying targets unless it spares people.
  man->unsuitable[1] = -2;
  // With a commander the hook decides: if it spares nobody, even the -2 is overridden and the
  // dying man is worth 284 again.
  attacker->mcId = 3;
  SearchCommanderHooks.attackSparesPeople = SparesNobody;
  EXPECT_EQ(TargetPriority(attacker, man), 284);
  SearchCommanderHooks.attackSparesPeople = SparesPeople;
  EXPECT_EQ(TargetPriority(attacker, man), -1);
}

}  // namespace
}  // namespace zk::pathtest
