#include "engine/graphics/PFonts.h"

#include <fstream>
#include <map>

#include "engine/foundation/EReadException.h"

#include "engine/graphics/FontList.h"
#include "engine/graphics/U_textout.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using FontsTest = GfxTest;
using UsedFontsTest = GfxFolderTest;

// A font where every glyph of "a".."z", " " and "\r" has a fixed width.
std::unique_ptr<TDXFont> FixedFont(int width) {
  std::vector<TFontGlyphData> g;
  for (char16_t c : std::u16string(u"abcdefghijklmnopqrstuvwxyz ")) {
    TFontGlyphData d{uint16_t(c), int16_t(width), 3, uint16_t(c), std::vector<uint8_t>(size_t(width) * 3, 1)};
    g.push_back(d);
  }
  auto f = std::make_unique<TDXFont>();
  EXPECT_TRUE(f->LoadFromBytes(EncodeFontFile("fixed", 0, 5, g)));
  return f;
}

TEST_F(FontsTest, ReadsTheFileAndSharesBitmaps) {
  auto f = SyntheticFont();
  EXPECT_EQ(f->name(), "synthetic");
  EXPECT_EQ(f->lineHeight(), 9);
  EXPECT_EQ(f->Glyph(u'A').width, 'A' % 5 + 2);
  EXPECT_EQ(f->Glyph(u'!').bitmap, f->Glyph(u'I').bitmap);
  EXPECT_EQ(f->Glyph(u'\x4E00').width, 0);
  EXPECT_EQ(f->BitmapGlyph(u'!').width, f->Glyph(u'I').width);
}

