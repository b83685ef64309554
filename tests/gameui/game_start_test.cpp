// The game's start through the game screen: each kind reaches its routine of the session with its
// name, the multiplayer flag follows the kind, and the look follows the screen width and nation.
#include <gtest/gtest.h>

#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/graphics/MainWindow.h"

namespace zk {
namespace {

struct GameStartFixture : ::testing::Test {
  TGameStartRoutines saved = GameStartRoutines();
  int savedWidth = DisplaySettings.screenWidth;
  std::string calls;
  void SetUp() override {
    TGameStartRoutines& r = GameStartRoutines();
    r.startMission = [this](const std::string& n) { calls += "mission " + n + ";"; };
    r.loadSavedGame = [this](const std::string& n) { calls += "load " + n + ";"; };
    r.startMultiplayer = [this] { calls += std::string("multi ") + (IsMultiplayer ? "on" : "off") + ";"; };
    r.restartMission = [this] { calls += "restart;"; };
    r.resumeTempSave = [this] { calls += "tmp;"; };
    r.closeGame = [this] { calls += "close;"; };
    r.startCampaign = [this](const std::string& n, int32_t a) { calls += "campaign " + n + " " + std::to_string(a) + ";"; };
    r.playerNation = [] { return 3; };
  }
  void TearDown() override {
    GameStartRoutines() = saved;
    DisplaySettings.screenWidth = savedWidth;
    IsMultiplayer = false;
  }
};

TEST_F(GameStartFixture, EachKindReachesItsRoutine) {
  struct Case { int32_t kind; const char* name; const char* calls; bool multi; };
  const Case cases[] = {{0, "Sample", "mission Sample;", false}, {1, "", "multi on;", true},
                        {2, "camp1", "campaign camp1 2;", false}, {3, "s1", "load s1;", false},
                        {4, "", "restart;", false},           {5, "", "tmp;", false}};
  for (const Case& c : cases) {
    calls.clear();
    IsMultiplayer = !c.multi;
    EXPECT_TRUE(GameScreenStartGame(c.kind, c.name, 2));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(IsMultiplayer, c.multi) << c.kind;
  }
  for (int32_t kind : {-1, 6, 255}) {
    calls.clear();
    EXPECT_FALSE(GameScreenStartGame(kind, "x"));
    EXPECT_EQ(calls, "");
  }
  calls.clear();
  EXPECT_TRUE(GameScreenRestartGame(4, ""));
  EXPECT_EQ(calls, "close;restart;");
}

TEST_F(GameStartFixture, TheLookFollowsTheScreenWidthAndNation) {
  for (const auto& [width, look] : {std::pair{640, 8}, {800, 5}, {1024, 2}, {1280, 2}}) {
    DisplaySettings.screenWidth = width;
    GameScreenStartGame(0, "Sample");
    EXPECT_EQ(GameScreenCurrentLook, look) << width;
  }
}

}  // namespace
}  // namespace zk
