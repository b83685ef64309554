/*
 * Builds pictures, frames, buttons, check boxes and texts for the interface, most of them from
 * elements of the dialog templates. Init of a bound control splits its name into section, element,
 * suffix and perhaps caption, and SetElement composes the element it finds into picture parts.
 * Buttons and check boxes compose one variant per state up front, and their Paint merely shows one
 * and hides the others, with flags that remember which is on show. Compositions are addressed by a
 * key made of section, element variant and suffix, and Done uses that key to release them. The
 * picture and text controls draw straight onto their canvas instead.
 */
#include "engine/ui/USkinControls.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/display/Display.h"
#include "platform/text/CodePage.h"

namespace zk {

using namespace display;

namespace {

std::string SkinNarrow(const std::u16string& s) { return WideToUtf8(s); }

// The search starts at the parent, so a form passed in does not find itself. The result is null
// for a null control or when no form lies above it.
TDXForm* FormOf(TDXControl* c) {
  for (TDXControl* p = c ? c->Parent : nullptr; p; p = p->Parent)
    if (p->IsForm()) return static_cast<TDXForm*>(p);
  return nullptr;
}

// Copies the element and changes only its picture set, so a state keeps the layout of its base:
// "Stone" with " over" gives "Stone over".
OElement Variant(const OElement& e, const std::string& base, const std::string& suffix) {
  OElement v;
  CopyElement(e, v);
  v.PictureSet = base + suffix;
  return v;
}

}  // namespace

// "Tree:bar|x" gives section "Tree", element "bar" and suffix "x". Without a colon the whole name
// is the section, even if it holds a bar.
TSkinName ParseSkinName(const std::u16string& name) {
  TSkinName n;
  const size_t colon = name.find(u':');
  if (colon == std::u16string::npos) {
    n.Section = SkinNarrow(name);
    return n;
  }
  n.Section = SkinNarrow(name.substr(0, colon));
  const size_t bar = name.find(u'|', colon + 1);
  if (bar == std::u16string::npos) {
    n.Element = SkinNarrow(name.substr(colon + 1));
  } else {
    n.Element = SkinNarrow(name.substr(colon + 1, bar - colon - 1));
    n.Suffix = SkinNarrow(name.substr(bar + 1));
  }
  return n;
}

// "Choose side:|Load$2" gives section "Choose side", an empty element, caption "Load" and suffix
// "2". An empty element means that Init binds nothing and the owner has to call SetElement.
TSkinName ParseCaptionedSkinName(const std::u16string& name) {
  TSkinName n;
  const size_t colon = name.find(u':');
  const size_t bar = name.find(u'|');
  if (colon != std::u16string::npos) n.Section = SkinNarrow(name.substr(0, colon));
  // Without a bar the whole name is the caption, including a section part in front.
  if (bar == std::u16string::npos) {
    n.Caption = name;
    return n;
  }
  // When no colon comes before the bar, the element starts at the first character.
  const size_t from = colon == std::u16string::npos || colon > bar ? 0 : colon + 1;
  n.Element = SkinNarrow(name.substr(from, bar - from));
  // The first dollar after the bar ends the caption, so a caption with a dollar of its own is cut
  // there.
  const size_t dollar = name.find(u'$', bar + 1);
  if (dollar == std::u16string::npos) {
    n.Caption = name.substr(bar + 1);
  } else {
    n.Caption = name.substr(bar + 1, dollar - bar - 1);
    n.Suffix = SkinNarrow(name.substr(dollar + 1));
  }
  return n;
}

bool FindNamedElement(const std::string& section, const std::string& elementName, OElement& element) {
  if (section.empty() || elementName.empty()) return false;
  // The name serves as the mark of a hit. A name left over from an earlier search would look like
  // one, so it is emptied first.
  element.ElementName.clear();
  FindUIElement(section, elementName, element);
  return !element.ElementName.empty();
}

// ---- pictures -----------------------------------------------------------------------------

void TDXImage::Init() {
  TDXControl::Init();
  own_ = std::make_unique<TSurf>(SkinNarrow(Name) + "/ImSurf", this);
  Picture = own_.get();
  ClearWhenScrolled = true;
}

void TDXImage::SetImage(const std::string& file, int32_t colourKey) {
  // The surface is made in Init, so a call before that does nothing.
  if (!own_) return;
  own_->SetImage(file);
  own_->colorKey = colourKey;
  Picture = own_.get();
  HasImage = true;
  Invalidate();
}

// Zero means no usable picture, which makes ApplyLook find nothing to scroll.
int TDXImage::PictureWidth() const { return Picture && HasImage && Picture->Activate() ? Picture->width : 0; }
int TDXImage::PictureHeight() const { return Picture && HasImage && Picture->Activate() ? Picture->height : 0; }

void TDXImage::Paint() {
  if (!HasImage || !Picture || !Picture->Activate()) return;
  // The surface keys its own colour; flag 8 of a blit would blend it half over the screen.
  const uint32_t flags = 0;
  const int pw = Picture->width, ph = Picture->height;
  if (Tiled) {
    // The loops step by the picture size, so a size of zero would never end them.
    if (pw <= 0 || ph <= 0) return;
    // Tiles at the right and bottom edges are cut to fit: in a width of 100, a 64 pixel picture is
    // drawn whole at 0 and 36 pixels wide at 64.
    for (int y = 0; y < Height; y += ph)
      for (int x = 0; x < Width; x += pw)
        Canvas->BltSurface(Picture, x, y, 0, 0, std::min(pw, Width - x), std::min(ph, Height - y), flags);
    return;
  }
  // A scrolled picture may not cover the whole control, so the area is filled before the blit.
  if ((HBar || VBar) && ClearWhenScrolled) Canvas->FillRect(0, 0, Width, Height, 255);
  // Frames lie side by side, each as wide as the control: frame 2 at a width of 32 is read from x
  // 64.
  const int sx = (HBar ? HBar->Position : 0) + FrameIndex * Width;
  const int sy = VBar ? VBar->Position : 0;
  Canvas->BltSurface(Picture, 0, 0, sx, sy, Width, Height, flags);
}

// The bars are created once and start hidden. Later calls only change which of them are wanted,
// and ApplyLook decides whether they appear.
void TDXImage::EnableScrollBars(bool vertical, bool horizontal) {
  ShowVScroll = vertical;
  ShowHScroll = horizontal;
  auto make = [this](const char16_t* suffix) {
    auto* bar = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, Name + suffix);
    // Paint reads the bar positions itself, so a moved bar only has to ask for a repaint.
    bar->OnChange = [this](TDXControl*) { Invalidate(); };
    bar->Hide();
    return bar;
  };
  if (!VBar) VBar = make(u" tree:|ImageVsc");
  if (!HBar) HBar = make(u" tree:|ImageHsc");
}

