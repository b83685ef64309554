/*
 * Turns base palettes into recoloured ones for persons, vehicles, dead bodies, cursors, rockets
 * and grass. The person, vehicle and dead body builders copy their bases and paint colour ramps
 * into fixed blocks; brightening, scaling and shading follow the painting because they work on the
 * colours already there. An empty palette stands for none and passes through unpainted. Ramp
 * values are kept in a table per thread, so a repeated colour costs a lookup. The sprite catalogue
 * reaches several of these builders through hooks, which InstallSpritePaletteHooks sets.
 */
#include "engine/render/UColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "engine/graphics/Colors.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/world/RuleTables.h"

namespace zk {

namespace ucolors {

// In the default rounding mode ties go to the even neighbour, so 0.5 gives 0 and 2.5 gives 2.
int RoundEven(double v) { return int(std::nearbyint(v)); }
uint8_t ClampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// colours[0] goes to block 1 at entries 1 to 24 and colours[6] to block 7 at entries 145 to 168;
// entry 0 is left alone.
void PaintBlocks(TPalette16& p, const std::array<uint32_t, 7>& colours) {
  for (int b = 1; b <= 7; ++b) PaintRampBlock(p, b, colours[size_t(b - 1)]);
}

}  // namespace ucolors

// Paints over blocks the caller may already have filled, so it must follow the general painting. A
// class without a case keeps what it had. Colour 0 paints a black ramp; it does not skip the
// block.
void PaintApemanUniform(TPalette16& p, int32_t humanClass, uint32_t S, uint32_t K) {
  switch (humanClass) {
    case 12:
      for (int b = 2; b <= 4; ++b) PaintRampBlock(p, b, K);
      break;
    case 15:
      PaintRampBlock(p, 2, K);
      PaintRampBlock(p, 3, 0);
      PaintRampBlock(p, 4, 0);
      break;
    case 16:
      PaintRampBlock(p, 2, K);
      PaintRampBlock(p, 3, 0);
      PaintRampBlock(p, 4, K);
      break;
    case 17:
      PaintRampBlock(p, 2, K);
      PaintRampBlock(p, 3, K);
      PaintRampBlock(p, 4, S);
      break;
    default: break;
  }
}

// The result has kPaletteEntries entries, with zeros where the source is short. An empty source
// stays empty, which later steps take as no palette to paint. The tag has no effect.
TPalette16 CopyPalette(const TPalette16& source, const char*) {
  if (source.empty()) return {};
  TPalette16 p(source);
  p.resize(kPaletteEntries, 0);
  return p;
}

// An empty source leaves the destination untouched, and a short one replaces only its own length;
// entries past it keep their earlier values.
void CopyPaletteInto(TPalette16& destination, const TPalette16& source) {
  if (source.empty()) return;
  destination.resize(kPaletteEntries, 0);
  std::copy(source.begin(), source.begin() + std::min<size_t>(source.size(), kPaletteEntries), destination.begin());
}

void ReleasePalette(TPalette16& palette) { FreeRegisteredPalette(palette); }

// Works out n steps from a dark, saturated shade towards the colour. The strongest channel grows
// with t, and the weaker ones are pushed down by a power that fades along the ramp. For n = 24, x
// = 1 and channels 240, 120, 0, step 0 has v = 10, 5, 0 and e about 2.92, giving 10, 1, 0; step 23
// gives 238, 118, 0, just short of the colour.
std::vector<std::array<int, 3>> SideColourRampChannels(int n, double x, uint32_t colour) {
  std::vector<std::array<int, 3>> ramp;
  if (n <= 0) return ramp;
  const double c[3] = {double(ucolors::RoundEven((colour & 0xFF) * x)), double(ucolors::RoundEven(((colour >> 8) & 0xFF) * x)),
                       double(ucolors::RoundEven(((colour >> 16) & 0xFF) * x))};
  int m = 0;
  for (int i = 1; i < 3; ++i)
    if (c[i] > c[m]) m = i;
  for (int k = 0; k < n; ++k) {
    const double t = k == 0 ? 0.0 : n * std::pow(double(k) / n, 1.2);
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = c[i] * (t + 1) / n;
    std::array<int, 3> out{};
    // The strongest channel is zero, so all are, and the ratio below would divide by zero.
    if (v[m] == 0) {
      for (int i = 0; i < 3; ++i) out[size_t(i)] = ucolors::RoundEven(v[i]);
    } else {
      // t does not exceed k, so e stays at 1 or above and the weaker channels can be lowered but
      // not raised.
      const double e = (n - t - 1) / 12 + 1;
      for (int i = 0; i < 3; ++i) {
        const double ratio = v[i] / v[m];
        out[size_t(i)] = ratio == 0 ? 0 : ucolors::RoundEven(std::pow(ratio, e) * v[m]);
      }
    }
    ramp.push_back(out);
  }
  return ramp;
}

namespace {

// The ramps already worked out, by their length, factor and colour: every person of a side asks
// for the same few, and each costs a power per channel and step. The channels do not depend on
// the display's pixel format, so a ramp stays right when that changes.
struct TRampKey {
  int n;
  uint64_t factorBits;
  uint32_t colour;
  bool operator==(const TRampKey&) const = default;
};
struct TRampKeyHash {
  size_t operator()(const TRampKey& k) const {
    return std::hash<uint64_t>()(k.factorBits ^ (uint64_t(k.colour) << 20) ^ uint64_t(uint32_t(k.n)) * 0x9E3779B97F4A7C15ull);
  }
};
constexpr size_t kMostRampsKept = 4096;

// Each thread has its own table, so no lock is needed. The returned reference may die at a later
// call on the same thread, which can empty the table; use it at once, as BuildSideColourRamp does.
const std::vector<std::array<int, 3>>& KnownRampChannels(int n, double x, uint32_t colour) {
  thread_local std::unordered_map<TRampKey, std::vector<std::array<int, 3>>, TRampKeyHash> known;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const TRampKey key{n, bits, colour};
  if (const auto it = known.find(key); it != known.end()) return it->second;
  if (known.size() >= kMostRampsKept) known.clear();
  return known.emplace(key, SideColourRampChannels(n, x, colour)).first->second;
}

}  // namespace

// The palette must have room for n entries from first; a count of zero or less writes nothing.
// Channels can exceed 255 when the factor is above 1, hence the clamped conversion.
void BuildSideColourRamp(uint16_t* palette, int first, int n, double x, uint32_t colour) {
  if (!palette) return;
  const auto& ramp = KnownRampChannels(n, x, colour);
  for (int k = 0; k < int(ramp.size()); ++k)
    palette[first + k] = RGBToColor16Clamped(ramp[size_t(k)][0], ramp[size_t(k)][1], ramp[size_t(k)][2]);
}

// Takes each channel to 30 %, so 200 becomes 60; bits above the three channels are dropped.
uint32_t DarkenColour(uint32_t colour) {
  const int r = ucolors::RoundEven((colour & 0xFF) * 0.3), g = ucolors::RoundEven(((colour >> 8) & 0xFF) * 0.3),
            b = ucolors::RoundEven(((colour >> 16) & 0xFF) * 0.3);
  return uint32_t(r | g << 8 | b << 16);
}

// The factor is added to 1, so 0.7 means 170 %: 100 becomes 170 and 200 is held at 255. It works
// in place on 256 entries, and a second call brightens further.
void BrightenPalette(uint16_t* palette, double x) {
  if (!palette) return;
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    Color16ToRGB(palette[i], r, g, b);
    palette[i] = RGBToColor16(ucolors::ClampByte(ucolors::RoundEven(r * (1 + x))),
                              ucolors::ClampByte(ucolors::RoundEven(g * (1 + x))),
                              ucolors::ClampByte(ucolors::RoundEven(b * (1 + x))));
  }
}

