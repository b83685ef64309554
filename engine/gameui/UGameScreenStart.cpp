// The game's start through the game screen.
#include "engine/gameui/UGameScreenStart.h"

#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/graphics/MainWindow.h"
#include "engine/session/USessionLife.h"

namespace zk {

int32_t GameScreenCurrentLook = 0;

TGameStartRoutines& GameStartRoutines() {
  static TGameStartRoutines r = [] {
    TGameStartRoutines d;
    d.startMission = [](const std::string& name) { StartMission(name); };
    d.loadSavedGame = [](const std::string& name) { LoadSavedGame(name); };
    d.startMultiplayer = StartMultiplayerMission;
    d.restartMission = RestartMission;
    d.resumeTempSave = ResumeTempSave;
    d.closeGame = CloseGameSession;
    d.startCampaign = [](const std::string& save, int32_t answer) { StartCampaignMission(save, answer, false); };
    return d;
  }();
  return r;
}

bool GameScreenStartGame(int32_t kind, const std::string& name, int32_t answer) {
  if (kind < kStartMission || kind > kStartTempSave) return false;
  TGameStartRoutines& r = GameStartRoutines();
  IsMultiplayer = false;
  switch (kind) {
    case kStartMission: r.startMission(name); break;
    case kStartMultiplayer:
      IsMultiplayer = true;
      r.startMultiplayer();
      break;
    case kStartCampaign: r.startCampaign(name, answer); break;
    case kStartSavedGame: r.loadSavedGame(name); break;
    case kStartRestart: r.restartMission(); break;
    default: r.resumeTempSave(); break;
  }
  GameScreenCurrentLook = GameScreenLook(DisplaySettings.screenWidth, r.playerNation ? r.playerNation() : 1);
  return true;
}

bool GameScreenRestartGame(int32_t kind, const std::string& name) {
  GameStartRoutines().closeGame();
  return GameScreenStartGame(kind, name);
}

}  // namespace zk
