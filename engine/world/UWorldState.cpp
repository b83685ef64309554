/*
 * Returns the world model to a clean start by calling the modules' resets in turn, units before
 * the map they stand on, and clears the map-loading flag last.
 */
#include "engine/world/UWorldState.h"

#include "engine/world/UAreas.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USideContacts.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk {

void ResetWorldModel() {
  ResetUnitObjects();
  ResetUnitTable();
  ResetAreas();
  ResetHexMap();
  ResetGroundCover();
  ResetSight();
  ResetSideContacts();
  ResetExplosions();
  MapLoadingFlag = false;
}

}  // namespace zk
