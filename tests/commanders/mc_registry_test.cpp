// The registry commander and the utilities it weighs enemies with: refreshes and their events,
// countdowns, options, strength, balances, areas and unit arrays with their saved form.
#include "engine/commanders/UMcRegistry.h"
#include "engine/commanders/UMcUtils.h"
#include "engine/foundation/SaveStream.h"
#include "engine/world/UCombatValues.h"
#include "tests/commanders/commander_fixture.h"

namespace zk::mctest {
namespace {

// Drives the registry commander on a small test world and pins down how it notices enemies, keeps
// them for a while and reports them. The helpers here turn numbers into the option lists the
// commander takes, and the fixture makes a registry for side 1 and enemies of side 2. Some tests
// step the commanders through RunMcs, where a counter decides when the list is rebuilt, while
// others call McRegistryRefresh directly and bypass that counter. The last two tests create no
// registry and check strength, balances, areas, unit arrays and saved lists by themselves.
TMcArg Opt(int32_t option, TMcArg value) { return TMcArg::List({TMcArg::Int(option), std::move(value)}); }
TMcArg Ints(std::vector<int32_t> values) {
  std::vector<TMcArg> items;
  for (int32_t v : values) items.push_back(TMcArg::Int(v));
  return TMcArg::List(std::move(items));
}

class McRegistry : public CommanderWorld {
 protected:
  void SetUp() override {
    CommanderWorld::SetUp();
    SideAttitudes[1][2] = 2;  // side 1 regards side 2 as its enemy
    ArmSoldiers();
  }
  // AllocMcSlot returns an identifier whose remainder by 256 is the index into McTable.slots. The
  // slot gets its kind before CreateMcRegistry fills in the data for side 1.
  static int NewRegistry(const std::vector<TMcArg>& options) {
    const int slot = AllocMcSlot() % 256;
    StartMcSlot(slot, kMcRegistry, kMcRegistryPriority);
    CreateMcRegistry(slot, 1, options);
    return slot;
  }
  // An armed enemy of side 2 that side 1 sees.
  static pjednotka Enemy(int x, int y) {
    pjednotka p = Walker(x, y, 1, 2);
    p->seenBy[1] = 1;
    p->armour = 20;
    p->speed = 20;
    p->sight = 10;
    p->range = 10;
    // Together with the values above, damage other than 0 gives a strength above 0, which the
    // first test expects as the third argument of event 32.
    p->damageVs[1] = p->damageVs[2] = p->damageVs[3] = 1;
    return p;
  }
  // The tests do not empty the log between steps, so an unchanged count after a further refresh
  // shows that no new event was sent.
  static int EventCount(int32_t event) {
    int n = 0;
    for (const auto& e : McEventLog()) n += e.event == event;
    return n;
  }
};

TEST_F(McRegistry, ItRefreshesOnItsFirstStepAndThenEveryRefreshTime) {
  Enemy(10, 10);
  const int slot = NewRegistry({Opt(kMcRegAreaToGuard, Ints({10, 10, 3}))});
  const TMcRegistryData& r = *McTable.slots[slot].registry;
  RunMcs();
  ASSERT_EQ(EventCount(32), 1);
  EXPECT_EQ(McEventLog()[0].args[0], McId(slot));
  EXPECT_EQ(McEventLog()[0].args[1], 1);
  EXPECT_GT(McEventLog()[0].args[2], 0);
  EXPECT_EQ(r.result, (std::vector<int32_t>{1}));
  EXPECT_EQ(r.countdowns[1], 70);
  // The refresh left the counter at 1, so 34 more steps bring it to 35, the default refresh time,
  // without another refresh.
  for (int i = 0; i < 34; ++i) RunMcs();
  EXPECT_EQ(r.refreshCount, 35);
  EXPECT_EQ(EventCount(32), 1);
  RunMcs();  // the 36th step refreshes; nothing changed, so no event
  EXPECT_EQ(r.refreshCount, 1);
  EXPECT_EQ(EventCount(32), 1);
}

TEST_F(McRegistry, AnEnemyThatLeavesTheGuardedAreaStaysRegisteredForItsCountdown) {
  pjednotka e = Enemy(10, 10);
  const int slot = NewRegistry({Opt(kMcRegAreaToGuard, Ints({10, 10, 3})), Opt(kMcRegRefreshTime, TMcArg::Int(10))});
  TMcRegistryData& r = *McTable.slots[slot].registry;
  McRegistryRefresh(r);
  // At x = 25 the enemy is far outside radius 3, so from here on its countdown alone keeps it
  // listed: 60, 50, 40, 30, 20, 10, then 0.
  e->x = 25;
  std::vector<size_t> counts;
  for (int i = 0; i < 8; ++i) {
    McRegistryRefresh(r);
    counts.push_back(r.result.size());
  }
  // 70 ticks in steps of 10: six more refreshes keep it, the seventh drops it.
  EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 1, 1, 1, 0, 0}));
}

