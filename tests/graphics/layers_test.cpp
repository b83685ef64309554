/*
 * Checks what layer operations do to single pixels and depth values: creation and freeing,
 * clipping, clearing, pasting, scrolling and recolouring. Most tests fill a layer with values that
 * name their own position, run one operation and read the result back, so a wrong value also tells
 * where it came from. Fixed layers are read directly, while floating layers start at a movable
 * origin and wrap, so they are read through a helper that applies that origin. A depth plane
 * shares the size, pitch and origin of its pixels. Shade and grey tables are global pointers, set
 * for one test and cleared afterwards.
 */
#include "engine/graphics/Layers.h"

#include <functional>
#include <utility>
#include <vector>

#include "engine/graphics/WinBuf.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

using LayersTest = GfxTest;

// Lets unique_ptr release layers through FreeLayer. FreeLayer sets the pointer it is given to
// null, which here is only the local parameter.
struct LayerDeleter {
  void operator()(TLayer* l) const { FreeLayer(l); }
};
using LayerPtr = std::unique_ptr<TLayer, LayerDeleter>;
// The floating flag is looked at first; such a layer has a depth plane anyway, so depth makes no
// difference then.
LayerPtr Make(int w, int h, bool depth = false, bool floating = false) {
  return LayerPtr(floating ? NewFloatLayerZ(w, h) : depth ? NewLayerZ(w, h) : NewLayer(w, h));
}

// Fills every pixel with a value that names its place.
void Number(TLayer* l) {
  // The + 1 keeps 0 out of the values, so a 0 read later means a cleared or untouched pixel.
  // Values are unique as long as the layer is at most 100 pixels wide.
  for (int y = 0; y < l->height; ++y)
    for (int x = 0; x < l->width; ++x) l->Row(y)[x] = uint16_t(y * 100 + x + 1);
}

// The pixel at logical (x, y) of a floating layer.
uint16_t Logical(const TLayer* l, int x, int y) {
  // Adds the origin and wraps at the buffer's size: in a 10 by 8 layer with origin (7, 6), logical
  // (5, 3) is buffer column 12 % 10 = 2 and row 9 % 8 = 1.
  return l->Row((y + l->originY) % l->height)[(x + l->originX) % l->width];
}

// Turns the outcome of a call into text for comparison; a call that throws nothing gives "(none)".
// Other exception types are not caught and fail the test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ELayerException& e) {
    return e.what();
  }
  return "(none)";
}

TEST_F(LayersTest, ConstructionAndFree) {
  // The count is global, so the checks compare against the value found at the start instead of a
  // fixed number.
  int before = LiveLayerCount();
  TLayer* l = NewLayerZ(7, 3);
  // Seven pixels take 14 bytes, padded to 16. Three such rows make 48 bytes, where the depth plane
  // begins, and both planes together take 96.
  EXPECT_EQ(l->pitch, 16);
  EXPECT_EQ(l->depthOffset, 48);
  EXPECT_EQ(l->clip, (TRect{0, 0, 7, 3}));
  EXPECT_EQ(l->byteSize, int(sizeof(TLayer)) + 96);
  EXPECT_EQ(LiveLayerCount(), before + 1);
  FreeLayer(l);
  EXPECT_EQ(l, nullptr);
  EXPECT_EQ(LiveLayerCount(), before);
  // FreeLayer has already set l to null, so this second call checks that freeing a null layer is
  // harmless.
  FreeLayer(l);
  TLayer256* e = NewLayer256(5, 2);
  EXPECT_EQ(e->pitch, 8);
  FreeLayer256(e);
  EXPECT_EQ(e, nullptr);
}

