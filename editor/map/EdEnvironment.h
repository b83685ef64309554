// The Environment page without its widgets: the set shown and the element chosen in each set, and
// the Place Environment tool's click (Shift places, Alt removes).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace zk::editor {

struct TEnvironmentSettings {
  int set = 1;                       // 1-based row of the environment table
  std::array<int, 101> element{};    // per set the element chosen in the preview (1-based; 0 reads as 1)
  bool random = false;               // "&Random": every placement draws the element (stream 2)
  int Chosen(int s) const { return s >= 1 && s <= 100 && element[size_t(s)] > 0 ? element[size_t(s)] : 1; }
};
TEnvironmentSettings& EnvironmentTab();

// The number of environment sets and the elements of a set (0 for a set not defined).
int EnvironmentSetCount();
int EnvironmentElementCount(int set);

// Alt: the element on the hex under (x, y) goes (of any set). Shift: the chosen (or a random)
// element of the set is created there when the world's check lets it. True when the map changed;
// a refusal leaves its reason in CreationErrorText.
bool PlaceEnvironment(int32_t x, int32_t y, uint32_t shift, const TEnvironmentSettings& s);

// The preview of a set: every element's first picture side by side in its slot (4 pixels free on
// each side), the chosen one framed in yellow, on the window's background (0xRRGGBB) or as its
// depth buffer. slotEnds[e - 1] is the right edge of element e's slot.
struct TEnvironmentPreview {
  int width = 2, height = 2;
  std::vector<uint32_t> pixels;
  std::vector<int> slotEnds;
};
TEnvironmentPreview RenderEnvironmentPreview(int set, int chosen, bool depthView, uint32_t background);
// The element whose slot holds x (0 for none).
int EnvironmentElementAt(const TEnvironmentPreview& p, int x);

}  // namespace zk::editor
