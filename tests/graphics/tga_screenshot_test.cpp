/*
 * Checks reading TGA pictures into 16-bit layers and writing the screen out as TGA or BMP files.
 * Where files are needed, a test writes small ones into the fixture's folder, runs the loader or
 * the screenshot code and compares pixels, bytes or names. Tests that take a screenshot first
 * write the cursor pictures, then start a display with a known pattern on its back surface. The
 * display settings are global, and each test puts them in place before it starts the display.
 */
#include "engine/graphics/Tga.h"


#include "engine/graphics/Screenshots.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using TgaTest = GfxFolderTest;

TEST_F(TgaTest, ImagePathRules) {
  EXPECT_EQ(ImagePath("|data\\x.tga"), "data\\x.tga");
  EXPECT_EQ(ImagePath("C:\\x.tga"), "C:\\x.tga");
  EXPECT_EQ(ImagePath("\\\\server\\x.tga"), "\\\\server\\x.tga");
  EXPECT_EQ(ImagePath("a\\b.tga"), "interface\\a\\b.tga");
  EXPECT_EQ(ImagePath("|" + std::string(300, 'z')).size(), 255u);
}

TEST_F(TgaTest, LoadsEveryDepthBottomUp) {
  // 24 bits, 3 x 2: the layer's first row is the file's second row; pitch exactly 6 bytes.
  WriteFileBytes(dir + "/interface/p24.tga", MakeTga(3, 2, 24, {0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0, 0}));
  TLayer* l = LoadLayerFromImage("p24.tga");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->pitch, 6);
  EXPECT_EQ(l->clip, (TRect{0, 0, 0, 0}));
  // Pixel bytes are stored blue, green, red: the first file row is red and the second blue, so a
  // blue top row proves the flip.
  EXPECT_EQ(LayerGetPixel(l, 0, 0), RGBToColor16(0, 0, 255));
  EXPECT_EQ(LayerGetPixel(l, 2, 1), RGBToColor16(255, 0, 0));
  FreeLayer(l);

  std::vector<uint8_t> pal(768, 0);
  // 256 entries of 3 bytes make 768; entry 7 starts at byte 21 and its green is byte 22.
  pal[3 * 7 + 1] = 200;  // entry 7 green
  pal.push_back(7);
  WriteFileBytes(dir + "/interface/p8.tga", MakeTga(1, 1, 8, pal));
  l = LoadLayerFromImage("p8.tga");
  EXPECT_EQ(LayerGetPixel(l, 0, 0), RGBToColor16(0, 200, 0));
  FreeLayer(l);

  // The two bytes form 0x7C1F: red 31, green 0, blue 31 in 555. Red moves up one bit for 565,
  // giving 0xF81F.
  WriteFileBytes(dir + "/interface/p16.tga", MakeTga(1, 1, 16, {0x1F, 0x7C}));
  l = LoadLayerFromImage("p16.tga");
  EXPECT_EQ(LayerGetPixel(l, 0, 0), 0xF81F);  // 555 file on a 565 display
  FreeLayer(l);

  WriteFileBytes(dir + "/interface/p32.tga", MakeTga(1, 1, 32, {10, 20, 250, 128}));
  TTgaImage img;
  // The parser and converter are called directly to choose the pitch and get the alpha byte: one
  // pixel fills 2 of the 4 bytes, so px[1] shows what becomes of the rest.
  auto bytes = GrLoadFile("interface\\p32.tga");
  ASSERT_TRUE(ParseTga(bytes->data(), bytes->size(), img));
  uint16_t px[2];
  uint8_t alpha = 0;
  ConvertTgaRows(img, reinterpret_cast<uint8_t*>(px), 4, &alpha);
  EXPECT_EQ(px[0], RGBToColor16(250, 20, 10));
  EXPECT_EQ(px[1], 0);  // the rest of the pitch is cleared
  EXPECT_EQ(alpha, 128);

  WriteFileBytes(dir + "/interface/p12.tga", MakeTga(2, 1, 12, {}));
  l = LoadLayerFromImage("p12.tga");  // an unknown depth gives black rows
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(LayerGetPixel(l, 1, 0), 0);
  FreeLayer(l);
  EXPECT_EQ(LoadLayerFromImage("missing.tga"), nullptr);
}

