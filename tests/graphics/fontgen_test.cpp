// The font generator of the sample data: DejaVu rasterised into the game's font files.
#include <cstdlib>

#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using FontGeneratorTest = GfxTest;

// Runs the built tool as a separate process, then loads the file it wrote with the same TDXFont
// reader the drawing code uses.
TEST_F(FontGeneratorTest, GeneratedFontLoadsAndDraws) {
#ifndef ZK_TOOL_PATH
  GTEST_SKIP() << "zktool is not built";
#else
  const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  if (!std::filesystem::exists(ttf)) GTEST_SKIP() << "DejaVu is not installed";
  const std::string dir = UniqueTempDir();
  const std::string out = dir + "/tahoma_bold_12";
  // Each path stands in single quotes so the shell passes one containing spaces as a single
  // argument.
  const std::string cmd = std::string("'") + ZK_TOOL_PATH + "' font '" + ttf + "' 12 '" + out + "' tahoma_bold_12";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto bytes = ReadDiskFile(out);
  ASSERT_TRUE(bytes);
  TDXFont font;
  ASSERT_TRUE(font.LoadFromBytes(*bytes));
  EXPECT_EQ(font.name(), "tahoma_bold_12");
  EXPECT_GE(font.lineHeight(), 12);
  // The widths must differ, so a generator that gave all letters one cell width would fail here.
  EXPECT_GT(font.Glyph(u'W').width, font.Glyph(u'i').width);
  ASSERT_NE(font.Glyph(u'\u0159').bitmap, nullptr);  // r with caron
  EXPECT_EQ(font.Glyph(u' ').height, font.lineHeight());
  ScreenTextFont = &font;
  TLayer* l = NewLayer(80, 20);
  DrawScreenText(l, 1, 1, u"Zerk", 0xFFFF, true);
  int set = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) set += LayerGetPixel(l, x, y) == 0xFFFF;
  // More than 40 of the 1600 pixels must carry the ink; a loose bound leaves room for differences
  // in rasterising.
  EXPECT_GT(set, 40);
  FreeLayer(l);
  // An unreadable source font must show up as a nonzero exit status.
  EXPECT_NE(std::system(("'" + std::string(ZK_TOOL_PATH) + "' font /nonexistent.ttf 12 '" + out + "' 2>/dev/null").c_str()), 0);
  std::filesystem::remove_all(dir);
#endif
}

}  // namespace
}  // namespace zk::test
