#include "engine/graphics/U_pic_c.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zk {

uint16_t WaterColour = 0;

namespace upicc {

// The widest blitter forms the processor has, and the cap in use. The widest A form needs also
// byte permutes and bit-field instructions (`AvxVbmi`).
TBlitWidth ProcessorWidth() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return TBlitWidth::Avx512;
  if (__builtin_cpu_supports("avx2")) return TBlitWidth::Avx2;
#endif
  return TBlitWidth::Plain;
}
bool ProcessorHasAvxVbmi() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}
const TBlitWidth kProcessorWidth = ProcessorWidth();
const bool kAvxVbmi = ProcessorHasAvxVbmi();
TBlitWidth Width = kProcessorWidth;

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
  // Steps over transparent pixels of the next n (n > 0) up to the next alpha record, advancing dst
  // with them; false when the n pixels end first.
  __attribute__((always_inline)) bool ToRecord(uint16_t*& dst, int32_t& n) {
    for (;;) {
      if (pending > 0) {
        const int32_t m = std::min(pending, n);
        pending -= m;
        n -= m;
        dst += m;
        if (n == 0) return false;
      }
      const uint8_t c = *p;
      if (c >= 0x80) return true;
      pending = c == 0 ? 128 : c;
      ++p;
    }
  }
  // op(dst, alpha, colour) for every alpha pixel of the next n pixels; dst advances per pixel.
  template <class Op>
  void Draw(uint16_t* dst, int32_t n, Op&& op) {
    while (n > 0 && ToRecord(dst, n)) {
      const uint8_t c = *p;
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

// The rest of an E row from column i: eight at a time (transparent, opaque, or each pixel by its
// own rule without a jump), then one by one.
template <bool k565>
__attribute__((always_inline)) inline void ERowRest(uint16_t* __restrict d, const uint8_t* src, int32_t i, int32_t n,
                                                    const uint16_t* __restrict tab) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, src + i, 8);
    if (word == 0) continue;
    if ((word & 0xE0E0E0E0E0E0E0E0ull) == 0xE0E0E0E0E0E0E0E0ull) {
      OpaqueEight(d + i, tab, word);
      continue;
    }
#if defined(__SSE2__)
    MixedEight(d + i, tab, word, m);
#else
    for (int32_t j = 0; j < 8; ++j) {
      const uint8_t idx = uint8_t(word >> (8 * j));
      const uint16_t under = d[i + j];
      const uint16_t shaded = uint16_t(ShadeEighthsSelect(under, 7 - (idx >> 5), m) + tab[idx]);
      d[i + j] = idx == 0 ? under : idx >= 224 ? tab[idx] : shaded;
    }
#endif
  }
  for (; i < n; ++i) {
    const uint8_t idx = src[i];
    if (idx == 0) continue;
    if (idx >= 224)
      d[i] = tab[idx];
    else
      d[i] = uint16_t(shade_eighths(d[i], 7 - (idx >> 5), m) + tab[idx]);
  }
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
      if ((w[0] | w[1] | w[2] | w[3]) != 0) MixedThirtyTwo(d + i, tab, src + i, m);
    }
#endif
    ERowRest<k565>(d, src, i, n, tab);
    src += pic.width;
  }
}

#if defined(__x86_64__)
// ---- E, sixteen pixels at a time with AVX2 ----

// The table's colours of sixteen indices. Each is gathered as the double word that ends with it,
// so that no word past the table's 256 is read; index 0 (left transparent) reads the first word.
__attribute__((target("avx2"), always_inline)) inline __m256i EColoursSixteen(const uint16_t* tab, __m128i idx) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i lo = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_max_epu32(_mm256_cvtepu8_epi32(idx), one), one), 1);
  const __m256i hi =
      _mm256_slli_epi32(_mm256_sub_epi32(_mm256_max_epu32(_mm256_cvtepu8_epi32(_mm_srli_si128(idx, 8)), one), one), 1);
  const int* base = reinterpret_cast<const int*>(tab);
  const __m256i g0 = _mm256_srli_epi32(_mm256_i32gather_epi32(base, lo, 1), 16);
  const __m256i g1 = _mm256_srli_epi32(_mm256_i32gather_epi32(base, hi, 1), 16);
  // the pack interleaves the halves' quarters: put them back in order
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(g0, g1), 0xD8);
}

