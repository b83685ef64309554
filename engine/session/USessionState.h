// The state of the one game session of the program: what the life cycle, the tick, the mission
// end and the saves share. One instance; a new session starts only after the last one closed.
#pragma once
#include "engine/foundation/PLang.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

struct tcampsave;  // a node of the campaign-save tree

struct TGameSessionState {
  bool ready = false;     // set last by every start, cleared first by CloseGameSession
  bool starting = false;  // while StartMission or StartCampaignMission runs
  int32_t missionEndCode = 0;
  std::string campaignPrefix = "Am";
  std::string missionName;

  // The mission description.
  std::vector<std::string> missionModules;  // "+name" enabled, "-name" disabled
  std::vector<std::string> libraries;
  int32_t campaignNumber = 0;
  int32_t missionNumber = 0;
  bool nonCampaign = true;
  std::string author;
  std::string inputName, outputName;
  bool inputOutput = false;
  std::string missionTextFile;
  TUnicodeStringList missionTexts;
  TUnicodeStringList hintTexts;
  std::string missionPakName;

  bool quickRestartSave = false;  // "___tmp" exists
  tcampsave* currentCampaignSave = nullptr;
  int32_t campaignMissionNumber = 1;
  int32_t subCampaign = 0;
  std::string stateInputFile, stateOutputFile;
  bool loadedPlayerSave = false;
  std::string mapChangeMission;
  bool mapChangePending = false;
  std::string rememberedCampaignSave;

  int32_t cameraTargetUnit = 0;
  int32_t cameraTargetX = -1, cameraTargetY = -1;
  TUnicodeStringList objectives[2];
  std::array<std::u16string, 15> messageLines;
  int32_t messageLineCount = 0;
  std::string missionSoundPak, groundDataPak;
  int16_t musicHold = 0;
  uint32_t last50msJob = 0;  // shared by the tick and the frame work (milliseconds)
  bool gamePaused = false;
  bool wasPaused = false;  // the game was paused when it was saved: it loads paused
};

TGameSessionState& GameSession();
// Back to the program-start values (tests).
void ResetGameSessionState();

}  // namespace zk
