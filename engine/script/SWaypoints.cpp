/*
 * Draws random hexes for scripts, turns a map area into a graph of waypoints, and plans routes
 * through such a graph. AreaToWaypointMatrix works on a copy of the area's cell bytes: it marks a
 * ring round each waypoint, then traces free cells outward to find links, and returns points and
 * links as nested lists. RouteThroughWaypoints reads such a matrix back into a TLinkTable, picks
 * at most one waypoint for each target and joins them by shortest paths. Hex draws use stream 12,
 * route choices stream 14.
 */
#include "engine/script/SWaypoints.h"

#include "engine/foundation/URandom.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zk {
namespace {

constexpr int32_t kRandHex = 15, kRandHexArea = 16, kRandHexXYR = 17, kAreaToMatrix = 501,
                  kWaypointsFromMatrix = 502;
constexpr int32_t kRandomHexTries = 100;
// In the working grid 1 is a free cell and n + 1 marks the ring of waypoint n, so waypoint 1
// writes 2. A waypoint number must stay below 254, or its mark would read as visited.
constexpr uint8_t kVisited = 255;

// Returns null unless the number is in 1 .. AreaCount, the slot is filled and the rectangle has a
// positive size, so callers may divide by width and draw below width or height.
const TAreaBitmap* AreaCells(int32_t area) {
  if (area < 1 || area > AreaCount || !Areas[area]) return nullptr;
  const TAreaBitmap* a = Areas[area]->cells;
  if (!a || a->width <= 0 || a->height <= 0) return nullptr;
  return a;
}

// The working copy of an area's cell bytes while its waypoints are found.
struct TWaypointGrid {
  int32_t x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<uint8_t> cells;
  bool Inside(int32_t i, int32_t j) const { return i >= 0 && j >= 0 && i < width && j < height; }
  // Cells outside the rectangle count as 0.
  uint8_t At(int32_t i, int32_t j) const { return Inside(i, j) ? cells[static_cast<size_t>(j * width + i)] : 0; }
  // Has no range test, unlike At: the caller must pass a cell inside the rectangle.
  void Set(int32_t i, int32_t j, uint8_t v) { cells[static_cast<size_t>(j * width + i)] = v; }
};

// A free cell two steps from a waypoint, kept until all rings are marked. The direction is needed
// only if the trace has to jump a gap from this cell.
struct TPendingLink {
  int32_t i, j;
  int32_t waypoint;
  int32_t dir;
};

// Walks free cells from (i, j) in direction p until it meets another waypoint's mark: that
// waypoint's number, or 0. Depth first, with its own stack: a long corridor must not exhaust the
// machine's stack.
int32_t TraceWaypointLink(TWaypointGrid& g, int32_t startI, int32_t startJ, int32_t startDir, int32_t w) {
  // One entered cell with free neighbours: candidates holds them as i, j and direction, n says how
  // many are filled, and next is the one to try now.
  struct TFrame {
    int32_t n = 0, next = 0;
    std::array<std::array<int32_t, 3>, 6> candidates{};
  };
  std::vector<TFrame> stack;
  // Enters a cell; returns a waypoint found at once, -1 when the frame waits on its candidates,
  // or 0 for nothing.
  auto enter = [&](int32_t i, int32_t j, int32_t p) -> int32_t {
    for (;;) {
      // Marks are not undone on backtracking, so neither this trace nor a later one enters a cell
      // twice.
      g.Set(i, j, kVisited);
      TFrame f;
      int32_t visited = 0;
      for (int32_t k = 0; k < 6; ++k) {
        const int32_t ni = i + HexDX[k], nj = j + HexDY[k];
        if (!g.Inside(ni, nj)) continue;
        const uint8_t b = g.At(ni, nj);
        if (b == 1) f.candidates[static_cast<size_t>(f.n++)] = {ni, nj, k};
        else if (b == kVisited) ++visited;
        else if (b != 0 && b != w + 1) return b - 1;
      }
      // One visited neighbour is normally the cell just left. With none, as at a start cell that
      // has nothing visited beside it, no jump is tried. The landing cell lies four steps on in
      // direction p; the second and third steps are not tested.
      if (f.n == 0 && visited == 1) {
        // A dead end: a gap of up to three cells straight ahead is jumped over.
        const int32_t ji = i + 4 * HexDX[p], jj = j + 4 * HexDY[p];
        if (g.At(ji, jj) == 1) {
          i = ji;
          j = jj;
          continue;
        }
        return 0;
      }
      if (f.n == 0) return 0;
      stack.push_back(f);
      return -1;
    }
  };
  int32_t r = enter(startI, startJ, startDir);
  if (r >= 0) return r;
  while (!stack.empty()) {
    TFrame& f = stack.back();
    if (f.next >= f.n) {
      stack.pop_back();
      continue;
    }
    // Copied, not referenced: enter may push a frame and move the stack's storage, so f must not
    // be used after that call.
    const auto c = f.candidates[static_cast<size_t>(f.next++)];
    // The branch of an earlier candidate may have visited this cell in the meantime.
    if (g.At(c[0], c[1]) != 1) continue;
    r = enter(c[0], c[1], c[2]);
    // After 0 the same frame offers its next candidate; after -1 the new frame on top goes first.
    if (r > 0) return r;
  }
  return 0;
}

// The link table of the waypoint operations.
struct TLinkTable {
  // Waypoints are numbered from 1 and slot 0 stays unused, so that 0 can mean "no waypoint".
  int32_t count = 0;
  std::array<int32_t, kMaxWaypoints + 1> x{}, y{};
  std::array<std::array<uint8_t, kMaxWaypoints + 1>, kMaxWaypoints + 1> link{};
};

// A value that is not a list of at least two elements leaves count at 0, which gives an empty
// route. Points beyond kMaxWaypoints are ignored, and their links with them.
void LoadWaypointMatrix(const TScriptValue& matrix, TLinkTable& t) {
  t = TLinkTable{};
  if (matrix.Kind() != TValueKind::List || matrix.ListCount() < 2) return;
  const TScriptValue& points = matrix.ListElement(0);
  const TScriptValue& rows = matrix.ListElement(1);
  t.count = std::min(points.ListCount(), kMaxWaypoints);
  for (int32_t n = 1; n <= t.count; ++n) {
    const TScriptValue& p = points.ListElement(n - 1);
    t.x[static_cast<size_t>(n)] = p.ListCount() > 0 ? ValueAsInteger(p.ListElement(0)) : 0;
    t.y[static_cast<size_t>(n)] = p.ListCount() > 1 ? ValueAsInteger(p.ListElement(1)) : 0;
  }
  // Row m - 2 holds the links of waypoint m with 1 .. m - 1; missing entries are no links.
  for (int32_t m = 2; m <= t.count && m - 2 < rows.ListCount(); ++m) {
    const TScriptValue& row = rows.ListElement(m - 2);
    for (int32_t l = 1; l < m && l - 1 < row.ListCount(); ++l) {
      const uint8_t v = ValueAsInteger(row.ListElement(l - 1)) != 0 ? 1 : 0;
      t.link[static_cast<size_t>(l)][static_cast<size_t>(m)] = v;
      t.link[static_cast<size_t>(m)][static_cast<size_t>(l)] = v;
    }
  }
}

// A shortest path from `from` to `to` (the waypoints after `from`, `to` last), chosen uniformly
// among all shortest paths by stream 14. Breadth first with path counts: the same choice as
// trying every path, in time linear in the links.
bool FindWaypointPath(const TLinkTable& t, int32_t from, int32_t to, std::vector<int32_t>& path) {
  path.clear();
  std::array<int32_t, kMaxWaypoints + 1> dist;
  std::array<int64_t, kMaxWaypoints + 1> ways{};
  dist.fill(-1);
  dist[static_cast<size_t>(from)] = 0;
  ways[static_cast<size_t>(from)] = 1;
  std::vector<int32_t> queue{from};
  for (size_t q = 0; q < queue.size(); ++q) {
    const int32_t a = queue[q];
    for (int32_t b = 1; b <= t.count; ++b) {
      if (!t.link[static_cast<size_t>(a)][static_cast<size_t>(b)]) continue;
      if (dist[static_cast<size_t>(b)] < 0) {
        dist[static_cast<size_t>(b)] = dist[static_cast<size_t>(a)] + 1;
        queue.push_back(b);
      }
      // Holds for a waypoint just found and for one found earlier on the same level. ways[a] is
      // final by now, since every waypoint one level nearer left the queue before a.
      if (dist[static_cast<size_t>(b)] == dist[static_cast<size_t>(a)] + 1) {
        // Counts are capped far above any draw bound; 30 waypoints never reach it.
        ways[static_cast<size_t>(b)] =
            std::min<int64_t>(ways[static_cast<size_t>(b)] + ways[static_cast<size_t>(a)], INT32_MAX);
      }
    }
  }
  if (dist[static_cast<size_t>(to)] < 0) return false;
  // Walk back: each predecessor is taken in proportion to the shortest paths through it.
  std::vector<int32_t> reversed{to};
  int32_t v = to;
  while (v != from) {
    const int64_t total = ways[static_cast<size_t>(v)];
    // With a single path left nothing is drawn, so stream 14 moves only when there is a choice.
    int64_t draw = total > 1 ? RandomStream14(static_cast<int32_t>(total)) : 0;
    int32_t chosen = -1;
    for (int32_t u = 1; u <= t.count && chosen < 0; ++u) {
      if (!t.link[static_cast<size_t>(u)][static_cast<size_t>(v)] ||
          dist[static_cast<size_t>(u)] != dist[static_cast<size_t>(v)] - 1)
        continue;
      // If two predecessors count 2 and 1, total is 3: draws 0 and 1 take the first, while draw 2
      // is lowered to 0 and takes the second.
      if (draw < ways[static_cast<size_t>(u)]) chosen = u;
      else draw -= ways[static_cast<size_t>(u)];
    }
    if (chosen < 0) return false;
    v = chosen;
    if (v != from) reversed.push_back(v);
  }
  // The walk began at the target and left out `from`, which the caller has already put on the
  // route.
  path.assign(reversed.rbegin(), reversed.rend());
  return true;
}

// One waypoint among those that pass the test, each as likely (the k-th replaces the choice when
// a draw below k gives 0); 0 when none passes.
template <typename Pass>
int32_t ChooseWaypoint(const TLinkTable& t, Pass pass) {
  int32_t chosen = 0, k = 0;
  for (int32_t n = 1; n <= t.count; ++n) {
    if (!pass(t.x[static_cast<size_t>(n)], t.y[static_cast<size_t>(n)])) continue;
    ++k;
    // With three that pass, the first is taken at once, then survives with chances 1/2 and 2/3,
    // which makes 1/3; the others come to 1/3 as well.
    if (RandomStream14(k) == 0) chosen = n;
  }
  return chosen;
}

// A target is {x, y}, {x, y, radius} or an area number. If no waypoint lies within the radius, the
// nearest one is used; an area has no such fallback and gives 0. A null call only suppresses the
// warning.
int32_t TargetWaypoint(const TLinkTable& t, const TScriptValue& target, TBuiltinCall* call) {
  if (target.Kind() == TValueKind::List) {
    if (target.ListCount() < 2) {
      if (call) ReportScriptWarning(call->rt, call->thread, "Wrong area in WaypointsFromMatrix");
      return 0;
    }
    const int32_t x = ValueAsInteger(target.ListElement(0)), y = ValueAsInteger(target.ListElement(1));
    const int32_t r = target.ListCount() > 2 ? ValueAsInteger(target.ListElement(2)) : 0;
    if (r > 0) {
      const int32_t w = ChooseWaypoint(t, [&](int32_t wx, int32_t wy) { return HexDistance(wx, wy, x, y) <= r; });
      if (w > 0) return w;
    }
    int32_t best = 0, bestDist = 0;
    for (int32_t n = 1; n <= t.count; ++n) {
      const int32_t d = HexDistance(t.x[static_cast<size_t>(n)], t.y[static_cast<size_t>(n)], x, y);
      // The strict comparison leaves a tie with the lowest number.
      if (best == 0 || d < bestDist) {
        best = n;
        bestDist = d;
      }
    }
    return best;
  }
  if (target.Kind() != TValueKind::Integer) return 0;
  const int32_t area = target.IntegerPayload();
  if (area < 1 || area > AreaCount || !Areas[area] || !Areas[area]->cells) return 0;
  const TAreaBitmap& cells = *Areas[area]->cells;
  return ChooseWaypoint(t, [&](int32_t wx, int32_t wy) { return cells.Contains(wx, wy); });
}

void RandHexBuiltin(TBuiltinCall& call) {
  // The flag follows the coordinate arguments, so its place depends on which of the three
  // built-ins was called.
  const bool any = call.B(call.index == kRandHex ? 1 : call.index == kRandHexArea ? 2 : 4);
  // Checked before the loop, so an area without cells costs no draws.
  if (call.index == kRandHexArea && !AreaCells(call.I(1))) {
    SetValueInteger(call.result, 0);
    return;
  }
  // When every try is refused the result is the integer 0, not a hex pair.
  for (int32_t i = 0; i < kRandomHexTries; ++i) {
    int32_t x = -1, y = -1;
    if (call.index == kRandHex) RandomMapHex(x, y);
    else if (call.index == kRandHexArea) RandomHexInArea(call.I(1), x, y);
    else RandomHexNear(call.I(1), call.I(2), call.I(3), x, y);
    if (any ? !IsHexOutsideMap(x, y) : !IsHexOutsideOrUnusable(x, y)) {
      call.result = HexPairValue(x, y);
      return;
    }
  }
  SetValueInteger(call.result, 0);
}

void AreaToMatrixBuiltin(TBuiltinCall& call) { call.result = AreaToWaypointMatrix(call.I(1)); }
void WaypointsFromMatrixBuiltin(TBuiltinCall& call) {
  call.result = RouteThroughWaypoints(call.L(1), call.L(2), &call);
}

}  // namespace

