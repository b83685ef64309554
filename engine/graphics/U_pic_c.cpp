#include "engine/graphics/U_pic_c.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk {

uint16_t WaterColour = 0;

namespace upicc {

// The clipped span of a stream blitter, resolved once per call.
struct StreamSpan {
  int32_t x0, y0;  // picture top-left in layer pixels
  int32_t sx, sy, ex, ey;
  int32_t startSkip;  // stream pixels before the first drawn pixel
  int32_t rowSkip;    // stream pixels between two drawn rows
};

bool ClipStream(int32_t x0, int32_t y0, int32_t w, int32_t h, const TBlitClip& clip, StreamSpan& s) {
  const int32_t cl = clip.left, ct = clip.top;
  const int32_t R = int16_t(cl + clip.width - 1), B = int16_t(ct + clip.height - 1);
  if (x0 + w < cl || y0 + h < ct || B < y0 || R < x0) return false;
  s.x0 = x0;
  s.y0 = y0;
  s.sx = std::max(cl, x0);
  s.sy = std::max(ct, y0);
  s.ex = std::min(R, x0 + w - 1);
  s.ey = std::min(B, y0 + h - 1);
  if (uint16_t(s.ex) > 0x8000 || uint16_t(s.ey) > 0x8000 || s.sx > s.ex || s.sy > s.ey) return false;
  s.startSkip = (s.sy - y0) * w + (s.sx - x0);
  s.rowSkip = (s.sx - x0) + (x0 + w - 1 - s.ex);
  return true;
}

// ---- the run streams: each decoder keeps the pending run between rows ----

// A stream: transparent runs (code 0 = 128) and single alpha pixels with a colour word.
struct AStream {
  const uint8_t* p;
  int32_t pending = 0;  // transparent pixels still to come
  void Skip(int32_t n) {
    while (n > 0) {
      if (pending == 0) {
        const uint8_t c = *p;
        if (c < 0x80) {
          pending = c == 0 ? 128 : c;
          ++p;
        } else {
          p += 3;
          --n;
          continue;
        }
      }
      const int32_t m = std::min(pending, n);
      pending -= m;
      n -= m;
    }
  }
  // op(dst, alpha, colour) for every alpha pixel of the next n pixels; dst advances per pixel.
  template <class Op>
  void Draw(uint16_t* dst, int32_t n, Op&& op) {
    while (n > 0) {
      if (pending > 0) {
        const int32_t m = std::min(pending, n);
        pending -= m;
        n -= m;
        dst += m;
        continue;
      }
      const uint8_t c = *p;
      if (c < 0x80) {
        pending = c == 0 ? 128 : c;
        ++p;
        continue;
      }
      const uint16_t colour = uint16_t(p[1] | (p[2] << 8));
      p += 3;
      op(dst, c & 0x0F, colour);
      ++dst;
      --n;
    }
  }
};

// X stream: transparent runs, fill runs and literal runs of colour indices.
struct XStream {
  const uint8_t* p;
  int32_t pending = 0;
  uint8_t kind = 0;  // 0 transparent, 1 fill, 2 literal
  uint8_t fill = 0;
  void Next() {
    const uint8_t c = *p++;
    if (c < 0x80) {
      kind = 0;
      pending = c;
    } else if (c < 0xC0) {
      kind = 1;
      pending = c & 0x3F;
      fill = *p++;
    } else {
      kind = 2;
      pending = c & 0x3F;
    }
  }
  void Skip(int32_t n) {
    while (n > 0) {
      if (pending == 0) {
        Next();
        continue;
      }
      const int32_t m = std::min(pending, n);
      if (kind == 2) p += m;
      pending -= m;
      n -= m;
    }
  }
  template <class Op>
  void Draw(uint16_t* dst, int32_t n, Op&& op) {
    while (n > 0) {
      if (pending == 0) {
        Next();
        continue;
      }
      const int32_t m = std::min(pending, n);
      if (kind == 1) {
        for (int32_t i = 0; i < m; ++i) op(dst + i, fill);
      } else if (kind == 2) {
        for (int32_t i = 0; i < m; ++i) op(dst + i, p[i]);
        p += m;
      }
      dst += m;
      pending -= m;
      n -= m;
    }
  }
};

// S stream: transparent runs and shadow runs.
struct SStream {
  const uint8_t* p;
  int32_t pending = 0;
  bool shadow = false;
  void Next() {
    const uint8_t c = *p++;
    shadow = c >= 0x80;
    pending = c & 0x7F;
  }
  void Skip(int32_t n) {
    while (n > 0) {
      if (pending == 0) {
        Next();
        continue;
      }
      const int32_t m = std::min(pending, n);
      pending -= m;
      n -= m;
    }
  }
  // op(dst, count) for every shadow stretch of the next n pixels.
  template <class Op>
  void Draw(uint16_t* dst, int32_t n, Op&& op) {
    while (n > 0) {
      if (pending == 0) {
        Next();
        continue;
      }
      const int32_t m = std::min(pending, n);
      if (shadow) op(dst, m);
      dst += m;
      pending -= m;
      n -= m;
    }
  }
};

inline uint16_t* PixelAt(const TBlitTarget& t, int32_t cx, int32_t cy) {
  return reinterpret_cast<uint16_t*>(t.pixels + int64_t(cy) * t.pitch) + cx;
}
inline uint16_t* DepthOf(const TBlitTarget& t, uint16_t* pixel) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixel) + t.depthOffset);
}

