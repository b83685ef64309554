// Random bytes as the files of the credits and the help: a line table with its pixel file drawn
// at a position, or a help text whose topics are composed and rendered. Nothing reads outside its
// data and nothing crashes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"
#include "engine/ui/UCredits.h"
#include "engine/ui/UHelpForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  if (data[0] & 1) {
    // Credits: the first half the line table, the rest the pixels; a position from two bytes.
    const size_t half = (size - 3) / 2;
    const std::vector<uint8_t> table(data + 3, data + 3 + half), pixels(data + 3 + half, data + size);
    const std::vector<zk::TCreditLine> lines = zk::ParseCreditLines(table);
    zk::TLayer* target = zk::NewLayer(64, 600);
    zk::TLayer* back = zk::NewLayer(32, 300);  // smaller than the screen: its edges hold
    zk::TCreditsView view;
    view.lines = &lines;
    view.pixels = &pixels;
    view.logoBar = data[1] & 1;
    view.modActive = data[1] & 2;
    view.changeStart = 300 + (data[1] >> 4);
    view.changeEnd = view.changeStart + (data[2] & 31);
    zk::DrawCreditLines(view, *target, *back, int32_t(int8_t(data[2])) * 8);
    zk::FreeLayer(target);
    zk::FreeLayer(back);
    return 0;
  }
  std::u16string text;
  for (size_t i = 1; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
  std::vector<std::u16string> lines;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find(u'\n', from);
    if (end == std::u16string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  const zk::THelpTopics topics = zk::BuildHelpTopics(lines);
  zk::HelpTreeRows(topics);
  const zk::THelpStyles styles;
  int n = 0;
  for (const auto& [key, topic] : topics.byKey) {
    if (++n > 8) break;
    const std::u16string page = zk::ComposeHelpPage(topics, key);
    zk::RenderHelpPage(page, key, styles, 4, 4, 200, nullptr);
  }
  return 0;
}
