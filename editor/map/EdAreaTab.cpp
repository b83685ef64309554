/*
 * Manages the areas, their shortcut digits and the blended overlay colours. Areas are numbered
 * from 1, and the digit table must agree with the shortcut stored in the area. Hexes travel
 * between area bitmaps and the selection as THexSet copies. Creating, deleting or modifying an
 * area ends in RemarkAreas, which rebuilds the marks and the tints HexAreaTint reads; the
 * visibility functions change just the flags, so the tints follow at the next blend.
 */
#include "editor/map/EdAreaTab.h"

#include <cstdio>
#include <vector>

#include "engine/foundation/SRound.h"
#include "engine/foundation/URandom.h"
#include "engine/graphics/Colors.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

TAreaTabState& AreaTab() {
  static TAreaTabState s;
  return s;
}

void ResetAreaTab() { AreaTab() = {}; }

void ClearAreaList() {
  ResetAreas();
  ResetAreaTab();
}

// The ring has three sectors of 80 steps. In the first half of a sector one channel is full while
// the next rises; in the second half the first falls. Step 100 is sector 1, offset 20: green 255
// and blue 127.5, rounded to 128.
int32_t RandomAreaColour() {
  const int a = RandomStream2(240);
  const int s = a / 80, t = (s + 1) % 3;  // channels 0 red, 1 green, 2 blue
  const int c = a % 80;
  int ch[3] = {0, 0, 0};
  if (c < 40) {
    ch[s] = 255;
    ch[t] = RoundHalfEven(c * 6.375);
  } else {
    ch[s] = RoundHalfEven((80 - c) * 6.375);
    ch[t] = 255;
  }
  return ch[0] | ch[1] << 8 | ch[2] << 16;
}

namespace {
int Digit(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : -1; }
bool Valid(int n) { return n >= 1 && n <= AreaCount && Areas[n]; }
}  // namespace

// Both sides of the link are cleared, the digit's owner and the area's character.
void ClearAreaShortcut(int n) {
  if (!Valid(n)) return;
  const int d = Digit(Areas[n]->shortcut);
  if (d < 0) return;
  AreaShortcuts[d] = 0;
  Areas[n]->shortcut = ' ';
}

void SetAreaShortcut(int n, char ch) {
  if (!Valid(n) || Areas[n]->shortcut == ch) return;
  if (ch != ' ' && Digit(ch) < 0) return;
  // The old digit is released before the new one is taken. If area 2 moves from 3 to 5 while area
  // 4 owns 5, digit 3 becomes free, area 4 gets a space and 5 points to area 2.
  ClearAreaShortcut(n);
  Areas[n]->shortcut = ch;
  const int d = Digit(ch);
  if (d < 0) return;
  const int owner = AreaShortcuts[d];
  if (Valid(owner) && owner != n) Areas[owner]->shortcut = ' ';
  AreaShortcuts[d] = n;
}

std::string AreaNameFor(int counter) {
  char text[24];
  std::snprintf(text, sizeof text, "Area%02d", counter);
  return text;
}

// Returns a separate copy holding just bit 0 of the cells; an invalid area or one without a bitmap
// gives an empty set.
THexSet AreaHexes(int n) {
  THexSet s;
  if (!Valid(n) || !Areas[n]->cells) return s;
  const TAreaBitmap& b = *Areas[n]->cells;
  s.firstColumn = b.x0;
  s.firstRow = b.y0;
  s.width = b.width;
  s.height = b.height;
  s.cells.resize(size_t(b.width) * size_t(b.height));
  for (size_t i = 0; i < s.cells.size() && i < b.cells.size(); ++i) s.cells[i] = b.cells[i] & 1;
  return s;
}

void SetAreaHexes(int n, const THexSet& s) {
  if (!Valid(n)) return;
  auto* b = new TAreaBitmap;
  b->x0 = s.firstColumn;
  b->y0 = s.firstRow;
  b->width = s.width;
  b->height = s.height;
  b->cells.resize(s.cells.size());
  for (size_t i = 0; i < s.cells.size(); ++i) b->cells[i] = s.cells[i] & 1;
  // The area owns its bitmap, so the old one is freed here. The bounds are recomputed after the
  // swap because they must describe the new cells.
  delete Areas[n]->cells;
  Areas[n]->cells = b;
  RecomputeAreaBounds(n);
}

int AddNewArea() {
  if (AreaCount >= kMaxAreas) return 0;
  TAreaTabState& st = AreaTab();
  // Deleting does not turn the counter back: after Area03 is deleted the next is still Area04.
  ++st.nameCounter;
  const int n = AddArea(AreaNameFor(st.nameCounter), RandomAreaColour(), 0, true, ' ', nullptr);
  // Digit 0 is tried last. With all ten taken, the area keeps its space.
  static constexpr char kOrder[] = "1234567890";
  for (const char* c = kOrder; *c; ++c)
    if (AreaShortcuts[*c - '0'] == 0) {
      SetAreaShortcut(n, *c);
      break;
    }
  SetAreaHexes(n, CaptureSelection());
  st.activeArea = n;
  RemarkAreas();
  return n;
}

