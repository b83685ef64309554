// The skirmish list answers the keyboard: Enter starts the chosen map, Esc closes the list.
#include "tests/common/PlayFolderTest.h"

#include <string>

namespace zk {
namespace {

using test::ReadText;

class SkirmishListKeys : public test::TPlayFolderTest {
 protected:
  SkirmishListKeys() : TPlayFolderTest("zk_skirmish_keys_") {}
};

TEST_F(SkirmishListKeys, EscClosesAndEnterStartsTheChosenMap) {
  std::ostringstream s;
  // Both halves use the same click: Esc has closed the list by then, so it must be opened again
  // before Enter. The wait after Enter is longer because a map has to start before the tree is
  // written.
  s << "click 388 505\nwait 100\nkey escape\nwait 100\ntree " << Out("closed.txt") << "\n"
    << "click 388 505\nwait 100\nkey enter\nwait 2000\ntree " << Out("game.txt") << "\n";
  int code = 0;
  // The click point and the rectangles expected below are for an 800x600 screen; the list is
  // centred across it, 232 + 336 + 232 = 800.
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 800x600", code);
  EXPECT_EQ(code, 0) << out;
  const std::string closed = ReadText(Out("closed.txt"));
  EXPECT_NE(closed.find("Skirmish [TSkirmish] (232,218,336,264) hidden"), std::string::npos) << closed;
  // A hidden game screen shows that Esc did not start the map.
  EXPECT_NE(closed.find("GameScreen [TGameScreen] (0,0,800,600) hidden"), std::string::npos) << closed;
  const std::string game = ReadText(Out("game.txt"));
  EXPECT_NE(game.find("GameScreen [TGameScreen] (0,0,800,600) visible"), std::string::npos) << game;
  EXPECT_NE(game.find("Skirmish [TSkirmish] (232,218,336,264) hidden"), std::string::npos) << game;
}

}  // namespace
}  // namespace zk
