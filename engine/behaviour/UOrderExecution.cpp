#include "engine/behaviour/UOrderExecution.h"

#include "engine/behaviour/TCommandString.h"

namespace zk {

namespace {
int32_t RefusedOrders = 0;
}  // namespace

// The task entries each kind of order makes come with the order kinds themselves; until then a
// well-formed order is read and has no effect, and a malformed one is counted and dropped.
void ExecuteCommandString(std::string_view text, int32_t /*sender*/) {
  TCommandRecord record;
  if (!DecodeCommandString(text, record)) ++RefusedOrders;
}

int32_t RefusedCommandCount() { return RefusedOrders; }
void ResetOrderExecution() { RefusedOrders = 0; }

}  // namespace zk
