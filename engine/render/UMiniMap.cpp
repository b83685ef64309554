// The minimap picture (see UMiniMap.h).
#include "engine/render/UMiniMap.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/world/RuleTables.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace {

TLayer* gMiniLayer = nullptr;
int32_t gMiniZoom = 4;
TMiniMapBounds gMiniBounds;
bool gMiniCircleMode = false;
bool gMiniBlink = false;
uint32_t gMiniTerrainMs = 0, gMiniRefreshMs = 0;
bool gMiniTerrainDone = false;

uint16_t MiniRgb(uint8_t r, uint8_t g, uint8_t b) { return RGBToColor16(r, g, b); }

// Map pixels to hex records' cached terrain colours: 0 means "not yet computed".
uint16_t TerrainColour(int x, int y) {
  HexRecord& h = HexAt(x, y);
  if (h.miniMapColour == 0) {
    // Computed lazily the first time a hex is asked before the timed computation ran.
    ComputeTerrainColours();
  }
  return uint16_t(h.miniMapColour);
}

void MiniPlot(int32_t px, int32_t py, uint16_t c) {
  if (!gMiniLayer || px < 0 || py < 0 || px >= gMiniLayer->width || py >= gMiniLayer->height) return;
  TMiniMapBounds& b = gMiniBounds;
  if (gMiniCircleMode) {
    if (px < b.minX || px > b.maxX || py < b.minY || py > b.maxY) return;
  } else {
    b.minX = std::min(b.minX, px), b.maxX = std::max(b.maxX, px);
    b.minY = std::min(b.minY, py), b.maxY = std::max(b.maxY, py);
  }
  gMiniLayer->Row(py)[px] = c;
}

// A unit that the minimap shows on this hex: its own hex only.
const tclovek* CountedUnit(int32_t x, int32_t y) {
  const tclovek* u = HexAt(x, y).unit;
  if (!u || !u->placed || u->x != x || u->y != y) return nullptr;
  if (!FogIsOn()) return u;
  if (u->side == RuleLocalSide()) return u;
  return u->seenBy[viewGroup % 9] > 0 ? u : nullptr;
}

uint16_t UnitColour(const tclovek* u) {
  if (u->kind == kKindCrate) {
    switch (u->crateType) {
      case 1: return MiniRgb(184, 224, 232);
      case 2: return MiniRgb(232, 224, 176);
      case 3: return MiniRgb(184, 232, 184);
      case 4: return MiniRgb(255, 255, 255);
      default: return 0;
    }
  }
  if (u->side == RuleLocalSide() && u->hitTime > 0 && gMiniBlink) return MiniRgb(255, 0, 0);
  const int32_t ref = u->side <= 8 ? defsides.sides[u->side].color : 0;
  uint8_t r = uint8_t(ref & 0xFF), g = uint8_t((ref >> 8) & 0xFF), b = uint8_t((ref >> 16) & 0xFF);
  if (u->selected) r = uint8_t((r + 255) / 2), g = uint8_t((g + 255) / 2), b = uint8_t((b + 255) / 2);
  return MiniRgb(r, g, b);
}

int32_t RowFirst(int32_t y) { return CurrentMap->firstCol[y]; }
int32_t RowLast(int32_t y) { return CurrentMap->lastCol[y]; }

}  // namespace

void InitMiniMapSurface() {
  if (!gMiniLayer) gMiniLayer = NewLayer(kMiniMapWidth, kMiniMapHeight);
  gMiniBounds = {};
  gMiniTerrainMs = gMiniRefreshMs = 0;
  gMiniTerrainDone = false;
  gMiniBlink = false;
}

void FreeMiniMapSurface() { FreeLayer(gMiniLayer); }
const TLayer* MiniMapLayer() { return gMiniLayer; }
int32_t MiniMapZoom() { return gMiniZoom; }
void SetMiniMapZoom(int32_t zoom) { gMiniZoom = std::clamp(zoom, 1, 8); }
const TMiniMapBounds& MiniMapBounds() { return gMiniBounds; }
void SetMiniMapTimes(uint32_t terrainMs, uint32_t refreshMs) {
  gMiniTerrainMs = terrainMs, gMiniRefreshMs = refreshMs, gMiniTerrainDone = true;
}

