// The editor's tool pages without their widgets: the grass brush (weights, strokes, the mix of
// types, the preview), the grass filter (defaults, generation, limits, its file), the areas
// (colours, names, shortcuts, create, delete, modify), the units page (experience, fuel, edit and
// modify), the unit list (rows, zap, write) and the vehicle picture names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdEnvironment.h"
#include "editor/map/EdGrass.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdUnitTab.h"
#include "editor/map/EdVehiclePictures.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/URandom.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// Builds a bare 30 by 30 map for each test and resets the globals that the brush, filter and area
// functions work on, since those functions take their map, selection and areas from shared state
// and not from arguments. Tests then act through free functions and read the nodes, hexes and
// areas back. FilterMap extends it with its own ground and environment counts.
class TabsMap : public testing::Test {
 protected:
  void SetUp() override {
    ResetWorldModel();
    CreateHexMap(30, 30);
    // No grass anywhere to start with.
    for (int r = CurrentMap->firstNodeRow; r <= CurrentMap->lastNodeRow; ++r)
      for (int c = CurrentMap->nodeRowFirstCol[r]; c <= CurrentMap->nodeRowLastCol[r]; ++c) NodeAt(c, r)->cover2 = 0;
    EditMode = true;
    // A fixed seed makes the random choices, such as grass variants and heights, the same on every
    // run.
    SeedRandomStreams(77);
    GrassBrush() = {};
    GrassBrushComposition().clear();
    ResetAreaTab();
  }
  // Areas, world model and map are global, so whatever a test leaves here would show up in the
  // next one.
  void TearDown() override {
    FreeAllAreas();
    ResetWorldModel();
    ResetHexMap();
  }
  // The node whose screen point lies nearest the middle of the map, and that point.
  static void MiddleNode(int& col, int& row, int& x, int& y) {
    HexToNodeXY(15, 15, col, row);
    NodeToScreenPos(col, row, x, y);
  }
};

TEST(GrassBrush, TheWeightFallsOffAsARootOfTheDistanceInAFlattenedEllipse) {
  TGrassBrushSettings s;  // strength 16, radius 20, hardness 20
  double v = 0;
  ASSERT_TRUE(GrassBrushValue(s, 0, 0, v));
  EXPECT_DOUBLE_EQ(v, 16);
  ASSERT_TRUE(GrassBrushValue(s, 15, 0, v));
  // At 15 of radius 20 a quarter of the way to the rim is left; hardness 20 takes its square root,
  // so the weight is 16 * 0.5 = 8.
  EXPECT_NEAR(v, 16 * std::sqrt(0.25), 1e-9);
  // Vertically the brush reaches 0.866 of its radius.
  ASSERT_TRUE(GrassBrushValue(s, 0, 17, v));
  // The vertical reach is 0.866 * 20 = 17.32, so 17 is still inside and 17.4 is not.
  EXPECT_FALSE(GrassBrushValue(s, 0, 17.4, v));
  EXPECT_FALSE(GrassBrushValue(s, 20, 0, v));  // the rim is outside
  s.hardness = 10;                             // exponent 1: a straight fall-off
  ASSERT_TRUE(GrassBrushValue(s, 10, 0, v));
  EXPECT_NEAR(v, 8, 1e-9);
}

