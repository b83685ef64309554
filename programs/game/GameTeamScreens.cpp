// The script's questions and the team screens joined to the game: the query, the objectives
// window, the team selection and the experience distribution shown for the script, the dialogue
// log filled from the world, the script, the session and the sound, and the missing-archive prompt.
#include "engine/foundation/PZerkInit.h"
#include "engine/gameui/UDialogLog.h"
#include "engine/gameui/UScriptDialogs.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/media/MUnitSounds.h"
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
    InstallRestartPrompt();
  };
}

}  // namespace zk