TEST_F(TgaTest, DamagedFilesAreRefused) {
  // Each case breaks one demand: 10 bytes are fewer than the 18-byte header, the width is 0, 100
  // bytes cannot hold a 768-byte palette, and 1000 x 1000 pixels of 3 bytes need 3000000.
  struct Case {
    TFileBytes file;
    const char* error;
  } cases[] = {
      {TFileBytes(10, 0), "Damaged TGA image: no header"},
      {MakeTga(0, 5, 24, {}), "Damaged TGA image: invalid dimensions"},
      {MakeTga(2, 2, 8, std::vector<uint8_t>(100)), "Damaged TGA image: palette missing"},
      {MakeTga(1000, 1000, 24, std::vector<uint8_t>(100)), "Damaged TGA image: pixel data shorter than its header says"},
  };
  for (auto& c : cases) {
    TTgaImage img;
    std::string error;
    EXPECT_FALSE(ParseTga(c.file.data(), c.file.size(), img, &error));
    EXPECT_EQ(error, c.error);
  }
  std::vector<std::string> logged;
  GraphicsHooks.log = [&](int ch, const std::string& t) {
    if (ch == 13) logged.push_back(t);
  };
  WriteFileBytes(dir + "/interface/short.tga", MakeTga(50, 50, 32, {1, 2, 3}));
  EXPECT_EQ(LoadLayerFromImage("short.tga"), nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("interface\\short.tga"), std::string::npos);
}

TEST_F(TgaTest, ScreenshotNumbering) {
  std::filesystem::create_directories(dir + "/Screenshots");
  for (const char* n : {"ScreenShot007.bmp", "ScreenShotabc.bmp", "ScreenShot009.tga", "Other011.bmp"})
    WriteFileBytes(dir + "/Screenshots/" + n, {1});
  // The next number is one above the highest for the asked extension: 7 gives 8 for .bmp, since
  // abc is no number and Other011 has another prefix; .tga counts apart.
  EXPECT_EQ(NextScreenshotNumber(dir + "/Screenshots", ".bmp"), 8);
  EXPECT_EQ(NextScreenshotNumber(dir + "/Screenshots", ".tga"), 10);
  EXPECT_EQ(NextScreenshotNumber(dir + "/none", ".bmp"), 1);
  // Past 999 the number has more digits, and is read whole.
  for (const char* n : {"ScreenShot999.bmp", "ScreenShot1000.bmp", "screenshot1002.BMP", "ScreenShot12x4.bmp"})
    WriteFileBytes(dir + "/Screenshots/" + n, {1});
  // Upper and lower case are treated alike, so screenshot1002.BMP counts and gives 1003.
  EXPECT_EQ(NextScreenshotNumber(dir + "/Screenshots", ".bmp"), 1003);
}

// A display of the given size whose back surface holds a pattern.
void StartDisplayWithPattern(int w, int h) {
  DisplaySettings.screenWidth = w;
  DisplaySettings.screenHeight = h;
  ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
  ASSERT_TRUE(BackSurf->Lock());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<uint16_t*>(BackSurf->lockPointer + y * BackSurf->pitch)[x] =
          RGBToColor16(uint8_t(x * 40), uint8_t(y * 50), uint8_t((x + y) * 20));
  BackSurf->Unlock();
}

TEST_F(TgaTest, TgaScreenshotRoundTrip) {
  WriteCursorPictures(dir);
  IsDisplay565 = false;
  Headless().SetMasks({0x7C00, 0x03E0, 0x001F});
  // The template has the screen's own size, 6 x 4, so no scaling disturbs the pixel comparison
  // below.
  WriteFileBytes(dir + "/Interface/SaveTemplate1024.tga", MakeTga(6, 4, 16, std::vector<uint8_t>(48, 0)));
  StartDisplayWithPattern(6, 4);
  EXPECT_FALSE(IsDisplay565);
  std::string name;
  ASSERT_TRUE(SaveScreenshotTga(false, name));
  EXPECT_EQ(name, dir + "/ScreenShot001.tga");
  // Read it back as a picture: the same pixels as the screen.
  std::filesystem::copy_file(name, dir + "/interface/back.tga");
  TLayer* l = LoadLayerFromImage("back.tga");
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(BackSurf->LockAsLayer());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(LayerGetPixel(l, x, y), LayerGetPixel(&BackSurf->layerView, x, y));
  BackSurf->Unlock();
  FreeLayer(l);
  ASSERT_TRUE(SaveScreenshotTga(false, name));
  EXPECT_EQ(name, dir + "/ScreenShot002.tga");
  EXPECT_FALSE(SaveScreenshotTga(true, name));  // no saved-game template
}

