#include "engine/multiplayer/MGameHooks.h"

#include "engine/behaviour/UCommandQueue.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"

namespace zk::mp {

namespace {

TMultiSession* GameSessionInUse = nullptr;

void SendOrderThroughSession(std::string_view text, int32_t sender) {
  if (!GameSessionInUse) return;
  const std::string order(text);
  if (sender == kOrderFromGame) {
    GameSessionInUse->KeepGameOrder(order);
    return;
  }
  size_t at = 0;
  while (at < order.size() && order[at] >= '0' && order[at] <= '9') ++at;
  GameSessionInUse->QueueCommand(order.substr(at));
}

bool TakeOrderFromSession(std::string& text, size_t maxLength, int32_t& sender) {
  if (!GameSessionInUse) return false;
  TGameOrder order;
  if (!GameSessionInUse->TakeCommand(order)) return false;
  text = order.text.substr(0, maxLength);
  sender = order.sender;
  return true;
}

}  // namespace

void InstallMultiplayerGameHooks(TMultiSession* session) {
  GameSessionInUse = session;
  CommandQueueHooks.sendOrder = session ? SendOrderThroughSession : nullptr;
  CommandQueueHooks.takeOrder = session ? TakeOrderFromSession : nullptr;
}

TMultiSession* ActiveGameSession() { return GameSessionInUse; }

bool MultiWaitForTick(std::string* error) {
  return GameSessionInUse && GameSessionInUse->WaitForTick(GameTickCounter(), error);
}

void MultiLoadingStep() {
  if (!GameSessionInUse || GameSessionInUse->HostState() != hsLoading) return;
  if (GameTickCounter() == 0) {
    GameTick();
    GameFrameUpdate();
  }
  GameSessionInUse->SetLoaded();
}

}  // namespace zk::mp
