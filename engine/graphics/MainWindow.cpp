/*
 * Runs the game's window and its primary and back surfaces, from opening through mode switches and
 * frames to shutdown. CreateMainWindowAndDisplay comes first; after it PumpDisplayMessages hands
 * the device's messages through MainWndProc to HandleMessage, which acts on them, posts follow-up
 * messages or passes them to DisplayHooks. IdleFrame draws and presents a frame, and
 * WaitForNextFrame uses up what is left of its period. DisplayState.active and DisplayState.ready
 * together gate drawing and mode changes, while DisplayMutex keeps a surface rebuild from
 * overlapping a presentation.
 */
#include "engine/graphics/MainWindow.h"

#include "engine/foundation/EReadException.h"

#include <algorithm>
#include <sys/utsname.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/Screenshots.h"

namespace zk {

using namespace display;

TDisplaySettings DisplaySettings;
TDisplayHooks DisplayHooks;
TDisplayState DisplayState;
// Held by ReinitSurfaces and by the presenting half of IdleFrame. It is recursive, so a thread
// that already holds it through LockDisplay can enter either of them without blocking itself.
std::recursive_mutex DisplayMutex;
// Steps counted since DisplayState.fpsWindowStart; DrawFpsCounter sets both back together, because
// FpsLine divides one by the time since the other.
int SimStepCount = 0;
// Text of the last exception that MainWndProc caught and logged. A later one overwrites it, and
// PendingWndProcDataError describes the same exception.
std::string PendingWndProcError;
bool PendingWndProcDataError = false;
TDisplayClock DisplayClock;

// Pair each call with UnlockDisplay on the same thread; a recursive mutex is released only after
// as many unlocks as locks.
void LockDisplay() { DisplayMutex.lock(); }
void UnlockDisplay() { DisplayMutex.unlock(); }

// The fallback counts nanoseconds, so without a counter of its own DisplayClock must have a
// frequency of 1,000,000,000. Replace counter and frequency together, or every duration comes out
// wrong.
int64_t ReadCounter() {
  if (DisplayClock.counter) return DisplayClock.counter();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The divisor is kept at 1 or more, so a frequency below 1000 cannot divide by zero. The result
// wraps after 2^32 ms, about 49.7 days; differences of two readings stay right across the wrap as
// long as they are taken in uint32_t.
uint32_t DisplayTickMs() { return uint32_t(ReadCounter() / std::max<int64_t>(DisplayClock.frequency / 1000, 1)); }

// Reads DisplayClock, so a global timer in this file has to be defined below it, as FrameTimer is.
TTimerSystem::TTimerSystem() : frequency_(DisplayClock.frequency), lastCounter_(ReadCounter()) {}

// Returns the seconds since the previous call and feeds both rates: the last interval for
// CurrentRate, the running sums for AverageRate.
double TTimerSystem::Tick() {
  int64_t now = ReadCounter();
  double dt = double(now - lastCounter_) / double(frequency_);
  lastCounter_ = now;
  lastInterval_ = dt;
  total_ += dt;
  ++count_;
  // The average starts afresh after three seconds so that it follows recent frames. Right after
  // this reset AverageRate gives 0 until the next Tick adds time.
  if (total_ >= 3) total_ = 0, count_ = 0;
  return dt;
}

// The rate implied by the last interval alone: 0.02 s gives 50. Two readings of the same counter
// value leave an interval of 0, which gives 0 instead of a division by zero.
int TTimerSystem::CurrentRate() const {
  return lastInterval_ > 0 ? int(std::nearbyint(1.0 / lastInterval_)) : 0;
}

int TTimerSystem::AverageRate() const { return total_ > 0 ? int(count_ / total_) : 0; }

// Counts frames into one-second windows and publishes each finished window in rate_. With noCount
// the time still advances but the frame is not counted. The return value is the count in the
// window still open, so it is 0 on the call that closes one.
int TTickTimerSystem::CountFrame(bool noCount) {
  int64_t now = ReadCounter();
  seconds_ += double(now - lastFrameCounter_) / double(frequency_);
  lastFrameCounter_ = now;
  if (!noCount) ++frameCount_;
  if (seconds_ >= 1) {
    // Keeps the remainder so that windows do not drift: 0.98 s plus a frame of 0.05 s leaves 0.03
    // s for the next window.
    seconds_ -= 1;
    rate_ = frameCount_;
    frameCount_ = 0;
    // After a long stall the leftover is dropped. A 2.5 s gap would otherwise close further
    // windows on the following calls, each with hardly a frame in it.
    if (seconds_ >= 1) seconds_ = 0;
  }
  return frameCount_;
}

TTickTimerSystem FrameTimer;
// One timer: the idle routine's clock and the count of the ticks the game screen runs.
TTickTimerSystem& TickTimer = FrameTimer;

namespace {

// Set by CreateMainWindowAndDisplay; an empty one is skipped.
std::function<void(uint32_t, uint8_t)> gKeyDown, gKeyUp;
std::vector<std::unique_ptr<TSurf>> gDisplaySurfaces;  // the cursor and interface surfaces made here
// Borrowed pointers into gDisplaySurfaces, set by LoadMouseCursorSurfaces and cleared with the
// list in ShutdownDisplay.
TSurf* gCursor[3] = {nullptr, nullptr, nullptr};

std::string Hex8(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// The list owns the surface. Holding it by unique_ptr keeps the returned pointer valid when the
// vector grows; it dies when its entry is erased or the list is cleared.
TSurf* MakeSurface(const std::string& name) {
  gDisplaySurfaces.push_back(std::make_unique<TSurf>(name, nullptr, false));
  return gDisplaySurfaces.back().get();
}

void ActivateCursorSurfaces() {
  for (const char* n : {"PodkladFalse", "PodkladTrue", "MouseSurf", "MysBuf"})
    if (TSurf* s = FindDisplaySurface(n)) s->Activate();
}

// Modifier bits for the key handlers: 1 Shift, 2 Alt, 4 Control, so Shift with Control gives 5.
uint8_t ShiftByte() {
  Device* d = DisplayDevice();
  return uint8_t((d->IsKeyDown(VK_SHIFT) ? 1 : 0) | (d->IsKeyDown(VK_MENU) ? 2 : 0) |
                 (d->IsKeyDown(VK_CONTROL) ? 4 : 0));
}

void Post(uint32_t msg, uintptr_t w = 0, intptr_t l = 0) { DisplayDevice()->PostMessage({msg, w, l}); }

void Dispatch(uint32_t msg, uintptr_t w, intptr_t l) {
  if (DisplayHooks.dispatchMessage) DisplayHooks.dispatchMessage({msg, w, l});
}

void InvalidateDesktop() {
  if (DisplayHooks.invalidateDesktop) DisplayHooks.invalidateDesktop();
}

bool ModalForm() { return DisplayHooks.modalFormActive && DisplayHooks.modalFormActive(); }

// Pads with zeros to four characters, so 60 becomes "0060"; longer numbers are kept whole.
std::string Pad4(long v) {
  std::string s = std::to_string(v);
  while (s.size() < 4) s = "0" + s;
  return s;
}

// A screenshot that could not be saved is said to the player (a full disk, a folder that
// cannot be written) and in the log.
void ScreenshotFailed(const std::string& why) {
  const std::string text = "The screenshot could not be saved: " + why;
  GraphicsLog(13, text);
  if (DisplayHooks.messageBox) DisplayHooks.messageBox("ZerkFull", text);
}

void HandleKeyDown(uint32_t msg, uintptr_t key, intptr_t lParam) {
  Device* d = DisplayDevice();
  // Tab with an arrow key nudges the window by 8 pixels and consumes the key. The table index
  // relies on the key codes running left, up, right, down without a gap.
  if (d->IsKeyDown(VK_TAB) && key >= VK_LEFT && key <= VK_DOWN) {
    static const int kMove[4][2] = {{-8, 0}, {0, -8}, {8, 0}, {0, 8}};
    d->MoveWindow(kMove[key - VK_LEFT][0], kMove[key - VK_LEFT][1]);
    return;
  }
  const bool ctrl = d->IsKeyDown(VK_CONTROL), alt = d->IsKeyDown(VK_MENU);
  // Developer keys need Control without Alt. F11 and F12 end here, but F5 and F8 carry on to the
  // key handler and the plain keys below, so Control+F8 also invalidates the desktop.
  if (ctrl && !alt && DisplaySettings.developer) {
    if (key == VK_F5 && DisplayHooks.showTestDialog) DisplayHooks.showTestDialog();
    if (key == VK_F8 && DisplayHooks.showColorDialog) DisplayHooks.showColorDialog();
    if (key == VK_CANCEL) GraphicsFatalExit("Bye!");
    if (key == VK_F11) {
      if (DisplayHooks.stopAllSounds) DisplayHooks.stopAllSounds();
      return;
    }
    if (key == VK_F12) {
      std::string name, why;
      if (!SaveScreenshotTga(false, name, &why)) ScreenshotFailed(why);
      return;
    }
  }
  // An exception from the handler stops here, so the key still gets its built-in action below and
  // MainWndProc does not record the error.
  if (gKeyDown) {
    try {
      gKeyDown(uint32_t(key), ShiftByte());
    } catch (...) {
    }
  }
  if (key == VK_F6) {
    Post(WM_COMMAND, 1002);
  } else if (key == VK_F8) {
    InvalidateDesktop();
  } else if (key == VK_F12) {
    std::string name, why;
    if (!SaveScreenshotBmp(name, &why)) ScreenshotFailed(why);
  } else if (!(DisplayHooks.restrictedKeys && DisplayHooks.restrictedKeys()) || key == VK_SPACE ||
             key == VK_PRIOR || key == VK_NEXT || key == VK_F10) {
    // While restrictedKeys holds, only Space, Page Up, Page Down and F10 get this far. F6, F8 and
    // F12 are used up by the branches above in either case.
    Dispatch(msg, key, lParam);
  }
}

intptr_t HandleMessage(uint32_t msg, uintptr_t w, intptr_t l) {
  auto& st = DisplayState;
  switch (msg) {
    case WM_DESTROY:
      st.shuttingDown = DisplayShuttingDown = true;
      GraphicsLog(2, "wm_destroy");
      if (DisplayHooks.setQuitFlag) DisplayHooks.setQuitFlag();
      return 0;
    case WM_MOVE:
      // Moves are remembered only for a live window; those that arrive in full screen or during a
      // surface rebuild would overwrite the player's position.
      if (st.active && st.ready && st.windowed) {
        // Each half of lParam is a signed 16-bit coordinate: 0xFFF8 means -8, a window partly off
        // the left edge.
        st.windowX = int16_t(l & 0xFFFF);
        st.windowY = int16_t((l >> 16) & 0xFFFF);
      }
      return 0;
    case WM_SIZE:
      st.active = !(w == SIZE_MINIMIZED || w == SIZE_MAXHIDE);
      return 0;
    case WM_CLOSE:
      if (ModalForm()) return 0;
      // The flags go up before stopThreads is called. The posted WM_DESTROY then makes
      // PumpDisplayMessages return false.
      st.shuttingDown = DisplayShuttingDown = true;
      GraphicsLog(2, "wm_close");
      if (DisplayHooks.stopThreads) DisplayHooks.stopThreads();
      Post(WM_DESTROY);
      return 0;
    case WM_ACTIVATEAPP: {
      bool becoming = (w == 1 || w == 2);
      if (becoming && FindDisplaySurface("MouseSurf")) ActivateCursorSurfaces();
      // A window goes on drawing after it loses the focus; a full-screen display pauses until it
      // is activated again.
      st.active = becoming || st.windowed;
      // Alt may have been released while another program had the focus, as after Alt+Tab. This
      // key-up keeps the handlers from believing it is still held.
      if (st.active) Post(WM_KEYUP, VK_MENU);
      return 0;
    }
    case WM_SETCURSOR:
      return 1;
    case WM_NCHITTEST:
      return st.windowed ? 0 : 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      HandleKeyDown(msg, w, l);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (gKeyUp) {
        try {
          gKeyUp(uint32_t(w), ShiftByte());
        } catch (...) {
        }
      }
      Dispatch(msg, w, l);
      return 0;
    case WM_CHAR:
      Dispatch(msg, w, l);
      return 0;
    case WM_COMMAND:
      if (w == 1001) {
        if (!ModalForm()) Post(WM_CLOSE);
      } else if (w == 1002 || w == 1003) {
        // 1002 switches between window and full screen, 1003 rebuilds the surfaces in the present
        // mode. Clearing ready for the duration makes a nested command, a WM_MOVE or an IdleFrame
        // leave the half-built display alone.
        if (st.active && st.ready) {
          st.ready = false;
          if (w == 1002) st.windowed = !st.windowed;
          ReinitSurfaces();
          st.ready = true;
        }
      }
      return 0;
    case WM_SYSCOMMAND:
      if (w == 1002 || w == SC_MAXIMIZE) Post(WM_COMMAND, 1002);
      return 0;
    case WM_TIMER:
      // Repeats the last mouse move so that its receiver keeps getting moves while the mouse
      // rests. An interval of 0 turns this off.
      if (w == 666 && st.mouseRepeatInterval != 0) Post(WM_MOUSEMOVE, st.lastMouseMove.wParam, st.lastMouseMove.lParam);
      return 0;
    case WM_CLEAR:
      return 0;
    default:
      if ((msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONDBLCLK) || msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP ||
          msg == WM_MOUSEWHEEL) {
        // Tested before the move is stored, so a move dropped here does not become the one that
        // WM_TIMER repeats.
        if (DisplayHooks.mouseInputOff && DisplayHooks.mouseInputOff()) return 0;
        if (msg == WM_MOUSEMOVE) st.lastMouseMove = {msg, w, l};
        Dispatch(msg, w, l);
      }
      return 0;
  }
}

}  // namespace

// Searches by exact name and returns null when there is none; the first match wins.
TSurf* FindDisplaySurface(const std::string& name) {
  for (auto& s : gDisplaySurfaces)
    if (s->name == name) return s.get();
  return nullptr;
}

// Lets go of the device surfaces before leaving. A text that begins with a space is shown as it
// is; others get the code, so code 1 ends in "(Error code 00000001)".
void FatalDisplayError(int32_t code, const std::string& text) {
  ReleaseDisplayObjects();
  std::string t = text;
  if (t.empty() || t[0] != ' ') t += " . (Error code " + Hex8(uint32_t(code)) + ")";
  GraphicsFatalExit(t);
}

void LogSystemInfo() {
  int major = 0, minor = 0, build = 0;
  utsname u{};
  // If uname fails, or the release text does not begin with numbers, the parts not read stay 0 and
  // the line is still logged. The screen size is written in hexadecimal: 800 by 600 ends the line
  // with [1A3203D258].
  if (uname(&u) == 0) std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
  char line[160];
  std::snprintf(line, sizeof line, "FLAGS:1%d2%d3%d%s [1A%x3D%x]", major, minor, build + 2134, "",
                unsigned(DisplaySettings.screenWidth), unsigned(DisplaySettings.screenHeight));
  GraphicsLog(2, line);
}

void MakeGammaRamp(int brightness, int gamma) {
  // A gamma beyond the options' range (a hand-edited setting) is taken at its end; a brightness
  // beyond a whole channel changes nothing more.
  gamma = std::clamp(gamma, 0, kLargestGamma);
  brightness = std::clamp(brightness, -255, 255);
  // k sets how strongly the curve lifts the middle tones. Gammas up to 4 round to k = 0, which
  // needs the straight line below, since the formula would divide 0 by 0. The ends stay fixed at 0
  // and 255. Gamma 10 gives k = 2, and level 128 becomes 145.
  int k = int(std::nearbyint(std::exp(gamma / 10.0) - 1));
  uint16_t ramp[256];
  for (int i = 0; i < 256; ++i) {
    int v = k == 0 ? i
                   : int(std::nearbyint((std::log(k / 255.0 * i + M_E) - 1) / (std::log(k + M_E) - 1) * 255));
    v = std::clamp(v + brightness, 0, 255);
    // Scales an 8-bit level to the ramp's 16 bits: 145 becomes 37120.
    ramp[i] = uint16_t(v * 256);
  }
  DisplayDevice()->SetGammaRamp(ramp, ramp, ramp);
}

// Drops the device surfaces but keeps the TSurf objects, so InitPrimaryAndBackSurfaces can fill
// them again. The null tests matter when opening the window fails, before either object has been
// made.
int ReleaseDisplayObjects() {
  GraphicsLog(2, "ReleaseAllObjects");
  if (BackSurf) BackSurf->surface.reset();
  if (PrimSurf) PrimSurf->surface.reset();
  return 0;
}

// Sets the mode first, because the pixel format and the new surfaces depend on it. It fills the
// existing PrimSurf and BackSurf and skips a null one, so both must be made before the first call.
int InitPrimaryAndBackSurfaces() {
  GraphicsLog(2, "(Re)initializing primary & back surfaces.");
  const int w = DisplaySettings.screenWidth, h = DisplaySettings.screenHeight;
  const std::string dim = std::to_string(w) + "x" + std::to_string(h);
  Device* d = DisplayDevice();
  if (DisplayState.windowed) {
    GraphicsLog(2, "Running in window. ReqScrDim:" + dim);
    // Presentation style follows the mode: a window copies the picture, full screen flips.
    // IdleFrame chooses its cursor handling by this flag.
    DisplayState.blitPresentation = true;
    if (int32_t r = d->SetMode(true, w, h); r != DD_OK)
      FatalDisplayError(r, "Cannot run in a WINDOW with current desktop settings. Try setting your desktop to " + dim +
                               " High Color(16 bit)");
  } else {
    GraphicsLog(2, "Running in FullScreen mode. ReqScrDim:" + dim);
    int32_t r = d->SetMode(false, w, h);
    if (r == DDERR_OUTOFVIDEOMEMORY)
      FatalDisplayError(r, " Your graphics card does not have enough video memory. Please choose lower graphics "
                           "resolution");
    if (r != DD_OK)
      FatalDisplayError(r, "Video mode " + dim + " High Color(16 bit) is not available. Try lower resolution");
    DisplayState.blitPresentation = false;
  }
  MakeGammaRamp(DisplaySettings.brightness, DisplaySettings.gamma);
  // The masks tell whether green has 6 bits (565) or 5 (555). Colour conversion depends on the
  // answer, so other layouts are refused.
  PixelMasks m = d->PrimaryMasks();
  if (m.red == 0xF800 && m.green == 0x07E0 && m.blue == 0x001F)
    IsDisplay565 = true;
  else if (m.red == 0x7C00 && m.green == 0x03E0 && m.blue == 0x001F)
    IsDisplay565 = false;
  else
    FatalDisplayError(DDERR_WRONGMODE, "Unsupported display pixel format");
  // The surfaces made below start out black, so the whole desktop has to be drawn again.
  InvalidateDesktop();
  for (TSurf* s : {PrimSurf, BackSurf}) {
    if (!s) continue;
    s->width = w;
    s->height = h;
    s->surface = d->CreateSurface(w, h, false);
    s->FillRect(0, 0, w, h, 0);
  }
  LetterSpacing = w == 640 ? 0 : 1;
  return 0;
}

int ReinitSurfaces() {
  std::lock_guard<std::recursive_mutex> guard(DisplayMutex);
  ReleaseDisplayObjects();
  int r = InitPrimaryAndBackSurfaces();
  // The cursor surfaces do not exist during start-up, hence the test; after a mode change they
  // have to be activated again for the new display.
  if (FindDisplaySurface("MouseSurf")) ActivateCursorSurfaces();
  return r;
}

int ReinitAfterModeChange() { return ReinitSurfaces(); }

// Goes up by one per call of LoadMouseCursorSurfaces, not per picture.
std::atomic<uint32_t> CursorPicturesLoaded{0};

void LoadMouseCursorSurfaces() {
  ++CursorPicturesLoaded;
  static const char* kImages[3] = {"sipka2", "sipka_hodiny", "sipka_dead"};
  for (int n = 0; n < 3; ++n) {
    std::string name = "MouseCursor" + std::to_string(n);
    // On a reload the old surface of this name is destroyed first, otherwise FindDisplaySurface
    // would go on finding it. Pointers to the old cursor surfaces kept elsewhere are invalid
    // afterwards.
    std::erase_if(gDisplaySurfaces, [&](const std::unique_ptr<TSurf>& s) { return s->name == name; });
    TSurf* s = MakeSurface(name);
    s->SetImage(std::string(kImages[n]) + ".tga");
    s->systemMemory = true;
    s->Activate();
    gCursor[n] = s;
  }
}

// Opens the window and builds what IdleFrame needs. The handlers are stored before the window
// opens, so its first key messages can already reach them.
bool CreateMainWindowAndDisplay(std::function<void(uint32_t, uint8_t)> keyDown,
                                std::function<void(uint32_t, uint8_t)> keyUp) {
  gKeyDown = std::move(keyDown);
  gKeyUp = std::move(keyUp);
  auto& st = DisplayState;
  st.cursorToggle = false;
  st.windowed = DisplaySettings.windowed;
  st.shuttingDown = DisplayShuttingDown = false;
  Device* d = DisplayDevice();
  std::string error;
  WindowConfig wc{"Brenmark", DisplaySettings.windowX, DisplaySettings.windowY, DisplaySettings.screenWidth,
                  DisplaySettings.screenHeight, st.windowed};
  if (!d->OpenWindow(wc, error)) FatalDisplayError(1, "CreateWindow Failed");
  st.windowX = wc.x;
  st.windowY = wc.y;
  GraphicsLog(2, "Preparing to DirectDrawCreate");
  LogSystemInfo();
  GraphicsLog(2, "Finished DirectDrawCreate");
  // Both must exist before InitPrimaryAndBackSurfaces runs, since it passes over null pointers and
  // would leave them without device surfaces.
  PrimSurf = MakeSurface("PrimSurf");
  BackSurf = MakeSurface("BackSurf");
  PrimSurf->isPrimaryOrBack = BackSurf->isPrimaryOrBack = true;
  if (InitPrimaryAndBackSurfaces() != 0) return false;

  TSurf* mouse = MakeSurface("MouseSurf");
  mouse->SetImage("sipka2.tga");
  mouse->colorKey = int32_t(0x80000000u);
  LoadMouseCursorSurfaces();
  MakeSurface("PodkladFalse")->SetSize(64, 64, true);
  MakeSurface("PodkladTrue")->SetSize(64, 64, true);
  MakeSurface("MysBuf")->SetSize(128, 128, true);
  TSurf* scroll = MakeSurface("ScrollbarImages");
  scroll->SetImage("ScrollbarImage.tga");
  scroll->colorKey = 255;
  TSurf* faces = MakeSurface("FaceIconsSurf");
  faces->SetImage("FaceIcons.tga");
  faces->colorKey = 255;
  // Repeat the round until all four are active; a display that never comes up is a fatal error.
  for (int round = 0;; ++round) {
    // Activate stands on the left of the && so that each surface is tried in each round, even
    // after another has failed. The error comes when the 101st round fails too.
    bool all = true;
    for (const char* n : {"PodkladFalse", "PodkladTrue", "MouseSurf", "MysBuf"})
      all = FindDisplaySurface(n)->Activate() && all;
    if (all) break;
    if (round == 100) FatalDisplayError(DDERR_GENERIC, "Cannot activate the cursor surfaces");
  }
  st.lastFrameTime = DisplayTickMs();
  st.fpsWindowStart = st.lastFrameTime;
  if (DisplayHooks.startThreads) DisplayHooks.startThreads();
  // Set last, once the surfaces are up, so that IdleFrame and the mode commands do nothing before
  // this point. The threads started above may run before it.
  st.active = true;
  st.ready = true;
  return true;
}

// t is the length of the counting window in milliseconds. At 0 the line is empty, which avoids a
// division by zero; 90 steps in 1500 ms show as SPS 0060.
std::string FpsLine(uint32_t t) {
  if (t == 0) return {};
  long sps = long(std::nearbyint(SimStepCount / (t / 1000.0)));
  std::string line = "FPS: " + Pad4(FrameTimer.CurrentRate()) + " AFPS: " + Pad4(FrameTimer.AverageRate()) +
                     " TPS: " + Pad4(TickTimer.Rate()) + " SPS: " + Pad4(sps) + " tck: " +
                     Pad4(DisplayHooks.multiplayerTick ? DisplayHooks.multiplayerTick() : 0);
  if (DisplayHooks.multiplayerStatus) line += DisplayHooks.multiplayerStatus();
  return line;
}

void DrawFpsCounter() {
  if (!BackSurf || !BackSurf->Lock()) return;
  uint32_t now = DisplayTickMs();
  uint32_t t = now - DisplayState.fpsWindowStart;
  std::string line = FpsLine(t);
  // The line was built before this reset, so it still shows the finished window. Restarting every
  // two seconds or so keeps the step rate current.
  if (t > 2000) {
    DisplayState.fpsWindowStart = now;
    SimStepCount = 0;
  }
  // Other text on the back surface uses this font field too, so it is put back after drawing.
  const TDXFont* saved = BackSurf->font;
  BackSurf->font = DefaultFont();
  BackSurf->TextOut(3, 3, 0, 0xFFFFFF, 0xFFFFFF, std::u16string(line.begin(), line.end()), 1, 0,
                    DisplaySettings.screenWidth);
  BackSurf->font = saved;
  BackSurf->Unlock();
}

// Returns false without drawing while the display is inactive or being rebuilt. The frame time and
// the music are updated even then, so WaitForNextFrame still paces the loop and the music goes on.
bool IdleFrame() {
  auto& st = DisplayState;
  st.lastFrameTime = DisplayTickMs();
  if (DisplayHooks.updateMusic) DisplayHooks.updateMusic();
  if (!(st.active && st.ready)) return false;
  FrameTimer.Tick();
  const bool hidden = DisplayHooks.cursorHidden && DisplayHooks.cursorHidden();
  // When flipping, the desktop must not be drawn over a leftover cursor, so the pixels under it
  // are put back first. The lock ends with this block and is not held here while drawDesktop runs.
  if (!st.blitPresentation && !hidden && DisplayHooks.restoreCursorBackground) {
    std::lock_guard<std::recursive_mutex> guard(DisplayMutex);
    DisplayHooks.restoreCursorBackground(st.cursorToggle ? 1 : 0);
  }
  uint32_t start = DisplayTickMs();
  if (DisplayHooks.drawDesktop) DisplayHooks.drawDesktop();
  st.drawTime = DisplayTickMs() - start;
  if (!DisplaySettings.disableFpsCounter) DrawFpsCounter();

  std::lock_guard<std::recursive_mutex> guard(DisplayMutex);
  if (DisplayHooks.prepareCursorSurface) DisplayHooks.prepareCursorSurface();
  // Flipping alternates between two saved cursor backgrounds, one per frame; a copying display
  // keeps to the same one.
  if (!st.blitPresentation) st.cursorToggle = !st.cursorToggle;
  Device* d = DisplayDevice();
  // Only a display that is still busy causes another try, up to 100 in all. The cursor is taken
  // off after each Present, so each try draws it again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (st.blitPresentation) {
      if (DisplayHooks.moveSoftCursor) DisplayHooks.moveSoftCursor();
    } else if (DisplayHooks.drawSoftCursor) {
      DisplayHooks.drawSoftCursor();
    }
    int32_t r = BackSurf && BackSurf->surface ? d->Present(*BackSurf->surface, DisplaySettings.vsync)
                                              : DDERR_SURFACELOST;
    if (DisplayHooks.restoreCursorBackground)
      DisplayHooks.restoreCursorBackground(st.blitPresentation ? (st.cursorToggle ? 0 : 1) : (st.cursorToggle ? 1 : 0));
    // Restores the primary surface first and then asks whether the back surface survived. A
    // missing surface counts as lost. This frame is given up either way.
    if (r == DDERR_SURFACELOST) {
      GraphicsLog(2, "Restoring primary");
      int32_t rr = PrimSurf && PrimSurf->surface ? PrimSurf->surface->Restore() : DDERR_SURFACELOST;
      if (rr == DD_OK) rr = BackSurf && BackSurf->surface ? BackSurf->surface->IsLost() : DDERR_SURFACELOST;
      // Posted instead of called, so the rebuild runs from message handling and not in the middle
      // of this presentation.
      if (rr == DDERR_WRONGMODE || rr == DDERR_SURFACELOST) Post(WM_COMMAND, 1003);
      if (rr != DD_OK)
        GraphicsLog(2, "Failed to restore primary: " + Hex8(uint32_t(rr)));
      else
        InvalidateDesktop();
      break;
    }
    if (r == DDERR_WASSTILLDRAWING) continue;
    if (r != DD_OK) GraphicsLog(2, "Failed Flip " + Hex8(uint32_t(r)));
    break;
  }
  return true;
}

// Waits for the rest of the frame period or until dueInMs, whichever is shorter. With a period of
// 16 ms, 10 ms spent and dueInMs 4, it waits 4 ms. The comparison before subtracting keeps a late
// frame from wrapping to a huge wait.
void WaitForNextFrame(uint32_t dueInMs) {
  const uint32_t spent = DisplayTickMs() - DisplayState.lastFrameTime;
  const uint32_t frameLeft = spent < kDisplayFramePeriodMs ? kDisplayFramePeriodMs - spent : 0;
  const uint32_t wait = std::min(frameLeft, dueInMs);
  if (wait > 0) DisplayDevice()->WaitMessage(wait);
}

// Keeps a standard exception in one message from ending the message loop. Texts that contain
// "socket" are dropped without a log entry; the rest are logged and left in PendingWndProcError.
intptr_t MainWndProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  try {
    return HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    std::string text = e.what();
    if (text.find("socket") != std::string::npos) return 0;
    GraphicsLog(16, "WndProc reached with exception:");
    GraphicsLog(16, "-> " + text);
    PendingWndProcError = text;
    PendingWndProcDataError = IsDataError(e);
    return 0;
  }
}

