// What the mouse does on the map in edit mode with the active tool of the palette (1 hand
// selection, 2 lasso, 3 move selection, 4 magic wand, 5 create unit, 6 place environment, 7 grass,
// 10 raise, 11 lower, 12 to 16 the deletes of unit, environment, grass, water and source). The
// selection tools read Shift as add, Alt as remove, Ctrl as toggle and no key as replace.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zk::editor {

// A press at (x, y) in map pixels with the button (1 left, 2 right) and the shift state of the
// map view (EdMapView.h). True when the map or the selection changed (the view is then marked
// for redrawing).
bool EditorMapClick(int button, uint32_t shift, int32_t x, int32_t y);
// The mouse moved to (x, y) with the left button held.
bool EditorMouseDrag(uint32_t shift, int32_t x, int32_t y);
// The button was released at (x, y).
bool EditorMapMouseUp(int button, uint32_t shift, int32_t x, int32_t y);

// A right press of the hand tool shows the hex's information (the main window gives it).
extern std::function<void(int column, int row)> ShowHexInfoHook;
// A left press with Ctrl and Shift on a hex offers its coordinates to the script window: true when
// the window took them (it is shown and has an active editor); no tool runs then.
extern std::function<bool(int column, int row)> ScriptCoordinatesHook;
// The coordinates as the script window gets them: "c,r", or "[c,r]," while collecting a set of
// points.
std::string HexCoordinatesText(int column, int row, bool setOfPoints);
// After an edit that the window's lists or menus show (the edit commands, the unit list).
extern std::function<void()> EditCommandsChangedHook;

// The edit steps a tool ends with: after a height edit the heights are levelled and the terrain
// analysed; after a terrain edit the terrain is analysed; after a grass edit the nodes redrawn.
void RefreshAfterHeightEdit();
void RefreshAfterTerrainEdit();
void RefreshAfterGrassEdit();

}  // namespace zk::editor
