#include "engine/render/UGroundLayer.h"
#include "engine/render/UFogView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/U_pic_c.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/USight.h"

namespace zk {
namespace {

TLayer* Ground = nullptr;
const TLayer* GroundWater = nullptr;

// The fog mask of the view kept between frames: squares of kFogTile x kFogTile world pixels in a
// ring of slots that covers the view, each drawn once from the fog tiles of the nodes and kept
// until the fog of its part changes (a sector's fog redraw, a new sector table, the fog switched on
// or off, new fog shapes) or the view scrolls it out of the ring.
constexpr int kFogTile = 64;
constexpr uint8_t kMixedSquare = 255;
struct TFogMaskSquare {
  bool valid = false;
  int32_t tx = 0, ty = 0;  // the square's place in world pixels over kFogTile
  uint8_t level = kMixedSquare;  // the one level of all its pixels, or mixed
  std::vector<uint8_t> mask;
};
struct TFogMaskRing {
  int columns = 0, rows = 0;
  std::vector<TFogMaskSquare> squares;
  uint32_t sectorTables = 0;  // the screen-sector table the masks were drawn with
  bool fogOn = false;
};
TFogMaskRing FogMasks;

int32_t FloorDiv(int32_t v, int32_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }
int FloorMod(int32_t v, int d) { return int(((v % d) + d) % d); }

void ResetFogMasks() {
  const int w = ViewSize.width, h = ViewSize.height;
  FogMasks.columns = w > 0 ? (w + kFogTile - 1) / kFogTile + 2 : 0;
  FogMasks.rows = h > 0 ? (h + kFogTile - 1) / kFogTile + 2 : 0;
  FogMasks.squares.assign(size_t(FogMasks.columns) * size_t(FogMasks.rows), TFogMaskSquare{});
}

// The square at (tx, ty), its mask drawn when the slot holds another square or none.
const TFogMaskSquare* FogMaskSquare(int32_t tx, int32_t ty) {
  if (FogMasks.sectorTables != ScreenSectorTableCount() || FogMasks.fogOn != FogIsDrawn()) {
    InvalidateFogMasks();
    FogMasks.sectorTables = ScreenSectorTableCount();
    FogMasks.fogOn = FogIsDrawn();
  }
  if (FogMasks.squares.empty()) ResetFogMasks();
  if (FogMasks.squares.empty()) return nullptr;
  TFogMaskSquare& q =
      FogMasks.squares[size_t(FloorMod(ty, FogMasks.rows)) * size_t(FogMasks.columns) + size_t(FloorMod(tx, FogMasks.columns))];
  if (!q.valid || q.tx != tx || q.ty != ty) {
    q.valid = true;
    q.tx = tx;
    q.ty = ty;
    // A square whose sectors (with the reach of their fog tiles) show one level needs no mask.
    const TRect square{tx * kFogTile, ty * kFogTile, (tx + 1) * kFogTile, (ty + 1) * kFogTile};
    switch (GroundFogState(square)) {
      case 1: q.level = 0; break;
      case 2: q.level = 1; break;
      case 4: q.level = 2; break;
      default: {
        BuildFogMask(square, q.mask);
        const bool same = std::all_of(q.mask.begin(), q.mask.end(), [&q](uint8_t m) { return m == q.mask[0]; });
        q.level = same ? q.mask[0] : kMixedSquare;
      }
    }
  }
  return &q;
}


TRect ViewRect() { return ViewRectInWorld(); }

// Plain ground: depth 32 over a view rectangle of the floating ground layer.
void FillGroundDepth(const TRect& v) {
  for (int y = v.Top; y < v.Bottom; ++y) {
    const int row = int(((int64_t(y) + Ground->originY) % Ground->height + Ground->height) % Ground->height);
    uint16_t* z = Ground->ZRow(row);
    int col = int(((int64_t(v.Left) + Ground->originX) % Ground->width + Ground->width) % Ground->width);
    for (int n = v.Right - v.Left; n > 0;) {
      const int run = std::min(n, Ground->width - col);
      FillPixels16(z + col, run, 32);
      n -= run;
      col = 0;
    }
  }
}

// How the ground's colours go into the layer: as they are, shaded, black, or by a fog mask of
// the rectangle (one byte a pixel: bit 1 black, bit 0 shaded).
enum class EGroundCopy { kPlain, kShaded, kBlack, kMasked };

// The shade of the world's shading table worked out eight pixels at a time on a 565 display:
// with the channels widened to 8 bits (r, g, b), l = (4r + 5g + b) / 10, k = l / 3 and the pixel
// (k + r / 4, k + g / 4, k + b / 4). Used only while the table is the world's own.
uint16_t Shade565(uint16_t p) {
  const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
  const int k = (4 * r + 5 * g + b) / 10 / 3;
  return uint16_t(((k + r / 4) >> 3) << 11 | ((k + g / 4) >> 2) << 5 | (k + b / 4) >> 3);
}

bool ShadeBySteps(const uint16_t* shade) {
#if defined(__SSE2__)
  // The table is the world's and was made for a 565 display (a few of its entries tell).
  return shade && shade == ShadingTable() && shade[0xFFFF] == Shade565(0xFFFF) && shade[0x7BEF] == Shade565(0x7BEF) &&
         shade[0x8410] == Shade565(0x8410);
#else
  (void)shade;
  return false;
#endif
}

#if defined(__SSE2__)
inline __m128i Shade565x8(__m128i p) {
  const __m128i r5 = _mm_srli_epi16(p, 11);
  const __m128i g6 = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63));
  const __m128i b5 = _mm_and_si128(p, _mm_set1_epi16(31));
  // 4r + 5g + b = 32 r5 + 20 g6 + 8 b5, at most 2500
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(r5, 5), _mm_mullo_epi16(g6, _mm_set1_epi16(20))),
                                    _mm_slli_epi16(b5, 3));
  const __m128i l = _mm_mulhi_epu16(sum, _mm_set1_epi16(6554));  // sum / 10, exact up to 16383
  const __m128i k = _mm_mulhi_epu16(l, _mm_set1_epi16(21846));   // l / 3, exact up to 255
  const __m128i r = _mm_add_epi16(k, _mm_slli_epi16(r5, 1)), g = _mm_add_epi16(k, g6), b = _mm_add_epi16(k, _mm_slli_epi16(b5, 1));
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                      _mm_srli_epi16(b, 3));
}
#endif

