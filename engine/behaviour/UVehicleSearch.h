// The vehicle search: a vehicle's state is a hex and a heading (two-mode vehicles add the
// movement mode). Turning costs extra, reversing double, forward-only vehicles turn on the spot,
// long vehicles pivot when they reverse, and two-mode vehicles may switch their movement class.
// Heading detail is kept for the near part of the way only: once a state holds seven recorded
// moves (the moves threshold) it is expanded like a person's, into the heading-free slot 6.
#pragma once
#include <cstdint>

#include "engine/behaviour/USearchContext.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// Move kinds of a vehicle (also its move codes).
enum : int32_t {
  kMoveForwardLeft = 1, kMoveStraight = 2, kMoveForwardRight = 3, kMoveReverseLeft = 4,
  kMoveReverse = 5, kMoveReverseRight = 6, kMoveTurnLeft = 7, kMoveTurnRight = 8, kMoveSwitchMode = 10,
};

// The move kinds in the order they are tried, and the step direction of each kind for heading 0
// (the heading-free part maps the kinds to the six directions through the same table).
inline constexpr int32_t VehicleMoveOrder[6] = {2, 1, 3, 5, 4, 6};
inline constexpr int32_t MoveKindDirection[8] = {5, 0, 1, 2, 3, 4, 5, 1};

// Each run calls its expansion until it returns false.
bool RunVehiclePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
bool RunVehiclePassFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
bool RunTwoModePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
bool RunTwoModePassFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
bool ExpandVehicleNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
bool ExpandVehicleNodeFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
bool ExpandTwoModeNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
bool ExpandTwoModeNodeFar(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);

// The cost of leaving (x, y) in direction d (6 = staying) for the vehicle's movement class:
// 0 impossible, -1 closed by a unit that does not give way.
int32_t VehicleStepCost(const tclovek* unit, int32_t x, int32_t y, int32_t d);
// The same for a given movement class (two-mode vehicles search with both).
int32_t VehicleStepCostForClass(const tclovek* unit, int32_t x, int32_t y, int32_t d, int32_t cls);
// The reversing move of a long vehicle from (x, y) with heading h in step direction nd: the mean
// of the cell behind and the own cell backwards, or the first of them that is 0 or -1.
int32_t VehicleMoveCost(const tclovek* unit, int32_t x, int32_t y, int32_t h, int32_t nd);

// Units on a hex, with the units of neighbours that overlap it.
struct TOccupantCounts {
  int32_t byState[5] = {};  // states 1..4
};
// 0 none, a state 1..4 for exactly one unit, -1 for several (counts filled).
int32_t VehicleHexOccupancy(const tclovek* unit, int32_t x, int32_t y, TOccupantCounts& counts);

}  // namespace zk
