// Key codes: the keyboard's scan codes (the USB usage numbers that SDL also uses) mapped to the
// virtual-key codes the game works with, and the keyboard state the key translation reads.
#pragma once
#include <cstdint>

namespace zk {

// Virtual-key codes used by name in the game.
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_PAUSE = 19;
constexpr int VK_CAPITAL = 20;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_SNAPSHOT = 44;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_LWIN = 91;
constexpr int VK_RWIN = 92;
constexpr int VK_APPS = 93;
constexpr int VK_NUMPAD0 = 96;
constexpr int VK_MULTIPLY = 106;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_DECIMAL = 110;
constexpr int VK_DIVIDE = 111;
constexpr int VK_F1 = 112;
constexpr int VK_NUMLOCK = 144;
constexpr int VK_SCROLL = 145;
constexpr int VK_OEM_1 = 186;       // ;
constexpr int VK_OEM_PLUS = 187;    // =
constexpr int VK_OEM_COMMA = 188;   // ,
constexpr int VK_OEM_MINUS = 189;   // -
constexpr int VK_OEM_PERIOD = 190;  // .
constexpr int VK_OEM_2 = 191;       // /
constexpr int VK_OEM_3 = 192;       // `
constexpr int VK_OEM_4 = 219;       // [
constexpr int VK_OEM_5 = 220;       // backslash
constexpr int VK_OEM_6 = 221;       // ]
constexpr int VK_OEM_7 = 222;       // '
constexpr int VK_OEM_102 = 226;     // the extra key beside the left shift

// The virtual-key code of a scan code; 0 for keys the game does not know.
int VirtualKeyFromScancode(int scancode);

// The keyboard state the key translation reads. The window backend keeps it current;
// headless runs and tests set it.
struct TKeyboardState {
  bool CapsLockOn = false;  // Caps Lock toggled on
};
TKeyboardState& KeyboardState();

}  // namespace zk
