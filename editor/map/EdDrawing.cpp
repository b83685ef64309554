/*
 * Draws the editor's view from two parts: the world frame, and an overlay picture holding grid,
 * water, selection, marks and numbers. Two request flags in the shared view state steer it:
 * DrawEditorWorldFrame consumes the full-redraw flag before drawing the frame and then renders the
 * overlay if its own flag is set, and the paste functions copy the results to a window, rendering
 * a stale overlay first. The overlay is larger than the view by a margin on each side, records the
 * drawn columns of each row, and uses pixel value 0 for nothing drawn. Layer copying, zooming and
 * the whole-map export build on the same pieces.
 */
#include "editor/map/EdDrawing.h"

#include "editor/map/EdHexInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdSessionGraphics.h"
#include "editor/map/EdState.h"
#include "editor/map/EdVehiclePictures.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/U_textout.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameFrame.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

TEditorViewState& EditorView() {
  static TEditorViewState s;
  return s;
}

// The slots are numbered like the layer tags of the command table. Slots 1, 6 and 7 (heights,
// info, water) are missing because the overlay code reads them itself.
void ApplyLayerVisibility() {
  const auto& v = EditorView().layerVisible;
  WorldLayersShown.terrain = v[2];
  WorldLayersShown.grass = v[3];
  WorldLayersShown.environment = v[4];
  WorldLayersShown.units = v[5];
}

// Requests both redraws: the world frame and the overlay picture. RequestViewRedraw asks for the
// overlay alone, which is enough when the world itself has not changed.
void InvalidateWorldView() {
  EditorView().fullRedrawRequested = true;
  EditorView().viewRedrawRequested = true;
}

void RequestViewRedraw() { EditorView().viewRedrawRequested = true; }

namespace {
bool OverlayShown() {
  const TEditorViewState& v = EditorView();
  if (EditMode) return v.layerVisible[6] || v.layerVisible[7] || v.gridVisible;
  return v.gameInfoOverlayOn;
}
}  // namespace

void DrawEditorWorldFrame() {
  TEditorViewState& v = EditorView();
  v.viewZoom = 1;
  // Edit mode scrolls over the whole map (its outer bounds), game mode within the inner bounds.
  ViewMode = EditMode;
  if (EditMode) AltViewSize = ViewSize;
  ApplyLayerVisibility();
  ClampViewport();
  if (v.fullRedrawRequested) {
    // The qualified name matters: unqualified, the call would find this namespace's function,
    // which merely sets the request flags again.
    zk::InvalidateWorldView();
    v.fullRedrawRequested = false;
  }
  if (GameFrameHooks.drawWorldFrame)
    GameFrameHooks.drawWorldFrame();
  else
    DrawWorldFrame();
  // While the overlay is not shown the request stays pending, so the picture is brought up to date
  // when it is next needed.
  if (v.viewRedrawRequested && OverlayShown()) {
    RenderMapViewBitmap();
    v.viewRedrawRequested = false;
  }
}

void RedrawWorldNow() {
  EditorView().fullRedrawRequested = true;
  DrawEditorWorldFrame();
}

void PasteMetersToView(TWinBuf* target) {
  if (MetersHidden || !target) return;
  for (int i = 0; i < kPerformanceMeterCount; ++i) {
    const TLayer* graph = PerformanceMeter(i).Draw();
    const TRect b = PerformanceMeterBounds(i);
    // The graph's own layer is a little wider than its place (the scale mark beside it): the place
    // clips it, as the game window's overlay does.
    const int width = std::min({b.Right - b.Left, graph->width, target->width - b.Left});
    const int height = std::min({b.Bottom - b.Top, graph->height, target->height - b.Top});
    // The width test keeps a negative width from turning into a huge byte count; pixels are two
    // bytes each.
    for (int y = 0; y < height && width > 0; ++y)
      std::memcpy(target->rows[size_t(b.Top + y)] + b.Left, graph->Row(y), size_t(width) * 2);
  }
}

void PasteWorldToView(TWinBuf* target) {
  if (!target) return;
  const TLayer* world = GetWorldLayer();
  if (!world) return;
  const TEditorViewState& v = EditorView();
  // The depth view takes precedence over zoom and is drawn unscaled. The overlay goes on last,
  // over whichever picture was chosen.
  if (v.zBufferViewOn && world->HasDepth()) {
    PasteLayerToWinLUT(world, target, FalseColourTable());
  } else if (v.viewZoom == 2) {
    LayerZoomOut2x(world, target);
  } else if (v.viewZoom == 4) {
    LayerZoomOut4x(world, target);
  } else {
    PasteLayerToWin(world, target);
  }
  if (EditMode && OverlayShown()) PasteEditorMapPicture(target);
}

