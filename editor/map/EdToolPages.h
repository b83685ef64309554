// The map clicks of the three tools whose settings live on the editor's bottom pages: Create Unit
// (tool 5), Place Environment (tool 6) and the grass brush (tool 7). Each takes its page's
// settings from a small struct; the pages fill the structs, and may give the unit tool its
// creation (without one a click of the unit tool only shows its range preview).
#pragma once
#include <cstdint>
#include <functional>

namespace zk::editor {

struct TUnitToolSettings {
  int page = 1;  // 1 human, 2 vehicle, 3 building
  // The chosen unit's sight and weapon ranges (0 none) and, on the building page, its building
  // kind (0 and 1 depot and warehouse show the base area; 32 and 33 bunker and turret).
  int sight = -1, minRange = 0, maxRange = 0;
  int buildingKind = -1;
  // Creates the page's unit at the hex; true when one was made.
  std::function<bool(int column, int row, uint32_t shift)> create;
};
TUnitToolSettings& UnitToolSettings();

struct TEnvToolSettings {
  int set = 0;      // the environment set (0: none chosen, nothing is placed)
  int element = 0;  // the element of the set (0: the first)
};
TEnvToolSettings& EnvToolSettings();

struct TGrassToolSettings {
  int strength = 8;  // added to the grass amount of each node of the brush
  int radius = 1;    // in nodes around the hex's centre node
  int hardness = 0;  // 0: the same amount over the whole brush, else less towards its edge
  int type = 1;      // the grass type of nodes that had (almost) none
  int change = 0;    // 0 height, 1 hue, 2 grass type
};
TGrassToolSettings& GrassToolSettings();

// The three tools' presses (the caller has the hex under the press; the right button of the
// unit tool shows the range preview that the release clears).
bool CreateUnitToolClick(int column, int row, uint32_t shift, int button);
bool PlaceEnvironmentToolClick(int column, int row, uint32_t shift);
// The brush at the hex (with Alt the grass is taken away). The caller pushes the grass undo.
bool ApplyGrassBrush(int column, int row, uint32_t shift, const TGrassToolSettings& settings);

// The range preview marks of the unit tool.
void ClearRangeMarks();
void MarkBaseAreaPreview(int column, int row);
// Hexes within the sight (2 within two thirds of it, 1 beyond), and hexes in weapon range (4).
void MarkSightPreview(int sight, int column, int row);
void MarkWeaponRangePreview(int minRange, int maxRange, int column, int row);

}  // namespace zk::editor
