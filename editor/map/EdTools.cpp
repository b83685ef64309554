/*
 * Turns mouse events on the map into the work of the active tool. The entry points at the end look
 * up the hex under the pixel, pack both into a point and hand it to the tool whose code the
 * palette holds at that moment. Tools that record undo push the entry before they change anything,
 * since an entry is a snapshot of the present state, and ask for a redraw or refresh afterwards.
 * The tool objects live as long as the program, which lets the grass brush remember its stroke
 * between a press, the timer ticks and the release.
 */
#include "editor/map/EdTools.h"

#include "editor/map/EdDrawing.h"
#include "editor/map/EdEnvironment.h"
#include "editor/map/EdGrass.h"
#include "editor/map/EdUnitTab.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapOps.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdSelection.h"
#include "editor/map/EdToolPages.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdWorld.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

// The hooks stay empty until someone sets them, so each call tests its hook first; calling an
// empty std::function would throw.
std::function<void(int, int)> ShowHexInfoHook;
std::function<void()> EditCommandsChangedHook;
std::function<bool(int, int)> ScriptCoordinatesHook;

// Column 12 and row 7 give "12,7", or "[12,7]," for a set, where the trailing comma lets the next
// point follow directly.
std::string HexCoordinatesText(int c, int r, bool setOfPoints) {
  const std::string text = std::to_string(c) + "," + std::to_string(r);
  return setOfPoints ? "[" + text + "]," : text;
}

std::function<void(bool)> ToolTimerHook;

namespace {

void EditCommandsChanged() {
  if (EditCommandsChangedHook) EditCommandsChangedHook();
}

void ToolTimer(bool on) {
  if (ToolTimerHook) ToolTimerHook(on);
}

}  // namespace

// Call this once the new heights are written: the analysis reads the map as it stands, and the
// redraw is asked for after it.
void RefreshAfterHeightEdit() {
  AnalyseTerrainAfterHeightEdit();
  InvalidateWorldView();
  EditCommandsChanged();
}

void RefreshAfterTerrainEdit() {
  AnalyseTerrainAfterEdit();
  InvalidateWorldView();
  EditCommandsChanged();
}

// Does no terrain or movement analysis, so a caller whose grass change affects movement must
// recompute that itself, as the Delete Grass tool does.
void RefreshAfterGrassEdit() {
  InvalidateWorldView();
  EditCommandsChanged();
}

