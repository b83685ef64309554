// zk_sprite_art RULES OUTPUT: draws the sample game's sprite sets in code and writes them under
// OUTPUT (the root of an archive) by the names the sprite catalogue asks for, for every person
// class, vehicle chassis and weapon, building type, tree and boulder of the rule set in the
// folder RULES, with the common sets (crates, effects, cursors, markers) beside them. The art is
// simple shaded shapes; the side colours are painted into the palettes when the game runs.
// Everything is drawn from a fixed seed, so two runs give the same files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "engine/graphics/BuildingAnims.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/SpriteFolders.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UColors.h"
#include "engine/render/UObjDraw.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "tools/sample-data/sprite_art/SpritePainter.h"

namespace artgen {

using zk::TSpritePixels;
using zk::TSpriteRecord;
using zk::TSpriteSetBundle;

std::mt19937 Rng(20261215);

uint16_t Rgb(int r, int g, int b) { return zk::RGBToColor16Clamped(r, g, b); }

// The palette of depth pictures: default ramps in the run-time blocks, then the materials.
std::vector<uint16_t> DepthPalette(uint32_t block1 = 0x806040) {
  std::vector<uint16_t> p(512, 0);
  const uint32_t defaults[7] = {block1, 0x5A7AC8, 0x3050A0, 0x404040, 0x2A3A70, 0x203060, 0x203048};
  for (int b = 1; b <= 7; ++b) zk::BuildSideColourRamp(p.data(), 1 + 24 * (b - 1), 24, 1.0, defaults[b - 1]);
  auto ramp = [&](Ramp r, int r0, int g0, int b0, int r1, int g1, int b1) {
    for (int i = 0; i < r.length; ++i) {
      const double t = double(i) / (r.length - 1);
      p[size_t(r.start + i)] = Rgb(int(r0 + (r1 - r0) * t), int(g0 + (g1 - g0) * t), int(b0 + (b1 - b0) * t));
    }
  };
  ramp(kMetal, 40, 44, 50, 210, 215, 225);
  ramp(kRubber, 15, 15, 15, 70, 70, 70);
  ramp(kWood, 50, 30, 12, 170, 120, 70);
  ramp(kLeaf, 10, 40, 10, 90, 180, 60);
  ramp(kStone, 50, 48, 44, 190, 185, 175);
  ramp(kGlass, 60, 90, 140, 200, 230, 255);
  ramp(kStripe, 10, 8, 5, 60, 40, 20);
  return p;
}

TSpriteRecord Record(char type, const TSpritePixels& px, int hotX, int hotY, std::vector<int16_t> anchors = {}) {
  TSpriteRecord r;
  r.extra = {int16_t(hotX), int16_t(hotY)};
  r.extra.insert(r.extra.end(), anchors.begin(), anchors.end());
  r.width = px.width;
  r.height = px.height;
  r.data = zk::EncodeSpriteStream(type, px);
  return r;
}

// A depth set with its shadow companion, both drawn by `draw` for each picture.
struct DepthSet {
  TSpriteSetBundle z, s;
};

template <class Draw, class Anchors>
DepthSet MakeAnchoredDepthSet(const std::string& name, int count, int w, int h, int ox, int oy, Draw&& draw,
                              Anchors&& anchorsOf, uint32_t block1 = 0x806040);

template <class Draw>
DepthSet MakeDepthSet(const std::string& name, int count, int w, int h, int ox, int oy, Draw&& draw,
                      std::vector<int16_t> anchors = {}, uint32_t block1 = 0x806040) {
  return MakeAnchoredDepthSet(name, count, w, h, ox, oy, draw, [&](int) { return anchors; }, block1);
}

// The same with the anchors of each picture.
template <class Draw, class Anchors>
DepthSet MakeAnchoredDepthSet(const std::string& name, int count, int w, int h, int ox, int oy, Draw&& draw,
                              Anchors&& anchorsOf, uint32_t block1) {
  DepthSet d;
  d.z.set.type = 'Z';
  d.z.set.name = name;
  d.z.palette = DepthPalette(block1);
  d.s.set.type = 'S';
  d.s.set.name = name;
  for (int n = 0; n < count; ++n) {
    Canvas c(w, h, ox, oy);
    draw(c, n);
    d.z.set.pictures.push_back(Record('Z', c.DepthPicture(), -ox, -oy, anchorsOf(n)));
    d.s.set.pictures.push_back(Record('S', c.ShadowPicture(), -ox, -oy));
  }
  return d;
}

// ---- people and animals ----

// The anchor (x offset, depth offset, y offset) of a point of an object's own frame turned by
// `angle`, as the painter projects it.
std::vector<int16_t> AnchorOf(double x, double y, double z, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double rx = x * c - y * s, ry = x * s + y * c;
  return {int16_t(std::lround(rx)), int16_t(std::lround(ry * 0.5 + z * 0.1)), int16_t(std::lround(ry * 0.5 - z))};
}



double DirectionAngle(int dir) { return dir * M_PI / 3.0 - M_PI / 2; }

void DrawPerson(Canvas& c, int dir, double phase, bool armed, double lie, bool box) {
  const double a = DirectionAngle(dir);
  const double swing = std::sin(phase * 2 * M_PI) * 3.0;
  c.tilt = lie * M_PI / 2 * 0.95;  // falling: the figure tips over its feet
  auto S = [&](double x, double y, double z, double rx, double ry, double rz, Ramp r) {
    c.Ellipsoid(x, y, z + 1, rx, ry, rz, r, a);
  };
  // legs and feet
  S(swing, -2, 5, 1.6, 1.6, 5, kBlock(1));
  S(-swing, 2, 5, 1.6, 1.6, 5, kBlock(1));
  // body and arms
  S(0, 0, 15, 3.2, 4.5, 6, kBlock(1));
  S(-swing * 0.6, -5, 15, 1.3, 1.3, 4.5, kBlock(1));
  S(swing * 0.6, 5, 15, 1.3, 1.3, 4.5, kBlock(1));
  S(-swing * 0.6 + 0.5, -5.2, 10.5, 1.2, 1.2, 1.2, kBlock(2));
  S(swing * 0.6 + 0.5, 5.2, 10.5, 1.2, 1.2, 1.2, kBlock(2));
  // neck: the head is a set of its own, drawn at the anchor
  S(0, 0, 22, 1.3, 1.3, 1.5, kBlock(2));
  if (armed && lie == 0) c.Cylinder(5, 3, 15, 10, 0.8, 0, kMetal, a);
  if (box) c.Box(3, -4, 12, 9, 4, 19, kWood, a);
  // a fallen figure keeps its head
  if (lie > 0) c.Ellipsoid(0, 0, 26, 3.2, 3.0, 3.4, kBlock(2), a);
  c.tilt = 0;
}

void DrawHead(Canvas& c, int dir, bool female) {
  const double a = DirectionAngle(dir);
  c.Ellipsoid(0, 0, 5, 3.4, 3.2, 3.6, kBlock(2), a);
  c.Ellipsoid(-0.8, 0, 7.2, 3.2, 3.2, 2.0, kBlock(7), a);  // hair
  if (female) c.Ellipsoid(-3, 0, 4, 1.5, 2.6, 2.5, kBlock(7), a);
  c.Ellipsoid(3.0, -1.3, 5.5, 0.5, 0.5, 0.5, kBlock(1), a);  // eyes in the face shadow
  c.Ellipsoid(3.0, 1.3, 5.5, 0.5, 0.5, 0.5, kBlock(1), a);
}

// Four-legged and hunched figures: apemen, critters and tigers.
void DrawAnimal(Canvas& c, int dir, double phase, int classType, double lie) {
  const double a = DirectionAngle(dir);
  const double swing = std::sin(phase * 2 * M_PI) * 2.5;
  // a falling animal rolls onto its side
  c.tilt = 0;
  const double squash = 1.0 - 0.6 * lie;
  auto S = [&](double x, double y, double z, double rx, double ry, double rz, Ramp r) {
    c.Ellipsoid(x, y + lie * z * 0.6, z * squash + 1, rx, ry, rz, r, a);
  };
  if (classType == 6) {  // apeman: hunched, long arms
    S(swing, -2, 4, 1.8, 1.8, 4, kBlock(2));
    S(-swing, 2, 4, 1.8, 1.8, 4, kBlock(2));
    S(1.5, 0, 12, 4, 4.5, 5, kBlock(1));
    S(2 - swing, -5, 9, 1.5, 1.5, 5, kBlock(2));
    S(2 + swing, 5, 9, 1.5, 1.5, 5, kBlock(2));
    S(4, 0, 18, 2.8, 2.6, 2.6, kBlock(3));
    return;
  }
  const bool tiger = classType == 8;
  const double len = tiger ? 9 : 6;
  for (int k = 0; k < 4; ++k) {
    const double lx = (k < 2 ? len * 0.6 : -len * 0.6) + (k % 2 ? swing : -swing);
    S(lx, k % 2 ? 2.5 : -2.5, 3, 1.3, 1.3, 3, kBlock(1));
  }
  S(0, 0, 8, len, 3.5, 3.5, kBlock(1));
  if (tiger)
    for (int k = -2; k <= 2; ++k) S(k * 3.0, 0, 10.5, 0.6, 3.0, 1.2, kStripe);
  S(len + 2, 0, 10, 3, 2.8, 2.8, kBlock(1));
  S(-len - 2, 0, 9, 3, 0.8, 0.8, kBlock(1));  // tail
}

// ---- vehicles ----

// Where a chassis's wheels (or tracks) sit in its own frame: wheel k of the chassis's wheel list.
struct WheelSpot {
  double x, y;
};
std::vector<WheelSpot> WheelSpots(const zk::tdefchassis& ch, int chassisNo) {
  const bool trike = ch.name.find("trike") != std::string::npos;
  const double L = 12 + (chassisNo % 3) * 2, W = trike ? 5 : 7;
  std::vector<WheelSpot> spots;
  const int n = std::clamp(ch.wheelCount, 0, 6);
  if (n == 2) return {{0, -W - 1.5}, {0, W + 1.5}};  // two tracks
  if (n == 3) return {{L * 0.65, 0}, {-L * 0.65, -W - 1.0}, {-L * 0.65, W + 1.0}};
  for (int k = 0; k < n; ++k) spots.push_back({k < 2 ? L * 0.65 : -L * 0.65, k % 2 == 0 ? -W - 1.0 : W + 1.0});
  return spots;
}

// The anchors of a chassis picture at a heading: the driver's head, the weapon, wheels 1 to 6 and
// the control part (x, depth, y from the drawing position); a wheel's centre is 3.5 pixels up.
std::vector<int16_t> ChassisAnchors(const zk::tdefchassis& ch, int chassisNo, int heading) {
  std::vector<int16_t> a = {0, 6, -12, 0, 0, 0};
  const double angle = heading * M_PI / 18.0, c = std::cos(angle), s = std::sin(angle);
  const auto spots = WheelSpots(ch, chassisNo);
  for (size_t k = 0; k < 6; ++k) {
    if (k >= spots.size()) {
      a.insert(a.end(), {0, 0, 0});
      continue;
    }
    const double rx = spots[k].x * c - spots[k].y * s, ry = spots[k].x * s + spots[k].y * c;
    a.insert(a.end(), {int16_t(std::lround(rx)), int16_t(std::lround(ry * 0.5 + 2)), int16_t(std::lround(ry * 0.5 - 3.5))});
  }
  a.insert(a.end(), {0, 8, -14});
  return a;
}

// The heading and tilt of chassis picture n + 1: pictures 1 to 36 the headings, 37 to 54 tilts 1
// to 3 (nose down) and 55 to 72 tilts -1 to -3 at the six main headings.
void ChassisPose(int n, int& heading, int& tilt) {
  if (n < 36) {
    heading = n, tilt = 0;
  } else if (n < 54) {
    heading = 6 * ((n - 36) % 6), tilt = (n - 36) / 6 + 1;
  } else {
    heading = 6 * ((n - 54) % 6), tilt = -((n - 54) / 6 + 1);
  }
}

// Draws picture n of a chassis-numbered set, tipped by its tilt.
template <class Draw>
auto Posed(Draw&& draw) {
  return [draw](Canvas& c, int n) {
    int heading = 0, tilt = 0;
    ChassisPose(n, heading, tilt);
    c.tilt = tilt * 0.1;
    draw(c, heading);
    c.tilt = 0;
  };
}

// The body of a chassis; its wheels and tracks are sets of their own, drawn at its anchors.
void DrawChassis(Canvas& c, int heading, const zk::tdefchassis& ch, int chassisNo) {
  const double a = heading * M_PI / 18.0;
  const bool trike = ch.name.find("trike") != std::string::npos;
  const double L = 12 + (chassisNo % 3) * 2, W = trike ? 5 : 7;
  c.Box(-L, -W, 4, L, W, 10, kBlock(1), a);
  c.Box(-L * 0.2, -W + 1, 10, L * 0.6, W - 1, 13, kGlass, a);
  c.Box(L - 1, -W + 1.5, 5, L + 0.5, W - 1.5, 8, kMetal, a);
}

// A wheel, track, skid or air cushion centred on its hub at a heading; `phase` 0 to 2 turns the
// wheel's spokes or moves the track's links.
void DrawWheelPart(Canvas& c, int style, int heading, int phase) {
  const double a = heading * M_PI / 18.0;
  if (style == 2) {
    c.Box(-13, -1.5, -3.5, 13, 1.5, 2, kRubber, a);
    for (int k = -4; k <= 4; ++k) c.Box(k * 3 + phase - 0.4, -1.7, 1.8, k * 3 + phase + 0.4, 1.7, 2.2, kMetal, a);
  } else if (style == 4) {
    c.Ellipsoid(0, 0, -2, 6 + phase * 0.5, 4 + phase * 0.5, 1.5, kRubber, a);
  } else if (style == 3) {
    c.Box(-6, -0.8, -3.5, 6, 0.8, -2, kMetal, a);
  } else {
    c.Cylinder(0, 0, 0, 2, 3.2, 1, kRubber, a);
    const double spoke = phase * M_PI / 3;
    c.Box(-0.4 + 2 * std::cos(spoke), -1.2, 2 * std::sin(spoke) - 0.4, 0.4 + 2 * std::cos(spoke), 1.2,
          2 * std::sin(spoke) + 0.4, kMetal, a);
  }
}

// The engine's part drawn over the chassis: an exhaust stack at the back for fuel, a panel for
// the sun, a glowing box for siberite.
void DrawEngine(Canvas& c, int heading, const zk::tdefchassis& ch, int chassisNo, const std::string& symbol) {
  const double a = heading * M_PI / 18.0;
  const double L = 12 + (chassisNo % 3) * 2, W = ch.name.find("trike") != std::string::npos ? 5 : 7;
  if (symbol.find("solar") != std::string::npos) {
    c.Box(-L + 1, -W + 1, 10, -L * 0.3, W - 1, 11, kGlass, a);
  } else if (symbol.find("siberite") != std::string::npos) {
    c.Box(-L + 1, -2.5, 10, -L + 5, 2.5, 13, kStripe, a);
  } else {
    c.Cylinder(-L + 2, W - 2, 14, 5, 1.2, 2, kMetal, a);
  }
}

// The control's part over the chassis: a driver's seat, an aerial, a sensor dome, a rider or an
// apeman on the seat.
void DrawControl(Canvas& c, int heading, const std::string& symbol) {
  const double a = heading * M_PI / 18.0;
  if (symbol.find("remote") != std::string::npos) {
    c.Cylinder(-2, -4, 17, 8, 0.5, 2, kMetal, a);
  } else if (symbol.find("computer") != std::string::npos) {
    c.Ellipsoid(1, 0, 14, 2.5, 2.5, 1.8, kGlass, a);
  } else if (symbol.find("apeman") != std::string::npos) {
    c.Ellipsoid(1, 0, 15, 2.2, 2.2, 2.4, kHairRamp, a);
  } else {
    // the driver's seat: the driver's own head is drawn at the chassis' head anchor
    c.Box(-1.5, -2, 11, 1.5, 2, 14, kMetal, a);
  }
}

void DrawWeapon(Canvas& c, int heading, int weaponNo, const std::string& symbol) {
  const double a = heading * M_PI / 18.0;
  c.Ellipsoid(0, 0, 3, 4.5, 4.5, 2.6, kBlock(1), a);
  if (symbol.find("radar") != std::string::npos) {
    c.Box(-1, -6, 5, 1, 6, 10, kMetal, a);
  } else if (symbol.find("cargo") != std::string::npos || symbol.find("crane") != std::string::npos) {
    c.Box(-4, -4, 4, 4, 4, 8, kWood, a);
  } else if (symbol.find("rocket") != std::string::npos) {
    c.Box(-3, -3.5, 4, 5, 3.5, 8, kMetal, a);
  } else {
    const double barrel = 7 + (weaponNo % 4) * 2;
    c.Cylinder(barrel / 2 + 2, 0, 4, barrel, 0.8 + (weaponNo % 3) * 0.35, 0, kMetal, a);
  }
}

// A ridden animal's frame f (1 to 89 in each direction): standing, stepping, turning, swinging its
// tusks and, from frame 75, falling onto its side.
void DrawMastodon(Canvas& c, int dir, int f) {
  const double a = DirectionAngle(dir);
  const double lie = f >= 75 ? (f - 74) / 15.0 : 0;
  const double swing = f == 1 || lie > 0 ? 0 : std::sin(f / 12.0 * 2 * M_PI) * 3.5;
  const double squash = 1.0 - 0.55 * lie;
  auto S = [&](double x, double y, double z, double rx, double ry, double rz, Ramp r) {
    c.Ellipsoid(x, y + lie * z * 0.7, z * squash + 1, rx, ry, rz, r, a);
  };
  for (int k = 0; k < 4; ++k) {
    const double lx = (k < 2 ? 7 : -7) + (k % 2 ? swing : -swing);
    S(lx, k % 2 ? 4.5 : -4.5, 5, 2.4, 2.4, 5.5, kBlock(2));
  }
  S(0, 0, 15, 12, 7, 7.5, kBlock(2));            // body
  S(12, 0, 19, 5, 4.5, 5, kBlock(2));            // head
  S(15, 0, 11 + swing, 1.6, 1.6, 6, kBlock(2));  // trunk
  S(15, -2.5, 14, 3.5, 0.6, 0.6, kStone);        // tusks
  S(15, 2.5, 14, 3.5, 0.6, 0.6, kStone);
}

// The saddle on a ridden animal's back (pictures 1 to 534, by the animal's frames), and the rider
// over it turned to his aim (535 to 570 at ease, 571 to 606 firing).
void DrawSaddleOrRider(Canvas& c, int n) {
  if (n < 6 * zk::kMastodonPictures) {
    c.Box(-4, -6, 22, 4, 6, 24, kWood, DirectionAngle(n / zk::kMastodonPictures));
    return;
  }
  const int aim = (n - 6 * zk::kMastodonPictures) % 36;
  const bool firing = n >= 6 * zk::kMastodonPictures + 36;
  const double a = aim * M_PI / 18.0;
  c.Ellipsoid(0, 0, 5, 2.8, 3.6, 5, kBlock(1), a);
  c.Cylinder(5, 2, 7, firing ? 10 : 8, 0.7, 0, kMetal, a);
}

std::vector<int16_t> SaddleOrRiderAnchors(int n) {
  if (n < 6 * zk::kMastodonPictures) return AnchorOf(0, 0, 24, DirectionAngle(n / zk::kMastodonPictures));
  const double a = ((n - 6 * zk::kMastodonPictures) % 36) * M_PI / 18.0;
  auto anchors = AnchorOf(0, 0, 10, a);  // the head, then the muzzle
  const auto muzzle = AnchorOf(11, 2, 7, a);
  anchors.insert(anchors.end(), muzzle.begin(), muzzle.end());
  return anchors;
}

// The turrets' places on a behemoth's platform at a heading: its own weapon's in the middle, then
// the six of its parts round the rim, at the parts' mounting directions.
std::vector<int16_t> BehemothAnchors(int heading) {
  const double a = heading * M_PI / 18.0;
  std::vector<int16_t> anchors = AnchorOf(0, 0, 14, a);
  for (int offset : {4, 14, 22, 32, 8, 26}) {
    const double t = offset * M_PI / 18.0;
    const auto at = AnchorOf(24 * std::cos(t), 24 * std::sin(t), 14, a);
    anchors.insert(anchors.end(), at.begin(), at.end());
  }
  return anchors;
}

void DrawBehemoth(Canvas& c, int heading) {
  const double a = heading * M_PI / 18.0;
  for (int k = -3; k <= 3; ++k) c.Box(-30, k * 5.0 - 2.5, 0, 30, k * 5.0 + 2.5, 4, kRubber, a);
  c.Box(-32, -26, 4, 32, 26, 12, kBlock(1), a);
  c.Box(-26, -20, 12, 26, 20, 14, kMetal, a);
  c.Box(30, -8, 6, 36, 8, 11, kMetal, a);
}

// ---- buildings, trees, boulders, crates ----

// The variants of a building's main set, six directions each, in the order of the phases of
// buildings_anim.bin: the construction stage, then healthy, damaged and heavily damaged.
constexpr int kBuildingVariants = 4;

void DrawBuilding(Canvas& c, int dir, const zk::tdefbuilding& b, int level, int variant) {
  const double a = dir * M_PI / 3.0;
  const int kind = b.kind;
  const double R = 14 + (kind % 5) * 2 + level;
  const double H = 10 + (kind % 4) * 4;
  if (variant == 0) {  // a site: the walls half up, a frame of beams at the corners
    c.Box(-R, -R, 0, R, R, 2, kStone, a);
    c.Box(-R, -R, 2, R, -R + 2, H / 2, kStone, a);
    c.Box(-R, R - 2, 2, R, R, H / 2, kStone, a);
    for (const double px : {-R, R - 2})
      for (const double py : {-R, R - 2}) c.Box(px, py, 0, px + 2, py + 2, H + 2, kWood, a);
    return;
  }
  if (variant == 3) {  // heavily damaged: a broken shell
    c.Box(-R, -R, 0, R, R, H * 0.45, kStone, a);
    c.Box(-R, -R, H * 0.45, 0, 0, H * 0.8, kStone, a);
    return;
  }
  c.Box(-R, -R, 0, R, R, H, kStone, a);
  if (variant == 2) {  // damaged: the roof gone on one side
    c.Box(-R, -R, H, 0, R, H + 2, kBlock(1), a);
    c.Box(R - 0.5, -3, 0, R + 0.5, 3, 7, kWood, a);
    return;
  }
  c.Box(-R, -R, H, R, R, H + 2, kBlock(1), a);  // the side's colour along the roof
  if (kind == 31) {  // breastworks: a gun (bunkers and turrets carry theirs on a turning mount)
    c.Cylinder(R + 4, 0, H - 2, 10, 1.2, 0, kMetal, a);
  } else if (kind >= 26 && kind <= 28) {  // power plants: chimneys
    c.Cylinder(-R / 2, -R / 2, H + 8, 14, 2.5, 2, kMetal, a);
  } else if (kind >= 6 && kind <= 8) {  // laboratories: a dome
    c.Ellipsoid(0, 0, H + 2, R * 0.6, R * 0.6, R * 0.45, kGlass, a);
  } else {
    c.Box(-R * 0.6, -R * 0.6, H + 2, R * 0.6, R * 0.6, H + 6 + level * 2, kMetal, a);
  }
  c.Box(R - 0.5, -3, 0, R + 0.5, 3, 7, kWood, a);  // the door
}

// The animated parts of buildings: part 1 a lamp that blinks in the side's colour, part 2 a dish
// that turns, part 3 a fan.
constexpr int kBuildingPartFrames = 6;
void DrawBuildingPart(Canvas& c, int part, int frame) {
  const double a = frame * 2 * M_PI / kBuildingPartFrames;
  switch (part) {
    case 1: c.Ellipsoid(0, 0, 2, 2, 2, 2, frame < kBuildingPartFrames / 2 ? kBlock(1) : kGlass); break;
    case 2:
      c.Cylinder(0, 0, 3, 6, 0.6, 2, kMetal);
      c.Box(-0.5, -4, 6, 0.5, 4, 9, kMetal, a);
      break;
    default:
      for (int blade = 0; blade < 3; ++blade) c.Box(0, -0.6, 2, 4, 0.6, 2.6, kMetal, a + blade * 2 * M_PI / 3);
      break;
  }
}

// The turning mount of a bunker's or turret's weapon at an aim (36ths): a flat dome with a hatch
// behind the weapon's place.
void DrawTurretMount(Canvas& c, int aim) {
  const double a = aim * M_PI / 18.0;
  c.Ellipsoid(0, 0, 1.5, 6, 6, 2.5, kBlock(1), a);
  c.Box(-5, -2, 2, -2, 2, 3.5, kMetal, a);
}
// Its anchors: the weapon on the dome, the gunner's head at the hatch (from the weapon's point).
std::vector<int16_t> TurretMountAnchors(int aim) {
  const double a = aim * M_PI / 18.0;
  auto weapon = AnchorOf(0, 0, 3, a);
  const auto hatch = AnchorOf(-3.5, 0, 2, a);
  weapon.insert(weapon.end(), {int16_t(hatch[0] - weapon[0]), int16_t(hatch[1] - weapon[1]), int16_t(hatch[2] - weapon[2])});
  return weapon;
}

// The style of a building effect's set by its name: smoke, glow or fire.
int BuildingEffectStyle(const std::string& name) {
  if (name.find("smoke") != std::string::npos) return 1;
  if (name.find("glow") != std::string::npos) return 2;
  return 0;
}

void DrawTree(Canvas& c, int variant, int frame, bool pine) {
  std::mt19937 rng(uint32_t(1000 + variant));
  const double sway = std::sin(frame * M_PI / 2) * 1.2;
  c.Cylinder(0, 0, 8, 16, 1.8, 2, kWood);
  if (pine) {
    for (int k = 0; k < 4; ++k)
      c.Ellipsoid(sway * k / 3, 0, 14 + k * 7, 9 - k * 2, 9 - k * 2, 4, kLeaf);
  } else {
    for (int k = 0; k < 6; ++k) {
      const double dx = int(rng() % 9) - 4, dy = int(rng() % 9) - 4, dz = 22 + int(rng() % 8);
      c.Ellipsoid(dx + sway, dy, dz, 6, 6, 5, kLeaf);
    }
  }
}

void DrawBoulder(Canvas& c, int variant) {
  std::mt19937 rng(uint32_t(2000 + variant));
  for (int k = 0; k < 4; ++k) {
    const double dx = int(rng() % 7) - 3, dy = int(rng() % 5) - 2;
    // One draw a statement: the order of a call's arguments is the compiler's choice.
    const double rx = 6 + rng() % 3;
    const double rz = 4 + rng() % 3;
    c.Ellipsoid(dx, dy, 5, rx, 5, rz, kStone);
  }
}

// A box crate of a size 1 to 5 facing one of the six directions.
void DrawCrate(Canvas& c, int kind, int dir, int size) {
  const double a = dir * M_PI / 3.0;
  const double s = 2.5 + kind * 0.5 + size;
  c.Box(-s, -s, 0, s, s, s * 1.4, kWood, a);
  c.Box(-s - 0.3, -1, 0, s + 0.3, 1, s * 1.4 + 0.3, kBlock(1), a);
}

// ---- the effects: alpha, blended, palette and background-displacing sets ----

// Rings of water spreading round a wading person's legs: flat ellipses (the ground seen at a
// slant) of pale, faint blue, each frame a step further out.
TSpriteSetBundle RippleEffect(const std::string& name, int frames, int size) {
  TSpriteSetBundle b;
  b.set.type = 'A';
  b.set.name = name;
  for (int f = 0; f < frames; ++f) {
    TSpritePixels px;
    px.Resize(uint16_t(size), uint16_t(size / 2));
    const double t = double(f) / std::max(frames, 1);
    for (int y = 0; y < size / 2; ++y)
      for (int x = 0; x < size; ++x) {
        const double d = std::hypot((x - size / 2.0 + 0.5) / (size / 2.0), (y - size / 4.0 + 0.5) / (size / 4.0));
        // two rings, the inner one half a period behind the outer
        double ring = 0;
        for (const double r : {0.35 + 0.6 * t, 0.35 + 0.6 * std::fmod(t + 0.5, 1.0)})
          ring = std::max(ring, 1 - std::abs(d - r) / 0.09);
        if (ring <= 0 || d >= 1) continue;
        const int alpha = std::clamp(int(std::lround(5 * ring * (1.0 - d))), 1, 8);
        const size_t i = size_t(y * size + x);
        px.present[i] = 1;
        px.aux[i] = uint8_t(alpha);
        px.value[i] = Rgb(190 * alpha / 8, 215 * alpha / 8, 235 * alpha / 8);
      }
    b.set.pictures.push_back(Record('A', px, -size / 2, -size / 4));
  }
  return b;
}

TSpriteSetBundle AlphaEffect(const std::string& name, int frames, int size, int style) {
  TSpriteSetBundle b;
  b.set.type = 'A';
  b.set.name = name;
  // the rings round a wading person, whichever list asks for them
  if (style == 4 || name.find("vlnky") != std::string::npos) return RippleEffect(name, frames, size);
  for (int f = 0; f < frames; ++f) {
    TSpritePixels px;
    px.Resize(uint16_t(size), uint16_t(size));
    const double t = frames > 1 ? double(f) / (frames - 1) : 0.5;
    const double radius = size * (0.2 + 0.28 * t);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double d = std::hypot(x - size / 2.0 + 0.5, y - size / 2.0 + 0.5) / radius;
        if (d >= 1) continue;
        const size_t i = size_t(y * size + x);
        int r = 255, g = int(220 - 180 * d), bl = int(80 * (1 - d));  // fire
        if (style == 1) r = g = bl = int(200 - 80 * d);                 // smoke
        if (style == 2) r = int(120 - 60 * d), g = int(255 - 60 * d), bl = 255;  // siberite
        if (style == 3) r = int(40 + 40 * d), g = int(30 + 30 * d), bl = int(20 + 20 * d);  // scorched ground
        const int alpha = std::clamp(int(std::lround(8 * (1 - d * d) * (style == 1 ? 0.7 : 1.0) * (1.1 - 0.4 * t))), 1, 8);
        px.present[i] = 1;
        px.aux[i] = uint8_t(alpha);
        px.value[i] = Rgb(r * alpha / 8, g * alpha / 8, bl * alpha / 8);
      }
    b.set.pictures.push_back(Record('A', px, -size / 2, -size / 2));
  }
  return b;
}

