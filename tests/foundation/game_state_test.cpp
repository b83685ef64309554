/*
 * Checks the program-wide game state: the clamped map view, the start values, the lookups from
 * side to player, and the message and refresh rules. InitGameState sets the state up before each
 * test and DoneGameState ends it afterwards, while the tests change the variables directly and
 * then call the function that reads them.
 */
#include "engine/foundation/UGameState.h"

#include <gtest/gtest.h>

#include <climits>

namespace zk {
namespace {

// LocalPlayerSide goes back to 0 after each test, the value that the message test relies on as "no
// local side".
class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override { InitGameState(12345); }
  void TearDown() override {
    DoneGameState();
    LocalPlayerSide = 0;
  }
};

TEST_F(GameStateTest, ClampViewport) {
  TMapViewLimits limits;
  limits.limits[1] = {0, 0, 1000, 400};
  MapView = &limits;
  ViewOrigin = {-5, 7};
  ViewSize = {639, 479};
  ClampViewport();
  EXPECT_EQ(ViewSize.width, 640);
  EXPECT_EQ(ViewSize.height, 480);
  EXPECT_EQ(ViewOrigin.x, 0);
  // The view is taller than the map, and the bottom edge wins over the top one: 400 - 480 = -80.
  EXPECT_EQ(ViewOrigin.y, -80);
}

// An origin at either end of the 32-bit range comes back inside the limits instead of wrapping
// past them.
TEST_F(GameStateTest, ClampViewportTakesHugeOriginsBackInside) {
  // The view keeps the limits' address past the test.
  static TMapViewLimits limits;
  // A static is initialised only once, so the limits are assigned afresh for a repeated run.
  limits = {};
  limits.limits[1] = {100, 50, 3000, 2000};
  MapView = &limits;
  ViewSize = {640, 480};
  // The largest allowed origin is the far limit less the view size: 3000 - 640 = 2360 and 2000 -
  // 480 = 1520. Adding the size to an origin near INT32_MAX would overflow, which the first two
  // rows provoke. A value already inside, such as y = 60, stays as it is.
  const struct {
    int32_t x, y, wantX, wantY;
  } cases[] = {{INT32_MAX, INT32_MAX, 2360, 1520},
               {INT32_MAX - 1, 60, 2360, 60},
               {INT32_MIN, INT32_MIN, 100, 50},
               {2400, INT32_MIN + 1, 2360, 50}};
  for (const auto& c : cases) {
    ViewOrigin = {c.x, c.y};
    ClampViewport();
    EXPECT_EQ(ViewOrigin.x, c.wantX) << c.x;
    EXPECT_EQ(ViewOrigin.y, c.wantY) << c.y;
  }
}

TEST_F(GameStateTest, StartValues) {
  EXPECT_EQ(SideAttitudes[3][3], 1);
  EXPECT_EQ(SideAttitudes[1][8], 2);
  EXPECT_EQ(SideAttitudes[0][4], 0);
  EXPECT_EQ(TechStates[5][0].flag, 0);
  EXPECT_EQ(TechStates[5][2].flag, 1);
  EXPECT_EQ(TechStates[72][8].enabled, 1);
  EXPECT_TRUE(GameOptions.autoMissionObjectives);
  EXPECT_TRUE(GameOptions.runAwayNonCombat);
  EXPECT_FALSE(GameOptions.permanentStandGround);
  EXPECT_EQ(SideNumber[6], 6);
}

TEST_F(GameStateTest, PlayersOfSides) {
  // Outside multiplayer a side has no player names, and its number is returned as text.
  EXPECT_EQ(GetPlayerNamesOfSide(2), "2");
  IsMultiplayer = true;
  // The first value of each record is the side, so Bob and Cid share side 2 and their names are
  // joined.
  MultiPlayers = {{1, "Ann", 0, 5, 6}, {2, "Bob", 1, 0, 0}, {2, "Cid", 1, 0, 0}};
  EXPECT_EQ(GetPlayerNamesOfSide(2), "Bob + Cid");
  EXPECT_EQ(GetPlayerNamesOfSide(4), "-");
  // A side without a player gives team 0, and below it gives position 1.
  EXPECT_EQ(SideToPlayerTeam(4), 0);
  EXPECT_EQ(SideToPlayerTeam(2), 2);
  EXPECT_EQ(SideToPlayerPosition(2), 2);
  EXPECT_EQ(SideToPlayerPosition(7), 1);
  EXPECT_EQ(SidePlayerFlag(1), 5);
  LocalPlayerSide = 3;
  // The shown sides are worked out by this call, so it has to follow the change of the local side.
  UpdateShownSides();
  EXPECT_TRUE(ShownSides[1]);
  EXPECT_TRUE(ShownSides[3]);
  EXPECT_FALSE(ShownSides[4]);
}

TEST_F(GameStateTest, MessagesAndRefresh) {
  int calls = 0;
  MessageHandler = [&](const std::u16string&, int, int) { ++calls; };
  ShowMessageToSide(2, u"x", 0, 0);  // no local side: every message shows
  LocalPlayerSide = 1;
  ShowMessageToSide(2, u"x", 0, 0);
  ShowMessageToSide(1, u"x", 0, 0);
  // The first and the third message count; the second was for side 2 while the local side was 1.
  EXPECT_EQ(calls, 2);

  int watched = 0, other = 0;
  IsUnitWatchedHook = [&](const void* u) { return u == &watched; };
  RequestUnitInfoRefresh(&other, true);
  // A request for a unit nobody watches is dropped, even when it asks for a full refresh.
  EXPECT_FALSE(InfoRefreshPending);
  RequestUnitInfoRefresh(&watched, false);
  EXPECT_TRUE(InfoRefreshPending);
  EXPECT_FALSE(InfoRefreshFull);
  RequestUnitInfoRefresh(&watched, true);
  // A later full request upgrades the partial one already pending.
  EXPECT_TRUE(InfoRefreshFull);
  IsUnitWatchedHook = nullptr;
  // The leading plus sign is removed and .src appended. Index 3 lies past the two names and gets a
  // numbered name instead.
  EXPECT_EQ(GetScriptSourceName(0, {"+main", "+second"}), "main.src");
  EXPECT_EQ(GetScriptSourceName(3, {"+main", "+second"}), "1.src");
}

}  // namespace
}  // namespace zk
