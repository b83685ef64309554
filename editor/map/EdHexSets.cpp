/*
 * Keeps three bytes beside each hex (selection flags, water level, range mark) and copies map data
 * into THexSet snapshots and back. A selection snapshot covers only its bounding box, height and
 * terrain ones start at hex 0,0, and node grass is a bare run of bytes tied to its nodes by order
 * alone. The per-hex bytes are reached through Store, which clears them on the first use after
 * HexMapSerial changes. Nothing here redraws the view, so that is left to the caller.
 */
#include "editor/map/EdHexSets.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// The flag bytes, with the map they belong to: a new map finds them cleared.
struct TFlagStore {
  uint32_t serial = 0;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t(kMaxHexRows) * kMaxHexCols, 0);
};

// Store 0 holds the selection flags, 1 the water levels and 2 the range marks. Each compares its
// own serial, so each is cleared separately when it is next touched under a new map.
TFlagStore& Store(int which) {
  static std::array<TFlagStore, 3> stores;
  TFlagStore& store = stores[size_t(which)];
  if (store.serial != HexMapSerial) {
    std::fill(store.bytes.begin(), store.bytes.end(), 0);
    store.serial = HexMapSerial;
  }
  return store;
}
TFlagStore& Flags() { return Store(0); }

uint8_t ReadByte(int which, int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r)) return 0;
  return Store(which).bytes[size_t(r) * kMaxHexCols + size_t(c)];
}
void WriteByte(int which, int c, int r, uint8_t v) {
  if (!CurrentMap || !HexOnMap(c, r)) return;
  Store(which).bytes[size_t(r) * kMaxHexCols + size_t(c)] = v;
}

bool InGrid(int c, int r) { return c >= 0 && r >= 0 && c < kMaxHexCols && r < kMaxHexRows; }

// Rows 0 .. the last row, columns 0 .. the last column of the last row.
THexSet WholeMapSet(uint8_t (*value)(const HexRecord&)) {
  THexSet s;
  if (!CurrentMap) return s;
  s.height = CurrentMap->lastRow + 1;
  s.width = CurrentMap->lastCol[CurrentMap->lastRow] + 1;
  // 255 marks cells without a hex; RestoreHeights and RestoreTerrain pass over it.
  s.cells.assign(size_t(s.width) * size_t(s.height), 255);
  for (int r = 0; r < s.height; ++r)
    for (int c = 0; c < s.width; ++c)
      if (HexOnMap(c, r)) s.cells[size_t(r) * size_t(s.width) + size_t(c)] = value(HexAt(c, r));
  return s;
}

template <typename F>
void ForEachSetHexOnMap(const THexSet& s, F&& f) {
  // Cell does no bounds check, so a set with fewer cells than its rectangle needs is ignored as a
  // whole. Node snapshots have width and height 0 and count as empty here.
  if (s.Empty() || s.cells.size() < size_t(s.width) * size_t(s.height)) return;
  for (int r = s.firstRow; r < s.firstRow + s.height; ++r)
    for (int c = s.firstColumn; c < s.firstColumn + s.width; ++c)
      if (HexOnMap(c, r)) f(c, r, s.Cell(c, r));
}

// Visits the nodes row by row. CaptureNodeGrass and RestoreNodeGrass both rely on this order,
// since their bytes carry no coordinates; changing it would put old snapshots back on the wrong
// nodes.
template <typename F>
void ForEachNode(F&& f) {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c)
      if (FogNodeRecord* n = NodeAt(c, r)) f(*n);
}

}  // namespace

uint8_t HexFlags(int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r)) return 0;
  return Flags().bytes[size_t(r) * kMaxHexCols + size_t(c)];
}

void SetHexFlags(int c, int r, uint8_t flags) {
  if (!CurrentMap || !HexOnMap(c, r)) return;
  Flags().bytes[size_t(r) * kMaxHexCols + size_t(c)] = flags;
}

bool IsHexSelected(int c, int r) { return (HexFlags(c, r) & 1) != 0; }

uint8_t HexWaterLevel(int c, int r) { return ReadByte(1, c, r); }
void SetHexWaterLevel(int c, int r, uint8_t level) { WriteByte(1, c, r, level); }
uint8_t HexRangeMark(int c, int r) { return ReadByte(2, c, r); }
void SetHexRangeMark(int c, int r, uint8_t mark) { WriteByte(2, c, r, mark); }

