// The skinned controls that hold a value or a list: scroll bar, list box, combo box and edit.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHint.h"
#include "engine/ui/USkinControls.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clock/Clock.h"
#include "platform/display/Display.h"
#include "platform/text/CodePage.h"

namespace zk {

using namespace display;

namespace {

OElement Named(const OElement& e, const std::string& set) {
  OElement v;
  CopyElement(e, v);
  v.PictureSet = set;
  return v;
}

int32_t Round(double v) { return int32_t(RoundHalfEven(v)); }

bool InRect(int x, int y, const OElement& r) { return PointInBounds(x, y, r.X, r.Y, r.Width, r.Height); }

}  // namespace

// Gives one asterisk per UTF-16 unit, so the mask has the same length as the text and an index
// into one is valid in the other.
std::u16string MaskedText(size_t count) { return std::u16string(count, u'*'); }

// A limit of zero or less means no limit, so an edit's MaxLength of -1 passes the text through
// whole. With n = 4, "abcdef" becomes "abcd"; a text shorter than n comes back unchanged.
std::u16string ClipToLength(const std::u16string& text, int n) {
  return n > 0 ? text.substr(0, std::min<size_t>(size_t(n), text.size())) : text;
}

// ---- scroll bar ---------------------------------------------------------------------------

void TDXImageScrollBar::Init() {
  TDXControl::Init();
  Step = 1;
  RedrawGrandparent = false;
  const TSkinName n = ParseSkinName(Name);
  Section = n.Section;
  Suffix = n.Suffix;
  // A missing section or element leaves the control unbound.
  if (OElement e; FindNamedElement(Section, n.Element, e)) SetElement(e, 0);
}

// Derives the six parts from one element by adding suffixes to its picture set, lays them out from
// the bar's own origin and composes their surfaces. The length is the space the bar should fill
// along its axis; 0, as Init passes, keeps the repeat count from the element.
void TDXImageScrollBar::SetElement(const OElement& element, int length) {
  // Done builds its release keys from the current parts, so it has to run before they are
  // overwritten below.
  if (bound_) Done();
  OElement e = element;
  const int32_t x = e.X, y = e.Y;
  // The repeat count belongs to the track alone. It is taken out before the copies are made, so
  // that the buttons and slider do not inherit it, and is put back on one axis of the track
  // further down.
  const int32_t repeat = e.RepeatX;
  e.RepeatX = 0;
  if (PictureSet.empty()) PictureSet = e.PictureSet;
  const std::string& b = PictureSet;
  Up = Named(e, b + " ub");
  UpPressed = Named(e, b + " ub click");
  Slider = Named(e, b + " slider");
  Track = Named(e, b + " sliderback");
  DownButton = Named(e, b + " db");
  DownPressed = Named(e, b + " db click");
  // A track picture of some area is one whole picture; a thin one is a tile repeated along the bar.
  ComputeElementSize(Track, true);
  // The integer division makes the limit an area of 90: 10 by 9 counts as a whole picture, 89
  // pixels do not. A whole picture is longer along the bar, while a tile is shorter along it, so
  // the two branches compare width and height in opposite senses. A 16 by 2 tile, area 32,
  // therefore gives a vertical bar.
  if (Track.Width * Track.Height / 10 >= 9) {
    Horizontal = Track.Width > Track.Height;
    Track.RepeatX = Horizontal ? 1 : 0;
    Track.RepeatY = Horizontal ? 0 : 1;
  } else {
    Horizontal = Track.Height >= Track.Width;
    Track.RepeatX = Horizontal ? repeat : 0;
    Track.RepeatY = Horizontal ? 0 : repeat;
  }
  Track.Kind = Horizontal ? "Middle top" : "Left middle";
  // Leaving here keeps bound_ false, so Paint and Done do nothing for a bar without a look.
  if (Section.empty() || PictureSet.empty()) {
    Enabled = false;
    Hide();
    return;
  }
  for (OElement* r : {&Up, &UpPressed, &DownButton, &DownPressed, &Slider}) ComputeElementSize(*r, true);
  ComputeElementSize(Track, false);
  SliderOffsetX = Slider.OffsetX;
  SliderOffsetY = Slider.OffsetY;
  if (!Horizontal) {
    // The larger of the normal and pressed picture sets the room for each button, so swapping them
    // on a press never overlaps the track.
    const int e1 = std::max(Up.Height, UpPressed.Height), f = std::max(DownButton.Height, DownPressed.Height);
    // The test for a positive tile size also keeps the loop below from running forever. The loop
    // stops at the first count that exceeds the length: with two 16 pixel buttons, a 10 pixel tile
    // and length 100, six tiles give 92 and seven give 102, so n is 7 and the bar ends slightly
    // past the length.
    if (Track.TileHeight > 0 && e1 + f + Track.TileHeight < length) {
      int n = 1;
      while (e1 + f + n * Track.TileHeight <= length) ++n;
      Track.RepeatY = n;
      ComputeElementSize(Track, false);
    }
    Up.X = UpPressed.X = 0, Up.Y = UpPressed.Y = 0;
    Track.X = Slider.X = 0, Track.Y = Slider.Y = e1;
    DownButton.X = DownPressed.X = 0, DownButton.Y = DownPressed.Y = e1 + Track.Height;
    Width = DownButton.Width;
    Height = e1 + Track.Height + f;
    SliderHeight = Slider.Height;
    SliderWidth = std::max(Slider.Width, DownButton.Width);
    TrackStart = e1;
    // TrackStart and TrackEnd bound the slider's leading edge, not the track itself. With a 16
    // pixel button, a 70 pixel track and a 20 pixel slider they are 16 and 66, which leaves 50
    // pixels of travel.
    TrackEnd = e1 + Track.Height - SliderHeight;
  } else {
    const int e1 = std::max(Up.Width, UpPressed.Width), f = std::max(DownButton.Width, DownPressed.Width);
    if (Track.TileWidth > 0 && e1 + f + Track.TileWidth < length) {
      int n = 1;
      while (e1 + f + n * Track.TileWidth <= length) ++n;
      Track.RepeatX = n;
      ComputeElementSize(Track, false);
    }
    Up.X = UpPressed.X = 0, Up.Y = UpPressed.Y = 0;
    Track.X = Slider.X = e1, Track.Y = Slider.Y = 0;
    DownButton.X = DownPressed.X = e1 + Track.Width, DownButton.Y = DownPressed.Y = 0;
    Width = e1 + Track.Width + f;
    Height = std::max(DownButton.Height, Slider.Height);
    SliderWidth = Slider.Width;
    SliderHeight = std::max(Slider.Height, DownButton.Height);
    TrackStart = e1;
    TrackEnd = e1 + Track.Width - SliderWidth;
  }
  ComposeElementSurface(Section, Track, Suffix, false, true, this, false);
  for (OElement* r : {&Up, &UpPressed, &DownButton, &DownPressed, &Slider})
    ComposeElementSurface(Section, *r, Suffix, false, true, this, true);
  // Set only once all surfaces are composed, because Done takes this flag as the sign that there
  // is something to release.
  bound_ = true;
  Left = x;
  Top = y;
  ShowElementParts(CompositionKey(Section, UpPressed, Suffix), false);
  ShowElementParts(CompositionKey(Section, DownPressed, Suffix), false);
  ArrowPressedShown = false;
  SliderShown = true;
  // With an ordinary range the slider starts hidden, and Paint reveals it as soon as Max and Min
  // differ.
  if (Min <= Max) {
    SliderShown = false;
    ShowElementParts(CompositionKey(Section, Slider, Suffix), false);
  }
  Invalidate();
}

void TDXImageScrollBar::Done() {
  if (!bound_) return;
  bound_ = false;
  for (const OElement* r : {&Up, &UpPressed, &DownButton, &DownPressed, &Slider, &Track})
    ReleaseElementSurfaces(CompositionKey(Section, *r, Suffix));
}

// The new value is stored before OnChange runs, because listeners read Position back. An unchanged
// value returns early, which ends the loop between a list box and its bar, each of which updates
// the other. Changing Min or Max does not clamp Position, so callers set the range first and then
// call this.
void TDXImageScrollBar::SetPosition(int32_t value) {
  // The minimum wins when it lies above the maximum.
  value = std::max(std::min(value, Max), Min);
  if (value == Position) return;
  Position = value;
  if (OnChange) OnChange(this);
  Invalidate();
}

void TDXImageScrollBar::InvalidateOwner() {
  TDXControl* p = RedrawGrandparent && Parent ? Parent->Parent : Parent;
  if (p) p->Invalidate();
}

// DragMode selects the arrow drawn as pressed, 1 for Up and 2 for DownButton, so it must be set
// before a call with true. A call with false restores both normal pictures whatever the mode is.
void TDXImageScrollBar::ShowArrows(bool pressed) {
  ShowElementParts(CompositionKey(Section, Up, Suffix), !pressed || DragMode != 1);
  ShowElementParts(CompositionKey(Section, UpPressed, Suffix), pressed && DragMode == 1);
  ShowElementParts(CompositionKey(Section, DownButton, Suffix), !pressed || DragMode != 2);
  ShowElementParts(CompositionKey(Section, DownPressed, Suffix), pressed && DragMode == 2);
  ArrowPressedShown = pressed;
  InvalidateOwner();
}

void TDXImageScrollBar::Paint() {
  if (!bound_) return;
  const std::string sliderKey = CompositionKey(Section, Slider, Suffix);
  // An empty range has nothing to scroll. Returning here also keeps R from being zero in the
  // divisions below.
  if (Max == Min) {
    if (SliderShown) {
      ShowElementParts(sliderKey, false);
      InvalidateOwner();
      SliderShown = false;
    }
    return;
  }
  if (!SliderShown) {
    ShowElementParts(sliderKey, true);
    InvalidateOwner();
    SliderShown = true;
  }
  const int L = std::abs(TrackEnd - TrackStart), R = std::abs(Max - Min);
  const int along = Horizontal ? Width : Height;
  const int needed = Horizontal ? Up.Width + SliderWidth + DownButton.Width : Up.Height + SliderHeight + DownButton.Height;
  const int sliderAlong = Horizontal ? SliderWidth : SliderHeight;
  // SliderRef is the distance from TrackStart to the slider's far edge, and 0 when the bar is too
  // short for its parts, which makes the slider impossible to grab. With L = 50, range 0 to 10,
  // Position 4 and a 20 pixel slider, it is 20 + 20 = 40.
  SliderRef = along < needed ? 0 : Round(double(L) / R * (Position - Min)) + sliderAlong;
  const int coordinate = TrackStart + Round(std::abs(double(Position - Min)) * L / R);
  int32_t& current = Horizontal ? Slider.X : Slider.Y;
  // The parts are moved only when the rounded pixel changes; in a long range several positions can
  // share one pixel.
  if (coordinate != current) {
    current = coordinate;
    MoveElementParts(Slider.X + SliderOffsetX, Slider.Y + SliderOffsetY, sliderKey);
    InvalidateOwner();
  }
}

// A press sets DragMode: 1 and 2 for the arrows, 3 for the slider. Move events then act on that
// mode, and the release returns it to 0. Every change goes through SetPosition, so results outside
// the range need no check here.
bool TDXImageScrollBar::HandleEvent(const TDXEvent& e) {
  const int along = Horizontal ? e.X : e.Y;
  const int L = std::abs(TrackEnd - TrackStart), R = std::abs(Max - Min);
  switch (e.Kind) {
    case evLeftDown: {
      int32_t p = Position;
      const bool up = InRect(e.X, e.Y, Up), down = InRect(e.X, e.Y, DownButton);
      const bool slider =
          SliderRef != 0 && PointInBounds(e.X, e.Y, Slider.X + (Horizontal ? 0 : SliderOffsetX),
                                          Slider.Y + (Horizontal ? SliderOffsetY : 0), SliderWidth, SliderHeight);
      const bool track = !slider && (Horizontal ? PointInBounds(e.X, e.Y, Track.X, 0, Track.Width, Height)
                                                : PointInBounds(e.X, e.Y, 0, Track.Y, Width, Track.Height));
      if (track && TrackEnd != TrackStart) {
        // The click is turned into a whole percentage before it is scaled to the range. With the
        // track running from 16 to 66 and R = 10, a click at 41 gives 50 percent and position 5. A
        // click at 76, past the slider's last place, gives 120 percent and 12, which SetPosition
        // cuts to Max.
        const int percent = Round(double(along - TrackStart) / double(TrackEnd - TrackStart) * 100);
        p = Min + Round(double(R) * percent / 100);
      }
      if (slider) {
        DragMode = 3;
        HoverControl = this;
        // Remembers where the slider was gripped, so that it does not jump at the first move. With
        // SliderRef 40 and a press at 45 the offset is 5.
        GrabOffset = along - SliderRef;
      }
      if (up) {
        DragMode = 1;
        HoverControl = this;
        // The press itself moves by one; while the arrow stays held, the move events below step by
        // Step.
        p = Position - 1;
        SetMouseRepeatInterval(50);
        if (!ArrowPressedShown) ShowArrows(true);
      }
      if (down) {
        DragMode = 2;
        HoverControl = this;
        p = Position + 1;
        SetMouseRepeatInterval(50);
        if (!ArrowPressedShown) ShowArrows(true);
      }
      // After a press on the slider, or on no part at all, p still equals Position and this call
      // changes nothing.
      SetPosition(p);
      return true;
    }
    case evMouseMove:
      if (DragMode == 0 && !HintText.empty()) {
        // Resting on the bar shows what it sets.
        const bool inside = PointInBounds(e.X, e.Y, 0, 0, Width, Height);
        if (inside && (!HoverControl || HoverControl == this)) {
          HoverControl = this;
          if (!CurrentHint || CurrentHint->OwnerControl != this) ShowHint(this, HintText);
        } else if (!inside && HoverControl == this) {
          HoverControl = nullptr;
        }
      }
      if (DragMode == 1) SetPosition(Position - Step);
      if (DragMode == 2) SetPosition(Position + Step);
      if (DragMode == 3 && L != 0) {
        const int sliderAlong = Horizontal ? SliderWidth : SliderHeight;
        // Reverses the mapping in Paint. With L = 50, R = 10, a 20 pixel slider and a grab offset
        // of 5, the pointer at 45 gives 4, the position it was gripped at, and at 50 gives 5.
        SetPosition(Min + Round(double(R) / L * (along - sliderAlong - GrabOffset)));
      }
      return false;
    case evLeftUp:
      if (ArrowPressedShown) ShowArrows(false);
      DragMode = 0;
      SetMouseRepeatInterval(0);
      if (HoverControl == this) HoverControl = nullptr;
      return true;
    default: return false;
  }
}

// Carries out one pending step and resets it to -1, so each request acts once. Steps 3 and 4 move
// by L, the slider's travel in pixels taken as a number of positions, and only when the range is
// larger than that.
void TDXImageScrollBar::Tick() {
  const int L = std::abs(TrackEnd - TrackStart), R = std::abs(Max - Min);
  switch (PendingStep) {
    case 1: SetPosition(Position + Step); break;
    case 2: SetPosition(Position - Step); break;
    case 3:
      if (L < R) SetPosition(Position + L);
      break;
    case 4:
      if (L < R) SetPosition(Position - L);
      break;
    default: break;
  }
  PendingStep = -1;
}

// ---- list box -----------------------------------------------------------------------------

void TDXImageListBox::Init() {
  TDXControl::Init();
  HoverSelects = FirstLetterSearch = OpensUpward = HideSelection = false;
  Suffix.clear();
  const TSkinName n = ParseSkinName(Name);
  section_ = n.Section;
  SectionW = Utf8ToWide(n.Section);
  Suffix = n.Suffix;
  ScrollBar = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, SectionW + u":|" + Utf8ToWide(Suffix) + u"Vsc");
  // Scrolling changes TopRow alone, so the selection may leave the view; the next ClampSelection
  // brings it back in.
  ScrollBar->OnChange = [this](TDXControl*) {
    if (TopRow != ScrollBar->Position) {
      TopRow = ScrollBar->Position;
      Invalidate();
    }
  };
  // With no height for the strings, a list that stays unbound works out zero visible rows and
  // creates no row controls.
  Strings.Height = 0;
  // A missing section or element leaves the control unbound.
  if (OElement e; FindNamedElement(section_, n.Element, e)) SetElement(e);
  Selection = LastSelection = -1;
  TabStop = true;
  ApplyLook();
  ClampSelection();
}