TEST_F(LayersTest, TheLayerLogsListTheLiveLayers) {
  const std::string dir = UniqueTempDir();
  InitLogChannels(dir);
  LogEnabled = true;
  TLayer* a = NewLayer(2, 2);
  TLayer* b = NewLayerZ(3, 1);
  TLayer* image = NewImageLayer(4, 4);  // image layers stay out of the log
  TLayer256* c = NewLayer256(2, 2);
  const int live = LiveLayerCount(), live256 = LiveLayer256Count();
  FreeLayer(b);
  FreeLayer(image);
  // Two layers were freed but the count falls by one, because the image layer was not counted.
  EXPECT_EQ(LiveLayerCount(), live - 1);
  DumpLayerLogs();
  // The name is fetched while the channels are still open; the file itself is read only after they
  // are closed.
  const std::string file = LogFileName(LogPrMem);
  FreeLayer(a);
  FreeLayer256(c);
  EXPECT_EQ(LiveLayerCount(), live - 2);
  EXPECT_EQ(LiveLayer256Count(), live256 - 1);
  DoneLogChannels();
  LogEnabled = false;
  std::string expected = "start of layer\r\n";
  // Layers a and c were alive during the dump, b was not, hence one line fewer than live. Counting
  // from live also covers layers that existed before this test.
  for (int i = 0; i < live - 1; ++i) expected += "layer: unknow\r\n";
  expected += "end of layer\r\nstart of layer256\r\n";
  for (int i = 0; i < live256; ++i) expected += "layer256: unknow\r\n";
  expected += "end of layer256\r\n\r\n";
  auto bytes = ReadDiskFile(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected);
  std::filesystem::remove_all(dir);
}

// Each misuse must give its exact message. Where several arguments are wrong at once, the expected
// text also fixes which check comes first: PasteWinToLayer with both sides null complains about
// the layer, not the window.
TEST_F(LayersTest, EveryNilAndMisuseMessage) {
  auto l = Make(4, 4), f = Make(4, 4, true, true);
  TRect r{0, 0, 2, 2}, other{0, 0, 3, 2};
  TWinBuf* win = NewWinBuf(4, 4);
  TLayer* nil = nullptr;
  uint16_t buf[16];
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { ClearLayer(nil, 0); }, "clear_layer: layer=nil"},
      {[&] { ClearLayerZBuffer(nil, 0); }, "clear_layer_zbuffer: layer=nil"},
      {[&] { ClearLayerZBuffer(l.get(), 0); }, "clear_layer_zbuffer: no zbuffer"},
      {[&] { PasteLayerToLayer(nil, nil); }, "paste_layer2layer: layer1=nil"},
      {[&] { PasteLayerToLayer(l.get(), nil); }, "paste_layer2layer: layer2=nil"},
      {[&] { PasteLayerToWin(nil, nullptr); }, "paste_layer2win: layer=nil"},
      {[&] { PasteLayerToWin(l.get(), nullptr); }, "paste_layer2win: win=nil"},
      {[&] { PasteWinToLayer(nullptr, nil); }, "paste_winlayer2: layer=nil"},
      {[&] { PasteWinToLayer(nullptr, l.get()); }, "paste_win2layer: win=nil"},
      {[&] { ResetLayerClipper(nil); }, "kill_old_cliper: layer=nil"},
      {[&] { ValidateLayerClipper(nil); }, "layer_cliper_is_valid: layer=nil"},
      {[&] { SetLayerClipper(nil, r); }, "set_new_cliper_r: layer=nil"},
      {[&] { PasteLayerToLinear(nil, r, buf); }, "paste_layer2linear_clip: layer=nil"},
      {[&] { PasteLayerToLinear(l.get(), r, nullptr); }, "paste_layer2linear_clip: backup=nil"},
      {[&] { PasteLayerToLinear(f.get(), r, buf); }, "paste_layer2linear_manclip: float begin not implemented!"},
      {[&] { PasteLayer256ToLayerClipXY(0, 0, nullptr, nullptr, nil); }, "paste_layer2562layer_clipxy: layer1=nil"},
      {[&] { PasteLayer256ToLayer(nullptr, l.get(), nullptr); }, "paste_layer2562layer_clipxy: layer1=nil"},
      {[&] { PasteLayerRect(r, nil, r, nil); }, "paste_layer2layer_rect: srclayer=nil"},
      {[&] { PasteLayerRectKeyed(r, l.get(), r, 0, nil); }, "paste_layer2layer_rect: destlayer=nil"},
      {[&] { PasteLayerRectEx(r, l.get(), r, nullptr, 0, 1, f.get()); }, "paste_layer2layer_rect: destlayer is floatign!"},
      {[&] { PasteLayerRect(r, l.get(), other, l.get()); }, "!!!!!!!! a ze prej to nemuze nastat"},
      {[&] { PasteLayerClipXYZ(0, 0, nil, nil); }, "paste_layer2layer_clipxy_zbuffer: layer1=nil"},
      {[&] { PasteLayerClipXYZ(0, 0, l.get(), nil); }, "paste_layer2layer_clipxy_zbuffer: layer2=nil"},
      {[&] { PasteLayerClipXYZ(0, 0, l.get(), l.get()); }, "paste_layer2layer_clipxy_zbuffer: layer2 no zbuffer"},
      {[&] { ScrollLayer(nil, 1, 1); }, "layer_scroll: layer=nil"},
      {[&] { LayerRow(f.get(), 0); }, "set ground_fast_scroll:=false!!"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.call), c.message);
  // These copies move pixels in pairs, so a width of 1 leaves a length of 0, which is reported as
  // an error.
  auto narrow = Make(1, 4);
  EXPECT_EQ(MessageOf([&] { PasteLayerToWin(narrow.get(), win); }), "paste_layer2win: len=0");
  EXPECT_EQ(MessageOf([&] { PasteWinToLayer(win, narrow.get()); }), "paste_win2layer: len=0");
  FreeWinBuf(win);
}

