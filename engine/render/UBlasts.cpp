// Explosions and the ground spots they leave (see UEffects.h).
#include <algorithm>
#include <map>

#include "engine/render/UFogView.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UEffects.h"
#include "engine/render/UObjLayer.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace blasts {

// What an explosion kind shows: its sound group, the animation kind on land and on water (0 none,
// -1 the spark), the mark it leaves (0 none) and the mode it forces (-1 the caller's).
struct TKindRow {
  const char* group;
  int32_t animLand, animWater;
  int32_t markLand, markWater;
  int32_t modeLand, modeWater;
};
// The index is the explosion kind, so the order is fixed. On land a GunHit (kind 2) plays
// animation kind 2 in mode 1 and leaves mark 1; on water it plays 3 in mode 0 and leaves nothing.
// Kinds may share a sound group, as 3, 9 and 13 do.
constexpr TKindRow kKinds[kExplosionKinds + 1] = {
    {"", 0, 0, 0, 0, -1, -1},
    {"VehicleExpl", 1, 1, 2, 2, -1, -1},
    {"GunHit", 2, 3, 1, 0, 1, 0},
    {"MortarHit", 4, 5, 1, 0, 1, 0},
    {"Materialization", 6, 6, 0, 0, -1, -1},
    {"MineExpl", 1, 1, 2, 2, 0, 0},
    {"Other", 0, 0, 0, 0, -1, -1},
    {"SibRocketHit", -1, -1, 4, 4, -1, -1},
    {"BuildingExpl", 8, 8, 4, 4, -1, -1},
    {"MortarHit", 9, 9, 0, 0, 0, 0},
    {"BuildingExpl", 10, 10, 3, 3, -1, -1},
    {"VehicleExpl", 11, 11, 2, 2, 0, 0},
    {"MineExpl", 12, 12, 2, 2, 0, 0},
    {"MortarHit", 13, 13, 0, 0, 0, 0},
};

std::array<TExplosionSlot, kExplosionSlots> Slots;
std::array<std::vector<std::string>, kExplosionKinds + 1> Sounds;

bool IsWaterHex(int32_t x, int32_t y) {
  const uint8_t g = HexAt(x, y).ground;
  return g == 4 || g == 5;
}

// Rows are numbered from 1 and capped at 50 whatever explosionCount says; an unusable row gives an
// empty name. The extension is added only when the name has no dot, so boom becomes
// efects\explosions\boom.gma.
std::string RowSetName(int32_t row) {
  if (row < 1 || row > explosionCount || row > 50) return {};
  const std::string& name = defexplosions[row].name;
  if (name.empty()) return {};
  return "efects\\explosions\\" + (name.find('.') == std::string::npos ? name + ".gma" : name);
}

TPicSet* RowSet(int32_t row) { return EffectSet(RowSetName(row)); }

TPicSet* SparkSet(int32_t n) {
  if (n < 0 || n > 29) return nullptr;
  return EffectSet(std::string("efects\\sib\\sib_new_") + (n < 10 ? "0" : "") + std::to_string(n) + ".gma");
}

// The result is a divisor in AdvanceExplosions, so a zero or negative speed is raised to 1.
int32_t RowPeriod(int32_t row) {
  if (row < 1 || row > explosionCount || row > 50) return 1;
  return std::max(1, defexplosions[row].speed);
}

void Release(TExplosionSlot& s) { s = TExplosionSlot{}; }

// ---- ground spots ----

const char* const kSpotSets[5] = {"", "efects\\craters\\craters_rocket", "efects\\craters\\craters_car",
                                  "efects\\craters\\craters_building_small", "efects\\craters\\craters_building_big"};

// A fixed pool: an inactive slot is free, and a spot's place in the array says nothing about its
// age. Age is in sequence, and SpotCounter holds the highest sequence given out since
// InitGroundSpots.
std::array<TGroundSpot, kGroundSpotSlots> Spots;
int32_t SpotCounter = 0;
// The spot counts of the hexes, by hex (only hexes some spot covers).
std::map<std::pair<int32_t, int32_t>, int32_t> SpotCounts;
std::array<std::vector<std::pair<int16_t, int16_t>>, 5> Footprints;

