/*
 * Drives the main window and the display on a headless device that records a hash of each
 * presented frame. Start creates the window; messages then go straight into MainWndProc or through
 * the device's queue, which PumpDisplayMessages empties, and IdleFrame draws and presents. Some
 * keys and commands only take effect at the next pump. Tests watch or replace behaviour through
 * DisplayHooks, and the base fixture clears those hooks because they capture the tests' locals.
 */
#include "engine/graphics/MainWindow.h"

#include "engine/graphics/Layers.h"
#include "engine/graphics/Screenshots.h"
#include "engine/graphics/U_textout.h"
#include "platform/display/Display.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using namespace display;

class DisplayTest : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    // Must come before Start, because the display loads its pictures from the data folder when it
    // is created.
    PrepareDisplayData();
  }
  // A failed ASSERT in this helper leaves only the helper, not the test that called it.
  void Start(int w = 64, int h = 48) {
    DisplaySettings.screenWidth = w;
    DisplaySettings.screenHeight = h;
    ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
  }
  // Only queues the message; nothing happens until PumpDisplayMessages runs.
  void Send(uint32_t msg, uintptr_t w = 0, intptr_t l = 0) { DisplayDevice()->PostMessage({msg, w, l}); }
};

TEST_F(DisplayTest, HeadlessFrameMatchesTheGoldenHash) {
  Start();
  DisplayHooks.drawDesktop = [&] { DrawTestFrame(font.get()); };
  ASSERT_TRUE(IdleFrame());
  ASSERT_EQ(Headless().FrameHashes().size(), 1u);
  // On a mismatch the actual hash is printed in hexadecimal, the form in which the constant is
  // written.
  EXPECT_EQ(Headless().FrameHashes()[0], kGoldenFrameHash) << std::hex << Headless().FrameHashes()[0];
  std::vector<uint16_t> frame;
  int w, h;
  ASSERT_TRUE(DisplayDevice()->ReadPresentedFrame(frame, w, h));
  EXPECT_EQ(FrameHash(frame.data(), frame.size()), Headless().FrameHashes()[0]);
  const std::string png = dir + "/frame.png";
  ASSERT_TRUE(WritePng(png, frame.data(), w, h, true));
  // Setting ZK_KEEP_FRAME to a path keeps a copy of the picture to look at, since the test folder
  // is deleted afterwards.
  if (std::getenv("ZK_KEEP_FRAME")) std::filesystem::copy_file(png, std::getenv("ZK_KEEP_FRAME"),
                                                               std::filesystem::copy_options::overwrite_existing);
  auto bytes = ReadDiskFile(png);
  // The PNG signature takes 8 bytes and the IHDR chunk 25, 33 together. Width and height are
  // big-endian at offsets 16 and 20, so their low bytes are at 19 and 23.
  ASSERT_TRUE(bytes && bytes->size() > 33);
  EXPECT_EQ(std::string(bytes->begin() + 1, bytes->begin() + 4), "PNG");
  EXPECT_EQ((*bytes)[19], 64);  // width in the header
  EXPECT_EQ((*bytes)[23], 48);
}

