// The front end joined to the game: the menus' dialogs reach the query dialog, the game's start,
// the sound volumes, the drawing and game options and the mod's sounds; and the file commands of
// a running mission (save, load, quit with an interrupt save, leave) on the main window's path.
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/graphics/MainWindow.h"
#include "engine/media/MMusic.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/media/MUnitSounds.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameOptions.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"
#include "engine/ui/UMainMenu.h"
#include "engine/world/UExplosions.h"
#include "engine/world/U_Map.h"
#include "platform/text/CodePage.h"
#include "programs/game/GameStartup.h"

#include <exception>

namespace zk {
namespace {

int32_t g_sampleHandle = -1;

int32_t& VolumeOf(int which) {
  TSoundVolumes& v = SoundVolumes();
  return which == 0 ? v.music : which == 1 ? v.effects : v.speech;
}

// A game the player asked for: started, or the reason it did not start shown and nothing else.
bool StartGameAsked(int32_t kind, const std::string& name) {
  try {
    GameScreenStartGame(kind, name);
  } catch (const std::exception& e) {
    LogWrite(LogEngine, std::string("Game start failed: ") + e.what());
    if (GameSession().ready) CloseGameSession();
    ShowQueryDialog(AnsiToWide(e.what()), ChoicesAcknowledge(), true);
    return false;
  }
  if (!GameSession().ready) return false;
  CenterViewOnMap();
  return true;
}

void ReturnToMainMenu() {
  if (GameSession().ready) CloseGameSession();
  if (TMainMenu_ver2* menu = MainMenu()) menu->Show();
}

// Shows the browser; the chosen name, or empty when the player cancelled.
std::string AskSaveName(bool save) {
  TLoadForm* form = FrontEndForms().loadForm;
  if (!form) return {};
  form->SetSaveMode(save);
  form->MapListMode = false;
  if (form->ShowModal() != 485) return {};
  return form->ChosenName();
}

void SaveFailed(const std::string& error) {
  LogWrite(LogEngine, "Save failed: " + error);
  ShowQueryDialog(AnsiToWide(error), ChoicesAcknowledge(), true);
}

}  // namespace

void CenterViewOnMap() {
  if (!CurrentMap || !BackSurf) return;
  const TMapRect& b = CurrentMap->pixelBounds;
  ViewSize = {uint16_t(BackSurf->width & ~1), uint16_t(BackSurf->height & ~1)};
  ViewOrigin = {(b.Left + b.Right - ViewSize.width) / 2, (b.Top + b.Bottom - ViewSize.height) / 2};
  ClampViewport();
}

void RunGameFileCommand(int32_t command) {
  static bool running = false;
  if (running || !GameSession().ready) return;
  running = true;
  try {
    if (command == kCmdGameMenu && FrontEndForms().fileMenu) {
      FrontEndForms().fileMenu->RestartPointSaved = GameSession().quickRestartSave;
      command = FrontEndForms().fileMenu->ShowModal();
    }
    switch (command) {
      case kCmdSaveGame: {
        const std::string name = AskSaveName(true);
        std::string error;
        // The old save of that name stays until the new one is written whole.
        if (!name.empty() && !SaveGame(name, "", error)) SaveFailed(error);
        break;
      }
      case kCmdLoadGame: {
        const std::string name = AskSaveName(false);
        if (!name.empty()) {
          GameStartRoutines().closeGame();
          if (!StartGameAsked(kStartSavedGame, name)) ReturnToMainMenu();
        }
        break;
      }
      case kCmdQuitInterruptSave:
        if (ShowQueryDialog(GetText(604), ChoicesConfirm(), true) == 0) {
          std::string error;
          // The game is kept for later, or the player stays in it and is told why it was not.
          if (SaveGame(kInterruptSave, "", error)) QuitGame();
          else SaveFailed(error);
        }
        break;
      case kCmdLeaveGame: ReturnToMainMenu(); break;
      case kCmdQuitGame: QuitGame(); break;
      case kCmdRestartMission: GameScreenRestartGame(kStartRestart, ""); break;
      case kCmdBackToTempSave: GameScreenRestartGame(kStartTempSave, ""); break;
      default: break;
    }
  } catch (...) {
    running = false;
    throw;
  }
  running = false;
}

void ReturnToMenuAfterMission() {
  if (GameSession().ready && GameSession().missionEndCode != 0) ReturnToMainMenu();
}

void InstallFrontEndJoins() {
  TFrontEndHooks& h = FrontEndHooks;
  h.showQuery = ShowQueryDialog;
  h.startGame = StartGameAsked;
  // The campaign map is still to come: a campaign starts at its first mission.
  h.showCampaignMap = [](const std::string& prefix) {
    if (!StartGameAsked(kStartCampaign, prefix)) ReturnToMainMenu();
  };
  h.volume = [](int which) { return VolumeOf(which); };
  h.setVolume = [](int which, int32_t value) { VolumeOf(which) = value; };
  h.applyMusicVolume = ApplyMusicVolume;
  h.playSample = [](int which, int32_t volume) {
    TSoundSystem& s = SoundSystem();
    if (g_sampleHandle >= 0 && s.IsPlaying(g_sampleHandle)) {
      s.SetVolume(g_sampleHandle, volume);
      return;
    }
    const std::string sample = which == 1 ? "Effects\\People\\Weapons\\Am\\pistol.wav"
                                          : "Dialogs\\Am\\Exclamations\\EX_CA-ARM-2.wav";
    g_sampleHandle = s.PlaySound(sample, false, volume, false);
  };
  h.gameSpeed = [] { return ExplosionHooks.gameSpeed ? ExplosionHooks.gameSpeed() : 4; };
  h.setGameSpeed = [](int32_t speed) {
    if (ExplosionHooks.setGameSpeed) ExplosionHooks.setGameSpeed(speed);
  };
  h.drawOption = [](int option) { return DrawOption(option); };
  h.setDrawOption = [](int option, bool on) { EOptions[size_t(option)] = on ? 1 : 0; };
  h.saveDrawOptions = SaveDrawOptions;
  h.storeGameOptions = StoreGameOptions;
  h.applyGameOptions = ApplyGameOptions;
  h.gameRunning = [] { return GameSession().ready; };
  h.campaignSavePrefix = [] {
    const TGameSessionState& s = GameSession();
    return s.ready && !s.nonCampaign ? CampaignSavePrefix(s.campaignNumber, s.missionNumber) : std::string();
  };
  h.releaseSounds = [] { SoundSystem().Purge(); };
  h.modDataSwitched = [] {
    ReopenExtraSoundPaks();
    if (auto& choices = GlobalInitHooks().loadQuestionChoices) choices();
  };
}

}  // namespace zk
