/*
 * Turns mouse presses, drags and releases into selection marks on the hexes, and the move tool's
 * release into a paste. One gesture record carries the mode, the lasso points and the last hex
 * from the press to the later calls, so a press has to come first. Flag value 1 of a hex is its
 * selection; operations that look at other hexes write a scratch flag in one pass and fold it in a
 * second, so no hex reacts to a mark made moments before.
 */
#include "editor/map/EdSelection.h"

#include <cmath>
#include <vector>

#include "editor/map/EdClipboard.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapOps.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdWorld.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// Stored beside selection flag 1 and cleared again by every operation that sets it.
// ExpandSelection depends on that: it takes any flags other than 0 as selected.
constexpr uint8_t kScratch = 2;

struct TGesture {
  int mode = kSelectReplace;
  int strokeColumn = 0, strokeRow = 0;
  std::vector<std::pair<int32_t, int32_t>> lasso;
  // The move tool.
  int startColumn = 0, startRow = 0, previousColumn = 0, previousRow = 0;
  bool startOnMap = false;
  // Stays -1 after a press without a modifier key; a release then fails the map test and pastes
  // nothing.
  int originColumn = -1, originRow = -1;
};
TGesture& Gesture() {
  static TGesture g;
  return g;
}

void Mark(int c, int r, int mode) {
  if (HexOnMap(c, r)) SelectHex(c, r, mode);
}

void StartMode(uint32_t shift) {
  Gesture().mode = SelectionModeFromShift(shift);
  if (Gesture().mode == kSelectReplace) ClearSelection();
}

// The hex under a map pixel; false when there is none.
bool GestureHexUnder(int32_t x, int32_t y, int& c, int& r) {
  int32_t hc = 0, hr = 0;
  if (!ScreenPointToHex(x, y, hc, hr)) return false;
  c = hc;
  r = hr;
  return true;
}

}  // namespace

void UpdateSelectionOutline() { RequestViewRedraw(); }

void SetSelectionForAllHexes(int mode) {
  ForEachMapHex([mode](int c, int r) { SelectHex(c, r, mode); });
  UpdateSelectionOutline();
}

void ExpandSelection() {
  ForEachMapHex([](int c, int r) {
    if (!(HexFlags(c, r) & 1)) return;
    // Only the selection flag is tested above, so hexes marked in this pass do not spread further
    // and the growth is one ring.
    for (int d = 0; d < 6; ++d) {
      const int nc = c + HexDX[d], nr = r + HexDY[d];
      if (HexOnMap(nc, nr)) SetHexFlags(nc, nr, uint8_t(HexFlags(nc, nr) | kScratch));
    }
  });
  ForEachMapHex([](int c, int r) { SetHexFlags(c, r, HexFlags(c, r) ? 1 : 0); });
  UpdateSelectionOutline();
}

void ContractSelection() {
  ForEachMapHex([](int c, int r) {
    if (!(HexFlags(c, r) & 1)) return;
    for (int d = 0; d < 6; ++d) {
      const int nc = c + HexDX[d], nr = r + HexDY[d];
      // Places beyond the map do not count as unselected, so a map selected in full does not
      // shrink from its edge.
      if (HexOnMap(nc, nr) && !(HexFlags(nc, nr) & 1)) {
        SetHexFlags(c, r, uint8_t(HexFlags(c, r) | kScratch));
        break;
      }
    }
  });
  ForEachMapHex([](int c, int r) {
    if (HexFlags(c, r) & kScratch) SetHexFlags(c, r, 0);
  });
  UpdateSelectionOutline();
}

void HandSelectionStroke(int32_t x, int32_t y, uint32_t shift, bool drag) {
  TGesture& g = Gesture();
  if (!drag) {
    StartMode(shift);
    int c = 0, r = 0;
    if (!GestureHexUnder(x, y, c, r)) {
      // No hex: the stroke starts from a place off the map and never walks.
      g.strokeColumn = 0;
      g.strokeRow = CurrentMap ? CurrentMap->lastRow + 1 : 0;
    } else {
      g.strokeColumn = c;
      g.strokeRow = r;
      Mark(c, r, g.mode);
    }
    UpdateSelectionOutline();
    return;
  }
  int previous = 6;
  // Every step comes nearer to the point; the walk cannot outlast the map.
  for (int guard = 0; guard < 4 * (kMaxHexRows + kMaxHexCols); ++guard) {
    double best = 1e20;
    int winner = 6;
    // Staying put (6) is weighed last and loses a tie, so the walk moves on to a neighbour that is
    // just as near.
    for (int d = 0; d <= 6; ++d) {
      const int nc = g.strokeColumn + HexDX[d], nr = g.strokeRow + HexDY[d];
      if (!HexOnMap(nc, nr)) continue;
      int px = 0, py = 0;
      HexToScreen(nc, nr, px, py);
      const double dist = std::hypot(double(px - x), double(py - y));
      if (dist < best || (dist == best && nc + nr < g.strokeColumn + g.strokeRow)) {
        best = dist;
        winner = d;
      }
    }
    // Opposite directions are 3 apart. Between two hexes equally near the point the walk would
    // otherwise go to and fro: after direction 1, a best step of 4 ends it.
    if (winner != 6 && previous != 6 && winner == (previous + 3) % 6) winner = 6;
    if (winner == 6) break;
    g.strokeColumn += HexDX[winner];
    g.strokeRow += HexDY[winner];
    previous = winner;
    Mark(g.strokeColumn, g.strokeRow, g.mode);
  }
  UpdateSelectionOutline();
}

