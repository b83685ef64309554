/*
 * Implements the control tree: a root Desktop, forms as its direct children, and controls nested
 * below them, all drawn through canvases that translate owner-relative coordinates to the surface.
 * Visibility changes drive most of the shared state: showing a form disables the previously active
 * one and stacks it, and hiding the active form brings the last one back. Painting is counted
 * rather than immediate: Invalidate sets a number of frames, and Draw walks the tree from back to
 * front and uses that number up. CreateDesktop must run before forms are shown, since it sets the
 * root they are compared with and connects the display hooks; DestroyDesktop undoes both.
 */
#include "engine/ui/UDXControls.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/text/CodePage.h"

namespace zk {

TDXControl* Desktop = nullptr;
TDXControl* ActiveForm = nullptr;
// Forms disabled while a later one is active, oldest first. SetVisible pushes and pops it, and a
// form that is freed or deleted is erased so that no entry dangles.
std::vector<TDXControl*> ActiveFormStack;
TDXControl* FocusControl = nullptr;
TDXControl* HoverControl = nullptr;
bool PaintedThisFrame = false;
bool KeyHandled = false;
// Handed over to the next ShowModal call, which moves it into its form and clears it here.
std::function<void(TDXForm*)> PendingModalIdleHook;
bool LayoutEditMode = false;
bool CpuYield = false;
bool GamePaused = false;
TToolkitHooks ToolkitHooks;

namespace {

std::string Narrow(const std::u16string& s) { return WideToUtf8(s); }

// Works for patterns with one %s, optionally followed by up to two %d; unused arguments are
// ignored. The 64 spare bytes cover both integers, which take at most 11 characters each.
std::string Format(const char* pattern, const std::string& a, int b = 0, int c = 0) {
  std::vector<char> buf(pattern ? std::char_traits<char>::length(pattern) + a.size() + 64 : 0);
  std::snprintf(buf.data(), buf.size(), pattern, a.c_str(), b, c);
  return buf.data();
}

}  // namespace

// ---- canvas -------------------------------------------------------------------------------

TDXCanvas::TDXCanvas(TDXControl* owner) : Owner(owner), Font(DefaultFont()) {}

// Like the other drawing calls here, this takes coordinates relative to the owner and does nothing
// when there is no surface.
void TDXCanvas::FillRect(int x, int y, int width, int height, uint32_t colour) {
  if (TSurf* s = Surface()) s->FillRect(x + Owner->AbsLeft(), y + Owner->AbsTop(), width, height, colour);
}

void TDXCanvas::FrameRect(int x, int y, int width, int height, int thickness, uint32_t colour) {
  if (TSurf* s = Surface())
    s->FrameRect(x + Owner->AbsLeft(), y + Owner->AbsTop(), width, height, thickness, colour);
}

void TDXCanvas::BltSurface(TSurf* source, int x, int y, int sx, int sy, int width, int height, uint32_t flags,
                           uint32_t) {
  TSurf* s = Surface();
  if (!s || !source) return;
  // Cut at the owner's edges, moving the source with the destination.
  if (x < 0) sx -= x, width += x, x = 0;
  // For example y = -5, sy = 0, height = 20 becomes y = 0, sy = 5, height = 15, so the visible
  // rows keep their place on the screen.
  if (y < 0) sy -= y, height += y, y = 0;
  // A cut at the right or bottom only shortens the size, because the source start does not move.
  if (x + width > Owner->Width) width = Owner->Width - x;
  if (y + height > Owner->Height) height = Owner->Height - y;
  if (width <= 0 || height <= 0) return;
  s->Draw(x + Owner->AbsLeft(), y + Owner->AbsTop(), source, sx, sy, width, height, flags);
}

// Unlike BltSurface, this does not cut at the owner's edges; the rectangle is passed on as given.
void TDXCanvas::PasteLayer(const TLayer* layer, int x, int y, int sx, int sy, int width, int height, uint8_t flags,
                           uint32_t extra) {
  if (TSurf* s = Surface())
    s->PasteLayer(x + Owner->AbsLeft(), y + Owner->AbsTop(), layer, sx, sy, width, height, flags, extra);
}

// A colour2 of -1 means the same colour as the first. The bottom is passed as an absolute row: y =
// 10 on a control at row 100 with height 20 gives 130, while height 0 is passed on as 0.
void TDXCanvas::TextOut(int x, int y, int right, int height, uint16_t flags, const std::u16string& text,
                        uint32_t colour, int32_t colour2, uint32_t outline) {
  TSurf* s = Surface();
  if (!s) return;
  const int ax = Owner->AbsLeft(), ay = Owner->AbsTop();
  // The surface has a single current font, so the canvas lends it its own for this call and then
  // puts the old one back.
  const TDXFont* saved = s->font;
  s->font = Font;
  s->TextOut(x + ax, y + ay, outline, colour2 == -1 ? colour : uint32_t(colour2), colour, text, flags,
             height == 0 ? 0 : y + ay + height, right + ax);
  s->font = saved;
}

void TDXCanvas::DrawBar(int x, int y, double fraction, int height, int width) {
  if (TSurf* s = Surface()) s->DrawBar(x + Owner->AbsLeft(), y + Owner->AbsTop(), width, height, fraction);
}

void TDXCanvas::PutPixel(int x, int y, uint16_t pixel) {
  if (TSurf* s = Surface()) s->PutPixel(x + Owner->AbsLeft(), y + Owner->AbsTop(), pixel);
}

bool TDXCanvas::Lock() {
  TSurf* s = Surface();
  return s && s->Lock();
}

void TDXCanvas::Unlock() {
  if (TSurf* s = Surface()) s->Unlock();
}

int TDXCanvas::TextWidth(const std::u16string& text) const { return Font ? FontTextWidth(Font, text) : 0; }

// On true the surface stays locked and the caller must call Unlock; on false no lock is held and
// Layer is empty, because it is reset first and filled only at the end.
bool TDXCanvas::LockLayer() {
  Layer = TLayer{};
  TSurf* s = Surface();
  if (!s || !s->LockAsLayer()) return false;
  const int ax = Owner->AbsLeft(), ay = Owner->AbsTop();
  // The layer ends where the surface ends: a control reaching past it (a form larger than the
  // screen mode in force) is cut, never written beyond the surface.
  const int w = std::min(Owner->Width, s->layerView.width - ax), h = std::min(Owner->Height, s->layerView.height - ay);
  // An origin left of or above the surface is refused rather than cut, since the pixel pointer
  // computed below would then start before the row or the buffer. The lock already taken has to be
  // given back here.
  if (ax < 0 || ay < 0 || w <= 0 || h <= 0) {
    s->Unlock();
    return false;
  }
  Layer.width = w;
  Layer.height = h;
  Layer.pitch = s->layerView.pitch;
  // Moves to the control's first pixel at two bytes per pixel: with a pitch of 1600, a control at
  // (10, 20) starts 20 * 1600 + 20 = 32020 bytes in. Layer coordinates are therefore relative to
  // the control.
  Layer.pixels = s->layerView.pixels + ptrdiff_t(ay) * s->layerView.pitch + ptrdiff_t(ax) * 2;
  Layer.is565 = IsDisplay565;
  Layer.clip = {0, 0, w, h};
  return true;
}

// ---- construction -------------------------------------------------------------------------

void TDXControl::Construct(TDXControl* parent, int left, int top, int width, int height,
                           const std::u16string& name) {
  Left = left, Top = top, Width = width, Height = height;
  Name = name;
  Parent = parent;
  // Direct children of the Desktop start hidden and must be shown explicitly; other controls, and
  // the root itself, start visible.
  Visible = parent != Desktop || parent == nullptr;
  Enabled = true;
  if (parent) parent->Children.push_back(this);
  // The canvas and the links to the parent have to exist before Init, which may already use them.
  // The destructor deletes the canvas.
  Canvas = new TDXCanvas(this);
  Init();
  ApplyLook();
}

TDXControl::~TDXControl() {
  if (!freed_) {
    // Deleted directly: still unlink so that no list keeps a dangling entry.
    if (Parent) std::erase(Parent->Children, this);
    // Children are only detached here, not deleted; Free is the way to destroy a whole subtree.
    for (TDXControl* c : Children) c->Parent = nullptr;
    if (FocusControl == this) FocusControl = nullptr;
    if (HoverControl == this) HoverControl = nullptr;
    if (ActiveForm == this) ActiveForm = nullptr;
    std::erase(ActiveFormStack, this);
  }
  delete Canvas;
}

// The children are freed after their parent's own destruction steps, top of the z-order first,
// while the parent object still exists; the order of events of the parent stays as it was.
void TDXControl::Free() {
  // The flag makes a repeated call harmless while the steps below run, and tells the destructor
  // that the unlinking is already done.
  if (freed_) return;
  freed_ = true;
  if (Visible) {
    // A modal form that is being destroyed ends its loop first.
    if (IsForm()) static_cast<TDXForm*>(this)->Modal = false;
    Hide();
  }
  // Covers the whole subtree whatever ReleaseSurfacesOnHide says. The hide handler is not
  // notified, as hiding above has already done that for a visible control.
  ReleaseSurfaces(true, false);
  Done();
  if (Parent) std::erase(Parent->Children, this);
  if (ActiveForm == this) ActiveForm = nullptr;
  std::erase(ActiveFormStack, this);
  if (FocusControl == this) FocusControl = nullptr;
  if (HoverControl == this) HoverControl = nullptr;
  // Each child erases itself from this list in its own Free, through its Parent pointer, which is
  // what ends the loop.
  while (!Children.empty()) {
    TDXControl* c = Children.back();
    c->Free();
  }
  // The surfaces are not deleted with the control; they only lose their pointer to it.
  for (TSurf* s : Surfaces) s->owner = nullptr;
  Surfaces.clear();
  Parent = nullptr;
  delete this;
}

void TDXControl::Init() { StylePrefix.clear(); }

// The number of frames for which Draw will call Paint: one in a window, otherwise two.
void TDXControl::Invalidate() { RedrawCount = DisplayState.windowed ? 1 : 2; }

// By default only a root without visible children paints, clearing its area to 0; a control that
// has a parent draws nothing unless it overrides this.
void TDXControl::Paint() {
  if (Parent) return;
  for (TDXControl* c : Children)
    if (c->Visible) return;
  Canvas->FillRect(0, 0, Width, Height, 0);
}

void TDXControl::RegisterSurface(TSurf* surface, bool add) {
  if (add)
    Surfaces.push_back(surface);
  else
    std::erase(Surfaces, surface);
}

// ---- visibility ---------------------------------------------------------------------------

void TDXControl::SetVisible(bool v) {
  // Setting the current state again does nothing, so the handlers and the form stack see real
  // changes only.
  if (v == Visible) return;
  Visible = v;
  if (IsForm()) {
    auto* f = static_cast<TDXForm*>(this);
    // InitDone is set at the end of TDXForm::Init, so this catches a form whose override did not
    // run it. It also means that FormInit itself cannot change the form's visibility.
    if (!f->InitDone)
      throw EToolkitError(Format("Form %s has redefined Init. Init must not be redefined on a form; "
                                 "its initialisation code belongs in FormInit.",
                                 Narrow(Name)));
    if (!v && f->Modal)
      throw EToolkitError(Format("Modal dialog %s must not be hidden with Hide: that does not end its modal "
                                 "loop. Set ModalResult instead, and the dialog disappears by itself.",
                                 Narrow(Name)));
  }
  (Parent ? Parent : this)->Invalidate();
  // Keeps the form stack. With A active, showing B disables A and stacks it; hiding B enables A
  // and makes it active again.
  if (Parent && Parent == Desktop) {
    if (v) {
      // Positions are set anew at each showing, so a form picks up the interface look in force
      // now.
      ApplyLayoutTree();
      if (ActiveForm) {
        ActiveForm->Enabled = false;
        ActiveFormStack.push_back(ActiveForm);
      }
      ActiveForm = this;
    } else if (ActiveForm == this) {
      if (!ActiveFormStack.empty()) {
        ActiveForm = ActiveFormStack.back();
        ActiveFormStack.pop_back();
        ActiveForm->Enabled = true;
      } else {
        ActiveForm = nullptr;
      }
    } else {
      // A form hidden while another is active only leaves the stack, so that it is not brought
      // back later.
      std::erase(ActiveFormStack, this);
    }
  }
  if (!v) ReleaseSurfaces(false, true);
  if (v && ShowHandler) ShowHandler(this);
  // A hidden overlay leaves a placeholder with the same bounds in its parent. Placeholders mark
  // themselves as overlays when painted, so without the type test hiding one would create the
  // next.
  if (!v && Overlay && !dynamic_cast<TFakeControl*>(this) && Parent)
    Create<TFakeControl>(Parent, Left, Top, Width, Height, u"FakeControl_" + Name);
  // Checked last because the layout and the show handler may still set the size.
  if (v && Parent && Parent == Desktop && (Width == 0 || Height == 0))
    throw EToolkitError(Format("Cannot show form \"%s\", because its size (%d,%d) is invalid.", Narrow(Name),
                               Width, Height));
}

// Drops focus and hover in the whole subtree and deactivates surfaces where asked for or where the
// control's own flag says so; that choice carries down to its children. Only the control that was
// hidden itself gets its HideHandler called, as children are passed notify = false.
void TDXControl::ReleaseSurfaces(bool all, bool notify) {
  if (FocusControl == this) FocusControl = nullptr;
  if (HoverControl == this) {
    HoverControl = nullptr;
    CaptureLost();
  }
  if (all || ReleaseSurfacesOnHide)
    for (TSurf* s : Surfaces) s->Deactivate();
  for (TDXControl* c : Children) c->ReleaseSurfaces(all || ReleaseSurfacesOnHide, false);
  if (notify && HideHandler) HideHandler(this);
}

void SetControlVisible(TDXControl* control, bool v) {
  if (!control) throw EToolkitError("Unable to show/hide NIL control");
  control->SetVisible(v);
}

// Both the old and the new holder are repainted, so each can show its changed state. Null clears
// the focus.
void SetFocusControl(TDXControl* control) {
  if (FocusControl) FocusControl->Invalidate();
  FocusControl = control;
  if (control) control->Invalidate();
}

// ---- geometry -----------------------------------------------------------------------------

void TDXControl::SetBounds(int left, int top, int width, int height) {
  Left = left, Top = top, Width = width, Height = height;
}

// Sums the offsets up to the root: a control at 5 in a panel at 20 in a form at 100 gives 125.
int TDXControl::AbsLeft() const {
  int x = 0;
  for (const TDXControl* c = this; c; c = c->Parent) x += c->Left;
  return x;
}

int TDXControl::AbsTop() const {
  int y = 0;
  for (const TDXControl* c = this; c; c = c->Parent) y += c->Top;
  return y;
}

// The order in Children is the drawing order, so the first entry lies at the back and the last one
// on top.
void TDXControl::SendToBack() {
  if (!Parent) return;
  std::erase(Parent->Children, this);
  Parent->Children.insert(Parent->Children.begin(), this);
}

void TDXControl::BringToFront() {
  if (!Parent) return;
  std::erase(Parent->Children, this);
  Parent->Children.push_back(this);
}

void RaiseUnknownUIParameter(const std::string& name) {
  throw EUIDefinitionError("Unknown UI parameter \"" + name + "\" in " + kUIParameterFile);
}

// A missing lookup hook counts as an unknown name and raises. The control keeps a pointer to the
// set, which must therefore outlive it.
void TDXControl::SetLayoutName(const std::u16string& name) {
  const TUIParamSet* set = ToolkitHooks.findUIParamSet ? ToolkitHooks.findUIParamSet(name) : nullptr;
  if (!set) RaiseUnknownUIParameter(Narrow(name));
  Layout = set;
}

void TDXControl::ApplyLayout() {
  if (Layout) {
    // Sets of more than two groups have one group for each look; the others use their second.
    const size_t g = Layout->GroupCount() > 2 ? size_t(InterfaceLook) : 1;
    // A group that is missing or has fewer than four values leaves the present bounds alone;
    // ApplyLook still runs.
    if (g < Layout->Groups.size() && Layout->Groups[g].size() >= 4) {
      const auto& v = Layout->Groups[g];
      SetBounds(v[0], v[1], v[2], v[3]);
    }
  }
  ApplyLook();
}

void TDXControl::ApplyLayoutTree() {
  ApplyLayout();
  for (size_t i = 0; i < Children.size(); ++i) Children[i]->ApplyLayoutTree();
}

// ---- per frame ----------------------------------------------------------------------------

void TDXControl::Draw() {
  if (!Visible) return;
  // The flag is cleared once per frame at the root and set by whatever paints after that.
  if (this == Desktop) PaintedThisFrame = false;
  // Forms may overlap, so once something has been painted in this frame, the forms drawn after it
  // must paint again or they would be covered.
  if (Parent && Parent == Desktop && PaintedThisFrame) Invalidate();
  if (RedrawCount == 0) {
    for (size_t i = 0; i < Children.size(); ++i) Children[i]->Draw();
    return;
  }
  // Counted down before Paint, so that an Invalidate made while painting still holds for the next
  // frame.
  --RedrawCount;
  PaintedThisFrame = true;
  Paint();
  if (OnPaint) OnPaint(this);
  // The children repaint with their parent and as long as it still does, not a frame longer: a
  // child left with more frames than its parent would repaint later over the siblings drawn above it.
  for (size_t i = 0; i < Children.size(); ++i) {
    TDXControl* c = Children[i];
    const int32_t own = c->RedrawCount;
    c->Invalidate();
    // The one added here is taken off at once by the child's own Draw. A parent that had 2 now has
    // 1, the child gets at least 2 and also ends at 1; a larger count of its own is kept.
    c->RedrawCount = std::max(own, RedrawCount + 1);
    c->Draw();
  }
}

// The control itself is ticked without a visibility test, then its visible children, so a hidden
// child stops its whole subtree.
void TDXControl::TickTree() {
  PreTick();
  Tick();
  for (size_t i = 0; i < Children.size(); ++i)
    if (Children[i]->Visible) Children[i]->TickTree();
}

// Looks below visible children only; a hidden child is either freed with its subtree or left as it
// is.
void FreeHiddenControls(TDXControl* control) {
  if (!control) return;
  for (size_t i = control->Children.size(); i-- > 0;) {
    // Freeing one child may remove others from the list as well, so the index is tested again.
    if (i >= control->Children.size()) continue;
    TDXControl* c = control->Children[i];
    if (c->Visible)
      FreeHiddenControls(c);
    else if (c->FreeWhenHidden)
      c->Free();
  }
}

void TFakeControl::Paint() {
  Overlay = true;
  // The placeholder hides itself on its third paint, which also invalidates the parent.
  if (++Paints >= 3) Hide();
}

// ---- forms --------------------------------------------------------------------------------

void TDXForm::Init() {
  TDXControl::Init();
  BackColor = -1;
  // Runs before the two handlers are assigned, so a ShowHandler or HideHandler set in FormInit
  // would be replaced; forms use OnShow and OnHide instead.
  FormInit();
  ShowHandler = [this](TDXControl*) { FormShown(); };
  HideHandler = [this](TDXControl*) { FormHidden(); };
  InitDone = true;
}

void TDXForm::Paint() {
  // A BackColor of -1 means that no background is painted.
  if (BackColor != -1) Canvas->FillRect(0, 0, Width, Height, uint32_t(BackColor));
}

void TDXForm::FormShown() {
  // A ScreenMode of 0 accepts any mode. Otherwise the mode is switched, unless another visible
  // form is tied to a different one.
  if (ScreenMode != 0 && ScreenMode != CurrentScreenMode) {
    if (Desktop)
      for (TDXControl* c : Desktop->Children) {
        if (c == this || !c->Visible || !c->IsForm()) continue;
        auto* f = static_cast<TDXForm*>(c);
        if (f->ScreenMode != 0 && f->ScreenMode != ScreenMode)
          throw EToolkitError("Unable to show form \"" + Narrow(Name) + "\" because another visible form \"" +
                              Narrow(f->Name) + "\" uses different screen mode");
      }
    SetScreenMode(ScreenMode);
  }
  // The focus is set before OnShow, so OnShow can still choose another control.
  FocusNext();
  OnShow();
  BringToFront();
}

// Collects the tab stops depth first, skipping hidden or disabled controls with all they contain,
// and moves to the one after the focus. With three stops and the focus on the last, (2 + 1) % 3
// gives the first; a focus outside the list counts as -1 and also leads to the first.
void TDXForm::FocusNext() {
  constexpr size_t kMaxTabStops = 1025;
  std::vector<TDXControl*> list;
  std::function<void(TDXControl*)> walk = [&](TDXControl* parent) {
    for (TDXControl* c : parent->Children) {
      if (!c->Visible || !c->Enabled) continue;
      if (c->TabStop && list.size() < kMaxTabStops) list.push_back(c);
      walk(c);
    }
  };
  walk(this);
  if (list.empty()) return;
  auto it = std::find(list.begin(), list.end(), FocusControl);
  const long pos = it == list.end() ? -1 : long(it - list.begin());
  list[size_t(pos + 1) % list.size()]->SetFocus();
}

bool TDXForm::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evKeyDown) {
    // The Tab key moves the focus and is then still passed to KeyDown.
    if (e.Key == 9) FocusNext();
    KeyHandled = false;
    KeyDown(uint16_t(e.Key), e.Shift);
    // A form directly on the Desktop consumes every key press; a nested one only when KeyDown has
    // raised KeyHandled, which is why that is cleared just before.
    return KeyHandled || (Parent && Parent == Desktop);
  }
  if (e.Kind == evKeyUp) {
    KeyUp(uint16_t(e.Key), e.Shift);
    return false;
  }
  return false;
}

