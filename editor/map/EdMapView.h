// What the map view's window does without its widgets: the scroll bars' arithmetic, the layer
// panel (active layer, eyes), the tool palette with the pages it brings up, the selection mode of
// the modifier keys, and the hex under the mouse.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zk::editor {

struct TScrollBarState {
  int32_t min = 0, max = 0, position = 0;
};

// Shift, Alt and Ctrl as the tools read them.
enum : uint32_t { kShiftKey = 1, kAltKey = 2, kCtrlKey = 4, kLeftButton = 8, kRightButton = 16, kMiddleButton = 32 };
// 2 with Shift, else 3 with Alt, else 4 with Ctrl, else 1.
int SelectionModeFromShift(uint32_t shift);

// Direction 0 up, 1 down, 2 left, 3 right; percent 1..100 (others do nothing). `panelExtent` is
// the panel's height (directions 0, 1) or width (2, 3). True when the bar moved.
bool ScrollBarByPercent(TScrollBarState& bar, int direction, int percent, int32_t panelExtent);

// The view's size in the panel: both even, two pixels short of what the scroll bars leave.
void MapViewImageSize(int panelWidth, int panelHeight, int barWidth, int barHeight, int& width, int& height);

// The layer panel: a click on a layer's box makes it active (and shown); a press on its eye
// toggles it, with Alt shows it alone (or all seven when it was the only one shown).
void ClickLayerBox(int layer);
void PressLayerEye(int layer, bool alt);
void ShowAllLayers();

// The tool palette: 16 tools (EdTools.h); 8 and 9 are never shown.
constexpr int kToolCount = 16;
struct TToolInfo {
  const char* button;
  const char* hint;
};
TToolInfo ToolInfo(int code);
// The bottom pages: 0 Areas, 1 Unit List, 2 Grass, 3 Units, 4 Environment, 5 Wand.
enum : int { kPageAreas = 0, kPageUnitList = 1, kPageGrass = 2, kPageUnits = 3, kPageEnvironment = 4, kPageWand = 5 };
struct TToolPalette {
  int activeTool = 1;
  int activePage = kPageAreas;
  std::array<bool, 6> tabVisible = {true, true, false, false, false, false};
  // Presses the tool's button: it becomes the active tool and brings its page to the front.
  void Press(int code);
};
TToolPalette& ToolPalette();

}  // namespace zk::editor
