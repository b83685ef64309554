// Joins the commanders to the subsystems below them at start-up: the map-state writer's record
// hooks, the order decoder's and the path search's commander questions, the units' notices and
// the script's commander waits, events and built-ins.
#pragma once

namespace zk {

// The one installer of the commanders' hooks, called from the program's start-up. The game
// tick's commander step is RunMcs, its session clearing ClearMcTable and its close KillAllMcs.
void InstallCommanderHooks();

}  // namespace zk
