/*
 * Runs the shared click markers through one table of slots and turns them into overlay items.
 * AddClickMarker takes the lowest free slot and fixes the start, the target and the picture count;
 * a call of AnimateClickMarkers moves each running marker one picture on and frees its slot after
 * the last; AddCommandOverlayItems draws what is running at the point ClickMarkerPoint works out.
 * A new marker stands at frame 0 and stays invisible until it has been advanced once. Positions
 * are kept in map pixels and lose the view origin only when drawn.
 */
#include "engine/gameui/UClickMarkers.h"
#include "engine/gameui/UPlacement.h"

#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/U_pic2.h"
#include "engine/render/URegPic.h"

#include <algorithm>

namespace zk {

namespace clickmarkers {

void AddLine(TRegBack& overlay, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TRegBackItem* item = overlay.TakeItem();
  item->kind = kBackLine;
  item->x = x1;
  item->y = y1;
  item->x2 = x2;
  item->y2 = y2;
  item->colour = 0xFFFF;
  // The + 1 keeps a level or upright line from having empty bounds: y 50 to 50 gives 50 to 51.
  item->bounds = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  overlay.AddItem(item);
}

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
  // Slot 0 is unused. The search stops at the first inactive slot or one past top, so 101 means
  // that all are busy.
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
  // Taken once here; with 0 pictures the marker ends at its first advance without being drawn.
  k.frameCount = ClickMarkerFrames ? ClickMarkerFrames(kind) : 0;
  return true;
}

void AnimateClickMarkers() {
  TClickMarkers& m = ClickMarkers();
  // Walking down lets top shrink during the loop. It remains an upper bound that may lie on an
  // inactive slot, so readers still test active.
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
  // The share of the way done: start 100, target 200, frame 2 of 8 gives 0.25 and so 125. The last
  // picture lies on the target.
  const double f = m.frameCount > 0 ? static_cast<double>(m.frame) / m.frameCount : 1.0;
  x = static_cast<int32_t>(RoundHalfEven(m.startX + (m.targetX - m.startX) * f));
  y = static_cast<int32_t>(RoundHalfEven(m.startY + (m.targetY - m.startY) * f));
}

void AddCommandOverlayItems(TRegBack& overlay) {
  AddPlacementOverlayItems(overlay);
  const TClickMarkers& markers = ClickMarkers();
  for (int32_t slot = 1; slot <= markers.top; ++slot) {
    const TClickMarker& m = markers.slots[static_cast<size_t>(slot)];
    if (!m.active || m.frame < 1) continue;
    TSpriteSlot* sprites = FindSpriteSlot(ClickMarkerSet(m.kind));
    TPic* pic = sprites && sprites->Loaded() ? sprites->set->GetPic(m.frame) : nullptr;
    if (!pic) continue;
    int32_t x = 0, y = 0;
    ClickMarkerPoint(m, x, y);
    TRegBackItem* item = overlay.TakeItem();
    item->kind = kBackPicture;
    item->set = sprites->set.get();
    item->picture = static_cast<uint16_t>(m.frame);
    item->palette = sprites->palette.empty() ? nullptr : sprites->palette.data();
    item->x = x - ViewOrigin.x;
    item->y = y - ViewOrigin.y;
    item->bounds = pic->GetRect(item->x, item->y);
    overlay.AddItem(item);
  }
  const TGameMouseState& mouse = GameMouse();
  if (mouse.dragging && mouse.mode == kMouseNormal) {
    // The drag may run in any direction, so r can be less than l; AddLine sorts the corners for
    // the bounds.
    const int32_t l = mouse.dragStartX - ViewOrigin.x, t = mouse.dragStartY - ViewOrigin.y;
    const int32_t r = mouse.dragEndX - ViewOrigin.x, b = mouse.dragEndY - ViewOrigin.y;
    clickmarkers::AddLine(overlay, l, t, r, t);
    clickmarkers::AddLine(overlay, r, t, r, b);
    clickmarkers::AddLine(overlay, r, b, l, b);
    clickmarkers::AddLine(overlay, l, b, l, t);
  }
}

}  // namespace zk
