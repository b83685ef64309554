/*
 * Turns the map view's mouse, key and button input into state changes without touching a widget.
 * The scroll arithmetic works on the values passed in, while the layer functions change the shared
 * EditorView() state and then have the visibility applied and the world view redrawn. The palette
 * is one object for the whole program, and Press keeps its tool, page and tabs in step. Layers and
 * tools count from 1.
 */
#include "editor/map/EdMapView.h"

#include <cstdlib>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdTools.h"

namespace zk::editor {

int SelectionModeFromShift(uint32_t shift) {
  if (shift & kShiftKey) return 2;
  if (shift & kAltKey) return 3;
  if (shift & kCtrlKey) return 4;
  return 1;
}

bool ScrollBarByPercent(TScrollBarState& bar, int direction, int percent, int32_t panelExtent) {
  if (percent < 1 || percent > 100 || direction < 0 || direction > 3) return false;
  const int32_t extent = bar.max - panelExtent;
  // The division by 100 comes first: min 0 and extent 650 at 50 percent give 50 * 6 = 300, and a
  // range below 100 gives step 0, which ends in false below.
  const int32_t step = percent * ((std::abs(bar.min) + std::abs(extent)) / 100);
  int32_t next = 0;
  if (direction == 0 || direction == 2) {
    if (bar.position <= bar.min) return false;
    next = bar.position - step;
    if (next <= bar.min) next = bar.min;
  } else {
    if (bar.position >= extent) return false;
    next = bar.position + step;
    if (next >= extent) next = extent;
  }
  if (next == bar.position) return false;
  bar.position = next;
  return true;
}

void MapViewImageSize(int panelWidth, int panelHeight, int barWidth, int barHeight, int& width, int& height) {
  // Halving and doubling rounds down to even: 805 less a bar of 16 is 789, so 788 and finally 786.
  width = ((panelWidth - barWidth) / 2) * 2 - 2;
  height = ((panelHeight - barHeight) / 2) * 2 - 2;
}

void ClickLayerBox(int layer) {
  if (layer < 1 || layer > kEditLayerCount) return;
  TEditorViewState& v = EditorView();
  v.activeLayer = layer;
  v.layerVisible[size_t(layer)] = true;
  ApplyLayerVisibility();
  InvalidateWorldView();
}

void PressLayerEye(int layer, bool alt) {
  if (layer < 1 || layer > kEditLayerCount) return;
  auto& shown = EditorView().layerVisible;
  if (alt) {
    bool onlyThis = true;
    for (int i = 1; i <= kEditLayerCount; ++i) onlyThis = onlyThis && shown[size_t(i)] == (i == layer);
    // When this layer was alone, onlyThis turns every eye on.
    for (int i = 1; i <= kEditLayerCount; ++i) shown[size_t(i)] = onlyThis || i == layer;
  } else {
    shown[size_t(layer)] = !shown[size_t(layer)];
  }
  InvalidateWorldView();
  ApplyLayerVisibility();
}

void ShowAllLayers() {
  auto& shown = EditorView().layerVisible;
  for (int i = 1; i <= kEditLayerCount; ++i) shown[size_t(i)] = true;
  InvalidateWorldView();
  ApplyLayerVisibility();
}

TToolInfo ToolInfo(int code) {
  const TEdTool& tool = EditorTool(code);
  return {tool.Button(), tool.Hint()};
}

void TToolPalette::Press(int code) {
  if (code < 1 || code > kToolCount) return;
  activeTool = code;
  // Drops the page of the previous tool; the first two tabs stay.
  tabVisible = {true, true, false, false, false, false};
  int page = kPageAreas;
  switch (code) {
    case 4: page = kPageWand; break;
    case 5: page = kPageUnits; break;
    case 6: page = kPageEnvironment; break;
    case 7: page = kPageGrass; break;
    default: break;
  }
  tabVisible[size_t(page)] = true;
  activePage = page;
}

TToolPalette& ToolPalette() {
  static TToolPalette p;
  return p;
}

}  // namespace zk::editor
