#include "engine/behaviour/UPeopleSearch.h"

#include <algorithm>
#include <array>
#include <bit>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

int32_t PeopleHexOccupancy(const tclovek* unit, int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return 0;
  const tclovek* u = HexAt(x, y).unit;
  if (!u) return 0;
  if (u->action == kActionInvisible)
    return SightGroupOf(u->side) == SightGroupOf(unit->side) ? u->state : 0;
  return u->state;
}

namespace {

// The cost c of a hex made dearer or closed by the unit on it; out of the loop, as most hexes
// are free.
[[gnu::noinline]] uint16_t OccupiedHexCost(const tclovek* unit, int32_t x, int32_t y, uint32_t c) {
  const uint32_t n = static_cast<uint32_t>(unit->nervousness);
  switch (PeopleHexOccupancy(unit, x, y)) {
    case 1:
    case 3: return static_cast<uint16_t>(c + n);
    case 2: return static_cast<uint16_t>(c + 3 * n);
    case 4: return TheSearchContext.groupMove ? static_cast<uint16_t>(c + 8 * n + 3000) : 0;
    default: return static_cast<uint16_t>(c);
  }
}

inline uint16_t PeopleStepCostHere(const tclovek* unit, int32_t x, int32_t y, int32_t d) {
  const int c = HexMoveCost(x, y, d);  // 0 off the map
  if (c == 0) return 0;
  return HexAt(x, y).unit ? OccupiedHexCost(unit, x, y, static_cast<uint32_t>(c)) : static_cast<uint16_t>(c);
}

// PeopleStepCostHere of a hex known to lie on the map, entered in direction d (0..5): the tests
// of HexMoveCost less the map bounds and the slope direction.
[[gnu::always_inline]] inline uint16_t OnMapStepCost(const tclovek* unit, const HexRecord& h, int32_t x, int32_t y,
                                                     int32_t d) {
  if ((h.blockFlags & 12) != 0 || h.blocked || h.slope >= 56 || h.grassMix > kMixImpassable || h.ground > 20)
    return 0;
  const uint16_t c = static_cast<uint16_t>(CrossCost[d][h.slope][h.grassMix] * GroundSpeed[h.ground]);
  if (c == 0) return 0;
  return h.unit ? OccupiedHexCost(unit, x, y, c) : c;
}

// The columns of each row whose six neighbours all lie on the map (first above last: none),
// worked out again whenever another map has been created.
struct TInnerColumns {
  const HexGrid* map = nullptr;
  uint32_t serial = 0;
  int16_t first[kSearchRows], last[kSearchRows];

  void Refresh() {
    const HexGrid* g = CurrentMap;
    if (g == map && serial == HexMapSerial && g) return;
    map = g;
    serial = HexMapSerial;
    for (int32_t y = 0; y < kSearchRows; ++y) {
      first[y] = 1;
      last[y] = 0;
      if (!g || y - 1 < g->firstRow || y + 1 > g->lastRow) continue;
      // Rows y - 1, y and y + 1 must hold x - 1 .. x, x - 1 .. x + 1 and x .. x + 1.
      first[y] = static_cast<int16_t>(std::max({g->firstCol[y - 1] + 1, g->firstCol[y] + 1, +g->firstCol[y + 1]}));
      last[y] = static_cast<int16_t>(std::min({+g->lastCol[y - 1], g->lastCol[y] - 1, g->lastCol[y + 1] - 1}));
    }
  }
  bool Holds(int32_t x, int32_t y) const { return x >= first[y] && x <= last[y]; }
};

TInnerColumns InnerColumns;

}  // namespace

uint16_t PeopleStepCost(const tclovek* unit, int32_t x, int32_t y, int32_t d) {
  return PeopleStepCostHere(unit, x, y, d);
}

