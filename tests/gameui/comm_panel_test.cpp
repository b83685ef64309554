// The command panel: buttons on the icon grid, the icon columns of the states, the menu shown,
// the research levels that wait, and the sub-menus that close again.
#include <gtest/gtest.h>

#include "engine/foundation/PLang.h"
#include "engine/gameui/UCommPanel.h"
#include "engine/gameui/UFactoryChoices.h"
#include "engine/world/RuleTables.h"
#include "engine/ui/UButtonDefs.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zk {
namespace {

TEST(CommButtonPlace, CellsScaleToTheButtonSizeAndRightHalvesKeepTheirOffset) {
  struct Case {
    int32_t cellX, cellY;
    bool half;
    TCommButtonPlace want;
  };
  // Grid at (60, 6) with 30-pixel buttons.
  for (const Case& c : {Case{0, 0, false, {60, 6, 30, 30}}, Case{72, 36, false, {120, 36, 30, 30}},
                        Case{0, 72, true, {60, 66, 15, 30}}, Case{54, 0, true, {108, 6, 15, 30}}}) {
    const TCommButtonPlace p = CommButtonPlace(c.cellX, c.cellY, c.half, 60, 6, 30, 30);
    EXPECT_EQ(p.left, c.want.left) << c.cellX;
    EXPECT_EQ(p.top, c.want.top) << c.cellY;
    EXPECT_EQ(p.width, c.want.width) << c.half;
    EXPECT_EQ(p.height, c.want.height);
  }
}

TEST(CommIconColumn, EachStateHasItsColumn) {
  struct Case {
    uint8_t state;
    bool pressed, checked, hovered;
    int32_t column;
  };
  for (const Case& c : {Case{kIconDisabled, false, false, true, 0}, Case{kIconHidden, false, false, false, 0},
                        Case{kIconDone, true, true, true, 3}, Case{kIconAvailable, false, false, false, 1},
                        Case{kIconAvailable, false, false, true, 2}, Case{kIconAvailable, true, false, true, 4},
                        Case{kIconAvailable, false, true, false, 4}})
    EXPECT_EQ(CommIconColumn(c.state, c.pressed, c.checked, c.hovered), c.column)
        << int(c.state) << c.pressed << c.checked << c.hovered;
}

std::vector<int32_t> SentKeys;

class CommPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetButtonDefs();
    // Every row gets a place, so that every button exists.
    std::string lines;
    for (const TButtonDef& d : ButtonDefs)
      if (!d.name.empty()) lines += "1 0 " + std::to_string(d.code) + " " + d.name + "\n";
    ReadButtonsTxt(lines, "Buttons.txt");
    for (TIconState& s : IconStates()) s = TIconState{};
    panel = TDXControl::Create<TCommPanel>(nullptr, 0, 0, 200, 168, u"CommPanel");
    panel->Build();
    SentKeys.clear();
    CommPanelHooks.keyPress = [](int32_t key, uint8_t) { SentKeys.push_back(key); };
  }
  void TearDown() override {
    panel->Free();
    CommPanelHooks = {};
    for (TIconState& s : IconStates()) s = TIconState{};
    ResetButtonDefs();
  }
  std::vector<int32_t> Visible() const {
    std::vector<int32_t> out;
    for (TCommButton* b : panel->Buttons)
      if (b && b->Visible) out.push_back(b->Code);
    std::sort(out.begin(), out.end());
    return out;
  }
  static void Offer(std::initializer_list<int32_t> codes, uint8_t state = kIconAvailable) {
    for (int32_t c : codes) IconStates()[size_t(c)].state = state;
  }
  TCommPanel* panel = nullptr;
};

TEST_F(CommPanelTest, TheMenuShowsTheOfferedButtonsOfItsChain) {
  // The workshop's chain: its own buttons, the building's, the depot's upgrade as a base button.
  Offer({45, 47, 43, 8});
  Offer({2, 5});  // the person's buttons are not in the chain
  Offer({7}, kIconDone);
  panel->Frame(14, false);
  EXPECT_EQ(Visible(), (std::vector<int32_t>{7, 8, 43, 45, 47}));
  EXPECT_EQ(panel->ShownMenu, 14);
}

TEST_F(CommPanelTest, ResearchLevelsWaitingForTheirPrerequisitesAreHidden) {
  Offer({75, 127, 128}, kIconDisabled);
  Offer({76}, kIconDone);
  panel->Frame(56, false);
  EXPECT_EQ(Visible(), (std::vector<int32_t>{75, 76}));
}

TEST_F(CommPanelTest, APressSendsThePseudoKeyAndADisabledOrDoneButtonDoesNothing) {
  Offer({47});
  Offer({45}, kIconDisabled);
  Offer({44}, kIconDone);
  panel->Frame(14, false);
  for (int32_t code : {45, 44, 47}) panel->ButtonOfCode(code)->Press(0);
  EXPECT_EQ(SentKeys, (std::vector<int32_t>{0xBB00 + 47}));
}

TEST_F(CommPanelTest, ADisabledButtonShowsItsReasonInBracketsUnderItsHint) {
  IconStates()[45].state = kIconDisabled;
  IconStates()[45].reason = u"nobody inside";
  panel->Frame(14, false);
  TCommButton* exit = panel->ButtonOfCode(45);
  exit->HintText = u"Everybody out";
  EXPECT_EQ(exit->BuildHint(), u"Everybody out\n(nobody inside)");
  IconStates()[45] = TIconState{kIconAvailable, {}, 0};
  panel->Frame(14, false);
  EXPECT_EQ(exit->BuildHint(), u"Everybody out");
}