TEST_F(TabsMap, AStrokeGrowsOnlyWithShiftAndCutsWithAlt) {
  int col, row, x, y;
  MiddleNode(col, row, x, y);
  TGrassBrushSettings s;
  s.grassType = 2;
  EXPECT_FALSE(GrassBrushStroke(x, y, 0, s, {}));
  EXPECT_EQ(NodeCoverHeight(*NodeAt(col, row)), 0);
  ASSERT_TRUE(GrassBrushStroke(x, y, kShiftKey, s, {}));
  FogNodeRecord& n = *NodeAt(col, row);
  // The stroke is centred on this node, so it gets the full strength of 16. The type sits in the
  // upper four bits of cover.
  EXPECT_EQ(NodeCoverHeight(n), 16);
  EXPECT_EQ(n.cover >> 4, 2);
  // The variant is kept to show that a second stroke over grown grass raises its height without
  // choosing a new look.
  const uint8_t variant = n.grassColour;
  // Grown again: the variant and type stay.
  s.grassType = 3;
  GrassBrushStroke(x, y, kShiftKey, s, {});
  EXPECT_EQ(NodeCoverHeight(n), 32);
  EXPECT_EQ(n.cover >> 4, 2);
  EXPECT_EQ(n.grassColour, variant);
  // 120 + 16 would be 136, so the height stops at its upper limit of 127.
  SetNodeCoverHeight(n, 120);
  GrassBrushStroke(x, y, kShiftKey, s, {});
  EXPECT_EQ(NodeCoverHeight(n), 127);
  // 5 - 16 would be below zero, so cutting ends at bare ground.
  SetNodeCoverHeight(n, 5);
  GrassBrushStroke(x, y, kAltKey, s, {});
  EXPECT_EQ(NodeCoverHeight(n), 0);
  // The hue moves one step within -3..3.
  s.change = 1;
  for (int i = 0; i < 5; ++i) GrassBrushStroke(x, y, kShiftKey, s, {});
  EXPECT_EQ(n.heightOffset, 3);
  // Six strokes already take the hue from 3 to -3; the other three show that the lower limit
  // holds.
  for (int i = 0; i < 9; ++i) GrassBrushStroke(x, y, kAltKey, s, {});
  EXPECT_EQ(n.heightOffset, -3);
}

TEST_F(TabsMap, WithASelectionTheBrushTouchesOnlyTheSelectedHexesNodes) {
  int col, row, x, y;
  MiddleNode(col, row, x, y);
  SelectHex(20, 20, kSelectAdd);
  TGrassBrushSettings s;
  // The radius reaches hex (20, 20) from the middle. The middle node lies right under the stroke
  // and still stays bare, so the selection alone decides.
  s.radius = 1000;
  GrassBrushStroke(x, y, kShiftKey, s, {});
  EXPECT_EQ(NodeCoverHeight(*NodeAt(col, row)), 0);
  int nx, ny;
  HexToNodeXY(20, 20, nx, ny);
  EXPECT_GT(NodeCoverHeight(*NodeAt(nx, ny)), 0);
}

TEST(GrassBrush, TheMixTakesTheExcessFromTheOtherEntriesFirst) {
  std::vector<TGrassMixEntry> mix;
  AddToComposition(mix, 2);
  AddToComposition(mix, 3);
  // Type 2 is already in the mix, so adding it again makes no second entry.
  AddToComposition(mix, 2);
  ASSERT_EQ(mix.size(), 2u);
  // The sum is 110. Entry 1 is the one being kept, so the excess of 10 comes out of entry 0, which
  // falls from 60 to 50.
  mix[0].percent = 60;
  mix[1].percent = 50;
  BalanceComposition(mix, 1);
  EXPECT_EQ(mix[0].percent, 50);
  EXPECT_EQ(mix[1].percent, 50);
  // The sum is 170, an excess of 70. Entry 1 can give only its 30, and the remaining 40 comes out
  // of entry 0 itself: 140 becomes 100.
  mix[0].percent = 140;
  mix[1].percent = 30;
  BalanceComposition(mix, 0);
  EXPECT_EQ(mix[0].percent, 100);
  EXPECT_EQ(mix[1].percent, 0);
  // The argument is a position in the list and not a grass type. Position 5 does not exist and is
  // ignored, which leaves type 3.
  RemoveFromComposition(mix, 0);
  RemoveFromComposition(mix, 5);
  ASSERT_EQ(mix.size(), 1u);
  EXPECT_EQ(mix[0].type, 3);
}

TEST(GrassBrush, AMixOfSixtyPercentDrawsTypeOneForTheRest) {
  SeedRandomStreams(5);
  const std::vector<TGrassMixEntry> mix = {{2, 30}, {3, 30}};
  int ones = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) ones += DrawCompositionType(mix) == 1;
  // The entries cover 60 percent, so type 1 should come up in 0.4 of the draws. Over 20000 draws
  // the standard deviation is about 0.0035, so the tolerance leaves ample room.
  EXPECT_NEAR(double(ones) / n, 0.4, 0.02);
}

