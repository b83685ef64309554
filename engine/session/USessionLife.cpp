#include "engine/session/USessionLife.h"

namespace zk {

void StartMission(const std::string&) {}
void StartMultiplayerMission() {}
void LoadSavedGame(const std::string&) {}
void RestartMission() {}
void ResumeTempSave() {}
void CloseGameSession() {}
void ResetSessionState() {}
void ResetMissionStartState() {}
void ClearWorldEffects() {}
void PrepareLoadedSession() {}

}  // namespace zk
