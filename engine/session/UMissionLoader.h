// The mission description file and loading a mission for a new session.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {

// A mission that cannot be read: a missing or damaged description, a name that leaves the game
// folder. The message says which.
struct EMissionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads "Missions\<name>\description.txt" into the session; with readMap also its map state.
void ReadMissionDescription(const std::string& name, bool readMap);
// Loads a mission for a new session: description, map, colour profiles and the script.
void LoadMission(const std::string& name, bool readMap = true);

// A source list file ("SOURCE_CODES", "ENABLED"/"DISABLED" name pairs, "END_OF_SOURCE_CODES");
// with marks each name gets "+" (enabled) or "-" (disabled). A file that does not begin with
// "SOURCE_CODES" (or is missing) gives an empty list.
std::vector<std::string> ReadSourcesList(const std::string& path, bool marks);
// The same into the session's mission module list and library list.
void ReadSourcesList(const std::string& path);
void ReadLibrarySourcesList(const std::string& path);

// The archive name of a mission's own files: the name in lower case without leading "_", its
// first "\" and its first "_cont" ("__Am\Am05_cont" gives "amam05").
std::string MissionPakName(const std::string& mission);
// Whether a name from a description or a caller stays inside the game folder: relative, with no
// drive and no ".." part.
bool StaysInGameFolder(const std::string& name);
// The two letters of a campaign number (0 "Mp", 1 "Am", 2 "Ar", 3 "Ru", 4 "Ap"); empty for others.
std::string CampaignPrefix(int32_t campaign);

}  // namespace zk