void PrepareEditorWorldDrawing() {
  BuildWorldColourTables();
  if (!ScreenTextFont) InitScreenTextFont();
  EditorView().fullRedrawRequested = false;
  EditorView().viewZoom = 1;
  OverlayPicture() = {};
  InvalidateWorldView();
  MarkSessionGraphicsCreated();
}

// Takes map pixels. Depth and colour come from the drawn world layer and so exist only inside the
// view, while the ground kind comes from the map and is found outside the view as well. What
// cannot be read keeps its default.
TMapPixelInfo GetMapPixelInfo(int32_t x, int32_t y) {
  TMapPixelInfo info;
  if (!CurrentMap) return info;
  const TLayer* world = GetWorldLayer();
  const int lx = x - ViewOrigin.x, ly = y - ViewOrigin.y;
  info.depth = LayerGetZ(world, lx, ly);
  if (world && lx >= 0 && ly >= 0 && lx < world->width && ly < world->height)
    Color16ToRGB(world->Row(ly)[lx], info.red, info.green, info.blue);
  const TMapRect& b = CurrentMap->pixelBounds;
  if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) {
    int32_t c = 0, r = 0;
    if (HexNearestScreenPoint(x, y, c, r)) info.ground = HexAt(c, r).ground;
  }
  return info;
}

TRect HexScreenOutline(int column, int row) {
  const TRect r = HexToScreenRect(column, row);
  TRect out;
  // Columns are 28 pixels apart and each row down shifts 14 to the left. With the view at 0,
  // column 5 in row 2 has its centre at 140 - 28 = 112, so the outline runs from 98 to 126.
  out.Left = 28 * column - 14 * row - ViewOrigin.x - 14;
  out.Right = out.Left + 28;
  out.Top = r.Top - ViewOrigin.y;
  out.Bottom = r.Bottom - ViewOrigin.y;
  return out;
}

// Joining the four edges with | leaves bit 0 set as soon as one of them is odd.
bool RectHasEvenEdges(const TRect& r) { return ((r.Left | r.Top | r.Right | r.Bottom) & 1) == 0; }

// ---- layer operations ----

namespace {
void Need(bool ok, const char* message) {
  if (!ok) throw ELayerException(message);
}
}  // namespace

uint16_t LayerGetZ(const TLayer* layer, int x, int y) {
  if (!layer || !layer->HasDepth() || x < 0 || y < 0 || x >= layer->width || y >= layer->height) return 0;
  return layer->ZRow(y)[x];
}

TRect LayerClipAsRect(const TLayer* layer) {
  Need(layer != nullptr, "layer_get_clip_as_rect: layer=nil");
  return layer->clip;
}

namespace {
// The depth values of the rows both share, an odd last pixel left out, through `value`.
template <typename F>
void PasteDepth(const TLayer* layer, TWinBuf* win, F&& value) {
  Need(layer != nullptr, "paste_layer2win: layer=nil");
  Need(win != nullptr, "paste_layer2win: win=nil");
  // Clearing bit 0 makes the width even: 801 becomes 800. A shared width of 1 becomes 0 and throws
  // below, even for a layer without depth, which otherwise leaves the window untouched.
  const int w = std::min(layer->width, win->width) & ~1;
  Need(w > 0, "paste_layer2win: len=0");
  if (!layer->HasDepth()) return;
  const int h = std::min(layer->height, win->height);
  for (int y = 0; y < h; ++y) {
    const uint16_t* z = layer->ZRow(y);
    uint16_t* d = win->rows[size_t(y)];
    for (int x = 0; x < w; ++x) d[x] = value(z[x]);
  }
}
}  // namespace

void PasteLayerZToWin(const TLayer* layer, TWinBuf* win, uint16_t bias) {
  // The subtraction wraps at 16 bits: depth 5 with a bias of 10 gives 65531.
  PasteDepth(layer, win, [bias](uint16_t z) { return uint16_t(z - bias); });
}

void PasteLayerToWinLUT(const TLayer* layer, TWinBuf* win, const uint16_t* table) {
  if (!table) {
    PasteLayerZToWin(layer, win, 0);
    return;
  }
  // The depth indexes the table directly, so the table needs an entry for each of the 65536
  // possible values.
  PasteDepth(layer, win, [table](uint16_t z) { return table[z]; });
}

