// The editor's operations on the map beside the selection gestures: the bulldozer, the water of
// the selection, oil and siberite sources, removing units, the hex tools' single-hex edits, the
// corrections of the Modify menu (water and terrain, border grass, unreachable marks) and the
// recomputation after a height or terrain edit.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk::editor {

// The units the editor's pages hold on to: the unit marked on the Units page and the unit being
// edited. Removing a unit in the editor clears them when they name it.
struct TEditorUnitRefs {
  pjednotka marked = nullptr;
  pjednotka edited = nullptr;
};
TEditorUnitRefs& EditorUnitRefs();
// Called after a unit has left the map and the unit table (the unit list refills from it).
extern std::function<void()> UnitsChangedHook;
// Shows an error in a modal box (the main window gives it; without it the text is kept in
// LastEditorError).
extern std::function<void(const std::string&)> ShowErrorMessageHook;
const std::string& LastEditorError();
void ShowErrorMessage(const std::string& text);

// Every unit of the unit table and every crate.
std::vector<pjednotka> EditorUnits();
// Still in the unit table or among the crates (destroying one unit may take others with it).
bool EditorUnitExists(const tclovek* unit);

// Takes the unit off the map and out of the unit table, forgetting every editor reference to it.
void DestroyUnitInEditor(pjednotka unit);

// Modify > Apply Terraforming (after its undo entry): levelling and the terrain analysis.
void ApplyTerraforming();
// Every selected hex's water level + 1 (at most 255).
void RaiseSelectionWater();
// The lowest selected height on every selected hex, which also gets ground 1; pushes its own
// heights undo entry (the grounds are not part of it).
void BulldozeSelection();
// The selected hexes get the ground; the fifth ground raises their water.
void SetSelectionTerrain(int ground);

// Sources: kind 1 oil, 2 siberite. The refusals are shown with ShowErrorMessage.
bool CreateSource(int column, int row, int kind);
// Before an oil mine (building kind 29) or a siberite mine (30) is created at (column, row): a
// source is made under it unless one lies within 4 hexes.
void CreateSourceForMine(int buildingKind, int column, int row);
void DeleteSpecialHex(int column, int row, int number);

// The single-hex edits of the tools 12 to 16; false when nothing changed.
bool DeleteUnitAtHex(int column, int row);
bool DeleteEnvironmentAtHex(int column, int row);
bool RemoveGrassAtHex(int column, int row);
bool DeleteWaterAtHex(int column, int row);
bool DeleteSourceAtHex(int column, int row);
// The selection panel's buttons: the same on every selected hex.
void DeleteUnitsOfSelection();
void DeleteEnvironmentOfSelection();
void RemoveGrassOfSelection();
void DeleteWaterOfSelection();

// Modify menu corrections; while a hex is selected the water correction keeps to the selection.
extern int WaterDepthLimit;  // 8
void CorrectWaterAndTerrain();
void RemoveBorderGrass();
void SetSelectionUnreachable(bool unreachable);
// "Random Faces": every person whose face does not come from the gallery gets a new face seed
// 0 .. 2147483646 drawn from a generator of its own seeded with `clockSeed` (the game's random
// streams are left alone) and a new face made from it. The number of persons given one.
int GiveRandomFaces(uint64_t clockSeed);

// The remove-units dialog's filter: side item 0 all, k side k - 1; nations 0..3 ticked; type
// item 0 all, k the unit kind k; the two source kinds. Returns the units removed.
struct TRemoveUnitsFilter {
  int sideItem = 0;
  bool nations[4] = {false, false, false, false};
  int typeItem = 0;
  bool oil = false, siberite = false;
};
int RemoveUnitsMatching(const TRemoveUnitsFilter& filter);
int RemoveAllUnits();

}  // namespace zk::editor
