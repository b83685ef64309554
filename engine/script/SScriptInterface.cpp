/*
 * Connects script threads with the player through questions that hold a thread until they are
 * answered, and through spoken lines whose length is known in ticks. A question is entered under a
 * number, the asking thread waits on that number, and the answer removes the entry, calls its
 * callback and lets the thread go on. SayLine finds a line in the mission texts, hands it to the
 * sound hooks and records a speech under a handle for later length queries. Open questions and
 * speeches live in two static tables, which can be listed, restored and reset as a whole.
 */
#include "engine/script/SScriptInterface.h"
#include "engine/world/UNameLookup.h"

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/SoundDatabase.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/session/USessionState.h"
#include "engine/world/UUnitTable.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <map>

namespace zk {
namespace scriptui {

// The callbacks tell the kind of entry: selection or numbers set means it is answered through
// AnswerScriptSelection, neither means a question with options for AnswerScriptQuestion.
struct TOpenQuestion {
  TScriptQuestion question;
  TQuestionAnswered answered = nullptr;
  std::vector<int32_t> offered;  // a selection of people
  TSelectionAnswered selection = nullptr;
  TNumbersAnswered numbers = nullptr;  // an answer of numbers, taken as it stands
};

struct TQuestionState {
  int32_t next = 1;  // question numbers run 1..9999 and round again
  std::map<int32_t, TOpenQuestion> open;
};
TQuestionState& Questions() {
  static TQuestionState state;
  return state;
}

struct TSpeech {
  int32_t ticks = 0;
  int32_t startTick = 0;
};
// Handles start at 1, so a current of 0 means that nothing has been spoken yet. The map is ordered
// by handle, and trimming it removes the lowest handle first.
struct TSpeechState {
  uint32_t next = 1;
  uint32_t current = 0;  // the handle of the last speech
  std::map<uint32_t, TSpeech> speeches;
};
TSpeechState& Speeches() {
  static TSpeechState state;
  return state;
}

// Speech lengths are counted at this fixed rate, whatever the game speed is.
constexpr int32_t kTicksPerSecond = 35;
// A line without a readable sound lasts two seconds and a tick for every two characters.
constexpr int32_t kSilentLineTicks = 2 * kTicksPerSecond;
// Speech handles kept for their lengths: far more than ever wait at once.
constexpr size_t kKeptSpeeches = 256;

char16_t UpperChar(char16_t c) {
  // Covers ASCII and the Latin-1 letters, whose capitals lie 32 below. 0xF7 is the division sign
  // and 0xFF has its capital outside Latin-1, so both stay as they are, like all characters above
  // them.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  return c;
}

int32_t TicksOfBytes(uint64_t bytes, uint32_t byteRate) {
  if (byteRate == 0) return 0;
  // Rounds up so that a wait does not end before the sound: 1500 at a rate of 1000 gives (52500 +
  // 999) / 1000 = 53 ticks, not 52.
  const uint64_t ticks = (bytes * kTicksPerSecond + byteRate - 1) / byteRate;
  return static_cast<int32_t>(std::min<uint64_t>(ticks, INT32_MAX));
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Indexed by the campaign number 0 to 4; SayLine maps other numbers to 0 before it reads the
// table.
const char* const kNationFolders[] = {"Mp", "Am", "Ar", "Ru", "Ap"};

std::string TwoDigits(int32_t n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace scriptui

TScriptInterfaceHooks& ScriptInterfaceHooks() {
  static TScriptInterfaceHooks hooks;
  return hooks;
}

THookSlots ScriptInterfaceHookSlots() {
  const auto& h = ScriptInterfaceHooks();
  return {
      {"showQuery", HookSet(h.showQuery)},
      {"playDialogLine", HookSet(h.playDialogLine)},
      {"playScriptSound", HookSet(h.playScriptSound)},
      {"playInterfaceSound", HookSet(h.playInterfaceSound)},
      {"addHint", HookSet(h.addHint)},
      {"showMissionObjectives", HookSet(h.showMissionObjectives)},
      {"showVictory", HookSet(h.showVictory)},
      {"makeGammaRamp", HookSet(h.makeGammaRamp)},
      {"storedGamma", HookSet(h.storedGamma)},
      {"storedBrightness", HookSet(h.storedBrightness)},
      {"viewJumped", HookSet(h.viewJumped)},
      {"quitGame", HookSet(h.quitGame)},
      {"multiplayerSetting", HookSet(h.multiplayerSetting)},
  };
}

namespace scriptui {

// A new open question; the thread waits for its answer.
scriptui::TOpenQuestion& OpenQuestion(TScriptThread& thread, int32_t& number) {
  auto& q = Questions();
  // The numbers go round; one still open is skipped.
  do {
    number = q.next;
    // After 9999 comes 1, so 0 is not handed out. The size test below ends the search when all
    // 9999 numbers are taken, as it would otherwise never finish.
    q.next = q.next >= 9999 ? 1 : q.next + 1;
  } while (q.open.count(number) != 0 && q.open.size() < 9999);
  thread.waitKind = kWaitForAnswer;
  thread.waitHandle = static_cast<uint32_t>(number);
  thread.waitCounter = 0;
  // The reference stays valid while other questions are added or removed, because map nodes do not
  // move; the callers fill the entry through it.
  TOpenQuestion& open = q.open[number];
  open = TOpenQuestion{};
  return open;
}

// The thread that waits for the question, or nullptr.
TScriptThread* WaitingThread(int32_t question) {
  for (auto& owned : ScriptScheduler().threads) {
    TScriptThread& t = *owned;
    if (t.alive && t.waitKind == kWaitForAnswer && t.waitHandle == static_cast<uint32_t>(question)) return &t;
  }
  return nullptr;
}

}  // namespace scriptui

void AskScriptQuestion(TScriptThread& thread, TScriptQuestion question, TQuestionAnswered answered) {
  int32_t number = 0;
  scriptui::TOpenQuestion& open = scriptui::OpenQuestion(thread, number);
  open.question = std::move(question);
  open.answered = answered;
  // Shown last, when the text, options and callback are already stored under the number.
  if (const auto& show = ScriptInterfaceHooks().showQuery) show(number, open.question.text, open.question.options);
}

// The number is returned and no hook is called, so presenting the selection is left to the caller;
// AskScriptNumbers works the same way.
int32_t AskScriptSelection(TScriptThread& thread, std::vector<int32_t> offered, TSelectionAnswered answered) {
  int32_t number = 0;
  scriptui::TOpenQuestion& open = scriptui::OpenQuestion(thread, number);
  open.offered = std::move(offered);
  open.selection = answered;
  return number;
}

int32_t AskScriptNumbers(TScriptThread& thread, TNumbersAnswered answered) {
  int32_t number = 0;
  scriptui::OpenQuestion(thread, number).numbers = answered;
  return number;
}

void AnswerScriptQuestion(int32_t question, int32_t option) {
  auto& q = scriptui::Questions();
  const auto it = q.open.find(question);
  // Late answers to closed questions and answers meant for the other kinds are dropped, as is an
  // option that was not offered; the thread then keeps waiting.
  if (it == q.open.end() || it->second.selection || it->second.numbers) return;
  const auto& offered = it->second.question.options;
  if (std::none_of(offered.begin(), offered.end(), [option](const auto& o) { return o.first == option; })) return;
  // The entry is moved out and erased before the callback, so the callback sees the question
  // closed and a second answer with this number finds nothing. If the waiting thread is gone, the
  // question closes without a callback.
  const scriptui::TOpenQuestion open = std::move(it->second);
  q.open.erase(it);
  if (TScriptThread* t = scriptui::WaitingThread(question)) {
    if (open.answered) open.answered(*t, open.question, option);
    t->waitKind = 0;
  }
}

void AnswerScriptSelection(int32_t question, const int32_t* ids, int32_t count) {
  auto& q = scriptui::Questions();
  const auto it = q.open.find(question);
  if (it == q.open.end() || (!it->second.selection && !it->second.numbers)) return;
  const scriptui::TOpenQuestion open = std::move(it->second);
  q.open.erase(it);
  if (open.numbers) {
    if (TScriptThread* t = scriptui::WaitingThread(question)) {
      // Numbers are passed on unchecked, duplicates included; a negative count becomes an empty
      // list.
      open.numbers(*t, std::vector<int32_t>(ids, ids + std::max(count, 0)));
      t->waitKind = 0;
    }
    return;
  }
  // Only offered people count, each once.
  std::vector<int32_t> chosen;
  // The order of the answer is kept: with 4, 7 and 9 offered, an answer of 7, 2, 7, 4 gives 7, 4.
  // An empty choice is still passed to the callback.
  for (int32_t i = 0; i < count; ++i)
    if (std::find(open.offered.begin(), open.offered.end(), ids[i]) != open.offered.end() &&
        std::find(chosen.begin(), chosen.end(), ids[i]) == chosen.end())
      chosen.push_back(ids[i]);
  if (TScriptThread* t = scriptui::WaitingThread(question)) {
    open.selection(*t, open.offered, chosen);
    t->waitKind = 0;
  }
}

// Lists only questions with options, in ascending number order. Selections and number requests are
// left out.
std::vector<std::pair<int32_t, TScriptQuestion>> OpenScriptQuestions() {
  std::vector<std::pair<int32_t, TScriptQuestion>> list;
  for (const auto& [number, open] : scriptui::Questions().open)
    if (!open.selection && !open.numbers) list.emplace_back(number, open.question);
  return list;
}

int32_t NextScriptQuestionNumber() { return scriptui::Questions().next; }
void SetNextScriptQuestionNumber(int32_t number) {
  // A number outside 1 to 9999 restarts the round at 1.
  scriptui::Questions().next = number >= 1 && number <= 9999 ? number : 1;
}

// Puts a question back under its old number and shows it again. No thread is touched: the one that
// waits must already hold this number as its waitHandle, or the answer will not reach it. An entry
// already open under the number is replaced.
void RestoreScriptQuestion(int32_t number, TScriptQuestion question, TQuestionAnswered answered) {
  scriptui::TOpenQuestion& open = scriptui::Questions().open[number];
  open = scriptui::TOpenQuestion{};
  open.question = std::move(question);
  open.answered = answered;
  if (const auto& show = ScriptInterfaceHooks().showQuery) show(number, open.question.text, open.question.options);
}

// Unlike a restored question, this does not call showQuery.
void RestoreScriptSelection(int32_t number, std::vector<int32_t> offered, TSelectionAnswered answered) {
  scriptui::TOpenQuestion& open = scriptui::Questions().open[number];
  open = scriptui::TOpenQuestion{};
  open.offered = std::move(offered);
  open.selection = answered;
}

void RestoreScriptNumbers(int32_t number, TNumbersAnswered answered) {
  scriptui::TOpenQuestion& open = scriptui::Questions().open[number];
  open = scriptui::TOpenQuestion{};
  open.numbers = answered;
}

bool ScriptQuestionOpen(uint32_t question) {
  return scriptui::Questions().open.count(static_cast<int32_t>(question)) != 0;
}

// Threads that still wait for an answer are not released here, and numbering starts again at 1.
void ResetScriptQuestions() { scriptui::Questions() = scriptui::TQuestionState{}; }

int32_t SpeechTicksOfFile(const std::string& file, const std::u16string& subtitle) {
  // The sound database is game data every machine shares; a sound file a machine may or may not
  // have never decides how long a thread waits.
  for (const std::string& folder : {"Dialogs" + PakLanguageValues().LanguageFolderSuffix, std::string("Dialogs\\")}) {
    // The language's folder is tried first, then the common one; a length of 0 or less counts as
    // not found.
    const int64_t ms = SoundDurationMs(folder + file + ".wav");
    if (ms > 0) return std::max<int32_t>(1, scriptui::TicksOfBytes(static_cast<uint64_t>(ms), 1000));
  }
  // A subtitle of 41 characters gives 70 + 20 = 90 ticks.
  return scriptui::kSilentLineTicks + static_cast<int32_t>(subtitle.size() / 2);
}

int32_t ScriptSpeechTicks(uint32_t handle) {
  const auto& s = scriptui::Speeches().speeches;
  const auto it = s.find(handle);
  // A handle that was never given or has been trimmed away has length 0.
  return it == s.end() ? 0 : it->second.ticks;
}

bool ScriptSpeechPlaying() {
  auto& s = scriptui::Speeches();
  const auto it = s.speeches.find(s.current);
  // A speech of 53 ticks begun at tick 1000 plays through tick 1052. Even after that, a living
  // thread with waitKind 2 or 3 counts as speech.
  if (it != s.speeches.end() && ScriptScheduler().gameTick < it->second.startTick + it->second.ticks) return true;
  for (const auto& t : ScriptScheduler().threads)
    if (t->alive && (t->waitKind == 2 || t->waitKind == 3)) return true;
  return false;
}

void ResetScriptSpeech() { scriptui::Speeches() = scriptui::TSpeechState{}; }

TScriptSpeechState SavedScriptSpeeches() {
  const auto& sp = scriptui::Speeches();
  TScriptSpeechState state{sp.next, sp.current, {}};
  for (const auto& [handle, speech] : sp.speeches) state.speeches.push_back({handle, speech.ticks, speech.startTick});
  return state;
}

void RestoreScriptSpeeches(const TScriptSpeechState& state) {
  auto& sp = scriptui::Speeches();
  sp = scriptui::TSpeechState{};
  sp.next = state.next;
  sp.current = state.current;
  for (const TScriptSpeechRecord& r : state.speeches) {
    sp.speeches[r.handle] = {r.ticks, r.startTick};
    // Trimmed after each record, so a longer saved list ends with its highest 256 handles.
    if (sp.speeches.size() > scriptui::kKeptSpeeches) sp.speeches.erase(sp.speeches.begin());
  }
}

std::u16string UpperText(std::u16string text) {
  for (char16_t& c : text) c = scriptui::UpperChar(c);
  return text;
}

// Compares whole lines without regard to case and returns the first match, or -1.
int32_t FindMissionTextLine(const std::u16string& line) {
  const TUnicodeStringList& texts = GameSession().missionTexts;
  const std::u16string key = UpperText(line);
  for (int i = 0; i < texts.Count(); ++i)
    if (UpperText(texts.GetString(i)) == key) return i;
  return -1;
}

// Returns the speech handle, or -1 when no speech was recorded. That includes negative units,
// whose sound may still play, and skipped dialogue. A positive unit must be a person, and force
// does not lift that rule; it only lets a person speak who is still arriving or is dying.
int32_t SayLine(int32_t unit, const std::string& name, bool radio, bool force) {
  const tclovek* u = nullptr;
  if (unit == 0) return -1;
  if (unit > 0) {
    u = unit <= kMaxUnits ? UnitById(unit) : nullptr;
    if (!IsPersonUnit(u)) return -1;
    // A person still to arrive (its arrival tick ahead) cannot speak yet.
    const bool arriving = u->animState3 > 0 && u->animState3 >= ScriptScheduler().gameTick;
    if (!force && (arriving || (u->lives <= kLivesDying && !IsWoundedButAble(u)))) return -1;
  }
  const TUnicodeStringList& texts = GameSession().missionTexts;
  // The name is looked up as a "$ " heading line; the spoken text is the line after it, without
  // its first two characters. A missing or shorter line gives an empty text, and the speech still
  // goes ahead.
  const int32_t at = FindMissionTextLine(u"$ " + AnsiToWide(name));
  if (at < 0) return -1;
  const std::u16string line = at + 1 < texts.Count() ? texts.GetString(at + 1) : std::u16string();
  const std::u16string text = line.size() > 2 ? line.substr(2) : std::u16string();
  int32_t result = -1;
  const auto& hooks = ScriptInterfaceHooks();
  if (!ScriptScheduler().dialogueSkipped) {
    const TGameSessionState& s = GameSession();
    const int32_t nation = s.campaignNumber >= 0 && s.campaignNumber <= 4 ? s.campaignNumber : 0;
    const std::string number = scriptui::TwoDigits(s.missionNumber);
    // The name's first character is dropped: campaign 1, mission 7 and the name "x12" give
    // "Am\07\07_12".
    const std::string file = std::string(scriptui::kNationFolders[nation]) + "\\" + number + "\\" + number + "_" +
                             (name.empty() ? std::string() : name.substr(1));
    if (unit < 0) {
      if (hooks.playScriptSound && !radio) hooks.playScriptSound(file + ".wav");
      if (hooks.playDialogLine && radio) hooks.playDialogLine(0, file, text, true);
    } else {
      auto& sp = scriptui::Speeches();
      const uint32_t handle = sp.next;
      // Handles stay within the positive int32_t range because they are returned as one, and -1
      // must remain free for failure.
      sp.next = sp.next >= 0x7FFFFFFF ? 1 : sp.next + 1;
      sp.speeches[handle] = {SpeechTicksOfFile(file, text), ScriptScheduler().gameTick};
      if (sp.speeches.size() > scriptui::kKeptSpeeches) sp.speeches.erase(sp.speeches.begin());
      sp.current = handle;
      if (hooks.playDialogLine) hooks.playDialogLine(unit, file, text, radio);
      result = static_cast<int32_t>(handle);
    }
  }
  if (unit > 0) {
    // The log keeps the line also when the dialogue was skipped.
    std::u16string plain;
    int depth = 0;
    // Text in square brackets is left out of the log, nested brackets included: "Yes [nods
    // [twice]] sir" keeps "Yes " and " sir". A "]" without an opening one is kept, while an
    // unclosed "[" drops the rest of the line.
    for (char16_t c : text) {
      if (c == u'[') ++depth;
      else if (c == u']' && depth > 0) --depth;
      else if (depth == 0) plain += c;
    }
    const auto& log = MissionBuiltinHooks();
    if (log.addDialogLogEntry) {
      // An empty entry of kind 4 goes in first unless the log reports that it is already
      // separated; without that hook it is added for each line.
      if (!log.dialogLogSeparated || !log.dialogLogSeparated()) log.addDialogLogEntry(4, 0, "");
      log.addDialogLogEntry(0, unit, WideToAnsi(TranslateObjectName(u->person.name) + u": " + plain));
    }
  }
  return result;
}

}  // namespace zk