// Sixteen E pixels by their rules: 0 leaves the pixel, any other index shades it by 7 - index / 32
// eighths (the eighths picked by the index's three high bits being clear; seven eighths as the
// pixel less its eighth) and adds the colour, which leaves the colour alone from 224 up.
template <bool k565>
__attribute__((target("avx2"), always_inline)) inline __m256i EMixSixteen(__m256i under, __m128i idx8, __m256i colour) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  const __m256i idx = _mm256_cvtepu8_epi16(idx8);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i p3 = _mm256_srli_epi16(_mm256_and_si256(under, _mm256_set1_epi16(short(m.m3))), 3);
  const __m256i p2 = _mm256_srli_epi16(_mm256_and_si256(under, _mm256_set1_epi16(short(m.m2))), 2);
  const __m256i p1 = _mm256_srli_epi16(_mm256_and_si256(under, _mm256_set1_epi16(short(m.m1))), 1);
  const __m256i with3 = _mm256_cmpeq_epi16(_mm256_and_si256(idx, _mm256_set1_epi16(0x20)), zero);
  const __m256i with2 = _mm256_cmpeq_epi16(_mm256_and_si256(idx, _mm256_set1_epi16(0x40)), zero);
  const __m256i with1 = _mm256_cmpeq_epi16(_mm256_and_si256(idx, _mm256_set1_epi16(0x80)), zero);
  __m256i shade = _mm256_add_epi16(_mm256_add_epi16(_mm256_and_si256(with3, p3), _mm256_and_si256(with2, p2)),
                                   _mm256_and_si256(with1, p1));
  shade = _mm256_blendv_epi8(shade, _mm256_sub_epi16(under, p3), _mm256_cmpgt_epi16(_mm256_set1_epi16(32), idx));
  return _mm256_blendv_epi8(_mm256_add_epi16(shade, colour), under, _mm256_cmpeq_epi16(idx, zero));
}

template <bool k565>
__attribute__((target("avx2"))) void BlitEWide(const TBlitPicture& pic, const TBlitTarget& dst, const uint16_t* table,
                                               const TBlitClip& clip) {
  StreamSpan s;
  if (!ClipStream(pic.x + pic.hotX, pic.y + pic.hotY, pic.width, pic.height, clip, s)) return;
  const uint8_t* src = pic.data + s.startSkip;
  const int32_t n = s.ex - s.sx + 1;
  const __m128i high3 = _mm_set1_epi8(char(0xE0));
  for (int32_t cy = s.sy; cy <= s.ey; ++cy) {
    uint16_t* d = PixelAt(dst, s.sx, cy);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      if (_mm_testz_si128(idx, idx)) continue;
      const __m256i colour = EColoursSixteen(table, idx);
      __m256i* out = reinterpret_cast<__m256i*>(d + i);
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(idx, high3), high3)) == 0xFFFF)
        _mm256_storeu_si256(out, colour);
      else
        _mm256_storeu_si256(out, EMixSixteen<k565>(_mm256_loadu_si256(out), idx, colour));
    }
    ERowRest<k565>(d, src, i, n, table);
    src += pic.width;
  }
}

// ---- E, thirty-two pixels at a time with AVX-512 ----

// The whole table in eight registers: a colour is looked up in the quarter its index's two high
// bits name, by a permute of word pairs.
struct ETable512 {
  __m512i t[8];
};
__attribute__((target("avx512bw"), always_inline)) inline ETable512 LoadETable512(const uint16_t* tab) {
  ETable512 r;
  for (int i = 0; i < 8; ++i) r.t[i] = _mm512_loadu_si512(tab + 32 * i);
  return r;
}
__attribute__((target("avx512bw"), always_inline)) inline __m512i EColoursThirtyTwo(const ETable512& tab, __m512i idx) {
  const __m512i q0 = _mm512_permutex2var_epi16(tab.t[0], idx, tab.t[1]);
  const __m512i q1 = _mm512_permutex2var_epi16(tab.t[2], idx, tab.t[3]);
  const __m512i q2 = _mm512_permutex2var_epi16(tab.t[4], idx, tab.t[5]);
  const __m512i q3 = _mm512_permutex2var_epi16(tab.t[6], idx, tab.t[7]);
  const __mmask32 bit6 = _mm512_test_epi16_mask(idx, _mm512_set1_epi16(0x40));
  const __mmask32 bit7 = _mm512_test_epi16_mask(idx, _mm512_set1_epi16(0x80));
  return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, q0, q1), _mm512_mask_blend_epi16(bit6, q2, q3));
}

