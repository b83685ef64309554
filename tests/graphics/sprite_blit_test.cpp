// The sprite blitters: colour operations, stream decoding with clipping, and the depth rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "engine/graphics/Colors.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/SpriteStreams.h"
#include "engine/graphics/U_pic_c.h"

namespace zk {
namespace {

// Tests the sprite blitters by drawing encoded sprites onto small canvases in memory and comparing
// the pixels and depth words with a rule worked out in the test, with a draw under another clip,
// or with the plain form of the same blitter. A sprite is filled in as unpacked pixels, encoded
// into a stream and handed over as a TBlitPicture, together with the canvas as target and a clip.
// The random cases use fixed seeds, so a failure can be repeated. Pixel format and blitter width
// are global settings, held for a scope by small guard objects.
struct DisplayFormat {
  explicit DisplayFormat(bool is565) : saved(IsDisplay565) { IsDisplay565 = is565; }
  ~DisplayFormat() { IsDisplay565 = saved; }
  bool saved;
};

// A plain little canvas with a depth plane, addressed like a layer.
struct BlitCanvas {
  int w, h;
  std::vector<uint16_t> mem;  // pixels then depth words
  // Both planes have w * h words, so a 1 x 1 canvas holds two: its pixel, then its depth.
  BlitCanvas(int width, int height, uint16_t fill = 0, uint16_t depth = 0) : w(width), h(height), mem(size_t(2 * width * height)) {
    std::fill(mem.begin(), mem.begin() + w * h, fill);
    std::fill(mem.begin() + w * h, mem.end(), depth);
  }
  // Strides are in bytes: a 120 x 80 canvas gives 240 from row to row and 19200 from a pixel to
  // its depth word. The target points into mem, so it must not outlive the canvas.
  TBlitTarget Target() { return {reinterpret_cast<uint8_t*>(mem.data()), 2 * w, 2 * w * h}; }
  TBlitClip Whole() const { return {0, 0, int16_t(w), int16_t(h)}; }
  uint16_t& Px(int x, int y) { return mem[size_t(y * w + x)]; }
  uint16_t& Z(int x, int y) { return mem[size_t(w * h + y * w + x)]; }
};

struct Sprite {
  char type;
  TSpritePixels px;
  std::vector<uint8_t> data;
  int16_t hotX = 0, hotY = 0;
  std::vector<uint32_t> rows = {};  // A: the row table, as pictures loaded from a set have it
  // Call this after the last change to px and before At, which only sees the encoded stream. The
  // row table is rebuilt with the stream because it describes that stream.
  void Encode() {
    data = EncodeSpriteStream(type, px);
    if (type == 'A') rows = ARowStarts(data.data(), data.size(), px.width, px.height);
  }
  // The result borrows data and rows from this sprite. A temporary sprite is therefore fine inside
  // one call expression, but its picture must not be kept. Sprites other than A have no rows and
  // pass a null table.
  TBlitPicture At(int x, int y) const {
    return {data.data(), x, y, px.width, px.height, hotX, hotY, data.size(), rows.empty() ? nullptr : rows.data()};
  }
};

// In these tests aux is the alpha of an A pixel and the depth offset of a Z pixel; E and X callers
// pass 0.
Sprite OnePixel(char type, uint16_t value, uint8_t aux) {
  Sprite s{type, {}, {}};
  s.px.Resize(1, 1);
  s.px.present[0] = 1;
  s.px.value[0] = value;
  s.px.aux[0] = aux;
  s.Encode();
  return s;
}

std::vector<uint16_t> BlitTable() {
  std::vector<uint16_t> t(512);
  // The largest entry is 511 * 37 + 5 = 18912, so nothing wraps and all entries differ: a wrong
  // index gives a wrong colour.
  for (int i = 0; i < 512; ++i) t[size_t(i)] = uint16_t(i * 37 + 5);
  return t;
}

TEST(SpriteColourOps, ShadeHalfAndMixFollowTheMasks) {
  // Half of white in 565 takes the fields 31, 63, 31 to 15, 31, 15, which packs to 0x7BEF.
  EXPECT_EQ(shade_eighths(0xFFFF, 4, kMasks565), 0x7BEF);
  std::mt19937 rng(7);
  for (int n = 0; n < 2000; ++n) {
    const uint16_t p = uint16_t(rng());
    for (const TPixelMasks* m : {&kMasks565, &kMasks555}) {
      // Seven eighths is the pixel less one eighth of itself. The mask comes before the shift so
      // that the low bits of one colour do not slide into the next.
      EXPECT_EQ(shade_eighths(p, 7, *m), uint16_t(p - ((p & m->m3) >> 3)));
      EXPECT_EQ(shade_eighths(p, 8, *m), p);
      EXPECT_EQ(shade_eighths(p, 0, *m), 0);
    }
  }
  // blit_x_half of a white entry over black
  for (bool is565 : {true, false}) {
    DisplayFormat f(is565);
    BlitCanvas c(1, 1);
    Sprite s = OnePixel('X', 1, 0);
    std::vector<uint16_t> table(256, 0);
    table[1] = is565 ? 0xFFFF : 0x7FFF;
    (is565 ? blit_x_half_565 : blit_x_half_555)(s.At(0, 0), c.Target(), table.data(), c.Whole());
    // In 555 white is 31, 31, 31, and halving gives 15, 15, 15, packed as 0x3DEF.
    EXPECT_EQ(c.Px(0, 0), is565 ? 0x7BEF : 0x3DEF);
  }
}

TEST(SpriteBlitters, EAndAPixelRules) {
  const auto table = BlitTable();
  const uint16_t bg = 0xFFFF;
  {
    BlitCanvas c(1, 1, bg);
    blit_e_565(OnePixel('E', 224, 0).At(0, 0), c.Target(), table.data(), c.Whole());
    // Indices from 224 up are opaque, so the white background leaves no trace.
    EXPECT_EQ(c.Px(0, 0), table[224]);
  }
  {
    BlitCanvas c(1, 1, bg);
    blit_e_565(OnePixel('E', 31, 0).At(0, 0), c.Target(), table.data(), c.Whole());
    // The index also sets the strength: 31 >> 5 is 0, so 7 - 0 = 7 eighths of the background stay
    // under the added entry.
    EXPECT_EQ(c.Px(0, 0), uint16_t(shade_eighths(bg, 7, kMasks565) + table[31]));
  }
  {
    BlitCanvas c(1, 1, 0x1234);
    blit_a_565(OnePixel('A', 0x0421, 0x00).At(0, 0), c.Target(), c.Whole());
    EXPECT_EQ(c.Px(0, 0), 0x1234 + 0x0421);  // adds to the unchanged background
  }
  {
    BlitCanvas c(1, 1, 0x1234);
    blit_a_565(OnePixel('A', 0x0421, 0x08).At(0, 0), c.Target(), c.Whole());
    // Alpha 8 keeps 8 - 8 = 0 eighths of the background, so only the source colour remains.
    EXPECT_EQ(c.Px(0, 0), 0x0421);
  }
}

// Whole sprites of every kind of E index and A alpha, in stretches long and short, over a random
// background: every pixel is what the one-pixel rules above give, in both pixel formats.
TEST(SpriteBlitters, EAndASpritesFollowThePixelRules) {
  const auto table = BlitTable();
  std::mt19937 rng(11);
  for (const int width : {1, 7, 8, 9, 16, 37, 64}) {
    Sprite e{'E', {}, {}}, a{'A', {}, {}};
    for (Sprite* s : {&e, &a}) s->px.Resize(width, 5);
    for (size_t i = 0; i < e.px.value.size(); ++i) {
      // Runs of one kind (transparent, opaque, translucent), so that eight-pixel groups occur.
      const int kind = int((i / 9 + rng() % 2) % 3);
      // Kind 0 gives index 0, which is transparent; kind 1 gives 224 to 255, opaque; kind 2 gives
      // 1 to 223, translucent.
      const uint16_t idx = uint16_t(kind == 0 ? 0 : kind == 1 ? 224 + rng() % 32 : 1 + rng() % 223);
      e.px.present[i] = idx != 0;
      e.px.value[i] = idx;
      a.px.present[i] = kind != 0;
      // The mask clears the top bit of each 565 colour field. A sum may still carry over, but the
      // expected value is added up in the same 16 bits.
      a.px.value[i] = uint16_t(rng() & 0x7BEF);
      // Opaque alphas run from 8 to 15 and must all act as 8; translucent ones run from 0 to 7.
      a.px.aux[i] = uint8_t(kind == 1 ? 8 + rng() % 8 : rng() % 8);
    }
    e.Encode();
    a.Encode();
    for (const bool is565 : {true, false}) {
      const TPixelMasks& m = is565 ? kMasks565 : kMasks555;
      BlitCanvas ce(width, 5), ca(width, 5);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < width; ++x) ce.Px(x, y) = ca.Px(x, y) = uint16_t(rng());
      // Translucent pixels depend on what lay under them, so the background is saved before either
      // blit. Both canvases got the same one.
      const std::vector<uint16_t> before(ce.mem.begin(), ce.mem.begin() + width * 5);
      (is565 ? blit_e_565 : blit_e_555)(e.At(0, 0), ce.Target(), table.data(), ce.Whole());
      (is565 ? blit_a_565 : blit_a_555)(a.At(0, 0), ca.Target(), ca.Whole());
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < width; ++x) {
          const size_t i = size_t(y * width + x);
          const uint16_t bg = before[i], idx = e.px.value[i];
          // Index 100 gives 100 >> 5 = 3, so 7 - 3 = 4 eighths of the background plus table[100].
          // Index 0 has to be caught first, or it would be blended as a translucent pixel.
          const uint16_t wantE = idx == 0 ? bg : idx >= 224 ? table[idx] : uint16_t(shade_eighths(bg, 7 - (idx >> 5), m) + table[idx]);
          // Only the low four bits are alpha, capped at 8: an aux of 0x0B counts as 8 and covers
          // the background.
          const int alpha = std::min<int>(a.px.aux[i] & 0x0F, 8);
          const uint16_t wantA = a.px.present[i] ? uint16_t(shade_eighths(bg, 8 - alpha, m) + a.px.value[i]) : bg;
          EXPECT_EQ(ce.Px(x, y), wantE) << "E width " << width << " at " << x << "," << y;
          EXPECT_EQ(ca.Px(x, y), wantA) << "A width " << width << " at " << x << "," << y;
        }
    }
  }
}

