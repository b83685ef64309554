// The session's life cycle: a mission start prepares the session, a failed start keeps the
// starting flag, closing twice does nothing the second time, and the start operations choose
// their mission folders and flags.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/session/SMapState.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionLife.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace zk::sessiontest {
namespace {

// One log shared by the hooks set in SetUp and the test bodies. It is static and outlives each
// test, so SetUp has to clear it.
std::vector<std::string>& LifeCalls() {
  static std::vector<std::string> calls;
  return calls;
}
// What the loadMissionCode hook returns. While it is false a start goes on to compile the sources;
// a test sets it to true to see the compile step skipped.
bool LifeTestCodeLoads = false;

class SessionLifeTest : public ::testing::Test {
 protected:
  // The member files_ is built before this runs and has already put back the hook tables, so the
  // hooks set here stay in force for the whole test.
  void SetUp() override {
    ResetRuleTables();
    ResetWorldModel();
    LifeCalls().clear();
    LifeTestCodeLoads = false;
    // The engine itself writes the map files from a flat map. The image has to be taken before
    // ClearMapState, which then leaves the test to start without a map.
    BuildFlatMap(12, 10);
    const TMapImage image = WriteMapImage(true);
    ClearMapState();
    files_.Mission("Camp\\M1", "description.txt",
                   "MISSION MAP \"map.txt\" ENABLED_INPUT_OUTPUT in out END_OF_MISSION");
    files_.Mission("Camp\\M1", "map.bin", std::string(image.map.begin(), image.map.end()));
    files_.Mission("Camp\\M1", "nodes.bin", std::string(image.nodes.begin(), image.nodes.end()));
    auto& h = SessionHooks();
    h.startScript = [] { LifeCalls().push_back("startScript"); };
    h.freeScriptState = [] { LifeCalls().push_back("freeScript"); };
    h.loadMissionCode = [] {
      LifeCalls().push_back("loadCode");
      return LifeTestCodeLoads;
    };
    h.compileMissionSources = [] {
      LifeCalls().push_back("compile");
      return true;
    };
    h.showCommonHint = [](int32_t n) { LifeCalls().push_back("hint " + std::to_string(n)); };
    // The tick hook sits in a table of its own, apart from SessionHooks, but writes to the same
    // log, so the order of both kinds of call can be compared.
    GameTickHooks.tickChanged = [](int32_t t) { LifeCalls().push_back("tick " + std::to_string(t)); };
  }
  // Closing comes first, while files_ and the hooks still exist; files_ is destroyed only after
  // this method. IsMultiplayer is a plain global that a test may have set, so it is put back here.
  void TearDown() override {
    CloseGameSession();
    ClearMapState();
    IsMultiplayer = false;
  }
  TSessionFiles files_;
};

TEST_F(SessionLifeTest, StartMissionPreparesTheSession) {
  auto& s = GameSession();
  // Values as an earlier session could have left them. Each differs from what the start must
  // leave, so the checks below fail if the start skips one of them.
  s.tick = 77;
  s.missionEndCode = 5;
  s.quickRestartSave = true;
  StartMission("Camp\\M1");
  EXPECT_TRUE(s.ready);
  EXPECT_FALSE(s.starting);
  EXPECT_TRUE(s.missionLoaded);
  EXPECT_FALSE(s.quickRestartSave);
  EXPECT_EQ(s.tick, 0);
  EXPECT_EQ(s.missionEndCode, 0);
  EXPECT_EQ(s.missionName, "Camp\\M1");
  ASSERT_NE(CurrentMap, nullptr);
  // The campaign-state files sit beside the mission's folder.
  EXPECT_EQ(s.stateInputFile, "Missions\\Camp\\in.txt");
  // The description gives only the bare words "in" and "out". The start puts the folder above M1
  // in front and adds ".txt".
  EXPECT_EQ(s.stateOutputFile, "Missions\\Camp\\out.txt");
  // The order matters: the script is started, its compiled code is tried, and the compile follows
  // only because that returned false. The tick is reported last.
  EXPECT_EQ(LifeCalls(), (std::vector<std::string>{"startScript", "loadCode", "compile", "tick 0"}));

  // A compiled script that loads is not compiled again.
  LifeTestCodeLoads = true;
  // Closing logs a call of its own, so the log is cleared after it. RestartMission takes no name
  // and must still find the mission of the closed session.
  CloseGameSession();
  LifeCalls().clear();
  RestartMission();
  // The hint comes after everything else and belongs to the restart; the plain start above logged
  // none.
  EXPECT_EQ(LifeCalls(), (std::vector<std::string>{"startScript", "loadCode", "tick 0", "hint 14"}));
}

// The check values of an earlier session, collected and failed, are gone when a session starts:
// its ticks would otherwise be matched with the new session's.
TEST_F(SessionLifeTest, ASessionStartsWithoutTheChecksOfAnEarlierOne) {
  // Two players make slots 0 and 1. Both report tick 100 with different values, 5 and 6, while for
  // tick 120 only slot 0 has reported, so one tick disagrees and the other is incomplete.
  MultiPlayers = {TMultiPlayerInfo{1, "a"}, TMultiPlayerInfo{2, "b"}};
  TCommandString text;
  for (const auto& [tick, slot, value] : {std::tuple{100, 0, 5}, std::tuple{100, 1, 6}, std::tuple{120, 0, 7}}) {
    ASSERT_TRUE(WriteCheckReport(0, tick, slot, value, text));
    // The report takes the way of a real command: it is written as text and then executed, not put
    // into the records directly.
    ExecuteCommandString(text.View(), kOrderFromGame);
  }
  ASSERT_NE(CheckRecords(), nullptr);
  ASSERT_NE(PendingCheck(), nullptr);
  SideBehaviourSwitches[1][3] = 1;
  StartMission("Camp\\M1");
  EXPECT_EQ(CheckRecords(), nullptr);
  EXPECT_EQ(PendingCheck(), nullptr);
  EXPECT_EQ(SideBehaviourSwitches[1][3], 0);
  MultiPlayers.clear();
}

TEST_F(SessionLifeTest, CloseGameSessionTwiceDoesNothingTheSecondTime) {
  StartMission("Camp\\M1");
  // Drops the calls of the start, so that the log holds only what closing does.
  LifeCalls().clear();
  CloseGameSession();
  EXPECT_EQ(LifeCalls(), (std::vector<std::string>{"freeScript"}));
  EXPECT_FALSE(GameSession().ready);
  EXPECT_EQ(CurrentMap, nullptr);
  EXPECT_EQ(GameSession().musicHold, 1);
  CloseGameSession();
  // The size is still 1, so the second close did not free the script state again.
  EXPECT_EQ(LifeCalls().size(), 1u);
}

TEST_F(SessionLifeTest, AFailedStartKeepsTheStartingFlag) {
  EXPECT_THROW(StartMission("Nowhere"), EMissionError);
  EXPECT_TRUE(GameSession().starting);
  EXPECT_FALSE(GameSession().ready);
  // A name that climbs out with ".." is refused with the same exception type as a mission that has
  // no files.
  EXPECT_THROW(StartMission("..\\..\\etc"), EMissionError);
  // Campaign-state files named by a description stay in the game folder too.
  files_.Mission("Camp\\M1", "description.txt", "MISSION MAP \"map.txt\" ENABLED_INPUT_OUTPUT ..\\..\\in out END_OF_MISSION");
  try {
    // The error expected here can arise only once the description has been read, so the starting
    // flag left by the failures above does not block a new attempt.
    StartMission("Camp\\M1");
    ADD_FAILURE();
  } catch (const EMissionError& e) {
    EXPECT_STREQ(e.what(), "Campaign state file name '..\\..\\in' leaves the game folder");
  }
}

TEST_F(SessionLifeTest, MultiplayerStartsTheLobbyMapsFolder) {
  try {
    StartMultiplayerMission();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    // Czech for "make up your mind whether this is multiplayer or not". The text is compared
    // exactly.
    EXPECT_STREQ(e.what(), "Tak se rozhodni, jestli to je nebo neni multiplayer");
  }
  IsMultiplayer = true;
  // Neither folder has files, so the error text shows which folder was chosen. "Arena\map.txt"
  // loses its last part and "Arena" is taken whole; both lead to Arena.
  const std::pair<const char*, const char*> cases[] = {
      {"Arena\\map.txt", "Missions\\_Multiplayer\\Arena\\description.txt is empty or doesn`t exist"},
      {"Arena", "Missions\\_Multiplayer\\Arena\\description.txt is empty or doesn`t exist"},
  };
  for (const auto& [map, error] : cases) {
    GameSession().multiplayerMap = map;
    try {
      StartMultiplayerMission();
      ADD_FAILURE() << map;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), error) << map;
    }
  }
}