// Thirty-two E pixels by the rules of EMixSixteen.
template <bool k565>
__attribute__((target("avx512bw"), always_inline)) inline __m512i EMixThirtyTwo(__m512i under, __m512i idx,
                                                                                __m512i colour) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  const __m512i p3 = _mm512_srli_epi16(_mm512_and_si512(under, _mm512_set1_epi16(short(m.m3))), 3);
  const __m512i p2 = _mm512_srli_epi16(_mm512_and_si512(under, _mm512_set1_epi16(short(m.m2))), 2);
  const __m512i p1 = _mm512_srli_epi16(_mm512_and_si512(under, _mm512_set1_epi16(short(m.m1))), 1);
  __m512i shade = _mm512_maskz_mov_epi16(_mm512_testn_epi16_mask(idx, _mm512_set1_epi16(0x20)), p3);
  shade = _mm512_mask_add_epi16(shade, _mm512_testn_epi16_mask(idx, _mm512_set1_epi16(0x40)), shade, p2);
  shade = _mm512_mask_add_epi16(shade, _mm512_testn_epi16_mask(idx, _mm512_set1_epi16(0x80)), shade, p1);
  shade = _mm512_mask_sub_epi16(shade, _mm512_cmplt_epu16_mask(idx, _mm512_set1_epi16(32)), under, p3);
  return _mm512_mask_add_epi16(under, _mm512_test_epi16_mask(idx, idx), shade, colour);
}

template <bool k565>
__attribute__((target("avx512bw"))) void BlitE512(const TBlitPicture& pic, const TBlitTarget& dst,
                                                 const uint16_t* table, const TBlitClip& clip) {
  StreamSpan s;
  if (!ClipStream(pic.x + pic.hotX, pic.y + pic.hotY, pic.width, pic.height, clip, s)) return;
  const uint8_t* src = pic.data + s.startSkip;
  const int32_t n = s.ex - s.sx + 1;
  const ETable512 tab = LoadETable512(table);
  const __m256i high3 = _mm256_set1_epi8(char(0xE0));
  for (int32_t cy = s.sy; cy <= s.ey; ++cy) {
    uint16_t* d = PixelAt(dst, s.sx, cy);
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      if (_mm256_testz_si256(bytes, bytes)) continue;
      const __m512i idx = _mm512_cvtepu8_epi16(bytes);
      const __m512i colour = EColoursThirtyTwo(tab, idx);
      uint16_t* out = d + i;
      if (uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(bytes, high3), high3))) == 0xFFFFFFFFu)
        _mm512_storeu_si512(out, colour);
      else
        _mm512_storeu_si512(out, EMixThirtyTwo<k565>(_mm512_loadu_si512(out), idx, colour));
    }
    ERowRest<k565>(d, src, i, n, table);
    src += pic.width;
  }
}
#endif

// ---- A ----

// Four opaque A records (alpha 8 and up: the colour alone) from p, when the next four are. Each
// code byte is read only once the one before proved a record, so none lies past the stream.
__attribute__((always_inline)) inline bool AOpaqueFour(const uint8_t* p, uint16_t* __restrict d) {
  if (!((p[0] & 0x88) == 0x88 && (p[3] & 0x88) == 0x88 && (p[6] & 0x88) == 0x88 && (p[9] & 0x88) == 0x88))
    return false;
  d[0] = uint16_t(p[1] | (p[2] << 8));
  d[1] = uint16_t(p[4] | (p[5] << 8));
  d[2] = uint16_t(p[7] | (p[8] << 8));
  d[3] = uint16_t(p[10] | (p[11] << 8));
  return true;
}

// One A record of code c at p: the pixel shaded by its transparency plus the colour.
template <bool k565>
__attribute__((always_inline)) inline void ARecord(uint8_t c, const uint8_t* p, uint16_t* d) {
  constexpr TPixelMasks m = k565 ? kMasks565 : kMasks555;
  const uint16_t colour = uint16_t(p[1] | (p[2] << 8));
  const int32_t alpha = c & 0x0F;
  *d = uint16_t(ShadeEighthsSelect(*d, 8 - std::min(alpha, 8), m) + colour);
}

