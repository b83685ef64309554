#include "engine/session/UMissionEnd.h"

namespace zk {

TMissionEndHooks& MissionEndHooks() {
  static TMissionEndHooks hooks;
  return hooks;
}

int32_t CheckMissionEnd() { return 0; }
void ShowMissionEnd() {}

}  // namespace zk
