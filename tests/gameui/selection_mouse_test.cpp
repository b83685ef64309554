#include "engine/behaviour/TCommandString.h"
#include "engine/gameui/UGameCursor.h"
#include "engine/gameui/UOrderBuilders.h"
#include "engine/gameui/UPlacement.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UStatusMarks.h"
#include "engine/world/UBases.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/U_Map.h"
#include "tests/gameui/commanding_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace zk {
namespace {

using testcommand::Drawn;
using testcommand::Sent;
using testworld::Tables;

class Selecting : public testcommand::CommandTest {};

// Mouse events at view positions (the view's origin is 0, 0 here).
void Press(int32_t x, int32_t y, uint8_t extra = 0) { HandleGameMouse(x, y, uint8_t(kLeftButtonBit | extra)); }
void Release(int32_t x, int32_t y, uint8_t extra = 0) { HandleGameMouse(x, y, extra); }
void Move(int32_t x, int32_t y, uint8_t buttons) { HandleGameMouse(x, y, buttons); }

TEST_F(Selecting, LeaderPriority) {
  pjednotka person = Soldier(10, 10);
  pjednotka tank = Vehicle(1, 3, 2, 11, 10);   // computer-controlled, armed
  pjednotka radar = Vehicle(1, 3, 11, 12, 10);  // a non-combat weapon: priority -2
  pjednotka tank2 = Vehicle(1, 3, 2, 13, 10);
  EXPECT_EQ(SelectionPriority(radar), -2);
  EXPECT_EQ(SelectionPriority(tank), 10000);
  for (pjednotka u : {person, tank, radar, tank2}) SetUnitSelected(u, true);
  // Equal priority: the one that led more recently wins.
  Tables().tick = 50;
  SetSelectionLeader(tank2);
  Tables().tick = 60;
  PickSelectionLeader();
  EXPECT_EQ(Selection().leader, tank2);
  Tables().tick = 70;
  SetSelectionLeader(tank);
  PickSelectionLeader();
  EXPECT_EQ(Selection().leader, tank);
  SetUnitSelected(tank, false);
  SetUnitSelected(tank2, false);
  PickSelectionLeader();
  EXPECT_EQ(Selection().leader, person);  // importance 0 beats the radar's -2
}

TEST_F(Selecting, ADragOfTenPixelsIsAClickAndElevenARectangle) {
  pjednotka a = Soldier(10, 10), b = Soldier(12, 10);
  testcommand::CommandTest::DrawAt(a, 200, 200);
  testcommand::CommandTest::DrawAt(b, 260, 200);
  // Ten pixels (Manhattan) from the press: still a click, which selects the unit under it.
  Move(195, 195, 0);
  Press(195, 195);
  Move(200, 200, kLeftButtonBit);
  EXPECT_FALSE(GameMouse().dragging);
  Release(200, 200);
  EXPECT_EQ(Selection().leader, a);
  EXPECT_FALSE(b->selected);
  // Eleven pixels: a rectangle.
  Move(180, 180, 0);
  Press(180, 180);
  Move(186, 185, kLeftButtonBit);
  EXPECT_TRUE(GameMouse().dragging);
  Move(280, 220, kLeftButtonBit);
  Release(280, 220);
  EXPECT_TRUE(a->selected);
  EXPECT_TRUE(b->selected);
  EXPECT_EQ(Selection().historyTop, 2);  // the click and the rectangle are both in the history
}

TEST_F(Selecting, ShiftDragTogglesAndKeepsTheRest) {
  pjednotka a = Soldier(10, 10), b = Soldier(12, 10), c = Soldier(14, 10);
  testcommand::CommandTest::DrawAt(a, 200, 200);
  testcommand::CommandTest::DrawAt(b, 260, 200);
  testcommand::CommandTest::DrawAt(c, 500, 200);
  SelectLeaderFirst({a, c});
  Move(180, 180, kShiftBit);
  Press(180, 180, kShiftBit);
  Move(280, 220, kLeftButtonBit | kShiftBit);
  Release(280, 220, kShiftBit);
  EXPECT_FALSE(a->selected);
  EXPECT_TRUE(b->selected);
  EXPECT_TRUE(c->selected);
}

TEST_F(Selecting, HistoryKeepsTenSelectionsOfAnySize) {
  std::vector<pjednotka> u;
  for (int i = 0; i < 12; ++i) u.push_back(Soldier(5 + i, 5));
  for (int i = 0; i < 11; ++i) {
    DeselectAllUnits();
    // Two units each time: a selection of more than one unit is recorded too.
    SelectLeaderFirst({u[size_t(i)], u[size_t(i) + 1]});
    PushSelectionHistory();
  }
  const TSelectionState& s = Selection();
  EXPECT_EQ(s.historyPosition, 10);
  EXPECT_EQ(s.historyTop, 10);
  EXPECT_EQ(s.history[1].leader, u[1]->id);  // the first push was dropped
  StepSelectionHistoryBack();
  EXPECT_EQ(s.leader, u[9]);
  EXPECT_TRUE(u[10]->selected);
  StepSelectionHistoryForward();
  EXPECT_EQ(s.leader, u[10]);
  EXPECT_TRUE(u[11]->selected);
}

TEST_F(Selecting, AHistorySnapshotDoesNotSelectANewUnitInAReusedSlot) {
  pjednotka a = Soldier(10, 10), b = Soldier(11, 10);
  SelectLeaderFirst({a, b});
  PushSelectionHistory();
  const int32_t id = b->id;
  DeselectAllUnits();
  OnUnitDestroyedSelection(b);  // as the world tells when a unit goes
  UnitTable[id] = nullptr;
  FreeUnitRecord(b);
  TCreationBlock block;
  block.place = true;
  block.side = 1;
  block.x = block.y = 12;
  pjednotka c = NewUnitRecord(block, kKindPerson, id);
  ASSERT_EQ(c->id, id);
  RestoreSelectionSnapshot(1);
  EXPECT_TRUE(a->selected);
  EXPECT_FALSE(c->selected);
}

TEST_F(Selecting, GroupsAndTheDoublePress) {
  pjednotka a = Soldier(10, 10), b = Soldier(20, 20);
  pjednotka depot = Building(1, 0, 30, 30);
  SelectLeaderFirst({a, b, depot});
  HandleGameKeyDown('3', kCtrlBit);  // store group 3: a person leads, so no building
  EXPECT_EQ(Selection().groups[3].units, (std::vector<int16_t>{int16_t(a->id), int16_t(b->id)}));
  DeselectAllUnits();
  static uint32_t clockMs = 0;
  static int centred = 0;
  centred = 0;
  GameKeyHooks.nowMs = [] { return clockMs; };
  GameKeyHooks.centreOnHex = [](int32_t col, int32_t row) {
    EXPECT_EQ(col, 15);
    EXPECT_EQ(row, 15);
    ++centred;
  };
  for (uint32_t t : {1000u, 1400u, 2000u}) {
    clockMs = t;
    HandleGameKeyDown('3', 0);
    EXPECT_TRUE(a->selected && b->selected && !depot->selected);
  }
  EXPECT_EQ(centred, 1);  // 400 ms after the first; the third came 600 ms after the second
  // Shift+digit of a recalled group takes it out again.
  HandleGameKeyDown('3', kShiftBit);
  EXPECT_FALSE(a->selected);
  EXPECT_FALSE(b->selected);
}

TEST_F(Selecting, FormationsTurnInSixtyDegreeSteps) {
  TFormation f{{1, 0, 0}, {2, 3, 1}, {3, -2, 4}, {4, 0, -5}};
  const TFormation start = f;
  TFormation back = f;
  for (int i = 0; i < 6; ++i) RotateFormation(f, 1);
  EXPECT_EQ(f.size(), start.size());
  for (size_t i = 0; i < f.size(); ++i) EXPECT_TRUE(f[i].dx == start[i].dx && f[i].dy == start[i].dy) << i;
  RotateFormation(f, 1);
  RotateFormation(f, -1);
  for (size_t i = 0; i < f.size(); ++i) EXPECT_TRUE(f[i].dx == start[i].dx && f[i].dy == start[i].dy) << i;
  RotateFormation(back, 1);
  EXPECT_EQ(back[1].dx, 2);  // (3, 1) -> (3 - 1, 3)
  EXPECT_EQ(back[1].dy, 3);
  TFormation one{{1, 0, 0}};
  RotateFormation(one, 1);
  EXPECT_EQ(one[0].dx, 0);
  // Built from the selection: the leader at (0, 0), the others by offset.
  pjednotka a = Soldier(10, 10), b = Soldier(12, 9);
  SelectLeaderFirst({b, a});
  TFormation built;
  ASSERT_TRUE(BuildFormation(built));
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].unit, b->id);
  EXPECT_EQ(built[1].dx, -2);
  EXPECT_EQ(built[1].dy, 1);
}

