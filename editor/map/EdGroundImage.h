// Whole-map ground images: made from the map's own rendered ground, loaded from an 8-bit bitmap
// and written as one. The image becomes the engine's ground image, which the world frame draws in
// place of the terrain.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"

namespace zk::editor {

// The map's ground (terrain only: no grass, environment or units) drawn by the world frame over
// the whole map, tile by tile at the view's size, as display colours row by row. False without a
// map or with a map of 65536 pixels or more across.
bool RenderWholeMapGround(std::vector<uint16_t>& pixels, int32_t& width, int32_t& height, std::string& error);

// The colours of a picture reduced to at most 256: the most frequent ones, every other colour
// taken to the nearest of them.
void ReduceToPalette(const std::vector<uint16_t>& pixels, std::vector<uint8_t>& indices, std::array<uint16_t, 256>& palette);

// GenerateGroundImage: the rendered ground, reduced to 256 colours, as the map's ground image.
bool GenerateGroundImage(std::string& error);
// LoadGroundImage: an 8-bit bitmap of exactly the map's pixel size becomes the ground image; any
// other picture changes nothing (false with the reason).
bool LoadGroundImageBytes(const std::vector<uint8_t>& bytes, std::string& error);
bool LoadGroundImage(const std::string& fileName, std::string& error);
// True while the map's ground image is the one made or loaded here: the map view then shows that
// picture for the ground, with no cells drawn over it.
bool EditorGroundImageInUse();
// The ground image as an 8-bit bitmap with its 256 colours; read back it gives the same indices.
bool EncodeGroundImage(std::vector<uint8_t>& bytes);
bool WriteGroundImage256(const std::string& fileName, std::string& error);

}  // namespace zk::editor
