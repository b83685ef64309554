/*
 * Creates, frees, clears, scrolls and copies 16-bit picture layers, which may carry a depth plane
 * behind the picture, and expands 8-bit palette layers into them. Scrolling has three forms: a
 * floating layer moves its wrapping origin, a sliding layer moves the start of its planes inside a
 * larger block, and other layers move their pixels. Code that touches a floating layer must
 * therefore add the origin and wrap, which some copies do and others refuse. Layers entered in a
 * log at creation leave it when freed. Misuse such as a null layer is mostly reported by throwing
 * ELayerException.
 */
#include "engine/graphics/Layers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/Colors.h"
#include "engine/graphics/WinBuf.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The vector code relies on the target attribute and CPU query of GCC and Clang, hence the
// compiler test. Whether the processor has the instructions is decided at run time by HasAvx512.
#define ZK_PALETTE_AVX512 1
#endif

namespace zk {

// These tables start out null, and the code here copes with that: RemapLayerColors then does
// nothing, and PasteLayerRectEx copies pixels unshaded.
const uint16_t* GreyColorTable = nullptr;
const uint16_t* ShadeColorTable = nullptr;
const uint16_t* DepthColorTable = nullptr;

namespace {

[[noreturn]] void Fail(const char* message) { throw ELayerException(message); }

// The % operator keeps the sign of the dividend, so a negative remainder is lifted into 0..m-1:
// Mod(-3, 10) is 7. An m of 0 or less gives 0 instead of a division by zero.
int Mod(int64_t a, int m) {
  if (m <= 0) return 0;
  int64_t r = a % m;
  return int(r < 0 ? r + m : r);
}

TLayer* MakeLayer(int width, int height, bool depth, bool floating) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  auto* l = new TLayer;
  l->width = width;
  l->height = height;
  l->floating = floating;
  // Rows are padded to an even number of pixels: width 5 gives 12 bytes. The pitch, not the width,
  // must be used to step from row to row.
  l->pitch = 4 * ((width + 1) / 2);
  size_t plane = size_t(height) * l->pitch;
  // The depth plane lies directly behind the picture, so one allocation holds both, and calloc
  // starts both at 0. The 4 extra bytes keep the request above zero for a layer without pixels.
  l->pixels = static_cast<uint8_t*>(std::calloc(depth ? 2 * plane + 4 : plane + 4, 1));
  l->depthOffset = depth ? int32_t(plane) : 0;
  // A depth buffer of a layer without rows still needs a non-zero offset to be seen as present.
  if (depth && plane == 0) l->depthOffset = 2;
  l->clip = {0, 0, width, height};
  l->is565 = IsDisplay565;
  l->byteSize = int32_t(sizeof(TLayer) + (depth ? 2 : 1) * plane);
  // Tells FreeLayer that this layer has a log entry to take back.
  l->counted = true;
  LayerLog().Register(l);
  return l;
}

}  // namespace

void FillPixels16(uint16_t* p, int64_t n, uint16_t v) {
  if (n <= 0) return;
  // Eight pixels a step in two 64-bit stores: the plain loop is not vectorised at the build's
  // optimisation level, and the ground's depth fills cover the whole view on every redraw.
  const uint64_t four = uint64_t(v) * 0x0001000100010001ull;
  const uint64_t eight[2] = {four, four};
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(p + i, eight, sizeof eight);
  for (; i < n; ++i) p[i] = v;
}