// The key hints' letters: pictures 1 to 6 are "L", "D", "R", "s", "c" and "a" (the left button, a
// drag, the right button, Shift, Ctrl and Alt), each a 5 x 7 glyph drawn at twice its size in light
// yellow with a dark rim, so that it reads over grass, water and buildings alike.
TSpriteSetBundle KeyHintLetters(const std::string& name) {
  static const char* const kGlyphs[6][7] = {
      {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
      {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
      {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
      {".....", ".....", ".####", "#....", ".###.", "....#", "####."},  // s
      {".....", ".....", ".####", "#....", "#....", "#....", ".####"},  // c
      {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"},  // a
  };
  constexpr int kScale = 2, kW = 5 * kScale + 2, kH = 7 * kScale + 2;
  TSpriteSetBundle b;
  b.set.type = 'A';
  b.set.name = name;
  for (const auto& glyph : kGlyphs) {
    TSpritePixels px;
    px.Resize(uint16_t(kW), uint16_t(kH));
    auto lit = [&](int x, int y) {
      const int gx = (x - 1) / kScale, gy = (y - 1) / kScale;
      return x >= 1 && y >= 1 && gx < 5 && gy < 7 && glyph[gy][gx] == '#';
    };
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool rim = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) rim = rim || lit(x + dx, y + dy);
        if (!rim) continue;
        const size_t i = size_t(y * kW + x);
        px.present[i] = 1;
        px.aux[i] = uint8_t(lit(x, y) ? 8 : 6);
        px.value[i] = lit(x, y) ? Rgb(255, 240, 120) : Rgb(0, 0, 0);
      }
    b.set.pictures.push_back(Record('A', px, -kW / 2, -kH / 2));
  }
  return b;
}

// A muzzle flash set: three blocks of the 36 aims (a small, a full and a fading flash), each a
// bright burst that leaves the muzzle (the hot spot) along the aim, heading k at k x 10 degrees
// as the turrets turn; pictures 1 to 6 of the first block serve the six-step flashes too.
TSpriteSetBundle FlashSet(const std::string& name) {
  TSpriteSetBundle b;
  b.set.type = 'A';
  b.set.name = name;
  constexpr int kSize = 24;
  for (int n = 0; n < 108; ++n) {
    const int block = n / 36, aim = n % 36;
    const double a = aim * M_PI / 18.0, length = block == 0 ? 4 : block == 1 ? 7 : 5;
    const double cx = kSize / 2.0 + std::cos(a) * length * 0.6, cy = kSize / 2.0 + std::sin(a) * length * 0.3;
    TSpritePixels px;
    px.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // distance in the burst's own frame: long along the aim, narrow across it
        const double dx = x + 0.5 - cx, dy = (y + 0.5 - cy) * 2;
        const double along = dx * std::cos(a) + dy * std::sin(a), across = -dx * std::sin(a) + dy * std::cos(a);
        const double d = std::hypot(along / length, across / (length * 0.45));
        if (d >= 1) continue;
        const size_t i = size_t(y * kSize + x);
        const int alpha = std::clamp(int(std::lround(8 * (1 - d * d) * (block == 2 ? 0.6 : 1.0))), 1, 8);
        px.present[i] = 1;
        px.aux[i] = uint8_t(alpha);
        px.value[i] = Rgb(255 * alpha / 8, int(250 - 90 * d) * alpha / 8, int(170 * (1 - d)) * alpha / 8);
      }
    b.set.pictures.push_back(Record('A', px, -kSize / 2, -kSize / 2));
  }
  return b;
}

// Icons of cursors, frames and markers: a ring or an arrow in a palette ramp.
// A palette whose colours 1..24 are the side-colour ramp (recoloured per side or variant).
std::vector<uint16_t> IconPalette() {
  std::vector<uint16_t> p(512, 0);
  zk::BuildSideColourRamp(p.data(), 1, 24, 1.0, 0xC0C0C0);
  for (int i = 25; i < 256; ++i) p[size_t(i)] = Rgb(255 - (i - 25), 230 - (i - 25) / 2, 40 + (i - 25) / 3);
  return p;
}

TSpriteSetBundle PaletteIcon(const std::string& name, int frames) {
  TSpriteSetBundle b;
  b.set.type = 'X';
  b.set.name = name;
  b.palette = IconPalette();
  for (int f = 0; f < frames; ++f) {
    TSpritePixels px;
    px.Resize(24, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const double d = std::hypot(x - 11.5, y - 11.5);
        const bool on = d < 10 - f % 3 && d > 6 - f % 3;
        const bool edge = on && (d > 9 - f % 3 || d < 7 - f % 3);
        if (!on) continue;
        const size_t i = size_t(y * 24 + x);
        px.present[i] = 1;
        px.value[i] = uint16_t(edge ? 2 : 24 - (x + y) / 4);
      }
    b.set.pictures.push_back(Record('X', px, -12, -12));
  }
  return b;
}

// The game's cursors: a glyph for each order (the "-default" sets are the arrow with a small glyph
// beside its tip), six pictures each: the still one and five animated frames. Colour ramp indices
// 1..24 take the cursor's colour variant; index 2 outlines. The hot spot (the arrow's tip, the
// centre of the other glyphs) lands at (17, 17) of the 64 x 64 cursor picture, which is drawn at
// (31, 31).
namespace cursorart {

bool Arrow(int x, int y) { return x >= 0 && y >= 0 && x <= y && x + y / 2 < 18 && y < 20; }
bool Ring(double d, double r, double w) { return d > r - w && d < r + w; }

// Whether pixel (x, y) of a glyph centred at (0, 0) of radius about 10 is set, for frame f (0..5).
bool Glyph(const std::string& g, int x, int y, int f) {
  const double d = std::hypot(double(x), double(y));
  const int ax = std::abs(x), ay = std::abs(y);
  const double pulse = f == 0 ? 0.0 : std::sin(f * 1.2566) * 1.5;
  if (g == "attack") return Ring(d, 8 + pulse, 1.2) || ((ax <= 1 || ay <= 1) && d < 12 && d > 3);
  if (g == "move") {
    const int s = f == 0 ? 0 : (f % 3);
    return (ay <= 1 && ax <= 9) || (ax <= 1 && ay <= 9) || (ay <= 4 - (9 + s - ax) && ax > 5 + s && ax <= 9 + s) ||
           (ax <= 4 - (9 + s - ay) && ay > 5 + s && ay <= 9 + s);
  }
  if (g == "heal") return (ax <= 2 && ay <= 8) || (ay <= 2 && ax <= 8);
  if (g == "repair") return (ax <= 1 && y >= -2 && y <= 9) || (y >= -9 && y <= -3 && ax <= 5 && !(ax <= 1 && y < -5));
  if (g == "build") return (y >= 0 && y <= 8 && (ax == 7 || y == 8)) || (y < 0 && y >= -8 && ax == 8 + y) || (y == 0 && ax <= 7);
  if (g == "mine") return Ring(d, 7, 1.0) || d < 2.5 + (f % 2);
  if (g == "tame") return Ring(std::hypot(x + 4.0, y + 3.0), 4, 1.1) || Ring(std::hypot(x - 4.0, y + 3.0), 4, 1.1) || (y >= 0 && ax + y <= 8 && ax + y >= 6);
  if (g == "refuel") return (y >= -9 && y < 0 && ax * 9 <= (y + 9) * 4) || (y >= 0 && d < 5);
  if (g == "enter") return (ax == 7 && ay <= 9) || (ay == 9 && ax <= 7) || (ay <= 1 && x >= -5 && x <= 3) || (x > 0 && x <= 3 && ay <= 3 - x);
  if (g == "infect") return Ring(d, 7, 1.0) || (std::abs(ax - ay) <= 1 && ax <= 5);
  if (g == "patrol") return (Ring(d, 7, 1.1) && !(x > 0 && ay <= 2)) || (x >= 5 && x <= 9 && y >= -1 && y <= 3 - (x - 5));
  if (g == "push") return (ax <= 6 && std::abs(x - (ay + (f % 3) - 4)) <= 1) || (ax <= 6 && std::abs(x - (ay + (f % 3) + 2)) <= 1);
  if (g == "collect") return (ax <= 6 && ay <= 5 && (ax == 6 || ay == 5 || ay == 0));
  if (g == "no") return (std::abs(ax - ay) <= 1 && ax <= 7) || Ring(d, 9, 1.0);
  if (g == "select") {
    const int r = 8 + (f == 0 ? 0 : f % 2);
    // Four corner brackets.
    return ((ax == r && ay <= r) || (ay == r && ax <= r)) && ax >= r - 4 && ay >= r - 4;
  }
  if (g == "follow") return (ax <= 8 && std::abs(x - ay + 2) <= 1) || (ax <= 8 && std::abs(x - ay - 4) <= 1);
  if (g == "clock") {
    const double a = f * 1.0472;
    const double hx = std::sin(a) * 6, hy = -std::cos(a) * 6;
    const double t = (x * hx + y * hy) / 36.0;
    return Ring(d, 8, 1.0) || (t >= 0 && t <= 1 && std::hypot(x - hx * t, y - hy * t) < 1.1);
  }
  if (g == "load" || g == "unload") {
    const int dir = g == "load" ? 1 : -1;
    return (ax <= 1 && ay <= 8) || (dir * y >= 2 && dir * y <= 8 && ax <= 8 - dir * y && ax >= 6 - dir * y);
  }
  if (g == "transport") return (ay <= 4 && ax <= 8 && (ay == 4 || ax == 8)) || (y == 6 && (std::abs(x + 4) <= 1 || std::abs(x - 4) <= 1));
  if (g == "standby") return ay <= 7 && (std::abs(x + 3) <= 1 || std::abs(x - 3) <= 1);
  if (g == "camera") return Ring(std::hypot(x * 0.6, double(y)), 4.5, 0.8) || d < 2;
  if (g == "siberite") return ax + ay <= 8 && ax + ay >= 6;
  if (g == "teleport") return Ring(d, 8, 0.8) || Ring(d, 4 + (f % 3), 0.8);
  return false;
}

// The glyph of a cursor set and whether the set is a "-default" one (the arrow with the glyph).
std::pair<std::string, bool> GlyphOf(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  const bool withArrow = name.size() > 8 && name.compare(name.size() - 8, 8, "-default") == 0;
  if (withArrow) name.resize(name.size() - 8);
  static const std::pair<const char*, const char*> kGlyphs[] = {
      {"default-centeronunit", "select"}, {"move-unpassableterrain", "no"}, {"unpassableterrain", "no"},
      {"attack", "attack"}, {"move", "move"}, {"heal", "heal"}, {"repair", "repair"}, {"build", "build"},
      {"laymine", "mine"}, {"tameanimal", "tame"}, {"tame", "tame"}, {"refuel", "refuel"},
      {"enterteleport", "teleport"}, {"placeteleportexit", "teleport"}, {"enter", "enter"}, {"infect", "infect"},
      {"patrol", "patrol"}, {"pushvehicle", "push"}, {"collect", "collect"}, {"select", "select"},
      {"followunit", "follow"}, {"clock", "clock"}, {"unload", "unload"}, {"load", "load"},
      {"transport", "transport"}, {"standby", "standby"}, {"placehcamera", "camera"}, {"zkazsiberit", "siberite"}};
  for (const auto& [prefix, glyph] : kGlyphs)
    if (name.rfind(prefix, 0) == 0) return {glyph, withArrow};
  return {std::string(), true};
}

}  // namespace cursorart

TSpriteSetBundle CursorArt(const std::string& setName, const std::string& base) {
  using namespace cursorart;
  TSpriteSetBundle b;
  b.set.type = 'X';
  b.set.name = setName;
  b.palette = IconPalette();
  const auto [glyph, withArrow] = GlyphOf(base.substr(base.find('\\') + 1));
  constexpr int kSize = 40;
  // The hot spot within the picture: the arrow's tip, or the glyph's centre.
  const int hx = withArrow ? 2 : kSize / 2, hy = withArrow ? 2 : kSize / 2;
  // A glyph beside the arrow is drawn at three fifths of its size below and right of the tip.
  const int gx = withArrow ? 19 : kSize / 2, gy = withArrow ? 23 : kSize / 2;
  for (int f = 0; f < 6; ++f) {
    TSpritePixels px;
    px.Resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const bool arrow = withArrow && Arrow(x - hx, y - hy);
        const int scale = withArrow ? 5 : 3;
        const bool mark = !glyph.empty() && Glyph(glyph, ((x - gx) * scale) / 3, ((y - gy) * scale) / 3, f);
        if (!arrow && !mark) continue;
        const bool edge = arrow && (x - hx == 0 || x - hx == y - hy || (x - hx) + (y - hy) / 2 == 17 || y - hy == 19);
        const size_t i = size_t(y * kSize + x);
        px.present[i] = 1;
        px.value[i] = uint16_t(edge ? 2 : arrow ? 22 - (x + y) / 6 : 18 + (f == 0 ? 0 : 3));
      }
    b.set.pictures.push_back(Record('X', px, -14 - hx, -14 - hy));
  }
  return b;
}

