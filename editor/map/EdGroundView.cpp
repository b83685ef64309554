#include "editor/map/EdGroundView.h"

#include "editor/map/EdGroundImage.h"
#include "engine/render/UGroundImage.h"

#include <algorithm>
#include <vector>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdState.h"
#include "editor/map/EdTexturedFill.h"
#include "editor/map/EdTextures.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// What the map's ground picture shows: per hex its ground type and the heights of its centre
// node and six corner nodes, rows of the map one after another.
struct TRememberedGround {
  bool taken = false;
  int firstRow = 0, lastRow = -1;
  std::vector<int16_t> firstCol, lastCol;
  std::vector<size_t> rowStart;
  std::vector<uint8_t> cells;  // 8 bytes a hex
};
TRememberedGround& Remembered() {
  static TRememberedGround g;
  return g;
}

void HexGroundBytes(int c, int r, uint8_t* out) {
  out[0] = HexAt(c, r).ground;
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  for (int d = 0; d < 7; ++d) {
    const FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
    out[1 + d] = n ? n->height : 0;
  }
}

bool SameShape() {
  const TRememberedGround& g = Remembered();
  if (!g.taken || !CurrentMap || CurrentMap->firstRow != g.firstRow || CurrentMap->lastRow != g.lastRow) return false;
  for (int r = g.firstRow; r <= g.lastRow; ++r)
    if (CurrentMap->firstCol[r] != g.firstCol[size_t(r - g.firstRow)] || CurrentMap->lastCol[r] != g.lastCol[size_t(r - g.firstRow)])
      return false;
  return true;
}

bool RememberedDiffers(int c, int r) {
  const TRememberedGround& g = Remembered();
  const size_t at = g.rowStart[size_t(r - g.firstRow)] + 8 * size_t(c - g.firstCol[size_t(r - g.firstRow)]);
  uint8_t now[8];
  HexGroundBytes(c, r, now);
  return !std::equal(now, now + 8, g.cells.begin() + std::ptrdiff_t(at));
}

// What one drawing of a rectangle found once: every hex drawn, or only those that differ.
struct TGroundPass {
  bool whole = false;
  bool found = false;  // a hex to draw was met (the probe)
};
TGroundPass& Pass() {
  static TGroundPass p;
  return p;
}

// The hex's pattern when it is to be drawn, else 0 (its ground picture stays).
int EditedHexPattern(int c, int r) {
  if (IsHexOutsideMap(c, r) || (!Pass().whole && !RememberedDiffers(c, r))) return 0;
  return DummyGroundPattern(c, r);
}

// Draws nothing: notes whether a hex of the rectangle is to be drawn.
int ProbeHexPattern(int c, int r) {
  if (EditedHexPattern(c, r)) Pass().found = true;
  return 0;
}

// Calls f(layer row, view row, first column, columns of the first run) for the rows of a view
// rectangle of a floating layer: a row that crosses the layer's right edge goes on at column 0.
template <typename F>
void ForWrappedRows(const TLayer* layer, const TRect& v, F&& f) {
  auto wrap = [](int64_t a, int n) { return int(((a % n) + n) % n); };
  const int w = v.Right - v.Left;
  const int startCol = wrap(int64_t(v.Left) + layer->originX, layer->width);
  const int firstRun = std::min(w, layer->width - startCol);
  for (int y = v.Top; y < v.Bottom; ++y) f(wrap(int64_t(y) + layer->originY, layer->height), y - v.Top, startCol, firstRun);
}

}  // namespace

void RememberMapGround() {
  TRememberedGround& g = Remembered();
  g = {};
  if (!CurrentMap) return;
  g.taken = true;
  g.firstRow = CurrentMap->firstRow;
  g.lastRow = CurrentMap->lastRow;
  for (int r = g.firstRow; r <= g.lastRow; ++r) {
    g.firstCol.push_back(CurrentMap->firstCol[r]);
    g.lastCol.push_back(CurrentMap->lastCol[r]);
    g.rowStart.push_back(g.cells.size());
    for (int c = CurrentMap->firstCol[r]; c <= CurrentMap->lastCol[r]; ++c) {
      g.cells.resize(g.cells.size() + 8);
      HexGroundBytes(c, r, g.cells.data() + g.cells.size() - 8);
    }
  }
}

