// The pictures the editor exports of the open map: the heights as a grey relief and the water
// depths as a blue-green picture, each hex drawn as six triangles whose pixels blend the corner
// values by inverse distance; and the names of the ground-environment files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk::ed {

// A 24-bit picture, pixels as 0xRRGGBB.
struct TRgbPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool WritePng(const std::string& path) const;
};

struct TExportPoint {
  int x = 0, y = 0;
  double value = 0;
};
// Paints the triangle blue, then gives each of its still blue pixels the blend of the three
// values: grey (heights, three times the value, at most 255) or green and blue (water).
void FillExportTriangle(TRgbPicture& picture, const TExportPoint& p0, const TExportPoint& p1, const TExportPoint& p2,
                        bool water);

// The relief of the current map's node heights.
TRgbPicture DrawHeightMap();
// The water depths: `waterLevel(column, row)` is a hex's water level (0 for a dry hex).
TRgbPicture DrawWaterDepthMap(const std::function<int(int, int)>& waterLevel);

// "_e" or "_s" before the file name's extension (at the end when it has none); folders keep
// their dots.
std::string GroundEnvFileName(const std::string& path, const std::string& suffix);

}  // namespace zk::ed
