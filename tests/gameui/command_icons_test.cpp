// The command-icon states: a pending order leaves only Stop and FortStop, an enemy alone offers the
// attack priorities, each kind of unit acts through its menu and rules, and research buttons hide,
// finish or wait for their prerequisites.
#include <gtest/gtest.h>

#include "engine/behaviour/TTaskNode.h"
#include "engine/gameui/UCommandIcons.h"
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
  for (const Case& c : {Case{"soldier", soldier, 2, soldier}, Case{"engineer", engineer, 7, engineer},
                        Case{"vehicle", vehicle, 9, vehicle}, Case{"workshop", workshop, 14, workshop},
                        Case{"mechanic inside", mechanic, 14, workshop}}) {
    DeselectAllUnits();
    SelectLeaderFirst({c.leader});
    UpdateCommandIconStates();
    EXPECT_EQ(CommandIconResult().menu, c.menu) << c.what;
    EXPECT_EQ(CommandIconResult().acting, c.acting) << c.what;
    EXPECT_EQ(IconStates()[46].state, c.leader == mechanic ? kIconAvailable : kIconHidden) << c.what;
  }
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
