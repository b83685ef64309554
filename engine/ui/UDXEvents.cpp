// Routing of window messages into the control tree, the base mouse tracking, and the loops.
#include <thread>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/clock/Clock.h"

namespace zk {

using namespace display;

int32_t LastMousePosX = 0, LastMousePosY = 0;
int32_t DesktopMousePosX = 0, DesktopMousePosY = 0;

namespace {

constexpr uintptr_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10;

bool KeyState(uint32_t vk) { return DisplayDevice()->IsKeyDown(vk); }

}  // namespace

bool TDXControl::DispatchMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return DispatchKey(message, wParam);
    default:
      if ((message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) || message == WM_MOUSEWHEEL)
        return DispatchMouse(message, wParam, lParam);
      return false;
  }
}

bool TDXControl::DispatchKey(uint32_t message, uintptr_t wParam) {
  TDXEvent e;
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  e.Kind = down ? evKeyDown : (message == WM_CHAR ? evChar : evKeyUp);
  e.IsMouse = 0;
  e.Wheel = 0;
  e.Key = int32_t(wParam);
  const bool alt = KeyState(VK_MENU);
  e.Shift = uint8_t((KeyState(VK_CONTROL) ? ssCtrl : 0) | (KeyState(VK_SHIFT) ? ssShift : 0) | (alt ? ssAlt : 0));
  if (!alt && e.Key != 9 && FocusControl) {
    if (FocusControl->HandleEvent(e)) return false;
    if (down) {
      if (ActiveForm && ActiveForm->IsForm()) static_cast<TDXForm*>(ActiveForm)->KeyDown(uint16_t(e.Key), e.Shift);
      return true;
    }
    return false;
  }
  for (size_t i = Children.size(); i-- > 0;) {
    if (i >= Children.size()) continue;
    TDXControl* c = Children[i];
    if (!c->Visible || !c->Enabled) continue;
    if (c->DispatchMessage(message, wParam, 0)) return true;
  }
  return HandleEvent(e);
}

bool TDXControl::DispatchMouse(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The two words are signed: a pointer held beyond the window's left or top edge is negative.
  const int px = int16_t(uint32_t(lParam) & 0xFFFF), py = int16_t((uint32_t(lParam) >> 16) & 0xFFFF);
  if (this == Desktop) DesktopMousePosX = px, DesktopMousePosY = py;
  LastMousePosX = px, LastMousePosY = py;
  TDXEvent e;
  e.IsMouse = 1;
  e.X = e.X2 = px - AbsLeft();
  e.Y = e.Y2 = py - AbsTop();
  e.Wheel = 0;
  uint8_t dbl = 0;
  switch (message) {
    case WM_LBUTTONDBLCLK: dbl = ssDouble; [[fallthrough]];
    case WM_LBUTTONDOWN: e.Kind = evLeftDown; break;
    case WM_RBUTTONDBLCLK: dbl = ssDouble; [[fallthrough]];
    case WM_RBUTTONDOWN: e.Kind = evRightDown; break;
    case WM_LBUTTONUP: e.Kind = evLeftUp; break;
    case WM_RBUTTONUP: e.Kind = evRightUp; break;
    case WM_MOUSEMOVE: e.Kind = evMouseMove; break;
    case WM_MOUSEWHEEL:
      e.Kind = evWheel;
      e.Wheel = int16_t((uint32_t(wParam) >> 16) & 0xFFFF);
      break;
    default: return false;  // middle button
  }
  // The button a press or release is about is taken from the message itself: a press whose
  // release came in the same pump may carry the buttons as they are after both.
  uintptr_t buttons = wParam;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) buttons |= MK_LBUTTON;
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) buttons |= MK_RBUTTON;
  if (message == WM_LBUTTONUP) buttons &= ~MK_LBUTTON;
  if (message == WM_RBUTTONUP) buttons &= ~MK_RBUTTON;
  e.Shift = uint8_t(dbl | ((buttons & MK_SHIFT) ? ssShift : 0) | ((buttons & MK_CONTROL) ? ssCtrl : 0) |
                    ((buttons & MK_LBUTTON) ? ssLeft : 0) | ((buttons & MK_RBUTTON) ? ssRight : 0) |
                    ((buttons & MK_MBUTTON) ? ssMiddle : 0) | (KeyState(VK_MENU) ? ssAlt : 0));

  if (HoverControl && HoverControl->Visible && HoverControl->Enabled) {
    if (this != Desktop) return false;
    TDXControl* h = HoverControl;
    e.X = e.X2 = px - h->AbsLeft();
    e.Y = e.Y2 = py - h->AbsTop();
    e.Inside = PointInBounds(e.X, e.Y, 0, 0, h->Width, h->Height);
    h->HandleEvent(e);
    return true;
  }
  if (HoverControl) {
    TDXControl* h = HoverControl;
    HoverControl = nullptr;
    h->CaptureLost();
  }
  if (MouseFilter) {
    e.Inside = PointInBounds(e.X, e.Y, 0, 0, Width, Height);
    if (MouseFilter(e)) return true;
  }
  for (size_t i = Children.size(); i-- > 0;) {
    if (i >= Children.size()) continue;
    TDXControl* c = Children[i];
    if (!c->Visible || !c->Enabled) continue;
    if (!PointInBounds(px, py, c->AbsLeft(), c->AbsTop(), c->Width, c->Height)) continue;
    if (c->DispatchMessage(message, wParam, lParam)) return true;
  }
  e.Inside = PointInBounds(e.X, e.Y, 0, 0, Width, Height);
  return HandleEvent(e);
}

