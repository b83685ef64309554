// Birds and flying sprites, siberite sparkles, time-lapser particles, warp flashes, the wind and
// the smoke of damaged vehicles (see UEffects.h).
#include <algorithm>
#include <cmath>

#include "engine/render/UFogView.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UEffects.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UScreenSectors.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace ambient {

int32_t Nint(double v) { return int32_t(RoundHalfEven(v)); }
int32_t Bird(int32_t n) { return VisualRandom(kVisBirds, n); }

// Shared by the functions below. Positions are world pixels times 1000, and birds occupy slots 1
// to count; slot 0 is not used here.
TBirdState BirdState;
TFlyingSprites Flyers;
std::vector<TParticle> Sparkles, LapserDots;
std::vector<TWarpFlash> Flashes;
TWindState WindState;

std::string BirdSet(int32_t kind) { return "enviroment\\ptak" + std::to_string(kind); }
std::string BirdShadowSet(int32_t kind) { return BirdSet(kind) + ".gms"; }

// The sets of the birds, kept beside the catalogue's slots.
void LoadBirdSets() {
  // Loads a set only when its slot is missing, so calling InitBirds again neither reloads pictures
  // nor registers the same palette twice.
  for (int32_t kind = 1; kind <= 2; ++kind) {
    const std::string base = BirdSet(kind);
    if (!FindSpriteSlot(base)) {
      TSpriteSlot& slot = SpriteSlots[base];
      slot.set = std::make_unique<TPicSet>(base + ".gmx");
      slot.palette = LoadPicPalette16(base + ".p16");
      if (!slot.palette.empty() && SpritePaletteHooks.registerPalette)
        SpritePaletteHooks.registerPalette(slot.palette.data(), 0, 0, "eagle", 0);
    }
    const std::string shadow = BirdShadowSet(kind);
    if (!FindSpriteSlot(shadow)) SpriteSlots[shadow].set = std::make_unique<TPicSet>(shadow);
  }
}

// Puts the bird in slot n on a random edge of the view with a heading that leads inwards: from the
// left half of the bottom edge it flies up and right (0), from the right half up and left (300).
void SpawnBird(int32_t n) {
  TBirdState& s = BirdState;
  TBird& b = s.birds[size_t(n)];
  const int32_t L = s.view.Left, T = s.view.Top, R = s.view.Right, B = s.view.Bottom;
  const int32_t w = R - L, h = B - T;
  b = TBird{};
  switch (Bird(4)) {
    case 0:
      b.x = L + Bird(3 * w / 4) + w / 8;
      b.y = B;
      b.heading = b.x - L < w / 2 ? 0 : 300;
      break;
    case 1:
      b.x = L + Bird(3 * w / 4) + w / 8;
      b.y = T;
      b.heading = b.x - L < w / 2 ? 120 : 180;
      break;
    case 2:
      b.y = T + Bird(3 * h / 4) + h / 8;
      b.x = L;
      b.heading = 60;
      break;
    default:
      b.y = T + Bird(3 * h / 4) + h / 8;
      b.x = R;
      b.heading = 240;
      break;
  }
  // Height and speed start inside the ranges that BirdStep clamps to, so the first step causes no
  // jump.
  b.height = (Bird(101) + 100) * 1000;
  b.speed = Bird(1500) + 2000;
  // State 0 counts as finished, so ChooseAction picks an action on the bird's next step.
  b.state = 0;
  b.lastSeen = EffectTick();
  // The edge position was worked out in whole pixels; from here on it is in thousandths, like
  // height and speed.
  b.x *= 1000;
  b.y *= 1000;
  b.kind = Bird(100) < s.percentage ? 2 : 1;
  TPicSet* set = EffectSet(BirdSet(b.kind));
  // Layout 2 needs pictures up to 72 (see BirdFrame), layout 1 uses 24 flap pictures per direction
  // instead of 6. A set that cannot be found gets layout 2.
  b.layout = set && set->Count() >= 78 ? 1 : 2;
}

