// The dirty-rectangle manager, the overlap list, the change list and the line walk.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/render/UDirtyRects.h"

namespace zk {
namespace {

struct DirtyRectFixture : ::testing::Test {
  void SetUp() override {
    ViewOrigin = {100, 200};
    ViewSize = {640, 480};
    ClearWorldRectLists();
    ResetChangeList(640, 480);
    ResetOverlapList(640, 480);
    TRect r;
    // The redraw list outlives a test, so rectangles left by an earlier one are drained here.
    while (GetNextRedrawRect(r)) {
    }
  }
  void TearDown() override {
    ViewOrigin = {};
    ViewSize = {};
    ClearWorldRectLists();
  }
  static std::vector<TRect> PopAll() {
    std::vector<TRect> out;
    TRect r;
    while (PopDirtyRect(r)) out.push_back(r);
    return out;
  }
  // The list must be built before anything can be handed out; draining it leaves nothing for the
  // next call.
  static std::vector<TRect> HandOut() {
    BuildRedrawRectList();
    std::vector<TRect> out;
    TRect r;
    while (GetNextRedrawRect(r)) out.push_back(r);
    return out;
  }
};

TEST_F(DirtyRectFixture, ScrollStripsAreOnePixelWiderThanTheScrollInWorldPixels) {
  // A scroll of 3 to the right exposes columns 0 to 3 at the left edge, four pixels wide; negative
  // scrolls expose the opposite edge.
  struct Case {
    int dx, dy;
    TRect strip;  // view pixels
  } cases[] = {{3, 0, {0, 0, 4, 480}}, {-3, 0, {636, 0, 640, 480}}, {0, 5, {0, 0, 640, 6}}, {0, -5, {0, 474, 640, 480}}};
  for (const Case& c : cases) {
    ResetScrollState();
    AddScrollExposedRects(c.dx, c.dy);
    const auto rects = PopAll();
    ASSERT_EQ(rects.size(), 1u) << c.dx << "," << c.dy;
    // World pixels are view pixels plus ViewOrigin: the strip {0, 0, 4, 480} becomes {100, 200,
    // 104, 680}.
    EXPECT_EQ(rects[0], (TRect{c.strip.Left + 100, c.strip.Top + 200, c.strip.Right + 100, c.strip.Bottom + 200}));
    int32_t dx = 0, dy = 0;
    EXPECT_TRUE(GetScrollOffset(dx, dy));
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
}

TEST_F(DirtyRectFixture, AfterAWholeScreenMarkNothingMoreIsAddedUntilTheNextFrame) {
  MarkScreenDirty({0, 0, 10, 10});
  MarkRectDirty({20, 20, 30, 30});
  AddScrollExposedRects(4, 0);
  EXPECT_EQ(PopAll().size(), 1u);
  int32_t dx, dy;
  // The scroll was ignored as well, because the whole screen is redrawn anyway.
  EXPECT_FALSE(GetScrollOffset(dx, dy));
  // Starts the next frame and lifts the block set by MarkScreenDirty.
  ResetScrollState();
  MarkRectDirty({20, 20, 30, 30});
  EXPECT_EQ(PopAll().size(), 1u);
}

TEST_F(DirtyRectFixture, MergingKeepsWhatIsCheapAndDropsWhatLiesOutsideTheClip) {
  MarkRectDirty({0, 0, 10, 10});
  MarkRectDirty({10, 0, 20, 10});       // together exactly their union: merged
  MarkRectDirty({100, 100, 110, 110});  // far away: kept apart
  MarkRectDirty({5000, 5000, 5010, 5010});
  MergeDirtyRects({0, 0, 1000, 1000});
  const auto rects = PopAll();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[1], (TRect{0, 0, 20, 10}));
  EXPECT_EQ(rects[0], (TRect{100, 100, 110, 110}));
}

TEST_F(DirtyRectFixture, AFullListCollapsesIntoOneRectangleCoveringEverything) {
  // Marking alone does not merge, so these separate one-pixel squares fill the slots exactly and
  // the next mark overflows the list.
  for (int i = 0; i < kWorldRectSlots; ++i) MarkRectDirty({i * 3, 0, i * 3 + 1, 1});
  EXPECT_EQ(DirtyRectCount(), kWorldRectSlots);
  MarkRectDirty({-5, -5, -4, -4});
  const auto rects = PopAll();
  ASSERT_EQ(rects.size(), 1u);
  // The union runs from the new square's corner at -5 to the right edge of the last square, which
  // starts at (kWorldRectSlots - 1) * 3.
  EXPECT_EQ(rects[0], (TRect{-5, -5, (kWorldRectSlots - 1) * 3 + 1, 1}));
  // The loop runs one past the slot count, so the object list overflows once and collapses too.
  for (int i = 0; i <= kWorldRectSlots; ++i) MarkObjectRectDirty({i, i, i + 1, i + 1});
  EXPECT_EQ(ObjectRectCount(), 1);
}

TEST_F(DirtyRectFixture, TheChangeListMergesCarriesAndShiftsByTheScroll) {
  // Equal rectangles are one; an edge-sharing one outside the screen is still taken.
  AddChangedRect({10, 10, 50, 50});
  AddChangedRect({10, 10, 50, 50});
  AddChangedRect({640, 0, 700, 20});
  // One pixel further right it no longer touches the 640-wide screen and is dropped, which leaves
  // two entries.
  AddChangedRect({641, 0, 700, 20});
  EXPECT_EQ(ChangeAddedCount(), 2);
  EXPECT_EQ(HandOut().size(), 2u);
  // The next frame hands the previous frame's rectangles out again, shifted by its scroll.
  FlipChangeList();
  QueueScroll(-6, 4);
  const auto carried = HandOut();
  ASSERT_EQ(carried.size(), 2u);
  // {10, 10, 50, 50} moved by -6 across and 4 down.
  EXPECT_EQ(carried[0], (TRect{4, 14, 44, 54}));
  int32_t dx, dy;
  ASSERT_TRUE(GetFirstPendingScroll(dx, dy));
  EXPECT_EQ(dx, -6);
  FlipChangeList();
  ASSERT_TRUE(GetPendingScroll(dx, dy));  // the previous frame's scroll is still pending
  EXPECT_EQ(dy, 4);
  // No scroll has been queued since the flip, so the current frame has none of its own.
  EXPECT_FALSE(GetFirstPendingScroll(dx, dy));
}

TEST_F(DirtyRectFixture, TheWholeScreenIsHandedOutOnceAndAFullListAsksForIt) {
  RequestWholeScreen();
  // Swallowed by the whole-screen request: only the full rectangle comes out below.
  AddChangedRect({1, 1, 2, 2});
  const auto paint = HandOut();
  ASSERT_EQ(paint.size(), 1u);
  EXPECT_EQ(paint[0], (TRect{0, 0, 640, 480}));
  // Rectangles that never merge (each 95% rule fails) beyond the list's limit: the screen is redrawn.
  FlipChangeList();
  // Squares of one pixel on a 16-pixel grid, 40 to a row. Two neighbours fill only 2 of the 17
  // pixels of their union, far too little to merge, and the loop adds one more than the list
  // holds.
  for (int i = 0; i <= kChangeRectSlots; ++i) AddChangedRect({(i % 40) * 16, (i / 40) * 16, (i % 40) * 16 + 1, (i / 40) * 16 + 1});
  EXPECT_TRUE(WholeScreenPending());
}

TEST_F(DirtyRectFixture, OverlapsBeyondTheLimitJoinTheLastArea) {
  TLayer* layer = NewLayer(640, 480);
  for (int i = 0; i < kOverlapAreas + 5; ++i) AddOverlapArea({i, 0, i + 1, 1});
  EXPECT_EQ(OverlapAreaCount(), kOverlapAreas);
  AddOverlapArea({700, 0, 800, 10});  // outside the screen
  FlipChangeList();
  FlushOverlapList(layer);
  EXPECT_EQ(OverlapAreaCount(), 0);
  // Every area reached the change list (merged into few rectangles).
  const auto rects = HandOut();
  int32_t right = 0;
  for (const TRect& r : rects) right = std::max(right, r.Right);
  // The last square added ends at kOverlapAreas + 5, so the surplus ones were joined and not lost.
  // Had the area outside the screen been taken, the right edge would lie further out.
  EXPECT_EQ(right, kOverlapAreas + 5);
  FreeLayer(layer);
}

TEST(LineWalk, ALongLineIsReportedInPiecesOfAboutFourHundredPixels) {
  std::vector<TRect> pieces;
  // A lambda without captures can be passed as a plain function pointer, so the vector travels
  // through the context argument.
  auto collect = [](const TRect& r, void* context) {
    static_cast<std::vector<TRect>*>(context)->push_back(r);
    return true;
  };
  // With no layer and drawing off, the walk only reports rectangles. Both end points count: y 0 to
  // 999 is 1000 pixels.
  EXPECT_TRUE(WalkLineRects(nullptr, 5, 0, 5, 999, 0, 1, {0, 0, 2000, 2000}, false, collect, &pieces));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(RectArea(pieces[0]), 401);
  int64_t total = 0;
  for (const TRect& r : pieces) total += RectArea(r);
  EXPECT_EQ(total, 1000);
  // A refused piece makes the result false and the walk goes on.
  pieces.clear();
  auto refuse = [](const TRect& r, void* context) {
    static_cast<std::vector<TRect>*>(context)->push_back(r);
    return false;
  };
  EXPECT_FALSE(WalkLineRects(nullptr, 0, 0, 999, 10, 0, 1, {0, 0, 2000, 2000}, false, refuse, &pieces));
  // A slanted line breaks into many small pieces; a walk that stopped at the first refusal would
  // have reported just one.
  EXPECT_GT(pieces.size(), 800u);
}

TEST(LineWalk, DrawingPutsTheLinesPixelsInsideTheClipOnly) {
  TLayer* layer = NewLayer(20, 20);
  ClearLayer(layer, 0);
  // Drawing needs no callback. The line has one pixel in each column from 0 to 30, of which
  // columns 0 to 19 lie inside the clip, hence 20 lit pixels.
  WalkLineRects(layer, 0, 0, 30, 10, 7, 1, {0, 0, 20, 20}, true, nullptr, nullptr);
  int lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) lit += LayerGetPixel(layer, x, y) == 7;
  EXPECT_EQ(lit, 20);
  EXPECT_EQ(LayerGetPixel(layer, 0, 0), 7);
  // At x 18 the line has dropped 18 * 10 / 30 = 6 rows.
  EXPECT_EQ(LayerGetPixel(layer, 18, 6), 7);
  FreeLayer(layer);
}

}  // namespace
}  // namespace zk
