// The command-icon states: a pending order leaves only Stop and FortStop, an enemy alone offers the
// attack priorities, each kind of unit acts through its menu and rules, and research buttons hide,
// finish or wait for their prerequisites.
#include <gtest/gtest.h>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/gameui/UCommandIcons.h"
#include "engine/gameui/UGameInputJoins.h"
#include "engine/gameui/UGamePanelJoins.h"
#include "engine/script/SScriptInterface.h"
#include "engine/world/UDamage.h"
#include "engine/world/UHints.h"
#include "engine/world/USight.h"
#include "engine/world/UWorldHooks.h"
#include "engine/gameui/UPlacement.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/RuleTables.h"
#include "tests/gameui/commanding_fixture.h"

namespace zk {
namespace {

class CommandIconTest : public testcommand::CommandTest {
 protected:
  void TearDown() override {
    CommandIconHooks = {};
    for (int32_t t = 1; t <= TechCount; ++t) TechStates[t][1] = TTechState{};
    for (int32_t k = 0; k <= 40; ++k) SideAvailability[k][1] = 0;
    CommandTest::TearDown();
  }
  static std::vector<int32_t> Offered() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < kCommandButtonCount; ++i)
      if (IconStates()[i].state != kIconHidden) out.push_back(i);
    return out;
  }
};

TEST_F(CommandIconTest, PendingOrderOffersOnlyStopAndFortStop) {
  SelectLeaderFirst({Soldier()});
  ASSERT_NE(Selection().leader, nullptr);
  GameMouse().mode = kMousePending;
  UpdateCommandIconStates();
  EXPECT_EQ(Offered(), (std::vector<int32_t>{3, 4}));
  GameMouse().mode = kMouseNormal;
  UpdateCommandIconStates();
  EXPECT_GT(Offered().size(), 2u);
  EXPECT_EQ(IconStates()[3].state, kIconAvailable);
}

TEST_F(CommandIconTest, EachUnitKindActsThroughItsMenu) {
  struct Case {
    const char* what;
    pjednotka leader;
    int32_t menu;
    pjednotka acting;
  };
  pjednotka soldier = Soldier(5, 5), engineer = Person(1, 2, 6, 6), vehicle = Vehicle(1, 3, 2, 7, 7);
  pjednotka workshop = Building(1, 2, 20, 20), mechanic = Person(1, 3, 21, 21);
  PutInside(mechanic, workshop);
  // An extension at its factory acts through the factory.
  pjednotka factory = Building(1, 3, 30, 20), extension = Building(1, 16, 33, 20);
  extension->building.linkedExtensions[0] = factory;
  factory->building.linkedExtensions[0] = extension;
  for (const Case& c : {Case{"soldier", soldier, 2, soldier}, Case{"engineer", engineer, 7, engineer},
                        Case{"vehicle", vehicle, 9, vehicle}, Case{"workshop", workshop, 14, workshop},
                        Case{"mechanic inside", mechanic, 14, workshop}, Case{"extension", extension, 15, factory}}) {
    DeselectAllUnits();
    SelectLeaderFirst({c.leader});
    UpdateCommandIconStates();
    EXPECT_EQ(CommandIconResult().menu, c.menu) << c.what;
    EXPECT_EQ(CommandIconResult().acting, c.acting) << c.what;
    EXPECT_EQ(IconStates()[46].state, c.leader == mechanic ? kIconAvailable : kIconHidden) << c.what;
  }
  // The factory's buttons, while it is usable: not while it is being built; an extension without
  // a factory acts for itself.
  EXPECT_NE(IconStates()[47].state, kIconHidden) << "ConstructVehicle";
  factory->action = 18;
  UpdateCommandIconStates();
  EXPECT_EQ(CommandIconResult().acting, factory);
  EXPECT_EQ(IconStates()[47].state, kIconHidden);
  EXPECT_EQ(IconStates()[208].state, kIconHidden);
  factory->action = 0;
  extension->building.linkedExtensions[0] = nullptr;
  UpdateCommandIconStates();
  EXPECT_EQ(CommandIconResult().acting, extension);
  EXPECT_NE(CommandIconResult().menu, 15);
}

