#include "engine/session/UGameSession.h"

#include "engine/world/GameInit.h"
#include "engine/world/UMoveData.h"

namespace zk {

bool& GameSessionDataLoaded() {
  static bool loaded = false;
  return loaded;
}

void InitGameSessionData() {
  if (GameSessionDataLoaded()) return;
  LoadingStatusHook(429, "");
  LoadGameInit();
  LoadingStatusHook(425, "");
  InitMoveTables();
  GameSessionDataLoaded() = true;
}

}  // namespace zk
