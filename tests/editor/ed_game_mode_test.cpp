// The game mode's pacing: the tick grid of the game speed, the catch-up limit and the autosave.
#include <gtest/gtest.h>

#include "editor/map/EdGameMode.h"

namespace zk::editor {
namespace {

// A game whose ticks take `tickMs` of a simulated clock; a frame adds `frameMs` between steps.
struct TFakeGame {
  int64_t clock = 1000;
  int32_t tick = 0;
  int tickMs = 1;
  bool paused = false;
  bool editMode = false;
  int32_t stopAtTick = -1;
  TGameModeGame Hooks(int speed = 4) {
    TGameModeGame g;
    g.paused = [this] { return paused; };
    g.tickCounter = [this] { return tick; };
    g.runTick = [this] {
      ++tick;
      clock += tickMs;
    };
    g.scriptStopped = [this] { return tick == stopAtTick; };
    g.editMode = [this] { return editMode; };
    g.now = [this] { return clock; };
    g.speed = speed;
    return g;
  }
};

// The game under way: ten ticks on the grid of a frame a period.
void RunTenTicks(TFakeGame& game, TGameModeClock& clock, const TGameModeGame& hooks) {
  while (game.tick < 10) {
    GameModeStep(clock, hooks);
    game.clock += 29;
  }
}

TEST(GameModePacing, PeriodsOfTheGameSpeeds) {
  const int expected[8] = {50, 77, 56, 40, 29, 20, 15, 10};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(GameModeTickPeriod(s), expected[s]) << s;
  EXPECT_EQ(GameModeTickPeriod(-1), 29);
  EXPECT_EQ(GameModeTickPeriod(8), 29);
}

TEST(GameModePacing, TicksFollowTheGridAndAFrameAheadOfTimeRunsNone) {
  TFakeGame game;
  TGameModeClock clock;
  const TGameModeGame hooks = game.Hooks();
  // The first ticks of a game restart the grid at once; then one tick a period.
  for (int i = 0; i < 10; ++i) {
    const TGameModeStepResult r = GameModeStep(clock, hooks);
    if (r.ticks == 0) {
      EXPECT_TRUE(r.frameOnly);
      game.clock += 5;
    } else {
      EXPECT_EQ(r.ticks, 1);
      EXPECT_EQ(r.log, "All OK");
    }
  }
  const int32_t before = game.tick;
  // 290 ms of frames at 29 ms a tick give ten ticks, never two in one step.
  int steps = 0;
  for (int64_t end = game.clock + 290; game.clock < end; game.clock += 1, ++steps) {
    const TGameModeStepResult r = GameModeStep(clock, hooks);
    EXPECT_LE(r.ticks, 1);
  }
  EXPECT_NEAR(game.tick - before, 10, 1);
  EXPECT_GT(steps, 200);
}

TEST(GameModePacing, ASlowFrameRunsSixteenTicksAndDropsTheBacklog) {
  TFakeGame game;
  TGameModeClock clock;
  const TGameModeGame hooks = game.Hooks();
  RunTenTicks(game, clock, hooks);
  game.clock += 600;  // a frame of 600 ms
  const TGameModeStepResult r = GameModeStep(clock, hooks);
  EXPECT_EQ(r.ticks, 16);
  EXPECT_EQ(r.log, "Skipped 16 draw ticks");
  // The backlog is gone: a step a moment later runs the one tick due now, not the rest.
  game.clock += 1;
  EXPECT_EQ(GameModeStep(clock, hooks).ticks, 1);
}

TEST(GameModePacing, PauseStopsTicksAndTheResumeRestartsTheGrid) {
  TFakeGame game;
  TGameModeClock clock;
  const TGameModeGame hooks = game.Hooks();
  RunTenTicks(game, clock, hooks);
  game.paused = true;
  game.clock += 5000;
  EXPECT_EQ(GameModeStep(clock, hooks).ticks, 0);
  EXPECT_TRUE(clock.resyncRequested);
  game.paused = false;
  // Five seconds of pause are no backlog.
  EXPECT_EQ(GameModeStep(clock, hooks).ticks, 1);
  EXPECT_FALSE(clock.resyncRequested);
}

TEST(GameModePacing, AStoppedScriptOrEditModeEndsTheTicks) {
  TFakeGame game;
  TGameModeClock clock;
  const TGameModeGame hooks = game.Hooks();
  RunTenTicks(game, clock, hooks);
  game.stopAtTick = game.tick + 3;
  game.clock += 600;
  const TGameModeStepResult r = GameModeStep(clock, hooks);
  EXPECT_TRUE(r.scriptStopped);
  EXPECT_EQ(r.ticks, 3);
  EXPECT_EQ(clock.nextTick, 0);
  game.editMode = true;
  game.clock += 600;
  EXPECT_EQ(GameModeStep(clock, hooks).ticks, 0);
}

TEST(GameModePacing, AutosaveIntervals) {
  EXPECT_EQ(AutosaveIntervalTicks(0), 0);
  EXPECT_EQ(AutosaveIntervalTicks(5), 350);
  EXPECT_EQ(AutosaveIntervalTicks(20), 700);
  TGameModeClock clock;
  EXPECT_FALSE(AutosaveDue(clock, 0, 100000));
  EXPECT_FALSE(AutosaveDue(clock, 5, 349));
  EXPECT_TRUE(AutosaveDue(clock, 5, 350));
  EXPECT_FALSE(AutosaveDue(clock, 5, 699));
  EXPECT_TRUE(AutosaveDue(clock, 5, 700));
}

}  // namespace
}  // namespace zk::editor
