#include "engine/behaviour/UPeopleSearch.h"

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

inline uint16_t PeopleCostWithOccupant(const tclovek* unit, int32_t x, int32_t y, uint32_t c) {
  const uint32_t n = static_cast<uint32_t>(unit->nervousness);
  if (!HexAt(x, y).unit) return static_cast<uint16_t>(c);
  switch (PeopleHexOccupancy(unit, x, y)) {
    case 1:
    case 3: return static_cast<uint16_t>(c + n);
    case 2: return static_cast<uint16_t>(c + 3 * n);
    case 4: return TheSearchContext.groupMove ? static_cast<uint16_t>(c + 8 * n + 3000) : 0;
    default: return static_cast<uint16_t>(c);
  }
}

// Inline in the expansion loop.
inline uint16_t PeopleStepCostHere(const tclovek* unit, int32_t x, int32_t y, int32_t d) {
  const int c = HexMoveCost(x, y, d);  // 0 off the map
  if (c == 0) return 0;
  return PeopleCostWithOccupant(unit, x, y, static_cast<uint32_t>(c));
}

}  // namespace

uint16_t PeopleStepCost(const tclovek* unit, int32_t x, int32_t y, int32_t d) {
  return PeopleStepCostHere(unit, x, y, d);
}

bool ExpandPeopleNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  if (++c.expansions > kExpansionCap) {
    c.abort = true;
    return false;
  }
  if (c.full) return false;
  TSearchNode node;
  if (!PopCellNode(c, node)) return false;
  const int32_t cost = node.cost;
  const int32_t weight = heuristic ? c.heuristicWeight : 0;
  for (int32_t d : PeopleDirectionOrder) {
    const int32_t nx = node.x + HexDX[d], ny = node.y + HexDY[d];
    if (!IsOnSearchGrid(nx, ny)) continue;
    if (cost + kCheapestStep >= c.bestCosts[SearchCellIndex(nx, ny)]) continue;
    const int32_t g = PeopleStepCostHere(unit, nx, ny, d);
    if (g == 0) continue;
    int32_t estimate = cost + g;
    if (weight) estimate += SearchHexDistance(nx, ny, c.goalX, c.goalY) * weight;
    PushCellNode(c, nx, ny, estimate <= limit, cost + g, d + 1, node.moves);
  }
  return true;
}

bool RunPeoplePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  while (ExpandPeopleNode(c, unit, limit, heuristic)) {
  }
  return false;
}

}  // namespace zk