bool TDXControl::HandleEvent(const TDXEvent& event) {
  TDXEvent e = event;
  bool result = false;
  if (!OnMouse || e.Kind >= evMouseLeave) return false;
  const bool inside = PointInBounds(e.X, e.Y, 0, 0, Width, Height);
  if (HoverControl == this && !inside) {
    e.Kind = evMouseLeave;
    HoverControl = nullptr;
    result = true;
  } else if (!HoverControl && inside) {
    e.Kind = evMouseEnter;
    HoverControl = this;
    result = true;
  }
  OnMouse(this, e);
  return result;
}

// ---- loops --------------------------------------------------------------------------------

void RaiseThreadErrors() {
  static const char* const kPrefix[6] = {"WndProc: ",
                                         "Mouse thread error:  ",
                                         "Sound thread error:  ",
                                         "Music thread error:  ",
                                         "MasterServer thread error:  ",
                                         "Multiplayer fatal error:  "};
  // A definition file's error stays one: the player is told of the file, not of a program crash.
  if (!PendingWndProcError.empty() && PendingWndProcDataError) {
    const std::string text = PendingWndProcError;
    PendingWndProcError.clear();
    PendingWndProcDataError = false;
    throw EDataError(text);
  }
  // The window procedure of the display keeps its text in its own variable.
  if (!PendingWndProcError.empty() && ThreadErrorTexts[ErrWndProc].empty())
    ThreadErrorTexts[ErrWndProc] = PendingWndProcError;
  for (int i = 0; i < 6; ++i)
    if (!ThreadErrorTexts[i].empty()) throw EToolkitError(kPrefix[i] + ThreadErrorTexts[i]);
}

// While a control holds the mouse (a scroll-bar arrow) the last mouse move comes again at the
// repeat interval, as the window's timer 666 makes it.
static void RepeatMouseMove() {
  static uint32_t last = 0;
  static int armed = 0;
  const int interval = DisplayState.mouseRepeatInterval;
  const uint32_t now = TickCountMs();
  // The first repeat comes one interval after the control took the mouse.
  if (interval != armed) armed = interval, last = now;
  if (interval == 0) return;
  if (now - last < uint32_t(interval)) return;
  last = now;
  DisplayDevice()->PostMessage({WM_TIMER, 666, 0});
}

void RunMessageLoop(TDXForm* form) {
  while (!form || form->ModalResult == 0) {
    if (ToolkitHooks.beforeTurn) ToolkitHooks.beforeTurn();
    RaiseThreadErrors();
    RepeatMouseMove();
    Message m;
    if (DisplayDevice()->PollMessage(m)) {
      if (m.msg == WM_QUIT) {
        // Every loop on the way out must see it too.
        DisplayDevice()->PostMessage(m);
        break;
      }
      MainWndProc(m.msg, m.wParam, m.lParam);
      if (m.msg == WM_DESTROY) DisplayDevice()->PostMessage({WM_QUIT, 0, 0});
      if (!LayoutEditMode) continue;
    }
    if (IdleFrame()) {
      UpdateForms();
      if (form && form->ModalIdleHook) form->ModalIdleHook(form);
      const bool fullSpeed = ToolkitHooks.timedemo && ToolkitHooks.timedemo();
      // The credits pace themselves by the frames: they only skip the yield.
      const bool credits = ToolkitHooks.creditsRunning && ToolkitHooks.creditsRunning();
      if (CpuYield && !fullSpeed && !credits) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Nothing more to do before the next frame, tick or message: wait rather than spin.
      if (!fullSpeed) WaitForNextFrame(ToolkitHooks.msUntilTick ? ToolkitHooks.msUntilTick() : kDisplayFramePeriodMs);
    } else if (ToolkitHooks.waitMessage) {
      ToolkitHooks.waitMessage();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (form && ToolkitHooks.drawMouseCursor) ToolkitHooks.drawMouseCursor();
  }
}

void UpdateForms() {
  if (!Desktop) return;
  for (size_t i = 0; i < Desktop->Children.size(); ++i)
    if (Desktop->Children[i]->Visible) Desktop->Children[i]->TickTree();
  if (!(ToolkitHooks.gameScreenVisible && ToolkitHooks.gameScreenVisible())) FrameTimer.CountFrame(true);
  FreeHiddenControls(Desktop);
}

void QuitGame() {
  if (ToolkitHooks.startAutoShutdown) ToolkitHooks.startAutoShutdown();
  if (ToolkitHooks.timedemo && ToolkitHooks.timedemo() && ToolkitHooks.writeTimedemoStats)
    ToolkitHooks.writeTimedemoStats();
  DisplayDevice()->PostMessage({WM_CLOSE, 0, 0});
}

void PostKey(uint16_t key) { DisplayDevice()->PostMessage({WM_KEYDOWN, key, 0}); }

void PumpIdleFrames() {
  for (int i = 0; i < 4; ++i) IdleFrame();
}

}  // namespace zk
