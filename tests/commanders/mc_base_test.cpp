// The base commander: what it builds first, how many units help and repair, the research of a
// missing prerequisite, when it ends, and rule rows that name each other in a ring.
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/commanders/UMcBase.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "tests/commanders/commander_fixture.h"

namespace zk::mctest {
namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

class McBase : public CommanderWorld {
 protected:
  static int NewBase(const std::vector<pjednotka>& units, const std::vector<std::vector<int32_t>>& build,
                     const std::vector<int32_t>& techs = {}, int8_t cont = 0) {
    std::vector<int32_t> ids;
    for (pjednotka u : units) ids.push_back(u->id);
    const int slot = NewMc(kMcBase, 2, ids);
    SetMcBaseBuildList(slot, build);
    SetMcBaseTechList(slot, techs);
    SetMcOptions(slot, {{kMcBaseCont, cont}});
    return slot;
  }
  // The unit leaves the table as a dead unit does.
  static void KillUnitForTest(pjednotka u) {
    RemoveUnitFootprint(u, false);
    UnitTable[u->id] = nullptr;
    FreeUnitRecord(u);
  }
  static std::vector<pjednotka> Crowd(int n, int cls, int x0, int y) {
    std::vector<pjednotka> out;
    for (int i = 0; i < n; ++i) out.push_back(Walker(x0 + i, y, cls));
    return out;
  }
};

TEST_F(McBase, ADepotOnAnEmptySiteIsBuiltBeforeAnythingElse) {
  pjednotka e = Walker(5, 5, 2);
  McTestTick() = 17;
  const int slot = NewBase({e}, {{0, 10, 10, -1}, {5, 14, 10, 1}, {6, 18, 10}});
  RunMcs();
  ASSERT_EQ(McTable.slots[slot].baseTasks.size(), 1u);
  ExecuteQueuedCommands();
  // The order reached the engineer's queue: the depot's type, its hex and the tick's direction.
  ASSERT_NE(e->tasks, nullptr);
  EXPECT_EQ(e->tasks->code, 'B');
  EXPECT_EQ(e->tasks->x, 10);
  EXPECT_EQ(e->tasks->y, 10);
  EXPECT_EQ(e->tasks->param1, TypeOfKind(0));
  EXPECT_EQ(e->tasks->param2, 17 % 6);
  // Once the depot stands the rest of the list is taken up.
  McTable.slots[slot].baseTasks.clear();
  PlacedBuilding(0, 10, 10);
  ClearTaskQueue(e);
  RunMcs();
  EXPECT_EQ(McTable.slots[slot].baseTasks.size(), 2u);
  EXPECT_EQ(OrdersOf(TakeOrders(), 'B'), (Pairs{{e->id, 0}}));
}

TEST_F(McBase, ThroughTheUnitLoopItsEngineerPutsUpTheDepotAndEveryoneHelps) {
  defbuildings.buildings[TypeOfKind(0)].cans = 0;
  const std::vector<pjednotka> workers = {Walker(8, 10, 2), Walker(8, 14, 1)};
  const int slot = NewBase(workers, {{0, 12, 10, 0}});
  pjednotka depot = nullptr;
  for (int ticks = 0; ticks < 2000 && !depot; ++ticks) {
    Tick();
    if (IsBuildingUnit(HexAt(12, 10).unit)) depot = HexAt(12, 10).unit;
  }
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(BuildingKindOf(depot), 0);
  for (int i = 0; i < 50; ++i) Tick();
  EXPECT_EQ(depot->action, kActionUnderConstruction);
  for (pjednotka w : workers) {
    ASSERT_NE(w->tasks, nullptr);
    EXPECT_EQ(w->tasks->code, 'h');
    EXPECT_EQ(w->tasks->target, depot);
  }
  // The build order to the engineer and the help order to the soldier, each once.
  EXPECT_EQ(McOrdersSent(), 2);
  // Finished: the task is dropped, and on the next step, with nothing left, the commander ends.
  depot->action = 0;
  depot->lives = kLivesFull;
  Tick();
  EXPECT_TRUE(IsMcAlive(McId(slot)));
  Tick();
  EXPECT_TRUE(SawEvent(24, {McId(slot), kMcDoneNormal}));
}

TEST_F(McBase, ASiteUnderConstructionGetsEightHelpersAndADamagedBuildingTwoRepairers) {
  struct TCase {
    bool underConstruction;
    int32_t lives;
    size_t helpers;
  };
  for (const TCase c : {TCase{true, 400, 8}, TCase{false, 600, 2}}) {
    ClearMcTable();
    ResetWorldModel();
    BuildFlatMap(30, 30);
    pjednotka b = PlacedBuilding(5, 10, 10);
    b->lives = c.lives;
    if (c.underConstruction) b->action = kActionUnderConstruction;
    std::vector<pjednotka> units = Crowd(3, 2, 3, 20);  // engineers
    for (pjednotka s : Crowd(7, 1, 3, 22)) units.push_back(s);  // soldiers help, never repair
    NewBase(units, {{5, 10, 10}});
    RunMcs();
    const Pairs orders = OrdersOf(TakeOrders(), 'r');
    ASSERT_EQ(orders.size(), c.helpers) << c.underConstruction;
    for (size_t i = 0; i < orders.size(); ++i) {
      EXPECT_EQ(orders[i].first, units[i]->id);
      EXPECT_EQ(orders[i].second, b->id);
    }
  }
}

TEST_F(McBase, ResearchStartsWithAMissingPrerequisiteInAnIdleLaboratory) {
  deftech[5].requiresTech[1] = 3;
  deftech[5].lab = 9;
  deftech[3].lab = 9;
  pjednotka lab = PlacedBuilding(6, 14, 10);
  const std::vector<pjednotka> scientists = Crowd(4, 4, 3, 20);
  const int slot = NewBase(scientists, {{6, 14, 10}}, {5});
  RunMcs();
  EXPECT_EQ(OrdersOf(TakeOrders(), 'i'), (Pairs{{lab->id, 3}}));
  ASSERT_EQ(McTable.slots[slot].baseTasks.size(), 1u);
  EXPECT_EQ(McTable.slots[slot].baseTasks[0].kindOrLab, lab->id);
  // The laboratory is assigned: three scientists are sent in.
  RunMcs();
  EXPECT_EQ(OrdersOf(TakeOrders(), kOrderEnterBuilding),
            (Pairs{{scientists[0]->id, lab->id}, {scientists[1]->id, lab->id}, {scientists[2]->id, lab->id}}));
  // Researched: the task is done, and the rebuilt list asks for the technology itself.
  TechStates[3][1].researched = 1;
  RunMcs();
  EXPECT_TRUE(McTable.slots[slot].baseTasks.empty());
  lab->tasks = nullptr;
  RunMcs();
  EXPECT_EQ(OrdersOf(TakeOrders(), 'i'), (Pairs{{lab->id, 5}}));
}

TEST_F(McBase, ThroughTheUnitLoopTheLaboratoryResearchesWithTheScientistsItSentIn) {
  deftech[3].lab = 9;
  deftech[3].time = 100;  // the two scientists at work do not finish it in the ticks below
  pjednotka lab = PlacedBuilding(6, 14, 10);
  lab->building.entrance = NewHexList(1);
  lab->building.entrance->pairs = {{0, 1}};
  const std::vector<pjednotka> scientists = Crowd(2, 4, 10, 16);
  const int slot = NewBase(scientists, {{6, 14, 10}}, {3});
  for (int i = 0; i < 600; ++i) Tick();
  EXPECT_EQ(lab->action, 26);
  EXPECT_EQ(lab->building.research, 3);
  EXPECT_EQ(lab->building.insideCount, 2);
  for (pjednotka s : scientists) EXPECT_EQ(s->person.container, lab);
  // The research order and one entry order for each scientist: a scientist at work inside keeps
  // its place instead of being sent in again.
  EXPECT_EQ(McOrdersSent(), 3);
  EXPECT_TRUE(IsMcAlive(McId(slot)));
  // Researched: the list is done and the commander ends.
  TechStates[3][1].researched = 1;
  Tick();
  Tick();
  EXPECT_TRUE(SawEvent(24, {McId(slot), kMcDoneNormal}));
}

TEST_F(McBase, ItEndsWhenNothingIsLeftUnlessToldToContinueAndWhenItHasNoUnits) {
  pjednotka e = Walker(5, 5, 2);
  PlacedBuilding(5, 10, 10);
  const int done = NewBase({e}, {{5, 10, 10}});
  const int32_t doneId = McId(done);
  RunMcs();
  EXPECT_TRUE(SawEvent(24, {doneId, kMcDoneNormal}));
  const int staying = NewBase({e}, {{5, 10, 10}}, {}, 1);
  RunMcs();
  EXPECT_TRUE(IsMcAlive(McId(staying)));
  // Its only unit taken by a stronger commander: remembered, so it waits for it.
  const int strong = NewMc(kMcCustom, 9, {e->id});
  RunMcs();
  EXPECT_TRUE(IsMcAlive(McId(staying)));
  McTable.slots[staying].remember.clear();
  RunMcs();
  EXPECT_TRUE(SawEvent(24, {McId(staying), kMcDoneNoPeople}));
  EXPECT_TRUE(IsMcAlive(McId(strong)));
}

TEST_F(McBase, AFallenOrCapturedFirstUnitNeitherStopsTheBaseNorTakesOrders) {
  pjednotka gone = Walker(5, 5, 2), captured = Walker(6, 5, 2), e = Walker(7, 5, 2);
  NewBase({gone, captured, e}, {{0, 10, 10, 0}});
  // The capture clears the unit's commander; the number stays in the list.
  captured->mcId = 0;
  captured->side = 2;
  const int16_t goneId = gone->id;
  KillUnitForTest(gone);
  RunMcs();
  EXPECT_EQ(OrdersOf(TakeOrders(), 'B'), (Pairs{{e->id, 0}})) << goneId;
}

TEST_F(McBase, RuleRowsThatNameEachOtherInARingDoNotHoldTheStepUp) {
  defbuildings.buildings[TypeOfKind(3)].upgradedFrom = 4;
  defbuildings.buildings[TypeOfKind(4)].upgradedFrom = 3;
  deftech[5].requiresTech[1] = 6;
  deftech[6].requiresTech[1] = 5;
  deftech[5].lab = deftech[6].lab = 9;
  pjednotka e = Walker(5, 5, 2);
  PlacedBuilding(6, 14, 10);
  NewBase({e, Walker(6, 5, 4)}, {{3, 10, 10}, {6, 14, 10}}, {5});
  RunMcs();
  const std::vector<TCommandRecord> orders = TakeOrders();
  EXPECT_EQ(OrdersOf(orders, 'B').size(), 1u);
  EXPECT_EQ(OrdersOf(orders, 'i').size(), 1u);
}

}  // namespace
}  // namespace zk::mctest
