// The jobs of idle units: what an idle person or vehicle takes up by itself.
#include "engine/behaviour/UJobSearch.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "engine/behaviour/UPeopleGoals.h"
#include "tests/behaviour/path_fixture.h"

namespace zk::pathtest {
namespace {

int32_t SidesAtWar(int32_t a, int32_t b) { return a == b ? 1 : (a == 0 || b == 0) ? 0 : 2; }

class JobSearch : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    WorldQueryHooks.attitude = SidesAtWar;
    for (int c = 1; c <= 4; ++c) defhuman.classes[c].classType = static_cast<uint8_t>(c);
    JobChoice = TJobChoice{};
  }
  static pjednotka Crate(int x, int y) {
    TCreationBlock b;
    b.x = x;
    b.y = y;
    pjednotka k = NewUnitRecord(b, kKindCrate, -1);
    k->crateType = 1;
    k->placed = true;
    k->action = 0;
    HexAt(x, y).unit = k;
    return k;
  }
  static void SeeEverythingOf(int side) {
    ForEachMapHex([side](int x, int y) { HexAt(x, y).sightCount[side] = 256; });
  }
};

TEST_F(JobSearch, AnIdleSoldierWithNothingAroundFindsNoJob) {
  pjednotka p = Person(12, 10, 1);
  Order(p, '~', 0, 0);
  EXPECT_EQ(PrepareUnitSearch(p, 2000), -1);
  EXPECT_EQ(JobChoice.code, ' ');
}

TEST_F(JobSearch, ASoldierAmongItsOwnTakesOnlyASeenEnemyOrABuildingToRaise) {
  pjednotka soldier = Person(12, 12, 1);
  soldier->range = 3;
  for (int x = 14; x < 24; x += 2) Person(x, 14, 1)->lives = 300;  // wounded friends: no job of a soldier
  pjednotka enemy = Person(18, 12, 1, 2);
  Order(soldier, '~', 0, 0);
  EXPECT_EQ(PrepareUnitSearch(soldier, 2000), -1);  // the enemy is not seen
  enemy->seenBy[1] = 1;
  Order(soldier, '~', 0, 0);
  EXPECT_GE(PrepareUnitSearch(soldier, 2000), 0);
  EXPECT_EQ(JobChoice.code, 'A');
  EXPECT_EQ(JobChoice.target, enemy);
  enemy->seenBy[1] = 0;
  pjednotka site = PlaceNew(kKindBuilding, 12, 18, 1, 0);
  site->action = kActionUnderConstruction;
  site->building.border = new HexList{2, {{-1, 0}, {1, 0}}};
  Order(soldier, '~', 0, 0);
  JobChoice = TJobChoice{};
  EXPECT_GT(PrepareUnitSearch(soldier, 2000), 0);
  EXPECT_EQ(JobChoice.code, 'h');
  EXPECT_EQ(JobChoice.target, site);
}

TEST_F(JobSearch, AMechanicBesideADamagedVehicleTakesItForRepair) {
  pjednotka car = Vehicle(15, 15);
  car->lives = 300;
  pjednotka mechanic = Person(17, 15, 3);  // two cells from the centre: beside the body
  Order(mechanic, '~', 0, 0);
  EXPECT_EQ(PrepareUnitSearch(mechanic, 2000), 0);
  EXPECT_EQ(JobChoice.code, 'r');
  EXPECT_EQ(JobChoice.target, car);
  EXPECT_EQ(JobChoice.mark, 10);  // a vehicle with 250..499 lives
  EXPECT_EQ(JobDistance, 80);
}

TEST_F(JobSearch, AnEngineerWithTheAttackOnlyCodeIgnoresCratesAndRepairs) {
  SeeEverythingOf(1);
  pjednotka engineer = Person(12, 12, 2);
  engineer->range = 3;
  Crate(15, 12);
  pjednotka shed = PlaceNew(kKindBuilding, 12, 18, 1, 0);
  shed->lives = 400;
  Order(engineer, '^', 0, 0);
  EXPECT_EQ(PrepareUnitSearch(engineer, 2000), -1);
  Order(engineer, '~', 0, 0);
  EXPECT_GT(PrepareUnitSearch(engineer, 2000), 0);  // the crate
  pjednotka enemy = Person(20, 12, 1, 2);
  enemy->seenBy[1] = 1;
  Order(engineer, '^', 0, 0);
  EXPECT_GT(PrepareUnitSearch(engineer, 2000), 0);
  // A firing position three hexes from the enemy (priority 8 by distance, 8 / 5 + 5 at the edge of
  // the range), and no crate's neighbour.
  EXPECT_EQ(CellMark(TheSearchContext, 17, 12), 6);
  EXPECT_EQ(CellMark(TheSearchContext, 15, 11), kNoGoalMark);
}

