// Campaign variables (sets 0 and 1) and characters, and their state files.
#pragma once
#include <string>

namespace zk {

void ClearCampaignSet(int set);
// Loads a campaign-state file into the set (its variables; characters into set 0 only).
void LoadCampaignState(const std::string& path, int set);
// Writes set 0 and the characters.
void SaveCampaignState(const std::string& path);

}  // namespace zk