// Walks the drawn rows of a run stream: rowOp(stream, dst, count, pictureRow) draws one row.
template <class Stream, class RowOp>
void RunRows(Stream& st, const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, RowOp&& rowOp) {
  StreamSpan s;
  if (!ClipStream(pic.x + pic.hotX, pic.y + pic.hotY, pic.width, pic.height, clip, s)) return;
  st.Skip(s.startSkip);
  const int32_t n = s.ex - s.sx + 1;
  for (int32_t cy = s.sy;; ++cy) {
    rowOp(st, PixelAt(dst, s.sx, cy), n, cy - s.y0);
    if (cy == s.ey) break;
    st.Skip(s.rowSkip);
  }
}

// shade_eighths without a jump: the sum of the picked eighths, p - p / 8 for 7, p itself from 8.
inline uint16_t ShadeEighthsSelect(uint16_t p, int32_t k, const TPixelMasks& m) {
  const uint32_t p3 = (p & m.m3) >> 3, p2 = (p & m.m2) >> 2, p1 = (p & m.m1) >> 1;
  uint32_t r = (p3 & (0u - uint32_t(k & 1))) + (p2 & (0u - uint32_t((k >> 1) & 1))) + (p1 & (0u - uint32_t((k >> 2) & 1)));
  r = k == 7 ? uint32_t(p) - p3 : r;
  r = k >= 8 ? p : r;
  return uint16_t(r);
}

#if defined(__SSE2__)
// Eight E pixels of any kind at once, each by its rule: 0 leaves the pixel, 224 and up is the
// table's colour (`colour`, the table's words for the eight indices), any other index shades the
// pixel by 7 - index / 32 eighths and adds the colour.
__attribute__((always_inline)) inline void MixedEightColours(uint16_t* d, __m128i colour, uint64_t word,
                                                             const TPixelMasks& m) {
  const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i idx = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(word)), _mm_setzero_si128());
  const __m128i p3 = _mm_srli_epi16(_mm_and_si128(under, _mm_set1_epi16(short(m.m3))), 3);
  const __m128i p2 = _mm_srli_epi16(_mm_and_si128(under, _mm_set1_epi16(short(m.m2))), 2);
  const __m128i p1 = _mm_srli_epi16(_mm_and_si128(under, _mm_set1_epi16(short(m.m1))), 1);
  const __m128i k = _mm_sub_epi16(_mm_set1_epi16(7), _mm_srli_epi16(idx, 5));
  auto bit = [&k](short b) { return _mm_cmpeq_epi16(_mm_and_si128(k, _mm_set1_epi16(b)), _mm_set1_epi16(b)); };
  auto pick = [](__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); };
  __m128i shade = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(p3, bit(1)), _mm_and_si128(p2, bit(2))), _mm_and_si128(p1, bit(4)));
  shade = pick(_mm_cmpeq_epi16(k, _mm_set1_epi16(7)), _mm_sub_epi16(under, p3), shade);
  __m128i out = pick(_mm_cmpgt_epi16(idx, _mm_set1_epi16(223)), colour, _mm_add_epi16(shade, colour));
  out = pick(_mm_cmpeq_epi16(idx, _mm_setzero_si128()), under, out);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

