// The editor's world: levelling heights, the hex under a map pixel, the selection and the map
// snapshots, the experience values and the mission end of game mode.
#include <gtest/gtest.h>

#include "editor/map/EdHexSets.h"
#include "editor/map/EdWorld.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

#include <algorithm>
#include <vector>

namespace zk::editor {
namespace {

// Checks height levelling, hex picking, selection and snapshots on a 30 by 30 hex map held in
// global state. HexAt, CurrentMap, the selection and Terraforming() are shared by the functions
// called here, so the fixture builds a new map before each test and drops it afterwards. One
// levelling test and the picking test compare a direct method with a full pass over the map on the
// same input. The tests without the fixture pass plain numbers or text and need no map.
class EditorMap : public testing::Test {
 protected:
  void SetUp() override {
    CreateHexMap(30, 30);
    // Terraforming() outlives the map and tests change its method and slope limits, so the
    // defaults are put back on both sides of a test.
    Terraforming() = {};
    EditMode = true;
  }
  void TearDown() override {
    ResetHexMap();
    Terraforming() = {};
  }
};

TEST_F(EditorMap, LevellingPullsTheNeighboursOfARaisedHexUp) {
  // The default limit is 6 per hex, so the heights fall 20, 14, 8, 2 and then stay at 0.
  HexAt(15, 15).height = 20;
  EXPECT_FALSE(LimitHeightSteps());
  EXPECT_EQ(HexAt(15, 15).height, 20);
  EXPECT_EQ(HexAt(16, 15).height, 14);
  EXPECT_EQ(HexAt(15, 14).height, 14);
  EXPECT_EQ(HexAt(17, 15).height, 8);
  EXPECT_EQ(HexAt(18, 15).height, 2);
  EXPECT_EQ(HexAt(19, 15).height, 0);
  EXPECT_TRUE(LimitHeightSteps());
}

TEST_F(EditorMap, LoweringHighHexesBringsARaisedHexDown) {
  // Method 0 lowers instead of raising: beside neighbours at 0 the hex may keep only one step, 6.
  Terraforming().method = 0;
  HexAt(15, 15).height = 20;
  LevelHeights();
  EXPECT_EQ(HexAt(15, 15).height, 6);
  EXPECT_EQ(HexAt(16, 15).height, 0);
}

TEST_F(EditorMap, APitIsFilledUntilItIsNoLongerOne) {
  ForEachMapHex([](int x, int y) { HexAt(x, y).height = 10; });
  // A drop of 3 is within the slope limit of 6, so only the filling of pits can explain the rise
  // to 10.
  HexAt(15, 15).height = 7;
  LevelHeights();
  EXPECT_EQ(HexAt(15, 15).height, 10);
  // A slope of one step per hex is no pit: nothing changes.
  ForEachMapHex([](int x, int y) { HexAt(x, y).height = uint8_t(y); });
  LevelHeights();
  EXPECT_EQ(HexAt(15, 15).height, 15);
}

// Levelling again after an edit starts from the hexes the edit changed: it must reach the very
// heights that levelling the whole map reaches, for both methods, with hexes raised, lowered and
// selected (steeper or gentler limits) between the levellings.
TEST_F(EditorMap, LevellingAfterAnEditEqualsLevellingTheWholeMap) {
  // The fixed seed makes a failure repeatable; the low bits of such a generator repeat quickly, so
  // the lowest 8 are shifted away.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (const int method : {1, 0}) {
    Terraforming().method = method;
    Terraforming().maxSlopeSelected = 1;
    Terraforming().maxSlopeUnselected = 3;
    ForEachMapHex([&](int x, int y) { HexAt(x, y).height = uint8_t(100 + next(40)); });
    LevelHeights();
    for (int round = 0; round < 12; ++round) {
      for (int k = 0; k < 6; ++k) {
        const int x = 2 + int(next(26)), y = 2 + int(next(26));
        if (!HexOnMap(x, y)) continue;
        HexRecord& h = HexAt(x, y);
        // The sum is clamped before the cast, since 230 + 59 = 289 would wrap to 33 in a byte.
        h.height = uint8_t(next(2) ? std::min(255, h.height + int(next(60))) : std::max(0, h.height - int(next(60))));
        if (next(3) == 0) SelectHex(x + 1, y, next(2) ? kSelectAdd : kSelectRemove);
      }
      std::vector<uint8_t> before, after;
      ForEachMapHex([&](int x, int y) { before.push_back(HexAt(x, y).height); });
      LevelHeights();
      ForEachMapHex([&](int x, int y) { after.push_back(HexAt(x, y).height); });
      size_t i = 0;
      // The edited heights are put back so that both levellings start from the same input. Index i
      // is right only because ForEachMapHex visits the hexes in the same order each time.
      ForEachMapHex([&](int x, int y) { HexAt(x, y).height = before[i++]; });
      LevelHeightsEverywhere();
      i = 0;
      int differing = 0;
      ForEachMapHex([&](int x, int y) { differing += HexAt(x, y).height != after[i++]; });
      ASSERT_EQ(differing, 0) << "method " << method << ", round " << round;
      // Without a change here the comparison above would hold even if neither function did
      // anything.
      EXPECT_NE(before, after) << "the edit left nothing to level, round " << round;
    }
  }
}

TEST_F(EditorMap, TheHexUnderAPointComesFromTheGeometryAsFromAScanOfTheMap) {
  ForEachMapHex([](int x, int y) { HexAt(x, y).height = uint8_t((x * 37 + y * 11) % 40); });
  for (int i = 0; i < 400; ++i) {
    const int32_t px = (i * 97) % 900 - 100, py = (i * 61) % 700 - 100;
    // The scan of every hex the editor's first build made.
    int64_t best = 800;
    int32_t bc = -1, br = -1;
    ForEachMapHex([&](int x, int y) {
      int sx = 0, sy = 0;
      HexToScreen(x, y, sx, sy);
      const int64_t d = int64_t(sx - px) * (sx - px) + int64_t(sy - py) * (sy - py);
      // A hex counts while its squared distance is below 800: 28 pixels straight across gives 784
      // and hits, 29 gives 841 and misses. On a tie the hex visited first is kept.
      if (d < best) {
        best = d;
        bc = x;
        br = y;
      }
    });
    int32_t c = -5, r = -5;
    const bool found = ScreenPointToHex(px, py, c, r);
    EXPECT_EQ(found, bc >= 0) << px << "," << py;
    if (found) {
      EXPECT_EQ(c, bc);
      EXPECT_EQ(r, br);
    } else {
      // A miss still writes the row, one past the last, so r is a row of the map only when the
      // result is true.
      EXPECT_EQ(r, CurrentMap->lastRow + 1);
    }
  }
  int32_t c = 0, r = 0;
  EXPECT_FALSE(ScreenPointToHex(100000, 100000, c, r));
  EXPECT_EQ(r, CurrentMap->lastRow + 1);
}

TEST_F(EditorMap, SnapshotsGiveTheMapBackAndCombineIntoTheSelection) {
  const THexSet heights = CaptureHeights();
  EXPECT_EQ(heights.height, CurrentMap->lastRow + 1);
  HexAt(3, 4).height = 9;
  HexAt(10, 10).height = 77;
  RestoreHeights(heights);
  EXPECT_EQ(HexAt(3, 4).height, 0);
  EXPECT_EQ(HexAt(10, 10).height, 0);

  EXPECT_TRUE(CaptureSelection().Empty());
  ApplyToSelection(CaptureSelection());
  EXPECT_TRUE(CaptureSelection().Empty());
  SelectHex(5, 5, kSelectAdd);
  // For a single hex, kSelectReplace does not clear the others: (5, 5) is still in the snapshot
  // below.
  SelectHex(7, 6, kSelectReplace);
  SetHexFlags(8, 8, 6);  // other bits of the flag byte
  const THexSet sel = CaptureSelection();
  // The snapshot is cropped to the selected hexes, columns 5 to 7 and rows 5 to 6. Had the flags
  // at (8, 8) counted, it would be 4 by 4.
  EXPECT_EQ(sel.firstColumn, 5);
  EXPECT_EQ(sel.firstRow, 5);
  EXPECT_EQ(sel.width, 3);
  EXPECT_EQ(sel.height, 2);
  SelectHex(9, 9, kSelectAdd);
  CombineIntoSelection(sel, kSelectRemove);
  EXPECT_FALSE(IsHexSelected(5, 5));
  EXPECT_FALSE(IsHexSelected(7, 6));
  EXPECT_TRUE(IsHexSelected(9, 9));
  SelectHex(5, 5, kSelectAdd);
  CombineIntoSelection(sel, kSelectToggle);
  EXPECT_FALSE(IsHexSelected(5, 5));
  EXPECT_TRUE(IsHexSelected(7, 6));
  ClearSelection();
  // ClearSelection empties the whole flag byte, the 6 set above included.
  EXPECT_EQ(HexFlags(8, 8), 0);
  EXPECT_THROW(SelectHex(261, 0, kSelectAdd), std::out_of_range);
  EXPECT_THROW(SelectHex(0, 200, kSelectAdd), std::out_of_range);

  NodeAt(CurrentMap->nodeRowFirstCol[CurrentMap->firstNodeRow], CurrentMap->firstNodeRow)->cover = 0x35;
  const THexSet grass = CaptureNodeGrass();
  NodeAt(CurrentMap->nodeRowFirstCol[CurrentMap->firstNodeRow], CurrentMap->firstNodeRow)->cover = 0;
  RestoreNodeGrass(grass);
  EXPECT_EQ(NodeAt(CurrentMap->nodeRowFirstCol[CurrentMap->firstNodeRow], CurrentMap->firstNodeRow)->cover, 0x35);

  std::vector<THexSet> areas(3);
  areas[0].width = areas[0].height = 10;
  areas[2].width = 5;
  areas[2].height = 4;
  // The areas hold 100, 0 and 20 hexes, 120 together; the size is 156 above that.
  EXPECT_EQ(AreasMemorySize(areas), 276);
}

TEST_F(EditorMap, ANewMapHasNoSelection) {
  SelectHex(5, 5, kSelectAdd);
  ResetHexMap();
  CreateHexMap(30, 30);
  EXPECT_FALSE(IsHexSelected(5, 5));
}

TEST(EditorExperience, LevelsAndExperience) {
  EXPECT_EQ(ExperienceForLevel(3, 8), 55000);
  EXPECT_EQ(ExperienceForLevel(0, 10), 240000);
  for (int i = 0; i < 50; ++i) {
    const int32_t e = ExperienceForLevel(0, 0);
    EXPECT_GE(e, 0);
    EXPECT_LE(e, 899);
  }
  EXPECT_EQ(LevelsForExperience(0, 3000), 2);
  // The result is levels gained, not the level reached: from 9, even a million points give only
  // one more.
  EXPECT_EQ(LevelsForExperience(9, 1000000), 1);
  EXPECT_EQ(LevelsForExperience(0, 999), 0);
}

TEST(EditorMissionEnd, ResultsOfGameMode) {
  EXPECT_EQ(EditorMissionEnd(2).action, EEditorMissionEnd::kBackToEditMode);
  EXPECT_EQ(EditorMissionEnd(-4).action, EEditorMissionEnd::kBackToEditMode);
  EXPECT_EQ(EditorMissionEnd(4).action, EEditorMissionEnd::kNothing);
  EXPECT_EQ(EditorMissionEnd(-2).queryCommand, 595);
  EXPECT_EQ(EditorMissionEnd(7).action, EEditorMissionEnd::kNothing);
}

// The task names of the hex information, the blank of "u" kept; other characters are unknown.
TEST(EditorTaskNames, EachCodeHasItsName) {
  const std::pair<char, const char*> kCases[] = {{'A', "ukolutok"},  {'u', "ukolvylez "}, {'~', "ukolhledejcile"},
                                                 {'!', "ukolrekvalifikuj"}, {'#', "unknown"}, {' ', "unknown"}};
  for (const auto& [code, name] : kCases) EXPECT_EQ(TaskCodeName(code), name) << code;
}

// The skirmish list's errors: each one in the box until it is answered with Ignore, then none.
TEST(EditorSkirmishListError, IgnoreSilencesTheLaterReports) {
  std::vector<std::string> shown;
  SkirmishListErrorBox = [&shown](const std::string& text) {
    shown.push_back(text);
    // True stands for Ignore: the second report gets it, so the third must not reach the box.
    return shown.size() == 2;
  };
  ReportSkirmishListError("Out of building position list.", 4);
  ReportSkirmishListError("Unsupported kind of building.", 7);
  ReportSkirmishListError("Out of building position list.", 9);
  // The hook is global and holds a reference to the local list, so it must be cleared before the
  // list dies.
  SkirmishListErrorBox = nullptr;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0],
            "McSkirmish: Out of building position list.\nError in Mainlist line 4.\n"
            "[Click Ignore to skip all subsequent McSkirmish errors.]");
}

}  // namespace
}  // namespace zk::editor