TEST_F(LayersTest, PixelAccessAndLines) {
  auto l = Make(10, 10);
  EXPECT_EQ(LayerGetPixel(nullptr, 0, 0), 0);
  LayerPutPixel(l.get(), 10, 0, 5);  // outside: nothing
  EXPECT_EQ(LayerRow(l.get(), 10), nullptr);
  EXPECT_EQ(LayerZRow(l.get(), 0), nullptr);
  // The end point is not drawn: a line from x = 0 to 9 sets columns 0 to 8.
  LayerLine(l.get(), 7, 0, 5, 9, 5);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(LayerGetPixel(l.get(), x, 5), x <= 8 ? 7 : 0);
  // With the end excluded, a line whose two points coincide sets nothing.
  LayerLine(l.get(), 9, 3, 3, 3, 3);
  EXPECT_EQ(LayerGetPixel(l.get(), 3, 3), 0);
  LayerLine(l.get(), 9, 2, -5, 2, 3);  // y clamped to 0..9: rows 0, 1, 2
  // Row 5 still shows 7 from the horizontal line drawn earlier, which crosses column 2.
  for (int y = 0; y < 10; ++y) EXPECT_EQ(LayerGetPixel(l.get(), 2, y), y < 3 ? 9 : (y == 5 ? 7 : 0)) << y;
  LayerLine(l.get(), 4, 1, 1, 5, 5);  // diagonal: nothing
  EXPECT_EQ(LayerGetPixel(l.get(), 1, 1), 0);
}

TEST_F(LayersTest, ClippingAndClearing) {
  auto l = Make(8, 6);
  l->clip = {-3, 2, 20, 9};
  EXPECT_FALSE(IsLayerClipWhole(l.get()));
  // Validation trims the clip to the layer, here {-3, 2, 20, 9} to {0, 2, 8, 6}, and returns true
  // as some area remains.
  EXPECT_TRUE(ValidateLayerClipper(l.get()));
  EXPECT_EQ(l->clip, (TRect{0, 2, 8, 6}));
  // Left equals Right, so the clip holds no column at all.
  SetLayerClipper(l.get(), {4, 4, 4, 9});
  ClearLayer(l.get(), 1);  // empty clip: nothing
  for (int y = 0; y < 6; ++y) EXPECT_EQ(LayerGetPixel(l.get(), 4, y), 0);
  ResetLayerClipper(l.get());
  EXPECT_TRUE(IsLayerClipWhole(l.get()));
  ClearLayerRect({1, 1, 3, 2}, l.get(), 5);
  EXPECT_EQ(LayerGetPixel(l.get(), 1, 1), 5);
  EXPECT_EQ(LayerGetPixel(l.get(), 2, 1), 5);
  EXPECT_EQ(LayerGetPixel(l.get(), 3, 1), 0);
}

