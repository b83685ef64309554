// The keys of the game screen and the actions of the command buttons. A command button sends the
// same call as a key with a pseudo key, 0xBB00 plus its action number, so that every button
// behaves like a key. Orders leave through the order builders; nothing here changes the world.
#pragma once
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

constexpr int32_t kNoButtonAction = 239;

// 0xBB00 + action, 16-bit.
int32_t CommandButtonKeyCode(int32_t action);
// The action of a button pseudo key (high byte 0xBB), else 239.
int32_t ActionFromButtonKey(int32_t key);
// The building kind a building or module button places (-1 for other actions).
int32_t BuildingKindOfAction(int32_t action);

// State of the keys: the last group digit and its time, the last unit found by the next-idle-unit
// key and the scroll requests of the view (-2..2).
struct TGameKeyState {
  int32_t lastGroupDigit = -1;
  uint32_t lastGroupTime = 0;
  int32_t lastIdleIndex = 0;
  int32_t scrollX = 0, scrollY = 0;
};
TGameKeyState& GameKeys();

// What the keys need of the panels that are not theirs; every slot may stay empty (the action then
// does nothing).
struct TGameKeyHooks {
  uint32_t (*nowMs)() = nullptr;
  // The technology of a research button.
  int32_t (*buttonTechnology)(int32_t action) = nullptr;
  // The unit whose factory choices are shown and the chosen parts (chassis, engine, control,
  // weapon); false when none are shown.
  bool (*factoryChoice)(pjednotka& unit, int32_t parts[4]) = nullptr;
  // The view is to centre on a hex.
  void (*centreOnHex)(int32_t col, int32_t row) = nullptr;
  // The key command 581 (Ctrl+E): the editor's game mode goes back to editing; empty in the game.
  void (*requestEditMode)() = nullptr;
};
extern TGameKeyHooks GameKeyHooks;

// A key press (virtual key and shift byte: 1 Shift, 2 Alt, 4 Ctrl); true when it was used.
bool HandleGameKeyDown(int32_t key, uint8_t shift);
// A key release; true when it ended formation mode.
bool HandleGameKeyUp(int32_t key, uint8_t shift);
// The action switch of a command button (shift byte of the click).
void RunButtonAction(int32_t action, uint8_t shift);

}  // namespace zk
