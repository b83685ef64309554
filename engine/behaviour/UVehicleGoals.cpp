#include "engine/behaviour/UVehicleGoals.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UVehicleSearch.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

void LowerStateMark(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mark) {
  if (!IsOnSearchGrid(x, y) || heading < 0 || heading > 6) return;
  const uint8_t v = ClampGoalMark(mark);
  uint8_t& m = c.goalMarks[VehicleStateIndex(x, y, heading)];
  if (v < m) m = v;
  uint8_t& free = c.goalMarks[VehicleStateIndex(x, y, kHeadingFree)];
  if (v < free) free = v;
}

void SetStateMark(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mark) {
  if (!IsOnSearchGrid(x, y) || heading < 0 || heading > 6) return;
  const uint8_t v = mark >= 255 ? kNoGoalMark : ClampGoalMark(mark);
  c.goalMarks[VehicleStateIndex(x, y, heading)] = v;
  c.goalMarks[VehicleStateIndex(x, y, kHeadingFree)] = v;
}

void SetAllHeadingsMark(SearchContext& c, int32_t x, int32_t y, int32_t mark) {
  if (!IsOnSearchGrid(x, y)) return;
  const uint8_t v = mark >= 255 ? kNoGoalMark : ClampGoalMark(mark);
  for (int32_t h = 0; h < kSearchHeadings; ++h) c.goalMarks[VehicleStateIndex(x, y, h)] = v;
}

bool IsHexBlockedForVehicle(const tclovek* vehicle, int32_t x, int32_t y) {
  const int cost = vehicle->footprintKind == 5 ? BigUnitStepCost(vehicle, x, y, 6, x, y)
                                                : UnitStepCost(vehicle, x, y, 6, x, y);
  if (cost == 0) return true;
  if (cost != -1) return false;
  TOccupantCounts counts;
  const int32_t occ = VehicleHexOccupancy(vehicle, x, y, counts);
  if (occ == -1) return counts.byState[2] + counts.byState[3] + counts.byState[4] > 0;
  return occ != 1;
}

void MarkVehicleHexGoal(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return;
  SetAllHeadingsMark(c, x, y, 0);
  if (!IsHexBlockedForVehicle(vehicle, x, y)) return;
  const int32_t rings = defmicrologic.substTargetCount;
  for (int32_t r = 1; r <= rings && r < kSearchCols; ++r)
    ForEachMapRingHex(x, y, r,
                      [&](int32_t cx, int32_t cy) { SetAllHeadingsMark(c, cx, cy, r * defmicrologic.substTargetIncr); });
}

void MarkVehicleAreaGoal(SearchContext& c, int32_t n) {
  ForEachMapAreaHex(n, [&](int32_t x, int32_t y) { SetAllHeadingsMark(c, x, y, 0); });
}

namespace {

bool IsVehicleJobCode(TTaskCode code) { return code == '^' || code == '~'; }

void SetUpVehicleGoals(SearchContext& c, pjednotka vehicle, bool twoMode) {
  TTaskNode* t = vehicle->tasks;
  const TTaskCode code = t ? t->code : ' ';
  if (!IsVehicleJobCode(code)) {
    if (twoMode) InitTwoModeSearch(c);
    else InitVehicleSearch(c);
  }
  if (t && t->target) {
    t->x = t->target->x;
    t->y = t->target->y;
  }
  bool pushStart = true;
  bool setGoalPoint = true;
  switch (code) {
    case '6': case 'M': case 'P': case 'X': case 'a':
      if (t->param2 > 0) {
        MarkVehicleAreaGoal(c, t->param2);
        setGoalPoint = false;
      } else {
        MarkVehicleHexGoal(c, vehicle, t->x, t->y);
      }
      break;
    default: pushStart = false; break;
  }
  if (setGoalPoint && t) {
    c.goalX = t->x;
    c.goalY = t->y;
    c.heuristicWeight = kCheapestStep;
  }
  if (!pushStart) return;
  const int32_t heading = vehicle->dir % 6;
  if (twoMode) {
    const int32_t mode = vehicle->vehicle.movementType - 4;
    PushTwoModeNodeFar(c, vehicle->x, vehicle->y, heading, mode == 2 ? 2 : 1, true, 0, 0, 0);
  } else {
    PushVehicleNodeFar(c, vehicle->x, vehicle->y, heading, true, 0, 0, 0);
  }
}

}  // namespace

void SetUpVehicleSearch(SearchContext& c, pjednotka vehicle) { SetUpVehicleGoals(c, vehicle, false); }
void SetUpTwoModeSearch(SearchContext& c, pjednotka vehicle) { SetUpVehicleGoals(c, vehicle, true); }

}  // namespace zk