namespace {

// Fills an area with the layer's wrapping origin applied; `depth` selects the depth plane.
void WrappedFill(TLayer* l, const TRect& a, uint16_t v, bool depth) {
  // Limiting the width to the layer's means a row wraps at most once, which the two-part fill
  // below depends on.
  int w = std::min(a.Right - a.Left, l->width), h = a.Bottom - a.Top;
  if (w <= 0 || h <= 0 || l->width <= 0 || l->height <= 0) return;
  int ox = l->floating ? l->originX : 0, oy = l->floating ? l->originY : 0;
  int sx = Mod(int64_t(l->width) + a.Left + ox, l->width);
  int sy = Mod(int64_t(l->height) + a.Top + oy, l->height);
  for (int i = 0; i < h; ++i) {
    uint16_t* row = depth ? l->ZRow(sy) : l->Row(sy);
    // With width 10, sx = 7 and w = 5 the fill covers columns 7 to 9 and then 0 to 1. This happens
    // without an origin too, so an area that crosses the right edge of a plain layer continues at
    // its left.
    if (sx + w > l->width) {
      FillPixels16(row + sx, l->width - sx, v);
      FillPixels16(row, w - (l->width - sx), v);
    } else {
      FillPixels16(row + sx, w, v);
    }
    sy = (sy + 1) % l->height;
  }
}

// Source and destination must have the same size, as nothing here scales. The ex flag also refuses
// a floating destination, because PasteLayerRectEx writes its rows without applying an origin.
void CheckRectPaste(const TRect& sr, const TLayer* s, const TRect& dr, const TLayer* d, bool ex) {
  if (!s) Fail("paste_layer2layer_rect: srclayer=nil");
  if (!d) Fail("paste_layer2layer_rect: destlayer=nil");
  if (ex && d->floating) Fail("paste_layer2layer_rect: destlayer is floatign!");
  if (sr.Right - sr.Left != dr.Right - dr.Left || sr.Bottom - sr.Top != dr.Bottom - dr.Top)
    Fail("!!!!!!!! a ze prej to nemuze nastat");
}

template <typename PixelOp>
void PastePlainRect(const TRect& sr, const TLayer* s, const TRect& dr, TLayer* d, PixelOp op) {
  // Both rectangles are kept inside their layers.
  int sx = sr.Left, sy = sr.Top, dx = dr.Left, dy = dr.Top, w = sr.Right - sr.Left, h = sr.Bottom - sr.Top;
  // Clipping moves both corners together, so each remaining source pixel still lands where it
  // would have without clipping. The origins are not applied here.
  if (!ClipBlitRects(sx, sy, dx, dy, w, h, {0, 0, s->width, s->height}, {0, 0, d->width, d->height})) return;
  for (int i = 0; i < h; ++i) {
    // The rows a few steps ahead are fetched early, the source for reading and the destination for
    // writing. The test keeps the look-ahead inside the clipped area.
    if (i + kPrefetchRows < h) {
      PrefetchRun(s->Row(sy + i + kPrefetchRows) + sx, false);
      PrefetchRun(d->Row(dy + i + kPrefetchRows) + dx, true);
    }
    op(s->Row(sy + i) + sx, d->Row(dy + i) + dx, w);
  }
}

}  // namespace

TLayer* NewLayer(int w, int h) { return MakeLayer(w, h, false, false); }
TLayer* NewLayerZ(int w, int h) { return MakeLayer(w, h, true, false); }
TLayer* NewFloatLayerZ(int w, int h) { return MakeLayer(w, h, true, true); }

TLayer* NewSlidingLayerZ(int w, int h) {
  TLayer* l = MakeLayer(w, h, true, false);
  const size_t plane = size_t(l->height) * l->pitch;
  // An empty layer stays as MakeLayer built it, without a block to slide in.
  if (plane == 0) return l;
  // Room for a quarter of the rows (at least 64) on either side of each plane; the depth plane
  // starts far enough behind the picture that the two never meet.
  const size_t slack = size_t(l->pitch) * size_t(std::max(64, l->height / 4));
  // The block holds slack, picture, two slacks, depth and one more slack. With 100 rows and a
  // pitch of 200 the slack is 64 * 200 = 12800 bytes, and the depth plane starts 20000 + 25600 =
  // 45600 bytes after the picture.
  auto* block = static_cast<uint8_t*>(std::calloc(2 * plane + 4 * slack + 4, 1));
  // The memory from MakeLayer is replaced. From here on pixels points inside the block and must
  // not be freed itself, which is why FreeLayer looks at block first.
  std::free(l->pixels);
  l->block = block;
  l->ownsBlock = true;
  l->pixels = block + slack;
  l->depthOffset = int32_t(plane + 2 * slack);
  l->slack = int32_t(slack);
  l->byteSize = int32_t(sizeof(TLayer) + 2 * plane + 4 * slack);
  return l;
}

// Unlike the layers from MakeLayer, rows are not padded and the clip starts empty, so ClearLayer
// does nothing until a clipper has been set.
TLayer* NewImageLayer(int width, int height) {
  auto* l = new TLayer;
  l->width = std::max(width, 0);
  l->height = std::max(height, 0);
  l->pitch = l->width * 2;
  l->pixels = static_cast<uint8_t*>(std::calloc(size_t(l->height) * l->pitch + 4, 1));
  l->clip = {0, 0, 0, 0};
  l->is565 = IsDisplay565;
  l->byteSize = int32_t(sizeof(TLayer) + size_t(l->height) * l->pitch);
  return l;
}

TLayer256* NewLayer256(int w, int h) {
  auto* l = new TLayer256;
  l->width = std::max(w, 0);
  l->height = std::max(h, 0);
  // One byte a pixel, with rows padded to a multiple of 4: width 5 takes 8 bytes.
  l->pitch = (l->width + 3) / 4 * 4;
  l->pixels = static_cast<uint8_t*>(std::calloc(size_t(l->height) * l->pitch + 4, 1));
  l->byteSize = int32_t(sizeof(TLayer256) + size_t(l->height) * l->pitch);
  Layer256Log().Register(l);
  return l;
}