void PasteWinToByteLayer(const TWinBuf* win, TLayer* layer) {
  Need(layer != nullptr, "paste_winlayer2: layer=nil");
  Need(win != nullptr, "paste_win2layer: win=nil");
  // The layer's 16-bit rows are filled as bytes here, so a row takes twice as many values as the
  // layer is wide.
  const int n = std::min(2 * layer->width, win->width);
  Need(n > 0, "paste_win2layer: len=0");
  const int h = std::min(layer->height, win->height);
  for (int y = 0; y < h; ++y) {
    const uint16_t* s = win->rows[size_t(y)];
    uint8_t* d = reinterpret_cast<uint8_t*>(layer->Row(y));
    for (int x = 0; x < n; ++x) {
      const uint16_t p = s[x];
      // Inverts the low five bits: 31 gives 31 and 0 gives 93, in odd steps between. With bit 15
      // clear the value is made even and moved up by 128, so 93 becomes 94 + 128 = 222, and the
      // two groups stay apart.
      uint8_t b = uint8_t(31 + 2 * (31 - (p & 31)));
      if (!(p & 0x8000)) b = uint8_t((b + 1) | 128);
      d[x] = b;
    }
  }
}

namespace {
void ZoomOut(const TLayer* layer, TWinBuf* win, int k, const char* noLayer, const char* noWin, const char* small) {
  Need(layer != nullptr, noLayer);
  Need(win != nullptr, noWin);
  // The window has to hold the whole reduced picture: a layer 801 wide at k = 2 needs 401 columns,
  // as 2 * 400 falls short. Reduction keeps each k-th pixel and does not average.
  Need(k * win->width >= layer->width && k * win->height >= layer->height, small);
  for (int y = 0, row = 0; y < layer->height && row < win->height; y += k, ++row) {
    const uint16_t* s = layer->Row(y);
    uint16_t* d = win->rows[size_t(row)];
    for (int x = 0, col = 0; x < layer->width && col < win->width; x += k, ++col) d[col] = s[x];
  }
}
}  // namespace

void LayerZoomOut2x(const TLayer* layer, TWinBuf* win) {
  ZoomOut(layer, win, 2, "layer_zoomout2x: layer=nil", "layer_zoomout2x: win=nil", "layer_zoomout2x:2*dim(win)<dim(layer)");
}

void LayerZoomOut4x(const TLayer* layer, TWinBuf* win) {
  ZoomOut(layer, win, 4, "layer_zoomout4x: layer=nil", "layer_zoomout4x: win=nil", "layer_zoomout4x:4*dim(win)<dim(layer)");
}

// ---- the overlay picture ----

TOverlayPicture& OverlayPicture() {
  static TOverlayPicture p;
  return p;
}

uint16_t RangeMarkColour(uint8_t mark) {
  // Matches single values only; a combination such as 3 falls to 0, which the caller takes as
  // nothing to draw.
  switch (mark) {
    case 1: return 0x0FFF;
    case 2: return 0xFFF8;
    case 4:
    case 16: return 0xF800;
    case 8:
    case 32: return 0x001F;
    default: return 0;
  }
}

namespace {

// The view's inner part starts at this pixel of the overlay picture.
constexpr int kOverlayLeft = 40, kOverlayTop = 100;
// The corners of a hex around its centre: top, upper right, lower right, bottom, lower left,
// upper left (the corner in direction k lies at the centre node's neighbour step k).
constexpr int kHexCorner[6][2] = {{0, -12}, {14, -6}, {14, 6}, {0, 12}, {-14, 6}, {-14, -6}};

// Pixels of the overlay picture; those outside it are left out. Keeps each row's drawn columns.
struct TOverlayCanvas {
  TOverlayPicture& p;
  void Put(int x, int y, uint16_t colour) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = colour;
    auto& [first, end] = p.spans[size_t(y)];
    // A span is half open, and equal ends mean an empty row. A first pixel at 50 gives 50 to 51;
    // another at 47 widens it to 47 to 51. The paste functions copy only within these spans, so
    // drawing that bypasses Put has to widen them itself.
    if (first == end) {
      first = x;
      end = x + 1;
    } else {
      first = std::min(first, x);
      end = std::max(end, x + 1);
    }
  }
  // A line from (x1, y1) towards (x2, y2), the end pixel left out.
  void Line(int x1, int y1, int x2, int y2, uint16_t colour) {
    // Integer line stepping with dy held negative, so that e weighs both axes at once. A line
    // whose ends coincide draws nothing, and lines joined end to end do not draw the shared pixel
    // twice.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int e = dx + dy;
    while (x1 != x2 || y1 != y2) {
      Put(x1, y1, colour);
      const int e2 = 2 * e;
      if (e2 >= dy) {
        e += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        e += dx;
        y1 += sy;
      }
    }
  }
  // Every fourth pixel of a column: phase p sets (x, y) when x mod 2 = p and x + y is odd.
  void DitherColumn(int x, int top, int bottom, int phase, uint16_t colour) {
    // Area and range tints use phase 0 and the selection uses phase 1. They fall on different
    // columns, so a selected hex still shows its tint.
    if (x < 0 || x >= p.width || (x & 1) != phase) return;
    for (int y = std::max(top, 0); y <= std::min(bottom, p.height - 1); ++y)
      if ((x + y) & 1) Put(x, y, colour);
  }
};

