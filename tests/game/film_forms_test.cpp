// The slide, ASCII-film and frame-film forms on the game's own start-up (a copy of the sample game
// folder, headless, sound off) on a clock of the test's: the slides in turn and their skip, the
// ASCII film's frames by the clock and its skip, the frame films one after the other, the second
// list's return and the skip that starts the American campaign's first mission.
#include "engine/gameui/UGameScreen.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UMainMenu.h"
#include "platform/clock/Clock.h"
#include "platform/text/CodePage.h"
#include "engine/graphics/Surfaces.h"
#include "engine/ui/UDisplayHelpers.h"
#include "programs/game/GameFilmForms.h"
#include "programs/game/GameStartup.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TDXEvent SkipEvent(TDXEventKind kind, int32_t key = 0) {
  TDXEvent e;
  e.Kind = kind;
  e.Key = key;
  return e;
}

// The clock runs on by `ms`, then the forms tick and the desktop is drawn.
void RunFor(TTestClock& clock, uint64_t ms) {
  clock.Advance(ms);
  UpdateForms();
  Desktop->Draw();
}

void CheckTheSlides(TTestClock& clock) {
  TSlideForm* form = SlideForm();
  ASSERT_TRUE(form);
  MainMenu()->Hide();
  form->SlideSet = 1;
  form->Show();
  EXPECT_EQ(form->SlideState, 1);
  EXPECT_EQ(form->SlideImage->PictureWidth(), 800);
  // Each numbered slide stays its time, then the next one shows.
  for (int state = 1; state <= 3; ++state) {
    RunFor(clock, uint64_t(SlideDurations[state - 1]));
    EXPECT_EQ(form->SlideState, state) << "the slide went before its time";
    RunFor(clock, 1);
    EXPECT_EQ(form->SlideState, state + 1);
    EXPECT_EQ(form->SlideImage->Picture->imageFile, "Amer\\Titulky\\titulky_0" + std::to_string(state) + ".tga");
  }
  // A click ends the last slide at the next tick; without a campaign to start the menu comes back.
  EXPECT_TRUE(form->HandleEvent(SkipEvent(evLeftDown)));
  RunFor(clock, 1);
  EXPECT_FALSE(form->Visible);
  EXPECT_TRUE(MainMenu()->Visible);
  // The single slide, ended by Escape.
  MainMenu()->Hide();
  form->SlideSet = 2;
  form->Show();
  EXPECT_EQ(form->SlideState, 0);
  EXPECT_EQ(form->SlideImage->Picture->imageFile, "Amer\\Titulky\\titulky 8-10.tga");
  RunFor(clock, 10);
  EXPECT_TRUE(form->Visible);
  EXPECT_TRUE(form->HandleEvent(SkipEvent(evKeyDown, 27)));
  RunFor(clock, 1);
  EXPECT_FALSE(form->Visible);
  EXPECT_TRUE(MainMenu()->Visible);
}

void CheckTheAsciiFilm(TTestClock& clock) {
  TAsciiForm* form = AsciiForm();
  ASSERT_TRUE(form);
  form->Show();
  ASSERT_TRUE(form->AsciiPlayer);
  const int frames = form->AsciiPlayer->FrameCount();
  EXPECT_GT(frames, 10) << form->AsciiPlayer->Error;
  EXPECT_EQ(form->VideoArea->Width, 640);
  // 40 ms a frame, rounded to the nearest.
  RunFor(clock, 100);
  EXPECT_EQ(form->CurrentFrame, 2);
  RunFor(clock, 20);
  EXPECT_EQ(form->CurrentFrame, 3);
  // Without sound the film ends when its frames are through.
  RunFor(clock, uint64_t(frames) * 40);
  EXPECT_TRUE(form->Visible);
  RunFor(clock, 1);
  EXPECT_FALSE(form->Visible);
  EXPECT_TRUE(MainMenu()->Visible);
  // Shown again, it starts from its first frame and a right click skips it.
  form->Show();
  EXPECT_EQ(form->CurrentFrame, 0);
  RunFor(clock, 200);
  EXPECT_TRUE(form->HandleEvent(SkipEvent(evRightDown)));
  RunFor(clock, 1);
  EXPECT_FALSE(form->Visible);
}

