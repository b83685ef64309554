/*
 * Rebuilds the open map at another size. A second grid is made while the old one is still alive,
 * ground, water and corner nodes are copied across by one fixed hex offset, and the objects, units
 * and areas then follow by that same offset. Units and objects must be off their hexes before the
 * copy, and the units return only after the new ground is levelled. The resize takes plain numbers
 * and checks the limits for itself, whatever the margin record has already corrected.
 */
#include "editor/map/EdResize.h"

#include <algorithm>
#include <vector>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdClipboard.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapOps.h"
#include "editor/map/EdSelection.h"
#include "editor/map/EdTerrainRegion.h"
#include "editor/map/EdWorld.h"
#include "engine/graphics/Geometry.h"
#include "engine/render/UScreenSectors.h"
#include "engine/session/USessionLife.h"
#include "engine/world/UAreas.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

constexpr int kMaxWidth = 160, kMaxHeight = 200, kMinWidth = 40, kMinHeight = 60;

// Measured on the first row alone, so it holds only while all rows have the same number of hexes.
int MapWidth() { return CurrentMap ? CurrentMap->lastCol[CurrentMap->firstRow] - CurrentMap->firstCol[CurrentMap->firstRow] + 1 : 0; }
int MapHeight() { return CurrentMap ? CurrentMap->lastRow - CurrentMap->firstRow + 1 : 0; }

bool Inside(const HexGrid* g, int c, int r) { return r >= g->firstRow && r <= g->lastRow && c >= g->firstCol[r] && c <= g->lastCol[r]; }
FogNodeRecord* NodeOf(const HexGrid* g, int c, int r) {
  if (r < g->firstNodeRow || r > g->lastNodeRow || c < g->nodeRowFirstCol[r] || c > g->nodeRowLastCol[r]) return nullptr;
  return &g->nodeRows[r][c];
}

}  // namespace

void TResizeMargins::Change(int which, int value) {
  // The remainder of a negative odd number is -1, so both signs are caught and both move towards
  // zero: 5 becomes 4, -5 becomes -4.
  if (value % 2 != 0) value -= value > 0 ? 1 : -1;
  int* margin[4] = {&left, &right, &top, &bottom};
  *margin[which] = value;
  if (which <= 1) {
    int& opposite = which == 0 ? right : left;
    // With width 156, left 2 and right raised to 4 the sum is 162, so left drops to 0 and 160
    // fits. With left already 0 and right set to 6, right itself falls back to 160 - 156 = 4.
    if (width + left + right > kMaxWidth) {
      if (opposite > 0)
        opposite -= 2;
      else
        *margin[which] = kMaxWidth - width - opposite;
    }
  } else if (which == 2) {
    if (height + top + bottom > kMaxHeight) {
      if (bottom > 0)
        bottom -= 2;
      else
        top = kMaxHeight - height - bottom;
    }
  } else if (height + top + bottom > kMaxHeight || top + bottom >= height / 2) {
    if (top > 0)
      top -= 2;
    else
      bottom = kMaxHeight - height - top;
  }
}

int TResizeMargins::NewWidth() const { return std::min(width + left + right, kMaxWidth); }
int TResizeMargins::NewHeight() const { return std::min(height + top + bottom, kMaxHeight); }

std::string OldSizeText(int width, int height) { return "X: " + std::to_string(width) + "  Y: " + std::to_string(height); }
std::string NewSizeText(const TResizeMargins& m) { return OldSizeText(m.NewWidth(), m.NewHeight()); }

