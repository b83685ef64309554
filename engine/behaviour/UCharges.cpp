#include "engine/behaviour/UCharges.h"

#include "engine/behaviour/UTaskPushers.h"

namespace zk {

// The special-hex table's charge writers (the world's special-hex module; its header's table count
// shares a name with the behaviour query of the same count).
void LayDelayedCharge(pjednotka person);
void LayRemoteCharge(pjednotka person);

void PlantFusedCharge(pjednotka u) {
  if (u) LayDelayedCharge(u);
}

void PlantRemoteCharge(pjednotka person) {
  if (IsPersonUnit(person) && person->person.charge == 0) LayRemoteCharge(person);
}

void WarnUnitsAround(pjednotka u, int32_t x, int32_t y, int32_t radius) {
  if (u) PushClearAreaTasks(u, x, y, radius);
}

}  // namespace zk
