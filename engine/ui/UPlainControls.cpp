/*
 * Draws and runs the basic controls of the interface, from scroll bar and list box to labels,
 * buttons and pictures. Events reach a control through HandleEvent, which changes its state, calls
 * its callbacks and invalidates it; Paint later draws that state, with text output between the
 * canvas's Lock and Unlock. HoverControl and FocusControl are shared by the controls, and a
 * control gives up the hover only if it holds it or the mouse has left it. The list box keeps its
 * scroll bar in step through EnsureVisible, and the combo box borrows a list box on a separate
 * drop-down form.
 */
#include "engine/ui/UPlainControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cwctype>

#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/clock/Clock.h"
#include "platform/display/Display.h"

namespace zk {

using namespace display;

// The interval is one setting for the whole display, in milliseconds; the scroll bar sets it on an
// arrow press and puts it to 0 on release.
int MouseRepeatInterval() { return DisplayState.mouseRepeatInterval; }
void SetMouseRepeatInterval(int ms) { DisplayState.mouseRepeatInterval = ms; }

// The cast loses the sign, so code that needs a negative value as a mark, such as the label's
// highlight, calls GetUIColor itself.
uint32_t StyleColour(const std::string& name) { return uint32_t(GetUIColor(name)); }

// An unknown style falls back to the default font. Callers give colour a value beforehand, in case
// the lookup leaves it alone.
const TDXFont* StyleFont(const std::string& name, uint32_t& colour) {
  const TDXFont* f = GetStyleFont(name, colour);
  return f ? f : DefaultFont();
}

// Zero for a missing font, so layout code can go on without a check.
int FontHeight(const TDXFont* font) { return font ? font->lineHeight() : 0; }

// '#' stands for "no accelerator". It must be tested, because its code 35 is also the key code of
// End, which would otherwise click a button without a hotkey. Ctrl blocks the accelerator but not
// Esc or Enter.
bool KeyClicksButton(const TDXEvent& e, char16_t accelerator, bool isCancel, bool isDefault) {
  if (!(e.Shift & ssCtrl) && accelerator != u'#' && e.Key == int32_t(accelerator)) return true;
  return (isCancel && e.Key == VK_ESCAPE) || (isDefault && e.Key == VK_RETURN);
}

// Key codes of letters are the capitals, so a hotkey 'm' has to become 'M' (77) to match in
// KeyClicksButton. Codes from 128 up go through the wide function, as toupper takes only byte
// values.
char16_t UpperHotkey(const std::u16string& caption) {
  const char16_t c = HotkeyChar(caption);
  if (c == 0 || c == u'#') return u'#';
  return c < 128 ? char16_t(std::toupper(int(c))) : char16_t(std::towupper(wint_t(c)));
}

namespace {

TSurf* ScrollbarPicture() { return FindDisplaySurface("ScrollbarImages"); }

// The search starts at the parent, so a form is not found as its own form.
TDXForm* NearestForm(TDXControl* c) {
  for (TDXControl* p = c ? c->Parent : nullptr; p; p = p->Parent)
    if (p->IsForm()) return static_cast<TDXForm*>(p);
  return nullptr;
}

// The test keeps a control from clearing a hover that has passed to another one.
void LetGoOfHover(TDXControl* c) {
  if (HoverControl == c) HoverControl = nullptr;
}

}  // namespace

// ---- scroll bar ---------------------------------------------------------------------------

void TDXScrollBar::SetPosition(int32_t p) {
  // With Max below Min the result is Min. An unchanged position returns before OnChange, which
  // ends the round trip between a list box and its bar.
  p = std::max(Min, std::min(p, Max));
  if (p == Position) return;
  Position = p;
  if (OnChange) OnChange(this);
  Invalidate();
}

// Coordinates are relative to the bar, whose ends are 16 x 16 arrows. DragMode keeps what was
// pressed until the release: 1 the first arrow, 2 the second, 3 the thumb.
bool TDXScrollBar::HandleEvent(const TDXEvent& e) {
  if (!Active && !Horizontal) return false;
  const int along = Horizontal ? e.X : e.Y;
  const int L = Length();
  int32_t p = Position;
  bool hit = false;
  switch (e.Kind) {
    case evLeftDown: {
      const int endX = Horizontal ? Width - 16 : 0, endY = Horizontal ? 0 : Height - 16;
      const bool first = PointInBounds(e.X, e.Y, 0, 0, 16, 16);
      const bool second = PointInBounds(e.X, e.Y, endX, endY, 16, 16);
      // ThumbPos is set by Paint, so the test uses the thumb as last drawn; 0 means that none was
      // drawn, since a real one starts at 16 or later.
      const bool thumb = ThumbPos != 0 && (Horizontal ? PointInBounds(e.X, e.Y, ThumbPos, 0, 16, Height)
                                                      : PointInBounds(e.X, e.Y, 0, ThumbPos, Width, 16));
      if (thumb) {
        DragMode = 3;
        HoverControl = this;
        // The distance from the thumb's edge to the mouse, so the thumb does not jump when the
        // drag begins.
        GrabOffset = along - ThumbPos;
      }
      if (first) {
        DragMode = 1;
        HoverControl = this;
        // While an arrow is held, further mouse move events step the position again in the
        // evMouseMove case.
        SetMouseRepeatInterval(50);
        p = Position - 1;
      }
      if (second) {
        DragMode = 2;
        HoverControl = this;
        SetMouseRepeatInterval(50);
        p = Position + 1;
      }
      hit = thumb || first || second;
      break;
    }
    case evLeftUp:
      DragMode = 0;
      SetMouseRepeatInterval(0);
      LetGoOfHover(this);
      return false;
    case evMouseMove:
      if (DragMode == 1) p = Position - 1;
      if (DragMode == 2) p = Position + 1;
      // A bar without room for a thumb cannot be dragged.
      if (DragMode == 3) {
        if (L <= 48) return false;
        // 48 is the room of two arrows and the thumb. With L 148, Min 0, Max 10, GrabOffset 10 and
        // the mouse at 76, the thumb has moved 50 of 100 pixels, which gives position 5.
        p = Min + int32_t(RoundHalfEven(double(Max - Min) / double(L - 48) * double(along - 16 - GrabOffset)));
      }
      break;
    default: return false;
  }
  SetPosition(p);
  // True only for a press on an arrow or the thumb; a move changes the position but is not
  // reported as handled.
  return hit;
}

// Besides drawing, this works out ThumbPos for HandleEvent.
void TDXScrollBar::Paint() {
  TSurf* pic = ScrollbarPicture();
  const int L = Length();
  const uint32_t back = StyleColour("Scrollbar pozadi"), line = StyleColour("Scrollbar ramecek");
  if (Horizontal) {
    Canvas->BltSurface(pic, 0, 0, 16, 0, 16, 16, 0);
    Canvas->BltSurface(pic, Width - 16, 0, 16, 16, 16, 16, 0);
    Canvas->FillRect(16, 0, Width - 32, Height - 1, back);
    Canvas->FillRect(16, Height - 1, Width - 32, 1, line);
  } else {
    Canvas->BltSurface(pic, 0, 0, 0, 0, 16, 16, 0);
    Canvas->BltSurface(pic, 0, Height - 16, 0, 16, 16, 16, 0);
    Canvas->FillRect(0, 16, 15, Height - 32, back);
    Canvas->FillRect(15, 16, 1, Height - 32, line);
  }
  // No room for a thumb, or nothing to scroll: no thumb.
  if (L > 48 && Max != Min) {
    // The reverse of the drag formula: Min puts the thumb at 16, right after the first arrow, and
    // Max at L - 32, touching the second. The condition above also keeps the division from a zero
    // range.
    ThumbPos = int32_t(RoundHalfEven(double(L - 48) / double(Max - Min) * double(Position - Min))) + 16;
    if (Horizontal)
      Canvas->BltSurface(pic, ThumbPos, 0, 0, 32, 16, 16, 0);
    else
      Canvas->BltSurface(pic, 0, ThumbPos, 0, 32, 16, 16, 0);
  } else {
    ThumbPos = 0;
  }
}

// ---- list box -----------------------------------------------------------------------------

void TDXListBox::Init() {
  TDXControl::Init();
  Items.clear();
  BackColour = StyleColour("Listbox back");
  RowHeight = 16;
  ItemIndex = LastIndex = -1;
  TabStop = true;
  ScrollBar = Create<TDXScrollBar>(this, 0, 0, 16, 16, u"ScrollBar(Listbox)");
  ScrollBar->Active = true;
  // Scrolling moves the view and leaves the selection alone. When EnsureVisible sets the bar,
  // TopIndex is already equal and nothing happens.
  ScrollBar->OnChange = [this](TDXControl*) {
    if (TopIndex != ScrollBar->Position) {
      TopIndex = ScrollBar->Position;
      Invalidate();
    }
  };
  ApplyLook();
  EnsureVisible();
}

void TDXListBox::ApplyLook() {
  // May be called before Init has made the bar. The font must be set first, as the row height
  // follows from it: a font of 14 gives rows of 16, and a height of 150 then holds 9 whole rows
  // and a bar of 144.
  if (!ScrollBar) return;
  Canvas->Font = StyleFont(StylePrefix + "Listbox text", TextColour);
  RowHeight = FontHeight(Canvas->Font) + 2;
  VisibleRows = RowHeight > 0 ? Height / RowHeight : 0;
  ScrollBar->SetBounds(Width - 16, 0, 16, VisibleRows * RowHeight);
  EnsureVisible();
}

// The common end of changes to the selection: callers may leave ItemIndex out of range and this
// clamps it, scrolls to it, reports it and sets the bar. An empty list gets -1; a filled list
// without a selection gets row 0.
void TDXListBox::EnsureVisible() {
  const int count = int(Items.size());
  ItemIndex = std::min(std::max(ItemIndex, 0), count - 1);
  if (ItemIndex < TopIndex) TopIndex = ItemIndex;
  // With 9 visible rows and TopIndex 0, selecting row 12 makes TopIndex 4, so rows 4 to 12 show.
  if (ItemIndex > TopIndex + VisibleRows - 1) TopIndex = ItemIndex - VisibleRows + 1;
  // An empty list has just set TopIndex to -1.
  TopIndex = std::max(TopIndex, 0);
  if (ItemIndex != LastIndex) {
    // Stored before the callback, so a handler that comes back here does not get the same change
    // again.
    LastIndex = ItemIndex;
    if (OnChange) OnChange(this);
  }
  if (ScrollBar) {
    // The range goes before the position, because SetPosition clamps to it.
    ScrollBar->Min = 0;
    ScrollBar->Max = std::max(count - VisibleRows, 0);
    ScrollBar->SetPosition(TopIndex);
  }
  Invalidate();
}

void TDXListBox::Clear() {
  Items.clear();
  TopIndex = 0;
  // A list that had a selection reports the change to -1 through OnChange.
  ItemIndex = -1;
  EnsureVisible();
}

void TDXListBox::Paint() {
  // The row backgrounds are filled before the canvas is locked for the text, and also below the
  // last item.
  for (int r = 0; r < VisibleRows; ++r) {
    const int i = TopIndex + r;
    uint32_t fill = BackColour;
    if (i == ItemIndex && i >= 0)
      fill = StyleColour(FocusControl == this ? "Listbox lista active" : "Listbox lista inactive");
    Canvas->FillRect(0, r * RowHeight, Width, RowHeight, fill);
  }
  // With OwnerLocks set the owner handles the lock, so this neither takes nor releases it.
  if (!OwnerLocks && !Canvas->Lock()) return;
  for (int r = 0; r < VisibleRows; ++r) {
    const int i = TopIndex + r;
    if (i < 0 || i >= int(Items.size())) continue;
    // Caught per row, so the other rows are still drawn and the Unlock below is reached.
    try {
      if (OnDrawItem)
        OnDrawItem(this, i, RowHeight, Width, r * RowHeight, 0);
      else
        Canvas->TextOut(2, r * RowHeight, Width - 16, RowHeight, 0, Items[size_t(i)], TextColour);
    } catch (const std::exception&) {
      // A row that cannot be drawn is left out.
    }
  }
  if (!OwnerLocks) Canvas->Unlock();
}

bool TDXListBox::HandleEvent(const TDXEvent& e) {
  // A press takes the hover, and moves then select along with the mouse until the release.
  if ((e.Kind == evLeftDown) || (e.Kind == evMouseMove && HoverControl == this)) {
    HoverControl = this;
    SetFocus();
    // With rows of 16 and TopIndex 4, a click at y 40 picks row 6. A drag below the list gives a
    // row past the view, and EnsureVisible scrolls to it.
    if (RowHeight > 0) ItemIndex = e.Y / RowHeight + TopIndex;
    EnsureVisible();
    if (e.Kind == evLeftDown && (e.Shift & ssDouble) && OnDblClick) OnDblClick(this);
    return true;
  }
  if (e.Kind == evLeftUp) {
    if (OnClick) OnClick(this);
    LetGoOfHover(this);
    return false;
  }
  if (e.Kind == evKeyDown && FocusControl == this) {
    switch (e.Key) {
      // A page is one row less than the view, so one row stays in sight.
      case VK_PRIOR: ItemIndex -= VisibleRows - 1; break;
      case VK_NEXT: ItemIndex += VisibleRows - 1; break;
      case VK_END: ItemIndex = int32_t(Items.size()) - 1; break;
      case VK_HOME: ItemIndex = 0; break;
      case VK_UP: --ItemIndex; break;
      case VK_DOWN: ++ItemIndex; break;
      default:
        if (Combo) static_cast<TDXControl*>(Combo)->HandleEvent(e);
    }
    EnsureVisible();
  }
  return false;
}

// ---- edit ---------------------------------------------------------------------------------

void TDXEdit::Init() {
  TDXControl::Init();
  TabStop = true;
}

void TDXEdit::SetText(const std::u16string& s) {
  if (s == Text) return;
  // Setting NotifiedText too keeps Tick from reporting a text set by the program as typed input.
  Text = NotifiedText = s;
  Invalidate();
}

bool TDXEdit::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown) {
    SetFocus();
    return false;
  }
  // Enter is handled as a key; typed text and backspace (8) arrive as evChar.
  if (e.Kind == evKeyDown && e.Key == VK_RETURN) {
    if (OnEnter) OnEnter(this);
    return true;
  }
  if (e.Kind != evChar) return false;
  const char16_t c = char16_t(e.Key);
  if (c == 8) {
    if (!Text.empty()) Text.pop_back(), Invalidate();
  } else if (c >= 32 && c != 96 && c != 127) {
    // Control characters (Enter's CR, Esc, Tab) are never part of the text.
    Text += c;
    Invalidate();
  }
  return false;
}

