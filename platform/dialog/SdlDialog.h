// The SDL message box as the dialog backend (built only with the SDL backend).
#pragma once

namespace zk {

// Boxes become SDL message boxes over `window` (an SDL_Window*, or nullptr for none).
void InstallSdlDialogBackend(void* window);

}  // namespace zk
