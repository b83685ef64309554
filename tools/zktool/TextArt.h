// A line of text rendered with FreeType into a coverage map (0..255 a pixel), for the tools that
// draw sample pictures with words on them.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/CodePage.h"

namespace zktool {

// Turns a UTF-8 line into one coverage byte per pixel, stored row by row with width bytes to a
// row. RenderText first adds up the glyph advances to size the map, then loads the characters
// again and draws them along a moving pen.
struct TTextArt {
  int width = 0, height = 0;
  std::vector<uint8_t> cover;
};

inline TTextArt RenderText(FT_Face face, int pixels, const std::string& utf8) {
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
  const std::u16string text = zk::Utf8ToWide(utf8);
  const int ascender = int((face->size->metrics.ascender + 63) >> 6);
  const int height = ascender + int((-face->size->metrics.descender + 63) >> 6);
  int width = 0;
  // Advances come in 1/64 pixel and are rounded up. Keep this rounding the same as the pen's in
  // the drawing loop, or the last letters could run past the map and be clipped.
  for (char16_t c : text)
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += int((face->glyph->advance.x + 63) >> 6);
  TTextArt art{std::max(width, 1), height, std::vector<uint8_t>(size_t(std::max(width, 1)) * height)};
  int pen = 0;
  for (char16_t c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned y = 0; y < g->bitmap.rows; ++y)
      for (unsigned x = 0; x < g->bitmap.width; ++x) {
        const int px = pen + g->bitmap_left + int(x), py = ascender - g->bitmap_top + int(y);
        if (px < 0 || py < 0 || px >= art.width || py >= art.height) continue;
        uint8_t& d = art.cover[size_t(py) * art.width + px];
        // Glyph boxes can overlap, so the stronger coverage wins and a later box doesn't erase an
        // earlier letter's edge.
        d = std::max(d, g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x]);
      }
    pen += int((g->advance.x + 63) >> 6);
  }
  return art;
}

}  // namespace zktool