// The run covers picture pixels 1 to 6, that is columns 1 to 3 of row 0 and 0 to 2 of row 1. The
// clip starts at column 1, so the blitter must drop the run's pixel at the start of row 1 and
// still draw the two after it.
TEST(SpriteBlitters, XFillRunCrossingTheRightEdgeGoesOnInTheNextRow) {
  // 4 x 2 picture: one transparent pixel, then a fill run of 6 pixels of index 9, one transparent
  const uint8_t stream[] = {0x01, 0x86, 9, 0x01};
  const auto table = BlitTable();
  BlitCanvas c(4, 2, 0);
  blit_x({stream, 0, 0, 4, 2, 0, 0}, c.Target(), table.data(), {1, 0, 3, 2});
  EXPECT_EQ(c.Px(0, 0), 0);
  EXPECT_EQ(c.Px(1, 0), table[9]);
  EXPECT_EQ(c.Px(3, 0), table[9]);
  EXPECT_EQ(c.Px(0, 1), 0);  // clipped
  EXPECT_EQ(c.Px(2, 1), table[9]);
  EXPECT_EQ(c.Px(3, 1), 0);
}

TEST(SpriteBlitters, AWideTransparentRunClippedOnTheLeft) {
  // 200 pixels wide, 2 rows: 128 transparent, then 72 pixel codes; second row all pixels.
  Sprite s{'A', {}, {}};
  s.px.Resize(200, 2);
  for (int i = 128; i < 400; ++i) {
    s.px.present[size_t(i)] = 1;
    s.px.value[size_t(i)] = uint16_t(i);
    s.px.aux[size_t(i)] = 8;
  }
  s.Encode();
  // Makes sure the 128-pixel run really is written as a code byte of 0, the case this test is
  // about.
  ASSERT_EQ(s.data[0], 0);
  BlitCanvas whole(210, 2, 0), clipped(210, 2, 0);
  blit_a_565(s.At(0, 0), whole.Target(), whole.Whole());
  // Ten columns fall off the left, so decoding has to start inside the transparent run. Column x
  // here must match column x + 10 of the whole draw, which leaves 190 columns to compare.
  blit_a_565(s.At(-10, 0), clipped.Target(), clipped.Whole());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 190; ++x) EXPECT_EQ(clipped.Px(x, y), whole.Px(x + 10, y)) << x << "," << y;
}

