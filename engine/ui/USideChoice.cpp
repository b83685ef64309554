// The side choice of a campaign and the list of skirmish maps.
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

// Lays a button out from its element: shown unless the element says NotVisible, and enabled
// unless it says NotEnabled when asked.
void LayChoiceButton(TDXImageButton* button, const std::string& element, bool mayDisable) {
  OElement e;
  FindUIElement("Choose side", element, e);
  // SetElement builds its composition keys from Section and hides and disables a button without
  // one, so Section is set first.
  button->Section = "Choose side";
  button->SetElement(e, true);
  SetControlVisible(button, !e.NotVisible);
  // With mayDisable false, a NotEnabled mark in the template is ignored and Enabled stays as it
  // was.
  if (mayDisable) button->Enabled = !e.NotEnabled;
}

// Left and top edges count as inside, right and bottom ones do not, so of two touching buttons
// just one claims the shared edge. A hidden button never matches, but a disabled one does and
// still gets its explanation.
bool PointerOver(const TDXControl* c, const TDXEvent& e) {
  return c->Visible && e.X >= c->Left && e.X < c->Right() && e.Y >= c->Top && e.Y < c->Bottom();
}

}  // namespace

// The profile path is part of the value name, so the answer to the question is kept separately for
// each profile.
std::string RussianQuestionValueName() { return "RussianQuestion" + WideToAnsi(GetProfilePath()); }

// ---- TChoiceSide ---------------------------------------------------------------------------

void TChoiceSide::FormInit() {
  // The element part between colon and bar is empty, so Init leaves the frame unbound and OnShow
  // binds it later.
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Choose side:|wind");
  // The number picks the caption and is also the command that Command receives, while the last
  // string becomes the suffix in the composition keys.
  AmericanButton = CreateCommandButton(this, u"Choose side", 587, u"1");
  RussianButton = CreateCommandButton(this, u"Choose side", 588, u"2");
  ArabianButton = CreateCommandButton(this, u"Choose side", 1025, u"3");
  WhyLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Choose side why");
  WhyLabel->UseStyle = false;
  CancelButton = CreateCommandButton(this, u"Choose side", 486, u"Cancel");
  CancelButton->IsCancel = true;
  // CreateCommandButton uses one number for caption and command. This button shows text 614 but
  // sends 420, so it is built by hand.
  LoadButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Choose side:|" + GetText(614) + u"$Load");
  LoadButton->SetCommand(420);
  // Marks the form as not yet laid out for any look.
  LayoutLook = -1;
}

void TChoiceSide::OnShow() {
  // The layout is kept between showings and redone after InterfaceLook has changed.
  if (InterfaceLook == LayoutLook) return;
  OElement w;
  FindUIElement("Choose side", "window", w);
  Frame->SetElement(w, true);
  LayChoiceButton(AmericanButton, "amer", true);
  LayChoiceButton(RussianButton, "rus", true);
  LayChoiceButton(ArabianButton, "arab", true);
  LayChoiceButton(LoadButton, "load", false);
  LayChoiceButton(CancelButton, "cancel", false);
  OElement why;
  FindUIElement("Choose side", "why", why);
  SetControlVisible(WhyLabel, !why.NotVisible);
  WhyLabel->SetBounds(why.X, why.Y, why.Width, why.Height);
  WhyLabel->Alignment = 6;
  WhyLabel->Canvas->Font = StyleFont(why.FontStyle, WhyLabel->TextColour);
  LayoutLook = InterfaceLook;
  Width = 800;
  Height = 600;
}

bool TChoiceSide::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evMouseMove) {
    int32_t text = 0;
    if (PointerOver(AmericanButton, e)) text = 504;
    else if (PointerOver(RussianButton, e)) text = 520;
    else if (PointerOver(ArabianButton, e)) text = 1114;
    // Leaving the buttons keeps the last explanation.
    if (text && WhyLabel->Text != GetText(text)) {
      // The caption is set and the repaint asked for only when the text differs, so moving about
      // inside one button causes no redraw.
      WhyLabel->SetCaption(GetText(text));
      if (Parent) Parent->Invalidate();
      Invalidate();
    }
  }
  return TDXForm::HandleEvent(e);
}

