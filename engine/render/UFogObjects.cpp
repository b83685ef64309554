// The remembered images under fog (see UFogObjects.h).
#include "engine/render/UFogObjects.h"

#include <algorithm>

#include "engine/graphics/Geometry.h"
#include "engine/render/UEffects.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UObjDrawWorld.h"
#include "engine/render/UObjLayer.h"
#include "engine/render/UnitPalettes.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace {

// Holds the pictures that stay drawn in the fog after an object drops out of sight, and keeps them
// in step with per-hex counts. The add functions first clear older images from the object's hexes,
// then AddImage counts the new one onto those hexes and stores it. RefreshHexFog reads the count
// to skip uncovered hexes and otherwise removes each image on the hex. Removal goes through
// RemoveImage, which takes the counts back and frees the building copy and crate pictures, so
// entries must not be erased directly. ComposeFogImages draws whatever the table holds.
std::vector<TFogImage> Images;

// Stops at 255 rather than wrapping to 0, since a zero count makes RefreshHexFog and
// FogObjectAtHex skip the hex.
void CountOn(int32_t x, int32_t y) {
  if (!HexOnMap(x, y)) return;
  uint8_t& mark = HexAt(x, y).fogObjectMark;
  if (mark < 255) ++mark;
}

// The images (other than the one going) that cover a hex whose count ran to its ceiling.
uint8_t RecountHex(int32_t x, int32_t y, size_t going) {
  int32_t n = 0;
  for (size_t i = 0; i < Images.size(); ++i)
    if (i != going)
      for (const HexOffset& h : Images[i].hexes.pairs)
        if (h.x == x && h.y == y) ++n;
  return uint8_t(std::min(n, 255));
}

void CountOff(int32_t x, int32_t y, size_t going) {
  if (!HexOnMap(x, y)) return;
  uint8_t& mark = HexAt(x, y).fogObjectMark;
  // At 255 the true number is unknown, so a plain decrement could reach zero while images remain.
  // With 300 images on the hex the recount gives 299, stored as 255 again; with exactly 255 it
  // gives 254 and normal counting resumes.
  if (mark == 255) mark = RecountHex(x, y, going);
  else if (mark > 0) --mark;  // a hex found without its mark is left as it is
}

// The record is released last because the two calls before it still take its pointer.
void FreeCopy(pjednotka copy) {
  if (!copy) return;
  ForgetUnitDraw(copy);
  FreeUnitPalettes(copy);
  FreeUnitRecord(copy);
}

void RemoveImage(size_t i) {
  TFogImage& image = Images[i];
  // The counts come off while the image is still in slot i, as RecountHex skips it by that index.
  for (const HexOffset& h : image.hexes.pairs) CountOff(h.x, h.y, i);
  FreeCopy(image.copy);
  image.copy = nullptr;
  FreeObjectPicturePair(image.previous, image.current);
  // The last image fills the gap, so indexes held across a removal may name another image. When
  // the removed image is itself last, the self-move is avoided.
  if (i + 1 != Images.size()) image = std::move(Images.back());
  Images.pop_back();
}

// The hexes a unit covers: its own and those of its shape, each once.
HexList CoveredHexes(const tclovek* u) {
  HexList list;
  auto add = [&list](int32_t x, int32_t y) {
    // Duplicates are dropped so that one image adds one to a hex's count. A unit at (10, 5) with
    // offsets (0, 0) and (1, 0) yields (10, 5) and (11, 5).
    const HexOffset h{int16_t(x), int16_t(y)};
    if (std::find(list.pairs.begin(), list.pairs.end(), h) == list.pairs.end()) list.pairs.push_back(h);
  };
  add(u->x, u->y);
  if (u->footprintKind == 0 && u->footprint)
    for (const HexOffset& o : u->footprint->pairs) add(u->x + o.x, u->y + o.y);
  list.count = int32_t(list.pairs.size());
  return list;
}

void RefreshHexes(const HexList& hexes) {
  for (const HexOffset& h : hexes.pairs) RefreshHexFog(h.x, h.y);
}

