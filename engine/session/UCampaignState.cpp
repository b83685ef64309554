#include "engine/session/UCampaignState.h"

namespace zk {

void ClearCampaignSet(int) {}
void LoadCampaignState(const std::string&, int) {}
void SaveCampaignState(const std::string&) {}

}  // namespace zk