TEST_F(TgaTest, SavePreviewIsScaledToTheTemplate) {
  WriteCursorPictures(dir);
  WriteFileBytes(dir + "/Interface/SaveTemplate.tga", MakeTga(4, 3, 16, std::vector<uint8_t>(24, 0)));
  StartDisplayWithPattern(8, 6);
  ASSERT_TRUE(BackSurf->Lock());
  // An all-white screen stays white when scaled, so the bytes below show only the size and the
  // change from 0xFFFF in 565 to 0x7FFF in 555.
  for (int y = 0; y < 6; ++y) std::fill_n(reinterpret_cast<uint16_t*>(BackSurf->lockPointer + y * BackSurf->pitch), 8, 0xFFFF);
  BackSurf->Unlock();
  std::string name;
  ASSERT_TRUE(SaveScreenshotTga(true, name));
  auto out = ReadDiskFile(name);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 18u + 24u);
  EXPECT_EQ((*out)[12], 4);
  for (size_t i = 18; i < out->size(); i += 2) EXPECT_EQ((*out)[i] | ((*out)[i + 1] << 8), 0x7FFF) << i;
}

TEST_F(TgaTest, BmpScreenshot) {
  WriteCursorPictures(dir);
  StartDisplayWithPattern(5, 3);
  std::string name;
  ASSERT_TRUE(SaveScreenshotBmp(name));
  EXPECT_EQ(name, dir + "/Screenshots/ScreenShot001.bmp");
  auto bmp = ReadDiskFile(name);
  ASSERT_TRUE(bmp);
  EXPECT_EQ((*bmp)[0], 'B');
  EXPECT_EQ((*bmp)[28], 16);                         // bits per pixel
  EXPECT_EQ((*bmp)[30], 3);                          // bit fields on a 565 display
  // The headers and the three colour masks take 66 bytes, so pixels start at byte 66. Five pixels
  // take 10 bytes and BMP rows end on a multiple of 4, hence 12 bytes a row and 102 in all.
  EXPECT_EQ(bmp->size(), 14u + 40u + 12u + 3u * 12u);  // rows of 5 pixels padded to 12 bytes
  // The bottom row comes first; its first pixel is screen (0, 2).
  EXPECT_EQ((*bmp)[66] | ((*bmp)[67] << 8), RGBToColor16(0, 100, 40));
  ASSERT_TRUE(SaveScreenshotBmp(name));
  EXPECT_EQ(name, dir + "/Screenshots/ScreenShot002.bmp");
}

// Past ScreenShot999 the next shots are 1000, 1001, ...: none replaces another. A shot that cannot
// be written whole (the disk is full) leaves nothing behind and says why.
TEST_F(TgaTest, ScreenshotsPast999AndAFullDisk) {
  WriteCursorPictures(dir);
  StartDisplayWithPattern(5, 3);
  std::filesystem::create_directories(dir + "/Screenshots");
  WriteFileBytes(dir + "/Screenshots/ScreenShot999.bmp", {9});
  std::string name;
  for (const char* expected : {"ScreenShot1000.bmp", "ScreenShot1001.bmp"}) {
    ASSERT_TRUE(SaveScreenshotBmp(name));
    EXPECT_EQ(name, dir + "/Screenshots/" + expected);
  }
  EXPECT_EQ(ReadDiskFile(dir + "/Screenshots/ScreenShot999.bmp")->size(), 1u);
  EXPECT_GT(ReadDiskFile(dir + "/Screenshots/ScreenShot1000.bmp")->size(), 1u);

  // A file-size limit stands in for a full disk: the write fails part-way.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = old;
  // 20 bytes end inside the 66 bytes before the pixels. Only the soft limit is lowered, so it can
  // be raised again without special rights.
  tiny.rlim_cur = 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  std::string why;
  // The result is kept and checked only after the limit and the handler are restored, so that a
  // failed check cannot leave later tests under the limit.
  const bool saved = SaveScreenshotBmp(name, &why);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_NE(why.find("ScreenShot1002.bmp: "), std::string::npos) << why;
  EXPECT_FALSE(std::filesystem::exists(dir + "/Screenshots/ScreenShot1002.bmp"));
}

}  // namespace
}  // namespace zk::test
