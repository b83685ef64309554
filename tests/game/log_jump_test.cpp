// The message log's jump to a dialogue entry, on the sample skirmish started in the game's own
// start-up: the view is centred on an entry's unit or hex, a jump-kind-3 entry selects its unit
// alone, a hint shows its text again first, and a unit that is gone, a hex off the map, another
// jump kind or an index outside the log move nothing.
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UDialogLog.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Geometry.h"
#include "engine/session/USaveLists.h"
#include "engine/ui/UMainMenu.h"
#include "engine/world/UUnitTable.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TPointI CentredOn(int32_t hx, int32_t hy) {
  const TPointI before = ViewOrigin;
  int sx = 0, sy = 0;
  HexToScreen(hx, hy, sx, sy);
  ViewOrigin = {sx - ViewSize.width / 2, sy - ViewSize.height / 2};
  ClampViewport();
  const TPointI want = ViewOrigin;
  ViewOrigin = before;
  return want;
}

void CheckTheJumps() {
  ASSERT_TRUE(MainMenu());
  MainMenu()->Show();
  ASSERT_TRUE(StartGameFromMenu(kStartMission, "Skirmish"));
  tclovek* a = nullptr;
  tclovek* b = nullptr;
  for (int32_t id = 1; id <= UnitCount && !b; ++id)
    if (tclovek* u = UnitTable[id]; u && u->placed) (a ? b : a) = u;
  ASSERT_TRUE(a && b);
  auto& log = DialogLog();
  log = {{u"Scout: the ford is clear", 0, 1, -1, a->id},
         {u"Off the map", 2, 2, 5000, 5000},
         {u"Hint: Take the ford", 1, 0, 0, 0},
         {u"Scout: over here", 0, 3, -1, b->id},
         {u"Nobody", 0, 1, -1, kMaxUnits},
         {u"A hex", 2, 2, 10, 12},
         {u"Other kind", 2, 7, 10, 12}};
  std::u16string shown;
  int dialogs = 0;
  PendingModalIdleHook = [&](TDXForm* f) {
    ++dialogs;
    shown = static_cast<TDialogForm*>(f)->QuestionLabel->Text;
    f->ModalResult = 1;
  };
  struct TCase {
    int32_t index;
    bool moves;
    int32_t hx, hy;
  } cases[] = {{0, true, a->x, a->y}, {1, false, 0, 0},  {2, false, 0, 0}, {3, true, b->x, b->y},
               {4, false, 0, 0},      {5, true, 10, 12}, {6, false, 0, 0}, {7, false, 0, 0},
               {-1, false, 0, 0}};
  for (const TCase& c : cases) {
    ViewOrigin = {0, 0};
    ClampViewport();
    const TPointI start = ViewOrigin;
    JumpToDialogLogEntry(c.index);
    const TPointI want = c.moves ? CentredOn(c.hx, c.hy) : start;
    EXPECT_EQ(ViewOrigin.x, want.x) << c.index;
    EXPECT_EQ(ViewOrigin.y, want.y) << c.index;
  }
  PendingModalIdleHook = nullptr;
  // Only the hint asked, with its text after the colon on a line of its own.
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(shown, u"\r Take the ford");
  // The jump-kind-3 entry left its unit selected alone.
  EXPECT_TRUE(b->selected);
  EXPECT_FALSE(a->selected);
  log.clear();
  GameScreen()->LeaveGame();
}

TEST(LogJump, TheLogsEntriesTakeTheViewToTheirUnitOrPlace) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("log_jump", CheckTheJumps));
  GameScreenHooks = TGameScreenHooks{};
}

}  // namespace
}  // namespace zk
