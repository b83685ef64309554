// The texts of the control window's status page: the session's state, the time in it and a
// player's row.
#pragma once
#include <cstdint>
#include <string>

namespace zk {

// The name shown for a session state (0 to 7).
std::string SessionStateName(uint8_t state);
// t seconds as "1 Hour 1 Minute 5 Seconds": hours and minutes only when not 0, seconds always;
// "s" for 2 or more.
std::string FormatDuration(double seconds);
// A player's row: the name, then by the state the ready or loaded mark, or whether the player is
// heard ("No Responce - N", N the whole seconds before the drop) or dead.
std::string PlayerStatusText(const std::string& name, uint8_t state, bool ready, bool loaded, bool alive,
                             bool noResponse, uint64_t notHeardMs);

}  // namespace zk
