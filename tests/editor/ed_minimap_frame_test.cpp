// The minimap window's frame of the view on the sample skirmish: drawn on the part of the picture
// that shows the map (its drawn bounds, which the clicks read too), so that after a click the frame
// stands around the point clicked, and kept inside that part.
#include <gtest/gtest.h>

#include "editor/map/EdMinimap.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UMiniMap.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionLife.h"
#include "engine/world/U_Map.h"
#include "tests/common/InProcessGame.h"

#include <cmath>

namespace zk::editor {
namespace {

TEST(MinimapFrame, TheFrameStandsWhereThePictureShowsTheViewedMap) {
  TMiniMapBounds bounds;
  TMinimapFrame corner, wide;
  struct TClick {
    int x, y;
    TMinimapFrame frame;
  } clicks[] = {{0, 0, {}}, {0, 0, {}}, {0, 0, {}}};
  const bool ran = test::RunInProcessGame("minimap_frame", [&] {
    InitGameSessionData();
    ViewSize = {400, 300};
    StartMission("Skirmish");
    ViewSize = {400, 300};
    EditMode = true;
    ViewMode = true;
    InitMiniMapSurface();
    InitMiniMap(kMiniMapWidth, kMiniMapHeight);
    RefreshMiniMap(0, 0, 0, 0);
    RefreshMiniMap(0, 0, 0, 0);
    bounds = MiniMapBounds();
    const TMapRect m = CurrentMap->pixelBounds;
    ViewOrigin = {m.Left, m.Top};
    corner = MinimapViewFrame();
    // Clicks at a quarter, the middle and three quarters of the drawn part.
    for (int i = 0; i < 3; ++i) {
      clicks[i].x = bounds.minX + (bounds.maxX - bounds.minX) * (i + 1) / 4;
      clicks[i].y = bounds.minY + (bounds.maxY - bounds.minY) * (i + 1) / 4;
      MinimapPointToView(clicks[i].x, clicks[i].y, true);
      clicks[i].frame = MinimapViewFrame();
    }
    ViewOrigin = {m.Left, m.Top};
    ViewSize = {uint16_t(m.Right - m.Left + 400), uint16_t(m.Bottom - m.Top + 400)};
    wide = MinimapViewFrame();
    ViewSize = {};
    CloseGameSession();
  });
  ASSERT_TRUE(ran);
  ASSERT_LT(bounds.minX, bounds.maxX);
  EXPECT_EQ(corner.left, bounds.minX);
  EXPECT_EQ(corner.top, bounds.minY);
  // The view is 400 x 300 of a map spanning the drawn part: the frame's size in proportion.
  for (const TClick& c : clicks) {
    EXPECT_LE(std::abs((c.frame.left + c.frame.right) / 2 - c.x), 2) << c.x;
    EXPECT_LE(std::abs((c.frame.top + c.frame.bottom) / 2 - c.y), 2) << c.y;
    EXPECT_LE(std::abs((c.frame.right - c.frame.left) - (corner.right - corner.left)), 1);
  }
  // A view larger than the map: the frame is the drawn part itself.
  EXPECT_EQ(wide.left, bounds.minX);
  EXPECT_EQ(wide.top, bounds.minY);
  EXPECT_EQ(wide.right, bounds.maxX);
  EXPECT_EQ(wide.bottom, bounds.maxY);
}

}  // namespace
}  // namespace zk::editor
