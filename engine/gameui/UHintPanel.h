// The hint panel's icons: every live hint at its place in the panel, the opened ones dimmed; a
// click on a hint shows its text on the status line and marks it opened.
#pragma once
#include "engine/ui/UDXControls.h"

namespace zk {

class THintIcons : public TDXControl {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  // The hint (not yet opened) under x of the panel; nullptr for none.
  static struct THint* HintAt(int32_t x);
};

}  // namespace zk