TEST_F(DisplayTest, FramesOnlyWhileActive) {
  Start();
  EXPECT_TRUE(IdleFrame());
  MainWndProc(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(IdleFrame());
  MainWndProc(WM_SIZE, SIZE_RESTORED, 0);
  MainWndProc(WM_ACTIVATEAPP, 0, 0);  // in a window, losing the focus keeps the frames coming
  EXPECT_TRUE(IdleFrame());
  // F6 switches between window and full screen. The change is checked after the pump, and a second
  // F6 further down must lead back with the back surface still 64 wide.
  Send(WM_KEYDOWN, VK_F6);
  PumpDisplayMessages();
  EXPECT_FALSE(DisplayState.windowed);
  EXPECT_FALSE(Headless().windowed());
  MainWndProc(WM_ACTIVATEAPP, 0, 0);  // full screen: switching away stops them
  EXPECT_FALSE(IdleFrame());
  MainWndProc(WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(IdleFrame());
  Send(WM_KEYDOWN, VK_F6);
  PumpDisplayMessages();
  EXPECT_TRUE(DisplayState.windowed);
  EXPECT_TRUE(Headless().windowed());
  EXPECT_EQ(BackSurf->width, 64);
}

TEST_F(DisplayTest, LostSurfacesAreRecreatedByCommand1003) {
  Start();
  DisplayHooks.drawDesktop = [&] { DrawTestFrame(font.get()); };
  ASSERT_TRUE(IdleFrame());
  const uint64_t first = Headless().FrameHashes().back();
  std::vector<std::string> log;
  GraphicsHooks.log = [&](int, const std::string& t) { log.push_back(t); };
  int invalidated = 0;
  DisplayHooks.invalidateDesktop = [&] { ++invalidated; };
  DisplayDevice()->ForceLoss();
  ASSERT_TRUE(IdleFrame());  // the presentation fails and asks for a re-initialisation
  // The lost frame was drawn but not presented, so no hash was added although IdleFrame returned
  // true.
  EXPECT_EQ(Headless().FrameHashes().size(), 1u);
  EXPECT_NE(std::find(log.begin(), log.end(), "Restoring primary"), log.end());
  // This pump handles the request posted by the failed frame and re-creates the surfaces. The next
  // frame must then hash the same as the one before the loss.
  EXPECT_TRUE(PumpDisplayMessages());
  EXPECT_NE(std::find(log.begin(), log.end(), "(Re)initializing primary & back surfaces."), log.end());
  EXPECT_GE(invalidated, 1);
  EXPECT_EQ(FindDisplaySurface("MouseSurf")->surface->IsLost(), DD_OK);  // re-created on activation
  ASSERT_TRUE(IdleFrame());
  ASSERT_EQ(Headless().FrameHashes().size(), 2u);
  EXPECT_EQ(Headless().FrameHashes().back(), first);
}

TEST_F(DisplayTest, WindowMessagesAndKeys) {
  Start();
  std::vector<uint32_t> downs, dispatched;
  bool modal = false, stopped = false;
  DisplayHooks.dispatchMessage = [&](const Message& m) { dispatched.push_back(m.msg); };
  DisplayHooks.modalFormActive = [&] { return modal; };
  DisplayHooks.stopThreads = [&] { stopped = true; };
  MainWndProc(WM_SYSKEYDOWN, VK_F4, 0);  // Alt+F4 does not close the game
  EXPECT_TRUE(PumpDisplayMessages());
  // While a modal form is active, neither the close message nor command 1001 may end the program,
  // so the pump still returns true.
  modal = true;
  MainWndProc(WM_CLOSE, 0, 0);
  MainWndProc(WM_COMMAND, 1001, 0);
  EXPECT_TRUE(PumpDisplayMessages());
  EXPECT_FALSE(stopped);
  // Tab and an arrow move the window by 8 pixels.
  const int x0 = Headless().window().x;
  // The window procedure asks the device whether Tab is held, so the key state is set around the
  // call and released again.
  Headless().SetKeyDown(VK_TAB, true);
  MainWndProc(WM_KEYDOWN, VK_RIGHT, 0);
  Headless().SetKeyDown(VK_TAB, false);
  EXPECT_EQ(Headless().window().x, x0 + 8);
  // Restricted keys: only Space, Page Up, Page Down and F10 reach the controls.
  dispatched.clear();
  DisplayHooks.restrictedKeys = [] { return true; };
  MainWndProc(WM_KEYDOWN, 'A', 0);
  MainWndProc(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(dispatched, std::vector<uint32_t>{WM_KEYDOWN});
  // F12 writes a BMP screenshot.
  MainWndProc(WM_KEYDOWN, VK_F12, 0);
  // The restriction on keys is still in force here; the screenshot key works in spite of it.
  EXPECT_TRUE(std::filesystem::exists(dir + "/Screenshots/ScreenShot001.bmp"));
  // A general exception becomes the pending error, unless it talks about a socket.
  DisplayHooks.dispatchMessage = [](const Message&) { throw std::runtime_error("broken control"); };
  MainWndProc(WM_CHAR, 'x', 0);
  EXPECT_EQ(PendingWndProcError, "broken control");
  PendingWndProcError.clear();
  DisplayHooks.dispatchMessage = [](const Message&) { throw std::runtime_error("socket closed"); };
  MainWndProc(WM_CHAR, 'x', 0);
  EXPECT_EQ(PendingWndProcError, "");
  // The key hook's exceptions are swallowed.
  modal = false;
  // The same command as before, now without a modal form: the threads are stopped and the pump
  // returns false to end the loop.
  MainWndProc(WM_COMMAND, 1001, 0);
  EXPECT_FALSE(PumpDisplayMessages());
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(DisplayShuttingDown);
}

TEST_F(DisplayTest, KeyHooksGetTheShiftByte) {
  std::vector<std::pair<uint32_t, uint8_t>> got;
  DisplaySettings.screenWidth = 64;
  DisplaySettings.screenHeight = 48;
  // The hook records the key and then throws an int. The test goes on only because MainWndProc
  // lets no exception out, not even one outside std::exception.
  ASSERT_TRUE(CreateMainWindowAndDisplay([&](uint32_t k, uint8_t s) { got.push_back({k, s}); throw 1; }, nullptr));
  Headless().SetKeyDown(VK_CONTROL, true);
  Headless().SetKeyDown(VK_SHIFT, true);
  MainWndProc(WM_KEYDOWN, 'Q', 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<uint32_t, uint8_t>{'Q', 5}));
  // Developer mode: Ctrl+F12 saves a TGA screenshot and goes no further.
  DisplaySettings.developer = true;
  WriteFileBytes(dir + "/Interface/SaveTemplate1024.tga", MakeTga(64, 48, 16, std::vector<uint8_t>(64 * 48 * 2)));
  MainWndProc(WM_KEYDOWN, VK_F12, 0);
  // The count is still 1, so the F12 press did not reach the key hook.
  EXPECT_EQ(got.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir + "/ScreenShot001.tga"));
}

TEST_F(DisplayTest, FrameRateLine) {
  int64_t now = 0;
  // A clock in nanoseconds that moves only when the test moves it, so the rates do not depend on
  // the speed of the machine.
  DisplayClock.counter = [&] { return now; };
  FrameTimer = TTickTimerSystem();
  for (int i = 0; i < 5; ++i) {
    now += 1000000000 / 60;
    FrameTimer.Tick();
  }
  // rfind with position 0 tests for a prefix, leaving the rest of the line free.
  EXPECT_EQ(FpsLine(1000).rfind("FPS: 0060 AFPS: 0060 TPS: 0000 SPS: 0000 tck: 0000", 0), 0u) << FpsLine(1000);
  now += 1000000000 / 12345;
  FrameTimer.Tick();
  EXPECT_EQ(FpsLine(1000).rfind("FPS: 12345 ", 0), 0u);
  // With no time elapsed there is no rate to work out, and the line is empty.
  EXPECT_EQ(FpsLine(0), "");
  // 70 steps over the 2000 milliseconds passed below give 35 a second.
  SimStepCount = 70;
  DisplayHooks.multiplayerStatus = [] { return std::string(" [MP]"); };
  std::string line = FpsLine(2000);
  EXPECT_NE(line.find(" SPS: 0035 "), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 5), " [MP]");
  SimStepCount = 0;
  TTickTimerSystem ticks;
  for (int i = 0; i < 35; ++i) {
    // 1000000000 / 35 is cut to 28571428, and 35 of those fall 20 short of a second. The extra 1
    // brings the sum to 1000000015, so the second is completed.
    now += 1000000000 / 35 + 1;
    ticks.CountFrame(false);
  }
  EXPECT_EQ(ticks.Rate(), 35);
  now += 5000000000;
  ticks.CountFrame(true);  // a long pause: nothing counted, the clock starts again
  EXPECT_EQ(ticks.Rate(), 0);
  now += 1000000000 / 2;
  // Only half a second has passed since the restart, so there is no full second to report yet.
  ticks.CountFrame(false);
  EXPECT_EQ(ticks.Rate(), 0);
  // The ticks the game screen counts are the line's ticks per second.
  for (int i = 0; i < 36; ++i) {
    now += 1000000000 / 35 + 1;
    TickTimer.CountFrame(false);
  }
  EXPECT_NE(FpsLine(1000).find(" TPS: 0035 "), std::string::npos) << FpsLine(1000);
  // The clock captures the local now and has to be replaced before the test returns, or later
  // readings would use a dead variable.
  DisplayClock = {};
  FrameTimer = TTickTimerSystem();
}