void FreeLayer(TLayer*& l) {
  if (!l) return;
  // With a block, pixels points into it, so freeing pixels would be wrong. A block the layer does
  // not own is left for its owner to free.
  if (!l->block)
    std::free(l->pixels);
  else if (l->ownsBlock)
    std::free(l->block);
  // Image layers were never entered in the log.
  if (l->counted) LayerLog().Unregister(l);
  delete l;
  // The caller's pointer is cleared, so a second call with it does nothing. Other copies of the
  // pointer stay dangling.
  l = nullptr;
}

void FreeLayer256(TLayer256*& l) {
  if (!l) return;
  std::free(l->pixels);
  // The layer owns its palette, which must have been allocated with new[].
  delete[] l->palette;
  Layer256Log().Unregister(l);
  delete l;
  l = nullptr;
}

TLlog::TLlog() : TObjLog("layer", 0) {}
void TLlog::Describe(const void*) { LogWrite(LogPrMem, Name() + ": unknow"); }
TL256log::TL256log() : TObjLog("layer256", 0) {}
void TL256log::Describe(const void*) { LogWrite(LogPrMem, Name() + ": unknow"); }

TLlog& LayerLog() {
  // Created on first use and never deleted, so that a layer freed while static objects are being
  // destroyed still finds its log.
  static TLlog* log = new TLlog;
  return *log;
}
TL256log& Layer256Log() {
  static TL256log* log = new TL256log;
  return *log;
}

int LiveLayerCount() { return int(LayerLog().Objects().size()); }
int LiveLayer256Count() { return int(Layer256Log().Objects().size()); }

void DumpLayerLogs() {
  LayerLog().Dump();
  Layer256Log().Dump();
}

// A null layer or a position outside reads as 0. MarkColorBorder relies on this when it looks at
// the neighbours of pixels on the layer's rim.
uint16_t LayerGetPixel(const TLayer* l, int x, int y) {
  if (!l || x < 0 || y < 0 || x >= l->width || y >= l->height) return 0;
  return l->Row(y)[x];
}

void LayerPutPixel(TLayer* l, int x, int y, uint16_t c) {
  if (x >= 0 && y >= 0 && x < l->width && y < l->height) l->Row(y)[x] = c;
}

uint16_t* LayerRow(const TLayer* l, int y) {
  if (!l) return nullptr;
  // A floating layer's row may start in the middle of memory, so a bare row pointer would mislead
  // the caller. That is an error, whereas a row off the layer just gives null.
  if (l->floating) Fail("set ground_fast_scroll:=false!!");
  if (y < 0 || y >= l->height) return nullptr;
  return l->Row(y);
}

uint16_t* LayerZRow(const TLayer* l, int y) {
  if (!l || !l->HasDepth() || y < 0 || y >= l->height) return nullptr;
  return l->ZRow(y);
}

// Draws vertical and horizontal lines; a slanted one draws nothing. The larger end is left out: x
// from 2 to 6 sets pixels 2 to 5, and two equal points set none.
void LayerLine(TLayer* l, uint16_t c, int x1, int y1, int x2, int y2) {
  if (x1 == x2) {
    if (x1 < 0 || x1 >= l->width || l->height <= 0) return;
    int a = std::clamp(y1, 0, l->height - 1), b = std::clamp(y2, 0, l->height - 1);
    for (int y = std::min(a, b), n = std::abs(b - a); n > 0; --n, ++y) l->Row(y)[x1] = c;
  } else if (y1 == y2) {
    if (y1 < 0 || y1 >= l->height || l->width <= 0) return;
    int a = std::clamp(x1, 0, l->width - 1), b = std::clamp(x2, 0, l->width - 1);
    FillPixels16(l->Row(y1) + std::min(a, b), std::abs(b - a), c);
  }
}

void ResetLayerClipper(TLayer* l) {
  if (!l) Fail("kill_old_cliper: layer=nil");
  l->clip = {0, 0, l->width, l->height};
}

// Keeps the rectangle as given, even if it reaches beyond the layer; ValidateLayerClipper does the
// trimming.
void SetLayerClipper(TLayer* l, const TRect& r) {
  if (!l) Fail("set_new_cliper_r: layer=nil");
  l->clip = r;
}

// Trims the stored clip to the layer for good, not just for the answer. A clip wholly outside ends
// up empty or inverted and gives false.
bool ValidateLayerClipper(TLayer* l) {
  if (!l) Fail("layer_cliper_is_valid: layer=nil");
  auto& c = l->clip;
  c.Right = std::min(c.Right, l->width);
  c.Bottom = std::min(c.Bottom, l->height);
  c.Left = std::max(c.Left, 0);
  c.Top = std::max(c.Top, 0);
  return c.Top < c.Bottom && c.Left < c.Right;
}

