/*
 * Stamps areas bounded by curves into a triangle's grid of byte values. FillCurvedTriangle
 * arranges the record's edge flags by its kind, then for each flagged edge has BuildCurveMask draw
 * into the one shared mask and copies that mask to the grid before the next edge replaces it. Mask
 * and window use the same row and column origin.
 */
#include "engine/graphics/UTriDraw.h"

#include <algorithm>

#include "engine/foundation/SRound.h"

namespace zk {
namespace {

constexpr double kControlFraction = 0.25;

// 0 is a marked cell, 255 an unmarked one. Static storage starts as zeros, so the mask means
// nothing until BuildCurveMask has run.
std::array<uint8_t, kCurveMaskRows * kCurveMaskColumns> CurveMask;

bool InCurveMask(int r, int c) { return r >= -7 && r <= 6 && c >= -13 && c <= 12; }

void MarkCurveCell(int r, int c) {
  if (InCurveMask(r, c)) CurveMask[size_t((r + 7) * kCurveMaskColumns + (c + 13))] = 0;
}

// Marks row x from the curve's column y up to a, or up to the larger of a and b for types 0 and 3.
// Negating v mirrors the columns; -1 - x mirrors the rows, so -7 becomes 6.
void MarkCurveRun(int x, int y, int a, int b, uint8_t type) {
  const bool both = type == 0 || type == 3;
  // v never passes 13, so a run is at most 27 cells long.
  for (int v = y; both ? (v <= a || v <= b) : v <= a; ++v) switch (type) {
      case 0: MarkCurveCell(x, v); break;
      case 3: MarkCurveCell(x, -v); break;
      case 4: MarkCurveCell(x, v); break;
      case 2: MarkCurveCell(x, -v); break;
      case 5: MarkCurveCell(-1 - x, v); break;
      default: MarkCurveCell(-1 - x, -v); break;
    }
}

// The window clipped to the grid the record holds.
bool CellInWindow(const TTriangleWork& w, int r, int c) {
  const int endRow = std::min(w.endRow, w.firstRow + kTriangleGridRows);
  const int endColumn = std::min(w.endColumn, w.firstColumn + kTriangleGridColumns);
  return r >= w.firstRow && r < endRow && c >= w.firstColumn && c < endColumn;
}

void PlotTriangleCell(TTriangleWork& w, int r, int c, uint8_t m, uint8_t valueA, uint8_t valueB, bool fillRest) {
  if (!CellInWindow(w, r, c)) return;
  uint8_t& cell = w.grid[size_t((r - w.firstRow) * kTriangleGridColumns + (c - w.firstColumn))];
  if (m == 0)
    cell = valueA;
  else if (m == 255 && fillRest)
    cell = valueB;
}

}  // namespace

uint8_t CurveMaskCell(int row, int column) {
  return InCurveMask(row, column) ? CurveMask[size_t((row + 7) * kCurveMaskColumns + (column + 13))] : 255;
}

void BuildCurveMask(int32_t a, int32_t b, uint8_t edgeType) {
  CurveMask.fill(255);
  if (edgeType > 5) return;
  a = std::clamp(a, -13, 13);
  b = std::clamp(b, -13, 13);
  const bool full = edgeType == 0 || edgeType == 3;
  const double p0r = full ? -7 : 0, p0c = a;
  const double p1r = full ? RoundHalfEven(kControlFraction * p0r) : RoundHalfEven((1 - kControlFraction) * p0r);
  const double p1c = full ? RoundHalfEven(kControlFraction * a) : RoundHalfEven((1 - kControlFraction) * a);
  const double p3r = 6, p3c = b;
  const double p2r = RoundHalfEven(kControlFraction * p3r), p2c = RoundHalfEven(kControlFraction * b);
  enum { kFirst, kMiddle, kLast } phase = kFirst;
  double t = 0, step = 0.000025;
  int p = int(p0r);
  // The walk converges in a few hundred passes; the bound only guards against a runaway.
  for (int pass = 0; pass < 1000000; ++pass) {
    const double s = 1 - t;
    const double w0 = s * s * s, w1 = 3 * t * s * s, w2 = 3 * t * t * s, w3 = t * t * t;
    const int x = RoundHalfEven(w0 * p0r + w1 * p1r + w2 * p2r + w3 * p3r);
    const int y = RoundHalfEven(w0 * p0c + w1 * p1c + w2 * p2c + w3 * p3c);
    // Each row must get one run. Still on the old row, the step doubles; past the next row, it
    // halves and t goes back by that half. With type 4, a = 5 and b = -3, row 0 marks column 5 and
    // row 6 columns -3 to 5.
    if (phase == kMiddle) {
      if (x <= p) {
        step *= 2;
        t += step;
        continue;
      }
      if (x > p + 1) {
        step /= 2;
        t -= step;
        continue;
      }
    }
    MarkCurveRun(x, y, a, b, edgeType);
    p = x;
    t += step;
    if (x == int(p3r) || phase == kLast) return;
    phase = kMiddle;
    if (x == int(p3r) - 1) {
      t = 1;
      phase = kLast;
    }
  }
}

void FillCurvedTriangle(TTriangleWork& w, uint8_t valueA, uint8_t valueB, bool fillRest) {
  uint8_t* e = w.edges;
  // Kind 2 uses edge types 3 to 5, other kinds 0 to 2. The flags are moved within the record, so
  // they must be set again before a kind 2 record is filled a second time.
  if (w.kind == 2) {
    for (int i = 0; i < 3; ++i) {
      e[i + 3] = e[i];
      e[i] = 0;
    }
  } else {
    e[3] = e[4] = e[5] = 0;
  }
  for (int r = w.firstRow; r < w.endRow; ++r)
    for (int c = w.firstColumn; c < w.endColumn; ++c) PlotTriangleCell(w, r, c, 255, valueA, valueB, fillRest);
  const int32_t c1 = w.q[0].column, c2 = w.q[1].column, c3 = w.q[2].column, c4 = w.q[3].column;
  struct TEdge {
    int flag;
    uint8_t type;
    int32_t a, b;
  };
  // Offsets are taken from corner q[1]. Types 1 to 3 mark at -v, so theirs are negated here. With
  // fillRest a later edge also rewrites unmarked cells, so the order affects the result.
  const TEdge order[6] = {{4, 4, c4 - c2, c3 - c2}, {5, 5, c4 - c2, c1 - c2}, {3, 3, c2 - c1, c2 - c3},
                          {0, 0, c1 - c2, c3 - c2}, {1, 1, c2 - c4, c2 - c1}, {2, 2, c2 - c4, c2 - c3}};
  for (const TEdge& edge : order) {
    if (!e[edge.flag]) continue;
    BuildCurveMask(edge.a, edge.b, edge.type);
    for (int r = -7; r <= 6; ++r)
      for (int c = -13; c <= 12; ++c) PlotTriangleCell(w, r, c, CurveMaskCell(r, c), valueA, valueB, fillRest);
  }
}

}  // namespace zk
