/*
 * Feeds contacts between sides into the contact matrix at chosen ticks and checks the times,
 * events and war states that come out. Time is passed in by the caller, so no clock is involved. A
 * hook records raised events, and the fading of a war happens only through the tick calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/world/USideContacts.h"

namespace zk {
namespace {

// Kept outside the fixture because the hook lambda captures nothing.
std::vector<int32_t> Events;

class SideContacts : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSideContacts();
    MaxSide = 8;
    Events.clear();
    SideContactHooks.raiseScriptEvent2 = [](int32_t e, int32_t a, int32_t b) {
      // Packs an event into one number: event 30 for sides 2 and 3 is 3023.
      Events.push_back(e * 100 + a * 10 + b);
    };
  }
  void TearDown() override { SideContactHooks = TSideContactHooks{}; }
  const TSideContactMatrix& m = SideContactMatrix;
};

TEST_F(SideContacts, FirstContactAndLongPausesRaiseTheEvent) {
  EXPECT_EQ(TicksSinceSideContact(2, 3, 500), 100000);
  RegisterSideContact(3, 2, 500);
  EXPECT_EQ(Events, std::vector<int32_t>({3023}));
  EXPECT_EQ(TicksSinceSideContact(2, 3, 520), 20);
  EXPECT_EQ(ScriptContactTime(3, -1, 520), 20);
  RegisterSideContact(3, 2, 1499);  // 999 ticks later
  EXPECT_EQ(Events.size(), 1u);
  RegisterSideContact(2, 3, 2499);  // 1000 ticks later
  EXPECT_EQ(Events.size(), 2u);
  EXPECT_EQ(ScriptContactTime(9, -1, 0), -1);
  EXPECT_EQ(TicksSinceSideContact(-1, 2, 0), 100000);
}

TEST_F(SideContacts, AlternatingHitsMakeWarAndTheWarFadesOut) {
  int32_t t = 100;
  for (int i = 0; i < 3; ++i) {
    RegisterSideContact(1, 2, t += 10);
    RegisterSideContact(2, 1, t += 10);
  }
  EXPECT_EQ(m.intensity[1][2], 6);
  EXPECT_EQ(m.intensity[2][1], 6);
  EXPECT_FALSE(SidesAtWar(1, 2));
  // Three hits gave 6, so this fourth one makes 8 against 6.
  RegisterSideContact(1, 2, t += 10);
  EXPECT_TRUE(SidesAtWar(2, 1));
  EXPECT_TRUE(ScriptInBattle(1, -1));
  const int32_t last = t;
  const std::vector<std::pair<int, int>> want = {{7, 5}, {6, 4}, {5, 3}, {4, 2}, {3, 1}, {2, 0}};
  std::vector<std::pair<int, int>> got;
  for (int32_t now = last + 1; now <= last + 60; ++now) {
    const uint8_t before = m.intensity[1][2];
    TickSideContacts(now);
    // Pairs are stored only when the first side's value changes.
    if (m.intensity[1][2] != before) got.emplace_back(m.intensity[1][2], m.intensity[2][1]);
    if (now == last + 53) {
      EXPECT_TRUE(SidesAtWar(1, 2));
    }
    if (now == last + 54) {
      EXPECT_FALSE(SidesAtWar(1, 2));
    }
  }
  EXPECT_EQ(got, want);
}

TEST_F(SideContacts, OneSidedAttacksNeverMakeWar) {
  for (int32_t t = 10; t < 400; t += 5) RegisterSideContact(4, 5, t);
  EXPECT_GE(m.intensity[4][5], 10);
  EXPECT_LE(m.intensity[4][5], 11);
  EXPECT_FALSE(SidesAtWar(4, 5));
  RegisterSideContact(4, 5, 5000);
  // The last contact was at 395, yet this one 4605 ticks later adds no event.
  EXPECT_EQ(Events.size(), 1u);
  EXPECT_EQ(TicksSinceSideContact(5, 4, 5000), 0);
}

}  // namespace
}  // namespace zk
