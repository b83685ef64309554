// The water image of the editor (one byte of water flags per map pixel: bit 7 water, bit 6 the
// second water mark, low 6 bits the animation phase) with its wave table, and the binary file
// the Files menu exports and imports them as.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace zk::editor
