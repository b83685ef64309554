// The work of the running session once a frame, outside the tick, and scrolling the view.
#pragma once
#include <cstdint>

namespace zk {

void GameFrameUpdate();
// After every tick the game screen ran, with the tick interval in milliseconds.
void UpdateCameraFollow(int32_t interval);

}  // namespace zk
