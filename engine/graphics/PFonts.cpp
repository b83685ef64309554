/*
 * Reads and writes bitmap font files, measures text and splits it into lines. A file holds a
 * 64-byte name, three 16-bit numbers (glyph count, metric2, line height) and the glyph records,
 * each followed by its bitmap if the glyph owns one. Loading builds a table with an entry for
 * every UTF-16 code unit, and the measuring functions add LetterSpacing after each glyph, the last
 * included. FontWrapLines relies on FontFitCount, and both count text positions from 1.
 */
#include "engine/graphics/PFonts.h"
#include "engine/graphics/MissingPictures.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zk {

int LetterSpacing = 1;

namespace {
// U16 reads the low byte first and checks nothing, so Has must come before it. Has subtracts
// instead of adding, so a huge n cannot wrap round.
struct Reader {
  const TFileBytes& d;
  size_t pos = 0;
  bool Has(size_t n) const { return pos <= d.size() && d.size() - pos >= n; }
  uint16_t U16() {
    uint16_t v = uint16_t(d[pos] | (d[pos + 1] << 8));
    pos += 2;
    return v;
  }
};
}  // namespace

TDXFont::TDXFont(const std::string& fileName) : glyphs_(65536) {
  if (fileName.empty()) return;
  auto data = GrLoadFile(fileName);
  if (!data) {
    NoteMissingPicture(fileName, EPictureAsk::Load);
    return;
  }
  std::string error;
  if (!LoadFromBytes(*data, &error)) GraphicsLog(13, error + ": " + fileName);
}

void TDXFont::Clear() {
  name_.clear();
  metric2_ = lineHeight_ = 0;
  // The table is refilled, not emptied, because Glyph indexes it without a check.
  glyphs_.assign(65536, TGlyph{});
  bitmaps_.clear();
}

bool TDXFont::LoadFromBytes(const TFileBytes& data, std::string* error) {
  Clear();
  auto fail = [&](const char* what) {
    Clear();
    if (error) *error = what;
    return false;
  };
  Reader r{data};
  // 64 bytes of name and three 16-bit numbers.
  if (!r.Has(70)) return fail("Damaged font file (header)");
  name_.assign(reinterpret_cast<const char*>(data.data()), strnlen(reinterpret_cast<const char*>(data.data()), 64));
  r.pos = 64;
  int count = r.U16();
  metric2_ = r.U16();
  lineHeight_ = r.U16();
  struct Pending {
    uint16_t code;
    size_t offset, size;
  };
  std::vector<Pending> owners;
  std::vector<std::pair<uint16_t, uint16_t>> sharers;
  std::vector<TGlyph> table(65536);
  bitmaps_.reserve(data.size());
  for (int i = 0; i < count; ++i) {
    if (!r.Has(8)) return fail("Damaged font file (glyph table)");
    uint16_t code = r.U16();
    int16_t w = int16_t(r.U16()), h = int16_t(r.U16());
    uint16_t bitmapCode = r.U16();
    if (w < 0 || h < 0) return fail("Damaged font file (glyph size)");
    table[code] = TGlyph{w, h, bitmapCode, nullptr};
    if (bitmapCode == code) {
      size_t n = size_t(w) * size_t(h);
      if (!r.Has(n)) return fail("Damaged font file (glyph bitmap)");
      owners.push_back({code, bitmaps_.size(), n});
      bitmaps_.insert(bitmaps_.end(), data.begin() + long(r.pos), data.begin() + long(r.pos + n));
      r.pos += n;
    } else {
      sharers.push_back({code, bitmapCode});
    }
  }
  std::vector<size_t> ownSize(65536, 0);
  // Pointers into bitmaps_ are taken only after the last insert, since a growing vector may move
  // its bytes; until then owners keep offsets.
  for (const auto& o : owners) {
    table[o.code].bitmap = o.size ? bitmaps_.data() + o.offset : nullptr;
    ownSize[o.code] = o.size;
  }
  // A shared bitmap is used only when it holds the sharing glyph's whole box.
  for (auto [code, from] : sharers) {
    const TGlyph& src = table[from];
    TGlyph& g = table[code];
    // The source must own its bitmap, so sharing goes one step deep. From an 8 x 10 source a 6 x
    // 10 glyph may share, but a 10 x 8 one may not: its 80 bytes fit, its width does not. A
    // refused glyph keeps its width and still advances the text.
    if (src.bitmap && src.bitmapCode == from && size_t(g.width) * size_t(g.height) <= ownSize[from] &&
        g.width <= src.width)
      g.bitmap = src.bitmap;
  }
  glyphs_.swap(table);
  return true;
}

