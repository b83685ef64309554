/*
 * Checks the table of map areas on a flat 20 x 20 map: numbering, shortcut keys, the colours
 * marked on hexes and the screen bounds. The fixture builds the map before a test and resets the
 * world after it, so the first area added has number 1. Tests add areas with bitmaps from Box,
 * then read the global tables and the hexes that the calls changed.
 */
#include "engine/world/UAreas.h"

#include <gtest/gtest.h>

#include "engine/world/TRowArray.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UWorldState.h"

namespace zk {
namespace {

// A filled rectangle of w x h hexes from (x0, y0).
TAreaBitmap* Box(int x0, int y0, int w, int h) {
  auto* b = new TAreaBitmap{x0, y0, w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 1)};
  return b;
}

class AreasTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildFlatMap(20, 20); }
  void TearDown() override { ResetWorldModel(); }
};

TEST_F(AreasTest, FreeingRenumbersAndRebuildsShortcuts) {
  AddArea("one", 0xFF0000, 1, true, ' ', Box(5, 5, 2, 2));
  AddArea("two", 0x00FF00, 2, true, '3', Box(6, 6, 2, 2));
  AddArea("three", 0x0000FF, 3, true, '7', Box(7, 7, 2, 2));
  AddArea("four", 0x111111, 4, false, '9', Box(8, 8, 2, 2));
  EXPECT_EQ(AreaCount, 4);
  EXPECT_EQ(AreaShortcuts[7], 3);
  // Areas 3 and 4 move down to 2 and 3, and the shortcuts must follow: key 7 goes from 3 to 2, key
  // 9 from 4 to 3, and key 3 of the freed area falls back to 0.
  FreeArea(2);
  EXPECT_EQ(AreaCount, 3);
  EXPECT_EQ(Areas[2]->name, "three");
  EXPECT_EQ(Areas[3]->name, "four");
  EXPECT_EQ(Areas[4], nullptr);
  EXPECT_EQ(AreaShortcuts[3], 0);
  EXPECT_EQ(AreaShortcuts[7], 2);
  EXPECT_EQ(AreaShortcuts[9], 3);
  EXPECT_THROW(FreeArea(4), ERangeError);
  EXPECT_THROW(FreeArea(0), ERangeError);
  FreeAllAreas();
  EXPECT_EQ(AreaCount, 0);
  for (int s : AreaShortcuts) EXPECT_EQ(s, 0);
}

TEST_F(AreasTest, MarkingHexes) {
  HexAt(10, 10).areaColour = 9;
  AddArea("shown", 0, 4, true, ' ', Box(6, 6, 3, 2));
  AddArea("hidden", 0, 0, true, ' ', Box(10, 10, 1, 1));
  MarkAllAreas();
  EXPECT_EQ(HexAt(6, 6).areaColour, 4);
  EXPECT_EQ(HexAt(8, 7).areaColour, 4);
  // The box covers x 6 to 8 and y 6 to 7, so this hex is the first one outside it.
  EXPECT_EQ(HexAt(9, 7).areaColour, 0);
  EXPECT_EQ(HexAt(10, 10).areaColour, 9);  // colour 0 leaves the marks after loading
  SetAreaMapShow(2, 0);
  EXPECT_EQ(HexAt(10, 10).areaColour, 0);  // but the script built-in clears them
  SetAreaMapShow(1, 6);
  EXPECT_EQ(HexAt(7, 6).areaColour, 6);
  SetAreaMapShow(7, 6);  // no such area: ignored
  EXPECT_THROW(SetAreaMapShow(1, 11), ERangeError);
  // A cleared cell bit is not part of the area.
  auto* b = Box(12, 12, 2, 1);
  // The value 2 is not zero but has its lowest bit clear, so marking has to test that bit and not
  // the whole byte.
  b->cells[1] = 2;
  AddArea("holey", 0, 5, true, ' ', b);
  MarkAreaHexes(3, false);
  EXPECT_EQ(HexAt(12, 12).areaColour, 5);
  EXPECT_EQ(HexAt(13, 12).areaColour, 0);
}

TEST_F(AreasTest, BoundsAndMoving) {
  AddArea("a", 0, 1, true, ' ', Box(6, 6, 1, 1));
  const TMapRect r = HexScreenRect(6, 6);
  EXPECT_EQ(Areas[1]->bounds.Left, r.Left);
  EXPECT_EQ(Areas[1]->bounds.Bottom, r.Bottom);
  EXPECT_EQ(r.Left, 28 * 6 - 14 * 6 - 14);
  EXPECT_EQ(r.Top, 18 * 6 - 12);  // flat map at height 0
  MoveAreaXY(1, 8, 7);
  EXPECT_EQ(Areas[1]->bounds.Left, HexScreenRect(8, 7).Left);
  MoveAreaXY(1, 500, 500);  // off the map: the empty bounds
  // Left lies above Right and Top above Bottom, so no point is inside these bounds.
  EXPECT_EQ(Areas[1]->bounds.Left, 100000000);
  EXPECT_EQ(Areas[1]->bounds.Top, 100000000);
  EXPECT_EQ(Areas[1]->bounds.Right, -100000000);
  EXPECT_EQ(Areas[1]->bounds.Bottom, -100000000);
  MoveAreaXY(9, 1, 1);  // ignored
}

TEST_F(AreasTest, TableLimitsAndBadShortcuts) {
  // A rejected shortcut must leave the table as it was, with nothing counted.
  EXPECT_THROW(AddArea("bad", 0, 1, true, 'x', Box(1, 1, 1, 1)), ERangeError);
  EXPECT_EQ(AreaCount, 0);
  for (int i = 1; i <= kMaxAreas; ++i) AddArea("n", 0, 0, true, ' ', Box(1, 1, 1, 1));
  EXPECT_THROW(AddArea("overflow", 0, 0, true, ' ', Box(1, 1, 1, 1)), ERangeError);
  EXPECT_EQ(AreaCount, kMaxAreas);
}

}  // namespace
}  // namespace zk
