#include "engine/gameui/UQueryDialog.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ui/UUIDefinitions.h"
#include "platform/text/CodePage.h"

namespace zk {

void TDialogForm::KeyDown(uint16_t key, uint8_t) {
  if ((key == 13 || key == 32) && ChoiceCount == 1) {
    ModalResult = 1;
    KeyHandled = true;
  } else if (key == 27 && CancelAllowed) {
    ModalResult = -1;
    KeyHandled = true;
  }
}

int32_t ShowQueryDialog(const std::u16string& text, const std::vector<std::u16string>& choices, bool cancelAllowed) {
  if (choices.empty()) return 0;
  TDXControl* focus = FocusControl;
  auto* form = TDXControl::Create<TDialogForm>(Desktop, 0, 0, 0, 0, u"DialogForm");
  form->Hide();
  const int count = std::min<int>(int(choices.size()), TDialogForm::kMaxChoices);
  form->ChoiceCount = count;
  form->CancelAllowed = cancelAllowed || count == 1;
  form->Frame = TDXControl::Create<TDXImageFrame>(form, 0, 0, 0, 0, u"Query");
  form->Frame->Section = "Query";
  for (int i = 0; i < count; ++i)
    form->Buttons[i] = TDXControl::Create<TDXImageButton>(
        form, 0, 0, 0, 0, u"Query:|" + choices[size_t(i)] + u"$" + AnsiToWide(std::to_string(i)));
  OElement t, w, b;
  FindUIElement("Query", "textbox", t);
  FindUIElement("Query", "window", w);
  ComputeElementSize(w, true);
  FindUIElement("Query", "button", b);
  ComputeElementSize(b, true);
  const int32_t margin = std::abs(w.Width - t.Width), gap = std::abs(b.Y - (t.Y + t.Height));
  // A template whose button stands below its window leaves no room under the buttons.
  const int32_t bottom = std::max(0, w.Height - b.Y - b.Height), baseRepeatY = w.RepeatY;
  // The buttons are as wide as the longest choice needs, in whole tiles.
  size_t longest = 0;
  for (int i = 1; i < count; ++i)
    if (choices[size_t(i)].size() > choices[longest].size()) longest = size_t(i);
  uint32_t colour = 0;
  const int32_t need = FontTextWidth(StyleFont(b.FontStyle, colour), choices[longest]) + 10;
  if (b.Width - b.TileWidth < need && b.TileWidth > 0) {
    int k = 1;
    while (b.Width + k * b.TileWidth <= need) ++k;
    b.RepeatX += k;
    b.Width += k * b.TileWidth;
  }
  auto* label = TDXControl::Create<TDXLabel>(form, t.X, t.Y, 0, 0, u"DialogLabelQ");
  form->QuestionLabel = label;
  label->UseStyle = false;
  label->Canvas->Font = StyleFont(t.FontStyle, label->TextColour);
  label->Width = t.Width < b.Width ? b.Width : t.Width;
  if (t.Width < b.Width && w.TileWidth > 0) {
    int k = 1;
    while (w.TileWidth * k <= b.Width + margin) ++k;
    w.RepeatX = k;
    ComputeElementSize(w, true);
    label->Width = w.Width - margin;
  }
  // The Alien look's window is built for its text box: the label keeps that width.
  std::string nation;
  GetNationFolder(nation);
  const bool alien = nation == "Alien";
  if (alien) label->Width = t.Width;
  // A word-wrapped label keeps its width and takes the height of its lines (a self-sizing one
  // would first shrink to the width of its old, empty text).
  label->Alignment = 4;
  label->SetCaption(text);
  if (label->Height > t.Height) label->Left = std::abs(w.Width / 2 - label->Width / 2);
  const int32_t needHeight = count * b.Height + label->Bottom() + gap + bottom;
  if (alien) {
    // The Alien window takes a row a choice; where that is lower than the text and the buttons
    // need, it grows as the other looks' windows do, so that no button stands over the text or
    // outside the frame.
    w.RepeatY = count;
    ComputeElementSize(w, true);
    while (w.TileHeight > 0 && w.Height <= needHeight && w.RepeatY <= 200) {
      ++w.RepeatY;
      ComputeElementSize(w, true);
    }
  } else if (w.TileHeight > 0) {
    for (w.RepeatY = 1;; ++w.RepeatY) {
      ComputeElementSize(w, true);
      if (w.Height > needHeight || w.RepeatY > 200) break;
    }
    if (w.RepeatY < baseRepeatY) {
      w.RepeatY = baseRepeatY;
      ComputeElementSize(w, true);
    }
  }
  form->Frame->SetElement(w, true);
  form->Width = form->Frame->Width;
  form->Height = form->Frame->Height;
  form->CenterForNation();
  form->BackColor = -1;
  for (int i = count - 1; i >= 0; --i) {
    TDXImageButton* button = form->Buttons[i];
    OElement e = b;
    e.Y = form->Height - bottom - (count - i) * b.Height;
    e.X = (form->Width - b.Width) / 2;
    button->Section = "Query";
    button->SetElement(e, false);
    button->SetCommand(i + 1);
    button->Accelerator = UpperHotkey(choices[size_t(i)]);
    button->IsDefault = count == 1;
  }
  const int32_t result = form->ShowModal() - 1;
  form->Free();
  FocusControl = focus;
  return result;
}

}  // namespace zk
