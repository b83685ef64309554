// PNG output of 16-bit frames (tests and frame dumps), compressed with zlib.
#include <zlib.h>

#include <cstdio>

#include "platform/display/Display.h"

namespace zk::display {

namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
  Put32(out, uint32_t(crc));
}
}  // namespace

std::vector<uint8_t> EncodePng(const uint16_t* pixels, int width, int height, bool is565) {
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      uint16_t p = pixels[size_t(y) * width + x];
      uint8_t r, g, b;
      if (is565) {
        r = uint8_t((p >> 11) << 3), g = uint8_t(((p >> 5) & 63) << 2);
      } else {
        r = uint8_t(((p >> 10) & 31) << 3), g = uint8_t(((p >> 5) & 31) << 3);
      }
      b = uint8_t((p & 31) << 3);
      raw.push_back(r), raw.push_back(g), raw.push_back(b);
    }
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, uint32_t(width));
  Put32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height, bool is565) {
  auto data = EncodePng(pixels, width, height, is565);
  if (data.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace zk::display