__attribute__((always_inline)) inline void MixedEight(uint16_t* d, const uint16_t* tab, uint64_t word, const TPixelMasks& m) {
  const __m128i colour =
      _mm_set_epi16(short(tab[uint8_t(word >> 56)]), short(tab[uint8_t(word >> 48)]), short(tab[uint8_t(word >> 40)]),
                    short(tab[uint8_t(word >> 32)]), short(tab[uint8_t(word >> 24)]), short(tab[uint8_t(word >> 16)]),
                    short(tab[uint8_t(word >> 8)]), short(tab[uint8_t(word)]));
  MixedEightColours(d, colour, word, m);
}

// Thirty-two E pixels of any kind: the table's words for all of them are looked up first, one
// plain load and store each, and then taken eight at a time.
__attribute__((always_inline)) inline void MixedThirtyTwo(uint16_t* d, const uint16_t* tab, const uint8_t* src,
                                                          const TPixelMasks& m) {
  alignas(16) uint16_t colours[32];
  for (int j = 0; j < 32; ++j) colours[j] = tab[src[j]];
  for (int j = 0; j < 32; j += 8) {
    uint64_t word;
    std::memcpy(&word, src + j, 8);
    if (word == 0) continue;
    const __m128i colour = _mm_load_si128(reinterpret_cast<const __m128i*>(colours + j));
    if ((word & 0xE0E0E0E0E0E0E0E0ull) == 0xE0E0E0E0E0E0E0E0ull)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), colour);
    else
      MixedEightColours(d + j, colour, word, m);
  }
}
#endif

// ---- E ----

// Eight opaque E pixels whose indices are the bytes of `word`, first pixel in the low byte.
inline void OpaqueEight(uint16_t* __restrict d, const uint16_t* __restrict tab, uint64_t word) {
  d[0] = tab[uint8_t(word)];
  d[1] = tab[uint8_t(word >> 8)];
  d[2] = tab[uint8_t(word >> 16)];
  d[3] = tab[uint8_t(word >> 24)];
  d[4] = tab[uint8_t(word >> 32)];
  d[5] = tab[uint8_t(word >> 40)];
  d[6] = tab[uint8_t(word >> 48)];
  d[7] = tab[uint8_t(word >> 56)];
}

template <bool k565>
void BlitE(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  StreamSpan s;
  if (!ClipStream(pic.x + pic.hotX, pic.y + pic.hotY, pic.width, pic.height, clip, s)) return;
  const uint8_t* src = pic.data + s.startSkip;
  const uint16_t* __restrict tab = table;
  const int32_t n = s.ex - s.sx + 1;
  for (int32_t cy = s.sy; cy <= s.ey; ++cy) {
    uint16_t* __restrict d = PixelAt(dst, s.sx, cy);
    int32_t i = 0;
#if defined(__SSE2__)
    // Thirty-two at a time where any of them is not transparent.
    for (; i + 32 <= n; i += 32) {
      uint64_t w[4];
      std::memcpy(w, src + i, 32);
      if ((w[0] | w[1] | w[2] | w[3]) != 0) upicc::MixedThirtyTwo(d + i, tab, src + i, m);
    }
#endif
    // Eight at a time: transparent, opaque, or each pixel by its own rule without a jump.
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, src + i, 8);
      if (word == 0) continue;
      if ((word & 0xE0E0E0E0E0E0E0E0ull) == 0xE0E0E0E0E0E0E0E0ull) {
        upicc::OpaqueEight(d + i, tab, word);
        continue;
      }
#if defined(__SSE2__)
      upicc::MixedEight(d + i, tab, word, m);
#else
      for (int32_t j = 0; j < 8; ++j) {
        const uint8_t idx = uint8_t(word >> (8 * j));
        const uint16_t under = d[i + j];
        const uint16_t shaded = uint16_t(upicc::ShadeEighthsSelect(under, 7 - (idx >> 5), m) + tab[idx]);
        d[i + j] = idx == 0 ? under : idx >= 224 ? tab[idx] : shaded;
      }
#endif
    }
    while (i < n) {
      // Eight opaque or eight transparent bytes at once: the common case inside and around a
      // sprite. The indices are taken from the loaded word, so the stores cannot force reloads.
      constexpr uint64_t kOpaque = 0xE0E0E0E0E0E0E0E0ull;
      if (i + 16 <= n) {
        uint64_t w0, w1;
        std::memcpy(&w0, src + i, 8);
        std::memcpy(&w1, src + i + 8, 8);
        if ((w0 & w1 & kOpaque) == kOpaque) {
          upicc::OpaqueEight(d + i, tab, w0);
          upicc::OpaqueEight(d + i + 8, tab, w1);
          i += 16;
          continue;
        }
      }
      if (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, src + i, 8);
        if (word == 0) {
          i += 8;
          continue;
        }
        if ((word & 0xE0E0E0E0E0E0E0E0ull) == 0xE0E0E0E0E0E0E0E0ull) {
          upicc::OpaqueEight(d + i, tab, word);
          i += 8;
          continue;
        }
      }
      const uint8_t idx = src[i];
      if (idx != 0) {
        if (idx >= 224)
          d[i] = tab[idx];
        else
          d[i] = uint16_t(shade_eighths(d[i], 7 - (idx >> 5), m) + tab[idx]);
      }
      ++i;
    }
    src += pic.width;
  }
}