#if defined(__x86_64__)
// The same shade sixteen and thirty-two pixels a step, for the processors with the wider
// registers (the blitters' width cap decides, see SetBlitWidth).
__attribute__((target("avx2"), always_inline)) inline __m256i Shade565x16(__m256i p) {
  const __m256i r5 = _mm256_srli_epi16(p, 11);
  const __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(p, 5), _mm256_set1_epi16(63));
  const __m256i b5 = _mm256_and_si256(p, _mm256_set1_epi16(31));
  const __m256i sum = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_slli_epi16(r5, 5), _mm256_mullo_epi16(g6, _mm256_set1_epi16(20))), _mm256_slli_epi16(b5, 3));
  const __m256i l = _mm256_mulhi_epu16(sum, _mm256_set1_epi16(6554));
  const __m256i k = _mm256_mulhi_epu16(l, _mm256_set1_epi16(21846));
  const __m256i r = _mm256_add_epi16(k, _mm256_slli_epi16(r5, 1)), g = _mm256_add_epi16(k, g6),
                b = _mm256_add_epi16(k, _mm256_slli_epi16(b5, 1));
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_srli_epi16(r, 3), 11), _mm256_slli_epi16(_mm256_srli_epi16(g, 2), 5)),
                         _mm256_srli_epi16(b, 3));
}

