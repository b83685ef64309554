/*
 * Cuts the map picture into a grid of sectors and keeps one file-wide table of them, with a queue
 * of those to redraw. RebuildScreenSectors links both ways: each sector lists its hexes, and each
 * hex record names its first sector plus a bit mask of that sector's neighbours. A fog change
 * enters through MarkHexSectorsDirty, which uses those links to queue sectors, and leaves through
 * PopSectorRedraw, which gathers the levels again. The point and rectangle queries read the same
 * table, so it must be rebuilt whenever the map or its bounds change.
 */
#include "engine/render/UScreenSectors.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/world/U_Map.h"

namespace zk {
namespace {

struct TSectorTable {
  std::vector<TScreenSector> sectors;
  int columns = -1, rows = -1;
  int32_t originX = 0, originY = 0;
  bool exists = false;
  std::vector<std::pair<int16_t, int16_t>> queue;
  uint32_t tables = 0;
};
TSectorTable Sectors;

TScreenSector* Sector(int c, int r) {
  if (!Sectors.exists || !IsSectorIndexValid(c, r)) return nullptr;
  return &Sectors.sectors[size_t(r) * size_t(Sectors.columns) + size_t(c)];
}

// Bit 7 is set only when the low seven bits differ from the stored ones: 1 followed by levels 1
// and 2 stores 0x83, and a second call with nothing new stores 3. Readers mask it off.
void UpdateSectorFogBits(TScreenSector& s) {
  uint8_t bits = 0;
  for (const auto& [x, y] : s.hexes) bits |= HexAt(x, y).drawnFog & 0x7F;
  s.fogBits = (s.fogBits & 0x7F) == bits ? bits : uint8_t(bits | 0x80);
}

void CollectSectorHexes(TScreenSector& s) {
  const TRect& q = s.rect;
  // Each row lies 18 pixels lower and is shifted half a hex, so the first column depends on y. The
  // extra rows take in hexes whose height moves them away from their flat place. For a 56 x 48
  // sector this scans 43 rows of 13 columns, 559 candidates, so the hex limit is not reached.
  const int y0 = q.Top / 18 - 20, rows = (q.Bottom - q.Top) / 18 + 41;
  for (int y = y0; y < y0 + rows; ++y) {
    const int x0 = (y + 1) / 2 + q.Left / 28 - 10, cols = (q.Right - q.Left) / 28 + 11;
    for (int x = x0; x < x0 + cols; ++x) {
      // A hex's rectangle spans 14 pixels either side of its centre, whatever its height: the
      // hexes left or right of the sector are passed over before their heights are read.
      const int cx = 28 * x - 14 * y;
      if (cx - 14 >= q.Right || cx + 14 <= q.Left) continue;
      if (!IsHexOnMap(x, y) || !RectsIntersect(HexToScreenRect(x, y), q)) continue;
      if (int(s.hexes.size()) >= kSectorHexLimit) continue;
      s.hexes.emplace_back(int16_t(x), int16_t(y));
      HexRecord& h = HexAt(x, y);
      if (h.zone == 4) s.class4 = 1;
      // The first sector to reach a hex becomes its home, and later ones are recorded relative to
      // it. This relies on RebuildScreenSectors having set sectorX to -1 beforehand.
      if (h.sectorX < 0) {
        h.sectorX = s.column;
        h.sectorY = s.row;
        h.sectorMask = 0;
        continue;
      }
      const int dc = s.column - h.sectorX, dr = s.row - h.sectorY;
      // A hex lifted high touches sectors beyond the neighbours of its first one: the byte cannot
      // name them, MarkHexSectorsDirty finds them from the hex's rectangle.
      if (dc < -1 || dc > 1 || dr < -1 || dr > 1) continue;
      // The numbering must match kOffset in MarkHexSectorsDirty: one column to the right gives bit
      // 4, and kOffset[4] is {1, 0}.
      static const int kBit[3][3] = {{0, 1, 2}, {3, -1, 4}, {5, 6, 7}};
      const int bit = kBit[dr + 1][dc + 1];
      if (bit >= 0) h.sectorMask = uint8_t(h.sectorMask | (1 << bit));
    }
  }
}

}  // namespace

void RebuildScreenSectors() {
  FreeScreenSectors();
  if (!CurrentMap) return;
  ForEachMapHex([](int x, int y) {
    HexAt(x, y).sectorX = HexAt(x, y).sectorY = -1;
    HexAt(x, y).sectorMask = 0;
  });
  const TMapRect& b = CurrentMap->pixelBounds;
  Sectors.originX = b.Left;
  Sectors.originY = b.Top;
  // Rounds up, so a map 100 pixels wide gets two columns.
  Sectors.columns = (b.Right - b.Left + kSectorWidth - 1) / kSectorWidth;
  Sectors.rows = (b.Bottom - b.Top + kSectorHeight - 1) / kSectorHeight;
  Sectors.sectors.assign(size_t(Sectors.columns) * size_t(Sectors.rows), TScreenSector{});
  // Must come before the loop, because Sector returns null while no table exists.
  Sectors.exists = true;
  for (int r = 0; r < Sectors.rows; ++r)
    for (int c = 0; c < Sectors.columns; ++c) {
      TScreenSector& s = *Sector(c, r);
      s.column = int16_t(c);
      s.row = int16_t(r);
      const int32_t l = b.Left + kSectorWidth * c, t = b.Top + kSectorHeight * r;
      s.rect = {l, t, l + kSectorWidth, t + kSectorHeight};
      CollectSectorHexes(s);
      UpdateSectorFogBits(s);
    }
  Sectors.queue.clear();
}

void FreeScreenSectors() {
  // A rebuild passes through here too, so it raises the count by one.
  ++Sectors.tables;
  Sectors.sectors.clear();
  Sectors.exists = false;
  Sectors.columns = Sectors.rows = -1;
  Sectors.queue.clear();
}

bool HasScreenSectors() { return Sectors.exists; }
uint32_t ScreenSectorTableCount() { return Sectors.tables; }
int SectorColumns() { return Sectors.columns; }
int SectorRows() { return Sectors.rows; }
const TScreenSector* SectorAt(int column, int row) { return Sector(column, row); }

void MarkSectorDirty(int column, int row) {
  TScreenSector* s = Sector(column, row);
  if (!s) return;
  // Set even when the queue is full, so that SectorFogOfRect still gathers the levels afresh. The
  // queued flag keeps a sector from entering the queue twice.
  s->fogChanged = 1;
  if (s->queued || int(Sectors.queue.size()) >= kSectorQueueSize) return;
  s->queued = 1;
  Sectors.queue.emplace_back(int16_t(column), int16_t(row));
}

void MarkHexSectorsDirty(int x, int y) {
  if (!Sectors.exists || !IsHexOnMap(x, y)) return;
  const HexRecord& h = HexAt(x, y);
  if (h.sectorX < 0) return;
  MarkSectorDirty(h.sectorX, h.sectorY);
  static const int kOffset[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int bit = 0; bit < 8; ++bit)
    if (h.sectorMask & (1 << bit)) MarkSectorDirty(h.sectorX + kOffset[bit][0], h.sectorY + kOffset[bit][1]);
  // The sectors of a tall hex that lie beyond the byte's reach.
  const TRect range = RectToSectorRange(HexToScreenRect(x, y));
  for (int r = range.Top; r < range.Bottom; ++r)
    for (int c = range.Left; c < range.Right; ++c)
      if (std::abs(c - h.sectorX) > 1 || std::abs(r - h.sectorY) > 1) MarkSectorDirty(c, r);
}

bool PopSectorRedraw(TSectorPop& out) {
  if (Sectors.queue.empty()) return false;
  const auto [c, r] = Sectors.queue.back();
  Sectors.queue.pop_back();
  // Queued pairs were checked against the grid on entry and the queue is emptied along with the
  // table, so the lookup finds a sector. The newest entry comes out first.
  TScreenSector& s = *Sector(c, r);
  UpdateSectorFogBits(s);
  out.rect = s.rect;
  out.fogBits = s.fogBits & 0x7F;
  out.queued = s.queued;
  s.fogChanged = s.queued = s.spare = 0;
  return true;
}

int SectorQueueLength() { return int(Sectors.queue.size()); }

void PointToSector(int32_t x, int32_t y, int& column, int& row) {
  column = (x - Sectors.originX) / kSectorWidth;
  row = (y - Sectors.originY) / kSectorHeight;
}

bool IsSectorIndexValid(int column, int row) {
  return column >= 0 && column < Sectors.columns && row >= 0 && row < Sectors.rows;
}

bool IsPointInSectorGrid(int32_t x, int32_t y) {
  // Division truncates towards zero, so a point up to 55 pixels left of the origin would otherwise
  // land in column 0.
  if (x < Sectors.originX || y < Sectors.originY) return false;
  int c = 0, r = 0;
  PointToSector(x, y, c, r);
  return IsSectorIndexValid(c, r);
}

TRect RectToSectorRange(const TRect& rect) {
  TRect out;
  PointToSector(rect.Left, rect.Top, out.Left, out.Top);
  // Right and bottom are exclusive: with the origin at 0, a rectangle from 0 to 56 covers column 0
  // alone. The range is not clipped to the grid, so callers must do that or tolerate outside
  // indices.
  PointToSector(rect.Right - 1, rect.Bottom - 1, out.Right, out.Bottom);
  ++out.Right;
  ++out.Bottom;
  return out;
}

uint8_t SectorFogAt(int32_t x, int32_t y) {
  if (!IsPointInSectorGrid(x, y)) return 4;
  int c = 0, r = 0;
  PointToSector(x, y, c, r);
  return Sector(c, r)->fogBits & 0x7F;
}

uint8_t SectorFogOfRect(const TRect& rect) {
  if (!Sectors.exists) return 4;
  TRect range = RectToSectorRange(rect);
  range.Left = std::max(range.Left, 0);
  range.Top = std::max(range.Top, 0);
  range.Right = std::min(range.Right, Sectors.columns);
  range.Bottom = std::min(range.Bottom, Sectors.rows);
  uint8_t bits = 0;
  bool class4 = false;
  for (int r = range.Top; r < range.Bottom; ++r)
    for (int c = range.Left; c < range.Right; ++c) {
      TScreenSector& s = *Sector(c, r);
      // A sector's levels are gathered again only after a change was reported for one of its
      // hexes (MarkHexSectorsDirty); the frame's queue pass has done so for most already.
      if (s.fogChanged) UpdateSectorFogBits(s);
      bits |= s.fogBits & 0x7F;
      class4 = class4 || s.class4;
    }
  if (class4) bits |= 16;
  return bits & 0x7F;
}

bool HexAtScreenPoint(int32_t x, int32_t y, int32_t& hexX, int32_t& hexY) {
  if (!IsPointInSectorGrid(x, y)) return false;
  int c = 0, r = 0;
  PointToSector(x, y, c, r);
  // Hexes at a squared distance of 800 or more, about 28 pixels, do not count. The strict
  // comparison keeps the first of equals, and the outputs stay untouched when nothing is found.
  int64_t best = 800;
  bool found = false;
  for (const auto& [hx, hy] : Sector(c, r)->hexes) {
    int sx = 0, sy = 0;
    HexToScreen(hx, hy, sx, sy);
    const int64_t d = int64_t(sx - x) * (sx - x) + int64_t(sy - y) * (sy - y);
    if (d < best) {
      best = d;
      hexX = hx;
      hexY = hy;
      found = true;
    }
  }
  return found;
}

bool HexNearestScreenPoint(double x, double y, int32_t& hexX, int32_t& hexY) {
  if (!CurrentMap || !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6) return false;
  // A hex's screen point lies up to 255 pixels above its flat place; 800 is below 29 squared.
  const int32_t firstRow = int32_t(std::floor((y - 29) / 18)), lastRow = int32_t(std::floor((y + 29 + 255) / 18));
  double best = 800;
  bool found = false;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const int32_t column = int32_t(std::floor((x + 14.0 * row) / 28));
    // Hex centres in a row are 28 pixels apart and 28 squared is 784, so a centre one whole hex
    // away can still be within reach. That is why the columns on both sides are tried.
    for (int32_t col = column - 1; col <= column + 2; ++col) {
      if (!IsHexOnMap(col, row)) continue;
      int sx = 0, sy = 0;
      HexToScreen(col, row, sx, sy);
      const double d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
      if (d < best) {
        best = d;
        hexX = col;
        hexY = row;
        found = true;
      }
    }
  }
  return found;
}

}  // namespace zk
