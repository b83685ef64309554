// The diplomacy form's rows (which sides, in which order, with which boxes) and its group
// buttons, for games with and without teams.
#include "engine/multiplayer/MGameForms.h"

#include <gtest/gtest.h>

namespace zk::mp {
namespace {

// Sides given as (side, players, team); teams listed in the order their sides appear.
TMultiDef Def(int32_t mySide, std::initializer_list<std::array<int32_t, 3>> sides) {
  TMultiDef d;
  d.mySide = mySide;
  for (const auto& [side, players, team] : sides) {
    TMultiSideInfo& s = d.sides[static_cast<size_t>(side)];
    s.playerCount = players;
    s.team = team;
    if (team > 0) {
      TMultiTeamInfo& t = d.teams[static_cast<size_t>(team)];
      t.teamSides[static_cast<size_t>(t.sideCount++)] = side;
    }
  }
  return d;
}

std::vector<int32_t> Sides(const TDiplomacyLayout& l) {
  std::vector<int32_t> v;
  for (const TDiplomacyRow& r : l.rows) v.push_back(r.side);
  return v;
}

TEST(Diplomacy, WithoutTeamsTheLocalSideComesFirstWithoutAttitudes) {
  const TDiplomacyLayout l = DiplomacyRows(Def(3, {{{1, 1, 0}}, {{3, 1, 0}}}));
  EXPECT_FALSE(DiplomacyHasTeams(Def(3, {{{1, 1, 0}}, {{3, 1, 0}}})));
  EXPECT_EQ(Sides(l), (std::vector<int32_t>{3, 1}));
  EXPECT_FALSE(l.rows[0].attitudes);
  EXPECT_TRUE(l.rows[1].attitudes);
  // One player on the local side: no message box of its own, no "side" button; no team button.
  EXPECT_FALSE(l.rows[0].messageBox);
  EXPECT_FALSE(l.sideButton);
  EXPECT_FALSE(l.teamButton);
  EXPECT_TRUE(l.flagBox);
  // Two players on the local side: both come back.
  const TDiplomacyLayout two = DiplomacyRows(Def(1, {{{1, 2, 0}}, {{2, 1, 0}}}));
  EXPECT_TRUE(two.rows[0].messageBox);
  EXPECT_TRUE(two.sideButton);
}

TEST(Diplomacy, ATeamGameListsTheLocalTeamFirstUnderItsName) {
  // Team 1: sides 2 and 5; team 2: sides 3 and 4; the local side is 5.
  const TMultiDef d = Def(5, {{{2, 1, 1}}, {{3, 1, 2}}, {{4, 1, 2}}, {{5, 1, 1}}});
  const TDiplomacyLayout l = DiplomacyRows(d);
  EXPECT_EQ(Sides(l), (std::vector<int32_t>{5, 2, 3, 4}));
  const bool headings[] = {true, false, true, false};
  const bool attitudes[] = {false, false, true, true};
  for (size_t i = 0; i < l.rows.size(); ++i) {
    EXPECT_EQ(l.rows[i].teamHeading, headings[i]) << i;
    EXPECT_EQ(l.rows[i].attitudes, attitudes[i]) << i;
  }
  EXPECT_TRUE(l.teamButton);
  EXPECT_FALSE(l.flagBox);
  // Alone in its team: no team button.
  EXPECT_FALSE(DiplomacyRows(Def(3, {{{2, 1, 1}}, {{3, 1, 2}}})).teamButton);
}

TEST(Diplomacy, TheGroupButtonsTickTheirSides) {
  const TMultiDef d = Def(1, {{{1, 2, 1}}, {{2, 1, 1}}, {{3, 1, 2}}, {{4, 1, 2}}});
  std::array<bool, 9> friends{};
  friends[3] = true;
  const struct {
    int32_t command;
    std::vector<int32_t> ticked;
  } cases[] = {{687, {2, 3, 4}}, {688, {3}}, {689, {2}}, {690, {1}}, {691, {}}, {700, {}}};
  for (const auto& c : cases) {
    std::array<bool, 9> boxes{};
    ApplyDiplomacyGroup(c.command, d, friends, boxes);
    std::vector<int32_t> ticked;
    for (int32_t s = 1; s <= 8; ++s)
      if (boxes[static_cast<size_t>(s)]) ticked.push_back(s);
    EXPECT_EQ(ticked, c.ticked) << c.command;
  }
  // "None" clears boxes already ticked; "side" leaves a lone player's side alone.
  std::array<bool, 9> boxes{};
  boxes.fill(true);
  ApplyDiplomacyGroup(691, d, friends, boxes);
  for (bool b : boxes) EXPECT_FALSE(b);
  ApplyDiplomacyGroup(690, Def(2, {{{2, 1, 0}}, {{3, 1, 0}}}), friends, boxes);
  EXPECT_FALSE(boxes[2]);
}

}  // namespace
}  // namespace zk::mp