// ---- A ----

template <bool k565>
void BlitA(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  AStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](AStream& a, uint16_t* __restrict d, int32_t n, int32_t) {
    const uint8_t* p = a.p;
    int32_t pending = a.pending;
    while (n > 0) {
      if (pending > 0) {
        const int32_t skip = std::min(pending, n);
        pending -= skip;
        n -= skip;
        d += skip;
        continue;
      }
      uint8_t c = *p;
      if (c < 0x80) {
        pending = c == 0 ? 128 : c;
        ++p;
        continue;
      }
      // A stretch of alpha pixels, one record of three bytes each; four opaque ones (alpha 8 and
      // up: the colour alone) at a time while they last.
      // Each byte is read only once the one before proved a record, so none lies past the stream.
      while (n >= 4 && (p[0] & 0x88) == 0x88 && (p[3] & 0x88) == 0x88 && (p[6] & 0x88) == 0x88 &&
             (p[9] & 0x88) == 0x88) {
        d[0] = uint16_t(p[1] | (p[2] << 8));
        d[1] = uint16_t(p[4] | (p[5] << 8));
        d[2] = uint16_t(p[7] | (p[8] << 8));
        d[3] = uint16_t(p[10] | (p[11] << 8));
        p += 12;
        d += 4;
        n -= 4;
      }
      if (n == 0) break;
      c = *p;
      if (c < 0x80) continue;
      do {
        const uint16_t colour = uint16_t(p[1] | (p[2] << 8));
        const int32_t alpha = c & 0x0F;
        *d = uint16_t(upicc::ShadeEighthsSelect(*d, 8 - std::min(alpha, 8), m) + colour);
        p += 3;
        ++d;
        --n;
      } while (n > 0 && (c = *p) >= 0x80);
    }
    a.p = p;
    a.pending = pending;
  });
}

// Row-graded threshold of the A blitter with depth: the row above the drawing position tests
// against depth itself, one higher per row above, one lower per row below, never below 0.
inline uint16_t AzThreshold(uint16_t depth, int16_t hotY, int32_t row) {
  const uint16_t base = uint16_t(depth + uint16_t(-hotY));
  return base < uint32_t(row + 1) ? 0 : uint16_t(base - (row + 1));
}
inline uint16_t SzThreshold(uint16_t depth, int16_t hotY, int32_t row) {
  const uint16_t u = uint16_t(-hotY);
  return uint32_t(row + 1) <= u ? uint16_t(depth + (u - (row + 1))) : depth;
}

template <bool k565>
void BlitAz(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  AStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](AStream& a, uint16_t* d, int32_t n, int32_t row) {
    const uint16_t t = AzThreshold(depth, pic.hotY, row);
    a.Draw(d, n, [&](uint16_t* px, int alpha, uint16_t colour) {
      if (t >= *DepthOf(dst, px)) *px = uint16_t(shade_eighths(*px, 8 - std::min(alpha, 8), m) + colour);
    });
  });
}

