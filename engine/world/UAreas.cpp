/*
 * Keeps a dense table of map areas numbered from 1 and paints their colours into the hex records.
 * Adding an area appends it and measures its bounds; freeing one deletes its bitmap, closes the
 * gap and rebuilds the digit shortcuts, so the numbers above it drop by one. Walks over an area
 * skip hexes off the map, and bounds include terrain height, so both reflect the map at the time
 * of the call.
 */
#include "engine/world/UAreas.h"

#include "engine/world/TRowArray.h"
#include "engine/world/UHexGeometry.h"

namespace zk {

tarea* Areas[kMaxAreas + 1] = {};
int32_t AreaCount = 0;
int32_t AreaShortcuts[10] = {};

bool TAreaBitmap::Contains(int x, int y) const {
  const int i = x - x0, j = y - y0;
  if (i < 0 || j < 0 || i >= width || j >= height) return false;
  const size_t k = static_cast<size_t>(j) * width + i;
  return k < cells.size() && (cells[k] & 1) != 0;
}

namespace {

// Inverted limits, so the first hex replaces all four through MinInt and MaxInt; an area with no
// on-map hex keeps them.
constexpr TMapRect kEmptyBounds = {100000000, 100000000, -100000000, -100000000};

tarea& AreaAt(int n) {
  CheckRange(n, 1, AreaCount);
  return *Areas[n];
}

int ShortcutDigit(char c) {
  if (c == ' ') return -1;
  if (c < '0' || c > '9') throw ERangeError();
  return c - '0';
}

// Calls f(x, y) for every on-map hex of the area.
template <typename F>
void ForEachAreaHex(const tarea& a, F&& f) {
  if (!a.cells) return;
  const TAreaBitmap& b = *a.cells;
  for (int j = 0; j < b.height; ++j)
    for (int i = 0; i < b.width; ++i) {
      const int x = b.x0 + i, y = b.y0 + j;
      if (b.Contains(x, y) && !IsHexOutsideMap(x, y)) f(x, y);
    }
}

int NodeHeight(int c, int r) {
  const FogNodeRecord* n = NodeAt(c, r);
  return n ? n->height : 0;
}

}  // namespace

void HexScreenPosition(int x, int y, int32_t& sx, int32_t& sy) {
  sx = 28 * x - 14 * y;
  sy = 18 * y - NodeHeight(2 * x - y + 1, x + y + 1);
}

// The corner nodes can differ in height, so top and bottom each take the extreme of three. For x =
// 3, y = 2 with all heights 0, cx is 56, giving Left 42, Right 70, Top 24 and Bottom 48.
TMapRect HexScreenRect(int x, int y) {
  const int cx = 28 * x - 14 * y;
  const int r = x + y, c = 2 * x - y;
  TMapRect rect;
  rect.Left = cx - 14;
  rect.Right = cx + 14;
  rect.Top = MinInt(MinInt(18 * y - 6 - NodeHeight(c, r), 18 * y - 12 - NodeHeight(c + 1, r)),
                    18 * y - 6 - NodeHeight(c + 2, r + 1));
  rect.Bottom = MaxInt(MaxInt(18 * y + 6 - NodeHeight(c, r + 1), 18 * y + 12 - NodeHeight(c + 1, r + 2)),
                       18 * y + 6 - NodeHeight(c + 2, r + 2));
  return rect;
}

int AddArea(const std::string& name, int32_t colour, uint8_t mapColour, bool visible, char shortcut,
            TAreaBitmap* cells) {
  int digit;
  try {
    if (AreaCount >= kMaxAreas) throw ERangeError();
    // Checked before the record is allocated; the bitmap already belongs to this function, so the
    // handler frees it before passing the error on.
    digit = ShortcutDigit(shortcut);
  } catch (...) {
    delete cells;
    throw;
  }
  auto* a = new tarea{};
  a->name = name;
  a->colour = colour;
  a->mapColour = mapColour;
  a->visible = visible;
  a->shortcut = shortcut;
  a->cells = cells;
  Areas[++AreaCount] = a;
  if (digit >= 0) AreaShortcuts[digit] = AreaCount;
  RecomputeAreaBounds(AreaCount);
  return AreaCount;
}

void MarkAreaHexes(int n, bool writeZero) {
  const tarea& a = AreaAt(n);
  // In a bulk repaint a colour of 0 must not wipe the marks of an overlapping area; SetAreaMapShow
  // passes writeZero so that 0 does erase.
  if (!writeZero && a.mapColour == 0) return;
  ForEachAreaHex(a, [&a](int x, int y) { HexAt(x, y).areaColour = a.mapColour; });
}

void MarkAllAreas() {
  for (int n = 1; n <= AreaCount; ++n) MarkAreaHexes(n, false);
}

void RecomputeAreaBounds(int n) {
  tarea& a = AreaAt(n);
  a.bounds = kEmptyBounds;
  ForEachAreaHex(a, [&a](int x, int y) {
    const TMapRect r = HexScreenRect(x, y);
    a.bounds.Left = MinInt(a.bounds.Left, r.Left);
    a.bounds.Top = MinInt(a.bounds.Top, r.Top);
    a.bounds.Right = MaxInt(a.bounds.Right, r.Right);
    a.bounds.Bottom = MaxInt(a.bounds.Bottom, r.Bottom);
  });
}

void FreeArea(int n) {
  tarea* a = &AreaAt(n);
  const int digit = ShortcutDigit(a->shortcut);
  delete a->cells;
  if (digit >= 0) AreaShortcuts[digit] = 0;
  delete a;
  for (int k = n; k < AreaCount; ++k) Areas[k] = Areas[k + 1];
  Areas[AreaCount] = nullptr;
  --AreaCount;
  // Areas above n have new numbers, so every digit is assigned afresh; when two areas share a
  // digit, the higher number wins, as in AddArea.
  for (auto& s : AreaShortcuts) s = 0;
  for (int k = 1; k <= AreaCount; ++k) {
    const int d = ShortcutDigit(Areas[k]->shortcut);
    if (d >= 0) AreaShortcuts[d] = k;
  }
}

void FreeAllAreas() {
  while (AreaCount > 0) FreeArea(AreaCount);
}

void SetAreaMapShow(int n, int colourIndex) {
  if (n < 1 || n > AreaCount) return;
  Areas[n]->mapColour = static_cast<uint8_t>(CheckRange(colourIndex, 0, 10));
  MarkAreaHexes(n, true);
}

void MoveAreaXY(int n, int x, int y) {
  if (n < 1 || n > AreaCount || !Areas[n]->cells) return;
  Areas[n]->cells->x0 = x;
  Areas[n]->cells->y0 = y;
  RecomputeAreaBounds(n);
}

void ResetAreas() {
  FreeAllAreas();
  for (auto& s : AreaShortcuts) s = 0;
}

}  // namespace zk
