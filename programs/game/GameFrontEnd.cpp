// The front end joined to the game: the menus' dialogs reach the query dialog, the game's start
// on the game screen, the sound volumes, the drawing and game options and the mod's sounds; the
// game screen reaches the file menu, the saved-game browser, the query dialog and the options.
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UCampForm.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UForcesReview.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/MainWindow.h"
#include "engine/media/MMusic.h"
#include "engine/multiplayer/MLobbyScreens.h"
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
#include "engine/ui/UHelpForm.h"
#include "engine/ui/UMainMenu.h"
#include "engine/world/UExplosions.h"
#include "engine/world/U_Map.h"
#include "platform/text/CodePage.h"
#include "programs/game/GameStartup.h"

#include <exception>

namespace zk {
namespace {

int32_t g_sampleHandle = -1;

// "The game could not be saved.", and the reason of the last save that failed until it is told.
constexpr int32_t kSaveFailedText = 623;
std::string& LastSaveFailure() {
  static std::string why;
  return why;
}

int32_t& VolumeOf(int which) {
  TSoundVolumes& v = SoundVolumes();
  return which == 0 ? v.music : which == 1 ? v.effects : v.speech;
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

// A game the player asked for: started on the game screen (the view on the middle of the map).
bool StartGameAsked(int32_t kind, const std::string& name) {
  if (!StartGameFromMenu(kind, name)) return false;
  CenterViewOnMap();
  return true;
}

// The help in place of the game screen, which keeps the game paced meanwhile (and closes the help
// when the mission ends), and then the game screen again.
void RunGameHelp() {
  THelpForm* help = HelpForm();
  TGameScreen* screen = GameScreen();
  if (!help || !screen) return;
  help->BackgroundTick = [screen] { screen->Tick(); };
  screen->Hide();
  help->ShowModal();
  help->BackgroundTick = nullptr;
  screen->Show();
}

// The game screen's in-game forms: the file menu, the saved-game browser, the query dialog and
// the options, the help and the message log; a game that does not start is logged and its reason shown.
void InstallGameScreenForms() {
  TGameScreenHooks& g = GameScreenHooks;
  g.runFileMenu = [] {
    TMenuFile* menu = FrontEndForms().fileMenu;
    if (!menu) return 0;
    menu->RestartPointSaved = GameSession().quickRestartSave;
    return menu->ShowModal();
  };
  g.runSaveLoadForm = [](bool saving, std::string& name) {
    name = AskSaveName(saving);
    return name.empty() ? 486 : 485;
  };
  g.askQuery = [](int32_t text, bool yesNo) {
    std::u16string shown = GetText(text);
    // "The game could not be saved." says why (a full disk, a folder that cannot be written, ...).
    if (text == kSaveFailedText && !LastSaveFailure().empty()) shown += u"\n" + AnsiToWide(LastSaveFailure());
    if (text == kSaveFailedText) LastSaveFailure().clear();
    return ShowQueryDialog(shown, yesNo ? ChoicesConfirm() : ChoicesAcknowledge(), true);
  };
  g.openScreen = [](int32_t command) {
    if (command == kCmdOptions && FrontEndForms().options) FrontEndForms().options->ShowModal();
    if (command == kCmdHelp) RunGameHelp();
  };
  g.startFailed = [](const std::string& why) {
    LogWrite(LogEngine, "Game start failed: " + why);
    ShowQueryDialog(AnsiToWide(why), ChoicesAcknowledge(), true);
  };
  // The reason goes into the log and with text 623, which the screen tells next.
  g.saveFailed = [](const std::string& why) {
    LogWrite(LogEngine, "Save failed: " + why);
    LastSaveFailure() = why;
  };
}

}  // namespace

void CenterViewOnMap() {
  const TGameScreen* screen = GameScreen();
  if (!CurrentMap || !screen) return;
  const TMapRect& b = CurrentMap->pixelBounds;
  ViewSize = {uint16_t(screen->View->Width & ~1), uint16_t(screen->View->Height & ~1)};
  ViewOrigin = {(b.Left + b.Right - ViewSize.width) / 2, (b.Top + b.Bottom - ViewSize.height) / 2};
  ClampViewport();
}

void InstallFrontEndJoins() {
  InstallGameScreenForms();
  TFrontEndHooks& h = FrontEndHooks;
  h.showQuery = ShowQueryDialog;
  h.startGame = StartGameAsked;
  // The campaign screen of the chosen campaign; cancelling it comes back to the main menu.
  h.showCampaignMap = [](const std::string& prefix) {
    TCampForm* form = CampaignForm();
    if (!form) {
      if (!StartGameAsked(kStartCampaign, prefix)) ReturnToMainMenu();
      return;
    }
    if (TMainMenu_ver2* menu = MainMenu()) menu->Hide();
    form->PendingCampaign = prefix;
    form->ReturnForm = MainMenu();
    form->Show();
  };
  h.menuMusic = [] { MusicState().menuMusicSuspended = false; };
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
  // Outside a game the speed is the one every mission starts with (the game's variables are set
  // up only by a start).
  h.gameSpeed = [] { return GameSession().ready && ExplosionHooks.gameSpeed ? ExplosionHooks.gameSpeed() : 4; };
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
  h.shortenName = [](const std::u16string& name) { return ShortPersonName(name); };
  h.modDataSwitched = [] {
    ReopenExtraSoundPaks();
    if (auto& choices = GlobalInitHooks().loadQuestionChoices) choices();
    // The screens of the game lay themselves out again for the new mod's interface.
    if (TVictoryForm* f = VictoryForm()) f->LayoutLook = -1;
    if (TDebrief* f = DebriefForm()) f->LayoutLook = -1;
    if (TMultiDebrief* f = MultiDebriefForm()) f->LayoutLook = -1;
    if (TCampForm* f = CampaignForm()) f->LayoutLook = -1;
    if (THelpForm* f = HelpForm()) f->LayoutMode = -1;
    if (TTeamForm* f = TeamForm()) f->LayoutStamp = -1;
    if (TSkillsUp* f = SkillsUpForm()) f->LayoutStamp = -1;
    if (TReview* f = ReviewForm()) f->LayoutStamp = -1;
    mp::RecreateMultiplayerScreens();
  };
}

}  // namespace zk
