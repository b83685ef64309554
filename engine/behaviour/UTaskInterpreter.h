// The task interpreter: what an idle unit does with the head task of its queue.
#pragma once
#include "engine/world/UUnitTable.h"

namespace zk {

// Validates the head task of an idle unit and starts its action (or finishes it at once).
void ExecuteHeadTask(pjednotka u);

}  // namespace zk
