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

// Where the mouse is as a tool reads it: the button (1 left, 2 right), the shift state, the map
// pixel position and the hex under it (onMap false beyond the map).
struct TToolPoint {
  int button = 1;
  uint32_t shift = 0;
  int32_t x = 0, y = 0;
  int32_t column = 0, row = 0;
  bool onMap = false;
};

// The mouse cursor a tool shows over the map.
enum class TToolCursor { Arrow, Cross, PointingHand, SizeAll, UpArrow, Forbidden };

// One tool of the palette. It owns what a press, a drag with the left button held, a release and
// a tick of the tool timer do (each true when the map or the selection changed), its cursor and
// its hint. The palette's tool code is its key.
class TEdTool {
 public:
  TEdTool(int code, const char* button, const char* hint, TToolCursor cursor)
      : code_(code), button_(button), hint_(hint), cursor_(cursor) {}
  virtual ~TEdTool() = default;
  int Code() const { return code_; }
  const char* Button() const { return button_; }
  const char* Hint() const { return hint_; }
  TToolCursor Cursor() const { return cursor_; }
  virtual bool Press(const TToolPoint&) { return false; }
  virtual bool Drag(const TToolPoint&) { return false; }
  virtual bool Release(const TToolPoint&) { return false; }
  // A tick of the tool timer (55 ms) while the tool's press is held.
  virtual bool Repeat() { return false; }

 private:
  int code_;
  const char* button_;
  const char* hint_;
  TToolCursor cursor_;
};
// The tool of a code 1..16; any other code gives a tool that does nothing.
TEdTool& EditorTool(int code);
// The active tool of the palette.
TEdTool& ActiveEditorTool();
// The tool timer's tick: the active tool repeats what its held press does. True when the map
// changed.
bool ToolTimerTick();
// The tool timer switched on (a press that repeats) and off (its release). The main window gives
// it its timer.
extern std::function<void(bool on)> ToolTimerHook;

// The edit steps a tool ends with: after a height edit the heights are levelled and the terrain
// analysed; after a terrain edit the terrain is analysed; after a grass edit the nodes redrawn.
void RefreshAfterHeightEdit();
void RefreshAfterTerrainEdit();
void RefreshAfterGrassEdit();

}  // namespace zk::editor
