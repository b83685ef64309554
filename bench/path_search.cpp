// The people path search on the largest map (200 rows, 261 columns) with hills, lakes, a river,
// trees and buildings, beside a plain textbook A* with a binary heap on the same grid, the same
// start and goal pairs and the same step costs (hex-distance heuristic, 25 per hex). Both count
// their expansions; the program prints the expansions per second of each and their ratio, and
// the time of a full search with the limit 32000 that cannot reach its goal.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <queue>
#include <vector>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UPeopleSearch.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace {

constexpr int kWidth = 161;  // 161 + (200 + 1) div 2 = 261 columns
constexpr int kHeight = 200;

// A fixed-seed generator of the benchmark's own, so that the map does not depend on the game's
// random streams.
struct TBenchRandom {
  uint32_t s = 20261215;
  uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

std::vector<zk::ObstacleRecord> Trees;
std::vector<zk::pjednotka> Houses;

size_t MapIndex(int x, int y) { return static_cast<size_t>(y) * kWidth + (x - (y + 1) / 2); }

void BuildWorld(TBenchRandom& rnd) {
  zk::ResetRuleTables();
  zk::ResetWorldModel();
  zk::SeedRandomStreams(1);
  zk::defmicrologic.minPlan = 65536;
  zk::defmicrologic.substTargetCount = 3;
  zk::defmicrologic.substTargetIncr = 10;
  std::vector<uint8_t> heights(static_cast<size_t>(kWidth) * kHeight, 0);
  std::vector<uint8_t> grounds(heights.size(), 1);
  // Hills: a few cones added up.
  for (int k = 0; k < 60; ++k) {
    const int cy = rnd.Below(kHeight), cx = (cy + 1) / 2 + rnd.Below(kWidth), r = 4 + rnd.Below(10);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        if (y < 0 || y >= kHeight || x < (y + 1) / 2 || x >= (y + 1) / 2 + kWidth) continue;
        const int d = zk::HexDistance(x, y, cx, cy);
        if (d <= r) heights[MapIndex(x, y)] = static_cast<uint8_t>(std::min(40, heights[MapIndex(x, y)] + (r - d)));
      }
  }
  // Lakes, and a river across the map with a ford every 40 rows.
  for (int k = 0; k < 25; ++k) {
    const int cy = rnd.Below(kHeight), cx = (cy + 1) / 2 + rnd.Below(kWidth), r = 2 + rnd.Below(5);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if (y >= 0 && y < kHeight && x >= (y + 1) / 2 && x < (y + 1) / 2 + kWidth && zk::HexDistance(x, y, cx, cy) <= r)
          grounds[MapIndex(x, y)] = 3;
  }
  for (int y = 0; y < kHeight; ++y)
    if (y % 40 != 20) grounds[MapIndex((y + 1) / 2 + 80, y)] = grounds[MapIndex((y + 1) / 2 + 81, y)] = 3;
  zk::BuildTestMap(kWidth, kHeight, heights, grounds);
  // Trees and buildings (seven-hex bodies that do not give way).
  Trees.assign(5000, zk::ObstacleRecord{});
  size_t tree = 0;
  zk::ForEachMapHex([&](int x, int y) {
    if (rnd.Below(100) < 6 && tree < Trees.size() && zk::HexAt(x, y).ground != 3) {
      zk::ObstacleRecord& o = Trees[tree++];
      o.x = x;
      o.y = y;
      o.type = 1;
      o.cls = 2;
      o.solid = 1;
      zk::HexAt(x, y).environment = &o;
    }
  });
  zk::RecomputeMapMoveData();
  Houses.clear();
  for (int k = 0; k < 150; ++k) {
    const int y = 2 + rnd.Below(kHeight - 4), x = (y + 1) / 2 + 2 + rnd.Below(kWidth - 4);
    zk::TCreationBlock b;
    b.x = x;
    b.y = y;
    b.side = 2;
    b.lives = 1000;
    zk::pjednotka h = zk::NewUnitRecord(b, zk::kKindBuilding, 0);
    if (!h) break;
    h->state = 4;
    for (int d = 0; d < 7; ++d) {
      const int hx = x + zk::HexDX[d], hy = y + zk::HexDY[d];
      if (!zk::IsHexOutsideMap(hx, hy) && !zk::HexAt(hx, hy).unit) zk::HexAt(hx, hy).unit = h;
    }
    Houses.push_back(h);
  }
}

bool IsFreeHex(int x, int y) {
  return !zk::IsHexOutsideMap(x, y) && zk::HexMoveCost(x, y, 6) > 0 && !zk::HexAt(x, y).unit;
}

struct TPair {
  int sx, sy, gx, gy;
};

std::vector<TPair> ChoosePairs(TBenchRandom& rnd, int count) {
  std::vector<TPair> pairs;
  while (static_cast<int>(pairs.size()) < count) {
    TPair p{};
    p.sy = 3 + rnd.Below(kHeight - 6);
    p.sx = (p.sy + 1) / 2 + 3 + rnd.Below(kWidth - 6);
    p.gy = 3 + rnd.Below(kHeight - 6);
    p.gx = (p.gy + 1) / 2 + 3 + rnd.Below(kWidth - 6);
    const int d = zk::HexDistance(p.sx, p.sy, p.gx, p.gy);
    if (d < 20 || d > 120 || !IsFreeHex(p.sx, p.sy) || !IsFreeHex(p.gx, p.gy)) continue;
    pairs.push_back(p);
  }
  return pairs;
}

// The reference: textbook A* with a binary heap, the same step costs and neighbour order.
struct TAStar {
  std::vector<int32_t> g;
  std::vector<uint8_t> closed;
  int64_t expansions = 0;

