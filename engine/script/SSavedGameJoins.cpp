#include "engine/script/SSavedGameJoins.h"

#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptLexer.h"
#include "engine/script/SScriptState.h"
#include "engine/script/SScriptThreads.h"
#include "engine/session/USavedGames.h"
#include "engine/world/UHints.h"
#include "platform/text/CodePage.h"

namespace zk {

void InstallSavedGameScriptHooks() {
  TSavedGameHooks& h = SavedGameHooks();
  h.writeScriptState = [] { return WriteScriptStateText(); };
  h.readScriptState = [](const std::string& text) {
    // A save of another version of the script keeps its values but runs no thread: the player is told.
    if (!ReadScriptStateText(text) && HintHooks.showHint)
      HintHooks.showHint(AnsiToWide(ScriptStateMismatchText), 0, 0, -1, -1);
    // The restored script has run its starting block and built its named units already.
    ScriptDriverState().scriptStarted = true;
    ScriptScheduler().firstTickDone = true;
  };
  h.scriptFirstTickDone = [] { return ScriptScheduler().firstTickDone; };
  h.setScriptFirstTickDone = [](bool done) { ScriptScheduler().firstTickDone = done; };
  h.unitIdentifiers = [](TUnitIdentPairs& pairs) {
    if (!UnitIdentifierListExists()) return false;
    pairs = UnitIdentifierPairs();
    return true;
  };
  h.setUnitIdentifiers = [](const TUnitIdentPairs& pairs) {
    FreeUnitIdentifierList();
    SetUnitIdentifierList(pairs);
  };
}

}  // namespace zk