// Each entry is read before it is written, so destination and source may be the same palette, as
// for dead bodies. Only the top is limited, so percent must not be negative.
void ScalePalette(uint16_t* destination, const uint16_t* source, int percent) {
  if (!destination || !source) return;
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    Color16ToRGB(source[i], r, g, b);
    destination[i] = RGBToColor16(uint8_t(std::min(255, ucolors::RoundEven(r * percent / 100.0))),
                                  uint8_t(std::min(255, ucolors::RoundEven(g * percent / 100.0))),
                                  uint8_t(std::min(255, ucolors::RoundEven(b * percent / 100.0))));
  }
}

// The loop skips the first character of the code, and case does not matter. The code 1BM puts H at
// indices 2 and 4 and leaves K at the others after the shadow; other letters change nothing.
std::array<uint32_t, 7> HeadColours(uint32_t K, uint32_t H, const std::string& faceCode) {
  std::array<uint32_t, 7> colours{kFaceShadow, K, K, K, K, K, K};
  for (size_t i = 1; i < faceCode.size(); ++i) {
    switch (faceCode[i]) {
      case 'B': case 'b': colours[2] = H; break;
      case 'Y': case 'y': colours[3] = H; break;
      case 'M': case 'm': colours[4] = H; break;
      case 'C': case 'c': colours[5] = H; break;
      case 'O': case 'o': colours[6] = H; break;
      default: break;
    }
  }
  return colours;
}