  int32_t Search(const zk::tclovek* unit, const TPair& p) {
    g.assign(zk::kSearchCells, INT32_MAX);
    closed.assign(zk::kSearchCells, 0);
    using Entry = std::pair<int32_t, int32_t>;  // (f, cell)
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const int32_t start = zk::SearchCellIndex(p.sx, p.sy), goal = zk::SearchCellIndex(p.gx, p.gy);
    g[start] = 0;
    open.push({25 * zk::HexDistance(p.sx, p.sy, p.gx, p.gy), start});
    while (!open.empty()) {
      const int32_t cell = open.top().second;
      open.pop();
      if (closed[cell]) continue;
      closed[cell] = 1;
      ++expansions;
      if (cell == goal) return g[cell];
      const int x = cell / zk::kSearchRows, y = cell % zk::kSearchRows;
      for (int d : zk::PeopleDirectionOrder) {
        const int nx = x + zk::HexDX[d], ny = y + zk::HexDY[d];
        if (!zk::IsOnSearchGrid(nx, ny)) continue;
        const int32_t n = zk::SearchCellIndex(nx, ny);
        if (closed[n]) continue;
        const int32_t c = zk::PeopleStepCost(unit, nx, ny, d);
        if (c == 0) continue;
        const int32_t ng = g[cell] + c;
        if (ng >= g[n] || ng >= 32767) continue;
        g[n] = ng;
        open.push({ng + 25 * zk::HexDistance(nx, ny, p.gx, p.gy), n});
      }
    }
    return -1;
  }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  TBenchRandom rnd;
  BuildWorld(rnd);
  const std::vector<TPair> pairs = ChoosePairs(rnd, 64);
  zk::TCreationBlock b;
  b.side = 1;
  b.lives = 1000;
  zk::pjednotka walker = zk::NewUnitRecord(b, zk::kKindPerson, 0);
  walker->footprintKind = 1;
  walker->placed = false;  // not on the map: the searches do not see it
  zk::TTaskNode* task = zk::AppendTask(walker, 1);
  task->code = 'M';

  // Each round runs every pair with both searches; the fastest round of each counts, so that other
  // work on the machine disturbs the figures as little as possible.
  constexpr int kRounds = 20;
  int64_t ourExpansions = 0, astarExpansions = 0, reached = 0, astarReached = 0;
  double ourTime = 1e9, astarTime = 1e9;
  TAStar astar;
  for (int round = 0; round < kRounds; ++round) {
    int64_t expansions = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (const TPair& p : pairs) {
      walker->x = p.sx;
      walker->y = p.sy;
      task->x = p.gx;
      task->y = p.gy;
      zk::PathSearchBudget = 1 << 30;
      if (zk::SearchPathForTask(walker, 32000) > 0 && round == 0) ++reached;
      expansions += zk::TheSearchContext.expansions;
    }
    const double ours = Seconds(t0);
    astar.expansions = 0;
    t0 = std::chrono::steady_clock::now();
    for (const TPair& p : pairs)
      if (astar.Search(walker, p) >= 0 && round == 0) ++astarReached;
    const double theirs = Seconds(t0);
    ourExpansions = expansions;
    astarExpansions = astar.expansions;
    if (ours < ourTime) ourTime = ours;
    if (theirs < astarTime) astarTime = theirs;
  }

  // A full search: the goal lies in a lake, walled in by water, so the search runs to its limit.
  int lakeX = -1, lakeY = -1;
  zk::ForEachMapHex([&](int x, int y) {
    if (lakeX >= 0 || zk::HexAt(x, y).ground != 3) return;
    for (int d = 0; d < 6; ++d)
      if (zk::IsHexOutsideMap(x + zk::HexDX[d], y + zk::HexDY[d]) || zk::HexAt(x + zk::HexDX[d], y + zk::HexDY[d]).ground != 3)
        return;
    lakeX = x;
    lakeY = y;
  });
  zk::HexAt(lakeX, lakeY).ground = 1;
  zk::RecomputeMoveDataAround(lakeX, lakeY, 1);
  const TPair far{pairs[0].sx, pairs[0].sy, lakeX, lakeY};
  walker->x = far.sx;
  walker->y = far.sy;
  task->x = far.gx;
  task->y = far.gy;
  constexpr int kFullRuns = 300;
  int32_t fullResult = 0, fullExpansions = 0;
  double fullTime = 1e9, fullTotal = 0;
  for (int i = 0; i < kFullRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    fullResult = zk::SearchPathForTask(walker, 32000);
    const double t = Seconds(t0);
    fullExpansions = zk::TheSearchContext.expansions;
    fullTotal += t;
    if (t < fullTime) fullTime = t;
  }

  const double ourRate = ourExpansions / ourTime, astarRate = astarExpansions / astarTime;
  std::printf("pairs %zu reached %lld (A*: %lld)\n", pairs.size(), static_cast<long long>(reached),
              static_cast<long long>(astarReached));
  std::printf("search_expansions %lld in %.3f s: %.0f per second, %.1f us per search\n",
              static_cast<long long>(ourExpansions), ourTime, ourRate, ourTime * 1e6 / pairs.size());
  std::printf("astar_expansions %lld in %.3f s: %.0f per second, %.1f us per search\n",
              static_cast<long long>(astarExpansions), astarTime, astarRate, astarTime * 1e6 / pairs.size());
  std::printf("expansions_per_second_ratio %.2f\n", ourRate / astarRate);
  std::printf("full_search_32000 result %d expansions %d fastest %.1f us mean %.1f us\n", fullResult, fullExpansions,
              fullTime * 1e6, fullTotal * 1e6 / kFullRuns);
  zk::ResetWorldModel();
  return 0;
}
