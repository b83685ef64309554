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

// False with `why` set when the file is missing or not a readable PNG.
bool ReadPngFile(const std::string& path, TRgbaImage& image, std::string& why);
bool WritePngFile(const std::string& path, const TRgbaImage& image, std::string& why);

}  // namespace zk
