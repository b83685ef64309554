// The game's cursor picture: a 64 x 64 layer "mouse" into which the frame drawing puts the cursor
// set that shows what a click would do (number, colour variant and frame of the mouse state),
// centred at (31, 31). The software cursor shows this picture while frames are presented.
#pragma once
#include <cstdint>

namespace zk {

struct TLayer;
struct TGameMouseState;

// Made when a session's data are set up; freed with the display.
void CreateMouseSurface();
void FreeMouseSurface();
const TLayer* MouseSurface();

// The default arrow (picture 1 of set 1 in its own palette), after every pass of a modal loop and
// when the game screen closes.
void DrawMouseCursor();

// The frame of the cursor set to draw: mode 1 with the left button held 1; in modes 1 and 2 the
// animated frame for the cursors 2..12, 14..18 and 20..30, else 1; mode 3 the move cursor animated.
int32_t CursorFrameToDraw(const TGameMouseState& m, uint32_t nowMs);
// The cursor of the mouse state into the picture (nothing while the interface is hidden).
void DrawGameCursor(uint32_t nowMs);

}  // namespace zk
