// Map editing: each tool with each modifier on a small map, the lasso's boundary, the wand by
// layer, expanding and contracting, the move tool's drag, the undo history (depth, redo, captions,
// a height of 255, grass of another node grid), the clipboard's ground paste, the bulldozer, the
// sources, the water correction, and random edits that undo back to the same map byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdClipboard.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapOps.h"
#include "editor/map/EdUnitTab.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdResize.h"
#include "editor/map/EdSelection.h"
#include "editor/map/EdToolPages.h"
#include "editor/map/EdTools.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdWorld.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/UAreas.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

void EditPoint(int c, int r, int32_t& x, int32_t& y) {
  int sx = 0, sy = 0;
  HexToScreen(c, r, sx, sy);
  x = sx;
  y = sy;
}
bool PressTool(int tool, int c, int r, uint32_t shift = 0, int button = 1) {
  ToolPalette().activeTool = tool;
  int32_t x = 0, y = 0;
  EditPoint(c, r, x, y);
  return EditorMapClick(button, shift, x, y);
}
void DragTool(int tool, int c1, int r1, int c2, int r2, uint32_t shift = 0) {
  ToolPalette().activeTool = tool;
  int32_t x = 0, y = 0;
  EditPoint(c1, r1, x, y);
  EditorMapClick(1, shift, x, y);
  EditPoint(c2, r2, x, y);
  EditorMouseDrag(shift, x, y);
  EditorMapMouseUp(1, shift, x, y);
}
std::vector<std::pair<int, int>> SelectedHexes() {
  std::vector<std::pair<int, int>> s;
  ForEachMapHex([&s](int c, int r) {
    if (IsHexSelected(c, r)) s.emplace_back(c, r);
  });
  return s;
}
// Every byte the history covers and what the analysis derives from it, each named.
std::vector<std::pair<std::string, int>> EditedMapBytes() {
  std::vector<std::pair<std::string, int>> b;
  ForEachMapHex([&b](int c, int r) {
    const HexRecord& h = HexAt(c, r);
    const std::string at = " of hex " + std::to_string(c) + "," + std::to_string(r);
    b.emplace_back("height" + at, h.height);
    b.emplace_back("ground" + at, h.ground);
    b.emplace_back("slope" + at, h.slope);
    b.emplace_back("flags" + at, HexFlags(c, r));
  });
  const HexGrid* g = CurrentMap;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) {
      const FogNodeRecord* n = NodeAt(c, r);
      const std::string at = " of node " + std::to_string(c) + "," + std::to_string(r);
      b.emplace_back("height" + at, n->height);
      b.emplace_back("cover" + at, n->cover * 65536 + n->cover2 * 256 + n->grassColour);
      b.emplace_back("shade" + at, n->gradient * 256 + uint8_t(n->shade));
    }
  return b;
}
std::string FirstMapDifference(const std::vector<std::pair<std::string, int>>& a,
                                   const std::vector<std::pair<std::string, int>>& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i].first + ": " + std::to_string(a[i].second) + " then " + std::to_string(b[i].second);
  return "";
}

class MapEdit : public testing::Test {
 protected:
  void SetUp() override {
    CreateHexMap(30, 30);
    Terraforming() = {};
    EditMode = true;
    EditorView() = {};
    ClearUndoHistory();
    FreeEditorClipboard();
    ToolPalette().activeTool = 1;
    SpecialHexCount = 0;
  }
  void TearDown() override {
    ClearUndoHistory();
    FreeEditorClipboard();
    SpecialHexCount = 0;
    ResetHexMap();
  }
};

TEST_F(MapEdit, TheHandToolsModifiersReplaceAddRemoveAndToggle) {
  struct TCase {
    uint32_t shift;
    bool keeps55, has66;
  } cases[] = {
      {0, false, true},                       // no key: the press replaces the selection
      {kShiftKey, true, true},                // Shift adds
      {kShiftKey | kCtrlKey, true, true},     // Shift wins over Ctrl
      {kCtrlKey, true, false},                // Ctrl toggles the selected hex off
      {kAltKey, true, false},                 // Alt removes
      {kAltKey | kCtrlKey, true, false},      // Alt wins over Ctrl
  };
  for (const TCase& t : cases) {
    ClearSelection();
    SelectHex(5, 5, kSelectAdd);
    SelectHex(6, 6, kSelectAdd);
    // Ctrl and Alt act on the pressed hex (6, 6), which is selected.
    EXPECT_TRUE(PressTool(1, 6, 6, t.shift));
    EXPECT_EQ(IsHexSelected(5, 5), t.keeps55) << t.shift;
    EXPECT_EQ(IsHexSelected(6, 6), t.has66) << t.shift;
  }
  // Each press pushed one selection entry; a right press shows the hex and records nothing.
  const size_t entries = UndoCount();
  int shownC = -1;
  ShowHexInfoHook = [&shownC](int c, int) { shownC = c; };
  EXPECT_FALSE(PressTool(1, 7, 7, 0, 2));
  ShowHexInfoHook = nullptr;
  EXPECT_EQ(shownC, 7);
  EXPECT_EQ(UndoCount(), entries);
}

TEST_F(MapEdit, AHandDragThatJumpsWalksEveryHexBetween) {
  DragTool(1, 5, 10, 15, 10);
  const auto s = SelectedHexes();
  ASSERT_GE(s.size(), 11u);
  for (int c = 5; c <= 15; ++c) EXPECT_TRUE(IsHexSelected(c, 10)) << c;
  EXPECT_EQ(s.size(), 11u);
}

