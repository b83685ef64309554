// The exports of the map view's drawing on the sample skirmish: the whole map drawn tile by tile
// shows in every place what the view shows there, the view and the layers' eyes come back as they
// were, the bitmaps carry their sizes, formats and the reference cross; the minimap's frame of the
// view and a click on the minimap; the water image's flags in the ground's depth.
#include <gtest/gtest.h>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdMapExports.h"
#include "editor/map/EdMinimap.h"
#include "editor/map/EdWaterImage.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UGroundLayer.h"
#include "engine/render/UMiniMap.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionLife.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"
#include "tests/common/InProcessGame.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zk::editor {
namespace {

constexpr int kWidth = 320, kHeight = 240;

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

TEST(MapExports, TheWholeMapShowsWhatTheViewShowsAndTheViewComesBack) {
  std::string error;
  bool rendered = false, allLayers = false, objects = false, ground = false;
  int mismatches = -1, crossRed = 0;
  TPointI viewBefore{}, viewAfter{};
  bool eyesBack = false, shownBack = false;
  std::vector<uint8_t> allBmp, objBmp;
  int32_t mapW = 0, mapH = 0;
  const bool ran = test::RunInProcessGame("map_exports", [&] {
    InitGameSessionData();
    LoadGameSpriteSets();
    ViewSize = {uint16_t(kWidth), uint16_t(kHeight)};
    StartMission("Skirmish");
    ViewSize = {uint16_t(kWidth), uint16_t(kHeight)};
    EditMode = true;
    EditorView() = {};
    PrepareEditorWorldDrawing();
    const TMapRect b = CurrentMap->pixelBounds;
    mapW = b.Right - b.Left;
    mapH = b.Bottom - b.Top;
    // A view away from the tiles' corners, drawn as the map view draws it.
    ViewOrigin = {b.Left + 437, b.Top + 291};
    PressLayerEye(6, false);  // the info layer hidden: the picture is the world's alone
    const auto eyes = EditorView().layerVisible;
    RedrawWorldNow();
    std::vector<uint16_t> view(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) std::copy_n(GetWorldLayer()->Row(y), kWidth, view.begin() + y * kWidth);
    viewBefore = ViewOrigin;
    std::vector<uint16_t> whole;
    int32_t w = 0, h = 0;
    rendered = RenderWholeMap({true, true, true, true}, whole, w, h, error);
    viewAfter = ViewOrigin;
    eyesBack = EditorView().layerVisible == eyes;
    if (rendered && w == mapW && h == mapH) {
      mismatches = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          mismatches += whole[size_t(viewBefore.y - b.Top + y) * size_t(w) + size_t(viewBefore.x - b.Left + x)] != view[size_t(y * kWidth + x)];
    }
    const std::string folder = fs::MakeTempFolder("map_exports") + "/";
    allLayers = ExportAllLayersBitmap(folder + "all_layers.bmp", error);
    objects = ExportObjectsBitmap(folder + "obj.bmp", error);
    const TWorldLayersShown before = WorldLayersShown;
    ground = RenderGroundForExport(folder + "ground.bmp", error);
    shownBack = WorldLayersShown == before;
    fs::ReadWholeFile(folder + "all_layers.bmp", allBmp);
    fs::ReadWholeFile(folder + "obj.bmp", objBmp);
    if (objBmp.size() > 54) {
      const uint32_t stride = (uint32_t(mapW) * 3 + 3) & ~3u;
      for (int k = 5; k <= 35; ++k) {
        const size_t at = 54 + size_t(mapH - 1 - k) * stride + 20 * 3;  // (20, k), rows bottom up
        crossRed += objBmp[at + 2] == 255 && objBmp[at + 1] == 0 && objBmp[at] == 0;
      }
    }
    fs::RemoveTree(folder);
    EditorView() = {};
    WorldLayersShown = {};
    CloseGameSession();
  });
  ASSERT_TRUE(ran);
  ASSERT_TRUE(rendered) << error;
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(viewAfter.x, viewBefore.x);
  EXPECT_EQ(viewAfter.y, viewBefore.y);
  EXPECT_TRUE(eyesBack);
  EXPECT_TRUE(shownBack);
  ASSERT_TRUE(allLayers && objects && ground) << error;
  ASSERT_GT(allBmp.size(), 66u);
  EXPECT_EQ(allBmp[0], 'B');
  EXPECT_EQ(allBmp[1], 'M');
  EXPECT_EQ(Read32(allBmp, 18), uint32_t(mapW));
  EXPECT_EQ(Read32(allBmp, 22), uint32_t(mapH));
  EXPECT_EQ(allBmp[28], 16);
  EXPECT_EQ(Read32(allBmp, 30), 3u);  // the 565 masks follow the header
  EXPECT_EQ(Read32(allBmp, 54), 0xF800u);
  EXPECT_EQ(allBmp.size(), 66 + size_t((mapW * 2 + 3) & ~3) * size_t(mapH));
  ASSERT_GT(objBmp.size(), 54u);
  EXPECT_EQ(objBmp[28], 24);
  EXPECT_EQ(crossRed, 31);
}

TEST(Minimap, TheViewFrameAndAClickOnTheMinimap) {
  bool outside = true, inside = false;
  TMinimapFrame corner, centred, large;
  TPointI moved{}, expected{};
  const bool ran = test::RunInProcessGame("minimap", [&] {
    InitGameSessionData();
    ViewSize = {uint16_t(kWidth), uint16_t(kHeight)};
    StartMission("Skirmish");
    ViewSize = {uint16_t(kWidth), uint16_t(kHeight)};
    EditMode = true;
    ViewMode = true;
    InitMiniMapSurface();
    InitMiniMap(kMiniMapWidth, kMiniMapHeight);
    RefreshMiniMap(0, 0, 0, 0);  // the terrain's colours first, then the whole map
    RefreshMiniMap(0, 0, 0, 0);
    const TMapRect m = CurrentMap->pixelBounds;
    const TMiniMapBounds bounds = MiniMapBounds();
    ViewOrigin = {m.Left, m.Top};
    corner = MinimapViewFrame(256, 200);
    // A point beyond the drawn part moves nothing; one inside centres the view on its map point.
    outside = MinimapPointToView(bounds.maxX + 1, bounds.minY, true);
    const int x = (bounds.minX + bounds.maxX) / 2, y = (bounds.minY + bounds.maxY) / 2;
    inside = MinimapPointToView(x, y, true);
    moved = ViewOrigin;
    expected = {m.Left + int32_t(int64_t(x - bounds.minX) * (m.Right - m.Left) / (bounds.maxX - bounds.minX)) - kWidth / 2,
                m.Top + int32_t(int64_t(y - bounds.minY) * (m.Bottom - m.Top) / (bounds.maxY - bounds.minY)) - kHeight / 2};
    centred = MinimapViewFrame(256, 200);
    ViewSize = {uint16_t(m.Right - m.Left + 400), uint16_t(kHeight)};
    large = MinimapViewFrame(256, 200);
    ViewSize = {};
    CloseGameSession();
  });
  ASSERT_TRUE(ran);
  EXPECT_FALSE(outside);
  EXPECT_TRUE(inside);
  // centred there, the origin kept on even pixels
  EXPECT_LE(std::abs(moved.x - expected.x), 1);
  EXPECT_LE(std::abs(moved.y - expected.y), 1);
  EXPECT_EQ(corner.left, 0);
  EXPECT_EQ(corner.top, 0);
  EXPECT_GT(corner.right, 0);
  EXPECT_GT(centred.left, corner.left);
  EXPECT_LE(std::abs((centred.right - centred.left) - (corner.right - corner.left)), 1);
  EXPECT_EQ(large.right, 255);  // a frame past the right edge stops at the last column
}

}  // namespace
}  // namespace zk::editor
