// The map view's window logic: the wheel's scroll steps, the layer panel's eyes and boxes, the
// tool palette's pages, the selection mode of the modifier keys.
#include <gtest/gtest.h>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdMapView.h"
#include "engine/render/UWorldFrame.h"

namespace zk::editor {
namespace {

TEST(MapViewScrolling, TheWheelStepsByFivePercentOfTheExtent) {
  TScrollBarState bar{0, 2600, 0};
  EXPECT_TRUE(ScrollBarByPercent(bar, 1, 5, 600));
  EXPECT_EQ(bar.position, 100);
  EXPECT_TRUE(ScrollBarByPercent(bar, 0, 5, 600));
  EXPECT_EQ(bar.position, 0);
  // At the top already: nothing moves.
  EXPECT_FALSE(ScrollBarByPercent(bar, 0, 5, 600));
  // Down past the end stops at the end.
  bar.position = 1950;
  EXPECT_TRUE(ScrollBarByPercent(bar, 1, 5, 600));
  EXPECT_EQ(bar.position, 2000);
  EXPECT_FALSE(ScrollBarByPercent(bar, 1, 5, 600));
  // Less than 100 pixels of extent: the step is 0 and the wheel does nothing.
  TScrollBarState small{0, 690, 10};
  EXPECT_FALSE(ScrollBarByPercent(small, 1, 5, 600));
  EXPECT_EQ(small.position, 10);
  EXPECT_FALSE(ScrollBarByPercent(bar, 0, 0, 600));
  EXPECT_FALSE(ScrollBarByPercent(bar, 0, 101, 600));
  int w = 0, h = 0;
  MapViewImageSize(801, 601, 17, 17, w, h);
  EXPECT_EQ(w, 782);
  EXPECT_EQ(h, 582);
}

TEST(MapViewLayers, EyesAndBoxes) {
  EditorView() = {};
  auto& shown = EditorView().layerVisible;
  // Alt on an eye when several are shown: only that one stays, even a hidden one.
  PressLayerEye(7, true);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(shown[size_t(i)], i == 7) << i;
  // Alt on the only one shown: all seven.
  PressLayerEye(7, true);
  for (int i = 1; i <= 7; ++i) EXPECT_TRUE(shown[size_t(i)]) << i;
  PressLayerEye(5, false);
  EXPECT_FALSE(shown[5]);
  EXPECT_FALSE(WorldLayersShown.units);
  EXPECT_TRUE(EditorView().fullRedrawRequested);
  // A click on the box of a hidden layer makes it active and shown.
  ClickLayerBox(5);
  EXPECT_EQ(EditorView().activeLayer, 5);
  EXPECT_TRUE(shown[5]);
  EXPECT_TRUE(WorldLayersShown.units);
  PressLayerEye(2, false);
  PressLayerEye(3, false);
  EXPECT_FALSE(WorldLayersShown.terrain);
  EXPECT_FALSE(WorldLayersShown.grass);
  ShowAllLayers();
  EXPECT_TRUE(WorldLayersShown.terrain && WorldLayersShown.grass && WorldLayersShown.environment);
  EditorView() = {};
  WorldLayersShown = {};
}

TEST(MapViewTools, EachToolBringsItsPage) {
  TToolPalette p;
  p.Press(7);
  EXPECT_EQ(p.activeTool, 7);
  EXPECT_EQ(p.activePage, kPageGrass);
  EXPECT_TRUE(p.tabVisible[kPageGrass]);
  p.Press(10);
  EXPECT_EQ(p.activePage, kPageAreas);
  EXPECT_FALSE(p.tabVisible[kPageGrass]);
  const struct {
    int tool, page;
  } pages[] = {{4, kPageWand}, {5, kPageUnits}, {6, kPageEnvironment}, {7, kPageGrass}, {1, kPageAreas}, {16, kPageAreas}};
  for (const auto& c : pages) {
    p.Press(c.tool);
    p.Press(c.tool);  // again: still down, its page again
    EXPECT_EQ(p.activeTool, c.tool);
    EXPECT_EQ(p.activePage, c.page);
    int toolTabs = 0;
    for (int page = kPageGrass; page <= kPageWand; ++page) toolTabs += p.tabVisible[size_t(page)];
    EXPECT_EQ(toolTabs, c.page == kPageAreas ? 0 : 1);
    EXPECT_TRUE(p.tabVisible[kPageAreas] && p.tabVisible[kPageUnitList]);
  }
  EXPECT_STREQ(ToolInfo(11).hint, "Lower Hex");
  EXPECT_STREQ(ToolInfo(16).button, "ToolDeleteSource");
  EXPECT_EQ(SelectionModeFromShift(kShiftKey | kAltKey), 2);
  EXPECT_EQ(SelectionModeFromShift(kAltKey | kCtrlKey), 3);
  EXPECT_EQ(SelectionModeFromShift(kCtrlKey), 4);
  EXPECT_EQ(SelectionModeFromShift(kLeftButton), 1);
}

}  // namespace
}  // namespace zk::editor
