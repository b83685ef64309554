// The mission description file and loading a mission for a new session.
#pragma once
#include <string>
#include <vector>

namespace zk {

// Reads "Missions\<name>\description.txt" into the session; with readMap also its map state.
void ReadMissionDescription(const std::string& name, bool readMap);
void LoadMission(const std::string& name, bool readMap = true);

}  // namespace zk