__attribute__((target("avx512bw"), always_inline)) inline __m512i Shade565x32(__m512i p) {
  const __m512i r5 = _mm512_srli_epi16(p, 11);
  const __m512i g6 = _mm512_and_si512(_mm512_srli_epi16(p, 5), _mm512_set1_epi16(63));
  const __m512i b5 = _mm512_and_si512(p, _mm512_set1_epi16(31));
  const __m512i sum = _mm512_add_epi16(
      _mm512_add_epi16(_mm512_slli_epi16(r5, 5), _mm512_mullo_epi16(g6, _mm512_set1_epi16(20))), _mm512_slli_epi16(b5, 3));
  const __m512i l = _mm512_mulhi_epu16(sum, _mm512_set1_epi16(6554));
  const __m512i k = _mm512_mulhi_epu16(l, _mm512_set1_epi16(21846));
  const __m512i r = _mm512_add_epi16(k, _mm512_slli_epi16(r5, 1)), g = _mm512_add_epi16(k, g6),
                b = _mm512_add_epi16(k, _mm512_slli_epi16(b5, 1));
  return _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(_mm512_srli_epi16(r, 3), 11), _mm512_slli_epi16(_mm512_srli_epi16(g, 2), 5)),
                         _mm512_srli_epi16(b, 3));
}

// The pixels [0, n) of a run thirty-two at a time, the last few through masked loads and stores.
__attribute__((target("avx512bw"))) void ShadeRun32(uint16_t* dp, const uint16_t* sp, int n) {
  int x = 0;
  for (; x + 32 <= n; x += 32) _mm512_storeu_si512(dp + x, Shade565x32(_mm512_loadu_si512(sp + x)));
  if (x < n) {
    const __mmask32 k = (1u << (n - x)) - 1;
    _mm512_mask_storeu_epi16(dp + x, k, Shade565x32(_mm512_maskz_loadu_epi16(k, sp + x)));
  }
}

// The masked copy thirty-two pixels a step: a black pixel is not even read.
__attribute__((target("avx512bw"))) void CopyMaskedRun32(uint16_t* dp, const uint16_t* sp, const uint8_t* m, int n) {
  const __m512i one = _mm512_set1_epi16(1), two = _mm512_set1_epi16(2);
  for (int x = 0; x < n; x += 32) {
    const bool whole = x + 32 <= n;
    const __mmask32 k = whole ? ~__mmask32(0) : (1u << (n - x)) - 1;
    alignas(32) uint8_t tail[32] = {};
    if (!whole) std::memcpy(tail, m + x, size_t(n - x));
    const __m512i level = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(whole ? m + x : tail)));
    const __mmask32 black = _mm512_test_epi16_mask(level, two);
    const __mmask32 shaded = _mm512_test_epi16_mask(level, one) & ~black;
    __m512i p = _mm512_maskz_loadu_epi16(k & ~black, sp + x);
    if (shaded) p = _mm512_mask_mov_epi16(p, shaded, Shade565x32(p));
    if (whole) _mm512_storeu_si512(dp + x, p);
    else _mm512_mask_storeu_epi16(dp + x, k, p);
  }
}

// Sixteen pixels a step; returns how many it did (a multiple of sixteen).
__attribute__((target("avx2"))) int ShadeRun16(uint16_t* dp, const uint16_t* sp, int n) {
  int x = 0;
  for (; x + 16 <= n; x += 16)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp + x), Shade565x16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp + x))));
  return x;
}

__attribute__((target("avx2"))) int CopyMaskedRun16(uint16_t* dp, const uint16_t* sp, const uint8_t* m, int n) {
  const __m256i one = _mm256_set1_epi16(1), two = _mm256_set1_epi16(2);
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m256i level = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)));
    const __m256i black = _mm256_cmpeq_epi16(_mm256_and_si256(level, two), two);
    const __m256i shaded = _mm256_cmpeq_epi16(_mm256_and_si256(level, one), one);
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp + x));
    if (!_mm256_testz_si256(shaded, shaded)) p = _mm256_blendv_epi8(p, Shade565x16(p), shaded);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp + x), _mm256_andnot_si256(black, p));
  }
  return x;
}
#endif

