/*
 * Draws the world with chosen layers into pixel buffers and writes them as bitmap files. A render
 * sets the layers through TLayersFor, redraws, copies the rows out of the world layer, then lets
 * the layers go back and redraws again so the view matches the editor's state. RenderView uses the
 * view where it stands, while RenderWholeMap moves ViewOrigin over the map tile by tile. The
 * exports chain a render, an encoder and WriteExportFile, and stop at the first failure with its
 * reason in error.
 */
#include "editor/map/EdMapExports.h"

#include <algorithm>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundImage.h"
#include "engine/render/UGroundImage.h"
#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdVehiclePictures.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/render/UWorldFrame.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// The edit layers' eyes set to `layers` and put back when it goes out of scope.
class TLayersFor {
 public:
  // Both the eyes and WorldLayersShown are saved in the initialiser list, before the body changes
  // anything. Only slots 2 to 5 are overwritten; the other eyes keep their setting.
  explicit TLayersFor(const TExportLayers& layers) : saved_(EditorView().layerVisible), shown_(WorldLayersShown) {
    auto& v = EditorView().layerVisible;
    v[2] = layers.terrain;
    v[3] = layers.grass;
    v[4] = layers.environment;
    v[5] = layers.units;
    ApplyLayerVisibility();
  }
  // Restores the settings but does not redraw: until the caller does, the world layer still holds
  // the export's picture.
  ~TLayersFor() {
    EditorView().layerVisible = saved_;
    WorldLayersShown = shown_;
  }
  // A copy would restore the saved settings a second time, over whatever was set in between.
  TLayersFor(const TLayersFor&) = delete;
  TLayersFor& operator=(const TLayersFor&) = delete;

 private:
  decltype(TEditorViewState::layerVisible) saved_;
  TWorldLayersShown shown_;
};

// The view's world picture with the layers given, the view left where it is.
bool RenderView(const TExportLayers& layers, std::vector<uint32_t>& rgb, int32_t& width, int32_t& height, std::string& error) {
  const TLayer* world = nullptr;
  std::vector<uint16_t> pixels;
  {
    TLayersFor shown(layers);
    RedrawWorldNow();
    world = GetWorldLayer();
    if (!CurrentMap || !world) {
      error = "no map";
      return false;
    }
    width = world->width;
    height = world->height;
    // The rows must be copied before the redraw below, which paints the world layer anew with the
    // user's own layers.
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) std::copy_n(world->Row(y), width, pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(width)));
  }
  RedrawWorldNow();
  rgb = DisplayToRgb(pixels);
  DrawReferenceCross(rgb, width, height);
  return true;
}

bool WholeMapWithCross(const TExportLayers& layers, const std::string& fileName, std::string& error) {
  std::vector<uint16_t> pixels;
  int32_t width = 0, height = 0;
  if (!RenderWholeMap(layers, pixels, width, height, error)) return false;
  std::vector<uint32_t> rgb = DisplayToRgb(pixels);
  pixels = {};
  DrawReferenceCross(rgb, width, height);
  return WriteExportFile(fileName, EncodeBmp24(rgb, width, height), error);
}

}  // namespace