TEST(GrassBrush, ThePreviewShowsTheBrushAtMapScale) {
  TGrassBrushSettings s;
  std::vector<uint32_t> px = GrassBrushPreview(s);
  ASSERT_EQ(px.size(), size_t(kGrassPreviewSize * kGrassPreviewSize));
  auto at = [&](int x, int y) { return px[size_t(y) * kGrassPreviewSize + size_t(x)]; };
  // Green rises with f and red falls from the background's 48: 255 * 0.32 = 81.6 gives 82, and 48
  // * 0.68 = 32.64 gives 33.
  EXPECT_EQ(at(44, 44), (33u << 16) | (82u << 8));  // v 16, f 0.32
  EXPECT_EQ(at(44 + 20, 44), 0x300000u);            // the rim keeps the background
  EXPECT_NE(at(44 + 19, 44), 0x300000u);
  // The preview uses the same flattened ellipse as the brush: 17 rows down lies within 17.32 and
  // 18 does not.
  EXPECT_NE(at(44, 44 + 17), 0x300000u);
  EXPECT_EQ(at(44, 44 + 18), 0x300000u);
  EXPECT_EQ(at(0, 0), 0x300000u);
  // Strength 60 would give f 1.2; it is limited to 1, so the pixel is pure green with no red left.
  s.strength = 60;
  px = GrassBrushPreview(s);
  EXPECT_EQ(at(44, 44), 255u << 8);
  s.strength = -30;  // no grass: the disc keeps the dark red of an empty brush
  px = GrassBrushPreview(s);
  EXPECT_EQ(at(44, 44), 48u << 16);
}

// ---- grass filters ----

class FilterMap : public TabsMap {
 protected:
  void SetUp() override {
    // The base goes first because the loop below walks the hexes of the map it creates.
    TabsMap::SetUp();
    // The rule tables stay as other tests of the program left them; only the counts are the test's.
    grounds_ = highestGround;
    // Both counts are saved before they are overwritten, so that TearDown can put them back for
    // other tests in the same program.
    sets_ = highestEnviroment;
    highestGround = 5;
    highestEnviroment = 2;
    // With ground 1 under every hex, row 1 of the filter's table is the one that decides what
    // grows.
    ForEachMapHex([](int x, int y) { HexAt(x, y).ground = 1; });
    SetGrassFilterDefaults(f);
  }
  void TearDown() override {
    highestGround = grounds_;
    highestEnviroment = sets_;
    TabsMap::TearDown();
  }
  TGrassFilter f;
  int32_t grounds_ = 0, sets_ = 0;
};

TEST_F(FilterMap, TheDefaultsAreAGeneratorOfFlatGrassAwayFromObjects) {
  EXPECT_EQ(f.name, "Default");
  EXPECT_TRUE(f.generator);
  EXPECT_EQ(f.table[3][0].min, 10);
  EXPECT_EQ(f.table[3][0].max, 12);
  EXPECT_EQ(f.table[3][2].min, 8);
  EXPECT_EQ(f.table[3][3].max, 1);
  EXPECT_EQ(f.table[3][5].max, 0);
  EXPECT_EQ(f.convex, 20);
  EXPECT_TRUE(f.useDefaults[1]);
  EXPECT_TRUE(f.useDefaults[101]);
  // The first row of limits is the default one, indexed by node distance from an object: nothing
  // at 0, half at 1, the full height of 10 from 2 on.
  EXPECT_EQ(f.limits[0][0], 0);
  EXPECT_EQ(f.limits[0][1], 5);
  EXPECT_EQ(f.limits[0][2], 10);
}

TEST_F(FilterMap, WithoutASelectionTheFilterChangesNothing) {
  // The default filter is a generator that would grow at least 10 on flat ground, so a height of 0
  // afterwards means the node was not touched.
  ApplyGrassFilter(f);
  int nx, ny;
  HexToNodeXY(10, 10, nx, ny);
  EXPECT_EQ(NodeCoverHeight(*NodeAt(nx, ny)), 0);
}

