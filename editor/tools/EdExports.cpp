/*
 * Renders the current map into pictures by splitting each hex into six triangles around its centre
 * node. A caller-supplied point function places every node and gives it a value, and the triangle
 * filler paints and then blends the pixels between them. Triangles are drawn one after another
 * into the same picture, so on shared edges the later one decides.
 */
#include "editor/tools/EdExports.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Geometry.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "platform/display/Display.h"

namespace zk::ed {
namespace {

constexpr uint32_t kExportBlue = 0x0000FF;
// Node offsets of the six corners in order around the hex, so neighbouring entries share a side;
// the two arrays must stay in step.
constexpr int kCornerX[6] = {0, 1, 1, 0, -1, -1};
constexpr int kCornerY[6] = {-1, 0, 1, 1, 0, -1};

// Cross product whose sign tells on which side of the line from a to b the pixel lies, 0 being on
// the line. It multiplies in 64 bits so large pictures do not overflow.
int64_t Edge(const TExportPoint& a, const TExportPoint& b, int x, int y) {
  return int64_t(b.x - a.x) * (y - a.y) - int64_t(b.y - a.y) * (x - a.x);
}

int NodeHeight(int c, int r) {
  const FogNodeRecord* n = NodeAt(c, r);
  return n ? n->height : 0;
}

// Each node column shifts the rows by half a step: node (2, 3) lands at x 14 and y 4 * (6 - 2 + 1)
// = 20.
TExportPoint HeightPoint(int c, int r) {
  return {7 * c, 4 * (2 * r - c + 1), double(NodeHeight(c, r))};
}

// Draws the six triangles of every hex that `hexValue` gives a point function for.
template <typename Point>
void DrawHexTriangles(TRgbPicture& picture, bool water, const std::function<bool(int, int)>& drawn, Point point) {
  ForEachMapHex([&](int column, int row) {
    // Skipped hexes keep the picture's black background.
    if (!drawn(column, row)) return;
    int nx = 0, ny = 0;
    HexToNodeXY(column, row, nx, ny);
    const TExportPoint p0 = point(column, row, nx, ny);
    for (int k = 0; k < 6; ++k) {
      // Wraps so that the last triangle closes the ring with corner 0.
      const int k2 = (k + 1) % 6;
      FillExportTriangle(picture, p0, point(column, row, nx + kCornerX[k], ny + kCornerY[k]),
                         point(column, row, nx + kCornerX[k2], ny + kCornerY[k2]), water);
    }
  });
}

}  // namespace

bool TRgbPicture::WritePng(const std::string& path) const {
  // Sized from width and height but filled from pixels, so pixels must not hold more than width *
  // height entries.
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = uint8_t(pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i]);
  }
  return display::WritePngBytes(path, display::EncodePngRgba(rgb.data(), width, height, false));
}

void FillExportTriangle(TRgbPicture& picture, const TExportPoint& p0, const TExportPoint& p1, const TExportPoint& p2,
                        bool water) {
  // The box is cut to the picture, so corners may lie outside it. A triangle wholly outside gives
  // an empty range.
  const int x0 = std::max(0, std::min({p0.x, p1.x, p2.x})), x1 = std::min(picture.width - 1, std::max({p0.x, p1.x, p2.x}));
  const int y0 = std::max(0, std::min({p0.y, p1.y, p2.y})), y1 = std::min(picture.height - 1, std::max({p0.y, p1.y, p2.y}));
  // The filled polygon, its outline included.
  const int64_t area = Edge(p0, p1, p2.x, p2.y);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const int64_t a = Edge(p1, p2, x, y), b = Edge(p2, p0, x, y), c = Edge(p0, p1, x, y);
      // The corners may run either way round; the sign of the area tells which sign means inside.
      const bool inside = area >= 0 ? (a >= 0 && b >= 0 && c >= 0) : (a <= 0 && b <= 0 && c <= 0);
      if (inside) picture.At(x, y) = kExportBlue;
    }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Picks out the pixels just painted blue. Blended pixels never match, since grey has three
      // equal channels and water has equal green and blue, so neighbours inside the box keep their
      // colours.
      if ((picture.At(x, y) & 0xF0F0F0) != 0x0000F0) continue;
      const double d0 = std::hypot(x - p0.x, y - p0.y), d1 = std::hypot(x - p1.x, y - p1.y),
                   d2 = std::hypot(x - p2.x, y - p2.y);
      double v;
      // A pixel on a corner takes that corner's value, which also avoids dividing by a distance of
      // 0.
      if (d0 == 0) v = p0.value;
      else if (d1 == 0) v = p1.value;
      else if (d2 == 0) v = p2.value;
      else v = (p0.value / d0 + p1.value / d1 + p2.value / d2) / (1 / d0 + 1 / d1 + 1 / d2);
      // A channel holds at most 255: higher grounds stay white instead of tinting other channels.
      if (water) {
        const uint32_t g = uint32_t(std::clamp<long>(std::lround(v), 0, 255));
        picture.At(x, y) = g << 8 | g;
      } else {
        // Values 10, 20 and 40 at distances 1, 2 and 4 blend to 30 / 1.75, about 17.1, giving grey
        // 51 or 0x333333. Values from 85 up are white.
        const uint32_t g = uint32_t(std::clamp<long>(std::lround(3 * v), 0, 255));
        picture.At(x, y) = g * 0x010101u;
      }
    }
}

TRgbPicture DrawHeightMap() {
  TRgbPicture picture;
  const HexGrid* g = CurrentMap;
  if (!g) return picture;
  const int c = g->lastNodeCol - 1;
  // The column is checked before it indexes the table of last rows; outside it the row count is
  // taken as 0.
  const int r = (c >= 0 && c < kMaxNodeCols ? g->nodeColLastRow[c] : 0) - 1;
  const TExportPoint size = HeightPoint(c, r);
  // The last node's place plus a margin sets the size. If that node is (10, 20), it lies at (70,
  // 124) and the picture is 100 by 174.
  picture.width = std::max(1, size.x + 30);
  picture.height = std::max(1, size.y + 50);
  picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
  DrawHexTriangles(picture, false, [](int, int) { return true; },
                   [](int, int, int nx, int ny) { return HeightPoint(nx, ny); });
  return picture;
}

TRgbPicture DrawWaterDepthMap(const std::function<int(int, int)>& waterLevel) {
  TRgbPicture picture;
  const HexGrid* g = CurrentMap;
  if (!g) return picture;
  picture.width = std::max(1, g->pixelBounds.Right - g->pixelBounds.Left);
  picture.height = std::max(1, g->pixelBounds.Bottom - g->pixelBounds.Top);
  picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
  // Only hexes whose own height is below their water level are drawn.
  const auto flooded = [&](int column, int row) { return HexAt(column, row).height < waterLevel(column, row); };
  DrawHexTriangles(picture, true, flooded, [&](int column, int row, int nx, int ny) {
    // Corners above the water count as depth 0, and depths stop at 31, which keeps the value
    // between 131 and 255. Level 10 over a node of height 4 gives depth 6 and value 231.
    const int depth = std::clamp(waterLevel(column, row) - NodeHeight(nx, ny), 0, 31);
    return TExportPoint{NodeColumnToScreenX(nx, ny) + 56, NodeToScreenY(nx, ny) + 96, double(255 - 4 * depth)};
  });
  return picture;
}

std::string GroundEnvFileName(const std::string& path, const std::string& suffix) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "maps/a.b/x" with "_e" becomes
  // "maps/a.b/x_e", while "maps/x.env" becomes "maps/x_e.env".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

}  // namespace zk::ed
