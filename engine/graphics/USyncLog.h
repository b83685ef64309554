// The multiplayer check value over the deterministic game state, and the ring of state lines
// written to the log when the peers disagree.
#pragma once
#include <cstdint>

namespace zk {

// Once a game tick while the multiplayer flag is set.
void SyncLogTick();
uint32_t SyncCheckValue();
void DumpSyncLog();

}  // namespace zk
