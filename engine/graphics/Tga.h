// Uncompressed TGA pictures turned into display pixels, and the rule that turns a picture name
// into an archive path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Layers.h"

namespace zk {

std::string ImagePath(const std::string& name);
bool IsAbsolutePath(const std::string& path);

// A checked view of a TGA file: every size is bounded by the file before any pixel is read.
struct TTgaImage {
  const uint8_t* data = nullptr;  // the whole file
  size_t size = 0;
  int width = 0, height = 0, bitsPerPixel = 0;
  size_t pixelOffset = 18;
  const uint8_t* palette = nullptr;  // 8 bits per pixel only: 256 entries of B, G, R
};
// False with `error` set (in the system's words) for a file that cannot hold what its header says.
bool ParseTga(const uint8_t* data, size_t size, TTgaImage& image, std::string* error = nullptr);

// Converts the image into target rows (top row first), clearing `pitch` bytes of each; 32-bit
// images hand their alpha bytes to `alpha` (width x height) when given. The target holds
// image height rows of at least image width pixels.
void ConvertTgaRows(const TTgaImage& image, uint8_t* target, int pitch, uint8_t* alpha);

// A layer of the picture's size in display pixels, or none when the picture is missing or damaged.
TLayer* LoadLayerFromImage(const std::string& name);

// A TGA file of 16-bit 555 pixels (rows stored bottom-up), as screenshots are written.
TFileBytes EncodeTga555(const uint16_t* pixels, int width, int height, int pitchPixels, bool source565);

}  // namespace zk
