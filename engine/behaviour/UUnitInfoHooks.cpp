/*
 * Wires unit behaviour's functions into UnitInfoHooks, so that world code can ask about units
 * through function slots.
 */
#include "engine/behaviour/UUnitInfoHooks.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/world/UUnitInfo.h"

namespace zk {

void InstallUnitInfoHooks() {
  UnitInfoHooks.unitWarningState = GetUnitWarningState;
  UnitInfoHooks.isWildCreature = IsWildCreature;
  UnitInfoHooks.taskAt = [](const tclovek* u, int32_t index, uint8_t& code, int32_t& p1,
                            int32_t& p2) {
    const TTaskNode* t = u ? u->tasks : nullptr;
    for (; t && index > 0; --index) t = t->next;
    // Past the queue's end or for a negative index, code, p1 and p2 stay untouched.
    if (!t || index < 0) return false;
    code = t->code;
    p1 = t->param1;
    p2 = t->param2;
    return true;
  };
}

}  // namespace zk
