// The effects' shared pieces: the visual streams, the hooks, the overlay's item adders and the
// per-tick and per-frame order of the effects (see UEffects.h).
#include "engine/render/UEffects.h"
#include "engine/render/UObjLayer.h"

#include <cstdio>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk {

TEffectHooks EffectHooks;

TVisualStreams& VisualStreams() {
  static TVisualStreams streams;
  return streams;
}

// A rejected call returns 0 without drawing, so neither the stream nor the draws count moves.
int32_t VisualRandom(int stream, int32_t n) {
  if (n < 1 || stream < 0 || stream >= kVisualStreamCount) return 0;
  TVisualStreams& v = VisualStreams();
  ++v.draws;
  return v.streams[stream].Random(n);
}

void SeedVisualStreams(uint32_t seed) {
  TVisualStreams& v = VisualStreams();
  // The index term gives each stream its own start from one seed: seed 0 gives 1, 40504, 81007 and
  // so on. The unsigned arithmetic may wrap, which is well defined. The draws count is not reset.
  for (int i = 0; i < kVisualStreamCount; ++i) v.streams[i].Seed = seed * 2654435761u + uint32_t(i) * 40503u + 1u;
}

int32_t EffectTick() { return EffectHooks.gameTick ? EffectHooks.gameTick() : 0; }

// A null unit is never seen; without a hook every other unit is.
bool ViewerSeesUnit(const tclovek* u) {
  if (!u) return false;
  return EffectHooks.viewerSees ? EffectHooks.viewerSees(u) : true;
}

// CurrentMap is tested first, so the lookups run only when there is a map; without one the hex
// counts as unexplored.
uint8_t HexViewLevel(int32_t x, int32_t y) { return CurrentMap && IsHexOnMap(x, y) ? GetHexVisibility(x, y) : 2; }

void HexCornerPoint(int32_t x, int32_t y, int32_t corner, int32_t& sx, int32_t& sy) {
  int nx = 0, ny = 0;
  // A corner outside 0 to 6 falls back to 6, the middle.
  HexCornerToNodeXY(x, y, corner >= 0 && corner <= 6 ? corner : 6, nx, ny);
  NodeToScreen(nx, ny, sx, sy);
}

// ---- the adders ----

namespace {

// Does the checks and the filling that the three adders share. Every test comes before TakeItem,
// so a missing set or picture takes no item from the overlay. The caller still has to set its own
// fields and pass the item to AddItem. Picture numbers start at 1.
TRegBackItem* PictureItem(TRegBack& back, uint8_t kind, int32_t x, int32_t y, TPicSet* set, int32_t picture) {
  if (!set || !set->loaded || picture < 1) return nullptr;
  const TPic* pic = set->GetPic(uint32_t(picture));
  if (!pic || !pic->IsLoaded()) return nullptr;
  TRegBackItem* item = back.TakeItem();
  item->kind = kind;
  item->x = x;
  item->y = y;
  item->set = set;
  item->picture = uint16_t(picture);
  item->bounds = pic->GetRect(x, y);
  return item;
}

}  // namespace

bool AddAnimBackItem(TRegBack& back, int32_t x, int32_t y, TPicSet* set, int32_t picture, const uint16_t* palette) {
  TRegBackItem* item = PictureItem(back, kBackPicture, x, y, set, picture);
  if (!item) return false;
  item->palette = palette;
  back.AddItem(item);
  return true;
}

bool AddAnimFrameItem(TRegBack& back, int32_t x, int32_t y, int32_t depth, TPicSet* set, int32_t picture,
                      const uint16_t* palette) {
  TRegBackItem* item = PictureItem(back, kBackDepth, x, y, set, picture);
  if (!item) return false;
  item->palette = palette;
  item->depth = depth;
  back.AddItem(item);
  return true;
}

bool AddAnimTransItem(TRegBack& back, int32_t x, int32_t y, TPicSet* set, int32_t picture) {
  TRegBackItem* item = PictureItem(back, kBackTransparent, x, y, set, picture);
  if (!item) return false;
  back.AddItem(item);
  return true;
}

// The slot keeps ownership of the set; callers get a borrowed pointer and must not delete it.
TPicSet* EffectSet(const std::string& base) {
  TSpriteSlot* slot = FindSpriteSlot(base);
  return slot && slot->Loaded() ? slot->set.get() : nullptr;
}

// ---- the order ----

void TickAnimEffects() {
  AdvanceProjectiles();
  AdvanceExplosions();
  AdvanceLasers();
  TickLapserParticles();
  TickSiberiteSparkles();
  TickWarpFlashes();
  AdvanceLaserBeams();
  // With its option off a group is not advanced here, so it is paused rather than removed.
  if (DrawOption(kOptionFlyes)) TickFlyingSprites();
  if (DrawOption(kOptionBirds)) TickBirds();
}

void DrawAnimEffects(TRegBack& back) {
  AddUnitEffectItems(back);
  DrawLasers(back);
  DrawLaserBeams(back);
  DrawProjectiles(back);
  DrawExplosions(back);
  DrawLapserParticles(back);
  DrawSiberiteSparkles(back);
  DrawWarpFlashes(back);
  if (DrawOption(kOptionBirds)) DrawBirds(back);
}

