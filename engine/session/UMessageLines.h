// The message lines of the game screen and the settling of a failed multiplayer check.
#pragma once
#include <cstdint>
#include <string>

namespace zk {

void UpdateMessageLines();
void CheckMultiplayerSync();
// The clock text of a tick count at 35 ticks a second ("2:00", "1:00:01", "-0:02").
std::string FormatGameTime(int32_t ticks);

}  // namespace zk