// Draws until an action is accepted. States of zero or less mean "finished"; 1 is gliding, 2
// flapping, 3 turning. Gliding and turning lose height, so a bird at the 100000 floor has those
// draws rejected and can only flap; that draw is accepted at any height, so the loop can end.
void ChooseAction(TBird& b) {
  while (b.state <= 0) {
    const int32_t d = Bird(150);
    const bool high = b.height > 100000;
    const int32_t glideBelow = b.layout == 1 ? 50 : 10, flapBelow = b.layout == 1 ? 100 : 120;
    if (d < glideBelow) {
      if (!high) continue;
      b.state = 1;
      b.countdown = Bird(30) + 30;
      b.climb = -(Bird(50) + 50);
      b.speedChange = -20;
    } else if (d < flapBelow) {
      b.state = 2;
      // One, two or three whole cycles of 24 flap frames, so flapping ends on the frame it began
      // with.
      b.countdown = Bird(3) * 24 + 24;
      b.flapFrame = 0;
      b.climb = Bird(400) + 100;
      b.speedChange = 30;
    } else {
      if (!high) continue;
      b.state = 3;
      const int32_t r1 = Bird(6) + 1;
      const int32_t r2 = Bird(6) + 1;
      // The smaller of two dice favours gentle turns. A result of 360 makes the target equal the
      // present heading, which gives a full circle, since BirdStep turns before it compares.
      const int32_t a = 60 * std::min(r1, r2);
      if (Bird(2) == 0) {
        // Turn steps of 2, 3 or 4 degrees all divide 60, and the turn is a multiple of 60, so the
        // heading lands exactly on the target. A step such as 7 could miss the equality test in
        // BirdStep and keep the bird circling.
        b.turnStep = -(Bird(3) + 2);
        b.targetHeading = (b.heading - a + 360) % 360;
      } else {
        b.turnStep = Bird(3) + 2;
        b.targetHeading = (b.heading + a) % 360;
      }
      b.climb = -(Bird(200) + 200);
      b.speedChange = -10;
    }
  }
}

void BirdStep(int32_t n) {
  TBirdState& s = BirdState;
  TBird& b = s.birds[size_t(n)];
  // State 99 marks a bird that has left the area. Surplus birds are dropped only from the end of
  // the list; a lower slot stays at 99, which BirdFrame leaves undrawn, until those above it are
  // gone.
  if (b.state == 99) {
    if (n >= s.wanted) {
      if (n == s.count) --s.count;
      return;
    }
    SpawnBird(n);
  }
  ChooseAction(b);
  switch (b.state) {
    case 1:
      // Finished actions get the negated state: ChooseAction sees it as free on the next step,
      // while BirdFrame takes the absolute value and still draws the right picture meanwhile.
      if (--b.countdown <= 0) b.state = -1;
      break;
    case 2:
      b.flapFrame = uint8_t((b.flapFrame + 1) % 24);
      if (--b.countdown <= 0) b.state = -2;
      break;
    case 3:
      b.heading = (b.heading + b.turnStep + 360) % 360;
      if (b.heading == b.targetHeading) b.state = -3;
      break;
    default: break;
  }
  b.height = std::clamp(b.height + b.climb, 100000, 200000);
  b.speed = std::clamp(b.speed + b.speedChange, 2000, 3500);
  // The direction factors are thousandths, hence the division: heading 60 gives 1000, so a speed
  // of 2000 moves the bird 2000 units, or 2 pixels, to the right. Y grows downwards, so the
  // vertical part is subtracted.
  b.x += BirdStepX(b.heading) * b.speed / 1000;
  b.y -= BirdStepY(b.heading) * b.speed / 1000;
  // Leaving is judged by the ground point, not the raised picture, with margins of 56 pixels at
  // the sides, 96 above and 384 below.
  if (b.x < s.view.Left * 1000 - 56000 || b.x > s.view.Right * 1000 + 56000 || b.y < s.view.Top * 1000 - 96000 ||
      b.y > s.view.Bottom * 1000 + 384000)
    b.state = 99;
}

