#include "engine/graphics/UTriDraw.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace zk {
namespace {

using Cells = std::set<std::pair<int, int>>;

Cells MarkedCells() {
  Cells out;
  for (int r = -7; r <= 6; ++r)
    for (int c = -13; c <= 12; ++c)
      if (CurveMaskCell(r, c) == 0) out.insert({r, c});
  return out;
}

TEST(CurveMask, SamplesOfTwoType4Curves) {
  BuildCurveMask(3, 3, 4);
  Cells want = {{0, 3}, {5, 3}, {6, 3}};
  for (int r = 1; r <= 4; ++r) want.insert({{r, 2}, {r, 3}});
  EXPECT_EQ(MarkedCells(), want);

  // Samples (0, 4), (1, 2), (2, 0), (3, -1), (4, -2), (5, -3), (6, -4): each row from its
  // sample's column up to a = 4.
  BuildCurveMask(4, -4, 4);
  const int sample[7] = {4, 2, 0, -1, -2, -3, -4};
  want.clear();
  for (int r = 0; r <= 6; ++r)
    for (int c = sample[r]; c <= 4; ++c) want.insert({r, c});
  EXPECT_EQ(MarkedCells(), want);
}

TEST(CurveMask, MirroredTypesAndBounds) {
  BuildCurveMask(4, -4, 4);
  const Cells type4 = MarkedCells();
  Cells rowMirror, columnMirror;
  for (const auto& [r, c] : type4) {
    rowMirror.insert({-1 - r, c});
    columnMirror.insert({r, -c});
  }
  BuildCurveMask(4, -4, 5);
  EXPECT_EQ(MarkedCells(), rowMirror);
  BuildCurveMask(4, -4, 2);
  EXPECT_EQ(MarkedCells(), columnMirror);

  // Type 4 marks nothing in a row whose sample lies right of a; type 0 runs to the larger bound.
  BuildCurveMask(-4, 4, 4);
  for (int c = -13; c <= 12; ++c) EXPECT_EQ(CurveMaskCell(6, c), 255) << c;
  BuildCurveMask(-4, 4, 0);
  EXPECT_EQ(CurveMaskCell(-7, 4), 0);
  EXPECT_EQ(CurveMaskCell(-7, 5), 255);
  for (int r = -7; r <= 6; ++r) EXPECT_EQ(CurveMaskCell(r, 4), 0) << r;
}

TEST(CurveMask, RunsReachingColumn13StayInTheMask) {
  // a = 13 (types 0, 4, 5) and sample columns of -13 (mirrored 1, 2, 3) would put a cell in the
  // missing column 13; offsets beyond -13..13 (steep terrain) are taken as the bound.
  struct Case {
    int a, b;
    uint8_t type;
  };
  for (const Case& k : {Case{13, 13, 0}, Case{13, 2, 4}, Case{13, -3, 5}, Case{40, 30, 0}}) {
    BuildCurveMask(k.a, k.b, k.type);
    const Cells cells = MarkedCells();
    EXPECT_FALSE(cells.empty()) << int(k.type);
    for (const auto& [r, c] : cells) EXPECT_LE(c, 12);
    EXPECT_EQ(CurveMaskCell(0, 13), 255);
  }
  // Mirrored runs that start at v = -13 with a bound of -13 hold only their column-13 cell: dropped.
  for (const Case& k : {Case{-13, -13, 3}, Case{-13, 13, 2}, Case{-90, 5, 1}}) {
    BuildCurveMask(k.a, k.b, k.type);
    EXPECT_TRUE(MarkedCells().empty()) << int(k.type);
  }
  BuildCurveMask(40, 30, 0);
  EXPECT_EQ(CurveMaskCell(0, 12), 0);
}

TTriangleWork FlatWork(uint8_t kind) {
  TTriangleWork w;
  w.kind = kind;
  w.firstRow = -7;
  w.endRow = 7;
  w.firstColumn = -6;
  w.endColumn = 4;
  w.q[0] = {-7, 3};
  w.q[1] = {0, 0};
  w.q[2] = {7, 3};
  w.q[3] = {0, -6};
  w.grid.fill(9);
  return w;
}

uint8_t Grid(const TTriangleWork& w, int r, int c) {
  return w.grid[size_t((r - w.firstRow) * kTriangleGridColumns + (c - w.firstColumn))];
}

TEST(FillCurvedTriangle, FlagsWindowAndFillRest) {
  // E1 of kind 1 draws the type 0 curve from Q1 to Q3: a = c1 - c2 = 3, b = c3 - c2 = 3.
  TTriangleWork w = FlatWork(1);
  w.edges[0] = 1;
  FillCurvedTriangle(w, 1, 0, true);
  BuildCurveMask(3, 3, 0);
  for (int r = -7; r < 7; ++r)
    for (int c = -6; c < 4; ++c) EXPECT_EQ(Grid(w, r, c), CurveMaskCell(r, c) == 0 ? 1 : 0) << r << "," << c;
  EXPECT_EQ(w.grid[size_t(14 * kTriangleGridColumns)], 9);  // outside the window: untouched

  // With kind 2 the same flag moves to E4 and draws type 3 (a = c2 - c1, b = c2 - c3).
  w = FlatWork(2);
  w.edges[0] = 1;
  FillCurvedTriangle(w, 1, 0, true);
  EXPECT_EQ(w.edges[0], 0);
  EXPECT_EQ(w.edges[3], 1);
  BuildCurveMask(-3, -3, 3);
  for (int r = -7; r < 7; ++r)
    for (int c = -6; c < 4; ++c) EXPECT_EQ(Grid(w, r, c), CurveMaskCell(r, c) == 0 ? 1 : 0);

  // Without fill rest only the marked cells change; a window narrower than the mask's area keeps
  // the grid outside it.
  w = FlatWork(1);
  w.edges[2] = 1;  // type 2: a = c2 - c4 = 6, b = c2 - c3 = -3
  w.firstColumn = -3;
  w.endColumn = 2;
  FillCurvedTriangle(w, 2, 5, false);
  BuildCurveMask(6, -3, 2);
  int marked = 0;
  for (int r = -7; r < 7; ++r)
    for (int c = -3; c < 2; ++c) {
      const bool m = CurveMaskCell(r, c) == 0;
      marked += m;
      EXPECT_EQ(Grid(w, r, c), m ? 2 : 9);
    }
  EXPECT_GT(marked, 0);
  EXPECT_EQ(w.grid[size_t(5)], 9);  // row -7, column 2: beyond the window
}

}  // namespace
}  // namespace zk
