// Starting, restarting and closing the game session.
#pragma once
#include <string>

namespace zk {

void StartMission(const std::string& name);
void StartMultiplayerMission();
void StartCampaignMission(const std::string& saveName, int32_t number, bool keep);
void RestartCampaignMission(const std::string& saveNameWithoutTxt, int32_t number);
void LoadSavedGame(const std::string& name);
// Loads the saved game archive at a native path (for the tools): nothing is copied and nothing is
// written. A name that does not end in ".zkp" or a missing file raises EInOutError.
void LoadSavedGameFile(const std::string& path);
void RestartMission();
void ResumeTempSave();
void CloseGameSession();

// The shared steps of the starts.
void ResetSessionState();
void ResetMissionStartState();
void ClearWorldEffects();
void PrepareLoadedSession();

}  // namespace zk