bool IsLayerClipWhole(const TLayer* l) { return l->clip == TRect{0, 0, l->width, l->height}; }

void ClearLayer(TLayer* l, uint16_t colour) {
  if (!l) Fail("clear_layer: layer=nil");
  WrappedFill(l, l->clip, colour, false);
}

void ClearLayerRect(const TRect& r, TLayer* l, uint16_t colour) {
  if (!l) Fail("clear_layer: layer=nil");
  WrappedFill(l, r, colour, false);
}

void ClearLayerZBuffer(TLayer* l, uint16_t v) {
  if (!l) Fail("clear_layer_zbuffer: layer=nil");
  if (!l->HasDepth()) Fail("clear_layer_zbuffer: no zbuffer");
  // With the whole layer to fill, the origin makes no difference, so both planes' wrapping can be
  // ignored and the row padding is filled along with the rest.
  if (IsLayerClipWhole(l)) {
    // a sliding layer's plane may start at any even byte: filled by pixels
    std::fill_n(l->ZRow(0), size_t(l->height) * l->pitch / 2, v);
    return;
  }
  WrappedFill(l, l->clip, v, true);
}

void PasteLayerToLayer(const TLayer* s, TLayer* d) {
  if (!s) Fail("paste_layer2layer: layer1=nil");
  if (!d) Fail("paste_layer2layer: layer2=nil");
  if (s->width <= 0 || s->height <= 0 || d->width <= 0 || d->height <= 0) return;
  // Depth travels along only when both layers have it; otherwise the picture alone is copied.
  const bool depth = s->HasDepth() && d->HasDepth();
  int rs = Mod(s->originY, s->height), rd = Mod(d->originY, d->height);
  const int cs0 = Mod(s->originX, s->width), cd0 = Mod(d->originX, d->width);
  // The destination sets the extent. A source with fewer rows starts again from its first one, and
  // both row counters wrap on their own because the origins may differ.
  for (int y = 0; y < d->height; ++y) {
    // Runs split wherever either side wraps; a source narrower than the destination repeats.
    int left = d->width, cs = cs0, cd = cd0;
    while (left > 0) {
      // A run ends at whichever comes first: the row still to fill, the source's edge or the
      // destination's. With both widths 10, cs = 0 and cd = 8, the runs are 2 and 8 pixels.
      int n = std::min({left, s->width - cs, d->width - cd});
      std::memcpy(d->Row(rd) + cd, s->Row(rs) + cs, size_t(n) * 2);
      if (depth) std::memcpy(d->ZRow(rd) + cd, s->ZRow(rs) + cs, size_t(n) * 2);
      // A run ends at most at the end of a row, so stepping on never passes the width twice.
      if ((cs += n) == s->width) cs = 0;
      if ((cd += n) == d->width) cd = 0;
      left -= n;
    }
    if (++rs == s->height) rs = 0;
    if (++rd == d->height) rd = 0;
  }
}

void PasteLayerRect(const TRect& sr, const TLayer* s, const TRect& dr, TLayer* d) {
  CheckRectPaste(sr, s, dr, d, false);
  if (s == d) {
    // Within one layer the two runs may overlap in a row, which memmove allows and CopyPixelRun is
    // not relied on for.
    PastePlainRect(sr, s, dr, d, [](const uint16_t* a, uint16_t* b, int n) { std::memmove(b, a, size_t(n) * 2); });
    return;
  }
  PastePlainRect(sr, s, dr, d, [](const uint16_t* a, uint16_t* b, int n) { CopyPixelRun(b, a, n); });
}

void PasteLayerRectKeyed(const TRect& sr, const TLayer* s, const TRect& dr, uint16_t key, TLayer* d) {
  CheckRectPaste(sr, s, dr, d, false);
  // Pixels equal to the key are skipped, so the destination shows through there.
  PastePlainRect(sr, s, dr, d, [key](const uint16_t* a, uint16_t* b, int n) {
    for (int i = 0; i < n; ++i)
      if (a[i] != key) b[i] = a[i];
  });
}

