// The battle flags of a mission script (map markers that give a side's units defence bonuses
// around them) and the strategy filter of the skirmish commander's scripts.
#pragma once
#include "engine/script/SScriptValue.h"

namespace zk {

// Registers built-ins 413 and 418 to 423.
void RegisterBattleFlagBuiltins();
// A skirmish strategy from [condition, step] pairs, with the steps each step needs first.
TScriptValue ConditionalStrategy(const TScriptValue& pairs);

}  // namespace zk