// Returns a picture number counted from 1, or 0 for nothing to draw. Pictures 1 to 36 are turns in
// steps of 10 degrees, the rest start at 37 in six sectors of 60 degrees. Heading 130 with flap
// frame 5 is sector 2: layout 1 gives 48 + 5 + 37 = 90, layout 2 gives 12 + 1 + 37 = 50.
int32_t BirdFrame(const TBird& b) {
  const int32_t s = std::abs(b.state);
  const int32_t sector = b.heading / 60;
  if (s == 3) return b.heading / 10 + 1;
  if (b.layout == 1) {
    if (s == 1) return sector * 24 + 37;
    if (s == 2) return sector * 24 + b.flapFrame + 37;
  } else {
    if (s == 1) return sector * 6 + 37;
    if (s == 2) return sector * 6 + b.flapFrame / 4 + 37;
  }
  return 0;
}

// ---- the map walk of the particles ----

// Visits the hexes of the linear walk from `first` in steps of `stride` while `more` holds.
template <class Visit, class More>
void WalkMap(int32_t first, int32_t stride, Visit&& visit, More&& more) {
  // A stride below 1 would not advance the walk, so it is refused along with a missing map.
  if (!CurrentMap || stride < 1) return;
  int32_t columns = 0;
  for (int32_t r = CurrentMap->firstRow; r <= CurrentMap->lastRow; ++r)
    columns = std::max<int32_t>(columns, CurrentMap->lastCol[r] - CurrentMap->firstCol[r] + 1);
  // Every row takes the same number of walk positions, one more than the widest row, so division
  // gives the row and the remainder the offset from its first column. With 40 columns, position
  // 100 is row 2, offset 18. Offsets beyond a shorter row fail IsHexOnMap and are skipped.
  const int32_t c = columns + 1;
  for (int32_t i = first; more(); i += stride) {
    const int32_t row = i / c;
    if (row > CurrentMap->lastRow) return;
    if (row < CurrentMap->firstRow) continue;
    const int32_t column = CurrentMap->firstCol[row] + i % c;
    if (IsHexOnMap(column, row)) visit(column, row);
  }
}

bool VisibleForViewer(int32_t x, int32_t y) { return DrawnFogMode() != 0 || GetHexVisibility(x, y) == 0; }

// Removal moves the last particle into the gap, so list order is not kept. Walking backwards means
// the moved particle has already been aged this tick. A particle at 0 is still drawn once more
// before it goes.
void AgeParticles(std::vector<TParticle>& list) {
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i].countdown == 0) {
      list[i] = list.back();
      list.pop_back();
    } else {
      --list[i].countdown;
    }
  }
}

TPicSet* SeriesSet(const char* prefix, int32_t n) { return EffectSet(prefix + std::to_string(n) + ".gma"); }

void AddParticle(std::vector<TParticle>& list, int32_t x, int32_t y, int32_t set, int32_t countdown) {
  TParticle p;
  HexToScreen(x, y, p.sx, p.sy);
  p.x = x;
  p.y = y;
  p.set = uint8_t(set);
  // The clamp also covers callers whose picture set is missing: they pass -1, which becomes 0.
  p.countdown = uint8_t(std::clamp(countdown, 0, 255));
  list.push_back(p);
}

void DrawParticles(TRegBack& back, const std::vector<TParticle>& list, const char* prefix, int32_t perPicture) {
  if (list.empty()) return;
  TPicSet* sets[8];
  for (int32_t n = 0; n < 8; ++n) sets[n] = SeriesSet(prefix, n);
  // The countdown selects the picture, so the animation runs from its last picture to its first:
  // at 10 ticks per picture, countdown 99 shows picture 10 and countdown 0 shows picture 1.
  for (const TParticle& p : list)
    AddAnimBackItem(back, p.sx - ViewOrigin.x, p.sy - ViewOrigin.y, sets[p.set & 7], p.countdown / perPicture + 1, nullptr);
}

constexpr const char* kSparkleSets = "efects\\sibcont\\sibcont_";
constexpr const char* kLapserSets = "efects\\lapser\\time_lapser_";

// ---- smoke ----

void VehicleDrawPoint(const tclovek* v, int32_t& x, int32_t& y) {
  const TUnitDraw& d = UnitDraw(v);
  if (d.prepared) {
    x = d.drawX, y = d.drawY;
    return;
  }
  HexToScreen(v->x, v->y, x, y);
}

