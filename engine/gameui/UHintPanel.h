// The hint panel's icons: every live hint at its place in the panel, drawn from its icon slot's
// picture (frames one below the other) or a default icon; a click on a hint opens it: its text
// goes to the status line, the view centres on the place it is about, and it leaves the list.
#pragma once
#include <array>
#include <memory>

#include "engine/gameui/UGameHints.h"
#include "engine/ui/UDXControls.h"

namespace zk {

// A hint icon's width and height in the panel.
inline constexpr int32_t kHintIconSize = 20;

class THintIcons : public TDXControl {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  // The hint (not yet opened) under x of the panel; nullptr for none.
  static struct THint* HintAt(int32_t x);
  // The hint whose icon lies under the point of the panel: the panel shows nothing elsewhere, and
  // there it leaves the mouse to the view below.
  static struct THint* HintAt(int32_t x, int32_t y);
  // The icon pictures of the slots, loaded on first use (a missing picture is tried once).
  void FreeIconPictures();
  std::u16string ToolTipShown;  // the hint text last shown as tool tip

 private:
  std::array<std::unique_ptr<TSurf>, kHintIconSlots> pictures_;
};

// The text up to the first carriage return, empty lines before it skipped.
std::u16string FirstTextLine(const std::u16string& text);
// The tool tip of a hint: its first line; in single play a hint of slot 0 starts with text 713 and a
// blank, and in a campaign text 714 follows on a line of its own.
std::u16string HintToolTipText(const THint& hint, bool singlePlay, bool campaign);

// The frame height of an icon picture of `pictureHeight` with `animCount` frames (0 counts as one).
int32_t HintFrameHeight(int32_t pictureHeight, int32_t animCount);

}  // namespace zk
