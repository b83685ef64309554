#include "editor/map/EdDrawing.h"

#include "editor/map/EdHexInfo.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdVehiclePictures.h"
#include "editor/map/EdWaterImage.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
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

void ApplyLayerVisibility() {
  const auto& v = EditorView().layerVisible;
  WorldLayersShown.terrain = v[2];
  WorldLayersShown.grass = v[3];
  WorldLayersShown.environment = v[4];
  WorldLayersShown.units = v[5];
}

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
    zk::InvalidateWorldView();
    v.fullRedrawRequested = false;
  }
  if (GameFrameHooks.drawWorldFrame)
    GameFrameHooks.drawWorldFrame();
  else
    DrawWorldFrame();
  if (v.viewRedrawRequested && OverlayShown()) {
    RenderMapViewBitmap();
    v.viewRedrawRequested = false;
  }
}

void RedrawWorldNow() {
  EditorView().fullRedrawRequested = true;
  DrawEditorWorldFrame();
}

void PasteWorldToView(TWinBuf* target) {
  if (!target) return;
  const TLayer* world = GetWorldLayer();
  if (!world) return;
  const TEditorViewState& v = EditorView();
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
}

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
  out.Left = 28 * column - 14 * row - ViewOrigin.x - 14;
  out.Right = out.Left + 28;
  out.Top = r.Top - ViewOrigin.y;
  out.Bottom = r.Bottom - ViewOrigin.y;
  return out;
}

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
  PasteDepth(layer, win, [bias](uint16_t z) { return uint16_t(z - bias); });
}

void PasteLayerToWinLUT(const TLayer* layer, TWinBuf* win, const uint16_t* table) {
  if (!table) {
    PasteLayerZToWin(layer, win, 0);
    return;
  }
  PasteDepth(layer, win, [table](uint16_t z) { return table[z]; });
}