// Empties the queue. It goes on after WM_DESTROY so that the messages behind it are handled too,
// and only then reports false.
bool PumpDisplayMessages() {
  Message m;
  bool alive = true;
  while (DisplayDevice()->PollMessage(m)) {
    MainWndProc(m.msg, m.wParam, m.lParam);
    if (m.msg == WM_DESTROY) alive = false;
  }
  return alive;
}

void ShutdownDisplay(bool full) {
  if (!full) return;
  GraphicsLog(2, "Desktop.Hide");
  if (DisplayHooks.hideDesktop) DisplayHooks.hideDesktop();
  // Surfaces are released while their TSurf objects still exist; clearing the list then destroys
  // those objects, and PrimSurf, BackSurf and gCursor are nulled because they pointed into it.
  // Releasing after the clear would follow dead pointers.
  FreeAllSurfaces();
  ReleaseDisplayObjects();
  gDisplaySurfaces.clear();
  gCursor[0] = gCursor[1] = gCursor[2] = nullptr;
  PrimSurf = BackSurf = nullptr;
  Device* d = DisplayDevice();
  // Counted after everything owned here is gone and before the device closes, so what remains was
  // kept alive by someone else.
  int count = d->LiveSurfaces();
  if (count != 0) {
    std::string text = std::to_string(count) + " surface(s) not correctly released.";
    GraphicsLog(2, text);
    if (DisplayHooks.messageBox) DisplayHooks.messageBox("Debug warning", text);
  }
  d->Close();
  DisplayState.ready = false;
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots DisplayHookSlots() {
  // The names are written out by hand, so a hook added to the table needs its own row here to be
  // reported.
  const auto& h = DisplayHooks;
  return {
      {"keyDown", HookSet(h.keyDown)},
      {"keyUp", HookSet(h.keyUp)},
      {"drawDesktop", HookSet(h.drawDesktop)},
      {"invalidateDesktop", HookSet(h.invalidateDesktop)},
      {"hideDesktop", HookSet(h.hideDesktop)},
      {"dispatchMessage", HookSet(h.dispatchMessage)},
      {"modalFormActive", HookSet(h.modalFormActive)},
      {"restrictedKeys", HookSet(h.restrictedKeys)},
      {"mouseInputOff", HookSet(h.mouseInputOff)},
      {"updateMusic", HookSet(h.updateMusic)},
      {"startThreads", HookSet(h.startThreads)},
      {"stopThreads", HookSet(h.stopThreads)},
      {"showTestDialog", HookSet(h.showTestDialog)},
      {"showColorDialog", HookSet(h.showColorDialog)},
      {"stopAllSounds", HookSet(h.stopAllSounds)},
      {"restoreCursorBackground", HookSet(h.restoreCursorBackground)},
      {"prepareCursorSurface", HookSet(h.prepareCursorSurface)},
      {"drawSoftCursor", HookSet(h.drawSoftCursor)},
      {"moveSoftCursor", HookSet(h.moveSoftCursor)},
      {"cursorHidden", HookSet(h.cursorHidden)},
      {"multiplayerTick", HookSet(h.multiplayerTick)},
      {"multiplayerStatus", HookSet(h.multiplayerStatus)},
      {"setQuitFlag", HookSet(h.setQuitFlag)},
      {"messageBox", HookSet(h.messageBox)},
  };
}

}  // namespace zk