void ShadeRun(uint16_t* dp, const uint16_t* sp, int n, const uint16_t* shade) {
  int x = 0;
#if defined(__x86_64__)
  if (ShadeBySteps(shade)) {
    if (BlitWidth() == TBlitWidth::Avx512) return ShadeRun32(dp, sp, n);
    if (BlitWidth() == TBlitWidth::Avx2) x = ShadeRun16(dp, sp, n);
  }
#endif
#if defined(__SSE2__)
  if (ShadeBySteps(shade))
    for (; x + 8 <= n; x += 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + x), Shade565x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + x))));
#endif
  for (; x < n; ++x) dp[x] = shade[sp[x]];
}

// n pixels by their mask levels: bit 1 black, else bit 0 shaded, else as they are.
void CopyMaskedRun(uint16_t* dp, const uint16_t* sp, const uint8_t* m, int n, const uint16_t* shade) {
  int x = 0;
#if defined(__x86_64__)
  if (ShadeBySteps(shade)) {
    if (BlitWidth() == TBlitWidth::Avx512) return CopyMaskedRun32(dp, sp, m, n);
    if (BlitWidth() == TBlitWidth::Avx2) x = CopyMaskedRun16(dp, sp, m, n);
  }
#endif
#if defined(__SSE2__)
  if (ShadeBySteps(shade)) {
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), two = _mm_set1_epi16(2);
    for (; x + 8 <= n; x += 8) {
      // Sixteen pixels of one plain or black level at a time where the mask has them.
      while (x + 16 <= n) {
        const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(levels, zero)) == 0xFFFF) {
          __builtin_memcpy(dp + x, sp + x, 32);
        } else if (_mm_movemask_epi8(_mm_slli_epi16(levels, 6)) == 0xFFFF) {  // bit 1 of every level
          __builtin_memset(dp + x, 0, 32);
        } else {
          break;
        }
        x += 16;
      }
      if (x + 8 > n) break;
      const __m128i level = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x)), zero);
      const __m128i black = _mm_cmpeq_epi16(_mm_and_si128(level, two), two);
      const __m128i shaded = _mm_cmpeq_epi16(_mm_and_si128(level, one), one);
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + x));
      const __m128i out =
          _mm_movemask_epi8(shaded) ? _mm_or_si128(_mm_and_si128(shaded, Shade565x8(p)), _mm_andnot_si128(shaded, p)) : p;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + x), _mm_andnot_si128(black, out));
    }
  }
#endif
  for (; x < n; ++x) {
    const uint8_t level = m[x];
    dp[x] = (level & 2) ? 0 : ((level & 1) && shade) ? shade[sp[x]] : sp[x];
  }
}

// One piece of a row of fog squares: world columns [left, right) copied one way, by a mask with
// kFogTile bytes a row (from the piece's top left pixel) for kMasked.
struct TGroundPiece {
  int32_t left = 0, right = 0;
  EGroundCopy how = EGroundCopy::kPlain;
  const uint8_t* mask = nullptr;
};

void CopyGroundRun(uint16_t* dp, const uint16_t* sp, const uint8_t* m, int n, EGroundCopy how, const uint16_t* shade) {
  switch (how) {
    case EGroundCopy::kPlain: CopyPixelRun(dp, sp, n); break;
    case EGroundCopy::kShaded: ShadeRun(dp, sp, n, shade); break;
    case EGroundCopy::kBlack: std::memset(dp, 0, size_t(n) * 2); break;
    case EGroundCopy::kMasked: CopyMaskedRun(dp, sp, m, n, shade); break;
  }
}