void TDXImage::ApplyLook() {
  Invalidate();
  if (!HBar || !VBar || !HasImage) return;
  HBar->Hide();
  VBar->Hide();
  const int pw = PictureWidth(), ph = PictureHeight();
  bool needH = Width < pw, needV = Height < ph;
  // A bar takes 16 pixels from the other direction and can make the second bar necessary. A 300 by
  // 90 picture in a 200 by 100 control needs the horizontal bar, which leaves 84 rows for 90, so
  // the vertical one is needed too.
  if (needH != needV) {
    if (needH && Height - 16 < ph) needV = true;
    if (needV && Width - 16 < pw) needH = true;
  }
  auto bind = [&](TDXImageScrollBar* bar, const char* element, int length, bool wish, bool horizontal) {
    OElement e;
    FindUIElement("Tree", element, e);
    bar->SetElement(e, length);
    if (horizontal)
      bar->Left = 0, bar->Top = Height - bar->Height;
    else
      bar->Left = Width - bar->Width, bar->Top = 0;
    bar->Min = 0;
    bar->Max = std::max(0, horizontal ? pw - Width : ph - Height);
    // An unwanted bar is still placed and given its range, but stays hidden.
    if (wish) bar->Show();
  };
  if (needH) bind(HBar, "Hscroll", Width - (needV ? 16 : 0), ShowHScroll, true);
  if (needV) bind(VBar, "Vscroll", Height - (needH ? 16 : 0), ShowVScroll, false);
}