// The scroll bar must already exist, as it is fitted to the element's height here. The "strings"
// area has to be read before ApplyLook, which divides it into rows.
void TDXImageListBox::SetElement(const OElement& element) {
  HideSelection = false;
  if (!PictureSet.empty()) ReleaseElementSurfaces(CompositionKey(section_, Element, Suffix));
  if (PictureSet.empty()) PictureSet = element.PictureSet;
  Element = Named(element, PictureSet);
  if (section_.empty() || PictureSet.empty()) return;
  ComputeElementSize(Element, true);
  FindUIElement(section_, "scroll", Scroll);
  ScrollBar->SetElement(Scroll, Element.Height);
  FindUIElement(section_, "strings", Strings);
  ComposeElementSurface(section_, Element, Suffix, false, false, this, true);
  Left = Element.X;
  Top = Element.Y;
  Width = Element.Width + ScrollBar->Width;
  Height = std::max(Element.Height, ScrollBar->Height);
  ApplyLook();
  // ScrollBar->SetElement placed the bar at its own element's coordinates; inside the list it
  // belongs at the right edge of the picture.
  ScrollBar->Left = Element.Width;
  ScrollBar->Top = 0;
}

// Only releases the old surfaces and records the name. The look of the new section is built by the
// next SetElement.
void TDXImageListBox::SetSection(const std::string& section) {
  if (section == section_) return;
  if (!PictureSet.empty()) ReleaseElementSurfaces(CompositionKey(section_, Element, Suffix));
  section_ = section;
  SectionW = Utf8ToWide(section);
}

