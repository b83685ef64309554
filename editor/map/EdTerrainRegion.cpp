/*
 * Re-runs the terrain analysis only around hexes whose height or ground differs from a kept copy.
 * AnalyseTerrainChanges compares the map with that copy, updating it on the way, and gathers the
 * differences into one bounding rectangle. The stages then run over that rectangle, each widened
 * by its own margin, in a fixed order: node heights feed the shading, steepness feeds the slope
 * directions, and the movement data comes last. The copy is one static object tied to the map by
 * its serial; when it is invalid or the serial differs, the whole map is analysed instead.
 */
#include "editor/map/EdTerrainRegion.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UTerrain.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

struct TAnalysed {
  // HexMapSerial at the time of the copy; any other value now means the arrays no longer describe
  // the current map.
  uint32_t serial = 0;
  bool valid = false;
  std::vector<uint8_t> height, ground;
};
TAnalysed& Analysed() {
  static TAnalysed a;
  return a;
}

size_t At(int c, int r) { return size_t(r) * kMaxHexCols + size_t(c); }

// Hexes off the map keep zeros, which are never compared because the comparison also walks the map
// through ForEachMapHex.
void Keep() {
  TAnalysed& a = Analysed();
  a.height.assign(size_t(kMaxHexRows) * kMaxHexCols, 0);
  a.ground.assign(a.height.size(), 0);
  ForEachMapHex([&a](int c, int r) {
    a.height[At(c, r)] = HexAt(c, r).height;
    a.ground[At(c, r)] = HexAt(c, r).ground;
  });
  a.serial = HexMapSerial;
  a.valid = true;
}

struct TRegion {
  // Both corners are inclusive, so {0, 0, -1, -1} holds no hex. Grown may push corners past the
  // map's edge; ForEach cuts them back to the map's rows and to each row's own columns.
  int c0, r0, c1, r1;
  template <typename F>
  void ForEach(F&& f) const {
    for (int r = std::max(r0, int(CurrentMap->firstRow)); r <= std::min(r1, int(CurrentMap->lastRow)); ++r)
      for (int c = std::max(c0, int(CurrentMap->firstCol[r])); c <= std::min(c1, int(CurrentMap->lastCol[r])); ++c)
        if (HexOnMap(c, r)) f(c, r);
  }
  TRegion Grown(int m) const { return {c0 - m, r0 - m, c1 + m, r1 + m}; }
};

void NodeHeights(const TRegion& e) {
  e.ForEach([](int x, int y) {
    int lo = 0, hi = 0;
    HexHeightRange(x, y, lo, hi);
    int nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    // Nodes store doubled heights, so the middle of lo and hi needs no fraction: height 3 with lo
    // 2 and hi 5 gives max(6, 7) = 7.
    if (FogNodeRecord* n = NodeAt(nx, ny)) n->height = uint8_t(std::max(2 * HexAt(x, y).height, lo + hi));
    for (int d = 0; d < 6; ++d)
      if (FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d])) n->height = uint8_t(2 * CornerHeight(x, y, d));
  });
}

void Steepness(const TRegion& e) {
  e.ForEach([](int x, int y) {
    int lo = 0, hi = 0;
    HexHeightRange(x, y, lo, hi);
    HexRecord& h = HexAt(x, y);
    // The added 6 is the direction that SlopeDirections takes as not yet found. Height 3 with hi 5
    // gives 8 * 2 + 6 = 22, that is steepness 2 without a direction.
    h.slope = hi == h.height ? 0 : uint8_t(8 * (hi - h.height) + 6);
  });
}

// The directions of the game's analysis over the region's hexes; hexes beyond it keep theirs.
void SlopeDirections(const TRegion& e) {
  const int w = e.c1 - e.c0 + 1, hgt = e.r1 - e.r0 + 1;
  // Six flags per hex, addressed from the region's own corner, so a corner with negative
  // coordinates still gives valid indexes. The flags marked here are read again by every sweep.
  std::vector<uint8_t> flags(size_t(w) * size_t(hgt) * 6, 0);
  auto flag = [&](int x, int y, int d) -> uint8_t& { return flags[(size_t(y - e.r0) * size_t(w) + size_t(x - e.c0)) * 6 + size_t(d)]; };
  e.ForEach([&](int x, int y) { MarkSlopeDirectionCandidates(x, y, &flag(x, y, 0)); });
  // Sweeps in the map's order over the hexes still without a direction. In a sweep only a hex
  // beside a hex with a direction counts anything, so each sweep walks those alone (in the same
  // order, a hex that gains such a neighbour earlier in the sweep joining it), which gives what
  // walking every hex would.
  std::vector<std::pair<int, int>> open;
  // Maps a hex to its index in open, or -1 if it had a direction or no slope when the list was
  // built.
  std::vector<int> order(size_t(w) * size_t(hgt), -1);
  auto orderOf = [&](int x, int y) -> int& { return order[size_t(y - e.r0) * size_t(w) + size_t(x - e.c0)]; };
  auto inRegion = [&](int x, int y) { return x >= e.c0 && x <= e.c1 && y >= e.r0 && y <= e.r1; };
  auto undetermined = [](const HexRecord& h) { return SlopeSteepness(h.slope) > 0 && SlopeDirection(h.slope) == 6; };
  auto determined = [](const HexRecord& h) { return SlopeSteepness(h.slope) > 0 && SlopeDirection(h.slope) < 6; };
  e.ForEach([&](int x, int y) {
    if (!undetermined(HexAt(x, y))) return;
    orderOf(x, y) = int(open.size());
    open.emplace_back(x, y);
  });
  // Indexes into open rather than coordinates, so the set's ascending order is the map's order.
  std::set<int> active;
  auto activateAround = [&](int x, int y) {
    for (int k = 0; k < 6; ++k) {
      const int nx = x + HexDX[k], ny = y + HexDY[k];
      if (inRegion(nx, ny) && HexOnMap(nx, ny) && orderOf(nx, ny) >= 0 && undetermined(HexAt(nx, ny))) active.insert(orderOf(nx, ny));
    }
  };
  for (size_t i = 0; i < open.size(); ++i) {
    const auto [x, y] = open[i];
    for (int k = 0; k < 6; ++k) {
      const int nx = x + HexDX[k], ny = y + HexDY[k];
      // Tests the map but not the region: a hex just outside it with a direction from an earlier
      // analysis can start the spread inwards.
      if (HexOnMap(nx, ny) && determined(HexAt(nx, ny))) {
        active.insert(int(i));
        break;
      }
    }
  }
  // A sweep that sets nothing ends the loop, since a further one would find the same neighbours;
  // hexes left over keep direction 6.
  for (bool changed = true; changed && !active.empty();) {
    changed = false;
    for (auto it = active.begin(); it != active.end();) {
      const auto [x, y] = open[size_t(*it)];
      const bool set = TakeSlopeDirectionFromNeighbours(x, y, &flag(x, y, 0));
      if (set) changed = true;
      if (!set) {
        ++it;
        continue;
      }
      const int at = *it;
      it = active.erase(it);
      activateAround(x, y);
      // The iterator from erase may already lie past a hex that activateAround has just inserted,
      // so the position is looked up again. If index 5 gains a direction and activates 3 and 9,
      // then 9 is visited in this sweep and 3 in the next.
      it = active.upper_bound(at);
    }
  }
  // Waits until the sweeps are over, because they read the same slope values.
  e.ForEach(CapSlopeSteepness);
}