void TDXImage2::Init() {
  // Calls the base of TDXImage rather than TDXImage itself, so no own surface is made and Picture
  // only ever comes from the cache.
  TDXControl::Init();
  Picture = nullptr;
  ClearWhenScrolled = true;
}

void TDXImage2::SetImage(const std::string& file, int32_t colourKey) {
  TSurfCache* cache = UIPictureCache();
  // HasImage together with Picture means that a cache entry is held, which has to be given back
  // before Picture is overwritten.
  if (Picture && HasImage) cache->Release(Picture);
  Picture = cache->Get(file, colourKey);
  HasImage = true;
  Invalidate();
}

void TDXImage2::Done() {
  if (Picture && HasImage) UIPictureCache()->Release(Picture);
  // Clearing both fields keeps a second Done from releasing the entry again.
  Picture = nullptr;
  HasImage = false;
}

void TText::Paint() {
  if (Frame) Canvas->FrameRect(0, 0, Width, Height, 1, 0xFFFFFF);
  if (!Canvas->Lock()) return;
  uint32_t colour = 0xFFFFFF;
  // The font has to be on the canvas before the width is measured for centring.
  Canvas->Font = StyleFont(Style, colour);
  int x = AnchorX, y = AnchorY;
  if (Centered) {
    // The anchor is the middle of a centred text: with AnchorX 100 and a text 40 wide, drawing
    // starts at 80.
    x -= Canvas->TextWidth(Text) / 2;
    y -= FontHeight(Canvas->Font) / 2;
  }
  Canvas->TextOut(x, y, Width, Height, 0, Text, colour);
  Canvas->Unlock();
}

// ---- frame --------------------------------------------------------------------------------

void TDXImageFrame::Init() {
  TDXControl::Init();
  const TSkinName n = ParseSkinName(Name);
  Section = n.Section;
  Suffix = n.Suffix;
  // A missing section or element leaves the control unbound.
  if (OElement e; FindNamedElement(Section, n.Element, e)) SetElement(e, true);
}

void TDXImageFrame::SetElement(const OElement& element, bool sizeFirst) {
  // The first element fixes the picture set. Later elements change the layout but keep these
  // pictures unless PictureSet is emptied or set from outside.
  if (PictureSet.empty()) PictureSet = element.PictureSet;
  Element = Variant(element, PictureSet, "");
  // Without a section or picture set there is nothing to compose, so the frame is disabled and
  // hidden.
  if (Section.empty() || PictureSet.empty()) {
    Enabled = false;
    Hide();
    return;
  }
  ComposeElementSurface(Section, Element, Suffix, sizeFirst, false, this, true);
  SetBounds(Element.X, Element.Y, Element.Width, Element.Height);
  Invalidate();
}

void TDXImageFrame::Done() {
  // An empty picture set means that nothing was composed and there is nothing to release.
  if (!PictureSet.empty()) ReleaseElementSurfaces(CompositionKey(Section, Element, Suffix));
}

// ---- button -------------------------------------------------------------------------------

void TDXImageButton::Init() {
  TDXControl::Init();
  const TSkinName n = ParseCaptionedSkinName(Name);
  Section = n.Section;
  Suffix = n.Suffix;
  Text = n.Caption;
  Accelerator = UpperHotkey(Text);
  // A missing section or element leaves the control unbound.
  if (OElement e; FindNamedElement(Section, n.Element, e)) SetElement(e, true);
}

