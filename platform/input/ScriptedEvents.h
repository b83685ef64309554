// A scripted event source for headless runs and tests: window messages stamped with the time
// (on the installed clock) at which they arrive, handed to the display device when due.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/display/Display.h"

namespace zk {

class TScriptedEvents {
 public:
  // Message arriving `atMs` milliseconds after the start of the script.
  void Add(uint64_t atMs, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
  void MouseMove(uint64_t atMs, int x, int y, uintptr_t buttons = 0);
  // Button down and up at the same point (left, or right when `right`), `holdMs` apart.
  void Click(uint64_t atMs, int x, int y, bool right = false, uint64_t holdMs = 0);
  void Key(uint64_t atMs, uint32_t virtualKey);  // key down and key up
  void Char(uint64_t atMs, uint16_t code);
  void Wheel(uint64_t atMs, int x, int y, int delta);

  // Starts the script at `nowMs` of the clock.
  void Start(uint64_t nowMs) { start_ = nowMs; }
  // Posts every message due at `nowMs` to the device, in order; the count posted.
  int Pump(display::Device& device, uint64_t nowMs);
  bool Empty() const { return queue_.empty(); }
  size_t Pending() const { return queue_.size(); }

  static intptr_t Point(int x, int y) { return intptr_t((uint32_t(y & 0xFFFF) << 16) | uint32_t(x & 0xFFFF)); }

 private:
  struct Item {
    uint64_t at;
    display::Message message;
  };
  std::deque<Item> queue_;
  uint64_t start_ = 0;
};

}  // namespace zk
