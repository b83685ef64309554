// The small services most mission scripts use: editing a list at a position, the dialogue and
// in-game modes, random numbers of the script's stream, resetting the creation parameters and
// storing a restart point; and the registration of every built-in family of this folder.
#pragma once
#include "engine/foundation/UHookSlots.h"

#include <cstdint>
#include <string>

namespace zk {

// What these built-ins need of the subsystems above the script; empty until their owners fill them.
struct TMissionBuiltinHooks {
  // An entry of the dialogue log (kind 4 a separator line).
  void (*addDialogLogEntry)(int32_t kind, int32_t unit, const std::string& text) = nullptr;
  // The dialogue log's separator flag: set, a spoken line gets no separator entry before it.
  bool (*dialogLogSeparated)() = nullptr;
};
TMissionBuiltinHooks& MissionBuiltinHooks();
THookSlots MissionBuiltinHookSlots();

// p / q to the nearest integer, halves to the even one, exactly (q not 0).
int64_t RoundedQuotient(int64_t p, int64_t q);

// Registers built-ins 1 to 3 and 6 to 22.
void RegisterServiceBuiltins();

// Registers every built-in family of the mission script that this folder holds.
void RegisterMissionBuiltins();
// The script's built-in state at the start of a script: the creation parameters as InitUc,
// InitHc, InitVc and InitBc leave them, no reserved building identifiers.
void ResetMissionBuiltinState();

}  // namespace zk
