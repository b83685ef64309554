// The selection gestures of the map tools and the Selection menu's operations: the hand stroke,
// the lasso, the magic wand, expanding and contracting, and the Move Selection tool's drag of the
// selection marks with its copy and paste. Positions are map pixels; the selection modes are
// those of EdHexSets.h (1 replace, 2 add, 3 remove, 4 toggle).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk::editor {

// After every change of the selection: the view's outline is redrawn.
void UpdateSelectionOutline();

// Every hex of the map with the mode (Select All 2, None 3, Invert 4).
void SetSelectionForAllHexes(int mode);
void ExpandSelection();
void ContractSelection();

// A press (drag false) starts a stroke with the mode of the shift state; a drag walks from the
// stroke's hex towards (x, y), one neighbour at a time, giving each hex the mode.
void HandSelectionStroke(int32_t x, int32_t y, uint32_t shift, bool drag);

constexpr size_t kMaxLassoPoints = 10000;
void BeginLasso(int32_t x, int32_t y, uint32_t shift);
// Points beyond the 10000th are not kept (the polygon closes at the last one kept).
void AddLassoPoint(int32_t x, int32_t y);
void EndLasso();
// Inside the closed polygon of the lasso's points, or on its boundary.
bool PointInLasso(double x, double y);
bool PointInPolygon(const std::vector<std::pair<int32_t, int32_t>>& points, double x, double y);

// The wand page's three checks and the flood (or the whole map) from the hex under (x, y).
struct TWandSettings {
  bool allHexes = false;
  bool checkHeight = true;
  bool checkSlopes = false;
};
TWandSettings& WandSettings();
void MagicWandFill(int32_t x, int32_t y, uint32_t shift, const TWandSettings& settings);
// Alike on the edited layer (1 height, 2 terrain, 6 info, 7 water; never on 3, 4 and 5).
bool HexesSimilar(int ac, int ar, int bc, int br, const TWandSettings& settings);

// The Move Selection tool: Shift copies the selected ground to where the drag ends, Alt does the
// same after flattening the source hexes, Ctrl moves the units, environment and sources.
void BeginMoveSelection(int32_t x, int32_t y, uint32_t shift);
void DragMoveSelection(int32_t x, int32_t y);
void EndMoveSelection(int32_t x, int32_t y, uint32_t shift);

// Row and row-offset column differences between two hexes of the map, and a hex shifted by them.
bool RowOffsetDelta(int ac, int ar, int bc, int br, int& rowDelta, int& columnDelta);
bool ShiftHexByRowOffset(int c, int r, int rowDelta, int columnDelta, int& outC, int& outR);

}  // namespace zk::editor