TDXForm* OpenModalForm() {
  TDXForm* open = nullptr;
  // The last match wins, which is the topmost modal form in the drawing order.
  for (TDXControl* child : Desktop ? Desktop->Children : std::vector<TDXControl*>{})
    if (child->IsForm() && child->Visible && static_cast<TDXForm*>(child)->Modal) open = static_cast<TDXForm*>(child);
  return open;
}

int32_t TDXForm::ShowModal() {
  // Taken over and cleared at once, so that a dialog opened from within this one does not inherit
  // the hook.
  ModalIdleHook = PendingModalIdleHook;
  PendingModalIdleHook = nullptr;
  // The old state is restored at the end instead of being set to false, so closing a nested dialog
  // leaves the game paused for the outer one. In multiplayer the game is not paused.
  const bool paused = GamePaused;
  GamePaused = !(ToolkitHooks.isMultiplayer && ToolkitHooks.isMultiplayer());
  if (ToolkitHooks.clearKeyScroll) ToolkitHooks.clearKeyScroll();
  // Cleared before Show, because the show handler may already set a result; the loop is then
  // skipped.
  ModalResult = 0;
  Show();
  if (ModalResult == 0) {
    Modal = true;
    try {
      RunMessageLoop(this);
    } catch (...) {
      Modal = false;
      GamePaused = paused;
      throw;
    }
    // Has to be false before Hide, since SetVisible throws for a form that is still modal.
    Modal = false;
  }
  const int32_t result = ModalResult;
  GamePaused = paused;
  Hide();
  return result;
}

