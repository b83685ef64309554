#include "engine/multiplayer/MGameHooks.h"

#include "engine/behaviour/UCommandQueue.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDesktopImg.h"
#include "engine/ui/UMainMenu.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"

#include <algorithm>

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

std::vector<TServerMessageLine> TakeServerMessageLines(TMultiSession& session, int32_t& shown) {
  const std::vector<TServerMessage> messages = session.ServerMessages();
  const TMultiGameInfo info = session.GameInfo();
  std::vector<TServerMessageLine> lines;
  for (size_t i = static_cast<size_t>(std::max(shown, 0)); i < messages.size(); ++i) {
    const TServerMessage& m = messages[i];
    switch (m.kind) {
      case 0: lines.push_back({0, m.text, info.players[static_cast<size_t>(m.sender)].colour + 20}); break;
      case 2: lines.push_back({886, m.text, 0}); break;
      case 4: lines.push_back({889, m.text, 0}); break;
      case 5: lines.push_back({890, m.text, 0}); break;
      case 6: lines.push_back({891, m.text, 0}); break;
      default: break;
    }
  }
  shown = static_cast<int32_t>(messages.size());
  return lines;
}

void MultiGameExit() {
  TMultiSession* session = GameSessionInUse;
  InstallMultiplayerGameHooks(nullptr);
  if (session) session->SendLeave();
  // The debriefing of the game (won with the end code 11), then the menu over its picture.
  ShowMultiDebrief(GameSession().missionEndCode == 11);
  ShowDesktopImg(true);
  if (MainMenu()) MainMenu()->Show();
}

}  // namespace zk::mp
