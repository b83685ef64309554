// The pictures the editor exports of the open map: the heights as a grey relief and the water
// depths as a blue-green picture, each hex drawn as six triangles whose pixels blend the corner
// values by inverse distance; and the names of the ground-environment files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk::editor {
struct TWaterImage;
}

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
// Export Ground Env: the map's ground-lying environment elements (trees and boulders of sets with
// the ground flag) over the map's pixel size, drawn on blue with their colours into the "_e"
// file (24 bits) and their second pictures on white into the "_s" file (8 bits). A placed element
// of another kind or set stops the export with an error; files already written stay.
void ExportGroundEnv(const std::string& file);

// The export folder and file stem of a mission below the export path: the folder is the path with
// the mission's folder part (as SplitMissionPath gives it), the stem the path with the whole
// mission name; "/" between, whatever separators the names had.
std::string ExportFolder(const std::string& exportPath, const std::string& mission);
std::string ExportStem(const std::string& exportPath, const std::string& mission);

// Compute water zbuffer: the depth of the water over every flooded hex into the low six bits of
// the water image's water pixels (bit 7 kept, bit 6 dropped). False without a water image.
bool ComputeWaterZBuffer(editor::TWaterImage& water);
extern const char* const kNoWaterAnimMap;
// An 8-bit picture taken byte for byte as the water image (its width rounded up to even; the
// waves are kept). False with the reason, the water image unchanged, for another picture.
bool LoadWaterAnimMapBytes(const std::vector<uint8_t>& bmp, editor::TWaterImage& water, std::string& error);

// The red reference marks of the whole-map pictures: the cross (20, 5)-(20, 35), (5, 20)-(35, 20)
// and, with corners, the lines along the top and left from (0, 0) and along the bottom and right
// from the last pixel, 100 pixels each.
void DrawReferenceMarks(TRgbPicture& picture, bool corners);
// A 24-bit bitmap file of the picture, through a temporary file beside it.
void WriteRgbBitmap(const std::string& file, const TRgbPicture& picture);
// A picture of display colours as a 24-bit one.
TRgbPicture RgbPictureOf(const std::vector<uint16_t>& pixels, int width, int height);

// The whole-map pictures of the Files menu, each written through a temporary file beside it; a
// failure raises std::runtime_error naming the file. The view is put back afterwards.
//  - the ground picture: the map's ground image, or the rendered terrain in 256 colours;
//  - the objects: grass and environment without the terrain, 24 bits, with the cross;
//  - the info layer: the overlay of the whole map with its grid, 24 bits, with all marks;
//  - the ground bitmap: the map's ground image as it is (an error without one);
//  - all layers: terrain, grass, environment and units, 24 bits.
void ExportGroundPictureBitmap(const std::string& file);
void ExportObjectsBitmap(const std::string& file);
void ExportInfoBitmap(const std::string& file);
void ExportGroundBitmap(const std::string& file);
void ExportAllLayersBitmap(const std::string& file);

}  // namespace zk::ed