// Puff positions are hundredths of a pixel. Each call lifts the puff by 0.7 pixel, adjusted by its
// own random step, and the wind shifts it sideways.
void MovePuff(TSmokePuff& p) {
  p.x += p.stepX + 2 * WindState.whole;
  p.y += p.stepY - 70;
}

}  // namespace ambient

// ---- birds ----

TBirdState& Birds() { return ambient::BirdState; }

int32_t BirdStepX(int32_t h) { return ambient::Nint(std::sin((h + 30) * M_PI / 180) * 1000); }
int32_t BirdStepY(int32_t h) {
  // About 0.749; it shortens vertical travel against horizontal travel.
  static const double k = std::sin(0.84648468721724984487);
  return ambient::Nint(std::cos((h + 30) * M_PI / 180) * 1000 * k);
}

void InitBirds() {
  ambient::LoadBirdSets();
  ambient::BirdState.count = 0;
  const TRect view = ViewRectInWorld();
  // An empty view is ignored and the former one kept, because SpawnBird draws positions from the
  // view's width and height.
  if (view.Right > view.Left && view.Bottom > view.Top) ambient::BirdState.view = view;
}

// With wanted at 0 TickBirds spawns nothing until SetBirdSettings asks for birds again.
void ResetBirds() {
  TBirdState& s = ambient::BirdState;
  s.count = 0;
  s.wanted = 0;
  s.percentage = 50;
}

void SetBirdView(const TRect& r) {
  if (r.Right > r.Left && r.Bottom > r.Top) ambient::BirdState.view = r;
}

void GetBirdSettings(int32_t& wanted, int32_t& percentage) {
  wanted = ambient::BirdState.wanted;
  percentage = ambient::BirdState.percentage;
}

void SetBirdSettings(int32_t wanted, int32_t percentage) {
  // There are 50 bird records: a map or save asking for more gets 50.
  ambient::BirdState.wanted = std::clamp(wanted, 0, kBirdSlots);
  ambient::BirdState.percentage = std::clamp(percentage, 0, 100);
}

void TickBirds() {
  TBirdState& s = ambient::BirdState;
  // Fills up to the wanted number at once; new birds also take their first step in this tick.
  while (s.count < s.wanted && s.count < kBirdSlots) {
    ambient::SpawnBird(s.count + 1);
    ++s.count;
  }
  for (int32_t n = 1; n <= s.count; ++n) ambient::BirdStep(n);
}

void DrawBirds(TRegBack& back) {
  TBirdState& s = ambient::BirdState;
  const int32_t now = EffectTick();
  const TRect view = ViewRectInWorld();
  for (int32_t n = 1; n <= s.count; ++n) {
    TBird& b = s.birds[size_t(n)];
    const int32_t frame = ambient::BirdFrame(b);
    if (frame == 0) continue;
    const int32_t gx = b.x / 1000, gy = b.y / 1000;
    if (gx < view.Left || gx >= view.Right || gy < view.Top || gy >= view.Bottom) continue;
    // A bird that enters fog fades out late: it is still drawn for 30 ticks after it was last
    // seen. Last seen at tick 100, it shows through 130 and is skipped from 131.
    if (DrawnFogMode() != 0 || (SectorFogAt(gx, gy) & 1) != 0)
      b.lastSeen = now;
    else if (now - b.lastSeen > 30)
      continue;
    // The shadow is queued first and lies at the ground point; the bird itself is raised by its
    // height, so 150000 puts it 150 pixels higher.
    AddAnimBackItem(back, gx - ViewOrigin.x, gy - ViewOrigin.y, EffectSet(ambient::BirdShadowSet(b.kind)), frame, nullptr);
    TSpriteSlot* slot = FindSpriteSlot(ambient::BirdSet(b.kind));
    const uint16_t* palette = slot && !slot->palette.empty() ? slot->palette.data() : nullptr;
    AddAnimBackItem(back, gx - ViewOrigin.x, (b.y - b.height) / 1000 - ViewOrigin.y, EffectSet(ambient::BirdSet(b.kind)),
                    frame, palette);
  }
}

// ---- flying sprites ----

TFlyingSprites& FlyingSprites() { return ambient::Flyers; }

