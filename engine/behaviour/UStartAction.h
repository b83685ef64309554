// Starting the actions of units: a requested step or turn becomes the action's destination, time
// and map reservation (a blocked step a wait and nervousness), and the interaction actions (heal,
// repair, fire, enter a building and the others) and the forced moves (teleporting near a place or
// away from a blast, falling aside, stepping back) begin here.
//
// Fields: `action`, `actionTotal` (the action's time), `actionDone` (its second state),
// `actionFlag` (the start flag), `actionX`, `actionY`, `actionDir` (the teleport's place),
// `actionTarget` (the followed unit), `moveX`, `moveY` (the step destination), `stepDir`,
// `moveDir` (the destination's facing), `moveFlag` (the destination is held as well), `state`
// (the new-orders mark), `animState1` (the animation kind of action 11), `footprintKind` (the
// body kind), a vehicle's `movementType` (its movement mode) and `vehB` (its turn time).
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// Action codes started here.
enum : int32_t {
  kActionTurnLeft = 7,
  kActionTurnRight = 8,
  kActionWait = 9,
  kActionSwitchMode = 10,
  kActionAnimation = 11,
  kActionHeal = 14,
  kActionRepairVehicle = 15,
  kActionHelpConstruct = 19,
  kActionRepairBuilding = 20,
  kActionFire = 32,
  kActionFaceLeft = 33,
  kActionFaceRight = 34,
  kActionEnterBuilding = 36,
  kActionPushVehicle = 38,
  kActionTeleport = 45,
};

// The time of an animation of kind 1..33 (0 for another kind).
int32_t AnimationTime(int32_t kind);
// The ticks a unit with that engineering skill takes to enter a building of that kind.
int32_t EnterBuildingTime(int32_t skill, int32_t buildingKind);

void StartAction(pjednotka u);
bool TurnToFaceUnit(pjednotka u, const tclovek* other, int32_t time);
void StartStepBack(pjednotka u);
void FallAside(pjednotka u);
void StartIdleAnimation(pjednotka v);
void StartClosingAnimation(pjednotka v);
void StartHeal(pjednotka healer, pjednotka patient);
void StartPushVehicle(pjednotka person, pjednotka vehicle);
void StartRepairVehicle(pjednotka mechanic, pjednotka vehicle);
void StartRepairBuilding(pjednotka u, pjednotka building);
void StartHelpConstruct(pjednotka u, pjednotka building);
void StartEnterBuilding(pjednotka u, pjednotka building);
void StartAttack(pjednotka u, pjednotka target);
bool StartAttackPlace(pjednotka u, int32_t column, int32_t row);
void DeliverCarriedMaterial(pjednotka person, pjednotka store);
// Raises std::runtime_error "Base error while drop." when the store has no base.
void UnloadVehicleCargo(pjednotka vehicle, pjednotka store);
bool TryMoveUnitNear(pjednotka u, int32_t column, int32_t row, int32_t scatter);
void SendUnitAway(pjednotka u, int32_t distance, int32_t direction);

}  // namespace zk