// Wavelets: soft bright ellipses blended into the water.
TSpriteSetBundle Wavelet(const std::string& name, int n) {
  TSpriteSetBundle b;
  b.set.type = 'E';
  b.set.name = name;
  b.palette.assign(512, 0);
  for (int cls = 0; cls < 8; ++cls)
    for (int k = 0; k < 32; ++k) {
      const int level = 160 + k * 3;
      b.palette[size_t(cls * 32 + k)] = Rgb(level * (cls + 1) / 8, level * (cls + 1) / 8, 255 * (cls + 1) / 8);
    }
  b.palette[0] = 0;
  // Shapes 1 to 6 of a wavelet: ellipses of growing width.
  for (int f = 0; f < 6; ++f) {
    TSpritePixels px;
    const int w = 10 + n * 2 + f * 2, h = 6 + n + f / 2;
    px.Resize(uint16_t(w), uint16_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double d = std::hypot((x - w / 2.0 + 0.5) / (w / 2.0), (y - h / 2.0 + 0.5) / (h / 2.0));
        if (d >= 1) continue;
        // The index rises towards the middle; the water weighs each pixel by its index.
        const int level = std::clamp(int(255 * (1 - d * d)), 1, 255);
        px.present[size_t(y * w + x)] = 1;
        px.value[size_t(y * w + x)] = uint16_t(std::max(1, level - (f % 2) * 16));
      }
    b.set.pictures.push_back(Record('E', px, -w / 2, -h / 2));
  }
  return b;
}