void BuildFootprints() {
  Footprints[1] = {{0, 0}};
  // The small shape: the hex and its neighbours below; the large one: the hex and all six.
  Footprints[2] = {{0, 0}, {int16_t(HexDX[2]), int16_t(HexDY[2])}, {int16_t(HexDX[3]), int16_t(HexDY[3])}};
  Footprints[3] = Footprints[2];
  Footprints[4] = {{0, 0}};
  for (int d = 0; d < 6; ++d) Footprints[4].push_back({int16_t(HexDX[d]), int16_t(HexDY[d])});
}

TPicSet* SpotSet(int32_t kind) { return kind >= 1 && kind <= 4 ? EffectSet(kSpotSets[kind]) : nullptr; }

bool Covers(const TGroundSpot& s, int32_t x, int32_t y) {
  for (const auto& [hx, hy] : s.footprint)
    if (hx == x && hy == y) return true;
  return false;
}

void FreeSpotPictures(TGroundSpot& s) { FreeObjectPicturePair(s.previous, s.current); }

// Undoes MakeSpot: the stored footprint holds just the hexes that were counted, so each count
// drops by what this spot added, and an entry at zero is erased. The pictures have to go before
// the reset, which would lose the pointers to them.
void RemoveSpot(TGroundSpot& s) {
  for (const auto& h : s.footprint) {
    auto it = SpotCounts.find({h.first, h.second});
    if (it != SpotCounts.end() && --it->second <= 0) SpotCounts.erase(it);
  }
  FreeSpotPictures(s);
  s = TGroundSpot{};
}

// Fills a free slot; the picture and visibility are given.
void MakeSpot(TGroundSpot& s, int32_t sequence, int32_t x, int32_t y, int32_t corner, int32_t kind, int32_t picture,
              uint8_t seen) {
  // Whatever the slot held is overwritten without freeing pictures or lowering counts, so an
  // occupied slot must go through RemoveSpot first.
  s = TGroundSpot{};
  s.active = true;
  s.sequence = sequence;
  // A loaded spot brings its old sequence, and raising the counter keeps later spots newer. With
  // the counter at 12, loading sequence 40 makes the next added spot 41.
  SpotCounter = std::max(SpotCounter, sequence);
  s.x = x;
  s.y = y;
  s.corner = uint8_t(corner >= 0 && corner <= 6 ? corner : 6);
  s.kind = uint8_t(kind);
  s.picture = picture;
  s.seen = seen;
  HexCornerPoint(x, y, s.corner, s.sx, s.sy);
  if (Footprints[1].empty()) BuildFootprints();
  for (const auto& [dx, dy] : Footprints[size_t(kind)]) {
    const int32_t hx = x + dx, hy = y + dy;
    if (!CurrentMap || !IsHexOnMap(hx, hy)) continue;
    s.footprint.push_back({int16_t(hx), int16_t(hy)});
    ++SpotCounts[{hx, hy}];
  }
  TPicSet* set = SpotSet(kind);
  const TPic* pic = set ? set->GetPic(uint32_t(picture)) : nullptr;
  // Without a loaded picture the rect is the empty marker, which makes UpdateSpotPictures draw
  // nothing for this spot.
  s.rect = pic && pic->IsLoaded() ? pic->GetRect(s.sx, s.sy) : EmptyMarkerRect;
}

TGroundSpot& FreeSpotSlot() {
  for (TGroundSpot& s : Spots)
    if (!s.active) return s;
  // All used: the oldest of the spots whose hex was seen least well goes.
  int32_t a = 0, b = SpotCounter + 1;
  TGroundSpot* candidate = &Spots[0];
  for (TGroundSpot& s : Spots)
    if (s.sequence < b && s.seen >= a) {
      a = s.seen;
      b = s.sequence;
      candidate = &s;
    }
  RemoveSpot(*candidate);
  return *candidate;
}

// Too many spots on one hex: one of those covering it goes.
void ThinSpotsAt(int32_t x, int32_t y) {
  // A count equal to the limit is allowed; one call removes at most one spot. The spot just made
  // can be the one chosen, so its slot must not be relied on after this.
  if (SpotCountAt(x, y) <= kSpotsPerHexLimit) return;
  TGroundSpot* candidate = nullptr;
  for (TGroundSpot& s : Spots) {
    if (!s.active || !Covers(s, x, y)) continue;
    if (!candidate || (s.seen >= candidate->seen && s.sequence < candidate->sequence)) candidate = &s;
  }
  if (candidate) RemoveSpot(*candidate);
}

}  // namespace blasts