void TDXEdit::Tick() {
  const uint32_t now = TickCountMs();
  // Unsigned differences stay right when the millisecond counter wraps round.
  if (FocusControl == this && now - LastBlink >= 200) {
    LastBlink = now;
    CaretOn = !CaretOn;
    Invalidate();
  }
  // ChangeDelay counts from the last report, not from the last key. With a delay of 300 and a
  // report at 1000, letters typed at 1100 and 1200 go out together at the first tick after 1300.
  if (Text != NotifiedText && now - LastNotify > ChangeDelay) {
    NotifiedText = Text;
    LastNotify = now;
    if (OnChange) OnChange(this);
  }
}

void TDXEdit::Paint() {
  Canvas->FillRect(0, 0, Width, Height, 0);
  uint32_t colour = 0;
  Canvas->Font = StyleFont("Edit text", colour);
  const int fh = FontHeight(Canvas->Font);
  const int y = (Height - fh) / 2;
  const bool focused = FocusControl == this;
  const uint32_t border = StyleColour(focused ? "Edit border active" : "Edit border inactive");
  // The caret is a bar of 10 x 3 pixels below the end of the text, which starts at x 5.
  if (focused && CaretOn) Canvas->FillRect(Canvas->TextWidth(Text) + 5, y + fh, 10, 3, border);
  Canvas->FrameRect(0, 0, Width, Height, 1, border);
  if (Canvas->Lock()) {
    Canvas->TextOut(5, y, Width, 0, 0, Text, colour);
    Canvas->Unlock();
  }
}