// Sprite positions are hundredths of a pixel measured from the area's corner. The minimum size of
// 1 keeps the random ranges above zero for an empty area.
void InitFlyingSprites(const TRect& area) {
  TFlyingSprites& f = ambient::Flyers;
  f.area = area;
  const int32_t w = std::max(1, area.Right - area.Left), h = std::max(1, area.Bottom - area.Top);
  auto r = [](int32_t n) { return VisualRandom(kVisFlyers, n); };
  for (TFlyingSprite& s : f.sprites) {
    s.x = r(w * 100);
    s.y = r(h * 100);
    s.speed = r(100) + 350;
    s.heading = r(360);
    s.period = r(20) + 10;
    // Needs the period drawn just before, as the phase ranges over eight periods.
    s.phase = r(8 * s.period);
  }
}

void TickFlyingSprites() {
  TFlyingSprites& f = ambient::Flyers;
  const int32_t tick = EffectTick();
  const int32_t w = f.area.Right - f.area.Left, h = f.area.Bottom - f.area.Top;
  for (int32_t i = 0; i < int32_t(f.sprites.size()); ++i) {
    // Half of the sprites move on each tick: those with even indices on odd ticks, the others on
    // even ticks.
    if (((i - tick) & 1) == 0) continue;
    TFlyingSprite& s = f.sprites[size_t(i)];
    // More than 50 pixels outside the area, the sprite is turned straight back; the horizontal
    // sides are tested before the vertical ones.
    if (s.x < -5000)
      s.heading = 0;
    else if (s.y < -5000)
      s.heading = 90;
    else if (s.x > w * 100 + 5000)
      s.heading = 180;
    else if (s.y > h * 100 + 5000)
      s.heading = 270;
    else {
      s.heading += VisualRandom(kVisFlyers, 150) - VisualRandom(kVisFlyers, 150);
      // Dividing by 0.8 undoes the vertical flattening applied to the movement below, so distance
      // and angle are measured on an unflattened plane.
      const double dx = w * 50.0 - s.x, dy = (h * 50.0 - s.y) / 0.8;
      const double D = std::hypot(dx, dy);
      // Within 50 pixels of the centre a pull of a fifth of the speed bends the heading towards
      // it. For a sprite 30 pixels left of the centre with heading 90 and speed 400, the velocity
      // becomes (80, 400) and the heading 79. Excluding D = 0 avoids a division by zero.
      if (D > 0 && D <= 50 * 100) {
        const double a = s.heading * M_PI / 180;
        const double vx = std::cos(a) * s.speed + s.speed * 0.2 * dx / D;
        const double vy = std::sin(a) * s.speed + s.speed * 0.2 * dy / D;
        s.heading = ambient::Nint(std::atan2(vy, vx) * 180 / M_PI);
      }
    }
    // The remainder keeps the sign in C++, so 360 is added before the second one: -30 becomes 330.
    s.heading = ((s.heading % 360) + 360) % 360;
    const double a = s.heading * M_PI / 180;
    s.x += ambient::Nint(std::cos(a) * s.speed);
    s.y += ambient::Nint(std::sin(a) * s.speed * 0.8);
  }
}

// ---- sparkles, time-lapser, warp flashes ----

std::vector<TParticle>& SiberiteSparkles() { return ambient::Sparkles; }
std::vector<TParticle>& LapserParticles() { return ambient::LapserDots; }
std::vector<TWarpFlash>& WarpFlashes() { return ambient::Flashes; }

