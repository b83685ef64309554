#include "engine/session/UMessageLines.h"

namespace zk {

void UpdateMessageLines() {}
void CheckMultiplayerSync() {}
std::string FormatGameTime(int32_t) { return "0:00"; }

}  // namespace zk