void TDXForm::CenterOnScreen() {
  Left = (ScreenWidth() - Width) / 2;
  Top = (ScreenHeight() - Height) / 2;
}

void TDXForm::CenterForNation() {
  CenterForNation(ToolkitHooks.nationFolder ? ToolkitHooks.nationFolder() : std::string());
}

// Centres across the screen and vertically within a band chosen by nation and screen height; other
// names use the full height. At height 600, "Amer" has a band of 431 from row 19, so a form 331
// high gets Top (431 - 331) / 2 + 19 = 69. A form too tall for its band, giving a negative top, is
// centred on the screen instead.
void TDXForm::CenterForNation(const std::string& nation) {
  const int h = ScreenHeight();
  const int row = h == 480 ? 0 : h == 600 ? 1 : 2;
  static const int kAlienH[3] = {380, 500, 668}, kAlienT[3] = {100, 100, 100};
  static const int kNationH[3] = {345, 431, 551}, kNationT[3] = {15, 19, 24};
  int bandH = h, bandT = 0;
  if (nation == "Alien")
    bandH = kAlienH[row], bandT = kAlienT[row];
  else if (nation == "Amer" || nation == "Rus")
    bandH = kNationH[row], bandT = kNationT[row];
  Left = (ScreenWidth() - Width) / 2;
  const int top = (bandH - Height) / 2 + bandT;
  if (top < 0)
    CenterOnScreen();
  else
    Top = top;
}

