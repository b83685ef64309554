// The in-game message log: the running mission's dialogue log as a scrolling list, coloured by
// kind, with check boxes that hide dialogues and questions, messages or hints, and a double click
// that jumps to what an entry is about. Not modal; it closes by hiding itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/USkinControls.h"

namespace zk {

// The rows of a dialogue-like entry wrapped to `limit` pixels: a colon within the first 39
// characters ends the speaker's prefix, and the continuation rows start with "#" + the prefix's
// width (with one space) + " ". `width` measures a text in the log's font.
std::vector<std::u16string> WrapLogText(const std::u16string& text, int32_t limit,
                                        const std::function<int32_t(const std::u16string&)>& width);
// The one row of a hint: the text before the first carriage return followed by the text up to the next.
std::u16string HintLogRow(const std::u16string& text);

// The entries the list keeps at most: older ones leave it as new ones come.
constexpr size_t kMaxLogFormEntries = 500;

class TLogForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TLogForm"; }
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Command(int32_t id) override;
  // Every row again (a check box changed, the log was emptied or replaced).
  void Refresh();
  // The rows of the entries that came since the last refresh, added at the bottom.
  void AddNewEntries();
  void JumpToRow(int32_t row);

  TDXImageFrame* Frame = nullptr;
  TDXImageButton* OkButton = nullptr;
  TDXImageListBox* List = nullptr;
  TDXImageCheckbox* HideBoxes[3] = {};
  OElement Strings;
  uint32_t Colours[6] = {0xE0E0E0, 0xC0C0C0, 0x80FF80, 0xFFD060, 0xA0A0A0, 0xFFFFFF};
  std::string Prefix = "800_";
  int32_t LastShown = -1;  // the index of the last log entry shown
  int32_t LayoutStamp = -1;
  int32_t LastJump = -1;
  // The entries whose rows the list holds (their indexes), oldest first.
  std::vector<int32_t> RowEntries;

 private:
  void AddEntryRows(size_t index);
  void TrimRows();
  const TDXFont* font_ = nullptr;
};

// The game screen jumps to the unit or place of an entry (its index in the dialogue log).
extern std::function<void(int32_t entry)> LogFormJumpHook;
TLogForm* LogForm();
// Creates the log inside its owner (the game screen's face panel) as "LogFrom", hidden.
TLogForm* CreateLogForm(TDXControl* owner);

}  // namespace zk