void PasteLayerRectEx(const TRect& sr, const TLayer* s, const TRect& dr, const uint8_t* mask, uint16_t colour,
                      uint8_t flags, TLayer* d) {
  CheckRectPaste(sr, s, dr, d, true);
  // Of the bits 1, 2 and 4 the lowest one set decides the mode. Bit 8 adds the depth copy to those
  // modes and alone copies depth only, while 16 works only by itself. So 9 copies picture and
  // depth, and 24 does nothing.
  int mode;
  if (flags & 1) mode = 1;
  else if (flags & 2) mode = 2;
  else if (flags & 4) mode = 4;
  else if (flags == 8) mode = 8;
  else if (flags == 16) mode = 16;
  else return;
  if (mode == 4 && !mask) return;
  const bool depth = (mode == 8 || (mode <= 4 && (flags & 8))) && s->HasDepth() && d->HasDepth();
  if (mode == 8 && !depth) return;
  if (s->width <= 0 || s->height <= 0) return;
  // The mask is packed by this full width, not by the clipped one.
  const int fullW = sr.Right - sr.Left;
  // The destination is addressed directly: keep the rectangle inside it.
  int x0 = std::max(0, -dr.Left), y0 = std::max(0, -dr.Top);
  // Clipping narrows the loop ranges and leaves i and j counted from the rectangle's corner, so
  // mask and source stay in step. With dr.Left = -5 the loop starts at j = 5 and writes column 0.
  int x1 = std::min(fullW, d->width - dr.Left), y1 = std::min(sr.Bottom - sr.Top, d->height - dr.Top);
  auto shade = [](uint16_t p) { return ShadeColorTable ? ShadeColorTable[p] : p; };
  for (int i = y0; i < y1; ++i) {
    // The source wraps around its origin in both directions, so it may float and its rectangle may
    // cross the edges.
    int srow = Mod(int64_t(sr.Top) + s->originY + i, s->height);
    uint16_t* dp = d->Row(dr.Top + i) + dr.Left;
    uint16_t* dz = depth ? d->ZRow(dr.Top + i) + dr.Left : nullptr;
    const uint16_t* sp = s->Row(srow);
    const uint16_t* sz = depth ? s->ZRow(srow) : nullptr;
    int scol = Mod(int64_t(sr.Left) + s->originX + x0, s->width);
    for (int j = x0; j < x1; ++j) {
      uint16_t src = sp[scol];
      switch (mode) {
        case 1: dp[j] = src; break;
        case 2: dp[j] = shade(src); break;
        case 4: {
          uint8_t m = mask[size_t(i) * fullW + j];
          // Bit 2 of the mask byte wins over bit 1: 0 copies the pixel, 1 shades it, and 2 or 3
          // write the fixed colour.
          dp[j] = (m & 2) ? colour : (m & 1) ? shade(src) : src;
          break;
        }
        case 16: dp[j] = colour; break;
        default: break;
      }
      // Depth is copied for the whole rectangle, whatever the mask says about the picture.
      if (depth) dz[j] = sz[scol];
      if (++scol == s->width) scol = 0;
    }
  }
}

// Fills the depth plane of d, inside its clip, from the picture bytes of s. The source is read one
// byte per destination pixel, so x and s->originX count bytes here and a source row wraps after
// twice its width.
void PasteLayerClipXYZ(int x, int y, const TLayer* s, TLayer* d) {
  if (!s) Fail("paste_layer2layer_clipxy_zbuffer: layer1=nil");
  if (!d) Fail("paste_layer2layer_clipxy_zbuffer: layer2=nil");
  if (!d->HasDepth()) Fail("paste_layer2layer_clipxy_zbuffer: layer2 no zbuffer");
  const TRect& c = d->clip;
  int w = c.Right - c.Left, h = c.Bottom - c.Top;
  const int sbytes = 2 * s->width;
  if (w <= 0 || h <= 0 || sbytes <= 0 || s->height <= 0 || d->width <= 0 || d->height <= 0) return;
  const int bx0 = Mod(int64_t(x) + s->originX + c.Left, sbytes);
  int by = Mod(int64_t(y) + s->originY + c.Top, s->height);
  const int dx0 = Mod(int64_t(c.Left) + d->originX, d->width);
  int dy = Mod(int64_t(c.Top) + d->originY, d->height);
  for (int i = 0; i < h; ++i) {
    const uint8_t* srow = s->pixels + int64_t(by) * s->pitch;
    uint16_t* drow = d->ZRow(dy);
    int bx = bx0, dx = dx0;
    for (int k = 0; k < w; ++k) {
      uint32_t v = srow[bx];
      // Multiplying by 257 puts the byte in both halves of the word; the mask keeps its top two
      // bits at the top and its low six at the bottom. 0xAB becomes 0xABAB, then 0x802B, and with
      // 32 added 0x804B. The largest result is 0xC05F, so nothing overflows.
      drow[dx] = uint16_t(((v * 257) & 0xC03F) + 32);
      if (++bx == sbytes) bx = 0;
      if (++dx == d->width) dx = 0;
    }
    by = (by + 1) % s->height;
    dy = (dy + 1) % d->height;
  }
}

