// The editor's clipboard of selected hexes: the Move Selection tool copies the selection when its
// gesture starts and pastes either the ground (heights over the lowest copied height, ground
// kinds, water) or the units, environment elements and sources standing on the copied hexes,
// which the paste moves (it never duplicates them). Columns are measured from each row's first
// column, so a copy keeps its shape on rows of the other parity up to half a hex.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk {
struct ObstacleRecord;
}

namespace zk::editor {

struct TClipboardHex {
  bool copied = false;  // part of the copy
  uint8_t ground = 0;
  uint8_t height = 0;  // above the lowest copied height
  uint8_t water = 0;
  pjednotka unit = nullptr;  // the unit whose own position is this hex
  ObstacleRecord* element = nullptr;
  uint8_t source = 0;  // the special-hex entry of the hex
};

struct TEditorClipboard {
  int rows = 0, width = 0;
  bool oddStart = false;  // the selection began on an odd row: row 0 is an empty leading row
  int baseHeight = 0;
  std::vector<TClipboardHex> cells;  // row by row, `width` a row, by row-offset column
  bool Inside(int row, int offset) const { return row >= 0 && row < rows && offset >= 0 && offset < width; }
  TClipboardHex& At(int row, int offset) { return cells[size_t(row) * size_t(width) + size_t(offset)]; }
};

// The clipboard (null when none).
TEditorClipboard* EditorClipboard();
void FreeEditorClipboard();

// Copies the selection; (column, row) is the map hex of the clipboard's first row and first
// row-offset column. False with (-1, -1) when nothing is selected: the old clipboard stays.
bool CopySelection(int& column, int& row);
// Places the clipboard with its origin at (column, row); pushes the heights and terrain undo.
void PasteSelection(int column, int row, bool withGround, bool withObjects);

// Destroys the unit and the environment element on a hex.
void ClearHexObjects(int column, int row);
// A unit, element or source moved by (dx, dy); a unit or element whose new hex is off the map or
// unusable is destroyed (false).
bool MoveUnitBy(pjednotka unit, int dx, int dy);
bool MoveObstacleBy(ObstacleRecord* element, int dx, int dy);
void MoveSourceBy(int entry, int dx, int dy);
// The clipboard forgets a unit or element that is gone.
void ForgetClipboardUnit(pjednotka unit);

}  // namespace zk::editor