void TDXImageListBox::Done() {
  if (!PictureSet.empty()) ReleaseElementSurfaces(CompositionKey(section_, Element, Suffix));
}

// Rebuilds everything that depends on the font: selection colour, row height, number of rows and
// one text control per row. The new controls start without items' text, and Paint fills them by
// comparing each with its item.
void TDXImageListBox::ApplyLook() {
  if (!ScrollBar) return;
  if (!Strings.FontStyle.empty()) {
    font_ = StyleFont(Strings.FontStyle, TextColour);
    Canvas->Font = font_;
    const std::string& st = Strings.FontStyle;
    // The last five characters of the style name give way to " back", so a style called "list
    // font" looks for the colour "list back". If there is no such colour, SelectionColour keeps
    // its value.
    const std::string back = (st.size() > 5 ? st.substr(0, st.size() - 5) : std::string()) + " back";
    if (FindUIColor(back)) SelectionColour = uint32_t(GetUIColor(back));
  }
  RowHeight = FontHeight(Canvas->Font) + 2;
  // Only whole rows count: a 14 pixel font gives 16 pixel rows, and a height of 100 holds 6 of
  // them with 4 pixels left over.
  VisibleRows = RowHeight > 0 ? Strings.Height / RowHeight : 0;
  for (TDXImageText* t : RowTexts) t->Free();
  RowTexts.clear();
  for (int r = 0; r < VisibleRows; ++r) {
    auto* t = Create<TDXImageText>(this, Strings.X, Strings.Y + r * RowHeight, Strings.Width, RowHeight,
                                   Name + u" TDXImageTEXT");
    t->Markup = true;
    t->Font = Canvas->Font;
    t->TextColour = TextColour;
    t->BackAsOutline = SelectionAsOutline;
    RowTexts.push_back(t);
  }
  ClampSelection();
}