// The warp flash: the background drawn into itself in a swirl.
TSpriteSetBundle Warp(const std::string& name) {
  TSpriteSetBundle b;
  b.set.type = 'T';
  b.set.name = name;
  const int s = 40;
  for (int f = 0; f < 8; ++f) {
    TSpritePixels px;
    px.Resize(s, s);
    const double twist = 0.15 + f * 0.12;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        const double dx = x - s / 2.0 + 0.5, dy = y - s / 2.0 + 0.5, r = std::hypot(dx, dy);
        if (r >= s / 2.0) continue;
        const double k = twist * (1 - r / (s / 2.0));
        const int sx = std::clamp(int(std::lround(s / 2.0 + dx * std::cos(k) - dy * std::sin(k))), 0, s - 1);
        const int sy = std::clamp(int(std::lround(s / 2.0 + dx * std::sin(k) + dy * std::cos(k))), 0, s - 1);
        px.present[size_t(y * s + x)] = 1;
        px.value[size_t(y * s + x)] = uint16_t(sy * s + sx);
      }
    b.set.pictures.push_back(Record('T', px, -s / 2, -s / 2));
  }
  return b;
}

// ---- the battle's effects: projectiles by heading, laser segments, birds ----

void Write(const std::string& archivePath, const TSpriteSetBundle& b);