#if ZK_PALETTE_AVX512
namespace {
// Thirty-two pixels a step: the 256 colours of the table lie in eight registers, each index picks
// its colour from the pair its top two bits name.
__attribute__((target("avx512f,avx512bw"))) void PaletteRunAvx512(uint16_t* to, const uint8_t* from, int n,
                                                                  const uint16_t* table) {
  __m512i t[8];
  for (int i = 0; i < 8; ++i) t[i] = _mm512_loadu_si512(table + 32 * i);
  const __m512i bit6 = _mm512_set1_epi16(64), bit7 = _mm512_set1_epi16(128);
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    const __m512i index = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x)));
    // The permutation uses the low six bits of each index: five choose an entry and the sixth one
    // of the two registers. c0 to c3 thus hold the answers for 0..63, 64..127, 128..191 and
    // 192..255.
    const __m512i c0 = _mm512_permutex2var_epi16(t[0], index, t[1]), c1 = _mm512_permutex2var_epi16(t[2], index, t[3]);
    const __m512i c2 = _mm512_permutex2var_epi16(t[4], index, t[5]), c3 = _mm512_permutex2var_epi16(t[6], index, t[7]);
    const __mmask32 high = _mm512_test_epi16_mask(index, bit6), top = _mm512_test_epi16_mask(index, bit7);
    // Bits 6 and 7 then pick the right answer. Index 200 has both set, so it takes c3, whose low
    // six bits name entry 8: colour 192 + 8.
    const __m512i low = _mm512_mask_blend_epi16(high, c0, c1), up = _mm512_mask_blend_epi16(high, c2, c3);
    _mm512_storeu_si512(to + x, _mm512_mask_blend_epi16(top, low, up));
  }
  // The fewer than 32 pixels left over are looked up singly, so no load or store reaches past n.
  for (; x < n; ++x) to[x] = table[from[x]];
}

bool HasAvx512() {
  // The processor is asked once and the answer is kept. Both features are needed, as the 16-bit
  // permutations belong to avx512bw.
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}
}  // namespace
#endif

void PaletteRun(uint16_t* to, const uint8_t* from, int n, const uint16_t* table) {
#if ZK_PALETTE_AVX512
  // Shorter runs would not fill a single vector step, so they go straight to the plain loop, which
  // gives the same pixels.
  if (n >= 32 && HasAvx512()) {
    PaletteRunAvx512(to, from, n, table);
    return;
  }
#endif
  for (int i = 0; i < n; ++i) to[i] = table[from[i]];
}

// Target position (u, v) inside the clip shows source pixel (x + u, y + v). The target may float
// and wraps around its origin; the source does not repeat, and places it does not cover keep their
// pixels.
void PasteLayer256ToLayerClipXY(int x, int y, const TLayer256* s, const uint16_t* table, TLayer* d) {
  if (!s) Fail("paste_layer2562layer_clipxy: layer1=nil");
  if (!d) Fail("paste_layer2562layer_clipxy: layer2=nil");
  if (!table || d->width <= 0 || d->height <= 0) return;
  const TRect& c = d->clip;
  for (int v = c.Top; v < c.Bottom; ++v) {
    int sy = y + v;
    if (sy < 0 || sy >= s->height) continue;  // the source must cover the area: skip what it does not
    const uint8_t* srow = s->pixels + int64_t(sy) * s->pitch;
    uint16_t* drow = d->Row(Mod(int64_t(v) + d->originY, d->height));
    // The columns the source covers, in at most a few runs of the wrapping target row.
    const int64_t u0 = std::max<int64_t>(c.Left, -int64_t(x)), u1 = std::min<int64_t>(c.Right, int64_t(s->width) - x);
    // With x = -20, a source 50 wide and a clip of 0..100, the covered columns are 20 to 69. No
    // overlap means nothing to draw in this row.
    if (u0 >= u1) continue;
    int dx = Mod(u0 + d->originX, d->width);
    const uint8_t* sp = srow + (x + u0);
    for (int64_t n = u1 - u0; n > 0;) {
      const int run = int(std::min<int64_t>(n, d->width - dx));
      PaletteRun(drow + dx, sp, run, table);
      sp += run;
      n -= run;
      // After the first run the target row continues at its left edge.
      dx = 0;
    }
  }
}

void PasteLayer256ToLayer(const TLayer256* s, TLayer* d, const uint16_t* table) {
  if (!s) Fail("paste_layer2562layer_clipxy: layer1=nil");
  if (!d) Fail("paste_layer2562layer_clipxy: layer2=nil");
  if (!table) return;
  // Both layers are aligned at their top left corners and the common size is copied; neither the
  // clip nor the origin is used.
  int w = std::min(s->width, d->width), h = std::min(s->height, d->height);
  for (int y = 0; y < h; ++y) {
    const uint8_t* srow = s->pixels + int64_t(y) * s->pitch;
    uint16_t* drow = d->Row(y);
    PaletteRun(drow, srow, w, table);
  }
}

