// Projectiles, laser beams and the beams between linked double lasers (see UEffects.h).
#include <algorithm>
#include <cmath>

#include "engine/render/UFogView.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UColors.h"
#include "engine/render/UEffects.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UScreenSectors.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace shots {

std::array<TStrela, kProjectileSlots> Slots;
// A beam is a row of numbers: 0 to 2 start x, y, z; 3 and 4 end x, y; 5 a stored value; 6
// duration; 7 shooter id or -1; 8 age; 9 type. AddLaser, LoadLaser, AdvanceLasers and DrawLasers
// all rely on these positions.
std::vector<TLaserBeam> Beams;
std::vector<TDoubleLaserBeam> Links;

int32_t Nint(double v) { return int32_t(RoundHalfEven(v)); }

// The sets and frame offsets of the projectile kinds 1..9.
struct TKindArt {
  const char* set;
  // Added to the heading's frame number, modulo 72. So 72 changes nothing, while 138 acts as 66,
  // six frames or 30 degrees back.
  int32_t offset;
  int32_t rocket;  // the per-side palette (index of the projectile palettes), -1 the set's own or none
  bool ownPalette;
};
// Indexed directly by kind; entry 0 only fills the place of the unused kind 0.
constexpr TKindArt kArt[10] = {
    {"", 72, -1, false},
    {"efects\\missiles\\projektil_bazooka_us", 72, -1, true},
    {"efects\\missiles\\projektil_mortar", 72, -1, true},
    {"efects\\missiles\\projektil_balista", 72, -1, true},
    {"efects\\missiles\\projektil_w-u-srock", 138, 1, false},
    {"efects\\missiles\\plamenomet.gma", 0, -1, false},
    {"efects\\missiles\\projektil_w-r-srock", 138, 0, false},
    {"efects\\missiles\\projektil_w-u-rocket", 138, 2, false},
    {"efects\\missiles\\projektil_w-r-rocket", 138, 3, false},
    {"efects\\missiles\\projektil_w-a-rocket", 138, 4, false},
};

const uint16_t* KindPalette(const TStrela& p) {
  const TKindArt& art = kArt[p.kind];
  if (art.ownPalette) {
    TSpriteSlot* slot = FindSpriteSlot(art.set);
    return slot && !slot->palette.empty() ? slot->palette.data() : nullptr;
  }
  if (art.rocket < 0) return nullptr;
  // LoadProjectile takes the side from a record unchecked, so this test is what keeps the index
  // within the palettes.
  const int32_t side = p.paletteSide >= 0 && p.paletteSide <= 8 ? p.paletteSide : 0;
  const TPalette16& pal = ProjectilePalettes[size_t(side)][size_t(art.rocket)];
  return pal.empty() ? nullptr : pal.data();
}

// The muzzle of a unit in world pixels: its drawing's shot origin, or its hex when the drawing
// has not prepared the unit yet.
void Muzzle(const tclovek* u, int32_t& x, int32_t& y, int32_t& z) {
  TUnitDraw& d = UnitDraw(u);
  // A building takes this path even when its drawing is not prepared.
  if (d.prepared || u->kind == kKindBuilding) {
    d.shotTick = -1000;
    UpdateShotOrigin(u, EffectTick());
    x = d.shotX, y = d.shotY, z = d.shotZ;
    return;
  }
  HexToScreen(u->x, u->y, x, y);
  y -= 40;
  z = 72;
}

void ProjectileImpact(const TStrela& p) {
  int32_t kind = 0;
  switch (p.impactKind) {
    case 1: kind = 2; break;
    case 2: kind = 3; break;
    case 3: kind = 9; break;
    case 4: kind = 11; break;
    default: return;
  }
  // Looks at the hex at the moment of impact, not at launch: a vehicle or building standing there
  // by then turns explosion 2 or 3 into 13.
  if ((kind == 2 || kind == 3) && CurrentMap && IsHexOnMap(p.impactX, p.impactY)) {
    const tclovek* u = HexAt(p.impactX, p.impactY).unit;
    if (u && (u->kind == kKindVehicle || u->kind == kKindBuilding)) kind = 13;
  }
  StartExplosion(p.impactX, p.impactY, p.impactCorner, false, 0, 1, kind);
}

