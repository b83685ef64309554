/*
 * Prices the steps of a vehicle and grows its search one state at a time. A run calls its
 * expansion until that returns false; each expansion pops a node from the context, prices the
 * moves out of it and pushes the results back with their cost and move code. A step's price is the
 * terrain cost plus a surcharge for the units at its target. Queue, best costs, move threshold and
 * goal point live in the shared context, so it must be set up and its start pushed before a run.
 * Step prices also read the global TheSearchContext for the clearing and group move switches.
 */
#include "engine/behaviour/UVehicleSearch.h"

#include "engine/behaviour/UPeopleSearch.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

int32_t VehicleHexOccupancy(const tclovek* unit, int32_t x, int32_t y, TOccupantCounts& counts) {
  (void)unit;  // the searcher counts like any other unit
  counts = TOccupantCounts{};
  if (IsHexOutsideMap(x, y)) return 0;
  const HexRecord& h = HexAt(x, y);
  // With no overlapping neighbours the answer comes straight from the hex and counts stay zero, so
  // counts mean something only when the result is -1.
  if (!h.nearUnitDirs) return h.unit ? h.unit->state : 0;
  int32_t found = 0, state = 0;
  auto count = [&](const tclovek* u) {
    ++found;
    state = u->state;
    // Other states still count as a unit found but get no entry, which keeps the index inside the
    // five-element array.
    if (state >= 1 && state <= 4) ++counts.byState[state];
  };
  if (h.unit) count(h.unit);
  for (int32_t d = 0; d < 6; ++d) {
    if (!(h.nearUnitDirs & HexDirBit[d])) continue;
    const int32_t nx = x + HexDX[d], ny = y + HexDY[d];
    if (IsHexOutsideMap(nx, ny)) continue;
    if (const tclovek* u = HexAt(nx, ny).unit) count(u);
  }
  if (found == 0) return 0;
  return found == 1 ? state : -1;
}

