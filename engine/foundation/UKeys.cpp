/*
 * Turns a virtual key and the state of the modifier keys into one game key code and the character
 * it types. TranslateGameKey adds an offset for each modifier, lets Caps Lock adjust the letters,
 * and only then asks GameKeyChar, which therefore has to see the final code.
 */
#include "engine/foundation/UKeys.h"

#include "platform/input/KeyCodes.h"

namespace zk {

// Control or alt moves an 8-bit key code outside all the ranges below, so such a combination types
// nothing.
char GameKeyChar(int code) {
  if (code >= 48 && code <= 57) return static_cast<char>('0' + code - 48);
  if (code == 32 || code == 32 + KeyShift) return ' ';
  if (code >= 65 && code <= 90) return static_cast<char>('a' + code - 65);
  if (code >= 65 + KeyShift && code <= 90 + KeyShift) return static_cast<char>('A' + code - 65 - KeyShift);
  if (code >= 96 && code <= 105) return static_cast<char>('0' + code - 96);
  switch (code) {
    case 106: case 106 + KeyShift: return '*';
    case 107: case 107 + KeyShift: return '+';
    case 109: case 109 + KeyShift: return '-';
    case 110: return '.';
    case 111: case 111 + KeyShift: return '/';
    case 186: return ';';
    case 187: return '=';
    case 188: return ',';
    case 189: return '-';
    case 190: return '.';
    case 191: return '/';
    case 192: return '`';
    case 219: return '[';
    case 220: return '\\';
    case 221: return ']';
    case 222: return '\'';
  }
  // The string is indexed by digit: shift with 2 is 50 + 1024 = 1074, index 2, which gives '@'.
  if (code >= 48 + KeyShift && code <= 57 + KeyShift) return ")!@#$%^&*("[code - 48 - KeyShift];
  if (code >= 186 + KeyShift && code <= 192 + KeyShift) return ":+<_>?~"[code - 186 - KeyShift];
  if (code >= 219 + KeyShift && code <= 222 + KeyShift) return "{|}\""[code - 219 - KeyShift];
  return 0;
}

TGameKey TranslateGameKey(int virtualKey, TShiftState shift, bool capsLockOn) {
  int code = virtualKey;
  if (shift.Shift) code += KeyShift;
  if (shift.Control) code += KeyControl;
  if (shift.Alt) code += KeyAlt;
  if (capsLockOn) {
    // Caps Lock flips shift for letters only: 65 becomes 1089 and types 'A', while 1089 becomes 65
    // and types 'a'. Codes with control or alt match neither range.
    if (code >= 65 && code <= 90)
      code += KeyShift;
    else if (code >= 65 + KeyShift && code <= 90 + KeyShift)
      code -= KeyShift;
  }
  return TGameKey{code, GameKeyChar(code)};
}

TGameKey TranslateGameKey(int virtualKey, TShiftState shift) {
  return TranslateGameKey(virtualKey, shift, KeyboardState().CapsLockOn);
}

}  // namespace zk