// The ids are range-checked before they index the table, and the unit pointers are only compared,
// never followed, so a link to a unit that is gone can be tested.
bool LinkAlive(const TDoubleLaserBeam& b) {
  return b.firstId >= 1 && b.firstId <= kMaxUnits && b.secondId >= 1 && b.secondId <= kMaxUnits &&
         UnitTable[b.firstId] == b.first && UnitTable[b.secondId] == b.second;
}

// The pair is ordered: a link from a to b is not found when asked for b to a.
int32_t FindLink(const tclovek* a, const tclovek* b) {
  for (size_t i = 0; i < Links.size(); ++i)
    if (Links[i].first == a && Links[i].second == b) return int32_t(i);
  return -1;
}

// The last link fills the gap, so the order changes and an index held to the last link becomes
// stale.
void RemoveLink(size_t i) {
  if (i + 1 != Links.size()) Links[i] = Links.back();
  Links.pop_back();
}

void AnchorPoint(const tclovek* u, int32_t& x, int32_t& y) {
  int32_t z = 0;
  Muzzle(u, x, y, z);
  // A muzzle at exactly (0, 0) counts as no position, and the unit's hex is used instead.
  if (x == 0 && y == 0) {
    HexToScreen(u->x, u->y, x, y);
    y -= 20;
  }
}

}  // namespace shots

// ---- projectiles ----

std::array<TStrela, kProjectileSlots>& Projectiles() { return shots::Slots; }

// A full turn is 72 frames of 5 degrees, numbered from 1. Heading 90 with offset 72 gives 18 + 72
// = 90, modulo 72 is 18, so frame 19. Adding 72 before the second modulo brings negative headings
// into range: -45 with offset 0 gives frame 64.
int32_t ProjectileFrame(int32_t heading, int32_t offset) { return ((heading * 72 / 360 + offset) % 72 + 72) % 72 + 1; }

// Turns a shot into either a laser beam or a projectile in the first free slot. When all slots are
// busy, or the weapon has no projectile kind, no effect is started.
void LaunchShotEffect(const tclovek* shooter, int32_t flightTicks, int32_t x, int32_t y, int32_t corner,
                      int32_t weaponKind) {
  using namespace shots;
  if (!shooter || !CurrentMap) return;
  if (weaponKind == -1) weaponKind = shooter->weaponKind;
  const int32_t now = EffectTick();
  if (weaponKind == 8 || weaponKind == 17 || weaponKind == 28) {
    // An unseen beam is never added, whereas an unseen projectile still flies and may come into
    // view later.
    if (!(ViewerSeesUnit(shooter) || DrawnFogMode() != 0)) return;
    int32_t ex = 0, ey = 0;
    HexCornerPoint(x, y, corner, ex, ey);
    // DrawLasers lets a beam grow for half its duration, so twice the flight time makes it reach
    // the target when the shot does: 10 ticks of flight give a duration of 20 and full length at
    // age 10.
    AddLaser(shooter, ex, ey - 45, weaponKind == 8 ? 1 : weaponKind == 17 ? 3 : 2, 2 * flightTicks, 77);
    return;
  }
  TStrela* slot = nullptr;
  for (TStrela& s : Slots)
    if (!s.active) {
      slot = &s;
      break;
    }
  if (!slot) return;
  // A person inside a building shoots from the building.
  const tclovek* from = shooter;
  if (shooter->kind == kKindPerson && shooter->person.container && shooter->person.container->kind == kKindBuilding)
    from = shooter->person.container;
  // These defaults hold unless the weapon's case changes them: impact -1 means no explosion at the
  // end, and arc is the peak lift in pixels.
  int32_t kind = 0, impact = -1, arc = 10, side = 0;
  switch (weaponKind) {
    case 4: kind = 1, impact = 1; break;
    case 6: kind = 2, impact = 2, arc = 85; break;
    case 7:
      // A nation outside 1 to 3 leaves kind 0, and the launch is dropped below.
      kind = shooter->nation == 1 ? 7 : shooter->nation == 2 ? 9 : shooter->nation == 3 ? 8 : 0;
      impact = 4;
      side = shooter->side;
      break;
    case 9: kind = 3; break;
    case 10: kind = 5; break;
    case 15: kind = 1; break;
    case 16: kind = 1, impact = 3; break;
    case 23:
      kind = shooter->nation == 1 ? 4 : 6;
      arc = 85;
      side = shooter->side;
      break;
    default: return;
  }
  if (kind == 0) return;
  TStrela& p = *slot;
  // Clears what the slot's previous shot left behind. The active flag is set last, once every
  // value is in place.
  p = TStrela{};
  Muzzle(from, p.startX, p.startY, p.startZ);
  p.seen = ViewerSeesUnit(from) || DrawnFogMode() != 0;
  p.kind = kind;
  p.arc = arc;
  p.paletteSide = side;
  p.shooter = shooter->id;
  HexCornerPoint(x, y, corner, p.targetX, p.targetY);
  // Start and target share one height, so z changes only through the arc. SavedProjectiles and
  // LoadProjectile depend on this, as the target height is not stored.
  p.targetZ = p.startZ;
  p.x = p.startX, p.y = p.startY, p.z = p.startZ;
  p.startTick = now;
  p.endTick = now + std::max(0, flightTicks);
  p.remaining = p.endTick - now;
  // The difference of two draws centres the spread on zero. Only kind 5 uses it, in
  // AdvanceProjectile.
  p.spreadX = VisualRandom(kVisProjectiles, 100) - VisualRandom(kVisProjectiles, 100);
  p.spreadY = VisualRandom(kVisProjectiles, 100) - VisualRandom(kVisProjectiles, 100);
  for (auto& t : p.trail) t = {kEmptyTrail, 0, 0};
  if (impact > 0 && IsHexOnMap(x, y)) {
    p.impactKind = impact;
    p.impactX = x;
    p.impactY = y;
    p.impactCorner = uint8_t(corner >= 0 && corner <= 6 ? corner : 6);
  }
  p.active = true;
}