bool HeightsShown() { return EditorView().layerVisible[1]; }

int NodeHeight(int nx, int ny) {
  const FogNodeRecord* n = NodeAt(nx, ny);
  // A node that does not exist counts as height 0, so hexes at the map's border can be drawn
  // without a check by the caller.
  return n ? n->height : 0;
}
int CentreNodeHeight(int c, int r) {
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  return NodeHeight(nx, ny);
}
int CornerNodeHeight(int c, int r, int k) {
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  return NodeHeight(nx + HexDX[k], ny + HexDY[k]);
}

// The hex's centre in overlay pixels, not raised by its height.
void FlatCentre(int c, int r, int& x, int& y) {
  // With the view at (0, 0), column 5 in row 2 gives x = 140 - 28 + 40 = 152 and y = 36 + 100 =
  // 136.
  x = 28 * c - 14 * r - ViewOrigin.x + kOverlayLeft;
  y = 18 * r - ViewOrigin.y + kOverlayTop;
}
// The same raised by the centre node where heights are shown.
void Centre(int c, int r, int& x, int& y) {
  FlatCentre(c, r, x, y);
  if (HeightsShown()) y -= CentreNodeHeight(c, r);
}

void DrawHexGrid(TOverlayCanvas& cv, int c, int r) {
  const bool raised = HeightsShown();
  const uint16_t pen = raised ? RGBToColor16(192, 192, 192) : 0xFFFF;
  int x = 0, y = 0;
  FlatCentre(c, r, x, y);
  const int cy = y - (raised ? CentreNodeHeight(c, r) : 0);
  cv.Line(x - 1, cy, x + 2, cy, pen);
  cv.Line(x, cy - 1, x, cy + 2, pen);
  int px[6], py[6];
  for (int k = 0; k < 6; ++k) {
    px[k] = x + kHexCorner[k][0];
    py[k] = y + kHexCorner[k][1] - (raised ? CornerNodeHeight(c, r, k) : 0);
  }
  // Each edge runs from the previous corner to this one; adding 5 instead of subtracting 1 keeps
  // the index from going negative at k = 0.
  for (int k = 0; k < 6; ++k) cv.Line(px[(k + 5) % 6], py[(k + 5) % 6], px[k], py[k], pen);
  TSlopeMark mark;
  // Gets the flat centre, because SlopeMarkLine raises the corners itself; passing the raised one
  // would count heights twice.
  SlopeMarkLine(c, r, x, y, raised, mark);
  for (int i = 0; i < mark.lines; ++i) cv.Line(mark.x1, mark.y1 + i, mark.x2, mark.y2 + i, mark.colour);
}

bool Flooded(int c, int r) { return HexWaterLevel(c, r) > HexAt(c, r).height; }

// The water surface over the centre node of a hex at a water level: its point and its depth.
void WaterSurface(int c, int r, int level, int& x, int& y, int& depth) {
  FlatCentre(c, r, x, y);
  const int h = CentreNodeHeight(c, r);
  // The surface ends up 2 * level above the flat centre, whatever the ground height. Level 10 over
  // a node height of 14 gives depth 6 and a rise of 20. A negative depth means the node stands
  // above the water.
  depth = 2 * level - h;
  y -= h + depth;
}