// A copy of the building's record that keeps its look: its own palettes, nothing attached.
pjednotka CopyBuilding(const tclovek* b) {
  TCreationBlock block;
  block.x = b->x, block.y = b->y, block.dir = b->dir, block.side = b->side, block.nation = b->nation;
  block.lives = b->lives;
  pjednotka c = NewDetachedBuildingRecord(block);
  // This assignment also brings over the original's pointers and id, so the resets below must
  // follow it. Otherwise the copy would keep referring to objects that live and die independently
  // of it.
  static_cast<TUnitHeader&>(*c) = static_cast<const TUnitHeader&>(*b);
  c->building = b->building;
  c->id = 0;
  c->placed = true;
  // Nothing the copy points to belongs to it, but the palettes it is given below.
  c->footprintKind = 1;
  c->footprint = nullptr;
  for (TLaserLink& l : c->laserLinks) l = {0, nullptr};
  c->tasks = nullptr;
  c->attackTarget = c->actionTarget = c->lastHealer = c->transport = nullptr;
  c->request = c->serveFor = nullptr;
  c->pictures[0] = c->pictures[1] = nullptr;
  TBuildingTail& t = c->building;
  t.mason = nullptr;
  t.insideCount = 0;
  std::fill(std::begin(t.inside), std::end(t.inside), nullptr);
  std::fill(std::begin(t.linkedExtensions), std::end(t.linkedExtensions), nullptr);
  t.entrance = t.border = nullptr;
  CopyUnitPalettes(b, c);
  for (uint8_t& s : c->seenBy) s = 0;
  return c;
}

void AddImage(TFogImage image) {
  // Counting comes first because the move below empties the hex list.
  for (const HexOffset& h : image.hexes.pairs) CountOn(h.x, h.y);
  Images.push_back(std::move(image));
}

}  // namespace

const std::vector<TFogImage>& FogObjectImages() { return Images; }
int32_t FogObjectCount() { return int32_t(Images.size()); }

void RefreshHexFog(int32_t x, int32_t y) {
  if (!HexOnMap(x, y)) return;
  RefreshSpotsOnHex(x, y);
  if (HexAt(x, y).fogObjectMark == 0) return;
  // Walking backwards suits the removal: the image moved into slot i comes from a higher index and
  // has already been tested.
  for (size_t i = Images.size(); i-- > 0;) {
    if (i >= Images.size()) continue;
    const auto& pairs = Images[i].hexes.pairs;
    if (std::find(pairs.begin(), pairs.end(), HexOffset{int16_t(x), int16_t(y)}) != pairs.end()) RemoveImage(i);
  }
}

void AddBuildingFogObject(const tclovek* b) {
  if (!b || b->kind != kKindBuilding) return;
  HexList hexes = CoveredHexes(b);
  // Done before the limit check, so images dropped here make room for the new one even in a full
  // table.
  RefreshHexes(hexes);
  if (int32_t(Images.size()) >= kMaxFogImages) return;
  TFogImage image;
  image.kind = 1;
  image.x = b->x, image.y = b->y;
  image.hexes = std::move(hexes);
  image.copy = CopyBuilding(b);
  AddImage(std::move(image));
}

void AddCrateFogObject(const tclovek* crate) {
  if (!crate) return;
  RefreshHexFog(crate->x, crate->y);
  if (int32_t(Images.size()) >= kMaxFogImages) return;
  TFogImage image;
  image.kind = 2;
  image.x = crate->x, image.y = crate->y;
  image.hexes.pairs = {{int16_t(crate->x), int16_t(crate->y)}};
  image.hexes.count = 1;
  image.dir = crate->dir;
  image.crateAmount = crate->animState2;
  image.crateKind = crate->crateType;
  AddImage(std::move(image));
}

void TouchShapeHexes(const tclovek* u) {
  if (!u) return;
  RefreshHexes(CoveredHexes(u));
}

// For a unit that is not a building the images on its hexes still go, but none is added.
void FogBuildingHexes(const tclovek* b) {
  TouchShapeHexes(b);
  AddBuildingFogObject(b);
}

void FogCrateHex(const tclovek* crate) {
  if (!crate) return;
  RefreshHexFog(crate->x, crate->y);
  AddCrateFogObject(crate);
}

