/*
 * Prepares the data that sessions share, once in a program run: options, rule data, text lists,
 * movement tables, and the surfaces and script state reached through SessionHooks. The steps run
 * in a fixed order, and the rule data has to be read before InitMoveTables, which builds on it.
 * The text lists are kept in the session state.
 */
#include "engine/session/UGameSession.h"

#include <cstring>

#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/PLang.h"
#include "engine/session/UGameOptions.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/UMoveData.h"

namespace zk {
namespace game_session {

void Call(void (*step)()) {
  // An empty hook is skipped, so the start-up also runs without the parts that fill the hooks.
  if (step) step();
}

// A text list of the game's data in its language variant; a missing file leaves it empty.
void LoadSessionTextList(TUnicodeStringList& list, const std::string& name) {
  list.Clear();
  const std::string file = GameLocalizedName(name);
  if (GameFileExists(file)) list.LoadFromFile(file);
}

}  // namespace game_session

bool& GameSessionDataLoaded() {
  static bool loaded = false;
  return loaded;
}

void InitGameSessionData() {
  using namespace game_session;
  if (GameSessionDataLoaded()) return;
  auto& h = SessionHooks();
  auto& texts = GameSession().textLists;
  LoadGameOptions();
  LoadingStatusHook(429, "");
  LoadGameInit();
  Call(h.loadCampaignData);
  LoadSessionTextList(texts.counters, "Texts\\Counters.wri");
  LoadSessionTextList(texts.buildingNames, "Texts\\BNames.wri");
  LoadSessionTextList(texts.characterNames, "Texts\\CharName.wri");
  // The three name lists are read only when this flag is set; otherwise they are left untouched.
  if (JapaneseFlag) {
    LoadSessionTextList(texts.surnames, "Texts\\AllSurName.wri");
    LoadSessionTextList(texts.maleNames, "Texts\\AllMaleName.wri");
    LoadSessionTextList(texts.femaleNames, "Texts\\AllFemaleName.wri");
  }
  Call(h.createMinimapSurface);
  LoadingStatusHook(425, "");
  InitMoveTables();
  ClearCommandQueue();
  Call(h.createMouseSurface);
  Call(h.resetViewRecord);
  Call(h.resetScriptState);
  Call(h.prepareWorldDrawing);
  // The standing behaviour options of every side start off; the side-option orders set them.
  std::memset(SideGameOptions, 0, sizeof(SideGameOptions));
  // Set last: if a step above throws, the flag stays false and the next call begins again from the
  // first step.
  GameSessionDataLoaded() = true;
}

}  // namespace zk
