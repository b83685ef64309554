#include "engine/session/USessionState.h"

namespace zk {

TGameSessionState& GameSession() {
  static TGameSessionState state;
  return state;
}

void ResetGameSessionState() { GameSession() = TGameSessionState(); }

}  // namespace zk
