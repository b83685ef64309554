/*
 * Makes, loads and saves the palette picture that serves as the map's ground. Rendered 16-bit
 * pixels are reduced to indices and a palette, or a bitmap is decoded and checked against the
 * map's size; either result goes to SetGroundImage and the world view is redrawn. EditorImage then
 * remembers which picture was installed from here, and it is only compared, never read through.
 * Saving goes the other way, from the engine's current ground image to bitmap bytes.
 */
#include "editor/map/EdGroundImage.h"

#include <algorithm>
#include <numeric>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdMapExports.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Colors.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

// RenderWholeMapGround is one of the whole-map renders of EdMapExports.

void ReduceToPalette(const std::vector<uint16_t>& pixels, std::vector<uint8_t>& indices, std::array<uint16_t, 256>& palette) {
  // One counter for each possible 16-bit colour, so counting takes a single pass.
  std::vector<uint32_t> counts(65536, 0);
  for (uint16_t p : pixels) ++counts[p];
  std::vector<uint32_t> order(65536);
  std::iota(order.begin(), order.end(), 0u);
  // Only the first 256 places need sorting. Ties go to the lower colour value, so the same picture
  // always gives the same palette.
  std::partial_sort(order.begin(), order.begin() + 256, order.end(),
                    [&](uint32_t a, uint32_t b) { return counts[a] != counts[b] ? counts[a] > counts[b] : a < b; });
  palette.fill(0);
  int used = 0;
  // Stops at the first unused colour; a picture with fewer than 256 colours leaves the remaining
  // palette entries 0.
  for (int i = 0; i < 256 && counts[order[size_t(i)]] > 0; ++i) palette[size_t(used++)] = uint16_t(order[size_t(i)]);
  // Maps each colour to its palette index, -1 while unknown. Palette colours are entered up front,
  // so they map exactly to themselves.
  std::vector<int16_t> nearest(65536, -1);
  uint8_t pr[256], pg[256], pb[256];
  for (int i = 0; i < used; ++i) {
    Color16ToRGB(palette[size_t(i)], pr[i], pg[i], pb[i]);
    nearest[palette[size_t(i)]] = int16_t(i);
  }
  indices.resize(pixels.size());
  // n refers into the table, so the palette search runs once per distinct colour, however many
  // pixels share it.
  for (size_t k = 0; k < pixels.size(); ++k) {
    int16_t& n = nearest[pixels[k]];
    if (n < 0) {
      uint8_t r, g, b;
      Color16ToRGB(pixels[k], r, g, b);
      int best = 0, bestDistance = 1 << 30;
      for (int i = 0; i < used; ++i) {
        // Squared RGB distance, at most 3 * 255 * 255 = 195075 and so below the starting value. On
        // a tie the lower index, the more frequent colour, stays.
        const int d = (r - pr[i]) * (r - pr[i]) + (g - pg[i]) * (g - pg[i]) + (b - pb[i]) * (b - pb[i]);
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      n = int16_t(best);
    }
    indices[k] = uint8_t(n);
  }
}

namespace {
// The ground image the editor made or loaded last (the engine may have replaced it since).
const TLayer256* EditorImage = nullptr;

// Copies row by row because the layer's pitch may differ from its width, while the indices are
// packed.
TLayer256* LayerOf(int32_t width, int32_t height, const std::vector<uint8_t>& indices) {
  TLayer256* image = NewLayer256(width, height);
  for (int y = 0; y < height; ++y)
    std::copy_n(indices.begin() + std::ptrdiff_t(size_t(y) * size_t(width)), width, image->pixels + size_t(y) * size_t(image->pitch));
  return image;
}
}  // namespace

bool GenerateGroundImage(std::string& error) {
  std::vector<uint16_t> pixels;
  int32_t width = 0, height = 0;
  if (!RenderWholeMapGround(pixels, width, height, error)) return false;
  std::vector<uint8_t> indices;
  std::array<uint16_t, 256> palette{};
  ReduceToPalette(pixels, indices, palette);
  pixels = {};
  SetGroundImage(LayerOf(width, height, indices), palette);
  EditorImage = GroundImage();
  InvalidateWorldView();
  return true;
}

bool LoadGroundImageBytes(const std::vector<uint8_t>& bytes, std::string& error) {
  TLayer256* frame = nullptr;
  std::array<uint32_t, 256> colours{};
  if (!DecodeBmp8(bytes, frame, &colours, error)) return false;
  const TMapRect b = CurrentMap ? CurrentMap->pixelBounds : TMapRect{0, 0, 0, 0};
  // Without a map the bounds are all 0, and the message then speaks of a map of 0 x 0. The decoded
  // frame is freed here only on refusal; otherwise it is handed to SetGroundImage.
  if (!CurrentMap || frame->width != b.Right - b.Left || frame->height != b.Bottom - b.Top) {
    error = "a picture of " + std::to_string(frame->width) + " x " + std::to_string(frame->height) + " pixels for a map of " +
            std::to_string(b.Right - b.Left) + " x " + std::to_string(b.Bottom - b.Top);
    FreeLayer256(frame);
    return false;
  }
  std::array<uint16_t, 256> palette{};
  for (size_t i = 0; i < 256; ++i)
    palette[i] = RGBToColor16(uint8_t(colours[i]), uint8_t(colours[i] >> 8), uint8_t(colours[i] >> 16));
  SetGroundImage(frame, palette);
  EditorImage = GroundImage();
  InvalidateWorldView();
  return true;
}

bool LoadGroundImage(const std::string& fileName, std::string& error) {
  std::string bytes;
  auto& hooks = GetDataFileHooks();
  // The game file hook is tried first, if one is set; the plain file is the fallback when it is
  // absent or fails.
  if (!(hooks.LoadGameFile && hooks.LoadGameFile(fileName, bytes)) && !LoadPlainFile(PlainPath(fileName), bytes)) {
    error = fileName + ": not found";
    return false;
  }
  if (!LoadGroundImageBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), error)) {
    error = fileName + ": " + error;
    return false;
  }
  return true;
}

// Comparing pointers makes this false as soon as the engine holds another ground image.
bool EditorGroundImageInUse() { return EditorImage && GroundImageEnabled() && GroundImage() == EditorImage; }

bool EncodeGroundImage(std::vector<uint8_t>& bytes) {
  const TLayer256* image = GroundImage();
  const uint16_t* colours = GroundImagePalette();
  if (!image || !colours) return false;
  std::array<uint32_t, 256> palette{};
  for (size_t i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    Color16ToRGB(colours[i], r, g, b);
    // Red goes in the lowest byte, then green and blue, the order LoadGroundImageBytes unpacks.
    palette[i] = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
  }
  std::vector<uint8_t> indices(size_t(image->width) * size_t(image->height));
  for (int y = 0; y < image->height; ++y)
    std::copy_n(image->pixels + size_t(y) * size_t(image->pitch), image->width, indices.begin() + std::ptrdiff_t(size_t(y) * size_t(image->width)));
  bytes = EncodeBmp8(image->width, image->height, indices, palette);
  return true;
}

bool WriteGroundImage256(const std::string& fileName, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!EncodeGroundImage(bytes)) {
    error = "the map has no ground image";
    return false;
  }
  return WriteExportFile(fileName, bytes, error);
}

}  // namespace zk::editor
