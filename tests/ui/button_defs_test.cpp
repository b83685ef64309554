// The command-button table: places from Buttons.txt, the lookups, the menu chains and masks.
#include <gtest/gtest.h>

#include "engine/foundation/EReadException.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/ui/UDXControls.h"
#include "engine/world/RuleTables.h"

#include <memory>

namespace zk::test {
namespace {

// ButtonDefs is one global table that ReadButtonsTxt changes in place. It is reset before and
// after each test, so that places read by one test do not reach the next.
class ButtonDefsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetButtonDefs(); }
  void TearDown() override { ResetButtonDefs(); }
  // The name must exist. An unknown name gives -1, which as a size_t would index far outside the
  // table.
  static const TButtonDef& Row(const std::string& name) { return ButtonDefs[size_t(FindButtonByName(name))]; }
};

TEST_F(ButtonDefsTest, TableHoldsEveryCodeOnceAndTheResearchOrderIsTheTechnologyColumn) {
  std::bitset<239> seen;
  for (const auto& d : ButtonDefs) {
    // The bound is asserted before the code is used as an index, since the bitset's operator[]
    // does not check it. Valid codes are 0 to 238.
    ASSERT_LT(d.code, 239);
    EXPECT_FALSE(seen[d.code]) << int(d.code);
    seen.set(d.code);
  }
  // The two lookups undo each other for every position from 1 to the count: position 1 gives code
  // 79, and code 79 gives technology 1.
  for (int t = 1; t <= kResearchButtonCount; ++t) EXPECT_EQ(ButtonTechnology(ButtonCodeAt(t)), t) << t;
  EXPECT_EQ(ButtonTechnology(79), 1);
  EXPECT_EQ(ButtonCodeAt(1), 79);
  EXPECT_EQ(ButtonDefs[size_t(FindButtonDef(79))].name, "LR_ApeLang");
  // A button outside the research list has technology 0, which is why the positions start at 1.
  EXPECT_EQ(ButtonTechnology(2), 0);
  EXPECT_EQ(FindButtonDef(239), -1);
  EXPECT_EQ(FindButtonByName("no such button"), -1);
}

TEST_F(ButtonDefsTest, ButtonsTxtLinesGivePlacesAndIcons) {
  // A line holds the cell, the half, the icon number and the name. Cells are 36 x 36 and run from
  // 1, three to a row: cell 7 is column 0 of row 2, at 0, 72, and its right half starts at x 18.
  // The blank line and the unknown name are passed over without an error.
  ReadButtonsTxt(
      "7 2 5 Attack\r\n"
      "1 0 0   move  \r\n"
      "5 1 3 Stop\r\n"
      "6 3 4 Hold\r\n"
      "\r\n"
      "2 0 9 NoSuchButton\r\n"
      "4 0 7 Infect\r\n"
      "3 0 8  \r\n",
      "Buttons.txt");
  struct {
    const char* name;
    int x, y, width, height, icon;
  } const cases[] = {
      {"Attack", 18, 72, 18, 36, 5},  // right half of cell 7
      {"Move", 0, 0, 36, 36, 0},      // names ignore case and blanks
      {"Stop", 36, 36, 18, 36, 3},    // left half of cell 5
      {"Hold", 72, 36, 18, 36, 4},    // another half value acts as the left half
  };
  for (const auto& c : cases) {
    const TButtonDef& d = Row(c.name);
    EXPECT_EQ(d.x, c.x) << c.name;
    EXPECT_EQ(d.y, c.y) << c.name;
    EXPECT_EQ(d.width, c.width) << c.name;
    EXPECT_EQ(d.height, c.height) << c.name;
    EXPECT_EQ(d.iconNumber, c.icon) << c.name;
    // State 1 marks a button that has been given a place; rows that no line names keep 0.
    EXPECT_EQ(d.iconState.state, 1) << c.name;
  }
  // The first "Infect" (code 34) wins; the second (code 199) keeps no place.
  const TButtonDef& first = ButtonDefs[size_t(FindButtonDef(34))];
  const TButtonDef& second = ButtonDefs[size_t(FindButtonDef(199))];
  EXPECT_EQ(first.iconNumber, 7);
  EXPECT_EQ(first.width, 36);
  EXPECT_EQ(second.width, 0);
  EXPECT_EQ(second.iconState.state, 0);
  // An empty name sets the first unnamed row (code 74), not the second (code 147).
  EXPECT_EQ(ButtonDefs[size_t(FindButtonDef(74))].iconNumber, 8);
  // Cell 3 is the last of the first row: two cells of 36 to its left give x 72.
  EXPECT_EQ(ButtonDefs[size_t(FindButtonDef(74))].x, 72);
  EXPECT_EQ(ButtonDefs[size_t(FindButtonDef(147))].iconState.state, 0);
  // A button never named keeps state 0 and no place.
  EXPECT_EQ(Row("Walk").iconState.state, 0);
  EXPECT_EQ(Row("Walk").height, 0);
}