void DrawWaterOutline(TOverlayCanvas& cv, int c, int r) {
  if (!Flooded(c, r)) return;
  const uint16_t pen = RGBToColor16(128, 128, 255);
  const int level = HexWaterLevel(c, r);
  int x0 = 0, y0 = 0, d0 = 0;
  WaterSurface(c, r, level, x0, y0, d0);
  if (d0 >= 0) cv.Line(x0, y0 + d0, x0, y0, pen);
  for (int d = 0; d < 6; ++d) {
    const int nc = c + HexDX[d], nr = r + HexDY[d];
    if (IsHexOutsideMap(nc, nr)) continue;
    // A line between two flooded hexes is drawn from one of them only.
    if (Flooded(nc, nr) && d != 0 && d != 4 && d != 5) continue;
    int x1 = 0, y1 = 0, d1 = 0;
    WaterSurface(nc, nr, HexWaterLevel(nc, nr), x1, y1, d1);
    if (d0 < 0 && d1 < 0) continue;
    if (d0 < 0 || d1 < 0) {
      // Cut where the depth passes 0.
      const double t = double(d0) / double(d0 - d1);
      const int cx = int(std::nearbyint(x0 + t * (x1 - x0))), cy = int(std::nearbyint(y0 + t * (y1 - y0)));
      if (d0 < 0)
        cv.Line(cx, cy, x1, y1, pen);
      else
        cv.Line(x0, y0, cx, cy, pen);
    } else {
      cv.Line(x0, y0, x1, y1, pen);
    }
  }
}

// The cell of a hex filled by dither columns between its raised edges; `edges` adds the edges
// toward neighbours on the map that are not selected.
void FillHexCell(TOverlayCanvas& cv, int c, int r, int phase, uint16_t colour, bool edges) {
  static constexpr int kCell[6][2] = {{14, 0}, {28, 6}, {28, 18}, {14, 24}, {0, 18}, {0, 6}};
  const bool raised = HeightsShown();
  int x = 0, y = 0;
  FlatCentre(c, r, x, y);
  x -= 14;
  y -= 12;
  int px[6], py[6];
  for (int k = 0; k < 6; ++k) {
    px[k] = x + kCell[k][0];
    py[k] = y + kCell[k][1] - (raised ? CornerNodeHeight(c, r, k) : 0);
  }
  for (int i = 0; i < 14; ++i) {
    // The left half interpolates its top between corners 5 and 0 and its bottom between 4 and 3;
    // the next line does the right half. Dividing by 13 makes column 0 meet one corner and column
    // 13 the other. Unraised, the top runs from y + 6 to y, and at i = 6 it is y + 6 - 36 / 13 = y
    // + 4.
    cv.DitherColumn(x + i, py[5] + i * (py[0] - py[5]) / 13, py[4] + i * (py[3] - py[4]) / 13, phase, colour);
    cv.DitherColumn(x + 14 + i, py[0] + i * (py[1] - py[0]) / 13, py[3] + i * (py[2] - py[3]) / 13, phase, colour);
  }
  if (!edges) return;
  for (int d = 0; d < 6; ++d) {
    const int nc = c + HexDX[d], nr = r + HexDY[d];
    // Edges between two selected hexes are left out, so a selected area gets one outline around
    // it; along the border of the map there is none.
    if (!IsHexOutsideMap(nc, nr) && !IsHexSelected(nc, nr))
      cv.Line(px[d], py[d], px[(d + 1) % 6], py[(d + 1) % 6], 0xFFFF);
  }
}
void DitherHexCell(TOverlayCanvas& cv, int c, int r, uint16_t colour) { FillHexCell(cv, c, r, 0, colour, false); }
void DrawSelectedHexCell(TOverlayCanvas& cv, int c, int r) { FillHexCell(cv, c, r, 1, 0xFFFF, true); }

void DrawUnreachableCross(TOverlayCanvas& cv, int c, int r) {
  const uint16_t pen = RGBToColor16(255, 16, 16);
  int x = 0, y = 0;
  Centre(c, r, x, y);
  cv.Line(x - 5, y - 5, x + 5, y + 5, pen);
  cv.Line(x + 5, y - 5, x - 5, y + 5, pen);
}

// The "NO BASE" labels of buildings without a base, centred on their hexes.
void DrawNoBaseLabels(TOverlayPicture& p);

}  // namespace

