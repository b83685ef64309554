// The in-game panels joined to the world: the hint slots of the world, the behaviour and the
// scripts add to the hint list; the selection and finished productions show the factory choices,
// which the command keys read. Installed once by the program's start-up, after the input joins.
#pragma once

namespace zk {

void InstallGamePanelJoins();

}  // namespace zk