TEST_F(LayersTest, FloatingClearCoversTheLogicalAreaAcrossCorners) {
  auto f = Make(10, 8, true, true);
  // With this origin the clip area crosses both the right and the bottom end of the buffer, so the
  // clear has to work in up to four pieces.
  f->originX = 7;
  f->originY = 6;
  f->clip = {1, 1, 6, 4};
  ClearLayer(f.get(), 3);
  int set = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 1 && x < 6 && y >= 1 && y < 4;
      EXPECT_EQ(Logical(f.get(), x, y), inside ? 3 : 0) << x << "," << y;
      // Counts in buffer order, independently of the origin; 5 columns by 3 rows must give exactly
      // 15, with no stray pixel.
      set += f->Row(y)[x] == 3;
    }
  EXPECT_EQ(set, 15);
  // Both buffer corners are touched: logical (1, 1) sits at buffer (8, 7), logical (5, 3) at (2, 1).
  EXPECT_EQ(f->Row(7)[8], 3);
  EXPECT_EQ(f->Row(1)[2], 3);
  ClearLayerZBuffer(f.get(), 0x1234);  // partial clip: only the clip of the depth plane
  EXPECT_EQ(f->ZRow(7)[8], 0x1234);
  EXPECT_EQ(f->ZRow(5)[5], 0);  // logical (8, 7): outside the clip
  // With the clip whole again, the same clear must reach the depth values it left alone before.
  ResetLayerClipper(f.get());
  ClearLayerZBuffer(f.get(), 0x4321);
  EXPECT_EQ(f->ZRow(5)[5], 0x4321);
  EXPECT_EQ(f->Row(5)[5], 0);  // pixels untouched
}

TEST_F(LayersTest, PasteLayerToLayerWrapsBothOrigins) {
  auto s = Make(6, 4, true, true), d = Make(5, 3, true, true);
  Number(s.get());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) s->ZRow(y)[x] = uint16_t(1000 + y * 10 + x);
  // Source and target start at different places, so the two wrap at different columns and rows
  // during one copy.
  s->originX = 4, s->originY = 3, d->originX = 2, d->originY = 1;
  PasteLayerToLayer(s.get(), d.get());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // For logical (3, 2) the source is column 7 % 6 = 1 and row 5 % 4 = 1, so the pixel must be
      // 102 and the depth 1011.
      int sx = (4 + x) % 6, sy = (3 + y) % 4;
      EXPECT_EQ(Logical(d.get(), x, y), sy * 100 + sx + 1);
      EXPECT_EQ(d->ZRow((y + 1) % 3)[(x + 2) % 5], 1000 + sy * 10 + sx);
    }
}

TEST_F(LayersTest, RectPastesStayInsideTheirLayers) {
  auto s = Make(6, 6), d = Make(6, 6);
  Number(s.get());
  // Source (0, 0), value 1, lands on (2, 3), and source (2, 1), value 103, on (4, 4).
  PasteLayerRect({0, 0, 3, 2}, s.get(), {2, 3, 5, 5}, d.get());
  EXPECT_EQ(LayerGetPixel(d.get(), 2, 3), 1);
  EXPECT_EQ(LayerGetPixel(d.get(), 4, 4), 103);
  // Rectangles reaching outside either layer are cut at the edges instead of writing past them.
  PasteLayerRect({-2, 0, 3, 2}, s.get(), {4, 0, 9, 2}, d.get());
  // Target column 4 pairs with source column -2, so source column 0 would fall on column 6,
  // already outside the target.
  EXPECT_EQ(LayerGetPixel(d.get(), 5, 0), 0);  // source column -1 does not exist
  // Puts the key colour in the first source pixel; that pixel must be skipped and leave the 9
  // below it, while its neighbour is copied.
  s->Row(0)[0] = 0x55;
  auto k = Make(6, 6);
  ClearLayer(k.get(), 9);
  PasteLayerRectKeyed({0, 0, 2, 1}, s.get(), {0, 0, 2, 1}, 0x55, k.get());
  EXPECT_EQ(LayerGetPixel(k.get(), 0, 0), 9);
  EXPECT_EQ(LayerGetPixel(k.get(), 1, 0), 2);
}