namespace {

// The codes 0, 8 and 9 and any code beyond the palette: no tool.
class TNoTool final : public TEdTool {
 public:
  TNoTool(int code, const char* button) : TEdTool(code, button, "", TToolCursor::Arrow) {}
};

// The press saves one undo entry and the drags add none, so a whole stroke is undone in one step.
// The last argument of the stroke call tells a continued stroke from a new one.
class THandTool final : public TEdTool {
 public:
  THandTool() : TEdTool(1, "ToolHand", "Selection", TToolCursor::Arrow) {}
  bool Press(const TToolPoint& p) override {
    // The right button shows the hex's information and leaves the selection alone.
    if (p.button == 2) {
      if (p.onMap && ShowHexInfoHook) ShowHexInfoHook(p.column, p.row);
      // Showing information changes neither map nor selection, hence false.
      return false;
    }
    PushSelectionUndo("Hand Selection");
    HandSelectionStroke(p.x, p.y, p.shift, false);
    EditCommandsChanged();
    return true;
  }
  bool Drag(const TToolPoint& p) override {
    HandSelectionStroke(p.x, p.y, p.shift, true);
    return true;
  }
};

// The old selection is saved at the press, before any point is gathered. A drag only adds a point
// to the outline and reports no change; the edit commands are refreshed once the release has
// closed the lasso.
class TLassoTool final : public TEdTool {
 public:
  TLassoTool() : TEdTool(2, "ToolLasso", "Lasso", TToolCursor::Cross) {}
  bool Press(const TToolPoint& p) override {
    PushSelectionUndo("Lasso");
    BeginLasso(p.x, p.y, p.shift);
    return true;
  }
  bool Drag(const TToolPoint& p) override {
    AddLassoPoint(p.x, p.y);
    return false;
  }
  bool Release(const TToolPoint&) override {
    EndLasso();
    EditCommandsChanged();
    return true;
  }
};

// Saving at the press makes the whole move a single undo step, however many drags follow. The
// shift state is passed at the start and again at the end, so the keys held at release reach the
// move too.
class TMoveSelectionTool final : public TEdTool {
 public:
  TMoveSelectionTool() : TEdTool(3, "ToolMoveSelection", "Move Selection", TToolCursor::SizeAll) {}
  bool Press(const TToolPoint& p) override {
    PushSelectionUndo("Move Selection");
    BeginMoveSelection(p.x, p.y, p.shift);
    return true;
  }
  bool Drag(const TToolPoint& p) override {
    DragMoveSelection(p.x, p.y);
    return true;
  }
  bool Release(const TToolPoint& p) override {
    EndMoveSelection(p.x, p.y, p.shift);
    EditCommandsChanged();
    return true;
  }
};

// Everything happens in the press; drag and release fall back to the base class and do nothing.
class TMagicWandTool final : public TEdTool {
 public:
  TMagicWandTool() : TEdTool(4, "ToolMagicWand", "Magic Wand", TToolCursor::PointingHand) {}
  bool Press(const TToolPoint& p) override {
    PushSelectionUndo("Magic Wand");
    MagicWandFill(p.x, p.y, p.shift, WandSettings());
    EditCommandsChanged();
    return true;
  }
};

class TCreateUnitTool final : public TEdTool {
 public:
  TCreateUnitTool() : TEdTool(5, "ToolUnit", "Create Unit", TToolCursor::Cross) {}
  bool Press(const TToolPoint& p) override {
    if (!p.onMap) return false;
    // The left button creates the Units page's unit; the right one shows its ranges.
    const bool made = p.button == 1 ? CreateUnitToolClick(p.button, p.shift, p.x, p.y)
                                    : CreateUnitToolClick(p.column, p.row, p.shift, p.button);
    InvalidateWorldView();
    EditCommandsChanged();
    // Any button but the left reports a change even when the preview call returned false; for the
    // left one it depends on whether a unit was made.
    return made || p.button != 1;
  }
  // Clears the marks whatever button was released and wherever the mouse is, so a preview cannot
  // outlive its press when the mouse has left the map.
  bool Release(const TToolPoint&) override {
    ClearRangeMarks();
    RequestViewRedraw();
    return true;
  }
};

class TEnvironmentTool final : public TEdTool {
 public:
  TEnvironmentTool() : TEdTool(6, "ToolEnv", "Place Environment", TToolCursor::Cross) {}
  bool Press(const TToolPoint& p) override {
    if (!p.onMap || p.button != 1) return false;
    const bool placed = PlaceEnvironment(p.x, p.y, p.shift, EnvironmentTab());
    // The redraw is asked for even when nothing was placed; only the result tells the two cases
    // apart.
    InvalidateWorldView();
    return placed;
  }
};

// The grass brush: a press paints and starts the tool timer, which paints again where the mouse
// last was every tick until the release; a drag paints on the way.
class TGrassTool final : public TEdTool {
 public:
  TGrassTool() : TEdTool(7, "ToolGrass", "Grass Tool", TToolCursor::Cross) {}
  bool Press(const TToolPoint& p) override {
    if (p.button != 1) return false;
    // One undo entry for each press of the grass tool; the drag and the repeat stroke on under it.
    PushGrassUndo("Grass Tool");
    held_ = true;
    Remember(p);
    ToolTimer(true);
    return Paint();
  }
  bool Drag(const TToolPoint& p) override {
    // A drag can arrive without a press of this tool, for example after a press with another tool
    // active, and must not paint without an undo entry.
    if (!held_) return false;
    Remember(p);
    return Paint();
  }
  bool Release(const TToolPoint&) override {
    // The timer is stopped whether or not a stroke was running. The edit commands are refreshed
    // only here, once per stroke, while each paint step asks just for a redraw.
    ToolTimer(false);
    const bool was = held_;
    held_ = false;
    if (was) RefreshAfterGrassEdit();
    return was;
  }
  bool Repeat() override { return held_ && Paint(); }

