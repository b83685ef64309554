// Unit and side palettes: copies of the base palettes of the sprite sets with 24-entry ramps of
// a side's colour and of a person's own colours painted into fixed blocks, their shaded halves,
// the per-side projectile, cursor and flag palettes and the 7 x 7 grid of grass palettes.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "engine/graphics/U_pic2.h"

namespace zk {

// Blocks 1 to 7 of a palette: 24 entries each from entry 1.
constexpr int kRampLength = 24;
constexpr int RampBlockStart(int block) { return 1 + kRampLength * (block - 1); }

// Fixed colours as 0x00BBGGRR.
constexpr uint32_t kNeutralBrown = 112 | 88 << 8 | 64 << 16;
constexpr uint32_t kTigerOrange = 200 | 139 << 8 | 61 << 16;
constexpr uint32_t kFaceShadow = 96 | 48 << 8 | 48 << 16;
constexpr uint32_t kCursorColours[4] = {127 | 127 << 8 | 127 << 16, 112 | 207 << 8 | 112 << 16,
                                        207 | 112 << 8 | 112 << 16, 255 | 255 << 8 | 0 << 16};

TPalette16 CopyPalette(const TPalette16& source, const char* tag = nullptr);
void CopyPaletteInto(TPalette16& destination, const TPalette16& source);
// Releases a palette together with its colour-profile registrations.
void ReleasePalette(TPalette16& palette);

// Paints `count` entries from `first`: a ramp from a dark, saturated shade up to the colour.
void BuildSideColourRamp(uint16_t* palette, int first, int count, double factor, uint32_t colour);
// The ramp's red, green and blue values before they become display colours.
std::vector<std::array<int, 3>> SideColourRampChannels(int count, double factor, uint32_t colour);
inline void PaintRampBlock(TPalette16& palette, int block, uint32_t colour) {
  if (!palette.empty()) BuildSideColourRamp(palette.data(), RampBlockStart(block), kRampLength, 1.0, colour);
}
uint32_t DarkenColour(uint32_t colour);
void BrightenPalette(uint16_t* palette, double x);
void ScalePalette(uint16_t* destination, const uint16_t* source, int percent);

// The apemen's uniform blocks 2 to 4 by class (12 apeman, 15 soldier, 16 engineer, 17 kamikaze).
void PaintApemanUniform(TPalette16& palette, int32_t humanClass, uint32_t sideColour, uint32_t colour1);

// What a person's palettes are painted from.
struct TPersonLook {
  int32_t classType = 1;  // 6 apeman, 7 critter, 8 tiger
  int32_t humanClass = 1;
  int32_t side = 1;
  uint32_t sideColour = 0, colour1 = 0, colour2 = 0;  // S, K and H
  std::string faceCode;
  int32_t faceKind = 1;
  bool important = false;
  bool hasMaster = false;
  uint32_t masterColour = 0;
  bool operator==(const TPersonLook&) const = default;
};
struct TPersonPalettes {
  TPalette16 body, head, fall, extra;
};
// Copies the base palettes (any may be empty) and paints them for the person.
TPersonPalettes PreparePersonPalettes(const TPersonLook& look, const TPalette16& baseBody, const TPalette16& baseHead,
                                      const TPalette16& baseFall, const TPalette16& baseExtra);
// The seven head colours: face shadow, then K, with the face code's letters choosing H.
std::array<uint32_t, 7> HeadColours(uint32_t colour1, uint32_t colour2, const std::string& faceCode);

struct TVehicleLook {
  uint32_t sideColour = 0;
  int32_t side = 1;
  int32_t controlMode = 1;  // 3: ridden animal
  bool driverless = false;
  bool importantDriver = false;
};
struct TVehiclePalettes {
  TPalette16 chassis, weapon, engine, control;
};
TVehiclePalettes PrepareVehiclePalettes(const TVehicleLook& look, const TPalette16& chassis, const TPalette16& weapon,
                                        const TPalette16& engine, const TPalette16& control);

// The colour of a unit's side; in campaign 1, mission 15 the people of side 5 wear side 7's.
uint32_t UnitSideColour(int32_t side, bool person, bool campaignOneMissionFifteen);

// A dead body's palette, scaled to 70 %: a wreck's from its chassis palette (block 1 the side's
// colour, neutral brown for side 0; block 2 neutral brown), a person's from the fall palette with
// the seven colours of the person kept with the body.
struct TDeadBodyLook {
  bool wreck = false;
  int32_t side = 0;
  uint32_t sideColour = 0, colour1 = 0, colour2 = 0;  // K and H
  std::string faceCode;
  int32_t faceKind = 1;
};
TPalette16 PrepareDeadBodyPalette(const TDeadBodyLook& look, const TPalette16& base);

// A copy of a base palette with block 1 in the side colour and its shaded half (buildings, flags,
// building weapons).
TPalette16 SideCopyWithShade(const TPalette16& base, uint32_t sideColour);
// The four recoloured copies of a cursor palette.
std::array<TPalette16, 4> PrepareCursorPalettes(const TPalette16& cursor);

// The per-side copies of the projectile palettes: [side 0..8][rocket 0..4] (siberite rockets of
// two nations, then the rockets of the three nations); side 0 holds the base palettes themselves.
extern std::array<std::array<TPalette16, 5>, 9> ProjectilePalettes;
void PrepareProjectilePalettes();
// The four recoloured copies kept beside a cursor slot's palette.
void PrepareCursorSlotPalettes(int32_t slot);
// Connects the sprite catalogue to these palette builders; called once by the program's start-up.
void InstallSpritePaletteHooks();

// The 7 x 7 grid of a grass palette: rows from grey to the registered colours, columns from
// darker to brighter; cell (r, c) at [r - 1][c - 1], the centre (4, 4) as given.
using TGrassGrid = std::array<std::array<TPalette16, 7>, 7>;
void BuildGrassVariants(TGrassGrid& grid);
// The grids of every ground type's grass kinds: key (ground type, state 1 normal or 2 trampled,
// kind from 0). The centre of each is the grass set's palette, registered again with the colour
// profiles; the cells of column 4 are registered by their row.
extern std::map<std::tuple<int32_t, int32_t, int32_t>, TGrassGrid> GrassGrids;
void RegisterGroundPalettes();

}  // namespace zk
