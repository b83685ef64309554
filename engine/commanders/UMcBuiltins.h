// The script built-ins that create commanders, hand them units and ask about them: WaitForMc to
// GetMcUnitsSpec's family, McBase, McMove, McRegistry, McRegistryChangeOptions, McCustom and
// GetBuildList, which lists a base's buildings in the form of a base commander's build list.
// McDefend, McAttack, McPatrol, McRepair and McWithdraw create the fighting and care commanders.
#pragma once
#include "engine/commanders/UMcUtils.h"
#include "engine/script/SScriptValue.h"

namespace zk {

// Registers the handlers with the script's dispatcher (once, at start-up).
void RegisterCommanderBuiltins();

// A script value as the commanders read their arguments; lists nested deeper than a few levels
// are read as their counts.
TMcArg McArgOf(const TScriptValue& value);

}  // namespace zk