void TDXImageButton::SetElement(const OElement& element, bool sizeFirst) {
  // The old variants are released while the members still describe them, because the lines below
  // overwrite them.
  if (bound_) Done();
  if (PictureSet.empty()) PictureSet = element.PictureSet;
  OElement e = element;
  // A caption of the button's own replaces the template's in all four states.
  if (!Text.empty()) e.Caption = Text;
  Normal = Variant(e, PictureSet, "");
  Clicked = Variant(e, PictureSet, " click");
  Over = Variant(e, PictureSet, " over");
  Disabled = Variant(e, PictureSet, " disable");
  if (Section.empty() || PictureSet.empty()) {
    Enabled = false;
    Hide();
    return;
  }
  for (OElement* v : {&Normal, &Clicked, &Over, &Disabled})
    ComposeElementSurface(Section, *v, Suffix, sizeFirst, false, this, true);
  bound_ = true;
  Left = Normal.X;
  Top = Normal.Y;
  // An element can lack a usable normal picture. If its width and height add up to 9 or less, the
  // clicked variant gives the size: 0 by 0 falls back, 80 by 20 does not.
  const OElement& size = Normal.Width + Normal.Height > 9 ? Normal : Clicked;
  Width = size.Width;
  Height = size.Height;
  // Only the normal variant stays visible, and three cleared flags are how Paint recognises that
  // state.
  for (const OElement* v : {&Clicked, &Over, &Disabled}) ShowElementParts(CompositionKey(Section, *v, Suffix), false);
  ClickShown = NotNormalShown = DisableShown = false;
  Invalidate();
}

void TDXImageButton::SetElementByName(const std::string& section, const std::string& elementName,
                                      const std::u16string& caption) {
  Text.clear();
  OElement e;
  FindUIElement(section, elementName, e);
  e.Caption = caption;
  Section = section;
  Text = caption;
  SetElement(e, true);
}

TDXImageButton* CreateCommandButton(TDXControl* parent, const std::u16string& section, int32_t text,
                                    const std::u16string& suffix) {
  auto* button =
      TDXControl::Create<TDXImageButton>(parent, 0, 0, 0, 0, section + u":|" + GetText(text) + u"$" + suffix);
  button->SetCommand(text);
  return button;
}

void TDXImageButton::SetCommand(int32_t command) {
  CommandNumber = command;
  if (Visible) Invalidate();
}

void TDXImageButton::Click() {
  // The button is put back to rest before the command runs, whatever the command then does to the
  // form. Without a form above it, the click sends nothing.
  Hover = Pressed = false;
  if (TDXForm* f = FormOf(this)) f->Command(CommandNumber);
}

void TDXImageButton::Done() {
  // Makes Done do nothing on an unbound button or when called twice.
  if (!bound_) return;
  bound_ = false;
  for (const OElement* v : {&Normal, &Clicked, &Over, &Disabled})
    ReleaseElementSurfaces(CompositionKey(Section, *v, Suffix));
}

// The variant to show is found by address, so the argument must be one of the four members. A copy
// would hide them all.
void TDXImageButton::ShowOnly(const OElement& shown) {
  for (const OElement* v : {&Normal, &Clicked, &Over, &Disabled})
    ShowElementParts(CompositionKey(Section, *v, Suffix), v == &shown);
  ParentChanged();
}

// The parts were shown or hidden behind the parent's back, so the parent has to redraw, or its own
// parent if RedrawGrandparent is set.
void TDXImageButton::ParentChanged() {
  TDXControl* p = RedrawGrandparent && Parent ? Parent->Parent : Parent;
  if (p) p->Invalidate();
}

