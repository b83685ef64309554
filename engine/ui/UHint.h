// Tool tips: a small framed box of wrapped text beside a control, above it when there is room,
// drawn after a delay and gone as soon as the mouse leaves the control.
#pragma once
#include <cstdint>
#include <string>

#include "engine/ui/UDXControls.h"

namespace zk {

class TDXHint : public TDXControl {
 public:
  ~TDXHint() override;
  void Init() override;
  void Paint() override;
  void Tick() override;
  const char* ClassName() const override { return "TDXHint"; }
  std::u16string Caption() const override { return Text; }
  // Whether the delay is over and the box is drawn.
  bool Showing() const;

  TDXControl* OwnerControl = nullptr;
  std::u16string Text;
  uint32_t InkColour = 0, HighlightColour = 0xA6000E, BackgroundColour = 0xFFFFDF;
  int32_t Countdown = -1;  // units of 35 ms; -1 none
  int64_t ShowTime = -1;   // tick count when the delay began; -1 none
  bool AutoHide = true;
};

// The current tool tip, or nil.
extern TDXHint* CurrentHint;

// Shows the tool tip at once; ShowHint draws it 700 ms later. Neither hides a current one.
TDXHint* ShowHintAt(TDXControl* control, const std::u16string& text);
TDXHint* ShowHint(TDXControl* control, const std::u16string& text);
void HideHint();

}  // namespace zk
