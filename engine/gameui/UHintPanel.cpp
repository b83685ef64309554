/*
 * Draws the live hints as icons along the panel and answers the mouse on them. Painting and hit
 * testing read the same list and positions in GameHints(), in opposite directions, so the icon on
 * top is the one that is hit. The pictures belong to the control, while their file names and
 * loaded flags lie in the shared hint state. Moving the mouse changes the tool tip and the hover;
 * a left click takes the hint out of the list before its dialog opens, and the answer may move the
 * view.
 */
#include "engine/gameui/UHintPanel.h"

#include <algorithm>

#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/PLang.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHint.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/Tga.h"
#include "engine/world/U_Map.h"
#include "platform/clock/Clock.h"

namespace zk {

namespace {

// The default icon's colour of a kind: general, sighting, unit and script hints apart.
uint32_t HintColour(int32_t kind) {
  // A kind outside 0..3 gets the last colour, whereas HintSlot sends a kind without a slot to slot
  // 0.
  static const uint32_t colours[4] = {0xE0C040, 0x40A0E0, 0xE06040, 0x60C060};
  return colours[kind >= 0 && kind < 4 ? kind : 3];
}

int32_t HintSlot(int32_t kind) { return kind >= 0 && kind < kHintIconSlots ? kind : 0; }

}  // namespace

// A count of 0 would divide by zero, hence the lower bound of 1. A picture 80 high with 4 frames
// gives 20.
int32_t HintFrameHeight(int32_t pictureHeight, int32_t animCount) { return pictureHeight / std::max(1, animCount); }

// The first match in list order wins. Paint draws the list backwards, so where icons overlap this
// is the one lying on top.
THint* THintIcons::HintAt(int32_t x) {
  for (THint& h : GameHints().Hints)
    if (!h.Opened && x >= h.Position && x < h.Position + kHintIconSize) return &h;
  return nullptr;
}

THint* THintIcons::HintAt(int32_t x, int32_t y) { return y >= 0 && y < kHintIconSize ? HintAt(x) : nullptr; }

void THintIcons::FreeIconPictures() {
  for (auto& p : pictures_) p.reset();
}

void THintIcons::Paint() {
  const int32_t top = 0;
  TGameHintState& state = GameHints();
  const uint32_t now = TickCountMs();
  for (auto it = state.Hints.rbegin(); it != state.Hints.rend(); ++it) {
    const THint& h = *it;
    if (h.Position >= Width) continue;
    THintIcon& icon = state.Icons[size_t(HintSlot(h.Kind))];
    std::unique_ptr<TSurf>& picture = pictures_[size_t(HintSlot(h.Kind))];
    if (!icon.FileName.empty() && !icon.SurfaceLoaded) {
      // Marked before the attempt, so that a missing file is looked for once and not on each
      // paint.
      icon.SurfaceLoaded = true;
      if (InterfacePictureThere(icon.FileName)) {
        picture = std::make_unique<TSurf>("HintPanel/HintIcon", this);
        picture->SetImage(icon.FileName);
        picture->colorKey = 255;
      } else {
        icon.FileName.clear();  // tried once; the default icon from now on
      }
    }
    if (!icon.FileName.empty() && picture && picture->Activate()) {
      const int32_t frameHeight = HintFrameHeight(picture->height, icon.AnimCount);
      // The frame follows the hint's own age, so two hints sharing a picture can show different
      // frames.
      const int32_t frame = HintIconFrame(icon, now - h.Created);
      Canvas->BltSurface(picture.get(), h.Position, top, 0, frame * frameHeight, kHintIconSize,
                         std::min(kHintIconSize, frameHeight), 0);
    } else {
      Canvas->FillRect(h.Position + 1, top + 1, kHintIconSize - 2, kHintIconSize - 2, HintColour(h.Kind));
      Canvas->FrameRect(h.Position + 1, top + 1, kHintIconSize - 2, kHintIconSize - 2, 1, 0x101010);
    }
  }
  state.Changed = false;
}

// Cuts at the carriage return, so "\r\nHello\r\nWorld" gives "Hello". A line feed inside the line
// stays; one at its end is removed.
std::u16string FirstTextLine(const std::u16string& text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == u'\r' || text[start] == u'\n')) ++start;
  const size_t end = text.find(u'\r', start);
  std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  if (!line.empty() && line.back() == u'\n') line.pop_back();
  return line;
}

std::u16string HintToolTipText(const THint& hint, bool singlePlay, bool campaign) {
  std::u16string text = FirstTextLine(hint.Text);
  if (singlePlay && HintSlot(hint.Kind) == 0) text = GetText(713) + u" " + text;
  if (singlePlay && campaign) text += u"\r" + GetText(714);
  return text;
}

bool THintIcons::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evMouseMove) {
    const bool inside = e.X >= 0 && e.Y >= 0 && e.X < Width && e.Y < Height;
    const THint* h = inside ? HintAt(e.X, e.Y) : nullptr;
    // The hover is taken when the mouse is over a hint, but given up only if this control holds
    // it, so another control's hover is left alone.
    if (h) HoverControl = this;
    else if (HoverControl == this) HoverControl = nullptr;
    const std::u16string text = h ? HintToolTipText(*h, !IsMultiplayer, CurrentCampaign() != 0) : std::u16string();
    // Acts when the text changes, so moving about on one icon does not restart its tip. Whether a
    // tip was showing must be read before HideHint; if one was, the new tip comes through
    // ShowHintAt instead of ShowHint.
    if (text != ToolTipShown) {
      const bool wasShown = CurrentHint && CurrentHint->Showing();
      HideHint();
      ToolTipShown = text;
      if (!text.empty()) wasShown ? ShowHintAt(this, text) : ShowHint(this, text);
    }
    return h != nullptr;
  }
  if (e.Kind != evLeftDown && e.Kind != evRightDown) return false;
  THint* h = HintAt(e.X, e.Y);
  if (!h) return false;
  HideHint();
  ToolTipShown.clear();
  if (HoverControl == this) HoverControl = nullptr;
  GameHints().Changed = true;
  // A right click closes the tip and is consumed, but the hint stays in the list.
  if (e.Kind != evLeftDown) return true;
  h->Opened = true;
  int32_t x = h->PlaceX, y = h->PlaceY;
  // A negative x marks y as a unit number instead of a map place.
  if (x < 0 && y >= 0) {
    // A hint about a unit: the unit's place, or its container's; none once the unit is gone.
    const tclovek* u = UnitById(y);
    if (u && IsPersonUnit(u) && u->person.container) u = u->person.container;
    x = u ? u->x : -1;
    y = u ? u->y : -1;
  }
  // Copied because the next line destroys the hint; h must not be used after that.
  const std::u16string text = h->Text;
  GameHints().Hints.remove_if([h](const THint& other) { return &other == h; });
  if (x < 0 || y < 0 || !CurrentMap) {
    ShowQueryDialog(text, ChoicesAcknowledge(), true);
    return true;
  }
  // The second choice centres the view on the hint's place.
  if (ShowQueryDialog(text, {GetText(485), GetText(487)}, false) == 1) {
    int32_t sx = 0, sy = 0;
    HexToScreen(x, y, sx, sy);
    // Places the view's corner half a view before the point: sx 2000 with a view 1024 wide gives
    // 1488. ClampViewport then corrects an origin set too near the map's edge.
    ViewOrigin = {sx - ViewSize.width / 2, sy - ViewSize.height / 2};
    ClampViewport();
  }
  return true;
}

}  // namespace zk
