// The script's slots of the session: a mission started by the session compiles its script, the
// game tick runs it, the script's tick follows the session's counter, and stop_action set by the
// script freezes the world.
#include "engine/behaviour/UUnitLoop.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SSessionJoins.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/script/SWorldVariables.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionLife.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UWorldHooks.h"
#include "tests/session/session_fixture.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

// Each test works on its own mission S, whose description names the source main; a test that needs
// a script writes main.src before it calls StartMission. The hooks are globals, so SetUp installs
// them and TearDown takes them back.
class ScriptSessionJoins : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSessionTickHooks();
    InstallScriptSessionHooks();
    ScriptDriverState().baseFolder.clear();
    files_.Mission("S", "description.txt", "MISSION SOURCE_CODES ENABLED main END_OF_SOURCE_CODES END_OF_MISSION");
  }
  void TearDown() override {
    FreeScriptState();
    ResetGameVariables();
    ResetDamageHooks();
    ResetExplosionHooks();
    ResetUnitLoopHooks();
    // A pointer left in one of these globals would outlive the fixture and still be there for the
    // next test.
    GameVariableHooks().missionEndCode = nullptr;
    WorldRuleHooks.currentTick = nullptr;
    WorldRuleHooks.sessionReady = nullptr;
  }
  sessiontest::TSessionFiles files_;
};

TEST_F(ScriptSessionJoins, TheScriptsTickFollowsTheSessionsCounter) {
  files_.Mission("S", "main.src", "var seen; starting begin seen := tick; end;");
  StartMission("S");
  ASSERT_TRUE(ScriptDriverState().scriptRunning);
  for (int i = 0; i < 3; ++i) GameTick();
  EXPECT_EQ(GameTickCounter(), 3);
  // Variable 1 is the script's tick, which reads 3 after three calls of GameTick.
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(1)), 3);
  // The mission end code is the script's end_of_mission.
  GameSession().missionEndCode = 4;
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(63)), 4);
  // The session is global too, so a code left at 4 would carry over into later tests.
  GameSession().missionEndCode = 0;
}

TEST_F(ScriptSessionJoins, StopActionOfTheScriptFreezesTheWorld) {
  files_.Mission("S", "main.src", "starting begin stop_action := true; end;");
  StartMission("S");
  GameTick();
  GameTick();
  // Still 0 after two ticks: the starting block sets stop_action within the first one, before the
  // counter advances.
  EXPECT_EQ(GameTickCounter(), 0);
  EXPECT_TRUE(DamageHooks.stopAction());
  // Variable 55 is stop_action; once it is false, the next tick counts again, from 0 to 1.
  WriteGameVariable(55, TScriptValue::Boolean(false));
  GameTick();
  EXPECT_EQ(GameTickCounter(), 1);
}

TEST_F(ScriptSessionJoins, APersonLeavingTheWorldCountsForItsSideWithoutAScript) {
  // The totals are global, so they start from zero here.
  std::fill(std::begin(HumansKilled), std::end(HumansKilled), 0);
  // The second value, 3, is the side, hence the count expected at index 3.
  const int32_t person[8] = {7, 3, 1, 5, 5, 0, 1, 1};
  GameTickHooks.raiseScriptEvent(26, person, 8);
  // Names the same 7 as the first event; the two events together count one person once.
  const int32_t unit[1] = {7};
  GameTickHooks.raiseScriptEvent(2, unit, 1);
  EXPECT_EQ(HumansKilled[3], 1);
  EXPECT_EQ(HumansKilled[0] + HumansKilled[1] + HumansKilled[2], 0);
}

}  // namespace
}  // namespace zk