TEST(SpriteBlitters, RejectedClipsDrawNothing) {
  const auto table = BlitTable();
  Sprite s{'X', {}, {}};
  s.px.Resize(4, 4);
  std::fill(s.px.present.begin(), s.px.present.end(), 1);
  s.Encode();
  BlitCanvas c(16, 16, 0x5555);
  blit_x(s.At(0, 0), c.Target(), table.data(), {0, 4, 16, 12});  // ends just above: y0 + h = ct
  blit_x(s.At(-4, 5), c.Target(), table.data(), c.Whole());       // last column would be -1
  blit_x(s.At(3, 3), c.Target(), table.data(), {0, 0, 0, 16});    // width 0
  // The 256 words are the 16 x 16 pixel plane; the depth words after it are not looked at.
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(c.mem[i], 0x5555);
}

// A random picture of the type, with long runs and colours of both alpha extremes.
Sprite RandomSprite(char type, std::mt19937& rng) {
  Sprite s{type, {}, {}};
  s.px.Resize(uint16_t(1 + rng() % 150), uint16_t(1 + rng() % 40));
  bool on = false;
  for (size_t i = 0; i < s.px.present.size(); ++i) {
    // Presence flips about once in 23 pixels, which makes the long runs; the next line adds lone
    // pixels inside the gaps.
    if (rng() % 23 == 0) on = !on;
    s.px.present[i] = on || rng() % 50 == 0;
    s.px.value[i] = uint16_t(type == 'E' || type == 'X' || type == 'Z' ? 1 + rng() % 255 : rng());
    // About two times in three the previous index is repeated, so that the encoder meets equal
    // neighbours. The first pixel has none before it and takes 1.
    if (type == 'X' && rng() % 3) s.px.value[i] = i ? s.px.value[i - 1] : 1;  // fill runs
    s.px.aux[i] = uint8_t(type == 'A' ? rng() % 9 : rng() % 256);
  }
  // Offsets run from -30 to 29 and are added to the draw position, so a picture can land well away
  // from the x and y passed in.
  s.hotX = int16_t(int(rng() % 60) - 30);
  s.hotY = int16_t(int(rng() % 60) - 30);
  s.Encode();
  return s;
}

