// The info layer's numbers: one value a hex of the kind of map data the developer panel chose,
// drawn over the map view while the panel shows them.
#pragma once
#include <cstdint>
#include <functional>

namespace zk::editor {

// The kinds in the order of the panel's list. The values each hex gets: 0 its block flags, 1 the
// cost of crossing it towards the direction, 2 its ground-cover mix, 3 its height, 4 its
// environment set, 7 and 8 the step cost of a person and of a vehicle towards the direction,
// 9 the directions of units next to it, 10 its ground type, 11 its slope byte, 12 its
// occupancy, 13 how many units of the side (the direction, 0..8) see it, 16 its drawn fog,
// 17 its zone, 18 its spot count; the search maps and goals are not kept by the map (0).
constexpr int kHexInfoKindCount = 19;
// Stores the values of the kind (-1: the kind used last) for every hex; the direction is 0..5,
// 6 the hex's own (values outside are taken as 6).
void ComputeHexInfoValues(int kind, int direction);
int HexInfoValue(int column, int row);
int LastHexInfoKind();
// The number mode: -1 hidden, else 1 for zeros shown too plus 2 for hexadecimal.
extern int HexInfoNumberMode;
// One hex's number with its top left at (x, y) in the caller's pixels.
void DrawHexInfoValue(const std::function<void(int x, int y, uint16_t colour)>& put, int column, int row, int x, int y);
// The numbers of the hexes of rows first..last as white digits (3 x 5 pixels each), the top left
// at the hex's raised centre - (4, 8); `put` takes view pixels.
void DrawHexInfoValues(const std::function<void(int x, int y, uint16_t colour)>& put, int firstRow, int lastRow);

}  // namespace zk::editor