// Joins the midpoint of the edge between corners u and u + 1 to that of the opposite edge. For u =
// 1 around an unraised centre at x = 100 the line runs from 114 to 86 at the centre's height. A
// slope value under 8 or a direction over 5 leaves the mark reset.
void SlopeMarkLine(int c, int r, int cx, int cy, bool heightsShown, TSlopeMark& mark) {
  mark = {};
  const uint8_t slope = HexAt(c, r).slope;
  const int u = SlopeDirection(slope);
  if (slope < 8 || u > 5) return;
  auto corner = [&](int k, int& x, int& y) {
    k %= 6;
    x = cx + kHexCorner[k][0];
    y = cy + kHexCorner[k][1] - (heightsShown ? CornerNodeHeight(c, r, k) : 0);
  };
  int ax, ay, bx, by, px, py, qx, qy;
  corner(u, ax, ay);
  corner(u + 1, bx, by);
  corner(u + 3, px, py);
  corner(u + 4, qx, qy);
  mark.x1 = (ax + bx) / 2;
  mark.y1 = (ay + by) / 2;
  mark.x2 = (px + qx) / 2;
  mark.y2 = (py + qy) / 2;
  const int steep = SlopeSteepness(slope);
  // With heights shown, steepness up to 2 is grey, 3 and 4 are amber, and from 5 on the mark is
  // red and doubled. Without heights it is one white line.
  mark.lines = heightsShown && steep >= 5 ? 2 : 1;
  if (!heightsShown) mark.colour = 0xFFFF;
  else if (steep <= 2) mark.colour = RGBToColor16(192, 192, 192);
  else if (steep <= 4) mark.colour = RGBToColor16(240, 192, 64);
  else mark.colour = RGBToColor16(240, 64, 64);
}

// Takes view coordinates and adds the margin, so (0, 0) reads picture pixel (40, 100). Points
// outside the picture read as 0, the same as an undrawn pixel.
uint16_t TOverlayPicture::At(int x, int y) const {
  const int px = x + kOverlayLeft, py = y + kOverlayTop;
  if (px < 0 || py < 0 || px >= width || py >= height) return 0;
  return pixels[size_t(py) * size_t(width) + size_t(px)];
}

void RenderMapViewBitmap() {
  TOverlayPicture& p = OverlayPicture();
  // The margin of 40 and 100 pixels on both sides lets hexes raised by their height or cut by the
  // view's edge be drawn whole.
  p.width = ViewSize.width + 80;
  p.height = ViewSize.height + 200;
  // Kept so that the paste functions can tell when the view has scrolled since this picture was
  // made.
  p.originX = ViewOrigin.x;
  p.originY = ViewOrigin.y;
  p.pixels.assign(size_t(p.width) * size_t(p.height), 0);
  p.spans.assign(size_t(p.height), {0, 0});
  if (!CurrentMap) return;
  const TEditorViewState& v = EditorView();
  const int scale = std::max(v.viewZoom, 1);
  p.firstRow = ViewOrigin.y / 18;
  p.firstColumn = ViewOrigin.x / 28;
  p.columns = ViewSize.width * scale / 28 + 1;
  p.rows = ViewSize.height * scale / 18 + 1;
  TOverlayCanvas cv{p};
  // Visits the hexes in view, row by row. Since each row shifts half a column to the left, the
  // first column grows by one every two rows: row 5 starts at firstColumn + 3, whose centre is 84
  // - 70 = 14 pixels from the left when the view is at 0.
  auto pass = [&p](auto&& draw) {
    for (int r = p.firstRow; r <= p.firstRow + p.rows; ++r)
      for (int c = (r + 1) / 2 + p.firstColumn; c <= (r + 1) / 2 + p.firstColumn + p.columns; ++c)
        if (!IsHexOutsideMap(c, r)) draw(c, r);
  };
  const bool info = v.layerVisible[6];
  if (info && v.gridVisible && scale == 1) pass([&](int c, int r) { DrawHexGrid(cv, c, r); });
  if (v.layerVisible[7]) pass([&](int c, int r) { DrawWaterOutline(cv, c, r); });
  // The water outline is drawn at any scale; what follows needs the info layer and full size.
  // Later passes draw over earlier ones, so their order decides what stays visible.
  if (!info || scale != 1) return;
  if (zk::ed::EditorState().SelectionOutlineShown)
    pass([&](int c, int r) {
      if (IsHexSelected(c, r)) DrawSelectedHexCell(cv, c, r);
    });
  pass([&](int c, int r) {
    if (const uint16_t tint = HexAreaTint(c, r)) DitherHexCell(cv, c, r, tint);
  });
  pass([&](int c, int r) {
    if (HexAt(c, r).blocked) DrawUnreachableCross(cv, c, r);
  });
  if (HexInfoNumberMode != -1) {
    auto put = [&cv](int x, int y, uint16_t colour) { cv.Put(x, y, colour); };
    pass([&](int c, int r) {
      int x = 0, y = 0;
      Centre(c, r, x, y);
      DrawHexInfoValue(put, c, r, x - 4, y - 8);
    });
  }
  pass([&](int c, int r) {
    if (const uint16_t colour = RangeMarkColour(HexRangeMark(c, r))) DitherHexCell(cv, c, r, colour);
  });
  DrawNoBaseLabels(p);
}