// ---- explosions ----

std::array<TExplosionSlot, kExplosionSlots>& ExplosionSlots() { return blasts::Slots; }

std::vector<std::string>& ExplosionSounds(int32_t kind) {
  static std::vector<std::string> none;
  return kind >= 1 && kind <= kExplosionKinds ? blasts::Sounds[size_t(kind)] : none;
}

std::string ExplosionSoundGroup(int32_t kind) {
  return kind >= 1 && kind <= kExplosionKinds ? blasts::kKinds[kind].group : "";
}

void LoadExplosionSounds() {
  for (int32_t k = 1; k <= kExplosionKinds; ++k) {
    auto& list = blasts::Sounds[size_t(k)];
    list.clear();
    if (EffectHooks.listSoundFiles)
      list = EffectHooks.listSoundFiles(std::string("Effects\\Explosions\\") + blasts::kKinds[k].group);
  }
}

// Starts at a random row and walks the table once, wrapping round, until a row offers the kind.
// With 4 rows and s = 2 the rows tried are 4, 1, 2, 3. The argument is an animation kind from
// kKinds, not an explosion kind. If no row offers it, row 1 is used.
int32_t PickExplosionAnimation(int32_t kind) {
  const int32_t rows = std::min<int32_t>(explosionCount, 50);
  // An empty table has no row to offer: the first row stands in.
  if (rows < 1) return 1;
  const int32_t s = VisualRandom(kVisExplosions, rows);
  for (int32_t k = 1; k <= rows; ++k) {
    const int32_t row = (s + k) % rows;
    if (kind >= 1 && kind <= 13 && defexplosions[row + 1].types[kind]) return row + 1;
  }
  return 1;
}

// Plays the sound, takes a slot, picks the animation and leaves the mark, then decides whether the
// viewer may see the result. With all slots taken it returns before any of this, so sound and mark
// are lost too.
void StartExplosion(int32_t x, int32_t y, int32_t corner, bool forced, int32_t firstFrame, int32_t mode, int32_t kind) {
  using namespace blasts;
  if (!CurrentMap || !IsHexOnMap(x, y)) return;
  TExplosionSlot* slot = nullptr;
  for (TExplosionSlot& s : Slots)
    if (!s.active) {
      slot = &s;
      break;
    }
  if (!slot) return;
  if (kind >= 1 && kind <= kExplosionKinds && !Sounds[size_t(kind)].empty() && EffectHooks.playExplosionSound) {
    const auto& list = Sounds[size_t(kind)];
    const std::string& file = list[size_t(VisualRandom(kVisExplosions, int32_t(list.size())))];
    int32_t sx = 0, sy = 0;
    HexToScreen(x, y, sx, sy);
    EffectHooks.playExplosionSound(std::string(kKinds[kind].group) + "\\" + file, sx, sy, kind != 4);
  }
  // Kind 6 is sound only: it has no animation and no mark, so it leaves here with the slot still
  // free.
  if (kind < 1 || kind > kExplosionKinds || kind == 6) return;
  TExplosionSlot& s = *slot;
  s.active = true;
  s.x = x;
  s.y = y;
  s.corner = corner >= 0 && corner <= 6 ? corner : 6;
  s.frame = uint8_t(std::clamp(firstFrame, 0, 255));
  s.mode = uint8_t(std::clamp(mode, 0, 2));
  const TKindRow& row = kKinds[kind];
  const bool water = IsWaterHex(x, y);
  const int32_t anim = water ? row.animWater : row.animLand;
  s.animation = anim < 0 ? -1 : PickExplosionAnimation(anim);
  const int32_t mark = water ? row.markWater : row.markLand;
  if (mark > 0) AddGroundSpot(x, y, s.corner, mark);
  const int32_t forcedMode = water ? row.modeWater : row.modeLand;
  if (forcedMode >= 0) s.mode = uint8_t(forcedMode);
  // The mark is already on the ground by now, so an explosion the viewer cannot see still leaves
  // it. An unforced explosion on a hex whose view level is not 0 survives only in fog mode 2 or
  // when the viewer sees the unit standing there; otherwise its slot is given back.
  if (forced || HexViewLevel(x, y) == 0 || DrawnFogMode() == 2) return;
  const tclovek* u = HexAt(x, y).unit;
  if (!(u && ViewerSeesUnit(u))) Release(s);
}

