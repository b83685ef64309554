/*
 * Keeps waiting orders in a linked list that grows at the tail and is emptied from the head.
 * Sending tells the listener hook first, then hands the text either to the session's send hook or
 * to the list, stamped with the current tick. Executing takes the due orders from the head and
 * passes their texts to the decoder, then does the same with the session's orders when a
 * multiplayer game supplies them. Head and tail must change together: both are null when the list
 * is empty.
 */
#include "engine/behaviour/UCommandQueue.h"

#include <algorithm>
#include <cstring>

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UWorldQueries.h"

namespace zk {

TCommandQueueHooks CommandQueueHooks;

THookSlots CommandQueueHookSlots() {
  return {{"sendOrder", HookSet(CommandQueueHooks.sendOrder)},
          {"takeOrder", HookSet(CommandQueueHooks.takeOrder)},
          {"orderSent", HookSet(CommandQueueHooks.orderSent)}};
}

namespace {

TQueuedOrder* QueueHead = nullptr;
TQueuedOrder* QueueTail = nullptr;

// The length is stored in one byte in front of the characters, so 255 is the most an entry can
// hold; longer text is cut without notice.
constexpr size_t kOrderBufferLength = 255;

bool SessionExchangesOrders() { return IsMultiplayerGame() && CommandQueueHooks.sendOrder; }

}  // namespace

void RequeueCommand(std::string_view text, int32_t tick, int32_t sender) {
  const size_t length = std::min(text.size(), kOrderBufferLength);
  auto* order = new TQueuedOrder{};
  order->text[0] = static_cast<uint8_t>(length);
  std::memcpy(order->text + 1, text.data(), length);
  order->tick = tick;
  order->sender = sender;
  order->next = nullptr;
  if (QueueTail)
    QueueTail->next = order;
  else
    QueueHead = order;
  QueueTail = order;
}

void SendCommandString(std::string_view text, int32_t sender) {
  const size_t length = std::min(text.size(), kOrderBufferLength);
  if (CommandQueueHooks.orderSent) CommandQueueHooks.orderSent(text.substr(0, length), sender);
  // Every machine runs the same scripts and commanders: their orders stay on the machine that made
  // them, or each would be applied once per player.
  if (sender != kOrderFromGame && SessionExchangesOrders()) {
    CommandQueueHooks.sendOrder(text.substr(0, length), sender);
    return;
  }
  RequeueCommand(text, CurrentGameTick(), sender);
}

void SendCommandString(const TCommandString& text, int32_t sender) { SendCommandString(text.View(), sender); }

bool TakeDueCommand(std::string& text, size_t maxLength, int32_t& sender) {
  TQueuedOrder* head = QueueHead;
  // Just the head is looked at, so an order requeued with a later stamp holds back the orders
  // behind it, even those already due.
  if (!head || head->tick > CurrentGameTick()) return false;
  text.assign(reinterpret_cast<const char*>(head->text + 1), std::min<size_t>(head->text[0], maxLength));
  sender = head->sender;
  QueueHead = head->next;
  // With the last order gone the tail must be cleared too, or the next append would write into
  // freed memory.
  if (!QueueHead) QueueTail = nullptr;
  delete head;
  return true;
}

void ClearCommandQueue() {
  while (QueueHead) {
    TQueuedOrder* next = QueueHead->next;
    delete QueueHead;
    QueueHead = next;
  }
  QueueTail = nullptr;
}

// An order is copied out and unlinked before it runs, so an order that queues another with the
// current tick gets it executed in the same loop.
void ExecuteQueuedCommands() {
  std::string text;
  int32_t sender = kOrderFromGame;
  if (IsMultiplayerGame() && CommandQueueHooks.takeOrder) {
    // The game's own orders of the tick first, then the players' orders of the tick, in the order
    // the session hands them over: the same order on every machine.
    while (TakeDueCommand(text, kOrderBufferLength, sender)) ExecuteCommandString(text, sender);
    while (CommandQueueHooks.takeOrder(text, kOrderBufferLength, sender))
      if (!text.empty()) ExecuteCommandString(text, sender);
    return;
  }
  while (TakeDueCommand(text, kOrderBufferLength, sender)) ExecuteCommandString(text, sender);
}

int32_t QueuedCommandCount() {
  int32_t n = 0;
  for (const TQueuedOrder* o = QueueHead; o; o = o->next) ++n;
  return n;
}

std::vector<TWaitingOrder> QueuedCommands() {
  std::vector<TWaitingOrder> orders;
  for (const TQueuedOrder* o = QueueHead; o; o = o->next)
    orders.push_back({std::string(reinterpret_cast<const char*>(o->text + 1), o->text[0]), o->tick, o->sender});
  return orders;
}

}  // namespace zk