void PasteLayerToLinear(const TLayer* l, const TRect& r, uint16_t* buffer) {
  if (!l) Fail("paste_layer2linear_clip: layer=nil");
  if (!buffer) Fail("paste_layer2linear_clip: backup=nil");
  if (l->floating) Fail("paste_layer2linear_manclip: float begin not implemented!");
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return;
  // Only the part inside the layer is read; the rest of the buffer is left as it is.
  int x0 = std::max(r.Left, 0), x1 = std::min(r.Right, l->width);
  for (int i = 0; i < h; ++i) {
    int y = r.Top + i;
    if (y < 0 || y >= l->height || x1 <= x0) continue;
    // The buffer is packed: its rows are as wide as the rectangle, not the layer. With r.Left = -3
    // the copy starts at the fourth pixel of each buffer row.
    std::memcpy(buffer + size_t(i) * w + (x0 - r.Left), l->Row(y) + x0, size_t(x1 - x0) * 2);
  }
}

namespace {
// Rows and pixels a copy between a layer and a row-pointer picture moves: the smaller height, and
// the smaller width rounded down to an even number of pixels.
void WinCopyExtent(const TLayer* l, const TWinBuf* win, const char* lenMessage, int& len, int& h) {
  // Widths of 641 and 800 copy 640 pixels; a common width below 2 throws.
  len = 2 * (std::min<int>(l->width, win->width16) / 2);
  if (len < 2) Fail(lenMessage);
  // The number of row pointers is a limit too, since the copies index rows by y.
  h = std::min<int>({l->height, win->height16, int(win->rows.size())});
}
}  // namespace

void PasteLayerToWin(const TLayer* l, TWinBuf* win) {
  if (!l) Fail("paste_layer2win: layer=nil");
  if (!win) Fail("paste_layer2win: win=nil");
  int len, h;
  WinCopyExtent(l, win, "paste_layer2win: len=0", len, h);
  for (int y = 0; y < h; ++y) std::memcpy(win->rows[y], l->Row(y), size_t(len) * 2);
}

void PasteWinToLayer(const TWinBuf* win, TLayer* l) {
  if (!l) Fail("paste_winlayer2: layer=nil");
  if (!win) Fail("paste_win2layer: win=nil");
  int len, h;
  WinCopyExtent(l, win, "paste_win2layer: len=0", len, h);
  for (int y = 0; y < h; ++y) std::memcpy(l->Row(y), win->rows[y], size_t(len) * 2);
}

namespace {

// The planes of a sliding layer start `shift` bytes further on: the pixel (x, y) then shows what
// (x - dx, y - dy) showed. False (nothing done) when the move is larger than the slack.
bool SlideLayer(TLayer* l, int dx, int dy) {
  // Moving the picture right or down means starting the planes earlier in memory. With a pitch of
  // 200, dy = 1 gives a shift of -200, so row y now reads what was row y - 1.
  const int64_t shift = -(int64_t(dy) * l->pitch + 2 * int64_t(dx));
  const int64_t slack = l->slack;
  if (shift < -slack || shift > slack) return false;
  auto* block = static_cast<uint8_t*>(l->block);
  const int64_t at = l->pixels - block - slack;  // the planes' distance from the middle
  // The planes may lie at most one slack from the middle in either direction, or they would leave
  // the block. After recentring the distance is 0, and since the shift was checked against the
  // slack above, it fits.
  if (at + shift < -slack || at + shift > slack) {
    // Back to the middle, the plane that moves away from the other first.
    uint8_t* middle = block + slack;
    const size_t plane = size_t(l->height) * l->pitch;
    uint8_t* depth = l->pixels + l->depthOffset;
    if (at > 0) {
      std::memmove(middle, l->pixels, plane);
      std::memmove(middle + l->depthOffset, depth, plane);
    } else {
      std::memmove(middle + l->depthOffset, depth, plane);
      std::memmove(middle, l->pixels, plane);
    }
    l->pixels = middle;
  }
  // The depth plane follows by itself, because depthOffset is relative to pixels. No pixel is
  // written, so the strip that comes into view holds whatever the block has there until it is
  // drawn.
  l->pixels += shift;
  return true;
}

}  // namespace

