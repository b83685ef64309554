// The main window and the display: creation, the window procedure, one frame per idle round,
// the frame-rate line, window / full-screen switching, recovery from lost surfaces, shutdown.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/graphics/Surfaces.h"
#include "platform/display/Display.h"

namespace zk {

// What start-up chooses before the window is made (from the command line and the settings).
struct TDisplaySettings {
  int screenWidth = 1024, screenHeight = 768;
  bool windowed = true;
  int windowX = 0, windowY = 0;
  bool developer = false;          // developer keys
  bool disableFpsCounter = true;   // "DisableFpsCounter" (default 1); ENABLEFPSCOUNTER turns it on
  bool vsync = true;               // DISABLEVSYNC / ENABLEVSYNC
  int forceRefresh = 0;            // "ForceRefresh"
  int gameDepth = 16;              // CUSTOMBPP: 16 or 24
  int gamma = 0, brightness = 0;   // hardware gamma ramp
  std::string programFolder;       // disk folder for screenshots (empty: current folder)
};
extern TDisplaySettings DisplaySettings;

// What the display calls of the interface toolkit and the other subsystems; all optional.
struct TDisplayHooks {
  std::function<void(uint32_t key, uint8_t shift)> keyDown, keyUp;
  std::function<void()> drawDesktop;        // draws the control tree into BackSurf
  std::function<void()> invalidateDesktop;  // the next frame redraws everything
  std::function<void()> hideDesktop;
  std::function<void(const display::Message&)> dispatchMessage;
  std::function<bool()> modalFormActive;
  std::function<bool()> restrictedKeys;  // only Space, Page Up, Page Down and F10 reach the controls
  std::function<bool()> mouseInputOff;
  std::function<void()> updateMusic;
  std::function<void()> startThreads;  // the mouse thread and the master-server thread
  std::function<void()> stopThreads;   // WM_CLOSE: stop and wait for them
  std::function<void()> showTestDialog, showColorDialog, stopAllSounds;
  std::function<void(int buffer)> restoreCursorBackground;
  std::function<void()> prepareCursorSurface, drawSoftCursor, moveSoftCursor;
  std::function<bool()> cursorHidden;
  std::function<int()> multiplayerTick;
  std::function<std::string()> multiplayerStatus;  // empty outside a multiplayer game
  std::function<void()> setQuitFlag;
  std::function<void(const std::string& title, const std::string& text)> messageBox;
};
extern TDisplayHooks DisplayHooks;

struct TDisplayState {
  bool windowed = true;
  bool active = false;
  bool ready = false;
  bool blitPresentation = true;
  bool cursorToggle = false;
  bool shuttingDown = false;
  int windowX = 0, windowY = 0;
  uint32_t lastFrameTime = 0;
  int mouseRepeatInterval = 0;
  display::Message lastMouseMove;
  uint32_t drawTime = 0;
  uint32_t fpsWindowStart = 0;
};
extern TDisplayState DisplayState;
extern std::recursive_mutex DisplayMutex;
void LockDisplay();
void UnlockDisplay();

// Simulation steps counted for the frame-rate line (the main loop adds one per step).
extern int SimStepCount;
inline void IncSimStepCount() { ++SimStepCount; }
// The text a window-procedure exception leaves for the main loop to raise, and whether it was an
// error of a definition file (a mod's damaged data met in a command, say), raised again as one.
extern std::string PendingWndProcError;
extern bool PendingWndProcDataError;

// Clock of the display: a counter and its frequency (tests replace them).
struct TDisplayClock {
  std::function<int64_t()> counter;
  int64_t frequency = 1000000000;
};
extern TDisplayClock DisplayClock;
int64_t ReadCounter();
uint32_t DisplayTickMs();

class TTimerSystem {
 public:
  TTimerSystem();
  virtual ~TTimerSystem() = default;
  double Tick();
  int CurrentRate() const;
  int AverageRate() const;

 protected:
  int64_t frequency_;
  int64_t lastCounter_;
  double lastInterval_ = 0, total_ = 0;
  int count_ = 0;
};

class TTickTimerSystem : public TTimerSystem {
 public:
  int CountFrame(bool noCount);
  int Rate() const { return rate_; }

 private:
  int64_t lastFrameCounter_ = ReadCounter();
  int frameCount_ = 0, rate_ = 0;
  double seconds_ = 0;
};
extern TTickTimerSystem FrameTimer;  // the frame clock of the idle routine
extern TTickTimerSystem& TickTimer;  // the same timer, counting game-screen ticks

bool CreateMainWindowAndDisplay(std::function<void(uint32_t, uint8_t)> keyDown,
                                std::function<void(uint32_t, uint8_t)> keyUp);
int InitPrimaryAndBackSurfaces();
int ReleaseDisplayObjects();
int ReinitSurfaces();
int ReinitAfterModeChange();
bool IdleFrame();
// The time of a display frame when the display does not pace the frames itself.
inline constexpr uint32_t kDisplayFramePeriodMs = 16;
// After a frame: waits until the display's next frame is due (the frame began at
// DisplayState.lastFrameTime), `dueInMs` have passed (the game's next tick) or a message
// arrives, so that an idle program does not draw faster than the screen shows.
void WaitForNextFrame(uint32_t dueInMs = kDisplayFramePeriodMs);
void DrawFpsCounter();
std::string FpsLine(uint32_t elapsedMs);
intptr_t MainWndProc(uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Hands every waiting message of the device to the window procedure; false once WM_DESTROY came.
bool PumpDisplayMessages();
void LogSystemInfo();
void LoadMouseCursorSurfaces();
// Counts the loads of the cursor pictures (a mod switch loads them anew).
extern std::atomic<uint32_t> CursorPicturesLoaded;
void ShutdownDisplay(bool full);
[[noreturn]] void FatalDisplayError(int32_t code, const std::string& text);
// The slider ranges of gamma and brightness; MakeGammaRamp takes a gamma beyond its range at its end.
constexpr int kLargestGamma = 30, kLargestBrightness = 60;
void MakeGammaRamp(int brightness, int gamma);
// The desktop's colour depth never needs switching: the device converts 16-bit frames for any
// desktop. Kept for the run routine, which calls them around the game.
inline void SetDesktopDepthForWindow() {}
inline void RestoreDesktopDepth() {}
// Named surfaces made by the display (none before CreateMainWindowAndDisplay).
TSurf* FindDisplaySurface(const std::string& name);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots DisplayHookSlots();
}  // namespace zk