// Restores the list's rules after any change to Items, Selection or TopRow: the selection is a
// valid index, or -1 in an empty list, and lies within the visible rows. Callers may therefore set
// Selection out of range and leave the correction to this method. In a list with items, -1 becomes
// 0.
void TDXImageListBox::ClampSelection() {
  const int count = int(Items.size());
  Selection = std::min(std::max(Selection, 0), count - 1);
  TopRow = std::min(TopRow, Selection);
  // Scrolls down just far enough to show the selection as the last row: with 6 visible rows and
  // selection 9, TopRow becomes at least 4. The next line undoes the negative value that an empty
  // or short list produces.
  TopRow = std::max(TopRow, Selection - VisibleRows + 1);
  TopRow = std::max(TopRow, 0);
  if (Selection != LastSelection) {
    // Recorded before the callback, so that a handler which calls back into this method does not
    // raise the same change again.
    LastSelection = Selection;
    if (OnChange) OnChange(this);
  }
  if (ScrollBar) {
    ScrollBar->Min = 0;
    // The last possible TopRow leaves the final page full: 20 items in 6 rows give 14. The range
    // is set before SetPosition because that call clamps against it, and TopRow then takes the
    // clamped value.
    ScrollBar->Max = std::max(0, count - VisibleRows);
    ScrollBar->SetPosition(TopRow);
    TopRow = ScrollBar->Position;
  }
  if (Parent) Parent->Invalidate();
  Invalidate();
}

void TDXImageListBox::Clear() {
  // Paint writes only to rows that have an item, so the rows must be emptied here or they would
  // keep showing the old text.
  for (TDXImageText* t : RowTexts) t->SetText(u"");
  Items.clear();
  Objects.clear();
  TopRow = 0;
  Selection = -1;
  ClampSelection();
}

// Items and Objects run in parallel, so both grow together. The scroll range and selection are not
// updated here; call ClampSelection once the items have been added.
void TDXImageListBox::AddItem(const std::u16string& text, intptr_t object) {
  Items.push_back(text);
  Objects.push_back(object);
}

// Borrows a temporary text control to strip the markup from the selected item. Without a valid
// selection the result is empty.
std::u16string TDXImageListBox::GetSelectedPlainText() {
  if (Selection < 0 || Selection >= int(Items.size())) return {};
  auto* t = Create<TDXImageText>(this, 0, 0, 0, 0, u"PTEXT");
  t->Markup = true;
  t->Text = Items[size_t(Selection)];
  std::u16string plain = t->PlainText();
  t->Free();
  return plain;
}

void TDXImageListBox::Paint() {
  if (!PaintWithoutLocking && !Canvas->Lock()) return;
  int shown = 0;
  for (int i = TopRow; i < int(Items.size()) && shown < VisibleRows && shown < int(RowTexts.size()); ++i, ++shown) {
    TDXImageText* t = RowTexts[size_t(shown)];
    // Comparing first avoids setting the text of rows that did not change, as when only the
    // selection moves.
    if (t->Text != Items[size_t(i)]) t->SetText(Items[size_t(i)]);
    t->SetBackColor(i == Selection && !HideSelection ? int32_t(SelectionColour) : -1);
  }
  if (!PaintWithoutLocking) Canvas->Unlock();
}

void TDXImageListBox::SelectAt(int y) {
  if (RowHeight == 0) {
    Selection = TopRow;
  } else {
    // With Strings.Y = 4 and 16 pixel rows, y = 40 gives (40 - 4) / 16 = 2, the third visible row.
    // A y beyond the rows gives an index outside the view, and ClampSelection then scrolls to it,
    // so dragging past an edge scrolls the list.
    Selection = TopRow + (y - Strings.Y) / RowHeight;
  }
  ClampSelection();
}