// Hit distances of the size classes, and the class-1 box above the drawn point.
TEST_F(Selecting, HitClasses) {
  struct Case {
    int32_t cls, dx, dy;  // mouse minus drawn point
    bool hit;
  } cases[] = {
      {1, 13, -0, true},  {1, 13, -1, true},   {1, 14, -1, false}, {1, 0, -39, true},  {1, 13, -39, true},
      {1, 0, -40, false}, {1, 14, -40, false}, {2, 18, 0, true},   {2, 0, -18, true},  {2, 19, 0, false},
      {3, 30, 0, true},   {3, 31, 0, false},   {4, 40, 0, true},   {4, 41, 0, false},  {5, 50, 0, true},
      {5, 51, 0, false},  {6, 0, 0, false},    {5, 0, -31, true},  {2, 0, -31, true},  {2, 0, -44, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClickHitsClass(c.cls, 100 + c.dx, 100 + c.dy, 100, 100), c.hit) << c.cls << " " << c.dx << "," << c.dy;
  }
  // Below the point (the mouse above the drawn base) counts as vertical 0 up to 31 pixels.
  EXPECT_EQ(ClickDistanceSquared(0, 0, 0, 31), 0);
  EXPECT_EQ(ClickDistanceSquared(0, 0, 0, 32), 44 * 44);
  // 170, 325, 900, 1600, 2500 at the edges.
  EXPECT_FALSE(ClickHitsClass(1, 13, 1, 0, 0 + 0));  // 13*13+1 = 170: not below 170 (the box needs my <= uy)
  EXPECT_TRUE(ClickHitsClass(2, 18, 0, 0, 0));        // 324
  EXPECT_FALSE(ClickHitsClass(2, 18, 1, 0, 0));       // 325
}

