// The map view's ground after edits: which hexes count as changed, the pattern of a hex's ground
// type and slope, the cells drawn into the wrapping ground layer at any origin; the overlay's
// slope marks and the whole-map overlay picture with its reference marks.
#include <gtest/gtest.h>

#include <map>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundView.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdState.h"
#include "editor/map/EdTextures.h"
#include "editor/map/EdTools.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

class GroundView : public testing::Test {
 protected:
  void SetUp() override {
    ResetDataFileHooks();
    GetDataFileHooks().LoadGameFile = [this](const std::string& name, std::string& bytes) {
      auto it = files_.find(name);
      if (it == files_.end()) return false;
      bytes = it->second;
      return true;
    };
    defgrounds = {};
    for (int k = 1; k <= 20; ++k) {
      defgrounds.grounds[k].name = "ground" + std::to_string(k);
      defgrounds.grounds[k].dummyColor = (10 * k) | (100 << 8) | (50 << 16);
    }
    std::vector<TTwoColourPattern> p(kDummyPatternCount, TTwoColourPattern{4, 4, std::vector<uint8_t>(16, 0)});
    for (size_t i = 0; i < p.size(); ++i) p[i].pixels[i % 16] = 1;
    files_["textures\\dummy.dat"] = EncodeDummyPatterns(p);
    TerrainTextures().FreeTextureSet();
    ASSERT_TRUE(TerrainTextures().LoadTerrainTextures());
    CreateHexMap(20, 20);
    ForEachMapHex([](int c, int r) { HexAt(c, r).ground = 1; });
    EditMode = true;
    EditorView() = {};
    zk::ed::EditorState().DummyGroundMode = false;
    ViewOrigin = {0, 0};
    ViewSize = {200, 160};
  }
  void TearDown() override {
    ResetHexMap();
    TerrainTextures().FreeTextureSet();
    ResetDataFileHooks();
    defgrounds = {};
    OverlayPicture() = {};
  }
  static FogNodeRecord* Corner(int c, int r, int d) {
    int nx = 0, ny = 0;
    HexToNodeXY(c, r, nx, ny);
    return NodeAt(nx + HexDX[d], ny + HexDY[d]);
  }
  std::map<std::string, std::string> files_;
};

TEST_F(GroundView, OnlyHexesWhoseGroundOrNodeHeightsChangedCountAsEdited) {
  RememberMapGround();
  int edited = 0;
  ForEachMapHex([&](int c, int r) { edited += HexGroundEdited(c, r); });
  EXPECT_EQ(edited, 0);
  HexAt(5, 5).ground = 2;
  EXPECT_TRUE(HexGroundEdited(5, 5));
  EXPECT_FALSE(HexGroundEdited(6, 5));
  // A corner node shared with the neighbours marks each hex it belongs to, nothing farther.
  Corner(12, 10, 0)->height = 8;
  EXPECT_TRUE(HexGroundEdited(12, 10));
  EXPECT_FALSE(HexGroundEdited(15, 14));
  edited = 0;
  ForEachMapHex([&](int c, int r) { edited += HexGroundEdited(c, r); });
  EXPECT_GE(edited, 2);
  EXPECT_LE(edited, 1 + 3);
  // Back as it was: nothing to draw there any more.
  Corner(12, 10, 0)->height = 0;
  HexAt(5, 5).ground = 1;
  edited = 0;
  ForEachMapHex([&](int c, int r) { edited += HexGroundEdited(c, r); });
  EXPECT_EQ(edited, 0);
  // A map of another shape (a resize) has nothing of its ground picture left.
  ResetHexMap();
  CreateHexMap(22, 20);
  EXPECT_TRUE(HexGroundEdited(3, 3));
  EXPECT_TRUE(WholeGroundFromCells());
}