TEST_F(McRegistry, OnlyImportantReportsOnlyTheStepsBetweenNoneAndSome) {
  const int slot = NewRegistry({TMcArg::Int(kMcRegOnlyImportant), TMcArg::Int(kMcRegIgnoreFog)});
  TMcRegistryData& r = *McTable.slots[slot].registry;
  r.unitsToGuard.count = 0;
  std::vector<pjednotka> enemies;
  // The enemies' own ids go into the guard list, so with none guarded the refresh has nothing to
  // find an enemy near.
  auto guard = [&](int n) {
    IntArrayClear(r.unitsToGuard);
    for (int i = 0; i < n; ++i) IntArrayAdd(r.unitsToGuard, enemies[static_cast<size_t>(i)]->id);
  };
  for (int i = 0; i < 5; ++i) enemies.push_back(Enemy(3 + 2 * i, 20));
  struct TStep {
    int guarded;
    bool changed;
  };
  // Going from none to 3 is a change; growing to 5 or shrinking to 1 is not. The drop to none
  // after the loop is a change again.
  const TStep steps[] = {{3, true}, {5, false}, {5, false}, {1, false}};
  for (const TStep& s : steps) {
    guard(s.guarded);
    // Countdowns of units no longer guarded are run down at once.
    for (int32_t& c : r.countdowns) c = 0;
    EXPECT_EQ(McRegistryRefresh(r), s.changed) << s.guarded;
  }
  guard(0);
  for (int32_t& c : r.countdowns) c = 0;
  EXPECT_TRUE(McRegistryRefresh(r));
}

TEST_F(McRegistry, OptionsAndTheirChangesFollowTheirListForms) {
  // An option can come with a value, alone in a list (which leaves its unit list empty), or as a
  // bare number that switches a flag on and whose negative switches it off. They apply in order,
  // so buildings ends up off.
  const int slot = NewRegistry({Opt(kMcRegUnitsToProtect, Ints({12, 15})), TMcArg::List({TMcArg::Int(kMcRegUnitsToGuard)}),
                                TMcArg::Int(kMcRegBuildings), TMcArg::Int(-kMcRegBuildings), TMcArg::Int(kMcRegIgnoreFog),
                                Opt(kMcRegAreaToProtect, TMcArg::Int(4)), Opt(kMcRegExpireLeavesArea, TMcArg::Int(9))});
  const TMcRegistryData& r = *McTable.slots[slot].registry;
  EXPECT_EQ(r.unitsToProtect.count, 2);
  EXPECT_TRUE(IntArrayContains(r.unitsToProtect, 15));
  EXPECT_EQ(r.unitsToGuard.count, 0);
  EXPECT_FALSE(r.buildings);
  EXPECT_TRUE(r.ignoreFog);
  EXPECT_EQ(r.areaToProtect, (TMcArea{1, 4, 0, 0, 0}));
  EXPECT_EQ(r.expireLeavesArea, 9);
  // The counter starts at the refresh time instead of 0, which makes the first step refresh at
  // once.
  EXPECT_EQ(r.refreshCount, 35);
  EXPECT_TRUE(McRegistryChangeOptions(McId(slot), {TMcArg::Int(-kMcRegIgnoreFog)}));
  EXPECT_FALSE(r.ignoreFog);
  const int other = NewMc(kMcCustom, 0);
  // A commander of another kind is refused, and so is an identifier that belongs to no commander;
  // neither call may touch the registry's flag.
  EXPECT_FALSE(McRegistryChangeOptions(McId(other), {TMcArg::Int(kMcRegIgnoreFog)}));
  EXPECT_FALSE(McRegistryChangeOptions(12345, {TMcArg::Int(kMcRegIgnoreFog)}));
  EXPECT_FALSE(r.ignoreFog);
}

TEST_F(McRegistry, ALoweredRefreshTimeStillRefreshes) {
  const int slot = NewRegistry({});
  TMcRegistryData& r = *McTable.slots[slot].registry;
  // The first step sets the counter to 1 and twenty more bring it to 21, already past the new time
  // of 10. A check for equality would miss it, so the step has to accept any higher count.
  for (int i = 0; i < 21; ++i) RunMcs();
  EXPECT_EQ(r.refreshCount, 21);
  McRegistryChangeOptions(McId(slot), {Opt(kMcRegRefreshTime, TMcArg::Int(10))});
  RunMcs();
  EXPECT_EQ(r.refreshCount, 1);
}

