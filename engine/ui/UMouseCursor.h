// The game's own mouse cursor: a 64 x 64 picture with its hot spot at (17, 17), put into every
// frame in the present step and taken out again after it (no thread draws on the screen). A
// watchdog thread chooses the busy picture when no frame has been drawn for half a second and the
// third picture after a minute, and has the window system show it as its own cursor at once (a
// stuck main loop presents no frame); when frames come again the frames carry the cursor.
#pragma once
#include <cstdint>

namespace zk {

// 0 the arrow, 1 busy, 2 not responding, for the time since the last idle frame.
int CursorPictureFor(uint32_t msSinceFrame);
// The picture the watchdog chose last.
int ChosenCursorPicture();
// One look of the watchdog at the clock, showing the busy or third picture as the system cursor
// or none (the thread does this every 50 ms).
void CursorWatchdogStep();

void HideMouseCursor();
void ShowMouseCursor();
bool MouseCursorHidden();
// Copies cursor picture n (0..2) into the surface "MouseSurf".
void DrawCursorImage(int n);

// The game's cursor picture (64 x 64, colour 0 transparent) shown instead of the arrow while
// frames are presented; none: the arrow picture.
struct TLayer;
void SetGameCursorPicture(const TLayer* picture);

// Fills the display's cursor hooks and its thread start and stop.
void InstallMouseCursor();

}  // namespace zk