// Class types 8 and 7 return early with an empty head and an unpainted fall copy. For the others
// the order of painting matters, since later steps overwrite blocks and reuse the colour list.
TPersonPalettes PreparePersonPalettes(const TPersonLook& look, const TPalette16& baseBody, const TPalette16& baseHead,
                                      const TPalette16& baseFall, const TPalette16& baseExtra) {
  TPersonPalettes p;
  const uint32_t S = look.sideColour, K = look.colour1, H = look.colour2;
  p.body = CopyPalette(baseBody);
  p.fall = CopyPalette(baseFall);
  p.extra = CopyPalette(baseExtra);
  PaintRampBlock(p.extra, 1, S);
  PaintRampBlock(p.extra, 2, K);
  PaintRampBlock(p.extra, 3, H);
  if (look.classType == 8) {
    PaintRampBlock(p.body, 1, look.hasMaster ? look.masterColour : kTigerOrange);
    return p;
  }
  if (look.classType == 7) return p;
  PaintRampBlock(p.body, 1, S);
  PaintRampBlock(p.body, 2, K);
  if (look.classType == 6) {
    PaintRampBlock(p.body, 1, look.side == 0 ? K : S);
    PaintApemanUniform(p.body, look.humanClass, S, K);
  }
  p.head = CopyPalette(baseHead);
  std::array<uint32_t, 7> colours = HeadColours(K, H, look.faceCode);
  ucolors::PaintBlocks(p.head, colours);
  // Comes after the head is painted, so for these face kinds the shadow reaches block 3 of the
  // fall palette but not of the head.
  if (look.faceKind == 2 || look.faceKind == 3 || look.faceKind == 5) colours[2] = kFaceShadow;
  if (look.classType == 6) {
    PaintRampBlock(p.fall, 1, look.side == 0 ? K : S);
    PaintApemanUniform(p.fall, look.humanClass, S, K);
  } else {
    ucolors::PaintBlocks(p.fall, colours);
  }
  // Done last so that the painted blocks are brightened with the rest of the body; head and fall
  // stay as they are.
  if (look.important && !p.body.empty()) BrightenPalette(p.body.data(), 0.7);
  return p;
}

TVehiclePalettes PrepareVehiclePalettes(const TVehicleLook& look, const TPalette16& chassis, const TPalette16& weapon,
                                        const TPalette16& engine, const TPalette16& control) {
  TVehiclePalettes p{CopyPalette(chassis), CopyPalette(weapon), CopyPalette(engine), CopyPalette(control)};
  const uint32_t S = look.driverless ? DarkenColour(look.sideColour) : look.sideColour;
  // This mode returns before the brightening below, so importantDriver has no effect in it.
  if (look.controlMode == 3) {
    PaintRampBlock(p.chassis, 1, look.side == 0 ? kNeutralBrown : S);
    PaintRampBlock(p.chassis, 2, kNeutralBrown);
    for (TPalette16* q : {&p.weapon, &p.engine, &p.control}) PaintRampBlock(*q, 1, S);
    return p;
  }
  for (TPalette16* q : {&p.chassis, &p.weapon, &p.engine, &p.control}) {
    PaintRampBlock(*q, 1, S);
    if (look.importantDriver && !q->empty()) BrightenPalette(q->data(), 0.7);
  }
  return p;
}

// A side outside 0 to 8 gives 0, which paints black, and the test keeps the table index in range.
uint32_t UnitSideColour(int32_t side, bool person, bool campaignOneMissionFifteen) {
  if (side < 0 || side > 8) return 0;
  if (person && side == 5 && campaignOneMissionFifteen) side = 7;
  return uint32_t(defsides.sides[side].color);
}

