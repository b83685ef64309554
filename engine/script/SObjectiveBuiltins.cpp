/*
 * Handles script calls that act on the session around the mission. Objective and hint calls look
 * up a block by its heading line in the loaded texts and interpret the lines below it; objectives
 * end up in SessionRecords, hints go to the interface and the dialog log. A map change is only
 * noted in the session after its name passes a check. Display, sound and quit calls go through
 * optional hooks and do nothing when a hook is unset. The multiplayer scores are kept here, and
 * registration clears them.
 */
#include "engine/script/SObjectiveBuiltins.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/S_DecimalSeperator.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/URegTree.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

#include <array>
#include <set>
#include <string>

namespace zk {
namespace objectives {

// The gamma and brightness numbers, those from kStopMusic to kInsertMusic and the three score
// numbers are registered by loops from first to last, so each of these runs must stay unbroken.
enum : int32_t {
  kChangeMissionObjectives = 337, kHintSpec = 338, kHint = 339, kChangeMap = 340, kExitGame = 341, kDebugLog = 359,
  kDebugLogAll = 360, kMultiplayerCRC = 361, kGetGraphicsGamma = 362, kSetGraphicsGamma = 363,
  kGetGraphicsBrightness = 364, kSetGraphicsBrightness = 365, kPlaySoundXY = 366, kStopMusic = 367,
  kPlayMusic = 368, kPlayMusicNoLoop = 369, kAddMusic = 370, kInsertMusic = 371, kMusicIsPlaying = 372,
  kGetMultiplayerSetting = 426, kEnableExclamations = 473, kDisableExclamations = 474,
  kEnableVideoExclamations = 498, kDisableVideoExclamations = 499, kSetMultiScore = 506, kGetMultiScore = 507,
  kResetMultiScore = 508
};

constexpr int32_t kScriptLogChannel = 11;
constexpr int32_t kHintLogText = 379;
// Deeper lists than this are written as "[...]" in the script log.
constexpr int32_t kDebugDepth = 64;

// Slot 0 is unused, so a side number is its own index once ScoreSide has accepted it.
std::array<int32_t, 9> Scores{};  // sides 1..8

// Strips every code unit up to and including the space, so tabs and control characters go too; a
// blank string comes back empty.
std::u16string Trimmed(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return s.substr(a, b - a);
}

// compare clips the range to the string's length, so a string shorter than the prefix is simply
// unequal.
bool StartsWith(const std::u16string& s, std::u16string_view p) { return s.compare(0, p.size(), p) == 0; }

// ---- objectives ----

struct TObjectiveWord {
  std::u16string_view word;
  // Also the sort rank: InsertObjective keeps the list ascending by it.
  int32_t kind;
};
// The first match wins, so OPTIONALY must stand before OPTIONAL. The other way round "OPTIONALY X"
// would match the shorter word and leave the name " X" with a leading space.
constexpr TObjectiveWord kObjectiveWords[] = {{u"MAIN", 1},        {u"PRIMARY", 1},   {u"SECONDARY", 3},
                                              {u"ALTERNATIVE", 2}, {u"OPTIONALY", 2}, {u"OPTIONAL", 2}};

// The comparison is exact. ChangeMissionObjectivesBuiltin takes names from upper-cased lines both
// when adding and when looking up, so the case in the text file does not matter. Use the pointer
// before the list is next changed.
TObjective* FindObjective(const std::string& name) {
  for (TObjective& o : SessionRecords.objectives)
    if (o.name == name) return &o;
  return nullptr;
}

void InsertObjective(TObjective o) {
  auto& list = SessionRecords.objectives;
  // Goes before the first entry of a higher kind, so equal kinds keep their order of arrival. Into
  // kinds 1, 1, 3 a new 1 goes third, and so does a 2.
  auto at = std::find_if(list.begin(), list.end(), [&](const TObjective& e) { return e.kind > o.kind; });
  list.insert(at, std::move(o));
}

void ChangeMissionObjectivesBuiltin(TBuiltinCall& call) {
  const int32_t head = FindMissionTextLine(u"# " + AnsiToWide(call.S(1)));
  if (head < 0) return SetValueBoolean(call.result, false);
  const TUnicodeStringList& texts = GameSession().missionTexts;
  bool changed = false;
  // Reading stops at the "#" line or at the end of the list; what was read stays.
  for (int i = head + 1; i < texts.Count(); ++i) {
    // Commands and names are read from the upper-cased line; the objective's text comes through
    // nextLine, which keeps its case.
    const std::u16string line = UpperText(texts.GetString(i));
    if (line == u"#") break;
    // Moves i on, so the text line is used up and never read as a command. At the end of the list
    // it yields an empty text.
    auto nextLine = [&]() -> std::u16string { return i + 1 < texts.Count() ? texts.GetString(++i) : std::u16string(); };
    // Skips a three-letter command and its space. "ADD MAIN TAKE BASE" leaves "MAIN TAKE BASE",
    // from which the loop below gets kind 1 and the name "TAKE BASE".
    const std::u16string rest = line.size() > 4 ? line.substr(4) : std::u16string();
    if (StartsWith(line, u"ADD")) {
      // An unknown type word still adds the objective, first and without a heading.
      int32_t kind = 0;
      std::u16string name = rest;
      for (const TObjectiveWord& w : kObjectiveWords)
        if (StartsWith(rest, w.word)) {
          kind = w.kind;
          name = rest.size() > w.word.size() + 1 ? rest.substr(w.word.size() + 1) : std::u16string();
          changed = true;
          break;
        }
      if (kind == 0) ReportScriptWarning(call.rt, call.thread, "Unknown objective type '" + WideToAnsi(rest) + "'");
      TObjective o;
      o.kind = kind;
      o.status = 'N';
      o.name = WideToAnsi(name);
      o.text = nextLine();
      InsertObjective(std::move(o));
    } else if (StartsWith(line, u"OUT")) {
      // The objective stays in the list with status X; only DEL removes one.
      if (TObjective* o = FindObjective(WideToAnsi(rest))) o->status = 'X';
    } else if (StartsWith(line, u"DND")) {
      // Cancels the window for the additions read so far; a later ADD with a known type asks for
      // it again.
      changed = false;
    } else if (StartsWith(line, u"CHG")) {
      TObjective* o = FindObjective(WideToAnsi(rest));
      // Read before the objective is tested, so the text line is used up even when no objective
      // has that name.
      const std::u16string text = nextLine();
      if (o) o->text = text;
    } else if (StartsWith(line, u"DEL")) {
      auto& list = SessionRecords.objectives;
      const std::string name = WideToAnsi(rest);
      const auto it = std::find_if(list.begin(), list.end(), [&](const TObjective& o) { return o.name == name; });
      if (it != list.end()) list.erase(it);
    }
  }
  RebuildObjectiveLines();
  // The window shows the new objectives as new; the kept lines show them as old.
  if (changed && GameOptions.autoMissionObjectives)
    if (const auto show = ScriptInterfaceHooks().showMissionObjectives) show();
  RebuildObjectiveLines();
  SetValueBoolean(call.result, true);
}

// ---- hints ----

void HintBuiltin(TBuiltinCall& call) {
  const TGameSessionState& s = GameSession();
  // Outside a campaign nothing happens and call.result is left as it was.
  if (s.campaignNumber == 0) return;
  const int32_t kind = call.index == kHint ? 0 : call.I(2);
  std::string number = std::to_string(s.missionNumber);
  if (s.missionNumber < 10) number = "0" + number;
  // Mission numbers are padded to two digits, so mission 7 and hint "a" give the campaign prefix
  // followed by "07 HINT X A". Key and file lines are both trimmed and upper-cased before they are
  // compared.
  std::u16string key = UpperText(Trimmed(AnsiToWide(CampaignPrefix(s.campaignNumber) + number + " HINT X " + call.S(1))));
  const TUnicodeStringList& hints = s.hintTexts;
  std::set<std::u16string> seen;
  std::u16string text;
  for (;;) {
    int at = -1;
    // A redirection back to a hint already visited would never end.
    if (seen.insert(key).second)
      for (int i = 0; i < hints.Count() && at < 0; ++i)
        if (UpperText(Trimmed(hints.GetString(i))) == key) at = i;
    if (at < 0) {
      ReportScriptWarning(call.rt, call.thread, "Hint not found: " + WideToAnsi(key));
      return SetValueBoolean(call.result, false);
    }
    // Each round starts afresh, so lines gathered before a redirection are dropped.
    text.clear();
    int collected = 0;
    bool redirected = false, ended = false;
    for (int i = at + 1; i < hints.Count(); ++i) {
      std::u16string line = hints.GetString(i);
      // Keeps a blank line in the hint and guarantees that line[0] below exists.
      if (line.empty()) line = u" ";
      if (StartsWith(line, u"//")) {
        // The new key starts at the seventh character of the line and must be a complete heading,
        // since no prefix is added to it.
        key = UpperText(Trimmed(line.size() > 6 ? line.substr(6) : std::u16string()));
        redirected = true;
        break;
      }
      if (line == u"---") {
        ended = true;
        break;
      }
      if (line[0] == u'[' || line[0] == u'$') continue;
      // The second collected line gets a double break, which sets the first apart like a title: A,
      // B, C become \rA\r\rB\rC.
      text += ++collected == 2 ? u"\r\r" : u"\r";
      text += line;
    }
    if (redirected) continue;
    // A hint that runs to the end of the list without "---" is neither shown nor logged, and no
    // result is set.
    if (!ended) return;
    break;
  }
  if (const auto add = ScriptInterfaceHooks().addHint) add(text, kind);
  // Only the log entry loses the leading breaks; the interface gets the text with them.
  const size_t first = text.find_first_not_of(u'\r');
  const std::u16string logged = first == std::u16string::npos ? std::u16string() : text.substr(first);
  if (const auto add = MissionBuiltinHooks().addDialogLogEntry)
    add(4, 0, WideToAnsi(GetText(kHintLogText) + u": " + logged));
  SetValueBoolean(call.result, true);
}

// ---- map change and game control ----

void ChangeMapBuiltin(TBuiltinCall& call) {
  TGameSessionState& s = GameSession();
  std::string mission = call.S(2);
  // A leading % stands for the current mission's name: in mission "Camp\03", "%b" becomes
  // "Camp\03b". The check comes afterwards, so it sees the expanded name.
  if (!mission.empty() && mission[0] == '%') mission = s.missionName + mission.substr(1);
  if (!IsSafeMissionName(mission)) {
    ReportScriptWarning(call.rt, call.thread, "ChangeMap: bad mission name '" + mission + "'");
    return;
  }
  // Nothing is loaded here; the name and the pending flag are left in the session, and the
  // campaign state is saved to a temporary file.
  s.mapChangeMission = mission;
  s.mapChangePending = true;
  SaveCampaignState(fs::GameFolder() + "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\TempSaves\\tmp.txt", 0, true);
  if (s.currentCampaignSave) s.rememberedCampaignSave = s.currentCampaignSaveName;
}

void ExitGameBuiltin(TBuiltinCall&) {
  if (const auto quit = ScriptInterfaceHooks().quitGame) quit();
}

// Appends to out and calls itself for list elements, so a list of 1, "a" and an empty value reads
// [1,"a",---].
void AppendDebugText(const TScriptValue& v, std::string& out, int32_t depth) {
  switch (v.Kind()) {
    case TValueKind::Empty: out += "---"; return;
    case TValueKind::Integer: out += std::to_string(v.IntegerPayload()); return;
    case TValueKind::Real: out += FloatToStrDot(v.RealPayload()); return;
    case TValueKind::Address: {
      const int8_t scope = v.AddressScope();
      // A known scope is written by name and any other by number, followed by the index: "GLOBAL
      // 5" or "VAR[2] 5".
      out += scope == kScopeGameVariable ? "ZK"
             : scope == kScopeGlobal     ? "GLOBAL"
             : scope == kScopeExport     ? "EXPORT"
             : scope == kScopeModule     ? "MODULE"
                                         : "VAR[" + std::to_string(scope) + "]";
      out += " " + std::to_string(v.AddressIndex());
      return;
    }
    case TValueKind::String: out += "\"" + std::string(v.StringView()) + "\""; return;
    case TValueKind::List:
      // The outermost list has depth 0, so 64 nested levels are written out before the recursion
      // stops.
      if (depth >= kDebugDepth) {
        out += "[...]";
        return;
      }
      out += "[";
      for (int32_t i = 0; i < v.ListCount(); ++i) {
        if (i > 0) out += ",";
        AppendDebugText(v.ListElement(i), out, depth + 1);
      }
      out += "]";
      return;
    default: out += "???"; return;
  }
}

void DebugLogBuiltin(TBuiltinCall& call) {
  std::string text;
  AppendDebugText(call.V(1), text, 0);
  LogWrite(kScriptLogChannel, text);
}

// Registered for calls that a script may make but that have no effect and set no result.
void NothingBuiltin(TBuiltinCall&) {}

void GammaBuiltin(TBuiltinCall& call) {
  const auto& h = ScriptInterfaceHooks();
  switch (call.index) {
    case kGetGraphicsGamma: return SetValueInteger(call.result, h.storedGamma ? h.storedGamma() : 0);
    case kGetGraphicsBrightness: return SetValueInteger(call.result, h.storedBrightness ? h.storedBrightness() : 0);
    case kSetGraphicsGamma:
      // The ramp hook takes brightness first and gamma second; each setter passes -1 in the place
      // of the other.
      if (h.makeGammaRamp) h.makeGammaRamp(-1, call.I(1));
      return;
    case kSetGraphicsBrightness:
      if (h.makeGammaRamp) h.makeGammaRamp(call.I(1), -1);
      return;
    default: return;
  }
}

void PlaySoundXYBuiltin(TBuiltinCall& call) {
  // Only the third argument is read, a sound name without its extension.
  if (const auto play = ScriptInterfaceHooks().playInterfaceSound) play(call.S(3) + ".wav");
}

void ObsoleteMusicBuiltin(TBuiltinCall& call) {
  ReportScriptWarning(call.rt, call.thread,
                      std::string(BuiltinName(call.index)) + ": obsolete VESK function not supported.");
}

// The answer comes from the script speech player, as the music calls themselves only warn.
void MusicIsPlayingBuiltin(TBuiltinCall& call) { SetValueBoolean(call.result, ScriptSpeechPlaying()); }

void GetMultiplayerSettingBuiltin(TBuiltinCall& call) {
  int32_t value = 0;
  // The result is set only when the hook exists and reports success; otherwise it stays as it was.
  if (const auto get = ScriptInterfaceHooks().multiplayerSetting; get && get(call.I(1), value))
    SetValueInteger(call.result, value);
}

void ExclamationBuiltin(TBuiltinCall& call) {
  switch (call.index) {
    // This flag is stored as "off", so enabling clears it, while the video switch below is stored
    // the plain way round.
    case kEnableExclamations: SessionRecords.exclamationsOff = false; return;
    case kDisableExclamations: SessionRecords.exclamationsOff = true; return;
    case kEnableVideoExclamations: SessionRecords.exclamationsInSpecialStates = true; return;
    case kDisableVideoExclamations: SessionRecords.exclamationsInSpecialStates = false; return;
    default: return;
  }
}

bool ScoreSide(int32_t side) { return side >= 1 && side <= 8; }

void ScoreBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  switch (call.index) {
    case kSetMultiScore:
      if (ScoreSide(side)) Scores[static_cast<size_t>(side)] = call.I(2);
      return;
    case kGetMultiScore:
      // For a side outside 1 to 8 the result is left untouched, whereas MultiScore returns 0.
      if (ScoreSide(side)) SetValueInteger(call.result, Scores[static_cast<size_t>(side)]);
      return;
    case kResetMultiScore: ResetMultiScores(); return;
    default: return;
  }
}

}  // namespace objectives

