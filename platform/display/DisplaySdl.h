// The SDL2 display device: a window, windowed or full screen on the desktop's mode, the back
// surface uploaded every frame to a streaming 16-bit texture. Linked from zk_platform_sdl.
#pragma once
#include <memory>

#include "platform/display/Display.h"

namespace zk::display {

std::unique_ptr<Device> CreateSdlDevice();

}  // namespace zk::display