// Switches variants only when the flags disagree with the state. All flags clear means normal,
// ClickShown alone clicked, NotNormalShown alone highlighted, and NotNormalShown with DisableShown
// disabled.
void TDXImageButton::Paint() {
  if (!bound_) return;
  if (!Enabled) {
    if (!DisableShown) {
      ShowOnly(Disabled);
      // NotNormalShown is set as well, so that a button enabled again is seen as not normal and
      // goes back to its normal picture.
      DisableShown = NotNormalShown = true;
      ClickShown = false;
    }
  } else if (!Hover || Pressed) {
    // While the mouse button is held, Down tells whether the pointer is still inside, so dragging
    // out shows the normal picture and dragging back the clicked one.
    if (Down) {
      if (!(ClickShown && !NotNormalShown)) {
        ShowOnly(Clicked);
        ClickShown = true;
        NotNormalShown = DisableShown = false;
      }
    } else if (ClickShown || NotNormalShown) {
      ShowOnly(Normal);
      ClickShown = NotNormalShown = DisableShown = false;
    }
  } else if (!NotNormalShown) {
    ShowOnly(Over);
    NotNormalShown = true;
    ClickShown = DisableShown = false;
  }
}

bool TDXImageButton::HandleEvent(const TDXEvent& e) {
  switch (e.Kind) {
    case evLeftDown:
      HoverControl = this;
      Down = Pressed = true;
      Invalidate();
      return true;
    case evLeftUp:
      if (!e.Inside) Hover = false;
      // A release counts only while some control holds HoverControl, which a press on this button
      // sets.
      if (HoverControl) {
        Pressed = Down = false;
        Invalidate();
        HoverControl = nullptr;
        // Releasing outside the button cancels the click. Click comes last, when the pressed state
        // and HoverControl are already cleared.
        if (e.Inside) {
          if (ToolkitHooks.playInterfaceSound) ToolkitHooks.playInterfaceSound("Effects\\Interface\\bclick.wav");
          Click();
        }
      }
      return false;
    case evMouseMove:
      // During a press the pointer changes Down instead of Hover, so no highlight appears until
      // the button is released.
      if (Pressed) {
        HoverControl = this;
        if (bool(e.Inside) != Down) {
          Down = e.Inside;
          Hover = false;
          Invalidate();
        }
      } else if (e.Inside && !Hover) {
        Hover = true;
        HoverControl = this;
        Invalidate();
      } else if (!e.Inside && Hover) {
        Hover = false;
        if (HoverControl == this) HoverControl = nullptr;
        Invalidate();
      }
      return false;
    case evKeyDown:
      // A key runs the command at once, without the pressed picture or the sound of a mouse click.
      if (!KeyClicksButton(e, Accelerator, IsCancel, IsDefault)) return false;
      Click();
      return true;
    default: return false;
  }
}

// ---- check box ----------------------------------------------------------------------------

TDXImageCheckbox* TDXImageCheckbox::CreateWithCaption(TDXControl* parent, const std::u16string& prefix,
                                                      const std::u16string& caption, const std::u16string& suffix,
                                                      int left, int top, int width, int height) {
  auto* box = Create<TDXImageCheckbox>(parent, left, top, width, height, prefix + caption + suffix);
  // Init cuts the caption out of the name and would end it at a dollar sign. Setting it again
  // restores the full text.
  box->SetCaption(caption);
  return box;
}

void TDXImageCheckbox::Init() {
  TDXControl::Init();
  const TSkinName n = ParseCaptionedSkinName(Name);
  Section = n.Section;
  Suffix = n.Suffix;
  Text = n.Caption;
  // A missing section or element leaves the control unbound.
  if (OElement e; FindNamedElement(Section, n.Element, e)) SetElement(e, true);
}

