/*
 * Records an object's look in one frame as a list of pictures, tells whether and where that look
 * changed, and saves the pixels under overlay items so that they can be put back. A TRegPic is
 * cleared, filled through AddPicture and compared with Equals; Draw has to run before
 * DrawTranslucent, which relies on the pixel counts Draw leaves. TRegBack needs a fixed order:
 * AddItem for the frame's items, BackupAndMark, DrawItems, then in the next frame
 * RestoreBackground and Reset. Both reuse their items through pools.
 */
#include "engine/render/URegPic.h"
#include "engine/graphics/UGr.h"

#include <algorithm>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/SpriteFolders.h"
#include "engine/graphics/U_textout.h"
#include "engine/render/UDirtyRects.h"

namespace zk {

bool (*RegPicShadowsOn)() = nullptr;
int32_t (*RegPicTick)() = nullptr;
void (*DrawBackWavelet)(int32_t wavelet, TLayer* layer) = nullptr;

// ---- item storage ----

TRegPicItemStorage::TRegPicItemStorage() { spares_.reserve(1000); }
TRegPicItemStorage::~TRegPicItemStorage() {
  for (TRegPicItem* i : spares_) delete i;
}
// A reused item still holds its old values, so the taker has to overwrite all of it, as AddPicture
// does.
TRegPicItem* TRegPicItemStorage::Take() {
  if (spares_.empty()) return new TRegPicItem();
  TRegPicItem* i = spares_.back();
  spares_.pop_back();
  return i;
}
void TRegPicItemStorage::Give(TRegPicItem* item) {
  if (item) spares_.push_back(item);
}
// The storage is never destroyed, so pictures that die while the program ends can still give their
// items back.
TRegPicItemStorage& RegPicItemStorage() {
  static TRegPicItemStorage* storage = new TRegPicItemStorage();
  return *storage;
}

TRPlog::TRPlog() : TObjLog("TRegPic", 0) {}
void TRPlog::Describe(const void* object) { LogWrite(LogPrMem, Name() + ": " + static_cast<const TRegPic*>(object)->name); }
TRPlog& RegPicLog() {
  static TRPlog* log = new TRPlog;
  return *log;
}

// ---- registered picture ----

TRegPic::TRegPic(const std::string& n) : name(n.substr(0, 100)) { RegPicLog().Register(this); }

TRegPic::~TRegPic() {
  Clear();
  RegPicLog().Unregister(this);
}

// The old bounds, palette mode, see-through flag and ghost level survive a clear, so whoever
// composes the picture afresh has to set those that differ.
void TRegPic::Clear() {
  for (TRegPicItem* i : items) RegPicItemStorage().Give(i);
  items.clear();
  changed = true;
  boundsStale = true;
  reduced = false;
}

void TRegPic::AddPicture(int32_t x, int32_t y, int32_t depth, TPicSet* set, uint16_t picture, const uint16_t* palette) {
  if (!set || !set->loaded) return;
  if (set->type == 'S' && RegPicShadowsOn && !RegPicShadowsOn()) return;
  TRegPicItem* item = RegPicItemStorage().Take();
  *item = TRegPicItem{};
  item->x = x;
  item->y = y;
  item->depth = depth;
  item->set = set;
  item->picture = picture;
  item->palette = palette;
  const TPic* pic = set->GetPic(picture);
  // A picture missing from its set keeps its place in the list but adds nothing to the bounds.
  item->bounds = pic ? pic->GetRect(x, y) : EmptyMarkerRect;
  item->solid = false;
  item->setType = set->type;
  items.push_back(item);
  boundsStale = true;
}

// Clear and AddPicture mark the bounds stale, but setting reduced does not: code that sets it
// after the bounds were computed must mark them stale, or the areas of 'A' items stay counted.
void TRegPic::ComputeBounds() {
  bounds = solidBounds = UnsetBoundsRect;
  for (const TRegPicItem* i : items) {
    if (reduced && i->setType == 'A') continue;
    if (IsEmptyMarkerRect(i->bounds)) continue;
    bounds = IsRectUnset(bounds) ? i->bounds : UnionRect(bounds, i->bounds);
    if (i->solid) solidBounds = IsRectUnset(solidBounds) ? i->bounds : UnionRect(solidBounds, i->bounds);
  }
  boundsStale = false;
  boundsTick = RegPicTick ? RegPicTick() : 0;
}

TRect TRegPic::Bounds() {
  if (boundsStale) ComputeBounds();
  return bounds;
}

// An object that moved from 100..140 to 120..160 gives 100..160, so the place it left is redrawn
// too. When one of the two is unset, the other is returned alone.
TRect TRegPic::GetRect() {
  if (boundsStale) ComputeBounds();
  if (IsRectUnset(oldBounds)) return bounds;
  if (IsRectUnset(bounds)) return oldBounds;
  return UnionRect(bounds, oldBounds);
}

// This takes the previous picture's own bounds and not its GetRect, or the area would keep growing
// while an object moves.
void TRegPic::CopyOldBounds(TRegPic& current, TRegPic& previous) { current.oldBounds = previous.Bounds(); }

// Items are compared by position, so the same look must be composed in the same order each frame.
// A reduced picture lets 'A' items differ, but the number of items must still match.
bool TRegPic::Equals(const TRegPic* other) const {
  if (!other || items.size() != other->items.size() || paletteMode != other->paletteMode ||
      seeThrough != other->seeThrough || ghostLevel != other->ghostLevel)
    return false;
  for (size_t k = 0; k < items.size(); ++k) {
    const TRegPicItem& a = *items[k];
    const TRegPicItem& b = *other->items[k];
    if (reduced && a.setType == 'A' && b.setType == 'A') continue;
    if (a.set != b.set || a.picture != b.picture || a.palette != b.palette || a.x != b.x || a.y != b.y ||
        a.depth != b.depth)
      return false;
  }
  return true;
}

// With a palette an item is drawn in every mode, from the second table half when shaded and in
// black when hidden. Without one, a shaded picture drops its 'A' and 'S' items and draws the
// others as normal, and a hidden picture skips the item.
bool TRegPic::ItemTable(const TRegPicItem& item, const uint16_t*& table) const {
  table = item.palette;
  if (item.palette) {
    if (paletteMode == 1) table = SecondTableHalf(item.palette);
    if (paletteMode == 2) table = BlackColorTable.data();
    return true;
  }
  if (paletteMode == 2) return false;
  if (paletteMode == 1 && (item.setType == 'A' || item.setType == 'S')) return false;
  return true;
}

void TRegPic::Draw(TLayer* layer, bool accumulate) {
  SetZDrawVariant(zVariant);
  if (!accumulate) visibleCount = totalCount = 0;
  for (const TRegPicItem* i : items) {
    if (reduced && i->setType == 'A') continue;
    const uint16_t* table = nullptr;
    if (!ItemTable(*i, table)) continue;
    const int32_t x = i->x - ViewOrigin.x, y = i->y - ViewOrigin.y;
    // Items of depth -1 are drawn without a depth and, even in a see-through picture, stay out of
    // the pixel counts.
    if (i->depth == -1) {
      i->set->DrawPic(layer, x, y, i->picture, table);
    } else if (seeThrough && i->setType == 'Z') {
      int32_t drawn = 0, hidden = 0;
      i->set->DrawPicZV(layer, x, y, i->picture, table, i->depth, drawn, hidden);
      visibleCount += drawn;
      totalCount += drawn + hidden;
    } else {
      i->set->DrawPicZ(layer, x, y, i->picture, table, i->depth);
    }
  }
}

void TRegPic::DrawTranslucent(TLayer* layer, int32_t level) {
  for (const TRegPicItem* i : items) {
    const uint16_t* table = nullptr;
    if (!ItemTable(*i, table)) continue;
    const int32_t x = i->x - ViewOrigin.x, y = i->y - ViewOrigin.y;
    // The shade needs strictly less than half visible: 49 of 100 gives 98 < 100 and is shaded, 50
    // of 100 is not. The ghost test below ignores the counts, so an item that meets both is drawn
    // twice.
    if (seeThrough && i->setType == 'Z' && i->depth > 0 && visibleCount * 2 < totalCount)
      i->set->DrawPicMode(layer, x, y, i->picture, table, i->depth, level, 2);
    if (ghostLevel > 0 && i->setType == 'Z' && i->depth > 0)
      i->set->DrawPicMode(layer, x, y, i->picture, table, i->depth, level, ghostLevel);
  }
}

// ---- background registry ----

TRegBack::TRegBack() {
  items_.reserve(kRegBackLimit);
  Reset();
}

TRegBack::~TRegBack() {
  // Reset moves the items in use to the pool, so the loop below frees them as well. The target
  // layer is not owned and is left alone.
  Reset();
  for (TRegBackItem* i : pool_) delete i;
  FreeLayer(backup_);
}

void TRegBack::SetLayer(TLayer* layer) {
  target_ = layer;
  layerRect_ = layer ? TRect{0, 0, layer->width, layer->height} : TRect{0, 0, 0, 0};
  if (!layer) return;
  // Pixels saved from a layer of another size cannot be put back, so the areas and items go
  // together with the old backup.
  if (backup_ && (backup_->width != layer->width || backup_->height != layer->height)) {
    FreeLayer(backup_);
    backup_ = NewLayer(layer->width, layer->height);
    Reset();
  } else if (!backup_) {
    backup_ = NewLayer(layer->width, layer->height);
  }
}

void TRegBack::Reset() {
  union_ = UnsetBoundsRect;
  areas_.clear();
  for (TRegBackItem* i : items_) ReturnItem(i);
  items_.clear();
}

TRegBackItem* TRegBack::TakeItem() {
  if (pool_.empty()) return new TRegBackItem();
  TRegBackItem* i = pool_.back();
  pool_.pop_back();
  return i;
}

void TRegBack::ReturnItem(TRegBackItem* item) {
  if (!item) return;
  if (int(pool_.size()) >= kRegBackLimit) {
    delete item;
    return;
  }
  *item = TRegBackItem{};
  pool_.push_back(item);
}

bool TRegBack::Register(const TRect& area) {
  if (!RectsIntersect(area, layerRect_)) return false;
  TRect a = area;
  ClipRect(a, layerRect_);
  bool merged = false;
  for (TRect& r : areas_) {
    TRect u;
    if (MergeRectsIfCheap(r, a, u)) {
      r = u;
      merged = true;
      break;
    }
  }
  if (!merged) {
    // A full list takes the area into its last one: the item is still saved and restored.
    if (int(areas_.size()) >= kRegBackLimit)
      areas_.back() = UnionRect(areas_.back(), a);
    else
      areas_.push_back(a);
  }
  union_ = IsRectUnset(union_) ? a : UnionRect(union_, a);
  return true;
}

void TRegBack::AddItem(TRegBackItem* item) {
  if (!item) return;
  if (int(items_.size()) >= kRegBackLimit || !RectsIntersect(item->bounds, layerRect_)) {
    ReturnItem(item);
    return;
  }
  bool ok = false;
  // A line registers the rectangles met along its way instead of its whole bounding box, so a long
  // slanting line need not have a large area saved.
  if (item->kind == kBackLine) {
    auto callback = [](const TRect& area, void* context) { return static_cast<TRegBack*>(context)->Register(area); };
    ok = WalkLineRects(nullptr, item->x, item->y, item->x2, item->y2, item->colour, 1, layerRect_, false, callback, this);
  } else if (item->kind <= kBackPixel || item->kind == kBackWavelet || item->kind == kBackText ||
             item->kind == kBackPixels) {
    ok = Register(item->bounds);
  }
  if (ok)
    items_.push_back(item);
  else
    ReturnItem(item);
}

// This has to follow the last AddItem and come before DrawItems. Areas may overlap without harm,
// because all of them are copied before anything is drawn.
void TRegBack::BackupAndMark() {
  if (!target_ || !backup_) return;
  for (const TRect& a : areas_) {
    if (!RectInside(a, layerRect_)) continue;
    PasteLayerRect(a, target_, a, backup_);
    AddChangedRect(a);
  }
}

void TRegBack::DrawItems() {
  if (!target_) return;
  for (const TRegBackItem* i : items_) {
    TPic* pic = i->set ? i->set->GetPic(i->picture) : nullptr;
    switch (i->kind) {
      case kBackPicture:
        if (pic) pic->draw_pic(target_, i->x, i->y, i->palette);
        break;
      case kBackTransparent:
        if (pic) draw_tr(pic, target_, i->x, i->y);
        break;
      case kBackHalf:
        if (pic) pic->draw_pichalf(target_, i->x, i->y, i->palette);
        break;
      case kBackDepth:
        if (pic) pic->draw_picz(target_, i->x, i->y, i->palette, i->depth);
        break;
      case kBackPixel: LayerPutPixel(target_, i->x, i->y, i->colour); break;
      case kBackLine:
        WalkLineRects(target_, i->x, i->y, i->x2, i->y2, i->colour, 1, layerRect_, true, nullptr, nullptr);
        break;
      case kBackWavelet:
        if (DrawBackWavelet) DrawBackWavelet(i->x, target_);
        break;
      case kBackText:
        DarkenLayerRect(target_, i->bounds);
        DrawScreenText(target_, i->x, i->y, i->text, i->colour, true);
        break;
      case kBackPixels: {
        if (!i->palette) break;
        TRect r = i->bounds;
        ClipRect(r, layerRect_);
        for (int32_t y = r.Top; y < r.Bottom; ++y) {
          // With bounds starting at Left -5 and a row pitch of 64, clipping moves r.Left to 0, so
          // the row two below the top starts at pixel 2 * 64 + 5 = 133.
          const uint16_t* from = i->palette + size_t(y - i->bounds.Top) * size_t(i->x2) + (r.Left - i->bounds.Left);
          uint16_t* to = target_->Row(y) + r.Left;
          for (int32_t x = 0; x < r.Right - r.Left; ++x)
            if (from[x] != 0) to[x] = from[x];
        }
        break;
      }
      default: break;
    }
  }
}

void TRegBack::RestoreBackground(bool scrolls, int32_t dx, int32_t dy) {
  if (!target_ || !backup_) return;
  for (const TRect& a : areas_) {
    if (!RectInside(a, layerRect_)) continue;
    // The pixels go back to where they were saved, but a scrolling frame reports the change at the
    // place they move to.
    PasteLayerRect(a, backup_, a, target_);
    AddChangedRect(scrolls ? OffsetRectTo(a, dx, dy) : a);
  }
}

}  // namespace zk