// Works out the position from the start, the target and the current tick rather than from the
// previous position, so skipped ticks cause no drift.
void AdvanceProjectile(TStrela& p, int32_t now) {
  using shots::Nint;
  // At least 1, because every path formula divides by it, even for a shot with no flight time.
  const int32_t T = std::max(1, p.endTick - p.startTick);
  const int32_t r = p.endTick - now;
  p.remaining = r;
  const int32_t dx = p.targetX - p.startX, dy = p.targetY - p.startY, dz = p.targetZ - p.startZ;
  const double H = p.arc;
  // At r = 0 the shot still stands at its target; the explosion and the release of the slot come
  // on the first advance after endTick.
  if (r < 0) {
    if (p.impactKind > 0) shots::ProjectileImpact(p);
    p.active = false;
  }
  const double phase = M_PI * double(T - r) / double(T);
  if (p.kind != 5) {
    // Counting back from the target makes the shot end exactly on it. From 0 to 100 in 10 ticks
    // with 4 left, x is 100 - 400 / 10 = 60. The arc then peaks halfway, moving y up the screen
    // and z up by the same amount.
    p.x = p.targetX - dx * r / T;
    p.y = p.targetY - dy * r / T;
    p.z = p.targetZ - dz * r / T;
    const int32_t e = Nint(std::sin(phase) * H);
    p.y -= e;
    p.z += e;
  } else if (r >= 0) {
    const double q = double(T - r) * double(T - r) / (double(T) * double(T));
    // The power makes kind 5 fast at first and slow at the end: at half time k is about 0.31, so
    // some 69 percent of the way is done. The spread and the 60 pixel lift grow with the square of
    // the elapsed time. A negative r is kept out because a fractional power of it is not a number.
    const double k = std::pow(double(r), 1.7) / std::pow(double(T), 1.7);
    const int32_t lift = Nint(60 * q);
    p.x = Nint(p.targetX - k * dx + p.spreadX * q * 0.5);
    p.y = Nint(p.targetY - k * dy + p.spreadY * q * 0.25 - lift);
    p.z = Nint(p.targetZ - k * dz + p.spreadY * q * 0.25 - lift);
  }
  // The heading follows the slope of the path: u is positive when moving left, v when moving up,
  // and the arc's cosine tips the nose up in the first half and down in the second. The result
  // runs clockwise with 0 up, 90 right and 270 left. The small minimum keeps the divisions below
  // from dividing by zero.
  double u = -double(dx) / T;
  double v = H * std::cos(phase) / (10 * M_PI) - double(dy) / T;
  if (std::fabs(u) < 0.0001) u = 0.0001;
  if (std::fabs(v) < 0.0001) v = 0.0001;
  auto angle = [](double q) { return Nint(std::atan(q) * 180 / M_PI); };
  if (u > 0)
    p.heading = v > 0 ? 270 + angle(v / u) : 270 - angle(-v / u);
  else
    p.heading = v > 0 ? 90 - angle(-v / u) : 90 + angle(v / u);
  if (p.kind == 1 || p.kind == 7 || p.kind == 8 || p.kind == 9) {
    const double s = std::sin(phase) * H;
    for (int32_t i = 1; i <= kTrailPoints; ++i) {
      auto& point = p.trail[size_t(i - 1)];
      // Point i lies where the shot was i ticks ago along the straight line; places from before
      // the launch stay empty. All points are lifted by the arc's present height s.
      if (T < i + r) {
        point = {kEmptyTrail, 0, 0};
        continue;
      }
      const double f = double(i + r) / T;
      point[0] = Nint(p.targetX - dx * f);
      point[1] = Nint(p.targetY - dy * f - s);
      point[2] = Nint(s + p.targetZ - dz * f);
      // After one tick a puff moves from i to i + 1 while now grows by one, so a stays the same
      // and the puff keeps its own m as it ages. The unsigned arithmetic may wrap. The signed
      // remainder runs from -4 to 4, so the shift lies between -3i and +i pixels and widens with
      // age.
      const uint32_t a = uint32_t(i) - uint32_t(now);
      const uint32_t h = (((a * a * 34421231u) & a) * a) ^ a;
      const int32_t m = int32_t(h) % 5;
      point[1] += (m - 2) * i / 2;
    }
  }
  // Once set, seen stays set, so a shot that has come into view is drawn until it ends, even over
  // fog.
  if (!p.seen && IsPointInSectorGrid(p.x, p.y)) p.seen = (SectorFogAt(p.x, p.y) & 1) != 0 || DrawnFogMode() == 2;
}

