// The end of an action whose progress reached its total: chaining the next action, or the return
// to idle.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UPlacement.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitStats.h"

namespace zk {

namespace {

void ReturnToIdle(pjednotka u) {
  u->action = 0;
  u->actionDone = 0;
  u->actionFlag = true;
  u->state = u->unitMode && !IsBuildingUnit(u) && IsUnitUsable(u) ? 3 : 4;
}

// Actions 1..3: a person pushing the vehicle starts its next push, or stops when it no longer
// stands behind it.
void EndForwardStep(pjednotka u) {
  if (!IsVehicleUnit(u)) return;
  if (pjednotka pusher = FindVehiclePusher(u)) {
    pusher->actionDone = 1;
    pusher->actionTotal = 100;
  }
}

// The siberite rocket's countdown: above 174 it goes off and leaves its spent remainder.
bool RocketCountdown(pjednotka u) {
  u->noStop += 20;
  if (u->noStop > 174) {
    ResolveHit(u, nullptr, u->actionX, u->actionY, true, 0);
    if (IsVehicleUnit(u)) u->vehicle.weapon = u->vehicle.weapon == 8 ? 15 : 55;
    return false;
  }
  if (IsUnitUsable(u)) {
    SetUnitAction(u, 55, 1, 20);
    return true;
  }
  return false;
}

}  // namespace

void FinishUnitAction(pjednotka u) {
  if (!u) return;
  const int32_t a = u->action;
  if (a >= 1 && a <= 3) EndForwardStep(u);
  if (IsVehicleUnit(u) && u->vehicle.movementType == 7) {
    if ((a >= 1 && a <= 6) || a == 12) u->animState3 = 1;
    if (a == 13) u->animState3 = 0;
  }
  switch (a) {
    case 39:
      if (IsVehicleUnit(u) && u->vehicle.weapon >= 1 && u->vehicle.weapon <= 200)
        SetUnitAction(u, 40, 1, defvehicles.weapons[u->vehicle.weapon].attack.frequency2);
      return;
    case 42:
      if (IsUnitUsable(u)) {
        SetUnitAction(u, 43, 0, 10);
        return;
      }
      break;
    case 22:
      if (IsPersonUnit(u)) SetHumanClass(u, u->person.otherA);
      break;
    case 23:
      if (IsBuildingUnit(u) && u->building.construct[0] != 0) {
        SetUnitAction(u, 24, 1, 105);
        return;
      }
      break;
    case 45: case 46:
      SetUnitAction(u, 9, 1, 10);
      return;
    case 55:
      if (RocketCountdown(u)) return;
      break;
    case 21:
      if (IsPersonUnit(u) || IsVehicleUnit(u)) LoopExclamation(u, 9, 35, false);
      if (pjednotka h = FindNearestFreeHumanOfSide(u->x, u->y, u->side)) LoopExclamation(h, 9, 28, false);
      break;
    default: break;
  }
  ReturnToIdle(u);
}

}  // namespace zk
