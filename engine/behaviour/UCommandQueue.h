// The lock-step order queue. Every order that changes the world is an order text handed to
// `SendCommandString`; nothing applies an order directly. In a single-player game the text waits in
// a first-in-first-out list until the game executes the due orders; in a multiplayer game the
// session exchanges it with the other players and hands it back at the tick where every player
// executes it. Each order keeps its sender, so that the decoder can refuse an order for units that
// the sender does not command. Orders of the game itself (scripts, commanders) are made alike on
// every machine of a multiplayer game: they are never sent, and every machine executes its own in
// the tick they were made, before the players' orders of that tick.
#pragma once
#include "engine/foundation/UHookSlots.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class TCommandString;

// Who sent an order: the game itself (scripts, commanders, the session) or a player by number.
constexpr int32_t kOrderFromGame = 0;

struct TQueuedOrder {
  uint8_t text[256];   // length byte, then the characters
  int32_t tick;        // the tick counter when the order was queued
  int32_t sender;
  TQueuedOrder* next;
};

// The multiplayer session's side of the queue: empty unless a multiplayer game runs.
struct TCommandQueueHooks {
  // Sends an order text (its tick field is removed by the session) as the given sender.
  void (*sendOrder)(std::string_view text, int32_t sender) = nullptr;
  // Takes the next order of the current tick: its text ("000000" and the entry's text, or empty
  // for an entry without text) and the player who sent it.
  bool (*takeOrder)(std::string& text, size_t maxLength, int32_t& sender) = nullptr;
  // Told of every order text sent, before it is queued or sent (a listener only).
  void (*orderSent)(std::string_view text, int32_t sender) = nullptr;
};
extern TCommandQueueHooks CommandQueueHooks;
THookSlots CommandQueueHookSlots();

// Queues (single player) or sends (multiplayer) one order.
void SendCommandString(const TCommandString& text, int32_t sender);
void SendCommandString(std::string_view text, int32_t sender);
// Takes the first queued order whose stamp is not above the tick counter; cut to maxLength.
bool TakeDueCommand(std::string& text, size_t maxLength, int32_t& sender);
// Drops every queued order (session start, after loading).
void ClearCommandQueue();
// Executes every order that is due now (before the tick counter advances, and every frame).
void ExecuteQueuedCommands();
// Orders waiting in the local queue.
int32_t QueuedCommandCount();
// The orders of the local queue, first first, and an order put back at its end with the stamp
// and sender it had: what a saved game keeps of the queue.
struct TWaitingOrder {
  std::string text;
  int32_t tick = 0;
  int32_t sender = kOrderFromGame;
};
std::vector<TWaitingOrder> QueuedCommands();
void RequeueCommand(std::string_view text, int32_t tick, int32_t sender);

}  // namespace zk