// The kind letter picks the blitter and is not always the stream type: H wants an X stream, a an A
// stream and s an S stream. An unknown letter draws nothing. X and Z have no 565 and 555 pair
// here, so is565 makes no difference to them.
void DrawWith(char type, bool is565, const Sprite& s, int x, int y, BlitCanvas& c, const TBlitClip& clip,
              const uint16_t* table) {
  switch (type) {
    case 'E': (is565 ? blit_e_565 : blit_e_555)(s.At(x, y), c.Target(), table, clip); break;
    case 'A': (is565 ? blit_a_565 : blit_a_555)(s.At(x, y), c.Target(), clip); break;
    case 'X': blit_x(s.At(x, y), c.Target(), table, clip); break;
    case 'H': (is565 ? blit_x_half_565 : blit_x_half_555)(s.At(x, y), c.Target(), table, clip); break;
    case 'S': (is565 ? blit_s_565 : blit_s_555)(s.At(x, y), c.Target(), clip); break;
    case 'a': (is565 ? blit_az_565 : blit_az_555)(s.At(x, y), c.Target(), clip, 300); break;
    case 's': (is565 ? blit_sz_565 : blit_sz_555)(s.At(x, y), c.Target(), clip, 300); break;
    case 'Z': blit_z(s.At(x, y), c.Target(), table, clip, 100); break;
    default: break;
  }
}

TEST(SpriteBlitters, ClippedBlitEqualsUnclippedBlitCutToTheClip) {
  const auto table = BlitTable();
  std::mt19937 rng(2024);
  const char kinds[] = {'E', 'A', 'X', 'H', 'S', 'a', 's', 'Z'};
  for (bool is565 : {true, false}) {
    DisplayFormat f(is565);
    for (int n = 0; n < 1000; ++n) {
      // The eight kinds take turns, which gives each 125 cases per pixel format.
      const char kind = kinds[n % 8];
      const char streamType = kind == 'H' ? 'X' : kind == 'a' ? 'A' : kind == 's' ? 'S' : kind;
      const Sprite s = RandomSprite(streamType, rng);
      BlitCanvas base(120, 80);
      for (auto& v : base.mem) v = uint16_t(rng());
      // Depth words are cut to 0 to 511, so that they fall on both sides of the depth 300 that the
      // a and s kinds draw with.
      for (size_t i = size_t(base.w * base.h); i < base.mem.size(); ++i) base.mem[i] &= 0x01FF;
      BlitCanvas whole = base, cut = base;
      // Positions run from -40 to 159 and from -30 to 109, so pictures also cross or miss the 120
      // x 80 canvas.
      const int x = int(rng() % 200) - 40, y = int(rng() % 140) - 30;
      const int cl = int(rng() % 120), ct = int(rng() % 80);
      // With cl at its largest, 119, the width is taken modulo 2 and is 0 or 1. The divisor is
      // never zero, the clip stays on the canvas, and empty clips occur too.
      const TBlitClip clip{int16_t(cl), int16_t(ct), int16_t(rng() % (121 - cl)), int16_t(rng() % (81 - ct))};
      DrawWith(kind, is565, s, x, y, whole, whole.Whole(), table.data());
      DrawWith(kind, is565, s, x, y, cut, clip, table.data());
      for (int cy = 0; cy < 80; ++cy)
        for (int cx = 0; cx < 120; ++cx) {
          const bool inside = cx >= clip.left && cx < clip.left + clip.width && cy >= clip.top && cy < clip.top + clip.height;
          // Inside the clip the cut draw must equal the full one; outside it the canvas must be as
          // it was before.
          ASSERT_EQ(cut.Px(cx, cy), inside ? whole.Px(cx, cy) : base.Px(cx, cy))
              << "kind " << kind << " case " << n << " at " << cx << "," << cy;
          ASSERT_EQ(cut.Z(cx, cy), inside ? whole.Z(cx, cy) : base.Z(cx, cy)) << "kind " << kind << " case " << n;
        }
    }
  }
}

// Keeps the blitters to forms no wider than `width` while it lives.
struct BlitWidthCap {
  explicit BlitWidthCap(TBlitWidth width) { SetBlitWidth(width); }
  // Goes back to the processor's own width, not to the one set before, so these guards must not be
  // nested.
  ~BlitWidthCap() { SetBlitWidth(ProcessorBlitWidth()); }
};