TEST_F(Selecting, TheLowestDrawnUnitWinsAndTheIndexAgreesWithTheScan) {
  pjednotka back = Soldier(10, 10), front = Soldier(10, 11);
  testcommand::CommandTest::DrawAt(back, 300, 200);
  testcommand::CommandTest::DrawAt(front, 302, 210);
  EXPECT_EQ(UnitDrawnAtPoint(301, 195, false), front);
  // Random units and points: the narrowed search gives the scan's answer.
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    pjednotka u = Soldier(int32_t(rng() % 38), int32_t(rng() % 38));
    u->footprintKind = uint8_t(1 + rng() % 5);
    int sx = 0, sy = 0;
    HexToScreen(u->x, u->y, sx, sy);
    testcommand::CommandTest::DrawAt(u, sx + int32_t(rng() % 57) - 28, sy + int32_t(rng() % 57) - 28);
  }
  SyncUnitRegions();
  for (int i = 0; i < 2000; ++i) {
    const int32_t x = int32_t(rng() % 1200) - 300, y = int32_t(rng() % 800) - 50;
    ASSERT_EQ(UnitDrawnAtPoint(x, y, true), UnitDrawnAtPoint(x, y, false)) << x << "," << y;
  }
}

TEST_F(Selecting, RightPressesTurnABuildingBeingPlacedAndSendNothing) {
  pjednotka engineer = Person(1, 2, 10, 10);
  SelectLeaderFirst({engineer});
  BeginBuildingPlacement(0);
  ASSERT_EQ(GameMouse().mode, kMousePending);
  GameMouse().placement.dir = 0;
  std::vector<int32_t> dirs;
  for (int i = 0; i < 7; ++i) {
    HandleGameMouse(300, 200, kRightButtonBit);
    HandleGameMouse(300, 200, 0);
    dirs.push_back(GameMouse().placement.dir);
  }
  EXPECT_EQ(dirs, (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 1}));
  EXPECT_EQ(GameMouse().mode, kMousePending);
  EXPECT_TRUE(Sent().empty());
  // The laboratory's extra slots follow the direction.
  GameMouse().placement.kind = 6;
  GameMouse().placement.x = 20;
  GameMouse().placement.y = 20;
  GameMouse().placement.dir = 0;
  UpdatePlacementCursor();
  EXPECT_EQ(GameMouse().placement.slots[1][3], 3);
  EXPECT_EQ(GameMouse().placement.slots[2][3], 0);
}

