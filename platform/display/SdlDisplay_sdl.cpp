/*
 * Shows the game's 16-bit frames in an SDL window and turns SDL events into the Windows-style
 * messages its window procedure reads. OpenWindow makes the window and renderer, SetMode then
 * makes the texture, and Present uploads a surface to it. PollMessage drains the posted queue
 * before asking SDL for more, since one event can become several messages. Cursor pictures are
 * built in advance and shown by number, guarded by a mutex. Close undoes all of this and may be
 * called again.
 */
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/dialog/SdlDialog.h"
#include "platform/display/DisplaySdl.h"
#include "platform/input/SdlKeys.h"

namespace zk::display {

namespace {

struct KeyMap {
  SDL_Keycode key;
  uint32_t vk;
};
// Letters, digits and function keys are missing here because FromVirtualKey computes them.
const KeyMap kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},        {SDLK_RETURN, VK_RETURN},  {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},    {SDLK_PAGEUP, VK_PRIOR},   {SDLK_PAGEDOWN, VK_NEXT},  {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},      {SDLK_LEFT, VK_LEFT},      {SDLK_UP, VK_UP},          {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},      {SDLK_INSERT, VK_INSERT},  {SDLK_DELETE, VK_DELETE},  {SDLK_PAUSE, VK_PAUSE},
    {SDLK_LSHIFT, VK_SHIFT},   {SDLK_RSHIFT, VK_SHIFT},   {SDLK_LCTRL, VK_CONTROL},  {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},      {SDLK_RALT, VK_MENU},
};