namespace {

// The neighbours in the order they are tried: the step, the direction and the step of the cell
// number (x * 200 + y).
struct TPeopleNeighbour {
  int32_t dx, dy, d, cellStep;
};

constexpr std::array<TPeopleNeighbour, 6> PeopleNeighbours() {
  std::array<TPeopleNeighbour, 6> n{};
  for (size_t k = 0; k < n.size(); ++k) {
    const int32_t d = PeopleDirectionOrder[k];
    n[k] = TPeopleNeighbour{HexDX[d], HexDY[d], d, HexDX[d] * kSearchRows + HexDY[d]};
  }
  return n;
}

constexpr std::array<TPeopleNeighbour, 6> kPeopleNeighbours = PeopleNeighbours();

// The neighbours of the cell worth costing, one bit each in the order tried: those on the grid
// that even the cheapest step would reach more cheaply than before. Pushing one neighbour never
// changes the best cost of another, so all six are tested before any is pushed. Around a cell
// well inside the map (onMap) all six lie on the grid.
inline uint32_t NeighboursToCost(const SearchContext& c, int32_t x, int32_t y, int32_t reach, bool onMap) {
  const int16_t* best = c.bestCosts + SearchCellIndex(x, y);
  if (onMap || (x > 0 && x < kSearchCols - 1 && y > 0 && y < kSearchRows - 1)) {
    return static_cast<uint32_t>(reach < best[kPeopleNeighbours[0].cellStep]) |
           static_cast<uint32_t>(reach < best[kPeopleNeighbours[1].cellStep]) << 1 |
           static_cast<uint32_t>(reach < best[kPeopleNeighbours[2].cellStep]) << 2 |
           static_cast<uint32_t>(reach < best[kPeopleNeighbours[3].cellStep]) << 3 |
           static_cast<uint32_t>(reach < best[kPeopleNeighbours[4].cellStep]) << 4 |
           static_cast<uint32_t>(reach < best[kPeopleNeighbours[5].cellStep]) << 5;
  }
  uint32_t open = 0;
  for (size_t k = 0; k < kPeopleNeighbours.size(); ++k) {
    const TPeopleNeighbour& n = kPeopleNeighbours[k];
    if (IsOnSearchGrid(x + n.dx, y + n.dy))
      open |= static_cast<uint32_t>(reach < best[n.cellStep]) << k;
  }
  return open;
}

// One expansion, inline in the pass loop, on the ends and the expansion count the caller holds;
// weight is the heuristic's weight or 0.
[[gnu::always_inline]] inline bool ExpandPeopleNodeHere(SearchContext& c, TOpenEnds& ends, int32_t& expansions,
                                                        const tclovek* unit, int32_t limit, int32_t weight) {
  if (++expansions > kExpansionCap) {
    c.abort = true;
    return false;
  }
  if (c.full) return false;
  TSearchNode node;
  if (!PopOpenEntry(c, ends, node, CellIndexOf)) return false;
  const int32_t cost = node.cost, x = node.x, y = node.y;
  const int32_t cell = SearchCellIndex(x, y);
  const int32_t shift = NextMoveShift(node.moves, c.recordLimit);
  const bool onMap = InnerColumns.Holds(x, y);
  for (uint32_t open = NeighboursToCost(c, x, y, cost + kCheapestStep, onMap); open != 0; open &= open - 1) {
    const TPeopleNeighbour& n = kPeopleNeighbours[static_cast<size_t>(std::countr_zero(open))];
    const int32_t nx = x + n.dx, ny = y + n.dy;
    const int32_t g =
        onMap ? OnMapStepCost(unit, HexAt(nx, ny), nx, ny, n.d) : PeopleStepCostHere(unit, nx, ny, n.d);
    if (g == 0) continue;
    int32_t estimate = cost + g;
    if (weight) estimate += SearchHexDistance(nx, ny, c.goalX, c.goalY) * weight;
    const int32_t next = cell + n.cellStep;
    const TSearchNode e{static_cast<int16_t>(nx), static_cast<int16_t>(ny), 0, 0,
                        AddNextMove(node.moves, n.d + 1, shift), cost + g};
    StoreSearchEntry(c, ends, next, c.goalMarks[next], e, estimate <= limit);
  }
  return true;
}

}  // namespace

bool ExpandPeopleNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  InnerColumns.Refresh();
  TOpenEnds ends = OpenEndsOf(c);
  const int32_t weight = heuristic ? c.heuristicWeight : 0;
  const bool expanded = ExpandPeopleNodeHere(c, ends, c.expansions, unit, limit, weight);
  KeepOpenEnds(c, ends);
  return expanded;
}

bool RunPeoplePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  const int32_t weight = heuristic ? c.heuristicWeight : 0;
  InnerColumns.Refresh();
  TOpenEnds ends = OpenEndsOf(c);
  int32_t expansions = c.expansions;
  while (ExpandPeopleNodeHere(c, ends, expansions, unit, limit, weight)) {
  }
  KeepOpenEnds(c, ends);
  c.expansions = expansions;
  return false;
}

}  // namespace zk