TEST_F(LayersTest, RectExModes) {
  auto s = Make(4, 2, true, true), d = Make(4, 2, true);
  Number(s.get());
  for (int x = 0; x < 4; ++x) s->ZRow(0)[x] = uint16_t(500 + x);
  static uint16_t shade[65536];
  // Flipping the top bit makes a shaded pixel easy to tell from a copied one.
  for (int i = 0; i < 65536; ++i) shade[i] = uint16_t(i ^ 0x8000);
  ShadeColorTable = shade;
  // One mask byte per pixel: 0 copies the source, 1 sends it through the shade table, and 2 and 3
  // both write the given colour. Depth is copied as well.
  const uint8_t mask[4] = {0, 1, 2, 3};
  TRect r{0, 0, 4, 1};
  PasteLayerRectEx(r, s.get(), r, mask, 0x77, 12, d.get());
  EXPECT_EQ(LayerGetPixel(d.get(), 0, 0), 1);
  EXPECT_EQ(LayerGetPixel(d.get(), 1, 0), 2 ^ 0x8000);
  EXPECT_EQ(LayerGetPixel(d.get(), 2, 0), 0x77);
  EXPECT_EQ(LayerGetPixel(d.get(), 3, 0), 0x77);
  EXPECT_EQ(d->ZRow(0)[3], 503);
  // Both planes are emptied so that the following call can be seen to write neither.
  ClearLayer(d.get(), 0);
  ClearLayerZBuffer(d.get(), 0);
  PasteLayerRectEx(r, s.get(), r, nullptr, 0, 24, d.get());  // no mode: nothing
  EXPECT_EQ(LayerGetPixel(d.get(), 0, 0), 0);
  EXPECT_EQ(d->ZRow(0)[0], 0);
  s->originX = 3;  // the source origin is honoured and wraps
  // Origin 3 makes the source begin at its last column: value 4 with depth 503 comes first, then
  // the read wraps to value 1.
  PasteLayerRectEx(r, s.get(), r, nullptr, 0, 9, d.get());
  EXPECT_EQ(LayerGetPixel(d.get(), 0, 0), 4);
  EXPECT_EQ(LayerGetPixel(d.get(), 1, 0), 1);
  EXPECT_EQ(d->ZRow(0)[0], 503);
  // This mode writes the given colour in place of the source pixels.
  PasteLayerRectEx(r, s.get(), r, nullptr, 0x66, 16, d.get());
  EXPECT_EQ(LayerGetPixel(d.get(), 2, 0), 0x66);
  // Clears the global pointer so that later tests do not shade through this table.
  ShadeColorTable = nullptr;
}

TEST_F(LayersTest, BytesBecomeDepthValues) {
  // The source is read as bytes: its 2 pixels are 4 bytes, one for each of the 4 depth values in
  // the target.
  auto s = Make(2, 1), d = Make(4, 1, true);
  s->pixels[0] = 0xFF;
  s->pixels[1] = 0x40;
  s->pixels[2] = 0x01;
  s->pixels[3] = 0x80;
  // Replaces the 0x40 set above, so the first paste sees a byte with only its low six bits set.
  s->pixels[1] = 0x3F;
  PasteLayerClipXYZ(0, 0, s.get(), d.get());
  EXPECT_EQ(d->ZRow(0)[1], 0x3F + 32);  // the low six bits stay
  s->pixels[1] = 0x40;
  PasteLayerClipXYZ(0, 0, s.get(), d.get());
  // 0xFF splits into its low six bits, 0x3F + 32 = 0x5F, and its two top bits, which move to bits
  // 14 and 15 and give 0xC000.
  EXPECT_EQ(d->ZRow(0)[0], 0xC05F);
  EXPECT_EQ(d->ZRow(0)[1], 0x4000 + 32);  // bit 6 moves to bit 14 (a water mark)
  EXPECT_EQ(d->ZRow(0)[2], 33);
  EXPECT_EQ(d->ZRow(0)[3], 0x8000 + 32);
  PasteLayerClipXYZ(-1, 0, s.get(), d.get());  // negative sums wrap instead of reading before the row
  // Source position -1 wraps to the last byte of the row, the 0x80 at index 3.
  EXPECT_EQ(d->ZRow(0)[0], 0x8000 + 32);
}

