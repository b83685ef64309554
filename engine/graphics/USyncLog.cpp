#include "engine/graphics/USyncLog.h"

namespace zk {

void SyncLogTick() {}
uint32_t SyncCheckValue() { return 0; }
void DumpSyncLog() {}

}  // namespace zk
