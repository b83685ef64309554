#include "engine/behaviour/UPeopleSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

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

// The crossing costs of one travel direction.
using TDirectionCrossCosts = const std::remove_reference_t<decltype(CrossCost[0])>&;

// The cost of entering hex h, known to lie on the map, with the crossing costs of the direction,
// before any unit on it is counted; 0 where it cannot be entered. The tests of HexMoveCost less
// the map bounds and the slope direction.
[[gnu::always_inline]] inline uint16_t FreeHexCost(TDirectionCrossCosts cross, const HexRecord& h) {
  if ((h.blockFlags & 12) != 0 || h.blocked || h.slope >= 56 || h.grassMix > kMixImpassable || h.ground > 20)
    return 0;
  return static_cast<uint16_t>(cross[h.slope][h.grassMix] * GroundSpeed[h.ground]);
}

// PeopleStepCostHere of a hex known to lie on the map, entered in direction d (0..5).
[[gnu::always_inline]] inline uint16_t OnMapStepCost(const tclovek* unit, const HexRecord& h, int32_t x, int32_t y,
                                                     int32_t d) {
  const uint16_t c = FreeHexCost(CrossCost[d], h);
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

// The rest of an expansion from the neighbour of the lowest bit of open on, one neighbour after
// the other with every test: around cells near the map's edges (onMap false), and where the
// quick loop below meets an occupied hex, a goal mark or a full open list.
[[gnu::noinline]] void CostNeighboursInFull(SearchContext& c, TOpenEnds& ends, const tclovek* unit, int32_t limit,
                                            int32_t weight, int32_t x, int32_t y, int32_t moves, int32_t cost,
                                            uint32_t open, bool onMap) {
  const int32_t cell = SearchCellIndex(x, y);
  const int32_t shift = NextMoveShift(moves, c.recordLimit);
  for (; open != 0; open &= open - 1) {
    const TPeopleNeighbour& n = kPeopleNeighbours[static_cast<size_t>(std::countr_zero(open))];
    const int32_t nx = x + n.dx, ny = y + n.dy;
    const int32_t g =
        onMap ? OnMapStepCost(unit, HexAt(nx, ny), nx, ny, n.d) : PeopleStepCostHere(unit, nx, ny, n.d);
    if (g == 0) continue;
    int32_t estimate = cost + g;
    if (weight) estimate += SearchHexDistance(nx, ny, c.goalX, c.goalY) * weight;
    const int32_t next = cell + n.cellStep;
    const TSearchNode e{static_cast<int16_t>(nx), static_cast<int16_t>(ny), 0, 0, static_cast<uint16_t>(next),
                        AddNextMove(moves, n.d + 1, shift), cost + g};
    StoreSearchEntry(c, ends, next, c.goalMarks[next], e, estimate <= limit);
  }
}

// What the quick loop needs of a neighbour, in the order tried: the steps of the cell number, of
// the hex record (the rows of the map lie one after another) and of the first half of an entry
// (x, y, heading and mode 0, the cell number: all stay within their fields), the move code and
// the crossing costs of its direction.
struct alignas(32) TPeopleStep {
  int32_t cellStep;
  int32_t hexStep;
  uint64_t placeStep;
  int32_t code;
  const std::remove_reference_t<TDirectionCrossCosts>* cross;  // of the direction
};

constexpr std::array<TPeopleStep, 6> PeopleSteps() {
  std::array<TPeopleStep, 6> s{};
  for (size_t k = 0; k < s.size(); ++k) {
    const TPeopleNeighbour& n = kPeopleNeighbours[k];
    s[k] = TPeopleStep{n.cellStep, (n.dy * kMaxHexCols + n.dx) * static_cast<int32_t>(sizeof(HexRecord)),
                       static_cast<uint64_t>(n.dx) + (static_cast<uint64_t>(n.dy) << 16) +
                           (static_cast<uint64_t>(n.cellStep) << 48),
                       n.d + 1,
                       &CrossCost[n.d]};
  }
  return s;
}

constexpr std::array<TPeopleStep, 6> kPeopleSteps = PeopleSteps();

// The hex distance from each neighbour (in the order tried) to the goal, dx and dy being the
// cell's offsets from the goal, both of at most 4096 either way.
using TDistances = int16_t __attribute__((vector_size(16)));
inline TDistances NeighbourDistances(int32_t dx, int32_t dy) {
  constexpr TDistances kDX{kPeopleNeighbours[0].dx, kPeopleNeighbours[1].dx, kPeopleNeighbours[2].dx,
                           kPeopleNeighbours[3].dx, kPeopleNeighbours[4].dx, kPeopleNeighbours[5].dx, 0, 0};
  constexpr TDistances kDY{kPeopleNeighbours[0].dy, kPeopleNeighbours[1].dy, kPeopleNeighbours[2].dy,
                           kPeopleNeighbours[3].dy, kPeopleNeighbours[4].dy, kPeopleNeighbours[5].dy, 0, 0};
  const TDistances x = static_cast<int16_t>(dx) + kDX, y = static_cast<int16_t>(dy) + kDY, z = x - y;
  // The hex distance is the largest of |dx|, |dy| and |dx - dy|.
  const TDistances ax = x > 0 ? x : -x, ay = y > 0 ? y : -y, az = z > 0 ? z : -z;
  const TDistances m = ax > ay ? ax : ay;
  return m > az ? m : az;
}
constexpr int32_t kNearGoalOffset = 4096;

// A cache line of each 64 bytes of the records of a hex's six neighbours, from the hex's own
// record: two in the row above, the two beside it (and its own between them), two in the row
// below.
constexpr ptrdiff_t kHexBytes = sizeof(HexRecord), kRowBytes = kMaxHexCols * kHexBytes;
constexpr ptrdiff_t kLinesAround[] = {
    -kRowBytes - kHexBytes, -kRowBytes - kHexBytes + 64, -kRowBytes - kHexBytes + 128, -kRowBytes - kHexBytes + 192,
    -kRowBytes + kHexBytes - 1, kRowBytes, kRowBytes + 64, kRowBytes + 128, kRowBytes + 192,
    kRowBytes + 2 * kHexBytes - 1, -kHexBytes, -kHexBytes + 64, -kHexBytes + 128, -kHexBytes + 192, -kHexBytes + 256,
    2 * kHexBytes - 1};

// The heuristic of a pass: none (or of weight 0), to a goal within kNearGoalOffset either way of
// the grid's origin, or to one beyond (rare: every neighbour takes the long way).
enum class THeuristic { none, nearGoal, farGoal };

// The expansions of a pass (or one expansion, once), on the ends and the expansion count held in
// registers. The end the pops come from (the low end when lowCurrent) and the heuristic are fixed
// for the whole pass. False when the pass ended.
template <bool lowCurrent, THeuristic heuristic, bool once>
bool ExpandPeopleNodes(SearchContext& c, TOpenEnds& ends, int32_t& expansionCount, const tclovek* unit,
                       int32_t limit) {
  const int32_t weight = heuristic == THeuristic::none ? 0 : c.heuristicWeight;
  const int32_t goalX = c.goalX, goalY = c.goalY;
  // The rows of the map lie one after another from row 0.
  const char* const hexes = HexRows ? reinterpret_cast<const char*>(HexRows[0]) : nullptr;
  constexpr ptrdiff_t kHex = kHexBytes, kRow = kRowBytes;
  int32_t low = ends.low, high = ends.high, expansions = expansionCount;
  bool full = c.full, expanded = false;
  for (;;) {
    if (++expansions > kExpansionCap) {
      c.abort = true;
      break;
    }
    if (full) break;
    // The pop: an entry whose state has been reached more cheaply since is skipped, but the last
    // one of the end is delivered all the same. The entries are moved as two halves (x, y,
    // heading and mode; the moves and the cost), as the pushes write them: the next pop then
    // reads each half as it was stored.
    uint64_t place = 0, path = 0, aheadPlace = 0;
    bool delivered = false;
    for (;;) {
      char* const head = reinterpret_cast<char*>(&c.open[lowCurrent ? 1 : kOpenListSlots]);
      if constexpr (lowCurrent) {
        if (low == 1) break;
        --low;
      } else {
        if (high == kOpenListSlots) break;
        ++high;
      }
      const char* const top = reinterpret_cast<const char*>(&c.open[lowCurrent ? low : high]);
      std::memcpy(&place, head, sizeof place);
      std::memcpy(&path, head + sizeof place, sizeof path);
      uint64_t topPlace, topPath;
      std::memcpy(&topPlace, top, sizeof topPlace);
      std::memcpy(&topPath, top + sizeof topPlace, sizeof topPath);
      std::memcpy(head, &topPlace, sizeof topPlace);
      std::memcpy(head + sizeof topPlace, &topPath, sizeof topPath);
      aheadPlace = topPlace;
      delivered = true;
      if (static_cast<int32_t>(path >> 32) == c.bestCosts[place >> 48]) break;
    }
    if (!delivered) break;
    expanded = true;
    {
      // The entry the next pop delivers (unless this expansion empties the end or it is stale)
      // is known now: its neighbours' hex records are fetched while this one is expanded.
      const int32_t aheadX = static_cast<int16_t>(aheadPlace), aheadY = static_cast<int16_t>(aheadPlace >> 16);
      if (hexes) {
        // As numbers: the rows above and below may lie off the map (a prefetch never faults).
        const intptr_t p = reinterpret_cast<intptr_t>(hexes) + aheadY * kRow + aheadX * kHex;
#pragma GCC unroll 16
        for (const ptrdiff_t o : kLinesAround) __builtin_prefetch(reinterpret_cast<const void*>(p + o));
      }
    }
    const int32_t x = static_cast<int16_t>(place), y = static_cast<int16_t>(place >> 16);
    const int32_t moves = static_cast<int32_t>(path), cost = static_cast<int32_t>(path >> 32);
    const int32_t cell = static_cast<int32_t>(place >> 48);
    const bool onMap = InnerColumns.Holds(x, y);
    uint32_t open = NeighboursToCost(c, x, y, cost + kCheapestStep, onMap);
    if (open != 0 && (!onMap || heuristic == THeuristic::farGoal)) {
      TOpenEnds e{low, high, lowCurrent};
      CostNeighboursInFull(c, e, unit, limit, weight, x, y, moves, cost, open, onMap);
      low = e.low;
      high = e.high;
      full = c.full;
      open = 0;
    }
    if (open != 0) {
      TDistances distances{};
      if constexpr (heuristic == THeuristic::nearGoal) distances = NeighbourDistances(x - goalX, y - goalY);
      const int32_t shift = NextMoveShift(moves, c.recordLimit);
      const char* const hex = hexes + y * kRow + x * kHex;
      for (; open != 0; open &= open - 1) {
        const size_t k = static_cast<size_t>(std::countr_zero(open));
        const TPeopleStep& s = kPeopleSteps[k];
        const HexRecord& h = *reinterpret_cast<const HexRecord*>(hex + s.hexStep);
        const uint16_t g = FreeHexCost(*s.cross, h);
        if (g == 0) continue;
        const int32_t next = cell + s.cellStep;
        const int32_t reached = cost + g;
        if (h.unit || (reached < c.bestCosts[next] && (c.goalMarks[next] != kNoGoalMark || low > high))) {
          TOpenEnds e{low, high, lowCurrent};
          CostNeighboursInFull(c, e, unit, limit, weight, x, y, moves, cost, open, true);
          low = e.low;
          high = e.high;
          full = c.full;
          break;
        }
        if (reached >= c.bestCosts[next]) continue;
        int32_t estimate = reached;
        if constexpr (heuristic == THeuristic::nearGoal) estimate += distances[k] * weight;
        const bool toLow = (estimate <= limit) == lowCurrent;
        const int32_t slot = toLow ? low : high;
        low += toLow;
        high -= !toLow;
        // x, y, heading and mode 0, the cell; the moves and the cost.
        const uint64_t nextPlace = place + s.placeStep;
        const uint64_t nextPath = static_cast<uint32_t>(AddNextMove(moves, s.code, shift)) |
                                  static_cast<uint64_t>(static_cast<uint32_t>(reached)) << 32;
        char* const e = reinterpret_cast<char*>(&c.open[slot]);
        std::memcpy(e, &nextPlace, sizeof nextPlace);
        std::memcpy(e + sizeof nextPlace, &nextPath, sizeof nextPath);
        c.bestCosts[next] = static_cast<int16_t>(reached);
      }
    }
    if (once) break;
  }
  ends.low = low;
  ends.high = high;
  expansionCount = expansions;
  return once ? expanded : false;
}

template <bool once>
bool RunPeopleExpansions(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  InnerColumns.Refresh();
  TOpenEnds ends = OpenEndsOf(c);
  int32_t expansions = c.expansions;
  const int32_t gx = c.goalX, gy = c.goalY;
  const THeuristic kind = !heuristic || c.heuristicWeight == 0 ? THeuristic::none
                          : gx >= -kNearGoalOffset && gx <= kNearGoalOffset && gy >= -kNearGoalOffset &&
                                  gy <= kNearGoalOffset
                              ? THeuristic::nearGoal
                              : THeuristic::farGoal;
  const auto run = [&]<bool lowCurrent>() {
    switch (kind) {
      case THeuristic::none:
        return ExpandPeopleNodes<lowCurrent, THeuristic::none, once>(c, ends, expansions, unit, limit);
      case THeuristic::nearGoal:
        return ExpandPeopleNodes<lowCurrent, THeuristic::nearGoal, once>(c, ends, expansions, unit, limit);
      case THeuristic::farGoal:
        return ExpandPeopleNodes<lowCurrent, THeuristic::farGoal, once>(c, ends, expansions, unit, limit);
    }
    return false;
  };
  const bool expanded = ends.parity ? run.template operator()<true>() : run.template operator()<false>();
  KeepOpenEnds(c, ends);
  c.expansions = expansions;
  return expanded;
}

}  // namespace

bool ExpandPeopleNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return RunPeopleExpansions<true>(c, unit, limit, heuristic);
}

bool RunPeoplePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  RunPeopleExpansions<false>(c, unit, limit, heuristic);
  return false;
}

}  // namespace zk
