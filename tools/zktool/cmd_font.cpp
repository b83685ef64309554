// zktool font TTF PIXELS OUTFILE [NAME]: rasterises a TrueType font with FreeType into the game's
// bitmap font file (coverage bytes thresholded to set / unset pixels, one cell per character).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/GrFiles.h"
#include "engine/graphics/PFonts.h"
#include "tools/zktool/zktool.h"

namespace {

// The characters the texts of the game use: Latin with its Central European letters, Greek,
// Cyrillic and common punctuation.
const std::pair<uint32_t, uint32_t> kRanges[] = {{32, 126},       {160, 383},       {0x370, 0x3FF},
                                                  {0x400, 0x45F},  {0x2013, 0x2026}, {0x20AC, 0x20AC},
                                                  {0x2122, 0x2122}};

// Renders each character of kRanges that the font has, reduces it to set and unset pixels in a
// cell of common height, and hands the list to EncodeFontFile. Glyphs are added in ascending code
// order.
int Run(const zktool::Args& args) {
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: zktool font TTF PIXELS OUTFILE [NAME]  (writes OUTFILE)\n");
    return 1;
  }
  if (!zktool::OutputIsNoInput(args[2], {args[0]})) return 1;
  const int pixels = std::atoi(args[1].c_str());
  // atoi gives 0 for text that is no number, so this range check rejects that too.
  if (pixels < 4 || pixels > 128) {
    std::fprintf(stderr, "Font size out of range: %s\n", args[1].c_str());
    return 1;
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0) {
    std::fprintf(stderr, "Cannot start FreeType\n");
    return 1;
  }
  if (FT_New_Face(lib, args[0].c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
    std::fprintf(stderr, "Cannot read font %s\n", args[0].c_str());
    FT_Done_FreeType(lib);
    return 1;
  }
  // Both parts are rounded up to whole pixels, so the cell isn't shorter than the font's metrics.
  // The ascender is also the baseline's row in every cell.
  const int ascender = int((face->size->metrics.ascender + 63) >> 6);
  const int descender = int((-face->size->metrics.descender + 63) >> 6);
  const int cellHeight = ascender + descender;
  std::vector<zk::TFontGlyphData> glyphs;
  for (auto [first, last] : kRanges)
    for (uint32_t code = first; code <= last; ++code) {
      FT_UInt index = FT_Get_Char_Index(face, code);
      // Index 0 means the font lacks the character, which is then left out. The space is kept
      // regardless, so the file has one unless loading it fails.
      if (index == 0 && code != 32) continue;
      if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      zk::TFontGlyphData d;
      d.code = uint16_t(code);
      d.bitmapCode = d.code;
      // The advance is rounded to the nearest pixel, so 480/64 = 7.5 becomes 8, and is at least 1
      // so that no cell is empty.
      d.width = int16_t(std::max<long>((g->advance.x + 32) >> 6, 1));
      d.height = int16_t(cellHeight);
      d.bitmap.assign(size_t(d.width) * d.height, 0);
      const FT_Bitmap& b = g->bitmap;
      for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned col = 0; col < b.width; ++col) {
          int x = g->bitmap_left + int(col), y = ascender - g->bitmap_top + int(row);
          // Parts of a glyph that overhang its advance or the cell height are cut off.
          if (x < 0 || y < 0 || x >= d.width || y >= d.height) continue;
          if (b.buffer[row * unsigned(b.pitch) + col] >= 110) d.bitmap[size_t(y) * d.width + size_t(x)] = 255;
        }
      // A glyph drawn exactly like an earlier one shares its bitmap.
      for (const auto& earlier : glyphs)
        if (earlier.bitmapCode == earlier.code && earlier.width == d.width && earlier.bitmap == d.bitmap) {
          // Only glyphs that own their bitmap are compared, so a reference never leads to another
          // reference. If Greek Alpha (0x391) matches Latin A, it stores code 65 and no pixels.
          d.bitmapCode = earlier.code;
          d.bitmap.clear();
          break;
        }
      glyphs.push_back(std::move(d));
    }
  // The family name belongs to the face, so it must be copied before the face is released below.
  std::string name = args.size() > 3 ? args[3] : std::string(face->family_name ? face->family_name : "font");
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  auto bytes = zk::EncodeFontFile(name, pixels, cellHeight, glyphs);
  return zktool::WriteOutputFile(args[2], bytes.data(), bytes.size()) ? 0 : 1;
}

zktool::ZkToolCommand reg("font", "font TTF PIXELS OUTFILE [NAME]  (writes OUTFILE)", Run);

}  // namespace
