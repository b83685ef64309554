// The named map areas (up to 50): their minimap colour marks in the hex records, their screen
// bounds, moving an area and freeing areas with renumbering.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/U_Map.h"

namespace zk {

constexpr int kMaxAreas = 50;

// The hexes of an area: (x0 + i, y0 + j) is in the area when bit 0 of cells[i + j * width] is set.
struct TAreaBitmap {
  int32_t x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<uint8_t> cells;
  bool Contains(int x, int y) const;
};

struct tarea {
  std::string name;
  int32_t colour = 0;      // RGB
  uint8_t mapColour = 0;   // minimap tint 0..10, 0 = not shown
  bool visible = false;
  char shortcut = ' ';     // '0'..'9' or a blank
  TAreaBitmap* cells = nullptr;
  TMapRect bounds = {100000000, 100000000, -100000000, -100000000};
};

extern tarea* Areas[kMaxAreas + 1];  // 1..AreaCount
extern int32_t AreaCount;
extern int32_t AreaShortcuts[10];    // per digit the area number, 0 none

// Appends an area (taking over its bitmap) and returns its number. Raises ERangeError when the
// table is full or the shortcut is neither a blank nor a digit; the bitmap is then freed.
int AddArea(const std::string& name, int32_t colour, uint8_t mapColour, bool visible, char shortcut,
            TAreaBitmap* cells);

void MarkAreaHexes(int n, bool writeZero);
void MarkAllAreas();
void RecomputeAreaBounds(int n);
void FreeArea(int n);
void FreeAllAreas();
// The script built-ins: both ignore an area number outside 1..AreaCount.
void SetAreaMapShow(int n, int colourIndex);
void MoveAreaXY(int n, int x, int y);

// The screen rectangle of a hex including its terrain height (world pixels).
TMapRect HexScreenRect(int x, int y);
// The screen position of a hex with the height of its centre node (world pixels).
void HexScreenPosition(int x, int y, int32_t& sx, int32_t& sy);

// The reset routine of the area table.
void ResetAreas();

}  // namespace zk
