// The people pass against a plain expansion built from the public pops, pushes and step costs:
// on a rough map with water, blocked hexes, odd hex fields, occupants of every state, goal marks
// and the map's edges, both searches must leave the same open list, best costs, goal score and
// counts after every pass.
#include "engine/behaviour/UPeopleSearch.h"
#include "engine/world/UHexGeometry.h"
#include "tests/behaviour/path_fixture.h"

#include <memory>
#include <string>

namespace zk::pathtest {
namespace {

using PeoplePass = PathWorld;

// One expansion the plain way: pop, test the six neighbours against their best costs, then cost
// and push those that passed, in the fixed order.
bool PlainPeopleExpansion(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  if (++c.expansions > kExpansionCap) {
    c.abort = true;
    return false;
  }
  if (c.full) return false;
  TSearchNode node;
  if (!PopSearchNode(c, node)) return false;
  bool open[6] = {};
  for (int k = 0; k < 6; ++k) {
    const int d = PeopleDirectionOrder[k];
    const int nx = node.x + HexDX[d], ny = node.y + HexDY[d];
    open[k] = IsOnSearchGrid(nx, ny) && node.cost + kCheapestStep < c.bestCosts[SearchCellIndex(nx, ny)];
  }
  for (int k = 0; k < 6; ++k) {
    if (!open[k]) continue;
    const int d = PeopleDirectionOrder[k];
    const int nx = node.x + HexDX[d], ny = node.y + HexDY[d];
    const int32_t g = PeopleStepCost(unit, nx, ny, d);
    if (g == 0) continue;
    int32_t estimate = node.cost + g;
    if (heuristic && c.heuristicWeight) estimate += SearchHexDistance(nx, ny, c.goalX, c.goalY) * c.heuristicWeight;
    PushSearchNode(c, nx, ny, estimate <= limit, node.cost + g, d + 1, node.moves);
  }
  return true;
}

// The first difference between two contexts, or "" when they agree.
std::string FirstDifference(const SearchContext& a, const SearchContext& b) {
  if (a.low != b.low || a.high != b.high || a.parity != b.parity)
    return "ends " + std::to_string(a.low) + "," + std::to_string(a.high) + " against " + std::to_string(b.low) +
           "," + std::to_string(b.high);
  if (a.expansions != b.expansions || a.abort != b.abort || a.full != b.full)
    return "expansions " + std::to_string(a.expansions) + " against " + std::to_string(b.expansions);
  if (a.bestGoalScore != b.bestGoalScore || a.bestGoalMoves != b.bestGoalMoves)
    return "goal score " + std::to_string(a.bestGoalScore) + " against " + std::to_string(b.bestGoalScore);
  for (int32_t i = 1; i <= kOpenListSlots; ++i) {
    if (i >= a.low && i <= a.high) continue;
    const TSearchNode &x = a.open[i], &y = b.open[i];
    if (x.x != y.x || x.y != y.y || x.heading != y.heading || x.mode != y.mode || x.cell != y.cell ||
        x.moves != y.moves || x.cost != y.cost)
      return "entry " + std::to_string(i);
  }
  for (int32_t i = 0; i < kSearchCells; ++i)
    if (a.bestCosts[i] != b.bestCosts[i]) return "best cost of cell " + std::to_string(i);
  return "";
}

struct TPassCase {
  const char* name;
  bool heuristic;
  int32_t weight;
  int goalX, goalY;
  bool groupMove;
  int32_t recordLimit;
  int32_t freeSlots;   // 0: the whole list; else the list has only so many free slots, and the
                       // first pass takes every state (it runs full, and the search ends)
  int32_t expansions;  // the count the search starts from
  bool oneByOne;       // single expansions in place of whole passes
};

TEST_F(PeoplePass, EveryPassLeavesTheSameStateAsThePlainExpansion) {
  // A 40 x 40 map of hills with water, so that the searches reach its edges.
  constexpr int kSize = 40;
  uint32_t seed = 99;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  std::vector<uint8_t> heights(kSize * kSize), grounds(kSize * kSize);
  for (size_t i = 0; i < heights.size(); ++i) {
    heights[i] = static_cast<uint8_t>((i % kSize) / 8 + (i / kSize) / 10 + (next(6) == 0 ? next(4) : 0));
    grounds[i] = static_cast<uint8_t>(next(9) == 0 ? 3 : 1 + next(2));
  }
  BuildTestMap(kSize, kSize, heights, grounds);
  ForEachMapHex([&](int x, int y) {
    HexRecord& h = HexAt(x, y);
    switch (next(40)) {
      case 0: h.blockFlags |= 8; break;
      case 1: h.blocked = 1; break;
      case 2: h.slope = 60; break;
      case 3: h.grassMix = 70; break;
      case 4: h.ground = 25; break;
      default: break;
    }
  });
  const int sx = 20, sy = 20;
  pjednotka walker = Person(sx, sy);
  walker->nervousness = 9;
  walker->placed = false;
  HexAt(sx, sy).unit = nullptr;
  for (int k = 0; k < 60; ++k) {
    const int y = next(kSize), x = (y + 1) / 2 + next(kSize);
    if (HexAt(x, y).unit || (x == sx && y == sy)) continue;
    pjednotka u = Person(x, y, 1, 1 + next(2));
    u->state = static_cast<uint8_t>(next(5));
    if (next(4) == 0) u->action = kActionInvisible;
  }

  const TPassCase cases[] = {
      {"plain", false, 25, 30, 30, false, 65536, 0, 0, false},
      {"heuristic", true, 25, 30, 30, false, 65536, 0, 0, false},
      {"heuristic of another weight, moves kept to three", true, 7, 2, 35, true, 0x100, 0, 0, false},
      {"heuristic of weight 0", true, 0, 30, 30, false, 65536, 0, 0, false},
      {"goal at the edge of the near range", true, 25, 4096, -4096, false, 65536, 0, 0, false},
      {"goal beyond it", true, 25, -4097, 4097, false, 65536, 0, 0, false},
      {"group move", true, 25, 5, 5, true, 65536, 0, 0, false},
      {"a list that runs full", true, 25, 30, 30, false, 65536, 60, 0, false},
      {"the expansion cap", false, 25, 30, 30, false, 65536, 0, kExpansionCap - 700, false},
      {"single expansions", true, 25, 30, 30, false, 65536, 0, 0, true},
  };
  std::unique_ptr<SearchContext> plain(new SearchContext);
  SearchContext& c = TheSearchContext;
  for (const TPassCase& k : cases) {
    InitPeopleSearch(c);
    c.groupMove = k.groupMove;
    c.recordLimit = k.recordLimit;
    c.goalX = k.goalX;
    c.goalY = k.goalY;
    c.heuristicWeight = k.weight;
    c.expansions = k.expansions;
    if (k.freeSlots) c.high = k.freeSlots;
    // Goal marks: a ring of penalties around the goal point and a few goals never stored.
    ForEachMapHex([&](int x, int y) {
      const int d = HexDistance(x, y, 30, 30);
      if (d <= 2) c.goalMarks[SearchCellIndex(x, y)] = static_cast<uint8_t>(d * 3);
      else if (next(50) == 0) c.goalMarks[SearchCellIndex(x, y)] = static_cast<uint8_t>(next(3));
    });
    PushSearchNode(c, sx, sy, true, 0, 0, 0);
    *plain = c;
    int32_t limit = k.freeSlots ? 32000 : 200;
    int passes = 0;
    for (;; ++passes) {
      if (k.oneByOne) {
        while (ExpandPeopleNode(c, walker, limit, k.heuristic)) {
        }
      } else {
        RunPeoplePass(c, walker, limit, k.heuristic);
      }
      while (PlainPeopleExpansion(*plain, walker, limit, k.heuristic)) {
      }
      const std::string difference = FirstDifference(c, *plain);
      ASSERT_EQ(difference, "") << k.name << ", pass " << passes;
      InvertSearchParity(c);
      InvertSearchParity(*plain);
      limit += 75;
      if (IsOpenListEmpty(c) || c.abort || limit > 32000) break;
    }
    if (!k.freeSlots) {
      EXPECT_GT(passes, 3) << k.name;
      EXPECT_GT(c.expansions - k.expansions, 200) << k.name;
    }
    if (k.freeSlots) {
      EXPECT_TRUE(c.full) << k.name;
    }
    if (k.expansions) {
      EXPECT_EQ(c.expansions, kExpansionCap + 1) << k.name;
    }
  }
}

}  // namespace
}  // namespace zk::pathtest
