/*
 * Holds one copied patch of map hexes and lays it down elsewhere. CopySelection measures the
 * selection, then fills a new clipboard; PasteSelection walks its cells through ForEachPasteHex,
 * writing ground data or moving the units, elements and sources themselves. The cells hold bare
 * pointers into the world, so whatever destroys a unit or element must have the clipboard forget
 * it. An object paste lifts and re-addresses its objects before it clears the targets and puts
 * them back, which lets the old and new areas overlap.
 */
#include "editor/map/EdClipboard.h"

#include <algorithm>
#include <memory>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapOps.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdWorld.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

std::unique_ptr<TEditorClipboard>& Clip() {
  static std::unique_ptr<TEditorClipboard> clip;
  return clip;
}

int FirstColumn(int row) { return CurrentMap->firstCol[row]; }

void ForgetElement(ObstacleRecord* o) {
  if (TEditorClipboard* c = EditorClipboard())
    for (TClipboardHex& h : c->cells)
      if (h.element == o) h.element = nullptr;
}

// The clipboard hexes of a paste at (a, s) and their targets, in the order of the paste.
template <typename F>
void ForEachPasteHex(TEditorClipboard& clip, int a, int s, F&& f) {
  // Row 0 of an odd-start clip holds no copied cell, so it is skipped.
  for (int i = clip.oddStart ? 1 : 0; i < clip.rows; ++i) {
    // On an odd target row the reading offset shifts on alternate rows: with s = 5 and an even
    // start, rows 0, 2 and 4 read offset o + 1 while rows 1 and 3 read o. The shifted offset can
    // reach -1 or the width, which Inside rejects.
    const int h = (s % 2 == 0) ? 0 : (clip.oddStart ? 0 : 1) - (i % 2);
    for (int o = 0; o < clip.width; ++o) {
      if (!clip.Inside(i, o + h)) continue;
      TClipboardHex& cell = clip.At(i, o + h);
      if (!cell.copied) continue;
      const int u = s + i;
      const bool rowOnMap = u >= CurrentMap->firstRow && u <= CurrentMap->lastRow;
      // The offset from the row's first column is kept, not the column itself: a = 10, o = 2 and
      // first columns 3 (row s) and 4 (row u) give 13. Rows off the map skip the lookup but still
      // reach f, which has objects to let go there.
      const int v = rowOnMap ? a + o + FirstColumn(u) - FirstColumn(s) : -1;
      f(cell, v, u, rowOnMap && HexOnMap(v, u));
    }
  }
}

void PlaceUnitAgain(pjednotka u) {
  PlaceUnitWithEntrance(u, false);
  u->placed = true;
}

}  // namespace

TEditorClipboard* EditorClipboard() { return Clip().get(); }
void FreeEditorClipboard() { Clip().reset(); }

void ForgetClipboardUnit(pjednotka unit) {
  if (TEditorClipboard* c = EditorClipboard())
    for (TClipboardHex& h : c->cells)
      if (h.unit == unit) h.unit = nullptr;
}

