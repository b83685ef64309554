// The curved fill of one fog triangle: along each flagged edge of the triangle the border between
// two values is a cubic curve rather than a straight line. A curve is sampled once per mask row
// into a small shared mask (14 rows x 26 columns), which is then laid over the triangle's grid.
// The fog tiles are made with it when the ground of a map is built, never per frame.
#pragma once
#include <array>
#include <cstdint>

namespace zk {

constexpr int kCurveMaskRows = 14;     // rows -7..6
constexpr int kCurveMaskColumns = 26;  // columns -13..12
constexpr int kTriangleGridRows = 15;
constexpr int kTriangleGridColumns = 51;

// A cell of the curve mask: 255 not marked, 0 marked. Outside the mask: 255.
uint8_t CurveMaskCell(int row, int column);

struct TTrianglePoint {
  int32_t row = 0, column = 0;
};

// The work record of one fog triangle. Rows are the first coordinate everywhere.
struct TTriangleWork {
  int32_t nodeColumn = 0, nodeRow = 0;
  uint8_t kind = 1;  // 2 selects the second group of edge flags
  uint8_t edges[6] = {};  // E1..E6
  uint8_t levels[3] = {};
  // The cell window: first row, first column, end row, end column (ends excluded).
  int32_t firstRow = 0, firstColumn = 0, endRow = 0, endColumn = 0;
  TTrianglePoint q[4];  // Q1..Q4; only their columns are read here
  std::array<uint8_t, kTriangleGridRows * kTriangleGridColumns> grid{};
};

// Rebuilds the shared mask for one edge type 0..5 from the column offsets a and b (-13..13;
// values beyond are taken as the nearest bound; cells the run would put past the mask are dropped).
void BuildCurveMask(int32_t a, int32_t b, uint8_t edgeType);
// Writes value A into the cells marked by every flagged edge; with `fillRest` the window's other
// cells (and every unmarked cell of each flagged edge's area) become value B.
void FillCurvedTriangle(TTriangleWork& work, uint8_t valueA, uint8_t valueB, bool fillRest);

}  // namespace zk