// ---- combo box ----------------------------------------------------------------------------

void TDXComboBox::Init() {
  TDXControl::Init();
  // The form lies on the desktop and covers the screen, so a click beside the list lands on it and
  // closes it.
  DropForm = Create<TDXDropForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"DropForm of " + Name);
  DropForm->Combo = this;
  DropForm->OnGone = [this] { DropForm = nullptr; };
  List = Create<TDXListBox>(DropForm, 0, 0, Width, 150, u"DropList of " + Name);
  List->Combo = this;
  List->OnClick = [this](TDXControl*) { ListClicked(); };
  ApplyLook();
  TabStop = true;
  // The drop-down form is no child of the combo box and has to be hidden separately.
  HideHandler = [this](TDXControl*) {
    if (DropForm && DropForm->Visible) DropForm->Hide();
  };
}

// The drop-down form goes with its combo box, so that nothing is left pointing at it.
void TDXComboBox::Done() {
  if (!DropForm) return;
  TDXDropForm* form = DropForm;
  // The pointers are cleared and OnGone is removed before Free, so no callback reaches a combo box
  // that is going away. A second call returns at once.
  DropForm = nullptr;
  List = nullptr;
  form->OnGone = nullptr;
  form->Free();
}

void TDXComboBox::ApplyLook() {
  if (!List || !DropForm) return;
  // The list sits right below the box in screen coordinates, cut off at the bottom edge: with a
  // screen of 600 and top 500 it is 100 high instead of 150.
  const int top = AbsTop() + Height;
  List->SetBounds(AbsLeft(), top, Width, std::min(150, ScreenHeight() - top));
  List->ApplyLook();
  List->EnsureVisible();
}