void AdvanceProjectiles() {
  const int32_t now = EffectTick();
  for (TStrela& p : shots::Slots)
    if (p.active) AdvanceProjectile(p, now);
}

void DrawProjectiles(TRegBack& back) {
  using namespace shots;
  const int32_t now = EffectTick();
  TPicSet* smoke = EffectSet("efects\\missiles\\oblacky.gma");
  TPicSet* const exhaust = EffectSet("efects\\missiles\\projektil_end.gma");
  TPicSet* const flame = EffectSet("efects\\missiles\\projektil_srock_end");
  TPicSet* sets[10] = {};
  for (int32_t k = 1; k <= 9; ++k) sets[k] = EffectSet(kArt[k].set);
  for (const TStrela& p : Slots) {
    if (!p.active || !p.seen || p.kind < 1 || p.kind > 9) continue;
    const TKindArt& art = kArt[p.kind];
    TPicSet* set = sets[p.kind];
    const int32_t x = p.x - ViewOrigin.x, y = p.y - ViewOrigin.y, depth = -p.z;
    const int32_t f = ProjectileFrame(p.heading, art.offset);
    const uint16_t* palette = KindPalette(p);
    bool trail = false;
    switch (p.kind) {
      case 1:
        AddAnimFrameItem(back, x, y, depth, set, f, palette);
        // The set is read as two runs of 72 directions, and odd and even ticks alternate between
        // them.
        AddAnimFrameItem(back, x, y, depth, exhaust, now % 2 ? f + 72 : f, nullptr);
        trail = true;
        break;
      case 2: case 3: AddAnimFrameItem(back, x, y, depth, set, f, palette); break;
      case 4: case 6: {
        AddAnimFrameItem(back, x, y, depth, set, f, palette);
        const TPic* pic = set ? set->GetPic(uint32_t(f)) : nullptr;
        if (!pic) break;
        TExtraCursor c = TExtraCursor::Of(pic);
        SkipExtraPair(c);
        int16_t a = 0, b = 0, d = 0;
        ReadExtraTriple(c, a, b, d);
        // The second triple overwrites the first on purpose: it holds the flame's offset from the
        // rocket and its depth. Without a picture the flame is left out.
        ReadExtraTriple(c, a, b, d);
        AddAnimFrameItem(back, x + a, y + b, depth - d, flame, f, nullptr);
        break;
      }
      case 5: {
        // The extra tick keeps the last frame at 16: in a flight of 15 ticks, 15 * 16 / 16 + 1 =
        // 16. Kind 5 plays through its frames by time and ignores the heading.
        const int32_t span = p.endTick - p.startTick + 1;
        AddAnimFrameItem(back, x, y, depth, set, (now - p.startTick) * 16 / std::max(1, span) + 1, nullptr);
        break;
      }
      default:
        AddAnimFrameItem(back, x, y, depth, set, f, palette);
        trail = true;
        break;
    }
    if (!trail) continue;
    for (int32_t i = 1; i <= kTrailPoints; ++i) {
      const auto& t = p.trail[size_t(i - 1)];
      if (t[0] == kEmptyTrail) continue;
      // Two neighbouring points share a smoke frame: points 1 and 2 use frame 1, points 3 and 4
      // use frame 2.
      AddAnimFrameItem(back, t[0] - ViewOrigin.x, t[1] - ViewOrigin.y, -t[2], smoke, (i - 1) / 2 + 1, nullptr);
    }
  }
}

