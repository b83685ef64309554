// The goals of a vehicle's search: the head task turned into goal marks on vehicle states (a
// cell and a heading). Where a person only needs to reach a hex, a vehicle often has to stand in
// a particular way: its front to a target, its rear to a building it unloads into, or any heading
// when only the place matters (heading slot 6 and all six headings).
#pragma once
#include <cstdint>

#include "engine/behaviour/USearchContext.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The families of goals a head task code sets up for a vehicle; None for a code without goals.
enum class TVehicleSetUpKind {
  None, Spread, GoTo, Unload, MakeWay, FiringPositions, Build, CrateSides, Crate, Beside, Tow, Delivery, Job,
  Facing, CollectDeliver,
};
TVehicleSetUpKind VehicleSetUpKind(uint8_t code);

// The set-ups: reset (except for the job codes), mark, push the start (the vehicle's cell and
// heading; a two-mode vehicle in the mode of its movement class) and set the goal point.
void SetUpVehicleSearch(SearchContext& c, pjednotka vehicle);
void SetUpTwoModeSearch(SearchContext& c, pjednotka vehicle);

// Marks of vehicle states; cells off the grid are ignored. Unless said otherwise a marker writes
// the heading slot and slot 6 of the same cell.
void LowerStateMark(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mark);
void SetStateMark(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mark);
void SetAllHeadingsMark(SearchContext& c, int32_t x, int32_t y, int32_t mark);
inline uint8_t StateMark(const SearchContext& c, int32_t x, int32_t y, int32_t heading) {
  return IsOnSearchGrid(x, y) ? c.goalMarks[VehicleStateIndex(x, y, heading)] : kNoGoalMark;
}

// The markers.
void MarkVehicleHexGoal(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y);
void MarkVehicleAreaGoal(SearchContext& c, int32_t n);
bool IsHexBlockedForVehicle(const tclovek* vehicle, int32_t x, int32_t y);
// Switches the exact search on when the vehicle wants it at that distance.
void ExactSearchSwitch(SearchContext& c, const tclovek* vehicle, int32_t distance);
void MarkVehicleSpreadGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t r);
void MarkVehicleUnitAdjacentGoals(SearchContext& c, const tclovek* target, int32_t mark);
void MarkBackUpGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t mark);
void MarkVehicleUnloadGoals(SearchContext& c, const tclovek* vehicle, const tclovek* building);
void MarkVehicleSideGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t mark);
void MarkVehicleFacingGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t mark);
void MarkVehicleTowGoals(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t mark);
void MarkVehicleBesideGoals(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t mark);
void MarkVehicleTouchGoals(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t x, int32_t y,
                           int32_t mark);
void MarkVehicleFiringPositions(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t x,
                                int32_t y, int32_t mark);
void MarkVehicleMakeWayGoals(SearchContext& c, const tclovek* vehicle);
// The goals around the footprint of the building a builder's task names (people and vehicles).
void MarkBuildGoals(SearchContext& c, pjednotka builder);
void priprav_cil_zacouvej_k_shape(SearchContext& c, const tclovek* unit, const HexList& list, int32_t mark);

}  // namespace zk
