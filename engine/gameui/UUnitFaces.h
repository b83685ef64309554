// The interface picture of every unit (a person's face, a vehicle's combination, a building's
// kind), one face set per unit identifier with its scaled copies; grids of faces; and the joins
// that give new persons their faces and names.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/UHookSlots.h"
#include "engine/gameui/UFacePictures.h"
#include "engine/world/UUnitTable.h"

namespace zk {

struct TUnitFaceSet {
  std::unique_ptr<TFacePicture> picture;
  std::vector<uint8_t> copy32;  // width x height x 4 bytes
  int32_t width = 0, height = 0;
  // Scaled pictures by requested width and height (a width alone would hand out a picture of
  // another height).
  std::map<std::pair<int, int>, TFacePicture> scaled;
  // Built since the set was last freed (a set without a picture too): freeing it (a new class, a
  // new record under the number) makes the next use build it again.
  bool built = false;
};

struct TScaledFace {
  int32_t width = 0, height = 0, pitch = 0;
  const uint16_t* pixels = nullptr;
  bool is565 = true;
};

constexpr int kMaxScaledFaceWidth = 400;

TUnitFaceSet& UnitFaceSet(int32_t id);  // ids 1..2000 (others share an empty set)
void BuildUnitFaceSet(int32_t id);
// The picture file of a vehicle's or building's face ("" for a person, whose face is drawn, and
// for a building without a menu); a missing file falls back to "Interface\MissingFace.TGA".
std::string UnitFaceFile(const tclovek* unit);
// The set of the unit, built first when it has not been since it was last freed.
TUnitFaceSet& BuiltUnitFaceSet(int32_t id);
bool GetScaledUnitFace(TUnitFaceSet& set, int width, int height, TScaledFace& out);
void FreeUnitFaceSet(TUnitFaceSet& set);
void MoveUnitFaceSet(int32_t from, int32_t to);
void FreeAllUnitFaceSets();

struct TFaceGrid {
  int columns = 0, rows = 0, width = 0, height = 0;
};
TFaceGrid FitFaceGrid(int count, int areaWidth, int areaHeight, int gapX, int gapY, int largestWidth,
                      int largestHeight);
std::string TwoDigitText(int n);
// The file of a vehicle's picture for the nation folder ("Amer\"), empty for an unknown nation.
std::string VehicleFaceFile(const std::string& nationFolder, int nation, int chassis, int engine, int control,
                            int weapon);

// What the faces need from the interface that is still to come.
struct TUnitFaceHooks {
  std::function<std::string()> nationFolder;                 // of the current look, "Amer\"
  std::function<std::string(pjednotka building)> buildingMenuName;  // "" for none (codes 0, 37)
};
TUnitFaceHooks& UnitFaceHooks();
THookSlots UnitFaceHookSlots();

// The global portrait seed counter; every face made from it moves it on by one.
int32_t& PortraitSeedCounter();
// A person's face from its record: generated from its seed, taken from its gallery or given.
void BuildUnitPortrait(pjednotka p, TXichtPortret* object);
// A person's face with its picture drawn (drawn now if it was not yet), or nullptr when the person
// has no face or its picture cannot be drawn.
TXichtPortret* DrawnUnitPortrait(const tclovek* u);
void FreeUnitPortrait(pjednotka u);
// Gives the world the faces, the names and the campaign's face records.
void InstallFaceJoins();

}  // namespace zk
