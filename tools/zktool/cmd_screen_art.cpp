// zktool screen-art FOLDER TTF HELPTEXT: writes the sample data of the smaller screens into the
// archive folder FOLDER: the two credits sets (Titles\tit1.bin, tit2.bin and Titles\marl\...),
// whose lines are rendered from the TrueType font, the credits background, its water mask and the
// logos, the demo menu's logo and the outro pictures, the help pictures, and the help text
// Interface\Help\Help.wri made from the UTF-8 file HELPTEXT, and the title slides
// (Interface\Amer\Titulky\).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/GrFiles.h"
#include "platform/text/CodePage.h"
#include "tools/zktool/zktool.h"

namespace {

// Draws text and simple shapes in memory and writes them out as game data files. RenderText turns
// a string into a coverage map, which WriteCredits packs into a record table with a pixel file, or
// Stamp paints onto a TPicture for WriteTga to save. Run opens the font first, since all lettering
// depends on it, and frees it after the last picture. One success flag runs through the writes, so
// the first failure skips the later ones but leaves earlier files on disk.
struct TArt {
  int width = 0, height = 0;
  std::vector<uint8_t> cover;  // 0..255 per pixel
};

// Works in two passes: the first adds up the advances to size the map, the second draws. Both skip
// characters that fail to load, so pen and width stay in step. The height comes from the font and
// not from the letters, so lines of one size are equally tall. Empty text still gives a map one
// pixel wide.
TArt RenderText(FT_Face face, int pixels, const std::string& utf8) {
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
  const std::u16string text = zk::Utf8ToWide(utf8);
  // FreeType metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 577 units become
  // 10 pixels, not 9.
  const int ascender = int((face->size->metrics.ascender + 63) >> 6);
  const int height = ascender + int((-face->size->metrics.descender + 63) >> 6);
  int width = 0;
  for (char16_t c : text)
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += int((face->glyph->advance.x + 63) >> 6);
  TArt art{std::max(width, 1), height, std::vector<uint8_t>(size_t(std::max(width, 1)) * height)};
  int pen = 0;
  for (char16_t c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned y = 0; y < g->bitmap.rows; ++y)
      for (unsigned x = 0; x < g->bitmap.width; ++x) {
        // The baseline lies at row `ascender`, and bitmap_top counts upwards from it: with
        // ascender 15 and bitmap_top 11 the glyph starts at row 4.
        const int px = pen + g->bitmap_left + int(x), py = ascender - g->bitmap_top + int(y);
        // A glyph may reach left of its pen position or beyond its advance, so stray pixels are
        // dropped.
        if (px < 0 || py < 0 || px >= art.width || py >= art.height) continue;
        uint8_t& d = art.cover[size_t(py) * art.width + px];
        // Neighbouring glyphs can overlap; keeping the larger value stops the empty part of one
        // box from erasing its neighbour.
        d = std::max(d, g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x]);
      }
    pen += int((g->advance.x + 63) >> 6);
  }
  return art;
}

// Appends the value low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
void Put32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// One credits set: every line in two looks, the first white text keeping the background, the
// second a larger text on a darkened band.
bool WriteCredits(FT_Face face, const std::string& folder, const std::vector<std::pair<char, std::string>>& lines) {
  std::vector<uint8_t> table, pixels;
  for (const auto& [kind, text] : lines) {
    const int size = kind == '*' ? 28 : kind == '+' ? 22 : kind == '-' ? 18 : 15;
    // An empty line is rendered as a space, so it keeps the full height of its size and shows as a
    // gap.
    const TArt looks[2] = {RenderText(face, size, text.empty() ? " " : text),
                           RenderText(face, size + 3, text.empty() ? " " : text)};
    // Twenty bytes here and the six 32-bit numbers appended below make a record of 44 bytes, the
    // same size as the zeroed end record.
    std::vector<uint8_t> rec(20, 0);
    rec[0] = uint8_t(kind);
    rec[16] = kind == '/' ? 1 : 0;
    int32_t offsets[2];
    for (int l = 0; l < 2; ++l) {
      // A byte position in tit2.bin, where each pixel takes two bytes: a look of 10 x 20 pixels
      // moves the next offset on by 400.
      offsets[l] = int32_t(pixels.size());
      for (uint8_t c : looks[l].cover) {
        // In the first look this byte falls from 255 at no coverage to 0 at full. In the second it
        // rises from 140 and is capped, as 140 + 127 would overflow a byte.
        pixels.push_back(l == 0 ? uint8_t(255 - c) : uint8_t(std::min(255, 140 + c / 2)));
        pixels.push_back(c);
      }
    }
    Put32(rec, looks[0].width), Put32(rec, looks[1].width), Put32(rec, looks[0].height), Put32(rec, looks[1].height);
    Put32(rec, offsets[0]), Put32(rec, offsets[1]);
    table.insert(table.end(), rec.begin(), rec.end());
  }
  table.resize(table.size() + 44, 0);  // the end record
  std::filesystem::create_directories(folder);
  return zk::WriteDiskFile(folder + "/tit1.bin", table.data(), table.size()) &&
         zk::WriteDiskFile(folder + "/tit2.bin", pixels.data(), pixels.size());
}