void TickSiberiteSparkles() {
  using namespace ambient;
  struct TSource {
    int32_t x, y, strength;
  };
  std::vector<TSource> sources;
  // Gathers at most ten sources, the first found in the table; kinds 20 and 25 differ only in
  // their range.
  for (int32_t i = 1; i <= SpecialHexCount && sources.size() < 10; ++i) {
    const SpecialHexEntry& e = SpecialHexes[i];
    if (e.kind == 20) sources.push_back({e.x, e.y, defgameconstants.contamination_range});
    if (e.kind == 25) sources.push_back({e.x, e.y, defgameconstants.siberiteexplosion_contamination_range});
  }
  // Ageing comes before the early return so that existing sparkles still die out once the last
  // source is gone.
  AgeParticles(Sparkles);
  if (sources.empty() || SibContSetCount < 1) return;
  // Samples about one position in 1775 from a random start, so each tick tests few hexes: a walk
  // of 20000 positions visits about 11.
  const int32_t a = VisualRandom(kVisSparkles, 50) + 1750;
  WalkMap(VisualRandom(kVisSparkles, a), a,
          [&](int32_t x, int32_t y) {
            if (!VisibleForViewer(x, y)) return;
            bool near = false;
            for (const TSource& s : sources) {
              const int32_t d = HexDistance(s.x, s.y, x, y);
              // Sources reach no further than 100 hexes, whatever their range constant says.
              if (d <= 100 && s.strength >= d) near = true;
            }
            if (!near) return;
            const int32_t set = VisualRandom(kVisSparkles, SibContSetCount);
            TPicSet* pics = SeriesSet(kSparkleSets, set);
            // The 10 must match the divisor given to DrawParticles: 12 pictures give a countdown
            // of 119, which starts on picture 12.
            AddParticle(Sparkles, x, y, set, 10 * (pics ? pics->Count() : 0) - 1);
          },
          [] { return Sparkles.size() < size_t(kParticleLimit); });
}

void DrawSiberiteSparkles(TRegBack& back) { ambient::DrawParticles(back, ambient::Sparkles, ambient::kSparkleSets, 10); }
void ClearSiberiteSparkles() { ambient::Sparkles.clear(); }

void TickLapserParticles() {
  using namespace ambient;
  AgeParticles(LapserDots);
  if (TimeLapserSetCount < 1) return;
  // A far shorter stride than for the sparkles, so more hexes are tested per tick.
  const int32_t a = VisualRandom(kVisLapser, 50) + 250;
  WalkMap(VisualRandom(kVisLapser, a), a,
          [&](int32_t x, int32_t y) {
            const HexRecord& h = HexAt(x, y);
            // A hex qualifies by a strong enough field or by any effect counted on it.
            if (h.lapserField < defgameconstants.timelapser_minlimit && h.effectCount == 0) return;
            if (!VisibleForViewer(x, y)) return;
            const int32_t set = VisualRandom(kVisLapser, TimeLapserSetCount);
            TPicSet* pics = SeriesSet(kLapserSets, set);
            AddParticle(LapserDots, x, y, set, 4 * (pics ? pics->Count() : 0) - 1);
          },
          [] { return LapserDots.size() < size_t(kParticleLimit); });
}

void DrawLapserParticles(TRegBack& back) { ambient::DrawParticles(back, ambient::LapserDots, ambient::kLapserSets, 4); }
void ClearLapserParticles() { ambient::LapserDots.clear(); }

// Takes the drawing position directly instead of a hex, and returns false without adding anything
// when the list is full.
bool AddLapserParticle(int32_t sx, int32_t sy, int32_t set, int32_t countdown) {
  if (ambient::LapserDots.size() >= size_t(kParticleLimit)) return false;
  TParticle p;
  p.sx = sx;
  p.sy = sy;
  p.set = uint8_t(std::clamp(set, 0, 7));
  p.countdown = uint8_t(std::clamp(countdown, 0, 255));
  ambient::LapserDots.push_back(p);
  return true;
}

void AddWarpFlash(int32_t x, int32_t y, int32_t duration) {
  if (ambient::Flashes.size() >= size_t(kWarpFlashLimit)) return;
  // A duration of at least 1 keeps the division in DrawWarpFlashes valid.
  ambient::Flashes.push_back({x, y, 0, std::max(1, duration), 0});
}

void TickWarpFlashes() {
  auto& list = ambient::Flashes;
  // Flashes are aged first and removed on reaching their duration, so the age stays below the
  // duration when drawn and the picture number stays within the set: 20 pictures, duration 10 and
  // age 3 give picture 7.
  for (TWarpFlash& f : list) ++f.age;
  for (size_t i = list.size(); i-- > 0;)
    if (list[i].age >= list[i].duration) {
      list[i] = list.back();
      list.pop_back();
    }
}