namespace {

// Kept apart from 0 so that callers can tell a unit in the way from impossible ground; both fail a
// test for a positive cost.
constexpr int32_t kVehicleClosed = -1;

// The surcharge of the units on a hex; false when they close it.
bool VehicleOccupantSurcharge(const tclovek* unit, int32_t x, int32_t y, int32_t& surcharge) {
  TOccupantCounts counts;
  const int32_t occ = VehicleHexOccupancy(unit, x, y, counts);
  const int32_t n = unit->nervousness;
  const bool groupMove = TheSearchContext.groupMove;
  surcharge = 0;
  switch (occ) {
    case 0: return true;
    case 1:
    case 3: surcharge = n; return true;
    case 2: surcharge = 3 * n; return true;
    case 4: break;
    case -1:
      // Each unit adds its own share. With nervousness 10 and one unit each of states 1, 2 and 3
      // the surcharge is 10 * (1 + 1 + 3) = 50. A single unit of state 4 closes the hex for the
      // whole group.
      if (counts.byState[4] == 0) {
        surcharge = n * (counts.byState[1] + counts.byState[3] + 3 * counts.byState[2]);
        return true;
      }
      break;
    default: return true;
  }
  // State 4 closes the hex except in a group move, where it is passable at a price that makes
  // nearly any detour cheaper: nervousness 10 gives 3080.
  if (!groupMove) return false;
  surcharge = 8 * n + 3000;
  return true;
}

// The facing matters only to the clearing cost. Ground is priced on the cell being left, units on
// the cell being entered.
int32_t VehicleStepCostImpl(const tclovek* unit, int32_t x, int32_t y, int32_t d, int32_t cls, int32_t facing) {
  if (IsHexOutsideMap(x, y) || d < 0 || d > 6) return 0;
  const int32_t tx = x + HexDX[d], ty = y + HexDY[d];
  int32_t s = 0;
  if (unit->vehicle.chassisClass == 2) {
    // A behemoth stands on a cell and its six neighbours: all seven must be able to move.
    int32_t c = HeavyStepCost(unit, x, y, cls, d);
    if (c > 0)
      for (int32_t k = 0; k < 6; ++k) {
        const int32_t nx = x + HexDX[k], ny = y + HexDY[k];
        const int32_t ck = IsHexOutsideMap(nx, ny) ? 0 : HeavyStepCost(unit, nx, ny, cls, d);
        if (ck <= 0) {
          c = 0;
          break;
        }
        // The dearest of the seven cells sets the ground price; they are not summed.
        if (ck > c) c = ck;
      }
    if (c <= 0) return 0;
    // Surcharges, unlike ground costs, add up over the target cell (k = 6) and its neighbours, and
    // one closed cell closes the step. Neighbours off the map are skipped here, while around the
    // cell being left they make the step impossible.
    for (int32_t k = 0; k < 7; ++k) {
      const int32_t cx = tx + HexDX[k], cy = ty + HexDY[k];
      if (IsHexOutsideMap(cx, cy)) continue;
      if (!VehicleOccupantSurcharge(unit, cx, cy, s)) return kVehicleClosed;
      c += s;
    }
    return c;
  }
  const int32_t c = TheSearchContext.clearing ? ClearingStepCost(unit, x, y, cls, facing, d)
                                              : HexStepCost(x, y, d, cls);
  if (c <= 0) return 0;
  if (!VehicleOccupantSurcharge(unit, tx, ty, s)) return kVehicleClosed;
  return c + s;
}

int32_t VehicleMoveCostImpl(const tclovek* unit, int32_t x, int32_t y, int32_t h, int32_t nd, int32_t cls) {
  const int32_t a = VehicleStepCostImpl(unit, x - HexDX[h], y - HexDY[h], nd, cls, h);
  if (a <= 0) return a;
  const int32_t b = VehicleStepCostImpl(unit, x, y, (h + 3) % 6, cls, h);
  if (b <= 0) return b;
  return (a + b) / 2;
}

// The common frame of the four expansions.
template <bool kTwoMode, bool kFar>
bool ExpandVehicleState(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  // The count is kept in the context, so it runs on across passes until it is reset there.
  if (++c.expansions > kExpansionCap) {
    c.abort = true;
    return false;
  }
  if (c.full) return false;
  TSearchNode node;
  if (!(kTwoMode ? PopTwoModeNode(c, node) : PopVehicleNode(c, node))) return false;
  const int32_t x = node.x, y = node.y, cost = node.cost, moves = node.moves;
  const int32_t mode = kTwoMode ? node.mode : 0;
  // A heading-free node has no heading of its own, so the unit's present one stands in.
  const int32_t h = node.heading < 6 ? node.heading : unit->dir % 6;
  const bool near = !kFar || (moves < c.movesThreshold && node.heading < 6);
  const int32_t weight = heuristic ? c.heuristicWeight : 0;

  auto push = [&](int32_t tx, int32_t ty, int32_t heading, int32_t m, int32_t newCost, int32_t code) {
    // The estimate only decides whether the node is within the limit; the cost stored is always
    // the real one, without the heuristic.
    int32_t estimate = newCost;
    if (weight) estimate += SearchHexDistance(tx, ty, c.goalX, c.goalY) * weight;
    const bool in = estimate <= limit;
    if constexpr (kTwoMode) {
      if constexpr (kFar) PushTwoModeNodeFar(c, tx, ty, heading, m, in, newCost, code, moves);
      else PushTwoModeNode(c, tx, ty, heading, m, in, newCost, code, moves);
    } else {
      if constexpr (kFar) PushVehicleNodeFar(c, tx, ty, heading, in, newCost, code, moves);
      else PushVehicleNode(c, tx, ty, heading, in, newCost, code, moves);
    }
  };
  auto bestCost = [&](int32_t tx, int32_t ty, int32_t heading) -> int32_t {
    if constexpr (kTwoMode) return c.bestCosts[TwoModeStateIndex(tx, ty, heading, mode)];
    else return c.bestCosts[VehicleStateIndex(tx, ty, heading)];
  };

  if (!near) {
    // The heading-free part: every step costs the stay cost of the expanded cell.
    const int32_t cls = kTwoMode ? 6 : unit->vehicle.movementType;
    const int32_t stay = VehicleStepCostImpl(unit, x, y, 6, cls, h);
    for (int32_t k : VehicleMoveOrder) {
      const int32_t d = MoveKindDirection[k - 1];
      const int32_t tx = x + HexDX[d], ty = y + HexDY[d];
      if (!IsOnSearchGrid(tx, ty)) continue;
      // Not even the cheapest step could improve on the neighbour's recorded cost, so the push is
      // spared.
      if (bestCost(tx, ty, kHeadingFree) < cost + kCheapestStep) continue;
      if (stay <= 0) continue;
      push(tx, ty, kHeadingFree, mode, cost + stay, k);
    }
    return true;
  }

  const int32_t cls = kTwoMode ? mode + 4 : unit->vehicle.movementType;
  const bool forwardOnly = !kTwoMode && (unit->vehicle.movementType == 4 || unit->vehicle.chassisClass == 2);
  const bool pivots = unit->footprintKind == 4;
  const bool noFuel = unit->vehicle.outOfFuel;
  for (int32_t k : VehicleMoveOrder) {
    if (forwardOnly && k != kMoveStraight) continue;
    if (noFuel && k >= kMoveReverseLeft) continue;
    // Kinds 1 to 6 give the directions h+5, h, h+1, h+2, h+3 and h+4. From heading 0, reverse left
    // (4) steps in direction 2 and ends with heading (2 + 3) % 6 = 5, so the front swings left
    // while the vehicle backs.
    const int32_t nd = (h + k + 4) % 6;
    const bool pivot = pivots && k >= kMoveReverseLeft;
    // A pivoting vehicle backs into the cell straight behind it for all three reverse kinds; only
    // the new heading differs.
    const int32_t tx = pivot ? x - HexDX[h] : x + HexDX[nd];
    const int32_t ty = pivot ? y - HexDY[h] : y + HexDY[nd];
    if (!IsOnSearchGrid(tx, ty)) continue;
    if (kFar && bestCost(tx, ty, nd) < cost + kCheapestStep) continue;
    const int32_t g = pivot ? VehicleMoveCostImpl(unit, x, y, h, nd, cls) : VehicleStepCostImpl(unit, x, y, nd, cls, h);
    if (g <= 0) continue;
    int32_t g2 = g;
    // For a step cost of 20: straight 20, forward turn 30, reverse 40, reverse turn 50.
    switch (k) {
      case kMoveForwardLeft:
      case kMoveForwardRight: g2 = g + 10; break;
      case kMoveReverse: g2 = 2 * g; break;
      case kMoveReverseLeft:
      case kMoveReverseRight: g2 = 2 * g + 10; break;
      default: break;
    }
    push(tx, ty, k <= kMoveForwardRight ? nd : (nd + 3) % 6, mode, cost + g2, k);
  }
  if (forwardOnly) {
    // A cell closed for the vehicle itself gives a stay cost of -1; turning must not lower the
    // cost, or the turns would loop until the expansion cap.
    int32_t stay = VehicleStepCostImpl(unit, x, y, 6, cls, h);
    if (stay < 0) stay = 0;
    push(x, y, (h + 5) % 6, mode, cost + stay, kMoveTurnLeft);
    push(x, y, (h + 1) % 6, mode, cost + stay, kMoveTurnRight);
  }
  // Modes 1 and 2 swap through 3 - mode, and the near part prices them as movement classes 5 and
  // 6. The switch keeps cell and heading.
  if (kTwoMode) push(x, y, h, 3 - mode, cost + 30, kMoveSwitchMode);
  return true;
}

}  // namespace