TEST_F(CommandIconTest, HoldingShiftOnAPersonAboutToEnterAVehicleShowsTheVehiclesButtons) {
  pjednotka driver = Person(1, 3, 5, 5), vehicle = Vehicle(1, 1, 2, 8, 8);
  SelectLeaderFirst({driver});
  TTaskNode* enter = AppendTask(driver, 1);
  enter->code = 'E';
  enter->target = vehicle;
  static bool shift = false;
  CommandIconHooks.shiftHeld = [] { return shift; };
  for (const bool held : {false, true}) {
    shift = held;
    UpdateCommandIconStates();
    EXPECT_EQ(CommandIconResult().menu, held ? 9 : 5) << held;
    EXPECT_EQ(CommandIconResult().acting, held ? vehicle : driver) << held;
  }
  ClearTaskQueue(driver);
}

// Shift shows the buttons of the state after the queued tasks, on copies: the world's units keep
// their class, cargo and research.
TEST_F(CommandIconTest, HoldingShiftPredictsTheStateAfterTheQueuedTasks) {
  static bool shift = false;
  CommandIconHooks.shiftHeld = [] { return shift; };
  const auto queue = [](pjednotka u, TTaskCode code, int32_t param1) {
    TTaskNode* t = AppendTask(u, 1);
    t->code = code;
    t->param1 = param1;
  };
  // A person fetching material offers to put it down.
  pjednotka carrier = Person(1, 2, 5, 5);
  queue(carrier, '<', 2);
  // An engineer in barracks training to a soldier and leaving: a soldier's menu.
  pjednotka trainee = Person(1, 2, 21, 21);
  pjednotka barracks = Building(1, 5, 20, 20);
  PutInside(trainee, barracks);
  queue(trainee, '!', 1);
  queue(trainee, 'u', 0);
  // A laboratory whose queued research is a level technology: its button hides once the next
  // level is allowed.
  pjednotka lab = Building(1, 6, 30, 30);
  queue(lab, 'i', 48);
  const auto savedTech = deftech;
  deftech[48] = tdeftech{};
  deftech[48].nations[1] = true;
  TechStates[48][1].enabled = TechStates[49][1].enabled = 1;
  struct Case {
    const char* what;
    pjednotka leader;
    int32_t code;
    uint8_t without, with;
    int32_t menuWithout, menuWith;
  };
  for (const Case& c : {Case{"put down", carrier, 53, kIconHidden, kIconAvailable, 7, 7},
                        Case{"trained soldier", trainee, 234, kIconHidden, kIconAvailable, 17, 2},
                        Case{"researched level", lab, 123, kIconAvailable, kIconHidden, 18, 18}}) {
    DeselectAllUnits();
    SelectLeaderFirst({c.leader});
    for (const bool held : {false, true}) {
      shift = held;
      UpdateCommandIconStates();
      int32_t research = c.code;
      if (c.code == 123)
        for (int32_t code = 75; code <= 146; ++code)
          if (ButtonTechnology(code) == 48) research = code;
      EXPECT_EQ(IconStates()[size_t(research)].state, held ? c.with : c.without) << c.what << " shift " << held;
      EXPECT_EQ(CommandIconResult().menu, held ? c.menuWith : c.menuWithout) << c.what << " shift " << held;
      EXPECT_EQ(CommandIconResult().acting, held && c.leader == trainee ? trainee : c.leader == trainee ? barracks : c.leader)
          << c.what;
    }
  }
  EXPECT_EQ(carrier->person.cargoAmount, 0);
  EXPECT_EQ(trainee->person.class_, 2);
  EXPECT_EQ(trainee->person.container, barracks);
  EXPECT_EQ(TechStates[48][1].researched, 0);
  deftech = savedTech;
  for (pjednotka u : {carrier, trainee, lab}) ClearTaskQueue(u);
}

