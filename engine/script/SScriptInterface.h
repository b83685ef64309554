// What the mission script asks of the interface and the sound: questions to the player, speech,
// hints, the objectives window, the victory screen, the display's gamma and leaving the program.
//
// The simulation never waits on them. A question is shown through a hook and answered by an
// order text (the player's choice travels like any order, so every machine and every replay
// hands the script the same answer in the same tick); a speech lasts as long as the sound database
// says, whether or not a sound device plays it.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/script/SScriptVM.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zk {

// One line of the victory screen.
struct TMedalLine {
  std::u16string text;
  bool gained = false;
};
// What the victory screen shows (the mission result record).
struct TMissionResultRecord {
  std::u16string resultText;
  std::vector<TMedalLine> medals;  // at most four
  std::u16string fifthLine;
  bool savedAndLoaded = false;
};

// The interface's and the media's part; each slot may stay empty (the headless runner fills the
// ones it answers or records).
struct TScriptInterfaceHooks {
  // A question with its options (number in the full option list, text); the player's choice is
  // sent back with WriteQueryAnswer under the question number.
  void (*showQuery)(int32_t question, const std::u16string& text,
                    const std::vector<std::pair<int32_t, std::u16string>>& options) = nullptr;
  // A unit's dialogue line (radio: behind the radio sound), a sound without a speaker, an
  // interface sound. Playing only: how long a line lasts is the script's own business.
  void (*playDialogLine)(int32_t unit, const std::string& file, const std::u16string& subtitle, bool radio) = nullptr;
  void (*playScriptSound)(const std::string& file) = nullptr;
  void (*playInterfaceSound)(const std::string& file) = nullptr;
  // A hint (kinds 20 to 28 go to the message lines).
  void (*addHint)(const std::u16string& text, int32_t kind) = nullptr;
  // The objectives window on the objectives' display lines.
  void (*showMissionObjectives)() = nullptr;
  // The victory screen; its result is the form's. The screen stops every sound and plays the
  // victory music before it shows.
  int32_t (*showVictory)(const TMissionResultRecord& record) = nullptr;
  // The display's ramp (-1 keeps a value) and the stored "Gamma" and "Brightness" settings.
  void (*makeGammaRamp)(int32_t brightness, int32_t gamma) = nullptr;
  int32_t (*storedGamma)() = nullptr;
  int32_t (*storedBrightness)() = nullptr;
  // The view jumped to (x, y) (after the view origin was set).
  void (*viewJumped)(int32_t x, int32_t y) = nullptr;
  void (*quitGame)() = nullptr;
  // The n-th integer of the multiplayer game settings; false when there is none.
  bool (*multiplayerSetting)(int32_t n, int32_t& value) = nullptr;
};
TScriptInterfaceHooks& ScriptInterfaceHooks();
THookSlots ScriptInterfaceHookSlots();

// ---- questions ----

// The wait of a thread for the answer to its question (the handle is the question number).
inline constexpr uint8_t kWaitForAnswer = 6;

struct TScriptQuestion {
  std::u16string text;
  std::vector<std::pair<int32_t, std::u16string>> options;  // number in the full list, text
};
// Runs when the answer arrives, before the thread goes on; `option` is one of those offered.
using TQuestionAnswered = void (*)(TScriptThread& thread, const TScriptQuestion& question, int32_t option);

// Shows the question and makes the thread wait until its answer order arrives.
void AskScriptQuestion(TScriptThread& thread, TScriptQuestion question, TQuestionAnswered answered);
// The answer order of a player: an answer to no open question, or an option that was not
// offered, is dropped.
void AnswerScriptQuestion(int32_t question, int32_t option);
// A choice of people on a screen (the people-selection screen): the caller shows its screen
// under the returned question number; the answer order carries the chosen identifiers, and
// `answered` gets those of them that were offered, in the order chosen.
using TSelectionAnswered = void (*)(TScriptThread& thread, const std::vector<int32_t>& offered,
                                    const std::vector<int32_t>& chosen);
int32_t AskScriptSelection(TScriptThread& thread, std::vector<int32_t> offered, TSelectionAnswered answered);
// A choice on a screen that answers with numbers of its own (the skill chosen for each person):
// the caller shows its screen under the returned question number, and `answered` gets the numbers
// of the answer order as they stand.
using TNumbersAnswered = void (*)(TScriptThread& thread, const std::vector<int32_t>& numbers);
int32_t AskScriptNumbers(TScriptThread& thread, TNumbersAnswered answered);
void AnswerScriptSelection(int32_t question, const int32_t* ids, int32_t count);

// The open questions (not the people selections nor the choices answered with numbers) by number, and the number the next one takes:
// what a saved game keeps of them.
std::vector<std::pair<int32_t, TScriptQuestion>> OpenScriptQuestions();
int32_t NextScriptQuestionNumber();
void SetNextScriptQuestionNumber(int32_t number);
// Opens the question under its number again (the thread waiting for it was restored) and shows it.
void RestoreScriptQuestion(int32_t number, TScriptQuestion question, TQuestionAnswered answered);
// The same for a choice of people and a choice answered with numbers (their callers show the screen).
void RestoreScriptSelection(int32_t number, std::vector<int32_t> offered, TSelectionAnswered answered);
void RestoreScriptNumbers(int32_t number, TNumbersAnswered answered);

// Whether the question is still waiting for its answer.
bool ScriptQuestionOpen(uint32_t question);
void ResetScriptQuestions();

// ---- speech ----

// The length in ticks of a speech sound (from the sound database, which every machine shares; a
// sound it does not name lasts by its subtitle's length).
int32_t SpeechTicksOfFile(const std::string& file, const std::u16string& subtitle);
// The length of the speech with the handle, 0 when unknown.
int32_t ScriptSpeechTicks(uint32_t handle);
// A speech sound still runs (by its length) or a thread waits for one.
bool ScriptSpeechPlaying();
// SayLine: the handle of the unit's speech (0 or more), or -1.
int32_t SayLine(int32_t unit, const std::string& name, bool radio, bool force);
void ResetScriptSpeech();
// What a saved game keeps of the speeches: the next handle, the last speech's handle and the
// length and start tick of every speech still known (a thread waiting for one reads its length
// when its start wait ends).
struct TScriptSpeechRecord {
  uint32_t handle = 0;
  int32_t ticks = 0;
  int32_t startTick = 0;
};
struct TScriptSpeechState {
  uint32_t next = 1;
  uint32_t current = 0;
  std::vector<TScriptSpeechRecord> speeches;
};
TScriptSpeechState SavedScriptSpeeches();
void RestoreScriptSpeeches(const TScriptSpeechState& state);

// ---- mission texts ----

// The index of the first line of the mission text list equal to `line`, ignoring case; -1.
int32_t FindMissionTextLine(const std::u16string& line);
std::u16string UpperText(std::u16string text);

}  // namespace zk
