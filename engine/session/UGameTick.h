// The game tick: one simulation step of a running session in its fixed order. Every player of a
// multiplayer game runs the same steps in the same order on the same orders, so the order, the
// conditions and the periods below are rules of the game.
//
// The steps of the subsystems above the session (the script, the commanders, drawing, sound, the
// interface) are reached through `GameTickHooks`; an empty slot does nothing.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

struct TGameTickHooks {
  // The mission script (game variables stop_action, dialogue_skipped, ingame_video).
  void (*scriptTick)() = nullptr;
  bool (*stopAction)() = nullptr;
  bool (*dialogueSkipped)() = nullptr;
  void (*clearDialogueSkipped)() = nullptr;
  bool (*inGameVideo)() = nullptr;
  // After the session's tick counter changed (the script's time follows it).
  void (*tickChanged)(int32_t tick) = nullptr;
  // Script events raised by the dying-units pass (event number and its integer arguments).
  void (*raiseScriptEvent)(int32_t event, const int32_t* args, int32_t count) = nullptr;
  // The group AI commanders.
  void (*runMcs)() = nullptr;
  // Sound and music.
  void (*updateMusic)(bool forced) = nullptr;
  void (*tickEnvironmentSounds)() = nullptr;
  // Drawing: the wind, the animation phases of map objects and of the effects, a visible
  // explosion of a kind and size on a hex.
  void (*updateWind)() = nullptr;
  void (*tickUnitDrawAnimations)() = nullptr;
  void (*tickAnimEffects)() = nullptr;
  void (*startExplosion)(int32_t x, int32_t y, int32_t kind, int32_t size) = nullptr;
  // The interface: the 50 ms mouse work, the loss statistics of a destroyed unit (the side that
  // caused it, 0 for none).
  void (*updateMouseInput)() = nullptr;
  void (*addObjectStatEvent)(pjednotka u, int32_t side) = nullptr;
  // Milliseconds of the system clock: only the interface work and the tick meter read it.
  uint32_t (*nowMs)() = nullptr;
  // The tick meter: a new sample, and a series' value in it.
  void (*meterNextSample)() = nullptr;
  void (*meterSet)(int32_t series, int32_t value) = nullptr;
  // The synchronisation diagnostics of the tick.
  void (*syncLogTick)() = nullptr;
};
extern TGameTickHooks GameTickHooks;
THookSlots GameTickHookSlots();

// Path-search time of the tick (milliseconds); the unit loop adds to them, the tick zeroes them.
extern uint32_t PathSearchTimeA, PathSearchTimeB;

// One tick. The caller learns of a mission end from the session's mission end code.
void GameTick();
// Finishes units whose hit points reached 0 and lets vanishing crates disappear.
void TickDyingUnits();

// The session's tick counter; setting it tells the script.
int32_t GameTickCounter();
void SetGameTickCounter(int32_t tick);
// The session's tick counter answers the world's and unit behaviour's tick questions.
void InstallSessionTickHooks();

}  // namespace zk
