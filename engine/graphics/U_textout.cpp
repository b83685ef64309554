#include "engine/graphics/U_textout.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"

namespace zk {

const TDXFont* ScreenTextFont = nullptr;
uint16_t ScreenTextColor = 0;

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Walks a text, calling `glyph(index, char)` for every character outside colour codes and
// `colour(pixel)` when a code has been read whole.
template <typename G, typename C>
void WalkScreenText(const std::u16string& text, G glyph, C colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'^') {
      uint32_t n = 0;
      size_t k = 0;
      for (; k < 6 && i + 1 < text.size(); ++k) {
        int d = HexDigit(text[++i]);
        if (d >= 0) n = n * 16 + uint32_t(d);
      }
      if (k == 6) colour(ColorRefToColor16(n));
      continue;
    }
    glyph(i, text[i]);
  }
}

// Sets the pixels of `area` (inside the layer) whose coverage byte in the glyph placed at (pen, y) is
// not zero to `ink`.
void InkGlyph(TLayer* layer, const TGlyph& g, int pen, int y, const TRect& area, uint16_t ink) {
  const int n = area.Right - area.Left;
  if (n <= 0 || area.Bottom <= area.Top) return;
  const uint8_t* src = g.bitmap + size_t(area.Top - y) * g.width + size_t(area.Left - pen);
  int py = area.Top;
#if defined(__SSE2__)
  // Eight pixels at once where the layer row has room for whole groups of eight: the pixels past the
  // glyph's part are written back as they are. Coverage is read only from the glyph's own bytes.
  const int groups = (n + 7) / 8;
  const uint8_t* end = g.bitmap + size_t(g.width) * size_t(g.height);
  if (end - g.bitmap >= 8 && layer->width - area.Left >= groups * 8) {
    const __m128i zero = _mm_setzero_si128(), inkLanes = _mm_set1_epi16(int16_t(ink));
    const __m128i allInside = _mm_cmpeq_epi16(zero, zero);
    const __m128i lastInside =
        _mm_cmplt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(int16_t(n - (groups - 1) * 8)));
    // Eight coverage bytes from `bytes`; near the glyph's end, the eight that end with it shifted
    // down to start at `bytes`.
    auto coverAt = [end](const uint8_t* bytes) {
      uint64_t cover8;
      if (end - bytes >= 8) {
        std::memcpy(&cover8, bytes, 8);
      } else {
        std::memcpy(&cover8, end - 8, 8);
        cover8 >>= 8 * (8 - (end - bytes));
      }
      return _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(cover8)), _mm_setzero_si128());
    };
    auto inkEight = [&](uint8_t* row, __m128i cover, __m128i inside) {
      const __m128i set = _mm_andnot_si128(_mm_cmpeq_epi16(cover, zero), inside);
      __m128i* at = reinterpret_cast<__m128i*>(row);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(set, inkLanes), _mm_andnot_si128(set, _mm_loadu_si128(at))));
    };
    // Held in locals: the stores below could otherwise alias them.
    const int64_t pitch = layer->pitch, stride = g.width;
    const int bottom = area.Bottom;
    uint8_t* row = layer->pixels + int64_t(py) * pitch + 2 * int64_t(area.Left);
    if (groups == 1) {
      // The common narrow glyph: every row but the glyph's last reads its eight bytes directly.
      const int64_t direct = end - src < 8 ? 0 : std::min<int64_t>(bottom - py, (end - src - 8) / stride + 1);
      for (const uint8_t* stop = src + direct * stride; src != stop; src += stride, row += pitch) {
        uint64_t cover8;
        std::memcpy(&cover8, src, 8);
        inkEight(row, _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(cover8)), zero), lastInside);
      }
      py += int(direct);
    }
    for (; py < bottom; ++py, src += stride, row += pitch) {
      for (int k = 0; k + 1 < groups; ++k) inkEight(row + 16 * k, coverAt(src + 8 * k), allInside);
      inkEight(row + 16 * (groups - 1), coverAt(src + 8 * (groups - 1)), lastInside);
    }
  }
#endif
  for (; py < area.Bottom; ++py, src += g.width) {
    uint16_t* row = layer->Row(py) + area.Left;
    for (int k = 0; k < n; ++k)
      if (src[k]) row[k] = ink;
  }
}

int CharWidth(char16_t c) { return ScreenTextFont ? ScreenTextFont->BitmapGlyph(c).width : 0; }

}  // namespace