TEST_F(Selecting, DepotSpacingAndBaseMembership) {
  static int32_t shown = 0;
  GameMouseHooks.showText = [](int32_t text, int32_t) { shown = text; };
  pjednotka depot = Building(1, 0, 10, 10);
  ASSERT_TRUE(CreateBaseForDepot(depot));
  shown = 0;
  EXPECT_FALSE(PlacementBaseRulesAllow(0, 1, 35, 10, 1, 2));  // 25 hexes away
  EXPECT_EQ(shown, kTextDepotTooClose);
  shown = 0;
  EXPECT_TRUE(PlacementBaseRulesAllow(0, 1, 36, 10, 1, 2));  // 26
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(PlacementBaseRulesAllow(4, 2, 20, 20, 5, 2));  // side 2 has no base
  EXPECT_EQ(shown, kTextNoBase);
}

// An armoury (kind 4, type 5) taking its hex and the six around it, for an engineer of side 1
// inside the base of a depot at (10, 10).
class Placing : public Selecting {
 protected:
  void SetUp() override {
    Selecting::SetUp();
    tdefbuilding& row = defbuildings.buildings[5];
    row.shape.pairs = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
    row.shape.count = 7;
    depot = Building(1, 0, 10, 10);
    ASSERT_TRUE(CreateBaseForDepot(depot));
    engineer = Person(1, 2, 12, 12);
    SelectLeaderFirst({engineer});
    shown.clear();
    GameMouseHooks.showText = [](int32_t text, int32_t) { shown.push_back(text); };
  }
  void TearDown() override {
    HexAt(16, 12).environment = nullptr;
    Selecting::TearDown();
  }
  // The mouse over a hex, the cursor updated as every tick does.
  static void Over(int32_t col, int32_t row) {
    int32_t sx = 0, sy = 0;
    HexToScreen(col, row, sx, sy);
    HandleGameMouse(sx, sy, 0);
    UpdateMouseInput();
  }
  static void Click(int32_t col, int32_t row) {
    int32_t sx = 0, sy = 0;
    HexToScreen(col, row, sx, sy);
    HandleGameMouse(sx, sy, kLeftButtonBit);
    HandleGameMouse(sx, sy, 0);
  }
  static inline std::vector<int32_t> shown;
  pjednotka depot = nullptr, engineer = nullptr;
};

TEST_F(Placing, TheFirstDirectionFollowsTheRowsAnimValue) {
  defbuildings.buildings[5].animValue = 1;
  for (int i = 0; i < 5; ++i) {
    BeginBuildingPlacement(4);
    EXPECT_EQ(GameMouse().placement.dir, 2);
  }
  defbuildings.buildings[5].animValue = 0;
  std::set<int32_t> dirs;
  for (int i = 0; i < 60; ++i) {
    BeginBuildingPlacement(4);
    dirs.insert(GameMouse().placement.dir);
  }
  EXPECT_GT(dirs.size(), 1u);
  EXPECT_GE(*dirs.begin(), 0);
  EXPECT_LE(*dirs.rbegin(), 5);
}

