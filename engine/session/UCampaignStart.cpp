#include "engine/session/USessionLife.h"

namespace zk {

void StartCampaignMission(const std::string&, int32_t, bool) {}
void RestartCampaignMission(const std::string&, int32_t) {}

}  // namespace zk