 private:
  // A timer tick brings no mouse position, so the last one is kept with its keys. It is kept in
  // pixels rather than as a hex, as the stroke call takes pixels.
  void Remember(const TToolPoint& p) {
    shift_ = p.shift;
    x_ = p.x;
    y_ = p.y;
  }
  bool Paint() {
    const bool stroked = GrassBrushStroke(x_, y_, shift_, GrassBrush(), GrassBrushComposition());
    InvalidateWorldView();
    return stroked;
  }
  bool held_ = false;
  uint32_t shift_ = 0;
  int32_t x_ = 0, y_ = 0;
};

// Raise Hex (10) and Lower Hex (11): one step of height on the hex pressed.
class THeightTool final : public TEdTool {
 public:
  THeightTool(int code, const char* button, const char* hint, int step)
      : TEdTool(code, button, hint, TToolCursor::UpArrow), step_(step) {}
  bool Press(const TToolPoint& p) override {
    if (!p.onMap) return false;
    // The sum is an int, so 255 + 1 is seen as 256 and 0 - 1 as -1, and both are refused instead
    // of wrapping round in the byte. The test stands before the undo push so that a refused press
    // leaves no entry.
    const int height = HexAt(p.column, p.row).height + step_;
    if (height < 0 || height > 255) return false;
    PushHeightsUndo("Change Height Value");
    HexAt(p.column, p.row).height = uint8_t(height);
    RefreshAfterHeightEdit();
    return true;
  }

 private:
  int step_;
};

class TDeleteUnitTool final : public TEdTool {
 public:
  TDeleteUnitTool() : TEdTool(12, "ToolDeleteUnit", "Delete Unit", TToolCursor::Forbidden) {}
  bool Press(const TToolPoint& p) override {
    // The column and row mean something only when onMap is true, so it is tested before the
    // lookup.
    const bool done = p.onMap && DeleteUnitAtHex(p.column, p.row);
    if (done) InvalidateWorldView();
    return done;
  }
};

class TDeleteEnvironmentTool final : public TEdTool {
 public:
  TDeleteEnvironmentTool() : TEdTool(13, "ToolDeleteEnv", "Delete Env", TToolCursor::Forbidden) {}
  bool Press(const TToolPoint& p) override {
    if (!p.onMap || !DeleteEnvironmentAtHex(p.column, p.row)) return false;
    InvalidateWorldView();
    return true;
  }
};

class TDeleteGrassTool final : public TEdTool {
 public:
  TDeleteGrassTool() : TEdTool(14, "ToolDeleteGrass", "Delete Grass", TToolCursor::Forbidden) {}
  bool Press(const TToolPoint& p) override {
    if (!p.onMap) return false;
    PushGrassUndo("Remove grass");
    RemoveGrassAtHex(p.column, p.row);
    // The grass refresh leaves movement alone, so it is recomputed here, after the removal; done
    // earlier it would still count the old grass.
    RecomputeMoveDataAround(p.column, p.row, 1);
    RefreshAfterGrassEdit();
    return true;
  }
};

class TDeleteWaterTool final : public TEdTool {
 public:
  TDeleteWaterTool() : TEdTool(15, "ToolDeleteWater", "Delete Water", TToolCursor::Forbidden) {}
  bool Press(const TToolPoint& p) override {
    if (p.onMap) DeleteWaterAtHex(p.column, p.row);
    RefreshAfterTerrainEdit();
    // True for any hex on the map, whether or not it held water.
    return p.onMap;
  }
};

class TDeleteSourceTool final : public TEdTool {
 public:
  TDeleteSourceTool() : TEdTool(16, "ToolDeleteSource", "Delete Source", TToolCursor::Forbidden) {}
  bool Press(const TToolPoint& p) override {
    if (!p.onMap || !DeleteSourceAtHex(p.column, p.row)) return false;
    InvalidateWorldView();
    return true;
  }
};

// Column and row start at 0 and are filled in by the lookup, whose result becomes onMap. Pixels
// are kept as given, so tools that work in pixels can go on beyond the map.
TToolPoint PointAt(int button, uint32_t shift, int32_t x, int32_t y) {
  TToolPoint p{button, shift, x, y, 0, 0, false};
  p.onMap = ScreenPointToHex(x, y, p.column, p.row);
  return p;
}

}  // namespace

