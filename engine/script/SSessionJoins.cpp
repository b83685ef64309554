#include "engine/script/SSessionJoins.h"

#include "engine/behaviour/UUnitLoop.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/tsoubor.h"
#include "platform/fs/FileSystem.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptLexer.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/script/SWorldVariables.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMessageLines.h"
#include "engine/session/USessionState.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "platform/text/CodePage.h"

namespace zk {
namespace session_joins {

constexpr int32_t kVarInGameVideo = 52;
constexpr int32_t kVarStopAction = 55;
constexpr int32_t kVarDialogueSkipped = 59;
constexpr int32_t kVarGameSpeed = 65;
constexpr int32_t kHumanDestroyedEvent = 26;

bool VariableTrue(int32_t number) { return ValueIsTrue(ReadGameVariable(number)); }
bool StopAction() { return VariableTrue(kVarStopAction); }

// The driver compiles or loads the mission the session read.
void TakeMissionSources() {
  auto& state = ScriptDriverState();
  const auto& s = GameSession();
  state.mission = s.missionName;
  state.missionSources = s.missionModules;
  state.librarySources = s.libraries;
  // The library sources lie beside the program, under VESK\Libraries.
  if (state.programFolder.empty()) state.programFolder = fs::GameFolder();
}

// The date of a file of the archive set, else of a plain file (the library sources); 0 when
// neither holds it.
int64_t ScriptSourceDate(const std::string& path) {
  if (const int64_t date = GameFileDate(path)) return date;
  fs::FileInfo info;
  if (!fs::GetInfo(fs::NativePath(PlainPath(path)), info) || info.isDir) return 0;
  return info.dosDate ? info.dosDate : 1;
}

void InstallTickSlots() {
  auto& h = GameTickHooks;
  h.scriptTick = [] {
    auto& s = ScriptScheduler();
    s.gameTick = GameSession().tick;
    ScriptTick(s);
  };
  h.stopAction = StopAction;
  h.dialogueSkipped = [] { return VariableTrue(kVarDialogueSkipped); };
  h.clearDialogueSkipped = [] { WriteGameVariable(kVarDialogueSkipped, TScriptValue::Boolean(false)); };
  h.inGameVideo = [] { return VariableTrue(kVarInGameVideo); };
  h.tickChanged = [](int32_t tick) { ScriptScheduler().gameTick = tick; };
  h.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t count) {
    // A person leaving the world counts for its side, whether or not a script listens.
    if (event == kHumanDestroyedEvent && count >= 2) CountHumanKilled(args[1]);
    RaiseScriptEvent(ScriptScheduler(), event, args, count);
  };
}

void InstallLifeSlots() {
  auto& h = SessionHooks();
  h.resetScriptState = [] { ResetScriptState(); };
  h.startScript = [] { StartScript(); };
  h.freeScriptState = [] { FreeScriptState(); };
  h.loadMissionCode = [] {
    TakeMissionSources();
    return LoadMissionCode();
  };
  h.compileMissionSources = [] {
    TakeMissionSources();
    return CompileMissionSources();
  };
  h.freeUnitIdentifierList = FreeUnitIdentifierList;
  // Whether a mission's code.bin is current is judged by the dates of the archive set, where the
  // game reads the files themselves.
  ScriptDriverHooks().fileDate = ScriptSourceDate;
  h.setGameVariable = [](int32_t number, int32_t value) { WriteGameVariable(number, TScriptValue::Integer(value)); };
}

// The world asks the script's game variables.
void InstallWorldSlots() {
  DamageHooks.stopAction = StopAction;
  ExplosionHooks.stopAction = StopAction;
  UnitLoopHooks.stopAction = StopAction;
  ExplosionHooks.gameSpeed = [] { return ValueAsInteger(ReadGameVariable(kVarGameSpeed)); };
  ExplosionHooks.setGameSpeed = [](int32_t speed) { WriteGameVariable(kVarGameSpeed, TScriptValue::Integer(speed)); };
  ExplosionHooks.setInGameVideo = [](bool on) { WriteGameVariable(kVarInGameVideo, TScriptValue::Boolean(on)); };
  GameVariableHooks().missionEndCode = [] { return GameSession().missionEndCode; };
}

}  // namespace session_joins

void InstallScriptSessionHooks() {
  // A speech lasts as the sound database says and a question waits for its answer order, on every
  // machine alike.
  ScriptScheduler().hooks.speechTicks = ScriptSpeechTicks;
  ScriptScheduler().hooks.questionOpen = ScriptQuestionOpen;
  session_joins::InstallTickSlots();
  session_joins::InstallLifeSlots();
  session_joins::InstallWorldSlots();
}

namespace session_joins {

enum : int32_t { kDisplayStrings = 47, kInterfaceHidden = 54, kMissionResult = 60, kGameSpeed = 65 };
constexpr int32_t kLostInMultiplayer = 10;

void DisplayStrings(std::vector<TMessageElement>& out) {
  out.clear();
  TScriptValue value = ReadGameVariable(kDisplayStrings);
  const TScriptValue& list = ValueAsList(value);
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    const TScriptValue& e = list.ListElement(i);
    out.push_back({AnsiToWide(ValueToText(e)), ValueAsInteger(e)});
  }
}

void LostInMultiplayer() {
  WriteGameVariable(kMissionResult,
                    TScriptValue::List({TScriptValue::Integer(kLostInMultiplayer), TScriptValue::String("")}));
}

bool InterfaceHidden() { return ValueIsTrue(ReadGameVariable(kInterfaceHidden)); }
int32_t GameSpeed() { return ValueAsInteger(ReadGameVariable(kGameSpeed)); }

}  // namespace session_joins

void InstallSessionScriptHooks() {
  MessageLineHooks.displayStrings = session_joins::DisplayStrings;
  MessageLineHooks.lostInMultiplayer = session_joins::LostInMultiplayer;
  GameFrameHooks.interfaceHidden = session_joins::InterfaceHidden;
  GameFrameHooks.gameSpeed = session_joins::GameSpeed;
}

}  // namespace zk