TEST_F(FilterMap, TheGeneratorGrowsFlatGrassOnTheSelectedHexes) {
  for (int x = 10; x <= 14; ++x) SelectHex(x, 10, kSelectAdd);
  f.table[1][0].flowers = 100;
  ApplyGrassFilter(f);
  int nx, ny;
  HexToNodeXY(12, 10, nx, ny);
  const FogNodeRecord& n = *NodeAt(nx, ny);
  // The lower four bits of cover hold the height, here drawn from the default range of 10 to 12;
  // the upper four hold the type.
  EXPECT_GE(n.cover & 15, 10);
  EXPECT_LE(n.cover & 15, 12);
  EXPECT_EQ(n.cover2, 192);
  EXPECT_EQ(n.grassColour, 12);  // flowers 100: every node flowers
  EXPECT_EQ(n.cover >> 4, 1);
  HexToNodeXY(20, 20, nx, ny);
  EXPECT_EQ(NodeAt(nx, ny)->cover & 15, 0);
  // The filter only clamps what grows there.
  f.generator = false;
  // The fields are min, max and flowers. Grass of 10 to 12 is cut to the new maximum of 3, while
  // the flower colour stays although flowers is now 0.
  f.table[1][0] = {2, 3, 0};
  ApplyGrassFilter(f);
  HexToNodeXY(12, 10, nx, ny);
  EXPECT_EQ(NodeAt(nx, ny)->cover & 15, 3);
  EXPECT_EQ(NodeAt(nx, ny)->grassColour, 12);
}

TEST_F(FilterMap, ALimitOfHalfGivesHalfTheRange) {
  // A building's ring of node distance 1 has limit 5 by default: (10, 12) becomes 5 or 6.
  ForEachMapHex([](int x, int y) { SelectHex(x, y, kSelectAdd); });
  auto* b = new tclovek;
  b->kind = kKindBuilding;
  HexAt(15, 15).unit = b;
  ApplyGrassFilter(f);
  // The hex holds a plain pointer, so it is cleared before the delete; otherwise TearDown would
  // find a dangling unit on the map.
  HexAt(15, 15).unit = nullptr;
  delete b;
  int cx, cy;
  HexToNodeXY(15, 15, cx, cy);
  // The building's own node has distance 0 and limit 0, so nothing grows on it.
  EXPECT_EQ(NodeAt(cx, cy)->cover & 15, 0);
  for (int d = 0; d < 6; ++d) {
    const int v = NodeAt(cx + HexDX[d], cy + HexDY[d])->cover & 15;
    EXPECT_TRUE(v == 5 || v == 6) << d << " " << v;
  }
  // Two steps away the limit is 10 of 10, which leaves the whole range of 10 to 12.
  const int far = NodeAt(cx + 2 * HexDX[0], cy + 2 * HexDY[0])->cover & 15;
  EXPECT_GE(far, 10);
}

TEST_F(FilterMap, AFilterFileReadsBackAsItWasWritten) {
  f.name = "Two words";
  f.table[2][1] = {3, 7, 40};
  f.convex = 33;
  f.useDefaults[2] = false;
  // Environment set n is kept in row n + 1, behind the default row, so row 2 is written below as
  // OBJECT_LIMIT_ENV 1.
  f.limits[2] = {1, 2, 3, 4, 5, 6};
  const std::string text = GrassFilterText(f);
  EXPECT_EQ(text.rfind("FILTER_NAME \"Two words\"", 0), 0u) << text;
  // The marker has 13 characters and ends the text, with no line break after it.
  EXPECT_EQ(text.substr(text.size() - 13), "END_OF_FILTER");
  EXPECT_NE(text.find("\r\n  GENERATOR\r\n"), std::string::npos);
  EXPECT_NE(text.find("  OBJECT_LIMIT_ENV 1\r\n    LIMITS 1 2 3 4 5 6\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  OBJECT_LIMIT_ENV 2\r\n    USE_DEFAULTS\r\n    LIMITS 0 5 10 10 10 10\r\n"), std::string::npos) << text;
  TGrassFilter g;
  ReadGrassFilterText(g, text, "two.egf");
  EXPECT_EQ(g.name, f.name);
  EXPECT_TRUE(g.generator);
  EXPECT_EQ(g.table[2][1].flowers, 40);
  EXPECT_EQ(g.table[5][0].max, 12);
  EXPECT_EQ(g.convex, 33);
  EXPECT_FALSE(g.useDefaults[2]);
  EXPECT_TRUE(g.useDefaults[3]);
  EXPECT_EQ(g.limits[2], f.limits[2]);
  TGrassFilter empty = f;
  // An empty name is still written as a pair of quotes, so the name keeps its place in the text.
  empty.name = "";
  EXPECT_EQ(GrassFilterText(empty).rfind("FILTER_NAME \"\"", 0), 0u);
}

