// The hint panel's icons: every live hint at its place in the panel, drawn from its icon slot's
// picture (frames one below the other) or a default icon; a click on a hint opens it: its text
// goes to the status line, the view centres on the place it is about, and it leaves the list.
#pragma once
#include <array>
#include <memory>

#include "engine/gameui/UGameHints.h"
#include "engine/ui/UDXControls.h"

namespace zk {

class THintIcons : public TDXControl {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  // The hint (not yet opened) under x of the panel; nullptr for none.
  static struct THint* HintAt(int32_t x);
  // The icon pictures of the slots, loaded on first use (a missing picture is tried once).
  void FreeIconPictures();

 private:
  std::array<std::unique_ptr<TSurf>, kHintIconSlots> pictures_;
};

// The frame height of an icon picture of `pictureHeight` with `animCount` frames (0 counts as one).
int32_t HintFrameHeight(int32_t pictureHeight, int32_t animCount);

}  // namespace zk
