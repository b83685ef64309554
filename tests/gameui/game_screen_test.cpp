// The game screen's arithmetic: the minimap's picture, its view frame and its points, and the
// splitters' bounds.
#include <gtest/gtest.h>

#include "engine/gameui/UGameScreen.h"

namespace zk {
namespace {

TEST(GameScreenMiniMap, TheMapKeepsItsProportionsInsideTheRectangle) {
  struct Case {
    TRectI limits;
    int32_t w, h, e, f;
  } cases[] = {
      {{0, 0, 4000, 2000}, 220, 156, 220, 110},  // wide: the width fills
      {{0, 0, 1000, 2000}, 220, 156, 78, 156},   // tall: the height fills
      {{100, 50, 2300, 1610}, 220, 156, 220, 156},
      {{0, 0, 0, 0}, 220, 156, 156, 156},  // no area: one pixel each way, a square
  };
  for (const Case& c : cases) {
    int32_t e = 0, f = 0;
    MiniMapFitSize(c.limits, c.w, c.h, e, f);
    EXPECT_EQ(e, c.e) << c.limits.right;
    EXPECT_EQ(f, c.f) << c.limits.right;
  }
}

TEST(GameScreenMiniMap, TheViewFrameIsScaledAndClampedToThePicture) {
  const TRectI limits{0, 0, 4000, 2000};
  // A view in the middle, one at the top left beyond the limits and one past the bottom right.
  EXPECT_EQ(MiniMapViewFrame(limits, {1000, 500, 2024, 1086}, 200, 100), (TRect{50, 25, 101, 54}));
  EXPECT_EQ(MiniMapViewFrame(limits, {-200, -100, 824, 486}, 200, 100), (TRect{0, 0, 41, 24}));
  EXPECT_EQ(MiniMapViewFrame(limits, {3500, 1800, 4524, 2386}, 200, 100), (TRect{175, 90, 199, 99}));
  // Halves round to even: 1010 / 20 = 50.5 gives 50, 1030 / 20 = 51.5 gives 52.
  EXPECT_EQ(MiniMapViewFrame(limits, {1010, 0, 1030, 20}, 200, 100).Left, 50);
  EXPECT_EQ(MiniMapViewFrame(limits, {1010, 0, 1030, 20}, 200, 100).Right, 52);
}

TEST(GameScreenMiniMap, APointOfThePictureIsAMapPointAndStaysOnThePicture) {
  const TRectI limits{100, 40, 4100, 2040};
  struct Case {
    int32_t x, y, mx, my;
  } cases[] = {{0, 0, 100, 40}, {100, 50, 2100, 1040}, {199, 99, 4080, 2020}, {-5, 300, 100, 2020}};
  for (const Case& c : cases) {
    const TPointI m = MiniMapPointToMap(limits, c.x, c.y, 200, 100);
    EXPECT_EQ(m.x, c.mx) << c.x;
    EXPECT_EQ(m.y, c.my) << c.y;
  }
}

TEST(GameScreenSplitters, TheSplittersStayBetweenTheFaceBoxes) {
  // A face panel 340 wide, splitters 8 wide: the second at 255, the second box starting at 178.
  struct Case {
    bool first;
    int32_t left, look, expected;
  } cases[] = {
      {true, 0, 1, 35},      // dragged to the far left
      {true, 120, 1, 120},   // free
      {true, 240, 1, 222},   // 25 pixels (and its width) before the second
      {false, 100, 1, 203},  // 25 after the second box's start
      {false, 300, 1, 290},  // 50 from the panel's right edge for look 1
      {false, 300, 4, 240},  // 100 for the other looks
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClampSplitterLeft(c.first, c.left, 8, 255, 178, 340, c.look), c.expected) << c.left << " " << c.look;
  // The first splitter squeezed against a second one near the left keeps its 35.
  EXPECT_EQ(ClampSplitterLeft(true, 50, 8, 40, 0, 340, 1), 35);
}

}  // namespace
}  // namespace zk
