// The game screen on the game's own start-up (a copy of the sample game folder, headless): the
// sample skirmish started from the menu fills the screen at the game's size; the game menu's
// preview is deleted unless the game is saved; F2 does nothing in multiplayer; the speed keys stay
// in their range; the splitters and the minimap take the mouse; the end of a mission closes the
// game and returns; the session's message lines and the meters follow on the view.
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UCommPanel.h"
#include "engine/gameui/UFaceBoxes.h"
#include "engine/gameui/UGameHints.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/ULogForm.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UResourcePanel.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHelpForm.h"
#include "engine/ui/UMainMenu.h"
#include "engine/world/UExplosions.h"
#include "platform/clock/Clock.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "programs/game/GameStartup.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace zk {
namespace {

TDXEvent Mouse(uint8_t kind, int32_t x, int32_t y, uint8_t shift = 0) {
  TDXEvent e;
  e.Kind = kind;
  e.IsMouse = 1;
  e.X = x, e.Y = y;
  e.Shift = shift;
  e.Inside = 1;
  return e;
}

int SurfaceWidthOf(TDXImage* image) { return image->Picture && image->Picture->Activate() ? image->Picture->width : 0; }

void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    UpdateForms();
    Desktop->Draw();
  }
}

void CheckTheScreen() {
  ASSERT_TRUE(MainMenu());
  MainMenu()->Show();
  int returned = 0;
  StartGameFromMenu(kStartMission, "Skirmish");
  TGameScreen* s = GameScreen();
  ASSERT_TRUE(s && s->Running() && s->Visible);
  s->ReturnProc = [&returned] { ++returned; };
  EXPECT_FALSE(MainMenu()->Visible);
  Frames(3);
  // The game's screen size, the view between the tool bar and the bottom panels.
  EXPECT_EQ(ScreenWidth(), 1024);
  EXPECT_EQ(ScreenHeight(), 768);
  EXPECT_EQ((TRect{s->View->Left, s->View->Top, s->View->Width, s->View->Height}), (TRect{0, 32, 1024, 586}));
  EXPECT_EQ(ViewSize.width, 1024);
  EXPECT_EQ(ViewSize.height, 586);

  // The game menu takes a preview; closed without a choice it deletes it.
  std::vector<std::string> previews;
  GameScreenHooks.runFileMenu = [&] {
    previews.push_back(s->ScreenshotFile);
    EXPECT_TRUE(s->ScreenshotPending && fs::FileExists(s->ScreenshotFile));
    return 0;
  };
  s->Command(kCmdGameMenu);
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_FALSE(s->ScreenshotPending);
  EXPECT_FALSE(fs::FileExists(previews[0]));
  // Saving from it keeps the preview taken before the menu opened and tells the outcome.
  std::vector<int32_t> told;
  GameScreenHooks.runFileMenu = [&] {
    previews.push_back(s->ScreenshotFile);
    return int32_t(kCmdSaveGame);
  };
  GameScreenHooks.runSaveLoadForm = [&](bool saving, std::string& name) {
    EXPECT_TRUE(saving);
    EXPECT_EQ(s->ScreenshotFile, previews.back()) << "no second preview";
    name = "Base";
    return 485;
  };
  GameScreenHooks.askQuery = [&](int32_t text, bool yesNo) {
    told.push_back(text);
    EXPECT_FALSE(yesNo);
    return 0;
  };
  s->Command(kCmdGameMenu);
  EXPECT_EQ(told, std::vector<int32_t>{607});
  EXPECT_FALSE(s->ScreenshotPending);
  const std::string saved = fs::NativePath(SavedGameArchiveName("Base")) + ".zkp";
  EXPECT_TRUE(fs::FileExists(saved)) << saved;
  // A save that fails (a name that would leave the saves' folder) says so and leaves no preview.
  GameScreenHooks.runSaveLoadForm = [&](bool, std::string& name) {
    previews.push_back(s->ScreenshotFile);
    name = "..\\Base";
    return 485;
  };
  told.clear();
  s->Command(kCmdSaveGame);
  EXPECT_EQ(told, std::vector<int32_t>{623});
  EXPECT_FALSE(s->ScreenshotPending);
  EXPECT_FALSE(fs::FileExists(previews.back()));
  // F2 does nothing in a multiplayer game.
  int forms = 0;
  GameScreenHooks.runSaveLoadForm = [&](bool, std::string&) { return ++forms, 0; };
  IsMultiplayer = true;
  s->KeyDown(113, 0);
  IsMultiplayer = false;
  EXPECT_EQ(forms, 0);
  s->KeyDown(113, 0);
  EXPECT_EQ(forms, 1);

  // Keypad "+" stops at 7, "-" at 1, "/" goes back to 4; the game speed follows.
  for (int i = 0; i < 5; ++i) s->KeyDown(107, 0);
  EXPECT_EQ(s->SpeedBar->Position, 7);
  EXPECT_EQ(ExplosionHooks.gameSpeed(), 7);
  for (int i = 0; i < 8; ++i) s->KeyDown(109, 0);
  EXPECT_EQ(s->SpeedBar->Position, 1);
  s->KeyDown(111, 0);
  EXPECT_EQ(ExplosionHooks.gameSpeed(), 4);
  // Space pauses and shows the paused label; again goes on.
  s->KeyDown(32, 0);
  Frames(1);
  EXPECT_TRUE(GameSession().gamePaused);
  EXPECT_TRUE(s->PausedLabel->Visible);
  s->KeyDown(32, 0);
  Frames(1);
  EXPECT_FALSE(s->PausedLabel->Visible);

  // The Russian look: its command-panel picture holds three backgrounds, the American two; the
  // Russian decoration panels show instead of the American one.
  s->LoadInterface(2);
  Frames(1);
  EXPECT_EQ(s->CommPanel->Width, SurfaceWidthOf(s->CommPanel) / 3);
  EXPECT_TRUE(s->NationPanels[1]->Visible);
  EXPECT_FALSE(s->NationPanels[0]->Visible);
  s->LoadInterface(1);
  Frames(1);
  EXPECT_EQ(s->CommPanel->Width, SurfaceWidthOf(s->CommPanel) / 2);
  EXPECT_TRUE(s->NationPanels[0]->Visible);

  // The first splitter dragged to the far left stops at 35; the first face box ends there.
  TDXSplitter* a = s->Splitters[0];
  a->HandleEvent(Mouse(evLeftDown, 2, 10, ssLeft));
  a->HandleEvent(Mouse(evMouseMove, -400, 10, ssLeft));
  a->HandleEvent(Mouse(evLeftUp, -400, 10));
  EXPECT_EQ(a->Left, 35);
  EXPECT_EQ(s->FaceBoxes[0]->Right(), 35);
  EXPECT_EQ(HoverControl, nullptr);

  // A press on the minimap's picture centres the view there; its top strip lets the mouse through
  // where the picture is transparent (the cut corner) and keeps it where it is not.
  int32_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(s->MiniMap->PictureRect(x, y, w, h));
  EXPECT_TRUE(s->MiniMap->HandleEvent(Mouse(evLeftDown, x + w / 2, y + h / 2, ssLeft)));
  const TRectI& limits = MapView->limits[1];
  const int32_t cx = (limits.left + limits.right) / 2, cy = (limits.top + limits.bottom) / 2;
  EXPECT_NEAR(ViewOrigin.x + ViewSize.width / 2, cx, 20);
  EXPECT_NEAR(ViewOrigin.y + ViewSize.height / 2, cy, 20);
  EXPECT_FALSE(s->MiniMap->HandleEvent(Mouse(evMouseMove, 1, 1)));
  EXPECT_TRUE(s->MiniMap->HandleEvent(Mouse(evMouseMove, 60, 5)));

  // The pointer is off the map over the panels, even where the view gets the event under a panel
  // that lies on it, and on the map over the open view.
  GameMouse().outsideView = false;
  s->HandleEvent(Mouse(evMouseMove, 512, 700));
  EXPECT_TRUE(GameMouse().outsideView);
  s->HandleEvent(Mouse(evMouseMove, 512, 200));
  EXPECT_FALSE(GameMouse().outsideView);
  s->View->HandleEvent(Mouse(evMouseMove, s->FacePanel->Left + 5 - s->View->Left, s->FacePanel->Top + 5 - s->View->Top));
  EXPECT_TRUE(GameMouse().outsideView);
  s->View->HandleEvent(Mouse(evMouseMove, 512, 168));
  EXPECT_FALSE(GameMouse().outsideView);
  // The empty hint panel is not there for the mouse: over the view the pointer stays on the map.
  ASSERT_TRUE(GameHints().Hints.empty());
  const int32_t hx = s->HintPanel->Left + s->HintPanel->Width / 2, hy = s->HintPanel->Top + s->HintPanel->Height / 2;
  ASSERT_TRUE(s->HintPanel->Visible && hy < s->View->Bottom());
  s->HandleEvent(Mouse(evMouseMove, hx, hy));
  EXPECT_FALSE(GameMouse().outsideView);

  // The help tool button runs the help in place of the screen, paced by the screen; the log
  // button shows the message log and hides it again, the L key shows it.
  {
    ASSERT_TRUE(HelpForm() && LogForm());
    static bool screenHidden;
    screenHidden = false;
    PendingModalIdleHook = [](TDXForm* f) {
      screenHidden = f == HelpForm() && !GameScreen()->Visible && HelpForm()->BackgroundTick != nullptr;
      f->ModalResult = 1;
    };
    s->Command(kCmdHelp);
    EXPECT_TRUE(screenHidden);
    EXPECT_TRUE(s->Visible);
    EXPECT_FALSE(HelpForm()->Visible);
    EXPECT_FALSE(HelpForm()->BackgroundTick);
    ASSERT_FALSE(LogForm()->Visible);
    EXPECT_EQ(LogForm(), s->Log);
    EXPECT_EQ(LogForm()->Parent, s->FacePanel) << "the log lies in the face panel";
    s->Command(kCmdLogButton);
    EXPECT_TRUE(LogForm()->Visible);
    s->Command(kCmdLogButton);
    EXPECT_FALSE(LogForm()->Visible);
    // The L key shows the log and leaves it shown; its OK button (command 485) closes it.
    s->KeyDown('L', 0);
    EXPECT_TRUE(LogForm()->Visible);
    s->KeyDown('l', 0);
    EXPECT_TRUE(LogForm()->Visible);
    LogForm()->Command(485);
    EXPECT_FALSE(LogForm()->Visible);
  }

  // Chat lines stand over the status line, the newest lowest, and go after 15 s; a status hint
  // goes at its end.
  TTestClock clock(5000000);
  SetClock(&clock);
  GameSession().gamePaused = true;
  s->AddChatLine(u"first", 21);
  clock.Advance(5000);
  s->AddChatLine(u"second", 3);
  s->ShowStatusHint(u"Not enough material.", 3000);
  Frames(1);
  TDXLabel* newest = s->ChatLabels[0];
  TDXLabel* older = s->ChatLabels[1];
  ASSERT_TRUE(newest->Visible && older->Visible);
  EXPECT_EQ(newest->Text, u"second");
  EXPECT_EQ(newest->TextColour, 0x8C8663u);
  EXPECT_EQ(older->TextColour, 0x4080FFu);
  EXPECT_EQ(newest->Top + newest->Height, s->BottomParamY("CommPanelHint"));
  EXPECT_EQ(older->Top + older->Height, newest->Top);
  EXPECT_TRUE(s->HintLabel->Visible);
  clock.Advance(10000);
  Frames(1);
  EXPECT_FALSE(s->HintLabel->Visible);
  EXPECT_TRUE(newest->Visible) << "the second line has 5 s to go";
  EXPECT_FALSE(older->Visible);
  clock.Advance(5000);
  Frames(1);
  EXPECT_FALSE(newest->Visible);

  // The session's message lines stand white at the right of the view, the three meters over it
  // while the performance display is on; both follow the next frame.
  GameSession().messageLines[0] = u"Reinforcements in 2:00";
  GameSession().messageLineCount = 1;
  MetersHidden = false;
  Frames(1);
  const TGameOverlays& o = GameOverlays();
  EXPECT_TRUE(o.rightLines[1]->Visible);
  EXPECT_EQ(o.rightLines[1]->text, u"^FFFFFFReinforcements in 2:00");
  EXPECT_EQ(o.rightLines[1]->Left + o.rightLines[1]->Width, s->View->Width - 10);
  // The lines start below the resource panel, 15 pixels apart.
  EXPECT_EQ(o.rightLines[1]->Top, 15 + s->ResourcePanel->Bottom() - s->View->Top - 5);
  EXPECT_EQ(o.rightLines[15]->Top, 15 * 15 + s->ResourcePanel->Bottom() - s->View->Top - 5);
  EXPECT_FALSE(o.rightLines[2]->Visible);
  for (const TMeterLayer* m : o.meters) EXPECT_TRUE(m->Visible && m->meter);
  GameSession().messageLineCount = 0;
  MetersHidden = true;
  Frames(1);
  EXPECT_FALSE(o.rightLines[1]->Visible);
  for (const TMeterLayer* m : o.meters) EXPECT_FALSE(m->Visible);
  SetClock(nullptr);
  GameSession().gamePaused = false;

  // The mission's end closes the game on the next frame, hides the screen and returns.
  GameSession().missionEndCode = -4;
  Frames(1);
  EXPECT_FALSE(GameSession().ready);
  EXPECT_FALSE(s->Visible);
  EXPECT_EQ(returned, 1);
}

TEST(GameScreen, TheSkirmishIsStartedFromTheMenuAndPlayedOnTheScreen) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("game_screen", CheckTheScreen));
  GameScreenHooks = TGameScreenHooks{};
}

}  // namespace
}  // namespace zk
