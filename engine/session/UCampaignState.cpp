/*
 * Passes requests to clear, load and save campaign sets on to hooks kept in one shared object. A
 * request whose hook is not set does nothing and reports no error, so the hooks must be in place
 * before the first request.
 */
#include "engine/session/UCampaignState.h"

namespace zk {

TCampaignStateHooks& CampaignStateHooks() {
  static TCampaignStateHooks hooks;
  return hooks;
}

THookSlots CampaignStateHookSlots() {
  const auto& h = CampaignStateHooks();
  return {{"clearSet", HookSet(h.clearSet)}, {"loadState", HookSet(h.loadState)}, {"saveState", HookSet(h.saveState)}};
}

void ClearCampaignSet(int set) {
  if (CampaignStateHooks().clearSet) CampaignStateHooks().clearSet(set);
}

void LoadCampaignState(const std::string& path, int set) {
  if (CampaignStateHooks().loadState) CampaignStateHooks().loadState(path, set);
}

void SaveCampaignState(const std::string& path, int set, bool pack) {
  if (CampaignStateHooks().saveState) CampaignStateHooks().saveState(path, set, pack);
}

}  // namespace zk