void TDXImageCheckbox::SetElement(const OElement& element, bool sizeFirst) {
  if (bound_) Done();
  if (PictureSet.empty()) PictureSet = element.PictureSet;
  OElement e = element;
  // The style is taken out of the element before the variants are made, because the caption is
  // drawn by Label and not by the composed pictures.
  style_ = e.FontStyle;
  e.FontStyle.clear();
  Unchecked = Variant(e, PictureSet, "");
  On = Variant(e, PictureSet, " on");
  Disable = Variant(e, PictureSet, " disable");
  DisableOn = Variant(e, PictureSet, " disable on");
  if (Section.empty() || PictureSet.empty()) {
    Enabled = false;
    Hide();
    return;
  }
  for (OElement* v : {&Unchecked, &On, &Disable, &DisableOn})
    ComposeElementSurface(Section, *v, Suffix, sizeFirst, false, this, true);
  bound_ = true;
  for (const OElement* v : {&On, &Disable, &DisableOn}) ShowElementParts(CompositionKey(Section, *v, Suffix), false);
  // The label is created at the first binding and reused when the box is bound again.
  if (!Label) {
    Label = Create<TDXLabel>(this, 0, 0, 0, 0, u"CheckText");
    Label->UseStyle = false;
    Label->AutoSize = true;
  }
  if (!style_.empty()) Label->Canvas->Font = StyleFont(style_, Label->TextColour);
  Left = On.X;
  Top = On.Y;
  Height = On.Height;
  PlaceLabel();
  // Set to the opposite of Checked, so the next Paint finds a mismatch and shows the right
  // variant.
  CheckedShown = !Checked;
  Invalidate();
}

void TDXImageCheckbox::PlaceLabel() {
  if (!Label) return;
  Label->Alignment = 0;
  Label->SetCaption(u"");
  Label->SetCaption(Text);
  Label->Width = Label->Canvas->TextWidth(Text);
  Label->Height = FontHeight(Label->Canvas->Font);
  // The text starts one and a half box widths from the left: a box 16 wide puts it at 24, and a
  // text 50 wide makes the control 74 wide. Without text the control is just the box.
  const int gap = int(RoundHalfEven(1.5 * On.Width));
  Label->Left = gap;
  Label->Top = (On.Height - Label->Height) / 2;
  Width = Text.empty() ? On.Width : gap + Label->Width;
}

void TDXImageCheckbox::SetCaption(const std::u16string& caption) {
  Text = caption;
  PlaceLabel();
  Invalidate();
}

void TDXImageCheckbox::SetChecked(bool v) {
  // Done before the early return, so that even an unchanged value makes the next Paint choose the
  // picture again, for instance after Enabled has changed.
  CheckedShown = !v;
  if (v == Checked) return;
  Checked = v;
  // The handler runs after Checked is updated and can read the new state. Setting the same value
  // again does not call it.
  if (OnChange) OnChange(this);
  Invalidate();
}

void TDXImageCheckbox::ShowOnly(const OElement& shown) {
  for (const OElement* v : {&Unchecked, &On, &Disable, &DisableOn})
    ShowElementParts(CompositionKey(Section, *v, Suffix), v == &shown);
  if (Parent) Parent->Invalidate();
}

// Enabled is looked at only when the picture is switched, so changing it alone does not alter the
// picture until CheckedShown is turned over, as SetChecked does.
void TDXImageCheckbox::Paint() {
  if (!bound_) return;
  if (Checked && !CheckedShown) {
    ShowOnly(Enabled ? On : DisableOn);
    CheckedShown = true;
  } else if (!Checked && CheckedShown) {
    ShowOnly(Enabled ? Unchecked : Disable);
    CheckedShown = false;
  }
}

bool TDXImageCheckbox::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evLeftDown) {
    // The box toggles on the press itself, whereas a button waits for the release.
    SetChecked(!Checked);
    if (TabStop) SetFocus();
  } else if (e.Kind == evMouseMove && Enabled) {
    HoverControl = e.Inside ? this : nullptr;
  }
  return false;
}

void TDXImageCheckbox::Done() {
  if (!bound_) return;
  bound_ = false;
  for (const OElement* v : {&Unchecked, &On, &Disable, &DisableOn})
    ReleaseElementSurfaces(CompositionKey(Section, *v, Suffix));
}

// ---- text ---------------------------------------------------------------------------------