void ResetProjectiles() {
  // Shots in flight vanish without their explosions.
  for (TStrela& p : shots::Slots) p = TStrela{};
}

int32_t ActiveProjectileCount() {
  int32_t n = 0;
  for (const TStrela& p : shots::Slots) n += p.active ? 1 : 0;
  return n;
}

std::vector<TProjectileRecord> SavedProjectiles() {
  std::vector<TProjectileRecord> out;
  for (const TStrela& p : shots::Slots) {
    if (!p.active) continue;
    TProjectileRecord r;
    // LoadProjectile reads these values and the draw values by position, so both functions must
    // change together.
    r.values = {p.kind, p.startTick, p.endTick, p.remaining, p.x,        p.y,
                p.z,    p.arc,       p.paletteSide, p.impactKind, p.impactX, p.impactY};
    r.value13 = p.impactCorner;
    r.flag = p.seen;
    // The target's height is the start's: the drawing values hold the spread in its place.
    r.draw = {p.startX, p.startY, p.startZ, p.targetX, p.targetY, p.heading, p.shooter, p.spreadX, p.spreadY};
    for (const auto& t : p.trail) r.trail.push_back(t);
    out.push_back(std::move(r));
  }
  return out;
}

bool LoadProjectile(const TProjectileRecord& r) {
  // A record from a file: positions beyond any map, or a flight that is not one, are refused.
  auto far = [](int32_t v) { return v < -kEffectCoordinateLimit || v > kEffectCoordinateLimit; };
  // Positions 4 to 6 are the current point; draw values 0 to 4 are the start point and the
  // target's x and y.
  for (int i : {4, 5, 6}) if (far(r.values[size_t(i)])) return false;
  for (int i : {0, 1, 2, 3, 4}) if (far(r.draw[size_t(i)])) return false;
  // Taken in 64 bits, because the difference of two extreme ticks would overflow 32.
  if (r.values[2] - int64_t(r.values[1]) < 0 || r.values[2] - int64_t(r.values[1]) > kEffectTickLimit) return false;
  for (TStrela& p : shots::Slots) {
    if (p.active) continue;
    p = TStrela{};
    // The kind indexes kArt, so a record outside 1 to 9 is refused. The slot has been cleared by
    // then but stays inactive.
    p.kind = r.values[0] >= 1 && r.values[0] <= 9 ? r.values[0] : 0;
    if (p.kind == 0) return false;
    p.startTick = r.values[1];
    p.endTick = r.values[2];
    p.remaining = r.values[3];
    p.x = r.values[4], p.y = r.values[5], p.z = r.values[6];
    p.arc = r.values[7];
    p.paletteSide = r.values[8];
    // An unknown impact kind becomes -1, and the shot then ends without an explosion.
    p.impactKind = r.values[9] >= 1 && r.values[9] <= 4 ? r.values[9] : -1;
    p.impactX = r.values[10], p.impactY = r.values[11];
    p.impactCorner = r.value13 <= 6 ? r.value13 : 6;
    p.seen = r.flag;
    p.startX = r.draw[0], p.startY = r.draw[1], p.startZ = r.draw[2];
    p.targetX = r.draw[3], p.targetY = r.draw[4], p.targetZ = p.startZ;
    p.heading = r.draw[5];
    p.shooter = r.draw[6];
    p.spreadX = std::clamp(r.draw[7], -99, 99), p.spreadY = std::clamp(r.draw[8], -99, 99);
    p.arc = std::clamp(p.arc, -1000, 1000);
    for (auto& t : p.trail) t = {kEmptyTrail, 0, 0};
    // A shorter trail leaves the remaining points empty, extra points are ignored, and a point too
    // far away stays empty without refusing the record.
    for (size_t i = 0; i < r.trail.size() && i < p.trail.size(); ++i)
      if (r.trail[i][0] == kEmptyTrail || !(far(r.trail[i][0]) || far(r.trail[i][1]) || far(r.trail[i][2]))) p.trail[i] = r.trail[i];
    p.active = true;
    return true;
  }
  return false;
}

