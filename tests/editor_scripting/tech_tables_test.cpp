// The technologies, restrictions and attitudes windows' logic on a small rule set of their own.
#include <gtest/gtest.h>

#include "editor/scripting/EdTechTables.h"

namespace zk::ed {
namespace {

// Four technologies: 1 <- 2 <- 3 (first prerequisites), 4 needs 1 and 3 and is Arabian only; lab
// kinds 5 (1, 2), 6 (3, 4). Kind 1 upgrades to kind 2; kind 2 needs technology 2.
TTechRules SmallRules() {
  TTechRules r;
  r.techs = {{"Basics", {true, true, true}, 5, {0, 0}, 1},
             {"Tools", {true, true, true}, 5, {1, 0}, 2},
             {"Engines", {true, false, true}, 6, {2, 0}, 3},
             {"Sand guns", {false, true, false}, 6, {1, 3}, 1}};
  for (int n = 0; n < 3; ++n) {
    r.kinds[size_t(n)][1] = {true, "Am Depot", -1, 2, 0};
    r.kinds[size_t(n)][2] = {true, "Am Warehouse", 1, -1, 2};
    r.kinds[size_t(n)][5] = {true, "Am Lab", -1, -1, 0};
    r.kinds[size_t(n)][6] = {true, "Am Big lab", -1, -1, 0};
  }
  r.kinds[1][1].name = "Ar Depot";
  r.kinds[0][2].exists = false;  // no American warehouse
  return r;
}

TTechWork EmptyWork(const TTechRules& rules) {
  TTechWork w;
  w.tech.resize(rules.techs.size());
  for (auto& row : w.tech)
    for (auto& cell : row) cell = {0, 0, 0, 0};
  return w;
}

TEST(TechTables, RowsFollowTheNationFiltersAndKeepTheirValues) {
  const TTechRules rules = SmallRules();
  const bool all[3] = {true, true, true}, noArabs[3] = {true, false, true}, arabsOnly[3] = {false, true, false};
  const auto rows = TechnologyRows(rules, all);
  ASSERT_EQ(rows.size(), 4u);
  // Read order first (1: Basics and Sand guns in table order), indented by first prerequisites.
  EXPECT_EQ(rows[0].caption, "Basics");
  EXPECT_EQ(rows[1].caption, " Sand guns");
  EXPECT_EQ(rows[2].caption, " Tools");
  EXPECT_EQ(rows[3].caption, "  Engines");
  EXPECT_EQ(TechnologyRows(rules, noArabs).size(), 3u);
  // A kind shows the first checked nation's type; the Americans have no warehouse.
  const auto kinds = RestrictionRows(rules, arabsOnly);
  ASSERT_EQ(kinds.size(), 4u);
  EXPECT_EQ(kinds[0].caption, "1. Depot");
  EXPECT_EQ(kinds[1].caption, "2.   Warehouse");
  EXPECT_EQ(RestrictionRows(rules, all)[1].caption, "2.   Warehouse");
  EXPECT_EQ(ShownKind(rules, 2, noArabs)->name, "Am Warehouse");

  // Cells are read back by the row's technology, whatever its caption says.
  TTechWork w = EmptyWork(rules);
  w.tech[3][0] = {0, 1, 0, 7};
  ReadTechCell(w, 4, 2, "enabled");
  EXPECT_EQ(w.tech[3][2].enabled, 1);
  EXPECT_EQ(w.tech[3][2].value, 0);
  ReadTechCell(w, 4, 3, " ");
  EXPECT_EQ(w.tech[3][3].flag, 1);
  EXPECT_EQ(w.tech[3][3].value, 7);
  ReadTechCell(w, 4, 4, "research");
  EXPECT_EQ(w.tech[3][4].researched, 1);
  EXPECT_EQ(TechCellText(w.tech[3][3]), " ");
  EXPECT_EQ(TechCellText(w.tech[3][4]), "Invented");
  w.restrict[2][0] = 1;
  ReadRestrictCell(w, 2, 5, "x");
  EXPECT_EQ(w.restrict[2][5], 1);
  EXPECT_EQ(RestrictCellText(w, 2, 5), " ");
  ReadRestrictCell(w, 2, 5, "Disabled");
  EXPECT_EQ(RestrictCellText(w, 2, 5), "Disabled");
  EXPECT_EQ(TechnologyInfo(rules, 4), "Technology 'Sand guns' requires 'Basics' and 'Engines'. Arabians.");
  EXPECT_EQ(TechnologyInfo(rules, 1), "Technology 'Basics' requires nothing. Americans. Arabians. Russians.");
}

TEST(TechTables, CellKeys) {
  struct Case {
    const char* current;
    int key;
    bool techPage;
    int column;
    const char* result;
  };
  const Case cases[] = {
      {" ", '\r', true, 2, "Disabled"},  {"Disabled", '\r', true, 2, "Enabled"}, {"Enabled", '\r', true, 2, "Invented"},
      {"Invented", '\r', true, 2, " "},  {"Enabled", '\r', false, 2, " "},       {"Invented", 'f', true, 3, " "},
      {"Enabled", ' ', true, 1, "Disabled"}, {" ", 'i', false, 2, ""},          {" ", 'r', true, 2, "Invented"},
      {"Disabled", 'x', true, 2, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TechKeyText(c.current, c.key, c.techPage, c.column), c.result) << c.current << " " << c.key;
}

TEST(TechTables, UpgradeAndDowngradeAreConsistent) {
  const TTechRules rules = SmallRules();
  // Sand guns invented for side 1: its whole chain follows, and with cross-grade the labs.
  TTechWork w = EmptyWork(rules);
  w.tech[3][1] = {0, 1, 1, 0};
  ConsistentUpgrade(w, rules, true, true);
  for (int t : {0, 1, 2}) {
    EXPECT_EQ(w.tech[size_t(t)][1].enabled, 1) << t;
    EXPECT_EQ(w.tech[size_t(t)][1].researched, 1) << t;
    EXPECT_EQ(w.tech[size_t(t)][2].enabled, 0) << t;
  }
  EXPECT_EQ(w.restrict[5][1], 1);
  EXPECT_EQ(w.restrict[6][1], 1);
  // After the upgrade no enabled technology lacks an enabled prerequisite.
  for (int c = 0; c < kTechColumns; ++c)
    for (size_t t = 0; t < rules.techs.size(); ++t)
      for (int r : rules.techs[t].prerequisites)
        if (r && w.tech[t][size_t(c)].enabled) {
          EXPECT_EQ(w.tech[size_t(r - 1)][size_t(c)].enabled, 1);
        }

  // Without cross-grade on the technologies page the building kinds stay as they are.
  TTechWork plain = EmptyWork(rules);
  plain.tech[2][4] = {0, 1, 0, 0};
  ConsistentUpgrade(plain, rules, false, true);
  EXPECT_EQ(plain.tech[0][4].enabled, 1);
  EXPECT_EQ(plain.restrict[6][4], 0);
  // On the restrictions page an allowed warehouse allows its depot, and needs nothing else.
  TTechWork kinds = EmptyWork(rules);
  kinds.restrict[2][3] = 1;
  ConsistentUpgrade(kinds, rules, false, false);
  EXPECT_EQ(kinds.restrict[1][3], 1);  // kind 1 upgrades to 2: an allowed 2 allows 1
  EXPECT_EQ(kinds.restrict[1][4], 0);
  EXPECT_EQ(kinds.tech[1][3].enabled, 0);

  // Downgrade: a lab forbidden takes its technologies, and what needs them, away.
  TTechWork d = w;
  d.restrict[5][1] = 0;
  ConsistentDowngrade(d, rules, true, true);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(d.tech[size_t(t)][1].enabled, 0) << t;
  // The warehouse needs technology 2: forbidden with it.
  TTechWork wh = EmptyWork(rules);
  wh.restrict[1][2] = wh.restrict[2][2] = 1;
  ConsistentDowngrade(wh, rules, true, false);
  EXPECT_EQ(wh.restrict[2][2], 0);
  EXPECT_EQ(wh.restrict[1][2], 1);

  // The All buttons: the Default column carries the state and every side follows it.
  TTechWork all = EmptyWork(rules);
  SetAllCells(all, 3, true);
  EXPECT_EQ(all.tech[2][0].researched, 1);
  EXPECT_EQ(all.tech[2][0].flag, 0);
  EXPECT_EQ(all.tech[2][5].flag, 1);
  SetAllCells(all, 2, false);
  EXPECT_EQ(all.restrict[40][8], 1);
}

TEST(TechTables, AttitudeKeys) {
  EXPECT_EQ(AttitudeKeyText(" friend", '\r', 1, 2), " neutral");
  EXPECT_EQ(AttitudeKeyText(" neutral", '\r', 1, 2), " enemy");
  EXPECT_EQ(AttitudeKeyText(" enemy", '\r', 1, 2), " friend");
  EXPECT_EQ(AttitudeKeyText(" enemy", 'n', 1, 2), " neutral");
  EXPECT_EQ(AttitudeKeyText(" friend", kKeyPageUp, 1, 2), " enemy");
  EXPECT_EQ(AttitudeKeyText(" friend", 'e', 3, 3), " friend");
  EXPECT_EQ(AttitudeKeyText(" enemy", 'x', 4, 2), " enemy");
  EXPECT_EQ(ResetAttitude(0, 0), 1);
  EXPECT_EQ(ResetAttitude(0, 3), 0);
  EXPECT_EQ(ResetAttitude(2, 3), 2);
  EXPECT_EQ(AttitudeCellText(2), " enemy");
}

}  // namespace
}  // namespace zk::ed