void RandomMapHex(int32_t& x, int32_t& y) {
  const HexGrid* g = CurrentMap;
  if (!g) {
    x = y = -1;
    return;
  }
  const int32_t f = g->firstRow, l = g->lastRow;
  // The first and last rows are left out: rows 0 to 9 give a bound of 8 and y in 1 .. 8. The row
  // comes first because the column limits depend on it.
  y = f + 1 + RandomStream12(std::max(l - f - 1, 0));
  const int32_t a = g->firstCol[y], b = g->lastCol[y];
  x = a + 1 + RandomStream12(std::max(b - a - 1, 0));
}

void RandomHexNear(int32_t x, int32_t y, int32_t r, int32_t& outX, int32_t& outY) {
  // No map is that wide: a larger radius only draws hexes every test refuses.
  constexpr int32_t kWidestRadius = 100000;
  // The distance is drawn evenly, not the hex, so near hexes are likelier: for r = 2 the centre
  // has 1/3, each hex at distance 1 has 1/18 and each at distance 2 has 1/36. A negative radius
  // gives the centre.
  const int32_t d = RandomStream12(std::clamp(r, 0, kWidestRadius) + 1);
  outX = x;
  outY = y;
  if (d == 0) return;
  const int32_t k = RandomStream12(6);
  // Going d steps along k reaches a corner of the ring at distance d; e steps along k + 2 then
  // follow one side, stopping short of the next corner. Each of the 6 * d hexes thus has one pair
  // k, e.
  const int32_t e = RandomStream12(d);
  const int32_t k2 = (k + 2) % 6;
  // Adds in 64 bits and clamps, so a centre near the integer limits cannot overflow.
  auto shifted = [](int32_t v, int64_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(v + by, INT32_MIN, INT32_MAX));
  };
  outX = shifted(x, int64_t{d} * HexDX[k] + int64_t{e} * HexDX[k2]);
  outY = shifted(y, int64_t{d} * HexDY[k] + int64_t{e} * HexDY[k2]);
}