TEST_F(MapEdit, RaiseAndLowerStopAtTheEndsOfTheHeightByte) {
  EXPECT_TRUE(PressTool(10, 10, 10));
  EXPECT_EQ(HexAt(10, 10).height, 1);
  EXPECT_EQ(UndoTail()->description, "Change Height Value");
  EXPECT_TRUE(PressTool(11, 10, 10));
  EXPECT_EQ(HexAt(10, 10).height, 0);
  const size_t entries = UndoCount();
  // Lowering 0 or raising 255 does nothing and records nothing.
  EXPECT_FALSE(PressTool(11, 10, 10));
  ForEachMapHex([](int c, int r) { HexAt(c, r).height = 255; });
  EXPECT_FALSE(PressTool(10, 10, 10));
  EXPECT_EQ(UndoCount(), entries);
  // A press off the map does nothing.
  ToolPalette().activeTool = 10;
  EXPECT_FALSE(EditorMapClick(1, 0, -5000, -5000));
}

TEST_F(MapEdit, TheDeleteToolsClearWaterGrassAndSources) {
  HexAt(4, 4).ground = 5;
  SetHexWaterLevel(4, 4, 9);
  EXPECT_TRUE(PressTool(15, 4, 4));
  EXPECT_EQ(HexAt(4, 4).ground, 1);
  EXPECT_EQ(HexWaterLevel(4, 4), 0);
  EXPECT_EQ(UndoCount(), 0u);  // the water tool records nothing

  int nx = 0, ny = 0;
  HexToNodeXY(8, 8, nx, ny);
  SetNodeCoverHeight(*NodeAt(nx, ny), 40);
  EXPECT_TRUE(PressTool(14, 8, 8));
  EXPECT_EQ(NodeCoverHeight(*NodeAt(nx, ny)), 0);
  EXPECT_EQ(UndoTail()->description, "Remove grass");
  EXPECT_TRUE(UndoLast());
  EXPECT_EQ(NodeCoverHeight(*NodeAt(nx, ny)), 40);

  ASSERT_TRUE(CreateSource(3, 3, 1));
  ASSERT_TRUE(CreateSource(6, 3, 2));
  ASSERT_TRUE(CreateSource(9, 3, 1));
  EXPECT_TRUE(PressTool(16, 6, 3));
  EXPECT_EQ(SpecialHexCount, 2);
  EXPECT_EQ(HexAt(6, 3).specialHex, 0);
  EXPECT_EQ(HexAt(9, 3).specialHex, 2);
  EXPECT_EQ(SpecialHexes[2].x, 9);
  EXPECT_FALSE(PressTool(16, 6, 3));
}

TEST_F(MapEdit, SourcesAreRefusedOnSourcesAndBeyondTheTable) {
  ASSERT_TRUE(CreateSource(3, 3, 1));
  EXPECT_FALSE(CreateSource(3, 3, 2));
  EXPECT_EQ(LastEditorError(), "Can't create source on another source !");
  int made = 1;
  ForEachMapHex([&made](int c, int r) {
    if (HexAt(c, r).specialHex == 0 && CreateSource(c, r, 1)) ++made;
  });
  EXPECT_EQ(made, kMaxMarkedSpecialHexes);
  EXPECT_EQ(LastEditorError(), "Too many sources! Maxspecs " + std::to_string(kMaxMarkedSpecialHexes));
  // Every source's hex still leads to its entry.
  for (int i = 1; i <= SpecialHexCount; ++i) EXPECT_EQ(HexAt(SpecialHexes[i].x, SpecialHexes[i].y).specialHex, i);
  // A mine within four hexes of an oil source makes none; five hexes away it does.
  SpecialHexCount = 0;
  ForEachMapHex([](int c, int r) { HexAt(c, r).specialHex = 0; });
  ASSERT_TRUE(CreateSource(10, 10, 1));
  CreateSourceForMine(29, 14, 10);
  EXPECT_EQ(SpecialHexCount, 1);
  CreateSourceForMine(29, 15, 10);
  EXPECT_EQ(SpecialHexCount, 2);
  CreateSourceForMine(30, 16, 12);  // a siberite mine wants siberite
  EXPECT_EQ(SpecialHexCount, 3);
}

