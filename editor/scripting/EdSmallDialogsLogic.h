// What the editor's small dialogs compute, apart from their windows: the memory report's rows, the
// face gallery's layout and the minimap's view-frame marks.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zk::ed {

// The memory report's 35 x 3 cells before "Calculate": the row names and the two limits.
using TMemReport = std::array<std::array<std::string, 3>, 35>;
TMemReport MemReportLabels(int environmentCount, int unitCount);
// "Calculate" for one row: the byte count and "<kilobytes>K".
void MemReportRow(TMemReport& report, int row, long long bytes);

// The face gallery: how many columns of 88 pixels fit the client width (at least 1), the
// picture's size for `faces` faces, and the face (1-based) under a click (0 for none), with as
// many faces a row as the layout drew.
struct TGalleryLayout {
  int columns = 1, width = 0, height = 0;
};
TGalleryLayout GalleryLayout(int clientWidth, int faces);
int GalleryFaceAt(int x, int y, int faces, int columns);

// The minimap's white corner marks around the view frame (left, top, right, bottom in minimap
// pixels): eight filled rectangles (left, top, right, bottom).
std::vector<std::array<int, 4>> MinimapCornerMarks(int l, int t, int r, int b);

}  // namespace zk::ed
