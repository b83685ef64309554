// Shared helpers of the graphics tests: a clean graphics state, unique temporary folders and a
// small synthetic font.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/Surfaces.h"
#include "engine/graphics/U_textout.h"

namespace zk::test {

inline std::string UniqueTempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("zk_gfx_") + info->test_suite_name() + "_" + info->name() + "_" +
                     std::to_string(getpid());
  for (auto& c : name)
    if (c == '/') c = '_';
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// A font whose printable ASCII glyphs are (code mod 5) + 2 pixels wide and 7 high, each with a
// distinct deterministic pattern; '!' shares the bitmap of 'I'.
inline TFileBytes SyntheticFontBytes(int lineHeight = 9) {
  std::vector<TFontGlyphData> glyphs;
  for (int c = 32; c < 127; ++c) {
    if (c == '!') continue;
    TFontGlyphData g;
    g.code = uint16_t(c);
    g.width = int16_t(c % 5 + 2);
    g.height = 7;
    g.bitmapCode = uint16_t(c);
    for (int i = 0; i < g.width * g.height; ++i) g.bitmap.push_back(c == ' ' ? 0 : uint8_t(((i * 7 + c) % 3) == 0));
    glyphs.push_back(g);
  }
  glyphs.push_back({uint16_t('!'), int16_t('I' % 5 + 2), 7, uint16_t('I'), {}});
  return EncodeFontFile("synthetic", 0, lineHeight, glyphs);
}

inline std::unique_ptr<TDXFont> SyntheticFont() {
  auto f = std::make_unique<TDXFont>();
  EXPECT_TRUE(f->LoadFromBytes(SyntheticFontBytes()));
  return f;
}

inline TFileBytes MakeTga(int w, int h, int bpp, const std::vector<uint8_t>& data) {
  TFileBytes f(18, 0);
  f[2] = 2;
  f[12] = uint8_t(w), f[13] = uint8_t(w >> 8), f[14] = uint8_t(h), f[15] = uint8_t(h >> 8), f[16] = uint8_t(bpp);
  f.reserve(18 + data.size());
  for (uint8_t b : data) f.push_back(b);
  return f;
}

inline void WriteFileBytes(const std::string& path, const TFileBytes& b) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(WriteDiskFile(path, b.data(), b.size()));
}

// The pictures the display loads when it starts.
inline void WriteCursorPictures(const std::string& dir) {
  for (const char* n : {"sipka2.tga", "sipka_hodiny.tga", "sipka_dead.tga", "ScrollbarImage.tga", "FaceIcons.tga"})
    WriteFileBytes(dir + "/interface/" + n, MakeTga(2, 2, 24, std::vector<uint8_t>(12, 90)));
}

// The frame the golden hash pins: layers pasted, scrolled and written on, then surface text.
inline void DrawTestFrame(const TDXFont* font) {
  TLayer* world = NewLayer(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) world->Row(y)[x] = RGBToColor16(uint8_t(x * 4), uint8_t(y * 5), uint8_t(x ^ y));
  ScrollLayer(world, 3, -2);
  ScreenTextFont = font;
  DrawScreenText(world, 2, 30, u"Zerk ^00FF00ok", RGBToColor16(255, 255, 0), true);
  if (!BackSurf->LockAsLayer()) {  // lost: nothing to draw on until it is re-created
    FreeLayer(world);
    return;
  }
  PasteLayerToLayer(world, &BackSurf->layerView);
  BackSurf->font = font;
  BackSurf->TextOut(4, 4, 0, 0x00FFFF, 0xFFFFFF, u"Frame |1", 2, 0, 60);
  BackSurf->Unlock();
  BackSurf->FillRect(50, 40, 10, 4, 0x8040C0);
  FreeLayer(world);
}

// The hash of DrawTestFrame on a 64 x 48 565 screen.
constexpr uint64_t kGoldenFrameHash = 0x86c2703d6412d560ull;

// Every test starts from the same graphics state: 565, neutral gamma, no hooks, a new headless device.
class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IsDisplay565 = true;
    GammaSettings = {};
    ResetSoftwareGamma();
    GraphicsHooks = {};
    DisplayHooks = {};
    DisplaySettings = {};
    DisplayState = {};
    SurfaceSettings = {};
    LetterSpacing = 1;
    InterfaceLook = 1;
    DisplayShuttingDown = false;
    SetDisplayDevice(std::make_unique<display::HeadlessDevice>());
  }
  void TearDown() override {
    // Hooks may capture the test's locals, which are gone by now.
    GraphicsHooks = {};
    DisplayHooks = {};
    ShutdownDisplay(true);
    FreeAllSurfaces();
    for (auto& f : InterfaceFonts) f.reset();
    FontsList.clear();
    TextStyles.clear();
    ScreenTextFont = nullptr;
    GraphicsDataRoot.clear();
    ResetSoftwareGamma();
    GammaSettings = {};
  }
  display::HeadlessDevice& Headless() { return static_cast<display::HeadlessDevice&>(*DisplayDevice()); }
};

// A test with its own data and program folder.
class GfxFolderTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    dir = UniqueTempDir();
    GraphicsDataRoot = dir;
    DisplaySettings.programFolder = dir;
    std::filesystem::create_directories(dir + "/interface");
  }
  void TearDown() override {
    GfxTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // The start-up pictures and a default font, as the display needs them.
  void PrepareDisplayData() {
    WriteCursorPictures(dir);
    InterfaceFonts[0] = std::make_unique<TDXFont>();
    InterfaceFonts[0]->LoadFromBytes(SyntheticFontBytes());
    font = SyntheticFont();
  }
  std::string dir;
  std::unique_ptr<TDXFont> font;
};

}  // namespace zk::test
