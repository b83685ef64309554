/*
 * Replaces the current map with one filled from plain arrays and then runs the terrain analysis.
 */
#include "engine/world/UMapBuilder.h"

#include <stdexcept>

#include "engine/world/UTerrain.h"

namespace zk {

HexGrid* BuildTestMap(int width, int height, const std::vector<uint8_t>& heights,
                      const std::vector<uint8_t>& grounds) {
  if (!IsMapSizeAllowed(width, height)) throw std::length_error("Map too large");
  const size_t cells = static_cast<size_t>(width) * height;
  if ((!heights.empty() && heights.size() != cells) || (!grounds.empty() && grounds.size() != cells))
    throw std::invalid_argument("Map data does not match the map size");
  for (uint8_t g : grounds)
    if (g < 1 || g > 20) throw std::invalid_argument("Ground type out of range");
  // The old map is freed only after the checks have passed, so an exception from them leaves it
  // usable.
  FreeHexMap(CurrentMap);
  HexGrid* g = CreateHexMap(width, height);
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width; ++i) {
      // Rows start at different columns, so i counts from the row's first column.
      HexRecord& h = HexAt(g->firstCol[y] + i, y);
      const size_t k = static_cast<size_t>(y) * width + i;
      if (!heights.empty()) h.height = heights[k];
      if (!grounds.empty()) h.ground = grounds[k];
    }
  AnalyseTerrainAfterLoad();
  return g;
}

HexGrid* BuildFlatMap(int width, int height, uint8_t ground, uint8_t terrainHeight) {
  // Negative sizes count as 0, because the cast to size_t would turn them into a huge vector
  // length.
  const size_t cells = static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0);
  return BuildTestMap(width, height, std::vector<uint8_t>(cells, terrainHeight),
                      std::vector<uint8_t>(cells, ground));
}

}  // namespace zk
