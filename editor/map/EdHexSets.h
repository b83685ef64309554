// The editor's selection of hexes (one flag byte per hex, bit 0 selected) and the snapshots of
// parts of the map that areas and undo keep: of the selection, the heights, the ground kinds and
// the grass bytes of the corner nodes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk::editor {

struct THexSet {
  int32_t firstColumn = 0, firstRow = 0, width = 0, height = 0;
  std::vector<uint8_t> cells;  // row by row; a node snapshot: three bytes per corner node
  bool Empty() const { return width == 0 || height == 0; }
  uint8_t Cell(int c, int r) const { return cells[size_t(r - firstRow) * size_t(width) + size_t(c - firstColumn)]; }
};

// The flag byte of a hex of the current map (the editor keeps them beside the map; a new map
// starts with every byte 0). Hexes outside the map read as 0.
uint8_t HexFlags(int c, int r);
void SetHexFlags(int c, int r, uint8_t flags);
bool IsHexSelected(int c, int r);
// The water level of a hex (0..255; the hex is flooded while it is above the height) and the
// range preview mark of the Create Unit tool (1 partly and 2 fully seen, 4 in range with and 8
// without a line of fire, 16 and 32 the inner and outer base ring), kept the same way.
uint8_t HexWaterLevel(int c, int r);
void SetHexWaterLevel(int c, int r, uint8_t level);
uint8_t HexRangeMark(int c, int r);
void SetHexRangeMark(int c, int r, uint8_t mark);

// Selection modes of the tools: 1 replace, 2 add (Shift), 3 remove (Alt), 4 toggle (Ctrl).
enum : int { kSelectReplace = 1, kSelectAdd = 2, kSelectRemove = 3, kSelectToggle = 4 };

THexSet CaptureSelection();
THexSet CaptureHeights();
THexSet CaptureTerrain();
THexSet CaptureNodeGrass();
void ApplyToSelection(const THexSet& set);
void RestoreHeights(const THexSet& set);
void RestoreTerrain(const THexSet& set);
void RestoreNodeGrass(const THexSet& set);
void CombineIntoSelection(const THexSet& set, int mode);
void ClearSelection();
// Modes 1 and 2 select, 3 deselects, 4 inverts; others do nothing. A hex beyond the grid (row 200
// or more, column 261 or more, or negative) raises std::out_of_range.
void SelectHex(int c, int r, int mode);
// The memory the areas' sets take: width x height + 52 bytes each.
int64_t AreasMemorySize(const std::vector<THexSet>& areaSets);

}  // namespace zk::editor
