// The base commander: has its units build every building of its build list that is missing,
// damaged or under construction, upgrade buildings to the listed kind, and research the listed
// technologies in suitable laboratories. It ends when nothing is left to do (unless told to
// continue) or when it has no units at all.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/commanders/UMcGyver.h"

namespace zk {

// Option 1: keep running when there is nothing to do.
constexpr int kMcBaseCont = 1;

void McBaseTick(int slot);
// Clears the unit number in every worker place of the tasks.
void ClearBaseTaskUnit(int32_t unitId, std::vector<TMcBaseTask>& tasks);
// The technology is allowed for the side and not yet researched.
bool McTechToResearch(int32_t side, int32_t tech);

}  // namespace zk
