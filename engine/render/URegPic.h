// Registered pictures and background items. A registered picture (TRegPic) is the composed look of
// one map object in one frame; every drawable object keeps the previous and the current one, and
// comparing them tells whether and where it must be redrawn. A background registry (TRegBack)
// holds the overlay items of one frame: it saves the pixels under them before they are drawn and
// puts them back at the start of the next frame. Both recycle their items through pools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/ULog.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/U_pic2.h"

namespace zk {

struct TRegPicItem {
  int32_t x = 0, y = 0;
  int32_t depth = 0;
  uint16_t picture = 0;
  TPicSet* set = nullptr;
  const uint16_t* palette = nullptr;
  TRect bounds = EmptyMarkerRect;
  bool solid = false;
  char setType = 0;
};

class TRegPicItemStorage {
 public:
  TRegPicItemStorage();
  ~TRegPicItemStorage();
  TRegPicItem* Take();
  void Give(TRegPicItem* item);
  size_t SpareCount() const { return spares_.size(); }

 private:
  std::vector<TRegPicItem*> spares_;
};
TRegPicItemStorage& RegPicItemStorage();

// Whether shadow sets ('S') are registered for drawing (the shadows option).
extern bool (*RegPicShadowsOn)();
// The game tick the bounds are stamped with.
extern int32_t (*RegPicTick)();

struct TRegPic {
 public:
  explicit TRegPic(const std::string& name);
  ~TRegPic();
  TRegPic(const TRegPic&) = delete;
  TRegPic& operator=(const TRegPic&) = delete;

  void Clear();
  void AddPicture(int32_t x, int32_t y, int32_t depth, TPicSet* set, uint16_t picture, const uint16_t* palette);
  TRect GetRect();
  static void CopyOldBounds(TRegPic& current, TRegPic& previous);
  bool Equals(const TRegPic* other) const;
  // Draws the items; a see-through picture counts its drawn and hidden pixels, from nought or
  // (accumulate) on top of what the frame's other rectangles counted.
  void Draw(TLayer* layer, bool accumulate = false);
  void DrawTranslucent(TLayer* layer, int32_t level);
  int Count() const { return int(items.size()); }
  TRect Bounds();  // the bounds alone, recomputed when stale

  int32_t boundsTick = -1;
  bool boundsStale = true;
  TRect bounds = UnsetBoundsRect, oldBounds = UnsetBoundsRect, solidBounds = UnsetBoundsRect;
  int32_t visibleCount = 0, totalCount = 0;
  std::string name;
  std::vector<TRegPicItem*> items;
  uint8_t paletteMode = 0;  // 0 normal, 1 shaded, 2 hidden
  bool seeThrough = false;
  int32_t ghostLevel = 0;
  bool changed = false;
  uint8_t zVariant = 0;
  bool reduced = false;

 private:
  void ComputeBounds();
  // The colour table of an item in the picture's palette mode; false when the item is skipped.
  bool ItemTable(const TRegPicItem& item, const uint16_t*& table) const;
};

class TRPlog : public TObjLog {
 public:
  TRPlog();
  void Describe(const void* object) override;
};
TRPlog& RegPicLog();

// ---- background registry ----

enum : uint8_t {
  kBackPicture = 0, kBackTransparent = 1, kBackHalf = 2, kBackDepth = 3, kBackPixel = 4, kBackLine = 6,
  kBackWavelet = 7, kBackText = 8, kBackNew = 9,
  // A picture of display colours over `bounds`: `palette` points to its pixel at the bounds'
  // top left, `x2` is its row pitch in pixels; pixels of value 0 leave the layer as it is.
  kBackPixels = 10,
};
constexpr int kRegBackLimit = 1000;

struct TRegBackItem {
  int32_t x = 0, y = 0, depth = 0, x2 = 0, y2 = 0;
  uint16_t picture = 0;
  TPicSet* set = nullptr;
  const uint16_t* palette = nullptr;
  TRect bounds = EmptyMarkerRect;
  uint16_t colour = 0;
  std::u16string text;
  uint8_t kind = kBackNew;
};

// How an overlay wavelet item is drawn (the water animation fills it).
extern void (*DrawBackWavelet)(int32_t wavelet, TLayer* layer);

class TRegBack {
 public:
  TRegBack();
  ~TRegBack();
  TRegBack(const TRegBack&) = delete;
  TRegBack& operator=(const TRegBack&) = delete;

  void SetLayer(TLayer* layer);
  void Reset();
  TRegBackItem* TakeItem();
  void ReturnItem(TRegBackItem* item);
  void AddItem(TRegBackItem* item);
  void BackupAndMark();
  void DrawItems();
  // dx, dy: the frame's scroll, applied to the areas reported to the change list.
  void RestoreBackground(bool scrolls, int32_t dx, int32_t dy);
  int ItemCount() const { return int(items_.size()); }
  const TRegBackItem& Item(int i) const { return *items_[size_t(i)]; }
  int AreaCount() const { return int(areas_.size()); }
  int PoolCount() const { return int(pool_.size()); }
  TLayer* Target() const { return target_; }

 private:
  bool Register(const TRect& area);

  TLayer* target_ = nullptr;
  TLayer* backup_ = nullptr;
  TRect union_ = UnsetBoundsRect;
  TRect layerRect_{0, 0, 0, 0};
  std::vector<TRegBackItem*> items_;
  std::vector<TRegBackItem*> pool_;
  std::vector<TRect> areas_;
};

}  // namespace zk
