// Bitmap fonts: the font file, the glyph table for every UTF-16 code unit, width measurement
// and splitting text into lines that fit a width.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/GrFiles.h"

namespace zk {

struct TGlyph {
  int16_t width = 0, height = 0;
  uint16_t bitmapCode = 0;
  const uint8_t* bitmap = nullptr;  // width x height coverage bytes, or none
};

class TDXFont {
 public:
  TDXFont() : glyphs_(65536) {}
  // Reads "fonts\" + name as the fonts list passes it; a missing or damaged file leaves the font empty.
  explicit TDXFont(const std::string& fileName);

  // Fills the font from the bytes of a font file; false (font left empty) with `error` set for a
  // damaged file.
  bool LoadFromBytes(const TFileBytes& data, std::string* error = nullptr);

  const TGlyph& Glyph(char16_t c) const { return glyphs_[c]; }
  // The glyph that owns the bitmap a code unit uses (screen text measures with it).
  const TGlyph& BitmapGlyph(char16_t c) const { return glyphs_[glyphs_[c].bitmapCode]; }
  const std::string& name() const { return name_; }
  int lineHeight() const { return lineHeight_; }
  int metric2() const { return metric2_; }

 private:
  void Clear();
  std::string name_;
  int metric2_ = 0, lineHeight_ = 0;
  std::vector<TGlyph> glyphs_;
  std::vector<uint8_t> bitmaps_;
};

// Extra pixels after every glyph: 0 on a 640-pixel-wide screen, else 1 (set by the display).
extern int LetterSpacing;

int FontTextWidth(const TDXFont* font, const std::u16string& text);
int FontFitCount(const TDXFont* font, const std::u16string& text, int width, int last, int first);
std::u16string FontFitPrefix(const TDXFont* font, const std::u16string& text, int width);

struct TWrapResult {
  int count = 0;
  int widest = 0;
  std::vector<std::pair<uint16_t, uint16_t>> lines;  // 1-based start, length
};
constexpr int MaxWrapLines = 501;
// Throws std::out_of_range when the text needs more than 501 lines or positions beyond 65535.
TWrapResult FontWrapLines(const TDXFont* font, const std::u16string& text, int width);

char16_t HotkeyChar(const std::u16string& text);

// One glyph record of a font file; a glyph whose bitmap code names another glyph carries no bytes.
struct TFontGlyphData {
  uint16_t code = 0;
  int16_t width = 0, height = 0;
  uint16_t bitmapCode = 0;
  std::vector<uint8_t> bitmap;
};
// The bytes of a font file (the font generator and the tests write fonts with it).
TFileBytes EncodeFontFile(const std::string& name, int metric2, int lineHeight,
                          const std::vector<TFontGlyphData>& glyphs);

}  // namespace zk