// A projectile's heading frames: frame k (1..72) flies at the heading (k - 1 - shift) x 5 degrees
// (0 up, 90 to the right), drawn as a shell, a rocket with fins or a bolt.
DepthSet ProjectileSet(const std::string& name, int shift, int shape) {
  return MakeDepthSet(name, 72, 24, 24, 12, 14, [&](Canvas& c, int k) {
    const double heading = ((k + shift) % 72) * 5.0;
    const double a = heading * M_PI / 180 - M_PI / 2;
    if (shape == 0) {
      c.Ellipsoid(0, 0, 3, 2.5, 2.5, 2.5, kMetal, a);
    } else if (shape == 1) {
      c.Ellipsoid(0, 0, 3, 6, 1.6, 1.6, kBlock(1), a);
      c.Box(-6, -3, 2, -4, 3, 4, kMetal, a);
    } else {
      c.Ellipsoid(0, 0, 3, 5, 1.2, 1.2, kMetal, a);
    }
  }, {0, 0, 0, 0, 0, 0, -6, 0, 0});
}

// The segment set of a laser type: picture P = 9 + s + 17 (major step positive) + 34 (major axis
// y) + 68 (first segment) + 136 (level - 1), an 8-pixel stroke with the minor step s (-8..8).
TSpriteSetBundle LaserSegmentSet(const std::string& name, int type) {
  TSpriteSetBundle b;
  b.set.type = 'A';
  b.set.name = name;
  for (int p = 1; p <= 408; ++p) {
    const int level = (p - 1) / 136 + 1, r = (p - 1) % 136;
    const bool first = r / 68 == 1, alongY = r % 68 / 34 == 1, positive = r % 34 / 17 == 1;
    const int step = r % 17 - 8;
    const int major = positive ? 8 : -8;
    const double dx = alongY ? step : major, dy = alongY ? major : step;
    TSpritePixels px;
    px.Resize(24, 24);
    const double bright = 0.45 + 0.25 * level;
    for (int k = 0; k <= 16; ++k) {
      const double t = k / 16.0;
      for (int w = -1; w <= 1; ++w) {
        const int x = int(std::lround(12 + dx * t + (alongY ? w : 0))), y = int(std::lround(12 + dy * t + (alongY ? 0 : w)));
        if (x < 0 || y < 0 || x >= 24 || y >= 24) continue;
        const size_t i = size_t(y * 24 + x);
        const int alpha = w == 0 ? 8 : 4;
        const int hot = w == 0 ? 255 : 160;
        const int cr = type == 1 ? hot : type == 3 ? 90 : 120, cg = type == 2 ? hot : 120, cb = type == 3 ? hot : 90;
        px.present[i] = 1;
        px.aux[i] = uint8_t(std::max<int>(px.aux[i], alpha));
        px.value[i] = Rgb(int(cr * bright * (first ? 1.0 : 0.9)), int(cg * bright), int(cb * bright));
      }
    }
    b.set.pictures.push_back(Record('A', px, -12, -12));
  }
  return b;
}