// A tool's place in the table is its code, so the order must match the codes given to the
// constructors: 11 yields Lower Hex. Codes outside the range, such as -3, fall to entry 0, which
// does nothing, so the reference is always valid. The objects are built at the first call and
// reused, which keeps the state of a running stroke.
TEdTool& EditorTool(int code) {
  static TNoTool none(0, "");
  static THandTool hand;
  static TLassoTool lasso;
  static TMoveSelectionTool move;
  static TMagicWandTool wand;
  static TCreateUnitTool unit;
  static TEnvironmentTool env;
  static TGrassTool grass;
  static TNoTool wood(8, "ToolWood"), way(9, "ToolWay");
  static THeightTool raise(10, "ToolRaiseHeight", "Raise Hex", 1), lower(11, "ToolLowerHeight", "Lower Hex", -1);
  static TDeleteUnitTool deleteUnit;
  static TDeleteEnvironmentTool deleteEnv;
  static TDeleteGrassTool deleteGrass;
  static TDeleteWaterTool deleteWater;
  static TDeleteSourceTool deleteSource;
  static TEdTool* const kTools[kToolCount + 1] = {&none,   &hand,       &lasso,      &move,        &wand,
                                                  &unit,   &env,        &grass,      &wood,        &way,
                                                  &raise,  &lower,      &deleteUnit, &deleteEnv,   &deleteGrass,
                                                  &deleteWater, &deleteSource};
  return *kTools[code >= 1 && code <= kToolCount ? code : 0];
}

// The palette is read anew for each event, so a press and its release go to different tools if the
// active tool changes between them.
TEdTool& ActiveEditorTool() { return EditorTool(ToolPalette().activeTool); }

bool ToolTimerTick() { return CurrentMap && ActiveEditorTool().Repeat(); }

bool EditorMapClick(int button, uint32_t shift, int32_t x, int32_t y) {
  if (!CurrentMap) return false;
  const TToolPoint p = PointAt(button, shift, x, y);
  const uint32_t keys = kCtrlKey | kShiftKey;
  // Both keys must be down. The hook is asked last, as it may take the coordinates; if it
  // declines, the same press goes on to the active tool.
  if (button == 1 && (shift & keys) == keys && p.onMap && ScriptCoordinatesHook && ScriptCoordinatesHook(p.column, p.row))
    return false;
  return ActiveEditorTool().Press(p);
}

bool EditorMouseDrag(uint32_t shift, int32_t x, int32_t y) {
  // Drags are reported only for the left button, so the point is built with button 1.
  return CurrentMap && ActiveEditorTool().Drag(PointAt(1, shift, x, y));
}

bool EditorMapMouseUp(int button, uint32_t shift, int32_t x, int32_t y) {
  return CurrentMap && ActiveEditorTool().Release(PointAt(button, shift, x, y));
}

}  // namespace zk::editor