bool CopySelection(int& column, int& row) {
  column = row = -1;
  if (!CurrentMap) return false;
  bool any = false;
  int top = 0, bottom = 0, left = 0, right = 0, lowest = 255;
  ForEachMapHex([&](int c, int r) {
    if (!IsHexSelected(c, r)) return;
    const int o = c - FirstColumn(r);
    if (!any) top = bottom = r, left = right = o, any = true;
    top = std::min(top, r);
    bottom = std::max(bottom, r);
    left = std::min(left, o);
    right = std::max(right, o);
    lowest = std::min(lowest, int(HexAt(c, r).height));
  });
  if (!any) return false;
  auto clip = std::make_unique<TEditorClipboard>();
  clip->oddStart = top % 2 != 0;
  // Starting one row early keeps the parity of clipboard rows equal to that of the map rows: a
  // selection of rows 5 to 7 gives first = 4 and four rows.
  const int first = clip->oddStart ? top - 1 : top;
  clip->rows = bottom - first + 1;
  clip->width = right - left + 1;
  clip->baseHeight = lowest;
  clip->cells.assign(size_t(clip->rows) * size_t(clip->width), TClipboardHex{});
  ForEachMapHex([&](int c, int r) {
    if (!IsHexSelected(c, r)) return;
    const HexRecord& h = HexAt(c, r);
    TClipboardHex& cell = clip->At(r - first, c - FirstColumn(r) - left);
    cell.copied = true;
    cell.ground = h.ground;
    cell.height = uint8_t(h.height - lowest);
    cell.water = HexWaterLevel(c, r);
    // An object spread over several hexes is recorded once, at its own position, so a paste moves
    // it once.
    cell.unit = h.unit && h.unit->x == c && h.unit->y == r ? h.unit : nullptr;
    cell.element = h.environment && h.environment->x == c && h.environment->y == r ? h.environment : nullptr;
    cell.source = h.specialHex;
  });
  // Swapped in when complete; the early returns above leave the old clipboard as it was.
  Clip() = std::move(clip);
  column = left + FirstColumn(top);
  row = top;
  return true;
}

void PasteSelection(int a, int s, bool withGround, bool withObjects) {
  TEditorClipboard* clip = EditorClipboard();
  if (!clip || !CurrentMap) return;
  // The heights entry keeps the water levels as well: a ground paste lays them with the heights.
  PushHeightsAndWaterUndo("Paste Selection - heights");
  PushTerrainUndo("Paste Selection - terrain");
  if (s < CurrentMap->firstRow || s > CurrentMap->lastRow) return;
  const int f0 = FirstColumn(s);
  // The base is the lowest map hex under the whole clip rectangle, read before any height is
  // written. With a base of 10 a cell height of 3 becomes 13; 254 + 3 is capped at 255.
  int lowest = 255;
  bool anyUnder = false;
  for (int u = s; u < s + clip->rows && u <= CurrentMap->lastRow; ++u)
    for (int k = a - f0; k < a - f0 + clip->width; ++k)
      if (HexOnMap(FirstColumn(u) + k, u)) {
        lowest = std::min(lowest, int(HexAt(FirstColumn(u) + k, u).height));
        anyUnder = true;
      }
  if (!anyUnder) lowest = 0;
  struct TMoved {
    pjednotka unit = nullptr;
    ObstacleRecord* element = nullptr;
    int source = 0;
    int x = 0, y = 0;
  };
  std::vector<TMoved> moved;
  ForEachPasteHex(*clip, a, s, [&](TClipboardHex& cell, int v, int u, bool onMap) {
    if (!onMap) {
      if (withObjects) {
        if (cell.unit && cell.unit->placed) {
          RemoveUnitWithEntrance(cell.unit, false);
          cell.unit->placed = false;
        }
        if (cell.element) RemoveMapObjectFromHex(cell.element);
        cell.unit = nullptr;
        cell.element = nullptr;
      }
      return;
    }
    if (withGround) {
      HexRecord& h = HexAt(v, u);
      h.height = uint8_t(std::min(255, lowest + cell.height));
      h.ground = cell.ground;
      SetHexWaterLevel(v, u, cell.water);
    }
    if (!withObjects) return;
    TMoved m;
    m.x = v;
    m.y = u;
    if (pjednotka unit = cell.unit) {
      if (unit->placed) RemoveUnitWithEntrance(unit, false);
      // The delta is taken from where the unit stands now, not from where it was copied, so the
      // same clipboard can be pasted again. False means the unit has been destroyed and its
      // pointer must be dropped.
      if (MoveUnitBy(unit, v - unit->x, u - unit->y))
        m.unit = unit;
      else
        cell.unit = nullptr;
    }
    if (ObstacleRecord* o = cell.element) {
      RemoveMapObjectFromHex(o);
      if (MoveObstacleBy(o, v - o->x, u - o->y))
        m.element = o;
      else
        cell.element = nullptr;
    }
    if (cell.source >= 1 && cell.source <= SpecialHexCount) {
      SpecialHexEntry& e = SpecialHexes[cell.source];
      // The old hex loses its mark here; the new one gets it in the last loop, after the targets
      // are cleared.
      if (HexOnMap(e.x, e.y)) HexAt(e.x, e.y).specialHex = 0;
      MoveSourceBy(cell.source, v - e.x, u - e.y);
      m.source = cell.source;
    }
    moved.push_back(m);
  });
  if (withObjects) {
    // What stood where the objects land goes first; then they are put back.
    for (const TMoved& m : moved)
      if (m.unit || m.element || m.source) {
        HexRecord& h = HexAt(m.x, m.y);
        if (h.unit && h.unit != m.unit) {
          bool ours = false;
          // Something moved by this same paste must survive, since it is placed again below.
          for (const TMoved& n : moved) ours = ours || n.unit == h.unit;
          if (!ours) ClearHexObjects(m.x, m.y);
        }
        if (h.environment && h.environment != m.element) {
          bool ours = false;
          for (const TMoved& n : moved) ours = ours || n.element == h.environment;
          if (!ours) {
            ForgetElement(h.environment);
            DestroyObstacle(h.environment);
          }
        }
      }
    // A separate pass, because placing while other targets are still being cleared could destroy
    // an object just put back.
    for (const TMoved& m : moved) {
      if (m.unit) PlaceUnitAgain(m.unit);
      if (m.element) PlaceMapObjectOnHex(m.element);
      if (m.source) HexAt(m.x, m.y).specialHex = uint8_t(m.source);
    }
  }
  if (withGround) AnalyseTerrainAfterHeightEdit();
  InvalidateWorldView();
}

