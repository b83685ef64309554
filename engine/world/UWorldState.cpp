#include "engine/world/UWorldState.h"

#include "engine/world/UAreas.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk {

void ResetWorldModel() {
  ResetUnitTable();
  ResetAreas();
  ResetHexMap();
  ResetGroundCover();
  MapLoadingFlag = false;
}

}  // namespace zk