template <bool k565>
void BlitA(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip) {
  AStream st{pic.data};
  RunRows(st, pic, dst, clip, [&](AStream& a, uint16_t* d, int32_t n, int32_t) {
    AStream r = a;  // kept apart from the pixels written
    while (n > 0 && r.ToRecord(d, n)) {
      // A stretch of alpha pixels, one record of three bytes each; four opaque ones at a time
      // while they last.
      while (n >= 4 && AOpaqueFour(r.p, d)) {
        r.p += 12;
        d += 4;
        n -= 4;
      }
      if (n == 0) break;
      uint8_t c = *r.p;
      if (c < 0x80) continue;
      do {
        ARecord<k565>(c, r.p, d);
        r.p += 3;
        ++d;
        --n;
      } while (n > 0 && (c = *r.p) >= 0x80);
    }
    a = r;
  });
}

#if defined(__x86_64__)
// ---- A, opaque records sixteen or eight at a time with AVX2 ----

// Loaded at 32 - 2k: a byte mask of the first k words of sixteen.
alignas(64) constexpr uint8_t kLeadingWords[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The opaque records among the next sixteen from p (48 bytes, all inside the stream) up to the
// first that is not, drawn; returns how many. Records are three bytes: the code bytes are gathered
// and tested together, the colour words moved into place by shuffles, eight to a half. Only the
// leading ones count: a byte after a record that is not opaque need not be a code at all.
__attribute__((target("avx2"), always_inline)) inline int32_t AOpaqueSixteen(const uint8_t* p, uint16_t* d) {
  const __m256i a = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24)), 1);
  const __m256i b = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), 1);
  const __m256i codes = _mm256_or_si256(
      _mm256_shuffle_epi8(a, _mm256_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12,
                                              15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm256_shuffle_epi8(b, _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m256i opaque = _mm256_set1_epi8(char(0x88));
  const uint32_t bits = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(codes, opaque), opaque)));
  const uint32_t ok = (bits & 0xFF) | ((bits >> 8) & 0xFF00);
  const int32_t k = __builtin_ctz(~ok);
  if (k == 0) return 0;
  __m256i colours = _mm256_or_si256(
      _mm256_shuffle_epi8(a, _mm256_setr_epi8(1, 2, 4, 5, 7, 8, 10, 11, 13, 14, -1, -1, -1, -1, -1, -1, 1, 2, 4, 5, 7, 8,
                                              10, 11, 13, 14, -1, -1, -1, -1, -1, -1)),
      _mm256_shuffle_epi8(b, _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, 9, 11, 12, 14, 15, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, 8, 9, 11, 12, 14, 15)));
  __m256i* out = reinterpret_cast<__m256i*>(d);
  if (k < 16)
    colours = _mm256_blendv_epi8(_mm256_loadu_si256(out), colours,
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingWords + 32 - 2 * k)));
  _mm256_storeu_si256(out, colours);
  return k;
}

// The same for the next eight records (24 bytes inside the stream).
__attribute__((target("avx2"), always_inline)) inline int32_t AOpaqueEight(const uint8_t* p, uint16_t* d) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  const __m128i codes =
      _mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(b, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m128i opaque = _mm_set1_epi8(char(0x88));
  const uint32_t ok = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(codes, opaque), opaque))) & 0xFF;
  const int32_t k = __builtin_ctz(~ok);
  if (k == 0) return 0;
  __m128i colours =
      _mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(1, 2, 4, 5, 7, 8, 10, 11, 13, 14, -1, -1, -1, -1, -1, -1)),
                   _mm_shuffle_epi8(b, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, 9, 11, 12, 14, 15)));
  __m128i* out = reinterpret_cast<__m128i*>(d);
  if (k < 8)
    colours = _mm_blendv_epi8(_mm_loadu_si128(out), colours,
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeadingWords + 32 - 2 * k)));
  _mm_storeu_si128(out, colours);
  return k;
}

// The records of the next n pixels (n > 0) from p drawn in the widest step that fits: sixteen,
// eight or four at once where that many opaque ones lead (`left` bytes of stream from p), else
// the one record. Returns how many were drawn.
template <bool k565>
__attribute__((target("avx2"), always_inline)) inline int32_t AWideStep(const uint8_t* p, uint16_t* d, int32_t n,
                                                                       ptrdiff_t left) {
  int32_t k = 0;
  if (n >= 16 && left >= 48)
    k = AOpaqueSixteen(p, d);
  else if (n >= 8 && left >= 24)
    k = AOpaqueEight(p, d);
  else if (n >= 4 && AOpaqueFour(p, d))
    k = 4;
  if (k > 0) return k;
  ARecord<k565>(*p, p, d);
  return 1;
}

