#include "engine/ui/UMouseCursor.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/Colors.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "platform/display/Display.h"
#include "engine/ui/UDXControls.h"

namespace zk {

namespace {

constexpr int kHotSpot = 17, kSize = 64;
std::atomic<bool> g_hidden{false};
std::atomic<int> g_chosen{0};
std::atomic<bool> g_stop{false};
std::thread g_watchdog;
int g_shown = -1;  // the picture in MouseSurf; 3 the game's cursor picture
const TLayer* g_game = nullptr;

struct TSaved {
  bool valid = false;
  int x = 0, y = 0;
};
TSaved g_saved[2];

TSurf* Named(const char* name) { return FindDisplaySurface(name); }
// The busy and not-responding pictures as the window system's cursor: the load of the cursor
// pictures they were made from (0 none yet), and the one shown (-1 none: the frames carry the
// cursor).
uint32_t g_given = 0;
std::atomic<int> g_system{-1};

// Hands the busy and the third picture to the display as system cursors, once for each set of
// cursor surfaces (a mod switch loads new ones). Runs on the thread that presents frames.
void GiveSystemCursors() {
  const uint32_t loaded = CursorPicturesLoaded.load();
  if (loaded == g_given) return;
  g_given = loaded;
  for (int n = 1; n <= 2; ++n) {
    TSurf* picture = Named(("MouseCursor" + std::to_string(n)).c_str());
    display::Surface* s = picture ? picture->surface.get() : nullptr;
    if (!s || s->width() <= 0 || s->height() <= 0) {
      DisplayDevice()->SetCursorPicture(n, nullptr, 0, 0, 0, 0, 0, IsDisplay565);
      continue;
    }
    const int w = std::min(s->width(), kSize), h = std::min(s->height(), kSize);
    std::vector<uint16_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      std::memcpy(pixels.data() + size_t(y) * size_t(w), s->Pixels() + size_t(y) * size_t(s->pitch()), size_t(w) * 2);
    DisplayDevice()->SetCursorPicture(n, pixels.data(), w, h, kHotSpot, kHotSpot, 0, IsDisplay565);
  }
}

// Saves the area under the cursor into the buffer of the parity, then draws the cursor there.
void PutCursor(int parity) {
  TSurf *mouse = Named("MouseSurf"), *buffer = Named(parity ? "PodkladTrue" : "PodkladFalse");
  if (!BackSurf || !mouse || !buffer || g_hidden) return;
  const int x = DesktopMousePosX - kHotSpot, y = DesktopMousePosY - kHotSpot;
  buffer->Draw(0, 0, BackSurf, x, y, kSize, kSize, 0);
  g_saved[parity] = {true, x, y};
  BackSurf->Draw(x, y, mouse, 0, 0, kSize, kSize, 0);  // through its colour key 0
}

void RestoreUnder(int parity) {
  TSurf* buffer = Named(parity ? "PodkladTrue" : "PodkladFalse");
  if (!BackSurf || !buffer || !g_saved[parity].valid) return;
  BackSurf->Draw(g_saved[parity].x, g_saved[parity].y, buffer, 0, 0, kSize, kSize, 0);
  g_saved[parity].valid = false;
}

void PrepareCursorSurface() {
  GiveSystemCursors();
  TSurf* mouse = Named("MouseSurf");
  if (!mouse) return;
  if (g_hidden) {
    if (mouse->width != kSize) mouse->SetSize(kSize, kSize, true);
    mouse->FillRect(0, 0, kSize, kSize, 0);
    g_shown = -1;
    return;
  }
  const int want = g_chosen.load();
  if (want == 0 && g_game) {
    if (mouse->width != kSize || !mouse->imageFile.empty()) mouse->SetSize(kSize, kSize, true);
    mouse->SetColorKey(0);
    if (!mouse->Lock()) return;
    mouse->PasteLayer(0, 0, g_game, 0, 0, kSize, kSize, 0, 0);
    mouse->Unlock();
    g_shown = 3;
    return;
  }
  if (want != g_shown) DrawCursorImage(want);
}

}  // namespace

int CursorPictureFor(uint32_t ms) { return ms <= 500 ? 0 : ms <= 60000 ? 1 : 2; }

int ChosenCursorPicture() { return g_chosen.load(); }

// A stuck main loop presents no frame that could carry the busy picture: the window system
// shows it as its own cursor at once, and takes it away when frames come again.
void CursorWatchdogStep() {
  g_chosen = CursorPictureFor(DisplayTickMs() - DisplayState.lastFrameTime);
  const int want = g_hidden || g_chosen == 0 ? -1 : g_chosen.load();
  if (want != g_system.exchange(want)) DisplayDevice()->ShowCursorPicture(want);
}

void DrawCursorImage(int n) {
  TSurf* mouse = Named("MouseSurf");
  TSurf* picture = Named(("MouseCursor" + std::to_string(n)).c_str());
  if (!mouse || !picture) return;
  if (mouse->width != kSize || !mouse->imageFile.empty()) mouse->SetSize(kSize, kSize, true);
  mouse->SetColorKey(0);
  mouse->FillRect(0, 0, kSize, kSize, 0);
  mouse->Draw(0, 0, picture, 0, 0, kSize, kSize, 0);
  g_shown = n;
}

void SetGameCursorPicture(const TLayer* picture) {
  std::lock_guard<std::recursive_mutex> guard(DisplayMutex);
  g_game = picture;
  g_shown = -1;
}

void HideMouseCursor() { g_hidden = true; }

void ShowMouseCursor() {
  g_hidden = false;
  std::lock_guard<std::recursive_mutex> guard(DisplayMutex);
  DrawCursorImage(0);
}

bool MouseCursorHidden() { return g_hidden; }

void InstallMouseCursor() {
  auto& h = DisplayHooks;
  h.cursorHidden = [] { return g_hidden.load(); };
  h.prepareCursorSurface = PrepareCursorSurface;
  h.moveSoftCursor = [] { PutCursor(1); };
  h.drawSoftCursor = [] { PutCursor(DisplayState.cursorToggle ? 1 : 0); };
  h.restoreCursorBackground = RestoreUnder;
  h.startThreads = [] {
    g_stop = false;
    g_chosen = 0;
    g_shown = -1;
    g_saved[0] = g_saved[1] = TSaved{};
    g_given = 0;
    g_system = -1;
    if (!g_watchdog.joinable())
      g_watchdog = std::thread([] {
        while (!g_stop) {
          CursorWatchdogStep();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      });
  };
  h.stopThreads = [] {
    g_stop = true;
    if (g_watchdog.joinable()) g_watchdog.join();
  };
}

}  // namespace zk
