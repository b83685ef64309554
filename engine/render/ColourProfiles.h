// Colour profiles: text files of rules ("colors.txt") that recolour registered palettes without
// touching the sprite files, the registrations that keep each palette's clean colours, and the
// two builders of a palette's second half (the shaded half and the placement-preview colours).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/U_pic2.h"

namespace zk {

// Registration kinds.
enum : int32_t {
  kProfileOther = 0,
  kProfileTerrain = 1,
  kProfileGrass = 2,
  kProfileTree = 3,
  kProfileSingleTree = 4,
  kProfileBoulder = 5,
  kProfileHuman = 6,
  kProfileVehicle = 7,
  kProfileBuilding = 8,
};

struct TProfilePalette {
  uint16_t* palette = nullptr;  // the registered 512 entries
  int32_t kind = 0, subKind = 0, index = 0;
  std::vector<uint16_t> kept;   // 512 entries as registered
  double working[256][3] = {};  // red, green, blue of entries 0..255
  std::string label;            // at most 40 characters
};

// One condition or action of a profile block.
struct tcolorcom {
  bool notFlag = false;
  uint8_t code = 0;
  int32_t n1 = 0, n2 = 0, n3 = 0;
  std::string text;
};
struct TColourProfileBlock {
  std::vector<tcolorcom> conditions, actions;
};
struct TColourProfile {
  std::vector<TColourProfileBlock> blocks;
};

// Condition and action codes.
enum : uint8_t {
  kCondType = 1, kCondSubtype = 2, kCondIndex = 3, kCondInident = 4, kCondIdent = 5,
  kActRgb = 21, kActAll = 22, kActHue = 23, kActSat = 24, kActAdd = 25, kActContr = 26,
};

extern std::vector<std::unique_ptr<TProfilePalette>> ProfilePaletteList;
extern std::unique_ptr<TColourProfile> GlobalColourProfile, MissionColourProfile;

void BuildShadedPaletteHalf(uint16_t* palette);
void MakePlacementPalette(uint16_t* palette);
void RegisterProfilePalette(uint16_t* palette, int32_t kind, int32_t subKind, const std::string& label, int32_t index);
// Drops every registration of the palette and empties it.
void FreeRegisteredPalette(TPalette16& palette);
// Drops the registration of a palette about to be freed (none: nothing happens).
void ForgetProfilePalette(const uint16_t* palette);
void RestoreProfilePalette(uint16_t* palette);
void ReapplyProfilePalette(size_t registration);

// Parses a profile; none when the file does not exist. A malformed number raises the reader's
// EReadException naming the file and line.
std::unique_ptr<TColourProfile> LoadColourProfile(const std::string& fileName);
std::unique_ptr<TColourProfile> ParseColourProfile(const std::string& bytes, const std::string& fileName);
// The global profile "data\GlobalColorProfile\colors.txt" and the mission's.
void LoadColourProfiles(const std::string& missionProfile);
void FreeColourProfiles();
// The editor's form of a profile; it reads back to the same commands (several "not" as one,
// an empty command after the first one gone).
std::string WriteColourProfile(const TColourProfile& profile);

}  // namespace zk
