// The exports of the map view's drawing: the whole map drawn with chosen layers (tile by tile at
// the view's size, the view put back afterwards) as a 16-bit bitmap of the display's format, the
// grass and environment of the whole map and the ground of the view as 24-bit bitmaps with the red
// reference cross, and the map's ground image as it stands or after a redraw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk::editor {

// Which of the edit layers a render shows; the others are hidden for its duration.
struct TExportLayers {
  bool terrain = true, grass = true, environment = true, units = true;
};

// The whole map (its pixel rectangle) as display colours row by row. False without a map or with a
// map of 65536 pixels or more across.
bool RenderWholeMap(const TExportLayers& layers, std::vector<uint16_t>& pixels, int32_t& width, int32_t& height,
                    std::string& error);
// The current view's ground (terrain shown, grass, environment and units hidden) with the cross.
bool RenderGroundBitmap(std::vector<uint32_t>& rgb, int32_t& width, int32_t& height, std::string& error);

// Display colours as 0xRRGGBB.
std::vector<uint32_t> DisplayToRgb(const std::vector<uint16_t>& pixels);
// The reference cross: red lines from (20, 5) to (20, 35) and from (5, 20) to (35, 20), clipped.
void DrawReferenceCross(std::vector<uint32_t>& rgb, int32_t width, int32_t height);
// A 16-bit bitmap file of display colours (565 with its three masks, or 555).
std::vector<uint8_t> EncodeBmp16(const std::vector<uint16_t>& pixels, int32_t width, int32_t height);

// Writes a file through a temporary one beside it; false with the reason.
bool WriteExportFile(const std::string& fileName, const std::vector<uint8_t>& bytes, std::string& error);

// Each writes its file as WriteExportFile does.
bool RenderGroundForExport(const std::string& fileName, std::string& error);
bool RenderGrassEnvForExport(const std::string& fileName, std::string& error);  // the view, terrain hidden
bool ExportObjectsBitmap(const std::string& fileName, std::string& error);      // the whole map, terrain hidden
bool ExportAllLayersBitmap(const std::string& fileName, std::string& error);    // the whole map, every layer
bool ExportMapGroundImage(const std::string& fileName, std::string& error);     // redrawn, then the ground image
bool ExportGroundImage(const std::string& fileName, std::string& error);        // the ground image only

}  // namespace zk::editor