TEST_F(FontsTest, DamagedFilesLeaveTheFontEmpty) {
  TFileBytes good = SyntheticFontBytes();
  struct Case {
    size_t keep;
    const char* error;
  } cases[] = {{10, "Damaged font file (header)"},
               {75, "Damaged font file (glyph table)"},
               {good.size() - 1, "Damaged font file (glyph bitmap)"}};
  for (auto c : cases) {
    TDXFont f;
    std::string error;
    TFileBytes cut(good.begin(), good.begin() + long(c.keep));
    if (c.keep == good.size() - 1) {
      // Drop the last glyph's share record so that the file ends inside a bitmap.
      std::vector<TFontGlyphData> g = {{65, 4, 4, 65, std::vector<uint8_t>(16, 1)}};
      cut = EncodeFontFile("x", 0, 5, g);
      cut.pop_back();
    }
    EXPECT_FALSE(f.LoadFromBytes(cut, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(f.Glyph(u'A').width, 0);
    EXPECT_EQ(f.lineHeight(), 0);
  }
  // A shared bitmap smaller than the sharing glyph's box is not used.
  std::vector<TFontGlyphData> g = {{65, 2, 2, 65, {1, 1, 1, 1}}, {66, 9, 9, 65, {}}};
  TDXFont f;
  ASSERT_TRUE(f.LoadFromBytes(EncodeFontFile("x", 0, 5, g)));
  EXPECT_EQ(f.Glyph(u'B').bitmap, nullptr);
  // A missing file gives an empty font that measures 0 (with letter spacing 0).
  LetterSpacing = 0;
  TDXFont missing("fonts\\no such font");
  EXPECT_EQ(FontTextWidth(&missing, u"abc"), 0);
}

TEST_F(FontsTest, WidthsAndFitting) {
  auto f = FixedFont(4);
  EXPECT_EQ(FontTextWidth(f.get(), u"abc"), 15);  // three glyph widths + 3 at letter spacing 1
  EXPECT_EQ(FontFitCount(f.get(), u"abcdef", 10, -1, -1), 2);
  EXPECT_EQ(FontFitCount(f.get(), u"abcdef", 100, 4, 2), 3);
  EXPECT_EQ(FontFitPrefix(f.get(), u"abcdef", 15), u"abc");
  EXPECT_EQ(FontFitPrefix(f.get(), u"abcdef", -1), u"");
  EXPECT_EQ(HotkeyChar(u"Sa|ve"), u'v');
  EXPECT_EQ(HotkeyChar(u"Save"), u'#');
}

TEST_F(FontsTest, WrapLines) {
  auto f = FixedFont(4);  // 5 pixels a character
  auto w = FontWrapLines(f.get(), u"abc def", 25);
  ASSERT_EQ(w.count, 2);
  EXPECT_EQ(w.lines[0], (std::pair<uint16_t, uint16_t>{1, 3}));
  EXPECT_EQ(w.lines[1], (std::pair<uint16_t, uint16_t>{5, 3}));
  EXPECT_EQ(w.widest, 15);
  auto cr = FontWrapLines(f.get(), u"ab\rcd", 100);
  ASSERT_EQ(cr.count, 2);
  EXPECT_EQ(cr.lines[0], (std::pair<uint16_t, uint16_t>{1, 3}));  // the carriage return ends its line
  EXPECT_EQ(cr.lines[1], (std::pair<uint16_t, uint16_t>{4, 2}));
  EXPECT_EQ(FontWrapLines(f.get(), u"     ", 100).count, 0);
  auto cut = FontWrapLines(f.get(), u"abcdefgh", 20);  // no blank: cut inside the word
  ASSERT_EQ(cut.count, 2);
  EXPECT_EQ(cut.lines[0].second, 4);
  EXPECT_EQ(FontWrapLines(f.get(), u"abc", 3).count, 0);  // nothing fits
  std::u16string many;
  for (int i = 0; i < 600; ++i) many += u"a ";
  EXPECT_THROW(FontWrapLines(f.get(), many, 5), std::out_of_range);
}

TEST_F(FontsTest, ScreenTextColourCodesAndClipping) {
  auto f = FixedFont(2);
  ScreenTextFont = f.get();
  TLayer* l = NewLayer(20, 6);
  DrawScreenText(l, 0, 0, u"^0000FFa^FF0000b", 0x1234, false);
  EXPECT_EQ(LayerGetPixel(l, 0, 0), RGBToColor16(255, 0, 0));  // 0000FF names red
  EXPECT_EQ(LayerGetPixel(l, 3, 0), RGBToColor16(0, 0, 255));
  EXPECT_EQ(ScreenTextColor, RGBToColor16(0, 0, 255));  // the colour persists
  DrawScreenText(l, 0, 3, u"a", 0, false);
  EXPECT_EQ(LayerGetPixel(l, 0, 3), RGBToColor16(0, 0, 255));
  // Text past the layer's edges is cut, with or without the clip flag.
  DrawScreenText(l, 18, 4, u"abc", 7, false);
  DrawScreenText(l, -1, -2, u"abc", 7, false);
  EXPECT_EQ(LayerGetPixel(l, 19, 5), 7);
  EXPECT_EQ(LayerGetPixel(l, 0, 0), 7);
  l->clip = {0, 0, 4, 6};
  DrawScreenText(l, 3, 0, u"aa", 9, true);
  EXPECT_EQ(LayerGetPixel(l, 3, 0), 9);
  EXPECT_NE(LayerGetPixel(l, 4, 0), 9);
  EXPECT_EQ(MeasureScreenText(5, 5, u"^123456ab"), (TRect{5, 5, 11, 8}));
  FreeLayer(l);
}

// Glyphs narrower and wider than eight pixels, short and tall, with coverage of every kind, drawn at
// every edge of a layer and of its clip: each pixel ends as a plain walk over the boxes gives it.
TEST_F(FontsTest, ScreenTextMatchesAPixelByPixelWalk) {
  const int16_t widths[] = {1, 3, 7, 8, 9, 16, 17};
  std::vector<TFontGlyphData> g;
  for (size_t i = 0; i < std::size(widths); ++i) {
    const int16_t w = widths[i], h = int16_t(1 + (i * 5) % 13);
    TFontGlyphData d{uint16_t(u'a' + i), w, h, uint16_t(u'a' + i), std::vector<uint8_t>(size_t(w) * h)};
    for (size_t k = 0; k < d.bitmap.size(); ++k) d.bitmap[k] = uint8_t((k * 7 + i) % 5 == 0 ? 0 : (k % 3) * 100);
    g.push_back(d);
  }
  TDXFont font;
  ASSERT_TRUE(font.LoadFromBytes(EncodeFontFile("widths", 0, 14, g)));
  ScreenTextFont = &font;
  const std::u16string text = u"ab^00FF00cdefg^FF0000gfedcba";
  auto expected = [&](TLayer* l, int x, int y, bool clip) {
    const TRect b = clip ? TRect{std::max(0, l->clip.Left), std::max(0, l->clip.Top), std::min(l->width, l->clip.Right),
                                 std::min(l->height, l->clip.Bottom)}
                         : TRect{0, 0, l->width, l->height};
    uint16_t ink = 0x1357;
    int pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'^') {
        ink = RGBToColor16(text[i + 5] == u'F' ? 255 : 0, text[i + 3] == u'F' ? 255 : 0, text[i + 1] == u'F' ? 255 : 0);
        i += 6;
        continue;
      }
      const TGlyph& gl = font.BitmapGlyph(text[i]);
      for (int v = 0; v < gl.height; ++v)
        for (int u = 0; u < gl.width; ++u)
          if (gl.bitmap[size_t(v) * gl.width + u] && pen + u >= b.Left && pen + u < b.Right && y + v >= b.Top &&
              y + v < b.Bottom)
            l->Row(y + v)[pen + u] = ink;
      pen += gl.width + 1;
    }
  };
  const struct {
    int x, y;
    bool clip;
  } places[] = {{0, 0, false}, {-5, -3, false}, {0, -5, false}, {2, -10, false}, {40, 8, false}, {60, 2, false}, {3, 5, true}, {-9, 1, true}};
  for (auto p : places) {
    TLayer* drawn = NewLayer(93, 14);
    TLayer* walked = NewLayer(93, 14);
    for (TLayer* l : {drawn, walked}) {
      l->clip = {5, 2, 70, 11};
      for (int y = 0; y < l->height; ++y)
        for (int x = 0; x < l->width; ++x) l->Row(y)[x] = uint16_t(x * 131 + y * 7);
    }
    DrawScreenText(drawn, p.x, p.y, text, 0x1357, p.clip);
    expected(walked, p.x, p.y, p.clip);
    for (int y = 0; y < drawn->height; ++y)
      for (int x = 0; x < drawn->width; ++x)
        ASSERT_EQ(drawn->Row(y)[x], walked->Row(y)[x]) << "text at " << p.x << "," << p.y << " pixel " << x << "," << y;
    FreeLayer(drawn);
    FreeLayer(walked);
  }
}

