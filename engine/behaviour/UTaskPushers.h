// Small routines of the task interpreter and the action code that push a task in front of a
// unit's queue (with the unit's own queue flag).
#pragma once
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

// A carrier that must deliver (forced, a person with a load that is not an artifact, or a
// vehicle with at least 100 aboard) gets a task "V" to the nearest store of its side. False when
// it need not deliver or its side has no store (the task is then taken out again).
bool PushDeliverCargoTask(pjednotka u, bool force);
// When the head task's place (its target's position, else its x, y) is more than 2 hexes away, a
// task "P" to that place goes in front; true then.
bool PushApproachTask(pjednotka u);
// The unit, and every held person or vehicle of a friendly side on the rings 1..radius around
// (x, y), gets a task "+" (x, y, radius) in front, unless its head task is "M" or "p".
void PushClearAreaTasks(pjednotka u, int32_t x, int32_t y, int32_t radius);

}  // namespace zk