// A bird seen from above: frames 1..36 turning (heading 10 x (n - 1)), then six headings of six
// wing beats (37 + 6 x sector + beat); the shadow set has the same outlines.
void BirdSets(const std::string& base, int kind) {
  TSpriteSetBundle bird, shadow;
  bird.set.type = 'X';
  bird.set.name = base;
  shadow.set.type = 'S';
  shadow.set.name = base;
  bird.palette.assign(512, 0);
  for (int i = 1; i < 256; ++i)
    bird.palette[size_t(i)] = kind == 1 ? Rgb(60 + i / 3, 45 + i / 4, 30 + i / 6) : Rgb(90 + i / 2, 90 + i / 2, 100 + i / 2);
  for (int n = 1; n <= 72; ++n) {
    double heading = 0, spread = 1;
    if (n <= 36) {
      heading = (n - 1) * 10.0;
    } else {
      heading = (n - 37) / 6 * 60.0;
      spread = 0.4 + 0.6 * std::fabs(std::cos((n - 37) % 6 * M_PI / 6));
    }
    const double hx = std::sin(heading * M_PI / 180), hy = -std::cos(heading * M_PI / 180) * 0.75;
    TSpritePixels px, sh;
    px.Resize(24, 24);
    sh.Resize(24, 24);
    auto dot = [&](double x, double y, int shade) {
      const int ix = int(std::lround(12 + x)), iy = int(std::lround(12 + y));
      if (ix < 0 || iy < 0 || ix >= 24 || iy >= 24) return;
      const size_t i = size_t(iy * 24 + ix);
      px.present[i] = sh.present[i] = 1;
      px.value[i] = uint16_t(shade);
    };
    for (double t = -4; t <= 4; t += 0.5) dot(hx * t, hy * t, 200);
    for (double t = 0; t <= 9 * spread; t += 0.5)
      for (int side : {-1, 1}) dot(-hy / 0.75 * t * side - hx * t * 0.3, hx * 0.75 * t * side - hy * t * 0.3, 120);
    bird.set.pictures.push_back(Record('X', px, -12, -12));
    shadow.set.pictures.push_back(Record('S', sh, -12, -12));
  }
  Write(base + ".gmx", bird);
  Write(base + ".gms", shadow);
}

// The number n of a series name prefix + n + ".gma", or -1.
int SeriesNumber(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return -1;
  return std::atoi(name.c_str() + prefix.size());
}

// ---- writing ----

std::string OutputRoot;
int WrittenSets = 0;

void Write(const std::string& archivePath, const TSpriteSetBundle& b) {
  std::string path = OutputRoot + "/" + archivePath;
  for (auto& ch : path)
    if (ch == '\\') ch = '/';
  std::string why;
  if (!zk::WriteSpriteSetBundle(path, b, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  }
  ++WrittenSets;
}

void WriteDepthSet(const std::string& base, const DepthSet& d, bool shadow = true) {
  Write(base + ".gmz", d.z);
  if (shadow) Write(base + ".gms", d.s);
}

}  // namespace artgen

