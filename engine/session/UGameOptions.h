// The player's game options in the profile's settings, applied to the player's side on tick 1.
#pragma once
#include <cstdint>

namespace zk {

// Which hints the profile has already shown: bit n of the common set for common hint n, and the
// five sets of weapon hints. Kept as read; the hint module writes the profile itself.
struct TGameOptionHints {
  uint16_t common = 0;
  uint16_t weapons[5] = {};
};
TGameOptionHints& GameOptionHints();

// Reads the five options (into GameOptions) and the six hint sets from the current profile;
// without a profile every value takes its default.
void LoadGameOptions();
// Writes the five options to the current profile; the hint values are left as they are.
void StoreGameOptions();
// Options 1 to 4 for the player's side: stored directly in a single-player game, sent as
// side-option orders in a multiplayer game (not for side 0). Only while the session is prepared.
void ApplyGameOptions();

// The sender of the orders the local player gives: its player number in a multiplayer game, 1
// otherwise.
int32_t LocalOrderSender();

}  // namespace zk