void DeleteActiveArea() {
  TAreaTabState& st = AreaTab();
  if (!Valid(st.activeArea)) return;
  FreeArea(st.activeArea);
  if (st.activeArea > AreaCount) --st.activeArea;
  // The grid then shows the last area.
  st.activeArea = AreaCount;
  RemarkAreas();
}

void SelectActiveArea(int mode) {
  const int n = AreaTab().activeArea;
  if (!Valid(n)) return;
  // Replacing is done as clearing and then adding, so the combine step is not given the replace
  // mode.
  if (mode == kSelectReplace) ClearSelection();
  CombineIntoSelection(AreaHexes(n), mode == kSelectReplace ? kSelectAdd : mode);
}

void ModifyActiveArea(int mode) {
  const int n = AreaTab().activeArea;
  if (!Valid(n)) return;
  if (mode == kSelectReplace) {
    SetAreaHexes(n, CaptureSelection());
  } else {
    // The selection serves as workspace: it takes the area's hexes, is combined with the saved
    // selection, is stored, and is then restored. For an area of A and B and a selection of B and
    // C, add gives A, B, C, remove gives A, and toggle gives A and C.
    const THexSet saved = CaptureSelection();
    ApplyToSelection(AreaHexes(n));
    CombineIntoSelection(saved, mode);
    SetAreaHexes(n, CaptureSelection());
    ApplyToSelection(saved);
  }
  RemarkAreas();
}

void ToggleAreaVisible(int n, bool alt) {
  if (!Valid(n)) return;
  if (!alt) {
    Areas[n]->visible = !Areas[n]->visible;
    return;
  }
  // This stays true when area n is visible and no other is; then Alt shows them all again.
  bool onlyThis = Areas[n]->visible;
  for (int k = 1; k <= AreaCount; ++k)
    if (k != n && Areas[k]->visible) onlyThis = false;
  for (int k = 1; k <= AreaCount; ++k) Areas[k]->visible = onlyThis || k == n;
}

void ShowAllAreas(bool visible) {
  for (int k = 1; k <= AreaCount; ++k) Areas[k]->visible = visible;
}

void RemarkAreas() {
  // Clearing comes first, or hexes an area has lost would keep their old mark.
  ForEachMapHex([](int x, int y) { HexAt(x, y).areaColour = 0; });
  MarkAllAreas();
  BlendAreaColours();
}

namespace {
struct TAreaTints {
  uint32_t serial = 0;
  std::vector<uint16_t> tint;
};
TAreaTints& Tints() {
  static TAreaTints t;
  // A changed map serial discards the table, so tints of an earlier map are not shown on a new
  // one.
  if (t.serial != HexMapSerial || t.tint.empty()) {
    t.tint.assign(size_t(kMaxHexRows) * kMaxHexCols, 0);
    t.serial = HexMapSerial;
  }
  return t;
}
}  // namespace

// Channels are summed per hex and divided once at the end, so the order of the areas does not
// matter. Pure red and pure blue on one hex give 127, 0, 127 before the 16-bit conversion.
void BlendAreaColours() {
  std::vector<uint16_t>& tint = Tints().tint;
  std::fill(tint.begin(), tint.end(), 0);
  if (!CurrentMap) return;
  struct TSum {
    uint32_t red = 0, green = 0, blue = 0, count = 0;
  };
  std::vector<TSum> sums(tint.size());
  for (int n = 1; n <= AreaCount; ++n) {
    if (!Areas[n] || !Areas[n]->visible) continue;
    const int32_t colour = Areas[n]->colour;
    const THexSet cells = AreaHexes(n);
    for (int r = cells.firstRow; r < cells.firstRow + cells.height; ++r)
      for (int c = cells.firstColumn; c < cells.firstColumn + cells.width; ++c) {
        // Area rectangles may reach past the map; the check must come before the index is formed.
        if (!(cells.Cell(c, r) & 1) || !HexOnMap(c, r)) continue;
        TSum& s = sums[size_t(r) * kMaxHexCols + size_t(c)];
        s.red += uint32_t(colour & 0xFF);
        s.green += uint32_t((colour >> 8) & 0xFF);
        s.blue += uint32_t((colour >> 16) & 0xFF);
        ++s.count;
      }
  }
  for (size_t i = 0; i < sums.size(); ++i)
    if (const TSum& s = sums[i]; s.count)
      tint[i] = RGBToColor16(uint8_t(s.red / s.count), uint8_t(s.green / s.count), uint8_t(s.blue / s.count));
}

// The index must match the one used in blending: row times the maximum column count, not the
// current map's width.
uint16_t HexAreaTint(int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r)) return 0;
  return Tints().tint[size_t(r) * kMaxHexCols + size_t(c)];
}

}  // namespace zk::editor
