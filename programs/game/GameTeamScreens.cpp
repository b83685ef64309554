// The script's questions and the team screens joined to the game: the query, the objectives
// window, the team selection and the experience distribution shown for the script, the forces
// review and the objectives of the game screen's tool buttons, the dialogue log filled from the
// world, the script, the session and the sound, and the missing-archive prompt.
#include "engine/foundation/PZerkInit.h"
#include "engine/gameui/UDialogLog.h"
#include "engine/gameui/UForcesReview.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UScriptDialogs.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/media/MUnitSounds.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/USaveLists.h"
#include "engine/session/USessionState.h"
#include "programs/game/GameStartup.h"

namespace zk {

void InstallTeamScreenJoins() {
  InstallDialogLogJoins();
  InstallScriptDialogJoins();
  SoundInterfaceHooks().addLogLine = [](const std::u16string& line) {
    AddDialogLogEntry(nullptr, line, kLogDialogue, kJumpNone, 0, 0);
  };
  // A new mission or a loaded game forgets the dialogs the last one still had waiting.
  SessionHooks().clearDialogLog = [] {
    ClearDialogLog();
    PendingScriptDialogs().clear();
  };
  auto& run = RunProgramHooks();
  auto createScreens = run.createScreens;
  run.createScreens = [createScreens] {
    if (createScreens) createScreens();
    CreateTeamForms();
    CreateReviewForm();
    InstallRestartPrompt();
  };
  // The tool buttons' forces review and objectives window.
  auto openScreen = GameScreenHooks.openScreen;
  GameScreenHooks.openScreen = [openScreen](int32_t command) {
    if (command == kCmdForcesReview) OpenForcesReview();
    else if (command == kCmdObjectives) ShowMissionObjectives(SessionRecords.objectiveLines);
    else if (openScreen) openScreen(command);
  };
}

}  // namespace zk
