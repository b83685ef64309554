// The per-frame work of the game screen and the scrolling of the view.
#include "engine/session/UGameFrame.h"

#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/USessionState.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "platform/input/KeyCodes.h"

#include <gtest/gtest.h>

#include <utility>

namespace zk {
namespace {

// Tests scrolling, key handling and the timed work of a game frame without a real screen, clock or
// mouse. The hooks are replaced by small lambdas that read their input from one global record and
// count their calls in it, so a test sets the time or pointer there, calls the engine and checks
// the counts. The engine's own results are read from globals such as ViewOrigin, ViewScroll and
// GameSession, which are reset around each test.
struct TFrameTestRecord {
  uint32_t now = 0;
  int32_t mouseJobs = 0, draws = 0, stops = 0, skips = 0, keysDown = 0;
  bool speaking = false, hidden = false;
  int32_t mouseX = 100, mouseY = 100;
  int32_t movedX = 0, movedY = 0;
};
TFrameTestRecord FrameTest;

class GameFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameSessionState();
    ResetUnitTable();
    ClearCommandQueue();
    ResetOrderHooks();
    ViewScroll() = TViewScrollState{};
    ViewOrigin = {0, 0};
    // Centring a point therefore means an origin of the point minus 320, 240, the sums used
    // throughout these tests.
    ViewSize = {640, 480};
    MapView = nullptr;
    FrameTest = TFrameTestRecord{};
    auto& h = GameFrameHooks;
    // Starting from empty hooks drops what an earlier test installed, such as its game speed.
    h = TGameFrameHooks{};
    h.nowMs = [] { return FrameTest.now; };
    h.updateMouseInput = [] { ++FrameTest.mouseJobs; };
    h.drawWorldFrame = [] { ++FrameTest.draws; };
    // One hex is 100 pixels wide and high here, so hex 4, 3 lies at 400, 300.
    h.hexToScreen = [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
      sx = x * 100;
      sy = y * 100;
    };
    // The window is 800 by 600, larger than the 640 by 480 view, and the screen edges below are
    // measured against the window.
    h.pointer = [](int32_t& x, int32_t& y, int32_t& w, int32_t& hh) {
      x = FrameTest.mouseX;
      y = FrameTest.mouseY;
      w = 800;
      hh = 600;
      return true;
    };
    h.viewMoved = [](int32_t dx, int32_t dy) {
      FrameTest.movedX += dx;
      FrameTest.movedY += dy;
    };
    // Every key is counted, but only Q is reported as handled.
    h.handleGameKeyDown = [](int32_t key, int32_t) {
      ++FrameTest.keysDown;
      return key == 'Q';
    };
    h.speechPlaying = [] { return FrameTest.speaking; };
    h.stopSpeech = [] { ++FrameTest.stops; };
    h.interfaceHidden = [] { return FrameTest.hidden; };
    OrderHooks.dialogueSkipped = [] { ++FrameTest.skips; };
  }
  void TearDown() override {
    GameFrameHooks = TGameFrameHooks{};
    ResetOrderHooks();
    ClearCommandQueue();
    ResetUnitTable();
    LocalPlayerSide = 0;
    ViewOrigin = {0, 0};
    ViewSize = {};
    ViewScroll() = TViewScrollState{};
    ResetGameSessionState();
  }
};

TEST_F(GameFrame, ALongWayGlidesJumpsToFortyPixelsBeforeAndStopsOnTheTarget) {
  // At 35 ticks a second: 14 pixels a call, the jump in the 15th call, then 14-pixel steps.
  const int32_t x = 1000 + 320, y = 240;
  // An origin is recorded only after a call that returned false. The call that reaches 1000 still
  // returns false, and the one after it returns true without adding an entry.
  std::vector<int32_t> origins;
  while (!ScrollViewToPoint(x, y)) origins.push_back(ViewOrigin.x);
  std::vector<int32_t> expected;
  for (int32_t i = 1; i <= 14; ++i) expected.push_back(14 * i);
  // Fourteen calls end at 196, the fifteenth lands 40 short of 1000, and the last step is cut from
  // 14 to 12 pixels so that it does not overshoot.
  for (int32_t o : {960, 974, 988, 1000}) expected.push_back(o);
  EXPECT_EQ(origins, expected);
  EXPECT_EQ(ViewOrigin.y, 0);
  EXPECT_EQ(ViewScroll().stepAccumulator, 0);
  // The jump is reported to the hook as well: 196 + 764 + 40 = 1000.
  EXPECT_EQ(FrameTest.movedX, 1000);
}