template <bool k565>
void BlitAzFlat(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  const uint8_t t = uint8_t(depth);
  AStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](AStream& a, uint16_t* d, int32_t n, int32_t) {
    a.Draw(d, n, [&](uint16_t* px, int alpha, uint16_t colour) {
      if (t >= uint8_t(*DepthOf(dst, px))) *px = uint16_t(shade_eighths(*px, 8 - std::min(alpha, 8), m) + colour);
    });
  });
}

// ---- X ----

void BlitX(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip) {
  XStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](XStream& x, uint16_t* d, int32_t n, int32_t) {
    x.Draw(d, n, [&](uint16_t* px, uint8_t idx) { *px = table[idx]; });
  });
}

template <bool k565>
void BlitXHalf(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  XStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](XStream& x, uint16_t* d, int32_t n, int32_t) {
    x.Draw(d, n, [&](uint16_t* px, uint8_t idx) { *px = mix_half(table[idx], *px, m); });
  });
}

// ---- S ----

template <bool k565>
void BlitS(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  SStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](SStream& s, uint16_t* d, int32_t n, int32_t) {
    s.Draw(d, n, [&](uint16_t* px, int32_t count) {
      for (int32_t i = 0; i < count; ++i) px[i] = half_pixel(px[i], m);
    });
  });
}

inline void ShadowPixels(const TBlitTarget& dst, uint16_t* px, int32_t count, uint16_t t, const TPixelMasks& m) {
  for (int32_t i = 0; i < count; ++i) {
    uint16_t* z = DepthOf(dst, px + i);
    if (t >= *z) {
      *z = uint16_t(*z & 0x00FF);
      px[i] = half_pixel(px[i], m);
    }
  }
}

template <bool k565>
void BlitSz(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  SStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](SStream& s, uint16_t* d, int32_t n, int32_t row) {
    const uint16_t t = SzThreshold(depth, pic.hotY, row);
    s.Draw(d, n, [&](uint16_t* px, int32_t count) { ShadowPixels(dst, px, count, t, m); });
  });
}

// ---- Z ----

struct ZSpan {
  int32_t x0, y0, L, T, Rc, Bc;
};

bool ClipZ(const TBlitPicture& pic, const TBlitClip& clip, ZSpan& z) {
  const int32_t x0 = pic.x + pic.hotX, y0 = pic.y + pic.hotY, w = pic.width, h = pic.height;
  const int32_t cl = clip.left, ct = clip.top, cw = clip.width, ch = clip.height;
  if (x0 + w < cl || y0 + h < ct || ct + ch <= y0 || cl + cw <= x0) return false;
  z.x0 = x0;
  z.y0 = y0;
  z.L = std::max(0, cl - x0);
  z.T = std::max(0, ct - y0);
  z.Rc = x0 + w > cl + cw ? cl + cw - x0 : w;
  z.Bc = y0 + h > ct + ch ? ct + ch - y0 : h;
  return z.Rc - z.L > 0 && z.Bc - z.T > 0;
}

inline const uint8_t* ZRowCodes(const uint8_t* data, int32_t height, int32_t row) {
  uint32_t offset;
  std::memcpy(&offset, data + 4 * row, 4);
  return data + 4 * height + offset;
}

// Draws columns [from, from + n) of one Z row: op(dst, index, relativeDepth, column) for every
// pixel code; dst points at the layer pixel of column `from`.
template <class Op>
inline void ZRow(const uint8_t* codes, int32_t from, int32_t n, uint16_t* dst, Op&& op) {
  int32_t col = 0;
  int32_t run = 0;
  // skip `from` pixels; a transparent run reaching past them goes on into the visible part
  while (col < from) {
    const uint8_t i = codes[0], v = codes[1];
    codes += 2;
    if (i == 0) {
      if (col + v > from) {
        run = col + v - from;
        col = from;
        break;
      }
      col += v;
    } else {
      ++col;
    }
  }
  int32_t k = std::min(run, n);
  while (k < n) {
    const uint8_t i = codes[0], v = codes[1];
    codes += 2;
    if (i == 0) {
      k += v;
    } else {
      op(dst + k, i, v, k);
      ++k;
    }
  }
}

