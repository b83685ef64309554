// Gives the world's info texts the answers of unit behaviour: the warning state of a unit, which
// persons are wild creatures, and the tasks of a building's queue.
#pragma once

namespace zk {

// Fills UnitInfoHooks; done once at start-up.
void InstallUnitInfoHooks();

}  // namespace zk