void ClearAllEffects() {
  ClearLasers();
  ClearLapserParticles();
  ClearSiberiteSparkles();
  ClearWarpFlashes();
  ClearLaserBeams();
  ResetBirds();
  ResetProjectiles();
  ClearExplosions();
  ClearGroundSpots();
}

namespace {

// Folds each value in as eight bytes, lowest first, so the result does not depend on the machine's
// byte order but does depend on the order of the Add calls. Narrower values are widened first, so
// -1 hashes alike as int32_t and int64_t.
struct TTraceHash {
  uint64_t h = 1469598103934665603ull;
  void Add(int64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ uint8_t(v >> (8 * i))) * 1099511628211ull;
  }
};

}  // namespace

// Walks the tables in a fixed order, so the lines of two runs can be compared. Inactive slots are
// skipped and slot numbers are not hashed. Adding, dropping or reordering an Add call changes the
// hash for the same state.
std::string EffectTraceLine() {
  TTraceHash h;
  int32_t explosions = 0, spots = 0, projectiles = 0;
  for (const TExplosionSlot& s : ExplosionSlots())
    if (s.active) ++explosions, h.Add(s.x), h.Add(s.y), h.Add(s.corner), h.Add(s.animation), h.Add(s.frame), h.Add(s.mode);
  for (const TGroundSpot& s : GroundSpots())
    if (s.active) ++spots, h.Add(s.sequence), h.Add(s.x), h.Add(s.y), h.Add(s.kind), h.Add(s.picture), h.Add(s.seen);
  for (const TStrela& p : Projectiles()) {
    if (!p.active) continue;
    ++projectiles;
    // The cast is needed because the braced list must have one type for all its values.
    for (int32_t v : {p.kind, p.x, p.y, p.z, p.heading, p.impactKind, p.spreadX, p.spreadY, int32_t(p.seen)}) h.Add(v);
    for (const auto& t : p.trail) h.Add(t[0]), h.Add(t[1]), h.Add(t[2]);
  }
  for (const TLaserBeam& b : Lasers())
    for (int32_t v : b) h.Add(v);
  // Unit ids are hashed instead of the pointers, which can differ between runs.
  for (const TDoubleLaserBeam& b : DoubleLaserBeams()) h.Add(b.firstId), h.Add(b.secondId), h.Add(b.position);
  const TBirdState& birds = Birds();
  for (int32_t n = 1; n <= birds.count; ++n) {
    const TBird& b = birds.birds[size_t(n)];
    h.Add(b.x), h.Add(b.y), h.Add(b.height), h.Add(b.state);
  }
  for (const auto* list : {&SiberiteSparkles(), &LapserParticles()})
    for (const TParticle& p : *list) h.Add(p.sx), h.Add(p.sy), h.Add(p.set), h.Add(p.countdown);
  for (const TWarpFlash& f : WarpFlashes()) h.Add(f.x), h.Add(f.y), h.Add(f.age);
  int32_t smoking = 0;
  for (int32_t id = 1; id <= kMaxUnits; ++id) {
    const tclovek* v = UnitTable[id];
    // Equal head and tail mean an empty ring, which is left out. For any other ring all puffs are
    // hashed, also those outside head to tail.
    if (!v || v->kind != kKindVehicle || v->vehicle.smoke.head == v->vehicle.smoke.tail) continue;
    ++smoking;
    const TSmokeRing& r = v->vehicle.smoke;
    h.Add(r.head), h.Add(r.tail);
    for (const TSmokePuff& p : r.puffs) h.Add(p.x), h.Add(p.y), h.Add(p.age);
  }
  h.Add(Wind().t), h.Add(Wind().whole);
  // Room for sixteen digits and the terminating zero; zero padding keeps the hash at a fixed
  // width.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h.h));
  return "effects " + std::to_string(EffectTick()) + " explosions " + std::to_string(explosions) + " spots " +
         std::to_string(spots) + " projectiles " + std::to_string(projectiles) + " lasers " +
         std::to_string(Lasers().size()) + " links " + std::to_string(DoubleLaserBeams().size()) + " birds " +
         std::to_string(birds.count) + " sparkles " + std::to_string(SiberiteSparkles().size()) + " lapser " +
         std::to_string(LapserParticles().size()) + " flashes " + std::to_string(WarpFlashes().size()) + " smoking " +
         std::to_string(smoking) + " wind " + std::to_string(Wind().whole) + " hash " + hex;
}

void SetEffectArea() {
  // Without a map the birds get the same fixed square as the flying sprites.
  TRect area{0, 0, 2000, 2000};
  if (CurrentMap) {
    const TMapRect& b = CurrentMap->pixelBounds;
    area = {b.Left, b.Top, b.Right, b.Bottom};
  }
  InitFlyingSprites({0, 0, 2000, 2000});
  SetBirdView(area);
}

}  // namespace zk
