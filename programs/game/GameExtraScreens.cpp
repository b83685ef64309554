// The smaller screens joined to the game: the credits (the main menu's credits command), the
// demo menu (shown in place of the main menu with DEMOMENU) and the outro, the help viewer and
// the avatar editor with the profile's avatar until the lobby gives its table.
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/gameui/UAvatarEditor.h"
#include "engine/gameui/UDialogLog.h"
#include "engine/graphics/MainWindow.h"
#include "engine/media/MMusic.h"
#include "engine/multiplayer/MGameForms.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/session/UMissionEnd.h"
#include "engine/ui/UCredits.h"
#include "engine/ui/UDevDialogs.h"
#include "engine/ui/UDemoMenu.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHelpForm.h"
#include "engine/ui/UMainMenu.h"
#include "platform/clock/Clock.h"
#include "platform/dialog/Dialog.h"
#include "platform/input/KeyCodes.h"
#include "platform/text/CodePage.h"
#include "programs/game/GameStartup.h"

namespace zk {

void InstallExtraScreenJoins() {
  auto& run = RunProgramHooks();
  auto createScreens = run.createScreens;
  run.createScreens = [createScreens] {
    if (createScreens) createScreens();
    CreateDemoMenu();
    CreateCreditsForm();
    CreateHelpForm();
    CreateAvatarEditor();
  };
  auto menuCommand = MainMenuHooks.command;
  MainMenuHooks.command = [menuCommand](int32_t id) {
    if (id == 585) {
      if (TMainMenu_ver2* menu = MainMenu()) menu->Hide();
      ShowCredits();
    } else if (menuCommand) {
      menuCommand(id);
    }
  };
  ToolkitHooks.creditsRunning = [] { return CreditsShowing; };
  MissionEndHooks().setDemoWon = [] { DemoGameWon = true; };
  DemoMenuHooks.startGame = [](int32_t kind, const std::string& name) {
    return FrontEndHooks.startGame && FrontEndHooks.startGame(kind, name);
  };
  DemoMenuHooks.command = [](int32_t id) {
    if (id == 950) PlayMusicTrack("zvuk.wav");
    // The element sizes file made anew from the look's pictures; a failure leaves the old file.
    if (id == 970) try {
        RebuildSizesTxt();
      } catch (const std::exception& e) {
        ShowMessageBox("Information", e.what());
      }
  };
  DemoMenuHooks.stopAllSounds = StopAllSounds;
  // F1 shows the diplomacy form; F5: the sound test plays "1.wav" and fades it out three seconds
  // later, the menu's frames going on meanwhile.
  static int32_t testSound = 0;
  static uint64_t testSoundEnd = 0;
  DemoMenuHooks.key = [](uint16_t key) {
    if (key == display::VK_F1) {
      mp::ShowDiplomacy();
      return;
    }
    if (key != display::VK_F5) return;
    if (testSound > 0) SoundSystem().StopFaded(testSound);
    testSound = SoundSystem().PlaySound("1.wav", false, 0, false);
    testSoundEnd = MonotonicMs() + 3000;
  };
  DemoMenuHooks.tick = [] {
    if (testSound <= 0 || MonotonicMs() < testSoundEnd) return;
    SoundSystem().StopFaded(testSound);
    testSound = 0;
  };
  // Until the lobby gives its player table: the local player in slot 0 with the profile's avatar.
  AvatarEditorHooks.localSlot = [] { return 0; };
  AvatarEditorHooks.player = [](int32_t) {
    TAvatarPlayer p;
    p.name = GetProfileName();
    if (ProfileKey) {
      p.sex = uint8_t(ProfileKey->ReadInt("AVSex", 0) == 1 ? 1 : 0);
      p.parts = AvatarStringParts(ProfileKey->ReadString("AVSettings", ""));
    }
    return p;
  };
}

}  // namespace zk