// The drawn rows of a wide A blit, the stream at each row's first drawn pixel. With the picture's
// row table a row starts at once where the table says (less its clipped columns); without it the
// stream is read on from the row before.
struct AWideRows {
  const TBlitPicture& pic;
  StreamSpan s;
  AStream st{pic.data};
  int32_t cy = 0;
  const uint8_t* end = pic.data + pic.size;  // of the stream
  // False when nothing is drawn.
  bool Begin(const TBlitClip& clip) {
    if (!ClipStream(pic.x + pic.hotX, pic.y + pic.hotY, pic.width, pic.height, clip, s)) return false;
    cy = s.sy;
    StartRow(s.startSkip);
    return true;
  }
  // False after the last row.
  bool Next() {
    if (cy == s.ey) return false;
    ++cy;
    StartRow(s.rowSkip);
    return true;
  }
  // `skip`: the stream pixels up to the row's first drawn one, read on without the table.
  void StartRow(int32_t skip) {
    if (!pic.rows) {
      st.Skip(skip);
      return;
    }
    const uint32_t* r = pic.rows + 2 * (cy - s.y0);
    st.p = pic.data + r[0];
    st.pending = int32_t(r[1]);
    st.Skip(s.sx - s.x0);
  }
  uint16_t* Pixels(const TBlitTarget& dst) const { return PixelAt(dst, s.sx, cy); }
  int32_t Count() const { return s.ex - s.sx + 1; }
};

template <bool k565>
__attribute__((target("avx2"))) void BlitAWide(const TBlitPicture& pic, const TBlitTarget& dst, const TBlitClip& clip) {
  AWideRows rows{pic, {}};
  if (!rows.Begin(clip)) return;
  const uint8_t* const end = rows.end;
  const int32_t count = rows.Count();
  do {
    AStream st = rows.st;  // in registers through the row
    uint16_t* d = rows.Pixels(dst);
    for (int32_t n = count; n > 0 && st.ToRecord(d, n);) {
      const int32_t k = AWideStep<k565>(st.p, d, n, end - st.p);
      // A whole group is the common case: its fixed step lets the next group's loads start at
      // once, while a step by the count found would wait for the test.
      if (k == 16) {
        st.p += 48;
        d += 16;
        n -= 16;
        continue;
      }
      st.p += 3 * k;
      d += k;
      n -= k;
    }
    rows.st = st;
  } while (rows.Next());
}

// ---- A, up to sixty-four opaque records at once with AVX-512 ----

// Byte indices of the codes and colour words of 32 records (96 bytes) in a window loaded as
// [p, p + 64) and [p + 32, p + 96): window byte o is index o below 64, o + 32 from there.
struct AWindowIndices {
  alignas(64) uint8_t codes[64];
  alignas(64) uint8_t colours[64];
};
constexpr uint8_t AWindowByte(int o) { return uint8_t(o < 64 ? o : o + 32); }
constexpr AWindowIndices MakeAWindowIndices() {
  AWindowIndices w{};
  for (int j = 0; j < 32; ++j) {
    w.codes[j] = AWindowByte(3 * j);
    w.colours[2 * j] = AWindowByte(3 * j + 1);
    w.colours[2 * j + 1] = AWindowByte(3 * j + 2);
  }
  return w;
}
constexpr AWindowIndices kAWindow = MakeAWindowIndices();

#define ZK_AVX512_A "avx512bw,avx512vl,avx512vbmi,bmi,bmi2"

