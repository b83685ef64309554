// Display pixel format (565 or 555), colour conversions, HSV, software gamma, and the row
// converters that turn image rows into display pixels.
#pragma once
#include <cstdint>

namespace zk {

// True for 565 pixels, false for 555; chosen from the primary surface when the display starts.
extern bool IsDisplay565;

uint16_t RGBToColor16(uint8_t r, uint8_t g, uint8_t b);
uint16_t RGBToColor16Clamped(int r, int g, int b);
uint16_t RGBFloatToColor16(double r, double g, double b);
uint16_t ColorRefToColor16(uint32_t colorRef);  // 0x00BBGGRR
void Color16ToRGB(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);
uint32_t Color16ToColorRef(uint16_t pixel);
uint32_t RGBToColorRef(uint8_t r, uint8_t g, uint8_t b);
void ColorRefToRGB(uint32_t colorRef, uint8_t& r, uint8_t& g, uint8_t& b);
void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, int& h, int& s, int& v);
void HSVToRGB(int h, int s, int v, uint8_t& r, uint8_t& g, uint8_t& b);
double Power(double exponent, double base);

// 24-bit 0xRRGGBB colour of the interface to a display pixel.
uint16_t ColorTo16(uint32_t rgb);
uint32_t MakeRGB(uint8_t r, uint8_t g, uint8_t b);

// The two settings behind the gamma tables; start-up fills them from the profile before the
// first picture is loaded ("Software gamma", default 100; "Software gamma type", default 0).
struct TGammaSettings {
  int gamma = 100;
  int type = 0;
};
extern TGammaSettings GammaSettings;

extern uint8_t GammaChannelTable[256];
extern uint16_t GammaPixelTable[65536];
void ApplySoftwareGamma(uint16_t& pixel);
// Forgets the built tables so that the next ApplySoftwareGamma builds them again (start-up, tests).
void ResetSoftwareGamma();

// Row converters: (source, destination, count in pixels) unless noted.
void Row8To565(const uint8_t* src, uint16_t* dst, const uint8_t* palette, int count);
void Row8To555(const uint8_t* src, uint16_t* dst, const uint8_t* palette, int count);
void Row555To565(const uint16_t* src, uint16_t* dst, int bytes);
void Row565To555(const uint16_t* src, uint16_t* dst, int bytes);
void Row24To565(const uint8_t* src, uint16_t* dst, int count);
void Row24To555(const uint8_t* src, uint16_t* dst, int count);
void Row32To565(const uint8_t* src, uint16_t* dst, int count);
void Row32To555(const uint8_t* src, uint16_t* dst, int count);
void Row32To565Alpha(const uint8_t* src, uint16_t* dst, int count, uint8_t* alpha);
void Row32To555Alpha(const uint8_t* src, uint16_t* dst, int count, uint8_t* alpha);
void Row555To32(const uint16_t* src, uint8_t* dst, int count);
void Row565To32(const uint16_t* src, uint8_t* dst, int count);

// Halves a pixel's brightness in the current format.
inline uint16_t HalfPixel(uint16_t p) { return uint16_t((p >> 1) & (IsDisplay565 ? 0x7BEF : 0x3DEF)); }

}  // namespace zk
