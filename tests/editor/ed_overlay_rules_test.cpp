// The map view's overlay against pictures drawn from its rules: the grid (white flat, silver
// raised, the centre cross, the slope marks), the water outlines toward the neighbours, the
// selection's dither with its edges, the range marks' dither, the unreachable cross; which passes
// the Info layer, the water layer and the view's scale leave out.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

using TPixel = std::pair<int, int>;
constexpr uint16_t kWhite = 0xFFFF;

class OverlayRules : public testing::Test {
 protected:
  void SetUp() override {
    CreateHexMap(20, 20);
    EditMode = true;
    EditorView() = {};
    EditorView().layerVisible[1] = false;  // heights hidden: the overlay is flat
    EditorView().layerVisible[6] = true;
    EditorView().layerVisible[7] = false;
    ViewOrigin = {0, 0};
    ViewSize = {300, 240};
  }
  void TearDown() override {
    ResetHexMap();
    OverlayPicture() = {};
    EditorView() = {};
  }
  static uint16_t At(int x, int y) { return OverlayPicture().At(x, y); }
  // The hex's unraised centre in view pixels.
  static TPixel Centre(int c, int r) { return {28 * c - 14 * r, 18 * r}; }
  static FogNodeRecord* Node(int c, int r, int d) {
    int nx = 0, ny = 0;
    HexToNodeXY(c, r, nx, ny);
    return d < 0 ? NodeAt(nx, ny) : NodeAt(nx + HexDX[d], ny + HexDY[d]);
  }
  static int Lit(uint16_t colour) {
    int n = 0;
    for (uint16_t p : OverlayPicture().pixels) n += p == colour;
    return n;
  }
};

// The pixels a line of the rules may take: within a pixel of the ideal line from the start up to
// the end, the end itself left out.
bool NearLine(int x, int y, int x1, int y1, int x2, int y2) {
  if (x == x2 && y == y2) return false;
  const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  const double t = len2 == 0 ? 0 : ((x - x1) * dx + (y - y1) * dy) / len2;
  if (t < 0 || t > 1) return false;
  return std::hypot(x1 + t * dx - x, y1 + t * dy - y) <= 1.0;
}