TEST_F(MapEdit, TheLassoCountsItsBoundaryAndNeverItsHorizontalEdges) {
  const std::vector<std::pair<int32_t, int32_t>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct TCase {
    double x, y;
    bool in;
  } cases[] = {{5, 5, true}, {0, 5, true}, {10, 5, true}, {15, 5, false}, {-1, 5, false},
               {5, 10, false},  // the lower horizontal edge: [L.y, U.y) leaves its row out
               {5, 0, true}};
  for (const TCase& t : cases) EXPECT_EQ(PointInPolygon(square, t.x, t.y), t.in) << t.x << "," << t.y;
  // Fewer than three points, or all on a line: only a point on an edge counts.
  const std::vector<std::pair<int32_t, int32_t>> line = {{0, 0}, {10, 10}, {20, 20}};
  EXPECT_TRUE(PointInPolygon(line, 5, 5));
  EXPECT_FALSE(PointInPolygon(line, 6, 5));
  // A lasso around three hexes' centres on the map selects them, with Shift adding to others.
  SelectHex(1, 1, kSelectAdd);
  ToolPalette().activeTool = 2;
  int32_t x = 0, y = 0;
  EditPoint(10, 10, x, y);
  EditorMapClick(1, kShiftKey, x - 20, y - 10);
  EditorMouseDrag(kShiftKey, x + 70, y - 10);
  EditorMouseDrag(kShiftKey, x + 70, y + 5);
  EditorMouseDrag(kShiftKey, x - 20, y + 5);
  EditorMapMouseUp(1, kShiftKey, x - 20, y + 5);
  EXPECT_TRUE(IsHexSelected(1, 1));
  EXPECT_TRUE(IsHexSelected(10, 10));
  EXPECT_TRUE(IsHexSelected(11, 10));
  EXPECT_TRUE(IsHexSelected(12, 10));
  EXPECT_EQ(SelectedHexes().size(), 4u);
}

TEST_F(MapEdit, TheWandFloodsTheEditedLayer) {
  // Terrain: a ring of ground 3 around (15, 15) stops the fill of ground 1.
  EditorView().activeLayer = 2;
  ForEachMapHex([](int c, int r) {
    const int d = HexDistance(15, 15, c, r);
    HexAt(c, r).ground = d == 3 ? 3 : 1;
  });
  EXPECT_TRUE(PressTool(4, 15, 15));
  int inside = 0;
  ForEachMapHex([&inside](int c, int r) {
    const int d = HexDistance(15, 15, c, r);
    EXPECT_EQ(IsHexSelected(c, r), d < 3) << c << "," << r;
    inside += d < 3;
  });
  EXPECT_EQ(inside, 19);
  // Height with both checks off: the whole map.
  EditorView().activeLayer = 1;
  WandSettings() = {false, false, false};
  EXPECT_TRUE(PressTool(4, 2, 2));
  int all = 0, selected = 0;
  ForEachMapHex([&](int c, int r) {
    ++all;
    selected += IsHexSelected(c, r);
  });
  EXPECT_EQ(selected, all);
  // Units: never alike; a flood selects only the hex pressed, the whole-map variant nothing.
  EditorView().activeLayer = 5;
  EXPECT_TRUE(PressTool(4, 2, 2));
  EXPECT_EQ(SelectedHexes().size(), 1u);
  WandSettings().allHexes = true;
  EXPECT_TRUE(PressTool(4, 2, 2));
  EXPECT_TRUE(SelectedHexes().empty());
  WandSettings() = {};
  // No scratch bit is left behind.
  ForEachMapHex([](int c, int r) { EXPECT_EQ(HexFlags(c, r) & ~1, 0); });
}

TEST_F(MapEdit, ExpandAndContractKeepToTheMap) {
  const int r0 = CurrentMap->firstRow, c0 = CurrentMap->firstCol[r0];
  SelectHex(c0, r0, kSelectAdd);
  ExpandSelection();
  for (auto [c, r] : SelectedHexes()) EXPECT_TRUE(HexOnMap(c, r));
  EXPECT_EQ(SelectedHexes().size(), size_t(1 + [&] {
              int n = 0;
              for (int d = 0; d < 6; ++d) n += HexOnMap(c0 + HexDX[d], r0 + HexDY[d]);
              return n;
            }()));
  // Contracting a selection of the whole map keeps it whole: the edge does not erode it.
  SetSelectionForAllHexes(kSelectAdd);
  const size_t all = SelectedHexes().size();
  ContractSelection();
  EXPECT_EQ(SelectedHexes().size(), all);
  ClearSelection();
  SelectHex(10, 10, kSelectAdd);
  ExpandSelection();
  EXPECT_EQ(SelectedHexes().size(), 7u);
  ContractSelection();
  EXPECT_EQ(SelectedHexes().size(), 1u);
}

TEST_F(MapEdit, DraggingTheSelectionOneHexAndBackLeavesItAsItWas) {
  SelectHex(10, 10, kSelectAdd);
  SelectHex(11, 10, kSelectAdd);
  SelectHex(11, 11, kSelectAdd);
  const auto before = SelectedHexes();
  ToolPalette().activeTool = 3;
  int32_t x = 0, y = 0;
  EditPoint(10, 10, x, y);
  EditorMapClick(1, 0, x, y);
  EditPoint(11, 10, x, y);
  EditorMouseDrag(0, x, y);
  EXPECT_TRUE(IsHexSelected(12, 10));
  EXPECT_FALSE(IsHexSelected(10, 10));
  EditPoint(10, 10, x, y);
  EditorMouseDrag(0, x, y);
  EditorMapMouseUp(1, 0, x, y);
  EXPECT_EQ(SelectedHexes(), before);
  // Parts moved beyond the map's edge are lost.
  ClearSelection();
  const int r = 10, last = CurrentMap->lastCol[r];
  SelectHex(last, r, kSelectAdd);
  SelectHex(last - 1, r, kSelectAdd);
  EditPoint(last - 1, r, x, y);
  EditorMapClick(1, 0, x, y);
  EditPoint(last, r, x, y);
  EditorMouseDrag(0, x, y);
  EditPoint(last - 1, r, x, y);
  EditorMouseDrag(0, x, y);
  EXPECT_EQ(SelectedHexes(), (std::vector<std::pair<int, int>>{{last - 1, r}}));
}