bool TDXComboBox::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown && !ReadOnly && DropForm) {
    SetFocus();
    if (DropForm->Visible) {
      DropForm->Hide();
    } else {
      // Placed anew at each opening, since the box may have moved.
      ApplyLook();
      DropForm->Show();
    }
  }
  return false;
}

void TDXComboBox::Paint() {
  // The full fill leaves a border of one pixel around the inner one.
  Canvas->FillRect(0, 0, Width, Height, Colours[2]);
  Canvas->FillRect(1, 1, Width - 2, Height - 2,
                   StyleColour(FocusControl == this ? "Combobox pozadi active" : "Combobox pozadi inactive"));
  uint32_t colour = 0;
  Canvas->Font = StyleFont("Combobox text", colour);
  if (Canvas->Lock()) {
    Canvas->TextOut(2, (Height - FontHeight(Canvas->Font)) / 2, Width - 16, 0, 0, Text, colour);
    Canvas->Unlock();
  }
  if (!List) return;
  const auto& items = List->Items;
  // The arrow appears only when there is something to choose: not for a read-only box, an empty
  // list, or a single item that is already the text.
  if (!ReadOnly && !items.empty() && !(items.size() == 1 && items[0] == Text))
    Canvas->BltSurface(ScrollbarPicture(), Width - 16, (Height - 16) / 2, 0, 16, 16, 16, 0);
}