TEST_F(DisplayTest, GammaRamp) {
  SetDisplayDevice(std::make_unique<HeadlessDevice>(HeadlessOptions{{}, true}));
  MakeGammaRamp(0, 0);
  const auto& ramp = Headless().gammaRamp();
  // Three channels of 256 entries each.
  ASSERT_EQ(ramp.size(), 768u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp[i], i * 256);
  MakeGammaRamp(300, 0);
  // An offset of 300 is held at 255, so even entry 0 reaches the top.
  EXPECT_EQ(Headless().gammaRamp()[0], 255 * 256);
  MakeGammaRamp(0, 20);  // k = 6: the ends stay, the middle is lifted
  EXPECT_EQ(Headless().gammaRamp()[0], 0);
  EXPECT_EQ(Headless().gammaRamp()[255], 255 * 256);
  EXPECT_GT(Headless().gammaRamp()[128], 128 * 256);
}

TEST_F(DisplayTest, ShutdownReleasesEverySurface) {
  Start();
  std::string warning;
  DisplayHooks.messageBox = [&](const std::string&, const std::string& t) { warning = t; };
  // A surface the display does not own. It is still active at shutdown and is the one counted in
  // the warning; the display's own surfaces are not.
  auto* leak = new TSurf("leak", nullptr, false);
  leak->SetSize(2, 2, true);
  leak->Activate();
  ShutdownDisplay(true);
  EXPECT_EQ(warning, "1 surface(s) not correctly released.");
  delete leak;
  EXPECT_EQ(DisplayDevice()->LiveSurfaces(), 0);
}

}  // namespace
}  // namespace zk::test
