// The Units page and the Unit List page without their widgets: the values the page holds, the
// lists it offers for a nation (classes, chassis, weapons, building types, laboratory extensions),
// the skills as levels or experience, creating a unit of each kind from the page through the world
// model's creation checks, loading a unit into the page for "Modify" / "Cancel", the Create Unit
// tool's click, and the unit list's rows, renumbering ("Zap") and its text file ("Write").
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk::editor {

enum : int { kUnitPageHuman = 1, kUnitPageVehicle = 2, kUnitPageBuilding = 3, kUnitPageSources = 4 };

// Everything the page shows. Type lists hold type numbers (0 = none chosen).
struct TUnitTabValues {
  int nation = 1, side = 1;
  int x = 20, y = 20;
  int direction = 0;
  bool randomDirection = true;
  int hitPoints = 1000;
  std::string ident;
  int page = kUnitPageHuman;
  // Human.
  int classNumber = 0;
  std::string name;
  int sex = 1;  // 1 male, 2 female
  std::string speaker = "A";
  int importance = 0;
  int strength = 10, speed = 10;
  std::array<int, 4> baseSkill{};   // combat, engineering, mechanical, science
  std::array<int32_t, 4> gained{};  // levels, or experience points with setExperience
  bool setExperience = false;
  int aggressivity = 0;
  bool gallery = false;
  std::string galleryName;
  int face = 1;
  int voice = 0;
  // Vehicle.
  int chassis = 0, engine = 1, control = 1, weapon = 0;
  int fuel = 80;
  // Building.
  int buildingType = 0, level = 1, lab1 = 0, lab2 = 0, buildingWeapon = 0;
  int cans = 0, oil = 0, siberium = 0;
  bool allDirections = false;
  int step = 12;
  // Sources: 0 crates, 1 oil source, 2 siberium source.
  int source = 0;
  int crateType = 1;  // 1 cans, 2 oil cans, 3 siberium cans, 4 artefact
  int amount = 5;
  bool materialize = false;

  bool operator==(const TUnitTabValues&) const = default;
};
TUnitTabValues& UnitTab();

// What is being edited: the unit loaded with BeginUnitEdit (0 none) and the page as it was before.
struct TUnitEditState {
  int32_t editedId = 0;
  TUnitTabValues saved;
  // The number the next creation re-uses (0: the next free one).
  int32_t createId = 0;
};
TUnitEditState& UnitEdit();

// The scale of stored experience, the engine's own (its level thresholds over the table's): 10
// under the multiplayer rules, 30 otherwise.
int UnitExperienceScale();

using TChoices = std::vector<std::pair<int, std::string>>;  // type number, name
// Persons' classes of the nation (nation -1 classes too, except for nature), in table order.
TChoices ClassChoices(int nation);
int ClassTypeOfClass(int classNumber);
TChoices ChassisChoices(int nation);
TChoices ControlChoices();
TChoices EngineChoices();
TChoices WeaponChoices(int nation);
TChoices BuildingChoices(int nation);
// The nation's laboratory extensions (kinds 9..15).
TChoices LabChoices(int nation);
// "No weapon" (0), then the nation's weapons that reach further than 1 or have a negative sight.
TChoices BuildingWeaponChoices(int nation);
int BuildingKindOf(int type);

// The page after a nation change: every list at its first entry.
void ChooseNation(TUnitTabValues& v, int nation);
// After a chassis change: the parts at their first entries, the weapon at its second.
void ChooseChassis(TUnitTabValues& v, int chassis);
// A building type change (laboratories follow their extensions) and a lab list change.
void ChooseBuildingType(TUnitTabValues& v, int type);
void ChooseLab(TUnitTabValues& v, int list, int labType);

// The skill the page shows: base + levels(base, gained) with setExperience, else base + gained.
int ShownSkill(const TUnitTabValues& v, int i);
// The switch of "Set Experience": levels become experience points and back.
void SwitchSetExperience(TUnitTabValues& v, bool on);
// The vehicle's fuel in percent of its capacity; 0 without a capacity.
int FuelPercent(int32_t fuel, int32_t fuelMax);
// The validity of the page's vehicle: the combination check's text number and whether it fits.
bool VehicleCombinationFits(const TUnitTabValues& v, int32_t* textNumber = nullptr);

// Creates the unit of the page at its x, y (for a building with allDirections one per direction,
// stepping right). The identifier is cut to 12 characters and emptied afterwards. nullptr when a
// check refused: CreationErrorText holds why.
pjednotka CreateUnitFromTab(TUnitTabValues& v);
// The page takes the unit's values; the page as it was is kept for "Modify" and "Cancel".
void BeginUnitEdit(const tclovek* u);
// "Modify": the loaded unit is replaced by one made from the page under its number; then the page
// as it was. "Cancel": only the page as it was.
pjednotka ModifyEditedUnit();
void CancelUnitEdit();
// The Create Unit tool at (x, y) map pixels: Alt+left removes the unit (or source) of the hex,
// Shift+left creates the page's unit there, left alone loads the hex's unit, Shift+right turns it.
bool CreateUnitToolClick(int button, uint32_t shift, int32_t x, int32_t y);

// Sources page commands.
void HideAllSources();
void DeleteAllSources();

// ---- the unit list ----

constexpr int kUnitListColumns = 9;
struct TUnitListRow {
  std::array<std::string, kUnitListColumns> cells;  // No., Status, hx, hy, Type, Detail, Ident, Side, Nation
  int side = -1;                                    // the side whose colour fills the Side cell
};
TUnitListRow UnitListRow(int slot);
// The rows of slots 1..UnitCount, at least one (empty) row.
int UnitListRowCount();
// "Place": takes a placed unit off the map (true), else false (the caller loads it as "Edit").
bool UnplaceUnit(pjednotka u);
const char* PlaceCaption(int slot);
// "Zap": the units renumbered 1, 2, 3 ... in their order; the count of units.
int ZapUnits();
// "Write": one line per unit; the file is written anew (raises EInOutError when it cannot be).
std::string UnitListText();
void WriteUnitList(const std::string& path);

}  // namespace zk::editor