// Takes over the list's row, or an empty text for -1. OnChange comes last, with the form hidden
// and the focus back, and also when the same row was picked again.
void TDXComboBox::ListClicked() {
  if (!List || !DropForm) return;
  Text = List->ItemIndex < 0 ? std::u16string() : List->Items[size_t(List->ItemIndex)];
  ItemIndex = List->ItemIndex;
  DropForm->Hide();
  SetFocusControl(TabStop ? this : nullptr);
  Invalidate();
  if (OnChange) OnChange(this);
}

void TDXComboBox::SetText(const std::u16string& t) {
  // Leaves ItemIndex as it is and does not call OnChange.
  if (t == Text) return;
  Text = t;
  Invalidate();
}

bool TDXDropForm::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown) {
    Hide();
    // The text and index of the combo box stay as they were.
    SetFocusControl(Combo && Combo->TabStop ? Combo : nullptr);
    return true;
  }
  return TDXForm::HandleEvent(e);
}

// ---- label --------------------------------------------------------------------------------

void TDXLabel::Init() {
  TDXControl::Init();
  TextColour = 0xFFFFFF;
  HighlightColour = -1;
  OutlineColour = 0;
  // While this is set, ApplyLook overwrites font and colours; code that chooses its own clears it
  // first.
  UseStyle = true;
}

void TDXLabel::ApplyLook() {
  if (UseStyle) {
    Canvas->Font = StyleFont(StylePrefix + "Label text", TextColour);
    HighlightColour = GetUIColor(StylePrefix + "Label text hi-light");
    OutlineColour = uint32_t(GetUIColor(StylePrefix + "Label text outline"));
  }
  Invalidate();
}

void TDXLabel::Paint() {
  // Asks for the next repaint already while painting, so the label is drawn again and again.
  Invalidate();
  if (LayoutEditMode) Canvas->FillRect(0, 0, Width, Height, ~TextColour & 0xFFFFFF);
  if (!Canvas->Lock()) return;
  // Bit 128 puts the text at the bottom edge and is removed before TextOut: height 40 and a font
  // of 16 give y 24.
  const int y = (Alignment & 128) ? Height - FontHeight(Canvas->Font) : 0;
  Canvas->TextOut(0, y, Width, Height - y, uint16_t(Alignment & ~128), Text, TextColour, HighlightColour, OutlineColour);
  Canvas->Unlock();
}