// Taking the last image each time means no other entry is moved.
void ClearFogObjectImages() {
  while (!Images.empty()) RemoveImage(Images.size() - 1);
}

void RefreshFogObjects() {
  ResetSpotVisibility();
  ClearFogObjectImages();
}

bool FogObjectAtHex(int32_t x, int32_t y) {
  if (!HexOnMap(x, y) || HexAt(x, y).fogObjectMark == 0) return false;
  // A nonzero count may come from a building image alone, so the table is searched for a crate.
  for (const TFogImage& image : Images)
    if (image.kind == 2 && image.x == x && image.y == y) return true;
  return false;
}

// Takes the hexes from the caller and does not clear older images on them, unlike
// AddBuildingFogObject.
bool AddSavedBuildingImage(pjednotka copy, const std::vector<HexOffset>& hexes) {
  if (!copy) return false;
  if (int32_t(Images.size()) >= kMaxFogImages) {
    FreeCopy(copy);
    return false;
  }
  TFogImage image;
  image.kind = 1;
  image.x = copy->x, image.y = copy->y;
  image.hexes.pairs = hexes;
  image.hexes.count = int32_t(hexes.size());
  copy->id = 0;
  copy->placed = true;
  for (uint8_t& s : copy->seenBy) s = 0;
  image.copy = copy;
  AddImage(std::move(image));
  return true;
}

bool AddSavedCrateImage(int32_t x, int32_t y, uint8_t dir, int32_t amount, int32_t kind) {
  if (int32_t(Images.size()) >= kMaxFogImages) return false;
  TFogImage image;
  image.kind = 2;
  image.x = x, image.y = y;
  image.hexes.pairs = {{int16_t(x), int16_t(y)}};
  image.hexes.count = 1;
  // Wraps the direction into 0..5, so a stored 7 becomes 1.
  image.dir = uint8_t(dir % 6);
  image.crateAmount = amount;
  image.crateKind = kind;
  AddImage(std::move(image));
  return true;
}

const tclovek& CrateFogRecord(const TFogImage& image) {
  // One record is shared by all calls, so the returned reference holds an image's values only
  // until the next call.
  static tclovek record;
  record.kind = kKindCrate;
  record.x = image.x, record.y = image.y;
  record.dir = image.dir;
  record.animState3 = -1;
  record.crateType = uint8_t(image.crateKind);
  record.animState2 = image.crateAmount;
  return record;
}

void ComposeFogImages() {
  const int32_t tick = ObjDrawHooks.gameTick ? ObjDrawHooks.gameTick() : 0;
  for (TFogImage& image : Images) {
    if (image.kind == 1 && image.copy) {
      DrawBuildingObject(image.copy, 1);
      AddToDrawList(UnitDraw(image.copy).current, kDrawKindUnit);
    } else if (image.kind == 2) {
      if (!image.current) image.current = new TRegPic("fogobj - bedna"), image.previous = new TRegPic("fogobj - bedna");
      // Last frame's picture becomes the one to compare with, and the older one is cleared and
      // reused.
      std::swap(image.previous, image.current);
      TRegPic& p = *image.current;
      p.Clear();
      p.paletteMode = 1;
      p.seeThrough = true;
      p.zVariant = 1;
      int x = 0, y = 0;
      HexToScreen(image.x, image.y, x, y);
      // A hex at screen point (100, 200) is tested with the box 20..180 by 120..280. Outside the
      // view the picture stays cleared, yet it is still compared and listed.
      if (RectIntersectsView(TRect{x - 80, y - 80, x + 80, y + 80})) ComposeCrate(&CrateFogRecord(image), p, tick);
      p.changed = !p.Equals(image.previous);
      if (p.changed) TRegPic::CopyOldBounds(p, *image.previous);
      AddToDrawList(image.current, kDrawKindUnit);
    }
  }
}

void ClearFogImageSeenBy() {
  for (TFogImage& image : Images)
    if (image.copy)
      for (uint8_t& s : image.copy->seenBy) s = 0;
}

}  // namespace zk
