// The water image of the editor (one byte of water flags per map pixel: bit 7 water, bit 6 the
// second water mark, low 6 bits the animation phase) with its wave table, and the binary file
// the Files menu exports and imports them as.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"

namespace zk::editor {

constexpr int kMaxWaves = 256;
constexpr int kMaxWaveChain = 16384;

struct TWave {
  int32_t x = 0, y = 0, kind = 0;
  std::vector<uint8_t> chain;  // direction in the low 3 bits, 16 x the wave value above
};

struct TWaterImage {
  int32_t width = 0, height = 0;  // in layer pixels (two bytes each)
  int32_t rowBytes = 0;           // 2 x width
  std::vector<uint8_t> bytes;     // height x rowBytes
  std::vector<TWave> waves;
};

// The file's bytes: every size is checked against the file (the stored width, height and row
// length, the wave count, each wave's chain length and kind); a damaged file gives false with an
// error naming the file and leaves `out` as it was.
bool ParseWaterImageFile(const std::string& bytes, const std::string& fileName, TWaterImage& out, std::string& error);
std::string EncodeWaterImageFile(const TWaterImage& image);

// The editor's water image (none until one is imported or read).
TWaterImage& WaterImage();
// The water image's flags given to the ground drawing, which puts them into the ground's depth
// (after every change of the water image; an empty one takes them away).
void ShowWaterImageInGround();
// The Files menu's commands on it: the binary file read through the archive set (a missing file
// changes nothing), written as a new file (nothing without a water image), and a water map
// imported from an 8-bit bitmap. False with the error; the water image is kept on an error.
bool ReadWaterImageFile(const std::string& fileName, std::string& error);
bool WriteWaterImageFile(const std::string& fileName, std::string& error);
bool ImportWaterAnimMapFile(const std::string& fileName, std::string& error);

// The wave lines of a traced water map (one byte a pixel: 0 no water, 1 water, 2..9 the start of
// a wave of kind value - 2, 15 the second water mark, 16..31 the pixels of a wave line with the
// wave value value - 16). Each line is followed from its start through the line pixels next to
// it, the nearest direction away from the start first; visited pixels become 1, and afterwards
// every line pixel is water. More than 256 lines is an error (the table keeps those made).
bool TraceWaves(std::vector<uint8_t>& pixels, int width, int height, std::vector<TWave>& waves, std::string& error);

// ImportWaterAnimMap: an 8-bit picture of water flags becomes the water image (half the picture's
// width in layer pixels, one byte a picture pixel) with its traced waves. A picture of another
// depth, or one holding values other than those above, changes nothing.
bool ImportWaterAnimMap(const std::vector<uint8_t>& bmpBytes, TWaterImage& out, std::string& error);

}  // namespace zk::editor