// The marks of the queued targets: the acting unit first, then its hexes and units (hex (0, 0) and
// hexes off the map left out, the leader again when the route loops), then the other units with
// tasks behind a separator; the move cursor over a queued hex becomes the queued-route cursor.
TEST_F(CommandIconTest, HoldingShiftMarksTheQueuedTargets) {
  static bool shift = false;
  CommandIconHooks.shiftHeld = [] { return shift; };
  pjednotka walker = Soldier(10, 10), other = Soldier(12, 12), idle = Soldier(14, 14), enemy = Person(2, 1, 30, 30);
  const auto move = [](pjednotka u, int32_t x, int32_t y, pjednotka target) {
    TTaskNode* t = AppendTask(u, 1);
    t->code = 'M';
    t->x = x;
    t->y = y;
    t->target = target;
    return t;
  };
  move(walker, 5, 6, nullptr);
  move(walker, 0, 0, nullptr);
  move(walker, 500, 6, nullptr);
  move(walker, 7, 8, nullptr);
  move(walker, 0, 0, enemy);
  move(other, 3, 4, nullptr);
  SelectLeaderFirst({walker, other, idle});
  using Marks = std::vector<std::pair<int32_t, int32_t>>;
  const auto marks = [] {
    const TTaskTargetMarks& m = TaskTargetMarks();
    return std::pair<Marks, int32_t>{Marks(m.marks.begin(), m.marks.begin() + m.count), m.ownCount};
  };
  UpdateCommandIconStates();
  EXPECT_EQ(marks(), (std::pair<Marks, int32_t>{{{-1, walker->id}}, 1})) << "without Shift";
  shift = true;
  UpdateCommandIconStates();
  const Marks own = {{-1, walker->id}, {5, 6}, {7, 8}, {-1, enemy->id}};
  Marks all = own;
  all.insert(all.end(), {{-2, other->id}, {3, 4}});
  EXPECT_EQ(marks(), (std::pair<Marks, int32_t>{all, 4}));
  for (TTaskNode* t = walker->tasks; t; t = t->next) t->repeat = 1;
  UpdateCommandIconStates();
  EXPECT_EQ(marks().first[4], (std::pair<int32_t, int32_t>{-1, walker->id})) << "the loop closes";
  EXPECT_EQ(marks().second, 5);

  const auto cursorOver = [](int32_t col, int32_t row) {
    int x = 0, y = 0;
    HexToScreen(col, row, x, y);
    HandleGameMouse(x, y, 0);
    UpdateMouseInput();
    return GameMouse().cursor;
  };
  EXPECT_EQ(cursorOver(7, 8), 66);
  EXPECT_EQ(cursorOver(3, 4), 53) << "another unit's target";
  EXPECT_EQ(cursorOver(25, 25), 53);
  for (pjednotka u : {walker, other}) ClearTaskQueue(u);
}

// The game's panel joins for one test; the hooks they fill are given back afterwards.
struct TPanelJoins {
  const THintHooks hints = HintHooks;
  const TDamageHooks damage = DamageHooks;
  const TSightHooks sight = SightHooks;
  const TUnitLoopHooks loop = UnitLoopHooks;
  const TOrderHooks orders = OrderHooks;
  const TTaskInterpreterHooks tasks = TaskInterpreterHooks;
  const TScriptInterfaceHooks script = ScriptInterfaceHooks();
  const TWorldRuleHooks rules = WorldRuleHooks;
  const TWorldQueryHooks queries = WorldQueryHooks;
  TPanelJoins() { InstallGamePanelJoins(); }
  ~TPanelJoins() {
    HintHooks = hints, DamageHooks = damage, SightHooks = sight, UnitLoopHooks = loop, OrderHooks = orders;
    TaskInterpreterHooks = tasks, ScriptInterfaceHooks() = script, WorldRuleHooks = rules, WorldQueryHooks = queries;
  }
};

