// The commanding input joined to the session and the world: the game view hands its mouse
// messages to `GameViewMouseMessage`, the session's key, mouse and 50 ms hooks reach the mouse,
// key and cursor handlers, and the world's and the script's selection questions reach the
// selection. Installed once by the program's start-up.
#pragma once
#include <cstdint>

namespace zk {

void InstallGameInputJoins();

// A window mouse message of the game view at a point relative to the view (a move, a button, a
// double click or the wheel); false for a message that is not the view's.
bool GameViewMouseMessage(uint32_t message, uintptr_t wParam, int32_t x, int32_t y);

// A new mission: the selection, its groups, the click markers, the mouse and the interface's own
// random numbers start afresh.
void ResetGameInput(uint32_t seed);

}  // namespace zk
