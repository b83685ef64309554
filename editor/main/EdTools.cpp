/*
 * Routes map clicks and drags to the active palette tool. A click must first hit a hex; then the
 * tool number either hands the point to the unit, environment or grass code, or selects, raises,
 * lowers or clears grass right here. Drags continue just the grass brush and the hand selection.
 */
#include "editor/main/EdTools.h"

#include "editor/main/EdDrawing.h"
#include "editor/main/EdEnvironment.h"
#include "editor/main/EdGrass.h"
#include "editor/main/EdUnitTab.h"
#include "editor/main/EdHexSets.h"
#include "editor/main/EdMapView.h"
#include "editor/main/EdWorld.h"
#include "engine/render/UGroundLayer.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// The grass of a hex: its centre node and the six corner nodes around it.
void ClearHexGrass(int c, int r) {
  int cx = 0, cy = 0;
  HexToNodeXY(c, r, cx, cy);
  // Offsets are in node coordinates, not hex coordinates. Nodes missing at the map's edge come
  // back null and are skipped.
  static constexpr int kAround[7][2] = {{0, 0}, {0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}};
  for (const auto& d : kAround)
    if (FogNodeRecord* n = NodeAt(cx + d[0], cy + d[1])) {
      // The low bits are cleared and the high bits kept, so a cover of 0x5A becomes 0x50.
      n->cover &= 0xF0;
      n->cover2 &= 0xF8;
      n->flags |= kNodeChanged;
    }
}

// Replace mode clears the old selection on the first hex and then adds, so that a drag collects
// hexes instead of keeping just the last one.
void Select(int c, int r, uint32_t shift, bool first) {
  const int mode = SelectionModeFromShift(shift);
  if (mode == kSelectReplace && first) ClearSelection();
  SelectHex(c, r, mode == kSelectReplace ? kSelectAdd : mode);
  RequestViewRedraw();
}

}  // namespace

bool EditorMapClick(int button, uint32_t shift, int32_t x, int32_t y) {
  int32_t c = 0, r = 0;
  if (!ScreenPointToHex(x, y, c, r)) return false;
  const int tool = ToolPalette().activeTool;
  switch (tool) {
    case 5: return CreateUnitToolClick(button, shift, x, y);
    case 6: return button == 1 && PlaceEnvironment(x, y, shift, EnvironmentTab());
    case 7:
      if (button != 1) return false;
      // One undo entry for each press of the grass tool.
      if (PushGrassUndoHook) PushGrassUndoHook("Grass Tool");
      return GrassBrushStroke(x, y, shift, GrassBrush(), GrassBrushComposition());
    case 1:
      if (button != 1) return false;
      Select(c, r, shift, true);
      return true;
    case 10:
    case 11: {
      HexRecord& h = HexAt(c, r);
      // The height is one byte: raising 255 would wrap to 0 and lowering 0 would wrap to 255.
      if (tool == 10 ? h.height == 255 : h.height == 0) return false;
      h.height = uint8_t(tool == 10 ? h.height + 1 : h.height - 1);
      // Levelling may move neighbouring heights too, or adjust the hex just edited.
      AnalyseTerrainAfterHeightEdit();
      InvalidateWorldView();
      return true;
    }
    case 14:
      ClearHexGrass(c, r);
      InvalidateWorldView();
      return true;
    default: return false;
  }
}

bool EditorMouseDrag(uint32_t shift, int32_t x, int32_t y) {
  // No undo entry is pushed here, so the whole stroke belongs to the entry made by the press.
  if (ToolPalette().activeTool == 7) return GrassBrushStroke(x, y, shift, GrassBrush(), GrassBrushComposition());
  if (ToolPalette().activeTool != 1) return false;
  int32_t c = 0, r = 0;
  if (!ScreenPointToHex(x, y, c, r)) return false;
  Select(c, r, shift, false);
  return true;
}

}  // namespace zk::editor
