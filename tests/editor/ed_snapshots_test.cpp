// Undo and redo of heights and terrain through the map snapshots (the capture over rows 0 to the
// last and columns 0 to the last row's last, 255 off the map, and its restore), and the area list
// cleared whole.
#include <gtest/gtest.h>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdWorld.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

class Snapshots : public testing::Test {
 protected:
  void SetUp() override {
    CreateHexMap(12, 10);
    ClearUndoHistory();
  }
  void TearDown() override {
    ClearUndoHistory();
    ClearAreaList();
    ResetHexMap();
  }
};

TEST_F(Snapshots, UndoAndRedoOfHeightsAndTerrainGoThroughTheMapSnapshots) {
  struct TCase {
    uint8_t kind;
    uint8_t HexRecord::*field;
    THexSet (*capture)();
  } cases[] = {{kUndoHeights, &HexRecord::height, CaptureHeights}, {kUndoTerrain, &HexRecord::ground, CaptureTerrain}};
  for (const TCase& t : cases) {
    ForEachMapHex([&](int c, int r) { HexAt(c, r).*t.field = uint8_t((c * 7 + r * 3) % 200 + 1); });
    HexAt(3, 3).*t.field = 255;  // a value the snapshot also uses off the map
    const THexSet before = t.capture();
    PushUndo(t.kind, "edit");
    // The entry holds the map's snapshot: its box from (0, 0), 255 off the map.
    ASSERT_NE(UndoTail(), nullptr);
    const THexSet& saved = UndoTail()->saved;
    EXPECT_EQ(saved.firstColumn, 0);
    EXPECT_EQ(saved.firstRow, 0);
    EXPECT_EQ(saved.height, CurrentMap->lastRow + 1);
    EXPECT_EQ(saved.width, CurrentMap->lastCol[CurrentMap->lastRow] + 1);
    EXPECT_EQ(saved.cells, before.cells);
    int off = 0;
    for (int r = 0; r < saved.height; ++r)
      for (int c = 0; c < saved.width; ++c)
        if (IsHexOutsideMap(c, r)) {
          ++off;
          EXPECT_EQ(saved.Cell(c, r), 255);
        }
    EXPECT_GT(off, 0);
    ForEachMapHex([&](int c, int r) { HexAt(c, r).*t.field = 7; });
    ASSERT_TRUE(UndoLast());
    EXPECT_EQ(t.capture().cells, before.cells) << int(t.kind);
    EXPECT_EQ(HexAt(3, 3).*t.field, 255);
    ASSERT_TRUE(RedoLast());
    bool allSeven = true;
    ForEachMapHex([&](int c, int r) { allSeven = allSeven && HexAt(c, r).*t.field == 7; });
    EXPECT_TRUE(allSeven) << int(t.kind);
    ClearUndoHistory();
  }
}

TEST_F(Snapshots, ClearingTheAreaListLeavesNoAreaOwnerOrCounter) {
  SelectHex(2, 2, kSelectReplace);
  const int first = AddNewArea();
  ASSERT_GT(first, 0);
  const std::string firstName = Areas[first]->name;
  SelectHex(4, 4, kSelectReplace);
  ASSERT_GT(AddNewArea(), 0);
  ASSERT_EQ(AreaCount, 2);
  ClearAreaList();
  EXPECT_EQ(AreaCount, 0);
  EXPECT_EQ(AreaTab().activeArea, 0);
  EXPECT_EQ(AreaTab().nameCounter, 0);
  for (int d = 0; d < 10; ++d) EXPECT_EQ(AreaShortcuts[d], 0) << d;
  // A new area is the first again: its name and the digit 1.
  const int again = AddNewArea();
  ASSERT_EQ(again, 1);
  EXPECT_EQ(Areas[again]->name, firstName);
  EXPECT_EQ(AreaShortcuts[1], 1);
}

}  // namespace
}  // namespace zk::editor