TEST_F(FilterMap, AFileOfOtherGroundsKeepsOrDropsThem) {
  TGrassFilter three = f;
  // The writer covers the grounds up to highestGround, so lowering it for a moment gives the text
  // of a game with three grounds.
  highestGround = 3;
  three.table[1][0] = {1, 2, 3};
  const std::string text = GrassFilterText(three);
  highestGround = 5;
  TGrassFilter g = f;
  // This value serves as a mark: it survives the reading only if grounds absent from the text are
  // left alone.
  g.table[4][0] = {4, 4, 4};
  ReadGrassFilterText(g, text, "three.egf");
  EXPECT_EQ(g.table[1][0].max, 2);
  EXPECT_EQ(g.table[4][0].max, 4);  // the file holds no ground 4
  highestGround = 2;
  TGrassFilter h = f;
  ReadGrassFilterText(h, text, "three.egf");  // ground 3 of the file is read and dropped
  // Ground 1 was taken over even though the same text also holds a ground above the present count
  // of 2.
  EXPECT_EQ(h.table[1][0].flowers, 3);
}

TEST_F(FilterMap, ABrokenFilterFileStopsWithAnError) {
  // Cutting the last 13 characters below takes away exactly END_OF_FILTER, so the reader runs out
  // of text.
  const std::string good = GrassFilterText(f);
  const struct {
    std::string text;
    const char* why;
  } kBad[] = {{good.substr(0, good.size() - 13), "ends early"},
              {"FILTER_NAME x GROUNDS 1 MIN 1 2 3 4 5 6 7 WHAT END_OF_FILTER", "unknown word"},
              {"FILTER_NAME x OBJECT_LIMIT_DEFAULT USE_DEFAULTS END_OF_FILTER", "flag of the default row"},
              {"FILTER_NAME x OBJECT_LIMIT_ENV -5 END_OF_FILTER", "row below -1"},
              {"FILTER_NAME x OBJECT_LIMIT_BUILDINGS LIMITS 1 2 3 4 5 300 END_OF_FILTER", "limit of 300"},
              {"", "empty"}};
  for (const auto& b : kBad) {
    // Each case starts from a fresh copy, so values read before one error cannot affect the next
    // case.
    TGrassFilter g = f;
    EXPECT_THROW(ReadGrassFilterText(g, b.text, "bad.egf"), EReadException) << b.why;
  }
  TGrassFilter g = f;
  // A number that is none names the file and its line.
  try {
    ReadGrassFilterText(g, "FILTER_NAME x CONVEX many END_OF_FILTER", "bad.egf");
    ADD_FAILURE() << "a word for a number was read";
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "bad.egf: 'many' is not a valid integer value (at line 1)");
  }
  // An environment set beyond the game's is read and dropped.
  ReadGrassFilterText(g, "FILTER_NAME x OBJECT_LIMIT_ENV 9 USE_DEFAULTS LIMITS 1 1 1 1 1 1 END_OF_FILTER", "ok.egf");
  // The name arriving and no exception being thrown show that the surplus row 9 was consumed up to
  // the end marker.
  EXPECT_EQ(g.name, "x");
}

TEST(GrassFilterFile, TheNameStaysInsideTheFiltersFolder) {
  EXPECT_EQ(GrassFilterFileName("Meadow"), "editor\\GrassFilters\\Meadow.egf");
  // Each of the six dots and backslashes becomes an underscore, so no step to a parent folder is
  // left in the path.
  EXPECT_EQ(GrassFilterFileName("..\\..\\x"), "editor\\GrassFilters\\______x.egf");
  EXPECT_EQ(GrassFilterFileName(""), "editor\\GrassFilters\\_.egf");
}

// ---- areas ----