// The wider forms the processor has, plain form first.
std::vector<TBlitWidth> BlitWidths() {
  std::vector<TBlitWidth> widths{TBlitWidth::Plain};
  // Relies on the enum values growing with the width. Plain has to stay first in the list, because
  // the comparisons take their reference from it.
  for (TBlitWidth w : {TBlitWidth::Avx2, TBlitWidth::Avx512})
    if (w <= ProcessorBlitWidth()) widths.push_back(w);
  return widths;
}

// An E or A picture of stretches, each of one kind (transparent, opaque, translucent, or all three
// mixed pixel by pixel) and of a length shorter, as long as or longer than a vector of pixels.
Sprite StretchSprite(char type, uint16_t w, uint16_t h, std::mt19937& rng) {
  static const int kLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 100, 130};
  Sprite s{type, {}, {}};
  s.px.Resize(w, h);
  for (size_t i = 0; i < s.px.present.size();) {
    // Kinds 0 to 2 hold for the whole stretch; 3 draws a new kind for each pixel.
    const int kind = int(rng() % 4);
    for (int j = kLengths[rng() % std::size(kLengths)]; j > 0 && i < s.px.present.size(); --j, ++i) {
      const int k = kind == 3 ? int(rng() % 3) : kind;  // 0 transparent, 1 opaque, 2 translucent
      s.px.present[i] = k != 0;
      if (type == 'E') {
        s.px.value[i] = uint16_t(k == 0 ? 0 : k == 1 ? 224 + rng() % 32 : 1 + rng() % 223);
      } else {
        s.px.value[i] = uint16_t(rng());
        // The upper half gets random bits as well; the alpha rule masks them off, so they must not
        // change the result.
        s.px.aux[i] = uint8_t((k == 1 ? 8 + rng() % 8 : rng() % 8) | (rng() % 8) << 4);
      }
    }
  }
  s.Encode();
  return s;
}

// Draws with each form onto copies of `base` and expects the plain form's pixels from every other,
// A pictures both with their row table and without.
void ExpectFormsAlike(const Sprite& s, int x, int y, const BlitCanvas& base, const TBlitClip& clip,
                      const uint16_t* table, const std::string& what) {
  Sprite withoutRows = s;
  withoutRows.rows.clear();
  const Sprite* const forms[] = {&s, &withoutRows};
  // Holds two whole canvases from the first passes, plain form with rows: 565 in the first half,
  // 555 in the second. Later passes are compared with the half of their own format, depth words
  // included.
  std::vector<uint16_t> plain;
  for (TBlitWidth width : BlitWidths())
    for (const Sprite* form : forms) {
      BlitWidthCap cap(width);
      for (bool is565 : {true, false}) {
        DisplayFormat f(is565);
        BlitCanvas c = base;
        DrawWith(s.type, is565, *form, x, y, c, clip, table);
        const size_t at = is565 ? 0 : base.mem.size();
        if (plain.size() < 2 * base.mem.size()) {
          plain.insert(plain.end(), c.mem.begin(), c.mem.end());
          continue;
        }
        // An ASSERT here leaves only this helper; the calling test carries on with its next case.
        ASSERT_TRUE(std::equal(c.mem.begin(), c.mem.end(), plain.begin() + at))
            << what << " width " << int(width) << (is565 ? " 565" : " 555") << (form == &s ? "" : " without rows");
      }
    }
}

TEST(SpriteBlitters, WideFormsDrawThePlainFormsPixels) {
  if (ProcessorBlitWidth() == TBlitWidth::Plain) GTEST_SKIP() << "the processor has no wider forms";
  const auto table = BlitTable();
  std::mt19937 rng(50);
  struct Size {
    uint16_t w, h;
  };
  const Size sizes[] = {{1, 1}, {7, 3}, {15, 4}, {16, 2}, {17, 5}, {31, 3}, {33, 6}, {64, 8}, {65, 4}, {130, 3}, {200, 2}};
  // Covers columns 10 to 149 and rows 4 to 35, leaving a margin on each side of the 160 x 40
  // canvas where a stray write would show.
  const TBlitClip clip{10, 4, 140, 32};
  for (char type : {'E', 'A'})
    for (const Size& z : sizes)
      for (int n = 0; n < 3; ++n) {
        const Sprite s = StretchSprite(type, z.w, z.h, rng);
        BlitCanvas base(160, 40);
        for (auto& v : base.mem) v = uint16_t(rng());
        const int w = z.w, h = z.h;
        // inside, across the left, right, top and bottom edges, and from before the left edge
        // to past the right one
        const int at[][2] = {{20, 10}, {10 - w / 2, 10}, {150 - w / 2, 10}, {20, 4 - h / 2}, {20, 36 - h / 2}, {0, 5}};
        // For a width of 64 the second position starts at 10 - 32 = -22, so the left clip edge
        // cuts the picture in half. The last one starts at column 0, and a picture 200 wide then
        // reaches past both clip edges.
        for (const auto& p : at)
          ExpectFormsAlike(s, p[0], p[1], base, clip, table.data(),
                           std::string(1, type) + " " + std::to_string(w) + "x" + std::to_string(h) + " at " +
                               std::to_string(p[0]) + "," + std::to_string(p[1]));
      }
}

