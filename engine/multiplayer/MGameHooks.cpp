/*
 * Joins one running session to the game through global hook tables. The game calls the hooks, and
 * each of them reads the one session pointer and forwards to that session. Orders go out through
 * the session's queue and come back from it one at a time with a sender.
 * InstallMultiplayerGameHooks must run before any of this works, and it sets or clears the pointer
 * and the hooks together. Without a session the queries answer false and the sends do nothing.
 */
#include "engine/multiplayer/MGameHooks.h"

#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/MainWindow.h"
#include "engine/multiplayer/MLobby.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDesktopImg.h"
#include "engine/ui/UMainMenu.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"

#include <algorithm>

namespace zk::mp {

namespace {

// Not owned: the session must outlive its installation, because every hook below goes through this
// raw pointer.
TMultiSession* GameSessionInUse = nullptr;

void SendOrderThroughSession(std::string_view text, int32_t sender) {
  if (!GameSessionInUse) return;
  const std::string order(text);
  if (sender == kOrderFromGame) {
    GameSessionInUse->KeepGameOrder(order);
    return;
  }
  // Leading decimal digits are cut off before queueing: "3abc" is queued as "abc", and a text
  // without them goes whole. The game's own orders returned above keep theirs.
  size_t at = 0;
  while (at < order.size() && order[at] >= '0' && order[at] <= '9') ++at;
  GameSessionInUse->QueueCommand(order.substr(at));
}

// On false, `text` and `sender` stay as they were. An order longer than `maxLength` is cut, and
// the rest is lost because the session has already handed the order over.
bool TakeOrderFromSession(std::string& text, size_t maxLength, int32_t& sender) {
  if (!GameSessionInUse) return false;
  TGameOrder order;
  if (!GameSessionInUse->TakeCommand(order)) return false;
  text = order.text.substr(0, maxLength);
  sender = order.sender;
  return true;
}

// Slots count from 0: with a playerCount of 3, slots 0 to 2 can be active, and 3 or -1 gives
// false.
bool SlotOfSessionActive(int32_t slot) {
  if (!GameSessionInUse) return false;
  const TMultiGameInfo info = GameSessionInUse->GameInfo();
  return slot >= 0 && slot < std::min(info.playerCount, kMaxPlayers) && info.players[static_cast<size_t>(slot)].present;
}

bool SessionIsHost() { return GameSessionInUse && GameSessionInUse->IsHost(); }

bool SessionPlayerIsComputer(int32_t index) {
  if (!GameSessionInUse) return false;
  const TMultiGameInfo info = GameSessionInUse->GameInfo();
  return index >= 0 && index < std::min(info.playerCount, kMaxPlayers) && info.players[static_cast<size_t>(index)].computer;
}

void SendTeamMessageThroughSession(const std::string& text) {
  if (!GameSessionInUse) return;
  GameSessionInUse->SendMessageTo(TeamMessageRecipients(GameSessionInUse->GameInfo(), LobbyMultiDef), text);
}

// `n` counts from 1, so setting 1 is gameOptions[0]. Outside the list the result is false and
// `value` is untouched.
bool SessionGameSetting(int32_t n, int32_t& value) {
  if (!GameSessionInUse) return false;
  const TMultiGameInfo info = GameSessionInUse->GameInfo();
  if (n < 1 || n > static_cast<int32_t>(info.gameOptions.size())) return false;
  value = info.gameOptions[static_cast<size_t>(n - 1)];
  return true;
}

}  // namespace

// Only the local side's own attitude counts, not the other side's answer to it. With mySide 2 and
// SideAttitudes[2][5] == 1, the players of sides 2 and 5 are returned, in side order. The local
// side needs no attitude to itself, and a mySide of 0 gives an empty list.
std::vector<int32_t> TeamMessageRecipients(const TMultiGameInfo& info, const TMultiDef& def) {
  std::vector<int32_t> to;
  const int32_t count = std::clamp(info.playerCount, 0, kMaxPlayers);
  const int32_t me = def.mySide;
  for (int32_t s = 1; s <= 8; ++s) {
    const bool allied = me >= 1 && me < MaxSides && SideAttitudes[me][s] == 1;
    if (s != me && !allied) continue;
    // Entries outside 0 to count - 1 name no current player and are skipped.
    for (int32_t k : def.sides[static_cast<size_t>(s)].playerIndex)
      if (k >= 0 && k < count) to.push_back(k);
  }
  return to;
}

void InstallMultiplayerGameHooks(TMultiSession* session) {
  GameSessionInUse = session;
  CommandQueueHooks.sendOrder = session ? SendOrderThroughSession : nullptr;
  CommandQueueHooks.takeOrder = session ? TakeOrderFromSession : nullptr;
  // The game's questions about the players and the session, while its game runs.
  OrderHooks.playerSlotActive = session ? SlotOfSessionActive : nullptr;
  WorldBuiltinHooks().isHost = session ? SessionIsHost : nullptr;
  WorldBuiltinHooks().playerIsComputer = session ? SessionPlayerIsComputer : nullptr;
  WorldBuiltinHooks().sendTeamMessage = session ? SendTeamMessageThroughSession : nullptr;
  ScriptInterfaceHooks().multiplayerSetting = session ? SessionGameSetting : nullptr;
  // The frame-rate line's tick number and status text.
  DisplayHooks.multiplayerTick = session ? std::function<int()>([] { return GameSessionInUse->LastTickReceived(); }) : nullptr;
  // Like the tick lambda above, this one uses the pointer without a null test, so it may be
  // installed only while a session is set.
  DisplayHooks.multiplayerStatus =
      session ? std::function<std::string()>([] { return GameSessionInUse->StatusLine(); }) : nullptr;
}

TMultiSession* ActiveGameSession() { return GameSessionInUse; }

bool MultiWaitForTick(std::string* error) {
  return GameSessionInUse && GameSessionInUse->WaitForTick(GameTickCounter(), error);
}

// Does nothing outside the loading state. While that state lasts, each call reports again.
void MultiLoadingStep() {
  if (!GameSessionInUse || GameSessionInUse->HostState() != hsLoading) return;
  // The first tick runs before the loaded report, since the host leaves the loading phase once
  // every remaining player has reported. A counter already past 0 skips it, so the tick is not run
  // twice.
  if (GameTickCounter() == 0) {
    GameTick();
    GameFrameUpdate();
  }
  GameSessionInUse->SetLoaded();
}

std::vector<TServerMessageLine> TakeServerMessageLines(TMultiSession& session, int32_t& shown) {
  const std::vector<TServerMessage> messages = session.ServerMessagesFrom(shown);
  const TMultiGameInfo info = session.GameInfo();
  std::vector<TServerMessageLine> lines;
  for (const TServerMessage& m : messages) {
    switch (m.kind) {
      // The sender is an index into the players, not a side. A sender with colour 3 gives line
      // colour 23.
      case 0: lines.push_back({0, m.text, info.players[static_cast<size_t>(m.sender)].colour + 20}); break;
      case 2: lines.push_back({886, m.text, 0}); break;
      case 4: lines.push_back({889, m.text, 0}); break;
      case 5: lines.push_back({890, m.text, 0}); break;
      case 6: lines.push_back({891, m.text, 0}); break;
      default: break;
    }
  }
  // Own orders that found no room: the player hears that they were not given.
  if (const int32_t refused = session.TakeRefusedOrders(); refused > 0)
    lines.push_back({0, refused == 1 ? std::string("An order was refused: too many orders are waiting")
                                     : std::to_string(refused) + " orders were refused: too many orders are waiting",
                     0});
  // A signing key the host relays in place of the one its player sent.
  for (std::string& warning : session.TakeKeyWarnings()) lines.push_back({0, std::move(warning), 0});
  return lines;
}

void MultiGameExit() {
  // Kept in a local because the next call clears the shared pointer, and the leave message still
  // has to be sent through the session.
  TMultiSession* session = GameSessionInUse;
  InstallMultiplayerGameHooks(nullptr);
  if (session) session->SendLeave();
  // The debriefing of the game (won with the end code 11), then the menu over its picture.
  ShowMultiDebrief(GameSession().missionEndCode == 11);
  ShowDesktopImg(true);
  if (MainMenu()) MainMenu()->Show();
}

}  // namespace zk::mp
