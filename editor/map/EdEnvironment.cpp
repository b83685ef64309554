/*
 * Adds or removes environment elements on the hex under the mouse, and draws a set's elements side
 * by side as a strip to choose from. Both jobs take their element range from
 * EnvironmentElementCount, where 0 stands for an unusable set. Map edits run inside
 * ChangeObstacleAt, so sight, fog and movement data follow the change before the world view is
 * invalidated. The strip's slotEnds are the link between drawing and picking: EnvironmentElementAt
 * turns a strip x back into an element number through them.
 */
#include "editor/map/EdEnvironment.h"

#include <algorithm>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/URandom.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/U_pic2.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

TEnvironmentSettings& EnvironmentTab() {
  static TEnvironmentSettings s;
  return s;
}

int EnvironmentSetCount() { return std::clamp<int>(highestEnviroment, 0, 100); }

// Sets count from 1. A result above 0 also proves that the set number is a valid index, which
// RenderEnvironmentPreview relies on before it reads the set's definition.
int EnvironmentElementCount(int set) {
  if (set < 1 || set > 100 || !defenviroments.sets[set].defined) return 0;
  return std::max(0, defenviroments.sets[set].count);
}

namespace {
// An element made or removed on a hex: the sight of the units around it taken away before and
// given again after, the movement data of the hexes near it computed again.
template <typename F>
void ChangeObstacleAt(int c, int r, const F& change) {
  ChangeSightAroundHex(c, r, change);
  RepaintFogForView();
  RecomputeBlockFlagsInSquare(c, r, 3);
  RecomputeMoveDataInSquare(c, r, 3);
}
}  // namespace

// Alt is tested first, so Alt with Shift removes; with neither key nothing happens. True means the
// map changed.
bool PlaceEnvironment(int32_t x, int32_t y, uint32_t shift, const TEnvironmentSettings& s) {
  int32_t c = 0, r = 0;
  if (!ScreenPointToHex(x, y, c, r)) return false;
  if (shift & kAltKey) {
    if (IsHexOutsideMap(c, r) || !HexAt(c, r).environment) return false;
    ChangeObstacleAt(c, r, [&] { DestroyObstacle(HexAt(c, r).environment); });
    InvalidateWorldView();
    return true;
  }
  if (!(shift & kShiftKey)) return false;
  const int count = EnvironmentElementCount(s.set);
  TEnvironmentCreate rec;
  rec.x = c;
  rec.y = r;
  rec.set = uint8_t(std::clamp(s.set, 0, 255));
  // Elements count from 1, hence the + 1. An empty set falls back to the chosen element even when
  // random is on.
  const int element = s.random && count > 0 ? RandomStream2(count) + 1 : s.Chosen(s.set);
  rec.element = uint8_t(std::clamp(element, 0, 255));
  // Keeps the number before the byte clamp: 300 gives element 255 but checkElement 300.
  rec.checkElement = int16_t(element);
  if (!CanCreateEnvironment(rec)) return false;
  bool made = false;
  ChangeObstacleAt(c, r, [&] { made = CreateObstacle(rec) != nullptr; });
  if (!made) {
    CreationErrorText = "The map holds as many environment elements as it can.";
    return false;
  }
  InvalidateWorldView();
  return true;
}

