// One tick of one placed unit: its housekeeping, the end of a finished action, the next action
// from its task queue, and one tick of progress of the running action. A unit runs one action at a
// time (`action` 0..60 with `actionTotal`, `actionDone` and `actionFlag`).
#pragma once
#include "engine/world/UUnitTable.h"

namespace zk {

void StepUnit(pjednotka u);
// Moves the nine part units of a behemoth (a vehicle of chassis class 2) with it.
void MoveBehemothParts(pjednotka v);
// Ends (or chains) the action of a unit whose progress reached its total.
void FinishUnitAction(pjednotka u);

}  // namespace zk