// The ground of a view rectangle copied with its depth into a plain layer of the view's size, row
// by row, each row's pixels piece by piece (the pieces' columns lie `dx` pixels left of the view's;
// a piece in at most two runs of the floating ground), its depth in one go: under the fog the rows
// are walked whole, as the plain copy walks them, not square by square.
void CopyGroundPieces(const TRect& v, TLayer* layer, const TGroundPiece* pieces, size_t count, int32_t dx) {
  const uint16_t* shade = ShadeColorTable;
  const TRect c{std::max(v.Left, 0), std::max(v.Top, 0), std::min(v.Right, std::min(layer->width, Ground->width)),
                std::min(v.Bottom, std::min(layer->height, Ground->height))};
  const int w = c.Right - c.Left;
  if (w <= 0 || c.Bottom <= c.Top) return;
  const int startCol = int(((int64_t(c.Left) + Ground->originX) % Ground->width + Ground->width) % Ground->width);
  const int firstRun = std::min(w, Ground->width - startCol);
  const bool depth = layer->HasDepth();
  int row = int(((int64_t(c.Top) + Ground->originY) % Ground->height + Ground->height) % Ground->height);
  for (int y = c.Top; y < c.Bottom; ++y, row = row + 1 == Ground->height ? 0 : row + 1) {
    const uint16_t* sp = Ground->Row(row);
    const uint16_t* sz = Ground->ZRow(row);
    uint16_t* dp = layer->Row(y) + c.Left;
    uint16_t* dz = depth ? layer->ZRow(y) + c.Left : nullptr;
    if (y + kPrefetchRows < c.Bottom) {
      const int ahead = row + kPrefetchRows < Ground->height ? row + kPrefetchRows : row + kPrefetchRows - Ground->height;
      PrefetchRun(Ground->Row(ahead) + startCol, false);
      PrefetchRun(Ground->ZRow(ahead) + startCol, false);
      PrefetchRun(dp + kPrefetchRows * layer->pitch / 2, true);
      if (dz) PrefetchRun(dz + kPrefetchRows * layer->pitch / 2, true);
    }
    if (dz) {
      CopyPixelRun(dz, sz + startCol, firstRun);
      if (w > firstRun) CopyPixelRun(dz + firstRun, sz, w - firstRun);
    }
    for (size_t k = 0; k < count; ++k) {
      const TGroundPiece& piece = pieces[k];
      const int pieceLeft = piece.left + dx;
      const int left = std::max(pieceLeft, c.Left), right = std::min(piece.right + dx, c.Right);
      if (right <= left) continue;
      const uint8_t* m = piece.mask ? piece.mask + size_t(y - v.Top) * kFogTile + size_t(left - pieceLeft) : nullptr;
      const int off = left - c.Left, n = right - left;
      int col = startCol + off;
      if (col >= Ground->width) col -= Ground->width;
      const int first = std::min(n, Ground->width - col);
      CopyGroundRun(dp + off, sp + col, m, first, piece.how, shade);
      if (n > first) CopyGroundRun(dp + off + first, sp, m ? m + first : nullptr, n - first, piece.how, shade);
    }
  }
}

// The ground of a view rectangle copied one way.
void CopyGround(const TRect& v, TLayer* layer, EGroundCopy how) {
  const TGroundPiece whole{v.Left, v.Right, how, nullptr};
  CopyGroundPieces(v, layer, &whole, 1, 0);
}