THexSet CaptureSelection() {
  THexSet s;
  int left = 0, right = -1, top = 0, bottom = -1;
  bool any = false;
  ForEachMapHex([&](int c, int r) {
    if (!(HexFlags(c, r) & 1)) return;
    if (!any) {
      left = right = c;
      top = bottom = r;
      any = true;
    }
    left = std::min(left, c);
    right = std::max(right, c);
    top = std::min(top, r);
    bottom = std::max(bottom, r);
  });
  if (!any) return s;
  // Selected hexes (3,5) and (6,4) give first column 3, first row 4, width 4 and height 2, so 8
  // cells; the unselected ones among them are stored with bit 0 clear.
  s.firstColumn = left;
  s.firstRow = top;
  s.width = right - left + 1;
  s.height = bottom - top + 1;
  s.cells.assign(size_t(s.width) * size_t(s.height), 0);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) s.cells[size_t(r - top) * size_t(s.width) + size_t(c - left)] = HexFlags(c, r);
  return s;
}

THexSet CaptureHeights() {
  return WholeMapSet([](const HexRecord& h) { return h.height; });
}

THexSet CaptureTerrain() {
  return WholeMapSet([](const HexRecord& h) { return h.ground; });
}

THexSet CaptureNodeGrass() {
  THexSet s;
  ForEachNode([&](const FogNodeRecord& n) {
    s.cells.push_back(n.cover);
    s.cells.push_back(n.cover2);
    s.cells.push_back(n.grassColour);
  });
  return s;
}

void RestoreNodeGrass(const THexSet& s) {
  size_t at = 0;
  ForEachNode([&](FogNodeRecord& n) {
    // When the bytes run out, the remaining nodes keep their grass and are not flagged as changed.
    if (at + 3 > s.cells.size()) return;
    n.cover = s.cells[at];
    n.cover2 = s.cells[at + 1];
    n.grassColour = s.cells[at + 2];
    n.flags |= kNodeChanged;
    at += 3;
  });
}

// Clears first, so hexes outside the set's rectangle don't stay selected; an empty set therefore
// just clears the selection. Flag bytes are copied whole, not only bit 0.
void ApplyToSelection(const THexSet& s) {
  ClearSelection();
  ForEachSetHexOnMap(s, [](int c, int r, uint8_t v) { SetHexFlags(c, r, v); });
}

void RestoreHeights(const THexSet& s) {
  ForEachSetHexOnMap(s, [](int c, int r, uint8_t v) {
    if (v != 255) HexAt(c, r).height = v;
  });
}

void RestoreTerrain(const THexSet& s) {
  ForEachSetHexOnMap(s, [](int c, int r, uint8_t v) {
    if (v != 255) HexAt(c, r).ground = v;
  });
}

// Cells without bit 0 leave their hex alone in each mode, and the present selection is not cleared
// first, not even for kSelectReplace.
void CombineIntoSelection(const THexSet& s, int mode) {
  ForEachSetHexOnMap(s, [mode](int c, int r, uint8_t v) {
    if (v & 1) SelectHex(c, r, mode);
  });
}

void ClearSelection() {
  ForEachMapHex([](int c, int r) { SetHexFlags(c, r, 0); });
}

void SelectHex(int c, int r, int mode) {
  if (!InGrid(c, r))
    throw std::out_of_range("SelectHex: hex " + std::to_string(c) + "," + std::to_string(r) + " is outside the grid");
  // A hex inside the grid but off the map gets this far without an exception: its flags read as 0
  // and SetHexFlags ignores the write.
  const uint8_t f = HexFlags(c, r);
  switch (mode) {
    case kSelectReplace:
    case kSelectAdd: SetHexFlags(c, r, uint8_t(f | 1)); break;
    case kSelectRemove: SetHexFlags(c, r, uint8_t(f & ~1)); break;
    case kSelectToggle: SetHexFlags(c, r, uint8_t(f ^ 1)); break;
    default: break;
  }
}

int64_t AreasMemorySize(const std::vector<THexSet>& areaSets) {
  int64_t total = 0;
  // Widened to 64 bits before multiplying. A 10 x 4 set counts as 92 bytes.
  for (const THexSet& s : areaSets) total += int64_t(s.width) * s.height + 52;
  return total;
}

}  // namespace zk::editor