TEST_F(ButtonDefsTest, LineWithoutItsNumbersIsAnInputError) {
  // In turn: a word where the icon should be, a word for the cell, a cut line after a good one,
  // cell 0 although cells start at 1, a cell that fits 32 bits but whose place would overflow
  // them, and a number too large for 32 bits.
  for (const char* text : {"7 2 Attack\n", "x 0 0 Move\n", "1 0 0 Move\n7 2\n", "0 0 1 Move\n",
                           "2147483647 0 1 Move\n", "99999999999 0 1 Move\n"}) {
    EXPECT_THROW(ReadButtonsTxt(text, "Buttons.txt"), EInOutError) << text;
  }
}

TEST_F(ButtonDefsTest, MenuChainsTakeBaseButtonsOnlyFromTheirOwnMenu) {
  // Builds the expected set from names instead of codes. Each name must exist, and a name used
  // twice stands for its first row.
  auto codes = [](std::initializer_list<const char*> names) {
    TButtonSet s;
    for (const char* n : names) s.set(ButtonDefs[size_t(FindButtonByName(n))].code);
    return s;
  };
  const TButtonSet depotOwn = codes({"Stop", "TransportStop", "DepotTransport", "LinkToBase"});
  const TButtonSet building = ButtonMenus[size_t(FindButtonMenu(10))].ownButtons;
  const TButtonSet upgrade = codes({"UpgradeBuilding"});
  EXPECT_EQ(CollectMenuChain(13), depotOwn | building);  // "Warehouse" under "Depot"
  // "UpgradeBuilding" is in the chain of menu 12 but not in that of menu 13 below it, while the
  // depot's other buttons are in both. That is the rule this test is named for.
  EXPECT_EQ(CollectMenuChain(12), depotOwn | building | upgrade);
  EXPECT_FALSE(CollectMenuChain(13)[43]);
  // The root's own buttons alone for the root; "None" adds the root's (empty) set to "Bury".
  EXPECT_TRUE(CollectMenuChain(69).none());
  EXPECT_EQ(CollectMenuChain(0), codes({"Bury"}));
  // The scientist's "Infect" is the first row of that name.
  EXPECT_TRUE(CollectMenuChain(6)[34]);
  EXPECT_FALSE(CollectMenuChain(6)[199]);

  // A chain can carry several bits: 0x402 is bits 1 and 10, 0x810 bits 4 and 11, 0x204 bits 2 and
  // 9. The chains of menus 12 and 69 carry none.
  const struct {
    int menu;
    uint16_t mask;
  } masks[] = {{6, 0x402}, {9, 0x810}, {12, 0}, {2, 0x1}, {8, 0x204}, {69, 0}};
  for (const auto& m : masks) EXPECT_EQ(MenuChainMask(m.menu), m.mask) << m.menu;

  // Both arguments are menu numbers, and the question is whether the first lies under the second:
  // 13 lies under 12 but not the other way round, and the root does not lie under itself.
  EXPECT_TRUE(IsButtonInMenu(2, 1));
  EXPECT_TRUE(IsButtonInMenu(13, 12));
  EXPECT_TRUE(IsButtonInMenu(43, 37));
  EXPECT_FALSE(IsButtonInMenu(69, 69));
  EXPECT_FALSE(IsButtonInMenu(12, 13));
}