TEST_F(GroundView, AHexTakesThePatternOfItsGroundSlopeStepAndSide) {
  const TTerrainTextures& t = TerrainTextures();
  struct TCase {
    uint8_t ground, slope;
    int pattern;
  } cases[] = {
      {3, 0, t.FlatPattern(3)},
      {3, 6, t.FlatPattern(3)},                          // no direction, no step
      {3, 1 << 3 | 6, t.FlatPattern(3)},                 // a step without a direction
      {3, 3 << 3 | 2, t.ShadedPattern(3, 3, 2)},
      {7, 6 << 3 | 5, t.ShadedPattern(7, 6, 5)},
      {7, 20 << 3 | 0, t.ShadedPattern(7, 6, 0)},        // steeper than 6 draws as 6
      {0, 2 << 3 | 1, 0},                                // no ground type
  };
  for (const TCase& k : cases) {
    HexAt(4, 4).ground = k.ground;
    HexAt(4, 4).slope = k.slope;
    EXPECT_EQ(DummyGroundPattern(4, 4), k.pattern) << int(k.ground) << " " << int(k.slope);
  }
  EXPECT_NE(t.FlatPattern(3), 0);
  EXPECT_NE(t.ShadedPattern(3, 3, 2), t.ShadedPattern(3, 3, 3));
}

TEST_F(GroundView, CellsLandAtTheSameViewPixelsWhereverTheGroundLayerWraps) {
  RememberMapGround();
  HexAt(4, 3).ground = 5;
  Corner(6, 4, 2)->height = 10;
  ViewOrigin = {20, 10};
  const TRect view{0, 0, 200, 160};
  auto draw = [&](int ox, int oy) {
    TLayer* g = NewFloatLayerZ(200, 160);
    g->originX = ox;
    g->originY = oy;
    ClearLayer(g, 0);
    ClearLayerZBuffer(g, 0);
    DrawEditedGround(g, view);
    return g;
  };
  TLayer* plain = draw(0, 0);
  TLayer* moved = draw(137, 59);
  int differ = 0, drawn = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint16_t a = plain->Row(y)[x], b = moved->Row((y + 59) % 160)[(x + 137) % 200];
      differ += a != b || plain->ZRow(y)[x] != moved->ZRow((y + 59) % 160)[(x + 137) % 200];
      drawn += a != 0;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(drawn, 200 * 160 / 2);
  // The centre of hex (4, 3) shows its ground's flat colour, its depth is the ground's.
  int sx = 0, sy = 0;
  HexToScreen(4, 3, sx, sy);
  const TTexturePattern* p = TerrainTextures().GetTexturePattern(TerrainTextures().FlatPattern(5));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(plain->Row(sy - 10)[sx - 20], p->palette16[0]);
  EXPECT_EQ(plain->ZRow(sy - 10)[sx - 20], 32);
  // Outside edit mode the ground is the map's own.
  EditMode = false;
  TLayer* game = draw(0, 0);
  EXPECT_EQ(game->Row(sy - 10)[sx - 20], 0);
  FreeLayer(plain);
  FreeLayer(moved);
  FreeLayer(game);
}

