// Building a map directly from its size, heights and grounds, without a map file: for tests and
// the headless runner. The new map replaces the current one and is analysed like a loaded map.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/world/U_Map.h"

namespace zk {

// heights and grounds hold one value per hex, row by row, each row from its first column
// (index y * width + (x - firstCol[y])); an empty vector means height 0 or ground 1 everywhere.
// A wrong size raises std::invalid_argument, a size the grid cannot hold std::length_error;
// the current map is then left as it was.
HexGrid* BuildTestMap(int width, int height, const std::vector<uint8_t>& heights,
                      const std::vector<uint8_t>& grounds);
HexGrid* BuildFlatMap(int width, int height, uint8_t ground = 1, uint8_t terrainHeight = 0);

}  // namespace zk