// A click where the building does not fit sends no order and says why; the placement goes on,
// and a click on a site that takes it sends the order.
TEST_F(Placing, ARefusedSiteSendsNothingAndSaysWhy) {
  static ObstacleRecord tree{};
  tree.x = 16, tree.y = 12, tree.type = 1;
  HexAt(16, 12).environment = &tree;
  BeginBuildingPlacement(4);
  Over(16, 12);
  EXPECT_EQ(GameMouse().placementState, 2);
  EXPECT_EQ(GameMouse().placement.refusalText, kTextSiteEnvironment);
  // the preview: the building in its own colours, its hexes green but the tree's red
  TPlacementPreview preview;
  ASSERT_TRUE(CurrentPlacementPreview(preview));
  EXPECT_FALSE(preview.fits);
  TMarkContext c;
  c.pictureCount = [](std::string_view) { return 24; };
  TMarkList marks;
  AddPlacementPreview(preview, 0, 0, c, marks);
  ASSERT_EQ(marks.size(), 8u);
  EXPECT_EQ(marks[0].set, PlacementSpriteBase(5));  // a set that has the direction's picture
  EXPECT_EQ(marks[0].placement, 0);
  int red = 0, green = 0;
  for (size_t i = 1; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].set, kPlacementHexSet);
    red += marks[i].placement == 1;
    green += marks[i].placement == 2;
  }
  EXPECT_EQ(red, 1);
  EXPECT_EQ(green, 6);
  Click(16, 12);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(GameMouse().mode, kMousePending);
  EXPECT_EQ(shown, (std::vector<int32_t>{kTextSiteEnvironment}));
  // beside the tree it fits: green, and the click sends the order
  Over(16, 15);
  EXPECT_EQ(GameMouse().placementState, 1);
  ASSERT_TRUE(CurrentPlacementPreview(preview));
  EXPECT_TRUE(preview.fits);
  marks.clear();
  AddPlacementPreview(preview, 0, 0, c, marks);
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks[0].placement, 2);
  Click(16, 15);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_NE(Sent()[0].find("unitcr:"), std::string::npos) << Sent()[0];
  EXPECT_EQ(GameMouse().mode, kMouseNormal);
  // nothing of a preview while no building is placed, nor for a part off the map
  EXPECT_FALSE(CurrentPlacementPreview(preview));
  preview.parts = {{-5, -5, 5, 0}};
  marks.clear();
  AddPlacementPreview(preview, 0, 0, c, marks);
  EXPECT_TRUE(marks.empty());
}

// A door two hexes out needs room in front of it: the preview marks the nine hexes round it,
// turned with the building, in the site's colour; the building's own hexes keep their marks.
TEST_F(Placing, TheHexesInFrontOfTheDoorShowInTheSitesColour) {
  tdefbuilding& row = defbuildings.buildings[5];
  row.entrances.pairs = {{0, 2}};
  row.entrances.count = 1;
  TMarkContext c;
  c.pictureCount = [](std::string_view) { return 24; };
  const struct {
    int32_t dir;
    bool fits;
  } cases[] = {{0, true}, {3, true}, {0, false}};
  for (const auto& k : cases) {
    TPlacementPreview preview;
    preview.fits = k.fits;
    preview.parts = {{16, 15, 5, k.dir}};
    TMarkList marks;
    AddPlacementPreview(preview, 0, 0, c, marks);
    int dx = 0, dy = 0;
    RotateHexOffset(0, 2, k.dir, dx, dy);
    std::set<std::pair<int32_t, int32_t>> door;
    for (const TMarkItem& m : std::vector<TMarkItem>(marks.begin() + 8, marks.end())) {
      EXPECT_EQ(m.set, kPlacementHexSet);
      EXPECT_EQ(m.placement, k.fits ? 2 : 1) << k.dir;
      for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i) {
          int32_t sx = 0, sy = 0;
          HexToScreen(16 + dx + i, 15 + dy + j, sx, sy);
          if (sx == m.x && sy == m.y) door.insert({i, j});
        }
    }
    // the nine less the two that are the building's own
    EXPECT_EQ(marks.size(), 8u + 7u) << k.dir;
    EXPECT_EQ(door.size(), 7u) << k.dir;
    EXPECT_TRUE(door.count({0, 0})) << k.dir;
  }
  // a door next to the building, or none, adds nothing
  row.entrances.pairs = {{0, 1}};
  EXPECT_EQ(EntranceAwayFromShape(row), nullptr);
  row.entrances.pairs.clear();
  row.entrances.count = 0;
  EXPECT_EQ(EntranceAwayFromShape(row), nullptr);
}