// ---- laser beams ----

std::vector<TLaserBeam>& Lasers() { return shots::Beams; }

void InitLaserSets() {
  for (int32_t type = 1; type <= 3; ++type) {
    const std::string n = std::to_string(type);
    for (const std::string& file : {"efects\\lasers\\lasseg_" + n + ".gma", "efects\\lasers\\lasseg_end_" + n + ".gma"}) {
      // Sets already present are kept, so calling this again does not replace them. The names must
      // match those built in DrawLasers.
      if (FindSpriteSlot(file)) continue;
      TSpriteSlot& slot = SpriteSlots[file];
      slot.set = std::make_unique<TPicSet>(file);
    }
  }
}

void AddLaser(const tclovek* shooter, int32_t endX, int32_t endY, int32_t type, int32_t duration, int32_t stored) {
  if (shots::Beams.size() >= size_t(kLaserBeams)) return;
  int32_t x = 0, y = 0, z = 0;
  // Without a shooter the beam starts at 0, 0, 0 and carries id -1, which DrawLasers takes as a
  // start that does not follow a unit.
  if (shooter) shots::Muzzle(shooter, x, y, z);
  shots::Beams.push_back({x, y, z, endX, endY, stored, duration, shooter ? shooter->id : -1, 0, type});
}

bool LoadLaser(const TLaserBeam& beam) {
  if (shots::Beams.size() >= size_t(kLaserBeams)) return false;
  for (int i : {0, 1, 2, 3, 4})
    if (beam[size_t(i)] < -kEffectCoordinateLimit || beam[size_t(i)] > kEffectCoordinateLimit) return false;
  // The age may not exceed the duration. The type and shooter id are not checked here; DrawLasers
  // skips types outside 1 to 3 and tests the id before using it.
  if (beam[6] < 0 || beam[6] > kEffectTickLimit || beam[8] < 0 || beam[8] > beam[6]) return false;
  shots::Beams.push_back(beam);
  return true;
}

void AdvanceLasers() {
  auto& beams = shots::Beams;
  for (TLaserBeam& b : beams) ++b[8];
  // The last beam moves into the gap and may have expired as well, so the search starts again
  // after each removal.
  for (;;) {
    size_t i = 0;
    while (i < beams.size() && beams[i][8] < beams[i][6]) ++i;
    if (i == beams.size()) break;
    if (i + 1 != beams.size()) beams[i] = beams.back();
    beams.pop_back();
  }
}

void ClearLasers() { shots::Beams.clear(); }

