// Software layers: 16-bit pictures in main memory with an optional depth buffer, a clip
// rectangle and, for scrolling layers, a wrapping origin; and 8-bit palette-index layers.
#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/foundation/ULog.h"
#include "engine/graphics/Geometry.h"

namespace zk {

struct TWinBuf;

class ELayerException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TLayer {
  int32_t width = 0, height = 0;
  int32_t originX = 0, originY = 0;
  bool floating = false;
  int32_t pitch = 0;        // bytes per row
  int32_t depthOffset = 0;  // byte offset of the depth buffer; 0 = none
  uint8_t* pixels = nullptr;
  TRect clip;
  uint32_t reserved = 0;
  bool ownsBlock = false;
  void* block = nullptr;
  bool is565 = true;
  int32_t byteSize = 0;
  bool counted = false;  // registered in the layer log
  // A sliding layer's planes lie inside its block with `slack` spare bytes on both sides of each
  // plane: a scroll moves where the planes start instead of their pixels (see NewSlidingLayerZ).
  int32_t slack = 0;

  uint16_t* Row(int y) const { return reinterpret_cast<uint16_t*>(pixels + int64_t(y) * pitch); }
  uint16_t* ZRow(int y) const { return reinterpret_cast<uint16_t*>(pixels + depthOffset + int64_t(y) * pitch); }
  bool HasDepth() const { return depthOffset != 0; }
};

struct TLayer256 {
  int32_t width = 0, height = 0, pitch = 0;
  uint8_t* pixels = nullptr;
  uint16_t* palette = nullptr;  // owned
  int32_t byteSize = 0;
};

// Colour tables of the world frame driver; nil means the operation leaves pixels as they are.
extern const uint16_t* GreyColorTable;   // RemapLayerColors
extern const uint16_t* ShadeColorTable;  // PasteLayerRectEx modes 2 and 4
extern const uint16_t* DepthColorTable;  // TSurf.PasteLayer with the depth flag

TLayer* NewLayer(int width, int height);
TLayer* NewLayerZ(int width, int height);
TLayer* NewFloatLayerZ(int width, int height);
// A plain layer with depth whose scroll costs next to nothing: the picture and depth planes slide
// inside a larger block (every row keeps its neighbours at the same distance), and only when a
// plane would leave its block are both moved back to the middle. The pixels a scroll uncovers hold
// what lay beside them in the block, not zeros: whoever scrolls it redraws them.
TLayer* NewSlidingLayerZ(int width, int height);
TLayer256* NewLayer256(int width, int height);
void FreeLayer(TLayer*& layer);
void FreeLayer256(TLayer256*& layer);
// A layer outside the live count with pitch exactly width * 2 and clip (0, 0, 0, 0) (image loading).
TLayer* NewImageLayer(int width, int height);

// The memory logs of the live layers of each kind: "layer" and "layer256". Each describes a
// layer as its name followed by ": unknow".
class TLlog : public TObjLog {
 public:
  TLlog();
  void Describe(const void* object) override;
};
class TL256log : public TObjLog {
 public:
  TL256log();
  void Describe(const void* object) override;
};
// Made on first use and kept for the whole run, so that layers freed late still find them.
TLlog& LayerLog();
TL256log& Layer256Log();
int LiveLayerCount();
int LiveLayer256Count();
// The end of the layer module: lists the layers still alive on the memory log channel.
void DumpLayerLogs();

uint16_t LayerGetPixel(const TLayer* layer, int x, int y);
void LayerPutPixel(TLayer* layer, int x, int y, uint16_t colour);
uint16_t* LayerRow(const TLayer* layer, int y);
uint16_t* LayerZRow(const TLayer* layer, int y);
void LayerLine(TLayer* layer, uint16_t colour, int x1, int y1, int x2, int y2);

void ResetLayerClipper(TLayer* layer);
void SetLayerClipper(TLayer* layer, const TRect& rect);
bool ValidateLayerClipper(TLayer* layer);
bool IsLayerClipWhole(const TLayer* layer);

// n pixels of one colour (or depth) from p on.
void FillPixels16(uint16_t* p, int64_t n, uint16_t v);
void ClearLayer(TLayer* layer, uint16_t colour);
void ClearLayerRect(const TRect& rect, TLayer* layer, uint16_t colour);
void ClearLayerZBuffer(TLayer* layer, uint16_t value);

void PasteLayerToLayer(const TLayer* source, TLayer* destination);
void PasteLayerRect(const TRect& sourceRect, const TLayer* source, const TRect& destRect, TLayer* destination);
void PasteLayerRectKeyed(const TRect& sourceRect, const TLayer* source, const TRect& destRect, uint16_t key,
                         TLayer* destination);
void PasteLayerRectEx(const TRect& sourceRect, const TLayer* source, const TRect& destRect, const uint8_t* mask,
                      uint16_t colour, uint8_t flags, TLayer* destination);
void PasteLayerClipXYZ(int x, int y, const TLayer* source, TLayer* destination);
void PasteLayer256ToLayerClipXY(int x, int y, const TLayer256* source, const uint16_t* table, TLayer* destination);
void PasteLayer256ToLayer(const TLayer256* source, TLayer* destination, const uint16_t* table);
void PasteLayerToLinear(const TLayer* layer, const TRect& rect, uint16_t* buffer);
void PasteLayerToWin(const TLayer* layer, TWinBuf* win);
void PasteWinToLayer(const TWinBuf* win, TLayer* layer);

void ScrollLayer(TLayer* layer, int dx, int dy);

// Rows that a copy down a narrow strip asks the cache for ahead of reaching them: rows lie a
// pitch apart, too far for the processor to see the pattern, and a strip of a few pixels a row
// would otherwise wait for memory on every row.
constexpr int kPrefetchRows = 8;
inline void PrefetchRun(const uint16_t* at, bool forWriting) {
  if (forWriting) __builtin_prefetch(at, 1);
  else __builtin_prefetch(at, 0);
}

// Copies n pixels between runs that do not overlap. The narrow runs of a scroll's strips (a few
// pixels on each of hundreds of rows) are copied in place, in 16-byte pieces, without a library
// call per row.
inline void CopyPixelRun(uint16_t* to, const uint16_t* from, int n) {
  if (n >= 64) {
    std::memcpy(to, from, size_t(n) * 2);
  } else if (n >= 8) {
    for (int i = 0; i + 8 <= n; i += 8) __builtin_memcpy(to + i, from + i, 16);
    __builtin_memcpy(to + n - 8, from + n - 8, 16);  // the last piece overlaps the one before
  } else {
    for (int i = 0; i < n; ++i) to[i] = from[i];
  }
}
// n 8-bit indices through a table of 256 display colours.
void PaletteRun(uint16_t* to, const uint8_t* from, int n, const uint16_t* table);
void RemapLayerColors(TLayer* layer);
void Pixels565To555(uint16_t* pixels, int count);
void MarkColorBorder(TLayer* layer, uint16_t colourA, uint16_t colourB, const TRect& rect);

}  // namespace zk