int32_t VehicleStepCost(const tclovek* unit, int32_t x, int32_t y, int32_t d) {
  return VehicleStepCostImpl(unit, x, y, d, unit->vehicle.movementType, unit->dir);
}

int32_t VehicleStepCostForClass(const tclovek* unit, int32_t x, int32_t y, int32_t d, int32_t cls) {
  return VehicleStepCostImpl(unit, x, y, d, cls, unit->dir);
}

int32_t VehicleMoveCost(const tclovek* unit, int32_t x, int32_t y, int32_t h, int32_t nd) {
  return VehicleMoveCostImpl(unit, x, y, h % 6, nd, unit->vehicle.movementType);
}

bool ExpandVehicleNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return ExpandVehicleState<false, false>(c, unit, limit, heuristic);
}
bool ExpandVehicleNodeFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return ExpandVehicleState<false, true>(c, unit, limit, heuristic);
}
bool ExpandTwoModeNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return ExpandVehicleState<true, false>(c, unit, limit, heuristic);
}
bool ExpandTwoModeNodeFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return ExpandVehicleState<true, true>(c, unit, limit, heuristic);
}

namespace {
template <bool kTwoMode, bool kFar>
bool RunVehicleStates(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  // The result is false however the run ended: queue empty, context full or cap reached. The
  // outcome has to be read from the context.
  while (ExpandVehicleState<kTwoMode, kFar>(c, unit, limit, heuristic)) {
  }
  return false;
}
}  // namespace

bool RunVehiclePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return RunVehicleStates<false, false>(c, unit, limit, heuristic);
}
bool RunVehiclePassFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return RunVehicleStates<false, true>(c, unit, limit, heuristic);
}
bool RunTwoModePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return RunVehicleStates<true, false>(c, unit, limit, heuristic);
}
bool RunTwoModePassFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic) {
  return RunVehicleStates<true, true>(c, unit, limit, heuristic);
}

}  // namespace zk