TEST_F(McRegistry, StrengthGrowsWithLivesAboveTheLineAndBalancesCompareByWeights) {
  pjednotka u = Walker(5, 5);
  u->armour = 10;
  u->speed = 20;
  u->sight = 10;
  u->range = 10;
  u->person.skill[1] = 10;
  const TCombatValues c = GetUnitCombatValues(u);
  ASSERT_GT(c.eff[0], 0);
  // s = 10 x sqrt(1 x 1 x 1) = 10; with 1000 lives k = 820 x 10 / 820 = 10.
  struct TCase {
    int32_t lives;
    int32_t k;
  };
  // k is a whole number, so at 251 lives the unit adds as little as at 250.
  for (const TCase t : {TCase{1000, 10}, TCase{500, 3}, TCase{251, 0}, TCase{250, 0}}) {
    u->lives = t.lives;
    const TStrengthTriple st = UnitStrength(u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(st.vs[i], t.k * c.eff[i]) << t.lives;
  }
  u->lives = 1000;
  u->speed = 1;  // below 5 counts as 5: s = 10 x sqrt(0.25) = 5
  EXPECT_EQ(UnitStrength(u).vs[0], 5 * c.eff[0]);
  TStrengthBalance a, b, empty;
  AddStrengthToBalance(a, 1, TStrengthTriple{{6, 0, 0}});
  AddStrengthToBalance(b, 1, TStrengthTriple{{3, 0, 0}});
  EXPECT_EQ(a.rowSums[0], 6);
  EXPECT_EQ(a.total, 6);
  EXPECT_DOUBLE_EQ(CompareBalances(a, b), 2.0);
  // An empty balance must not lead to a division by zero: two empty ones count as equal, and an
  // empty second one gives the fixed 99999.
  EXPECT_DOUBLE_EQ(CompareBalances(empty, empty), 1.0);
  EXPECT_DOUBLE_EQ(CompareBalances(empty, a), 0.0);
  EXPECT_DOUBLE_EQ(CompareBalances(a, empty), 99999.0);
  EXPECT_DOUBLE_EQ(McBalanceWeights.w2[0], 1.0);
}

TEST_F(McRegistry, AreasArraysAndTheSavedListForm) {
  EXPECT_EQ(ParseAreaParameter(Ints({10, 12})).form, 0);
  EXPECT_EQ(ParseAreaParameter(Ints({10, 12, 2})), (TMcArea{2, 0, 10, 12, 2}));
  pjednotka u = Walker(12, 12);
  // The unit stands 2 fields from the centre, so the edge of the circle still belongs to it.
  EXPECT_TRUE(UnitInMcArea(u, TMcArea{2, 0, 10, 12, 2}));
  EXPECT_FALSE(UnitInMcArea(u, TMcArea{2, 0, 10, 12, 1}));
  EXPECT_FALSE(UnitInMcArea(u, TMcArea{1, 3, 0, 0, 0}));  // no such map area
  TUnitIdArray a;
  // Additions to a full array are dropped, so the count stops at the capacity.
  for (int i = 1; i <= kUnitIdArrayCapacity + 5; ++i) IntArrayAdd(a, i);
  EXPECT_EQ(a.count, kUnitIdArrayCapacity);
  // An id that is already present succeeds even in a full array, while a new one finds no room.
  EXPECT_TRUE(IntArrayAddUnique(a, 7));
  EXPECT_FALSE(IntArrayAddUnique(a, 999));
  EXPECT_FALSE(IntArrayContains(a, 999));
  EXPECT_TRUE(IntArrayRemove(a, 1));
  // Indices start at 1. Removing the first entry moves the rest down, and index 0 is refused.
  EXPECT_EQ(a.ids[1], 2);
  EXPECT_FALSE(IntArrayDeleteAt(a, 0));
  // Three values stay on the count's line; 25 break after the count and before the 20th.
  for (const auto& [n, expected] : std::vector<std::pair<int, std::string>>{
           {3, "3 1 2 3\r\n"},
           {25, "25\r\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\r\n20 21 22 23 24 25\r\n"}}) {
    std::vector<int32_t> values;
    for (int i = 1; i <= n; ++i) values.push_back(i);
    SetSaveBinaryMode(false);
    SaveStreamCreateInMemory();
    SaveIntList(values);
    SaveStreamClose();
    const std::vector<uint8_t> bytes = SaveStreamBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  }
}

}  // namespace
}  // namespace zk::mctest
