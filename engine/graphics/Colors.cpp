/*
 * Converts colours between 16-bit display pixels, 24-bit values and HSV, applies software gamma,
 * and converts whole image rows. The single-colour conversions look at IsDisplay565 on each call,
 * while the row converters have their format fixed by name. The gamma tables are built by the
 * first ApplySoftwareGamma from GammaSettings and the current pixel format. After either of these
 * changes, ResetSoftwareGamma must be called, or the old tables stay in use.
 */
#include "engine/graphics/Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zk {

bool IsDisplay565 = true;
TGammaSettings GammaSettings;
uint8_t GammaChannelTable[256];
uint16_t GammaPixelTable[65536];

namespace {
bool gGammaBuilt = false;

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

void BuildGammaTables() {
  // A setting beyond what can change a channel (a hand-edited value) is taken at that end.
  const int g = std::clamp(GammaSettings.gamma, -255, 25500);
  for (int i = 0; i < 256; ++i) {
    // Type 0 is a power curve with g as a percentage, so 100 changes nothing and 200 turns channel
    // 128 into 255 * (128/255)^2, about 64. Other types add g to the channel.
    int c = GammaSettings.type == 0 ? RoundHalfEven(255.0 * Power(g / 100.0, i / 255.0)) : i + g;
    // A negative setting would push channels below 0; keep them at black instead of wrapping.
    GammaChannelTable[i] = uint8_t(std::clamp(c, 0, 255));
  }
  // Each pixel is unpacked, mapped by channel and packed again in the current format, so that
  // applying gamma later costs one lookup.
  for (int p = 0; p < 65536; ++p) {
    uint8_t r, gg, b;
    Color16ToRGB(uint16_t(p), r, gg, b);
    GammaPixelTable[p] = RGBToColor16(GammaChannelTable[r], GammaChannelTable[gg], GammaChannelTable[b]);
  }
  gGammaBuilt = true;
}
}  // namespace

// The low bits of each channel are cut off, not rounded: (255, 128, 0) gives 0xFC00 in 565 and
// 0x7E00 in 555.
uint16_t RGBToColor16(uint8_t r, uint8_t g, uint8_t b) {
  if (IsDisplay565) return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  return uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// The clamp must come before the narrowing to a byte, where 300 would wrap to 44.
uint16_t RGBToColor16Clamped(int r, int g, int b) {
  return RGBToColor16(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                      uint8_t(std::clamp(b, 0, 255)));
}

uint16_t RGBFloatToColor16(double r, double g, double b) {
  auto channel = [](double v) {
    // Written as a negated test so that NaN also ends up as 0. The upper limit is applied before
    // the conversion to int, which a huge value would overflow.
    if (!(v >= 0)) return 0;
    return RoundHalfEven(std::min(v, 255.0));
  };
  int ri = channel(r), gi = channel(g), bi = channel(b);
  if (IsDisplay565) return uint16_t(((ri / 8) << 11) | ((gi / 4) << 5) | (bi / 8));
  return uint16_t(((ri / 8) << 10) | ((gi / 8) << 5) | (bi / 8));
}

uint16_t ColorRefToColor16(uint32_t c) {
  return RGBToColor16(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
}

// The missing low bits become zero, so full white in 565 comes back as (248, 252, 248), not 255s.
void Color16ToRGB(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (IsDisplay565) {
    r = uint8_t((p >> 11) << 3);
    g = uint8_t(((p >> 5) & 63) << 2);
  } else {
    r = uint8_t(((p >> 10) & 31) << 3);
    g = uint8_t(((p >> 5) & 31) << 3);
  }
  b = uint8_t((p & 31) << 3);
}

uint32_t Color16ToColorRef(uint16_t p) {
  uint8_t r, g, b;
  Color16ToRGB(p, r, g, b);
  return RGBToColorRef(r, g, b);
}

uint32_t RGBToColorRef(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t(b) << 16) | (uint32_t(g) << 8) | r; }

void ColorRefToRGB(uint32_t c, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(c);
  g = uint8_t(c >> 8);
  b = uint8_t(c >> 16);
}

// Hue is 0 to 359, saturation and value are percentages. The largest channel picks the sector and
// the middle one the place in it: (255, 128, 0) has q = 60 - 30 = 30 and green in the middle, so
// the hue is 30. Greys get hue 0, which also avoids dividing by zero.
void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, int& h, int& s, int& v) {
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  int mid = int(r) + g + b - mx - mn;
  v = RoundHalfEven(mx / 255.0 * 100.0);
  s = mx == 0 ? 0 : 100 - RoundHalfEven(double(mn) / mx * 100.0);
  if (mx == mn) {
    h = 0;
    return;
  }
  int q = 60 - RoundHalfEven(double(mx - mid) / (mx - mn) * 60.0);
  if (r == mx)
    h = g != mid ? (360 - q) % 360 : q;
  else if (b == mx)
    h = r == mid ? (q + 240) % 360 : 240 - q;
  else
    h = b == mid ? q + 120 : 120 - q;
}