// The opaque records among the next sixty-four from p (192 bytes inside the stream) up to the
// first that is not or n pixels, drawn by masked stores; returns how many. No branch depends on
// the count, so a stretch of any length up to 64 costs the same.
__attribute__((target(ZK_AVX512_A), always_inline)) inline int32_t AOpaqueSixtyFour(const uint8_t* p, uint16_t* d,
                                                                                  int32_t n) {
  const __m512i codeIdx = _mm512_load_si512(kAWindow.codes), colourIdx = _mm512_load_si512(kAWindow.colours);
  const __m512i a0 = _mm512_loadu_si512(p), b0 = _mm512_loadu_si512(p + 32);
  const __m512i a1 = _mm512_loadu_si512(p + 96), b1 = _mm512_loadu_si512(p + 128);
  const __m512i opaque = _mm512_set1_epi8(char(0x88));
  const uint64_t ok0 = uint32_t(
      _mm512_cmpeq_epi8_mask(_mm512_and_si512(_mm512_permutex2var_epi8(a0, codeIdx, b0), opaque), opaque));
  const uint64_t ok1 = uint32_t(
      _mm512_cmpeq_epi8_mask(_mm512_and_si512(_mm512_permutex2var_epi8(a1, codeIdx, b1), opaque), opaque));
  const int32_t k = std::min(int32_t(_tzcnt_u64(~(ok0 | ok1 << 32))), n);
  const uint64_t mask = _bzhi_u64(~0ull, uint32_t(k));
  _mm512_mask_storeu_epi16(d, __mmask32(mask), _mm512_permutex2var_epi8(a0, colourIdx, b0));
  // the second half may lie past the row: its masked-off words are not touched
  _mm512_mask_storeu_epi16(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(d) + 64), __mmask32(mask >> 32),
                           _mm512_permutex2var_epi8(a1, colourIdx, b1));
  return k;
}

template <bool k565>
__attribute__((target(ZK_AVX512_A))) void BlitA512(const TBlitPicture& pic, const TBlitTarget& dst,
                                                   const TBlitClip& clip) {
  AWideRows rows{pic, {}};
  if (!rows.Begin(clip)) return;
  const uint8_t* const end = rows.end;
  const int32_t count = rows.Count();
  do {
    AStream st = rows.st;  // in registers through the row
    uint16_t* d = rows.Pixels(dst);
    for (int32_t n = count; n > 0 && st.ToRecord(d, n);) {
      const ptrdiff_t left = end - st.p;
      int32_t k = left >= 192 ? AOpaqueSixtyFour(st.p, d, n) : 0;
      if (k == 0) k = AWideStep<k565>(st.p, d, n, left);
      st.p += 3 * k;
      d += k;
      n -= k;
    }
    rows.st = st;
  } while (rows.Next());
}
#undef ZK_AVX512_A
#endif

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


void SetBlitWidth(TBlitWidth width) { upicc::Width = std::min(width, upicc::kProcessorWidth); }
TBlitWidth ProcessorBlitWidth() { return upicc::kProcessorWidth; }
TBlitWidth BlitWidth() { return upicc::Width; }

#if defined(__x86_64__)
void blit_e_565(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) {
  switch (upicc::Width) {
    case TBlitWidth::Avx512: upicc::BlitE512<true>(p, d, t, c); break;
    case TBlitWidth::Avx2: upicc::BlitEWide<true>(p, d, t, c); break;
    default: upicc::BlitE<true>(p, d, t, c);
  }
}
void blit_e_555(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) {
  switch (upicc::Width) {
    case TBlitWidth::Avx512: upicc::BlitE512<false>(p, d, t, c); break;
    case TBlitWidth::Avx2: upicc::BlitEWide<false>(p, d, t, c); break;
    default: upicc::BlitE<false>(p, d, t, c);
  }
}
// The wide A form loads the stream in wide pieces, so it needs to know where the stream ends.
void blit_a_565(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) {
  if (upicc::Width == TBlitWidth::Plain || p.size == 0)
    upicc::BlitA<true>(p, d, c);
  else if (upicc::Width == TBlitWidth::Avx512 && upicc::kAvxVbmi)
    upicc::BlitA512<true>(p, d, c);
  else
    upicc::BlitAWide<true>(p, d, c);
}
void blit_a_555(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) {
  if (upicc::Width == TBlitWidth::Plain || p.size == 0)
    upicc::BlitA<false>(p, d, c);
  else if (upicc::Width == TBlitWidth::Avx512 && upicc::kAvxVbmi)
    upicc::BlitA512<false>(p, d, c);
  else
    upicc::BlitAWide<false>(p, d, c);
}
#else
void blit_e_565(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) { upicc::BlitE<true>(p, d, t, c); }
void blit_e_555(const TBlitPicture& p, const TBlitTarget& d, const uint16_t* t, const TBlitClip& c) { upicc::BlitE<false>(p, d, t, c); }
void blit_a_565(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) { upicc::BlitA<true>(p, d, c); }
void blit_a_555(const TBlitPicture& p, const TBlitTarget& d, const TBlitClip& c) { upicc::BlitA<false>(p, d, c); }
#endif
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