inline bool ZPasses(uint16_t value, uint16_t z) { return uint8_t(value) >= uint8_t(z); }

// op(pixel, depthWord, index, v, layerColumn, layerRow)
template <class Op>
void RunZ(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, Op&& op) {
  ZSpan z;
  if (!ClipZ(pic, clip, z)) return;
  const int32_t n = z.Rc - z.L;
  for (int32_t r = z.T; r < z.Bc; ++r) {
    const int32_t cy = z.y0 + r;
    uint16_t* d = PixelAt(dst, z.x0 + z.L, cy);
    ZRow(ZRowCodes(pic.data, pic.height, r), z.L, n, d, [&](uint16_t* px, uint8_t i, uint8_t v, int32_t k) {
      op(px, DepthOf(dst, px), i, v, z.x0 + z.L + k, cy);
    });
  }
}

template <int kMode>
void BlitZDither(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                 uint16_t depth, uint16_t second) {
  const uint16_t base = uint16_t(depth + second);
  RunZ(pic, dst, clip, [&](uint16_t* px, uint16_t* zw, uint8_t i, uint8_t v, int32_t cx, int32_t cy) {
    if constexpr (kMode == 1) {
      if ((cy & 1) && !(cx & 1)) return;
    } else if constexpr (kMode == 2) {
      if ((cx + cy) & 1) return;
    } else {
      if ((cx | cy) & 1) return;
    }
    const uint16_t value = uint16_t(base + v);
    if (ZPasses(value, *zw)) {
      *zw = value;
      *px = table[i];
    }
  });
}