bool TDXImageListBox::HandleEvent(const TDXEvent& e) {
  switch (e.Kind) {
    case evLeftDown:
      // Holding HoverControl marks a press in progress: moves then keep selecting until the
      // release clears it, even outside the rows.
      HoverControl = this;
      if (!NoFocusOnClick) SetFocus();
      SelectAt(e.Y);
      // Runs after SelectAt, so the handler sees the row that was clicked.
      if ((e.Shift & ssDouble) && OnDblClick) OnDblClick(this);
      return true;
    case evLeftUp:
      if (OnSelect) OnSelect(this);
      if (HoverControl == this) HoverControl = nullptr;
      return true;
    case evMouseMove:
      // Here the row under the pointer is selected without a press. While a button is held on the
      // list, HoverControl is this list and the moves select nothing.
      if (HoverSelects) {
        if (PointInBounds(e.X, e.Y, Strings.X, Strings.Y, Strings.Width, VisibleRows * RowHeight) &&
            HoverControl != this)
          SelectAt(e.Y);
        return true;
      }
      if (HoverControl == this) {
        SelectAt(e.Y);
        return true;
      }
      return false;
    case evKeyDown: {
      if (FocusControl != this) return false;
      const int before = Selection;
      switch (e.Key) {
        case VK_RETURN:
          if (OnSelect) {
            OnSelect(this);
            return true;
          }
          return false;
        case VK_ESCAPE:
          if (OnEscape) {
            OnEscape(this);
            return true;
          }
          return false;
        // A page is one row less than the view, so one row stays in sight: 6 visible rows move the
        // selection by 5. Overshooting either end is corrected by ClampSelection below.
        case VK_PRIOR: Selection -= VisibleRows - 1; break;
        case VK_NEXT: Selection += VisibleRows - 1; break;
        case VK_END: Selection = int(Items.size()) - 1; break;
        case VK_HOME: Selection = 0; break;
        case VK_UP: --Selection; break;
        case VK_DOWN: ++Selection; break;
        default:
          if (FirstLetterSearch && std::isalpha(e.Key) && e.Key < 128) {
            const char key = char(std::toupper(e.Key));
            for (size_t i = 0; i < Items.size(); ++i) {
              const std::string row = WideToAnsi(Items[i]);
              // The cast matters because toupper is undefined for negative values, which a plain
              // char above 127 can have. The search starts at the first item each time, so
              // repeating a letter stays on the same match.
              if (!row.empty() && std::toupper(static_cast<unsigned char>(row[0])) == key) {
                Selection = int(i);
                break;
              }
            }
            if (Selection != before) ClampSelection();
            return true;
          }
      }
      if (Selection != before) ClampSelection();
      return false;
    }
    default: return false;
  }
}

// ---- combo box ----------------------------------------------------------------------------

void TDXImageComboBox::Init() {
  TDXControl::Init();
  Suffix.clear();
  ArrowPressedShown = false;
  ShowText = true;
  const TSkinName n = ParseSkinName(Name);
  Section = n.Section;
  Suffix = n.Suffix;
  // The form covers the whole screen and holds the list, so the list can be placed in screen
  // coordinates and is not confined to the combo box.
  DropForm = Create<TDXDropForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"DropForm of " + Name);
  DropForm->Combo = this;
  // If the form goes away by itself, both pointers are cleared; the other methods test them before
  // use.
  DropForm->OnGone = [this] {
    DropForm = nullptr;
    List = nullptr;
  };
  // The list's section keeps the combo's first word and its blank: "main options" leads to "main
  // listbox:window". A section without a blank leads to plain "listbox:window".
  const size_t blank = Section.find(' ');
  const std::string listSection = blank == std::string::npos ? std::string() : Section.substr(0, blank + 1);
  List = Create<TDXImageListBox>(DropForm, 0, 0, 0, 0,
                                 Utf8ToWide(listSection) + u"listbox:window|" + Utf8ToWide(Suffix));
  List->HoverSelects = true;
  List->OwnerCombo = this;
  List->OnSelect = [this](TDXControl* l) { OnListSelect(l); };
  ApplyLook();
  TabStop = true;
  HideHandler = [this](TDXControl*) { HideDropDown(); };
  // A missing section or element leaves the control unbound.
  if (OElement e; FindNamedElement(Section, n.Element, e)) SetElement(e);
}

void TDXImageComboBox::SetElement(const OElement& element) {
  if (bound_) Done();
  if (PictureSet.empty()) PictureSet = element.PictureSet;
  Box = Named(element, PictureSet);
  Arrow = Named(element, PictureSet + " db");
  ArrowPressed = Named(element, PictureSet + " db click");
  if (Section.empty() || PictureSet.empty())
    throw EToolkitError("Failed to create Combo box! - " + PictureSet + " " + Section);
  for (OElement* r : {&Box, &Arrow, &ArrowPressed}) ComputeElementSize(*r, true);
  // The arrow sits directly right of the box, and both of its pictures share that place because
  // only one is shown at a time.
  Arrow.X = ArrowPressed.X = Box.Width;
  Arrow.Y = ArrowPressed.Y = 0;
  ComposeElementSurface(Section, Box, Suffix, false, false, this, true);
  ComposeElementSurface(Section, Arrow, Suffix, false, true, this, true);
  ComposeElementSurface(Section, ArrowPressed, Suffix, false, true, this, true);
  bound_ = true;
  FindUIElement(Section, "caption", CaptionElement);
  if (CaptionText) CaptionText->Free();
  CaptionText = Create<TDXImageText>(this, CaptionElement.X, CaptionElement.Y, CaptionElement.Width,
                                     CaptionElement.Height, Name + u" Combo caption");
  CaptionText->Font = StyleFont(CaptionElement.FontStyle, CaptionText->TextColour);
  CaptionText->VCenter = true;
  // A new caption control takes over the remembered text, so a change of look does not lose it.
  CaptionText->Text = ShownText;
  ShowElementParts(CompositionKey(Section, ArrowPressed, Suffix), false);
  Left = element.X;
  Top = element.Y;
  Width = Box.Width + Arrow.Width;
  Height = Box.Height;
  Invalidate();
}

