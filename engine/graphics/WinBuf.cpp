/*
 * Builds and releases 16-bit pictures addressed through a table of row pointers, and resamples
 * 32-bit pictures with a box filter. A picture either borrows its caller's rows or owns one block
 * of pixels that its row pointers enter, and both kinds are released the same way.
 */
#include "engine/graphics/WinBuf.h"

#include <algorithm>

namespace zk {

// The stride stays 0 here, and a negative height gives an empty row table.
TWinBuf* WinBufFromRows(uint16_t* const* rows, int width, int height) {
  auto* b = new TWinBuf;
  b->width = width, b->height = height;
  b->width16 = uint16_t(width), b->height16 = uint16_t(height);
  b->rows.assign(rows, rows + std::max(height, 0));
  return b;
}

TWinBuf* NewWinBuf(uint16_t width, uint16_t height) {
  auto* b = new TWinBuf;
  b->width = width, b->height = height, b->width16 = width, b->height16 = height;
  // The pixels start uninitialised; the extra element keeps the allocation non-empty when a
  // dimension is 0.
  b->ownPixels.reset(new uint16_t[size_t(width) * height + 1]);
  b->rows.resize(height);
  for (int i = 0; i < height; ++i) b->rows[i] = b->ownPixels.get() + size_t(i) * width;
  b->rowStride = WinBufRowStride(*b);
  return b;
}

void FreeWinBuf(TWinBuf*& buf) {
  delete buf;
  buf = nullptr;
}

// Bytes from one row to the next, negative for rows stored upwards, or 0 when there are fewer than
// two rows or their spacing is uneven.
int32_t WinBufRowStride(const TWinBuf& b) {
  if (b.rows.size() < 2) return 0;
  auto diff = [&](size_t i) {
    return reinterpret_cast<const char*>(b.rows[i + 1]) - reinterpret_cast<const char*>(b.rows[i]);
  };
  auto d = diff(0);
  for (size_t i = 1; i + 1 < b.rows.size(); ++i)
    if (diff(i) != d) return 0;
  return int32_t(d);
}

bool ScaleImage32(uint8_t* dst, int dw, int dh, int dpitch, const uint8_t* src, int sw, int sh, int spitch) {
  // A source without pixels has nothing to average (the normaliser would be 0).
  if (!dst || !src || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
  // Source steps are in 1/1024 pixel: shrinking 4 columns to 2 gives a step of 2048, so output
  // column 0 covers source columns 0 and 1.
  const int64_t xs = int64_t(sw) * 1024 / dw, ys = int64_t(sh) * 1024 / dh;
  // Strong enlargement can round this to 0, hence the minimum of 1 for the division below.
  const int64_t area = std::max<int64_t>(xs * ys / 1024, 1);
  auto weight = [](int64_t i, int64_t i0, int64_t i1, int64_t s0, int64_t s1) -> int64_t {
    if (i == i0) return 1024 - (s0 % 1024);
    if (i == i1) return (s1 - 1) % 1024;
    return 1024;
  };
  for (int y = 0; y < dh; ++y) {
    int64_t sy0 = y * ys, sy1 = sy0 + ys;
    int64_t r0 = sy0 / 1024, r1 = std::min<int64_t>((sy1 - 1) / 1024, sh - 1);
    for (int x = 0; x < dw; ++x) {
      int64_t sx0 = x * xs, sx1 = sx0 + xs;
      int64_t c0 = sx0 / 1024, c1 = std::min<int64_t>((sx1 - 1) / 1024, sw - 1);
      int64_t sum[3] = {0, 0, 0};
      for (int64_t r = r0; r <= r1; ++r) {
        int64_t rw = weight(r, r0, r1, sy0, sy1);
        const uint8_t* row = src + r * spitch;
        for (int64_t c = c0; c <= c1; ++c) {
          int64_t cw = weight(c, c0, c1, sx0, sx1);
          for (int k = 0; k < 3; ++k) sum[k] += row[c * 4 + k] * cw * rw / 1024;
        }
      }
      uint8_t* out = dst + int64_t(y) * dpitch + x * 4;
      // Enlarging gives boxes whose weights exceed the normaliser: keep the channel in range.
      for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::min<int64_t>(sum[k] / area, 255));
      // The fourth byte is not averaged but copied from the box's last pixel.
      out[3] = src[r1 * spitch + c1 * 4 + 3];
    }
  }
  return true;
}

}  // namespace zk