// A stream that ends where readable memory ends: the wider forms read nothing past it.
TEST(SpriteBlitters, WideFormsReadNothingPastTheStream) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  auto* mem = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(mem, MAP_FAILED);
  // The second page allows no access, so reading even one byte beyond the first page stops the
  // test with a fault.
  ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);
  const auto table = BlitTable();
  std::mt19937 rng(51);
  for (char type : {'E', 'A'})
    for (uint16_t w : {16, 33, 40}) {
      Sprite s{type, {}, {}};
      s.px.Resize(w, 20);
      for (size_t i = 0; i < s.px.present.size(); ++i) {
        s.px.present[i] = 1;
        s.px.value[i] = uint16_t(type == 'E' ? 224 + rng() % 32 : rng());
        s.px.aux[i] = 8;
      }
      s.Encode();
      ASSERT_LE(s.data.size(), page);
      uint8_t* end = mem + page;
      // The stream is placed backwards from the page end, so that its last byte is the last
      // readable one. This is why it must fit into a page.
      std::memcpy(end - s.data.size(), s.data.data(), s.data.size());
      BlitCanvas base(64, 24);
      std::vector<uint16_t> plain;
      for (TBlitWidth width : BlitWidths()) {
        BlitWidthCap cap(width);
        BlitCanvas c = base;
        // The picture points at the copy in the mapped page, not at s.data. The row table still
        // fits, since it belongs to the same bytes.
        const TBlitPicture pic{end - s.data.size(), 2, 2, w, 20, 0, 0, s.data.size(),
                               s.rows.empty() ? nullptr : s.rows.data()};
        if (type == 'E')
          blit_e_565(pic, c.Target(), table.data(), c.Whole());
        else
          blit_a_565(pic, c.Target(), c.Whole());
        // The plain form runs first, so the reference is set before a wider form is compared with
        // it.
        if (width == TBlitWidth::Plain) plain = c.mem;
        EXPECT_EQ(c.mem, plain) << type << " " << w << " width " << int(width);
      }
    }
  munmap(mem, 2 * page);
}

TEST(SpriteDepth, ZRulesCompareLowBytes) {
  const auto table = BlitTable();
  struct Case {
    uint16_t depth;
    uint8_t v;
    uint16_t stored;
    bool draws;
    uint16_t after;
  } cases[] = {{0x0100, 0x10, 0x0010, true, 0x0110}, {0x00F0, 0x20, 0x0020, false, 0x0020}};
  for (const auto& k : cases) {
    BlitCanvas c(1, 1, 7, k.stored);
    blit_z(OnePixel('Z', 5, k.v).At(0, 0), c.Target(), table.data(), c.Whole(), k.depth);
    EXPECT_EQ(c.Px(0, 0), k.draws ? table[5] : 7);
    EXPECT_EQ(c.Z(0, 0), k.after);
  }
  BlitCanvas t(1, 1, 7, 0x0010);
  blit_z_test(OnePixel('Z', 5, 0x10).At(0, 0), t.Target(), table.data(), t.Whole(), 0x0100);
  EXPECT_EQ(t.Px(0, 0), table[5]);
  // This blitter draws by the same comparison but does not store the new depth 0x0110.
  EXPECT_EQ(t.Z(0, 0), 0x0010);
}

TEST(SpriteDepth, WaterTintAndCounts) {
  const auto table = BlitTable();
  WaterColour = 0x001F;
  const TPixelMasks& m = kMasks565;
  DisplayFormat f(true);
  // Both words have the low byte 0x80, which hides a pixel of depth 0x10. With the 0x4000 mark the
  // hidden pixel shows half mixed with the water colour; without it the background 7 stays.
  for (uint16_t stored : {uint16_t(0x4080), uint16_t(0x0080)}) {
    BlitCanvas c(1, 1, 7, stored);
    blit_z_water(OnePixel('Z', 5, 0).At(0, 0), c.Target(), table.data(), c.Whole(), 0x0010);
    EXPECT_EQ(c.Px(0, 0), stored == 0x4080 ? mix_half(table[5], 0x001F, m) : 7);
    EXPECT_EQ(c.Z(0, 0), stored);
  }
  // hidden wholly behind plain depth words: nothing seen, every coded pixel of the clipped area hidden
  Sprite s{'Z', {}, {}};
  s.px.Resize(10, 4);
  for (size_t i = 0; i < 40; ++i) {
    s.px.present[i] = i % 3 != 0;
    s.px.value[i] = 9;
  }
  s.Encode();
  BlitCanvas c(10, 4, 0, 0x00FF);
  // Starting from -1 tells a count of 0 from an output that was never written.
  int32_t visible = -1, hidden = -1;
  blit_z_count(s.At(0, 0), c.Target(), table.data(), {0, 0, 5, 4}, 0, visible, hidden);
  int expected = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) expected += (y * 10 + x) % 3 != 0;
  // The four clipped rows hold 3, 4, 3 and 3 coded pixels, so 13 must be hidden; the other five
  // columns do not count.
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(hidden, expected);
  visible = hidden = -1;
  blit_z_count(s.At(20, 0), c.Target(), table.data(), c.Whole(), 0, visible, hidden);
  EXPECT_EQ(visible, -1);  // rejected: outputs untouched
}

