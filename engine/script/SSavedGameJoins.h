// The script's part of a saved game: its running state ("vesk.txt"), the unit identifier list and
// loading the mission's code, given to the session's saved-game hooks at start-up.
#pragma once

namespace zk {

void InstallSavedGameScriptHooks();

}  // namespace zk
