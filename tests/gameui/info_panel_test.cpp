// The info panel's data: which unit it describes, the info grid of every kind of unit, what marks
// a change, and the bound of the page's hot spots.
#include <gtest/gtest.h>

#include "engine/gameui/UInfoPanel.h"
#include "tests/gameui/commanding_fixture.h"

namespace zk {
namespace {

class InfoPanelDataTest : public testcommand::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ResetInfoPanelData();
  }
  void TearDown() override {
    ResetInfoPanelData();
    CommandTest::TearDown();
  }
};

TEST_F(InfoPanelDataTest, TheLeaderElseTheFirstNonPersonElseTheLastPerson) {
  pjednotka a = Soldier(5, 5), b = Soldier(6, 6), vehicle = Vehicle(1, 3, 2, 7, 7), c = Soldier(8, 8);
  EXPECT_EQ(ChooseInfoPanelUnit(), nullptr);
  for (pjednotka u : {a, b}) SetUnitSelected(u, true);
  Selection().leader = nullptr;
  EXPECT_EQ(ChooseInfoPanelUnit(), b) << "two persons: the higher number";
  SetUnitSelected(vehicle, true);
  SetUnitSelected(c, true);
  Selection().leader = nullptr;
  EXPECT_EQ(ChooseInfoPanelUnit(), vehicle) << "a person and a vehicle: the vehicle";
  SetSelectionLeader(a);
  EXPECT_EQ(ChooseInfoPanelUnit(), a);
}

TEST_F(InfoPanelDataTest, EveryKindOfUnitGetsItsInfoGrid) {
  struct Case {
    const char* what;
    pjednotka unit;
    int32_t kind;
    TInfoPair (*line)(const tclovek*, int32_t, int32_t);
  };
  pjednotka person = Soldier(5, 5), vehicle = Vehicle(1, 3, 2, 7, 7), building = Building(1, 2, 20, 20);
  for (const Case& c : {Case{"person", person, 1, BuildHumanInfoLine}, Case{"vehicle", vehicle, 2, BuildVehicleInfoLine},
                        Case{"building", building, 3, BuildWeaponInfoLine}}) {
    DeselectAllUnits();
    SelectLeaderFirst({c.unit});
    UpdateInfoPanelData();
    const TInfoPanelData& d = InfoPanelData();
    EXPECT_EQ(d.unitNumber, c.unit->id) << c.what;
    EXPECT_EQ(d.kind, c.kind) << c.what;
    EXPECT_TRUE(d.selectionChanged) << c.what;
    for (int32_t a = 1; a <= 5; ++a)
      for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(d.lines[a - 1][b - 1], c.line(c.unit, a, b)) << c.what << a << b;
  }
  EXPECT_EQ(InfoPanelData().buildingKind, GetBuildingKindName(building));
  DeselectAllUnits();
  UpdateInfoPanelData();
  EXPECT_EQ(InfoPanelData().kind, 0);
  EXPECT_EQ(InfoPanelData().unitNumber, 0);
}

TEST_F(InfoPanelDataTest, ChangesAreMarkedOnlyWhenSomethingChanged) {
  pjednotka vehicle = Vehicle(1, 3, 2, 7, 7), building = Building(1, 2, 20, 20);
  SelectLeaderFirst({vehicle});
  UpdateInfoPanelData();
  TInfoPanelData& d = InfoPanelData();
  d.selectionChanged = false;
  UpdateInfoPanelData();
  EXPECT_FALSE(d.selectionChanged) << "nothing changed";
  EXPECT_FALSE(d.infoChanged);
  vehicle->lives = 400;
  UpdateInfoPanelData();
  EXPECT_TRUE(d.infoChanged) << "a vehicle's lives redraw the panel";
  EXPECT_DOUBLE_EQ(d.lifeRatio, 0.4);
  UpdateInfoPanelData();
  EXPECT_FALSE(d.infoChanged) << "cleared at the start of every update";

  DeselectAllUnits();
  SelectLeaderFirst({building});
  SetUnitAction(building, 23, 0, 100);
  UpdateInfoPanelData();
  d.selectionChanged = false;
  building->actionDone = 10;
  UpdateInfoPanelData();
  EXPECT_TRUE(d.infoChanged) << "the progress of a working building";
  EXPECT_FALSE(d.selectionChanged);
}

TEST(InfoHotSpots, AtMostTwentyOneAndTheFirstThatHoldsThePointWins) {
  TInfoHotSpots spots;
  for (int32_t i = 0; i < 30; ++i) spots.Add({i, 0, 10, 10, kHotParameter, i, u""});
  EXPECT_EQ(spots.count, kMaxInfoHotSpots);
  EXPECT_FALSE(spots.Add({0, 0, 1, 1, kHotText, 0, u""}));
  EXPECT_EQ(spots.At(5, 5), 0);
  EXPECT_EQ(spots.At(25, 5), 16);
  EXPECT_EQ(spots.At(5, 10), -1);
}

TEST(HealthColour, HalfIsYellowAboveHalfGreen) {
  EXPECT_EQ(HealthColour(0.51), 0x46D646u);
  EXPECT_EQ(HealthColour(0.5), 0xFFFF00u);
  EXPECT_EQ(HealthColour(0.26), 0xFFFF00u);
  EXPECT_EQ(HealthColour(0.25), 0xFF0000u);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(InfoPanelQueue, QueueKindsAndVehiclePicturesAreNamed) {
  struct Case {
    int32_t kind, code;
  };
  for (const Case& c : {Case{9, 60}, Case{10, 160}, Case{15, 165}, Case{8, 0}, Case{16, 0}, Case{0, 0}})
    EXPECT_EQ(QueueIconCode(c.kind), c.code) << c.kind;
  const int32_t parts[4] = {1, 2, 3, 12};
  EXPECT_EQ(VehiclePictureName(1, parts), "vehimg-u-01-02-03-12.tga");
  EXPECT_EQ(VehiclePictureName(0, parts), "vehimg-n-01-02-03-12.tga");
  EXPECT_EQ(VehiclePictureName(3, parts), "vehimg-r-01-02-03-12.tga");
  const int32_t wide[4] = {100, -1, 0, 7};
  EXPECT_EQ(VehiclePictureName(9, wide), "vehimg-r-99-00-00-07.tga") << "bounded to two digits";
}

}  // namespace
}  // namespace zk
