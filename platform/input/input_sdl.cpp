// The SDL side of the key codes: SDL's scan codes are the same numbers as the table's, and
// SDL's modifier state gives the shift state and Caps Lock.
#include <SDL.h>

#include "platform/input/KeyCodes.h"
#include "platform/input/SdlKeys.h"

namespace zk {

static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_Z == 29 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_0 == 39);
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_SPACE == 44 && SDL_SCANCODE_GRAVE == 53);
static_assert(SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_F12 == 69 && SDL_SCANCODE_F13 == 104);
static_assert(SDL_SCANCODE_KP_1 == 89 && SDL_SCANCODE_KP_0 == 98 && SDL_SCANCODE_KP_PERIOD == 99);
static_assert(SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231 && SDL_SCANCODE_CAPSLOCK == 57);

TSdlKey TranslateSdlKey(int scancode, unsigned modifiers) {
  TSdlKey key;
  key.VirtualKey = VirtualKeyFromScancode(scancode);
  key.Shift = (modifiers & KMOD_SHIFT) != 0;
  key.Control = (modifiers & KMOD_CTRL) != 0;
  key.Alt = (modifiers & KMOD_ALT) != 0;
  key.CapsLock = (modifiers & KMOD_CAPS) != 0;
  KeyboardState().CapsLockOn = key.CapsLock;
  return key;
}

}  // namespace zk