// Builds the line from pieces 8 pixels long along its longer axis, each picture chosen by how far
// the piece shifts along the shorter one. Note that dy comes before dx. A zero vector gives no
// pieces, which also avoids dividing by a zero major.
std::vector<TLaserSegment> LaserSegments(int32_t x, int32_t y, int32_t level, int32_t dy, int32_t dx) {
  std::vector<TLaserSegment> out;
  if (dx == 0 && dy == 0) return out;
  const bool alongY = std::abs(dx) <= std::abs(dy);
  const int32_t major = alongY ? dy : dx, minor = alongY ? dx : dy;
  const int32_t sign = major > 0 ? 1 : -1;
  // Rounds the length up to whole pieces and stretches the shorter side to match: dx 20, dy 5
  // becomes 24 and 6, which is three pieces shifting 2 each.
  const int32_t l = ((std::abs(major) - 1) / 8 + 1) * 8 * sign;
  const int32_t m = shots::Nint(double(minor) * l / major);
  const int32_t n = std::abs(l) / 8;
  for (int32_t i = 1; i <= n; ++i) {
    // Subtracting rounded running totals makes the shifts add up to exactly m, so rounding errors
    // do not build up.
    const int32_t s = shots::Nint(double(i) * m / n) - shots::Nint(double(i - 1) * m / n);
    // The shift runs from -8 to 8, giving pictures 1 to 17; direction, axis, first piece and level
    // each select a further block. In the example above at level 1, the first piece is 9 + 2 + 17
    // + 68 = 96 and the others are 28.
    const int32_t picture = 9 + s + 17 * (sign > 0 ? 1 : 0) + 34 * (alongY ? 1 : 0) + 68 * (i == 1 ? 1 : 0) + 136 * (level - 1);
    out.push_back({x, y, picture});
    if (alongY) {
      y += 8 * sign;
      x += s;
    } else {
      x += 8 * sign;
      y += s;
    }
  }
  return out;
}

void DrawLasers(TRegBack& back) {
  const int32_t now = EffectTick();
  for (TLaserBeam& b : shots::Beams) {
    const int32_t duration = b[6], age = b[8], type = b[9];
    const int32_t half = duration / 2;
    // A beam shorter than two ticks has no half to grow in: nothing to draw.
    if (half <= 0 || type < 1 || type > 3) continue;
    // The length c rises to half and falls back, so the beam shoots out and then shrinks towards
    // the muzzle. With duration 20, ages 5 and 15 both give c = 5 and level 2; at age 10 level 4
    // is held to 3.
    int32_t c = age;
    if (half < age) c = std::max(0, 2 * half - age);
    int32_t level = 4 * c / half;
    if (level == 0) level = 1;
    if (level >= 4) level = 3;
    const int32_t id = b[7];
    // The start follows the shooter and is written back into the beam, so the beam keeps its last
    // start once the unit is gone.
    if (id != -1 && id >= 1 && id <= kMaxUnits && UnitTable[id]) shots::Muzzle(UnitTable[id], b[0], b[1], b[2]);
    const std::string n = std::to_string(type);
    TPicSet* segments = EffectSet("efects\\lasers\\lasseg_" + n + ".gma");
    const int32_t x = b[0] - ViewOrigin.x, y = b[1] - ViewOrigin.y;
    for (const TLaserSegment& s : LaserSegments(x, y, level, c * (b[4] - b[1]) / half, c * (b[3] - b[0]) / half))
      AddAnimFrameItem(back, s.x, s.y, -b[2], segments, s.picture, nullptr);
    if (half < age) {
      TPicSet* end = EffectSet("efects\\lasers\\lasseg_end_" + n + ".gma");
      if (end && end->Count() > 0)
        AddAnimFrameItem(back, b[3] - ViewOrigin.x, b[4] - ViewOrigin.y, -b[2], end, now % end->Count() + 1, nullptr);
    }
  }
}

// ---- double laser beams ----

std::vector<TDoubleLaserBeam>& DoubleLaserBeams() { return shots::Links; }

void AddBeamVertex(TDoubleLaserBeam& beam, int32_t x, int32_t y) {
  TDoubleLaserBeam::TVertex v;
  v.x = int16_t(x);
  v.y = int16_t(y);
  if (!beam.vertices.empty()) {
    // A full beam gives up its last vertex, so the newest point always becomes the end.
    if (int32_t(beam.vertices.size()) >= kDoubleLaserVertices) beam.vertices.pop_back();
  }
  if (!beam.vertices.empty()) {
    const auto& last = beam.vertices.back();
    v.length = int16_t(shots::Nint(std::hypot(double(x - last.x), double(y - last.y))));
    // Distance is the running length from the first vertex, which BeamPoint searches and steps is
    // derived from: 120 pixels at 4 per step make 30 steps.
    v.distance = int16_t(last.distance + v.length);
  }
  beam.vertices.push_back(v);
  beam.steps = beam.pixelsPerStep > 0 ? beam.vertices.back().distance / beam.pixelsPerStep : 0;
}

