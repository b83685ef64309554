/*
 * Checks how TSurf surfaces are created, drawn on, rebuilt after a loss and shared through
 * TSurfCache. A test describes a surface with SetSize or SetImage, the real one is made when it is
 * activated or locked, and drawn pixels are read back as 16-bit values. Pasting layers, single
 * pixels and text write through the memory that Lock gives out, so they belong between Lock and
 * Unlock. The hooks, gamma settings and shutdown flag are global, so changing them reaches beyond
 * one surface.
 */
#include "engine/graphics/Surfaces.h"
#include <cstring>

#include <fstream>
#include <memory>

#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

class SurfacesTest : public GfxFolderTest {
 protected:
  // Writes an uncompressed 24-bit TGA: an 18-byte header with the size low byte first, then pixels
  // in blue, green, red order. A single colour makes the row order irrelevant. The file goes to
  // the interface folder, where the surfaces look up the bare name.
  void WriteTga(const std::string& name, int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> f(18, 0);
    f[2] = 2, f[12] = uint8_t(w), f[13] = uint8_t(w >> 8), f[14] = uint8_t(h), f[15] = uint8_t(h >> 8), f[16] = 24;
    for (int i = 0; i < w * h; ++i) f.insert(f.end(), {b, g, r});
    std::ofstream(dir + "/interface/" + name, std::ios::binary).write(reinterpret_cast<char*>(f.data()), long(f.size()));
  }
  // The pitch is in bytes, so the row is found before the cast to 16-bit pixels. The surface must
  // already exist, and x and y are not checked.
  static uint16_t Pixel(TSurf& s, int x, int y) {
    return reinterpret_cast<const uint16_t*>(s.surface->Pixels() + y * s.surface->pitch())[x];
  }
};

TEST_F(SurfacesTest, BarClasses) {
  TSurf s("bar");
  s.SetSize(22, 4, true);
  struct Case {
    double value;
    uint32_t colour;
    int length;
    bool framed;
  } cases[] = {{0.25, 0xFF0000, 5, true},  {0.26, 0xFFFF00, 5, true},  {0.6, 0x46D646, 12, true},
               {-0.5, 0xFAAA32, 10, false}, {-10.5, 0x00B0EF, 10, false}};
  // A framed bar has 20 of its 22 columns inside, so 0.25 fills 5, 0.26 gives 5.2 and also fills
  // 5, and 0.6 fills 12. The negative values have no frame; both fill 10 and differ in colour.
  // Filling starts at column 1, so column length is the last one filled.
  for (auto c : cases) {
    s.FillRect(0, 0, 22, 4, 0x123456);
    s.DrawBar(0, 0, 22, 4, c.value);
    const int top = c.framed ? 1 : 0;
    EXPECT_EQ(Pixel(s, 1, top), ColorTo16(c.colour)) << c.value;
    EXPECT_EQ(Pixel(s, c.length, top), ColorTo16(c.colour)) << c.value;
    EXPECT_NE(Pixel(s, c.length + 1, top), ColorTo16(c.colour)) << c.value;
    EXPECT_EQ(Pixel(s, 0, 0), c.framed ? 0 : ColorTo16(0x123456)) << c.value;
  }
}