void TDXLabel::SetCaption(const std::u16string& s) {
  // Measured before the comparison, so an unchanged text still takes on the size of a new font.
  if (AutoSize) {
    Width = Canvas->TextWidth(Text);
    Height = FontHeight(Canvas->Font);
  }
  if (s == Text) return;
  Invalidate();
  Text = s;
  if (Alignment & 4) {
    try {
      // Bit 4 wraps the text at Width, which must be set by then, and the height follows: three
      // lines of 14 give 42, and an empty text still one line. If wrapping throws, the old height
      // stays.
      Height = FontHeight(Canvas->Font) * std::max(FontWrapLines(Canvas->Font, Text, Width).count, 1);
    } catch (const std::out_of_range&) {
    }
  } else if (AutoSize) {
    Width = Canvas->TextWidth(Text);
    Height = FontHeight(Canvas->Font);
  }
  // The parent is repainted to clear the old text from behind the label, unless KeepParent is set.
  if (!KeepParent && Parent) Parent->Invalidate();
}

bool TDXLabel::HandleEvent(const TDXEvent& e) {
  // Releases the hover when the mouse leaves; the event itself is passed on.
  if (HoverControl == this && e.IsMouse && !e.Inside) HoverControl = nullptr;
  return false;
}

// ---- generic button -----------------------------------------------------------------------

void TDXGenericButton::Init() {
  TDXControl::Init();
  // Made here so that SetImage and Paint can use it without a check; until a file is set, Paint
  // draws a frame and text.
  Picture = std::make_unique<TSurf>(std::string(Name.begin(), Name.end()) + "ImSurf", this);
}

void TDXGenericButton::SetCaptionId(int32_t n) {
  // The number serves three ends: caption, hint text, and the command sent by Click. The
  // accelerator is read from Text and so follows SetCaption.
  CaptionId = n;
  SetCaption(GetText(n));
  Accelerator = UpperHotkey(Text);
  if (Visible) Invalidate();
}

void TDXGenericButton::SetCaption(const std::u16string& s) {
  Text = s;
  if (Alignment & 4) {
    uint32_t colour = 0;
    const TDXFont* f = StyleFont("Button text", colour);
    try {
      // Measured with the style's font, as the canvas gets it only in Paint. Two lines of 14 give
      // a height of 38.
      Height = FontHeight(f) * FontWrapLines(f, Text, Width).count + 10;
    } catch (const std::out_of_range&) {
    }
    if (Parent) Parent->Invalidate();
  }
}

void TDXGenericButton::SetImage(const std::string& file, int32_t colourKey) {
  Picture->SetImage(file);
  Picture->colorKey = colourKey;
  Invalidate();
}

void TDXGenericButton::Paint() {
  uint32_t colour = 0;
  Canvas->Font = StyleFont("Button text", colour);
  // The picture holds three equal frames: normal, highlighted, and pressed under the mouse. Side
  // by side at a width of 90, the pressed one starts at x 60. Such a button draws no caption.
  if (!Picture->imageFile.empty() && Picture->Activate()) {
    const int frame = Highlighted && Pressed ? 2 : Highlighted ? 1 : 0;
    const int fw = FramesSideBySide ? Picture->width / 3 : Picture->width;
    const int fh = FramesSideBySide ? Picture->height : Picture->height / 3;
    Canvas->BltSurface(Picture.get(), 0, 0, FramesSideBySide ? frame * fw : 0, FramesSideBySide ? 0 : frame * fh, fw, fh,
                       0);
    return;
  }
  Canvas->FrameRect(0, 0, Width, Height, 1,
                    StyleColour(Enabled ? "Button text hi-light" : "Button text hi-light disable"));
  if (!Enabled) colour = StyleColour("Button text disable");
  if (Canvas->Lock()) {
    Canvas->TextOut(0, 0, Width, Height, uint16_t(Alignment | 16 | 32), Text, colour);
    Canvas->Unlock();
  }
}

bool TDXGenericButton::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown || e.Kind == evLeftUp || e.Kind == evMouseMove) {
    // The hover goes to the button only when no control has it. Leaving while pressed does not
    // give it up, so a button held down outside its bounds keeps it until the release.
    if (e.Inside && !HoverControl) {
      HoverControl = this;
      HoverSince = TickCountMs();
    } else if (!e.Inside && HoverControl && !Pressed) {
      LetGoOfHover(this);
      if (StatusTextId && ToolkitHooks.statusMessage) ToolkitHooks.statusMessage(std::u16string());
    }
    if (e.Kind == evLeftDown) {
      Pressed = true;
      Invalidate();
    } else if (e.Kind == evLeftUp) {
      if (KeepHighlight) {
        Highlighted = e.Inside;
      } else {
        LetGoOfHover(this);
        Highlighted = false;
      }
      if (StatusTextId && ToolkitHooks.statusMessage) ToolkitHooks.statusMessage(std::u16string());
      // A click needs the press and the release on the same button. Pressed is cleared before
      // Click, so whatever the command does finds the button released.
      const bool click = Pressed && e.Inside;
      Pressed = false;
      if (click) Click();
      Invalidate();
    } else if (Highlighted != bool(e.Inside)) {
      Highlighted = e.Inside;
      Invalidate();
    }
    return true;
  }
  if (e.Kind == evKeyDown && KeyClicksButton(e, Accelerator, IsCancel, IsDefault)) {
    Click();
    return true;
  }
  return false;
}