bool BeamPoint(const TDoubleLaserBeam& beam, int32_t step, int32_t& x, int32_t& y) {
  const int32_t L = beam.steps;
  if (L < 1 || beam.vertices.size() < 2) return false;
  // Steps past either end are held at the end. Step 10 of 25 on a 100 pixel beam is distance 40,
  // which is then interpolated between the two vertices around it.
  step = std::clamp(step, 0, L - 1);
  const int32_t total = beam.vertices.back().distance;
  const int32_t d = step * total / L;
  for (size_t i = 1; i < beam.vertices.size(); ++i) {
    const auto& e = beam.vertices[i];
    if (e.distance < d) continue;
    const auto& s = beam.vertices[i - 1];
    if (e.length == 0) {
      x = s.x, y = s.y;
    } else {
      x = s.x + (d - s.distance) * (e.x - s.x) / e.length;
      y = s.y + (d - s.distance) * (e.y - s.y) / e.length;
    }
    return true;
  }
  return false;
}

void SetLaserBeam(const tclovek* a, const tclovek* b) {
  using namespace shots;
  if (!a || !b) return;
  const int32_t i = FindLink(a, b);
  // Only links whose first unit belongs to the local side are kept; if that unit has changed
  // sides, the existing link is dropped.
  if (a->side != LocalPlayerSide) {
    if (i >= 0) RemoveLink(size_t(i));
    return;
  }
  TDoubleLaserBeam* beam = nullptr;
  if (i >= 0) {
    beam = &Links[size_t(i)];
  } else {
    if (int32_t(Links.size()) >= kDoubleLaserBeams) return;
    Links.push_back(TDoubleLaserBeam{});
    beam = &Links.back();
    beam->first = a;
    beam->second = b;
  }
  beam->firstId = a->id;
  beam->secondId = b->id;
  // Only the geometry is renewed. Position and direction survive, so the moving light does not
  // jump back to the start when a link is set again.
  beam->vertices.clear();
  int32_t x = 0, y = 0;
  AnchorPoint(a, x, y);
  AddBeamVertex(*beam, x, y);
  AnchorPoint(b, x, y);
  AddBeamVertex(*beam, x, y);
}

void StopLaserBeam(const tclovek* a, const tclovek* b) {
  const int32_t i = shots::FindLink(a, b);
  if (i >= 0) shots::RemoveLink(size_t(i));
}

void AdvanceLaserBeams() {
  auto& links = shots::Links;
  // Walking backwards suits RemoveLink: the link it moves into the gap has already been checked.
  for (size_t i = links.size(); i-- > 0;)
    if (!shots::LinkAlive(links[i])) shots::RemoveLink(i);
  for (TDoubleLaserBeam& b : links) {
    b.position += b.direction;
    // The light bounces between the ends: with 5 steps it reaches 4, is held there for one more
    // tick, and then turns back.
    if (b.position >= b.steps) {
      b.position = std::max(0, b.steps - 1);
      b.direction = -1;
    } else if (b.position < 0) {
      b.position = 0;
      b.direction = 1;
    }
  }
}

void DrawLaserBeams(TRegBack& back) {
  TPicSet* set = EffectSet("efects\\lasers\\dlaser");
  if (!set) return;
  for (const TDoubleLaserBeam& b : shots::Links) {
    // Tested again because a unit may have gone since the last advance.
    if (!shots::LinkAlive(b)) continue;
    for (int32_t k = -2; k <= 2; ++k) {
      int32_t x = 0, y = 0;
      if (!BeamPoint(b, b.position + k, x, y)) break;
      // Five pictures surround the light's position, numbered 1, 2, 3, 2, 1, so picture 3 sits at
      // its centre.
      AddAnimBackItem(back, x - ViewOrigin.x, y - ViewOrigin.y, set, 3 - std::abs(k), nullptr);
    }
  }
}

void ClearLaserBeams() { shots::Links.clear(); }

}  // namespace zk
