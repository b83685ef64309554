#include "engine/gameui/UClickMarkers.h"

#include "engine/foundation/SRound.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/U_pic2.h"

namespace zk {

namespace clickmarkers {
int32_t LoadedFrames(int32_t kind) {
  const TSpriteSlot* slot = FindSpriteSlot(ClickMarkerSet(kind));
  return slot && slot->Loaded() ? slot->set->Count() : 0;
}
}  // namespace clickmarkers

int32_t (*ClickMarkerFrames)(int32_t kind) = clickmarkers::LoadedFrames;

TClickMarkers& ClickMarkers() {
  static TClickMarkers markers;
  return markers;
}

const char* ClickMarkerSet(int32_t kind) {
  switch (kind) {
    case 1: return "misc\\kliknahex_g";
    case 2: return "misc\\kliknahex_r";
    default: return "misc\\kliknahex_y";
  }
}

bool AddClickMarker(int32_t startX, int32_t startY, int32_t col, int32_t row, const tclovek* unit, int32_t kind) {
  if (!unit && !IsHexOnMap(col, row)) return false;
  TClickMarkers& m = ClickMarkers();
  int32_t slot = 1;
  while (slot <= kClickMarkerSlots && slot <= m.top && m.slots[static_cast<size_t>(slot)].active) ++slot;
  if (slot > kClickMarkerSlots) return false;
  if (slot > m.top) m.top = slot;
  TClickMarker& k = m.slots[static_cast<size_t>(slot)];
  k = TClickMarker{};
  k.active = true;
  k.startX = startX;
  k.startY = startY;
  if (unit) {
    UnitDrawnPoint(unit, k.targetX, k.targetY);
  } else {
    int sx = 0, sy = 0;
    HexToScreen(col, row, sx, sy);
    k.targetX = sx;
    k.targetY = sy;
  }
  k.kind = kind;
  k.frameCount = ClickMarkerFrames ? ClickMarkerFrames(kind) : 0;
  return true;
}

void AnimateClickMarkers() {
  TClickMarkers& m = ClickMarkers();
  for (int32_t slot = m.top; slot >= 1; --slot) {
    TClickMarker& k = m.slots[static_cast<size_t>(slot)];
    if (!k.active) continue;
    if (++k.frame <= k.frameCount) continue;
    k.active = false;
    if (slot == m.top) --m.top;
  }
}

void ClearClickMarkers() { ClickMarkers() = TClickMarkers{}; }

void ClickMarkerPoint(const TClickMarker& m, int32_t& x, int32_t& y) {
  const double f = m.frameCount > 0 ? static_cast<double>(m.frame) / m.frameCount : 1.0;
  x = static_cast<int32_t>(RoundHalfEven(m.startX + (m.targetX - m.startX) * f));
  y = static_cast<int32_t>(RoundHalfEven(m.startY + (m.targetY - m.startY) * f));
}

}  // namespace zk