TEST_F(SurfacesTest, ColourKeysAndClippedBlits) {
  GammaSettings = {50, 0};
  ResetSoftwareGamma();
  TSurf src("src"), dst("dst");
  src.SetSize(20, 4, true);
  dst.SetSize(40, 4, true);
  src.colorKey = int32_t(0x80000000u);
  ASSERT_TRUE(src.Activate());
  EXPECT_EQ(src.surface->colorKey, 0);  // pure black, whatever the gamma
  src.SetColorKey(0x404040);
  // An ordinary key passes through the same gamma as drawn pixels, or pixels of that colour would
  // no longer match it.
  uint16_t gammaKey = ColorTo16(0x404040);
  ApplySoftwareGamma(gammaKey);
  EXPECT_EQ(src.surface->colorKey, gammaKey);
  src.SetColorKey(int32_t(0x80000000u));
  src.FillRect(0, 0, 20, 4, 0xFFFFFF);
  src.FillRect(0, 0, 2, 4, 0);  // keyed out
  dst.FillRect(0, 0, 40, 4, 0x00FF00);
  const uint16_t green = GammaPixelTable[ColorTo16(0x00FF00)];
  // A source rectangle starting 10 pixels left of the source copies 10 pixels less, 10 further right.
  dst.Draw(5, 0, &src, -10, 0, 20, 4, 0);
  // Source columns 0 to 9 land on 15 to 24, and the first two are keyed out, so white starts at
  // 17.
  EXPECT_EQ(Pixel(dst, 14, 0), green);
  EXPECT_EQ(Pixel(dst, 15, 0), green);  // source column 0 is the key
  EXPECT_EQ(Pixel(dst, 17, 0), 0xFFFF);
  EXPECT_EQ(Pixel(dst, 24, 0), 0xFFFF);
  EXPECT_EQ(Pixel(dst, 25, 0), green);
  dst.Draw(35, 0, &src, 0, 0, 20, 4, 8);  // half blend, cut at the target's edge
  // Clears the lowest bit of each 5-6-5 field so that halving cannot push it into the next field.
  // Only source columns 0 to 4 fit, at 35 to 39: the last is white and blends, the first is the
  // key and leaves green.
  const uint16_t m = 0xF7DE;
  EXPECT_EQ(Pixel(dst, 39, 0), uint16_t(((0xFFFF & m) >> 1) + ((green & m) >> 1)));
  EXPECT_EQ(Pixel(dst, 35, 0), green);
}

TEST_F(SurfacesTest, LayerPasteModesAndMirror) {
  TSurf s("paste");
  s.SetSize(4, 1, false);  // with a mirror
  TLayer* l = NewLayer(4, 1);
  for (int x = 0; x < 4; ++x) l->Row(0)[x] = 0xF800;
  l->Row(0)[0] = 0x001F;
  ASSERT_TRUE(s.Lock());
  std::fill_n(reinterpret_cast<uint16_t*>(s.lockPointer), 4, 0x07E0);
  s.PasteLayer(0, 0, l, 0, 0, 4, 1, 1, 0x0000FF);  // transparent blue skipped
  EXPECT_EQ(reinterpret_cast<uint16_t*>(s.lockPointer)[0], 0x07E0);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(s.lockPointer)[1], 0xF800);
  std::fill_n(reinterpret_cast<uint16_t*>(s.lockPointer), 4, 0x07E0);
  s.PasteLayer(0, 0, l, 0, 0, 4, 1, 8, 0);
  // Half of the green, 0x03E0, plus half of the red, 0x7800, makes 0x7BE0; the mask drops bits
  // shifted in from a neighbouring field.
  const uint16_t blend = uint16_t(((0x07E0 >> 1) & 0x7BEF) + ((0xF800 >> 1) & 0x7BEF));
  EXPECT_EQ(reinterpret_cast<uint16_t*>(s.lockPointer)[2], blend);
  // Mode 4 keeps a quarter of what is there and takes three quarters of the layer, so 0x7BE0
  // becomes 0xC0E0. It relies on the mode 8 result still being in place.
  s.PasteLayer(0, 0, l, 0, 0, 4, 1, 4, 0);
  s.Unlock();
  // The mirror holds what the surface shows, blends included.
  const uint16_t quarter = uint16_t(((blend >> 2) & 0x39E7) + 3 * ((0xF800 >> 2) & 0x39E7));
  EXPECT_EQ(Pixel(s, 2, 0), quarter);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(s.mirror->Pixels())[2], quarter);
  s.PasteLayer(0, 0, l, 0, 0, 4, 1, 0, 0);  // not locked: nothing
  EXPECT_EQ(Pixel(s, 2, 0), quarter);
  FreeLayer(l);
}

