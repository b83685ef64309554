// The face boxes: the people's order, the faces' grid with the spare width between the columns,
// and the gauges each kind of unit shows.
#include <gtest/gtest.h>

#include "engine/gameui/UFaceBoxes.h"
#include "tests/gameui/commanding_fixture.h"

namespace zk {
namespace {

class FaceBoxTest : public testcommand::CommandTest {};

TEST_F(FaceBoxTest, ImportantPeopleFirstThenSortStampsThenContainersDescending) {
  pjednotka a = Soldier(5, 5), b = Soldier(6, 6), c = Soldier(7, 7), hero = Soldier(8, 8);
  pjednotka low = Building(1, 2, 20, 20), high = Building(1, 4, 24, 24);
  a->sortNum = 5, b->sortNum = 3, c->sortNum = 3, hero->sortNum = 9;
  hero->person.importance = 100;
  PutInside(b, low);
  PutInside(c, high);
  std::vector<pjednotka> people = {a, b, c, hero};
  std::sort(people.begin(), people.end(), CompareFaces);
  EXPECT_EQ(people, (std::vector<pjednotka>{hero, c, b, a}));
}

// A mechanic in a control tower shows its vehicles and limit while it controls some, and, with
// room for more, while a link order waits for its controller.
TEST_F(FaceBoxTest, TheCountShowsWhileControllingOrWhileALinkWaits) {
  pjednotka tower = Building(1, 36, 20, 20), mechanic = Person(1, 3, 21, 21), soldier = Soldier(5, 5);
  PutInside(mechanic, tower);
  mechanic->person.skill[3] = 2;
  struct Case {
    uint8_t controlled;
    bool linking;
    bool shown;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{0, true, true}, Case{2, false, true},
                        Case{2, true, true}}) {
    mechanic->person.remoteCount = c.controlled;
    GameMouse().mode = c.linking ? kMousePending : kMouseNormal;
    GameMouse().pendingType = c.linking ? 9 : 0;
    EXPECT_EQ(FaceShowsCount(mechanic), c.shown) << int(c.controlled) << c.linking;
    EXPECT_FALSE(FaceShowsCount(soldier));
  }
  mechanic->person.skill[3] = 0;
  mechanic->person.remoteCount = 0;
  EXPECT_FALSE(FaceShowsCount(mechanic)) << "a waiting link, no room for another vehicle";
  GameMouse().mode = kMouseNormal;
}

// The faces are the face boxes' children: a box freed without the mission closing (a new game
// screen) takes its faces out of the table, so that the next rebuild frees nothing twice.
TEST(FaceTableEntries, AFreedFaceLeavesTheTable) {
  TDXControl* box = TDXControl::Create<TFaceBox>(nullptr, 0, 0, 100, 100, u"FaceBox1");
  TDXFace* face = TDXControl::Create<TDXFace>(box, 0, 0, 40, 50, u"Face 0, FaceType 1");
  face->FaceIndex = 0;
  FaceTable().entries = {{1, 1, face}};
  box->Free();
  ASSERT_EQ(FaceTable().entries.size(), 1u);
  EXPECT_EQ(FaceTable().entries[0].face, nullptr);
  std::array<TFaceBox*, 3> none{};
  ClearFaces(none);
  EXPECT_TRUE(FaceTable().entries.empty());
}

TEST(FacePlaceInBox, TwelvePeopleInFourColumnsSpreadTheSpareWidthButNotTheRows) {
  std::vector<int32_t> lefts, tops;
  for (int32_t k = 0; k < 12; ++k) {
    const TFacePlace p = FacePlaceInBox(k, 12, 0, 194, 186);
    EXPECT_EQ(p.width, 46) << k;
    EXPECT_EQ(p.height, 62) << k;
    if (k < 4) lefts.push_back(p.left);
    if (k % 4 == 0) tops.push_back(p.top);
  }
  EXPECT_EQ(lefts, (std::vector<int32_t>{2, 50, 98, 146}));
  EXPECT_EQ(tops, (std::vector<int32_t>{0, 62, 124}));
  EXPECT_EQ(FacePlaceInBox(0, 0, 0, 194, 186).width, 0);
}

TEST_F(FaceBoxTest, ABuildingAtWorkAndAFuelledVehicleShowTwoBarsAPersonOne) {
  struct Case {
    const char* what;
    pjednotka unit;
    bool single;
    double gauge;
  };
  pjednotka person = Soldier(5, 5), site = Building(1, 2, 20, 20), idle = Building(1, 4, 24, 24);
  pjednotka fuel = Vehicle(1, 3, 2, 7, 7), solar = Vehicle(1, 3, 2, 8, 8), siberite = Vehicle(1, 3, 2, 9, 9);
  SetUnitAction(site, 18, 25, 100);
  fuel->vehicle.fuel = 25000;
  solar->vehicle.engine = 2;
  solar->vehicle.fuel = 50000;
  siberite->vehicle.engine = 3;
  for (const Case& c : {Case{"person", person, true, 0}, Case{"site", site, false, 0.25}, Case{"idle", idle, true, 0},
                        Case{"fuel", fuel, false, 0.25}, Case{"solar", solar, false, 10.5},
                        Case{"siberite", siberite, true, 0}}) {
    bool single = false;
    EXPECT_DOUBLE_EQ(FaceSecondGauge(c.unit, single), c.gauge) << c.what;
    EXPECT_EQ(single, c.single) << c.what;
  }
}

}  // namespace
}  // namespace zk