void TDXImageComboBox::Done() {
  // The drop-down form goes with its combo box, so that nothing is left pointing at it.
  if (DropForm) {
    TDXDropForm* form = DropForm;
    DropForm = nullptr;
    List = nullptr;
    // The callback is removed before the form is freed, since it would write to this combo box
    // while it is being taken down.
    form->OnGone = nullptr;
    form->Free();
  }
  if (!bound_) return;
  bound_ = false;
  for (const OElement* r : {&Box, &Arrow, &ArrowPressed}) ReleaseElementSurfaces(CompositionKey(Section, *r, Suffix));
}

// Runs at each opening as well as in Init, so the list follows a combo box that has moved.
void TDXImageComboBox::ApplyLook() {
  if (!List || !DropForm) return;
  List->Left = AbsLeft();
  List->Top = AbsTop() + Height;
  List->ApplyLook();
  List->ClampSelection();
  DropForm->SetBounds(0, 0, ScreenWidth(), ScreenHeight());
  List->OpensUpward = false;
  // The list opens upward when it would pass the bottom of the screen. On a 600 pixel screen, a 20
  // pixel box at 500 with a 150 pixel list would reach 670, so the list goes to 350 instead.
  if (List->Top + List->Height > ScreenHeight()) {
    List->Top = AbsTop() - List->Height;
    List->OpensUpward = true;
  }
}

void TDXImageComboBox::SetText(const std::u16string& text) {
  if (!CaptionText) {
    // The look's templates lack the box's element, so it was never bound.
    const TSkinName n = ParseSkinName(Name);
    throw EUIDefinitionError("ComboBox Without Caption!!! (" + DialogTemplatesFile() + " has no element \"" +
                             n.Element + "\" in the template \"" + n.Section + "\")");
  }
  if (text == ShownText) return;
  ShownText = text;
  CaptionText->SetText(text);
}

void TDXImageComboBox::SetBackColor(int32_t colour) {
  if (CaptionText) CaptionText->SetBackColor(colour);
}

void TDXImageComboBox::SetShowText(bool show) {
  ShowText = show;
  if (CaptionText) {
    CaptionText->ShowText = show;
    CaptionText->Invalidate();
  }
}

void TDXImageComboBox::SetLocked(bool locked) {
  Locked = locked;
  // Deliberately set to the opposite of the wanted state: Paint acts when Locked and ArrowHidden
  // disagree, swaps the arrow's visibility once and makes them agree.
  ArrowHidden = !locked;
}

void TDXImageComboBox::Paint() {
  if (!bound_) return;
  if (Locked && !ArrowHidden) {
    ShowElementParts(CompositionKey(Section, Arrow, Suffix), false);
    ArrowHidden = true;
    if (Parent) Parent->Invalidate();
  } else if (!Locked && ArrowHidden) {
    ShowElementParts(CompositionKey(Section, Arrow, Suffix), true);
    ArrowHidden = false;
    if (Parent) Parent->Invalidate();
  }
}

void TDXImageComboBox::HideDropDown() {
  if (!DropForm) return;
  if (DropForm && DropForm->Visible) DropForm->Hide();
}

bool TDXImageComboBox::HandleEvent(const TDXEvent& e) {
  if (Locked || !DropForm) return false;
  const bool onArrow = InRect(e.X, e.Y, Arrow);
  const bool onBox = PointInBounds(e.X, e.Y, 0, 0, Box.Width, Box.Height);
  auto toggle = [this] {
    if (DropForm->Visible) {
      DropForm->Hide();
    } else {
      ApplyLook();
      DropForm->Show();
    }
  };
  switch (e.Kind) {
    case evLeftDown:
      SetFocus();
      if (onArrow || onBox) {
        if (onArrow && !ArrowPressedShown) {
          ShowElementParts(CompositionKey(Section, Arrow, Suffix), false);
          ShowElementParts(CompositionKey(Section, ArrowPressed, Suffix), true);
          ArrowPressedShown = true;
          if (Parent) Parent->Invalidate();
        }
        // The box toggles the list on the press, the arrow only on the release and only if the
        // pointer is still over it. Taking HoverControl keeps the combo box as the control being
        // pressed until then.
        if (onBox) toggle();
        else HoverControl = this;
      }
      break;
    case evLeftUp:
      if (ArrowPressedShown) {
        ShowElementParts(CompositionKey(Section, ArrowPressed, Suffix), false);
        ShowElementParts(CompositionKey(Section, Arrow, Suffix), true);
        ArrowPressedShown = false;
        if (Parent) Parent->Invalidate();
        if (onArrow) toggle();
      }
      HoverControl = nullptr;
      break;
    case evMouseMove:
      if (!Enabled) break;
      HoverControl = e.Inside ? this : nullptr;
      // A tip of another control still up (the pointer came straight from it) gives way to this one.
      if (!HintText.empty() && HoverControl == this && (!CurrentHint || CurrentHint->OwnerControl != this)) {
        HideHint();
        ShowHint(this, HintText);
      }
      break;
    default: break;
  }
  return false;
}

// Reached when the list reports a choice by release or Return. Text, index and focus are settled
// and the list is closed before OnChange runs. Choosing the same item again still raises OnChange.
void TDXImageComboBox::OnListSelect(TDXControl*) {
  if (!List) return;
  // The selection is -1 only when the list is empty; the text is cleared and ItemIndex keeps its
  // value.
  if (List->Selection == -1) {
    SetText(u"");
  } else {
    SetText(List->Items[size_t(List->Selection)]);
    ItemIndex = List->Selection;
  }
  HideDropDown();
  SetFocusControl(TabStop ? this : nullptr);
  if (OnChange) OnChange(this);
}

// ---- edit ---------------------------------------------------------------------------------

