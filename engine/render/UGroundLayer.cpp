#include "engine/render/UGroundLayer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/USight.h"

namespace zk {
namespace {

TLayer* Ground = nullptr;
std::vector<uint8_t> FogMask;

TRect ViewRect() { return ViewRectInWorld(); }

// Plain ground: depth 32 over a view rectangle of the floating ground layer.
void FillGroundDepth(const TRect& v) {
  for (int y = v.Top; y < v.Bottom; ++y) {
    const int row = int(((int64_t(y) + Ground->originY) % Ground->height + Ground->height) % Ground->height);
    uint16_t* z = Ground->ZRow(row);
    int col = int(((int64_t(v.Left) + Ground->originX) % Ground->width + Ground->width) % Ground->width);
    for (int n = v.Right - v.Left; n > 0;) {
      const int run = std::min(n, Ground->width - col);
      FillPixels16(z + col, run, 32);
      n -= run;
      col = 0;
    }
  }
}

// How the ground's colours go into the layer: as they are, shaded, black, or by a fog mask of
// the rectangle (one byte a pixel: bit 1 black, bit 0 shaded).
enum class EGroundCopy { kPlain, kShaded, kBlack, kMasked };

// n pixels by their mask levels, taken a run of one level at a time (the levels come in runs
// along the fog tiles' rows): a plain copy, a shaded one, or black.
void CopyMaskedRun(uint16_t* dp, const uint16_t* sp, const uint8_t* m, int n, const uint16_t* shade) {
  for (int x = 0; x < n;) {
    const uint8_t level = m[x];
    // The run's end found eight levels at a time: the first byte that differs from the level.
    const uint64_t same = uint64_t(level) * 0x0101010101010101ull;
    int end = x + 1;
    for (; end + 8 <= n; end += 8) {
      uint64_t word;
      std::memcpy(&word, m + end, 8);
      if (const uint64_t diff = word ^ same) {
        end += std::countr_zero(diff) / 8;
        goto found;
      }
    }
    while (end < n && m[end] == level) ++end;
  found:
    if (level & 2) std::memset(dp + x, 0, size_t(end - x) * 2);
    else if ((level & 1) && shade)
      for (int k = x; k < end; ++k) dp[k] = shade[sp[k]];
    else CopyPixelRun(dp + x, sp + x, end - x);
    x = end;
  }
}

// The ground of a view rectangle copied with its depth into a plain layer of the view's size:
// row by row in at most two runs of the floating ground.
void CopyGround(const TRect& v, TLayer* layer, EGroundCopy how, const uint8_t* mask = nullptr) {
  const uint16_t* shade = ShadeColorTable;
  const TRect c{std::max(v.Left, 0), std::max(v.Top, 0), std::min(v.Right, std::min(layer->width, Ground->width)),
                std::min(v.Bottom, std::min(layer->height, Ground->height))};
  const int w = c.Right - c.Left;
  if (w <= 0 || c.Bottom <= c.Top) return;
  const int startCol = int(((int64_t(c.Left) + Ground->originX) % Ground->width + Ground->width) % Ground->width);
  const int firstRun = std::min(w, Ground->width - startCol);
  const bool depth = layer->HasDepth();
  int row = int(((int64_t(c.Top) + Ground->originY) % Ground->height + Ground->height) % Ground->height);
  for (int y = c.Top; y < c.Bottom; ++y, row = row + 1 == Ground->height ? 0 : row + 1) {
    const uint16_t* sp = Ground->Row(row);
    const uint16_t* sz = Ground->ZRow(row);
    uint16_t* dp = layer->Row(y) + c.Left;
    uint16_t* dz = depth ? layer->ZRow(y) + c.Left : nullptr;
    if (y + kPrefetchRows < c.Bottom) {
      const int ahead = row + kPrefetchRows < Ground->height ? row + kPrefetchRows : row + kPrefetchRows - Ground->height;
      PrefetchRun(Ground->Row(ahead) + startCol, false);
      PrefetchRun(Ground->ZRow(ahead) + startCol, false);
      PrefetchRun(dp + kPrefetchRows * layer->pitch / 2, true);
      if (dz) PrefetchRun(dz + kPrefetchRows * layer->pitch / 2, true);
    }
    const int runs[2][3] = {{startCol, 0, firstRun}, {0, firstRun, w - firstRun}};
    const uint8_t* m = mask ? mask + size_t(y - v.Top) * size_t(v.Right - v.Left) + size_t(c.Left - v.Left) : nullptr;
    for (const auto& [from, to, n] : runs) {
      if (n <= 0) continue;
      switch (how) {
        case EGroundCopy::kPlain: CopyPixelRun(dp + to, sp + from, n); break;
        case EGroundCopy::kShaded:
          for (int x = 0; x < n; ++x) dp[to + x] = shade[sp[from + x]];
          break;
        case EGroundCopy::kBlack: std::memset(dp + to, 0, size_t(n) * 2); break;
        case EGroundCopy::kMasked: CopyMaskedRun(dp + to, sp + from, m + to, n, shade); break;
      }
      if (dz) CopyPixelRun(dz + to, sz + from, n);
    }
  }
}

void RestorePart(const TRect& world, uint8_t state, TLayer* layer) {
  const TRect v = WorldRectToView(world);
  if (v.Right <= v.Left || v.Bottom <= v.Top) return;
  switch (state) {
    case 1: CopyGround(v, layer, EGroundCopy::kPlain); break;
    case 2: CopyGround(v, layer, ShadeColorTable ? EGroundCopy::kShaded : EGroundCopy::kPlain); break;
    case 4: CopyGround(v, layer, EGroundCopy::kBlack); break;
    default:
      BuildFogMask(world, FogMask);
      CopyGround(v, layer, EGroundCopy::kMasked, FogMask.data());
      break;
  }
}

}  // namespace

TLayer* GroundLayer() { return Ground; }

void AlignRectEvenOutward(TRect& r) {
  r.Left &= ~1;
  r.Top &= ~1;
  r.Right += r.Right & 1;
  r.Bottom += r.Bottom & 1;
}

void InitGroundLayer() {
  TerrainSectionsChosen = false;
  ClearFogShapeCount();
  ResetGroundLayer();
  FogMask.clear();
}

void ResetGroundLayer() {
  FreeLayer(Ground);
  const int w = ViewSize.width, h = ViewSize.height;
  if (w <= 0 || h <= 0) return;
  Ground = NewFloatLayerZ(w, h);
  ClearLayerZBuffer(Ground, 32);
}

void FreeGroundLayer() { FreeLayer(Ground); }

void RebuildGround() {
  if (!TerrainSectionsChosen) ForgetTerrainSections();
  if (Ground) {
    ClearLayer(Ground, RGBToColor16(255, 0, 0));
    ClearLayerZBuffer(Ground, 32);
  }
  BuildFogShapes();
  ResetWaterWavelets();
}

void DrawGroundLayer(int32_t tick) {
  if (!Ground) return;
  if (IsFullRedraw()) Ground->originX = Ground->originY = 0;
  int32_t dx = 0, dy = 0;
  if (GetScrollOffset(dx, dy)) ScrollLayer(Ground, dx, dy);
  const TRect view = ViewRect();
  MergeDirtyRects(view);
  const bool sections = HasTerrainSections();
  TRect r;
  while (PopDirtyRect(r)) {
    if (sections) AlignRectEvenOutward(r);
    if (!RectsIntersect(r, view)) continue;
    ClipRect(r, view);
    const TRect v = WorldRectToView(r);
    if (!WorldLayersShown.terrain) {
      ClearLayerRect(v, Ground, 0);
      FillGroundDepth(v);
    } else if (sections) {
      DrawSections(Ground, v);
    } else {
      SetLayerClipper(Ground, v);
      if (GroundImageEnabled()) {
        PasteLayer256ToLayerClipXY(ViewOrigin.x + 56, ViewOrigin.y + 96, GroundImage(), GroundImagePalette(), Ground);
      } else {
        ClearLayerRect(v, Ground, 0);
      }
      ResetLayerClipper(Ground);
      FillGroundDepth(v);
    }
    if (WorldLayersShown.terrain && WorldLayerHooks.drawEditedGround) WorldLayerHooks.drawEditedGround(Ground, v);
    if (WorldLayersShown.grass) DrawGrass(Ground, r);
    MarkObjectRectDirty(r);
  }
  if (sections && WorldLayersShown.terrain && DrawOption(kOptionGroundAnimations))
    for (int slot = 0; slot < kAnimGroundItemSlots; ++slot) DrawAnimGroundItem(Ground, slot, tick);
}

void MarkHexDirty(int column, int row) {
  int sx = 0, sy = 0;
  NodeToScreenPos(column, row, sx, sy);
  const TRect r{sx - 15, sy - 30, sx + 15, sy + 10};
  if (RectIntersectsView(r)) MarkRectDirty(r);
}

// The fog levels that reach into a rectangle: the fog tile of a corner node reaches 7 pixels
// beside and 20 above and below the node's point, into the sectors next to the node's hexes, so
// the sectors around the rectangle count too (else a rectangle inside a sector of one level
// would lose the curved edge that a neighbouring sector's hex draws into it).
uint8_t GroundFogState(const TRect& rect) {
  if (!FogIsOn()) return 1;
  return SectorFogOfRect({rect.Left - 8, rect.Top - 21, rect.Right + 8, rect.Bottom + 21});
}

namespace {

// A rectangle of mixed fog is restored by quarters, each again by quarters while it mixes levels
// and is larger than a sector, so that only the parts along the fog's edges go through a mask.
void RestoreFogQuarters(const TRect& r, uint8_t state, TLayer* layer) {
  const bool uniform = state == 1 || state == 2 || state == 4;
  if (uniform || r.Right - r.Left <= 56 || r.Bottom - r.Top <= 48) {
    RestorePart(r, state, layer);
    return;
  }
  for (int q = 0; q < 4; ++q) {
    const TRect part = RectQuarter(r, q, r);
    RestoreFogQuarters(part, GroundFogState(part), layer);
  }
}

}  // namespace

void RestoreGroundWithFog(const TRect& rect, TLayer* layer) {
  if (!Ground || !layer) return;
  TRect r = rect;
  ClipRectToView(r);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  RestoreFogQuarters(r, GroundFogState(r), layer);
}

}  // namespace zk