void BeginLasso(int32_t x, int32_t y, uint32_t shift) {
  StartMode(shift);
  Gesture().lasso.assign(1, {x, y});
}

void AddLassoPoint(int32_t x, int32_t y) {
  auto& points = Gesture().lasso;
  if (points.size() < kMaxLassoPoints) points.emplace_back(x, y);
}

bool PointInPolygon(const std::vector<std::pair<int32_t, int32_t>>& points, double x, double y) {
  bool inside = false;
  const size_t n = points.size();
  // Counts the edges to the left of the point; an odd count means inside. In the square 0,0 to
  // 10,10 the point 4,5 has only the edge at 0 to its left, so it is inside.
  for (size_t i = 0; i < n; ++i) {
    auto lo = points[i], hi = points[(i + 1) % n];
    if (lo.second > hi.second) std::swap(lo, hi);
    // The end with the larger y is left out so that a corner where the outline passes through
    // counts once, not twice. Level edges drop out here too, which keeps the division below from
    // meeting 0.
    if (y < lo.second || y >= hi.second) continue;
    const double xe = (y - lo.second) / double(hi.second - lo.second) * double(hi.first - lo.first) + lo.first;
    if (x == xe) return true;
    if (x > xe) inside = !inside;
  }
  return inside;
}

bool PointInLasso(double x, double y) { return PointInPolygon(Gesture().lasso, x, y); }

void EndLasso() {
  const int mode = Gesture().mode;
  ForEachMapHex([mode](int c, int r) {
    int px = 0, py = 0;
    HexToScreen(c, r, px, py);
    // A hex counts by its one screen point, not by how much of it is covered.
    if (PointInLasso(px, py)) SelectHex(c, r, mode);
  });
  UpdateSelectionOutline();
}

TWandSettings& WandSettings() {
  static TWandSettings s;
  return s;
}

bool HexesSimilar(int ac, int ar, int bc, int br, const TWandSettings& s) {
  const HexRecord& a = HexAt(ac, ar);
  const HexRecord& b = HexAt(bc, br);
  switch (EditorView().activeLayer) {
    case 1:
      if (s.checkHeight && a.height != b.height) return false;
      // The low three bits are ignored: slopes 16 and 23 are alike, 24 is not.
      return !s.checkSlopes || (a.slope >> 3) == (b.slope >> 3);
    case 2: return a.ground == b.ground;
    case 6: return (HexFlags(ac, ar) & 1) == (HexFlags(bc, br) & 1);
    case 7: return HexWaterLevel(ac, ar) == HexWaterLevel(bc, br);
    default: return false;
  }
}

void MagicWandFill(int32_t x, int32_t y, uint32_t shift, const TWandSettings& settings) {
  StartMode(shift);
  const int mode = Gesture().mode;
  int sc = 0, sr = 0;
  const bool found = GestureHexUnder(x, y, sc, sr);
  if (settings.allHexes) {
    if (found) {
      // Gathered before any mark changes, because on layer 6 the comparison reads the selection
      // itself.
      std::vector<std::pair<int, int>> hits;
      ForEachMapHex([&](int c, int r) {
        if (HexesSimilar(c, r, sc, sr, settings)) hits.emplace_back(c, r);
      });
      for (auto [c, r] : hits) SelectHex(c, r, mode);
    }
    UpdateSelectionOutline();
    return;
  }
  if (!found) {
    UpdateSelectionOutline();
    return;
  }
  // Visited hexes carry the scratch bit; the region is gathered beside the map. The queue holds
  // every open position, however the region is shaped.
  std::vector<std::pair<int, int>> region, queue{{sc, sr}};
  SetHexFlags(sc, sr, uint8_t(HexFlags(sc, sr) | kScratch));
  for (size_t head = 0; head < queue.size(); ++head) {
    // A copy, since adding to the queue may move its storage. Entries are not removed, only passed
    // by the head.
    const auto [c, r] = queue[head];
    region.emplace_back(c, r);
    for (int d = 0; d < 6; ++d) {
      const int nc = c + HexDX[d], nr = r + HexDY[d];
      if (!HexOnMap(nc, nr) || (HexFlags(nc, nr) & kScratch)) continue;
      SetHexFlags(nc, nr, uint8_t(HexFlags(nc, nr) | kScratch));
      // Compared with the start hex, not with the neighbour it was reached from, so heights 10,
      // 11, 12 in a row do not chain. A hex that differs keeps its scratch flag and is not tested
      // again.
      if (HexesSimilar(sc, sr, nc, nr, settings)) queue.emplace_back(nc, nr);
    }
  }
  ForEachMapHex([](int c, int r) { SetHexFlags(c, r, uint8_t(HexFlags(c, r) & 1)); });
  for (auto [c, r] : region) SelectHex(c, r, mode);
  UpdateSelectionOutline();
}

