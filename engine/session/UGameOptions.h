// The player's game options in the profile's settings, applied to the player's side on tick 1.
#pragma once

namespace zk {

void LoadGameOptions();
void StoreGameOptions();
void ApplyGameOptions();

}  // namespace zk