// ---- desktop ------------------------------------------------------------------------------

void CreateDesktop() {
  if (Desktop) return;
  // The Desktop pointer is still null while the root is constructed.
  Desktop = TDXControl::Create<TDXControl>(nullptr, 0, 0, ScreenWidth(), ScreenHeight(), u"Desktop");
  Desktop->ReleaseSurfacesOnHide = true;
  Desktop->Show();
  // The display code reaches the controls through these hooks; the ones that use Desktop test it
  // on each call.
  DisplayHooks.drawDesktop = [] {
    if (Desktop) Desktop->Draw();
  };
  DisplayHooks.invalidateDesktop = [] {
    if (Desktop) Desktop->Invalidate();
  };
  DisplayHooks.hideDesktop = [] {
    if (Desktop) Desktop->Hide();
  };
  DisplayHooks.dispatchMessage = [](const display::Message& m) {
    if (Desktop) Desktop->DispatchMessage(m.msg, m.wParam, m.lParam);
  };
  DisplayHooks.modalFormActive = [] {
    return ActiveForm && ActiveForm->IsForm() && static_cast<TDXForm*>(ActiveForm)->Modal;
  };
}

void DestroyDesktop() {
  if (Desktop) {
    // Cleared on all forms first, so that hiding one while the tree is being freed does not run
    // into the modal check in SetVisible.
    for (TDXControl* c : Desktop->Children)
      if (c->IsForm()) static_cast<TDXForm*>(c)->Modal = false;
    Desktop->Free();
  }
  // Reset only after Free, because the forms compare their Parent with Desktop while they are
  // hidden and taken off the stack.
  Desktop = ActiveForm = FocusControl = HoverControl = nullptr;
  ActiveFormStack.clear();
  PendingModalIdleHook = nullptr;
  DisplayHooks.drawDesktop = nullptr;
  DisplayHooks.invalidateDesktop = nullptr;
  DisplayHooks.hideDesktop = nullptr;
  DisplayHooks.dispatchMessage = nullptr;
  DisplayHooks.modalFormActive = nullptr;
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots ToolkitHookSlots() {
  const auto& h = ToolkitHooks;
  // The list is kept by hand: a hook added to ToolkitHooks is reported only once it has a row
  // here.
  return {
      {"findUIParamSet", HookSet(h.findUIParamSet)},
      {"nationFolder", HookSet(h.nationFolder)},
      {"isMultiplayer", HookSet(h.isMultiplayer)},
      {"clearKeyScroll", HookSet(h.clearKeyScroll)},
      {"gameScreenVisible", HookSet(h.gameScreenVisible)},
      {"creditsRunning", HookSet(h.creditsRunning)},
      {"drawMouseCursor", HookSet(h.drawMouseCursor)},
      {"startAutoShutdown", HookSet(h.startAutoShutdown)},
      {"timedemo", HookSet(h.timedemo)},
      {"writeTimedemoStats", HookSet(h.writeTimedemoStats)},
      {"waitMessage", HookSet(h.waitMessage)},
      {"beforeTurn", HookSet(h.beforeTurn)},
      {"statusMessage", HookSet(h.statusMessage)},
      {"playInterfaceSound", HookSet(h.playInterfaceSound)},
  };
}

}  // namespace zk