bool WriteExportFile(const std::string& fileName, const std::vector<uint8_t>& bytes, std::string& error) {
  // A failed write arrives as an exception; it is turned into false and a text, so the exports
  // have a single way of failing.
  try {
    ed::WriteFileReplacing(fileName, std::string(bytes.begin(), bytes.end()));
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool RenderWholeMap(const TExportLayers& layers, std::vector<uint16_t>& pixels, int32_t& width, int32_t& height,
                    std::string& error) {
  if (!CurrentMap) {
    error = "no map";
    return false;
  }
  const TMapRect b = CurrentMap->pixelBounds;
  width = b.Right - b.Left;
  height = b.Bottom - b.Top;
  // An empty or inverted pixel rectangle is refused too, before its size is used for the
  // allocation.
  if (width <= 0 || height <= 0 || width >= 65536 || height >= 65536) {
    error = "map of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return false;
  }
  pixels.assign(size_t(width) * size_t(height), 0);
  const TPointI savedOrigin = ViewOrigin;
  {
    TLayersFor shown(layers);
    const int tw = ViewSize.width, th = ViewSize.height;
    // For a map 1000 pixels wide and a view of 400, the tiles start at 0, 400 and 600. A map
    // smaller than the view takes one tile at 0.
    for (int32_t ty = 0; ty < height; ty += th)
      for (int32_t tx = 0; tx < width; tx += tw) {
        // The last tile of a row or column keeps inside the map: it overlaps the one before.
        const int32_t ox = std::max(0, std::min(tx, width - tw)), oy = std::max(0, std::min(ty, height - th));
        ViewOrigin = {b.Left + ox, b.Top + oy};
        RedrawWorldNow();
        const TLayer* world = GetWorldLayer();
        if (!world) continue;
        // Taken from ViewOrigin as it stands after the redraw, not from ox and oy, so the copy
        // stays aligned should the redraw have moved the view.
        const int32_t dx = ViewOrigin.x - b.Left, dy = ViewOrigin.y - b.Top;
        // Clips the tile's columns to the map: with dx at -16, the first 16 pixels of each row lie
        // left of the map and x0 becomes 16.
        const int32_t x0 = std::max(0, -dx), x1 = std::min(world->width, width - dx);
        for (int y = 0; y < world->height && x0 < x1; ++y) {
          const int32_t my = dy + y;
          // The world layer's height need not equal the view's, so rows outside this tile's band
          // or the map are dropped.
          if (my < oy || my >= std::min(height, oy + th) || my < 0) continue;
          std::copy(world->Row(y) + x0, world->Row(y) + x1, pixels.begin() + std::ptrdiff_t(size_t(my) * size_t(width) + size_t(dx + x0)));
        }
      }
  }
  ViewOrigin = savedOrigin;
  RedrawWorldNow();
  return true;
}

bool RenderWholeMapGround(std::vector<uint16_t>& pixels, int32_t& width, int32_t& height, std::string& error) {
  return RenderWholeMap({true, false, false, false}, pixels, width, height, error);
}

bool RenderGroundBitmap(std::vector<uint32_t>& rgb, int32_t& width, int32_t& height, std::string& error) {
  return RenderView({true, false, false, false}, rgb, width, height, error);
}

std::vector<uint32_t> DisplayToRgb(const std::vector<uint16_t>& pixels) {
  std::vector<uint32_t> rgb(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint8_t r, g, b;
    Color16ToRGB(pixels[i], r, g, b);
    rgb[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  }
  return rgb;
}

void DrawReferenceCross(std::vector<uint32_t>& rgb, int32_t width, int32_t height) {
  // Only the right and bottom edges need a check, as the coordinates passed are never below 5.
  // Without it a picture under 36 pixels in size would be written past its row or its end.
  auto put = [&](int x, int y) {
    if (x < width && y < height) rgb[size_t(y) * size_t(width) + size_t(x)] = 0xFF0000;
  };
  for (int k = 5; k <= 35; ++k) {
    put(20, k);
    put(k, 20);
  }
}

std::vector<uint8_t> EncodeBmp16(const std::vector<uint16_t>& px, int32_t width, int32_t height) {
  const bool masks = IsDisplay565;
  // The pixels follow the 14-byte file header and the 40-byte info header, plus 12 bytes of masks
  // for 565. Rows are padded to a multiple of four bytes: a width of 5 needs 10 bytes and gets 12.
  const uint32_t offset = masks ? 66 : 54, stride = (uint32_t(width) * 2 + 3) & ~3u;
  std::vector<uint8_t> b = NewBmpFile(width, height, 16, offset, stride * uint32_t(height));
  auto put32 = [&b](size_t at, uint32_t v) { PutLe32(b, at, v); };
  // Compression 3 tells readers that colour masks follow; with 0 a 16-bit bitmap is read as 555.
  put32(30, masks ? 3 : 0);
  put32(34, stride * uint32_t(height));
  if (masks) {
    put32(54, 0xF800);
    put32(58, 0x07E0);
    put32(62, 0x001F);
  }
  for (int y = 0; y < height; ++y) {
    // Bitmap rows are stored bottom up, so row 0 of the picture goes last in the file.
    uint8_t* o = &b[offset + size_t(height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      const uint16_t p = px[size_t(y) * size_t(width) + size_t(x)];
      o[2 * x] = uint8_t(p);
      o[2 * x + 1] = uint8_t(p >> 8);
    }
  }
  return b;
}

bool RenderGroundForExport(const std::string& fileName, std::string& error) {
  std::vector<uint32_t> rgb;
  int32_t width = 0, height = 0;
  if (!RenderGroundBitmap(rgb, width, height, error)) return false;
  return WriteExportFile(fileName, EncodeBmp24(rgb, width, height), error);
}

bool RenderGrassEnvForExport(const std::string& fileName, std::string& error) {
  std::vector<uint32_t> rgb;
  int32_t width = 0, height = 0;
  // Units follow the editor's present setting; it is read here, before TLayersFor changes it.
  if (!RenderView({false, true, true, WorldLayersShown.units}, rgb, width, height, error)) return false;
  return WriteExportFile(fileName, EncodeBmp24(rgb, width, height), error);
}

bool ExportObjectsBitmap(const std::string& fileName, std::string& error) {
  return WholeMapWithCross({false, true, true, WorldLayersShown.units}, fileName, error);
}

bool ExportAllLayersBitmap(const std::string& fileName, std::string& error) {
  std::vector<uint16_t> pixels;
  int32_t width = 0, height = 0;
  // The display colours go straight into the 16-bit encoder, so this export has no RGB conversion
  // and no reference cross.
  if (!RenderWholeMap({true, true, true, true}, pixels, width, height, error)) return false;
  return WriteExportFile(fileName, EncodeBmp16(pixels, width, height), error);
}

bool ExportMapGroundImage(const std::string& fileName, std::string& error) {
  RedrawWorldNow();
  return ExportGroundImage(fileName, error);
}

bool ExportGroundImage(const std::string& fileName, std::string& error) { return WriteGroundImage256(fileName, error); }

}  // namespace zk::editor
