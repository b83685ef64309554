// The factory choices: the rows a factory or a turret offers, the chosen rows written back, a
// choice that follows the shown unit, and an extension that chooses and orders through its factory.
#include <gtest/gtest.h>

#include "engine/gameui/UFactoryChoices.h"
#include "engine/gameui/UGameKeys.h"
#include "engine/world/RuleTables.h"
#include "tests/gameui/commanding_fixture.h"

namespace zk {
namespace {

class FactoryChoiceTest : public testcommand::CommandTest {
 protected:
  tdefvehicles saved;
  void SetUp() override {
    CommandTest::SetUp();
    saved = defvehicles;
    defvehicles = tdefvehicles{};
    auto chassis = [](int32_t r, const char* name, uint8_t nation, uint8_t tech) {
      defvehicles.chassis[r].name = name;
      defvehicles.chassis[r].nation = nation;
      defvehicles.chassis[r].technology = tech;
    };
    chassis(1, "light", 1, 0);
    chassis(2, "foreign", 2, 0);
    chassis(3, "heavy", 1, 5);  // researched below
    chassis(4, "future", 1, 6);  // not researched
    defvehicles.engines[1].name = "combustion";
    for (int32_t r = 1; r <= 3; ++r) defvehicles.controls[r].name = "control" + std::to_string(r);
    auto weapon = [](int32_t r, const char* name, uint8_t nation, bool attack) {
      defvehicles.weapons[r].name = name;
      defvehicles.weapons[r].nation = nation;
      defvehicles.weapons[r].hasAttack = attack;
    };
    weapon(2, "gun", 1, true);
    weapon(12, "cargo", 1, false);
    weapon(25, "laser", 1, true);  // only with its extension
    defvehicles.weapons[25].producedIn = 18;
    weapon(30, "other gun", 2, true);
    TechStates[5][1].researched = 1;
    FactoryChoices() = TFactoryChoices{};
  }
  void TearDown() override {
    FactoryChoices() = TFactoryChoices{};
    TechStates[5][1].researched = 0;
    defvehicles = saved;
    CommandTest::TearDown();
  }
  static std::vector<int32_t> Rows(int part) {
    std::vector<int32_t> rows;
    for (const TFactoryChoiceEntry& e : FactoryChoices().lists[part].entries) rows.push_back(e.row);
    return rows;
  }
};

TEST_F(FactoryChoiceTest, FactoryOffersItsNationsResearchedPartsAndKeepsTheChosenRows) {
  pjednotka f = Building(1, 3);
  f->building.ui[0] = 3;  // heavy chassis chosen before
  f->building.ui[3] = 99;  // a weapon no longer offered
  ShowFactoryChoices(f);
  EXPECT_EQ(Rows(kChoiceChassis), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(Rows(kChoiceEngine), (std::vector<int32_t>{1}));
  EXPECT_EQ(Rows(kChoiceControl), (std::vector<int32_t>{1, 2}));  // computers are the Arabians'
  EXPECT_EQ(Rows(kChoiceWeapon), (std::vector<int32_t>{2, 12}));
  EXPECT_EQ(FactoryChoices().lists[kChoiceChassis].chosen, 2);
  EXPECT_EQ(f->building.ui[0], 3);
  EXPECT_EQ(f->building.ui[3], 2);  // back to the first offered
  FactoryChoices().lists[kChoiceWeapon].chosen = 2;
  ApplyFactoryChoices();
  pjednotka shown = nullptr;
  int32_t parts[4] = {};
  ASSERT_TRUE(ShownFactoryChoice(shown, parts));
  EXPECT_EQ(shown, f);
  EXPECT_EQ(parts[3], 12);
}

// The entries carry the part names of the language texts; a part the texts do not name keeps the
// rule table's name.
TEST_F(FactoryChoiceTest, TheEntriesAreNamedAsTheTextsNameTheParts) {
  const auto savedNames = vehicleNames;
  vehicleNames[0][1] = u"Light wheeled";
  vehicleNames[3][2] = u"Machine gun";
  vehicleNames[3][12] = u"";
  ShowFactoryChoices(Building(1, 3));
  EXPECT_EQ(FactoryChoices().lists[kChoiceChassis].entries[0].name, u"Light wheeled");
  EXPECT_EQ(FactoryChoices().lists[kChoiceWeapon].entries[0].name, u"Machine gun");
  EXPECT_EQ(FactoryChoices().lists[kChoiceWeapon].entries[1].name, u"cargo");
  vehicleNames = savedNames;
}

TEST_F(FactoryChoiceTest, NoEngineGivesTheNoneEntryAndOtherUnitsClearTheChoices) {
  defvehicles.engines[1].technology = 6;
  pjednotka f = Building(1, 2);
  ShowFactoryChoices(f);
  ASSERT_EQ(FactoryChoices().lists[kChoiceEngine].entries.size(), 1u);
  EXPECT_EQ(FactoryChoices().lists[kChoiceEngine].entries[0].row, -1);
  ShowFactoryChoices(Soldier());
  pjednotka shown = nullptr;
  int32_t parts[4] = {};
  EXPECT_FALSE(ShownFactoryChoice(shown, parts));
  ShowFactoryChoices(f);
  ForgetFactoryChoicesOf(f);
  EXPECT_FALSE(ShownFactoryChoice(shown, parts));
  // A unit that left the table without a word is not read any more.
  ShowFactoryChoices(f);
  UnitTable[f->id] = nullptr;
  EXPECT_FALSE(ShownFactoryChoice(shown, parts));
  UnitTable[f->id] = f;
}

TEST_F(FactoryChoiceTest, TurretOffersOnlyCombatWeaponsItsSideCanMake) {
  pjednotka t = Building(1, 33);
  const int32_t chassis = t->building.ui[0];
  ShowFactoryChoices(t);
  EXPECT_TRUE(Rows(kChoiceWeapon).empty());  // no factory yet
  Building(1, 2, 20, 20);
  FactoryChoices() = TFactoryChoices{};
  ShowFactoryChoices(t);
  EXPECT_EQ(Rows(kChoiceWeapon), (std::vector<int32_t>{2}));
  EXPECT_TRUE(Rows(kChoiceChassis).empty());
  EXPECT_EQ(t->building.ui[3], 2);
  EXPECT_EQ(t->building.ui[0], chassis);
}

// A selected extension shows its factory's choices, and ConstructVehicle orders the vehicle from
// the factory: the order names the factory, since an extension drops a construct order. The
// factory selected itself orders for its selection; an extension without a factory has none.
TEST_F(FactoryChoiceTest, AnExtensionOrdersTheVehicleFromItsFactory) {
  pjednotka factory = Building(1, 3, 10, 10), extension = Building(1, 16, 13, 10), loose = Building(1, 16, 20, 20);
  extension->building.linkedExtensions[0] = factory;
  factory->building.linkedExtensions[0] = extension;
  SelectionHooks.showFactoryChoices = ShowFactoryChoices;
  GameKeyHooks.factoryChoice = ShownFactoryChoice;
  const std::string comb = " comb:0001 0001 0001 0002 ";
  struct Case {
    const char* what;
    pjednotka leader;
    const tclovek* shown;
    std::vector<std::string> sent;
  };
  const auto id = [](const tclovek* u) { return std::to_string(10000 + u->id).substr(1); };
  for (const Case& c : {Case{"extension", extension, factory, {"000120>j0001:" + id(factory) + comb}},
                        Case{"factory", factory, factory, {"000120>j0002:" + id(factory) + "," + id(extension) + comb}},
                        Case{"extension alone", loose, nullptr, {}}}) {
    DeselectAllUnits();
    FactoryChoices() = TFactoryChoices{};
    SelectLeaderFirst({c.leader});
    RefreshSelection();
    pjednotka shown = nullptr;
    int32_t parts[4] = {};
    EXPECT_EQ(ShownFactoryChoice(shown, parts), c.shown != nullptr) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    const std::vector<int32_t> chassis = c.shown ? std::vector<int32_t>{1, 3} : std::vector<int32_t>{};
    EXPECT_EQ(Rows(kChoiceChassis), chassis) << c.what;
    testcommand::Sent().clear();
    RunButtonAction(47, 0);
    EXPECT_EQ(testcommand::Sent(), c.sent) << c.what;
  }
}

}  // namespace
}  // namespace zk
