// The script's part of a saved game: its running state ("vesk.txt") and the unit identifier list,
// given to the session's saved-game hooks at start-up.
#pragma once

namespace zk {

void InstallSavedGameScriptHooks();

}  // namespace zk
