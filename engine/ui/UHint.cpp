/*
 * Builds, times and draws the floating tip box. ShowHintAt measures the text and creates the
 * control with ShowTime -1, which Showing takes as "draw now"; ShowHint then stamps the tick count
 * and a Countdown, so Paint draws nothing until the delay has passed. Tick hides the box once the
 * mouse is over anything but its owner. CurrentHint points to the box made last, and the
 * destructor clears it if it still points to the dying box.
 */
#include "engine/ui/UHint.h"

#include <algorithm>

#include "engine/graphics/FontList.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UPlainControls.h"
#include "platform/clock/Clock.h"

namespace zk {

TDXHint* CurrentHint = nullptr;

TDXHint::~TDXHint() {
  if (CurrentHint == this) CurrentHint = nullptr;
}

void TDXHint::Init() {
  TDXControl::Init();
  FreeWhenHidden = true;
  AutoHide = true;
  BackgroundColour = 0xFFFFDF;
  Countdown = -1;
  ShowTime = -1;
}

void TDXHint::Tick() {
  if (AutoHide && HoverControl != OwnerControl) {
    Hide();
    return;
  }
  Invalidate();
}

bool TDXHint::Showing() const {
  if (ShowTime == -1) return true;
  if (Countdown == -1) return false;
  const int64_t elapsed = int64_t(TickCountMs()) - ShowTime;
  // The comparison is strict: with Countdown 20 the box is still hidden at 700 ms and drawn at
  // 701. Taking the absolute value lets a tick count that jumped far back end the wait as well.
  return (elapsed < 0 ? -elapsed : elapsed) > int64_t(Countdown) * 35;
}

void TDXHint::Paint() {
  if (!Showing()) return;
  Canvas->FillRect(0, 0, Width, Height, InkColour);
  Canvas->FillRect(1, 1, Width - 2, Height - 2, BackgroundColour);
  if (!Canvas->Lock()) return;
  Canvas->TextOut(3, 3, Width - 1, Height - 4, 4, Text, InkColour, int32_t(HighlightColour));
  Canvas->Unlock();
}

TDXHint* ShowHintAt(TDXControl* control, const std::u16string& shown) {
  if (!control) return nullptr;
  // A line feed breaks the line as a carriage return does (the texts' own line break).
  std::u16string text = shown;
  std::replace(text.begin(), text.end(), u'\n', u'\r');
  TDXControl* form = control->Parent;
  while (form && form->Parent && form->Parent != Desktop) form = form->Parent;
  if (!form) form = control;
  uint32_t colour = 0;
  const TDXFont* font = StyleFont("ToolTip text", colour);
  StyleFont("GameScreen Hint Label text hi-light", colour);
  int lines = 1, width = 0;
  try {
    const TWrapResult wrap = FontWrapLines(font, text, ScreenWidth() / 3);
    lines = std::max(wrap.count, 1);
    width = wrap.widest;
    if (wrap.count <= 1) width = std::min(wrap.widest, FontTextWidth(font, text));
  } catch (const std::out_of_range&) {
    width = ScreenWidth() / 3;
  }
  const int w = width + 4, h = FontHeight(font) * lines + 4;
  int x = control->AbsLeft();
  int y = control->AbsTop() - h;
  if (y < 0) y = control->AbsTop() + control->Height;
  // A box that would reach the form's right edge is aligned with the control's right edge instead.
  // Up to here x and y are absolute; the subtraction below makes them relative to the form, the
  // box's parent.
  if (x + w >= form->AbsLeft() + form->Width) x = control->AbsLeft() + control->Width - w;
  x -= form->Left;
  y -= form->Top;
  auto* hint = TDXControl::Create<TDXHint>(form, x, y, w, h, u"FloatingHint of " + control->Name);
  hint->Canvas->Font = font;
  hint->OwnerControl = control;
  hint->Text = text;
  hint->Overlay = form->Name == u"GameScreen";
  hint->InkColour = 0;
  hint->HighlightColour = 0xA6000E;
  CurrentHint = hint;
  return hint;
}

TDXHint* ShowHint(TDXControl* control, const std::u16string& text) {
  TDXHint* hint = ShowHintAt(control, text);
  if (hint) {
    hint->ShowTime = int64_t(TickCountMs());
    hint->Countdown = 20;
  }
  return hint;
}

void HideHint() {
  if (!CurrentHint) return;
  TDXHint* h = CurrentHint;
  CurrentHint = nullptr;
  h->Hide();
}

}  // namespace zk
