#include "engine/script/SCreationBuiltins.h"
#include "engine/script/SFilterBuiltins.h"
#include "engine/script/SOrderBuiltins.h"
#include "engine/script/SPersonTemplate.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/script/SWaypoints.h"
#include "engine/script/SWorldBuiltins.h"

namespace zk {

void RegisterMissionBuiltins() {
  RegisterServiceBuiltins();
  RegisterWaypointBuiltins();
  RegisterCreationBuiltins();
  RegisterFilterBuiltins();
  RegisterOrderBuiltins();
  RegisterPersonTemplateBuiltins();
  RegisterWorldBuiltins();
}

void ResetMissionBuiltinState() {
  InitUnitCreation();
  InitHumanCreation();
  InitVehicleCreation();
  InitBuildingCreation();
  ClearReservedBuildingIds();
}

}  // namespace zk
