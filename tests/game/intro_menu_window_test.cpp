// The game in a real window from its start: the intro films, then the main menu centred in the
// 800 x 600 window, whose Skirmish button (clicked where the player sees it) and the list's OK
// start the skirmish on the game screen.
#include "tests/common/RealGameWindow.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(IntroAndMenuInTheWindow, TheCentredMenuAfterTheFilmsStartsTheSkirmish) {
  test::RealGameWindow game;
  if (const std::string why = game.Unusable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(game.Start());
  game.Launch({"WINDOW"});
  // After the films, the menu: its frame runs from x 236 to 570 in the 800 x 600 window (laid out for 640 x
  // 480 it ran from 156 to 490, and the point left of its frame was inside it).
  ASSERT_TRUE(game.WaitFor([&] {
    return game.WindowSize("Brenmark") == "800x600" && game.Pixel(250, 345) == "#295839";
  })) << game.Errors();
  game.Screenshot(game.folder() + "/menu.png");
  EXPECT_NE(game.Pixel(200, 345), "#295839");
  EXPECT_NE(game.Pixel(560, 345), game.Pixel(20, 345)) << "the menu reaches its right half";
  // The Skirmish button in the middle of the menu's last row, then the list's OK.
  game.Click(400, 505);
  ASSERT_TRUE(game.WaitForPixel(300, 300, "#103C18"));
  game.Click(316, 445);
  EXPECT_TRUE(game.WaitFor([&] { return game.WindowSize("Brenmark") == "1024x768"; }))
      << "the skirmish's game screen did not come; " << game.Errors();
  game.Screenshot(game.folder() + "/skirmish.png");
}

}  // namespace
}  // namespace zk