TEST_F(MapEdit, AGroundPasteLaysTheReliefOnTheLowestGroundUnderIt) {
  HexAt(5, 8).height = 10;
  HexAt(6, 8).height = 12;
  HexAt(7, 8).height = 15;
  HexAt(6, 8).ground = 7;
  for (int c = 5; c <= 7; ++c) SelectHex(c, 8, kSelectAdd);
  int oc = 0, orow = 0;
  ASSERT_TRUE(CopySelection(oc, orow));
  EXPECT_EQ(oc, 5);
  EXPECT_EQ(orow, 8);
  ForEachMapHex([](int c, int r) { HexAt(c, r).height = 3; });
  HexAt(16, 14).height = 9;  // the lowest ground under the paste is 3
  // Paste at (15, 14): the same row parity, the same shape. Levelling keeps the slopes within 6.
  Terraforming().maxSlopeUnselected = Terraforming().maxSlopeSelected = 6;
  PasteSelection(15, 14, true, false);
  EXPECT_EQ(HexAt(15, 14).height, 3);
  EXPECT_EQ(HexAt(16, 14).height, 5);
  EXPECT_EQ(HexAt(17, 14).height, 8);
  EXPECT_EQ(HexAt(16, 14).ground, 7);
  // Two entries were pushed, heights then terrain; undoing both gives the flat map back.
  EXPECT_EQ(UndoTail()->description, "Paste Selection - te");
  EXPECT_TRUE(UndoLast());
  EXPECT_TRUE(UndoLast());
  EXPECT_EQ(HexAt(16, 14).height, 9);
  EXPECT_EQ(HexAt(16, 14).ground, 1);
  // Nothing selected: no copy, and the clipboard stays.
  ClearSelection();
  EXPECT_FALSE(CopySelection(oc, orow));
  EXPECT_EQ(oc, -1);
  EXPECT_NE(EditorClipboard(), nullptr);
}

TEST_F(MapEdit, ACopyFromAnOddRowPastesOnAnEvenRowWithItsShape) {
  for (int c = 6; c <= 8; ++c) SelectHex(c, 9, kSelectAdd);
  SelectHex(7, 10, kSelectAdd);
  HexAt(7, 10).ground = 6;
  int oc = 0, orow = 0;
  ASSERT_TRUE(CopySelection(oc, orow));
  ASSERT_TRUE(EditorClipboard()->oddStart);
  int paste = 0;
  PasteSelection(oc + 4, orow + 1, true, false);  // an even row
  ForEachMapHex([&paste](int c, int r) { paste += HexAt(c, r).ground == 6; });
  EXPECT_EQ(paste, 2);  // the copied hex and its paste
}

TEST_F(MapEdit, TheBulldozerFlattensTheSelectionToItsLowestHex) {
  HexAt(5, 5).height = 7;
  HexAt(6, 5).height = 3;
  HexAt(7, 5).height = 9;
  for (int c = 5; c <= 7; ++c) HexAt(c, 5).ground = 4, SelectHex(c, 5, kSelectAdd);
  BulldozeSelection();
  for (int c = 5; c <= 7; ++c) {
    EXPECT_EQ(HexAt(c, 5).height, 3);
    EXPECT_EQ(HexAt(c, 5).ground, 1);
  }
  EXPECT_EQ(UndoTail()->description, "Bulldozer selection");
  UndoLast();
  EXPECT_EQ(HexAt(5, 5).height, 7);
  EXPECT_EQ(HexAt(7, 5).height, 9);
  EXPECT_EQ(HexAt(5, 5).ground, 1);  // the grounds are not part of its entry
}

TEST_F(MapEdit, WaterCorrectionFollowsTheDepthLimit) {
  struct TCase {
    int water, height, ground;
    int waterAfter, groundAfter;
  } cases[] = {{10, 20, 2, 0, 2}, {30, 20, 2, 30, 4}, {25, 20, 2, 25, 5}, {20, 20, 2, 20, 2}, {28, 20, 2, 28, 5}};
  int c = 3;
  for (const TCase& t : cases) {
    HexAt(c, 5).height = uint8_t(t.height);
    HexAt(c, 5).ground = uint8_t(t.ground);
    SetHexWaterLevel(c, 5, uint8_t(t.water));
    c += 4;
  }
  CorrectWaterAndTerrain();
  c = 3;
  for (const TCase& t : cases) {
    EXPECT_EQ(HexWaterLevel(c, 5), t.waterAfter) << t.water;
    EXPECT_EQ(HexAt(c, 5).ground, t.groundAfter) << t.water;
    c += 4;
  }
  // With a selection only the selected hexes are corrected.
  SetHexWaterLevel(3, 5, 5);
  SetHexWaterLevel(7, 5, 5);
  SelectHex(3, 5, kSelectAdd);
  CorrectWaterAndTerrain();
  EXPECT_EQ(HexWaterLevel(3, 5), 0);
  EXPECT_EQ(HexWaterLevel(7, 5), 5);
  // Set unreachable marks only the selection.
  SetSelectionUnreachable(true);
  EXPECT_EQ(HexAt(3, 5).blocked, 1);
  EXPECT_EQ(HexAt(7, 5).blocked, 0);
}

