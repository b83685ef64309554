// The query dialog: a text above one button per choice, built on the fly from the "Query" skin
// elements and shown modally over whatever screen is up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/USkinControls.h"

namespace zk {

class TDialogForm : public TDXForm {
 public:
  static constexpr int kMaxChoices = 11;
  const char* ClassName() const override { return "TDialogForm"; }
  void Paint() override { Invalidate(); }
  void FormInit() override { BackColor = 0x808080; }
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Command(int32_t id) override { ModalResult = id; }

  bool CancelAllowed = false;
  int32_t ChoiceCount = 0;
  TDXImageButton* Buttons[kMaxChoices] = {};
  TDXLabel* Lines[kMaxChoices] = {};  // the objectives window's
  TDXLabel* QuestionLabel = nullptr;
  TDXImageFrame* Frame = nullptr;
};

// The index of the chosen button (0-based), -2 for Esc when cancelling is allowed (always with a
// single choice), 0 at once for an empty list. At most 11 choices are shown.
int32_t ShowQueryDialog(const std::u16string& text, const std::vector<std::u16string>& choices, bool cancelAllowed);

}  // namespace zk