TPalette16 PrepareDeadBodyPalette(const TDeadBodyLook& look, const TPalette16& base) {
  TPalette16 p = CopyPalette(base);
  if (p.empty()) return p;
  if (look.wreck) {
    PaintRampBlock(p, 1, look.side == 0 ? kNeutralBrown : look.sideColour);
    PaintRampBlock(p, 2, kNeutralBrown);
  } else {
    const uint32_t K = look.colour1, H = look.colour2;
    std::array<uint32_t, 7> colours = HeadColours(K, H, look.faceCode);
    // H takes the place of the face shadow that HeadColours put first, and for face kinds 2, 3 and
    // 5 it goes to index 2 as well.
    colours[0] = H;
    if (look.faceKind == 2 || look.faceKind == 3 || look.faceKind == 5) colours[2] = colours[0];
    ucolors::PaintBlocks(p, colours);
  }
  ScalePalette(p.data(), p.data(), 70);
  return p;
}

TPalette16 SideCopyWithShade(const TPalette16& base, uint32_t sideColour) {
  TPalette16 p = CopyPalette(base);
  if (p.empty()) return p;
  PaintRampBlock(p, 1, sideColour);
  // The shaded half has to follow the ramp, or it would be made from the unpainted colours.
  BuildShadedPaletteHalf(p.data());
  return p;
}

std::array<TPalette16, 4> PrepareCursorPalettes(const TPalette16& cursor) {
  std::array<TPalette16, 4> out;
  if (cursor.empty()) return out;
  for (int i = 0; i < 4; ++i) {
    out[size_t(i)] = CopyPalette(cursor, "cur");
    PaintRampBlock(out[size_t(i)], 1, kCursorColours[i]);
  }
  return out;
}

std::array<std::array<TPalette16, 5>, 9> ProjectilePalettes;

void PrepareProjectilePalettes() {
  static const char* const kRockets[5] = {"projektil_w-r-srock", "projektil_w-u-srock", "projektil_w-u-rocket",
                                          "projektil_w-r-rocket", "projektil_w-a-rocket"};
  // Clearing everything first leaves an empty palette on all sides for a rocket whose sprite slot
  // is missing, even on a repeated run.
  for (auto& side : ProjectilePalettes)
    for (auto& p : side) p.clear();
  for (int k = 0; k < 5; ++k) {
    TSpriteSlot* slot = FindSpriteSlot(std::string("efects\\missiles\\") + kRockets[k]);
    if (!slot || slot->palette.empty()) continue;
    // Side 0's ramp goes straight into the slot's own palette. The other sides copy that and
    // repaint block 1, so side 0's colour does not remain in them.
    PaintRampBlock(slot->palette, 1, uint32_t(defsides.sides[0].color));
    ProjectilePalettes[0][size_t(k)] = slot->palette;
    for (int side = 1; side <= 8; ++side) {
      TPalette16& p = ProjectilePalettes[size_t(side)][size_t(k)];
      p = CopyPalette(slot->palette, "paleta projetilu");
      PaintRampBlock(p, 1, uint32_t(defsides.sides[side].color));
    }
  }
}

void PrepareCursorSlotPalettes(int32_t slot) {
  if (slot < 1 || slot > 100 || CursorSlots[size_t(slot)].name.empty()) return;
  TSpriteSlot* s = FindSpriteSlot("cursors\\" + CursorSlots[size_t(slot)].name);
  if (!s || s->palette.empty()) return;
  CursorSlots[size_t(slot)].copies = PrepareCursorPalettes(s->palette);
}

void InstallSpritePaletteHooks() {
  SpritePaletteHooks.buildShadedHalf = BuildShadedPaletteHalf;
  SpritePaletteHooks.makePlacement = MakePlacementPalette;
  SpritePaletteHooks.sideRamp = BuildSideColourRamp;
  SpritePaletteHooks.registerPalette = RegisterProfilePalette;
  SpritePaletteHooks.forgetPalette = ForgetProfilePalette;
  SpritePaletteHooks.prepareProjectiles = PrepareProjectilePalettes;
  SpritePaletteHooks.prepareCursor = PrepareCursorSlotPalettes;
}