namespace {
void DrawNoBaseLabels(TOverlayPicture& p) {
  if (!ScreenTextFont || p.pixels.empty()) return;
  // Describes the picture's own pixels as a layer, so the text lands straight in them. The pitch
  // is in bytes, hence twice the width.
  TLayer layer;
  layer.width = p.width;
  layer.height = p.height;
  layer.pitch = p.width * 2;
  layer.pixels = reinterpret_cast<uint8_t*>(p.pixels.data());
  layer.clip = {0, 0, p.width, p.height};
  const std::u16string text = u"NO BASE";
  const uint16_t yellow = RGBToColor16(255, 255, 16);
  for (int id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (!IsBuildingUnit(u) || u->building.base != 0 || IsHexOutsideMap(u->x, u->y)) continue;
    int sx = 0, sy = 0;
    HexToScreen(u->x, u->y, sx, sy);
    const TRect extent = MeasureScreenText(0, 0, text);
    const int x = sx - ViewOrigin.x + kOverlayLeft - (extent.Right - extent.Left) / 2, y = sy - ViewOrigin.y + kOverlayTop;
    DrawScreenText(&layer, x, y, text, yellow, true);
    // The text was drawn without Put, so the spans are widened here by the label's rectangle;
    // otherwise the paste functions would skip its pixels.
    for (int row = std::max(y, 0); row < std::min(y + extent.Bottom - extent.Top, p.height); ++row) {
      auto& [first, end] = p.spans[size_t(row)];
      const int from = std::max(x, 0), to = std::min(x + extent.Right - extent.Left, p.width);
      if (from >= to) continue;
      if (first == end) {
        first = from;
        end = to;
      } else {
        first = std::min(first, from);
        end = std::max(end, to);
      }
    }
  }
}
}  // namespace

bool GameModeInfoKey(uint8_t shift) {
  if (EditMode) return false;
  TEditorViewState& v = EditorView();
  // Bits are tested in the order 1, 4, 2, so a shift of 5 selects slot 1. With none of them set
  // the key toggles the overlay; with a slot it loads that slot's values and turns the overlay on.
  const int slot = (shift & 1) ? 1 : (shift & 4) ? 2 : (shift & 2) ? 3 : 0;
  if (slot == 0) {
    v.gameInfoOverlayOn = !v.gameInfoOverlayOn;
  } else {
    ComputeHexInfoValues(ProfileKey ? ProfileKey->ReadInt("DXILCB" + std::to_string(slot), 0) : 0, 6);
    HexInfoNumberMode = 0;
    v.gameInfoOverlayOn = true;
  }
  // Drawn afresh whole: the picture shows the layer, or loses it, everywhere at once.
  RequestViewRedraw();
  zk::InvalidateWorldView();
  return true;
}

void AddGameModeInfoLayer(TRegBack& overlay) {
  TEditorViewState& v = EditorView();
  if (EditMode || !v.gameInfoOverlayOn || !overlay.Target()) return;
  TOverlayPicture& p = OverlayPicture();
  // An empty picture, a scrolled view or a pending request makes the picture stale; it is rendered
  // now because the item below points into it.
  if (p.pixels.empty() || p.originX != ViewOrigin.x || p.originY != ViewOrigin.y || v.viewRedrawRequested) {
    RenderMapViewBitmap();
    v.viewRedrawRequested = false;
  }
  // The rows' drawn spans give the item's bounds in the view (the picture's (40, 100) is the
  // view's first pixel).
  TRect bounds = UnsetBoundsRect;
  for (int row = 0; row < int(p.spans.size()); ++row) {
    const auto [first, end] = p.spans[size_t(row)];
    if (first >= end) continue;
    const TRect r{first - kOverlayLeft, row - kOverlayTop, end - kOverlayLeft, row - kOverlayTop + 1};
    bounds = IsRectUnset(bounds) ? r : UnionRect(bounds, r);
  }
  if (IsRectUnset(bounds)) return;
  ClipRect(bounds, TRect{0, 0, overlay.Target()->width, overlay.Target()->height});
  if (bounds.Right <= bounds.Left || bounds.Bottom <= bounds.Top) return;
  TRegBackItem* item = overlay.TakeItem();
  *item = TRegBackItem{};
  item->kind = kBackPixels;
  item->bounds = bounds;
  // Points at the picture pixel of the bounds' top-left corner: bounds starting at (10, 20) begin
  // in row 120, column 50. The pixels are borrowed, so rendering the picture again while the item
  // is in use would pull them away. The picture's width in x2 is the step from row to row.
  item->palette = p.pixels.data() + size_t(bounds.Top + kOverlayTop) * size_t(p.width) + size_t(bounds.Left + kOverlayLeft);
  item->x2 = p.width;
  overlay.AddItem(item);
}

