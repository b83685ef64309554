/*
 * Derives node heights, hex slopes and node shading from the raw hex heights. A hex's slope byte
 * packs the steepness in the upper five bits and a direction 0..5 in the lower three, where 6
 * means undecided. Steepness is set first, directions are then settled from clear cases outward,
 * and steepness is capped last. Shading reads the finished node heights, so the passes depend on
 * their order.
 */
#include "engine/world/UTerrain.h"

#include <cstdint>
#include <vector>

#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace {


void SetNodeHeight(int nx, int ny, int value) {
  // Nodes outside the grid are skipped. The byte holds doubled hex heights, so hex heights up to
  // 127 fit.
  if (FogNodeRecord* n = NodeAt(nx, ny)) n->height = static_cast<uint8_t>(value);
}

}  // namespace

// The range includes the hex itself; neighbours off the map are ignored, so a lone hex gives lo
// equal to hi.
void HexHeightRange(int x, int y, int& lo, int& hi) {
  lo = hi = HexAt(x, y).height;
  for (int d = 0; d < 6; ++d) {
    const int cx = x + HexDX[d], cy = y + HexDY[d];
    if (!HexOnMap(cx, cy)) continue;
    const int h = HexAt(cx, cy).height;
    lo = MinInt(lo, h);
    hi = MaxInt(hi, h);
  }
}

int CornerHeight(int x, int y, int d) {
  int hi = HexAt(x, y).height;
  // Corner d touches neighbours d - 1 and d, wrapping round: corner 0 uses 5 and 0.
  for (int k : {(d + 5) % 6, d % 6}) {
    const int cx = x + HexDX[k], cy = y + HexDY[k];
    if (HexOnMap(cx, cy)) hi = MaxInt(hi, HexAt(cx, cy).height);
  }
  return hi;
}

void AnalyseNodeHeights() {
  ForEachMapHex([](int x, int y) {
    int lo, hi;
    HexHeightRange(x, y, lo, hi);
    int nx, ny;
    HexToNodeXY(x, y, nx, ny);
    // Doubled units keep the midpoint of lo and hi whole. Height 3 with a range of 2..6 gives
    // max(6, 8) = 8, while height 5 gives max(10, 8) = 10, so the centre never sinks below its own
    // hex.
    SetNodeHeight(nx, ny, MaxInt(2 * HexAt(x, y).height, lo + hi));
    for (int d = 0; d < 6; ++d) SetNodeHeight(nx + HexDX[d], ny + HexDY[d], 2 * CornerHeight(x, y, d));
  });
}

void AnalyseSteepness() {
  ForEachMapHex([](int x, int y) {
    int lo, hi;
    HexHeightRange(x, y, lo, hi);
    HexRecord& h = HexAt(x, y);
    // Height 3 beside a highest neighbour of 5 gives 8 * 2 + 6 = 22: steepness 2, direction
    // undecided. A hex with no higher neighbour gets 0.
    h.slope = hi == h.height ? 0 : static_cast<uint8_t>(8 * (hi - h.height) + 6);
  });
}

void AnalyseSlopeDirections() {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  // Six counters per hex, indexed by absolute column and row.
  constexpr int kCols = kMaxHexCols + 1, kRows = kMaxHexRows + 1;
  std::vector<uint8_t> flags(static_cast<size_t>(kCols) * kRows * 6, 0);
  auto flag = [&flags](int x, int y, int d) -> uint8_t& {
    return flags[(static_cast<size_t>(y) * kCols + x) * 6 + d];
  };

  ForEachMapHex([&](int x, int y) { MarkSlopeDirectionCandidates(x, y, &flag(x, y, 0)); });

  bool changed = true;
  // Directions spread from decided hexes to undecided ones. A hex that gets one is skipped from
  // then on, so the loop ends; a hex that never gathers enough votes keeps 6.
  while (changed) {
    changed = false;
    ForEachMapHex([&](int x, int y) {
      const HexRecord& h = HexAt(x, y);
      if (SlopeSteepness(h.slope) <= 0 || SlopeDirection(h.slope) != 6) return;
      if (TakeSlopeDirectionFromNeighbours(x, y, &flag(x, y, 0))) changed = true;
    });
  }

  // Capping waits until here because the candidate test adds the full steepness to the height.
  ForEachMapHex(CapSlopeSteepness);
}

