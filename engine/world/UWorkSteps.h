// One working tick of a unit on another: healing a person, repairing a vehicle, constructing,
// repairing or raising a building, researching, producing and training. A step adds the worker's
// work value to the target's lives or progress counter, credits the worker's experience, keeps
// the target's friendly-damage balance and announces completion. Unit behaviour calls one step
// per working tick.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// The friendly-damage balance of a target that a worker gave the amount d: true when the step's
// experience grant is to be made (a friend, and the target's balance is not negative).
bool CreditWorkBalance(const tclovek* worker, pjednotka target, int32_t d);

void HealPerson(pjednotka healer, pjednotka person);
void RepairVehicle(pjednotka mechanic, pjednotka vehicle);
void ConstructionStep(pjednotka worker, pjednotka building);
void RepairOrUpgradeBuilding(pjednotka worker, pjednotka building);
void ResearchStep(pjednotka scientist, pjednotka lab);
void ProductionStep(pjednotka worker, pjednotka factory, bool silent);
void CreditWorkExperience(pjednotka person, pjednotka building);

}  // namespace zk