void StartMaterializationEffect(int32_t x, int32_t y, bool forced) { StartExplosion(x, y, 6, forced, 0, 0, 4); }

void StartWarpFlashAtHex(int32_t x, int32_t y) {
  if (!CurrentMap || !IsHexOnMap(x, y)) return;
  if (HexViewLevel(x, y) != 0 && DrawnFogMode() == 0) return;
  int32_t sx = 0, sy = 0;
  HexToScreen(x, y, sx, sy);
  AddWarpFlash(sx, sy - 30, defgameconstants.teleportdelay);
}

void AdvanceExplosions() {
  using namespace blasts;
  const int32_t t = EffectTick();
  for (int32_t i = 0; i < kExplosionSlots; ++i) {
    TExplosionSlot& s = Slots[size_t(i)];
    if (!s.active) continue;
    // A spark steps every fourth tick and is freed by the call after it reaches 30; from frame 0
    // that takes about 120 ticks.
    if (s.animation == -1) {
      if (s.frame >= 30)
        Release(s);
      else if (t % 4 == 0)
        ++s.frame;
      continue;
    }
    if ((t + i) % 3 != 0) continue;
    TPicSet* set = RowSet(s.animation);
    const int32_t count = set ? set->Count() : 0;
    // Frames count from 1 to the set's size, so the last picture stays up until a later turn of
    // the slot. A missing set counts as 0 pictures and frees the slot.
    if (s.frame >= count)
      Release(s);
    else if (t % RowPeriod(s.animation) == 0)
      ++s.frame;
  }
}

void DrawExplosions(TRegBack& back) {
  using namespace blasts;
  for (int32_t i = kExplosionSlots - 1; i >= 0; --i) {
    const TExplosionSlot& s = Slots[size_t(i)];
    // Frame 0 means the explosion has begun but has nothing to show yet; AdvanceExplosions brings
    // it to 1.
    if (!s.active || s.frame == 0) continue;
    int32_t x = 0, y = 0;
    HexCornerPoint(s.x, s.y, s.corner, x, y);
    x -= ViewOrigin.x;
    y -= ViewOrigin.y;
    if (s.animation == -1) {
      if (s.frame >= 29) continue;
      TPicSet* set = SparkSet(s.frame);
      if (!set) continue;
      for (int32_t n = 1; n <= set->Count(); ++n) AddAnimBackItem(back, x, y, set, n, nullptr);
      continue;
    }
    TPicSet* set = RowSet(s.animation);
    if (s.mode == 1)
      AddAnimFrameItem(back, x, y, 40, set, s.frame, nullptr);
    else if (s.mode == 2)
      AddAnimFrameItem(back, x, y, -40, set, s.frame, nullptr);
    else
      AddAnimBackItem(back, x, y, set, s.frame, nullptr);
  }
}

void ClearExplosions() {
  for (TExplosionSlot& s : blasts::Slots) blasts::Release(s);
}

// The six values are x, y, corner, animation, frame and mode, in the order RestoreExplosion reads
// them; change both together.
std::vector<std::array<int32_t, 6>> SavedExplosions() {
  std::vector<std::array<int32_t, 6>> out;
  for (const TExplosionSlot& s : blasts::Slots)
    if (s.active) out.push_back({s.x, s.y, s.corner, s.animation, s.frame, s.mode});
  return out;
}

// Puts back a saved explosion without sound, mark or visibility test, which belong to
// StartExplosion. False means the hex is off the map or no slot is free.
bool RestoreExplosion(const std::array<int32_t, 6>& r) {
  if (!CurrentMap || !IsHexOnMap(r[0], r[1])) return false;
  for (TExplosionSlot& s : blasts::Slots) {
    if (s.active) continue;
    s.active = true;
    s.x = r[0];
    s.y = r[1];
    s.corner = r[2] >= 0 && r[2] <= 6 ? r[2] : 6;
    s.animation = r[3] == -1 ? -1 : std::max(1, r[3]);
    s.frame = uint8_t(r[4]);
    s.mode = uint8_t(r[5] & 0xFF) <= 2 ? uint8_t(r[5] & 0xFF) : 0;
    return true;
  }
  return false;
}

