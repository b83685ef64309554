#include "engine/session/UGameFrame.h"

namespace zk {

void GameFrameUpdate() {}
void UpdateCameraFollow(int32_t) {}

}  // namespace zk
