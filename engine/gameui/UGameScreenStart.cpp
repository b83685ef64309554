// The game's start through the game screen.
#include "engine/gameui/UGameScreenStart.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/graphics/MainWindow.h"
#include "engine/session/USessionLife.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/world/GameInit.h"
#include "engine/world/UUnitTable.h"

namespace zk {

int32_t GameScreenCurrentLook = 0;

namespace {

// The loading form over a start: shown with no picture and no mission texts, hidden again when the
// start is over (also when it fails).
class TLoadingScreen {
 public:
  TLoadingScreen() : form_(LoadingForm()) {
    if (!form_) return;
    form_->PictureName.clear();
    form_->SetMissionTexts(u"", u"", u"");
    // A screen of another size still showing (a caller that did not hide its own) keeps the
    // loading screen away, never the game.
    try {
      form_->Show();
    } catch (const EToolkitError& e) {
      LogWrite(LogEngine, std::string("Loading screen not shown: ") + e.what());
      form_->Hide();
      form_ = nullptr;
    }
  }
  ~TLoadingScreen() {
    if (form_) form_->Hide();
  }
  TLoadingScreen(const TLoadingScreen&) = delete;
  TLoadingScreen& operator=(const TLoadingScreen&) = delete;

 private:
  TLoadingForm* form_;
};

bool g_firstStartDone = false;

}  // namespace

int32_t LocalPlayerNation() {
  auto known = [](int32_t n) { return n >= 1 && n <= 3; };
  if (IsMultiplayer && LocalPlayerSide >= 0 && LocalPlayerSide <= 8 && known(MultiplayerTables.sideNation[LocalPlayerSide]))
    return MultiplayerTables.sideNation[LocalPlayerSide];
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (u && u->placed && u->side == LocalPlayerSide && known(u->nation)) return u->nation;
  }
  return 1;
}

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
    d.playerNation = LocalPlayerNation;
    return d;
  }();
  return r;
}

bool GameScreenStartGame(int32_t kind, const std::string& name, int32_t answer) {
  if (kind < kStartMission || kind > kStartTempSave) return false;
  TGameStartRoutines& r = GameStartRoutines();
  TLoadingScreen loading;
  LoadingStatusHook(0, "");
  if (!g_firstStartDone) {
    g_firstStartDone = true;
    LoadingStatusHook(420, "");
  }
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