std::vector<TMarkupSegment> MarkupSegments(const std::u16string& text, uint32_t colour) {
  std::vector<TMarkupSegment> out;
  // The added code flushes the text after the last real code, which would otherwise stay in
  // pending.
  const std::u16string s = text + u"#0 ";
  int32_t x = 0;
  std::u16string pending;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'{') {
      const size_t close = s.find(u'}', i);
      i = close == std::u16string::npos ? s.size() : close;
      continue;
    }
    if (c != u'#') {
      pending += c;
      continue;
    }
    if (!pending.empty()) out.push_back({x, colour, pending});
    pending.clear();
    size_t end = s.find(u' ', i + 1);
    if (end == std::u16string::npos) end = s.size();
    int64_t number = 0;
    bool digits = false, isColour = false;
    for (size_t k = i + 1; k < end; ++k) {
      if (s[k] >= u'0' && s[k] <= u'9') {
        digits = true;
        // Digits are read as decimal and held at the largest 32 bit value, so a long number cannot
        // overflow.
        number = std::min<int64_t>(number * 10 + (s[k] - u'0'), INT32_MAX);
      } else if (s[k] == u'C' || s[k] == u'c') {
        isColour = true;
      }
    }
    // A code without digits ends the parsing. Text before it has already been stored.
    if (!digits) break;
    if (isColour)
      colour = uint32_t(number);
    else
      x = int32_t(number);
    // Moves to the space that ends the code, and the loop steps past it, so this space is not
    // drawn.
    i = end;
  }
  return out;
}

// Unlike MarkupSegments, this keeps the text inside braces: "#C255 {note} go" becomes "note go".
std::u16string MarkupPlainText(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'{' || c == u'}') continue;
    if (c == u'#') {
      const size_t end = text.find(u' ', i + 1);
      // A code with no space after it runs to the end of the text, so nothing is left to copy.
      if (end == std::u16string::npos) break;
      i = end;
      continue;
    }
    out += c;
  }
  return out;
}

void TDXImageText::Init() {
  TDXControl::Init();
  BackColour = -1;
  ShowText = true;
  WordWrap = VCenter = false;
}

void TDXImageText::SetText(const std::u16string& text) {
  Text = text;
  Invalidate();
}

void TDXImageText::SetBackColor(int32_t colour) {
  BackColour = colour;
  Invalidate();
}

void TDXImageText::Paint() {
  // -1 stands for no background. The background is drawn even when ShowText is off.
  if (BackColour != -1) {
    if (BackAsOutline)
      Canvas->FrameRect(0, 0, Width, Height, 1, uint32_t(BackColour));
    else
      Canvas->FillRect(0, 0, Width, Height, uint32_t(BackColour));
  }
  if (!ShowText || !Canvas->Lock()) return;
  // A null Font leaves the canvas with the font it has.
  if (Font) Canvas->Font = Font;
  if (!Markup) {
    // In a control 30 high, a font 12 high starts at 9 and has 21 pixels left. Centring and
    // wrapping apply to plain text only, as mark-up segments are drawn from the top at their own
    // positions.
    const int y = VCenter ? (Height - FontHeight(Canvas->Font)) / 2 : 0;
    Canvas->TextOut(2, y, Width, Height - y, WordWrap ? 4 : 0, Text, TextColour, int32_t(TextColour));
  } else {
    for (const auto& seg : MarkupSegments(Text, TextColour))
      if (seg.X < Width) Canvas->TextOut(seg.X, 0, Width, Height, 0, seg.Text, seg.Colour);
  }
  Canvas->Unlock();
}

void TDXLoadProgress::Init() {
  TDXControl::Init();
  Picture = std::make_unique<TSurf>("LoadProgressSurf", this);
  Picture->SetImage("LoadingProgress.tga");
}

void TDXLoadProgress::Paint() {
  // Drawn from the top left at the picture's own size, whatever the size of the control.
  if (Picture->Activate()) Canvas->BltSurface(Picture.get(), 0, 0, 0, 0, Picture->width, Picture->height, 0);
}

}  // namespace zk
