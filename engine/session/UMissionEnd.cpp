#include "engine/session/UMissionEnd.h"

namespace zk {

int32_t CheckMissionEnd() { return 0; }
void ShowMissionEnd() {}

}  // namespace zk
