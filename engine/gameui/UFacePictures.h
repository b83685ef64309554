// Small 16-bit pictures of the face code and their conversions: colour splitting and packing in
// the display formats, and the box-filter reductions by an integer factor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

struct TLayer;

// A picture of display pixels owned by the face code.
struct TFacePicture {
  int32_t width = 0, height = 0;
  std::vector<uint16_t> pixels;
  TFacePicture() = default;
  TFacePicture(int w, int h) : width(w), height(h), pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0)) {}
  uint16_t* Row(int y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint16_t* Row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
};

// A view of 16-bit rows: a face picture or a layer.
struct TPixelView {
  int32_t width = 0, height = 0;
  int32_t pitch = 0;  // pixels per row
  uint16_t* pixels = nullptr;
  uint16_t* Row(int y) const { return pixels + int64_t(y) * pitch; }
};
TPixelView ViewOf(TFacePicture& picture);
TPixelView ViewOf(TLayer* layer);

std::string IncludeTrailingBackslash(const std::string& path);
void Color555ToRGB(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);
void Color565ToRGB(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);
void SplitColorRef(uint32_t colour, uint8_t& r, uint8_t& g, uint8_t& b);
uint16_t RGBToDisplayColor(uint8_t r, uint8_t g, uint8_t b);  // by the display format
uint16_t RGBTo555(uint8_t r, uint8_t g, uint8_t b);
uint16_t RGBTo565(uint8_t r, uint8_t g, uint8_t b);
uint32_t PackColorRef(uint8_t r, uint8_t g, uint8_t b);
uint16_t DarkenPixel565(uint16_t a, uint16_t b);
uint16_t DarkenPixel555(uint16_t a, uint16_t b);

// Reductions by k (display-format channel masks); false when the target is too small (nothing drawn).
bool DownscalePicture16(int k, const TPixelView& source, const TPixelView& target);
bool DownscalePictureBox16(int k, const TPixelView& source, const TPixelView& target);
struct TFaceRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Only the source rectangle; false when the rectangle leaves the source or the target cannot hold it.
bool DownscaleRect16(int k, const TFaceRect& rect, const TPixelView& source, const TPixelView& target);

}  // namespace zk
