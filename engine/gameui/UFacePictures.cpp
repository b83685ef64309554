/*
 * Converts 16-bit display pixels to and from 8-bit channels and shrinks pictures by averaging
 * blocks of pixels. The public reductions differ in how they pick the shift and the source area;
 * they check the sizes first and then share ReduceBlocks, which reads the display format through
 * DisplayMasks. TPixelView lets the same code work on a TFacePicture or a TLayer without owning
 * the pixels.
 */
#include "engine/gameui/UFacePictures.h"

#include <algorithm>

#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"

namespace zk {

TPixelView ViewOf(TFacePicture& picture) {
  return {picture.width, picture.height, picture.width, picture.pixels.data()};
}

TPixelView ViewOf(TLayer* layer) {
  if (!layer) return {};
  // The layer's pitch is in bytes and the view's in pixels of two bytes, hence the division.
  return {layer->width, layer->height, layer->pitch / 2, reinterpret_cast<uint16_t*>(layer->pixels)};
}

std::string IncludeTrailingBackslash(const std::string& path) {
  return (!path.empty() && path.back() == '\\') ? path : path + "\\";
}

// The low bits stay zero, so a full channel of 31 becomes 248 and not 255.
void Color555ToRGB(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(((p >> 10) & 0x1F) << 3);
  g = uint8_t(((p >> 5) & 0x1F) << 3);
  b = uint8_t((p & 0x1F) << 3);
}

void Color565ToRGB(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(((p >> 11) & 0x1F) << 3);
  // Green has six bits here and is shifted by 2, so its full value 63 becomes 252.
  g = uint8_t(((p >> 5) & 0x3F) << 2);
  b = uint8_t((p & 0x1F) << 3);
}

void SplitColorRef(uint32_t c, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(c & 0xFF);
  g = uint8_t((c >> 8) & 0xFF);
  b = uint8_t((c >> 16) & 0xFF);
}

uint16_t RGBTo555(uint8_t r, uint8_t g, uint8_t b) { return uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); }
uint16_t RGBTo565(uint8_t r, uint8_t g, uint8_t b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }
uint16_t RGBToDisplayColor(uint8_t r, uint8_t g, uint8_t b) { return IsDisplay565 ? RGBTo565(r, g, b) : RGBTo555(r, g, b); }
uint32_t PackColorRef(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

// Takes the darker value of each channel separately, so the result can be a colour that neither
// pixel had. Splitting and packing again loses nothing, because the packing drops only the zero
// bits added before.
uint16_t DarkenPixel565(uint16_t a, uint16_t b) {
  uint8_t r1, g1, b1, r2, g2, b2;
  Color565ToRGB(a, r1, g1, b1);
  Color565ToRGB(b, r2, g2, b2);
  return RGBTo565(std::min(r1, r2), std::min(g1, g2), std::min(b1, b2));
}

uint16_t DarkenPixel555(uint16_t a, uint16_t b) {
  uint8_t r1, g1, b1, r2, g2, b2;
  Color555ToRGB(a, r1, g1, b1);
  Color555ToRGB(b, r2, g2, b2);
  return RGBTo555(std::min(r1, r2), std::min(g1, g2), std::min(b1, b2));
}

namespace {

struct TChannelMasks {
  uint32_t red, green, blue;
};
TChannelMasks DisplayMasks() {
  return IsDisplay565 ? TChannelMasks{0xF800, 0x07E0, 0x001F} : TChannelMasks{0x7C00, 0x03E0, 0x001F};
}

// Reduces `columns` x `rows` blocks of k x k source pixels starting at (sx, sy) into the target's
// top-left, shifting every channel sum right by s.
void ReduceBlocks(int k, int s, int sx, int sy, int columns, int rows, const TPixelView& source,
                  const TPixelView& target) {
  // The channels are summed in their place within the pixel. Even 64 red values of 0xF800 stay far
  // below the limit of 32 bits.
  const TChannelMasks m = DisplayMasks();
  for (int y = 0; y < rows; ++y) {
    uint16_t* out = target.Row(y);
    for (int x = 0; x < columns; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int j = 0; j < k; ++j) {
        const uint16_t* in = source.Row(sy + k * y + j) + sx + k * x;
        for (int i = 0; i < k; ++i) {
          r += in[i] & m.red;
          g += in[i] & m.green;
          b += in[i] & m.blue;
        }
      }
      // The shift divides the sum by 2 to the power s, and the mask cuts off the fraction that
      // would spill into the channel below. With k = 2 and s = 2, red values 31, 31, 0 and 0 sum
      // to 62 and give 15.
      out[x] = uint16_t(((r >> s) & m.red) | ((g >> s) & m.green) | ((b >> s) & m.blue));
    }
  }
}

bool Reduce(int k, int s, const TPixelView& source, const TPixelView& target) {
  if (k < 1 || !source.pixels || !target.pixels) return false;
  // Only whole blocks count: a source 50 wide with k = 4 gives 12 columns, and its last 2 pixels
  // are left out.
  const int columns = source.width / k, rows = source.height / k;
  if (target.width < columns || target.height < rows) return false;
  ReduceBlocks(k, s, 0, 0, columns, rows, source, target);
  return true;
}

}  // namespace

bool DownscalePicture16(int k, const TPixelView& source, const TPixelView& target) {
  return Reduce(k, k, source, target);
}

bool DownscalePictureBox16(int k, const TPixelView& source, const TPixelView& target) {
  // For k of 2, 4 and 8 the shift matches the 4, 16 and 64 pixels of a block: 2, 4 and 6.
  const int s = k == 4 ? 4 : k == 6 ? 5 : k == 8 ? 6 : 2;
  return Reduce(k, s, source, target);
}

bool DownscaleRect16(int k, const TFaceRect& rect, const TPixelView& source, const TPixelView& target) {
  if (k < 1 || !source.pixels || !target.pixels) return false;
  const int columns = (rect.right - rect.left) / k, rows = (rect.bottom - rect.top) / k;
  // The start is moved down to a multiple of k. A rectangle from 5 to 22 with k = 4 gives 17 / 4 =
  // 4 columns starting at 4, so pixels 4 to 19 are read.
  const int sx = k * (rect.left / k), sy = k * (rect.top / k);
  // A rectangle smaller than one block counts as success with nothing drawn, even if it lies
  // outside the source.
  if (columns <= 0 || rows <= 0) return true;
  if (sx < 0 || sy < 0 || sx + k * columns > source.width || sy + k * rows > source.height) return false;
  if (target.width < columns || target.height < rows) return false;
  const int s = k == 4 ? 4 : k == 8 ? 6 : 2;
  ReduceBlocks(k, s, sx, sy, columns, rows, source, target);
  return true;
}

}  // namespace zk
