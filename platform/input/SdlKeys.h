// Key events of the SDL window in the game's terms (built only with the SDL backend).
#pragma once

namespace zk {

struct TSdlKey {
  int VirtualKey = 0;  // 0: a key the game does not know
  bool Shift = false;
  bool Control = false;
  bool Alt = false;
  bool CapsLock = false;
};

// An SDL scan code and SDL modifier bits; also keeps KeyboardState().CapsLockOn current.
TSdlKey TranslateSdlKey(int scancode, unsigned modifiers);

}  // namespace zk
