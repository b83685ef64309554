/*
 * Checks how researched technologies pick a value from an upgrade row and set a side's unit
 * limits, and how special hexes are looked up. The fixture tests script the world through Tables()
 * or hook lambdas and then query it; flags set by one step stay set for the next, so the order of
 * the steps matters. The last test drops the hooks and puts the queries to the game-state tables
 * instead.
 */
#include "engine/behaviour/UUpgrades.h"
#include "engine/foundation/UGameState.h"
#include "tests/behaviour/world_fixture.h"

#include <vector>

namespace zk {
namespace {

using testworld::Tables;

class Upgrades : public testworld::WorldTest {};

TEST_F(Upgrades, LevelsFollowTheHighestTechnology) {
  // As the rule loader leaves "LEVEL 0 100", "LEVEL 1 80", "LEVEL 3 50", "TECH 10 11 12".
  tdefupgrade& row = defupgrades[7];
  row.levels[0] = 100;
  row.levels[1] = row.levels[2] = 80;
  row.levels[3] = 50;
  row.tech[1] = 10;
  row.tech[2] = 11;
  row.tech[3] = 12;
  EXPECT_EQ(GetTechUpgradedValue(7, 2), 100);
  Tables().tech[2][11] = true;
  EXPECT_EQ(GetTechUpgradedValue(7, 2), 80) << "LEVEL 1 also set level 2";
  Tables().tech[2][12] = true;
  EXPECT_EQ(GetTechUpgradedValue(7, 2), 50);
  Tables().tech[3][12] = true;
  EXPECT_EQ(GetTechUpgradedValue(7, 3), 50) << "level 3 without levels 1 and 2";
  // Side 0 holds technology 12 as well and still gets the level 0 value, as do sides 9 and -1.
  // Rows 0 and 51 give 0 instead.
  Tables().tech[0][12] = true;
  EXPECT_EQ(GetTechUpgradedValue(7, 0), 100);
  EXPECT_EQ(GetTechUpgradedValue(7, 9), 100);
  EXPECT_EQ(GetTechUpgradedValue(7, -1), 100);
  EXPECT_EQ(GetTechUpgradedValue(0, 2), 0);
  EXPECT_EQ(GetTechUpgradedValue(51, 2), 0);
}

TEST_F(Upgrades, SideUnitLimits) {
  EXPECT_EQ(GetSideUnitLimit(1, 3), 6);
  EXPECT_EQ(GetSideUnitLimit(1, 2), 6);
  EXPECT_EQ(GetSideUnitLimit(1, 1), 100);
  Tables().tech[1][59] = true;
  EXPECT_EQ(GetSideUnitLimit(1, 3), -15);
  Tables().tech[1][61] = true;
  EXPECT_EQ(GetSideUnitLimit(1, 2), 12);

  // Single player: no limits.
  Tables().counters[1][3] = 500;
  EXPECT_TRUE(IsUnderSideUnitLimit(1, 3));
  EXPECT_EQ(GetSideSpecialSoldierLimit(1), 100);
  Tables().multiplayer = true;
  EXPECT_TRUE(IsUnderSideUnitLimit(1, 3)) << "a campaign mission has no limits";
  Tables().nonCampaign = true;
  Tables().counters[1][3] = 14;
  EXPECT_TRUE(IsUnderSideUnitLimit(1, 3));
  Tables().counters[1][3] = 15;
  EXPECT_FALSE(IsUnderSideUnitLimit(1, 3)) << "compared with the absolute value";
  // Kind 2 is counted in column 4, kind 3 in column 3. Twelve units against a limit of 12 already
  // fail: the count must stay below the limit.
  Tables().counters[1][4] = 12;
  EXPECT_FALSE(IsUnderSideUnitLimit(1, 2));
  EXPECT_TRUE(IsUnderSideUnitLimit(1, 1));

  EXPECT_EQ(GetSideSpecialSoldierLimit(1), 2);
  Tables().tech[1][52] = true;
  EXPECT_EQ(GetSideSpecialSoldierLimit(1), 4);
  Tables().tech[1][53] = true;
  EXPECT_EQ(GetSideSpecialSoldierLimit(1), -5);
  Tables().counters[1][5] = 4;
  EXPECT_TRUE(IsUnderSpecialSoldierLimit(1));
  Tables().counters[1][5] = 5;
  EXPECT_FALSE(IsUnderSpecialSoldierLimit(1));
}

// The hook lambdas capture nothing, so they reach the list through this static. It outlives a
// test, which is why the test clears it at both ends.
std::vector<TSpecialHexView>& Entries() {
  static std::vector<TSpecialHexView> entries;
  return entries;
}

TEST_F(Upgrades, SpecialHexLookup) {
  Entries().clear();
  WorldQueryHooks.specialHexCount = [] { return static_cast<int32_t>(Entries().size()); };
  WorldQueryHooks.specialHexAt = [](int32_t i, TSpecialHexView& e) {
    e = Entries()[static_cast<size_t>(i)];
    return true;
  };
  WorldQueryHooks.sightGroup = [](int32_t side) { return side == 4 ? 3 : side; };
  TSpecialHexView oil;
  oil.x = 5;
  oil.y = 6;
  oil.state = 1;
  oil.known[3] = 1;
  TSpecialHexView sib = oil;
  sib.state = 2;
  Entries() = {oil, sib};
  // Side -1 skips the visibility check: the entry is known to group 3 only, yet its state is
  // returned.
  EXPECT_EQ(GetMineStateAt(5, 6, -1), 1) << "the first entry on the hex decides";
  EXPECT_EQ(GetMineStateAt(5, 6, 2), -1) << "unknown to side 2";
  EXPECT_EQ(GetMineStateAt(5, 6, 4), 1) << "side 4 sees through sight group 3";
  EXPECT_EQ(GetMineStateAt(5, 7, -1), -1);
  Entries() = {sib};
  EXPECT_TRUE(IsMineState2At(5, 6, 4));
  EXPECT_FALSE(IsMineState2At(5, 6, 1));
  Entries().clear();
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(WorldQueries, WithoutHooksTheGameStateAnswers) {
  ResetWorldQueryHooks();
  ResetSideRelations();
  ResetSideFlagTables();
  EXPECT_EQ(SideAttitude(2, 2), 1);
  EXPECT_EQ(SideAttitude(2, 3), 2);
  EXPECT_EQ(SideAttitude(0, 3), 0);
  EXPECT_EQ(SideAttitude(12, 3), 0) << "a side outside 0..8 counts as side 0";
  // Indexed by technology first and side second, the reverse of Tables().tech.
  TechStates[59][4].researched = 1;
  EXPECT_EQ(GetSideUnitLimit(4, 3), -15);
  EXPECT_FALSE(SideResearched(4, 73));
  // Takes technology 59 away again, so the limit falls back to 6 and no research leaks into later
  // tests.
  ResetSideFlagTables();
  EXPECT_EQ(GetSideUnitLimit(4, 3), 6);
}

}  // namespace
}  // namespace zk
