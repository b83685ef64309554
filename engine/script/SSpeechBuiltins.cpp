/*
 * Answers script calls about side attitudes, the camera, spoken lines, questions, medals and the
 * mission result. Question, medal and result texts are found in the session's mission texts
 * through marker lines that begin with ?, * or ^. A spoken line can make a synchronous thread
 * wait, while a question is handed over with QueryAnswered as its callback, which later logs the
 * exchange and gives the thread its answer. Medals collect in two game variables through AddMedal
 * and become text only in GiveMedals, so a script has to add them first. The result is likewise
 * just written to a game variable for others to act on.
 */
#include "engine/script/SSpeechBuiltins.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/USessionState.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zk {
namespace speech {

// The runs for the camera, speech and results must stay unbroken, because RegisterSpeechBuiltins
// loops from the first to the last number of each and gives them one handler.
enum : int32_t {
  kSetAttitude = 80, kGetAttitude = 81, kSetAlliedVictory = 82, kGetAlliedVictory = 83, kCenterOnXY = 84,
  kCenterOnUnits = 85, kCenterNowOnXY = 86, kCenterNowOnUnits = 87, kSay = 88, kSayNoFace = 89, kSayNoName = 90,
  kForceSay = 91, kForceSayNoName = 92, kForceSayNoFace = 93, kSayRadio = 94, kSayRadioNoName = 95,
  kSayEffect = 96, kQuery = 97, kSelectiveQuery = 98, kAddMedal = 101, kGiveMedals = 102, kYouWin = 103,
  kYouLost = 104, kYouDidSomethingExtraordinary = 105, kYouWinInMultiplayer = 106, kYouLostInMultiplayer = 107,
  kMultiplayerSideAlive = 108
};

// SayBuiltin writes this wait kind, the counter below and the speech handle together into a
// waiting thread.
constexpr int32_t kWaitForSpeechStart = 3;
constexpr int32_t kSpeechStartCounter = 5;
constexpr int32_t kSeparatorDashes = 46;
// Text numbers for the last line of the victory record, chosen by whether the player loaded a
// saved game.
constexpr int32_t kSavedAndLoadedText = 489, kPlayedThroughText = 490;
// Limit for gained and missing medals together, not for each kind.
constexpr size_t kMedalLines = 4;

// Guards the tables indexed by side; 0 is accepted here along with 1 to 8.
bool Side(int32_t s) { return s >= 0 && s <= 8; }
void Bool(TBuiltinCall& call, bool v) { SetValueBoolean(call.result, v); }

// Query-log suppression: the next question is logged without its separator.
bool SuppressQuerySeparator = false;

// Sets how a regards b, and also how b regards a when the fourth argument is true. With sides 1
// and 2 and that argument false, only the entry [1][2] changes.
void SetAttitudeBuiltin(TBuiltinCall& call) {
  const int32_t a = call.I(1), b = call.I(2);
  if (!Side(a) || !Side(b)) return Bool(call, false);
  SideAttitudes[a][b] = static_cast<uint8_t>(call.I(3));
  if (call.B(4)) SideAttitudes[b][a] = static_cast<uint8_t>(call.I(3));
  Bool(call, true);
}

// A side out of range answers 0, which cannot be told apart from a stored attitude of 0.
void GetAttitudeBuiltin(TBuiltinCall& call) {
  const int32_t a = call.I(1), b = call.I(2);
  SetValueInteger(call.result, Side(a) && Side(b) ? SideAttitudes[a][b] : 0);
}

void SetAlliedVictoryBuiltin(TBuiltinCall& call) {
  if (!Side(call.I(1))) return Bool(call, false);
  SessionRecords.alliedVictory[call.I(1)] = call.B(2);
  Bool(call, true);
}

void GetAlliedVictoryBuiltin(TBuiltinCall& call) {
  // The range test comes first, so that a bad side never indexes the table.
  Bool(call, Side(call.I(1)) && SessionRecords.alliedVictory[call.I(1)]);
}

// ---- camera ----

bool CenterOn(int32_t x, int32_t y) {
  // Only sets the target for scrolling and drops the accumulated step; the view origin is not
  // moved here.
  if (IsHexOutsideMap(x, y)) return false;
  GameSession().cameraTargetX = x;
  GameSession().cameraTargetY = y;
  ViewScroll().stepAccumulator = 0;
  return true;
}

// Moves the view origin at once, where CenterOn only sets a target.
bool CenterNowOn(int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return false;
  int32_t sx = 0, sy = 0;
  if (GameFrameHooks.hexToScreen) GameFrameHooks.hexToScreen(x, y, sx, sy);
  else HexScreenPosition(x, y, sx, sy);
  // Half the view is subtracted to put the hex in the middle: a hex at 1000 in a view 800 wide
  // gives an origin of 600.
  ViewOrigin.x = sx - ViewSize.width / 2;
  ViewOrigin.y = sy - ViewSize.height / 2;
  // Clamping follows the new origin and may leave a hex near the map's edge off centre. The hook
  // below runs after it and so finds the final view.
  ClampViewport();
  if (const auto jumped = ScriptInterfaceHooks().viewJumped) jumped(x, y);
  return true;
}

// The average hex of the listed units that stand on the map by themselves.
bool UnitsCentre(const TScriptValue& list, int32_t& x, int32_t& y) {
  int64_t sx = 0, sy = 0, n = 0;
  for (int32_t id : ListIntegers(list)) {
    // The range is tested before UnitById is asked, since the list comes from the script and may
    // hold any number.
    const tclovek* u = id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr;
    if (!u || !u->placed || (IsPersonUnit(u) && u->person.container)) continue;
    sx += u->x;
    sy += u->y;
    ++n;
  }
  // Without a usable unit x and y keep their old values, and no division by zero can occur.
  if (n == 0) return false;
  // The division cuts off the fraction: columns 10, 11 and 13 sum to 34 and give 11.
  x = static_cast<int32_t>(sx / n);
  y = static_cast<int32_t>(sy / n);
  return true;
}

void CenterBuiltin(TBuiltinCall& call) {
  switch (call.index) {
    case kCenterOnXY: return Bool(call, CenterOn(call.I(1), call.I(2)));
    case kCenterNowOnXY: return Bool(call, CenterNowOn(call.I(1), call.I(2)));
    default: break;
  }
  // From here on the call is one of the two that take a unit list. CenterOn also serves as the map
  // test for the averaged hex.
  int32_t x = 0, y = 0;
  if (!UnitsCentre(call.L(1), x, y) || !CenterOn(x, y)) return Bool(call, false);
  // The jump replaces the scrolling, so the target that CenterOn has just set is overwritten with
  // -1 on both axes.
  if (call.index == kCenterNowOnUnits) {
    CenterNowOn(x, y);
    GameSession().cameraTargetX = GameSession().cameraTargetY = -1;
  }
  Bool(call, true);
}

// ---- speech ----

void SayBuiltin(TBuiltinCall& call) {
  // SayEffect has no speaker, so its text name is the first argument, while the others take the
  // unit first and the name second.
  const bool effect = call.index == kSayEffect;
  const int32_t unit = effect ? -1 : call.I(1);
  const std::string& name = effect ? call.S(1) : call.S(2);
  if (!effect && unit <= 0) return Bool(call, false);
  // Only radio and force are handed on to SayLine; the variants without face or name run the same
  // way as their plain forms.
  const bool radio = call.index == kSayRadio || call.index == kSayRadioNoName;
  const bool force = call.index == kForceSay || call.index == kForceSayNoName || call.index == kForceSayNoFace;
  const int32_t handle = SayLine(unit, name, radio, force);
  Bool(call, handle >= 0);
  // A negative handle means that no line was started, so there is nothing to wait for. A thread
  // that is not synchronous goes on at once.
  if (handle >= 0 && call.thread.sync) {
    call.thread.waitKind = kWaitForSpeechStart;
    call.thread.waitCounter = kSpeechStartCounter;
    call.thread.waitHandle = static_cast<uint32_t>(handle);
  }
}

// ---- questions ----

void LogEntry(int32_t kind, const std::u16string& text) {
  // Without the hook the entry is dropped.
  if (const auto add = MissionBuiltinHooks().addDialogLogEntry) add(kind, 0, WideToAnsi(text));
}

// The exchange goes to the dialogue log when the answer arrives, the same tick on every machine.
void QueryAnswered(TScriptThread& thread, const TScriptQuestion& q, int32_t option) {
  // Entry kinds are 4 for the separator, 8 for the question, 9 for an option and 10 for the chosen
  // one. With answer 2 of three, the second line begins with a star and the others with a dash.
  if (!SuppressQuerySeparator) LogEntry(4, std::u16string(kSeparatorDashes, u'-'));
  SuppressQuerySeparator = false;
  LogEntry(8, q.text);
  for (const auto& [number, text] : q.options)
    LogEntry(number == option ? 10 : 9, (number == option ? u" * " : u" - ") + text);
  // The call that asked has already returned, so the answer goes into the thread's accumulator
  // instead of call.result.
  SetValueInteger(thread.accumulator, option);
}

// The question "? name" of the mission texts: its text and every option line up to the next
// line that begins with "?" (or the end of the list).
bool FindQuery(const std::string& name, TScriptQuestion& q) {
  // The marker line is followed by the question's text, and the options start two lines after it.
  // False means that the marker was not found.
  const int32_t at = FindMissionTextLine(u"? " + AnsiToWide(name));
  if (at < 0) return false;
  const TUnicodeStringList& texts = GameSession().missionTexts;
  q.text = at + 1 < texts.Count() ? texts.GetString(at + 1) : std::u16string();
  int32_t number = 0;
  for (int i = at + 2; i < texts.Count(); ++i) {
    const std::u16string& line = texts.GetString(i);
    if (!line.empty() && line[0] == u'?') break;
    // Numbering starts at 1, and the first two characters are cut off: "- Yes" becomes "Yes". A
    // line of two characters or fewer still takes a number, with an empty text.
    q.options.emplace_back(++number, line.size() > 2 ? line.substr(2) : std::u16string());
  }
  return true;
}

// Answers 0 at once if there is nothing to ask. Otherwise no result is set here; QueryAnswered
// supplies it later.
void QueryBuiltin(TBuiltinCall& call) {
  TScriptQuestion q;
  if (!FindQuery(call.S(1), q)) return SetValueInteger(call.result, 0);
  // Keeps only the options whose numbers are listed, and they retain those numbers: {1, 3} out of
  // four options still answers 1 or 3, not 1 or 2.
  if (call.index == kSelectiveQuery) {
    const std::vector<int32_t> wanted = ListIntegers(call.L(2));
    std::vector<std::pair<int32_t, std::u16string>> offered;
    for (auto& o : q.options)
      if (std::find(wanted.begin(), wanted.end(), o.first) != wanted.end()) offered.push_back(std::move(o));
    q.options = std::move(offered);
  }
  // A question without options could never be answered.
  if (q.options.empty()) return SetValueInteger(call.result, 0);
  AskScriptQuestion(call.thread, std::move(q), QueryAnswered);
}

// ---- medals and results ----

TScriptValue MedalList(int32_t variable) {
  // A variable holding anything but a list counts as an empty list, so callers can go through the
  // result directly.
  TScriptValue v = ReadGameVariable(variable);
  if (v.Kind() != TValueKind::List) v = TScriptValue::EmptyList();
  return v;
}

void AddMedalBuiltin(TBuiltinCall& call) {
  // The sign chooses the variable and the magnitude is stored; 0 counts as -1. A call with -2
  // appends {name, 2} to the missing medals.
  const int32_t n = call.I(2) == 0 ? -1 : call.I(2);
  const int32_t variable = n > 0 ? gamevar::kGainedMedals : gamevar::kMissingMedals;
  TScriptValue list = MedalList(variable);
  std::vector<TScriptValue> items;
  for (int32_t i = 0; i < list.ListCount(); ++i) items.push_back(list.ListElement(i));
  items.push_back(TScriptValue::List({TScriptValue::String(call.S(1)), TScriptValue::Integer(n > 0 ? n : -n)}));
  WriteGameVariable(variable, TScriptValue::List(std::move(items)));
}

std::u16string MedalText(const TScriptValue& medal, bool gained) {
  const std::u16string bad = u"Bad identifier in VESK";
  // A medal may be a {name, number} list or a bare name, which then stands for the first line of
  // its kind.
  const TScriptValue& nameValue = medal.Kind() == TValueKind::List && medal.ListCount() > 0 ? medal.ListElement(0) : medal;
  const int32_t n = medal.Kind() == TValueKind::List && medal.ListCount() > 1 ? ValueAsInteger(medal.ListElement(1)) : 1;
  const int32_t at = FindMissionTextLine(u"* " + UpperText(AnsiToWide(ValueToText(nameValue))));
  if (at < 0) return bad;
  const TUnicodeStringList& texts = GameSession().missionTexts;
  const char16_t sign = gained ? u'+' : u'-';
  int32_t seen = 0;
  for (int i = at + 1; i < texts.Count(); ++i) {
    const std::u16string& line = texts.GetString(i);
    // An empty line closes the medal's block, so the search cannot run on into the next one.
    if (line.empty()) return bad;
    if (line[0] != sign) continue;
    // Counts only lines with the wanted sign. For gained medal 2, the lines "+ A", "- B", "+ C"
    // give "C"; the sign and one space after it are cut off.
    if (++seen == n) return line.size() > 2 && line[1] == u' ' ? line.substr(2) : line.substr(1);
  }
  return bad;
}

void GiveMedalsBuiltin(TBuiltinCall& call) {
  TMissionResultRecord r;
  const TUnicodeStringList& texts = GameSession().missionTexts;
  const int32_t at = FindMissionTextLine(u"^ " + AnsiToWide(call.S(1)));
  // The result text is the line after the marker and stays empty if there is none.
  if (at >= 0 && at + 1 < texts.Count()) r.resultText = texts.GetString(at + 1);
  // Gained medals come first and missing ones fill what room is left: three gained and two missing
  // show three and one.
  for (const auto& [variable, gained] : {std::pair{gamevar::kGainedMedals, true}, {gamevar::kMissingMedals, false}}) {
    const TScriptValue list = MedalList(variable);
    for (int32_t i = 0; i < list.ListCount() && r.medals.size() < kMedalLines; ++i)
      r.medals.push_back({MedalText(list.ListElement(i), gained), gained});
  }
  r.savedAndLoaded = GameSession().loadedPlayerSave;
  r.fifthLine = GetText(r.savedAndLoaded ? kSavedAndLoadedText : kPlayedThroughText);
  if (const auto show = ScriptInterfaceHooks().showVictory) show(r);
}

// Stores the result as a {code, key} list; only YouLost carries a key, the others leave it empty.
// An unexpected index returns without touching the variable.
void ResultBuiltin(TBuiltinCall& call) {
  int32_t code = 0;
  std::string key;
  switch (call.index) {
    case kYouWin: code = 1; break;
    case kYouLost: code = -1; key = call.S(1); break;
    case kYouDidSomethingExtraordinary: code = 2; break;
    case kYouWinInMultiplayer: code = 11; break;
    case kYouLostInMultiplayer: code = 10; break;
    default: return;
  }
  WriteGameVariable(gamevar::kMissionResult, TScriptValue::List({TScriptValue::Integer(code), TScriptValue::String(key)}));
}

// One active player slot on the side is enough. Side 0 always answers false.
void MultiplayerSideAliveBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  bool alive = false;
  if (side >= 1 && side <= 8)
    for (size_t i = 0; i < MultiPlayers.size(); ++i)
      if (MultiPlayers[i].side == side && PlayerSlotActive(static_cast<int32_t>(i))) alive = true;
  Bool(call, alive);
}

}  // namespace speech

