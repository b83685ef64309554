// The pacing of the editor's game mode: the game's ticks on a fixed grid of the game speed's
// period, at most 16 back to back before a frame is forced, and the autosave interval.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zk::editor {

// Ticks per second of the game speed options 0..7 (4 is the default).
constexpr int kGameSpeedTicksPerSecond[8] = {20, 13, 18, 25, 35, 49, 67, 96};
// 1000 / the ticks per second of the speed, to the nearest integer (speeds outside 0..7 read as 4).
int GameModeTickPeriod(int speed);
// The autosave interval in game ticks for `seconds` of game time (35 ticks a second, at least
// 350 ticks); 0 when the autosave is off.
int32_t AutosaveIntervalTicks(int seconds);

struct TGameModeClock {
  int64_t nextTick = 0;  // when the newest scheduled tick is due (ms); 0 restarts the grid
  int period = 20;       // ms a tick
  int skippedDrawTicks = 0;
  bool resyncRequested = false;
  int32_t autosaveLastTick = 0;
};

// What a game-mode step asks of the running game.
struct TGameModeGame {
  std::function<bool()> paused;
  std::function<int32_t()> tickCounter;
  std::function<void()> runTick;
  // The mission's script stopped inside the tick (a breakpoint or a step); the step ends at once.
  std::function<bool()> scriptStopped;
  // The step stops running ticks once edit mode is entered (the mission's end inside a tick).
  std::function<bool()> editMode;
  // The time now in ms; read after every tick.
  std::function<int64_t()> now;
  int speed = 4;
};

struct TGameModeStepResult {
  int ticks = 0;
  bool frameOnly = false;      // ahead of time: no tick ran, only a frame is due
  bool scriptStopped = false;  // back to edit mode without a frame
  std::string log;             // "Skipped N draw ticks" or "All OK" when ticks were due
};

// One step: the ticks due on the grid, then the caller presents a frame (unless the script stopped).
TGameModeStepResult GameModeStep(TGameModeClock& clock, const TGameModeGame& game);

// True when the autosave is due at this tick (and the clock takes it as the last one).
bool AutosaveDue(TGameModeClock& clock, int autosaveSeconds, int32_t tick);

// The status line's view statistics of the edit-mode pass, over a measuring window of `ms`
// milliseconds in which `frames` world frames redrew `rects` rectangles of `drawnArea` pixels of a
// view `viewArea` pixels large (summed over the frames), the dirty lists took `mergeSteps` merging
// steps and the game ran `steps` steps: "A fps, B drect pf, C opt steps,D%, E pps" (rectangles and
// merging steps per frame).
struct TViewStatistics {
  int64_t ms = 0, frames = 0, rects = 0, mergeSteps = 0, drawnArea = 0, viewArea = 0, steps = 0;
};
std::string ViewStatisticsLine(const TViewStatistics& s);

}  // namespace zk::editor
