// PNG pictures as 8-bit RGBA rows, through libpng: the developer tools' picture exchange format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

struct TRgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, top row first
};

// The largest picture read: a sprite's side is a 16-bit number, and no picture of the game comes
// near 64 million pixels.
constexpr uint32_t kLargestPngSide = 0xFFFF;
constexpr uint64_t kLargestPngPixels = uint64_t(1) << 26;

// False with `why` set when the file is missing, not a readable PNG or larger than the limits above
// (checked before the pixels are read).
bool ReadPngFile(const std::string& path, TRgbaImage& image, std::string& why);
bool WritePngFile(const std::string& path, const TRgbaImage& image, std::string& why);

}  // namespace zk
