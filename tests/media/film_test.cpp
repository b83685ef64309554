// The game's own film files: ".klx" frame films decoded frame by frame into golden pictures, their
// replay rules and damaged files; ".frm" ASCII films drawn cell by cell.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/Layers.h"
#include "engine/media/MAsciiVideo.h"
#include "engine/media/MKelVideo.h"
#include "tools/sample-data/film_art/FilmWriter.h"

namespace zk {
namespace {

using film_art::PutU16;
using film_art::PutU32;
using film_art::TKlxFrameSpec;

// A damaged file, and a word its error must hold.
struct TDamageCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* says;
};

// A palette of 256 red, green and blue triples, 768 bytes, where entry i is grey level i. Each
// index thus has a colour of its own here.
std::vector<uint8_t> Grey() {
  std::vector<uint8_t> p;
  for (int i = 0; i < 256; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  return p;
}

// Writes the decoded palette indices as text, one character a pixel and a bar after each row.
// Adding the index to '0' gives a digit only for 0 to 9, so the films compared this way keep to
// those values.
std::string Picture(const TKelVideo& v) {
  std::string s;
  for (int y = 0; y < v.Height; ++y) {
    for (int x = 0; x < v.Width; ++x) s += char('0' + v.DecodeLayer->pixels[y * v.DecodeLayer->pitch + x]);
    s += '|';
  }
  return s;
}

// An 8 x 4 film using each frame type once, over a raw picture of zeros.
std::vector<TKlxFrameSpec> EveryType() {
  std::vector<TKlxFrameSpec> f(7);
  // Type 0 carries the whole picture, 8 * 4 = 32 bytes. The frames after it change only parts, so
  // the results build on one another.
  f[0] = {0, 0, std::vector<uint8_t>(32, 0)};
  // Each entry is one 32-bit number: the colour in the low byte and the pixel's offset in the
  // upper three. Offset 31 below is the last pixel of the picture.
  PutU32(f[1].data, 9u * 256 + 1);  // pixel 1 at offset 9 (row 1, column 1)
  PutU32(f[1].data, 31u * 256 + 2);
  f[1].type = 2, f[1].count = 2;
  // Three bytes of offset, low byte first, then the upper pair of pixels and the lower pair.
  f[2] = {3, 1, {4, 0, 0, 3, 3, 4, 4}};  // 2 x 2 at offset 4
  f[3].type = 4, f[3].count = 1;         // 4 x 4 at block column 1, block row 0
  // Two bytes of block position, then 16 pixels row by row. The block covers all that frame 2 drew
  // as well as the pixel in the last corner.
  f[3].data = {1, 0, 5, 5, 5, 5, 6, 6, 6, 6, 5, 6, 5, 6, 6, 5, 6, 5};
  f[4].type = 8, f[4].count = 1;  // rectangle (0, 2)-(2, 4)
  // Left, top, right and bottom, 16 bits each. Right and bottom lie just outside the rectangle, so
  // (0, 2)-(2, 4) holds 2 * 2 = 4 pixels.
  for (int v : {0, 2, 2, 4}) PutU16(f[4].data, uint32_t(v));
  f[4].data.insert(f[4].data.end(), {7, 7, 8, 8});
  f[5].type = 9, f[5].count = 1;  // run of 3 at row 3, column 5
  for (int v : {3, 5, 3}) PutU16(f[5].data, uint32_t(v));
  f[5].data.insert(f[5].data.end(), {9, 9, 9});
  f[6] = {1, 5, {1, 2, 3}};  // not a frame type of the files: the picture stays
  return f;
}

TEST(KlxFilm, GoldenFramesOfEveryType) {
  TKelVideo v;
  ASSERT_TRUE(v.LoadBytes(film_art::WriteKlx(8, 4, Grey(), EveryType()), "t.klx")) << v.Error;
  EXPECT_EQ(v.FrameCount(), 7);
  TLayer* target = NewLayer(8, 4);
  // Each string is the whole picture after that frame, including what the earlier frames left. The
  // last two are equal because frame 6 draws nothing.
  const char* golden[] = {
      "00000000|00000000|00000000|00000000|", "00000000|01000000|00000000|00000002|",
      "00003300|01004400|00000000|00000002|", "00005555|01006666|00005656|00006565|",
      "00005555|01006666|77005656|88006565|", "00005555|01006666|77005656|88006999|",
      "00005555|01006666|77005656|88006999|"};
  for (int i = 0; i < 7; ++i) {
    v.DrawFrame(i, target);
    EXPECT_EQ(Picture(v), golden[i]) << "frame " << i;
  }
  // The decoding layer holds palette indices, while the target receives the colours that v.Colors
  // gives for them.
  EXPECT_EQ(LayerGetPixel(target, 7, 3), v.Colors[9]);
  EXPECT_EQ(LayerGetPixel(target, 0, 0), v.Colors[0]);
  FreeLayer(target);
}

TEST(KlxFilm, DrawingBackReplaysFromTheStartAndForwardOnlyTheNewFrame) {
  TKelVideo v;
  ASSERT_TRUE(v.LoadBytes(film_art::WriteKlx(8, 4, Grey(), EveryType()), "t.klx"));
  TLayer* target = NewLayer(8, 4);
  // Going back from 5 to 2 cannot undo frames 3 to 5, so the picture must be rebuilt from frame 0;
  // a leftover 7, 8 or 9 would show that it was not.
  v.DrawFrame(5, target);
  v.DrawFrame(2, target);
  EXPECT_EQ(Picture(v), "00003300|01004400|00000000|00000002|");
  EXPECT_EQ(v.LastApplied, 2);
  // Forward: a pixel changed by hand survives, so only frame 3 was applied.
  v.DecodeLayer->pixels[0] = 4;
  v.DrawFrame(3, target);
  EXPECT_EQ(v.DecodeLayer->pixels[0], 4);
  // Indices outside 0 to 6 are ignored: neither the picture nor LastApplied changes.
  v.DrawFrame(-1, target);
  v.DrawFrame(7, target);
  EXPECT_EQ(v.LastApplied, 3);
  FreeLayer(target);
}

TEST(KlxFilm, BlockRowsWrapAt16BitsOfPitch) {
  // In a 640-wide picture block row 100 lands at row 400; block row 110 at byte 19456.
  std::vector<TKlxFrameSpec> f(1);
  f[0].type = 4, f[0].count = 2;
  // Block column 0 in both entries; only the block row differs, and the colours 1 and 2 tell the
  // two blocks apart.
  for (uint8_t by : {100, 110}) {
    f[0].data.insert(f[0].data.end(), {0, by});
    f[0].data.insert(f[0].data.end(), 16, by == 100 ? 1 : 2);
  }
  TKelVideo v;
  ASSERT_TRUE(v.LoadBytes(film_art::WriteKlx(640, 480, Grey(), f), "w.klx")) << v.Error;
  // A null target is allowed: the frame is decoded and nothing is copied out.
  v.DrawFrame(0, nullptr);
  EXPECT_EQ(v.DecodeLayer->pixels[4 * 64000], 1);
  // Block row times pitch is cut to 16 bits before it is multiplied by 4: 110 * 640 = 70400
  // becomes 4864, and 4 * 4864 = 19456. Row 100 gives 64000, which still fits.
  EXPECT_EQ(v.DecodeLayer->pixels[19456], 2);
  EXPECT_EQ(v.DecodeLayer->pixels[19456 + 3 * 640 + 3], 2);
}

TEST(KlxFilm, DamagedFilmsAreRefusedNamingTheFile) {
  const auto good = film_art::WriteKlx(8, 4, Grey(), EveryType());
  auto frame = [&](std::vector<TKlxFrameSpec> f) { return film_art::WriteKlx(8, 4, Grey(), f); };
  std::vector<TDamageCase> cases;
  auto truncated = good;
  // Ten bytes reach past the end mark into the last frame, so the error names frame 6.
  truncated.resize(good.size() - 10);
  cases.push_back({"cut short", truncated, "frame 6"});
  auto noMark = good;
  noMark.resize(good.size() - 4);
  cases.push_back({"no end mark", noMark, "end mark"});
  auto manyFrames = good;
  // This is the top byte of the 32-bit count, so 7 frames become 1,073,741,831.
  manyFrames[3] = 0x40;
  cases.push_back({"frame count", manyFrames, "frame count"});
  // Offset 32 is one past the last pixel of an 8 x 4 picture.
  cases.push_back({"pixel outside", frame({{2, 1, {0, 32, 0, 0}}}), "outside"});
  // Three entries need 12 bytes and the frame has 4.
  cases.push_back({"count past data", frame({{2, 3, {0, 1, 0, 0}}}), "entry count 3"});
  // Offset 28 is row 3, column 4, so the lower half of the block would fall on row 4.
  cases.push_back({"2x2 on the last row", frame({{3, 1, {28, 0, 0, 1, 1, 1, 1}}}), "outside"});
  cases.push_back({"4x4 below", frame({{4, 1, std::vector<uint8_t>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}), "outside"});
  // Nine pixels are supplied for the 9 x 1 rectangle, so the data is long enough and only the
  // width of 8 is broken.
  cases.push_back({"rectangle too wide", frame({{8, 1, {0, 0, 0, 0, 9, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}), "outside"});
  // A 4 x 2 rectangle needs 8 pixels and only 3 follow.
  cases.push_back({"rectangle short data", frame({{8, 1, {0, 0, 0, 0, 4, 0, 2, 0, 1, 1, 1}}}), "bytes"});
  cases.push_back({"run past the picture", frame({{9, 1, {3, 0, 6, 0, 3, 0, 1, 1, 1}}}), "outside"});
  cases.push_back({"run past the data", frame({{9, 1, {0, 0, 0, 0, 9, 0, 1}}}), "past"});
  cases.push_back({"raw larger", frame({{0, 0, std::vector<uint8_t>(36, 1)}}), "larger"});
  auto wrongSize = good;
  // The first frame starts at 1028 and takes 4 + 20 + 32 + 4 bytes; the width lies 4 bytes into
  // the second. The value 12 is a multiple of 4, so only the difference from 8 can be the reason
  // for refusal.
  wrongSize[1028 + 4 + 20 + 32 + 4 + 4] = 12;  // the second frame's width
  cases.push_back({"sizes differ", wrongSize, "differs"});
  cases.push_back({"width not of 4", film_art::WriteKlx(6, 4, Grey(), {{0, 0, {}}}), "4-pixel"});
  // The width 65532 divides by 4, so here it is the size that is refused, under the same message.
  cases.push_back({"too large", film_art::WriteKlx(65532, 65535, Grey(), {{1, 0, {}}}), "4-pixel"});
  cases.push_back({"empty", {}, "too short"});
  for (const auto& c : cases) {
    TKelVideo v;
    EXPECT_FALSE(v.LoadBytes(c.bytes, "Videos\\bad.klx")) << c.name;
    EXPECT_FALSE(v.Loaded) << c.name;
    EXPECT_EQ(v.FrameCount(), 0) << c.name;
    EXPECT_NE(v.Error.find("\"Videos\\bad.klx\""), std::string::npos) << c.name << ": " << v.Error;
    EXPECT_NE(v.Error.find(c.says), std::string::npos) << c.name << ": " << v.Error;
    // Drawing from a refused film must do nothing; the test would crash here otherwise.
    v.DrawFrame(0, nullptr);
  }
}

TEST(KlxFilm, ALaterFrameOfAnotherSizeIsRefusedAndTheFirstSizeRules) {
  TKelVideo v;
  ASSERT_TRUE(v.LoadBytes(film_art::WriteKlx(320, 200, Grey(), {{0, 0, {}}, {1, 0, {}}}), "s.klx"));
  TLayer* target = NewLayer(640, 480);
  v.DrawFrame(1, target);
  // The decoding layer keeps the film's own 320 x 200, whatever the size of the target.
  EXPECT_EQ(v.DecodeLayer->width, 320);
  EXPECT_EQ(v.DecodeLayer->height, 200);
  FreeLayer(target);
}

// A font whose glyph g is filled with colour g + 1.
TLayer* NumberedFont() {
  // Sixteen glyphs of 8 x 15 pixels in each of 14 rows make 224 glyphs. The added 1 keeps glyph 0
  // distinct from a layer cleared to 0.
  TLayer* font = NewImageLayer(128, 210);
  for (int y = 0; y < 210; ++y)
    for (int x = 0; x < 128; ++x) font->Row(y)[x] = uint16_t((y / 15) * 16 + x / 8 + 1);
  return font;
}

TEST(FrmFilm, CellsRunsAndTransparency) {
  // 3 x 2 cells: a run of five 65s then 254 (transparent).
  std::vector<uint8_t> bytes;
  PutU32(bytes, 1);
  PutU32(bytes, 0);
  bytes.push_back(0);
  PutU16(bytes, 3);
  PutU16(bytes, 2);
  PutU32(bytes, 4);
  // 255 opens a run and is followed by its length and its glyph, so these 4 bytes fill all 3 * 2 =
  // 6 cells.
  bytes.insert(bytes.end(), {255, 5, 65, 254});
  PutU32(bytes, 1234);
  PutU32(bytes, 5678);
  TAsciiPlayer p;
  TLayer* font = NumberedFont();
  p.SetFont(font);
  ASSERT_TRUE(p.LoadBytes(bytes, "a.frm")) << p.Error;
  TLayer* target = NewLayer(24, 30);
  ClearLayer(target, 999);
  p.DrawFrame(0, target);
  EXPECT_EQ(LayerGetPixel(target, 0, 0), 66);
  EXPECT_EQ(LayerGetPixel(target, 23, 14), 66);
  // Pixel (15, 29) is the last one of cell (1, 1), the fifth and final cell of the run.
  EXPECT_EQ(LayerGetPixel(target, 15, 29), 66);
  EXPECT_EQ(LayerGetPixel(target, 16, 15), 999);  // 254 leaves the target visible
  FreeLayer(target);
  FreeLayer(font);
}

TEST(FrmFilm, ColumnsPastTheEdgeAndIndexClamping) {
  std::vector<film_art::TFrmFrameSpec> frames(2);
  frames[0] = {100, 1, std::vector<uint8_t>(100, 1)};
  frames[1] = {1, 1, {2}};
  TAsciiPlayer p;
  TLayer* font = NumberedFont();
  p.SetFont(font);
  ASSERT_TRUE(p.LoadBytes(film_art::WriteFrm(frames), "b.frm")) << p.Error;
  TLayer* target = NewLayer(644, 15);
  ClearLayer(target, 0);
  // Unlike the ".klx" player, this one clamps the index: -3 draws frame 0, and 9 below draws the
  // last frame.
  p.DrawFrame(-3, target);
  // Column 79 covers pixels 632 to 639 and is drawn whole. Column 80 would need 640 to 647 in a
  // layer 644 wide, so it is dropped, not cut.
  EXPECT_EQ(LayerGetPixel(target, 639, 0), 2);
  EXPECT_EQ(LayerGetPixel(target, 641, 0), 0);  // column 80 would cross the edge
  ClearLayer(target, 0);
  p.DrawFrame(9, target);
  EXPECT_EQ(LayerGetPixel(target, 0, 0), 3);
  EXPECT_EQ(LayerGetPixel(target, 8, 0), 0);
  FreeLayer(target);
  FreeLayer(font);
}

TEST(FrmFilm, DamagedFilmsAreRefusedNamingTheFile) {
  const auto good = film_art::WriteFrm({{2, 2, {1, 2, 3, 4}}});
  std::vector<TDamageCase> cases;
  auto tooFewCells = film_art::WriteFrm({{2, 2, {1, 2, 3, 4}}});
  tooFewCells[9] = 3;  // columns 3: 6 cells from 4 bytes
  cases.push_back({"too few cells", tooFewCells, "cells"});
  auto halfRun = film_art::WriteFrm({{1, 1, {}}});
  cases.push_back({"empty data", halfRun, "cells"});
  auto longData = good;
  // The length now claims 0x70 = 112 bytes where 4 are stored.
  longData[13] = 0x70;
  cases.push_back({"length", longData, "data length"});
  auto cut = good;
  cut.resize(cut.size() - 6);
  cases.push_back({"cut", cut, "damaged"});
  auto noMark = good;
  noMark.resize(noMark.size() - 4);
  cases.push_back({"no file mark", noMark, "end mark"});
  auto count = good;
  // The third byte of the count adds 65536, so one frame becomes 65537.
  count[2] = 1;
  cases.push_back({"count", count, "frame count"});
  for (const auto& c : cases) {
    TAsciiPlayer p;
    EXPECT_FALSE(p.LoadBytes(c.bytes, "intro\\bad.frm")) << c.name;
    EXPECT_EQ(p.FrameCount(), 0) << c.name;
    EXPECT_NE(p.Error.find("\"intro\\bad.frm\""), std::string::npos) << c.name;
    EXPECT_NE(p.Error.find(c.says), std::string::npos) << c.name << ": " << p.Error;
  }
}

}  // namespace
}  // namespace zk
