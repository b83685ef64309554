// The order decoder: an order text taken from the lock-step queue becomes entries of the task
// queues of the units it names. The sender is the player who sent the text (or the game itself).
#pragma once
#include <cstdint>
#include <string_view>

namespace zk {

void ExecuteCommandString(std::string_view text, int32_t sender);

// Order texts decoded and refused since the world was cleared (malformed texts).
int32_t RefusedCommandCount();
void ResetOrderExecution();

}  // namespace zk