void RandomHexInArea(int32_t area, int32_t& x, int32_t& y) {
  x = y = -1;
  const TAreaBitmap* a = AreaCells(area);
  if (!a) return;
  const int32_t cellCount = a->width * a->height;
  int32_t firstMarked = -1;
  for (int32_t k = 0; k < cellCount && k < static_cast<int32_t>(a->cells.size()); ++k)
    if (a->cells[static_cast<size_t>(k)] != 0) {
      firstMarked = k;
      break;
    }
  // An area without a marked cell gives the failure hex at once, without a draw.
  if (firstMarked < 0) return;
  // With a marked cell the draws meet one; the bound only guards against a bitmap shorter than
  // its rectangle, after which the first marked cell is taken.
  const int64_t bound = int64_t{64} * cellCount;
  for (int64_t n = 0; n < bound; ++n) {
    const int32_t i = RandomStream12(a->width);
    const int32_t j = RandomStream12(a->height);
    const size_t k = static_cast<size_t>(j) * static_cast<size_t>(a->width) + static_cast<size_t>(i);
    // Any nonzero byte counts as marked here, whereas the waypoint search starts only from bytes
    // equal to 1.
    if (k < a->cells.size() && a->cells[k] != 0) {
      x = a->x0 + i;
      y = a->y0 + j;
      return;
    }
  }
  // Turns the index back into a cell: with width 10, index 23 is column 3 of row 2.
  x = a->x0 + firstMarked % a->width;
  y = a->y0 + firstMarked / a->width;
}

