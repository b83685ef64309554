// The ends of actions that change the world: a finished building, finished research, a hack.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/foundation/UGameState.h"
#include "tests/behaviour/path_fixture.h"

#include <vector>

namespace zk::pathtest {
namespace {

// Puts a unit into an action with SetUnitAction, ends it with FinishUnitAction and checks what the
// world looks like afterwards. Script events arrive through OrderHooks.raiseScriptEvent and are
// kept here as one vector each, the event number first and its arguments behind it, so a test
// compares a whole event at once. The hook is a lambda without captures and can reach only static
// objects, which is why the list stands outside the fixture.
std::vector<std::vector<int32_t>> ActionEvents;

class ActionEnd : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ActionEvents.clear();
    ResetUnitLoopHooks();
    OrderHooks.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t argc) {
      std::vector<int32_t> e{event};
      e.insert(e.end(), args, args + argc);
      ActionEvents.push_back(e);
    };
    // Row k + 1 describes kind k, so kind 4 sits in row 5. Building() adds the same 1 to btype,
    // and the two must stay in step.
    for (int k = 0; k <= 39; ++k) {
      tdefbuilding& row = defbuildings.buildings[k + 1];
      row.name = "B" + std::to_string(k);
      row.kind = k;
      row.nation = 1;
      row.humans = 5;
    }
    highestBuilding = 40;
    // The technology table is global: a technology one test finished would otherwise already be
    // known to the next.
    for (auto& t : TechStates)
      for (auto& s : t) s = TTechState{};
  }
  void TearDown() override {
    OrderHooks = TOrderHooks{};
    ResetUnitLoopHooks();
    PathWorld::TearDown();
  }
  static pjednotka Building(int kind, int x, int y, int side = 1) {
    pjednotka b = PlaceNew(kKindBuilding, x, y, side, 1);
    b->building.btype = static_cast<uint8_t>(kind + 1);
    return b;
  }
  static pjednotka Person(int cls, int x, int y, int side = 1) {
    pjednotka p = PlaceNew(kKindPerson, x, y, side, 1);
    p->person.class_ = static_cast<uint8_t>(cls);
    return p;
  }
};

TEST_F(ActionEnd, AFinishedBuildingTakesItsMasonInsideWhoLeavesAtOnce) {
  pjednotka b = Building(4, 10, 10);
  pjednotka mason = Person(2, 12, 10);
  b->building.mason = mason;
  SetUnitAction(b, 18, 50, 50);
  FinishUnitAction(b);
  EXPECT_EQ(b->action, 0);
  EXPECT_EQ(b->maxLives, 1000);
  EXPECT_EQ(b->building.mason, nullptr);
  ASSERT_EQ(b->building.insideCount, 1);
  EXPECT_EQ(b->building.inside[0], mason);
  // The mason is inside but already holds the order 'u' to leave, which runs later.
  ASSERT_NE(mason->tasks, nullptr);
  EXPECT_EQ(mason->tasks->code, 'u');
  EXPECT_EQ(ActionEvents, (std::vector<std::vector<int32_t>>{{8, b->id}}));
}

TEST_F(ActionEnd, ResearchOfAKnownTechnologyOnlyReturnsTheLaboratoryToIdle) {
  pjednotka first = Building(6, 6, 6), second = Building(6, 16, 16);
  for (pjednotka lab : {first, second}) {
    lab->building.research = 12;
    SetUnitAction(lab, 26, 100, 100);
  }
  FinishUnitAction(first);
  EXPECT_EQ(TechStates[12][1].researched, 1);
  EXPECT_EQ(ActionEvents, (std::vector<std::vector<int32_t>>{{10, 12, first->id}}));
  // The first laboratory made technology 12 known to side 1, so this end raises no second event.
  FinishUnitAction(second);
  EXPECT_EQ(second->action, 0);
  EXPECT_EQ(ActionEvents.size(), 1u);
}

TEST_F(ActionEnd, AHackedVehicleChangesSideAndTakesTheNextIdentifier) {
  for (bool fullTable : {false, true}) {
    pjednotka hacker = Person(4, 10, 10, 1);
    pjednotka v = PlaceNew(kKindVehicle, 11, 10, 2, 1);
    PlaceUnitFootprint(v, false);
    hacker->dir = 1;  // facing the vehicle on its east
    v->vehicle.control = 3;
    const int32_t oldId = v->id;
    // With the table at its limit no new identifier can be given out, and the vehicle keeps its
    // own.
    if (fullTable) UnitCount = kMaxUnits;
    hacker->actionTarget = v;
    hacker->noStop = 1000;  // the effort is reached at once
    SetUnitAction(hacker, 44, 10, 10);
    AppendTask(v, 0)->code = 'M';
    FinishUnitAction(hacker);
    EXPECT_EQ(v->side, 1);
    EXPECT_EQ(v->tasks, nullptr);
    if (fullTable) {
      EXPECT_EQ(v->id, oldId);
      EXPECT_EQ(UnitCount, kMaxUnits);
    } else {
      EXPECT_EQ(v->id, oldId + 1);
      EXPECT_EQ(UnitTable[oldId], nullptr);
      EXPECT_EQ(UnitTable[v->id], v);
    }
    ASSERT_FALSE(ActionEvents.empty());
    // The arguments are the new identifier, the old one, the former side 2 and the hacker. With a
    // full table the first two are equal.
    EXPECT_EQ(ActionEvents.back(), (std::vector<int32_t>{13, v->id, oldId, 2, hacker->id}));
    ActionEvents.clear();
    // The framework adds one SetUp before the loop and one TearDown after it, so this order keeps
    // the calls paired.
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace zk::pathtest
