/*
 * Starts the mission that follows a campaign save. The save's node is looked up in the tree, its
 * outcome number picks the next mission from the campaign record, and that mission's map is loaded
 * before the rest of the session is prepared. The definition and the tree must match the save's
 * prefix before the lookup, so another campaign is loaded first when needed.
 */
#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace zk {

void StartCampaignMission(const std::string& saveName, int32_t number, bool keep) {
  TGameSessionState& s = GameSession();
  s.starting = true;
  CheckCampaignSaveName(saveName);
  if (s.campaignPrefix.empty() || !fs::FileNameStartsWith(saveName, s.campaignPrefix))
    LoadCampaignDefinition(saveName.substr(0, 2));
  ResetSessionState();
  tcampsave* save = LoadCampaignSaveByName(saveName);
  if (!save) throw EReadException("Campaign save " + saveName + " not found");
  s.currentCampaignSave = save;
  s.currentCampaignSaveName = saveName.size() > 4 && fs::SameFileName(saveName.substr(saveName.size() - 4), ".txt")
                                  ? saveName.substr(0, saveName.size() - 4)
                                  : saveName;
  // The root stands for no won mission, so its state comes from the campaign's Start.txt and not
  // from the profile's folder.
  s.stateInputFile = save->parent ? CampaignSavesFolder() + saveName
                                  : GameFullPath("Campaigns\\" + s.campaignPrefix + "\\Start.txt");
  s.stateOutputFile.clear();

  const tcampaign& campaign = CampaignRecord();
  if (!keep) {
    const int32_t from = std::clamp(save->mission, 0, kCampaignMaxMission);
    // The number is brought into 1 to nextCount: 3 with a count of 2 becomes 2, and a count of 0
    // still gives 1. With keep set it is used as given.
    number = std::max(std::min(number, campaign.missions[static_cast<size_t>(from)].nextCount), 1);
  }
  s.campaignMissionNumber = number;
  const int32_t mission = NextCampaignMission(save, number);
  // The range is tested first, so the index is valid when the map is read.
  if (mission < 1 || mission > kCampaignMaxMission || campaign.missions[static_cast<size_t>(mission)].map.empty())
    throw EReadException("Campaign save " + saveName + " leads to no mission of campaign " + s.campaignPrefix);
  const TCampaignMission& next = campaign.missions[static_cast<size_t>(mission)];
  // The map names a folder of the campaign's missions and nothing outside it.
  const bool plainMap = next.map.find("..") == std::string::npos && next.map.find_first_of("\\/:") == std::string::npos;
  if (!plainMap) throw EReadException("Campaign " + s.campaignPrefix + ": map \"" + next.map + "\" is not a plain folder name");
  s.subCampaign = next.subCampaign;

  LoadMission("__" + s.campaignPrefix + "\\" + next.map);
  LoadingStatusHook(434, "");
  ResetMissionStartState();
  ClearWorldEffects();
  PrepareLoadedSession();
  LoadingStatusHook(435, "");
  s.starting = false;
}

void RestartCampaignMission(const std::string& saveNameWithoutTxt, int32_t number) {
  StartCampaignMission(saveNameWithoutTxt + ".txt", number, false);
}

}  // namespace zk