void DrawWarpFlashes(TRegBack& back) {
  TPicSet* set = EffectSet("efects\\warp\\warp2.gmt");
  if (!set) return;
  for (const TWarpFlash& f : ambient::Flashes)
    AddAnimTransItem(back, f.x - ViewOrigin.x, f.y - ViewOrigin.y, set, set->Count() * f.age / f.duration + 1);
}

void ClearWarpFlashes() { ambient::Flashes.clear(); }

// ---- wind ----

TWindState& Wind() { return ambient::WindState; }

// Restores the defaults but carries over the two tuning values, steps per tick and draws per key.
void ResetWind() {
  const TWindState defaults;
  TWindState& w = ambient::WindState;
  const int32_t steps = w.stepsPerTick, draws = w.drawsPerKey;
  w = defaults;
  w.stepsPerTick = steps;
  w.drawsPerKey = draws;
}

// The wind runs between two keys, from start at t0 to end at t1. Passing t1 makes the old end the
// new start, so the strength joins without a jump.
void WindStep() {
  TWindState& w = ambient::WindState;
  ++w.t;
  if (w.t > w.t1) {
    w.t0 = w.t1;
    w.start = w.end;
    // Every key draws from a generator seeded by its start, so that a restored wind blows on
    // exactly as the saved one did.
    TRuntimeRandom& r = VisualStreams().streams[kVisWind];
    r.Seed = uint32_t(w.t0) * 2654435761u ^ 0x5EEDu;
    int32_t c = 100;
    // Taking the lowest of several draws favours weak wind, more so with more draws; averaging
    // with the start then softens the change.
    for (int32_t i = 0; i < w.drawsPerKey; ++i) c = std::min(c, VisualRandom(kVisWind, 100));
    w.end = (c + w.start) / 2;
    w.t1 = ambient::Nint((VisualRandom(kVisWind, 90) + 10) * (1 - w.end / 100) + w.t0);
    // Keeps the key at least one step long, as its span is a divisor below.
    if (w.t1 <= w.t0) w.t1 = w.t0 + 1;
  }
  const double span = double(w.t1 - w.t0);
  // Squared weights ease the wind out of one key and into the next. From 20 to 60, a quarter of
  // the way gives weights 0.5625 and 0.0625 and a wind of 24, where a straight line would give 30;
  // halfway gives 40.
  const double a = std::pow((w.t1 - w.t) / span, 2), b = std::pow((w.t - w.t0) / span, 2);
  const double previous = w.wind;
  w.wind = ambient::Nint((w.start * a + w.end * b) / (a + b));
  w.whole = ambient::Nint(w.wind);
  const double B = w.wind > previous ? (w.wind - w.start) + 0.2 * w.wind : 0.2 * w.wind;
  // Gusts move halfway to their target when rising but fall by at most 0.3 per step. With start 20
  // and wind risen to 24 the target is 8.8, so a gust of 10 drops to 9.7, not 9.4.
  w.gust = std::max(w.gust - 0.3, (w.gust + B) / 2);
}

void UpdateWind() {
  for (int32_t i = 0; i < std::max(1, ambient::WindState.stepsPerTick); ++i) WindStep();
}

// ---- smoke ----

void InitSmokePuffs(tclovek* v, int32_t level, int32_t greatestAge) {
  if (!IsVehicleUnit(v)) return;
  TSmokeRing& r = v->vehicle.smoke;
  r = TSmokeRing{};
  r.shortestGap = uint8_t(std::clamp(3 * level, 0, 255));
  r.longestGap = uint8_t(std::clamp(6 * level, 0, 255));
  // Ages are held in a signed byte, hence the limit of 127.
  r.greatestAge = uint8_t(std::clamp(greatestAge, 0, 127));
  if (level > 0) {
    r.tail = 1;
    r.puffs[0].age = -1;
  }
}

