/*
 * Paces the editor's game mode: GameModeStep runs the ticks due on a time grid kept in the
 * caller's TGameModeClock and reports what happened, so the same clock must be passed to each
 * step. Autosaves count game ticks rather than milliseconds.
 */
#include "editor/map/EdGameMode.h"

namespace zk::editor {

int GameModeTickPeriod(int speed) {
  if (speed < 0 || speed > 7) speed = 4;
  const int tps = kGameSpeedTicksPerSecond[speed];
  // Adding half the divisor rounds to nearest: speed 4 gives 1017 / 35 = 29 ms.
  return (1000 + tps / 2) / tps;
}

int32_t AutosaveIntervalTicks(int seconds) {
  if (seconds <= 0) return 0;
  const int64_t t = int64_t(seconds) * 35;
  return static_cast<int32_t>(t < 350 ? 350 : t > INT32_MAX ? INT32_MAX : t);
}

TGameModeStepResult GameModeStep(TGameModeClock& clock, const TGameModeGame& game) {
  TGameModeStepResult result;
  int64_t now = game.now();
  // With nextTick 1058 and period 29, a step at 1020 only draws; from 1029 on it runs a tick.
  if (now < clock.nextTick - clock.period) {
    result.frameOnly = true;
    return result;
  }
  if (game.paused()) {
    // Restarts the grid after the pause, so paused time isn't caught up.
    clock.resyncRequested = true;
    return result;
  }
  if (game.tickCounter() < 4 || clock.resyncRequested) {
    clock.nextTick = now;
    clock.skippedDrawTicks = 0;
    clock.resyncRequested = false;
  }
  clock.period = GameModeTickPeriod(game.speed);
  if (clock.nextTick == 0) clock.nextTick = now;
  while (!game.editMode()) {
    if (game.tickCounter() <= 3) {
      clock.nextTick = now;
      clock.skippedDrawTicks = 0;
    }
    clock.nextTick += clock.period;
    game.runTick();
    ++result.ticks;
    if (game.scriptStopped()) {
      // Zero makes the next step start a new grid at its own time.
      clock.nextTick = 0;
      result.scriptStopped = true;
      return result;
    }
    now = game.now();
    if (now >= clock.nextTick) {
      // Behind time: the next tick runs without a frame, up to 16 in a row; then the backlog goes.
      if (++clock.skippedDrawTicks > 15) {
        clock.nextTick = now;
        break;
      }
    } else {
      break;
    }
  }
  result.log = clock.skippedDrawTicks > 0 ? "Skipped " + std::to_string(clock.skippedDrawTicks) + " draw ticks"
                                          : "All OK";
  clock.skippedDrawTicks = 0;
  return result;
}

bool AutosaveDue(TGameModeClock& clock, int autosaveSeconds, int32_t tick) {
  const int32_t t = AutosaveIntervalTicks(autosaveSeconds);
  // Counts from the last autosave; the 64-bit sum can't overflow.
  if (t == 0 || int64_t(tick) < int64_t(clock.autosaveLastTick) + t) return false;
  clock.autosaveLastTick = tick;
  return true;
}

std::string ViewStatisticsLine(const TViewStatistics& s) {
  // An empty window gives 0 instead of dividing by zero.
  auto per = [](int64_t a, int64_t b) { return b > 0 ? a / b : 0; };
  const int64_t ms = s.ms > 0 ? s.ms : 1;
  return std::to_string(s.frames * 1000 / ms) + " fps, " + std::to_string(per(s.rects, s.frames)) + " drect pf, " +
         std::to_string(per(s.mergeSteps, s.frames)) + " opt steps," + std::to_string(per(s.drawnArea * 100, s.viewArea)) +
         "%, " + std::to_string(s.steps * 1000 / ms) + " pps";
}

}  // namespace zk::editor
