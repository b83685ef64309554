/*
 * Turns a decision about one unit into an order text and sends it as a game order, without
 * changing the unit's task queue itself. The senders fill a record whose flag says whether the
 * task goes behind the present ones or replaces them; SendMcRecord then adds the tick and the
 * unit, writes the text and counts what went out. The functions that look at the queue only read
 * it.
 */
#include "engine/commanders/UMcOrders.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UWorldQueries.h"

namespace zk {
namespace {

int32_t OrdersSentByCommanders = 0;

void SendMcRecord(TCommandRecord& r, const tclovek* u) {
  // No unit, an id below 1 or a record that can't be written drops the order silently, and the
  // counter stays as it was.
  if (!u || u->id < 1) return;
  r.tick = CurrentGameTick();
  r.count = 1;
  r.units[0] = u->id;
  TCommandString text;
  if (!WriteCommandString(r, text)) return;
  SendCommandString(text, kOrderFromGame);
  ++OrdersSentByCommanders;
}

TCommandRecord McRecord(uint8_t code, char flag) {
  TCommandRecord r;
  r.code = code;
  r.flag = flag;
  return r;
}

}  // namespace

void McSendMove(const tclovek* u, TTaskCode code, int32_t x, int32_t y) {
  TCommandRecord r = McRecord(code, kCommandAdd);
  r.x = x;
  r.y = y;
  SendMcRecord(r, u);
}

bool McQueueHasMove(const tclovek* u, TTaskCode code, int32_t x, int32_t y) {
  if (!u) return false;
  // The match runs one way: a search for 'a' accepts '^', but a search for '^' does not accept
  // 'a'.
  for (const TTaskNode* t = u->tasks; t; t = t->next)
    if ((t->code == code || (code == 'a' && t->code == '^')) && t->x == x && t->y == y) return true;
  return false;
}

void McHalt(const tclovek* u) {
  // Only the head counts, so a unit whose move waits behind another task isn't halted.
  if (u && u->tasks && (u->tasks->code == 'M' || u->tasks->code == 'a')) McSendMakeWay(u);
}

void McSendMakeWay(const tclovek* u) {
  TCommandRecord r = McRecord('4', kCommandReplace);
  SendMcRecord(r, u);
}

void McSendOnTarget(const tclovek* u, uint8_t code, const tclovek* target) {
  if (!target || target->id < 1) return;
  TCommandRecord r = McRecord(code, kCommandReplace);
  r.unit = target->id;
  SendMcRecord(r, u);
}

void McSendBuild(const tclovek* u, int32_t x, int32_t y, int32_t type, int32_t dir) {
  TCommandRecord r = McRecord('B', kCommandReplace);
  r.x = x;
  r.y = y;
  r.kind = type;
  r.dir = dir;
  SendMcRecord(r, u);
}

void McSendWithParameter(const tclovek* u, uint8_t code, int32_t par) {
  TCommandRecord r = McRecord(code, kCommandReplace);
  r.par = par;
  SendMcRecord(r, u);
}

void McSendTask(const tclovek* u, TTaskCode code, bool add, const tclovek* target, int32_t x, int32_t y,
                int32_t par) {
  uint8_t order = code;
  // Task and order letters overlap, so a code is mapped just once: 'r' becomes 'R' while 'o'
  // becomes 'r'. A code without a case is sent unchanged.
  switch (code) {
    case 'M': order = target ? 130 : 'M'; break;
    case 'e': order = kOrderEnterBuilding; break;
    case '!': order = 'P'; break;
    case 'l': order = 'L'; break;
    case 'r': order = 'R'; break;
    case 'o': order = 'r'; break;
    default: break;
  }
  const TCommandLayout layout = CommandLayoutOf(order);
  const bool needsTarget = layout == TCommandLayout::Unit || layout == TCommandLayout::UnitPar;
  if (needsTarget && (!target || target->id < 1)) return;
  TCommandRecord r = McRecord(order, add ? kCommandAdd : kCommandReplace);
  if (target) r.unit = target->id;
  r.x = x;
  r.y = y;
  r.par = par;
  SendMcRecord(r, u);
}

void McSendToArea(const tclovek* u, int32_t area, bool add) {
  TCommandRecord r = McRecord('k', add ? kCommandAdd : kCommandReplace);
  // The area number travels in the field that otherwise holds a unit id.
  r.unit = area;
  SendMcRecord(r, u);
}

int32_t McOrdersSent() { return OrdersSentByCommanders; }
void ResetMcOrdersSent() { OrdersSentByCommanders = 0; }

}  // namespace zk