int32_t MiniMapZoomFor(int32_t w, int32_t h, int32_t columns, int32_t rows) {
  // A layout larger than the layer would plot outside it: it is taken as the layer's size.
  w = std::clamp(w, 0, kMiniMapWidth), h = std::clamp(h, 0, kMiniMapHeight);
  const int32_t z = std::min(4 * w / std::max(1, columns), 4 * h / std::max(1, rows));
  return std::clamp(z, 1, 8);
}

void InitMiniMap(int32_t w, int32_t h) {
  if (!gMiniLayer) InitMiniMapSurface();
  gMiniBounds = {};
  gMiniTerrainDone = false;
  if (CurrentMap) {
    const int32_t r0 = CurrentMap->firstRow;
    gMiniZoom = MiniMapZoomFor(w, h, CurrentMap->lastCol[r0] - CurrentMap->firstCol[r0] + 1,
                               CurrentMap->lastRow - CurrentMap->firstRow + 1);
    ForEachMapHex([](int x, int y) { HexAt(x, y).miniMapColour = 0; });
  }
  for (int y = 0; y < gMiniLayer->height; ++y) std::memset(gMiniLayer->Row(y), 0, size_t(gMiniLayer->width) * 2);
}

void HexToMiniMap(int32_t x, int32_t y, int32_t& px, int32_t& py) {
  const int32_t d = x - (y + 1) / 2;
  switch (gMiniZoom) {
    case 1:
    case 2: px = d / 2, py = y / 2; return;
    case 3: px = d - d / 4, py = y - y / 4; return;
    case 4:
    case 5: px = d, py = y; return;
    case 6:
    case 7: px = (x - RowFirst(y)) / 4 * 6 + 1, py = 3 * y / 2; return;
    default: px = 2 * (x - RowFirst(y)), py = 2 * y; return;
  }
}

void ComputeTerrainColours() {
  static const int kSlopeLight[6] = {160, 130, 80, 60, 80, 130};
  ForEachMapHex([](int x, int y) {
    HexRecord& h = HexAt(x, y);
    uint8_t r, g, b;
    if (h.environment) {
      if (h.environment->cls == 2) r = 0, g = 56, b = 16;
      else r = g = b = 128;
    } else {
      const int32_t ref = h.ground >= 1 && h.ground <= 20 ? defgrounds.grounds[h.ground].dummyColor : 0;
      r = uint8_t(ref & 0xFF), g = uint8_t((ref >> 8) & 0xFF), b = uint8_t((ref >> 16) & 0xFF);
      const int steep = SlopeSteepness(h.slope), dir = SlopeDirection(h.slope);
      // Directions 6 and 7 (not determined) have no light: such slopes stay unshaded.
      if (steep > 0 && dir < 6) {
        const int f = 100 + (kSlopeLight[dir] - 100) * steep / 6;
        auto shade = [f](uint8_t c) { return uint8_t(std::clamp(c * f / 100, 0, 255)); };
        r = shade(r), g = shade(g), b = shade(b);
      }
    }
    uint16_t c = MiniRgb(r, g, b);
    h.miniMapColour = int16_t(c ? c : 1);  // 0 stays "not computed"; 1 is as black as 0 on the screen
  });
  gMiniTerrainDone = true;
}

uint16_t HexMiniMapColour(int32_t x, int32_t y) {
  if (const tclovek* u = CountedUnit(x, y)) return UnitColour(u);
  const HexRecord& h = HexAt(x, y);
  const uint8_t state = h.drawnFog & 0x7F;
  uint16_t c = 0;
  if (!FogIsOn() || state != 4) {
    c = TerrainColour(x, y);
    if (c == 1) c = 0;
    if (FogIsOn() && state == 2) c = HalfPixel(c);
  }
  return c;
}