inline int32_t WrapMod(int32_t a, int32_t m) {
  const int32_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace upicc


void blit_e_565(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) { upicc::BlitE<true>(p, d, t, c); }
void blit_e_555(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) { upicc::BlitE<false>(p, d, t, c); }
void blit_a_565(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) { upicc::BlitA<true>(p, d, c); }
void blit_a_555(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) { upicc::BlitA<false>(p, d, c); }
void blit_x(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) { upicc::BlitX(p, d, t, c); }
void blit_x_half_565(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) {
  upicc::BlitXHalf<true>(p, d, t, c);
}
void blit_x_half_555(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) {
  upicc::BlitXHalf<false>(p, d, t, c);
}
void blit_s_565(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) { upicc::BlitS<true>(p, d, c); }
void blit_s_555(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) { upicc::BlitS<false>(p, d, c); }

void blit_az_565(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c, uint16_t z) { upicc::BlitAz<true>(p, d, c, z); }
void blit_az_555(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c, uint16_t z) { upicc::BlitAz<false>(p, d, c, z); }
void blit_az_flat_565(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c, uint16_t z) {
  upicc::BlitAzFlat<true>(p, d, c, z);
}
void blit_az_flat_555(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c, uint16_t z) {
  upicc::BlitAzFlat<false>(p, d, c, z);
}
void blit_sz_565(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c, uint16_t z) { upicc::BlitSz<true>(p, d, c, z); }
void blit_sz_555(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c, uint16_t z) { upicc::BlitSz<false>(p, d, c, z); }

void blit_sz_float(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip, uint16_t depth,
                   const TBlitWrap& wrap) {
  const TPixelMasks& m = CurrentPixelMasks();
  // Clip in positions shifted by the origin, then fold the span into memory columns.
  TBlitClip shifted = clip;
  shifted.left = int16_t(clip.left + wrap.originX);
  shifted.top = int16_t(clip.top + wrap.originY);
  const int32_t x0 = pic.x + pic.hotX + wrap.originX, y0 = pic.y + pic.hotY + wrap.originY;
  upicc::StreamSpan s;
  if (!upicc::ClipStream(x0, y0, pic.width, pic.height, shifted, s)) return;
  const int32_t W = wrap.layerW, H = wrap.layerH;
  const int32_t S = upicc::WrapMod(uint16_t(s.sx), W), E = upicc::WrapMod(uint16_t(s.ex), W);
  auto pass = [&](int32_t firstCol, int32_t lastCol, int32_t extraStart, int32_t extraEnd, int32_t extraRow) {
    upicc::SStream st{pic.data};
    st.Skip(s.startSkip + extraStart);
    const int32_t n = lastCol - firstCol + 1;
    int32_t memRow = upicc::WrapMod(uint16_t(s.sy), H);
    for (int32_t cy = s.sy;; ++cy) {
      const uint16_t t = upicc::SzThreshold(depth, pic.hotY, cy - s.y0);
      st.Draw(upicc::PixelAt(dst, firstCol, memRow), n,
              [&](uint16_t* px, int32_t count) { upicc::ShadowPixels(dst, px, count, t, m); });
      if (cy == s.ey) break;
      st.Skip(s.rowSkip + extraEnd + extraRow);
      memRow = memRow + 1 == H ? 0 : memRow + 1;
    }
  };
  if (E >= S) {
    pass(S, E, 0, 0, 0);
  } else {
    pass(S, W - 1, 0, E + 1, 0);
    pass(0, E, W - S, 0, W - S);
  }
}

void blit_z(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
            uint16_t depth) {
  // The plain Z blitter draws most of the world: its row loop is written out so that the codes
  // are read as words and the pixel and depth rows are known not to overlap the table.
  upicc::ZSpan z;
  if (!upicc::ClipZ(pic, clip, z)) return;
  const int32_t n = z.Rc - z.L;
  const uint16_t* __restrict tab = table;
  for (int32_t r = z.T; r < z.Bc; ++r) {
    const uint8_t* codes = upicc::ZRowCodes(pic.data, pic.height, r);
    uint16_t* __restrict px = upicc::PixelAt(dst, z.x0 + z.L, z.y0 + r);
    uint16_t* __restrict zw = upicc::DepthOf(dst, px);
    // Where the next row's codes start, when they follow this row's: up to there a wide load
    // stays inside the picture's data.
    const uint8_t* safeEnd = codes;
    if (r + 1 < pic.height) {
      const uint8_t* next = upicc::ZRowCodes(pic.data, pic.height, r + 1);
      if (next > codes) safeEnd = next;
    }
    int32_t k = 0;
    // skip the clipped columns; a transparent run reaching past them goes on into the row
    for (int32_t col = 0; col < z.L;) {
      const uint8_t i = codes[0], v = codes[1];
      codes += 2;
      if (i != 0) {
        ++col;
      } else if (col + v > z.L) {
        k = col + v - z.L;
        break;
      } else {
        col += v;
      }
    }
    while (k < n) {
#if defined(__SSE2__)
      // Eight pixel codes in a row are drawn together. Each code is looked at before the next
      // one is read, so the wide load never reaches past the row's codes.
      if (k + 8 <= n &&
          (codes + 16 <= safeEnd ? _mm_movemask_epi8(_mm_cmpeq_epi16(
                                       _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)),
                                                     _mm_set1_epi16(0xFF)),
                                       _mm_setzero_si128())) == 0
                                 : codes[0] && codes[2] && codes[4] && codes[6] && codes[8] && codes[10] &&
                                       codes[12] && codes[14])) {
        const __m128i lowBytes = _mm_set1_epi16(0xFF);
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes));
        const __m128i value = _mm_add_epi16(_mm_set1_epi16(int16_t(depth)), _mm_srli_epi16(c, 8));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zw + k));
        const __m128i vl = _mm_and_si128(value, lowBytes);
        const __m128i pass = _mm_cmpeq_epi16(_mm_max_epi16(vl, _mm_and_si128(old, lowBytes)), vl);
        const __m128i colours = _mm_setr_epi16(int16_t(tab[codes[0]]), int16_t(tab[codes[2]]), int16_t(tab[codes[4]]),
                                               int16_t(tab[codes[6]]), int16_t(tab[codes[8]]), int16_t(tab[codes[10]]),
                                               int16_t(tab[codes[12]]), int16_t(tab[codes[14]]));
        const __m128i oldPx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + k),
                         _mm_or_si128(_mm_and_si128(pass, colours), _mm_andnot_si128(pass, oldPx)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(zw + k),
                         _mm_or_si128(_mm_and_si128(pass, value), _mm_andnot_si128(pass, old)));
        codes += 16;
        k += 8;
        continue;
      }
