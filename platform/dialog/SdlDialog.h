// The SDL message box as the dialog backend (built only with the SDL backend).
#pragma once

namespace zk {

// Whether a person can see a box: a window system is named (DISPLAY or WAYLAND_DISPLAY), SDL is
// not told to draw off the screen, and no scripted answer (ZK_DIALOG_ANSWER) is given.
bool MessageBoxesCanShow();
// Boxes become SDL message boxes, over the window set by SetSdlDialogParent when there is one. The
// caption and text also go to stderr. A box that cannot be shown answers as a headless one.
void InstallSdlDialogBackend();
// The window boxes are shown over (an SDL_Window*, nullptr for none): the display device sets it
// when it opens its window and clears it when it closes it.
void SetSdlDialogParent(void* window);

}  // namespace zk
