// The end of a multiplayer game on the game's own start-up: the exit shows the multiplayer
// debriefing with the game's outcome (a game too short for its graphs closes it at once) and then
// the main menu over the desktop picture; the debriefing's scores and score page come from the
// script.
#include "engine/foundation/SErrorLog.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/multiplayer/MLobby.h"
#include "engine/multiplayer/MSession.h"
#include "engine/multiplayer/SClanbase.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDesktopImg.h"
#include "engine/ui/UMainMenu.h"
#include "tests/common/InProcessGame.h"
#include "tests/common/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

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

// A ladder game of one player logged in to the ladder, played on a session of its own (never
// started: the game only asks whether one runs).
void PlayALadderGame(const std::string& serviceUrl) {
  mp::LadderConfig() = {serviceUrl, false, {2000, 2000}};
  mp::TLadderGame game;
  mp::TLadderPlayer me;
  me.name = "Ann";
  me.ladderId = "S7";
  me.ladderUserId = 77;
  game.players.push_back(me);
  mp::LadderGameInPlay = game;
  static mp::TMultiSession* session = new mp::TMultiSession(mp::TSessionConfig{});
  mp::InstallMultiplayerGameHooks(session);
}

// The game menu's quit (593) after the player's yes reports the ladder game once with code 4; a
// refusal is left for the main loop, which ends the program with it; a no, or no ladder game,
// reports nothing.
TEST(MultiplayerEnd, TheGameMenusQuitReportsTheLadderGameAndLeavesARefusalToTheMainLoop) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  std::atomic<const char*> answer{"OK:"};
  test::TTestHttpServer service([&answer](const test::TFormFields&) { return std::string(answer.load()); });
  const bool ran = test::RunInProcessGame("ladder_quit", [&] {
    ASSERT_TRUE(GameScreen());
    struct TCase {
      const char* answer;
      bool ladder;
      int32_t playerSays;  // 0 yes, 1 no
      size_t posts;
      std::string error;
    } cases[] = {{"OK:", true, 0, 1, ""},
                 {"ERR503+12", true, 0, 3, "CLANBASE ERROR RETURNED: Service Unavailable On Line: 12"},
                 {"OK:", true, 1, 0, ""},
                 {"OK:", false, 0, 0, ""}};
    ToolkitHooks.startAutoShutdown = nullptr;
    for (const TCase& c : cases) {
      PlayALadderGame(service.Url());
      if (!c.ladder) mp::LadderGameInPlay.reset();
      answer = c.answer;
      GameScreenHooks.askQuery = [&c](int32_t, bool) { return c.playerSays; };
      const size_t before = service.Requests().size();
      GameScreen()->Command(593);
      const auto forms = service.Requests();
      ASSERT_EQ(forms.size(), before + c.posts) << c.answer << " " << c.playerSays;
      for (size_t k = before; k < forms.size(); ++k) {
        EXPECT_EQ(test::FieldOf(forms[k], "ACTION"), "EGWL");
        EXPECT_EQ(test::FieldOf(forms[k], "SID"), "S7");
        EXPECT_EQ(test::FieldOf(forms[k], "UID"), "77");
        EXPECT_EQ(test::FieldOf(forms[k], "MESSAGE"), "4");
      }
      EXPECT_EQ(ThreadErrorTexts[ErrWndProc], c.error);
      // Reported once: nothing is left for a crash to report again.
      EXPECT_EQ(mp::LadderGameInPlay.has_value(), c.playerSays == 1);
      ThreadErrorTexts[ErrWndProc].clear();
    }
    mp::InstallMultiplayerGameHooks(nullptr);
    mp::LadderGameInPlay.reset();
  });
  EXPECT_TRUE(ran);
}

// A crash while a ladder game runs reports the game's end with code 3 and the crash's message,
// after the crash's error log, and the program still ends as a crash.
TEST(MultiplayerEnd, ACrashInALadderGameReportsItsMessageToTheLadderService) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  test::TTestHttpServer service([](const test::TFormFields&) { return std::string("OK:"); });
  // The crashing run's copy of the game stays behind in a folder of the test's.
  const std::string temp = fs::MakeTempFolder("ladder_crash");
  EXPECT_EXIT(
      {
        setenv("TMPDIR", temp.c_str(), 1);
        test::RunInProcessGame("ladder_crash", [&] {
          PlayALadderGame(service.Url());
          throw std::runtime_error("the sky fell");
        });
      },
      testing::ExitedWithCode(CrashExitCode), "");
  fs::RemoveTree(temp);
  const auto forms = service.Requests();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(test::FieldOf(forms[0], "MESSAGE"), "3");
  EXPECT_EQ(test::FieldOf(forms[0], "ERROR"), "the sky fell");
  EXPECT_EQ(test::FieldOf(forms[0], "SID"), "S7");
}

}  // namespace
}  // namespace zk
