// The command-icon states: a pending order leaves only Stop and FortStop, an enemy alone offers the
// attack priorities, and research buttons hide, finish or wait for their prerequisites.
#include <gtest/gtest.h>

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
  EXPECT_EQ(Offered().size(), size_t(kCommandButtonCount));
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
