// The tool's gallery of the toolkit's controls, a form on the desktop named "Toolkit gallery"
// that `zktool play` scripts open with "open Toolkit gallery": a frame, buttons (one disabled), a
// flow button, a check box and a radio box, a combo box, a scroll bar, a list box, an edit and a
// label that tells the last command. The Start button sends an order with the edit's text.
#include "engine/behaviour/UCommandQueue.h"
#include "engine/ui/USkinControls.h"
#include "platform/text/CodePage.h"

#include <string>

namespace zktool {
namespace {

using namespace zk;

class TToolkitGallery : public TDXForm {
 public:
  const char* ClassName() const override { return "TToolkitGallery"; }
  void FormInit() override {
    BackColor = 0x101820;
    Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Toolkit:wind");
    OElement caption;
    FindUIElement("Toolkit", "caption", caption);
    auto* title = Create<TDXImageText>(this, caption.X, caption.Y, caption.Width, caption.Height, u"Title");
    title->Font = StyleFont(caption.FontStyle, title->TextColour);
    title->Text = u"Toolkit gallery";
    start_ = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Toolkit:Start|S|tart$1");
    start_->SetCommand(1);
    Create<TDXImageButton>(this, 0, 0, 0, 0, u"Toolkit:Quit|Quit$2")->SetCommand(2);
    Create<TDXImageButton>(this, 0, 0, 0, 0, u"Toolkit:ok|OK$3")->SetCommand(3);
    auto* off = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Toolkit:cancel|Disabled$4");
    off->SetCommand(4);
    off->Enabled = false;
    Create<TDXImageButton>(this, 0, 0, 0, 0, u"Toolkit:bt|Flow$5")->SetCommand(5);
    Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Toolkit:check|Sound$6");
    Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"Toolkit:radio|Radio$7");
    auto* combo = Create<TDXImageComboBox>(this, 0, 0, 0, 0, u"Toolkit combobox:combobox|1");
    combo->Left = 24, combo->Top = 124;
    for (const char16_t* n : {u"Amer", u"Rus"}) combo->List->AddItem(n);
    combo->SetText(u"Amer");
    auto* bar = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, u"Toolkit:scroll|1");
    bar->Max = 10;
    list_ = Create<TDXImageListBox>(this, 0, 0, 0, 0, u"Toolkit listbox:window|1");
    list_->Left = 280, list_->Top = 40;
    for (int i = 1; i <= 10; ++i) list_->AddItem(u"Row " + Utf8ToWide(std::to_string(i)));
    list_->ClampSelection();
    edit_ = Create<TDXImageEdit>(this, 24, 240, 0, 0, u"Toolkit edit:edit|1");
    edit_->MaxLength = 20;
    label_ = CreateNamed<TDXLabel>(this, u"Toolkit gallery label");
    label_->Text = u"No command yet";
  }
  void Command(int32_t id) override {
    label_->SetCaption(u"Command " + Utf8ToWide(std::to_string(id)));
    if (id == 1) SendCommandString("~gallery " + WideToUtf8(edit_->Text), 0);
    if (id == 2) Hide();
  }
  void KeyDown(uint16_t key, uint8_t) override {
    if (key == 27) Hide();
  }

 private:
  TDXImageButton* start_ = nullptr;
  TDXImageListBox* list_ = nullptr;
  TDXImageEdit* edit_ = nullptr;
  TDXLabel* label_ = nullptr;
};

}  // namespace

void CreateToolkitGallery() {
  auto* form = TDXControl::Create<TToolkitGallery>(Desktop, 0, 0, 504, 384, u"Toolkit gallery");
  form->SetLayoutName(u"Toolkit gallery");
}

}  // namespace zktool
