// The minimap picture (see UMiniMap.h).
#include "engine/render/UMiniMap.h"
#include "engine/render/UFogView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/foundation/SRound.h"
#include "engine/render/UFogObjects.h"
#include "engine/world/UBases.h"
#include "engine/world/UExplosions.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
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
TMiniMapOptions gMiniOptions;
int32_t gMiniTick = 0, gMiniMarkerTick = 0;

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

// A unit that the minimap shows on this hex: one of one or two hexes on its own hex, a larger
// vehicle on the hexes near it (below 2 or 3 hexes by its length), a building with a shape on
// every hex of its shape.
const tclovek* CountedUnit(int32_t x, int32_t y) {
  const tclovek* u = HexAt(x, y).unit;
  if (!u || !u->placed) return nullptr;
  switch (u->footprintKind) {
    case 0:
      if (u->kind != kKindBuilding && (u->x != x || u->y != y)) return nullptr;
      break;
    case 1:
    case 2:
      if (u->x != x || u->y != y) return nullptr;
      break;
    case 3:
    case 4:
      if (HexDistance(u->x, u->y, x, y) >= 2) return nullptr;
      break;
    case 5:
      if (HexDistance(u->x, u->y, x, y) >= 3) return nullptr;
      break;
    default: return nullptr;
  }
  if (!FogIsDrawn()) return u;
  if (u->seenBy[viewGroup % 9] == 0) return nullptr;
  return u->action != 43 || u->side == RuleLocalSide() ? u : nullptr;
}

uint16_t SideColour(int32_t side) {
  const int32_t ref = side >= 0 && side <= 8 ? defsides.sides[side].color : 0;
  return MiniRgb(uint8_t(ref & 0xFF), uint8_t((ref >> 8) & 0xFF), uint8_t((ref >> 16) & 0xFF));
}

uint16_t CrateColour(int32_t kind) {
  switch (kind) {
    case 1: return MiniRgb(184, 224, 232);
    case 2: return MiniRgb(232, 224, 176);
    case 3: return MiniRgb(184, 232, 184);
    case 4: return MiniRgb(255, 255, 255);
    default: return 0;
  }
}

// Two colours averaged component by component (rounding down).
uint16_t AveragePixels(uint16_t a, uint16_t b) {
  const uint16_t low = IsDisplay565 ? 0x0821 : 0x0421;
  return uint16_t(HalfPixel(a) + HalfPixel(b) + (a & b & low));
}

// The tint of an area's colour index: the minimap colour of the side of that number (the
// indices above the sides tint nothing).
bool AreaTint(uint8_t index, uint16_t& tint) {
  if (index < 1 || index > 8) return false;
  const int32_t ref = defsides.sides[index].minimapColor;
  tint = MiniRgb(uint8_t(ref & 0xFF), uint8_t((ref >> 8) & 0xFF), uint8_t((ref >> 16) & 0xFF));
  return true;
}