TEST_F(SessionLifeTest, OnlyThePlayersOwnSavesCountAsLoadedPlayerSaves) {
  const std::pair<const char*, bool> cases[] = {{"___tmp", false}, {"___interrupt", false}, {"mygame", true}};
  // SetUp has cleared its map, so a new one is built for the saves and cleared again once its
  // image is taken.
  BuildFlatMap(12, 10);
  const TMapImage image = WriteMapImage(true);
  ClearMapState();
  for (const auto& [name, flag] : cases) {
    files_.Save(name, "description.txt", "SAVE MISSION Camp\\M1 MAP map.txt END_OF_SAVE");
    files_.Save(name, "map.bin", std::string(image.map.begin(), image.map.end()));
    files_.Save(name, "nodes.bin", std::string(image.nodes.begin(), image.nodes.end()));
  }
  for (const auto& [name, flag] : cases) {
    // Each save is loaded while the session of the one before is still open, as nothing closes it
    // in between.
    LoadSavedGame(name);
    EXPECT_EQ(GameSession().loadedPlayerSave, flag) << name;
    EXPECT_TRUE(GameSession().ready) << name;
  }
  EXPECT_THROW(LoadSavedGame("..\\other"), EMissionError);
  // Without a quick-restart save there is nothing to resume; the hint shows anyway.
  LifeCalls().clear();
  // Set by hand to show that a resume with nothing to load leaves the flag as it was.
  GameSession().loadedPlayerSave = true;
  ResumeTempSave();
  EXPECT_TRUE(GameSession().loadedPlayerSave);
  EXPECT_EQ(LifeCalls(), (std::vector<std::string>{"hint 14"}));
}

}  // namespace
}  // namespace zk::sessiontest
