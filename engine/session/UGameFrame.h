// The work of the running session once a frame, outside the tick, and scrolling the view. None of
// it changes the simulated world except through the orders it executes or sends.
#pragma once
#include "engine/foundation/UHookSlots.h"

#include <cstdint>

namespace zk {

// The scrolling state of the game view.
struct TViewScrollState {
  int32_t stepAccumulator = 0;      // pixels moved towards the current target since the last jump
  int32_t keyX = 0, keyY = 0;       // -1, 0 or 1: the arrow keys (the interface sets them)
  int32_t edgeX = 0, edgeY = 0;     // -1, 0 or 1: the mouse at a screen edge
  int32_t wheel = 0;                // -24..24 wheel steps still to scroll; negative scrolls up
  uint32_t frameClock = 0;          // the millisecond counter div 30, set every frame
};
TViewScrollState& ViewScroll();

constexpr int32_t kWheelStepLimit = 24;

// The interface, display, sound and script parts of the frame work; the program's start-up fills
// them. Every slot may stay empty.
struct TGameFrameHooks {
  uint32_t (*nowMs)() = nullptr;                 // the millisecond counter; empty: the platform's
  void (*updateMouseInput)() = nullptr;          // the 50 ms mouse work of the interface
  // The overlays over the view: subtitles, talking face, message lines and meters.
  void (*updateOverlays)() = nullptr;
  void (*drawWorldFrame)() = nullptr;
  // The world pixel of a hex's centre on the screen picture.
  void (*hexToScreen)(int32_t x, int32_t y, int32_t& sx, int32_t& sy) = nullptr;
  // The mouse on the screen and the screen's size; false when unknown.
  bool (*pointer)(int32_t& x, int32_t& y, int32_t& width, int32_t& height) = nullptr;
  // The view moved by (dx, dy) after clamping: the mouse world position and, while a selection
  // rectangle is dragged, its start point follow.
  void (*viewMoved)(int32_t dx, int32_t dy) = nullptr;
  void (*handleGameMouse)(int32_t x, int32_t y, int32_t shift) = nullptr;
  bool (*handleGameKeyDown)(int32_t key, int32_t shift) = nullptr;
  bool (*handleGameKeyUp)(int32_t key, int32_t shift) = nullptr;
  bool (*speechPlaying)() = nullptr;
  void (*stopSpeech)() = nullptr;
  // The listener and the units' sounds follow the view and the units.
  void (*updatePositionalSounds)() = nullptr;
  // The script's interface_hidden and game_speed (0..7; empty: 4).
  bool (*interfaceHidden)() = nullptr;
  int32_t (*gameSpeed)() = nullptr;
};
extern TGameFrameHooks GameFrameHooks;
THookSlots GameFrameHookSlots();

// Ticks a second for game speeds 0 to 7.
constexpr int32_t kGameSpeedTicks[8] = {20, 13, 18, 25, 35, 49, 67, 96};

void GameFrameUpdate();
// After every tick the game screen ran, with the tick interval in milliseconds.
void UpdateCameraFollow(int32_t interval);
// Moves the view a step towards centring (x, y) (world pixels); true when it did not move.
bool ScrollViewToPoint(int32_t x, int32_t y);
void UpdateEdgeScroll();
// The game view's mouse events; delta is the wheel's, 0 for other events.
void HandleViewWheel(int32_t shift, int32_t x, int32_t y, int32_t delta);
// A key press of the game screen; true (and key 0) when consumed.
bool GameScreenKeyPress(int32_t& key, int32_t shift);
// A key release; key becomes 0 when the interface consumed it.
void ConsumeGameKey(int32_t& key, int32_t shift);

}  // namespace zk
