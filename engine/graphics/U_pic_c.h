// The sprite blitters: decode the packed pixel streams of sprite pictures (E, A, X, S and Z) into
// 16-bit layers, clipped to a clip rectangle, with shading, translucency and depth tests. Every
// combination of stream, operation and pixel format is a routine of its own so that no inner loop
// tests a mode; the 565 and 555 forms differ only in their channel masks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/graphics/Colors.h"

namespace zk {

// Channel masks: masking a pixel before shifting it right by 1, 2 or 3 keeps every channel apart.
struct TPixelMasks {
  uint16_t m1, m2, m3;
};
inline constexpr TPixelMasks kMasks565{0xF7DE, 0xE79C, 0xC718};
inline constexpr TPixelMasks kMasks555{0x7BDE, 0x739C, 0x6318};
inline const TPixelMasks& CurrentPixelMasks() { return IsDisplay565 ? kMasks565 : kMasks555; }

inline uint16_t half_pixel(uint16_t p, const TPixelMasks& m) { return uint16_t((p & m.m1) >> 1); }
inline uint16_t mix_half(uint16_t p, uint16_t q, const TPixelMasks& m) {
  return uint16_t(half_pixel(p, m) + half_pixel(q, m));
}
// Every channel scaled by k/8 (k from 0 to 8).
inline uint16_t shade_eighths(uint16_t p, int k, const TPixelMasks& m) {
  const uint16_t p3 = uint16_t((p & m.m3) >> 3), p2 = uint16_t((p & m.m2) >> 2), p1 = uint16_t((p & m.m1) >> 1);
  switch (k) {
    case 0: return 0;
    case 1: return p3;
    case 2: return p2;
    case 3: return uint16_t(p3 + p2);
    case 4: return p1;
    case 5: return uint16_t(p3 + p1);
    case 6: return uint16_t(p2 + p1);
    case 7: return uint16_t(p - p3);
    default: return p;
  }
}

// The current map's water colour as a display pixel (the water-tinting Z blitters read it).
extern uint16_t WaterColour;

// Arguments shared by every blitter, in the order the drawing entry points pass them.
struct TBlitTarget {
  uint8_t* pixels;       // layer pixel buffer
  int32_t pitch;         // bytes per row
  int32_t depthOffset;   // byte offset of the depth word of a pixel (depth blitters only)
};
struct TBlitPicture {
  const uint8_t* data;   // the packed stream
  int32_t x, y;          // drawing position
  uint16_t width, height;
  int16_t hotX, hotY;
  size_t size = 0;       // bytes of the stream; 0 when not known (the A blitters then read it byte by byte)
  const uint32_t* rows = nullptr;  // A: where each row starts (ARowStarts), or null
};
struct TBlitClip {
  int16_t left, top, width, height;
};
// The wrapping of a floating layer: view position (vx, vy) lives at memory
// ((vx + originX) mod layerW, (vy + originY) mod layerH).
struct TBlitWrap {
  int32_t originX, originY, layerW, layerH;
};

// The E and A blitters draw many pixels at once with the wider vector instructions of the
// processor where it has them (found out at start-up); every form draws the very same pixels.
// SetBlitWidth caps the forms used (tests and benchmarks compare them); the cap starts at the
// processor's widest.
enum class TBlitWidth : uint8_t { Plain, Avx2, Avx512 };
void SetBlitWidth(TBlitWidth width);
TBlitWidth ProcessorBlitWidth();
// The cap in use: other loops of many pixels that have wider forms follow it too.
TBlitWidth BlitWidth();

// Without a depth buffer.
// `table` holds 256 colours: the wide E forms may read all of them.
void blit_e_565(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip);
void blit_e_555(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip);
void blit_a_565(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip);
void blit_a_555(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip);
void blit_x(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip);
void blit_x_half_565(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip);
void blit_x_half_555(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip);
void blit_s_565(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip);
void blit_s_555(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip);

// With a depth buffer; `depth` is the depth argument (its absolute value for the flat and test
// variants).
void blit_az_565(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth);
void blit_az_555(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth);
void blit_az_flat_565(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth);
void blit_az_flat_555(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth);
void blit_sz_565(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth);
void blit_sz_555(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth);
void blit_sz_float(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth,
                   const TBlitWrap& wrap);
void blit_z(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
            uint16_t depth);
void blit_z_test(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                 uint16_t depth);
void blit_z_water(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                  uint16_t depth);
void blit_z_count(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                  uint16_t depth, int32_t& visible, int32_t& hidden);
void blit_z_dither1(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                    uint16_t depth, uint16_t second);
void blit_z_dither2(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                    uint16_t depth, uint16_t second);
void blit_z_dither3(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                    uint16_t depth, uint16_t second);
void blit_z_float(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                  uint16_t depth, const TBlitWrap& wrap);

}  // namespace zk
