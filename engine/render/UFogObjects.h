// The remembered images of buildings and crates that the viewing side saw and no longer sees. While
// such an object is out of sight the object layer draws its image, shaded, in place of the real
// one: a building as it looked when sight was lost (a copy of its record with its own palettes),
// a crate with its kind. An image goes as soon as any hex it covers comes into view; all images
// belong to the drawn view and are dropped when that view is rebuilt.
//
// Every hex covered by an image carries the count of the images on it in `fogObjectMark` (so two
// overlapping images each keep their own mark; the count stays below 256: beyond that the hex
// keeps 255 and is recounted from the table when an image goes).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/URegPic.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int32_t kMaxFogImages = 1000;

struct TFogImage {
  uint8_t kind = 1;          // 1 building, 2 crate
  int32_t x = 0, y = 0;      // the object's hex
  HexList hexes;             // the covered hexes (absolute); a crate's is its own hex
  pjednotka copy = nullptr;  // a building's copy, drawn like a building (not in the unit table)
  uint8_t dir = 0;           // a crate's direction, its amount and its kind (material)
  int32_t crateAmount = 0;
  int32_t crateKind = 0;
  // A crate's two registered pictures (last frame's and this frame's), its own.
  TRegPic* previous = nullptr;
  TRegPic* current = nullptr;
};

// The table in creation order (removal moves the last image into the freed slot).
const std::vector<TFogImage>& FogObjectImages();
int32_t FogObjectCount();

// Sight of the building or crate was lost: the older images on its hexes go, then a new image is
// made unless the table is full.
void AddBuildingFogObject(const tclovek* building);
void AddCrateFogObject(const tclovek* crate);
// The same after the hexes of the object were refreshed (a hex explored for the first time, a
// crate that appeared out of sight).
void FogBuildingHexes(const tclovek* building);
void FogCrateHex(const tclovek* crate);
// The images on every hex of the unit's shape go (a building seen again).
void TouchShapeHexes(const tclovek* unit);
// A hex came into view: its ground spots are refreshed and every image covering it goes.
void RefreshHexFog(int32_t x, int32_t y);
// Every image goes and the ground spots forget what they showed (the view is rebuilt).
void RefreshFogObjects();
// Every image goes; the ground spots keep what they showed (images and spots read from a save).
void ClearFogObjectImages();
// A crate image lies on the hex.
bool FogObjectAtHex(int32_t x, int32_t y);

// Images read from a saved game: a building's prepared copy (not in the unit table, its palettes
// built; the image owns it from now on) and the hexes it covers; a crate's hex, direction, amount
// and kind. False (and the copy freed) when the table is full.
bool AddSavedBuildingImage(pjednotka copy, const std::vector<HexOffset>& hexes);
bool AddSavedCrateImage(int32_t x, int32_t y, uint8_t dir, int32_t amount, int32_t kind);

// The object pass: every image composed (shaded) and listed, a building's through its copy, a
// crate's from a crate record made of the image (always shown, whatever its appear tick).
void ComposeFogImages();
// The crate record a crate image is drawn from.
const tclovek& CrateFogRecord(const TFogImage& image);
// The seen-by counts of the copies (the view's sight was cleared).
void ClearFogImageSeenBy();

}  // namespace zk