void CheckTheFrameFilms(TTestClock& clock) {
  TKelXForm* form = KelXForm();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Width, 800);
  MainMenu()->Hide();
  form->VideoList = 1;
  form->Show();
  EXPECT_EQ(form->VideoCount, 1);
  ASSERT_EQ(form->Video->FrameCount(), 19) << form->Video->Error;
  // 19 frames a second: frame 10 at 526 ms; the next film once the frame count is passed.
  RunFor(clock, 526);
  EXPECT_EQ(form->CurrentFrame, 10);
  RunFor(clock, 1000);
  EXPECT_EQ(form->CurrentFrame, 29);
  RunFor(clock, 1);
  EXPECT_EQ(form->VideoCount, 2);
  EXPECT_EQ(form->CurrentFrame, -1);
  EXPECT_TRUE(form->Visible);
  // The second list plays its film and shows the control it came from.
  form->Hide();
  TDXControl* back = SlideForm();
  form->VideoList = 2;
  form->ReturnControl = MainMenu();
  form->Show();
  EXPECT_EQ(form->Video->FrameCount(), 19);
  RunFor(clock, 2000);
  RunFor(clock, 1);
  EXPECT_FALSE(form->Visible);
  EXPECT_TRUE(MainMenu()->Visible);
  EXPECT_FALSE(back->Visible);
  // A skip in the first list starts the American campaign's first mission.
  MainMenu()->Hide();
  form->VideoList = 1;
  form->Show();
  RunFor(clock, 100);
  EXPECT_TRUE(form->HandleEvent(SkipEvent(evKeyDown, 13)));
  RunFor(clock, 1);
  EXPECT_FALSE(form->Visible);
  EXPECT_TRUE(GameSession().ready);
  EXPECT_TRUE(GameScreen()->Visible);
  ReturnToMainMenu();
}

TEST(FilmForms, SlidesAsciiAndFrameFilmsPlayByTheClockAndSkip) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("film_forms", [] {
    TTestClock clock(100000);
    SetClock(&clock);
    CheckTheSlides(clock);
    CheckTheAsciiFilm(clock);
    CheckTheFrameFilms(clock);
    SetClock(nullptr);
  }));
}

// The intro films play in the films' display size; when the chain ends (each film cut short by a
// key) the menu's screen mode is set again, and the main menu and the screens it opens fit the
// display.
TEST(FilmForms, TheScreensAfterTheIntroFilmsFitTheDisplay) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("intro_size", [] {
    TTestClock clock(100000);
    SetClock(&clock);
    EXPECT_EQ(ScreenWidth(), ScreenModes[2].Width);
    // The program's first screen is shown before the films start.
    ASSERT_TRUE(MainMenu());
    MainMenu()->Show();
    ShowIntroFilms();
    // The form frees itself once the chain has ended: it is looked for anew every time.
    auto films = [] {
      TDXControl* form = nullptr;
      for (TDXControl* c : Desktop->Children)
        if (c->Name == u"VideoForm" && c->Visible) form = c;
      return form;
    };
    ASSERT_TRUE(films());
    for (int n = 0; n < 20 && films(); ++n) {
      films()->HandleEvent(SkipEvent(evKeyDown, 27));
      RunFor(clock, 40);
    }
    ASSERT_FALSE(films());
    EXPECT_EQ(CurrentScreenMode, 1);
    EXPECT_EQ(ScreenWidth(), ScreenModes[1].Width);
    EXPECT_EQ(ScreenHeight(), ScreenModes[1].Height);
    EXPECT_EQ(Desktop->Width, ScreenModes[1].Width);
    ASSERT_TRUE(BackSurf);
    EXPECT_EQ(BackSurf->width, ScreenModes[1].Width);
    EXPECT_EQ(BackSurf->height, ScreenModes[1].Height);
    for (TDXControl* c : Desktop->Children)
      if (c->Visible && c->IsForm()) {
        EXPECT_TRUE(c->Left >= 0 && c->Top >= 0 && c->Left + c->Width <= ScreenWidth() && c->Top + c->Height <= ScreenHeight())
            << WideToUtf8(c->Name);
      }
    // The main menu follows the films, laid out for this display: centred, its buttons where a
    // menu laid out afresh on it puts them, the version label in the bottom right corner.
    TMainMenu_ver2* menu = MainMenu();
    ASSERT_TRUE(menu && menu->Visible);
    EXPECT_EQ(menu->Left, (ScreenWidth() - menu->Width) / 2);
    const auto places = [menu] {
      std::vector<std::string> rects;
      for (TDXControl* c : menu->Children)
        if (c->Visible)
          rects.push_back(WideToUtf8(c->Name) + " " + std::to_string(c->AbsLeft()) + "," + std::to_string(c->AbsTop()) +
                          " " + std::to_string(c->Width) + "x" + std::to_string(c->Height));
      return rects;
    };
    const std::vector<std::string> shown = places();
    ASSERT_TRUE(menu->SkirmishButton->Visible);
    EXPECT_EQ(menu->SkirmishButton->AbsLeft() + menu->SkirmishButton->Width / 2, ScreenWidth() / 2);
    EXPECT_EQ(menu->VersionLabel->AbsTop(), ScreenHeight() - 20);
    EXPECT_EQ(menu->VersionLabel->AbsLeft() + menu->VersionLabel->Width, ScreenWidth() - 10);
    menu->Hide();
    menu->LayoutLook = -1;
    menu->Show();
    EXPECT_EQ(places(), shown);
    SetClock(nullptr);
  }, {}));
}

}  // namespace
}  // namespace zk
