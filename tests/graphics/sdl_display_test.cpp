// The SDL2 display under a private Xvfb server: a window opens, frames are presented, and what
// the window shows matches the headless frame.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZK_LSAN_PRESENT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_LSAN_PRESENT 1
#endif
#endif
#if defined(ZK_LSAN_PRESENT)
#include <sanitizer/lsan_interface.h>
#define ZK_LSAN_OFF() __lsan_disable()
#define ZK_LSAN_ON() __lsan_enable()
#else
#define ZK_LSAN_OFF()
#define ZK_LSAN_ON()
#endif

#include <SDL.h>

#include "engine/graphics/Screenshots.h"
#include "platform/input/KeyCodes.h"
#include "platform/display/DisplaySdl.h"
#include "tests/common/Xvfb.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

class SdlDisplayTest : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    PrepareDisplayData();
    GraphicsHooks.fatalExit = [](const std::string&) {};  // a fatal display error fails the test
  }
  // The SDL display in a 64 x 48 window on the private X server. The X libraries keep
  // allocations for the whole process; they are not leaks of ours (the test turns the leak
  // check on again when it is done).
  bool OpenWindowOn(const Xvfb& xvfb) {
    ZK_LSAN_OFF();
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SetDisplayDevice(display::CreateSdlDevice());
    DisplaySettings.screenWidth = 64;
    DisplaySettings.screenHeight = 48;
    DisplaySettings.vsync = false;
    return CreateMainWindowAndDisplay(nullptr, nullptr);
  }
};

TEST_F(SdlDisplayTest, WindowPresentsTheHeadlessFrame) {
  Xvfb xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "Xvfb is not usable here";
  ASSERT_TRUE(OpenWindowOn(xvfb));
  DisplayDevice()->SetFrameCapture(true);
  EXPECT_STREQ(DisplayDevice()->Name(), "sdl");
  EXPECT_TRUE(IsDisplay565);
  DisplayHooks.drawDesktop = [&] { DrawTestFrame(font.get()); };
  for (int i = 0; i < 3; ++i) {
    PumpDisplayMessages();
    ASSERT_TRUE(IdleFrame());
  }
  std::vector<uint16_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(DisplayDevice()->ReadPresentedFrame(frame, w, h));
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 48);
  EXPECT_EQ(display::FrameHash(frame.data(), frame.size()), kGoldenFrameHash);
  std::string shot;
  ASSERT_TRUE(SaveScreenshotBmp(shot));
  EXPECT_TRUE(std::filesystem::exists(shot));
  // Full screen on the desktop's mode and back into the window.
  DisplayState.active = true;
  MainWndProc(display::WM_COMMAND, 1002, 0);
  EXPECT_FALSE(DisplayState.windowed);
  ASSERT_TRUE(IdleFrame());
  MainWndProc(display::WM_COMMAND, 1002, 0);
  EXPECT_TRUE(DisplayState.windowed);
  PumpDisplayMessages();
  DisplayState.active = true;
  ASSERT_TRUE(IdleFrame());
  ASSERT_TRUE(DisplayDevice()->ReadPresentedFrame(frame, w, h));
  EXPECT_EQ(display::FrameHash(frame.data(), frame.size()), kGoldenFrameHash);
  ShutdownDisplay(true);
  SetDisplayDevice(nullptr);
  unsetenv("DISPLAY");
  ZK_LSAN_ON();
}

// The window system's cursor is set from another thread while no frame is presented (the main
// loop is stuck), and taken away again.
TEST_F(SdlDisplayTest, ACursorPictureIsShownFromAnotherThreadWithoutAFrame) {
  Xvfb xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "Xvfb is not usable here";
  ASSERT_TRUE(OpenWindowOn(xvfb));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);  // the frames carry the cursor
  std::vector<uint16_t> picture(32 * 32, 0);
  for (int i = 0; i < 32; ++i) picture[size_t(i) * 33] = 0xFFFF;
  DisplayDevice()->SetCursorPicture(1, picture.data(), 32, 32, 17, 17, 0, true);
  SDL_Cursor* before = SDL_GetCursor();
  std::thread([] { DisplayDevice()->ShowCursorPicture(1); }).join();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_NE(SDL_GetCursor(), before);
  std::thread([] { DisplayDevice()->ShowCursorPicture(-1); }).join();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // A picture that was never given shows none.
  DisplayDevice()->ShowCursorPicture(2);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  ShutdownDisplay(true);
  SetDisplayDevice(nullptr);
  unsetenv("DISPLAY");
  ZK_LSAN_ON();
}

// Keys reach the window procedure by their place on the keyboard: punctuation, the keypad and
// Caps Lock too.
TEST_F(SdlDisplayTest, KeysArriveAsTheScanCodeTranslatorSaysThem) {
  ZK_LSAN_OFF();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SetDisplayDevice(display::CreateSdlDevice());
  DisplaySettings.screenWidth = 64;
  DisplaySettings.screenHeight = 48;
  DisplaySettings.vsync = false;
  if (!CreateMainWindowAndDisplay(nullptr, nullptr)) {
    SetDisplayDevice(nullptr);
    ZK_LSAN_ON();
    GTEST_SKIP() << "no offscreen SDL video here";
  }
  display::Message m;
  while (DisplayDevice()->PollMessage(m)) {
  }
  struct Case {
    SDL_Scancode scancode;
    uint16_t mod;
    uint32_t vk;
  };
  const Case cases[] = {{SDL_SCANCODE_SEMICOLON, 0, VK_OEM_1},
                        {SDL_SCANCODE_KP_5, 0, VK_NUMPAD0 + 5},
                        {SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, VK_CAPITAL},
                        {SDL_SCANCODE_A, KMOD_CAPS, 'A'}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = c.scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(c.scancode);
    e.key.keysym.mod = c.mod;
    SDL_PushEvent(&e);
    bool seen = false;
    while (DisplayDevice()->PollMessage(m))
      if (m.msg == display::WM_KEYDOWN) {
        EXPECT_EQ(m.wParam, c.vk) << c.scancode;
        seen = true;
      }
    EXPECT_TRUE(seen) << c.scancode;
  }
  EXPECT_TRUE(KeyboardState().CapsLockOn);
  ShutdownDisplay(true);
  SetDisplayDevice(nullptr);
  unsetenv("SDL_VIDEODRIVER");
  ZK_LSAN_ON();
}

}  // namespace
}  // namespace zk::test