TEST_F(JobSearch, TheNearestCrateIsChosen) {
  SeeEverythingOf(1);
  pjednotka engineer = Person(12, 12, 2);
  pjednotka farCrate = Crate(12, 19);
  pjednotka nearCrate = Crate(15, 12);
  Order(engineer, '~', 0, 0);
  InitPeopleSearch(TheSearchContext);
  EXPECT_EQ(MarkCrateJob(TheSearchContext, engineer, nullptr, 30, false, 0, 12, 12), nearCrate);
  EXPECT_EQ(CellMark(TheSearchContext, 14, 12), 30);
  EXPECT_EQ(CellMark(TheSearchContext, 12, 18), 30);
  const int32_t r = PrepareUnitSearch(engineer, 2000);
  ASSERT_GT(r, 0);
  const int d = (r & 15) - 1;
  EXPECT_LT(HexDistance(12 + HexDX[d], 12 + HexDY[d], 15, 12), 3);
  (void)farCrate;
}

TEST_F(JobSearch, AWoundedPersonShotByAnEnemyFlees) {
  pjednotka p = Person(15, 15, 2);
  p->lives = 400;
  pjednotka enemy = Person(10, 15, 1, 2);
  WorldQueryHooks.sideOption = [](int32_t side, int32_t option) { return side == 1 && option == 152; };
  WorldQueryHooks.localSide = [] { return 1; };
  p->hitBy = enemy->id;
  Order(p, '~', 0, 0);
  EXPECT_GT(PrepareUnitSearch(p, 2000), 0);
  EXPECT_EQ(JobChoice.code, '{');
  EXPECT_EQ(p->hitBy, -1);
  EXPECT_GT(TheSearchContext.goalX, 15);  // away from the enemy in the west
}

TEST_F(JobSearch, AnIdleArmedVehicleInRangeOfASeenEnemyAttacksFromWhereItStands) {
  pjednotka v = Vehicle(15, 15);
  v->range = 4;
  v->vehicle.weapon = 2;
  v->vehicle.turretKind = 3;
  pjednotka enemy = Person(18, 15, 1, 2);
  Order(v, '~', 0, 0);
  EXPECT_EQ(PrepareUnitSearch(v, 2000), -1);  // not seen
  enemy->seenBy[1] = 1;
  EXPECT_EQ(PrepareUnitSearch(v, 2000), 0);
  EXPECT_EQ(JobChoice.code, 'A');
  EXPECT_EQ(JobChoice.target, enemy);
  v->vehicle.weapon = 13;  // a crane does not fight
  Order(v, '~', 0, 0);
  JobChoice = TJobChoice{};
  EXPECT_EQ(PrepareUnitSearch(v, 2000), -1);
}

// A soldier amid more seen enemies than it marks the firing positions of marks those of the ones
// of the lowest target priority, the nearest first (the lowest identifier among equals): the goals
// and the job are those of a search that sees only them, and with no more enemies than that
// every one is marked, as without the limit.
TEST_F(JobSearch, ASoldierAmidACrowdMarksTheFiringPositionsOfTheBestEnemies) {
  pjednotka soldier = Person(15, 15, 1);
  soldier->range = 3;
  std::vector<pjednotka> enemies;
  for (int y = 9; y <= 21; y += 2)
    for (int x = 9; x <= 23; x += 3)
      if (x != 15 || y != 15) enemies.push_back(Person(x, y, 1, 2));
  ASSERT_GT(enemies.size(), static_cast<size_t>(kMarkedFiringTargets) + 10);
  const auto search = [&](int32_t limit) {
    MarkedFiringTargetsLimit = limit;
    Order(soldier, '~', 0, 0);
    JobChoice = TJobChoice{};
    const int32_t found = PrepareUnitSearch(soldier, 2000);
    MarkedFiringTargetsLimit = kMarkedFiringTargets;
    const SearchContext& c = TheSearchContext;
    return std::tuple{found, std::vector<uint8_t>(c.goalMarks, c.goalMarks + kSearchCells), JobChoice.code,
                      JobChoice.target, JobChoice.mark};
  };
  for (pjednotka e : enemies) e->seenBy[1] = 1;
  const auto everyOne = search(0), limited = search(kMarkedFiringTargets);
  EXPECT_NE(std::get<1>(everyOne), std::get<1>(limited));
  EXPECT_EQ(std::get<2>(limited), 'A');
  // The best by the plain rules, and a search that sees only them.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> ranked;
  for (pjednotka e : enemies) ranked.emplace_back(TargetPriority(soldier, e), HexDistanceBetweenUnits(soldier, e), e->id);
  std::sort(ranked.begin(), ranked.end());
  for (pjednotka e : enemies) e->seenBy[1] = 0;
  for (size_t i = 0; i < static_cast<size_t>(kMarkedFiringTargets); ++i) UnitTable[std::get<2>(ranked[i])]->seenBy[1] = 1;
  EXPECT_EQ(search(0), limited);
  EXPECT_EQ(search(kMarkedFiringTargets), limited);
}

TEST_F(JobSearch, JobPenaltiesByClassType) {
  EXPECT_EQ(JobPenalty(1, 'A'), 0);
  EXPECT_EQ(JobPenalty(1, 'h'), 30);
  EXPECT_EQ(JobPenalty(1, 'r'), -1);
  EXPECT_EQ(JobPenalty(2, 'C'), 30);
  EXPECT_EQ(JobPenalty(6, 'C'), 0);
  EXPECT_EQ(JobPenalty(4, 'A'), 30);
  EXPECT_EQ(JobPenalty(7, 'A'), -1);
}

}  // namespace
}  // namespace zk::pathtest