// Every node at or around a hex of the region, each once: its shade reads only node heights,
// which are final here, so a node shared by several hexes comes out the same from each.
void Shading(const TRegion& e) {
  // Opposite directions carry opposite weights, so level ground sums to 0. A node whose only
  // differing neighbour lies 2 lower in direction 4 gets 2 * 2 = 4, hence shade 2.
  static constexpr int kWeight[6] = {-1, -2, -1, 1, 2, 1};
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  e.ForEach([&](int x, int y) {
    int nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    for (int s = 0; s < 7; ++s) {
      x0 = std::min(x0, nx + HexDX[s]), x1 = std::max(x1, nx + HexDX[s]);
      y0 = std::min(y0, ny + HexDY[s]), y1 = std::max(y1, ny + HexDY[s]);
    }
  });
  // Without a visited hex the bounds are still the extreme integers, and the array size below
  // would be meaningless.
  if (x0 > x1) return;
  const size_t w = size_t(x1 - x0 + 1);
  std::vector<uint8_t> done(w * size_t(y1 - y0 + 1), 0);
  e.ForEach([&](int x, int y) {
    int nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    for (int s = 0; s < 7; ++s) {
      const int px = nx + HexDX[s], py = ny + HexDY[s];
      uint8_t& seen = done[size_t(py - y0) * w + size_t(px - x0)];
      if (seen) continue;
      seen = 1;
      FogNodeRecord* n = NodeAt(px, py);
      if (!n) continue;
      int sum = 0;
      for (int d = 0; d < 6; ++d)
        if (const FogNodeRecord* m = NodeAt(px + HexDX[d], py + HexDY[d])) sum += (n->height - m->height) * kWeight[d];
      // The gradient keeps the low byte, so -3 is stored as 253, while the shade is halved and
      // limited: a sum of -9 gives -4 and then -3.
      n->gradient = uint8_t(sum & 0xFF);
      n->shade = int8_t(std::clamp(sum / 2, -3, 3));
      n->flags |= kNodeChanged;
    }
  });
}

}  // namespace

void ForgetAnalysedTerrain() { Analysed().valid = false; }

void AnalyseTerrainChanges() {
  if (!CurrentMap) return;
  TAnalysed& a = Analysed();
  if (!a.valid || a.serial != HexMapSerial) {
    AnalyseTerrainAfterLoad();
    Keep();
    return;
  }
  bool any = false;
  TRegion dirty{0, 0, -1, -1};
  ForEachMapHex([&](int c, int r) {
    const HexRecord& h = HexAt(c, r);
    if (a.height[At(c, r)] == h.height && a.ground[At(c, r)] == h.ground) return;
    // Updating the copy here marks the change as handled, so the next call does not see it again.
    a.height[At(c, r)] = h.height;
    a.ground[At(c, r)] = h.ground;
    // One rectangle covers all changes, however far apart: edits at (3, 4) and (10, 6) give
    // columns 3..10 and rows 4..6, and the movement data is then redone for columns -1..14 and
    // rows 0..10, cut to the map.
    if (!any) dirty = {c, r, c, r}, any = true;
    dirty.c0 = std::min(dirty.c0, c);
    dirty.r0 = std::min(dirty.r0, r);
    dirty.c1 = std::max(dirty.c1, c);
    dirty.r1 = std::max(dirty.r1, r);
  });
  if (!any) return;
  NodeHeights(dirty.Grown(1));
  const TRegion slopes = dirty.Grown(2);
  Steepness(slopes);
  SlopeDirections(slopes);
  Shading(dirty.Grown(3));
  dirty.Grown(4).ForEach([](int c, int r) { RecomputeHexMoveData(c, r); });
}

}  // namespace zk::editor
