// The textured ground of the editor's map view: the span rules (clipped spans keep their right
// end, unclipped ones stop short of it, a one-pixel span draws nothing), where the texture starts,
// the flat cell with heights hidden, and a hex whose centre names no texture.
#include <gtest/gtest.h>

#include "editor/map/EdTexturedFill.h"
#include "editor/map/EdTextures.h"
#include "engine/graphics/Layers.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

class TexturedFillTest : public testing::Test {
 protected:
  void SetUp() override {
    layer_ = NewLayerZ(200, 120);
    layer_->clip = {0, 0, 200, 120};
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) layer_->Row(y)[x] = 0, layer_->ZRow(y)[x] = 0;
    // A texture of width 64 whose texel is its column; colour index i shows as i + 1.
    texture_.width = 64;
    texture_.height = 4;
    texture_.pitch = 64;
    texture_.pixels.resize(64 * 4);
    for (int v = 0; v < 4; ++v)
      for (int u = 0; u < 64; ++u) texture_.pixels[size_t(v * 64 + u)] = uint8_t(u);
    for (int i = 0; i < 256; ++i) texture_.palette16[size_t(i)] = uint16_t(i + 1);
    TexturedFill() = {};
    SetSpanTarget(layer_);
    TexturedFill().texture = &texture_;
  }
  void TearDown() override {
    TexturedFill() = {};
    FreeLayer(layer_);
  }
  int Drawn(int y) const {
    int n = 0;
    for (int x = 0; x < 200; ++x) n += layer_->Row(y)[x] != 0;
    return n;
  }
  TLayer* layer_ = nullptr;
  TTexturePattern texture_;
};

TEST_F(TexturedFillTest, ClippedSpansKeepTheirRightEndAndUnclippedOnesDoNot) {
  FillTexturedSpan(30, 10, 5);  // either order
  EXPECT_EQ(Drawn(5), 21);
  EXPECT_EQ(layer_->ZRow(5)[10], 32);
  TexturedFill().noClipping = true;
  FillTexturedSpan(10, 30, 6);
  EXPECT_EQ(Drawn(6), 20);
  // One pixel draws nothing in either variant.
  FillTexturedSpan(40, 40, 7);
  TexturedFill().noClipping = false;
  FillTexturedSpan(40, 40, 8);
  EXPECT_EQ(Drawn(7) + Drawn(8), 0);
  // Clipped: the ends move into the clip; rows outside it draw nothing.
  layer_->clip = {20, 0, 25, 10};
  FillTexturedSpan(0, 100, 9);
  EXPECT_EQ(Drawn(9), 5);
  FillTexturedSpan(0, 100, 10);
  EXPECT_EQ(Drawn(10), 0);
}

TEST_F(TexturedFillTest, TheTextureStartsFromTheViewOrigin) {
  TexturedFill().viewX = 100;
  FillTexturedSpan(0, 5, 0);
  EXPECT_EQ(layer_->Row(0)[0], 36 + 1);  // u = (0 + 100) mod 64
  TexturedFill().viewX = -10;
  FillTexturedSpan(0, 5, 1);
  EXPECT_EQ(layer_->Row(1)[0], 54 + 1);  // a non-negative remainder
}

TEST_F(TexturedFillTest, AFlatCellIsTheHexagon28By24) {
  CreateHexMap(30, 30);
  TexturedFill().heightsHidden = true;
  TexturedFill().noClipping = true;
  FillTexturedHexCell(50, 40, 5, 5);
  int top = 200, bottom = -1, left = 200, right = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x)
      if (layer_->Row(y)[x]) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(right, 77);  // the halves cover x .. x + 13 and x + 14 .. x + 27
  // The top corner's row is a span of one pixel on each side: nothing.
  EXPECT_EQ(top, 41);
  EXPECT_EQ(bottom, 63);
  EXPECT_EQ(Drawn(52), 28);
  // Two rows down the upper slopes: x + 9 .. x + 13 on the left, x + 14 .. x + 17 on the right.
  EXPECT_EQ(Drawn(42), 9);
  EXPECT_NE(layer_->Row(42)[59], 0);
  EXPECT_EQ(layer_->Row(42)[58], 0);
  ResetHexMap();
}

TEST_F(TexturedFillTest, AHexWithoutATextureLeavesItsPixels) {
  CreateHexMap(30, 30);
  int nx = 0, ny = 0;
  HexToNodeXY(5, 2, nx, ny);
  ASSERT_NE(NodeAt(nx, ny), nullptr);
  NodeAt(nx, ny)->worldValue = 0;
  DrawTexturedHexInMap(5, 2);
  int drawn = 0;
  for (int y = 0; y < 120; ++y) drawn += Drawn(y);
  EXPECT_EQ(drawn, 0);
  ResetHexMap();
}

}  // namespace
}  // namespace zk::editor