void UpdateSmokeEmission(tclovek* v, int32_t level) {
  if (!IsVehicleUnit(v)) return;
  TSmokeRing& r = v->vehicle.smoke;
  if (r.greatestAge == 0) r.greatestAge = kSmokeGreatestAge;
  // An empty ring has head equal to tail. A puff of age 0 is put in to start the chain, since each
  // new puff is queued by the one before it in DriftSmokePuffs.
  if (level > 0 && r.head == r.tail) {
    r.puffs[r.tail].age = 0;
    r.tail = uint8_t((r.tail + 1) % 15);
  }
  // Integer division steps the shortest gap every second level: level 2 gives gaps of 3 to 6,
  // level 3 gives 6 to 9. Level 0 gives 0 for both, which halts emission.
  r.shortestGap = uint8_t(std::clamp((level + 1) / 2 * 3, 0, 255));
  r.longestGap = uint8_t(std::clamp(3 * level, 0, 255));
}

void DriftSmokePuffs(tclovek* v) {
  if (!IsVehicleUnit(v)) return;
  TSmokeRing& r = v->vehicle.smoke;
  const int32_t tick = EffectTick();
  // The end is fixed before the walk, so a puff queued during it is not processed until the next
  // call.
  const uint8_t end = r.tail;
  for (uint8_t i = r.head; i != end; i = uint8_t((i + 1) % 15)) {
    TSmokePuff& p = r.puffs[i];
    // Puffs move on every tick but age only on every fourth.
    if (tick % 4 != 0) {
      ambient::MovePuff(p);
      continue;
    }
    const int8_t was = p.age;
    p.age = int8_t(std::min(127, p.age + 1));
    if (p.age > r.greatestAge) {
      // Puffs lie in the ring oldest first, so the one that expires is at the head and advancing
      // the head removes it.
      r.head = uint8_t((r.head + 1) % 15);
      continue;
    }
    if (was != 0) {
      ambient::MovePuff(p);
      continue;
    }
    // With the ring full (one of 15 slots stays free to tell full from empty) or emission halted,
    // the puff goes back to age 0 and tries again at the next ageing. Smoke can so resume when the
    // level rises.
    if (r.head == (r.tail + 1) % 15 || r.longestGap == 0) {
      p.age = 0;
      continue;
    }
    auto rnd = [](int32_t n) { return VisualRandom(kVisSmoke, n); };
    int32_t vx = 0, vy = 0;
    ambient::VehicleDrawPoint(v, vx, vy);
    // The puff is born at the vehicle's current draw point, about 4 pixels above it with a small
    // random spread; anything it drifted while waiting is overwritten.
    p.x = vx * 100 + rnd(120) - rnd(120);
    p.y = vy * 100 + rnd(25) - rnd(25) - 400;
    p.stepX = int16_t(rnd(30) - rnd(30));
    p.stepY = int16_t(rnd(30) - rnd(30));
    p.size = uint8_t(rnd(2) + 2);
    TSmokePuff& next = r.puffs[r.tail];
    const int32_t gap = rnd(std::max(0, r.longestGap - r.shortestGap) + 1) + r.shortestGap;
    next = TSmokePuff{};
    // A negative age is the wait before birth. With a gap of 5 it takes five ageings to reach 0
    // and is born on the sixth, 24 ticks in all.
    next.age = int8_t(-std::min(gap, 127));
    r.tail = uint8_t((r.tail + 1) % 15);
  }
}

void AddVehicleSmokeItems(TRegBack& back, const tclovek* v) {
  TPicSet* const sets[3] = {EffectSet("efects\\ohen\\obl0"), EffectSet("efects\\ohen\\obl1"), EffectSet("efects\\ohen\\obl2")};
  const TSmokeRing& r = v->vehicle.smoke;
  if (r.head == r.tail || r.head >= 15 || r.tail >= 15) return;
  // Walks from the newest puff back to the head; adding 14 modulo 15 steps back by one, so a tail
  // of 0 starts at slot 14.
  for (int32_t i = (r.tail + 14) % 15;; i = (i + 14) % 15) {
    const TSmokePuff& p = r.puffs[i];
    // Puffs with age 0 or less are still waiting and have no position yet. The age is also the
    // picture number.
    if (p.age > 0 && p.size >= 1 && p.size <= 3)
      AddAnimBackItem(back, p.x / 100 - ViewOrigin.x, p.y / 100 - 23 - ViewOrigin.y, sets[p.size - 1], p.age, nullptr);
    if (i == r.head) break;
  }
}

}  // namespace zk