#endif
      uint16_t code;
      std::memcpy(&code, codes, 2);
      codes += 2;
      const uint8_t i = uint8_t(code);
      if (i == 0) {
        k += code >> 8;
        continue;
      }
      const uint16_t value = uint16_t(depth + (code >> 8));
      if (uint8_t(value) >= uint8_t(zw[k])) {
        zw[k] = value;
        px[k] = tab[i];
      }
      ++k;
    }
  }
}

void blit_z_test(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                 uint16_t depth) {
  upicc::RunZ(pic, dst, clip, [&](uint16_t* px, uint16_t* zw, uint8_t i, uint8_t v, int32_t, int32_t) {
    if (upicc::ZPasses(uint16_t(depth + v), *zw)) *px = table[i];
  });
}

void blit_z_water(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                  uint16_t depth) {
  const TPixelMasks& m = CurrentPixelMasks();
  const uint16_t water = WaterColour;
  upicc::RunZ(pic, dst, clip, [&](uint16_t* px, uint16_t* zw, uint8_t i, uint8_t v, int32_t, int32_t) {
    const uint16_t value = uint16_t(depth + v);
    if (upicc::ZPasses(value, *zw)) {
      *zw = value;
      *px = table[i];
    } else if (*zw & 0xC000) {
      *px = mix_half(table[i], water, m);
    }
  });
}

void blit_z_count(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                  uint16_t depth, int32_t& visible, int32_t& hidden) {
  upicc::ZSpan z;
  if (!upicc::ClipZ(pic, clip, z)) return;
  const TPixelMasks& m = CurrentPixelMasks();
  const uint16_t water = WaterColour;
  int32_t seen = 0, unseen = 0;
  upicc::RunZ(pic, dst, clip, [&](uint16_t* px, uint16_t* zw, uint8_t i, uint8_t v, int32_t, int32_t) {
    const uint16_t value = uint16_t(depth + v);
    if (upicc::ZPasses(value, *zw)) {
      *zw = value;
      *px = table[i];
      ++seen;
    } else if (*zw & 0xC000) {
      *px = mix_half(table[i], water, m);
      ++seen;
    } else {
      ++unseen;
    }
  });
  visible = seen;
  hidden = unseen;
}

void blit_z_dither1(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c, uint16_t z,
                    uint16_t s) {
  upicc::BlitZDither<1>(p, d, t, c, z, s);
}
void blit_z_dither2(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c, uint16_t z,
                    uint16_t s) {
  upicc::BlitZDither<2>(p, d, t, c, z, s);
}
void blit_z_dither3(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c, uint16_t z,
                    uint16_t s) {
  upicc::BlitZDither<3>(p, d, t, c, z, s);
}

void blit_z_float(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table, const TBlitClip& clip,
                  uint16_t depth, const TBlitWrap& wrap) {
  upicc::ZSpan z;
  if (!upicc::ClipZ(pic, clip, z)) return;
  const int32_t W = wrap.layerW, H = wrap.layerH;
  const int32_t n = z.Rc - z.L;
  const int32_t c = upicc::WrapMod(z.x0 + z.L + wrap.originX, W);
  auto pixel = [&](uint16_t* px, uint8_t i, uint8_t v, int32_t) {
    uint16_t* zw = upicc::DepthOf(dst, px);
    const uint16_t value = uint16_t(depth + v);
    if (upicc::ZPasses(value, *zw)) {
      *zw = value;
      *px = table[i];
    }
  };
  // A span that wraps is drawn in two straight passes.
  const int32_t first = c + n <= W ? n : W - c;  // columns of the first pass
  int32_t memRow = upicc::WrapMod(z.y0 + z.T + wrap.originY, H);
  for (int32_t r = z.T; r < z.Bc; ++r) {
    const uint8_t* codes = upicc::ZRowCodes(pic.data, pic.height, r);
    upicc::ZRow(codes, z.L, first, upicc::PixelAt(dst, c, memRow), pixel);
    // a picture wider than the layer would wrap more than once: its surplus is left out
    if (first < n) upicc::ZRow(codes, z.L + first, std::min(n - first, c), upicc::PixelAt(dst, 0, memRow), pixel);
    memRow = memRow + 1 == H ? 0 : memRow + 1;
  }
}

}  // namespace zk