TEST_F(SurfacesTest, RecreationAfterLossKeepsContents) {
  WriteTga("pic.tga", 3, 2, 0, 0, 255);
  TSurf image("image"), mirrored("mirrored"), plain("plain");
  image.SetImage("pic.tga");
  mirrored.SetSize(4, 4, false);
  plain.SetSize(4, 4, true);
  ASSERT_TRUE(image.Activate());
  EXPECT_EQ(image.width, 3);
  mirrored.FillRect(0, 0, 4, 4, 0x00FF00);  // a fill reaches the mirror too
  plain.FillRect(1, 1, 2, 2, 0x0000FF);
  std::vector<std::string> log;
  GraphicsHooks.log = [&](int, const std::string& t) { log.push_back(t); };
  // After this image has its file to load from and mirrored has its mirror; plain has neither, yet
  // its fill is expected back too.
  DisplayDevice()->ForceLoss();
  ASSERT_TRUE(image.Lock());
  image.Unlock();
  ASSERT_TRUE(mirrored.Activate());
  ASSERT_TRUE(plain.Activate());
  EXPECT_EQ(Pixel(image, 2, 1), 0xF800);
  EXPECT_EQ(Pixel(mirrored, 3, 3), 0x07E0);
  EXPECT_EQ(Pixel(plain, 1, 1), 0x001F);
  EXPECT_EQ(Pixel(plain, 0, 0), 0);
  EXPECT_NE(std::find(log.begin(), log.end(), "Lost: mirrored"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Restore failed with 00000001, recreating plain"), log.end());
}

TEST_F(SurfacesTest, CreationFailuresAndLimits) {
  TSurf none("none");
  none.SetImage("missing.tga");
  try {
    none.Activate();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    // SetImage accepts a missing file; the failure appears only on activation, when the size is
    // still 0 x 0.
    EXPECT_STREQ(e.what(), "Cannot create image(missing.tga). Invalid dimensions: 0x0");
  }
  TSurf tall("tall");
  tall.SetSize(2, 5000, true);
  // The height limit of 4096 does not apply in system memory, so 5000 rows pass here and are
  // refused for the video surface below.
  tall.systemMemory = true;
  EXPECT_TRUE(tall.Activate());
  TSurf video("video");
  video.SetSize(2, 5000, true);
  std::string fatal;
  // The hook only records the text and returns, so Activate goes on to throw.
  GraphicsHooks.fatalExit = [&](const std::string& t) { fatal = t; };
  EXPECT_THROW(video.Activate(), std::runtime_error);
  EXPECT_NE(fatal.find(" ma vysku vetsi nebo rovnu 4096 pixelum"), std::string::npos);
  TSurf locked("locked");
  locked.SetSize(2, 2, true);
  ASSERT_TRUE(locked.Lock());
  try {
    locked.Activate();
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Surface locked locked, cannot activate it");
  }
  locked.Unlock();
  // During shutdown Activate returns false without throwing. The global flag must be put back, or
  // later surfaces could not be activated.
  DisplayShuttingDown = true;
  EXPECT_FALSE(locked.Activate());
  DisplayShuttingDown = false;
  try {
    RaiseDirectDrawError("Cannot lock IDDS in CreateIDDS", display::DDERR_SURFACELOST);
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).find("Cannot lock IDDS in CreateIDDS\nUnexpected DirectDraw error: 887601C2\n"
                                         "Description: "),
              0u);
  }
}

