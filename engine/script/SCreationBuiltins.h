// The script's creation parameters (the uc_, hc_, vc_ and bc_ game variables and the fields of
// the creation records that scripts do not see), and the built-ins that create, place and remove
// units, crates and deposits.
#pragma once
#include "engine/world/UCreation.h"

#include <cstdint>

namespace zk {

// The fields of the creation records that no game variable shows.
struct TScriptCreationState {
  int16_t requestedId = 0;  // 0: the next free identifier
  int32_t lives = 1000;
  // person
  int32_t faceSeed = 0;
  uint8_t controlByte = 0;
  char characterCode = '@';
  // vehicle
  int32_t vehicleExtra = 0;
  // building
  int16_t buildingBase = -1;
  int32_t buildingExtra = 0;
};
TScriptCreationState& ScriptCreationState();

// The records of InitUc, InitHc, InitVc and InitBc.
void InitUnitCreation();
void InitHumanCreation();
void InitVehicleCreation();
void InitBuildingCreation();

// The creation records as the variables now describe them.
thumancreate HumanCreationRecord();
TVehicleCreate VehicleCreationRecord();
TBuildingCreate BuildingCreationRecord();

// Registers built-ins 44 to 66.
void RegisterCreationBuiltins();

}  // namespace zk
