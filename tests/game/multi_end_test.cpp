// The end of a multiplayer game on the game's own start-up: the exit shows the multiplayer
// debriefing with the game's outcome (a game too short for its graphs closes it at once) and then
// the main menu over the desktop picture; the debriefing's scores and score page come from the
// script.
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDesktopImg.h"
#include "engine/ui/UMainMenu.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

void CheckTheExit() {
  ASSERT_TRUE(MultiDebriefForm() && MainMenu());
  struct TCase {
    int32_t endCode;
    bool won;
  } cases[] = {{11, true}, {12, false}};
  for (const TCase& c : cases) {
    MainMenu()->Hide();
    ShowDesktopImg(false);
    GameSession().missionEndCode = c.endCode;
    LocalPlayerSide = 1;
    mp::MultiGameExit();
    EXPECT_EQ(MultiDebriefForm()->Won, c.won) << c.endCode;
    EXPECT_FALSE(MultiDebriefForm()->Visible);
    EXPECT_TRUE(MainMenu()->Visible);
    EXPECT_TRUE(DesktopImg()->Visible);
  }
  GameSession().missionEndCode = 0;
  LocalPlayerSide = 0;
  EXPECT_EQ(MultiDebriefHooks.score(1), 0);
  EXPECT_FALSE(MultiDebriefHooks.withScore());
  EXPECT_FALSE(MultiDebriefHooks.syncCheckPending());
}

TEST(MultiplayerEnd, TheExitShowsTheDebriefingAndThenTheMenu) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("multi_end", CheckTheExit));
}

}  // namespace
}  // namespace zk