void RestorePart(const TRect& world, uint8_t state, TLayer* layer) {
  const TRect v = WorldRectToView(world);
  if (v.Right <= v.Left || v.Bottom <= v.Top) return;
  switch (state) {
    case 1: CopyGround(v, layer, EGroundCopy::kPlain); break;
    case 2: CopyGround(v, layer, ShadeColorTable ? EGroundCopy::kShaded : EGroundCopy::kPlain); break;
    case 4: CopyGround(v, layer, EGroundCopy::kBlack); break;
    default: {
      // Through the kept masks of the squares the rectangle covers, a row of squares at a time.
      std::vector<TGroundPiece> pieces;
      for (int32_t ty = FloorDiv(world.Top, kFogTile); ty * kFogTile < world.Bottom; ++ty) {
        const int32_t top = std::max(world.Top, ty * kFogTile), bottom = std::min(world.Bottom, (ty + 1) * kFogTile);
        pieces.clear();
        for (int32_t tx = FloorDiv(world.Left, kFogTile); tx * kFogTile < world.Right; ++tx) {
          const TFogMaskSquare* q = FogMaskSquare(tx, ty);
          if (!q) return;
          TGroundPiece piece;
          piece.left = std::max(world.Left, tx * kFogTile);
          piece.right = std::min(world.Right, (tx + 1) * kFogTile);
          if (q->level == kMixedSquare) {
            piece.how = EGroundCopy::kMasked;
            piece.mask = q->mask.data() + size_t(top - ty * kFogTile) * kFogTile + size_t(piece.left - tx * kFogTile);
          } else {  // a square of one level as the masked copy would give it
            piece.how = (q->level & 2)                        ? EGroundCopy::kBlack
                        : (q->level & 1) && ShadeColorTable ? EGroundCopy::kShaded
                                                            : EGroundCopy::kPlain;
          }
          // Squares of one level side by side go as one run.
          if (!piece.mask && !pieces.empty() && !pieces.back().mask && pieces.back().how == piece.how &&
              pieces.back().right == piece.left)
            pieces.back().right = piece.right;
          else
            pieces.push_back(piece);
        }
        const TRect band = WorldRectToView({world.Left, top, world.Right, bottom});
        CopyGroundPieces(band, layer, pieces.data(), pieces.size(), band.Left - world.Left);
      }
      break;
    }
  }
}

}  // namespace

TLayer* GroundLayer() { return Ground; }

void ShadePixelRun(uint16_t* to, const uint16_t* from, int n, const uint16_t* shade) { ShadeRun(to, from, n, shade); }
void CopyFogMaskedRun(uint16_t* to, const uint16_t* from, const uint8_t* levels, int n, const uint16_t* shade) {
  CopyMaskedRun(to, from, levels, n, shade);
}

void SetGroundWaterImage(const TLayer* image) {
  GroundWater = image;
  InvalidateWorldView();
}

void InvalidateFogMasks() {
  for (TFogMaskSquare& q : FogMasks.squares) q.valid = false;
}

void InvalidateFogMasksIn(const TRect& world) {
  if (FogMasks.squares.empty()) return;
  for (int32_t ty = FloorDiv(world.Top, kFogTile); ty * kFogTile < world.Bottom; ++ty)
    for (int32_t tx = FloorDiv(world.Left, kFogTile); tx * kFogTile < world.Right; ++tx) {
      TFogMaskSquare& q = FogMasks.squares[size_t(FloorMod(ty, FogMasks.rows)) * size_t(FogMasks.columns) +
                                           size_t(FloorMod(tx, FogMasks.columns))];
      if (q.tx == tx && q.ty == ty) q.valid = false;
    }
}

void AlignRectEvenOutward(TRect& r) {
  r.Left &= ~1;
  r.Top &= ~1;
  r.Right += r.Right & 1;
  r.Bottom += r.Bottom & 1;
}

void InitGroundLayer() {
  TerrainSectionsChosen = false;
  ClearFogShapeCount();
  ResetGroundLayer();
}

void ResetGroundLayer() {
  FreeLayer(Ground);
  const int w = ViewSize.width, h = ViewSize.height;
  if (w <= 0 || h <= 0) return;
  Ground = NewFloatLayerZ(w, h);
  ClearLayerZBuffer(Ground, 32);
  ResetFogMasks();
}