void PasteEditorMapPicture(TWinBuf* target) {
  if (!target) return;
  TOverlayPicture& p = OverlayPicture();
  if (p.pixels.empty() || p.originX != ViewOrigin.x || p.originY != ViewOrigin.y || EditorView().viewRedrawRequested) {
    RenderMapViewBitmap();
    EditorView().viewRedrawRequested = false;
  }
  // Picture pixel (40, 100) lands on the window's first pixel.
  const int rows = std::min({target->height, p.height - kOverlayTop, int(target->rows.size())});
  const int columns = std::min(target->width, p.width - kOverlayLeft);
  for (int r = 0; r < rows; ++r) {
    const int pr = r + kOverlayTop;
    const auto [first, end] = pr < int(p.spans.size()) ? p.spans[size_t(pr)] : std::pair<int32_t, int32_t>{0, p.width};
    const int from = std::max(first - kOverlayLeft, 0), to = std::min(end - kOverlayLeft, columns);
    const uint16_t* s = p.pixels.data() + size_t(pr) * size_t(p.width) + kOverlayLeft;
    uint16_t* d = target->rows[size_t(r)];
    // Value 0 is transparent and lets the world show through.
    for (int x = from; x < to; ++x)
      if (s[x] != 0) d[x] = s[x];
  }
}

}  // namespace zk::editor

namespace zk::editor {

// Renders the overlay for the whole map by making the view cover it for a moment. Position, size,
// grid, zoom and the current picture are saved first and put back afterwards, so the visible view
// is unchanged. The layer switches are not altered and decide what appears.
bool DrawMapBitmap(std::vector<uint32_t>& pixels, int& width, int& height) {
  pixels.clear();
  width = height = 0;
  if (!CurrentMap) return false;
  const TMapRect& b = CurrentMap->pixelBounds;
  width = b.Right - b.Left;
  height = b.Bottom - b.Top;
  // The view size is stored in 16 bits, so a larger map would be cut off silently by the casts
  // below.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  const TPointI origin = ViewOrigin;
  const TSizeW size = ViewSize;
  TEditorViewState& v = EditorView();
  const bool grid = v.gridVisible;
  const int zoom = v.viewZoom;
  const TOverlayPicture kept = OverlayPicture();
  ViewOrigin = {b.Left, b.Top};
  ViewSize = {uint16_t(width), uint16_t(height)};
  v.gridVisible = true;
  v.viewZoom = 1;
  RenderMapViewBitmap();
  const TOverlayPicture& p = OverlayPicture();
  pixels.assign(size_t(width) * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t r = 0, g = 0, bl = 0;
      Color16ToRGB(p.At(x, y), r, g, bl);
      pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | bl;
    }
  // The reference p names this same picture, so the pixels have to be read out before the old one
  // is put back.
  OverlayPicture() = kept;
  ViewOrigin = origin;
  ViewSize = size;
  v.gridVisible = grid;
  v.viewZoom = zoom;
  // The reference marks, each line without its end pixel.
  auto red = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF0000;
  };
  for (int i = 5; i < 35; ++i) {
    red(20, i);
    red(i, 20);
  }
  for (int i = 0; i < 100; ++i) {
    red(i, 0);
    red(0, i);
    red(width - 1 - i, height - 1);
    red(width - 1, height - 1 - i);
  }
  return true;
}

bool ExportMapBitmap(const std::string& path, std::string& error) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!DrawMapBitmap(pixels, width, height)) {
    error = "no map to export";
    return false;
  }
  const std::vector<uint8_t> bytes = EncodeBmp24(pixels, width, height);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // One test covers both steps: a file that could not be opened has already failed the stream, and
  // the write leaves it failed.
  if (!out) {
    error = "Cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace zk::editor