TEST(SpriteDepth, DitherPatterns) {
  const auto table = BlitTable();
  Sprite s{'Z', {}, {}};
  s.px.Resize(2, 2);
  std::fill(s.px.present.begin(), s.px.present.end(), 1);
  std::fill(s.px.value.begin(), s.px.value.end(), 3);
  s.Encode();
  // drawn pixels at (0,0), (1,0), (0,1), (1,1)
  struct Case {
    int mode;
    bool drawn[4];
  } cases[] = {{1, {true, true, false, true}}, {2, {true, false, false, true}}, {3, {true, false, false, false}}};
  for (const auto& k : cases) {
    BlitCanvas c(2, 2, 0, 0);
    auto fn = k.mode == 1 ? blit_z_dither1 : k.mode == 2 ? blit_z_dither2 : blit_z_dither3;
    fn(s.At(0, 0), c.Target(), table.data(), c.Whole(), 0, 0);
    // Entry i stands for column i % 2 and row i / 2. Mode 1 leaves out one pixel in four, mode 2
    // keeps a diagonal and mode 3 keeps a single pixel.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Px(i % 2, i / 2) == table[3], k.drawn[i]) << k.mode << " " << i;
  }
}

// A column picture 1 wide, `h` high, all coded.
Sprite ColumnSprite(char type, int h, int16_t hotY) {
  Sprite s{type, {}, {}};
  s.px.Resize(1, uint16_t(h));
  for (int i = 0; i < h; ++i) {
    s.px.present[size_t(i)] = 1;
    s.px.value[size_t(i)] = 0x0841;
    s.px.aux[size_t(i)] = 8;
  }
  s.hotY = hotY;
  s.Encode();
  return s;
}

// The threshold a row tests against, found by bisecting the stored depth word.
uint16_t ThresholdOf(char type, uint16_t depth, int row) {
  // Drawn at y 40 with a vertical offset of -40, the picture starts at canvas row 0, so canvas and
  // picture rows have the same number.
  const Sprite s = ColumnSprite(type, 50, -40);
  // The search keeps lo as a value that draws and hi as one that does not. Neither start value is
  // tried, so 0 also comes back if nothing draws at all.
  uint32_t lo = 0, hi = 0x10000;  // largest stored value that still lets the pixel draw
  while (hi - lo > 1) {
    const uint32_t mid = (lo + hi) / 2;
    // The background 0x1000 changes under both types, replaced by an A pixel and halved by a
    // shadow, so any difference means the pixel was drawn.
    BlitCanvas c(1, 60, 0x1000, 0);
    c.Z(0, row) = uint16_t(mid);
    if (type == 'A')
      blit_az_565(s.At(0, 40), c.Target(), c.Whole(), depth);
    else
      blit_sz_565(s.At(0, 40), c.Target(), c.Whole(), depth);
    (c.Px(0, row) != 0x1000 ? lo : hi) = mid;
  }
  return uint16_t(lo);
}

TEST(SpriteDepth, RowGradedThresholds) {
  EXPECT_EQ(ThresholdOf('A', 100, 39), 100);
  EXPECT_EQ(ThresholdOf('A', 100, 0), 139);
  // For A the threshold falls by one per row: 100 + 39 - row gives 139 at row 0, 100 at row 39 and
  // 94 here.
  EXPECT_EQ(ThresholdOf('A', 100, 45), 94);
  EXPECT_EQ(ThresholdOf('A', 3, 42), 0);
  // 3 + 39 - 47 would be -5; the threshold stops at 0 instead of wrapping to a large word.
  EXPECT_EQ(ThresholdOf('A', 3, 47), 0);
  EXPECT_EQ(ThresholdOf('S', 100, 0), 139);
  EXPECT_EQ(ThresholdOf('S', 100, 39), 100);
  // A shadow is graded only down to row 39; below that the threshold stays at the given depth.
  EXPECT_EQ(ThresholdOf('S', 100, 45), 100);
  // a shadow over a water word halves the pixel and clears the water mark
  BlitCanvas c(1, 1, 0xFFFF, 0x4005);
  Sprite s = ColumnSprite('S', 1, 0);
  blit_sz_565(s.At(0, 0), c.Target(), c.Whole(), 0x4005);
  EXPECT_EQ(c.Px(0, 0), half_pixel(0xFFFF, kMasks565));
  EXPECT_EQ(c.Z(0, 0), 0x0005);
}