void FreeGroundLayer() { FreeLayer(Ground); }

void RebuildGround() {
  if (!TerrainSectionsChosen) ForgetTerrainSections();
  if (Ground) {
    ClearLayer(Ground, RGBToColor16(255, 0, 0));
    ClearLayerZBuffer(Ground, 32);
  }
  BuildFogShapes();
  InvalidateFogMasks();
  ResetWaterWavelets();
}

void DrawGroundLayer(int32_t tick) {
  if (!Ground) return;
  if (IsFullRedraw()) Ground->originX = Ground->originY = 0;
  int32_t dx = 0, dy = 0;
  if (GetScrollOffset(dx, dy)) ScrollLayer(Ground, dx, dy);
  const TRect view = ViewRect();
  MergeDirtyRects(view);
  const bool sections = HasTerrainSections();
  TRect r;
  while (PopDirtyRect(r)) {
    if (sections) AlignRectEvenOutward(r);
    if (!RectsIntersect(r, view)) continue;
    ClipRect(r, view);
    ++RedrawCounts().rects;
    RedrawCounts().drawnArea += RectArea(r);
    const TRect v = WorldRectToView(r);
    if (!WorldLayersShown.terrain) {
      ClearLayerRect(v, Ground, 0);
      FillGroundDepth(v);
    } else if (sections) {
      DrawSections(Ground, v);
    } else {
      SetLayerClipper(Ground, v);
      if (GroundImageEnabled()) {
        PasteLayer256ToLayerClipXY(ViewOrigin.x + 56, ViewOrigin.y + 96, GroundImage(), GroundImagePalette(), Ground);
      } else {
        ClearLayerRect(v, Ground, 0);
      }
      ResetLayerClipper(Ground);
      FillGroundDepth(v);
    }
    if (WorldLayersShown.terrain && WorldLayerHooks.drawEditedGround) WorldLayerHooks.drawEditedGround(Ground, v);
    if (GroundWater && WorldLayersShown.terrain) {
      // The water flags of the map's pixels go into the ground's depth.
      SetLayerClipper(Ground, v);
      PasteLayerClipXYZ(ViewOrigin.x + 56, ViewOrigin.y + 96, GroundWater, Ground);
      ResetLayerClipper(Ground);
    }
    if (WorldLayersShown.grass) DrawGrass(Ground, r);
    MarkObjectRectDirty(r);
  }
  if (sections && WorldLayersShown.terrain && DrawOption(kOptionGroundAnimations))
    for (int slot = 0; slot < kAnimGroundItemSlots; ++slot) DrawAnimGroundItem(Ground, slot, tick);
}

void MarkHexDirty(int column, int row) {
  int sx = 0, sy = 0;
  NodeToScreenPos(column, row, sx, sy);
  const TRect r{sx - 15, sy - 30, sx + 15, sy + 10};
  if (RectIntersectsView(r)) MarkRectDirty(r);
}

// The fog levels that reach into a rectangle: the fog tile of a corner node reaches 7 pixels
// beside and 20 above and below the node's point, into the sectors next to the node's hexes, so
// the sectors around the rectangle count too (else a rectangle inside a sector of one level
// would lose the curved edge that a neighbouring sector's hex draws into it).
uint8_t GroundFogState(const TRect& rect) {
  if (!FogIsDrawn()) return 1;
  return SectorFogOfRect({rect.Left - 8, rect.Top - 21, rect.Right + 8, rect.Bottom + 21});
}

void RestoreGroundWithFog(const TRect& rect, TLayer* layer) {
  if (!Ground || !layer) return;
  TRect r = rect;
  ClipRectToView(r);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  // A rectangle of one fog level is copied that way, any other through the fog squares it covers.
  const uint8_t state = GroundFogState(r);
  RestorePart(r, state == 1 || state == 2 || state == 4 ? state : kMixedSquare, layer);
}

}  // namespace zk