TEST_F(Placing, EveryRefusalOfTheSiteCheckHasItsText) {
  const struct {
    const char* error;
    int32_t text;
  } cases[] = {{"", kTextSitePeople},
               {"Cannot build on map border", kTextSiteOffMap},
               {"Cannot build on another unit", kTextSiteOccupied},
               {"Cannot build on uknown", kTextSiteUnexplored},
               {"Cannot build on water", kTextSiteWater},
               {"Cannot build on this terrain", kTextSiteTerrain},
               {"Entrance cannot be on blocking hex", kTextSiteEntrance},
               {"Cannot link extension to factory", kTextSiteNoFactory},
               {"Oil source not found", kTextSiteNoDeposit},
               {"Too many bases!", kTextSiteTooManyBases},
               {"Building shape error!", kTextSiteUnfit}};
  for (const auto& c : cases) EXPECT_EQ(SiteRefusalText(c.error), c.text) << c.error;
  // a second depot too near the first: the base rule's text, also when clicked
  BeginBuildingPlacement(0);
  Over(20, 12);
  EXPECT_EQ(GameMouse().placementState, 2);
  EXPECT_EQ(GameMouse().placement.refusalText, kTextDepotTooClose);
  shown.clear();
  Click(20, 12);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(shown, (std::vector<int32_t>{kTextDepotTooClose}));
  EXPECT_EQ(GameMouse().mode, kMousePending);
}

// The formation preview: the move cursor's picture at every member's place but the leader's,
// which the mouse shows, at view pixels.
TEST_F(Selecting, TheFormationPreviewMarksEveryMembersPlace) {
  CursorSlots[3].name = "move";
  TGameMouseState& m = GameMouse();
  m.mode = kMouseFormation;
  m.formation = {{1, 0, 0}, {2, 1, 0}, {3, 0, 2}};
  int32_t sx = 0, sy = 0;
  HexToScreen(20, 20, sx, sy);
  m.x = sx, m.y = sy;
  UpdateMouseInput();
  EXPECT_EQ(m.cursor, 3);
  TMarkList marks;
  AddFormationPreviewMarks(100, 50, marks);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].set, "cursors\\move");
  EXPECT_EQ(marks[0].x, sx + 28 - 100);
  EXPECT_EQ(marks[0].y, sy - 50);  // a flat map: no height between the places
  EXPECT_EQ(marks[1].x, sx - 28 - 100);
  EXPECT_EQ(marks[1].y, sy + 36 - 50);
  m.formation.clear();
  UpdateMouseInput();
  EXPECT_EQ(m.mode, kMouseNormal);  // an empty formation ends the formation mode
  marks.clear();
  AddFormationPreviewMarks(0, 0, marks);
  EXPECT_TRUE(marks.empty());
  CursorSlots[3].name.clear();
}

TEST_F(Selecting, ClickMarkers) {
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(AddClickMarker(0, 0, 10, 10, nullptr, 1));
  EXPECT_FALSE(AddClickMarker(0, 0, 10, 10, nullptr, 1));  // the 101st
  ClearClickMarkers();
  pjednotka u = Soldier(10, 10);
  testcommand::CommandTest::DrawAt(u, 40, 60);
  EXPECT_FALSE(AddClickMarker(0, 0, -5, 3, nullptr, 2));  // off the map
  EXPECT_TRUE(AddClickMarker(0, 0, -5, 3, u, 2));         // on a unit: always
  EXPECT_TRUE(AddClickMarker(0, 0, 10, 10, nullptr, 1));
  EXPECT_EQ(ClickMarkers().slots[1].targetX, 40);
  // Five pictures: drawn at frames 1..5, freed at the sixth step; the top stays while slot 2 runs.
  for (int step = 1; step <= 5; ++step) AnimateClickMarkers();
  ClickMarkers().slots[2].frame = 0;
  AnimateClickMarkers();
  EXPECT_FALSE(ClickMarkers().slots[1].active);
  EXPECT_EQ(ClickMarkers().top, 2);
  int32_t x = 0, y = 0;
  ClickMarkers().slots[2].frame = 5;
  ClickMarkerPoint(ClickMarkers().slots[2], x, y);
  int hx = 0, hy = 0;
  HexToScreen(10, 10, hx, hy);
  EXPECT_EQ(x, hx);
  for (int step = 0; step < 6; ++step) AnimateClickMarkers();
  EXPECT_FALSE(ClickMarkers().slots[2].active);
  EXPECT_EQ(ClickMarkers().top, 1);  // the top falls by one as the top slot ends
}