TEST_F(GameFrame, ShortWaysAndTheGameSpeed) {
  const struct {
    int32_t speed, dx, dy;
    std::vector<int32_t> xs, ys;  // the origins after each call that moved
  } cases[] = {
      {4, 0, 0, {}, {}},            // centred already: true at once
      {4, 1, 0, {1}, {0}},          // one pixel: reached in one call, dropped in the next
      {4, 30, -30, {10, 20, 30}, {-10, -20, -30}},
      {7, 100, 0, {4, 8, 12}, {0, 0, 0}},  // 96 ticks a second: h = 11, 5 pixels rounded down to 4
  };
  for (const auto& c : cases) {
    ViewOrigin = {0, 0};
    ViewScroll() = TViewScrollState{};
    // Static, because a lambda without captures cannot read a local variable. It is assigned on
    // its own line since a static initialiser would run only in the first pass.
    static int32_t frameTestSpeed;
    frameTestSpeed = c.speed;
    GameFrameHooks.gameSpeed = [] { return frameTestSpeed; };
    std::vector<int32_t> xs, ys;
    // The limit of three is tested first, so no fourth call is made; the way of 100 pixels is
    // still unfinished at 12.
    for (int i = 0; i < 3 && !ScrollViewToPoint(320 + c.dx, 240 + c.dy); ++i) {
      xs.push_back(ViewOrigin.x);
      ys.push_back(ViewOrigin.y);
    }
    EXPECT_EQ(xs, c.xs) << c.dx;
    EXPECT_EQ(ys, c.ys) << c.dx;
  }
}

TEST_F(GameFrame, TheCameraTargetIsFollowedAndDroppedOnArrival) {
  GameSession().cameraTargetX = 4;
  GameSession().cameraTargetY = 3;
  // The limit of 100 frames turns a target that is never reached into a failed check instead of an
  // endless loop. A coordinate of -1 means that there is no target.
  for (int i = 0; i < 100 && GameSession().cameraTargetX != -1; ++i) GameFrameUpdate();
  EXPECT_EQ(GameSession().cameraTargetY, -1);
  EXPECT_EQ(ViewOrigin.x, 400 - 320);
  EXPECT_EQ(ViewOrigin.y, 300 - 240);
  // A unit target wins over the point and goes when the unit is centred; without the unit the
  // point is followed.
  TCreationBlock b;
  b.x = 9;
  b.y = 6;
  const pjednotka u = NewUnitRecord(b, kKindPerson, 0);
  u->x = 9;
  u->y = 6;
  // The target is held as a unit id, not a pointer, and 0 means none. The point is set too, to
  // show which of the two wins.
  GameSession().cameraTargetUnit = u->id;
  GameSession().cameraTargetX = 1;
  GameSession().cameraTargetY = 1;
  FrameTest.hidden = true;  // a camera target scrolls all the same
  for (int i = 0; i < 100 && GameSession().cameraTargetUnit != 0; ++i) UpdateCameraFollow(50);
  // Hex 9 is at pixel 900, so the centred origin is 580. The point must still be there afterwards,
  // as only the unit target was used up.
  EXPECT_EQ(ViewOrigin.x, 900 - 320);
  EXPECT_EQ(GameSession().cameraTargetX, 1);
  GameSession().cameraTargetUnit = 77;  // no such unit
  UpdateCameraFollow(50);
  EXPECT_NE(ViewOrigin.x, 900 - 320);
}

TEST_F(GameFrame, TheWheelScrollsThreeFramesANotchAndIsCapped) {
  // One notch of 120 stores -6, and each frame uses up 2 of it at 24 pixels: 1000 - 48 = 952, then
  // 904 and 856, after which the view rests.
  HandleViewWheel(0, 5, 5, 120);
  EXPECT_EQ(ViewScroll().wheel, -6);
  ViewOrigin = {0, 1000};
  std::vector<int32_t> ys;
  for (int i = 0; i < 4; ++i) {
    UpdateCameraFollow(50);  // step 24
    ys.push_back(ViewOrigin.y);
  }
  EXPECT_EQ(ys, (std::vector<int32_t>{952, 904, 856, 856}));
  for (int i = 0; i < 5; ++i) HandleViewWheel(0, 5, 5, 120);
  EXPECT_EQ(ViewScroll().wheel, -kWheelStepLimit);
  // Ten notches are worth 60, enough to go from one limit to the other, as five worth 30 have just
  // reached the first.
  for (int i = 0; i < 10; ++i) HandleViewWheel(0, 5, 5, -120);
  EXPECT_EQ(ViewScroll().wheel, kWheelStepLimit);
  // Hidden interface: no key, edge or wheel scrolling.
  FrameTest.hidden = true;
  ViewScroll().keyX = 1;
  FrameTest.mouseX = 0;
  const TPointI before = ViewOrigin;
  UpdateCameraFollow(50);
  EXPECT_EQ(ViewOrigin.x, before.x);
  EXPECT_EQ(ViewOrigin.y, before.y);
  // The stored wheel way is neither used nor cleared while the interface is hidden.
  EXPECT_EQ(ViewScroll().wheel, kWheelStepLimit);
}

