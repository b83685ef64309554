// The game's sprite-set catalogue: which sprite sets the game holds and where each one lives. The
// common sets are loaded once when the game data start; the sets of a person, vehicle, building,
// dead body or environment element type when the first one is created. A slot is filled once and
// kept for the rest of the run; a missing file leaves a set that is not loaded and is listed.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/U_pic2.h"

namespace zk {

// How a base name is loaded.
enum class ESpriteLoad : uint8_t {
  Gmx,        // base.gmx and base.p16
  Gmz,        // base.gmz (with base.fst when aliased) and base.p16
  Gms,        // base.gms (with base.fst when aliased)
  Gma,        // base.gma (with base.fst when aliased)
  GmzGms,     // base.gmz, base.p16 and the companion base.gms
  File,       // the name is a whole file name; its extension gives the kind
};
struct TSpriteRequest {
  std::string base;
  ESpriteLoad how = ESpriteLoad::Gmz;
  bool alias = false;   // the ".fst" companion is requested (when fluent animation is off)
  bool companion = false;  // a ".gms" companion follows a Gmz set (people, vehicles, trees)
};

struct TSpriteSlot {
  std::unique_ptr<TPicSet> set;
  TPalette16 palette;
  std::unique_ptr<TPicSet> companion;
  bool Loaded() const { return set && set->loaded; }
};

// The slots, keyed by base name (for File requests, by the file name).
extern std::map<std::string, TSpriteSlot> SpriteSlots;
TSpriteSlot* FindSpriteSlot(const std::string& base);
// Files asked for but not found, and sets that could not be read (one message each), in order.
extern std::vector<std::string> MissingSpriteFiles;
extern std::vector<std::string> DamagedSpriteSets;
// Set by the draw options: with fluent animation every frame keeps its own data.
extern bool SpriteFluentAnimation;
// The all-black colour table of silhouettes.
extern const std::array<uint16_t, kPaletteEntries> BlackColorTable;
// The four tinted copies of the "people\sada" palette.
extern std::array<TPalette16, 4> SadaPalettes;
// How many time-lapser and siberite-sparkle sets were found (at most eight each).
extern int32_t TimeLapserSetCount, SibContSetCount;

// Cursor slots 1 to 100: the cursor's name (empty: none) and the four recoloured palettes.
struct TCursorSlot {
  std::string name;
  std::array<TPalette16, 4> copies;
};
extern std::array<TCursorSlot, 101> CursorSlots;

// What the catalogue needs of the palette builders (filled by the renderer's start-up).
struct TSpritePaletteHooks {
  void (*buildShadedHalf)(uint16_t* palette) = nullptr;
  void (*makePlacement)(uint16_t* palette) = nullptr;
  void (*sideRamp)(uint16_t* palette, int first, int count, double factor, uint32_t colour) = nullptr;
  void (*registerPalette)(uint16_t* palette, int32_t kind, int32_t subKind, const std::string& label,
                          int32_t index) = nullptr;
  // Drops what was registered for a palette about to be freed.
  void (*forgetPalette)(const uint16_t* palette) = nullptr;
  void (*prepareProjectiles)() = nullptr;
  void (*prepareCursor)(int32_t slot) = nullptr;
};
extern TSpritePaletteHooks SpritePaletteHooks;

// The requests of the common catalogue in load order, from the rule tables.
std::vector<TSpriteRequest> CommonSpriteRequests();
std::vector<TSpriteRequest> PersonSpriteRequests(int32_t nation, int32_t humanClass, int32_t sex, int32_t head);
std::vector<TSpriteRequest> VehicleSpriteRequests(int32_t chassis, int32_t engine, int32_t control, int32_t weapon);
std::vector<TSpriteRequest> WeaponSpriteRequests(int32_t weapon);
std::vector<TSpriteRequest> BuildingSpriteRequests(int32_t type, int32_t level);
std::vector<TSpriteRequest> EnvironmentSpriteRequests(int32_t environmentType);
// The file names a request reads (the set file first).
std::vector<std::string> SpriteRequestFiles(const TSpriteRequest& request);
// The base names of the sets of a person (empty when the class has no sprite for the nation
// and sex).
std::string PersonSpriteBase(int32_t nation, int32_t humanClass, int32_t sex);
std::string VehicleChassisBase(int32_t chassis);
// The set of a wheel kind ("vehicles\" + its name), and the sets of a chassis's parts (its wheel
// kinds, each once).
std::string VehicleWheelBase(int32_t wheel);
std::vector<std::string> VehiclePartBases(int32_t chassis);
std::string VehicleEngineBase(int32_t chassis, int32_t engine);
std::string VehicleControlBase(int32_t chassis, int32_t control);
// The weapon's set on a chassis: its own, or the chassis' version for a weapon that modifies it.
std::string VehicleWeaponBase(int32_t chassis, int32_t weapon);
std::string WeaponSpriteBase(int32_t weapon);
// Flash set n (1 and up) of the muzzle flashes: "efects\flash\flash_" + n + ".gma", 108 pictures
// (three blocks of the 36 aims); empty for none.
std::string FlashSpriteBase(int32_t flashSet);
// The pool a dead body leaves on the ground, by its pool kind 1 to 10 (empty for others).
constexpr int32_t kDeadBodyPoolKinds = 10;
std::string DeadBodyPoolBase(int32_t kind);
std::string BuildingSpriteBase(int32_t type, int32_t level);
// An animated part (1 to 3) of a building type at a level.
std::string BuildingAnimSpriteBase(int32_t type, int32_t level, int32_t part);
std::string EnvironmentSpriteBase(int32_t environmentType);
// The set a building type's placement preview shows, one picture a direction:
// "buildings\place\" + the rule table's building symbol + "-" + the type's name; empty for a type
// with no name.
std::string PlacementSpriteBase(int32_t type);

// Clears every slot.
void ClearSpriteSlots();
void LoadGameSpriteSets();
// Raises std::runtime_error when the person's main set does not hold 6 x F pictures.
void LoadPersonPicSets(int32_t unitId, int32_t nation, int32_t humanClass, int32_t sex, int32_t head);
void LoadDeadBodyPicSets(int32_t chassis, int32_t nation, int32_t humanClass, int32_t sex);
void LoadVehiclePicSets(int32_t chassis, int32_t engine, int32_t control, int32_t weapon);
void LoadWeaponPicSets(int32_t weapon);
void LoadBuildingPicSets(int32_t type, int32_t level, int32_t weapon);
// One building type at one level: the building, its animated parts and the effects it draws.
void LoadBuildingTypePicSets(int32_t type, int32_t level);
void LoadEnvironmentPicSets(int32_t environmentType);
// The placement preview's set of a building type (loaded once, when it is first shown).
void LoadPlacementPicSet(int32_t type);

}  // namespace zk
