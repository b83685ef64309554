// Saved games: one archive a save with its description, map state, script state, dialogue log,
// unit identifiers, input and preview.
#pragma once
#include <string>

namespace zk {

// Restores the world, the script state and the dialogue log from the mounted save "name".
void ReadSavedGame(const std::string& name, bool exists);
// Writes the save "name" of the running session; false (with the reason) when it failed, and
// then any older save of that name is still there.
bool WriteSavedGame(const std::string& name, std::string& error);

}  // namespace zk
