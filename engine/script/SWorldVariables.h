// The game variables whose values live in the world and the game rather than with the script:
// the local side, the placed units, the multiplayer tables, the script's random stream, the music
// and the mission-end code. SGameVariables routes these numbers here.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/script/SScriptValue.h"

#include <cstdint>

namespace zk {

// What the variables need of the subsystems above the script; every hook defaults to nothing.
struct TGameVariableHooks {
  // After the script changed the local side (view mode 0 for a side 1 to 8, 2 for side 0): the
  // in-game interface deselects every unit and requests a redraw.
  void (*localSideChanged)(int32_t side, int32_t viewMode) = nullptr;
  // The mission-end code of the mission-end test (0 while the mission runs); empty: the stored value.
  int32_t (*missionEndCode)() = nullptr;
  // The local side's hold-free mode flag; empty: off.
  bool (*holdFreeMode)() = nullptr;
};
TGameVariableHooks& GameVariableHooks();

// True when `number` is one of these variables; the value is then read into `value`.
bool ReadWorldGameVariable(int32_t number, TScriptValue& value);
// True when `number` is one of these variables (the write is then done).
bool WriteWorldGameVariable(int32_t number, const TScriptValue& value);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots GameVariableHookSlots();
}  // namespace zk
