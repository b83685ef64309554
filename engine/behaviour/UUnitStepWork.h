// The actions of working buildings in the unit step, and of the vehicles they take apart.
#pragma once
#include "engine/world/UUnitTable.h"

namespace zk {

void FactoryProductionTick(pjednotka factory);  // action 23
void ResearchTick(pjednotka lab);               // action 26
void OilPlantTick(pjednotka plant);             // action 28
void SuspendedTick(pjednotka building);         // action 30
void WaitingForMaterialTick(pjednotka building);  // action 49
void StandbyTick(pjednotka building);           // action 31
// Action 51: a vehicle driving into the factory that takes it apart (`actionTarget`); ends the
// vehicle's step.
void DriveIntoDismantlingTick(pjednotka vehicle);
void DismantleTick(pjednotka factory);          // action 52
// Action 53: a finished behemoth site gives way to the vehicle; the building is destroyed at once
// (its record is gone when this returns).
void BehemothSiteBecomesVehicle(pjednotka building);

}  // namespace zk