bool HexGroundEdited(int c, int r) {
  if (!CurrentMap || IsHexOutsideMap(c, r)) return false;
  return !SameShape() || RememberedDiffers(c, r);
}

bool WholeGroundFromCells() { return zk::ed::EditorState().DummyGroundMode || !HasTerrainSections() || !SameShape(); }

int DummyGroundPattern(int c, int r) {
  if (!CurrentMap || IsHexOutsideMap(c, r)) return 0;
  const HexRecord& h = HexAt(c, r);
  const int step = SlopeSteepness(h.slope), side = SlopeDirection(h.slope);
  const TTerrainTextures& t = TerrainTextures();
  if (step >= 1 && side <= 5) return t.ShadedPattern(h.ground, std::min(step, 6), side);
  return t.FlatPattern(h.ground);
}

void DrawEditedGround(TLayer* ground, const TRect& v) {
  if (!EditMode || !CurrentMap || !ground || !ground->HasDepth() || v.Right <= v.Left || v.Bottom <= v.Top) return;
  if (EditorGroundImageInUse()) {
    // The whole-map ground picture is the ground, drawn at the view origin like the map's own.
    SetLayerClipper(ground, v);
    PasteLayer256ToLayerClipXY(ViewOrigin.x + 56, ViewOrigin.y + 96, GroundImage(), GroundImagePalette(), ground);
    ResetLayerClipper(ground);
    return;
  }
  const int w = v.Right - v.Left, h = v.Bottom - v.Top;
  TTexturedFill& f = TexturedFill();
  const TTexturedFill kept = f;
  // Cells up to the highest corner (255 pixels) below the rectangle reach into it.
  const int32_t mapX = ViewOrigin.x + v.Left, mapY = ViewOrigin.y + v.Top;
  const TRect cells{mapX, mapY, mapX + w, mapY + h + 256};
  Pass().whole = WholeGroundFromCells();
  if (!Pass().whole) {
    // Mostly nothing of a rectangle was edited: then the ground stays as it is.
    Pass().found = false;
    f = {};
    f.textureNumberOf = ProbeHexPattern;
    ForEachCellInRect(cells);
    f = kept;
    if (!Pass().found) return;
  }
  // The cells go into a plain layer of the rectangle's size, which starts as the ground there.
  static TLayer* scratch = nullptr;
  if (!scratch || scratch->width < w || scratch->height < h) {
    FreeLayer(scratch);
    scratch = NewLayerZ(w, h);
  }
  auto copy = [&](bool toScratch) {
    ForWrappedRows(ground, v, [&](int row, int y, int startCol, int firstRun) {
      const std::pair<int, int> runs[2] = {{startCol, firstRun}, {0, w - firstRun}};
      for (int i = 0, at = 0; i < 2; at += runs[i].second, ++i) {
        const auto [from, n] = runs[i];
        if (n <= 0) continue;
        uint16_t *g = ground->Row(row) + from, *gz = ground->ZRow(row) + from;
        uint16_t *s = scratch->Row(y) + at, *sz = scratch->ZRow(y) + at;
        if (toScratch) {
          std::copy_n(g, n, s);
          std::copy_n(gz, n, sz);
        } else {
          std::copy_n(s, n, g);
          std::copy_n(sz, n, gz);
        }
      }
    });
  };
  copy(true);
  scratch->clip = {0, 0, w, h};
  f.target = scratch;
  f.viewX = mapX;
  f.viewY = mapY;
  f.heightsHidden = !EditorView().layerVisible[1];
  f.terrainHidden = false;
  f.texturesOff = false;
  f.textureNumberOf = EditedHexPattern;
  ForEachCellInRect(cells);
  f = kept;
  copy(false);
}

void JoinEditedGroundDrawing() {
  if (TerrainTextures().UsedSlots() == 0) TerrainTextures().LoadTerrainTextures();
  WorldLayerHooks.drawEditedGround = DrawEditedGround;
}

}  // namespace zk::editor