TEST_F(FontsTest, ScreenTextBreaksAndSplits) {
  auto f = FixedFont(2);  // 3 pixels a character on screen
  ScreenTextFont = f.get();
  EXPECT_EQ(FindScreenTextBreak(u"ab cd", 100), -1);
  EXPECT_EQ(FindScreenTextBreak(u"ab cd", 12), 2);
  EXPECT_EQ(FindScreenTextBreak(u"abcdef", 12), 4);
  std::u16string text = u"ab cd", rest;
  SplitFirstLine(text, rest, 12);
  EXPECT_EQ(text, u"ab");
  EXPECT_EQ(rest, u"cd");
  text = u"abcdef";
  SplitFirstLine(text, rest, 12);  // a word wider than the width is cut where it overflows
  EXPECT_EQ(text, u"abcd");
  EXPECT_EQ(rest, u"ef");
  text = u"abc";
  SplitFirstLine(text, rest, 1);  // nothing fits: the first character stays, the rest goes on
  EXPECT_EQ(text, u"a");
  EXPECT_EQ(rest, u"bc");
  TLayer* l = NewLayer(4, 2);
  ClearLayer(l, 0xFFFF);
  DarkenLayerRect(l, {-5, 0, 2, 9});
  EXPECT_EQ(LayerGetPixel(l, 1, 1), 0x7BEF);
  EXPECT_EQ(LayerGetPixel(l, 2, 1), 0xFFFF);
  TLayer* t = NewLayer(3, 3);
  DarkenCopyLayerRect(l, t, {2, 0, 4, 2}, 2, 2);
  EXPECT_EQ(LayerGetPixel(t, 2, 2), 0x7BEF);
  FreeLayer(l);
  FreeLayer(t);
}