TEST_F(Selecting, ButtonKeysAndStop) {
  EXPECT_EQ(CommandButtonKeyCode(5), 0xBB05);
  EXPECT_EQ(ActionFromButtonKey(0xBB05), 5);
  EXPECT_EQ(ActionFromButtonKey(0xFB05), kNoButtonAction);  // shares bits with 0xBB but is not it
  EXPECT_EQ(ActionFromButtonKey(0x3B05), kNoButtonAction);
  EXPECT_EQ(ActionFromButtonKey(0x0041), kNoButtonAction);
  pjednotka a = Soldier(10, 10);
  SelectLeaderFirst({a});
  EXPECT_TRUE(HandleGameKeyDown(CommandButtonKeyCode(5), 0));  // Attack: pending
  EXPECT_EQ(GameMouse().mode, kMousePending);
  EXPECT_EQ(GameMouse().pendingType, 2);
  EXPECT_TRUE(HandleGameKeyDown(CommandButtonKeyCode(3), 0));  // Stop ends it and sends nothing
  EXPECT_EQ(GameMouse().mode, kMouseNormal);
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(HandleGameKeyDown(CommandButtonKeyCode(3), kShiftBit));
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], "000120+S0001:0001");
  // AttackPrior needs no leader and a sole selected unit.
  Sent().clear();
  RunButtonAction(7, 0);
  EXPECT_TRUE(Sent().empty());
  pjednotka enemy = Person(2, 1, 20, 20);
  DeselectAllUnits();
  SetUnitSelected(enemy, true);
  RunButtonAction(7, 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], "000120>80001:" + ZeroPad4(enemy->id) + " par:0001 ");
}

TEST_F(Selecting, AltBuildsAFormationAndALeftPressSendsIt) {
  pjednotka a = Soldier(10, 10), b = Soldier(11, 10);
  SelectLeaderFirst({a, b});
  EXPECT_TRUE(HandleGameKeyDown(18, kAltBit));
  EXPECT_EQ(GameMouse().mode, kMouseFormation);
  int hx = 0, hy = 0;
  HexToScreen(20, 20, hx, hy);
  HandleGameMouse(hx, hy, kLeftButtonBit);
  HandleGameMouse(hx, hy, 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], "000120>f0002:" + ZeroPad4(a->id) + "(0020,0020)," + ZeroPad4(b->id) + "(0021,0020)");
  EXPECT_TRUE(HandleGameKeyUp(18, 0));
  EXPECT_EQ(GameMouse().mode, kMouseNormal);
}

TEST_F(Selecting, TheFormationPreviewPlacesTheMembersAndStartsTheirMarkers) {
  pjednotka a = Soldier(10, 10), b = Soldier(12, 11);
  SelectLeaderFirst({a, b});
  HexAt(22, 21).height = 5;
  ASSERT_TRUE(HandleGameKeyDown(18, kAltBit));
  int hx = 0, hy = 0;
  HexToScreen(20, 20, hx, hy);
  HandleGameMouse(hx, hy, 0);
  UpdateMouseInput();
  const auto& p = GameMouse().previewPoints;
  EXPECT_EQ(p[0], (std::pair<int32_t, int32_t>{hx, hy}));
  EXPECT_EQ(p[1], (std::pair<int32_t, int32_t>{hx + 28 * 2 - 14, hy + 18 - 15}));
  HandleGameMouse(hx, hy, kLeftButtonBit);
  EXPECT_EQ(ClickMarkers().slots[2].startX, p[1].first);
  EXPECT_EQ(ClickMarkers().slots[2].kind, 1);
  // A formation that lost every member ends the mode.
  GameMouse().formation.clear();
  UpdateMouseInput();
  EXPECT_EQ(GameMouse().mode, kMouseNormal);
}