// Pixels are 0xRRGGBB, row by row from the top, and rgb must hold width * height of them. Set
// ignores points outside, so callers may draw over the edges.
struct TPicture {
  int width, height;
  std::vector<uint32_t> rgb;
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) rgb[size_t(y) * width + x] = c;
  }
};

// Paints with a hard edge and no blending: coverage 110 leaves the background, 111 takes the full
// colour.
void Stamp(TPicture& p, const TArt& a, int x0, int y0, uint32_t colour) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.cover[size_t(y) * a.width + x] > 110) p.Set(x0 + x, y0 + y, colour);
}

bool WriteTga(const std::string& path, const TPicture& p) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<uint8_t> f(18, 0);
  // Type 2 is uncompressed true colour; the sizes below are stored low byte first, so 800 becomes
  // 20 03.
  f[2] = 2;
  f[12] = uint8_t(p.width), f[13] = uint8_t(p.width >> 8), f[14] = uint8_t(p.height), f[15] = uint8_t(p.height >> 8);
  f[16] = 24;
  // The descriptor byte stays 0, which puts the origin at the bottom left, so rows go out from the
  // last to the first.
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.rgb[size_t(y) * p.width + x];
      f.push_back(uint8_t(c)), f.push_back(uint8_t(c >> 8)), f.push_back(uint8_t(c >> 16));
    }
  return zk::WriteDiskFile(path, f.data(), f.size());
}

TPicture Gradient(int w, int h, uint32_t top, uint32_t bottom) {
  TPicture p{w, h, std::vector<uint32_t>(size_t(w) * h)};
  for (int y = 0; y < h; ++y) {
    // Channels are mixed separately so none carries into the next. Between 0x10 and 0x20 over 600
    // rows, row 300 gives 24; the last row stops just short of the bottom colour.
    auto mix = [&](int s) { return uint32_t(((top >> s & 255) * (h - y) + (bottom >> s & 255) * y) / h) << s; };
    for (int x = 0; x < w; ++x) p.Set(x, y, mix(16) | mix(8) | mix(0));
  }
  return p;
}

TPicture Labelled(FT_Face face, int w, int h, uint32_t back, uint32_t ink, const std::string& text, int size) {
  // Equal end colours make the gradient a flat fill.
  TPicture p = Gradient(w, h, back, back);
  const TArt a = RenderText(face, size, text);
  // Text larger than the picture gives a negative start and is cut on both sides by Set.
  Stamp(p, a, (w - a.width) / 2, (h - a.height) / 2, ink);
  return p;
}

// The character before each text picks its size in WriteCredits; '/' also sets the record's flag
// byte and stands on the last line of both sets.
const std::vector<std::pair<char, std::string>> kCreditsLines = {
    {'*', "ZerkFull"}, {' ', ""}, {'+', "Programming"}, {'-', "The engine team"}, {'a', "Toolkit and menus"},
    {'a', "Simulation and scripts"}, {'a', "Rendering and sound"}, {' ', ""}, {'+', "Sample data"},
    {'-', "Made in code"}, {'a', "Pictures drawn by our tools"}, {'a', "Fonts from DejaVu"}, {' ', ""},
    {'+', "Testing"}, {'a', "Play scripts"}, {'a', "Golden shots"}, {' ', ""}, {'-', "Special thanks"},
    {'a', "Everybody who played"}, {' ', ""}, {'/', "Thank you for playing"}};
const std::vector<std::pair<char, std::string>> kSecondSet = {
    {'*', "The second set"}, {' ', ""}, {'+', "Sample studio"}, {'-', "Art in code"},
    {'a', "Credits lines in two looks"}, {' ', ""}, {'/', "The end"}};

