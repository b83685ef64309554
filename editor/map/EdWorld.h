// The editor's build of the game session and world: an empty map of any size, the hex under a
// map pixel in edit and game mode, the terraforming of heights (step limit and levelling), the
// mission end in the editor's game mode and the unit editor's experience values.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zk::editor {

// Edit mode (the designer edits, the world does not run) or game mode.
extern bool EditMode;

struct TTerraformSettings {
  int maxSlopeSelected = 6;    // 1..6
  int maxSlopeUnselected = 6;  // 1..6
  int method = 1;              // 0 lower high hexes, 1 raise low hexes
};
TTerraformSettings& Terraforming();

// Called when CreateEmptyMap made a map (the main window refreshes its views and lists).
extern std::function<void()> MapCreatedHook;

// A new empty map of width x height hexes: the session reset, tick 0, fog off, viewing side 0.
// A size the grid cannot hold raises std::length_error and keeps the map there was.
void CreateEmptyMap(int width, int height);

// The hex whose screen point lies nearest (x, y) in map pixels, within a squared distance below
// 800. Edit mode finds it from the geometry (the rows and columns near the point), game mode
// through the screen sectors. Without a hex the row is one past the map's last row (column 0 in
// game mode) and the result false.
bool ScreenPointToHex(int32_t x, int32_t y, int32_t& column, int32_t& row);

// One pass of the step limit until nothing changes; true when the first pass changed nothing.
bool LimitHeightSteps();
// The step limit and the filling of pits, repeated until a cycle changes nothing.
void LevelHeights();
// The same over every hex of the map, whatever the last levelling left; LevelHeights starts only
// from the hexes whose height or selection changed since it last levelled the same map with the
// same settings, and reaches the same heights.
void LevelHeightsEverywhere();

// The game's terrain analysis of the hexes an edit changed (EdTerrainRegion.h); after a height
// edit the heights are levelled first.
void AnalyseTerrainAfterEdit();
void AnalyseTerrainAfterHeightEdit();

// What the editor does at a mission result of its game mode.
enum class EEditorMissionEnd { kNothing, kBackToEditMode, kGameScreenQuery };
struct TEditorMissionEndAction {
  EEditorMissionEnd action = EEditorMissionEnd::kNothing;
  int queryCommand = 0;  // 590, 595 or 596 for results -3, -2, -1
};
TEditorMissionEndAction EditorMissionEnd(int result);

// The experience of a unit `level` levels above its basic level, and the levels an experience
// gives above the basic level.
int32_t ExperienceForLevel(int basicLevel, int level);
int LevelsForExperience(int basicLevel, int32_t experience);

// The name of a task code of the task queue (the hex information's Task row); "unknown" for any
// other character.
std::string TaskCodeName(char code);

// The skirmish commander's report of a main-list step it can't follow: unless the designer chose
// Ignore before, the box shows "McSkirmish: " + problem, "Error in Mainlist line " + line + "."
// and the hint on Ignore. The box returns true when answered with Ignore, which silences every
// later report of the run.
std::string SkirmishListErrorText(const std::string& problem, int64_t line);
extern std::function<bool(const std::string& text)> SkirmishListErrorBox;
void ReportSkirmishListError(const std::string& problem, int64_t line);

}  // namespace zk::editor