TEST_F(GroundView, SlopeMarksRunAcrossTheUphillSideInTheColourOfTheirSteepness) {
  const uint16_t white = 0xFFFF, silver = RGBToColor16(192, 192, 192), orange = RGBToColor16(240, 192, 64),
                 red = RGBToColor16(240, 64, 64);
  struct TCase {
    uint8_t slope;
    bool heights;
    int lines;
    uint16_t colour;
  } cases[] = {{7, true, 0, 0},           {1 << 3 | 6, true, 0, 0}, {1 << 3 | 0, false, 1, white},
               {2 << 3 | 0, true, 1, silver}, {4 << 3 | 0, true, 1, orange}, {5 << 3 | 0, true, 2, red},
               {9 << 3 | 0, false, 1, white}};
  for (const TCase& k : cases) {
    HexAt(5, 5).slope = k.slope;
    TSlopeMark m;
    SlopeMarkLine(5, 5, 100, 100, k.heights, m);
    EXPECT_EQ(m.lines, k.lines) << int(k.slope);
    if (!k.lines) continue;
    EXPECT_EQ(m.colour, k.colour) << int(k.slope);
    // Direction 0: from the middle of corners 0 and 1 to the middle of corners 3 and 4.
    EXPECT_EQ(m.x1, 107);
    EXPECT_EQ(m.y1, 91);
    EXPECT_EQ(m.x2, 93);
    EXPECT_EQ(m.y2, 109);
  }
  // Raised corners lift the line's ends.
  Corner(5, 5, 0)->height = 10;
  Corner(5, 5, 1)->height = 10;
  HexAt(5, 5).slope = 2 << 3 | 0;
  TSlopeMark m;
  SlopeMarkLine(5, 5, 100, 100, true, m);
  EXPECT_EQ(m.y1, 81);
  EXPECT_EQ(m.y2, 109);
  // Drawn with the grid: the double red line of a steep hex, nothing with the info layer hidden.
  Corner(5, 5, 0)->height = Corner(5, 5, 1)->height = 0;
  HexAt(5, 5).slope = 5 << 3 | 3;
  EditorView().gridVisible = true;
  int sx = 0, sy = 0;
  HexToScreen(5, 5, sx, sy);
  auto redPixels = [&] {
    const TOverlayPicture& p = OverlayPicture();
    int n = 0;
    for (int y = sy - 14; y <= sy + 14; ++y)
      for (int x = sx - 16; x <= sx + 16; ++x) n += p.At(x, y) == red;
    return n;
  };
  RenderMapViewBitmap();
  EXPECT_GE(redPixels(), 30);  // two lines of 18 rows
  EditorView().layerVisible[6] = false;
  RenderMapViewBitmap();
  EXPECT_EQ(redPixels(), 0);
}

TEST_F(GroundView, TheMapBitmapCoversTheWholeMapWithItsReferenceMarks) {
  ResetHexMap();
  CreateHexMap(60, 80);
  SelectHex(30, 40, kSelectReplace);
  ViewOrigin = {100, 50};
  const TSizeW size = ViewSize;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(DrawMapBitmap(px, w, h));
  const TMapRect& b = CurrentMap->pixelBounds;
  EXPECT_EQ(w, b.Right - b.Left);
  EXPECT_EQ(h, b.Bottom - b.Top);
  EXPECT_EQ(ViewOrigin.x, 100);
  EXPECT_EQ(ViewOrigin.y, 50);
  EXPECT_EQ(ViewSize.width, size.width);
  EXPECT_FALSE(EditorView().gridVisible);
  auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
  for (auto [x, y] : {std::pair{20, 5}, {20, 34}, {5, 20}, {34, 20}, {99, 0}, {0, 99}, {w - 1, h - 1}, {w - 100, h - 1},
                      {w - 1, h - 100}})
    EXPECT_EQ(at(x, y), 0xFF0000u) << x << "," << y;
  EXPECT_NE(at(20, 35), 0xFF0000u);
  EXPECT_NE(at(w - 101, h - 1), 0xFF0000u);
  // The selected hex is drawn where the map puts it, the grid everywhere.
  int sx = 0, sy = 0;
  HexToScreen(30, 40, sx, sy);
  uint8_t r = 0, g = 0, bl = 0;
  Color16ToRGB(0xFFFF, r, g, bl);
  const uint32_t white = uint32_t(r) << 16 | uint32_t(g) << 8 | bl;
  EXPECT_EQ(at(sx - b.Left, sy - b.Top - 12), white);
  // Inside the selected cell, away from the grid's cross, the selection's dither.
  int dithered = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -8; dx <= 8; ++dx)
      if (std::abs(dx) > 1 || std::abs(dy) > 1) dithered += at(sx - b.Left + dx, sy - b.Top + dy) == white;
  EXPECT_GT(dithered, 20);
  std::string error;
  EXPECT_FALSE(ExportMapBitmap("/nonexistent-folder/x.bmp", error));
  EXPECT_NE(error.find("x.bmp"), std::string::npos);
}

}  // namespace
}  // namespace zk::editor

