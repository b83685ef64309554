// Campaign variables (sets 0 and 1) and characters, and their state files. The sets hold script
// values, so the mission script's module keeps them and fills these hooks at start-up; the
// session reaches them only through the calls below.
#pragma once
#include "engine/foundation/UHookSlots.h"

#include <functional>
#include <string>

namespace zk {

struct TCampaignStateHooks {
  std::function<void(int set)> clearSet;
  std::function<void(const std::string& path, int set)> loadState;
  std::function<void(const std::string& path, int set, bool pack)> saveState;
};
TCampaignStateHooks& CampaignStateHooks();
THookSlots CampaignStateHookSlots();

// Frees every variable and character of the set (0 progress, 1 start).
void ClearCampaignSet(int set);
// Clears the set and reads it from a campaign state file (a missing or empty file leaves it empty).
void LoadCampaignState(const std::string& path, int set);
// Writes the set as a campaign state file; packed into "<base>.zkp" when pack is set and the path
// lies in the player-profile folder.
void SaveCampaignState(const std::string& path, int set = 0, bool pack = false);

}  // namespace zk