// What the cursor shows over the map, for the normal mode and for pending orders.
TEST_F(Selecting, TheCursorShowsWhatAClickWouldDo) {
  pjednotka soldier = Soldier(10, 10);
  pjednotka friendly = Soldier(14, 14);
  pjednotka enemy = Person(2, 1, 18, 18);
  enemy->footprintKind = 1;
  for (auto& seen : enemy->seenBy) seen = 1;
  for (pjednotka u : {soldier, friendly, enemy}) {
    int x = 0, y = 0;
    HexToScreen(u->x, u->y, x, y);
    DrawAt(u, x, y);
  }
  SelectLeaderFirst({soldier});
  const auto over = [](int32_t col, int32_t row) {
    int x = 0, y = 0;
    HexToScreen(col, row, x, y);
    HandleGameMouse(x, y, 0);
    UpdateMouseInput();
    return std::pair<int32_t, int32_t>{GameMouse().cursor, GameMouse().cursorColour};
  };
  EXPECT_EQ(over(25, 25), (std::pair<int32_t, int32_t>{53, 1}));  // move
  EXPECT_EQ(over(14, 14), (std::pair<int32_t, int32_t>{73, 2}));  // follow a friend
  EXPECT_EQ(over(18, 18), (std::pair<int32_t, int32_t>{52, 3}));  // attack an enemy
  // Pending orders whose cursor does not depend on the target's answer.
  struct Case {
    int32_t type, cursor, colour;
  };
  for (const Case& c : {Case{3, 4, 1}, Case{4, 5, 1}, Case{6, 9, 1}, Case{11, 10, 1}, Case{16, 2, 4},
                        Case{25, 15, 1}, Case{29, 14, 1}, Case{43, 2, 3}, Case{45, 2, 1}, Case{51, 12, 3}}) {
    GameMouse().mode = kMousePending;
    GameMouse().pendingType = c.type;
    EXPECT_EQ(over(25, 25), (std::pair<int32_t, int32_t>{c.cursor, c.colour})) << "type " << c.type;
  }
  // A move order over a person that could be followed.
  GameMouse().pendingType = 1;
  EXPECT_EQ(over(25, 25).first, 3);
  EXPECT_EQ(over(14, 14).first, 23);
  // Over the acting unit's own face outside the map view: centre on it.
  GameMouse().mode = kMouseNormal;
  GameMouse().outsideView = true;
  GameMouse().faceUnit = soldier;
  UpdateMouseInput();
  EXPECT_EQ(GameMouse().cursor, 74);
  GameMouse().outsideView = false;
  GameMouse().faceUnit = nullptr;
}

TEST(GameCursor, FramesOfTheCursorSets) {
  TGameMouseState m;
  struct Case {
    uint8_t mode, shift;
    int32_t cursor;
    bool animate;
    uint32_t ms;
    int32_t frame;
  };
  for (const Case& c : {Case{kMouseNormal, 0, 2, true, 320, 3}, Case{kMouseNormal, kLeftButtonBit, 2, true, 320, 1},
                        Case{kMouseNormal, 0, 52, true, 320, 1},
                        Case{kMouseNormal, 0, 53, true, 320, 1}, Case{kMousePending, 0, 13, true, 320, 1},
                        Case{kMousePending, 0, 26, true, 960, 2}, Case{kMousePending, 0, 26, false, 320, 1},
                        Case{kMouseFormation, kLeftButtonBit, 1, false, 800, 6}}) {
    m.mode = c.mode;
    m.shift = c.shift;
    m.cursor = c.cursor;
    m.animateCursor = c.animate;
    EXPECT_EQ(CursorFrameToDraw(m, c.ms), c.frame) << int(c.mode) << " " << c.cursor << " " << c.ms;
  }
}


// Tab walks the own people from the leader on, wrapping round; nobody of another side is taken.
TEST_F(Selecting, TabSelectsTheNextOwnPerson) {
  pjednotka a = Soldier(10, 10);
  Person(2, 1, 12, 12);  // the enemy's
  pjednotka b = Soldier(14, 14);
  SelectNextByTab(0);
  EXPECT_EQ(Selection().leader, a);
  SelectNextByTab(0);
  EXPECT_EQ(Selection().leader, b);
  SelectNextByTab(0);
  EXPECT_EQ(Selection().leader, a) << "the scan wraps round";
  DeselectAllUnits();
  SelectNextByTab(kCtrlBit);  // no current unit: nothing
  EXPECT_EQ(Selection().leader, nullptr);
}

}  // namespace
}  // namespace zk