// The votes persist between passes, starting from the candidate flags, so support adds up over
// time.
bool TakeSlopeDirectionFromNeighbours(int x, int y, uint8_t votes[6]) {
  for (int k = 0; k < 6; ++k) {
    const int nx = x + HexDX[k], ny = y + HexDY[k];
    if (!HexOnMap(nx, ny)) continue;
    const HexRecord& n = HexAt(nx, ny);
    const int d = SlopeDirection(n.slope);
    if (SlopeSteepness(n.slope) > 0 && d < 6) ++votes[d];
  }
  // At least two votes are needed, and ties go to the lowest direction. Candidates 1 and 4 with
  // one neighbour facing 4 give 1 and 2 votes, so 4 is taken.
  int most = 2;
  for (int d = 0; d < 6; ++d) most = MaxInt(most, votes[d]);
  for (int d = 0; d < 6; ++d)
    if (votes[d] == most) {
      HexRecord& h = HexAt(x, y);
      h.slope = static_cast<uint8_t>((h.slope & 0xF8) | d);
      return true;
    }
  return false;
}

void MarkSlopeDirectionCandidates(int x, int y, uint8_t flags[6]) {
  HexRecord& h = HexAt(x, y);
  const int s = SlopeSteepness(h.slope);
  if (s <= 0) return;
  int count = 0, found = 6;
  for (int l = 0; l < 6; ++l) {
    const int nx = x + HexDX[l], ny = y + HexDY[l];
    // Height plus steepness is the highest surrounding height, so only the highest neighbours
    // qualify.
    if (!HexOnMap(nx, ny) || HexAt(nx, ny).height != h.height + s) continue;
    const int ox = x - HexDX[l], oy = y - HexDY[l];
    if (HexOnMap(ox, oy)) {
      const HexRecord& o = HexAt(ox, oy);
      // The hex opposite must not have a neighbour higher than this hex; off the map, the
      // condition is waived.
      if (h.height < o.height + SlopeSteepness(o.slope)) continue;
    }
    flags[l] = 1;
    ++count;
    found = l;
  }
  // A single candidate settles the direction at once; several stay as flags for the voting. Only
  // the low bits change, so hexes visited later still read the right steepness.
  if (count == 1) h.slope = static_cast<uint8_t>((h.slope & 0xF8) | found);
}

void CapSlopeSteepness(int x, int y) {
  HexRecord& h = HexAt(x, y);
  // Steepness 9 with direction 2 goes from 74 to 50, keeping the direction.
  if (SlopeSteepness(h.slope) > 6) h.slope = static_cast<uint8_t>(6 * 8 | SlopeDirection(h.slope));
}

void AnalyseNodeShading() {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  // Opposite neighbours carry opposite weights, so with all six present the node's own height
  // cancels out and level ground gives 0.
  static constexpr int kWeight[6] = {-1, -2, -1, 1, 2, 1};
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) {
      FogNodeRecord& n = NodeRows[r][c];
      int sum = 0;
      for (int d = 0; d < 6; ++d) {
        const FogNodeRecord* m = NodeAt(c + HexDX[d], r + HexDY[d]);
        if (m) sum += (n.height - m->height) * kWeight[d];
      }
      n.gradient = static_cast<uint8_t>(sum & 0xFF);
      // The half is truncated towards zero, then clamped: a sum of -5 gives -2, and 9 gives 3.
      n.shade = static_cast<int8_t>(MaxInt(-3, MinInt(3, sum / 2)));
    }
}

// Raises negative height offsets to 0 and leaves the rest; it is not a step of
// AnalyseTerrainAfterLoad.
void AnalyseCornerNodes() {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c)
      if (NodeRows[r][c].heightOffset < 0) NodeRows[r][c].heightOffset = 0;
}

void AnalyseTerrainAfterLoad() {
  AnalyseNodeHeights();
  AnalyseSteepness();
  AnalyseSlopeDirections();
  AnalyseNodeShading();
  RecomputeMapMoveData();
}

}  // namespace zk
