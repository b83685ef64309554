// Files > Resize map: the dialog's margin rules (hexes added or, negative, cropped at the left,
// right, top and bottom; even numbers; at most 160 hexes across and 200 rows) with its size texts,
// and the resize itself, which moves everything on the map with its ground and removes what
// falls outside.
#pragma once
#include <string>

namespace zk::editor {

struct TResizeMargins {
  int width = 0, height = 0;  // the map's size now
  int left = 0, right = 0, top = 0, bottom = 0;
  // A margin spin changed to `value` (0 left, 1 right, 2 top, 3 bottom): an odd value loses one,
  // and a size beyond the limits takes back the opposite margin or this one.
  void Change(int which, int value);
  int NewWidth() const;
  int NewHeight() const;
};
std::string OldSizeText(int width, int height);  // "X: 100  Y: 100"
std::string NewSizeText(const TResizeMargins& m);

// The resize; false with the error shown (and the map untouched) for a size beyond the limits.
// `slope` is the terraforming's step limit for the new map (1..6).
bool ResizeMap(int left, int right, int top, int bottom, int slope);

}  // namespace zk::editor
