/*
 * Redraws one shared layer from the mouse state: DrawGameCursor settles the cursor and its frame,
 * and DrawSet clears the layer and draws that frame with the palette chosen. CreateMouseSurface
 * has to run first, as DrawSet does nothing without the layer.
 */
#include "engine/gameui/UGameCursor.h"

#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UPlacement.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/U_pic2.h"
#include "engine/ui/UMouseCursor.h"

namespace zk {

namespace gamecursor {

constexpr int32_t kCentre = 31, kSize = 64;
TLayer* g_mouse = nullptr;

// Draws frame n of cursor set `number` with palette variant `colour` (0: the set's own palette).
void DrawSet(int32_t number, int32_t colour, int32_t frame) {
  if (!g_mouse) return;
  // Cleared before the checks, so a set that is missing or not loaded leaves an empty picture and
  // not the previous cursor.
  ClearLayer(g_mouse, 0);
  if (number < 1 || number > 100) return;
  const TCursorSlot& slot = CursorSlots[size_t(number)];
  if (slot.name.empty()) return;
  TSpriteSlot* sprites = FindSpriteSlot("cursors\\" + slot.name);
  if (!sprites || !sprites->Loaded()) return;
  // A frame past the end of a shorter set falls back to the first.
  if (frame < 1 || frame > sprites->set->Count()) frame = 1;
  const uint16_t* table = sprites->palette.empty() ? nullptr : sprites->palette.data();
  if (colour >= 1 && colour <= 4 && !slot.copies[size_t(colour - 1)].empty())
    table = slot.copies[size_t(colour - 1)].data();
  sprites->set->DrawPic(g_mouse, kCentre, kCentre, uint32_t(frame), table);
}

bool AnimatedKind(int32_t c) { return (c >= 2 && c <= 12) || (c >= 14 && c <= 18) || (c >= 20 && c <= 30); }

}  // namespace gamecursor

void CreateMouseSurface() {
  using namespace gamecursor;
  if (!g_mouse) g_mouse = NewLayer(kSize, kSize);
  ClearLayer(g_mouse, 0);
  SetGameCursorPicture(g_mouse);
}

void FreeMouseSurface() {
  // Detached before the layer is freed, so the software cursor is not left pointing at it.
  SetGameCursorPicture(nullptr);
  FreeLayer(gamecursor::g_mouse);
}

const TLayer* MouseSurface() { return gamecursor::g_mouse; }

void DrawMouseCursor() { gamecursor::DrawSet(1, 0, 1); }

int32_t CursorFrameToDraw(const TGameMouseState& m, uint32_t nowMs) {
  if (m.mode == kMouseFormation) return CursorAnimationFrame(true, nowMs);
  // Tested before the animated kinds, so a held button stops the animation in normal mode.
  if (m.mode == kMouseNormal && (m.shift & kLeftButtonBit)) return 1;
  return gamecursor::AnimatedKind(m.cursor) ? CursorAnimationFrame(m.animateCursor, nowMs) : 1;
}

void DrawGameCursor(uint32_t nowMs) {
  if (InterfaceHiddenNow()) {
    if (gamecursor::g_mouse) ClearLayer(gamecursor::g_mouse, 0);
    return;
  }
  TGameMouseState& m = GameMouse();
  // Written into the mouse state itself, so the cursor stays 3 until something else sets it.
  if (m.mode == kMouseFormation) m.cursor = 3;
  m.cursorFrame = CursorFrameToDraw(m, nowMs);
  gamecursor::DrawSet(m.cursor, m.cursorColour, m.cursorFrame);
}

}  // namespace zk