void TDXImageEdit::Init() {
  TDXControl::Init();
  Text.clear();
  Undo.clear();
  Forbidden.clear();
  // A MaxLength of -1 limits typing by the width of the control instead of by a count, a MaxLines
  // of -1 means no line limit, and a CaretPos of -2 means that no caret position is set yet.
  MaxLength = -1;
  MaxLines = -1;
  CaretPos = -2;
  TabStop = true;
  const TSkinName n = ParseSkinName(Name);
  Section = n.Section;
  Suffix = n.Suffix;
  // A missing section or element leaves the control unbound.
  if (OElement e; FindNamedElement(Section, n.Element, e)) SetElement(e);
  SetFocusControl(nullptr);
  SetText(u"");
  LeadBytePending = false;
}

// The frame, caption and caret are created once and reused, so the method can be called again to
// change the look. FrameElement is read back from the frame because the control takes its final
// size from it.
void TDXImageEdit::SetElement(const OElement& element) {
  FrameElement = element;
  if (PictureSet.empty()) PictureSet = element.PictureSet;
  if (Section.empty() || PictureSet.empty()) return;
  FindUIElement(Section, PictureSet, FrameElement);
  if (!Frame) Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, Utf8ToWide(Section) + u":|edit" + Utf8ToWide(Suffix));
  Frame->SetElement(FrameElement, true);
  FrameElement = Frame->Element;
  FindUIElement(Section, "caption", CaptionElement);
  if (!CaptionText)
    CaptionText = Create<TDXImageText>(this, 0, 0, 0, 0, Name + u" caption");
  CaptionText->Font = StyleFont(CaptionElement.FontStyle, CaptionText->TextColour);
  CaptionText->SetBounds(CaptionElement.X + Frame->Left, CaptionElement.Y + Frame->Top, CaptionElement.Width,
                         CaptionElement.Height);
  CaptionText->VCenter = true;
  CaptionText->WordWrap = false;
  if (!Caret) Caret = Create<TDXImageText>(this, 0, 0, 0, 0, Name + u" kurzor");
  Caret->Font = CaptionText->Font;
  Caret->TextColour = CaptionText->TextColour;
  Caret->Markup = false;
  Caret->Text = u"_";
  Caret->SetBounds(CaptionText->Left, CaptionText->Top, 25, CaptionElement.Height);
  Caret->VCenter = true;
  Caret->Hide();
  Width = FrameElement.Width;
  Height = FrameElement.Height;
}

// Leaves Reported untouched, so Tick notices the difference and raises OnChange later. SetText
// updates both and raises it at once.
void TDXImageEdit::SetTextQuiet(const std::u16string& text) {
  Text = text;
  Masked = MaskedText(text.size());
}

void TDXImageEdit::SetText(const std::u16string& text) {
  if (text == Text) return;
  Text = Reported = text;
  Masked = MaskedText(text.size());
  if (OnChange) OnChange(this);
}

void TDXImageEdit::SetCaptionStyle(bool multiLine) {
  if (CaptionText) CaptionText->WordWrap = multiLine;
}

void TDXImageEdit::Paint() {
  if (CaptionText) {
    // The placeholder is shown in plain letters even in a masked edit.
    const std::u16string& shown = IsMasked && Text != Placeholder ? Masked : Text;
    if (CaptionText->Text != shown) {
      CaptionText->SetText(shown);
      if (Parent) Parent->Invalidate();
    }
  }
  Invalidate();
}

// Places and blinks the caret, enforces MaxLines and reports quiet changes. The arrow keys move
// CaretPos without checking it, and the clamp here brings it back within the text.
void TDXImageEdit::Tick() {
  if (!CaptionText || !Caret) return;
  if (Enabled) {
    if (CaretPos == -2) CaretPos = int32_t(Text.size());
    CaretPos = std::clamp(CaretPos, 0, int32_t(Text.size()));
  } else {
    CaretPos = -2;
  }
  const TDXFont* font = CaptionText->Font;
  if (CaretPos >= 0) {
    if (CaptionText->WordWrap) {
      TWrapResult wrap;
      try {
        wrap = FontWrapLines(font, Text + u" m", CaptionText->Width);
      } catch (const std::out_of_range&) {
      }
      // Undo holds the text from before the last typed character. Once it is restored, Text equals
      // Undo, so the nested call cannot come here again and the recursion is one level deep.
      if (MaxLines >= 0 && wrap.count > MaxLines && Text != Undo) {
        // The last typed character made one line too many: it is taken back.
        SetTextQuiet(Undo);
        --CaretPos;
        Tick();
        return;
      }
      int line = 1, lineStart = 0;
      // Line starts count from 1 in the wrap result, hence the subtraction. At the end of the text
      // the caret belongs to the last wrapped line; elsewhere the first line whose span holds it
      // wins.
      if (CaretPos >= int(Text.size()) && wrap.count > 0) {
        line = wrap.count;
        lineStart = wrap.lines[size_t(wrap.count - 1)].first - 1;
      } else {
        for (int i = 0; i < wrap.count; ++i) {
          const int start = wrap.lines[size_t(i)].first - 1;
          // The span is extended over the blanks that follow the line, so a caret standing among
          // them still finds its line.
          int end = start + wrap.lines[size_t(i)].second;
          while (end < int(Text.size()) && Text[size_t(end)] == u' ') ++end;
          if (CaretPos >= start && CaretPos <= end) {
            line = i + 1;
            lineStart = start;
            break;
          }
        }
      }
      // The wrap skips leading blanks: a line may start past the end of a short text.
      lineStart = std::clamp(lineStart, 0, int(Text.size()));
      const std::u16string before = Text.substr(size_t(lineStart), size_t(std::max(CaretPos - lineStart, 0)));
      Caret->Left = CaptionText->Left + FontTextWidth(font, before);
      Caret->Top = CaptionText->Top + (line - 1) * (FontHeight(font) + 1);
    } else {
      Caret->Left = CaptionText->Left + FontTextWidth(font, Text.substr(0, size_t(CaretPos)));
      Caret->Top = CaptionText->Top;
    }
  }
  const uint32_t now = TickCountMs();
  if (FocusControl == this) {
    // Unsigned subtraction stays correct when the millisecond counter wraps: from 100 before the
    // wrap to 150 after it still gives 250.
    if (now - LastBlink > 200) {
      LastBlink = now;
      Caret->SetVisible(!Caret->Visible);
    }
  } else {
    // Losing focus forgets the caret's place, so it returns at the end of the text.
    CaretPos = -2;
    Caret->Hide();
  }
  // The delay counts from the last report, not from the last key. A first change after a quiet
  // spell is reported straight away, and continued typing at most once per ChangeDelay.
  if (Text != Reported && now - LastReport > ChangeDelay) {
    Reported = Text;
    LastReport = now;
    Invalidate();
    if (OnChange) OnChange(this);
  }
}

