// The mission script's questions on the game screen: a question, the objectives window, the team
// selection and the experience distribution asked inside a tick wait here until the screen's next
// frame, outside the tick, shows them; the player's choice goes back as the answer order the
// script's thread waits for, so every machine hands the script the same answer in the same tick.
// Also the objectives window itself and the missing-archive prompt.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/SWorldBuiltins.h"

namespace zk {

struct TPendingScriptDialog {
  enum TKind { kQuery, kObjectives, kTeam, kSkills } kind = kQuery;
  int32_t question = 0;
  std::u16string text;
  std::vector<std::pair<int32_t, std::u16string>> options;  // a query's: number, text
  // The team selection's and the experience distribution's people, limits and points.
  TOpenPeopleChoice choice;
};
std::vector<TPendingScriptDialog>& PendingScriptDialogs();
// Shows every waiting dialog in turn and sends their answers; nothing while one is shown already.
// A question answered meanwhile (by another player's order) is skipped, and its dialog closes.
void ShowPendingScriptDialogs();

// The objectives window: each line starts with its mark ("N" new, "O" old, "T" caption, "X" struck
// through) followed by the text; at most 11 lines. The end-mission button is there only while the
// script allows it; pressing it raises the script's EndTheMissionRaised.
void ShowMissionObjectives(const std::vector<std::u16string>& lines);

// The archive layer's prompt for an archive it cannot find: the first choice re-executes the
// program itself ("skip": straight to the main menu), the second quits with error code 1.
void RestartGamePrompt(const std::string& archiveName);
void InstallRestartPrompt();
// The process image of this program (never a name looked up on the search path).
inline constexpr const char* kOwnProgramImage = "/proc/self/exe";

// Fills the script's and the world built-ins' question slots with these dialogs.
void InstallScriptDialogJoins();

}  // namespace zk