void ScrollLayer(TLayer* l, int dx, int dy) {
  if (!l) Fail("layer_scroll: layer=nil");
  if (l->width <= 0 || l->height <= 0) return;
  // A move of a full width or more is reduced to its remainder with the sign kept: at width 100,
  // -250 becomes -50.
  if (std::abs(dx) >= l->width) dx = dx < 0 ? -(std::abs(dx) % l->width) : dx % l->width;
  if (std::abs(dy) >= l->height) dy = dy < 0 ? -(std::abs(dy) % l->height) : dy % l->height;
  if (l->floating) {
    // Only the origin moves, against the direction of the picture: at width 100 and origin 0, dx =
    // 30 gives 70. No pixel is copied or cleared.
    l->originX = Mod(int64_t(l->originX) + l->width - dx, l->width);
    l->originY = Mod(int64_t(l->originY) + l->height - dy, l->height);
    return;
  }
  // When the move is larger than the slack, SlideLayer has changed nothing and the copying below
  // takes over.
  if (l->slack > 0 && SlideLayer(l, dx, dy)) return;
  const int adx = std::abs(dx);
  // Lengths are rounded down to whole 4-byte words. With a pitch of 200, adx = 4 copies 192 bytes
  // and clears 4 pixels, while adx = 3 also copies 192 bytes but clears 2 pixels.
  const int copyBytes = std::max(0, (l->pitch - 2 * adx) / 4 * 4);
  const int strip = adx / 2 * 2;
  // Copies one row with its sideways shift and clears the strip at the side the picture moves away
  // from. memmove is needed because source and target are the same row when dy is 0.
  auto moveRow = [&](uint8_t* plane, int from, int to) {
    uint8_t* src = plane + int64_t(from) * l->pitch;
    uint8_t* dst = plane + int64_t(to) * l->pitch;
    if (dx < 0) {
      std::memmove(dst, src + 2 * adx, size_t(copyBytes));
      std::memset(dst + l->pitch - 2 * strip, 0, size_t(2 * strip));
    } else {
      std::memmove(dst + 2 * adx, src, size_t(copyBytes));
      std::memset(dst, 0, size_t(2 * strip));
    }
  };
  auto movePlane = [&](uint8_t* plane) {
    // Holds when the rounding above has taken nothing away, as with adx = 4 but not with adx = 3.
    if (dy == 0 && copyBytes == l->pitch - 2 * adx && strip == adx) {
      // A sideways move of whole words: the plane moves as one block, and the pixels each row
      // takes from its neighbour's end are the strip cleared below.
      const size_t bytes = size_t(l->height) * l->pitch - 2 * size_t(adx);
      if (dx < 0) std::memmove(plane, plane + 2 * adx, bytes);
      else std::memmove(plane + 2 * adx, plane, bytes);
      for (int y = 0; y < l->height; ++y)
        std::fill_n(reinterpret_cast<uint16_t*>(plane + int64_t(y) * l->pitch) + (dx < 0 ? l->pitch / 2 - strip : 0), strip, 0);
      return;
    }
    // Rows are taken in the order that reads each one before it is overwritten: from the top when
    // moving up, from the bottom when moving down. With height 10 and dy = 2, row 9 takes row 7
    // first and row 2 takes row 0 last; rows 0 and 1 are not written.
    if (dy < 0) {
      for (int to = 0; to < l->height + dy; ++to) moveRow(plane, to - dy, to);
    } else {
      for (int to = l->height - 1; to >= dy; --to) moveRow(plane, to - dy, to);
    }
  };
  movePlane(l->pixels);
  // The depth plane has the same pitch and must move by the same amount to keep matching the
  // picture.
  if (l->HasDepth()) movePlane(l->pixels + l->depthOffset);
}

void RemapLayerColors(TLayer* l) {
  if (!GreyColorTable) return;
  for (int y = 0; y < l->height; ++y) {
    uint16_t* row = l->Row(y);
    // The whole pixel value is the index, so the table needs an entry for each 16-bit value that
    // can occur.
    for (int x = 0; x < l->width; ++x) row[x] = GreyColorTable[row[x]];
  }
}

void Pixels565To555(uint16_t* p, int count) {
  // Drops the lowest green bit and moves red and green down by one, leaving blue in place: 0xFFFF
  // becomes 0x7FFF. The conversion works in place, so running it twice over the same pixels would
  // shift them again.
  for (int i = 0; i < count; ++i) p[i] = uint16_t((p[i] & 0x1F) | ((p[i] >> 6) << 5));
}

// Recolours to b the pixels of colour a that have a neighbour of some third colour. The outermost
// ring of r is left out, and positions off the layer are skipped.
void MarkColorBorder(TLayer* l, uint16_t a, uint16_t b, const TRect& r) {
  static const int dyy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  static const int dxx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  for (int y = r.Top + 1; y <= r.Bottom - 2; ++y)
    for (int x = r.Left + 1; x <= r.Right - 2; ++x) {
      if (x < 0 || y < 0 || x >= l->width || y >= l->height) continue;
      uint16_t p = l->Row(y)[x];
      if (p != a || p == b) continue;
      int count = 0;
      for (int k = 0; k < 8; ++k) {
        uint16_t n = LayerGetPixel(l, x + dxx[k], y + dyy[k]);
        // Pixels already turned to b do not count as foreign. The loop changes the layer as it
        // goes, and without this the border would spread from each new b pixel across the whole
        // area.
        if (n != a && n != b) ++count;
      }
      if (count > 0) l->Row(y)[x] = b;
    }
}

}  // namespace zk
