/*
 * Checks how SDL scancodes and modifier bits become virtual key codes, and that each translation
 * also refreshes the caps-lock flag of the shared keyboard state.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/KeyCodes.h"
#include "platform/input/SdlKeys.h"

namespace zk {
namespace {

TEST(SdlKeys, ScancodesAndModifiers) {
  TSdlKey key = TranslateSdlKey(SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS);
  EXPECT_EQ(key.VirtualKey, 'A');
  EXPECT_TRUE(key.Shift);
  EXPECT_TRUE(key.CapsLock);
  EXPECT_FALSE(key.Control);
  EXPECT_TRUE(KeyboardState().CapsLockOn);
  key = TranslateSdlKey(SDL_SCANCODE_KP_5, KMOD_RCTRL | KMOD_LALT);
  EXPECT_EQ(key.VirtualKey, VK_NUMPAD0 + 5);
  EXPECT_TRUE(key.Control);
  EXPECT_TRUE(key.Alt);
  // This call carried no KMOD_CAPS, so the flag set by the first translation is cleared again.
  EXPECT_FALSE(KeyboardState().CapsLockOn);
  EXPECT_EQ(TranslateSdlKey(SDL_SCANCODE_SEMICOLON, 0).VirtualKey, VK_OEM_1);
  EXPECT_EQ(TranslateSdlKey(SDL_SCANCODE_APOSTROPHE, 0).VirtualKey, VK_OEM_7);
  EXPECT_EQ(TranslateSdlKey(SDL_SCANCODE_F10, 0).VirtualKey, VK_F1 + 9);
  // A scancode without a counterpart gives 0.
  EXPECT_EQ(TranslateSdlKey(SDL_SCANCODE_AUDIOMUTE, 0).VirtualKey, 0);
}

}  // namespace
}  // namespace zk