int FontTextWidth(const TDXFont* font, const std::u16string& text) {
  if (!font) return 0;
  int w = 0;
  for (char16_t c : text) w += font->Glyph(c).width + LetterSpacing;
  return w;
}

// Counts the glyphs from first to last, both inclusive, that fit in width; -1 stands for the start
// or the end of the text. Glyphs 5, 7 and 4 wide with spacing 1 sum to 6, 14 and 19, so a width of
// 14 fits two.
int FontFitCount(const TDXFont* font, const std::u16string& text, int width, int last, int first) {
  int len = int(text.size());
  if (first == -1) first = 1;
  if (last == -1 || last > len) last = len;
  if (first < 1) first = 1;
  int sum = 0, n = 0;
  for (int i = first; i <= last; ++i) {
    sum += (font ? font->Glyph(text[i - 1]).width : 0) + LetterSpacing;
    if (sum > width) break;
    ++n;
  }
  return n;
}

std::u16string FontFitPrefix(const TDXFont* font, const std::u16string& text, int width) {
  if (width < 0) return {};
  return text.substr(0, size_t(FontFitCount(font, text, width, -1, 1)));
}

// Breaks at the last space that fits, or inside a word when there is none. With every character
// taking 10 pixels, "ab cd ef" at width 40 fits four, steps back to the space and gives the lines
// (1,2), (4,2) and (7,2).
TWrapResult FontWrapLines(const TDXFont* font, const std::u16string& text, int width) {
  TWrapResult out;
  const int len = int(text.size());
  auto at = [&](int pos) { return text[size_t(pos - 1)]; };
  int pos = 1;
  for (;;) {
    while (pos <= len && at(pos) == u' ') ++pos;
    if (pos > len) break;
    int c = FontFitCount(font, text, width, -1, pos);
    for (int k = pos; k < pos + c; ++k)
      if (at(k) == u'\r') {
        // Cutting c here puts the carriage return at pos + c, where the search below starts. It is
        // counted in the line's length, so the next line begins after it.
        c = k - pos;
        break;
      }
    int length = c;
    if (pos + c <= len) {
      // The search starts one past the fitting text, so a line that ends right before a space
      // stays whole.
      for (int j = pos + c; j >= pos; --j) {
        if (at(j) == u'\r') {
          length = j - pos + 1;
          break;
        }
        if (at(j) == u' ') {
          while (j - 1 >= pos && at(j - 1) == u' ') --j;
          length = j - pos;
          break;
        }
      }
    }
    // Not even one glyph fits: without this stop pos would never advance. The rest of the text
    // gets no lines.
    if (length == 0) break;
    if (out.count >= MaxWrapLines || pos > 65535 || length > 65535)
      throw std::out_of_range("Range check error");
    out.lines.push_back({uint16_t(pos), uint16_t(length)});
    ++out.count;
    out.widest = std::max(out.widest, FontTextWidth(font, text.substr(size_t(pos - 1), size_t(length))));
    pos += length;
  }
  return out;
}

// Returns the character after the first '|', or '#' when there is none.
char16_t HotkeyChar(const std::u16string& text) {
  auto p = text.find(u'|');
  if (p == std::u16string::npos || p + 1 >= text.size()) return u'#';
  return text[p + 1];
}

TFileBytes EncodeFontFile(const std::string& name, int metric2, int lineHeight,
                          const std::vector<TFontGlyphData>& glyphs) {
  TFileBytes out(64, 0);
  // At most 63 bytes, so a zero always ends the name.
  std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 63));
  auto put16 = [&](uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  put16(uint32_t(glyphs.size()));
  put16(uint32_t(metric2));
  put16(uint32_t(lineHeight));
  for (const auto& g : glyphs) {
    put16(g.code);
    put16(uint16_t(g.width));
    put16(uint16_t(g.height));
    put16(g.bitmapCode);
    if (g.bitmapCode == g.code) {
      TFileBytes bytes = g.bitmap;
      // The reader works out the bitmap's length from the box, so the bytes are padded or cut to
      // match it.
      bytes.resize(size_t(std::max<int>(g.width, 0)) * size_t(std::max<int>(g.height, 0)), 0);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  return out;
}

}  // namespace zk