void PlotMiniMapHex(int32_t x, int32_t y, uint16_t colour) {
  const bool unit = CountedUnit(x, y) != nullptr;
  const uint16_t c = colour ? colour : HexMiniMapColour(x, y);
  const int32_t d = x - (y + 1) / 2, g = RowFirst(y), e = RowLast(y), q = CurrentMap->lastRow;
  switch (gMiniZoom) {
    case 1:
    case 2:
      if ((d % 2 == 0 && y % 2 == 0) || unit) MiniPlot(d / 2, y / 2, c);
      return;
    case 3:
      if ((d % 4 != 0 && y % 4 != 0) || unit) MiniPlot(d - d / 4, y - y / 4, c);
      return;
    case 4:
    case 5: MiniPlot(d, y, c); return;
    case 6:
    case 7: {
      const int32_t m = (x - g) / 4 * 6, hh = 3 * y / 2, k = (x - g) % 4;
      if (y % 2) {
        if (x == g) MiniPlot(0, hh + 1, c);
        switch (k) {
          case 0: MiniPlot(m + 1, hh, c), MiniPlot(m + 1, hh + 1, c); break;
          case 1:
            MiniPlot(m + 2, hh, c), MiniPlot(m + 2, hh + 1, c);
            if (x != e) MiniPlot(m + 3, hh + 1, c);
            break;
          case 2: MiniPlot(m + 4, hh, c), MiniPlot(m + 4, hh + 1, c); break;
          default:
            MiniPlot(m + 5, hh + 1, c);
            if (x != e) MiniPlot(m + 6, hh + 1, c);
        }
      } else {
        switch (k) {
          case 0:
            MiniPlot(m, hh, c);
            if (y != q) MiniPlot(m, hh + 1, c);
            if (x == e) MiniPlot(m + 1, hh, c);
            break;
          case 1: MiniPlot(m + 1, hh, c), MiniPlot(m + 2, hh, c); break;
          case 2:
            MiniPlot(m + 3, hh, c);
            if (y != q) MiniPlot(m + 3, hh + 1, c);
            if (x == e) MiniPlot(m + 4, hh, c);
            break;
          default:
            MiniPlot(m + 4, hh, c), MiniPlot(m + 5, hh, c);
            if (y != q) MiniPlot(m + 5, hh + 1, c);
        }
      }
      return;
    }
    default: {
      const int32_t base = 2 * (x - g);
      for (int32_t row = 2 * y; row <= 2 * y + 1; ++row) {
        if (y % 2 == 0) {
          MiniPlot(base, row, c), MiniPlot(base + 1, row, c);
        } else {
          MiniPlot(base + 1, row, c);
          if (x != e) MiniPlot(base + 2, row, c);
          if (x == g) MiniPlot(0, row, c);
        }
      }
    }
  }
}

void RefreshMiniMap(int32_t x, int32_t y, int32_t radius, uint32_t nowMs) {
  if (!CurrentMap || !gMiniLayer) return;
  if (!gMiniTerrainDone || nowMs - gMiniTerrainMs > 5000) {
    ComputeTerrainColours();
    gMiniTerrainMs = nowMs;
    return;
  }
  if (radius == 0) {
    gMiniRefreshMs = nowMs;
    gMiniBlink = !gMiniBlink;
    ForEachMapHex([](int hx, int hy) { PlotMiniMapHex(hx, hy, 0); });
    return;
  }
  int32_t y0 = 0, y10 = 0, px = 0, py = 0, cy = 0;
  HexToMiniMap(0, 0, px, y0);
  HexToMiniMap(10, 10, px, y10);
  const int32_t pixels = radius * std::abs(y10 - y0) / 10 + 1;
  HexToMiniMap(x, y, px, cy);
  int32_t k = 1;
  for (; k < 200; ++k) {
    HexToMiniMap(x + k, y + k, px, py);
    if (std::abs(py - cy) >= pixels) break;
  }
  const HexGrid* m = CurrentMap;
  for (int32_t hy = std::max<int32_t>(y - k - 1, m->firstRow); hy <= std::min<int32_t>(y + k + 1, m->lastRow); ++hy)
    for (int32_t hx = std::max<int32_t>(x - k - 3, m->firstCol[hy]); hx <= std::min<int32_t>(x + k + 3, m->lastCol[hy]);
         ++hx)
      PlotMiniMapHex(hx, hy, 0);
}

bool UpdateMiniMapTick(bool forced, uint32_t nowMs) {
  if (!CurrentMap || !gMiniLayer) return false;
  if (!forced && gMiniTerrainDone && nowMs - gMiniRefreshMs <= 500) return false;
  RefreshMiniMap(0, 0, 0, nowMs);
  return true;
}

}  // namespace zk