int32_t MultiScore(int32_t side) {
  return objectives::ScoreSide(side) ? objectives::Scores[static_cast<size_t>(side)] : 0;
}

void ResetMultiScores() { objectives::Scores.fill(0); }

// Splits the name at both kinds of slash and tests each part. A leading, doubled or trailing slash
// makes an empty part and is refused, as are "A\..\B" and, through the colon, a drive letter.
bool IsSafeMissionName(const std::string& name) {
  if (name.empty() || name.size() > 200) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("\\/", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) return false;
    for (char c : part)
      if (static_cast<unsigned char>(c) < ' ') return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void RegisterObjectiveBuiltins() {
  using namespace objectives;
  // Registering therefore also wipes the scores of a running game.
  ResetMultiScores();
  RegisterBuiltinHandler(kChangeMissionObjectives, ChangeMissionObjectivesBuiltin);
  RegisterBuiltinHandler(kHintSpec, HintBuiltin);
  RegisterBuiltinHandler(kHint, HintBuiltin);
  RegisterBuiltinHandler(kChangeMap, ChangeMapBuiltin);
  RegisterBuiltinHandler(kExitGame, ExitGameBuiltin);
  RegisterBuiltinHandler(kDebugLog, DebugLogBuiltin);
  RegisterBuiltinHandler(kDebugLogAll, NothingBuiltin);
  RegisterBuiltinHandler(kMultiplayerCRC, NothingBuiltin);
  for (int32_t i = kGetGraphicsGamma; i <= kSetGraphicsBrightness; ++i) RegisterBuiltinHandler(i, GammaBuiltin);
  RegisterBuiltinHandler(kPlaySoundXY, PlaySoundXYBuiltin);
  for (int32_t i = kStopMusic; i <= kInsertMusic; ++i) RegisterBuiltinHandler(i, ObsoleteMusicBuiltin);
  RegisterBuiltinHandler(kMusicIsPlaying, MusicIsPlayingBuiltin);
  RegisterBuiltinHandler(kGetMultiplayerSetting, GetMultiplayerSettingBuiltin);
  for (int32_t i : {kEnableExclamations, kDisableExclamations, kEnableVideoExclamations, kDisableVideoExclamations})
    RegisterBuiltinHandler(i, ExclamationBuiltin);
  for (int32_t i = kSetMultiScore; i <= kResetMultiScore; ++i) RegisterBuiltinHandler(i, ScoreBuiltin);
}

}  // namespace zk