TEST_F(MapEdit, TheHistoryKeepsTwentyAndANewEditClearsRedo) {
  for (int i = 0; i < 21; ++i) {
    ASSERT_TRUE(PressTool(10, CurrentMap->firstCol[12] + 1 + i % 20, 12));
  }
  EXPECT_EQ(UndoCount(), 20u);
  int undone = 0;
  while (UndoLast()) ++undone;
  EXPECT_EQ(undone, 20);
  // The first raise was never undone: it fell out of the history.
  EXPECT_EQ(HexAt(CurrentMap->firstCol[12] + 1, 12).height, 1);
  EXPECT_EQ(RedoCount(), 20u);
  // Redo pushes onto the undo list with the list trimmed; a new edit empties the redo list.
  EXPECT_TRUE(RedoLast());
  EXPECT_EQ(UndoCount(), 1u);
  EXPECT_EQ(UndoItemCaption(), "&Undo Change Height Value");
  EXPECT_EQ(RedoItemCaption(), "&Redo Change Height Value");
  PressTool(11, CurrentMap->firstCol[12] + 1, 12);
  EXPECT_EQ(RedoCount(), 0u);
  EXPECT_FALSE(RedoLast());
  EXPECT_EQ(RedoItemCaption(), "&Redo");
  // A description of 25 characters keeps its first 20.
  PushSelectionUndo("abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(UndoTail()->description, "abcdefghijklmnopqrst");
  EXPECT_EQ(UndoItemCaption(), "&Undo abcdefghijklmnopqrst");
}

TEST_F(MapEdit, UndoGivesBackAHeightOf255AndAnEmptySelection) {
  HexAt(9, 9).height = 255;
  PushHeightsUndo("Change Height Value");
  HexAt(9, 9).height = 100;
  UndoLast();
  EXPECT_EQ(HexAt(9, 9).height, 255);
  // Nothing selected before a Select All: its undo clears the whole selection.
  PushSelectionUndo("Select All");
  SetSelectionForAllHexes(kSelectAdd);
  UndoLast();
  EXPECT_TRUE(SelectedHexes().empty());
  EXPECT_TRUE(RedoLast());
  EXPECT_FALSE(SelectedHexes().empty());
}

TEST_F(MapEdit, AGrassEntryOfAnotherNodeGridIsDropped) {
  PushGrassUndo("Grass Tool");
  PushHeightsUndo("Change Height Value");
  ResetHexMap();
  CreateHexMap(40, 36);
  // The heights entry writes back what lies inside the new map; the grass entry is dropped.
  EXPECT_TRUE(UndoLast());
  EXPECT_FALSE(UndoLast());
  EXPECT_EQ(UndoCount(), 0u);
}

void RandomEditsThenUndoAll(unsigned seed) {
  ClearUndoHistory();
  ClearSelection();
  std::mt19937 rng(seed);
  ForEachMapHex([&rng](int c, int r) {
    HexAt(c, r).height = uint8_t(rng() % 30);
    HexAt(c, r).ground = uint8_t(1 + rng() % 6);
  });
  AnalyseTerrainAfterHeightEdit();
  const auto before = EditedMapBytes();
  auto hex = [&rng](int& c, int& r) {
    r = 2 + int(rng() % 26);
    c = CurrentMap->firstCol[r] + 1 + int(rng() % 26);
  };
  // Up to 19 entries, so that the history still holds every one.
  for (int i = 0; i < 40 && UndoCount() < 18; ++i) {
    int c = 0, r = 0;
    hex(c, r);
    const uint32_t shift = rng() % 3 == 0 ? uint32_t(kShiftKey) : 0u;
    switch (rng() % 8) {
      case 0: PressTool(10, c, r); break;
      case 1: PressTool(11, c, r); break;
      case 2: PressTool(1, c, r, shift); break;
      case 3: PressTool(14, c, r); break;
      case 4: {
        int c2 = 0, r2 = 0;
        hex(c2, r2);
        DragTool(1, c, r, c2, r2, shift);
        break;
      }
      case 5: {
        PushTerrainUndo("Change Terrain Value");
        HexAt(c, r).ground = uint8_t(1 + rng() % 6);
        RefreshAfterTerrainEdit();
        break;
      }
      case 6: {
        int c2 = 0, r2 = 0;
        hex(c2, r2);
        PushSelectionUndo("Hand Selection");
        SelectHex(c, r, kSelectAdd);
        int oc = 0, orow = 0;
        CopySelection(oc, orow);
        PasteSelection(c2, r2, true, false);
        break;
      }
      default:
        PushSelectionUndo("Expand Selection");
        ExpandSelection();
        break;
    }
  }
  while (UndoLast()) {
  }
  EXPECT_EQ(FirstMapDifference(before, EditedMapBytes()), "");
}

TEST_F(MapEdit, RandomEditsUndoBackToTheSameMap) {
  for (unsigned seed : {1234u, 7u, 99u, 2026u, 31337u}) {
    SCOPED_TRACE(seed);
    RandomEditsThenUndoAll(seed);
  }
}

}  // namespace
}  // namespace zk::editor