void BeginMoveSelection(int32_t x, int32_t y, uint32_t shift) {
  TGesture& g = Gesture();
  g.startOnMap = GestureHexUnder(x, y, g.startColumn, g.startRow);
  g.previousColumn = g.startColumn;
  g.previousRow = g.startRow;
  g.originColumn = g.originRow = -1;
  if (shift & (kShiftKey | kAltKey | kCtrlKey)) {
    CopySelection(g.originColumn, g.originRow);
    // Flattening waits for the copy, which would otherwise hold the levelled ground.
    if (shift & kAltKey) BulldozeSelection();
  }
}

void DragMoveSelection(int32_t x, int32_t y) {
  TGesture& g = Gesture();
  int hc = 0, hr = 0;
  if (!GestureHexUnder(x, y, hc, hr)) return;
  if (hc != g.previousColumn || hr != g.previousRow) {
    const int dc = hc - g.previousColumn, dr = hr - g.previousRow;
    ForEachMapHex([&](int c, int r) {
      const int sc = c - dc, sr = r - dr;
      if (HexOnMap(sc, sr) && (HexFlags(sc, sr) & 1)) SetHexFlags(c, r, uint8_t(HexFlags(c, r) | kScratch));
    });
    // The shift drops the old selection and turns scratch into the new one: 1 becomes 0, 2 and 3
    // become 1. Marks pushed off the map do not come back when the drag returns.
    ForEachMapHex([](int c, int r) { SetHexFlags(c, r, uint8_t(HexFlags(c, r) >> 1)); });
    g.previousColumn = hc;
    g.previousRow = hr;
  }
  UpdateSelectionOutline();
}

void EndMoveSelection(int32_t x, int32_t y, uint32_t shift) {
  TGesture& g = Gesture();
  int hc = 0, hr = 0;
  if (!GestureHexUnder(x, y, hc, hr) || !(shift & (kShiftKey | kAltKey | kCtrlKey))) return;
  int dr = 0, dq = 0, oc = 0, orow = 0;
  if (!g.startOnMap || !RowOffsetDelta(g.startColumn, g.startRow, hc, hr, dr, dq)) return;
  if (!ShiftHexByRowOffset(g.originColumn, g.originRow, dr, dq, oc, orow)) return;
  if (shift & kCtrlKey)
    PasteSelection(oc, orow, false, true);
  else
    PasteSelection(oc, orow, true, false);
}

bool RowOffsetDelta(int ac, int ar, int bc, int br, int& rowDelta, int& columnDelta) {
  if (!HexOnMap(ac, ar) || !HexOnMap(bc, br)) return false;
  rowDelta = br - ar;
  // Columns are counted from the start of each row. With row 4 starting at 2 and row 6 at 3, going
  // from (5,4) to (8,6) gives 5 - 3 = 2, though the raw columns differ by 3.
  columnDelta = (bc - CurrentMap->firstCol[br]) - (ac - CurrentMap->firstCol[ar]);
  return true;
}

bool ShiftHexByRowOffset(int c, int r, int rowDelta, int columnDelta, int& outC, int& outR) {
  if (!HexOnMap(c, r)) return false;
  const int nr = r + rowDelta;
  if (nr < 0 || nr > CurrentMap->lastRow || nr < CurrentMap->firstRow) return false;
  outR = nr;
  // Only the row has been checked: the column may fall beyond the row's ends.
  outC = c + columnDelta + CurrentMap->firstCol[nr] - CurrentMap->firstCol[r];
  return true;
}

}  // namespace zk::editor
