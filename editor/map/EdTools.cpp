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

std::function<void(int, int)> ShowHexInfoHook;
std::function<void()> EditCommandsChangedHook;
std::function<bool(int, int)> ScriptCoordinatesHook;

std::string HexCoordinatesText(int c, int r, bool setOfPoints) {
  const std::string text = std::to_string(c) + "," + std::to_string(r);
  return setOfPoints ? "[" + text + "]," : text;
}

namespace {

void EditCommandsChanged() {
  if (EditCommandsChangedHook) EditCommandsChangedHook();
}

// Where the grass brush repeats while the button is held.
struct TGrassRepeat {
  bool active = false;
  uint32_t shift = 0;
  int32_t x = 0, y = 0;
};
TGrassRepeat& GrassRepeat() {
  static TGrassRepeat g;
  return g;
}

bool ToolHexUnder(int32_t x, int32_t y, int32_t& c, int32_t& r) { return ScreenPointToHex(x, y, c, r); }

}  // namespace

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

void RefreshAfterGrassEdit() {
  InvalidateWorldView();
  EditCommandsChanged();
}

bool EditorMapClick(int button, uint32_t shift, int32_t x, int32_t y) {
  if (!CurrentMap) return false;
  int32_t c = 0, r = 0;
  const bool onMap = ToolHexUnder(x, y, c, r);
  const uint32_t keys = kCtrlKey | kShiftKey;
  if (button == 1 && (shift & keys) == keys && onMap && ScriptCoordinatesHook && ScriptCoordinatesHook(c, r)) return false;
  const int tool = ToolPalette().activeTool;
  switch (tool) {
    case 1:
      if (button == 2) {
        if (onMap && ShowHexInfoHook) ShowHexInfoHook(c, r);
        return false;
      }
      PushSelectionUndo("Hand Selection");
      HandSelectionStroke(x, y, shift, false);
      EditCommandsChanged();
      return true;
    case 2:
      PushSelectionUndo("Lasso");
      BeginLasso(x, y, shift);
      return true;
    case 3:
      PushSelectionUndo("Move Selection");
      BeginMoveSelection(x, y, shift);
      return true;
    case 4:
      PushSelectionUndo("Magic Wand");
      MagicWandFill(x, y, shift, WandSettings());
      EditCommandsChanged();
      return true;
    case 5: {
      if (!onMap) return false;
      // The left button creates the Units page's unit; the right one shows its ranges.
      const bool made = button == 1 ? CreateUnitToolClick(button, shift, x, y) : CreateUnitToolClick(c, r, shift, button);
      InvalidateWorldView();
      EditCommandsChanged();
      return made || button != 1;
    }
    case 6: {
      if (!onMap || button != 1) return false;
      const bool placed = PlaceEnvironment(x, y, shift, EnvironmentTab());
      InvalidateWorldView();
      return placed;
    }
    case 7: {
      if (button != 1) return false;
      // One undo entry for each press of the grass tool; the drag strokes on under it.
      PushGrassUndo("Grass Tool");
      const bool stroked = GrassBrushStroke(x, y, shift, GrassBrush(), GrassBrushComposition());
      GrassRepeat() = {true, shift, x, y};
      InvalidateWorldView();
      return stroked;
    }
    case 10:
    case 11: {
      if (!onMap) return false;
      const uint8_t height = HexAt(c, r).height;
      if (tool == 10 ? height == 255 : height == 0) return false;
      PushHeightsUndo("Change Height Value");
      HexAt(c, r).height = uint8_t(tool == 10 ? height + 1 : height - 1);
      RefreshAfterHeightEdit();
      return true;
    }
    case 12: {
      const bool done = onMap && DeleteUnitAtHex(c, r);
      if (done) InvalidateWorldView();
      return done;
    }
    case 13:
      if (!onMap || !DeleteEnvironmentAtHex(c, r)) return false;
      InvalidateWorldView();
      return true;
    case 14:
      if (!onMap) return false;
      PushGrassUndo("Remove grass");
      RemoveGrassAtHex(c, r);
      RecomputeMoveDataAround(c, r, 1);
      RefreshAfterGrassEdit();
      return true;
    case 15:
      if (onMap) DeleteWaterAtHex(c, r);
      RefreshAfterTerrainEdit();
      return onMap;
    case 16:
      if (!onMap || !DeleteSourceAtHex(c, r)) return false;
      InvalidateWorldView();
      return true;
    default: return false;
  }
}

bool EditorMouseDrag(uint32_t shift, int32_t x, int32_t y) {
  if (!CurrentMap) return false;
  switch (ToolPalette().activeTool) {
    case 1: HandSelectionStroke(x, y, shift, true); return true;
    case 2: AddLassoPoint(x, y); return false;
    case 3: DragMoveSelection(x, y); return true;
    case 7: {
      GrassRepeat().shift = shift;
      GrassRepeat().x = x;
      GrassRepeat().y = y;
      const bool stroked = GrassBrushStroke(x, y, shift, GrassBrush(), GrassBrushComposition());
      InvalidateWorldView();
      return stroked;
    }
    default: return false;
  }
}

bool EditorMapMouseUp(int, uint32_t shift, int32_t x, int32_t y) {
  if (!CurrentMap) return false;
  switch (ToolPalette().activeTool) {
    case 2:
      EndLasso();
      EditCommandsChanged();
      return true;
    case 3:
      EndMoveSelection(x, y, shift);
      EditCommandsChanged();
      return true;
    case 5:
      ClearRangeMarks();
      RequestViewRedraw();
      return true;
    case 7:
      GrassRepeat().active = false;
      RefreshAfterGrassEdit();
      return true;
    default: return false;
  }
}

}  // namespace zk::editor