TEST_F(LayersTest, EightBitPastesThroughTheTable) {
  TLayer256* e = NewLayer256(3, 2);
  // Rows are pitch bytes apart, not width bytes, so the second row is addressed through the pitch.
  // The indices are 0, 1, 2 and then 3, 4, 5.
  for (int i = 0; i < 3; ++i) e->pixels[i] = uint8_t(i), e->pixels[e->pitch + i] = uint8_t(i + 3);
  uint16_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint16_t(100 + i);
  auto d = Make(4, 3);
  PasteLayer256ToLayer(e, d.get(), table);
  EXPECT_EQ(LayerGetPixel(d.get(), 2, 1), 105);
  // The source is three pixels wide, so target column 3 keeps its 0.
  EXPECT_EQ(LayerGetPixel(d.get(), 3, 0), 0);
  auto f = Make(4, 3, true, true);
  f->originX = 3;
  f->clip = {0, 0, 2, 1};
  // The paste starts at source (1, 1), so the clip receives indices 4 and 5. With origin 3 in a
  // width of 4, the second pixel is stored back at buffer column 0.
  PasteLayer256ToLayerClipXY(1, 1, e, table, f.get());
  EXPECT_EQ(Logical(f.get(), 0, 0), 104);
  EXPECT_EQ(Logical(f.get(), 1, 0), 105);
  f->clip = {0, 0, 4, 3};  // larger than the source: the uncovered part is left alone
  PasteLayer256ToLayerClipXY(0, 0, e, table, f.get());
  EXPECT_EQ(Logical(f.get(), 3, 2), 0);
  FreeLayer256(e);
}

// Every index of a long run takes its colour from the table, whatever the run's length.
TEST_F(LayersTest, PaletteRunsTakeEveryIndexThroughTheTable) {
  uint16_t table[256];
  // The multiplier is odd, so all 256 entries differ even after the cut to 16 bits, and a wrong
  // index cannot give the right colour by chance.
  for (int i = 0; i < 256; ++i) table[i] = uint16_t(i * 40503u + 7);
  std::vector<uint8_t> from(600);
  // Steps of 7 pass through every byte value once within the first 256 positions.
  for (size_t i = 0; i < from.size(); ++i) from[i] = uint8_t(i * 7 + i / 256);
  // Lengths on both sides of 32, an exact multiple of it and a single pixel, so that block copies
  // and their leftovers are both exercised.
  for (const int n : {600, 64, 33, 31, 1}) {
    // One element more than the longest run; the marker behind the run shows any write past its
    // end.
    std::vector<uint16_t> to(from.size() + 1, 0xBEEF);
    PaletteRun(to.data(), from.data(), n, table);
    for (int i = 0; i < n; ++i) ASSERT_EQ(to[size_t(i)], table[from[size_t(i)]]) << "index " << int(from[size_t(i)]) << " of " << n;
    EXPECT_EQ(to[size_t(n)], 0xBEEF);
  }
}

TEST_F(LayersTest, LinearAndWinCopies) {
  auto l = Make(7, 3);
  Number(l.get());
  uint16_t buf[4] = {};
  // The 2 by 2 rectangle is packed without gaps, so the buffer holds 102, 103, 202, 203.
  PasteLayerToLinear(l.get(), {1, 1, 3, 3}, buf);
  EXPECT_EQ(buf[0], 102);
  EXPECT_EQ(buf[3], 203);
  TWinBuf* w = NewWinBuf(7, 3);
  // The rows are zeroed first, so the 0 expected in the last column proves that the copy did not
  // touch it.
  for (int y = 0; y < 3; ++y) std::fill_n(w->rows[y], 7, 0);
  PasteLayerToWin(l.get(), w);
  EXPECT_EQ(w->rows[2][5], 206);
  EXPECT_EQ(w->rows[2][6], 0);  // six pixels a row for a width of 7
  auto back = Make(7, 3);
  PasteWinToLayer(w, back.get());
  EXPECT_EQ(LayerGetPixel(back.get(), 5, 2), 206);
  FreeWinBuf(w);
}

