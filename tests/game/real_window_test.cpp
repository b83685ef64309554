// The game in a real window on a private X server, played with the X server's own input: a click
// whose press and release reach the program together (in one pump of its messages, as a fast hand
// or a touch pad gives them) selects a soldier on the game screen, and a right click of the same
// kind orders him to walk.
#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/USelection.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UMainMenu.h"
#include "platform/display/DisplaySdl.h"
#include "platform/input/KeyCodes.h"
#include "platform/text/CodePage.h"
#include "tests/common/InProcessGame.h"
#include "tests/common/Xvfb.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace zk {
namespace {

// The X calls the test makes, looked up at run time (the test links no X library).
struct TXInput {
  void* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(void*) = nullptr;
  int (*flush)(void*) = nullptr;
  int (*fakeMotion)(void*, int, int, int, unsigned long) = nullptr;
  int (*fakeButton)(void*, unsigned, int, unsigned long) = nullptr;
  void* (*windowFromId)(uint32_t) = nullptr;
  void (*windowPosition)(void*, int*, int*) = nullptr;
  bool Load() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!x11 || !xtst) return false;
    openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(x11, "XOpenDisplay"));
    closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(x11, "XCloseDisplay"));
    flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
    fakeMotion = reinterpret_cast<decltype(fakeMotion)>(dlsym(xtst, "XTestFakeMotionEvent"));
    fakeButton = reinterpret_cast<decltype(fakeButton)>(dlsym(xtst, "XTestFakeButtonEvent"));
    windowFromId = reinterpret_cast<decltype(windowFromId)>(dlsym(RTLD_DEFAULT, "SDL_GetWindowFromID"));
    windowPosition = reinterpret_cast<decltype(windowPosition)>(dlsym(RTLD_DEFAULT, "SDL_GetWindowPosition"));
    return openDisplay && closeDisplay && flush && fakeMotion && fakeButton && windowFromId && windowPosition;
  }
  // The pointer to a point of the game's window, then the button pressed and let go at once.
  void InstantClick(void* display, int x, int y, unsigned button) const {
    void* window = nullptr;
    for (uint32_t id = 1; id < 16 && !window; ++id) window = windowFromId(id);
    int wx = 0, wy = 0;
    if (window) windowPosition(window, &wx, &wy);
    fakeMotion(display, -1, wx + x, wy + y, 0);
    fakeButton(display, button, 1, 0);
    fakeButton(display, button, 0, 0);
    flush(display);
  }
};

std::vector<std::string> SentOrders;

bool DialogShown() {
  for (TDXControl* c : Desktop->Children)
    if (c->Visible && c->Name == u"DialogForm") return true;
  return false;
}

TEST(RealWindow, InstantClicksSelectAndOrderOnTheGameScreen) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  // The X, D-Bus and SDL libraries the real window loads keep allocations of their own to the end,
  // some from libraries already unloaded by then: the leak check can't tell them from ours, so the
  // sanitizer build leaves this test to the normal build.
  if (test::kSanitizerBuild) GTEST_SKIP() << "a real window is tested in the normal build";
  TXInput x;
  if (!x.Load()) GTEST_SKIP() << "no X input libraries here";
  test::Xvfb xvfb;
  if (!xvfb.Start("1280x1024x24")) GTEST_SKIP() << "Xvfb is not usable here";
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  void* display = x.openDisplay(xvfb.display().c_str());
  ASSERT_TRUE(display);
  SentOrders.clear();
  CommandQueueHooks.orderSent = [](std::string_view text, int32_t) { SentOrders.emplace_back(text); };
  bool selected = false, ordered = false;
  EXPECT_TRUE(test::RunInProcessGame(
      "real_window",
      [&] {
        using Clock = std::chrono::steady_clock;
        int phase = 0;
        Clock::time_point since = Clock::now();
        auto next = [&] { ++phase, since = Clock::now(); };
        auto after = [&](int ms) { return Clock::now() - since > std::chrono::milliseconds(ms); };
        auto quit = [] {
          RequestQuit();
          DisplayDevice()->PostMessage({WM_QUIT, 0, 0});
        };
        ToolkitHooks.beforeTurn = [&] {
          if (phase == 0 && MainMenu()) {
            // The main menu, as the program's first screen, starts the mission.
            MainMenu()->Show();
            MainMenu()->StartGameFromMenu(kStartMission, "SampleWorld");
            next();
          } else if (phase == 1 && GameScreen() && GameScreen()->Visible && GameSession().ready && DialogShown()) {
            // The mission's objectives window is closed by its key.
            DisplayDevice()->PostMessage({display::WM_KEYDOWN, VK_ESCAPE, 0});
            DisplayDevice()->PostMessage({display::WM_KEYUP, VK_ESCAPE, 0});
            next();
          } else if (phase == 2 && !DialogShown() && after(500)) {
            // Soldier 15 stands at (308, 784) of the map: with the view at (0, 400) he is drawn at
            // (308, 416) of the window.
            ViewOrigin = {0, 400};
            ClampViewport();
            x.InstantClick(display, 308, 408, 1);
            next();
          } else if (phase == 3 && Selection().leader && Selection().leader->id == 15) {
            selected = true;
            x.InstantClick(display, 250, 330, 3);
            next();
          } else if (phase == 4) {
            for (const std::string& order : SentOrders) ordered = ordered || order.find(">M0001:0015 ") != std::string::npos;
            if (ordered) quit();
          }
          if (phase < 5 && after(phase <= 1 ? 60000 : 20000)) {
            std::string forms;
            for (TDXControl* c : Desktop->Children)
              if (c->Visible) forms += " " + WideToUtf8(c->Name);
            ADD_FAILURE() << "the game did not get on from step " << phase << "; shown:" << forms;
            phase = 5;
            quit();
          }
        };
        RunMessageLoop(nullptr);
        ToolkitHooks.beforeTurn = nullptr;
      },
      {"SKIP", "WINDOW"}, [] { return display::CreateSdlDevice(); }));
  CommandQueueHooks.orderSent = nullptr;
  x.closeDisplay(display);
  unsetenv("DISPLAY");
  EXPECT_TRUE(selected);
  EXPECT_TRUE(ordered) << testing::PrintToString(SentOrders);
}

}  // namespace
}  // namespace zk
