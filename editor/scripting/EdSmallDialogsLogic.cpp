/*
 * Stateless arithmetic and text for three dialogs; the gallery's hit test repeats the 88 by 108
 * cell of its layout, so both must change together.
 */
#include "editor/scripting/EdSmallDialogsLogic.h"

namespace zk::ed {

TMemReport MemReportLabels(int environmentCount, int unitCount) {
  TMemReport r;
  r[0][0] = "Environ. count";
  r[0][1] = std::to_string(environmentCount);
  r[0][2] = "1500(max)";
  r[1][0] = "Units count";
  r[1][1] = std::to_string(unitCount);
  r[1][2] = "2000(max)";
  const struct {
    int row;
    const char* name;
  } kNames[] = {{3, "People"},   {4, "Vehicles"},    {5, "Buildings"},        {6, "Crates"},  {7, "Environments"},
                {8, "Grass"},    {9, "Cursors"},     {10, "Explosions"},      {11, "Sib. exp."},
                {12, "Ground craters"}, {13, "Ground"}, {14, "Faces"},        {15, "GameInit"}, {16, "Areas"},
                {18, "Total"},   {20, "Heap"},       {22, "All PICSETs"},     {23, "All LAYERs"}};
  // Rows not listed, such as 2, 17, 19 and 21, keep empty cells.
  for (const auto& n : kNames) r[size_t(n.row)][0] = n.name;
  return r;
}

// Rows outside 0 to 34 are ignored; kilobytes round down, so 2047 bytes give "1K".
void MemReportRow(TMemReport& report, int row, long long bytes) {
  if (row < 0 || row >= 35) return;
  report[size_t(row)][1] = std::to_string(bytes);
  report[size_t(row)][2] = std::to_string(bytes / 1024) + "K";
}

TGalleryLayout GalleryLayout(int clientWidth, int faces) {
  TGalleryLayout g;
  g.columns = clientWidth / 88 < 1 ? 1 : clientWidth / 88;
  // Without faces the size stays 0 by 0, but the column count is already set.
  if (faces <= 0) return g;
  // Rounds up: 5 faces in 2 columns take 3 rows.
  const int rows = (faces + g.columns - 1) / g.columns;
  g.width = g.columns * 88;
  g.height = rows * 108;
  return g;
}

int GalleryFaceAt(int x, int y, int faces, int columns) {
  if (columns < 1) columns = 1;
  if (x < 0 || y < 0 || x / 88 >= columns) return 0;
  // With 2 columns, (100, 110) gives 1 + 2 * 1 + 1 = 4.
  const int n = x / 88 + columns * (y / 108) + 1;
  return n >= 1 && n <= faces ? n : 0;
}

// Each corner gets a 6 by 1 and a 1 by 6 bar sharing the corner pixel.
std::vector<std::array<int, 4>> MinimapCornerMarks(int l, int t, int r, int b) {
  return {{l, t, l + 6, t + 1},         {l, t, l + 1, t + 6},         {r - 5, t, r + 1, t + 1}, {r, t, r + 1, t + 6},
          {l, b - 1, l + 6, b},         {l, b - 6, l + 1, b},         {r - 5, b - 1, r + 1, b}, {r, b - 6, r + 1, b}};
}

}  // namespace zk::ed