namespace zk::editor {
namespace {

TEST(ScriptCoordinates, CtrlShiftPressWritesTheHexIntoTheScriptAndRunsNoTool) {
  EXPECT_EQ(HexCoordinatesText(12, 34, false), "12,34");
  EXPECT_EQ(HexCoordinatesText(12, 34, true), "[12,34],");
  CreateHexMap(40, 40);
  EditMode = true;
  ToolPalette().Press(1);
  ClearSelection();
  int seenC = -1, seenR = -1;
  bool windowShown = true;
  ScriptCoordinatesHook = [&](int c, int r) {
    seenC = c;
    seenR = r;
    return windowShown;
  };
  int sx = 0, sy = 0;
  HexToScreen(32, 34, sx, sy);
  EditorMapClick(1, kCtrlKey | kShiftKey | kLeftButton, sx, sy);
  EXPECT_EQ(seenC, 32);
  EXPECT_EQ(seenR, 34);
  EXPECT_FALSE(IsHexSelected(32, 34));
  // Ctrl alone is the hand tool's toggle; a hidden script window leaves the press to the tool.
  seenC = -1;
  EditorMapClick(1, kCtrlKey | kLeftButton, sx, sy);
  EXPECT_EQ(seenC, -1);
  EXPECT_TRUE(IsHexSelected(32, 34));
  windowShown = false;
  EditorMapClick(1, kCtrlKey | kShiftKey | kLeftButton, sx, sy);
  EXPECT_EQ(seenC, 32);
  ScriptCoordinatesHook = nullptr;
  ResetHexMap();
}

}  // namespace
}  // namespace zk::editor

namespace zk::editor {
namespace {

TEST(AreaTints, VisibleAreasBlendTheirColoursAndTheOverlayDithersThem) {
  CreateHexMap(20, 20);
  EditMode = true;
  EditorView() = {};
  ViewOrigin = {0, 0};
  ViewSize = {300, 300};
  struct TArea {
    std::vector<std::pair<int, int>> hexes;
    int32_t colour;  // red in the low byte
    bool visible;
  } areas[] = {{{{5, 5}, {6, 5}}, 0x0000FF, true}, {{{5, 5}}, 0xFF0000, true}, {{{7, 5}}, 0x00FF00, false}};
  for (const TArea& a : areas) {
    ClearSelection();
    for (auto [c, r] : a.hexes) SelectHex(c, r, kSelectAdd);
    const int n = AddNewArea();
    ASSERT_GT(n, 0);
    Areas[n]->colour = a.colour;
    Areas[n]->visible = a.visible;
  }
  ClearSelection();
  RemarkAreas();
  EXPECT_EQ(HexAreaTint(5, 5), RGBToColor16(127, 0, 127));
  EXPECT_EQ(HexAreaTint(6, 5), RGBToColor16(255, 0, 0));
  EXPECT_EQ(HexAreaTint(7, 5), 0);  // hidden
  EXPECT_EQ(HexAreaTint(8, 5), 0);
  RenderMapViewBitmap();
  int sx = 0, sy = 0;
  HexToScreen(5, 5, sx, sy);
  const TOverlayPicture& p = OverlayPicture();
  int tinted = 0;
  for (int dy = -11; dy <= 11; ++dy)
    for (int dx = -13; dx < 13; ++dx) {
      const uint16_t px = p.At(sx + dx, sy + dy);
      if (px != RGBToColor16(127, 0, 127)) continue;
      ++tinted;
      EXPECT_EQ((sx + dx + 40) % 2, 0);
    }
  EXPECT_GT(tinted, 40);
  ResetAreas();
  ResetAreaTab();
  ResetHexMap();
}

}  // namespace
}  // namespace zk::editor