TEnvironmentPreview RenderEnvironmentPreview(int set, int chosen, bool depthView, uint32_t background) {
  TEnvironmentPreview p;
  const int count = std::min(EnvironmentElementCount(set), 500);
  TSpriteSlot* slot = nullptr;
  if (count > 0) {
    const std::string base = EnvironmentSpriteBase(set);
    // Sprites are loaded on first use; if they still can't be had, the slots stay blank but keep
    // their place.
    if (!base.empty() && !FindSpriteSlot(base)) LoadEnvironmentPicSets(set);
    slot = base.empty() ? nullptr : FindSpriteSlot(base);
    if (slot && !slot->Loaded()) slot = nullptr;
  }
  const tdefenviroment* def = count > 0 ? &defenviroments.sets[set] : nullptr;
  // In a type 2 set each element owns animCount consecutive pictures and the first is shown: with
  // 4 per element, element 3 uses picture 9.
  const int perElement = def && def->type == 2 ? std::max(def->animCount, 1) : 1;
  struct TSlot {
    const TPic* pic;
    int number, left, width;
  };
  std::vector<TSlot> slots;
  int x = 0, up = 0, down = 0;
  for (int e = 1; e <= count; ++e) {
    const int number = perElement * (e - 1) + 1;
    const TPic* pic = slot && number <= slot->set->Count() ? slot->set->GetPic(uint32_t(number)) : nullptr;
    TRect r{0, 0, 0, 0};
    if (pic && pic->IsLoaded()) r = pic->GetRect(0, 0);
    else pic = nullptr;
    // Leaves 4 pixels on either side: a picture from -10 to 20 gets width 38 and its origin at 14.
    // A missing picture gets width 8.
    const int w = (r.Right - r.Left) + 8;
    slots.push_back({pic, number, 4 - r.Left, w});
    x += w;
    up = std::max(up, -r.Top);
    down = std::max(down, r.Bottom);
    p.slotEnds.push_back(x);
  }
  p.width = x + 2;
  p.height = up + down + 2;
  p.pixels.assign(size_t(p.width) * size_t(p.height), background);
  if (count == 0) return p;
  TLayer* layer = NewLayerZ(p.width, p.height);
  const uint16_t bg = RGBToColor16(uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background));
  for (int y = 0; y < layer->height; ++y) {
    std::fill(layer->Row(y), layer->Row(y) + layer->width, bg);
    std::fill(layer->ZRow(y), layer->ZRow(y) + layer->width, uint16_t(32));
  }
  int left = 0;
  for (const TSlot& s : slots) {
    // A non-null pic implies that slot was found. The + 1 leaves room for the selection frame.
    if (s.pic) slot->set->DrawPicZ(layer, left + s.left + 1, up + 1, uint32_t(s.number), slot->palette.empty() ? nullptr : slot->palette.data(), 32);
    left += s.width;
  }
  for (int y = 0; y < p.height; ++y)
    for (int xx = 0; xx < p.width; ++xx) {
      uint32_t& out = p.pixels[size_t(y) * size_t(p.width) + size_t(xx)];
      if (depthView) {
        const int v = std::clamp(int(layer->ZRow(y)[xx]) - 1, 0, 255);
        out = uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
      } else {
        uint8_t r, g, b;
        Color16ToRGB(layer->Row(y)[xx], r, g, b);
        // Background pixels take the original 24-bit colour, since the trip through 16 bits loses
        // low bits.
        out = layer->Row(y)[xx] == bg ? background : uint32_t(r) << 16 | uint32_t(g) << 8 | b;
      }
    }
  FreeLayer(layer);
  if (chosen >= 1 && chosen <= count) {
    // With ends 38 and 60, element 2 is framed from 38 to 59.
    const int x0 = chosen == 1 ? 0 : p.slotEnds[size_t(chosen - 2)], x1 = p.slotEnds[size_t(chosen - 1)] - 1;
    for (int xx = x0; xx <= x1; ++xx) {
      p.pixels[size_t(xx)] = 0xFFFF00;
      p.pixels[size_t(p.height - 1) * size_t(p.width) + size_t(xx)] = 0xFFFF00;
    }
    for (int y = 0; y < p.height; ++y) {
      p.pixels[size_t(y) * size_t(p.width) + size_t(x0)] = 0xFFFF00;
      p.pixels[size_t(y) * size_t(p.width) + size_t(x1)] = 0xFFFF00;
    }
  }
  return p;
}

// Slots are half-open: with ends 38 and 60, x = 38 gives 2 and x = 60 gives 0, meaning none.
int EnvironmentElementAt(const TEnvironmentPreview& p, int x) {
  int found = 0, start = 0;
  for (size_t e = 0; e < p.slotEnds.size(); ++e) {
    if (x >= start && x < p.slotEnds[e]) found = int(e) + 1;
    start = p.slotEnds[e];
  }
  return found;
}

}  // namespace zk::editor