TEST_F(SurfacesTest, CacheSharesByFileAndKey) {
  WriteTga("c.tga", 2, 2, 1, 2, 3);
  TSurfCache cache;
  TSurf* a = cache.Get("c.tga", 255);
  TSurf* b = cache.Get("c.tga", 255);
  TSurf* c = cache.Get("c.tga", -1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a->name, "c.tga/CacheImSurf");
  EXPECT_TRUE(a->systemMemory);
  // Release takes the pointer by reference and clears it only when the last holder lets go. The
  // second Get with the same file and key counted as a second holder.
  cache.Release(b);
  EXPECT_EQ(b, a);  // still held once
  EXPECT_EQ(cache.Count(), 2);
  cache.Release(a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(cache.Count(), 1);
  TSurf other("other");
  TSurf* o = &other;
  // A surface that did not come from the cache is left alone, and so is the pointer to it.
  cache.Release(o);
  EXPECT_EQ(o, &other);
}

// The display's shutdown frees the cache's surfaces once; the cache, freed later, has none left.
TEST_F(SurfacesTest, CacheSurfacesAreFreedOnceAtShutdown) {
  WriteTga("d.tga", 2, 2, 1, 2, 3);
  const size_t listed = SurfaceList.size();
  auto cache = std::make_unique<TSurfCache>();
  TSurf* a = cache->Get("d.tga", -1);
  ASSERT_TRUE(a->Activate());
  EXPECT_EQ(SurfaceList.size(), listed);  // the cache alone holds it
  FreeAllSurfaces();
  EXPECT_EQ(cache->Count(), 0);
  EXPECT_EQ(Headless().LiveSurfaces(), 0);
  cache.reset();
  // Freed in the other order, the cache's last release frees its surface at once.
  TSurfCache second;
  TSurf* b = second.Get("d.tga", -1);
  second.Release(b);
  EXPECT_EQ(b, nullptr);
  FreeAllSurfaces();
}

TEST_F(SurfacesTest, LinesPixelsAndRows) {
  TSurf s("draw");
  s.SetSize(10, 10, true);
  s.Line(0, 0, 9, 3, 0x1111);
  EXPECT_EQ(Pixel(s, 0, 0), 0x1111);
  EXPECT_EQ(Pixel(s, 9, 3), 0x1111);
  EXPECT_EQ(Pixel(s, 5, 2), 0x1111);  // y = round(3 * 5 / 9) = 2
  s.Line(4, 4, 4, 4, 0x2222);
  EXPECT_EQ(Pixel(s, 4, 4), 0x2222);
  s.Line(-5, 8, 20, 8, 0x3333);  // cut at the edges
  EXPECT_EQ(Pixel(s, 9, 8), 0x3333);
  s.PutPixel(1, 1, 5);  // not locked: nothing
  EXPECT_EQ(Pixel(s, 1, 1), 0);
  ASSERT_TRUE(s.Lock());
  s.PutPixel(1, 1, 5);
  s.PutPixel(100, 1, 5);
  // Columns 8 to 12 are asked for on a surface 10 wide, so only 8 and 9 are filled, in rows 5 and
  // 6.
  s.FillRows(8, 5, 5, 2, 0xFFFFFF);
  s.Unlock();
  EXPECT_EQ(Pixel(s, 1, 1), 5);
  EXPECT_EQ(Pixel(s, 9, 6), 0xFFFF);
  EXPECT_EQ(Pixel(s, 7, 6), 0);
}

TEST_F(SurfacesTest, TextOutWrapsClipsAndStyles) {
  auto font = SyntheticFont();
  TSurf s("text");
  s.SetSize(40, 30, true);
  // The surface gets a plain pointer, so the font must outlive its use; declared before s, it is
  // destroyed after it.
  s.font = font.get();
  ASSERT_TRUE(s.Lock());
  // Wider than the box with flag 4: wrapped into two lines 9 pixels apart.
  s.TextOut(0, 0, 0, 0xFF0000, 0xFFFFFF, u"HH HH", 4, 0, 15);
  // Reads through the lock pointer, so it may be called only until Unlock.
  auto px = [&](int x, int y) { return reinterpret_cast<uint16_t*>(s.lockPointer + y * s.pitch)[x]; };
  int firstLine = 0, secondLine = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 15; ++x) firstLine += px(x, y) == 0xFFFF, secondLine += px(x, y + 9) == 0xFFFF;
  EXPECT_GT(firstLine, 0);
  EXPECT_GT(secondLine, 0);
  // Text reaching past the surface is cut instead of writing outside it.
  s.TextOut(30, 26, 0, 0, 0xFFFFFF, u"HHHHHHHH", 2 | 0x200, 0, 400);
  // Opaque box: uncovered glyph pixels in the outline colour, which is never 0.
  std::memset(s.lockPointer, 0, size_t(s.pitch) * 30);
  s.TextOut(0, 10, 0, 0, 0xFFFFFF, u" ", 1, 0, 40);
  EXPECT_EQ(px(0, 10), 1);
  // The space has code 32, and 32 % 5 + 2 = 4, so column 4 is the first one the box leaves alone.
  EXPECT_EQ(px(' ' % 5 + 2, 10), 0);  // the column after the glyph
  // A hotkey character after "|" takes the hotkey colour; the bar is not drawn.
  std::memset(s.lockPointer, 0, size_t(s.pitch) * 30);
  s.TextOut(0, 0, 0, 0x0000FF, 0xFFFFFF, u"|H", 0, 0, 40);
  bool blue = false;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 6; ++x) blue |= px(x, y) == 0x001F;
  EXPECT_TRUE(blue);
  s.TextOut(50, 0, 0, 0, 0xFFFFFF, u"H", 0, 0, 400);  // outside: nothing
  s.Unlock();
}

}  // namespace
}  // namespace zk::test