TEST(AreaColour, EveryColourIsFullySaturated) {
  SeedRandomStreams(9);
  for (int i = 0; i < 500; ++i) {
    const int32_t c = RandomAreaColour();
    // Red is the lowest byte. Shifts bind tighter than &, so c >> 8 & 255 is the second byte.
    const int r = c & 255, g = c >> 8 & 255, b = c >> 16 & 255;
    EXPECT_EQ(std::max({r, g, b}), 255) << std::hex << c;
    EXPECT_EQ(std::min({r, g, b}), 0) << std::hex << c;
  }
}

TEST_F(TabsMap, NewAreasTakeTheNextNameAndTheFirstFreeDigit) {
  SelectHex(3, 3, kSelectAdd);
  SelectHex(4, 3, kSelectAdd);
  // The return value is the new area's index, counted from 1, and the area takes the hexes
  // selected at that moment.
  ASSERT_EQ(AddNewArea(), 1);
  EXPECT_EQ(Areas[1]->name, "Area01");
  EXPECT_EQ(Areas[1]->shortcut, '1');
  EXPECT_TRUE(Areas[1]->visible);
  // Bit 0 of a cell tells whether the hex belongs to the set.
  EXPECT_TRUE(AreaHexes(1).Cell(4, 3) & 1);
  ClearSelection();
  ASSERT_EQ(AddNewArea(), 2);
  EXPECT_TRUE(AreaHexes(2).Empty());
  AddNewArea();
  // Area 3 takes the digit of area 1, which loses it.
  SetAreaShortcut(3, '1');
  EXPECT_EQ(Areas[1]->shortcut, ' ');
  // AreaShortcuts maps a digit to its area and must agree with the shortcut stored in the area, so
  // both sides are checked.
  EXPECT_EQ(AreaShortcuts[1], 3);
  // Names are not reused after a delete; the last area becomes the active one.
  AreaTab().activeArea = 2;
  // Area 3 moves down into place 2, so the active index stays 2 but now means the former third
  // area.
  DeleteActiveArea();
  EXPECT_EQ(AreaCount, 2);
  EXPECT_EQ(AreaTab().activeArea, 2);
  AddNewArea();
  EXPECT_EQ(Areas[3]->name, "Area04");
  EXPECT_EQ(AreaNameFor(100), "Area100");
  // Deleting the first area moves the others down, so index 1 is valid as long as any are left.
  // Afterwards 0 stands for no active area.
  while (AreaCount > 0) {
    AreaTab().activeArea = 1;
    DeleteActiveArea();
  }
  EXPECT_EQ(AreaTab().activeArea, 0);
}

TEST_F(TabsMap, TenAreasOwnEveryDigitAndTheFiftyFirstIsNotMade) {
  for (int i = 0; i < 10; ++i) AddNewArea();
  // Digits are given out from 1 to 9 and then 0; the eleventh area finds none free and gets a
  // space.
  EXPECT_EQ(Areas[10]->shortcut, '0');
  AddNewArea();
  EXPECT_EQ(Areas[11]->shortcut, ' ');
  while (AreaCount < kMaxAreas) AddNewArea();
  // A full list is reported by index 0, and the count does not change.
  EXPECT_EQ(AddNewArea(), 0);
  EXPECT_EQ(AreaCount, kMaxAreas);
}

TEST_F(TabsMap, ModifyWithAltTakesTheSelectionOutOfTheAreaAndKeepsTheSelection) {
  for (int x = 3; x <= 6; ++x) SelectHex(x, 3, kSelectAdd);
  AddNewArea();
  ClearSelection();
  SelectHex(4, 3, kSelectAdd);
  // The area held hexes 3 to 6 of row 3 and loses hex 4. The selection is only read, so it still
  // holds hex 4 alone.
  ModifyActiveArea(kSelectRemove);
  const THexSet a = AreaHexes(1);
  EXPECT_TRUE(a.Cell(3, 3) & 1);
  EXPECT_FALSE(a.Cell(4, 3) & 1);
  EXPECT_TRUE(IsHexSelected(4, 3));
  EXPECT_FALSE(IsHexSelected(3, 3));
  // Select puts the area into the selection; with Ctrl it toggles.
  SelectActiveArea(kSelectReplace);
  EXPECT_TRUE(IsHexSelected(3, 3));
  EXPECT_FALSE(IsHexSelected(4, 3));
  // The selection is exactly the area's hexes at this point, so toggling them clears it.
  SelectActiveArea(kSelectToggle);
  EXPECT_FALSE(IsHexSelected(3, 3));
  // The minimap mark goes into the area's hexes.
  Areas[1]->mapColour = 4;
  RemarkAreas();
  EXPECT_EQ(HexAt(5, 3).areaColour, 4);
  // Hex 4 was taken out of the area above, so it gets no mark.
  EXPECT_EQ(HexAt(4, 3).areaColour, 0);
}