TEST(SpriteDepth, FloatingLayersWrap) {
  const auto table = BlitTable();
  Sprite s{'Z', {}, {}};
  s.px.Resize(50, 3);
  std::fill(s.px.present.begin(), s.px.present.end(), 1);
  // Each picture column has its own index from 1 to 50, so a column that wraps to the wrong place
  // is noticed.
  for (size_t i = 0; i < s.px.value.size(); ++i) s.px.value[i] = uint16_t(1 + i % 50);
  s.Encode();
  BlitCanvas c(640, 4, 0, 0);
  // With origin 600, view columns 20 to 69 start at memory column 620, run to 639 and go on from 0
  // to 29.
  blit_z_float(s.At(20, 1), c.Target(), table.data(), {0, 0, 640, 4}, 0, {600, 2, 640, 4});
  for (int col = 0; col < 640; ++col) {
    const bool inside = col >= 620 || col < 30;
    const int pictureCol = col >= 620 ? col - 620 : col + 20;
    // view rows 1..3 lie at memory rows 3, 0 and 1: past the last memory row they go on from row 0
    for (int memRow : {3, 0, 1}) EXPECT_EQ(c.Px(col, memRow), inside ? table[size_t(1 + pictureCol)] : 0) << col;
    EXPECT_EQ(c.Px(col, 2), 0);
  }
  // a wrapping shadow: each row gets the threshold it would get on a layer that does not wrap
  Sprite wide{'S', {}, {}};
  wide.px.Resize(8, 50);
  std::fill(wide.px.present.begin(), wide.px.present.end(), 1);
  wide.hotY = -40;
  wide.Encode();
  BlitCanvas plain(16, 50, 0xFFFF, 0), wrapped(16, 50, 0xFFFF, 0);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 16; ++x) plain.Z(x, y) = uint16_t(95 + (y % 9) * 5);
  wrapped.mem = plain.mem;
  blit_sz_565(wide.At(4, 40), plain.Target(), plain.Whole(), 100);
  // with origin 10 the view columns 4..11 lie at memory columns 14, 15, 0, ..., 5
  blit_sz_float(wide.At(4, 40), wrapped.Target(), wrapped.Whole(), 100, {10, 0, 16, 50});
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 8; ++x) {
      const int mem = (4 + x + 10) % 16;
      EXPECT_EQ(wrapped.Px(mem, y), plain.Px(4 + x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The plain Z blitter against the rule applied pixel by pixel to the decoded picture.
TEST(SpriteDepth, PlainZBlitMatchesThePerPixelRule) {
  const auto table = BlitTable();
  std::mt19937 rng(99);
  for (int n = 0; n < 300; ++n) {
    const Sprite s = RandomSprite('Z', rng);
    BlitCanvas c(180, 60), expect(180, 60);
    for (size_t i = 0; i < c.mem.size(); ++i) c.mem[i] = uint16_t(rng());
    expect.mem = c.mem;
    const int x = int(rng() % 200) - 20, y = int(rng() % 80) - 10;
    const uint16_t depth = uint16_t(rng());
    blit_z(s.At(x, y), c.Target(), table.data(), c.Whole(), depth);
    // The expected result is built from the decoded stream, not from s.px, so both sides start
    // from the same encoded data.
    const TSpritePixels px = DecodeSpriteStream('Z', s.data.data(), s.data.size(), s.px.width, s.px.height);
    for (int py = 0; py < s.px.height; ++py)
      for (int pxx = 0; pxx < s.px.width; ++pxx) {
        const int cx = x + s.hotX + pxx, cy = y + s.hotY + py;
        const size_t i = size_t(py * s.px.width + pxx);
        if (cx < 0 || cy < 0 || cx >= 180 || cy >= 60 || !px.present[i]) continue;
        const uint16_t value = uint16_t(depth + px.aux[i]);
        // The sum wraps at 16 bits and only low bytes are compared: 0x12FF + 2 = 0x1301 has the
        // low byte 1 and loses to a stored low byte of 2. When it wins, the whole word is stored.
        if (uint8_t(value) >= uint8_t(expect.Z(cx, cy))) {
          expect.Z(cx, cy) = value;
          expect.Px(cx, cy) = table[px.value[i]];
        }
      }
    // Comparing the full memory also catches writes outside the picture, in either plane.
    ASSERT_EQ(c.mem, expect.mem) << "case " << n;
  }
}

}  // namespace
}  // namespace zk