void TDXGenericButton::Click() {
  // The number goes to the nearest form above; without one the click has no effect.
  if (TDXForm* f = NearestForm(this)) f->Command(CaptionId);
}

void TDXGenericButton::Tick() {
  if (HoverControl != this) {
    HoverSince = 0;
    return;
  }
  // Shows the hint once after half a second; 0 means none is due until the hover is taken anew.
  if (HoverSince != 0 && TickCountMs() - HoverSince >= 500) {
    HoverSince = 0;
    ShowHintAt(this, GetText(CaptionId));
  }
}

void TDXGenericButton::CaptureLost() {
  // With Pressed cleared, a later release cannot count as a click.
  Highlighted = Pressed = false;
  Invalidate();
}

// ---- check box ----------------------------------------------------------------------------

void TDXCheckBox::SetChecked(bool v) {
  // Setting the same state does not call OnChange.
  if (v == Checked) return;
  Checked = v;
  if (OnChange) OnChange(this);
  Invalidate();
}

bool TDXCheckBox::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown) {
    // Toggles on the press, not on the release.
    SetChecked(!Checked);
    if (TabStop) SetFocus();
  } else if (e.Kind == evKeyDown && e.Key == VK_SPACE) {
    SetChecked(!Checked);
  }
  return false;
}

void TDXCheckBox::Paint() {
  // The box is a square taken from the height: at 20 the frame is 18 wide and the mark 8, with 6
  // pixels free on each side.
  Canvas->FrameRect(1, 1, Height - 2, Height - 2, 1, StyleColour("CheckBox border"));
  if (Checked) Canvas->FillRect(6, 6, Height - 12, Height - 12, StyleColour("CheckBox checked"));
  uint32_t colour = 0;
  Canvas->Font = StyleFont("CheckBox text", colour);
  if (Canvas->Lock()) {
    Canvas->TextOut(Height + 3, 0, Width, Height, 32, Text, colour);
    Canvas->Unlock();
  }
}

// ---- animated panel -----------------------------------------------------------------------

void TDXAnimPanel::Init() {
  TDXControl::Init();
  ColourKey = -1;
  PlayOnce = false;
}

void TDXAnimPanel::LoadFrames() {
  Frames.clear();
  // The files are numbered from 0000 after the prefix, 256 at most.
  for (int n = 0; n < FrameCount && n < 256; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d.tga", n);
    auto s = std::make_unique<TSurf>(std::string(Name.begin(), Name.end()) + "Image" + std::to_string(n), this);
    s->SetImage(FilePrefix + number);
    s->colorKey = ColourKey;
    Frames.push_back(std::move(s));
  }
}

void TDXAnimPanel::PrepareFrames() {
  for (auto& f : Frames) f->Activate();
  // Sizes are read after Activate. Without frames the width is 0, and Paint draws nothing.
  Width = Frames.empty() ? 0 : Frames[0]->width;
  Height = Frames.empty() ? 0 : Frames[0]->height;
}

// Four frames loop as 0 1 2 3 0, or with PingPong as 0 1 2 3 2 1 0 1, so the end frames are not
// doubled. PlayOnce stops by setting FramesPerSecond to 0, on the last frame or, with PingPong, on
// the return to frame 0.
void TDXAnimPanel::Step() {
  if (PingPong && !Forward) {
    if (CurrentFrame > 0) {
      --CurrentFrame;
      if (CurrentFrame == 0 && PlayOnce) FramesPerSecond = 0;
    } else {
      ++CurrentFrame;
      Forward = true;
    }
  } else if (CurrentFrame >= FrameCount - 1) {
    if (PlayOnce && !PingPong)
      FramesPerSecond = 0;
    else if (!PingPong)
      CurrentFrame = 0;
    Forward = false;
    if (PingPong && CurrentFrame > 0) --CurrentFrame;
  } else {
    ++CurrentFrame;
  }
  Invalidate();
}