// The side's artefact table through the game's joins: an artefact is offered at the building it is
// bound to, at any laboratory while bound to none, or at a laboratory with the module kind it
// names; one that charges is disabled; pressing a ready one's button makes it the chosen artefact.
TEST_F(CommandIconTest, ArtefactsAreOfferedWhereTheyAreBound) {
  const TPanelJoins joins;
  WorldQueryHooks.chosenArtifactSlot = joins.queries.chosenArtifactSlot;
  pjednotka lab = Building(1, 7, 20, 20), depot = Building(1, 0, 30, 30);
  lab->building.labKind1 = 12;
  struct Slot {
    int16_t state, bound;
    uint8_t atLab, atDepot;
  };
  const Slot slots[] = {{2, 0, kIconAvailable, kIconHidden},
                        {1, lab->id, kIconDisabled, kIconHidden},
                        {2, -12, kIconAvailable, kIconHidden},
                        {2, -13, kIconHidden, kIconHidden},
                        {0, 0, kIconHidden, kIconHidden},
                        {3, depot->id, kIconHidden, kIconAvailable}};
  for (size_t i = 0; i < std::size(slots); ++i) SideSlots15[1][i] = {slots[i].state, slots[i].bound};
  for (const bool atLab : {true, false}) {
    DeselectAllUnits();
    SelectLeaderFirst({atLab ? lab : depot});
    UpdateCommandIconStates();
    for (size_t i = 0; i < std::size(slots); ++i)
      EXPECT_EQ(IconStates()[219 + i].state, atLab ? slots[i].atLab : slots[i].atDepot) << i << " lab " << atLab;
  }
  EXPECT_EQ(IconStates()[220].reason, GetText(465));
  // The depot's artefact waits for a hex: its button starts the pending order and is the chosen one.
  InstallGameInputJoins();
  testworld::Tables().artifact[1][6] = 3;  // the behaviour's view of the same table
  RunButtonAction(224, 0);
  EXPECT_EQ(GameMouse().mode, kMousePending);
  EXPECT_EQ(ChosenArtifactSlot(), 6);
  for (auto& s : SideSlots15[1]) s = {};
}

// The side's record flags are the unit loop's summary of the tick, read through the game's joins:
// an opto laboratory permits MakeInvisible, a workshop recycling, and the selected units free or
// holding check Free and Hold.
TEST_F(CommandIconTest, TheSidesFlagsComeFromTheTicksSummary) {
  const TPanelJoins joins;
  ASSERT_GE(TechCount, 16);
  TechStates[16][1].enabled = TechStates[16][1].researched = 1;
  testworld::Tables().options[1][150] = true;  // Free and Hold offered
  pjednotka soldier = Soldier(5, 5), holding = Soldier(6, 6), vehicle = Vehicle(1, 1, 2, 8, 8);
  soldier->unitMode = 1;  // free
  holding->unitMode = 0;
  PutInside(Person(1, 3, 8, 8), vehicle);
  pjednotka lab = Building(1, 6, 20, 20), workshop = Building(1, 2, 30, 30);
  const auto& s = IconStates();
  UnitLoopHooks.stopAction = [] { return true; };  // the summary without stepping the units
  auto update = [&](pjednotka leader, std::vector<pjednotka> others) {
    DeselectAllUnits();
    others.insert(others.begin(), leader);
    SelectLeaderFirst(others);
    RunUnitsTick();
    UpdateCommandIconStates();
  };
  update(soldier, {});
  EXPECT_EQ(s[215].state, kIconDisabled) << "MakeInvisible without an opto laboratory";
  EXPECT_EQ(s[215].reason, GetText(437));
  EXPECT_EQ(s[10].value, 1) << "a free unit alone: Free checked";
  EXPECT_EQ(s[11].value, 0) << "and Hold not";
  lab->building.labKind1 = uint8_t(testworld::TypeOfKind(15));
  update(soldier, {holding});
  EXPECT_EQ(s[215].state, kIconAvailable);
  EXPECT_EQ(s[10].value, 1) << "one free, one holding: both checked";
  EXPECT_EQ(s[11].value, 1);
  update(vehicle, {});
  EXPECT_EQ(s[24].state, kIconAvailable) << "RecycleVehicle with a workshop";
  workshop->lives = 0;
  update(vehicle, {});
  EXPECT_EQ(s[24].state, kIconHidden);
  testworld::Tables().options[1][150] = false;
}