TEST_F(LayersTest, ScrollFloatingMovesTheOrigin) {
  auto f = Make(10, 6, true, true);
  Number(f.get());
  auto logical = [&] {
    std::vector<uint16_t> v;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) v.push_back(Logical(f.get(), x, y));
    return v;
  };
  auto start = logical();
  // A scroll by the full width and height brings the origin back to where it was, so the picture
  // is unchanged.
  ScrollLayer(f.get(), 10, 6);
  EXPECT_EQ(logical(), start);
  ScrollLayer(f.get(), 13, 0);
  auto by13 = logical();
  ScrollLayer(f.get(), -13, 0);
  EXPECT_EQ(logical(), start);
  ScrollLayer(f.get(), 3, 0);
  // 13 is one full width of 10 plus 3, so both scrolls must end in the same picture. Nothing is
  // cleared on a floating layer; what leaves one side comes back on the other.
  EXPECT_EQ(logical(), by13);
  // The -3 undoes the previous step sideways, leaving only the move down by 2 relative to start.
  ScrollLayer(f.get(), -3, 2);
  EXPECT_EQ(Logical(f.get(), 4, 3), start[1 * 10 + 4]);  // (x, y) moved to (x, y + 2)
}

TEST_F(LayersTest, ScrollFixedMovesMemory) {
  auto l = Make(8, 5);
  Number(l.get());
  // Moving down leaves the uncovered top rows with their old pixels; the caller has to draw them
  // again.
  ScrollLayer(l.get(), 0, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(LayerGetPixel(l.get(), x, y), y * 100 + x + 1);
  EXPECT_EQ(LayerGetPixel(l.get(), 3, 4), 204);
  Number(l.get());
  ScrollLayer(l.get(), -2, -1);  // left by 2: the right strip is cleared
  // The pixel at (0, 0) came from (2, 1), which held 103.
  EXPECT_EQ(LayerGetPixel(l.get(), 0, 0), 103);
  EXPECT_EQ(LayerGetPixel(l.get(), 5, 0), 108);
  EXPECT_EQ(LayerGetPixel(l.get(), 6, 0), 0);
  EXPECT_EQ(LayerGetPixel(l.get(), 7, 0), 0);
  EXPECT_EQ(LayerGetPixel(l.get(), 0, 4), 401);  // no source reached the last row
  Number(l.get());
  ScrollLayer(l.get(), 3, 0);  // right by 3: words move 4 bytes at a time, two pixels cleared
  EXPECT_EQ(LayerGetPixel(l.get(), 0, 0), 0);
  EXPECT_EQ(LayerGetPixel(l.get(), 1, 0), 0);
  // Column 2 is uncovered too, but only the first two pixels are cleared, so it keeps its old 3.
  EXPECT_EQ(LayerGetPixel(l.get(), 2, 0), 3);
  EXPECT_EQ(LayerGetPixel(l.get(), 3, 0), 1);
  EXPECT_EQ(LayerGetPixel(l.get(), 6, 0), 4);
  // Sideways by whole words, in both planes: every row moves on its own, the strip is cleared.
  auto z = Make(8, 5, true);
  // Both distances are even and therefore whole 4-byte words, so unlike the scroll by 3 the
  // cleared strip is exactly as wide as the step.
  for (const int dx : {4, -2}) {
    Number(z.get());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) z->ZRow(y)[x] = uint16_t(1000 + y * 100 + x);
    ScrollLayer(z.get(), dx, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        const int from = x - dx;
        const bool cleared = from < 0 || from >= 8;
        EXPECT_EQ(z->Row(y)[x], cleared ? 0 : y * 100 + from + 1) << dx << ": " << x << "," << y;
        EXPECT_EQ(z->ZRow(y)[x], cleared ? 0 : 1000 + y * 100 + from) << dx << ": " << x << "," << y;
      }
  }
}

