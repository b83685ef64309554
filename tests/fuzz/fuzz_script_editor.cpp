// Any bytes as a script source in the script editor's text, then as keys typed into it (chords,
// blocks, clipboard, undo), and as a completion list "Insight.dat": never a crash, the cursor on
// a line of the text, and every undo record undone.
#include "editor/scripting/EdInsight.h"
#include "editor/scripting/EdScriptText.h"

#include <cstdlib>
#include <string>

namespace {

// Keeps the clipboard in a string, so what one key copies a later key can paste, without touching
// the system's clipboard.
struct TFuzzHost : zk::ed::IEdHost {
  std::string clipboard;
  bool ClipboardText(std::string& text) override {
    text = clipboard;
    return true;
  }
  void SetClipboardText(const std::string& text) override { clipboard = text; }
  std::string ChooseCompletion(zk::ed::TEdPos, const std::string& word) override { return word + "x"; }
};

constexpr int32_t kKeys[] = {zk::ed::ekBackspace, zk::ed::ekTab, zk::ed::ekEnter, zk::ed::ekSpace, zk::ed::ekPageUp,
                             zk::ed::ekPageDown, zk::ed::ekEnd, zk::ed::ekHome, zk::ed::ekLeft, zk::ed::ekUp,
                             zk::ed::ekRight, zk::ed::ekDown, zk::ed::ekInsert, zk::ed::ekDelete, 'K', 'Q', 'B',
                             'C', 'V', 'Y', 'H', 'I', 'U', 'L', 'N', 'O', 'A', 'T', 'X', '3'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  // data[0] is at most 255, so split stays below size. With size 100 and data[0] 128, split is 50:
  // the source is bytes 1 to 49 and the key pairs start at byte 51.
  const size_t split = size_t(data[0]) * size / 256;
  const std::string source(reinterpret_cast<const char*>(data + 1), split > 0 ? split - (split > 1 ? 1 : 0) : 0);
  TFuzzHost host;
  host.clipboard = "a\r\nb {c\r\n";
  zk::ed::TEdText text;
  zk::ed::TFindReplaceOptions options;
  text.options = &options;
  text.SetHost(&host);
  text.persistentBlocks = data[1] & 1;
  text.overwriteBlocks = data[1] & 2;
  text.groupUndo = data[1] & 4;
  text.SetText(source);
  for (size_t i = 1 + split; i + 1 < size; i += 2) {
    const uint8_t a = data[i], b = data[i + 1];
    // Each step takes two bytes. A set top bit in the first types the second as a character;
    // otherwise the first picks a key and the low three bits of the second give the shift state.
    if (a & 0x80) {
      text.KeyPress(b);
    } else {
      const int32_t key = kKeys[a % (sizeof kKeys / sizeof kKeys[0])];
      text.KeyDown(key, zk::ed::TEdShift{(b & 1) != 0, (b & 2) != 0, (b & 4) != 0});
      // The first argument runs from 0 to 15 whatever the text holds, so the check below also
      // proves that a position outside the text is brought back into it.
      if (b & 8) text.SetCursorPos(b >> 4, a % 7 + 1);
    }
    const zk::ed::TEdPos c = text.Cursor();
    if (text.LineCount() < 1 || c.line < 1 || c.line > text.LineCount() || c.column < 1) abort();
  }
  // Each Undo has to use up records; the guard turns an undo that leaves the count standing into a
  // failure instead of an endless loop.
  for (int guard = 0; text.UndoCount() > 0; ++guard) {
    if (guard > 100000) abort();
    text.Undo();
  }
  zk::ed::TInsightList list;
  list.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const int32_t pick = list.Preselect(source.substr(0, 8));
  // A negative pick is accepted only for an empty list.
  if (pick >= int32_t(list.Items().size()) || (pick < 0 && !list.Items().empty())) abort();
  return 0;
}