// Turns button commands into the dialog's result: 486 gives 1, 587 gives 2, 588 gives 3, 420 gives
// 4 and 1025 gives 5.
void TChoiceSide::Command(int32_t id) {
  switch (id) {
    case 420: ModalResult = 4; break;
    case 486:
      ModalResult = 1;
      // A button left with Hover set would be painted in its highlighted state when the dialog is
      // shown again. The button that was clicked resets its own Hover in Click.
      for (TDXImageButton* b : {RussianButton, AmericanButton, LoadButton, ArabianButton}) b->Hover = false;
      break;
    case 587: ModalResult = 2; break;
    case 588: {
      const std::string name = RussianQuestionValueName();
      // Without a profile key the answer reads as "Ne", so the question is asked each time unless
      // a mod is active.
      const std::string value = ProfileKey ? ProfileKey->ReadString(name, "Ne") : "Ne";
      if (value != "Ne" || ModActive) {
        ModalResult = 3;
        break;
      }
      // Only reply 0 accepts. It is stored as "Ano", so this profile is not asked again, while
      // other replies leave ModalResult untouched.
      if (AskQuery(GetText(534), ChoicesConfirm(), false) == 0) {
        if (ProfileKey) ProfileKey->WriteString(name, "Ano");
        ModalResult = 3;
      }
      break;
    }
    case 1025: ModalResult = 5; break;
    default: break;
  }
}

// ---- list dialogs ------------------------------------------------------------------------

void TListDialog::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, frameName_);
  List = Create<TDXImageListBox>(this, 0, 0, 0, 0, listName_);
  // Keeps Chosen in step with the selected row, which KeyDown relies on.
  List->OnChange = [this](TDXControl*) { ListChanged(); };
  const std::u16string section = AnsiToWide(section_);
  LoadButton = Create<TDXImageButton>(this, 0, 0, 0, 0, section + u":|" + GetText(485) + u"$1");
  // Commands 1 and 2 are the same ones KeyDown sends for Enter and Escape.
  LoadButton->SetCommand(1);
  CancelButton = Create<TDXImageButton>(this, 0, 0, 0, 0, section + u":|" + GetText(486) + u"$2");
  CancelButton->SetCommand(2);
  LayoutLook = -1;
}

void TListDialog::OnShow() {
  if (InterfaceLook != LayoutLook) {
    OElement w, at, e;
    FindUIElement(section_, "window", w);
    Frame->SetElement(w, true);
    for (auto [button, element] : {std::pair{LoadButton, "load"}, std::pair{CancelButton, "cancel"}}) {
      OElement b;
      FindUIElement(section_, element, b);
      button->Section = section_;
      button->SetElement(b, true);
    }
    // The position comes from the "listbox" element of the dialog's section, everything else from
    // the "window" element of the separate listbox section.
    FindUIElement(section_, "listbox", at);
    FindUIElement(section_ + " listbox", "window", e);
    e.X = at.X;
    e.Y = at.Y;
    List->SetElement(e);
    LayoutLook = InterfaceLook;
    // Frame got its bounds from SetElement above, so the form can take its size from it before it
    // is centred.
    Width = Frame->Width;
    Height = Frame->Height;
    CenterForNation();
  }
  // Rows are filled in at each showing, even when the layout is kept.
  FillList();
}

void TListDialog::KeyDown(uint16_t key, uint8_t shift) {
  // Enter is taken only while a row is chosen. With an empty Chosen it goes on to the base form
  // like other keys.
  if (key == 13 && !Chosen.empty()) {
    Command(1);
    KeyHandled = true;
  } else if (key == 27) {
    Command(2);
    KeyHandled = true;
  } else {
    TDXForm::KeyDown(key, shift);
  }
}

void TListDialog::SetRows(const std::vector<std::string>& rows, int32_t selected) {
  List->Clear();
  for (const std::string& row : rows) List->AddItem(AnsiToWide(row));
  List->Selection = selected;
  List->LastSelection = -2;  // the chosen text follows the selection, also an empty one
  List->ClampSelection();
  List->ApplyLook();
}

void TListDialog::ListChanged() {
  // A selection outside the rows gives an empty string: with three rows, 0 to 2 give text while -1
  // and 3 do not.
  Chosen = List->Selection >= 0 && List->Selection < int(List->Items.size())
               ? WideToAnsi(List->Items[size_t(List->Selection)])
               : std::string();
}

// Row 0 is selected again whenever the dialog is shown, because OnShow refills the list.
void TSkirmish::FillList() { SetRows(SkirmishMapNames(), 0); }

}  // namespace zk