void TDXAnimPanel::Tick() {
  if (FramesPerSecond <= 0) return;
  const uint32_t now = TickCountMs();
  // The interval is in whole milliseconds: 15 frames a second give 66. A late tick still makes one
  // step and does not catch up.
  if (now - LastFrameTime < uint32_t(1000 / FramesPerSecond)) return;
  LastFrameTime = now;
  Step();
}

void TDXAnimPanel::Paint() {
  if (Width == 0) return;
  // Step counts by FrameCount, which can be larger than the number of frames loaded.
  if (CurrentFrame >= 0 && CurrentFrame < int(Frames.size())) {
    TSurf* f = Frames[size_t(CurrentFrame)].get();
    Canvas->BltSurface(f, 0, 0, 0, 0, Width, Height, 0);
  }
  if (FramesPerSecond > 0 && Parent) Parent->Invalidate();
}

// ---- layer picture ------------------------------------------------------------------------

TDXLayerImage::~TDXLayerImage() {
  // The control owns its layer, a copy made by SetLayer.
  if (Layer) FreeLayer(Layer);
}

void TDXLayerImage::Init() {
  TDXControl::Init();
  ClearBackground = true;
  ScaleMode = 5;
}

void TDXLayerImage::SetLayer(const TLayer* source) {
  // Null keeps the present picture. The source is read only during the call and must not be this
  // control's own Layer, which is freed first.
  if (!source) return;
  if (Layer) FreeLayer(Layer);
  Layer = NewLayer(std::max(Width, 1), std::max(Height, 1));
  if (ScaleMode == 1) {
    PasteLayerToLayer(source, Layer);
  } else {
    // Box filter: each pixel is the average of a ScaleMode x ScaleMode block of the source.
    const int k = std::max(ScaleMode, 1);
    for (int y = 0; y < Layer->height; ++y)
      for (int x = 0; x < Layer->width; ++x) {
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = 0; dy < k; ++dy)
          for (int dx = 0; dx < k; ++dx) {
            // With ScaleMode 5, pixel (2, 1) averages source columns 10 to 14 and rows 5 to 9.
            // Points beyond the source are not counted, so edge pixels are not darkened; a block
            // wholly outside becomes 0.
            const int sx = x * k + dx, sy = y * k + dy;
            if (sx >= source->width || sy >= source->height) continue;
            const uint16_t p = source->Row(sy)[sx];
            // Pixels are 5-6-5 bits, so the channels are summed apart and packed again after the
            // division.
            r += p >> 11, g += (p >> 5) & 63, b += p & 31, ++n;
          }
        Layer->Row(y)[x] = n ? uint16_t((r / n) << 11 | (g / n) << 5 | (b / n)) : 0;
      }
  }
  HasLayer = true;
  Invalidate();
}

void TDXLayerImage::Paint() {
  if (ClearBackground) Canvas->FillRect(0, 0, Width, Height, 255);
  Invalidate();
  if (HasLayer && Layer && Canvas->Lock()) {
    Canvas->PasteLayer(Layer, 0, 0, 0, 0, Width, Height, 0, 0);
    Canvas->Unlock();
  }
}

bool TDXLayerImage::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown) {
    Pressed = true;
    // Runs on the press, before the base handler sees the event.
    if (OnClick) OnClick();
  } else if (e.Kind == evLeftUp) {
    Pressed = false;
  }
  // The control's own mouse handler (the lobby's avatar opens the avatar editor through it).
  return TDXControl::HandleEvent(e);
}

TDXLabel* StyledLabel(TDXControl* parent, const std::string& section, const std::string& element,
                      const std::u16string& name, uint16_t flags, const std::u16string& caption) {
  OElement e;
  FindUIElement(section, element, e);
  auto* label = TDXControl::Create<TDXLabel>(parent, e.X, e.Y, e.Width, e.Height, name);
  // Keeps ApplyLook from undoing the font and colour set below. Alignment and font come before
  // SetCaption, which uses both to find the height of a wrapped text.
  label->UseStyle = false;
  label->Alignment = flags;
  uint32_t colour = 0xFFFFFF;
  label->Canvas->Font = StyleFont(e.FontStyle.empty() ? "Label text" : e.FontStyle, colour);
  label->TextColour = colour;
  label->SetCaption(caption);
  return label;
}

}  // namespace zk
