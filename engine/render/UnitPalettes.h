// The palettes of the unit records: built from the base palettes of the unit's sprite sets with
// its side's colour, a person's own colours and face code, a vehicle's parts and a building's
// animated parts, repainted when the unit changes side, class or driver, and freed with the record.
// Each palette of a record is an array of 512 display colours (nil when the base palette is
// missing), shared by the records whose palettes have the same colours until one is painted in
// place; a laboratory's two specialisation parts keep theirs beside the record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/graphics/U_pic2.h"
#include "engine/world/UUnitTable.h"

namespace zk {

struct TDeadBody;
struct ObstacleRecord;

// Slots of the record's palettes by kind.
enum : int {
  kPersonBodyPalette = 0, kPersonFallPalette = 1, kPersonHeadPalette = 2, kPersonExtraPalette = 3,
  kVehicleChassisPalette = 0, kVehicleWeaponPalette = 1, kVehicleEnginePalette = 2, kVehicleControlPalette = 3,
  kBuildingBasePalette = 0, kBuildingWeaponPalette = 1, kBuildingAnimPalette1 = 2,  // parts 1 to 3 at 2 to 4
};

// The palette in a slot of the record (nil when there is none or the slot does not exist).
const uint16_t* UnitPalette(const tclovek* u, int slot);
// Extension part 1 or 2 of a laboratory.
const uint16_t* BuildingExtraPalette(const tclovek* b, int part);
// Set whenever the unit's palettes were repainted, so that its pictures are composed again; the
// drawing clears it.
bool UnitPaletteChanged(const tclovek* u);
void ClearUnitPaletteChanged(const tclovek* u);

// How many palettes the unit records hold (their slots and the laboratories' parts).
size_t HeldUnitPaletteCount();

// Set by the mission loader: campaign 1, mission 15 dresses the people of side 5 in side 7's colour.
extern bool PaletteCampaignOneMissionFifteen;
uint32_t UnitSideColour(const tclovek* u);

void priprav_paletu_pro_cloveka(pjednotka person);
void priprav_paletu_pro_vozidlo(pjednotka vehicle);
void priprav_paletu_pro_budovu(pjednotka building);
void priprav_paletu_pro_zbran_budovy(pjednotka building);
void priprav_paletu_pro_zbran_auta(pjednotka vehicle);
// A dead body's palette (its sets are loaded first); empty when the base palette is missing.
TPalette16 priprav_paletu_pro_mrtvolu(const TDeadBody& body);
// The palette a dead body is drawn with, made on first use: bodies of one look (kind, side,
// colours and face code) share it. Nil when the base palette is missing. The bodies' record has
// no palette of its own, so the palettes are kept here, forgotten when the colour profiles change
// or the world is emptied (`ForgetDeadBodyPalettes`).
const uint16_t* DeadBodyPalette(const TDeadBody& body);
void ForgetDeadBodyPalettes();

// Repaints the palettes of a unit by kind without reloading them; nil-safe.
void RecolourUnitPalettes(pjednotka u);
void RecolourVehiclePalettes(pjednotka vehicle);
void RecolourBuildingPalettes(pjednotka building);
void RecolourHumanUniform(pjednotka person);
void RecolourCarriedHumanPalette(pjednotka person);
void RecolourHumanSide(pjednotka person);

void FreeHumanPalettes(pjednotka person);
void FreeVehiclePalettes(pjednotka vehicle);
void FreeBuildingPalettes(pjednotka building);
void FreeBuildingWeaponPalette(pjednotka building);
// Every palette of the record, whatever its kind (the record's owned extras).
void FreeUnitPalettes(pjednotka u);
// Own copies of every palette of `from` (its slots and a laboratory's parts) for the record `to`
// of the same kind, which holds none yet (the remembered images under fog).
void CopyUnitPalettes(const tclovek* from, pjednotka to);

// Loads the sprite sets of a unit (by kind; a laboratory also those of its two parts) and builds
// its palettes: the creation's and the type changes' picture step. A person's palettes are painted
// when first read or repainted, from its look as it is now.
void LoadUnitPictures(pjednotka u);
// A bunker or turret got another weapon: the weapon's sets are loaded and its turret palette made
// for the building's side.
void TurretWeaponChanged(pjednotka building);
// An environment element changed its type: the new type's sets are loaded.
void ReloadEnvironmentPictures(const ObstacleRecord* element);
// The colour profiles re-applied to every registered palette, then every unit's palettes rebuilt
// in number order, and those of the building copies of the images under fog.
void PrepareAllUnitPalettes();

// A mission's colour profiles ("Missions\" + folder + "\colors.txt" and the global one) for the
// mission of a campaign number and mission number.
void LoadMissionColourProfiles(const std::string& path, int32_t campaign, int32_t mission);

// Fills the world's creation slots for pictures and palettes; called once by the program's
// start-up.
void InstallUnitPaletteHooks();

}  // namespace zk