void HSVToRGB(int hIn, int s, int v, uint8_t& r, uint8_t& g, uint8_t& b) {
  int h = uint16_t(hIn);
  int mx = RoundHalfEven(v / 100.0 * 255.0);
  int mn = RoundHalfEven((1.0 - s / 100.0) * mx);
  // The middle channel rises and falls once every 120 degrees, and f measures the distance from
  // the peak. For hue 30 with s and v at 100, f is 30 and mid is 255 - 128 = 127, giving (255,
  // 127, 0). A round trip through HSV can therefore be off by one.
  int f = 60 - (h % 120);
  int mid = mx - RoundHalfEven((1.0 - (60 - std::abs(f)) / 60.0) * (mx - mn));
  int d = h % 360;
  int rr, gg, bb;
  if (d < 60) rr = mx, gg = mid, bb = mn;
  else if (d < 120) rr = mid, gg = mx, bb = mn;
  else if (d < 180) rr = mn, gg = mx, bb = mid;
  else if (d < 240) rr = mn, gg = mid, bb = mx;
  else if (d < 300) rr = mid, gg = mn, bb = mx;
  else rr = mx, gg = mn, bb = mid;
  r = uint8_t(rr);
  g = uint8_t(gg);
  b = uint8_t(bb);
}

double Power(double exponent, double base) {
  // The logarithm of 0 is minus infinity, which would give NaN for exponent 0 and infinity for a
  // negative one.
  if (base == 0) return 0;
  return std::exp2(exponent * std::log2(base));
}

// Red is in the high byte here, the reverse of the order ColorRefToColor16 takes.
uint16_t ColorTo16(uint32_t c) {
  uint32_t r5 = (c >> 19) & 31, b5 = (c >> 3) & 31;
  if (IsDisplay565) return uint16_t((r5 << 11) | (((c >> 10) & 63) << 5) | b5);
  return uint16_t((r5 << 10) | (((c >> 11) & 31) << 5) | b5);
}

uint32_t MakeRGB(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

void ApplySoftwareGamma(uint16_t& pixel) {
  if (!gGammaBuilt) BuildGammaTables();
  // Gamma 0 means no correction for either type, although the tables are still built.
  if (GammaSettings.gamma != 0) pixel = GammaPixelTable[pixel];
}

void ResetSoftwareGamma() { gGammaBuilt = false; }

namespace {
inline uint16_t Pack565(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint16_t Pack555(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
}  // namespace

// Palette entries are three bytes each, blue first, and pal must cover every index found in src.
void Row8To565(const uint8_t* src, uint16_t* dst, const uint8_t* pal, int n) {
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = pal + 3 * src[i];
    dst[i] = Pack565(e[2], e[1], e[0]);
  }
}
void Row8To555(const uint8_t* src, uint16_t* dst, const uint8_t* pal, int n) {
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = pal + 3 * src[i];
    dst[i] = Pack555(e[2], e[1], e[0]);
  }
}
// Red and green move up one bit and the new lowest green bit is 0, so 0x7FFF becomes 0xFFDF. The
// length is in bytes, and an odd last byte is ignored.
void Row555To565(const uint16_t* src, uint16_t* dst, int bytes) {
  for (int i = 0; i < bytes / 2; ++i) {
    uint16_t p = src[i];
    dst[i] = uint16_t(((p & 0x7FE0) << 1) | (p & 0x1F));
  }
}
// The mask drops the lowest green bit, which would otherwise shift into the top bit of blue.
void Row565To555(const uint16_t* src, uint16_t* dst, int bytes) {
  for (int i = 0; i < bytes / 2; ++i) {
    uint16_t p = src[i];
    dst[i] = uint16_t(((p & 0xFFC0) >> 1) | (p & 0x1F));
  }
}
void Row24To565(const uint8_t* s, uint16_t* d, int n) {
  for (int i = 0; i < n; ++i, s += 3) d[i] = Pack565(s[2], s[1], s[0]);
}
void Row24To555(const uint8_t* s, uint16_t* d, int n) {
  for (int i = 0; i < n; ++i, s += 3) d[i] = Pack555(s[2], s[1], s[0]);
}
void Row32To565(const uint8_t* s, uint16_t* d, int n) {
  for (int i = 0; i < n; ++i, s += 4) d[i] = Pack565(s[2], s[1], s[0]);
}
void Row32To555(const uint8_t* s, uint16_t* d, int n) {
  for (int i = 0; i < n; ++i, s += 4) d[i] = Pack555(s[2], s[1], s[0]);
}
// The fourth byte of each pixel goes unchanged to a, which needs room for n bytes.
void Row32To565Alpha(const uint8_t* s, uint16_t* d, int n, uint8_t* a) {
  for (int i = 0; i < n; ++i, s += 4) d[i] = Pack565(s[2], s[1], s[0]), a[i] = s[3];
}
void Row32To555Alpha(const uint8_t* s, uint16_t* d, int n, uint8_t* a) {
  for (int i = 0; i < n; ++i, s += 4) d[i] = Pack555(s[2], s[1], s[0]), a[i] = s[3];
}
// The low bits are filled with ones, so 31 becomes a full 255, but 0 becomes 7. The fourth byte is
// written as 0.
void Row555To32(const uint16_t* s, uint8_t* d, int n) {
  for (int i = 0; i < n; ++i, d += 4) {
    uint16_t p = s[i];
    d[0] = uint8_t(((p & 31) << 3) | 7);
    d[1] = uint8_t((((p >> 5) & 31) << 3) | 7);
    d[2] = uint8_t((((p >> 10) & 31) << 3) | 7);
    d[3] = 0;
  }
}
void Row565To32(const uint16_t* s, uint8_t* d, int n) {
  for (int i = 0; i < n; ++i, d += 4) {
    uint16_t p = s[i];
    d[0] = uint8_t(((p & 31) << 3) | 7);
    d[1] = uint8_t((((p >> 5) & 63) << 2) | 3);
    d[2] = uint8_t(((p >> 11) << 3) | 7);
    d[3] = 0;
  }
}

}  // namespace zk