TEST_F(ButtonDefsTest, MenusOfUnitsAndBuildingTypesOfButtons) {
  // The first row sets all three flags and gets 9, so the vehicle is tested first. The last sets
  // none and gets 0, whatever its person kind. Building kinds 10 and 40 get 0 as well.
  const struct {
    bool vehicle, person, building;
    int buildingKind, personKind, menu;
  } cases[] = {
      {true, true, true, 0, 1, 9},   {false, true, false, 0, 1, 2},  {false, true, false, 0, 16, 8},
      {false, true, false, 0, 7, 1}, {false, false, true, 0, 0, 12}, {false, false, true, 8, 0, 20},
      {false, false, true, 10, 0, 0}, {false, false, true, 16, 0, 41}, {false, false, true, 25, 0, 50},
      {false, false, true, 26, 0, 23}, {false, false, true, 35, 0, 36}, {false, false, true, 39, 0, 38},
      {false, false, true, 40, 0, 0}, {false, false, false, 0, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectButtonMenu(c.vehicle, c.person, c.building, c.buildingKind, c.personKind), c.menu)
        << c.buildingKind << " " << c.personKind;

  EXPECT_EQ(BuildingTypeOfButton(63, false), 27);
  EXPECT_EQ(BuildingTypeOfButton(71, false), 37);
  EXPECT_EQ(BuildingTypeOfButton(160, false), 10);
  EXPECT_EQ(BuildingTypeOfButton(175, false), 25);
  // With the flag false, a button without a building type gives -1; with it true, such a button
  // throws instead.
  EXPECT_EQ(BuildingTypeOfButton(72, false), -1);
  EXPECT_THROW(BuildingTypeOfButton(2, true), EToolkitError);
  EXPECT_EQ(ButtonMenuForUnit(nullptr), 0);
}

TEST_F(ButtonDefsTest, UnitsGetTheMenusOfTheirClassOrBuildingKind) {
  // The test overwrites rows of the global building table, so a copy is kept to restore them from.
  const auto saved = defbuildings.buildings;
  defbuildings.buildings[1].kind = 0;   // depot
  defbuildings.buildings[2].kind = 37;  // behemoth
  defbuildings.buildings[3].kind = 16;  // track extension, under the menu "None" (37)
  // Type 0 has no row.
  auto unit = [](uint8_t kind) {
    auto u = std::make_unique<tclovek>();
    u->kind = kind;
    return u;
  };
  const struct {
    uint8_t kind;
    int value;  // the person's class or the building's type
    int menu;
    const char* face;
  } cases[] = {
      {kKindPerson, 5, 3, ""},         {kKindPerson, 16, 8, ""},        {kKindPerson, 12, 1, ""},
      {kKindPerson, 30, 1, ""},        {kKindVehicle, 0, 9, ""},        {kKindCrate, 0, 0, ""},
      {kKindBuilding, 1, 12, "Depot"}, {kKindBuilding, 2, 40, "Behemoth"}, {kKindBuilding, 3, 41, "FE_Track"},
      {kKindBuilding, 0, 0, ""},
  };
  for (const auto& c : cases) {
    auto u = unit(c.kind);
    // The value goes only into the field that belongs to the kind; for vehicles and crates it is
    // not used.
    if (c.kind == kKindPerson) u->person.class_ = uint8_t(c.value);
    if (c.kind == kKindBuilding) u->building.btype = c.value;
    // For a building the type picks a row and the row's kind picks the menu: type 3 has kind 16,
    // which gives menu 41.
    EXPECT_EQ(ButtonMenuForUnit(u.get()), c.menu) << int(c.kind) << " " << c.value;
    // The braces keep the macro's own if and else apart from this if.
    if (c.kind == kKindBuilding) { EXPECT_EQ(BuildingMenuName(u.get()), c.face) << c.value; }
  }
  EXPECT_TRUE(IsButtonInMenu(41, 37));  // a factory extension's faces are left out of the face panel
  // Later tests read the same table, so nothing may leave the test before this line.
  defbuildings.buildings = saved;

  TIconState s;
  s.value = 9;
  // 6 and 1 have no bit in common, so the icon is off, and the value 9 is left alone.
  // SetIconEnabled below clears the value too.
  SetIconEnabledMasked(6, 1, s);
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(s.value, 9);
  SetIconStateValue(3, 4, s);
  // The 3 passed in is stored as state 1, not as 3.
  EXPECT_EQ(s.state, 1);
  EXPECT_EQ(s.value, 4);
  SetIconEnabled(0, s);
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(s.value, 0);
}

}  // namespace
}  // namespace zk::test
