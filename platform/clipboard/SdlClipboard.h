// The SDL clipboard as the clipboard backend (built only with the SDL backend).
#pragma once

namespace zk {

// Needs SDL's video subsystem to be running.
void InstallSdlClipboard();

}  // namespace zk
