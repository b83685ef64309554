// Ground detail besides the terrain sections: the ground image (a 256-colour picture of the whole
// map made from the hex grid, the ground of maps without sections and the minimap's source),
// grass tufts at the corner nodes, and up to nine animated ground pictures placed by the mission.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk {

constexpr int kAnimGroundItemSlots = 9;
constexpr int kAnimGroundFrames = 17;

// The ground image: its pixel (0, 0) is world pixel (-56, -96); pixel value (kind - 1) x 16 + shade.
TLayer256* GroundImage();
const uint16_t* GroundImagePalette();
bool GroundImageEnabled();
// Builds the image from the current map (the dither draws from the image's own generator).
TLayer256* CreateGroundImage();
void EnableGroundImage(bool on);
// A ground image made elsewhere (the editor's generated or loaded picture) takes the place of the
// current one, with its 256 display colours (the shaded half is made from them); the map draws it.
void SetGroundImage(TLayer256* image, const std::array<uint16_t, 256>& colours);
void FreeGroundImage();
// The shade of a pixel of the triangle fill: round((v - r2 / 100) / 6) + 8 clamped to 0..15.
int GroundImageShade(double v, int r2);

// The grass tufts of every node whose area touches the world rectangle, into the ground layer.
void DrawGrass(TLayer* groundLayer, const TRect& rect);

struct TAnimGroundRecord {
  int32_t frameCount = 0, currentFrame = 0;
  std::string name;
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  TLayer256* frames[kAnimGroundFrames] = {};
};
// An 8-bit picture read from a game file: false for a missing file; raises std::runtime_error
// ("not 8 bits bmp!" for a picture of another pixel format), which ends the item's frames with
// the reason on the graphics error channel. Filled by the program's start-up.
extern std::function<bool(const std::string& name, TLayer256*& frame)> LoadAnimGroundBitmap;
// The file name of frame j of an item named like "water0000.bmp" (empty for a name without a dot).
std::string AnimGroundFrameName(const std::string& name, int j);
// An uncompressed 8-bit BMP picture as palette indices; false with the reason for a damaged file
// ("not 8 bits bmp!" for another pixel format). EncodeBmp8 writes one (a grey palette).
bool DecodeBmp8(const std::vector<uint8_t>& bytes, TLayer256*& frame, std::string& error);
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint8_t>& indices);
// A BMP file of `offset + pixelBytes` zero bytes with its file header and the size, plane and
// depth fields of its information header written; the writers add their tables and pixels.
std::vector<uint8_t> NewBmpFile(int width, int height, int bits, uint32_t offset, uint32_t pixelBytes);
// A little-endian 32-bit value at `at`.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v);
// The same with the picture's colour table (red in the low byte of each entry; a table with fewer
// than 256 colours reads as black beyond them; one that does not fit before the pixels is an error).
bool DecodeBmp8(const std::vector<uint8_t>& bytes, TLayer256*& frame, std::array<uint32_t, 256>* palette, std::string& error);
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint8_t>& indices, const std::array<uint32_t, 256>& palette);
void LoadAnimGroundItem(int slot, const std::string& name, int32_t x, int32_t y, bool oldScale = false);
void ReleaseAnimGroundItems();
void FreeAnimGroundAndReset();
const TAnimGroundRecord* AnimGroundItem(int slot);
// The frame shown at a game tick: (tick div 7) mod the frame count.
int AnimGroundFrameAt(int32_t tick, int32_t frameCount);
void DrawAnimGroundItem(TLayer* groundLayer, int slot, int32_t tick);

}  // namespace zk