TEST_F(GameFrame, KeysAndScreenEdgesScrollByHalfAPixelAMillisecond) {
  ViewOrigin = {1000, 1000};
  ViewScroll().keyX = 1;
  UpdateCameraFollow(28);  // 14 pixels
  EXPECT_EQ(ViewOrigin.x, 1014);
  ViewScroll().keyX = 0;
  // The borders are tested from both sides: 3 scrolls and 4 does not, 797 scrolls and 796 does
  // not. A pointer at 801, just outside the window, still counts, while 802 does not.
  const struct {
    int32_t x, y, edgeX, edgeY;
  } cases[] = {{3, 300, -1, 0}, {4, 300, 0, 0}, {797, 300, 1, 0}, {796, 300, 0, 0}, {801, 300, 1, 0},
               {802, 300, 0, 0}, {400, 3, 0, -1}, {400, 597, 0, 1}, {0, 0, -1, -1}};
  static HexGrid frameTestMap{};
  HexGrid* const saved = std::exchange(CurrentMap, &frameTestMap);  // edges scroll only over a map
  for (const auto& c : cases) {
    // Both are cleared because a match on one axis leaves the other alone, and a value from the
    // previous case would show up in this one.
    ViewScroll().edgeX = ViewScroll().edgeY = 0;
    FrameTest.mouseX = c.x;
    FrameTest.mouseY = c.y;
    UpdateEdgeScroll();
    EXPECT_EQ(ViewScroll().edgeX, c.edgeX) << c.x << "," << c.y;
    EXPECT_EQ(ViewScroll().edgeY, c.edgeY) << c.x << "," << c.y;
  }
  // One axis matched: the other keeps its value.
  ViewScroll().edgeY = 1;
  FrameTest.mouseX = 0;
  FrameTest.mouseY = 300;
  UpdateEdgeScroll();
  EXPECT_EQ(ViewScroll().edgeY, 1);
  CurrentMap = saved;
}

TEST_F(GameFrame, BackspaceSkipsTheDialogueThroughAnOrderAndEnterStopsSpeech) {
  LocalPlayerSide = 1;
  // The key is passed by reference. It keeps its value when no one handles it and becomes 0 when
  // it is handled, as Q shows below.
  int32_t key = VK_BACK;
  EXPECT_FALSE(GameScreenKeyPress(key, 0));
  EXPECT_EQ(key, VK_BACK);
  EXPECT_EQ(FrameTest.stops, 0);      // nothing was speaking
  EXPECT_EQ(FrameTest.skips, 0);      // the skip waits for the order
  EXPECT_EQ(QueuedCommandCount(), 1);
  // The clock is moved on so that the queued order is due when the frame runs.
  FrameTest.now = 1000;
  GameFrameUpdate();                  // the frame executes the due orders
  EXPECT_EQ(FrameTest.skips, 1);
  FrameTest.speaking = true;
  key = VK_RETURN;
  GameScreenKeyPress(key, 0);
  EXPECT_EQ(FrameTest.stops, 1);
  EXPECT_EQ(QueuedCommandCount(), 0);
  key = 'Q';
  EXPECT_TRUE(GameScreenKeyPress(key, 0));
  EXPECT_EQ(key, 0);
  // The key hook saw all three keys, including Backspace and Enter, which have effects of their
  // own.
  EXPECT_EQ(FrameTest.keysDown, 3);
}

TEST_F(GameFrame, TheFiftyMillisecondJobAndTheFrameClock) {
  // At 99 only 49 ms have passed since the last run. At 1000 the job runs once although 900 ms
  // went by, so missed runs are not made up.
  const struct {
    uint32_t now;
    int32_t jobs;
  } steps[] = {{49, 0}, {50, 1}, {99, 1}, {100, 2}, {1000, 3}};
  for (const auto& s : steps) {
    FrameTest.now = s.now;
    GameFrameUpdate();
    EXPECT_EQ(FrameTest.mouseJobs, s.jobs) << s.now;
    // Integer division: 49 gives 1 and 1000 gives 33.
    EXPECT_EQ(ViewScroll().frameClock, s.now / 30);
  }
  EXPECT_EQ(GameSession().last50msJob, 1000u);
  EXPECT_EQ(FrameTest.draws, 5);
}

}  // namespace
}  // namespace zk