// A sliding layer shows after any run of scrolls what a layer whose pixels were moved shows,
// in both planes, wherever the scrolls did not uncover the pixel: small steps that slide, runs of
// steps that pass the block's end and move the planes back to the middle, and (on the tall layer)
// steps larger than the room on either side, which move the pixels.
TEST_F(LayersTest, SlidingScrollShowsWhatAMovedLayerShows) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> steps;
  };
  const std::vector<Case> cases = {
      {12, 9, {{1, 0}, {-3, 0}, {0, 2}, {0, 2}, {5, -1}, {0, -2}, {-2, -7}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {0, 8},
               {0, 8}, {0, 8}, {0, 8}, {0, 8}, {3, 3}, {0, -8}, {0, -8}}},
      {5, 300, {{0, 100}, {1, -150}, {0, 70}, {0, 70}, {0, -70}, {-2, 8}, {0, 200}}},
  };
  for (const Case& c : cases) {
    const int W = c.w, H = c.h;
    LayerPtr s(NewSlidingLayerZ(W, H));
    // Without spare room the layer could not slide, and the test would only repeat the check of
    // moved pixels.
    ASSERT_GT(s->slack, 0);
    // what the layer should show: (x, y) holds what was drawn at (x - sx, y - sy)
    int sx = 0, sy = 0;
    // Encodes plane, row and column in one number. The 500 keeps rows above the start positive,
    // and a row has 20 values, enough for the columns -4 to 13 that these steps reach. Plane 0
    // stays below 30000, so the planes cannot be confused.
    auto value = [](int x, int y, int plane) { return uint16_t(plane * 30000 + (y + 500) * 20 + x + 5); };
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) s->Row(y)[x] = value(x, y, 0), s->ZRow(y)[x] = value(x, y, 1);
    for (const auto& [dx, dy] : c.steps) {
      ScrollLayer(s.get(), dx, dy);
      // The sum of all steps so far: the pixel now at (x, y) was drawn at (x - sx, y - sy).
      sx += dx, sy += dy;
      // the strips a scroll uncovers are drawn again, as the frame driver does
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if ((dx > 0 && x < dx) || (dx < 0 && x >= W + dx) || (dy > 0 && y < dy) || (dy < 0 && y >= H + dy))
            s->Row(y)[x] = value(x - sx, y - sy, 0), s->ZRow(y)[x] = value(x - sx, y - sy, 1);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          ASSERT_EQ(s->Row(y)[x], value(x - sx, y - sy, 0)) << W << "x" << H << " " << x << "," << y << " after " << dx << "," << dy;
          ASSERT_EQ(s->ZRow(y)[x], value(x - sx, y - sy, 1)) << W << "x" << H << " " << x << "," << y << " after " << dx << "," << dy;
        }
      // the planes stay inside the block
      const auto* block = static_cast<const uint8_t*>(s->block);
      ASSERT_GE(s->pixels, block);
      // The depth plane comes last, so its end is the furthest byte in use. The byte size includes
      // the TLayer header, which is taken off to get the size of the block.
      ASSERT_LE(s->pixels + s->depthOffset + size_t(H) * s->pitch, block + s->byteSize - sizeof(TLayer));
    }
    // After all the sliding, a clear must still follow the planes to their present place, down to
    // the last depth value.
    ClearLayerZBuffer(s.get(), 32);
    EXPECT_EQ(s->ZRow(H - 1)[W - 1], 32);
  }
}

TEST_F(LayersTest, ColourOperations) {
  uint16_t px[2] = {0xFFFF, 0x07E0};
  Pixels565To555(px, 2);
  // Red and green move down one bit and green loses its lowest, so full green 0x07E0 becomes
  // 0x03E0.
  EXPECT_EQ(px[0], 0x7FFF);
  EXPECT_EQ(px[1], 0x03E0);
  auto l = Make(5, 5);
  ClearLayerRect({1, 1, 4, 4}, l.get(), 7);
  // The square of 7 covers columns and rows 1 to 3. Its outer ring touches another colour and
  // turns into 9, while the centre stays.
  MarkColorBorder(l.get(), 7, 9, {0, 0, 5, 5});
  EXPECT_EQ(LayerGetPixel(l.get(), 1, 1), 9);
  EXPECT_EQ(LayerGetPixel(l.get(), 2, 2), 7);  // all neighbours are 7 or turned 9
  EXPECT_EQ(LayerGetPixel(l.get(), 3, 3), 9);
  static uint16_t grey[65536];
  for (int i = 0; i < 65536; ++i) grey[i] = uint16_t(i / 2);
  GreyColorTable = grey;
  RemapLayerColors(l.get());
  // The centre held 7, and the table halves it to 3, dropping the remainder.
  EXPECT_EQ(LayerGetPixel(l.get(), 2, 2), 3);
  GreyColorTable = nullptr;
}

}  // namespace
}  // namespace zk::test