// ---- ground spots ----

std::array<TGroundSpot, kGroundSpotSlots>& GroundSpots() { return blasts::Spots; }

int32_t SpotCountAt(int32_t x, int32_t y) {
  auto it = blasts::SpotCounts.find({x, y});
  return it == blasts::SpotCounts.end() ? 0 : it->second;
}

// Also restarts the numbering, which ClearGroundSpots alone does not: after a plain clear the next
// spot continues from the old counter.
void InitGroundSpots() {
  ClearGroundSpots();
  blasts::SpotCounter = 0;
  blasts::BuildFootprints();
}

void AddGroundSpot(int32_t x, int32_t y, int32_t corner, int32_t kind) {
  using namespace blasts;
  if (kind < 1 || kind > 4 || !CurrentMap || !IsHexOnMap(x, y)) return;
  TGroundSpot& s = FreeSpotSlot();
  TPicSet* set = SpotSet(kind);
  const int32_t picture = VisualRandom(kVisSpots, set ? set->Count() : 0) + 1;
  MakeSpot(s, SpotCounter + 1, x, y, corner, kind, picture, HexViewLevel(x, y));
  ThinSpotsAt(x, y);
}

// Reads the seven values in the order SavedGroundSpots writes them. Keeping the saved sequence
// preserves which spots are older, and the choice of a spot to remove depends on that.
void LoadGroundSpot(const std::array<int32_t, 7>& r) {
  using namespace blasts;
  const int32_t kind = r[4];
  if (kind < 1 || kind > 4 || !CurrentMap || !IsHexOnMap(r[1], r[2])) return;
  TGroundSpot& s = FreeSpotSlot();
  MakeSpot(s, std::max(1, r[0]), r[1], r[2], r[3], kind, std::max(1, r[5]), uint8_t(std::clamp(r[6], 0, 2)));
  ThinSpotsAt(r[1], r[2]);
}

std::vector<std::array<int32_t, 7>> SavedGroundSpots() {
  std::vector<std::array<int32_t, 7>> out;
  for (const TGroundSpot& s : blasts::Spots)
    if (s.active) out.push_back({s.sequence, s.x, s.y, s.corner, s.kind, s.picture, s.seen});
  return out;
}

void UpdateSpotPictures() {
  for (TGroundSpot& s : blasts::Spots) {
    if (!s.active) continue;
    if (!s.current) s.current = new TRegPic("flek "), s.previous = new TRegPic("flek ");
    // The pair alternates: after the swap, previous is what was built last time, and current is
    // refilled and compared with it, so an unchanged spot is not marked as changed.
    std::swap(s.current, s.previous);
    TRegPic& p = *s.current;
    p.Clear();
    p.paletteMode = s.seen;
    // A spot out of view or off the screen leaves the picture empty but still goes through the
    // comparison, so its disappearance counts as a change.
    if (s.seen == 0 && !IsEmptyMarkerRect(s.rect) && RectIntersectsView(s.rect))
      p.AddPicture(s.sx, s.sy, -34, blasts::SpotSet(s.kind), uint16_t(s.picture), nullptr);
    p.changed = !p.Equals(s.previous);
    if (p.changed) TRegPic::CopyOldBounds(p, *s.previous);
    AddToDrawList(&p, kDrawKindSpot);
  }
}

// Only lowers the stored level: 2 becomes 0 when the hex comes into view, but 0 stays when the
// view is lost; ResetSpotVisibility is the one that can raise it. The level is taken at the spot's
// own hex, not at the one passed, which may be just part of its footprint.
void RefreshSpotsOnHex(int32_t x, int32_t y) {
  for (TGroundSpot& s : blasts::Spots) {
    if (!s.active || !blasts::Covers(s, x, y)) continue;
    const uint8_t v = HexViewLevel(s.x, s.y);
    if (v < s.seen) s.seen = v;
  }
}

void ResetSpotVisibility() {
  for (TGroundSpot& s : blasts::Spots)
    if (s.active) s.seen = HexViewLevel(s.x, s.y);
}

void ClearGroundSpots() {
  for (TGroundSpot& s : blasts::Spots)
    if (s.active) blasts::RemoveSpot(s);
  blasts::SpotCounts.clear();
}

}  // namespace zk