TEST_F(TabsMap, TheEyeWithAltShowsOneAreaAlone) {
  AddNewArea();
  AddNewArea();
  AddNewArea();
  ToggleAreaVisible(2, true);
  EXPECT_FALSE(Areas[1]->visible);
  EXPECT_TRUE(Areas[2]->visible);
  // Area 2 is already the only one shown, so the same click brings the others back.
  ToggleAreaVisible(2, true);
  EXPECT_TRUE(Areas[1]->visible && Areas[3]->visible);
  ToggleAreaVisible(3, false);
  EXPECT_FALSE(Areas[3]->visible);
}

// ---- units ----

TEST(UnitPage, ExperienceAndLevelsConvertBothWays) {
  EXPECT_EQ(ExperienceForLevel(3, 8), 55000);
  SeedRandomStreams(3);
  for (int i = 0; i < 50; ++i) {
    TUnitTabValues v;
    v.baseSkill[0] = 2;
    v.gained[0] = 3;
    // Switching turns gained from levels into experience points with a random part; the loop
    // checks that this part never changes the level shown or the level converted back.
    SwitchSetExperience(v, true);
    EXPECT_GE(v.gained[0], 7000);
    EXPECT_LE(v.gained[0], 10599);
    EXPECT_EQ(ShownSkill(v, 0), 5);
    SwitchSetExperience(v, false);
    EXPECT_EQ(v.gained[0], 3);
  }
  TUnitTabValues v;
  v.baseSkill[1] = 10;
  v.setExperience = true;
  v.gained[1] = 240000;
  // In points mode the shown skill stays at 10 even with 240000 points, whereas in level mode base
  // and gain are simply added: 10 + 4 = 14.
  EXPECT_EQ(ShownSkill(v, 1), 10);
  v.setExperience = false;
  v.gained[1] = 4;
  EXPECT_EQ(ShownSkill(v, 1), 14);
}

TEST(UnitPage, TheFuelPercentNeedsNoWholeHundredOfCapacity) {
  EXPECT_EQ(FuelPercent(30, 60), 50);  // a capacity below 100 divided by zero before
  // Zero capacity has its own answer, as the division would have no result.
  EXPECT_EQ(FuelPercent(0, 0), 0);
  EXPECT_EQ(FuelPercent(800, 1000), 80);
  // The quotient would be 500 percent; it is limited to 100.
  EXPECT_EQ(FuelPercent(5000, 1000), 100);
}

// ---- vehicle pictures ----

TEST(VehiclePictures, TheFileNameCarriesTheNationAndTheFourParts) {
  EXPECT_EQ(VehicleImageFileName(1, 3, 1, 2, 11), "vehimg-u-03-01-02-11.bmp");
  EXPECT_EQ(VehicleImageFileName(2, 12, 2, 1, 2), "vehimg-a-12-02-01-02.bmp");
  EXPECT_EQ(VehicleImageFileName(3, 1, 1, 1, 100), "vehimg-r-01-01-01-100.bmp");
  // Nation 0 has no letter, and the hyphen that would follow it is left out too.
  EXPECT_EQ(VehicleImageFileName(0, 1, 1, 1, 5), "vehimg-01-01-01-05.bmp");
  EXPECT_EQ(TwoDigitText(7), "07");
  // Two digits are a minimum width and not a limit, so longer numbers stay whole.
  EXPECT_EQ(TwoDigitText(123), "123");
}

}  // namespace
}  // namespace zk::editor
