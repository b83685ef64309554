// The commanding input joined to the session and the world: the game view's mouse events (through
// the session's `HandleViewWheel`), the session's key and 50 ms hooks reach the mouse, key and
// cursor handlers, and the world's and the script's selection questions reach the selection.
// Installed once by the program's start-up.
#pragma once
#include <cstdint>

namespace zk {

void InstallGameInputJoins();

// A new mission: the selection, its groups, the click markers, the mouse and the interface's own
// random numbers start afresh.
void ResetGameInput(uint32_t seed);

}  // namespace zk