// Inserts one character at the caret, or returns false and leaves the text alone. Each limit is
// checked here, and paste uses the same path.
bool TDXImageEdit::TypeChar(char16_t c) {
  // In this mode a lead byte and whatever follows it are both dropped, and of the rest only codes
  // 33 to 125 pass, which also excludes the blank.
  if (JapaneseFlag) {
    if (LeadBytePending) {
      LeadBytePending = false;
      return false;
    }
    if ((c >= 129 && c <= 159) || (c >= 224 && c <= 252)) {
      LeadBytePending = true;
      return false;
    }
    if (c < 33 || c > 125) return false;
  }
  // Control characters never become part of the text.
  if (c < 32 || c == 127 || c == 96) return false;
  if (Forbidden.find(c) != std::u16string::npos) return false;
  if (MaxLength == -1) {
    const TDXFont* font = CaptionText ? CaptionText->Font : Canvas->Font;
    // The two underscores keep some room free at the right edge beyond the new character.
    if (FontTextWidth(font, Text + c + u"__") > Width) return false;
  } else if (int(Text.size()) >= MaxLength) {
    return false;
  }
  const int caret = std::clamp(CaretPos < 0 ? int(Text.size()) : CaretPos, 0, int(Text.size()));
  // No blank may start the text or follow another blank.
  if (c == u' ' && (caret == 0 || Text[size_t(caret - 1)] == u' ')) return false;
  CaretPos = caret + 1;
  Undo = Text;
  std::u16string t = Text;
  t.insert(size_t(caret), 1, c);
  SetTextQuiet(t);
  return true;
}

bool TDXImageEdit::HandleEvent(const TDXEvent& e) {
  switch (e.Kind) {
    case evLeftDown:
      if (e.Inside && Enabled) {
        SetFocus();
        // Works for one click only. Clearing Placeholder as well means that typing the same words
        // later is treated as ordinary text.
        if (ClearPlaceholderOnFirstClick && !Placeholder.empty() && Text == Placeholder) {
          ClearPlaceholderOnFirstClick = false;
          Placeholder.clear();
          SetText(u"");
        }
      } else if (!e.Inside && HoverControl == this) {
        SetFocusControl(nullptr);
        HoverControl = nullptr;
      }
      return false;
    case evMouseMove:
      if (Enabled) HoverControl = e.Inside ? this : (HoverControl == this ? nullptr : HoverControl);
      return false;
    case evKeyDown:
      if (FocusControl != this) return false;
      switch (e.Key) {
        case VK_RETURN:
          if (OnEnter) OnEnter(this);
          return true;
        case VK_END: CaretPos = int32_t(Text.size()); break;
        case VK_HOME: CaretPos = 0; break;
        case VK_LEFT: --CaretPos; break;
        case VK_RIGHT: ++CaretPos; break;
        case VK_DELETE:
          if (CaretPos >= 0 && CaretPos < int(Text.size())) {
            std::u16string t = Text;
            t.erase(size_t(CaretPos), 1);
            // Delete goes through SetText and raises OnChange at once, while Backspace changes the
            // text quietly and leaves the report to Tick.
            SetText(t);
            Invalidate();
          }
          break;
        default: break;
      }
      return false;
    case evChar: {
      const char16_t c = char16_t(e.Key);
      if (c == 22 && (e.Shift & ssCtrl)) {
        // A paste is typed character by character, so it keeps every limit typing keeps.
        const std::u16string clip = ClipToLength(ClipboardGetText(), MaxLength);
        const std::u16string before = Text;
        // The paste replaces the whole text, so typing starts from an empty one. Refused
        // characters are skipped: with MaxLength 4, "a  bcd" is clipped to "a  b" and ends as "a
        // b".
        SetTextQuiet(u"");
        CaretPos = 0;
        for (char16_t k : clip) TypeChar(k);
        const std::u16string pasted = Text;
        // The old text is put back so that SetText compares against it, raising OnChange once for
        // the whole paste and not at all if nothing changed.
        Text = before;
        SetText(pasted);
        CaretPos = int32_t(Text.size());
        Invalidate();
        return false;
      }
      if (c == 3 && (e.Shift & ssCtrl)) {
        // A masked edit does not put its text on the clipboard.
        if (!IsMasked) ClipboardSetText(Text);
        return false;
      }
      if (c == 8) {
        const int caret = CaretPos < 0 ? int(Text.size()) : std::min(CaretPos, int32_t(Text.size()));
        if (caret > 0) {
          std::u16string t = Text;
          t.erase(size_t(caret - 1), 1);
          SetTextQuiet(t);
          CaretPos = caret - 1;
          Invalidate();
        }
        return false;
      }
      if (c == 9 || c == 13 || c == 96) return false;
      if (c == 27) {
        if (OnEscape) OnEscape(this);
        return true;
      }
      if (TypeChar(c)) {
        // Runs at once so that a character which breaks MaxLines is taken back before the next
        // paint.
        Tick();
        Invalidate();
      }
      return false;
    }
    default: return false;
  }
}

}  // namespace zk
