// PNG output through libpng: 16-bit frames (tests and frame dumps) and 8-bit RGBA pictures (the
// developer tools' picture exchange format) share one writer.
#include <png.h>

#include <cstdio>

#include "platform/display/Display.h"

namespace zk::display {

std::vector<uint8_t> EncodePngRgba(const uint8_t* rgba, int width, int height, bool alpha, std::string* why) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(width);
  img.height = png_uint_32(height);
  img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> out;
  // The first call has no buffer and yields the size needed; the second writes the bytes and sets
  // the size really used. The size test comes first because a negative width would turn into a
  // huge unsigned one. A row stride of 0 means tightly packed rows.
  if (width > 0 && height > 0 && png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr)) {
    out.resize(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba, 0, nullptr)) out.clear();
    out.resize(out.empty() ? 0 : size);
  }
  if (out.empty() && why) *why = width > 0 && height > 0 ? std::string(img.message) : "the picture is empty";
  png_image_free(&img);
  return out;
}

std::vector<uint8_t> EncodePng(const uint16_t* pixels, int width, int height, bool is565) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(height) * size_t(width) * 3);
  // Channels are shifted up, not stretched: 0xFFFF as 565 becomes 248, 252, 248. In 555 the top
  // bit is ignored.
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
    const uint16_t p = pixels[i];
    if (is565) {
      rgb.push_back(uint8_t((p >> 11) << 3));
      rgb.push_back(uint8_t(((p >> 5) & 63) << 2));
    } else {
      rgb.push_back(uint8_t(((p >> 10) & 31) << 3));
      rgb.push_back(uint8_t(((p >> 5) & 31) << 3));
    }
    rgb.push_back(uint8_t((p & 31) << 3));
  }
  return EncodePngRgba(rgb.data(), width, height, false);
}

bool WritePngBytes(const std::string& path, const std::vector<uint8_t>& data) {
  if (data.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only then.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

// A failed encoding arrives as no bytes, which returns false before the file is opened.
bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height, bool is565) {
  return WritePngBytes(path, EncodePng(pixels, width, height, is565));
}

}  // namespace zk::display