uint16_t UnitColour(const tclovek* u) {
  if (u->kind == kKindCrate) return CrateColour(u->crateType);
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
TMiniMapOptions& MiniMapOptions() { return gMiniOptions; }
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

namespace {

bool HoldsTree(int x, int y) {
  if (!HexOnMap(x, y)) return false;
  const ObstacleRecord* o = HexAt(x, y).environment;
  return o && o->cls == 2 && o->x == x && o->y == y;
}

void SplitRef(int32_t ref, int& r, int& g, int& b) { r = ref & 0xFF, g = (ref >> 8) & 0xFF, b = (ref >> 16) & 0xFF; }

// The grass of a hex's node: the low four bits of its cover byte, or bits 1..3 when its second
// cover byte is 0.
int NodeGrass(int x, int y) {
  int nx = 0, ny = 0;
  HexToNodeXY(x, y, nx, ny);
  const FogNodeRecord* n = NodeAt(nx, ny);
  if (!n) return 0;
  return n->cover2 == 0 ? (n->cover >> 1) & 7 : n->cover & 15;
}

}  // namespace

void ComputeTerrainColours() {
  static const int kSlopeLight[6] = {160, 130, 80, 60, 80, 130};
  ForEachMapHex([](int x, int y) {
    HexRecord& h = HexAt(x, y);
    int r = 0, g = 0, b = 0;
    bool chosen = false;
    // An environment element on a usable hex: trees dark green, the rest grey. A hex of an
    // element's body away from its own hex is green beside a tree and shows its ground else.
    if (h.environment && h.zone >= 1 && h.zone <= 3) {
      const ObstacleRecord* o = h.environment;
      if (o->x == x && o->y == y) {
        chosen = true;
        if (o->cls == 2) r = 0, g = 56, b = 16;
        else r = g = b = 128;
      } else {
        for (int d = 0; d < 6 && !chosen; ++d)
          if (HoldsTree(x + HexDX[d], y + HexDY[d])) chosen = true, r = 0, g = 56, b = 16;
      }
    }
    if (!chosen) {
      SplitRef(h.ground >= 1 && h.ground <= 20 ? defgrounds.grounds[h.ground].dummyColor : 0, r, g, b);
      const int grass = NodeGrass(x, y);
      constexpr int kGrassR = 80, kGrassG = 112, kGrassB = 8;
      if (grass >= 8) {
        r = kGrassR, g = kGrassG, b = kGrassB;
      } else if (grass > 0) {
        r = ((8 - grass) * r + grass * kGrassR) / 8;
        g = ((8 - grass) * g + grass * kGrassG) / 8;
        b = ((8 - grass) * b + grass * kGrassB) / 8;
      }
    }
    const int steep = SlopeSteepness(h.slope), dir = SlopeDirection(h.slope);
    // Directions 6 and 7 (not determined) have no light: such slopes stay unshaded. A component
    // shaded past 255 stays 255.
    if (steep > 0 && dir < 6) {
      const int f = 100 + (kSlopeLight[dir] - 100) * steep / 6;
      auto shade = [f](int c) { return std::clamp(c * f / 100, 0, 255); };
      r = shade(r), g = shade(g), b = shade(b);
    }
    uint16_t c = MiniRgb(uint8_t(r), uint8_t(g), uint8_t(b));
    h.miniMapColour = int16_t(c ? c : 1);  // 0 stays "not computed"; 1 is as black as 0 on the screen
  });
  gMiniTerrainDone = true;
}

uint16_t HexMiniMapColour(int32_t x, int32_t y) {
  if (const tclovek* u = CountedUnit(x, y)) return UnitColour(u);
  const HexRecord& h = HexAt(x, y);
  const uint8_t state = h.drawnFog & 0x7F;
  uint16_t c = 0;
  if (!FogIsDrawn() || state != 4) {
    c = TerrainColour(x, y);
    if (c == 1) c = 0;
    if (FogIsDrawn() && state == 2) c = HalfPixel(c);
  }
  if (uint16_t tint = 0; AreaTint(h.areaColour, tint)) c = AveragePixels(c, tint);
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

namespace {

uint16_t OilColour() { return MiniRgb(232, 224, 176); }
uint16_t SiberiteColour() { return MiniRgb(184, 232, 184); }

// The remembered buildings in their side's colour on every hex, the remembered crates by kind.
void DrawMiniMapFogImages() {
  for (const TFogImage& image : FogObjectImages()) {
    if (image.kind == 1) {
      const uint16_t c = SideColour(image.copy ? image.copy->side : 0);
      for (const HexOffset& h : image.hexes.pairs)
        if (HexOnMap(h.x, h.y)) PlotMiniMapHex(h.x, h.y, c ? c : 1);
    } else if (HexOnMap(image.x, image.y)) {
      const uint16_t c = CrateColour(image.crateKind);
      PlotMiniMapHex(image.x, image.y, c ? c : 1);
    }
  }
}

// The oil and siberite deposits the viewing side knows (all of them with the fog off, the
// siberite ones too with siberite detection) on hexes without a unit; the table holds them first.
void DrawMiniMapDeposits() {
  const int32_t count = std::min(SpecialHexCount, kMaxSpecialHexes);
  for (int32_t i = 1; i <= count; ++i) {
    const SpecialHexEntry& e = SpecialHexes[i];
    if (e.kind >= 3 && e.kind <= 9) break;
    if (e.kind != kSpecialOil && e.kind != kSpecialSiberite) continue;
    if (!HexOnMap(e.x, e.y) || HexAt(e.x, e.y).unit) continue;
    const bool known = !FogIsDrawn() || e.known[viewGroup % 9] != 0 ||
                       (e.kind == kSpecialSiberite && gMiniOptions.siberiteDetection);
    if (known) PlotMiniMapHex(e.x, e.y, e.kind == kSpecialOil ? OilColour() : SiberiteColour());
  }
}

int32_t MiniRowsPerTenHexes() {
  int32_t px = 0, y0 = 0, y10 = 0;
  HexToMiniMap(0, 0, px, y0);
  HexToMiniMap(10, 10, px, y10);
  return std::abs(y10 - y0);
}

// What siberite detection finds on a unit the side does not see: a person carrying siberite; a
// vehicle (not of chassis 31) with a siberite engine, a siberite load or a weapon that costs
// siberite; the depot of a base holding siberite, a building of a siberite kind, or a bunker or
// turret whose weapon costs siberite.
bool WeaponCostsSiberite(int32_t weapon) {
  using Rows = decltype(defvehicles.weapons);
  return Rows::Contains(weapon) && defvehicles.weapons[weapon].siberium > 0;
}

bool CarriesSiberite(const tclovek* u) {
  switch (u->kind) {
    case kKindPerson: return u->person.cargoKind == 3 && u->person.cargoAmount > 0;
    case kKindVehicle:
      return u->vehicle.chassis != 31 &&
             (u->vehicle.engine == 3 || u->vehicle.cargo[3] > 0 || WeaponCostsSiberite(u->vehicle.weapon));
    case kKindBuilding: {
      const int32_t base = u->building.base;
      if (base >= 1 && base <= kMaxBases && Bases[base].depot == u && Bases[base].pool && Bases[base].pool->siberite > 0)
        return true;
      using Rows = decltype(defbuildings.buildings);
      const int32_t kind = Rows::Contains(u->building.btype) ? defbuildings.buildings[u->building.btype].kind : -1;
      switch (kind) {
        case 11: case 14: case 21: case 28: case 30: case 34: return true;
        case 32: case 33: return WeaponCostsSiberite(u->building.turretWeapon);
        default: return false;
      }
    }
    default: return false;
  }
}

// What unit detection finds: a vehicle of chassis 31, or with a detection level a manned vehicle
// (manual with a driver) or one an apeman drives; with level 2 a building with people inside; any
// person nobody carries.
bool DetectedUnit(const tclovek* u, int32_t level) {
  switch (u->kind) {
    case kKindPerson: return u->transport == nullptr;
    case kKindVehicle:
      return u->vehicle.chassis == 31 ||
             (level > 0 && ((u->vehicle.control == 1 && u->vehicle.driver) || u->vehicle.control == 5));
    case kKindBuilding: return level == 2 && u->building.insideCount > 0;
    default: return false;
  }
}

}  // namespace

void DrawMiniMapDetections() {
  if (!CurrentMap || !FogIsDrawn()) return;
  const TMiniMapOptions& o = gMiniOptions;
  const int32_t local = RuleLocalSide();
  for (int32_t i = 1; i <= kMaxUnits; ++i) {
    tclovek* u = UnitTable[i];
    if (!u || !u->placed || u->side == local || u->seenBy[viewGroup % 9] != 0) continue;
    u->minimapMark = 0;
    if (!HexOnMap(u->x, u->y)) continue;
    // unit detection is applied last, so that it wins where both find the unit
    if (o.siberiteDetection && CarriesSiberite(u)) {
      int32_t x = u->x, y = u->y;
      if (u->kind == kKindVehicle) x -= HexDX[u->dir % 6], y -= HexDY[u->dir % 6];
      if (HexOnMap(x, y)) PlotMiniMapHex(x, y, SiberiteColour());
      u->minimapMark = 2;
    }
    if (o.unitDetection && DetectedUnit(u, o.detectionLevel)) {
      PlotMiniMapHex(u->x, u->y, MiniRgb(255, 0, 0));
      u->minimapMark = 1;
    }
  }
  for (const TCrateNode* n = CrateList; n; n = n->next) {
    tclovek* c = n->unit;
    if (!c) continue;
    c->minimapMark = 0;
    const bool appeared = c->animState3 < 0 || c->animState3 <= gMiniTick;
    if (o.siberiteDetection && c->crateType == 3 && c->placed && appeared && HexOnMap(c->x, c->y)) {
      PlotMiniMapHex(c->x, c->y, SiberiteColour());
      c->minimapMark = 2;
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
  } else {
    int32_t px = 0, py = 0, cy = 0;
    const int32_t pixels = radius * MiniRowsPerTenHexes() / 10 + 1;
    HexToMiniMap(x, y, px, cy);
    int32_t k = 1;
    for (; k < 200; ++k) {
      HexToMiniMap(x + k, y + k, px, py);
      if (std::abs(py - cy) >= pixels) break;
    }
    const HexGrid* m = CurrentMap;
    for (int32_t hy = std::max<int32_t>(y - k - 1, m->firstRow); hy <= std::min<int32_t>(y + k + 1, m->lastRow); ++hy)
      for (int32_t hx = std::max<int32_t>(x - k - 3, m->firstCol[hy]);
           hx <= std::min<int32_t>(x + k + 3, m->lastCol[hy]); ++hx)
        PlotMiniMapHex(hx, hy, 0);
  }
  DrawMiniMapFogImages();
  DrawMiniMapDeposits();
  DrawMiniMapDetections();
  gMiniMarkerTick = gMiniTick;
}

void DrawMiniMapCircle(int32_t x, int32_t y, uint16_t colour, double radius) {
  int32_t cx = 0, cy = 0;
  HexToMiniMap(x, y, cx, cy);
  const int32_t d = std::max<int32_t>(1, int32_t(RoundHalfEven(radius * MiniRowsPerTenHexes() / 10.0)));
  gMiniCircleMode = true;
  // e runs from -d to 0 in tenths, counted in whole steps so that no rounding error adds or
  // loses a step.
  for (int32_t step = -10 * d; step <= 0; ++step) {
    const double e = step / 10.0;
    const double g = std::sqrt(double(d) * d - e * e);
    const int32_t re = int32_t(RoundHalfEven(e)), rg = int32_t(RoundHalfEven(g));
    MiniPlot(cx + re, cy - rg, colour);
    MiniPlot(cx - re, cy - rg, colour);
    MiniPlot(cx + re, cy + rg, colour);
    MiniPlot(cx - re, cy + rg, colour);
  }
  gMiniCircleMode = false;
}

namespace {

// The pulse of an arrival long ahead: its radius swings with the ticks to go.
void EarlyPulse(int32_t ahead, uint16_t colour, TMiniMapMarker& marker) {
  marker.colour = colour;
  marker.radius = std::sin(2 * 3.14159265358979323846 * ahead / 60.0) * 4 + 8;
  marker.replot = 12;
  marker.early = true;
}

}  // namespace

bool CrateArrivalMarker(int32_t appear, int32_t tick, TMiniMapMarker& marker) {
  if (appear < tick) return false;
  if (tick + 60 >= appear) {
    const double r = (300.0 - 10.0 * (appear - tick)) / 60.0;
    marker.colour = r < 0 ? MiniRgb(128, 128, 0) : MiniRgb(255, 255, 0);
    marker.radius = std::fabs(r);
    marker.replot = 5;
    // a circle of no size or of 10 and more is not drawn
    return marker.radius > 0 && marker.radius < 10;
  }
  if (tick + 65 < appear && appear <= tick + 525) {
    EarlyPulse(appear - tick, MiniRgb(255, 0, 255), marker);
    return true;
  }
  return false;
}

bool TimedEventMarker(int32_t remaining, int32_t total, bool drawing, TMiniMapMarker& marker) {
  if (total <= 0 || remaining < 0) return false;
  if ((25 * int64_t(remaining)) % total != 0 && !drawing) return false;
  marker.radius = double(total - remaining) * 25 / total;
  marker.replot = int32_t(RoundHalfEven(marker.radius));
  marker.colour = MiniRgb(0, 128, 0);
  return marker.radius < 24;
}

bool DrawMiniMapAlerts(bool repaint, int32_t tick, uint32_t nowMs) {
  const TMiniMapOptions& o = gMiniOptions;
  if (!CurrentMap || !gMiniLayer || !(o.arrivals || o.timedEvents)) return false;
  if (tick - gMiniMarkerTick > 2 || tick < gMiniMarkerTick) gMiniMarkerTick = tick;
  if ((tick - gMiniMarkerTick) % 3 != 0 && !repaint) return false;
  constexpr size_t kMaxMarkers = 30;
  std::vector<TMiniMapMarker> markers;
  if (o.arrivals)
    for (const TCrateNode* n = CrateList; n && markers.size() < kMaxMarkers; n = n->next) {
      const tclovek* c = n->unit;
      TMiniMapMarker m;
      if (!c || !CrateArrivalMarker(c->animState3, tick, m)) continue;
      if (m.early && !o.earlyArrivals) continue;
      m.x = c->x, m.y = c->y;
      if (m.early) {
        m.x += c->dropDX, m.y += c->dropDY;
      } else if (FogIsDrawn() && !o.crateDetection && !(HexOnMap(c->x, c->y) && (HexAt(c->x, c->y).drawnFog & 0x7F) == 1)) {
        continue;  // the side sees no arrival on a hex out of its sight
      }
      markers.push_back(m);
    }
  if (o.timedEvents)
    for (const TExplosion* e = ExplosionList; e && markers.size() < kMaxMarkers; e = e->next) {
      TMiniMapMarker m;
      if (e->kind != 24 || e->done) continue;
      if (!TimedEventMarker(e->tick, defgameconstants.siberiteexplosion_duration, repaint || !markers.empty(), m)) continue;
      m.x = e->x, m.y = e->y;
      markers.push_back(m);
    }
  if (o.arrivals && o.earlyArrivals)
    for (int32_t i = 1; i <= kMaxUnits && markers.size() < kMaxMarkers; ++i) {
      const tclovek* u = UnitTable[i];
      TMiniMapMarker m;
      // a person inside a building or vehicle is not on the map either, but comes from nowhere
      if (!u || u->placed || u->kind != kKindPerson || u->person.container || u->transport || u->animState3 < tick)
        continue;
      if (tick + 60 >= u->animState3) {
        if (!CrateArrivalMarker(u->animState3, tick, m)) continue;
        m.x = u->x, m.y = u->y;
      } else if (tick + 65 < u->animState3) {
        EarlyPulse(u->animState3 - tick, MiniRgb(0, 128, 0), m);  // however far ahead
        m.x = u->x + u->dropDX, m.y = u->y + u->dropDY;
      } else {
        continue;
      }
      markers.push_back(m);
    }
  for (const TMiniMapMarker& m : markers) {
    if (!repaint) RefreshMiniMap(m.x, m.y, m.replot, nowMs);
    DrawMiniMapCircle(m.x, m.y, m.colour, m.radius);
  }
  return !markers.empty();
}

bool UpdateMiniMapTick(bool forced, uint32_t nowMs, int32_t tick) {
  if (!CurrentMap || !gMiniLayer) return false;
  gMiniTick = tick;
  bool drawn = false;
  if (forced || !gMiniTerrainDone || nowMs - gMiniRefreshMs > 500) {
    RefreshMiniMap(0, 0, 0, nowMs);
    drawn = true;
  }
  if (tick >= 0 && DrawMiniMapAlerts(drawn, tick, nowMs)) drawn = true;
  return drawn;
}

}  // namespace zk