bool ResizeMap(int L, int R, int T, int B, int slope) {
  if (!CurrentMap) return false;
  const int width = MapWidth(), height = MapHeight();
  const int W = width + L + R, H = height + T + B;
  if (W > kMaxWidth) return ShowErrorMessage("Map too wide: " + std::to_string(W)), false;
  if (H > kMaxHeight) return ShowErrorMessage("Map too high: " + std::to_string(H)), false;
  if (W < kMinWidth) return ShowErrorMessage("Map too narrow: " + std::to_string(W)), false;
  if (H < kMinHeight) return ShowErrorMessage("Map too low: " + std::to_string(H)), false;
  if (T + B >= height)
    return ShowErrorMessage("Height enlargement bigger than the original height !\r\nIt must be SMALLER than " +
                            std::to_string(height) + ".\r\n If you want a larger map, use Resize more times."),
           false;
  ClearSelection();
  FreeEditorClipboard();
  // Units and environment leave their hexes; the units placed now are placed again at the end.
  std::vector<pjednotka> placed;
  // (A unit counts as placed when its hex holds it: a person inside a building or vehicle does not.)
  for (pjednotka u : EditorUnits())
    if (u->placed && HexOnMap(u->x, u->y) && HexAt(u->x, u->y).unit == u &&
        !(u->kind == kKindPerson && u->person.container)) {
      placed.push_back(u);
      RemoveUnitWithEntrance(u, false);
      // From here only the list remembers which units stood on the map.
      u->placed = false;
    }
  for (int32_t i = 1; i <= MapObjectCount; ++i) RemoveMapObjectFromHex(MapObjects[i]);
  // Levels are read out now, since after CreateHexMap the same calls by column and row address the
  // new grid.
  std::vector<uint8_t> water(size_t(kMaxHexRows) * kMaxHexCols, 0);
  ForEachMapHex([&water](int c, int r) {
    // Hex records are copied whole below, so a pointer left here would travel into the new map.
    HexAt(c, r).unit = nullptr;
    HexAt(c, r).environment = nullptr;
    water[size_t(r) * kMaxHexCols + size_t(c)] = HexWaterLevel(c, r);
  });
  HexGrid* old = CurrentMap;
  const int dy = T;
  // Rows start at different columns, so moving down T rows also adds the start of row T. If row 4
  // starts at column 2, T 4 and L 6 give dx 8: the old hex (0,0) lands on (8,4), six hexes into
  // its row. For cropped rows the start of the first kept row is subtracted.
  const int dx = T >= 0 ? L + old->firstCol[T] : L - old->firstCol[-T];
  CreateHexMap(W, H);
  for (int r = old->firstRow + std::max(-T, 0); r <= old->lastRow + std::min(B, 0); ++r)
    for (int c = old->firstCol[r] + std::max(-L, 0); c <= old->lastCol[r] + std::min(R, 0); ++c) {
      if (!Inside(old, c, r) || !HexOnMap(c + dx, r + dy)) continue;
      HexAt(c + dx, r + dy) = old->hexRows[r][c];
      if (const uint8_t w = water[size_t(r) * kMaxHexCols + size_t(c)]) SetHexWaterLevel(c + dx, r + dy, w);
      int ox = 0, oy = 0, nx = 0, ny = 0;
      HexToNodeXY(c, r, ox, oy);
      HexToNodeXY(c + dx, r + dy, nx, ny);
      if (!NodeOf(old, ox, oy)) continue;
      auto copy = [&](int s) {
        const FogNodeRecord* from = NodeOf(old, ox + HexDX[s], oy + HexDY[s]);
        FogNodeRecord* to = NodeAt(nx + HexDX[s], ny + HexDY[s]);
        if (from && to) *to = *from;
      };
      // Neighbouring hexes share nodes, so each copies its own node (6) and a part of the ring,
      // and the old map's last column and last row add nodes that no further neighbour would
      // bring.
      copy(6);
      copy(5);
      if (r % 2 == 0) copy(0), copy(4);
      if (c == old->lastCol[r]) copy(1), copy(2);
      if (r == old->lastRow) copy(3), copy(4);
    }
  FreeHexMap(old);
  ForEachMapHex([](int c, int r) {
    HexAt(c, r).unit = nullptr;
    HexAt(c, r).environment = nullptr;
  });
  RecomputeMapMoveData();
  for (int i = 1; i <= SpecialHexCount;) {
    // The index stays put after a deletion, because the next entry has taken this number.
    SpecialHexEntry& e = SpecialHexes[i];
    if (IsHexOutsideOrUnusable(e.x + dx, e.y + dy)) {
      DeleteSpecialHex(e.x + dx, e.y + dy, i);
      continue;
    }
    e.x += dx;
    e.y += dy;
    ++i;
  }
  // The hexes moved with their marks before the entries did: each entry's hex now names it.
  for (int i = 1; i <= SpecialHexCount; ++i)
    if (HexOnMap(SpecialHexes[i].x, SpecialHexes[i].y)) HexAt(SpecialHexes[i].x, SpecialHexes[i].y).specialHex = uint8_t(i);
  for (int32_t i = MapObjectCount; i >= 1; --i) {
    // Counting down keeps a removal from shifting objects still to be tested. Those outside go
    // first, so the second loop places objects only on usable hexes.
    ObstacleRecord* o = MapObjects[i];
    if (IsHexOutsideOrUnusable(o->x + dx, o->y + dy)) {
      DestroyObstacle(o);
      continue;
    }
  }
  for (int32_t i = 1; i <= MapObjectCount; ++i) {
    MapObjects[i]->x += dx;
    MapObjects[i]->y += dy;
    PlaceMapObjectOnHex(MapObjects[i]);
  }
  // A person inside a building or vehicle moves with it and goes with it.
  for (pjednotka u : EditorUnits()) {
    if (!EditorUnitExists(u)) continue;
    if (u->kind == kKindPerson && u->person.container) {
      u->x += dx;
      u->y += dy;
      continue;
    }
    MoveUnitBy(u, dx, dy);
  }
  TTerraformSettings& t = Terraforming();
  const TTerraformSettings kept = t;
  // Both limits get the dialog's slope so the whole map is levelled alike, whatever is selected; 0
  // becomes 1 and 9 becomes 6. The earlier settings return right after.
  t.maxSlopeSelected = t.maxSlopeUnselected = std::clamp(slope, 1, 6);
  ForgetAnalysedTerrain();
  ApplyTerraforming();
  t = kept;
  RebuildScreenSectors();
  for (pjednotka u : placed) {
    if (!EditorUnitExists(u)) continue;
    PlaceUnitWithEntrance(u, false);
    u->placed = true;
  }
  const HexGrid* g = CurrentMap;
  for (pjednotka u : EditorUnits()) {
    if (!EditorUnitExists(u) || !u->placed || !HexOnMap(u->x, u->y)) continue;
    // No placed unit may stay on the outermost hexes of the new map.
    if (u->y == g->firstRow || u->y == g->lastRow || u->x == g->firstCol[u->y] || u->x == g->lastCol[u->y]) DestroyUnitInEditor(u);
  }
  PrepareLoadedSession();
  // Each area moves with the ground and keeps only its hexes inside the new map.
  for (int n = 1; n <= AreaCount; ++n) {
    THexSet cells = AreaHexes(n);
    if (cells.Empty()) continue;
    // Moving the set's origin moves all its hexes. The selection is only a workbench here, which
    // is why it is cleared after the loop.
    cells.firstColumn += dx;
    cells.firstRow += dy;
    ApplyToSelection(cells);
    SetAreaHexes(n, CaptureSelection());
  }
  RemarkAreas();
  ClearSelection();
  UpdateSelectionOutline();
  InvalidateWorldView();
  return true;
}

}  // namespace zk::editor