void PasteWinToByteLayer(const TWinBuf* win, TLayer* layer) {
  Need(layer != nullptr, "paste_winlayer2: layer=nil");
  Need(win != nullptr, "paste_win2layer: win=nil");
  const int n = std::min(2 * layer->width, win->width);
  Need(n > 0, "paste_win2layer: len=0");
  const int h = std::min(layer->height, win->height);
  for (int y = 0; y < h; ++y) {
    const uint16_t* s = win->rows[size_t(y)];
    uint8_t* d = reinterpret_cast<uint8_t*>(layer->Row(y));
    for (int x = 0; x < n; ++x) {
      const uint16_t p = s[x];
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
// A line from (x1, y1) towards (x2, y2), the end pixel left out.
template <typename Put>
void OverlayLine(int x1, int y1, int x2, int y2, uint16_t colour, Put& put) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int e = dx + dy;
  while (x1 != x2 || y1 != y2) {
    put(x1, y1, colour);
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
// The "NO BASE" labels of buildings without a base, centred on their hexes.
void DrawNoBaseLabels(TOverlayPicture& p);
}  // namespace

void SlopeMarkLine(int c, int r, int cx, int cy, bool heightsShown, TSlopeMark& mark) {
  mark = {};
  const uint8_t slope = HexAt(c, r).slope;
  const int u = SlopeDirection(slope);
  if (slope < 8 || u > 5) return;
  static constexpr int kCorner[6][2] = {{0, -12}, {14, -6}, {14, 6}, {0, 12}, {-14, 6}, {-14, -6}};
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  auto corner = [&](int k, int& x, int& y) {
    k %= 6;
    const FogNodeRecord* n = heightsShown ? NodeAt(nx + HexDX[k], ny + HexDY[k]) : nullptr;
    x = cx + kCorner[k][0];
    y = cy + kCorner[k][1] - (n ? n->height : 0);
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
  mark.lines = heightsShown && steep >= 5 ? 2 : 1;
  if (!heightsShown) mark.colour = 0xFFFF;
  else if (steep <= 2) mark.colour = RGBToColor16(192, 192, 192);
  else if (steep <= 4) mark.colour = RGBToColor16(240, 192, 64);
  else mark.colour = RGBToColor16(240, 64, 64);
}

template <typename Put>
void DrawSlopeMark(int c, int r, int sx, int sy, Put& put) {
  const bool heightsShown = EditorView().layerVisible[1];
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  const FogNodeRecord* centre = NodeAt(nx, ny);
  // The corners' base is the unraised centre.
  const int cy = sy + (centre ? centre->height : 0);
  TSlopeMark mark;
  SlopeMarkLine(c, r, sx, cy, heightsShown, mark);
  for (int i = 0; i < mark.lines; ++i) OverlayLine(mark.x1, mark.y1 + i, mark.x2, mark.y2 + i, mark.colour, put);
}

void RenderMapViewBitmap() {
  TOverlayPicture& p = OverlayPicture();
  p.width = ViewSize.width + 80;
  p.height = ViewSize.height + 200;
  p.originX = ViewOrigin.x;
  p.originY = ViewOrigin.y;
  p.pixels.assign(size_t(p.width) * size_t(p.height), 0);
  p.spans.assign(size_t(p.height), {0, 0});
  if (!CurrentMap) return;
  const TEditorViewState& v = EditorView();
  const uint16_t selection = RGBToColor16(255, 255, 0), grid = RGBToColor16(96, 96, 96);
  // Picture column 40 is view column 0.
  auto put = [&p](int vx, int vy, uint16_t colour) {
    const int px = vx + 40;
    if (px < 0 || vy < 0 || px >= p.width || vy >= p.height) return;
    p.pixels[size_t(vy) * size_t(p.width) + size_t(px)] = colour;
    auto& [first, end] = p.spans[size_t(vy)];
    if (first == end) {
      first = px;
      end = px + 1;
    } else {
      first = std::min(first, px);
      end = std::max(end, px + 1);
    }
  };
  // The water layer: the water image's marks (bit 7 water, bit 6 the second mark) over the view;
  // its byte (0, 0) lies at world pixel (-56, -96).
  const TWaterImage& water = WaterImage();
  if (v.layerVisible[7] && !water.bytes.empty()) {
    const uint16_t wet = RGBToColor16(40, 90, 255), mark = RGBToColor16(0, 230, 230);
    for (int vy = 0; vy < ViewSize.height; vy += 2) {
      const int64_t wy = int64_t(ViewOrigin.y) + vy + 96;
      if (wy < 0 || wy >= water.height) continue;
      const uint8_t* row = water.bytes.data() + size_t(wy) * size_t(water.rowBytes);
      for (int vx = (vy / 2) % 2 * 2; vx < ViewSize.width; vx += 4) {
        const int64_t wx = int64_t(ViewOrigin.x) + vx + 56;
        if (wx < 0 || wx >= water.rowBytes) continue;
        if (row[wx] & 0x80)
          put(vx, vy, wet);
        else if (row[wx] & 0x40)
          put(vx, vy, mark);
      }
    }
  }
  const int firstRow = std::max<int>(CurrentMap->firstRow, ViewOrigin.y / 18 - 2);
  const int lastRow = std::min<int>(CurrentMap->lastRow, (ViewOrigin.y + ViewSize.height + 255) / 18 + 2);
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = CurrentMap->firstCol[r]; c <= CurrentMap->lastCol[r]; ++c) {
      const bool selected = v.layerVisible[6] && IsHexSelected(c, r);
      const uint16_t markColour = v.layerVisible[6] ? RangeMarkColour(HexRangeMark(c, r)) : 0;
      const uint16_t tint = v.layerVisible[6] && v.viewZoom == 1 ? HexAreaTint(c, r) : 0;
      const bool unreachable = v.layerVisible[6] && HexAt(c, r).blocked;
      const int waterLevel = HexWaterLevel(c, r);
      const bool flooded = v.layerVisible[7] && waterLevel > HexAt(c, r).height;
      if (!selected && !v.gridVisible && !markColour && !tint && !unreachable && !flooded) continue;
      int sx = 0, sy = 0;
      HexToScreen(c, r, sx, sy);
      sx -= ViewOrigin.x;
      sy -= ViewOrigin.y;
      if (sx < -60 || sx > ViewSize.width + 60 || sy < -40 || sy > ViewSize.height + 200) continue;
      // Area tints, then range marks: every fourth pixel of the hex's cell (x even, x + y odd).
      auto dither = [&](uint16_t colour) {
        for (int dy = -12; dy <= 12; ++dy)
          for (int dx = -14; dx < 14; ++dx)
            if (std::abs(dy) <= 12 - (std::abs(dx) * 6) / 14 && (sx + dx + 40) % 2 == 0 && (sx + dx + sy + dy) % 2 != 0)
              put(sx + dx, sy + dy, colour);
      };
      if (tint) dither(tint);
      if (markColour) dither(markColour);
      if (unreachable)
        for (int i = -5; i < 5; ++i) {
          put(sx + i, sy + i, RGBToColor16(255, 16, 16));
          put(sx - i, sy + i, RGBToColor16(255, 16, 16));
        }
      // Flooded hexes: a light blue line from the ground up to the water's surface.
      if (flooded)
        for (int up = 0; up <= 2 * (waterLevel - HexAt(c, r).height); ++up) put(sx, sy - up, RGBToColor16(128, 128, 255));
      if (v.gridVisible && v.layerVisible[6] && v.viewZoom == 1) DrawSlopeMark(c, r, sx, sy, put);
      if (!selected && !v.gridVisible) continue;
      // The hex's outline: the top and bottom points 12 pixels from the centre, the sides 14.
      for (int i = -14; i <= 14; ++i) {
        const int dy = 12 - (std::abs(i) * 6) / 14;
        const uint16_t colour = selected ? selection : grid;
        put(sx + i, sy - dy, colour);
        put(sx + i, sy + dy, colour);
      }
      if (selected)
        for (int dy = -5; dy <= 5; dy += 2)
          for (int dx = -10; dx <= 10; dx += 2) put(sx + dx, sy + dy, selection);
    }
  // The developer panel's numbers over the info layer.
  if (v.layerVisible[6]) DrawHexInfoValues(put, firstRow, lastRow);
  if (v.layerVisible[6] && v.viewZoom == 1) DrawNoBaseLabels(p);
}

namespace {
void DrawNoBaseLabels(TOverlayPicture& p) {
  if (!ScreenTextFont || p.pixels.empty()) return;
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
    const int x = sx - ViewOrigin.x + 40 - (extent.Right - extent.Left) / 2, y = sy - ViewOrigin.y;
    DrawScreenText(&layer, x, y, text, yellow, true);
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

void PasteEditorMapPicture(TWinBuf* target) {
  if (!target) return;
  TOverlayPicture& p = OverlayPicture();
  if (p.pixels.empty() || p.originX != ViewOrigin.x || p.originY != ViewOrigin.y || EditorView().viewRedrawRequested) {
    RenderMapViewBitmap();
    EditorView().viewRedrawRequested = false;
  }
  const int rows = std::min({target->height, p.height, int(target->rows.size())});
  const int columns = std::min(target->width, p.width - 40);
  for (int r = 0; r < rows; ++r) {
    const auto [first, end] = r < int(p.spans.size()) ? p.spans[size_t(r)] : std::pair<int32_t, int32_t>{0, p.width};
    const int from = std::max(first - 40, 0), to = std::min(end - 40, columns);
    const uint16_t* s = p.pixels.data() + size_t(r) * size_t(p.width) + 40;
    uint16_t* d = target->rows[size_t(r)];
    for (int x = from; x < to; ++x)
      if (s[x] != 0) d[x] = s[x];
  }
}

}  // namespace zk::editor

namespace zk::editor {

bool DrawMapBitmap(std::vector<uint32_t>& pixels, int& width, int& height) {
  pixels.clear();
  width = height = 0;
  if (!CurrentMap) return false;
  const TMapRect& b = CurrentMap->pixelBounds;
  width = b.Right - b.Left;
  height = b.Bottom - b.Top;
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
      Color16ToRGB(p.pixels[size_t(y) * size_t(p.width) + size_t(x + 40)], r, g, bl);
      pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | bl;
    }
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
  if (!out) {
    error = "Cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace zk::editor
