#include "engine/gameui/UHintPanel.h"

#include "engine/gameui/UGameHints.h"
#include "engine/gameui/UGameScreen.h"

namespace zk {

namespace {

constexpr int32_t kHintIconSize = 18;
constexpr uint32_t kOpenedColour = 0x404040;

// The default icon's colour of a kind: general, sighting, unit and script hints apart.
uint32_t HintColour(int32_t kind) {
  static const uint32_t colours[4] = {0xE0C040, 0x40A0E0, 0xE06040, 0x60C060};
  return colours[kind >= 0 && kind < 4 ? kind : 3];
}

}  // namespace

THint* THintIcons::HintAt(int32_t x) {
  for (THint& h : GameHints().Hints)
    if (!h.Opened && x >= h.Position && x < h.Position + kHintIconSize) return &h;
  return nullptr;
}

void THintIcons::Paint() {
  const int32_t top = 2;
  for (const THint& h : GameHints().Hints) {
    if (h.Position >= Width) continue;
    Canvas->FillRect(h.Position, top, kHintIconSize, kHintIconSize, h.Opened ? kOpenedColour : HintColour(h.Kind));
    Canvas->FrameRect(h.Position, top, kHintIconSize, kHintIconSize, 1, 0x101010);
  }
  GameHints().Changed = false;
}

bool THintIcons::HandleEvent(const TDXEvent& e) {
  if (e.Kind != evLeftDown) return false;
  THint* h = HintAt(e.X);
  if (!h) return false;
  h->Opened = true;
  GameHints().Changed = true;
  if (TGameScreen* screen = GameScreen()) screen->ShowStatusHint(h->Text, 8000);
  return true;
}

}  // namespace zk