void ClearHexObjects(int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r)) return;
  HexRecord& h = HexAt(c, r);
  if (pjednotka u = h.unit) DestroyUnitInEditor(u);
  if (ObstacleRecord* o = HexAt(c, r).environment) {
    ForgetElement(o);
    DestroyObstacle(o);
  }
}

// On success this changes the unit's own coordinates and not the hexes, so the caller lifts the
// unit before and places it after. The move, from, to and mode coordinates shift by the same delta
// and keep their distance from the unit.
bool MoveUnitBy(pjednotka unit, int dx, int dy) {
  if (!unit) return false;
  const int nx = unit->x + dx, ny = unit->y + dy;
  if (IsHexOutsideOrUnusable(nx, ny)) {
    unit->placed = false;
    if (unit->kind == kKindBuilding) DissolveBaseOfDepot(unit);
    ForgetClipboardUnit(unit);
    DestroyUnitInEditor(unit);
    return false;
  }
  unit->x = nx;
  unit->y = ny;
  unit->moveX += dx;
  unit->moveY += dy;
  unit->fromX = int16_t(unit->fromX + dx);
  unit->fromY = int16_t(unit->fromY + dy);
  unit->toX = int16_t(unit->toX + dx);
  unit->toY = int16_t(unit->toY + dy);
  unit->modeX += dx;
  unit->modeY += dy;
  int px = 0, py = 0;
  HexToScreen(nx, ny, px, py);
  unit->drawX = px;
  unit->drawY = py;
  return true;
}

bool MoveObstacleBy(ObstacleRecord* o, int dx, int dy) {
  if (!o) return false;
  if (IsHexOutsideOrUnusable(o->x + dx, o->y + dy)) {
    ForgetElement(o);
    DestroyObstacle(o);
    return false;
  }
  o->x += dx;
  o->y += dy;
  return true;
}

// Entries count from 1. A target off the map leaves the entry where it was, with no signal to the
// caller.
void MoveSourceBy(int n, int dx, int dy) {
  if (n < 1 || n > SpecialHexCount) return;
  SpecialHexEntry& e = SpecialHexes[n];
  if (!HexOnMap(e.x + dx, e.y + dy)) return;
  e.x += dx;
  e.y += dy;
}

}  // namespace zk::editor
