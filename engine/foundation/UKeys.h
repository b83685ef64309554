// The game's key codes: the virtual key plus 1024 with shift, 512 with control and 256 with alt,
// and the character a key types.
#pragma once

namespace zk {

constexpr int KeyShift = 1024;
constexpr int KeyControl = 512;
constexpr int KeyAlt = 256;

struct TShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Control = false;
};

struct TGameKey {
  int Code = 0;
  char Char = 0;  // 0 when the key types no character
};

// Caps Lock is read from the keyboard state of the input layer.
TGameKey TranslateGameKey(int virtualKey, TShiftState shift);
TGameKey TranslateGameKey(int virtualKey, TShiftState shift, bool capsLockOn);
// The character of a final game key code (0 for none).
char GameKeyChar(int code);

}  // namespace zk