// An invalid area gives an empty list, one without waypoints a list of two empty lists. Three
// waypoints linked 1-2 and 2-3 give the rows {1} and {0, 1}.
TScriptValue AreaToWaypointMatrix(int32_t area) {
  if (area < 1 || area > AreaCount || !Areas[area]) return TScriptValue::EmptyList();
  const TAreaBitmap* a = Areas[area]->cells;
  std::vector<TScriptValue> points;
  TLinkTable t;
  if (a && a->width > 0 && a->height > 0) {
    TWaypointGrid g{a->x0, a->y0, a->width, a->height, a->cells};
    // Pads a short bitmap with zeros, so that At and Set may index the whole rectangle.
    g.cells.resize(static_cast<size_t>(g.width * g.height), 0);
    // Links are traced only after the scan: a trace needs every ring in place, and its visited
    // marks would hide free cells from the search for waypoints.
    std::vector<TPendingLink> pending;
    // Leaving out the border keeps all six neighbours inside the rectangle, as Set requires.
    for (int32_t j = 1; j + 1 < g.height; ++j) {
      for (int32_t i = 1; i + 1 < g.width; ++i) {
        if (g.At(i, j) != 1 || t.count == kMaxWaypoints) continue;
        bool surrounded = true;
        // Another waypoint's mark is nonzero too, so neighbouring rings may share cells.
        for (int32_t k = 0; k < 6 && surrounded; ++k) surrounded = g.At(i + HexDX[k], j + HexDY[k]) != 0;
        if (!surrounded) continue;
        const int32_t n = ++t.count;
        t.x[static_cast<size_t>(n)] = g.x0 + i;
        t.y[static_cast<size_t>(n)] = g.y0 + j;
        points.push_back(HexPairValue(g.x0 + i, g.y0 + j));
        // A shared cell takes the later number. The centre keeps its 1, so a trace that starts
        // there for a nearby waypoint reads this ring and links the two at once.
        for (int32_t k = 0; k < 6; ++k) g.Set(i + HexDX[k], j + HexDY[k], static_cast<uint8_t>(n + 1));
        for (int32_t k = 0; k < 6; ++k) {
          const int32_t k1 = (k + 1) % 6;
          const int32_t cells[2][2] = {{i + 2 * HexDX[k], j + 2 * HexDY[k]},
                                       {i + HexDX[k] + HexDX[k1], j + HexDY[k] + HexDY[k1]}};
          for (const auto& c : cells)
            if (g.At(c[0], c[1]) == 1) pending.push_back({c[0], c[1], n, k});
        }
      }
    }
    for (const TPendingLink& p : pending) {
      // A later ring or an earlier trace may have taken the cell since it was noted.
      if (g.At(p.i, p.j) != 1) continue;
      const int32_t v = TraceWaypointLink(g, p.i, p.j, p.dir, p.waypoint);
      if (v > 0 && v <= t.count) {
        t.link[static_cast<size_t>(p.waypoint)][static_cast<size_t>(v)] = 1;
        t.link[static_cast<size_t>(v)][static_cast<size_t>(p.waypoint)] = 1;
      }
    }
  }
  std::vector<TScriptValue> rows;
  for (int32_t m = 2; m <= t.count; ++m) {
    std::vector<TScriptValue> row;
    for (int32_t l = 1; l < m; ++l) row.push_back(TScriptValue::Integer(t.link[static_cast<size_t>(l)][static_cast<size_t>(m)]));
    rows.push_back(TScriptValue::List(std::move(row)));
  }
  return TScriptValue::List({TScriptValue::List(std::move(points)), TScriptValue::List(std::move(rows))});
}