namespace zk::editor {
namespace {

TEST(MapResizeDialog, MarginsStayEvenAndWithinTheLimits) {
  TResizeMargins m;
  m.width = 100;
  m.height = 100;
  EXPECT_EQ(OldSizeText(100, 100), "X: 100  Y: 100");
  m.Change(0, 5);
  EXPECT_EQ(m.left, 4);  // odd values lose one
  EXPECT_EQ(NewSizeText(m), "X: 104  Y: 100");
  // 162 across: with the right margin at 2 it drops to 0; at 0 the edited margin is cut.
  m.width = 156;
  m.left = 0;
  m.Change(1, 2);
  m.Change(0, 4);
  EXPECT_EQ(m.right, 0);
  EXPECT_EQ(m.left, 4);
  m.Change(0, 6);
  EXPECT_EQ(m.left, 160 - 156);
  // The bottom margin alone already lowers the top one when both reach half the height.
  m = {};
  m.width = 100;
  m.height = 100;
  m.Change(2, 40);
  m.Change(3, 10);
  EXPECT_EQ(m.top, 38);
  EXPECT_EQ(m.bottom, 10);
  m.top = 0;
  m.Change(3, 50);
  EXPECT_EQ(m.bottom, 100);  // no top margin to lower: the bottom is set to 200 - height - top
}

class MapResize : public testing::Test {
 protected:
  void SetUp() override {
    CreateHexMap(100, 100);
    EditMode = true;
    SpecialHexCount = 0;
  }
  void TearDown() override {
    SpecialHexCount = 0;
    ResetAreas();
    ResetAreaTab();
    ResetHexMap();
  }
};

TEST_F(MapResize, EverythingMovesWithTheGround) {
  HexAt(50, 50).height = 9;
  HexAt(50, 50).ground = 7;
  SetHexWaterLevel(50, 50, 12);
  ASSERT_TRUE(CreateSource(60, 40, 1));
  SelectHex(50, 50, kSelectReplace);
  ASSERT_EQ(AddNewArea(), 1);
  ASSERT_TRUE(ResizeMap(4, 0, 2, 2, 6));
  EXPECT_EQ(CurrentMap->lastRow + 1, 104);
  EXPECT_EQ(CurrentMap->lastCol[0] - CurrentMap->firstCol[0] + 1, 104);
  // Four columns and the first column of row 2 (1) across, two rows down.
  EXPECT_EQ(HexAt(55, 52).height, 9);
  EXPECT_EQ(HexAt(55, 52).ground, 7);
  EXPECT_EQ(HexWaterLevel(55, 52), 12);
  EXPECT_EQ(SpecialHexes[1].x, 65);
  EXPECT_EQ(SpecialHexes[1].y, 42);
  EXPECT_EQ(HexAt(65, 42).specialHex, 1);
  // The area moved with its hex; the selection is empty.
  const THexSet area = AreaHexes(1);
  ASSERT_FALSE(area.Empty());
  EXPECT_EQ(area.Cell(55, 52), 1);
  EXPECT_FALSE(IsHexSelected(55, 52));
}

TEST_F(MapResize, CroppingTheTopDropsItsRowsAndTheirSources) {
  HexAt(20, 10).height = 5;
  ASSERT_TRUE(CreateSource(10, 1, 2));
  ASSERT_TRUE(CreateSource(30, 30, 1));
  // An area of a cropped hex and a kept one keeps only the kept one.
  SelectHex(10, 1, kSelectReplace);
  SelectHex(20, 10, kSelectAdd);
  ASSERT_EQ(AddNewArea(), 1);
  ASSERT_TRUE(ResizeMap(0, 0, -2, 0, 6));
  const THexSet area = AreaHexes(1);
  int cells = 0;
  for (uint8_t c : area.cells) cells += c & 1;
  EXPECT_EQ(cells, 1);
  EXPECT_EQ(area.Cell(19, 8), 1);
  EXPECT_EQ(CurrentMap->lastRow + 1, 98);
  EXPECT_EQ(HexAt(19, 8).height, 5);  // up two rows, left one column
  EXPECT_EQ(SpecialHexCount, 1);
  EXPECT_EQ(SpecialHexes[1].x, 29);
  EXPECT_EQ(HexAt(29, 28).specialHex, 1);
}

TEST_F(MapResize, SizesBeyondTheLimitsAreRefused) {
  struct TCase {
    int l, r, t, b;
    const char* error;
  } cases[] = {{62, 0, 0, 0, "Map too wide: 162"},   {0, 0, 60, 42, "Map too high: 202"},
               {-62, 0, 0, 0, "Map too narrow: 38"}, {0, 0, -42, 0, "Map too low: 58"},
               {0, 0, 50, 50, "Height enlargement bigger than the original height !\r\nIt must be SMALLER than 100.\r\n If you want a larger map, use Resize more times."}};
  for (const TCase& t : cases) {
    EXPECT_FALSE(ResizeMap(t.l, t.r, t.t, t.b, 6));
    EXPECT_EQ(LastEditorError(), t.error);
    EXPECT_EQ(CurrentMap->lastRow + 1, 100);
  }
}

}  // namespace
}  // namespace zk::editor