void InitScreenTextFont() {
  uint32_t colour = 0;
  ScreenTextFont = GetStyleFont("GameScreen Vypisy text", colour);
  ScreenTextColor = RGBToColor16(255, 0, 0);
}

TRect MeasureScreenText(int x, int y, const std::u16string& text) {
  TRect r{x, y, x, y};
  WalkScreenText(
      text,
      [&](size_t, char16_t c) {
        r.Right += CharWidth(c) + 1;
        int h = ScreenTextFont ? ScreenTextFont->Glyph(c).height : 0;
        r.Bottom = std::max(r.Bottom, y + h);
      },
      [](uint16_t) {});
  return r;
}

void DrawScreenText(TLayer* layer, int x, int y, const std::u16string& text, uint16_t colour, bool clip) {
  if (colour != 0) ScreenTextColor = colour;
  if (!layer || !ScreenTextFont) return;
  // Text never writes outside the layer, whether or not the caller asks for its clip rectangle.
  TRect bounds{0, 0, layer->width, layer->height};
  if (clip)
    bounds = {std::max(0, layer->clip.Left), std::max(0, layer->clip.Top), std::min(layer->width, layer->clip.Right),
              std::min(layer->height, layer->clip.Bottom)};
  int pen = x;
  WalkScreenText(
      text,
      [&](size_t, char16_t c) {
        const TGlyph& g = ScreenTextFont->BitmapGlyph(c);
        if (g.bitmap) {
          TRect box{pen, y, pen + g.width, y + g.height};
          if (RectsIntersect(box, bounds)) {
            int x0 = std::max(box.Left, bounds.Left), x1 = std::min(box.Right, bounds.Right);
            int y0 = std::max(box.Top, bounds.Top), y1 = std::min(box.Bottom, bounds.Bottom);
            InkGlyph(layer, g, pen, y, {x0, y0, x1, y1}, ScreenTextColor);
          }
        }
        pen += g.width + 1;
      },
      [](uint16_t c) { ScreenTextColor = c; });
}

int FindScreenTextBreak(const std::u16string& text, int width) {
  int sum = 0, lastBlank = -1, result = -1;
  bool done = false;
  WalkScreenText(
      text,
      [&](size_t i, char16_t c) {
        if (done) return;
        sum += CharWidth(c) + 1;
        if (sum > width) {
          result = lastBlank >= 0 ? lastBlank : int(i);
          done = true;
          return;
        }
        if (c == u' ') lastBlank = int(i);
      },
      [](uint16_t) {});
  return result;
}

void SplitFirstLine(std::u16string& text, std::u16string& rest, int width) {
  rest.clear();
  if (text.empty()) return;
  int b = FindScreenTextBreak(text, width);
  if (b == -1) return;
  auto trimmed = [&](size_t from) {
    size_t k = from;
    while (k < text.size() && text[k] < 33) ++k;
    return text.substr(k);
  };
  if (b > 0 && size_t(b) < text.size()) {
    rest = trimmed(size_t(b));
    text.resize(size_t(b));
    return;
  }
  // A break at the very start would throw the whole text away: keep the first character on this
  // line (nothing when it is a blank) and hand the remainder on, so that every split makes progress.
  if (text[0] < 33) {
    rest = trimmed(0);
    text.clear();
  } else {
    rest = trimmed(1);
    text.resize(1);
  }
}

void DarkenLayerRect(TLayer* layer, const TRect& rect) {
  TRect r = rect;
  ClipRect(r, layer->clip);
  ClipRect(r, TRect{0, 0, layer->width, layer->height});
  for (int y = r.Top; y < r.Bottom; ++y) {
    uint16_t* row = layer->Row(y);
    for (int x = r.Left; x < r.Right; ++x) row[x] = HalfPixel(row[x]);
  }
}

void DarkenCopyLayerRect(const TLayer* s, TLayer* t, const TRect& sr, int tx, int ty) {
  // The caller clips; the rectangle is still kept inside both layers.
  int sx = sr.Left, sy = sr.Top, w = sr.Right - sr.Left, h = sr.Bottom - sr.Top;
  if (!ClipBlitRects(sx, sy, tx, ty, w, h, {0, 0, s->width, s->height}, {0, 0, t->width, t->height})) return;
  for (int i = 0; i < h; ++i) {
    const uint16_t* a = s->Row(sy + i) + sx;
    uint16_t* b = t->Row(ty + i) + tx;
    for (int j = 0; j < w; ++j) b[j] = HalfPixel(a[j]);
  }
}

}  // namespace zk