TEST_F(CommPanelTest, ASubMenuOpenedWithShiftClosesOnRelease) {
  // The engineer's build button opens the building menu 51.
  const int32_t build = 200;
  ASSERT_EQ(ButtonDefs[size_t(FindButtonDef(build))].opensMenu, 51);
  Offer({build, 0, 57, 58});
  panel->Frame(7, false);
  panel->ButtonOfCode(build)->Press(ssShift);
  EXPECT_EQ(panel->ShownMenu, 51);
  EXPECT_TRUE(panel->ReturnAfterCommand);
  panel->Frame(7, true);  // Shift still held: the sub-menu stays until one of its commands ran
  panel->ButtonOfCode(57)->Press(ssShift);
  EXPECT_EQ(panel->ShownMenu, 7);
  panel->ButtonOfCode(build)->Press(ssShift);
  panel->Frame(7, false);
  EXPECT_EQ(panel->ShownMenu, 7);
  EXPECT_FALSE(panel->ReturnAfterCommand);
  // Without Shift the sub-menu stays until one of its commands ran or the back button.
  panel->ButtonOfCode(build)->Press(0);
  panel->Frame(7, false);
  EXPECT_EQ(panel->ShownMenu, 51);
  panel->ButtonOfCode(0)->Press(0);
  EXPECT_EQ(panel->ShownMenu, 7);
  EXPECT_EQ(SentKeys, (std::vector<int32_t>{0xBB00 + 57}));
}

// The factory's four combo boxes show in the workshop and factory menus while ConstructVehicle is
// offered, the turret's box in the bunker and turret menus while PlaceWeapon is; each shows its list
// of the factory choices with the chosen entry, and a choice goes into the chosen parts.
TEST_F(CommPanelTest, TheFactoryCombosShowTheChoicesAndWriteTheChosenPart) {
  ResetUnitTable();
  TCreationBlock block;
  block.place = true;
  pjednotka bunker = NewUnitRecord(block, kKindBuilding, 0);
  TFactoryChoices& choices = FactoryChoices();
  choices.shown = bunker;
  choices.shownId = bunker->id;
  choices.lists[kChoiceChassis].entries = {{u"wheels", 1}, {u"tracks", 2}};
  choices.lists[kChoiceChassis].chosen = 2;
  choices.lists[kChoiceWeapon].entries = {{u"gun", 3}, {u"rocket", 4}};
  const auto shown = [this] {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i)
      if (panel->Combos[size_t(i)]->Visible) out.push_back(i);
    return out;
  };
  struct Case {
    int32_t menu, offered;
    std::vector<int> combos;
  };
  for (const Case& c : {Case{14, 47, {0, 1, 2, 3}}, Case{15, 0, {}}, Case{30, 216, {4}}, Case{66, 217, {4}},
                        Case{66, 216, {}}, Case{7, 47, {}}}) {
    for (TIconState& s : IconStates()) s = TIconState{};
    if (c.offered) Offer({c.offered});
    panel->ShowMenu(c.menu);
    EXPECT_EQ(shown(), c.combos) << c.menu << " " << c.offered;
  }
  Offer({47});
  panel->ShowMenu(14);
  TDXImageComboBox* chassis = panel->Combos[0];
  EXPECT_EQ(chassis->List->Items, (std::vector<std::u16string>{u"wheels", u"tracks"}));
  EXPECT_EQ(chassis->List->Selection, 1);
  EXPECT_EQ(panel->Combos[3]->List->Items, (std::vector<std::u16string>{u"gun", u"rocket"}));
  // The turret's box chooses the weapon: a bunker keeps only that part.
  panel->Combos[4]->List->Selection = 1;
  panel->OnFactoryComboChange(panel->Combos[4]);
  EXPECT_EQ(choices.lists[kChoiceWeapon].chosen, 2);
  EXPECT_EQ(bunker->building.ui[kChoiceWeapon], 4);
  EXPECT_TRUE(panel->CombosChanged);
  choices = TFactoryChoices{};
  ResetUnitTable();
}

// PlaceWeapon's hint costs the chosen weapon; a building button costs its type.
TEST_F(CommPanelTest, PlacingAWeaponShowsTheChosenWeaponsCost) {
  ResetUnitTable();
  ResetRuleTables();
  TextOverrides.items = {{370, u"##%d/%d/%d"}};
  TCreationBlock block;
  block.place = true;
  pjednotka turret = NewUnitRecord(block, kKindBuilding, 0);
  FactoryChoices().shown = turret;
  FactoryChoices().shownId = turret->id;
  turret->building.ui[kChoiceWeapon] = 4;
  defvehicles.weapons[4].cans = 30;
  defvehicles.weapons[4].siberium = 5;
  Offer({216});
  panel->ShowMenu(30);
  TCommButton* place = panel->ButtonOfCode(216);
  place->HintText = u"Place a weapon";
  EXPECT_EQ(place->BuildHint(), u"Place a weapon\n30/0/5");
  FactoryChoices() = TFactoryChoices{};
  EXPECT_EQ(place->BuildHint(), u"Place a weapon") << "no choice shown";
  TextOverrides.items.clear();
  ResetRuleTables();
  ResetUnitTable();
}

}  // namespace
}  // namespace zk