TEST_F(CommandIconTest, PersonsVehiclesAndBuildingsGetTheirRules) {
  for (int32_t k = 0; k <= 40; ++k) SideAvailability[k][1] = 1;
  pjednotka soldier = Soldier(5, 5);
  soldier->person.crawl = true;
  SelectLeaderFirst({soldier});
  UpdateCommandIconStates();
  const auto& s = IconStates();
  EXPECT_EQ(s[18].value, 0);  // Walk
  EXPECT_EQ(s[19].value, 1);  // Crawl
  EXPECT_EQ(s[5].state, kIconHidden) << "unarmed";
  EXPECT_EQ(s[57].state, kIconAvailable) << "a depot can be placed";
  SideAvailability[0][1] = 0;
  UpdateCommandIconStates();
  EXPECT_EQ(s[57].state, kIconHidden) << "depots are not allowed for the side";

  struct VehicleCase {
    int32_t weapon;
    uint8_t transport, build;
  };
  for (const VehicleCase& c : {VehicleCase{12, 1, 0}, VehicleCase{13, 0, 1}, VehicleCase{2, 0, 0}}) {
    pjednotka v = Vehicle(1, 3, c.weapon, 8, 8);
    DeselectAllUnits();
    SelectLeaderFirst({v});
    UpdateCommandIconStates();
    EXPECT_EQ(s[197].state, c.transport) << c.weapon;
    EXPECT_EQ(s[201].state, c.build) << c.weapon;
    EXPECT_EQ(s[3].state, kIconAvailable) << c.weapon;
  }

  // A workshop: an idle one constructs (refused with the combination's reason while its parts do
  // not fit); a working one pauses instead.
  pjednotka workshop = Building(1, 2, 20, 20);
  DeselectAllUnits();
  SelectLeaderFirst({workshop});
  UpdateCommandIconStates();
  EXPECT_EQ(s[47].state, kIconDisabled);
  EXPECT_EQ(s[208].state, kIconHidden);
  workshop->action = 23;
  UpdateCommandIconStates();
  EXPECT_EQ(s[47].state, kIconHidden);
  EXPECT_EQ(s[208].state, kIconAvailable);
  EXPECT_EQ(s[210].state, kIconAvailable);
  EXPECT_EQ(s[209].state, kIconHidden);
}

TEST_F(CommandIconTest, EnemyAloneOffersTheAttackPriorities) {
  struct Case {
    int32_t priority;
    uint8_t prior, no;
  };
  pjednotka enemy = Person(2, 1, 12, 12);
  Selection().sole = enemy;
  static int32_t priority = 0;
  CommandIconHooks.targetPriority = [](pjednotka) { return priority; };
  for (const Case& c : {Case{0, 1, 0}, Case{-1, 0, 0}, Case{-2, 0, 1}}) {
    priority = c.priority;
    UpdateCommandIconStates();
    EXPECT_EQ(Offered(), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(IconStates()[7].value, c.prior) << c.priority;
    EXPECT_EQ(IconStates()[8].value, c.no) << c.priority;
    EXPECT_EQ(CommandIconResult().menu, 1);
  }
}

TEST_F(CommandIconTest, ResearchButtonsHideFinishOrWait) {
  CommandIconHooks.researchHint = [](int32_t tech) { return tech == 47 ? std::u16string(u"first 47") : u"?"; };
  const auto savedTech = deftech;
  for (int32_t t : {47, 48, 49, 50}) {
    deftech[t] = tdeftech{};
    deftech[t].nations[1] = true;
  }
  deftech[50].requiresTech[1] = 47;
  for (int32_t t : {47, 48, 49, 50}) TechStates[t][1].enabled = 1;
  TechStates[48][1].researched = 1;
  TIconState s;
  ResearchIconState(48, 1, 1, s);
  EXPECT_EQ(s.state, kIconHidden);  // level 48 researched, the next level allowed
  TechStates[49][1].enabled = 0;
  ResearchIconState(48, 1, 1, s);
  EXPECT_EQ(s.state, kIconDone);
  ResearchIconState(50, 1, 1, s);
  EXPECT_EQ(s.state, kIconDisabled);
  EXPECT_EQ(s.reason, u"first 47");
  ResearchIconState(50, 1, 2, s);
  EXPECT_EQ(s.state, kIconHidden);  // not this nation's
  TechStates[47][1].researched = 1;
  ResearchIconState(50, 1, 1, s);
  EXPECT_EQ(s.state, kIconAvailable);
  EXPECT_TRUE(s.reason.empty());
  deftech = savedTech;
}

}  // namespace
}  // namespace zk