// Supplies QueryAnswered again as the callback, so that a restored question is logged and answered
// just like a new one.
void RestoreQueryQuestion(int32_t number, TScriptQuestion question) {
  RestoreScriptQuestion(number, std::move(question), speech::QueryAnswered);
}

void RegisterSpeechBuiltins() {
  using namespace speech;
  // A suppression left over from before must not swallow the separator of the first question after
  // registration.
  SuppressQuerySeparator = false;
  RegisterBuiltinHandler(kSetAttitude, SetAttitudeBuiltin);
  RegisterBuiltinHandler(kGetAttitude, GetAttitudeBuiltin);
  RegisterBuiltinHandler(kSetAlliedVictory, SetAlliedVictoryBuiltin);
  RegisterBuiltinHandler(kGetAlliedVictory, GetAlliedVictoryBuiltin);
  for (int32_t i = kCenterOnXY; i <= kCenterNowOnUnits; ++i) RegisterBuiltinHandler(i, CenterBuiltin);
  for (int32_t i = kSay; i <= kSayEffect; ++i) RegisterBuiltinHandler(i, SayBuiltin);
  RegisterBuiltinHandler(kQuery, QueryBuiltin);
  RegisterBuiltinHandler(kSelectiveQuery, QueryBuiltin);
  RegisterBuiltinHandler(kAddMedal, AddMedalBuiltin);
  RegisterBuiltinHandler(kGiveMedals, GiveMedalsBuiltin);
  for (int32_t i = kYouWin; i <= kYouLostInMultiplayer; ++i) RegisterBuiltinHandler(i, ResultBuiltin);
  RegisterBuiltinHandler(kMultiplayerSideAlive, MultiplayerSideAliveBuiltin);
}

}  // namespace zk