TEST_F(FontsTest, FontListAndStyles) {
  GraphicsDataRoot = UniqueTempDir();
  std::filesystem::create_directories(GraphicsDataRoot + "/fonts/cz");
  for (const char* n : {"tahoma_bold_10", "tahoma_bold_11", "tahoma_bold_12", "tahoma_bold_13", "tahoma_bold_20",
                        "other"}) {
    auto bytes = SyntheticFontBytes(std::string(n) == "other" ? 20 : 9);
    std::ofstream(GraphicsDataRoot + "/fonts/" + n, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  auto localised = SyntheticFontBytes(13);
  std::ofstream(GraphicsDataRoot + "/fonts/cz/tahoma_bold_12", std::ios::binary)
      .write(reinterpret_cast<const char*>(localised.data()), long(localised.size()));
  FontSettings.languageFolder = "cz";
  LoadFonts();
  FontSettings = {};
  ASSERT_NE(DefaultFont(), nullptr);
  EXPECT_EQ(DefaultFont()->lineHeight(), 9);
  EXPECT_EQ(InterfaceFonts[2]->lineHeight(), 13);  // the language folder's file wins
  TextStyles.push_back({"Button text", {0x111111, 0x222222, 0x333333}, {"other", "", "missing"}, 0x444444, "other"});
  uint32_t colour = 0;
  const TDXFont* f = GetStyleFont("", colour);
  EXPECT_EQ(colour, 0x111111u);
  EXPECT_EQ(f->lineHeight(), 20);
  InterfaceLook = 2;  // empty font name: tahoma_bold_10
  EXPECT_EQ(GetStyleFont("Button text", colour)->lineHeight(), 9);
  InterfaceLook = 6;  // look 6 uses the third pair; a missing font falls back to the first list entry
  std::string name;
  GetStyleFontName("Button text", 6, name);
  EXPECT_EQ(name, FontsList.front().name);
  GetStyleFontName("Button text", 0, name);
  EXPECT_EQ(name, "other");
  try {
    GetStyleFont("Nope", colour);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unknown color: \"Nope\"");
  }
  std::filesystem::remove_all(GraphicsDataRoot);
}

// The dialog templates of the Rus look: a frame (no caption), a button whose option line hides the
// next header, a button and a check box sharing a style, a text, and an element outside any template.
const char* kRusTemplates =
    "[TEMPLATE Main]\r\n"
    "[FrameFlow Back]\r\n0 0\r\n3 2\r\n\"frame\"\r\nNoCenter\r\n\r\n"
    "[ButtonFlow Ok]\r\n10 20\r\n3\r\n\"button\"\r\n\"Button text\"\r\nNotVisible\r\n"
    "[Text Skipped]\r\n0 0\r\n1 1\r\n\"Unknown A\"\r\n\r\n"
    "[Button Cancel]\r\n1 2\r\n\"button\"\r\n\"Title\"\r\n\r\n"
    "[Checkbox Sound]\r\n1 2\r\n\"check\"\r\n\"Title\"\r\nNotEnabled\r\nskipped\r\n"
    "[Text Caption]\r\n5 5\r\n100 20\r\n  \"Small\"  \r\n\r\n"
    "[end TEMPLATE]\r\n"
    "[Text Outside]\r\n0 0\r\n1 1\r\n\"Unknown B\"\r\n";

TEST_F(UsedFontsTest, ListUsedFontsWritesAndCopiesTheTemplateFonts) {
  std::map<std::string, std::string> files = {{"Interface\\UIDlgRus.txt", kRusTemplates}};
  GraphicsHooks.loadFile = [&](const std::string& name) -> std::optional<TFileBytes> {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return TFileBytes(it->second.begin(), it->second.end());
  };
  InterfaceLook = 2;
  for (const char* n : {"f_alien", "f_amer", "f_rus", "tahoma_bold_10", "f_title", "f_small"})
    FontsList.push_back({n, nullptr});
  // Looks 1..3 take the Amer, Rus and Arab fonts, look 0 the Alien one; an empty name is
  // "ADMUI3Lg10x10", which is not in the list and so becomes its first entry.
  TextStyles.push_back({"Button text", {}, {"f_amer", "f_rus", "tahoma_bold_10"}, 0, "f_alien"});
  TextStyles.push_back({"Title", {}, {"f_rus", "", "f_title"}, 0, "f_title"});
  TextStyles.push_back({"Small", {}, {"f_small", "f_small", "f_small"}, 0, "f_small"});
  const std::string fonts = dir + "/devfonts/";
  std::filesystem::create_directories(fonts + "pouzite");
  WriteFileBytes(fonts + "f_rus", {1, 2, 3});
  WriteFileBytes(fonts + "tahoma_bold_11", {4});
  WriteFileBytes(fonts + "pouzite/f_rus", {9});

  ListUsedFonts(dir + "/Pouzite fonty.txt", fonts);
  auto list = ReadDiskFile(dir + "/Pouzite fonty.txt");
  ASSERT_TRUE(list);
  EXPECT_EQ(std::string(list->begin(), list->end()),
            "f_alien\r\nf_amer\r\nf_rus\r\ntahoma_bold_10\r\nf_title\r\nf_small\r\n"
            "tahoma_bold_10\r\ntahoma_bold_11\r\ntahoma_bold_12\r\ntahoma_bold_13\r\ntahoma_bold_20\r\n");
  EXPECT_EQ(ReadDiskFile(fonts + "pouzite/f_rus"), TFileBytes({1, 2, 3}));  // overwritten
  EXPECT_EQ(ReadDiskFile(fonts + "pouzite/tahoma_bold_11"), TFileBytes({4}));
  EXPECT_FALSE(std::filesystem::exists(fonts + "pouzite/f_amer"));

  // Without a fonts list the style's own name is used; one that leaves the folder is not copied.
  FontsList.clear();
  TextStyles[2].fonts = {"..\\outside", "..\\outside", "..\\outside"};
  TextStyles[2].font0 = "..\\outside";
  WriteFileBytes(dir + "/outside", {5});
  ListUsedFonts(dir + "/Pouzite fonty.txt", fonts);
  EXPECT_FALSE(std::filesystem::exists(dir + "/devfonts/outside"));
  list = ReadDiskFile(dir + "/Pouzite fonty.txt");
  EXPECT_NE(std::string(list->begin(), list->end()).find("..\\outside\r\n"), std::string::npos);

  InterfaceLook = 3;  // no templates for the Arab look
  try {
    ListUsedFonts(dir + "/Pouzite fonty.txt", fonts);
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "File not found: Interface\\UIDlgArab.txt");
  }
  EXPECT_EQ(NationFolderOfLook(0), "Alien");
  EXPECT_EQ(NationFolderOfLook(7), "Amer");
  EXPECT_EQ(NationFolderOfLook(10), "");
}

}  // namespace
}  // namespace zk::test