namespace zk::editor {
namespace {

TEST(MapOverlay, RangeMarksDrawEveryFourthPixelOfTheirHexInTheirColour) {
  struct TCase {
    uint8_t mark;
    uint16_t colour;
  } cases[] = {{0, 0}, {1, 0x0FFF}, {2, 0xFFF8}, {4, 0xF800}, {16, 0xF800}, {8, 0x001F}, {32, 0x001F}, {64, 0}};
  for (const TCase& t : cases) EXPECT_EQ(RangeMarkColour(t.mark), t.colour) << int(t.mark);

  CreateHexMap(30, 30);
  EditorView() = {};
  ViewOrigin.x = 0;
  ViewOrigin.y = 0;
  ViewSize.width = 400;
  ViewSize.height = 300;
  ClearRangeMarks();
  SetHexRangeMark(10, 8, 16);
  RenderMapViewBitmap();
  const TOverlayPicture& p = OverlayPicture();
  int sx = 0, sy = 0;
  HexToScreen(10, 8, sx, sy);
  int lit = 0, other = 0;
  for (int dy = -12; dy <= 12; ++dy)
    for (int dx = -14; dx < 14; ++dx) {
      const uint16_t px = p.At(sx + dx, sy + dy);
      if (px == 0xF800) {
        ++lit;
        EXPECT_EQ((sx + dx + 40) % 2, 0);
        EXPECT_NE((sx + dx + sy + dy) % 2, 0);
      } else if (px != 0) {
        ++other;
      }
    }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(other, 0);
  // A flooded hex shows its water only with the water layer shown.
  SetHexWaterLevel(12, 8, 3);
  RenderMapViewBitmap();
  HexToScreen(12, 8, sx, sy);
  EXPECT_EQ(OverlayPicture().At(sx, sy - 2), 0);
  EditorView().layerVisible[7] = true;
  RenderMapViewBitmap();
  EXPECT_EQ(OverlayPicture().At(sx, sy - 2), RGBToColor16(128, 128, 255));
  ResetHexMap();
}

}  // namespace
}  // namespace zk::editor

namespace zk::editor {
namespace {

class MapUnits : public testing::Test {
 protected:
  void SetUp() override {
    ResetUnitTable();
    CreateHexMap(30, 30);
    SpecialHexCount = 0;
    EditorUnitRefs() = {};
  }
  void TearDown() override {
    EditorUnitRefs() = {};
    SpecialHexCount = 0;
    ResetUnitTable();
    ResetHexMap();
  }
  static pjednotka Person(int x, int y, uint8_t side, uint8_t nation) {
    TCreationBlock block;
    block.place = true;
    block.x = x;
    block.y = y;
    block.side = side;
    block.nation = nation;
    block.lives = 1000;
    pjednotka u = NewUnitRecord(block, kKindPerson, 0);
    PlaceUnitFootprint(u, false);
    return u;
  }
  static int Units() {
    int n = 0;
    for (int32_t id = 1; id <= UnitCount; ++id) n += UnitTable[id] != nullptr;
    return n;
  }
};

TEST_F(MapUnits, DeletingTheSelectionsUnitsForgetsTheUnitsThePagesHold) {
  pjednotka a = Person(10, 10, 1, 1), b = Person(12, 10, 1, 1);
  ASSERT_EQ(HexAt(10, 10).unit, a);
  EditorUnitRefs().marked = a;
  EditorUnitRefs().edited = b;
  SelectHex(10, 10, kSelectAdd);
  SelectHex(12, 10, kSelectAdd);
  DeleteUnitsOfSelection();
  EXPECT_EQ(Units(), 0);
  EXPECT_EQ(EditorUnitRefs().marked, nullptr);
  EXPECT_EQ(EditorUnitRefs().edited, nullptr);
  EXPECT_EQ(HexAt(10, 10).unit, nullptr);
  // The Delete Unit tool does the same on one hex.
  pjednotka c = Person(14, 10, 1, 1);
  EditorUnitRefs().edited = c;
  UnitEdit().editedId = c->id;  // loaded on the Units page for Modify
  ASSERT_TRUE(DeleteUnitAtHex(14, 10));
  EXPECT_EQ(EditorUnitRefs().edited, nullptr);
  EXPECT_EQ(UnitEdit().editedId, 0);
  EXPECT_FALSE(DeleteUnitAtHex(14, 10));
}

TEST_F(MapUnits, AnObjectPasteMovesUnitsAndSourcesAndClearsWhatStoodThere) {
  pjednotka moved = Person(10, 10, 1, 1);
  pjednotka standing = Person(14, 14, 2, 1);
  ASSERT_TRUE(CreateSource(11, 10, 1));
  HexAt(10, 10).height = 4;
  SelectHex(10, 10, kSelectAdd);
  SelectHex(11, 10, kSelectAdd);
  int oc = 0, orow = 0;
  ASSERT_TRUE(CopySelection(oc, orow));
  PasteSelection(14, 14, false, true);
  EXPECT_EQ(moved->x, 14);
  EXPECT_EQ(moved->y, 14);
  EXPECT_EQ(HexAt(14, 14).unit, moved);
  EXPECT_EQ(HexAt(10, 10).unit, nullptr);
  EXPECT_EQ(Units(), 1);  // the unit that stood there is gone
  (void)standing;
  EXPECT_EQ(SpecialHexes[1].x, 15);
  EXPECT_EQ(HexAt(15, 14).specialHex, 1);
  EXPECT_EQ(HexAt(11, 10).specialHex, 0);
  // An object paste changes no height.
  EXPECT_EQ(HexAt(14, 14).height, 0);
  // A paste whose target lies off the map takes the unit off the map; it stays in the table.
  ClearSelection();
  SelectHex(14, 14, kSelectAdd);
  ASSERT_TRUE(CopySelection(oc, orow));
  PasteSelection(CurrentMap->lastCol[20] + 1, 20, false, true);
  EXPECT_EQ(Units(), 1);
  EXPECT_FALSE(moved->placed);
  EXPECT_EQ(HexAt(14, 14).unit, nullptr);
}

TEST_F(MapUnits, RemoveSelectedMatchesSideNationAndTypeAndTheTickedSources) {
  Person(5, 5, 1, 0);
  Person(7, 5, 1, 1);
  Person(9, 5, 2, 1);
  pjednotka other = Person(11, 5, 2, 6);  // a nation the dialog has no check for
  ASSERT_TRUE(CreateSource(8, 10, 1));
  ASSERT_TRUE(CreateSource(11, 10, 2));
  ASSERT_TRUE(CreateSource(14, 10, 1));
  // No nation ticked: only the unit of another nation matches; the oil sources go.
  TRemoveUnitsFilter f;
  f.oil = true;
  EXPECT_EQ(RemoveUnitsMatching(f), 1);
  EXPECT_EQ(HexAt(11, 5).unit, nullptr);
  (void)other;
  EXPECT_EQ(SpecialHexCount, 1);
  EXPECT_EQ(SpecialHexes[1].kind, kSpecialSiberite);
  EXPECT_EQ(HexAt(11, 10).specialHex, 1);
  // Side item 2 is side 1; with the American check only the American of side 1 goes.
  f = {};
  f.sideItem = 2;
  f.nations[1] = true;
  EXPECT_EQ(RemoveUnitsMatching(f), 1);
  EXPECT_EQ(HexAt(7, 5).unit, nullptr);
  EXPECT_NE(HexAt(9, 5).unit, nullptr);
  EXPECT_EQ(RemoveAllUnits(), 2);
  EXPECT_EQ(Units(), 0);
  EXPECT_EQ(SpecialHexCount, 1);  // Remove ALL keeps the sources
}

}  // namespace
}  // namespace zk::editor