// SDL names letter keys by their lower-case character, so 'C' (0x43) becomes SDLK_a + 2. The
// function keys are consecutive on both sides: VK_F4 is SDLK_F1 + 3.
SDL_Keycode FromVirtualKey(uint32_t vk) {
  if (vk >= 'A' && vk <= 'Z') return SDLK_a + SDL_Keycode(vk - 'A');
  if (vk >= '0' && vk <= '9') return SDLK_0 + SDL_Keycode(vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return SDLK_F1 + SDL_Keycode(vk - VK_F1);
  for (const auto& m : kKeys)
    if (m.vk == vk) return m.key;
  return SDLK_UNKNOWN;
}

// Packs a point as Windows does, x in the low word and y in the high word. The casts to 16 bits
// keep a negative x from spilling into y: (10, -5) gives 0xFFFB000A.
intptr_t PointParam(int x, int y) { return intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }

// The buttons as the event left them (SDL's current state is the one after the whole queue: a
// press and its release in one pump would both read as released).
uintptr_t MouseFlags(uint32_t b) {
  SDL_Keymod mod = SDL_GetModState();
  uintptr_t w = 0;
  // The bits are those Windows puts in wParam of a mouse message: left 1, right 2, Shift 4,
  // Control 8, middle 0x10. Left held with Shift gives 5.
  if (b & SDL_BUTTON_LMASK) w |= 1;
  if (b & SDL_BUTTON_RMASK) w |= 2;
  if (mod & KMOD_SHIFT) w |= 4;
  if (mod & KMOD_CTRL) w |= 8;
  if (b & SDL_BUTTON_MMASK) w |= 0x10;
  return w;
}

class SdlDevice : public Device {
 public:
  ~SdlDevice() override { Close(); }

  // A failure returns with the parts made so far still in place; Close, which the destructor also
  // calls, releases them.
  bool OpenWindow(const WindowConfig& c, std::string& error) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    videoUp_ = true;
    uint32_t flags = SDL_WINDOW_SHOWN | (c.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_ = SDL_CreateWindow(c.title.c_str(), c.x, c.y, c.width, c.height, flags);
    if (!window_) {
      error = SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Without an accelerated renderer the software one is tried, so a machine without a usable
    // graphics driver still gets a window.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      error = SDL_GetError();
      return false;
    }
    // SDL sends SDL_TEXTINPUT events only while text input is on, and typed characters reach the
    // game through them.
    SDL_StartTextInput();
    SetSdlDialogParent(window_);
    // The game puts its own cursor into every frame.
    SDL_ShowCursor(SDL_DISABLE);
    std::lock_guard<std::mutex> guard(cursorMutex_);
    // From here until Close the cursor methods may call SDL; before and after, they leave the
    // system cursor alone.
    cursorReady_ = true;
    return true;
  }

  int32_t SetMode(bool windowed, int width, int height) override {
    // Needs the renderer, so OpenWindow must have succeeded first.
    if (!renderer_ || width <= 0 || height <= 0) return DDERR_GENERIC;
    if (SDL_SetWindowFullscreen(window_, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return DDERR_WRONGMODE;
    if (windowed) SDL_SetWindowSize(window_, width, height);
    // The renderer scales this size to the real output and keeps its proportions, so a 640 x 480
    // mode fills a larger desktop as far as its shape allows.
    SDL_RenderSetLogicalSize(renderer_, width, height);
    // The new texture holds no picture yet, so the next frame must be uploaded even if it equals
    // the last one.
    stale_ = true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    // The old texture is gone by now; with none, Present answers DDERR_SURFACELOST until a later
    // SetMode succeeds.
    if (!texture_) return DDERR_OUTOFVIDEOMEMORY;
    width_ = width;
    height_ = height;
    return DD_OK;
  }

  // The default masks are 565, which matches the format of the texture and of the captured frame.
  PixelMasks PrimaryMasks() const override { return {}; }

  int32_t Present(Surface& back, bool vsync) override {
    if (back.IsLost()) return DDERR_SURFACELOST;
    if (!texture_) return DDERR_SURFACELOST;
    // The renderer is told only when the wish changes, not on every frame.
    if (vsync != vsync_) {
      SDL_RenderSetVSync(renderer_, vsync ? 1 : 0);
      vsync_ = vsync;
    }
    // Clipped to the texture, so a surface larger than the mode cannot be uploaded past its edges.
    SDL_Rect area{0, 0, std::min(back.width(), width_), std::min(back.height(), height_)};
    // A frame like the one on the screen is not shown again (an idle menu then costs little),
    // unless the window lost its picture or the picture is asked for.
    const auto* pixels = static_cast<const uint8_t*>(back.Pixels());
    const size_t bytes = size_t(back.pitch()) * size_t(std::max(back.height(), 0));
    // Capture switches the shortcut off, because the picture can be read back only from a frame
    // that was just drawn. The sizes are compared first so that memcmp reads no further than
    // shown_ reaches.
    if (!capture_ && !stale_ && shown_.size() == bytes && std::memcmp(shown_.data(), pixels, bytes) == 0) return DD_OK;
    shown_.assign(pixels, pixels + bytes);
    stale_ = false;
    if (SDL_UpdateTexture(texture_, &area, back.Pixels(), back.pitch()) != 0) return DDERR_GENERIC;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // Read the picture back before it is shown, when asked: what the window is about to display.
    int ow = 0, oh = 0;
    if (!capture_) {
      SDL_RenderPresent(renderer_);
      return DD_OK;
    }
    // The capture has the size of the renderer's output, not of the mode: 640 x 480 shown on a
    // 1920 x 1080 desktop is read back as 1920 x 1080.
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    captured_.resize(size_t(ow) * oh);
    if (ow > 0 && oh > 0 &&
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB565, captured_.data(), ow * 2) == 0) {
      capturedW_ = ow;
      capturedH_ = oh;
    } else {
      // A width of 0 is what makes ReadPresentedFrame answer false, so an older size never goes
      // with a failed read.
      capturedW_ = capturedH_ = 0;
    }
    SDL_RenderPresent(renderer_);
    return DD_OK;
  }

  bool ReadPresentedFrame(std::vector<uint16_t>& pixels, int& width, int& height) override {
    if (capturedW_ == 0) return false;
    pixels = captured_;
    width = capturedW_;
    height = capturedH_;
    return true;
  }

  bool SetGammaRamp(const uint16_t* r, const uint16_t* g, const uint16_t* b) override {
    return window_ && SDL_SetWindowGammaRamp(window_, r, g, b) == 0;
  }

  bool PollMessage(Message& m) override {
    // Messages left over from an earlier event go out before newer events are read, which keeps a
    // WM_CHAR right behind its WM_KEYDOWN.
    if (TakePosted(m)) return true;
    SDL_Event e;
    // Events that give no message are skipped here, so false means that SDL's queue is empty too.
    while (SDL_PollEvent(&e)) {
      if (Translate(e)) return TakePosted(m);
    }
    return false;
  }

  bool IsKeyDown(uint32_t vk) const override {
    SDL_Keycode k = FromVirtualKey(vk);
    if (k == SDLK_UNKNOWN) return false;
    const uint8_t* state = SDL_GetKeyboardState(nullptr);
    // SDL's table is indexed by place on the keyboard, hence the step from key to scancode. It
    // changes as events are pumped, not at the moment of the press.
    return state[SDL_GetScancodeFromKey(k)] != 0;
  }

  void MoveWindow(int dx, int dy) override {
    if (!window_) return;
    int x, y;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_SetWindowPosition(window_, x + dx, y + dy);
  }

  void Close() override {
    {
      // The inner block releases the mutex before the window goes. A ShowCursorPicture from
      // another thread either finishes first or finds cursorReady_ false and does nothing.
      std::lock_guard<std::mutex> guard(cursorMutex_);
      if (cursorReady_) SDL_ShowCursor(SDL_DISABLE);
      for (auto& [n, c] : cursors_) SDL_FreeCursor(c);
      cursors_.clear();
      shownCursor_ = -1;
      cursorReady_ = false;
    }
    // The order matters: the texture belongs to the renderer and the renderer to the window. The
    // dialogs forget the window before it is destroyed, and the pointers are cleared so that a
    // second Close finds nothing to free.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
      SetSdlDialogParent(nullptr);
      SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
  }

  const char* Name() const override { return "sdl"; }

  // The pictures become cursors of the window system here, on the thread that made the window;
  // showing one is then a single call that the window system carries out by itself.
  void SetCursorPicture(int n, const uint16_t* pixels, int width, int height, int hotX, int hotY,
                        uint16_t transparent, bool is565) override {
    std::lock_guard<std::mutex> guard(cursorMutex_);
    if (auto it = cursors_.find(n); it != cursors_.end()) {
      // A cursor on the screen is hidden before it is freed. Its replacement does not appear by
      // itself; ShowCursorPicture has to be called again.
      if (shownCursor_ == n) {
        SDL_ShowCursor(SDL_DISABLE);
        shownCursor_ = -1;
      }
      SDL_FreeCursor(it->second);
      cursors_.erase(it);
    }
    if (!cursorReady_ || !pixels || width <= 0 || height <= 0) return;
    std::vector<uint32_t> argb(size_t(width) * size_t(height));
    for (size_t i = 0; i < argb.size(); ++i) {
      const uint16_t p = pixels[i];
      // The skipped pixel stays 0, which has alpha 0 and is therefore see-through.
      if (p == transparent) continue;
      const uint32_t r = is565 ? (p >> 11) & 31 : (p >> 10) & 31;
      // Stretches the channels to the full 0 to 255 range: green 63 of 565 and green 31 of 555
      // both become 255, and a red of 16 becomes 131.
      const uint32_t g = is565 ? ((p >> 5) & 63) * 255 / 63 : ((p >> 5) & 31) * 255 / 31;
      const uint32_t b = p & 31;
      argb[i] = 0xFF000000u | (r * 255 / 31) << 16 | g << 8 | (b * 255 / 31);
    }
    // The surface borrows argb's memory instead of copying it, so argb must live until
    // SDL_FreeSurface. The cursor has its own copy.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    // SDL refuses a hot spot outside the picture, so it is moved to the nearest edge.
    if (SDL_Cursor* c = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1)))
      cursors_[n] = c;
    SDL_FreeSurface(surface);
  }

  void ShowCursorPicture(int n) override {
    std::lock_guard<std::mutex> guard(cursorMutex_);
    if (!cursorReady_) return;
    const auto it = cursors_.find(n);
    // A number without a picture, such as -1, hides the system cursor.
    if (it == cursors_.end()) {
      SDL_ShowCursor(SDL_DISABLE);
      shownCursor_ = -1;
      return;
    }
    SDL_SetCursor(it->second);
    SDL_ShowCursor(SDL_ENABLE);
    shownCursor_ = n;
  }
  void SetFrameCapture(bool on) override { capture_ = on; }

  void WaitMessage(uint32_t timeoutMs) override {
    if (!posted_.empty() || timeoutMs == 0) return;
    // With a null event SDL leaves what it finds in its queue for PollMessage. Input thus ends the
    // wait early, unlike the plain sleep of the base class.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
  }

 private:
  // Returns true when at least one message was queued, which PollMessage relies on to take one at
  // once.
  bool Translate(const SDL_Event& e) {
    auto post = [&](uint32_t msg, uintptr_t w, intptr_t l) {
      posted_.push_back({msg, w, l});
      return true;
    };
    switch (e.type) {
      case SDL_QUIT:
        // Closing is only asked for; the window stays until the game calls Close.
        return post(WM_CLOSE, 0, 0);
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: return post(WM_ACTIVATEAPP, 1, 0);
          case SDL_WINDOWEVENT_FOCUS_LOST: return post(WM_ACTIVATEAPP, 0, 0);
          case SDL_WINDOWEVENT_MINIMIZED: return post(WM_SIZE, SIZE_MINIMIZED, 0);
          case SDL_WINDOWEVENT_RESTORED: return post(WM_SIZE, SIZE_RESTORED, 0);
          case SDL_WINDOWEVENT_MOVED: return post(WM_MOVE, 0, PointParam(e.window.data1, e.window.data2));
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            stale_ = true;  // the next frame is shown whatever it holds
            return false;
          default: return false;
        }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Keys by their place on the keyboard (punctuation, keypad and Caps Lock included); the
        // translation also keeps the Caps Lock state current.
        const TSdlKey key = TranslateSdlKey(e.key.keysym.scancode, e.key.keysym.mod);
        uint32_t vk = uint32_t(key.VirtualKey);
        const bool ctrl = key.Control, alt = key.Alt;
        if (vk == VK_PAUSE && ctrl) vk = VK_CANCEL;
        if (!vk) return false;
        // Windows sends the SYSKEY messages for keys pressed with Alt, for Alt itself and for F10.
        // Testing VK_MENU covers Alt whatever the modifier state says at that moment.
        bool sys = alt || vk == VK_F10 || vk == VK_MENU;
        if (e.type == SDL_KEYDOWN) {
          post(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 0);
          // The characters a key press types that SDL's text input leaves out, as the system
          // makes them: Backspace, Tab, Enter, Esc and Ctrl with a letter.
          if (!alt && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
            post(WM_CHAR, vk == VK_ESCAPE ? 27 : vk, 0);
          else if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
            post(WM_CHAR, vk - 'A' + 1, 0);
          return true;
        }
        return post(sys ? WM_SYSKEYUP : WM_KEYUP, vk, 0);
      }
      case SDL_TEXTINPUT: {
        // UTF-8 to UTF-16 code units, one WM_CHAR each.
        const unsigned char* s = reinterpret_cast<const unsigned char*>(e.text.text);
        bool any = false;
        while (*s) {
          uint32_t cp = *s++;
          // The lead byte tells how many bytes follow, and the mask strips its length bits. E2 82
          // AC has two more bytes and gives 0x20AC.
          int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
          if (extra) cp &= (0x3F >> extra);
          // Stops at a byte that is no continuation, the closing zero included, so a cut sequence
          // cannot run past the end of the text.
          for (; extra > 0 && (*s & 0xC0) == 0x80; --extra) cp = (cp << 6) | (*s++ & 0x3F);
          if (cp >= 0x10000) {
            // Characters above 0xFFFF go out as a surrogate pair: 0x1F600 becomes 0xD83D and
            // 0xDE00.
            cp -= 0x10000;
            post(WM_CHAR, 0xD800 + (cp >> 10), 0);
            post(WM_CHAR, 0xDC00 + (cp & 0x3FF), 0);
          } else {
            post(WM_CHAR, cp, 0);
          }
          any = true;
        }
        return any;
      }
      case SDL_MOUSEMOTION:
        buttons_ = e.motion.state;
        return post(WM_MOUSEMOVE, MouseFlags(buttons_), PointParam(e.motion.x, e.motion.y));
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The second click of a pair replaces the button-down message; a third is a plain press
        // again. The middle button has no double-click message here.
        bool dbl = down && e.button.clicks == 2;
        uint32_t msg;
        if (e.button.button == SDL_BUTTON_LEFT) msg = dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT) msg = dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        else return false;
        // Updated before the flags are built, so a press reports its own button as held and a
        // release does not.
        if (down) buttons_ |= SDL_BUTTON(e.button.button);
        else buttons_ &= ~uint32_t(SDL_BUTTON(e.button.button));
        return post(msg, MouseFlags(buttons_), PointParam(e.button.x, e.button.y));
      }
      case SDL_MOUSEWHEEL: {
        int x, y;
        SDL_GetMouseState(&x, &y);
        // The high word holds the signed turn, 120 a notch: one notch up is 0x0078, one down
        // 0xFF88.
        uintptr_t w = (uintptr_t(uint16_t(int16_t(e.wheel.y * 120))) << 16) | MouseFlags(buttons_);
        return post(WM_MOUSEWHEEL, w, PointParam(x, y));
      }
      default:
        return false;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool videoUp_ = false, vsync_ = false, capture_ = false;
  uint32_t buttons_ = 0;  // the mouse buttons held, as the events so far say
  int width_ = 0, height_ = 0;
  std::vector<uint16_t> captured_;
  std::vector<uint8_t> shown_;  // the pixels of the frame on the screen
  bool stale_ = true;
  int capturedW_ = 0, capturedH_ = 0;
  // Guards cursors_, shownCursor_ and cursorReady_, since a cursor may be shown from a thread
  // other than the one that presents.
  std::mutex cursorMutex_;
  std::map<int, SDL_Cursor*> cursors_;
  int shownCursor_ = -1;
  bool cursorReady_ = false;
};

}  // namespace

// The device starts without a window: OpenWindow and then SetMode must succeed before Present
// shows anything.
std::unique_ptr<Device> CreateSdlDevice() { return std::make_unique<SdlDevice>(); }

}  // namespace zk::display