int main(int argc, char** argv) {
  using namespace artgen;
  if (argc != 3) {
    std::fprintf(stderr, "usage: zk_sprite_art RULES-FOLDER OUTPUT-FOLDER\n");
    return 1;
  }
  zk::IsDisplay565 = true;
  OutputRoot = argv[2];
  try {
    zk::SetGameDataFolder(argv[1]);
    zk::LoadGameInit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::set<std::string> done;
  auto once = [&](const std::string& base) { return done.insert(base).second; };

  // people and animals: every class, nation and sex that has a sprite name
  for (int cls = 1; cls <= 21; ++cls) {
    const auto& def = zk::defhuman.classes[cls];
    const int frames = std::max(1, def.animCount);
    for (int nation = 0; nation <= 3; ++nation)
      for (int sex = 1; sex <= 2; ++sex) {
        const std::string base = zk::PersonSpriteBase(nation, cls, sex);
        if (base.empty() || !once(base)) continue;
        const bool animal = def.classType >= 6;
        const bool armed = def.classType == 1 && def.attackCount > 0;
        auto body = [&](double lie) {
          return [&, lie](Canvas& c, int n) {
            const int perDir = lie > 0 ? 4 : frames;
            const int dir = n / perDir, f = n % perDir;
            const double l = lie > 0 ? (f + 1) / 4.0 : 0.0;
            if (animal)
              DrawAnimal(c, dir, double(f) / perDir, def.classType, l);
            else
              DrawPerson(c, dir, double(f) / perDir, armed, l, false);
          };
        };
        // the head hangs at the anchor (x offset, depth offset, y offset from the drawing position);
        // the shot and its flash leave the gun's muzzle
        WriteDepthSet("people\\" + base, MakeAnchoredDepthSet(base, 6 * frames, 32, 44, 16, 38, body(0), [&](int n) {
                        std::vector<int16_t> a = {0, 4, -23};
                        const double angle = DirectionAngle(n / frames);
                        for (double x : {10.0, 11.0}) {
                          const auto muzzle = AnchorOf(x, 3, 15, angle);
                          a.insert(a.end(), muzzle.begin(), muzzle.end());
                        }
                        return a;
                      }, 0x806040));
        WriteDepthSet("people\\" + base + "-fal", MakeDepthSet(base + "-fal", 6 * 4, 44, 44, 22, 38, body(1)));
      }
  }
  for (int sex = 1; sex <= 2; ++sex)
    for (int head = 0; head <= 9; ++head) {
      // 36 headings in two blocks (standing and lying); a head for each first digit of a face
      // code, head 0 also for people without one
      const std::string base = std::string(sex == 1 ? "m-" : "w-") + std::to_string(head) + "head";
      WriteDepthSet("people\\" + base,
                    MakeDepthSet(base, 72, 12, 14, 6, 12, [&](Canvas& c, int n) { DrawHead(c, (n % 36) / 6, sex == 2); }),
                    false);
    }
  // the boxes people carry, drawn over their bodies: 18 pictures a direction, picture 1 held
  // still, 2 and 3 standing, 4 to 18 swaying with the walk
  for (const char* b : {"opicak-box", "u-m-eng-box", "u-f-eng-box", "a-m-eng-box", "a-f-eng-box", "r-m-eng-box",
                        "r-f-eng-box"})
    for (int n = 1; n <= 4; ++n) {
      const std::string base = std::string(b) + std::to_string(n);
      if (!once("people\\" + base)) continue;
      const double lift = std::string(b) == "opicak-box" ? -2 : 0;
      WriteDepthSet("people\\" + base, MakeDepthSet(base, 6 * 18, 32, 44, 16, 38, [&](Canvas& c, int k) {
                      const int dir = k / 18, f = k % 18;
                      const double bob = f < 3 ? 0.0 : std::sin((f - 3) / 15.0 * 2 * M_PI) * 0.8;
                      const double s = 2.5 + n * 0.4;
                      c.Box(3, -s, 12 + lift + bob, 3 + 2 * s, s, 12 + lift + bob + 2 * s, kWood, DirectionAngle(dir));
                    }));
    }
  // vehicles: every chassis in every heading and its tilts, every weapon
  for (int ch = 1; ch <= 100; ++ch) {
    const std::string base = zk::VehicleChassisBase(ch);
    if (base.empty() || !once(base)) continue;
    const auto& def = zk::defvehicles.chassis[ch];
    if (def.vehicleType == 3) {
      // a ridden animal: 89 frames a direction; the rider and his saddle in the rider control's set
      WriteDepthSet(base, MakeDepthSet(base, 6 * zk::kMastodonPictures, 80, 64, 40, 52, [&](Canvas& c, int n) {
                      DrawMastodon(c, n / zk::kMastodonPictures, n % zk::kMastodonPictures + 1);
                    }));
      const std::string saddle = zk::VehicleControlBase(ch, 4);
      if (!saddle.empty() && once(saddle))
        WriteDepthSet(saddle, MakeAnchoredDepthSet(saddle, 6 * zk::kMastodonPictures + 72, 48, 56, 24, 44,
                                                   DrawSaddleOrRider, SaddleOrRiderAnchors),
                      false);
      continue;
    }
    if (def.vehicleType == 2) {
      WriteDepthSet(base, MakeAnchoredDepthSet(base, 36, 112, 72, 56, 44, DrawBehemoth, BehemothAnchors));
      continue;
    }
    WriteDepthSet(base, MakeAnchoredDepthSet(base, 72, 48, 40, 24, 26, Posed([&](Canvas& c, int h) { DrawChassis(c, h, def, ch); }),
                                             [&](int n) {
                                               int heading = 0, tilt = 0;
                                               ChassisPose(n, heading, tilt);
                                               return ChassisAnchors(def, ch, heading);
                                             }));
  }
  // the wheels, tracks, skids and air cushions the chassis name as their parts, by their styles:
  // 1 three turns of 36 headings, 2 and 4 three blocks of 72 chassis pictures (the tilted ones at
  // the six main headings), 3 the 36 headings; one anchor each, at the hub
  for (int ch = 1; ch <= 100; ++ch)
    for (const std::string& base : zk::VehiclePartBases(ch)) {
      if (!once(base)) continue;
      int style = 1;
      for (int w = 1; w <= 50; ++w)
        if (zk::VehicleWheelBase(w) == base) style = zk::defvehicles.wheels[w].kind;
      const int count = style == 1 ? 108 : style == 3 ? 36 : 216;
      WriteDepthSet(base, MakeDepthSet(base, count, 32, 20, 16, 10, [&](Canvas& c, int n) {
                      const int block = style == 1 || style == 3 ? 36 : 72;
                      const int g = n % block;
                      const int heading = g < 36 ? g : 6 * ((g - 36) % 6);
                      DrawWheelPart(c, style, heading, n / block);
                    }, {0, 1, 0}));
    }
  // engines and controls over every chassis that takes them, in the chassis' headings and tilts
  for (int ch = 1; ch <= 100; ++ch) {
    if (zk::VehicleChassisBase(ch).empty()) continue;
    const auto& def = zk::defvehicles.chassis[ch];
    for (int e = 1; e <= 5; ++e) {
      const auto& engine = zk::defvehicles.engines[e];
      if (engine.symbol.empty() || !engine.chassisAllowed[ch]) continue;
      const std::string base = "vehicles\\e-" + def.symbol + "-" + engine.symbol;
      if (!once(base)) continue;
      WriteDepthSet(base, MakeDepthSet(base, 72, 48, 40, 24, 26,
                                       Posed([&](Canvas& c, int h) { DrawEngine(c, h, def, ch, engine.symbol); })),
                    false);
    }
    for (int k = 1; k <= 5; ++k) {
      const auto& control = zk::defvehicles.controls[k];
      if (control.symbol.empty() || !control.chassisAllowed[ch]) continue;
      const std::string base = "vehicles\\c-" + def.symbol + "-" + control.symbol;
      if (!once(base)) continue;
      WriteDepthSet(base, MakeDepthSet(base, 72, 48, 40, 24, 26,
                                       Posed([&](Canvas& c, int h) { DrawControl(c, h, control.symbol); })),
                    false);
    }
  }
  for (int w = 1; w <= 200; ++w) {
    const std::string base = zk::WeaponSpriteBase(w);
    if (base.empty() || !once(base)) continue;
    const std::string symbol = zk::defvehicles.weapons[w].symbol;
    // the muzzle (and a second one beside it) where the shots and their flashes start
    const double muzzle = symbol.find("rocket") != std::string::npos ? 5
                          : symbol.find("radar") != std::string::npos || symbol.find("cargo") != std::string::npos ||
                                  symbol.find("crane") != std::string::npos
                              ? 0
                              : 7 + (w % 4) * 2 + 2;
    WriteDepthSet(base, MakeAnchoredDepthSet(base, 36, 36, 28, 18, 16, [&](Canvas& c, int h) { DrawWeapon(c, h, w, symbol); },
                                             [&](int h) {
                                               auto a = AnchorOf(muzzle, 0, 4, h * M_PI / 18.0);
                                               const auto b = AnchorOf(muzzle, 1.5, 4, h * M_PI / 18.0);
                                               a.insert(a.end(), b.begin(), b.end());
                                               return a;
                                             }, 0x806040),
                  false);
  }
  // buildings of every type at levels 0 to 5
  for (int t = 1; t <= 100; ++t)
    for (int level = 0; level <= 5; ++level) {
      const std::string base = zk::BuildingSpriteBase(t, level);
      if (base.empty() || !once(base)) continue;
      const auto& def = zk::defbuildings.buildings[t];
      WriteDepthSet(base, MakeDepthSet(base, 6 * kBuildingVariants, 100, 90, 50, 62,
                                       [&](Canvas& c, int k) { DrawBuilding(c, k % 6, def, level, k / 6); }));
      // the placement preview: the finished building in each direction, without a shadow
      const std::string place = zk::PlacementSpriteBase(t);
      if (level == 0 && !place.empty() && once(place))
        WriteDepthSet(place, MakeDepthSet(place, 6, 100, 90, 50, 62, [&](Canvas& c, int d) { DrawBuilding(c, d, def, 0, 1); }),
                      false);
    }
  // the animated parts of those buildings and the effects they draw
  for (int t = 1; t <= 100; ++t) {
    for (int part : zk::BuildingAnimatedParts(t))
      for (int level = 0; level <= 5; ++level) {
        const std::string base = zk::BuildingAnimSpriteBase(t, level, part);
        if (base.empty() || !once(base)) continue;
        const int kind = zk::defbuildings.buildings[t].kind;
        if (part == 3 && (kind == 32 || kind == 33)) {
          WriteDepthSet(base, MakeAnchoredDepthSet(base, 36, 24, 20, 12, 14, [&](Canvas& c, int f) { DrawTurretMount(c, f); },
                                                   TurretMountAnchors),
                        false);
          continue;
        }
        WriteDepthSet(base, MakeDepthSet(base, kBuildingPartFrames, 16, 20, 8, 14,
                                         [&](Canvas& c, int f) { DrawBuildingPart(c, part, f); }),
                      false);
      }
    for (int e : zk::BuildingEffectsOfType(t)) {
      const std::string file = zk::BuildingEffectFile(e);
      if (!once(file)) continue;
      Write(file, AlphaEffect(file.substr(0, file.size() - 4), 8, 24, BuildingEffectStyle(file)));
    }
  }
  // trees and boulders: every picture variant, trees with their swaying frames
  for (int t = 1; t <= 100; ++t) {
    const std::string base = zk::EnvironmentSpriteBase(t);
    if (base.empty() || !once(base)) continue;
    const auto& def = zk::defenviroments.sets[t];
    const bool tree = def.type == 2;
    const int variants = std::max(1, def.count), frames = tree ? std::max(1, def.animCount) : 1;
    const bool pine = def.ident.find("pine") != std::string::npos || def.name.find("Pine") != std::string::npos;
    WriteDepthSet(base, MakeDepthSet(base, variants * frames, 40, 64, 20, 56, [&](Canvas& c, int n) {
                    if (tree)
                      DrawTree(c, n / frames, n % frames, pine);
                    else
                      DrawBoulder(c, n);
                  }));
  }
  // the common catalogue: crates, flags and the other depth sets, the effects by their kind
  for (const auto& r : zk::CommonSpriteRequests()) {
    if (!once(r.base)) continue;
    const auto files = zk::SpriteRequestFiles(r);
    const std::string& file = files[0];
    const char type = zk::SpriteTypeOfFileName(file);
    const std::string base = file.substr(0, file.size() - 4);
    // the series of time-lapser and sparkle sets stop early, as a series may
    if (SeriesNumber(r.base, "efects\\lapser\\time_lapser_") >= 4 || SeriesNumber(r.base, "efects\\sibcont\\sibcont_") >= 6)
      continue;
    if (r.base.rfind("efects\\missiles\\projektil_", 0) == 0 && type == 'Z') {
      const bool rocket = r.base.find("srock") != std::string::npos || r.base.find("rocket") != std::string::npos;
      const int shift = rocket ? 6 : 0;
      const int shape = r.base.find("mortar") != std::string::npos || r.base.find("balista") != std::string::npos ? 0
                        : rocket                                                                                 ? 1
                                                                                                                 : 2;
      WriteDepthSet(base, ProjectileSet(base, shift, shape), false);
      continue;
    }
    if (type == 'A' && (r.base.find("projektil_end") != std::string::npos || r.base.find("srock_end") != std::string::npos ||
                        r.base.find("srock_start") != std::string::npos)) {
      Write(file, AlphaEffect(base, r.base.find("projektil_end") != std::string::npos ? 144 : 72, 10, 0));
      continue;
    }
    if (type == 'A' && r.base.find("craters") != std::string::npos) {
      Write(file, AlphaEffect(base, 4, r.base.find("big") != std::string::npos ? 48 : 28, 3));
      continue;
    }
    if (type == 'A' && r.base.rfind("efects\\flash\\", 0) == 0) {
      Write(file, FlashSet(base));
      continue;
    }
    if (type == 'A' && r.base.find("plamenomet") != std::string::npos) {
      Write(file, AlphaEffect(base, 16, 20, 0));
      continue;
    }
    if (r.base.rfind("efects\\pools\\", 0) == 0) {
      // a dead body's pool, 13 frames spreading from a drop to a flat stain of its kind's shape
      const int kind = std::stoi(r.base.substr(r.base.rfind('_') + 1));
      WriteDepthSet(base, MakeDepthSet(base, 13, 40, 24, 20, 12, [&](Canvas& c, int n) {
                      const double grow = 0.25 + 0.75 * n / 12.0;
                      std::mt19937 blots(uint32_t(kind * 97));
                      c.Ellipsoid(0, 0, 0.3, 9 * grow, 5.5 * grow, 0.6, kBlock(1), kind * 0.4);
                      for (int k = 0; k < 3; ++k) {
                        const double bx = int(blots() % 11) - 5.0, by = int(blots() % 7) - 3.0;
                        c.Ellipsoid(bx * grow, by * grow, 0.3, 4 * grow, 3 * grow, 0.6, kBlock(1), kind * 0.4);
                      }
                    }, {}, 0x0C1270), false);
      continue;
    }
    if (r.base == zk::kVehicleFlagSet) {
      // a vehicle's pennant on a short pole at each of the 36 headings, blowing backwards
      WriteDepthSet(base, MakeDepthSet(base, 36, 24, 32, 12, 26, [&](Canvas& c, int h) {
                      const double a = h * M_PI / 18.0;
                      c.Cylinder(0, 0, 7, 14, 0.5, 2, kMetal, a);
                      c.Box(-7, -0.4, 10, -1, 0.4, 14, kBlock(1), a);
                    }), false);
      continue;
    }
    switch (type) {
      case 'Z': {
        const bool crate = r.base.find("box") != std::string::npos;
        const bool flag = r.base.find("vlajka") != std::string::npos;
        const bool grass = r.base.rfind("grass\\", 0) == 0;
        // box sets: picture 5 x direction + 6 - size; the artefacts one picture
        const bool box = crate && r.base.find("misc\\box") == 0;
        auto set = MakeDepthSet(base, box ? 30 : crate ? 1 : 4, 32, 40, 16, 32, [&](Canvas& c, int n) {
          if (grass) {
            std::mt19937 tufts(uint32_t(r.base.size() * 31 + n));
            for (int k = 0; k < 7; ++k) {
              const int tx = int(tufts() % 13) - 6;
              const int ty = int(tufts() % 9) - 4;
              c.Ellipsoid(tx, ty, 1.5 + n * 0.5, 0.8, 0.8, 2 + n, kLeaf);
            }
          } else if (crate) {
            if (box) DrawCrate(c, int(r.base.back() - '0'), n / 5, 5 - n % 5);
            else DrawCrate(c, int(r.base.back() - '0'), 0, 3);
          } else if (flag) {
            c.Cylinder(0, 0, 12, 24, 0.7, 2, kWood);
            c.Box(1, -0.5, 16 + n % 2, 11, 0.5, 24, kBlock(1));
          } else {
            c.Ellipsoid(0, 0, 6, 5, 5, 5, kBlock(1));
            c.Cylinder(0, 0, 12, 6, 0.8, 2, kMetal);
          }
        });
        WriteDepthSet(base, set, r.how == zk::ESpriteLoad::GmzGms);
        break;
      }
      case 'A': {
        const bool smoke = r.base.find("smoke") != std::string::npos || r.base.find("oblacky") != std::string::npos ||
                           r.base.find("craters") != std::string::npos;
        const bool sib = r.base.find("sib") != std::string::npos || r.base.find("lapser") != std::string::npos;
        const bool small = r.base.find("loga") != std::string::npos || r.base.find("kliknahex") != std::string::npos ||
                           r.base.find("textiky") != std::string::npos || r.base.find("talk") != std::string::npos;
        if (r.base == "misc\\textiky") Write(file, KeyHintLetters(base));
        else Write(file, AlphaEffect(base, small ? 2 : 8, small ? 16 : 32, smoke ? 1 : sib ? 2 : 0));
        break;
      }
      case 'X':
        if (r.base.find("cursors\\") == 0) Write(file, CursorArt(base, r.base));
        else Write(file, PaletteIcon(base, 3));
        break;
      case 'E': Write(file, Wavelet(base, int(r.base[r.base.size() - 5] - '0'))); break;
      case 'T': Write(file, Warp(base)); break;
      default: break;
    }
  }
  // the laser beams' segments and end flashes, and the birds (loaded when the world drawing starts)
  for (int type = 1; type <= 3; ++type) {
    const std::string n = std::to_string(type);
    Write("efects\\lasers\\lasseg_" + n + ".gma", LaserSegmentSet("efects\\lasers\\lasseg_" + n, type));
    Write("efects\\lasers\\lasseg_end_" + n + ".gma", AlphaEffect("efects\\lasers\\lasseg_end_" + n, 4, 16, 2));
  }
  for (int kind = 1; kind <= 2; ++kind) BirdSets("enviroment\\ptak" + std::to_string(kind), kind);
  std::printf("zk_sprite_art: %d sprite-set files written to %s\n", WrittenSets, OutputRoot.c_str());
  return 0;
}