namespace zk::editor {
namespace {

// What a test's portrait maker saw: the seed each face was made from, the counter then.
struct TFaceLog {
  std::vector<std::pair<int32_t, int32_t>> made;  // randomSeed, counter
  int32_t counter = 77;
};
TFaceLog& FaceLog() {
  static TFaceLog log;
  return log;
}

class RandomFaces : public MapUnits {
 protected:
  void SetUp() override {
    MapUnits::SetUp();
    kept_ = CreationHooks;
    FaceLog() = {};
    CreationHooks.portraitSeedCounter = [] { return &FaceLog().counter; };
    CreationHooks.buildPortrait = [](pjednotka p, TXichtPortret*) {
      FaceLog().made.push_back({p->person.randomSeed, FaceLog().counter});
      p->person.portraitMode = 2;
    };
    CreationHooks.portraitColours = [](const tclovek*, int32_t colours[2], std::string& code) {
      colours[0] = colours[1] = 5;
      code = "3x1234567";
    };
  }
  void TearDown() override {
    for (int32_t id = 1; id <= UnitCount; ++id)
      if (IsPersonUnit(UnitTable[id])) UnitTable[id]->person.portrait = nullptr;
    CreationHooks = kept_;
    MapUnits::TearDown();
  }
  TCreationHooks kept_;
};

TEST_F(RandomFaces, EveryFaceNotFromTheGalleryIsMadeAgainFromANewSeed) {
  pjednotka generated = Person(5, 5, 1, 1), gallery = Person(7, 5, 1, 1), bare = Person(9, 5, 1, 1);
  alignas(8) static char portraitStandIn[8];
  generated->person.portraitMode = 2;
  generated->person.randomSeed = 11;
  generated->person.gallery = "old";
  generated->person.face = 4;
  generated->person.portrait = reinterpret_cast<TXichtPortret*>(portraitStandIn);
  gallery->person.portraitMode = 1;
  gallery->person.gallery = "kept";
  gallery->person.face = 3;
  gallery->person.randomSeed = 12;
  bare->person.portraitMode = 0;
  bare->person.randomSeed = 13;
  EXPECT_EQ(GiveRandomFaces(1), 2);
  // The gallery's face stays; the others have a new seed, no gallery name and face 0.
  EXPECT_EQ(gallery->person.gallery, "kept");
  EXPECT_EQ(gallery->person.randomSeed, 12);
  for (pjednotka p : {generated, bare}) {
    EXPECT_NE(p->person.randomSeed, 11);
    EXPECT_GE(p->person.randomSeed, 0);
    EXPECT_TRUE(p->person.gallery.empty());
    EXPECT_EQ(p->person.face, 0);
  }
  // Only the person with a face gets a new one, made from its seed; the counter is as it was.
  ASSERT_EQ(FaceLog().made.size(), 1u);
  EXPECT_EQ(FaceLog().made[0].first, generated->person.randomSeed);
  EXPECT_EQ(FaceLog().made[0].second, generated->person.randomSeed);
  EXPECT_EQ(FaceLog().counter, 77);
  EXPECT_STREQ(generated->person.colorCode, "31234567");
  EXPECT_EQ(generated->person.colorDigit, 3);
  // Another clock gives other faces.
  const int32_t first = generated->person.randomSeed;
  GiveRandomFaces(2);
  EXPECT_NE(generated->person.randomSeed, first);
}

}  // namespace
}  // namespace zk::editor
