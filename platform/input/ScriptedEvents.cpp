/*
 * Queues window messages by due time and posts them to a display device as the clock reaches them.
 * The helpers build the message words and go through Add, which keeps the queue sorted, so Pump
 * only has to look at the front. Due times count from the time given to Start.
 */
#include "platform/input/ScriptedEvents.h"

#include <algorithm>

namespace zk {

using namespace display;

void TScriptedEvents::Add(uint64_t atMs, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // Kept sorted by time; equal times keep the order they were added in.
  auto it = std::upper_bound(queue_.begin(), queue_.end(), atMs, [](uint64_t t, const Item& i) { return t < i.at; });
  queue_.insert(it, Item{atMs, Message{msg, wParam, lParam}});
}

void TScriptedEvents::MouseMove(uint64_t atMs, int x, int y, uintptr_t buttons) {
  Add(atMs, WM_MOUSEMOVE, buttons, Point(x, y));
}

void TScriptedEvents::Click(uint64_t atMs, int x, int y, bool right, uint64_t holdMs) {
  constexpr uintptr_t MK_LBUTTON = 1, MK_RBUTTON = 2;
  Add(atMs, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, Point(x, y));
  Add(atMs + holdMs, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, Point(x, y));
}

void TScriptedEvents::Key(uint64_t atMs, uint32_t virtualKey) {
  Add(atMs, WM_KEYDOWN, virtualKey, 0);
  Add(atMs, WM_KEYUP, virtualKey, 0);
}

void TScriptedEvents::Char(uint64_t atMs, uint16_t code) { Add(atMs, WM_CHAR, code, 0); }

void TScriptedEvents::Wheel(uint64_t atMs, int x, int y, int delta) {
  // The delta sits in the high word as a signed 16-bit value: -120 becomes 0xFF88, giving
  // 0xFF880000 with no sign bits above it.
  Add(atMs, WM_MOUSEWHEEL, uintptr_t(uint32_t(uint16_t(int16_t(delta))) << 16), Point(x, y));
}

int TScriptedEvents::Pump(Device& device, uint64_t nowMs) {
  int n = 0;
  while (!queue_.empty() && start_ + queue_.front().at <= nowMs) {
    device.PostMessage(queue_.front().message);
    queue_.pop_front();
    ++n;
  }
  return n;
}

}  // namespace zk