TEST_F(OverlayRules, TheGridDrawsEverySideAndTheCentreCrossInWhiteWhenFlat) {
  EditorView().gridVisible = true;
  RenderMapViewBitmap();
  const auto [x, y] = Centre(5, 4);  // (84, 72)
  // The cross: three pixels each way, the ends (x + 2, y + 2) left out.
  for (TPixel p : {TPixel{x - 1, y}, {x, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) EXPECT_EQ(At(p.first, p.second), kWhite);
  EXPECT_EQ(At(x + 2, y), 0);
  EXPECT_EQ(At(x, y + 2), 0);
  // The corners, the vertical sides whole, the middles of the slanted sides where they fall on a pixel.
  static constexpr int kCorner[6][2] = {{0, -12}, {14, -6}, {14, 6}, {0, 12}, {-14, 6}, {-14, -6}};
  for (const auto& k : kCorner) EXPECT_EQ(At(x + k[0], y + k[1]), kWhite) << k[0] << "," << k[1];
  for (int dy = -6; dy <= 6; ++dy) {
    EXPECT_EQ(At(x + 14, y + dy), kWhite) << dy;
    EXPECT_EQ(At(x - 14, y + dy), kWhite) << dy;
  }
  for (TPixel p : {TPixel{x + 7, y - 9}, {x - 7, y - 9}, {x + 7, y + 9}, {x - 7, y + 9}}) EXPECT_EQ(At(p.first, p.second), kWhite);
  // Inside the hex nothing but the cross; off the sides nothing at all.
  for (int py = y - 11; py <= y + 11; ++py)
    for (int px = x - 13; px <= x + 13; ++px) {
      bool onSide = false;
      for (int k = 0; k < 6; ++k)
        onSide |= NearLine(px, py, x + kCorner[(k + 5) % 6][0], y + kCorner[(k + 5) % 6][1], x + kCorner[k][0], y + kCorner[k][1]);
      const bool cross = (py == y && px >= x - 1 && px <= x + 1) || (px == x && py >= y - 1 && py <= y + 1);
      if (!onSide && !cross) {
        EXPECT_EQ(At(px, py), 0) << px << "," << py;
      }
    }
  // Without the Info layer (or the grid) nothing of it is drawn.
  EditorView().layerVisible[6] = false;
  RenderMapViewBitmap();
  EXPECT_EQ(Lit(kWhite), 0);
  EditorView().layerVisible[6] = true;
  EditorView().gridVisible = false;
  RenderMapViewBitmap();
  EXPECT_EQ(Lit(kWhite), 0);
}

TEST_F(OverlayRules, RaisedTheGridIsSilverAndEveryPointGoesUpByItsNode) {
  EditorView().gridVisible = true;
  EditorView().layerVisible[1] = true;
  Node(5, 4, -1)->height = 3;
  for (int k = 0; k < 6; ++k) Node(5, 4, k)->height = uint8_t(2 * k + 2);
  RenderMapViewBitmap();
  const uint16_t silver = RGBToColor16(192, 192, 192);
  const auto [x, y] = Centre(5, 4);
  for (TPixel p : {TPixel{x - 1, y - 3}, {x, y - 3}, {x + 1, y - 3}, {x, y - 4}, {x, y - 2}}) EXPECT_EQ(At(p.first, p.second), silver);
  EXPECT_EQ(At(x, y), 0);
  static constexpr int kCorner[6][2] = {{0, -12}, {14, -6}, {14, 6}, {0, 12}, {-14, 6}, {-14, -6}};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(At(x + kCorner[k][0], y + kCorner[k][1] - (2 * k + 2)), silver) << k;
  // The right side runs from corner 1 (raised 4) to corner 2 (raised 6): x + 14, rows y - 10 .. y - 1.
  for (int py = y - 10; py <= y - 1; ++py) EXPECT_EQ(At(x + 14, py), silver) << py;
  EXPECT_EQ(Lit(kWhite), 0);
}

TEST_F(OverlayRules, SlopeMarksByClassFromTheUphillSideToTheOppositeOne) {
  EditorView().gridVisible = true;
  const auto [x, y] = Centre(5, 4);
  // Direction 0: from the middle of corners 0 and 1 (x + 7, y - 9) to that of 3 and 4 (x - 7, y + 9).
  const uint16_t silver = RGBToColor16(192, 192, 192), orange = RGBToColor16(240, 192, 64), red = RGBToColor16(240, 64, 64);
  struct TCase {
    uint8_t slope;
    bool heights;
    uint16_t colour;
    int lines;  // 0: no mark
  } cases[] = {{0 << 3 | 0, true, 0, 0},  {1 << 3 | 6, true, 0, 0},   {1 << 3 | 0, true, silver, 1},
               {2 << 3 | 0, true, silver, 1}, {3 << 3 | 0, true, orange, 1}, {4 << 3 | 0, true, orange, 1},
               {5 << 3 | 0, true, red, 2},    {9 << 3 | 0, true, red, 2},    {5 << 3 | 0, false, kWhite, 1}};
  for (const TCase& t : cases) {
    HexAt(5, 4).slope = t.slope;
    EditorView().layerVisible[1] = t.heights;
    RenderMapViewBitmap();
    const uint16_t grid = t.heights ? silver : kWhite;
    if (t.lines == 0) {
      // The cross's centre stays the grid's, the line's middle below it is clear.
      EXPECT_EQ(At(x, y), grid) << int(t.slope);
      EXPECT_EQ(At(x + 3, y - 4), 0) << int(t.slope);
      continue;
    }
    // The line passes (x + 7, y - 9), the centre and (x - 6, y + 8); its end (x - 7, y + 9) is left out.
    for (TPixel p : {TPixel{x + 7, y - 9}, {x, y}, {x - 6, y + 8}}) EXPECT_EQ(At(p.first, p.second), t.colour) << int(t.slope);
    EXPECT_EQ(At(x + 7, y - 8) == t.colour, t.lines == 2) << int(t.slope);
  }
}

TEST_F(OverlayRules, WaterOutlinesRunToTheNeighboursSurfacesAndStopWhereTheDepthPassesZero) {
  EditorView().layerVisible[7] = true;
  const uint16_t blue = RGBToColor16(128, 128, 255);
  SetHexWaterLevel(5, 4, 3);  // depth 6 over a flat centre
  SetHexWaterLevel(5, 3, 3);  // the neighbour in direction 0 is flooded too
  Node(6, 4, -1)->height = 6;  // direction 1: depth -6 at its centre
  Node(4, 4, -1)->height = 6;
  SetHexWaterLevel(4, 4, 3);   // direction 4 flooded over a raised centre: depth 0
  RenderMapViewBitmap();
  const auto [x, y] = Centre(5, 4);  // surface (84, 66)
  // The centre's line from the ground up to the surface.
  for (int py = y; py >= y - 6; --py) EXPECT_EQ(At(x, py), blue) << py;
  // Direction 0: the whole segment to (98, 48); its centre line (98, 54 .. 49).
  EXPECT_EQ(At(x + 7, y - 15), blue);
  for (int py = y - 18; py >= y - 23; --py) EXPECT_EQ(At(x + 14, py), blue) << py;
  // Direction 1: the segment to (112, 72) is cut halfway at (98, 69), the dry half left out.
  EXPECT_EQ(At(x + 4, y - 5), blue);
  for (int px = x + 15; px < x + 28; ++px)
    for (int py = y - 4; py <= y; ++py) EXPECT_EQ(At(px, py), 0) << px << "," << py;
  // Direction 2: a dry neighbour at level 0 over flat ground has depth 0, the whole segment to (98, 90).
  EXPECT_EQ(At(x + 7, y + 6), blue);
  // Direction 4: the flooded neighbour of depth 0 at (56, 66): a level line.
  for (int px = x - 27; px <= x; ++px) EXPECT_EQ(At(px, y - 6), blue) << px;
  // A dry hex draws nothing of its own: (10, 10) and around it stay clear.
  const auto [dx, dy] = Centre(10, 10);
  for (int py = dy - 12; py <= dy + 12; ++py)
    for (int px = dx - 14; px <= dx + 14; ++px) EXPECT_EQ(At(px, py), 0);
  // The water layer hidden: nothing; the Info layer hidden: the outlines stay.
  EditorView().layerVisible[7] = false;
  RenderMapViewBitmap();
  EXPECT_EQ(Lit(blue), 0);
  EditorView().layerVisible[7] = true;
  EditorView().layerVisible[6] = false;
  RenderMapViewBitmap();
  EXPECT_EQ(At(x, y - 3), blue);
}

// The dither of a cell by the rules: columns between the interpolated top and bottom edges, every
// pixel of the phase with x + y odd.
std::set<TPixel> DitherOf(int c, int r, int phase) {
  std::set<TPixel> out;
  const int x = 28 * c - 14 * r - 14, y = 18 * r - 12;
  auto column = [&](int px, int top, int bottom) {
    for (int py = top; py <= bottom; ++py)
      if (((px % 2) + 2) % 2 == phase && (px + py) % 2 != 0) out.insert({px, py});
  };
  for (int i = 0; i < 14; ++i) {
    column(x + i, y + 6 + i * (0 - 6) / 13, y + 18 + i * (24 - 18) / 13);
    column(x + 14 + i, y + 0 + i * (6 - 0) / 13, y + 24 + i * (18 - 24) / 13);
  }
  return out;
}

TEST_F(OverlayRules, TheSelectionIsDitheredWithEdgesOnlyTowardUnselectedNeighbours) {
  SelectHex(5, 4, kSelectAdd);
  SelectHex(6, 4, kSelectAdd);  // its neighbour in direction 1
  RenderMapViewBitmap();
  std::set<TPixel> dither = DitherOf(5, 4, 1);
  for (TPixel p : DitherOf(6, 4, 1)) dither.insert(p);
  // The edges: both hexes' sides except the one between them.
  static constexpr int kCell[6][2] = {{14, 0}, {28, 6}, {28, 18}, {14, 24}, {0, 18}, {0, 6}};
  std::vector<std::array<int, 4>> edges;
  for (int c : {5, 6})
    for (int d = 0; d < 6; ++d) {
      if ((c == 5 && d == 1) || (c == 6 && d == 4)) continue;
      const int x = 28 * c - 14 * 4 - 14, y = 18 * 4 - 12;
      edges.push_back({x + kCell[d][0], y + kCell[d][1], x + kCell[(d + 1) % 6][0], y + kCell[(d + 1) % 6][1]});
    }
  for (int py = 50; py <= 92; ++py)
    for (int px = 60; px <= 136; ++px) {
      bool nearEdge = false;
      for (const auto& e : edges) nearEdge |= NearLine(px, py, e[0], e[1], e[2], e[3]) || (px == e[0] && py == e[1]);
      if (nearEdge) continue;
      EXPECT_EQ(At(px, py), dither.count({px, py}) ? kWhite : 0) << px << "," << py;
    }
  // Edge pixels of the rules: the left side of (5, 4) whole, the top side's middle, the right side of (6, 4).
  for (int py = 67; py <= 78; ++py) EXPECT_EQ(At(70, py), kWhite) << py;
  EXPECT_EQ(At(91, 63), kWhite);
  for (int py = 66; py <= 77; ++py) EXPECT_EQ(At(126, py), kWhite) << py;
  // Between the two selected hexes no edge: column 98 is even, so no dither either.
  for (int py = 67; py <= 77; ++py) EXPECT_EQ(At(98, py), 0) << py;
  // A hex at the map's edge has no edge toward the outside.
  ClearSelection();
  SelectHex(0, 0, kSelectAdd);
  RenderMapViewBitmap();
  EXPECT_EQ(At(-14 + 14 + 0, -12 + 0), 0);
  // The Info layer hidden: no selection.
  EditorView().layerVisible[6] = false;
  RenderMapViewBitmap();
  EXPECT_EQ(Lit(kWhite), 0);
}

TEST_F(OverlayRules, RangeMarksAndTheUnreachableCrossFollowTheirRules) {
  SetHexRangeMark(8, 4, 16);
  SetHexRangeMark(12, 4, 64);  // no colour
  HexAt(10, 6).blocked = 1;
  RenderMapViewBitmap();
  const std::set<TPixel> dither = DitherOf(8, 4, 0);
  const auto [x, y] = Centre(8, 4);
  for (int py = y - 12; py <= y + 12; ++py)
    for (int px = x - 14; px <= x + 14; ++px) EXPECT_EQ(At(px, py), dither.count({px, py}) ? 0xF800 : 0) << px << "," << py;
  const auto [mx, my] = Centre(12, 4);
  for (int py = my - 12; py <= my + 12; ++py)
    for (int px = mx - 14; px <= mx + 14; ++px) EXPECT_EQ(At(px, py), 0);
  // The cross: (-5, -5) -> (5, 5) and (5, -5) -> (-5, 5), the ends left out.
  const uint16_t red = RGBToColor16(255, 16, 16);
  const auto [ux, uy] = Centre(10, 6);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(At(ux - 5 + k, uy - 5 + k), red) << k;
    EXPECT_EQ(At(ux + 5 - k, uy - 5 + k), red) << k;
  }
  EXPECT_EQ(At(ux + 5, uy + 5), 0);
  EXPECT_EQ(At(ux - 5, uy + 5), 0);
  EXPECT_EQ(Lit(red), 19);
}

TEST_F(OverlayRules, AtAnotherScaleOnlyTheWaterOutlinesAreDrawn) {
  EditorView().gridVisible = true;
  EditorView().layerVisible[7] = true;
  EditorView().viewZoom = 2;
  SelectHex(5, 4, kSelectAdd);
  SetHexWaterLevel(8, 4, 2);
  RenderMapViewBitmap();
  EXPECT_EQ(Lit(kWhite), 0);
  EXPECT_GT(Lit(RGBToColor16(128, 128, 255)), 0);
}

}  // namespace
}  // namespace zk::editor
