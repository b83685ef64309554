// The actions of working buildings in the unit step.
#pragma once
#include "engine/world/UUnitTable.h"

namespace zk {

void FactoryProductionTick(pjednotka factory);  // action 23
void ResearchTick(pjednotka lab);               // action 26
void OilPlantTick(pjednotka plant);             // action 28
void SuspendedTick(pjednotka building);         // action 30
void WaitingForMaterialTick(pjednotka building);  // action 49

}  // namespace zk