int Run(const zktool::Args& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: zktool screen-art FOLDER TTF HELPTEXT\n");
    return 1;
  }
  const std::string out = args[0];
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, args[1].c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "Cannot read font %s\n", args[1].c_str());
    return 1;
  }
  bool ok = WriteCredits(face, out + "/Titles", kCreditsLines) && WriteCredits(face, out + "/Titles/marl", kSecondSet);
  const std::string ui = out + "/Interface/";
  TPicture back = Gradient(800, 600, 0x102040, 0x20486A);
  TPicture mask{800, 600, std::vector<uint32_t>(800 * 600, 0)};
  // Water gets the same colour in picture and mask, while the mask stays 0 elsewhere. The blue
  // rises by one every 8 rows, 16 at most, so it never carries into green.
  for (int y = 470; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint32_t water = 0x184878 + uint32_t((y - 470) / 8);
      back.Set(x, y, water);
      mask.Set(x, y, water);
    }
  ok = ok && WriteTga(ui + "CreditsBk.tga", back) && WriteTga(ui + "CreditsBkMask.tga", mask);
  ok = ok && WriteTga(ui + "black_vosteklogo.tga", Labelled(face, 102, 69, 0x000000, 0x808080, "ZERK", 20)) &&
       WriteTga(ui + "black_vosteklogo_sel.tga", Labelled(face, 102, 69, 0x000000, 0xFFD060, "ZERK", 20)) &&
       WriteTga(ui + "black_marllogo.tga", Labelled(face, 100, 69, 0x000000, 0x808080, "STUDIO", 16)) &&
       WriteTga(ui + "black_marllogo_selected.tga", Labelled(face, 100, 69, 0x000000, 0xFFD060, "STUDIO", 16));
  ok = ok && WriteTga(ui + "loga.tga", Labelled(face, 220, 160, 0x202020, 0xE0E0E0, "Demo", 40));
  TPicture outro = Gradient(800, 600, 0x000000, 0x303848);
  Stamp(outro, RenderText(face, 32, "Thank you for playing the demo"), 130, 270, 0xFFFFFF);
  TPicture won = Gradient(800, 600, 0x101800, 0x405010);
  Stamp(won, RenderText(face, 48, "You won!"), 300, 250, 0xFFE080);
  ok = ok && WriteTga(ui + "demo-outro.tga", outro) && WriteTga(ui + "demo-outro-youwon.tga", won);
  // The backgrounds of the sequence forms (a receiver's panel, an e-mail window) and the desktop
  // picture behind the menus.
  TPicture receiver = Gradient(800, 600, 0x202818, 0x101408);
  // Draws only a border 6 pixels thick; the inside keeps the gradient.
  for (int y = 50; y < 550; ++y)
    for (int x = 70; x < 730; ++x)
      if (y < 56 || y >= 544 || x < 76 || x >= 724) receiver.Set(x, y, 0x607048);
  Stamp(receiver, RenderText(face, 16, "RECEIVER"), 90, 20, 0x90A070);
  TPicture email = Gradient(800, 600, 0xC8CCD4, 0x9098A8);
  for (int x = 0; x < 800; ++x)
    for (int y = 0; y < 40; ++y) email.Set(x, y, 0x20406A);
  Stamp(email, RenderText(face, 18, "Mail"), 20, 10, 0xFFFFFF);
  TPicture desk = Gradient(800, 600, 0x181C24, 0x303848);
  ok = ok && WriteTga(ui + "receiver.tga", receiver) && WriteTga(ui + "emailback.tga", email) &&
       WriteTga(ui + "Menu/Pelt/menu-main.tga", desk);
  // The title slides before a campaign: four numbered ones and the single one.
  for (int i = 0; i <= 4; ++i) {
    TPicture slide = Gradient(800, 600, 0x000000, 0x101828 + uint32_t(i) * 0x080400);
    // Titles count from 1 but file names from 0: i = 0 writes "Chapter 1" into titulky_00.tga, and
    // i = 4 is the single slide.
    const std::string title = i < 4 ? "Chapter " + std::to_string(i + 1) : "Chapters 8 to 10";
    Stamp(slide, RenderText(face, 40, title), 270, 270, 0xE0D0A0);
    const std::string file = i < 4 ? "titulky_0" + std::to_string(i) + ".tga" : "titulky 8-10.tga";
    ok = ok && WriteTga(ui + "Amer/Titulky/" + file, slide);
  }
  TPicture noImg = Labelled(face, 64, 48, 0x404040, 0xFF4040, "?", 30);
  TPicture picture = Gradient(160, 72, 0x305070, 0x6A6A6A);
  Stamp(picture, RenderText(face, 18, "Picture"), 40, 24, 0xFFFFFF);
  TPicture icon{32, 32, std::vector<uint32_t>(32 * 32, 0x0000FF)};
  // A disc around (16, 16) with a radius just under 12, as 11 * 11 = 121 passes and 12 * 12 = 144
  // does not; the rest stays plain blue.
  for (int y = 4; y < 28; ++y)
    for (int x = 4; x < 28; ++x)
      if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 140) icon.Set(x, y, 0xFFC040);
  ok = ok && WriteTga(ui + "Help/Images/NoImg.tga", noImg) && WriteTga(ui + "Help/Images/sample.tga", picture) &&
       WriteTga(ui + "Help/Images/icon.tga", icon);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // The help text: UTF-16 little-endian with its byte-order mark, one topic a line.
  std::ifstream in(args[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A help text that cannot be opened is noticed only here, after the pictures have been written.
  if (!in) {
    std::fprintf(stderr, "Cannot read %s\n", args[2].c_str());
    return 1;
  }
  std::u16string wide = u"\xFEFF" + zk::Utf8ToWide(text.str());
  std::vector<uint8_t> bytes;
  for (char16_t c : wide) {
    // Each line feed gets a carriage return before it, also as a 16-bit unit: 0D 00 0A 00.
    if (c == u'\n') bytes.push_back('\r'), bytes.push_back(0);
    bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
  }
  std::filesystem::create_directories(ui + "Help");
  ok = ok && zk::WriteDiskFile(ui + "Help/Help.wri", bytes.data(), bytes.size());
  if (!ok) std::fprintf(stderr, "Cannot write the screens' sample data into %s\n", out.c_str());
  return ok ? 0 : 1;
}

zktool::ZkToolCommand reg("screen-art", "screen-art FOLDER TTF HELPTEXT  (writes the screens' sample data into FOLDER)", Run);

}  // namespace