// Finishes column 4 first, then scales the other columns of each row from it. An empty cell in
// column 4 starts as a copy of the centre, so row 7 equals the centre unless the caller filled it.
void BuildGrassVariants(TGrassGrid& grid) {
  auto cell = [&](int r, int c) -> TPalette16& { return grid[size_t(r - 1)][size_t(c - 1)]; };
  if (cell(4, 4).empty()) return;
  for (int r = 1; r <= 7; ++r)
    if (cell(r, 4).empty()) cell(r, 4) = CopyPalette(cell(4, 4), "trava");
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    Color16ToRGB(cell(1, 4)[size_t(i)], r, g, b);
    // The division is in whole numbers: channels 100, 150, 50 give grey 120 and the result 46, 51,
    // 41. Row 1 is rewritten in place, so another run without refilling it would grey it further.
    const double grey = (4 * r + 5 * g + b) / 10;
    cell(1, 4)[size_t(i)] = RGBToColor16Clamped(ucolors::RoundEven(0.1 * r + 0.3 * grey), ucolors::RoundEven(0.1 * g + 0.3 * grey),
                                                ucolors::RoundEven(0.1 * b + 0.3 * grey));
  }
  auto blend = [&](int target, int a, int b, double w) {
    for (int i = 0; i < 256; ++i) {
      uint8_t ar, ag, ab, br, bg, bb;
      Color16ToRGB(cell(a, 4)[size_t(i)], ar, ag, ab);
      Color16ToRGB(cell(b, 4)[size_t(i)], br, bg, bb);
      cell(target, 4)[size_t(i)] = RGBToColor16Clamped(ucolors::RoundEven(w * ar + (1 - w) * br),
                                                       ucolors::RoundEven(w * ag + (1 - w) * bg),
                                                       ucolors::RoundEven(w * ab + (1 - w) * bb));
    }
  };
  // Rows 1, 4 and 7 are the fixed points and must be ready by now. The weight is the first row's
  // share: row 3 is 25 % of row 1 and 75 % of row 4.
  blend(2, 1, 4, 0.5);
  blend(3, 1, 4, 0.25);
  blend(5, 4, 7, 0.75);
  blend(6, 4, 7, 0.5);
  static const int kColumns[6] = {1, 2, 3, 5, 6, 7};
  static const int kPercents[6] = {76, 84, 92, 108, 116, 124};
  for (int r = 1; r <= 7; ++r) {
    for (int k = 0; k < 6; ++k) {
      TPalette16& dst = cell(r, kColumns[k]);
      if (dst.empty()) dst = CopyPalette(cell(r, 4), "trava");
      ScalePalette(dst.data(), cell(r, 4).data(), kPercents[k]);
    }
    // Shading waits until the row is scaled, so that each cell's shaded half matches its own
    // brightness.
    for (int c = 1; c <= 7; ++c) BuildShadedPaletteHalf(cell(r, c).data());
  }
}

}  // namespace zk

namespace zk {

std::map<std::tuple<int32_t, int32_t, int32_t>, TGrassGrid> GrassGrids;

void RegisterGroundPalettes() {
  for (int32_t g = 1; g <= 10; ++g) {
    const tdefgrasstype& type = defgrass.types[g];
    for (int32_t state = 1; state <= 2; ++state) {
      const int32_t count = state == 1 ? type.untrampledCount : type.trampledCount;
      for (int32_t k = 0; k < count && k <= 15; ++k) {
        const std::string& name = state == 1 ? type.untrampled[k] : type.trampled[k];
        TSpriteSlot* slot = FindSpriteSlot("grass\\" + name);
        if (!slot || slot->palette.empty()) continue;
        const std::string label = type.name + (state == 1 ? ": " : ", trampled: ") + name;
        uint16_t* centre = slot->palette.data();
        RestoreProfilePalette(centre);
        RegisterProfilePalette(centre, 2, 4, label + " (4)", k);
        TGrassGrid& grid = GrassGrids[{g, state, k}];
        for (int r = 1; r <= 7; ++r)
          for (int c = 1; c <= 7; ++c) {
            TPalette16& cell = grid[size_t(r - 1)][size_t(c - 1)];
            // Storage is made once and then refilled, so a second run keeps the addresses that are
            // registered below.
            if (cell.empty()) cell.assign(kPaletteEntries, 0);
            std::copy(slot->palette.begin(), slot->palette.end(), cell.begin());
          }
        // Column 4 is registered before the variants are built, because BuildGrassVariants reads
        // that column as it stands and derives the other cells from it.
        for (int r = 1; r <= 7; ++r)
          if (r != 4) RegisterProfilePalette(grid[size_t(r - 1)][3].data(), 2, r, label + " (" + std::to_string(r) + ")", k);
        BuildGrassVariants(grid);
      }
    }
  }
}

}  // namespace zk