TScriptValue RouteThroughWaypoints(const TScriptValue& matrix, const TScriptValue& targets, TBuiltinCall* call) {
  TLinkTable t;
  LoadWaypointMatrix(matrix, t);
  std::vector<TScriptValue> route;
  if (t.count == 0 || targets.Kind() != TValueKind::List) return TScriptValue::List(std::move(route));
  std::vector<int32_t> chosen;
  // All targets are resolved before any path is sought, so their draws on stream 14 come first.
  for (int32_t i = 0; i < targets.ListCount(); ++i)
    if (const int32_t w = TargetWaypoint(t, targets.ListElement(i), call); w > 0) chosen.push_back(w);
  if (chosen.empty()) return TScriptValue::List(std::move(route));
  auto append = [&](int32_t w) { route.push_back(HexPairValue(t.x[static_cast<size_t>(w)], t.y[static_cast<size_t>(w)])); };
  int32_t current = chosen.front();
  append(current);
  std::vector<int32_t> path;
  for (size_t k = 1; k < chosen.size(); ++k) {
    const int32_t target = chosen[k];
    // An unreachable target is dropped and current stays put: for 1, 5, 3 with 5 cut off, the
    // route goes from 1 to 3.
    if (target == current || !FindWaypointPath(t, current, target, path)) continue;
    for (int32_t w : path) append(w);
    current = target;
  }
  return TScriptValue::List(std::move(route));
}

// The first three numbers share one handler, which tells them apart by call.index.
void RegisterWaypointBuiltins() {
  RegisterBuiltinHandler(kRandHex, RandHexBuiltin);
  RegisterBuiltinHandler(kRandHexArea, RandHexBuiltin);
  RegisterBuiltinHandler(kRandHexXYR, RandHexBuiltin);
  RegisterBuiltinHandler(kAreaToMatrix, AreaToMatrixBuiltin);
  RegisterBuiltinHandler(kWaypointsFromMatrix, WaypointsFromMatrixBuiltin);
}

}  // namespace zk
