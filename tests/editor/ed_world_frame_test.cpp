// The editor draws the world through the game's world frame: the map view's picture of a view of
// the sample skirmish is the picture `zktool shot` draws of the same view, the hidden layers leave
// out what they hold, and a whole-map ground image made from the map draws the map's ground.
#include <gtest/gtest.h>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundImage.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UWorldFrame.h"
#include "engine/graphics/UGr.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionLife.h"
#include "engine/world/U_Map.h"
#include "tests/common/InProcessGame.h"
#include "tests/common/ToolRunner.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace zk::editor {
namespace {

constexpr int kFrameWidth = 400, kFrameHeight = 300;
constexpr int kViewX = 280, kViewY = 600;

// FNV-1a over the pixels as 8-bit red, green and blue, as zktool shot hashes its picture.
uint64_t PictureHash(const TWinBuf& win) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < win.height; ++y)
    for (int x = 0; x < win.width; ++x) {
      uint8_t rgb[3];
      Color16ToRGB(win.rows[size_t(y)][x], rgb[0], rgb[1], rgb[2]);
      for (uint8_t c : rgb) h = (h ^ c) * 1099511628211ull;
    }
  return h;
}

std::string HashText(uint64_t h) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

uint64_t DrawView(TWinBuf* win) {
  ViewOrigin = {kViewX, kViewY};
  RedrawWorldNow();
  PasteWorldToView(win);
  return PictureHash(*win);
}

TEST(EditorWorldFrame, TheMapViewShowsWhatTheGameShows) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "the programs are not built";
  int code = 0;
  const std::string shot = test::RunZkTool("shot Skirmish --view " + std::to_string(kViewX) + "," + std::to_string(kViewY) +
                                               " --size " + std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight) +
                                               " --out " + testing::TempDir() + "editor_view.png --game " +
                                               test::kSampleGamePath,
                                           code);
  ASSERT_EQ(code, 0) << shot;
  const size_t at = shot.find(" hash ");
  ASSERT_NE(at, std::string::npos) << shot;
  const std::string gameHash = shot.substr(at + 6, 16);

  std::string editorHash, hiddenHash, noUnitsHash, allAgainHash, grassHash, noGrassHash;
  bool cleared = false, generated = false, sizeMatches = false, crossFree = true, roundTrip = false;
  double nearShare = 0;
  const bool ran = test::RunInProcessGame("editor_frame", [&] {
    InitGameSessionData();
    LoadGameSpriteSets();
    ViewSize = {uint16_t(kFrameWidth), uint16_t(kFrameHeight)};
    StartMission("Skirmish");
    ViewSize = {uint16_t(kFrameWidth), uint16_t(kFrameHeight)};
    PrepareEditorWorldDrawing();
    TWinBuf* win = NewWinBuf(kFrameWidth, kFrameHeight);
    // Game mode with every layer: the game's own picture.
    EditMode = false;
    EditorView() = {};
    EditorView().layerVisible[7] = true;
    editorHash = HashText(DrawView(win));
    // Each hidden layer leaves something out; shown again, the picture comes back.
    PressLayerEye(5, false);
    noUnitsHash = HashText(DrawView(win));
    PressLayerEye(5, false);
    PressLayerEye(2, false);
    hiddenHash = HashText(DrawView(win));
    cleared = true;
    for (int y = 0; y < kFrameHeight; y += 16)
      for (int x = 0; x < kFrameWidth; x += 16) cleared = cleared && win->rows[size_t(y)][x] == 0;
    ShowAllLayers();
    EditorView().layerVisible[6] = EditorView().layerVisible[7] = false;
    allAgainHash = HashText(DrawView(win));
    // Grass planted on the nodes in view shows, and goes with its layer.
    for (int r = CurrentMap->firstNodeRow; r <= CurrentMap->lastNodeRow; ++r)
      for (int c = CurrentMap->nodeRowFirstCol[r]; c <= CurrentMap->nodeRowLastCol[r]; ++c)
        if (FogNodeRecord* n = NodeAt(c, r)) {
          SetNodeCoverHeight(*n, 40);
          n->cover = uint8_t((n->cover & 0x0F) | 0x10);
          n->flags |= kNodeChanged;
        }
    grassHash = HashText(DrawView(win));
    PressLayerEye(3, false);
    noGrassHash = HashText(DrawView(win));
    PressLayerEye(3, false);
    // The map's own ground as a whole-map ground image: of the map's size, its colours those of
    // the drawn ground (no reference cross), and written and read back index for index.
    std::string error;
    generated = GenerateGroundImage(error);
    if (const TLayer256* image = GroundImage(); generated && image) {
      const TMapRect b = CurrentMap->pixelBounds;
      sizeMatches = image->width == b.Right - b.Left && image->height == b.Bottom - b.Top;
      const uint16_t* colours = GroundImagePalette();
      int near = 0, all = 0;
      ViewOrigin = {kViewX, kViewY};
      EditorView().layerVisible[3] = EditorView().layerVisible[4] = EditorView().layerVisible[5] = false;
      RedrawWorldNow();
      const TLayer* world = GetWorldLayer();
      for (int y = 0; y < kFrameHeight; y += 7)
        for (int x = 0; x < kFrameWidth; x += 7) {
          uint8_t r0, g0, b0, r1, g1, b1;
          Color16ToRGB(world->Row(y)[x], r0, g0, b0);
          const int ix = kViewX + x - b.Left, iy = kViewY + y - b.Top;
          Color16ToRGB(colours[image->pixels[size_t(iy) * size_t(image->pitch) + size_t(ix)]], r1, g1, b1);
          near += std::abs(r0 - r1) + std::abs(g0 - g1) + std::abs(b0 - b1) <= 48;
          ++all;
        }
      nearShare = double(near) / all;
      for (int k = 5; k <= 35; ++k) {
        uint8_t r, g, bl;
        Color16ToRGB(colours[image->pixels[size_t(k) * size_t(image->pitch) + 20]], r, g, bl);
        crossFree = crossFree && !(r > 200 && g < 40 && bl < 40);
      }
      std::vector<uint8_t> bytes;
      std::vector<uint8_t> before(image->pixels, image->pixels + size_t(image->pitch) * size_t(image->height));
      roundTrip = EncodeGroundImage(bytes) && LoadGroundImageBytes(bytes, error) &&
                  std::equal(before.begin(), before.end(), GroundImage()->pixels);
    }
    FreeWinBuf(win);
    EditorView() = {};
    WorldLayersShown = {};
    EditMode = true;
    CloseGameSession();
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(editorHash, gameHash);
  EXPECT_EQ(allAgainHash, gameHash);
  EXPECT_NE(noUnitsHash, gameHash);
  EXPECT_NE(hiddenHash, gameHash);
  EXPECT_NE(grassHash, gameHash);
  EXPECT_NE(noGrassHash, grassHash);
  EXPECT_FALSE(cleared) << "hiding the terrain left no grass, environment or units over the black ground";
  EXPECT_TRUE(generated);
  EXPECT_TRUE(sizeMatches);
  EXPECT_GT(nearShare, 0.9);
  EXPECT_TRUE(crossFree);
  EXPECT_TRUE(roundTrip);
}

}  // namespace
}  // namespace zk::editor
