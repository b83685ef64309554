// The minimap picture: every hex one to four pixels of a 256 x 200 layer, coloured by terrain and
// slope, darkened or blacked out by the viewing side's fog, tinted by marked areas, with the
// counted units in their side colours. The game screen's minimap control copies the layer.
#pragma once
#include <cstdint>

namespace zk {

struct TLayer;

constexpr int kMiniMapWidth = 256;
constexpr int kMiniMapHeight = 200;

struct TMiniMapBounds {
  int32_t minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
};

// Creates the layer once (game start) and resets the bounds and times.
void InitMiniMapSurface();
void FreeMiniMapSurface();
const TLayer* MiniMapLayer();
// A new map: the zoom from the layout size (limited to the layer) and the map's size, bounds
// reset, the layer cleared to black.
void InitMiniMap(int32_t layoutWidth, int32_t layoutHeight);
// The zoom 1..8 for a map of the given columns and rows in a layout of width x height.
int32_t MiniMapZoomFor(int32_t layoutWidth, int32_t layoutHeight, int32_t columns, int32_t rows);
int32_t MiniMapZoom();
void SetMiniMapZoom(int32_t zoom);
const TMiniMapBounds& MiniMapBounds();
// The minimap pixel of a hex at the current zoom.
void HexToMiniMap(int32_t x, int32_t y, int32_t& px, int32_t& py);
// Every hex's terrain colour, kept in its hex record.
void ComputeTerrainColours();
// The colour a hex shows now (terrain, fog, area tint, counted unit).
uint16_t HexMiniMapColour(int32_t x, int32_t y);
// Plots one hex (colour 0: its own colour).
void PlotMiniMapHex(int32_t x, int32_t y, uint16_t colour);
// Radius 0 replots the whole map, otherwise the area around the hex. nowMs is the system tick.
void RefreshMiniMap(int32_t x, int32_t y, int32_t radius, uint32_t nowMs);
// Once per world frame: a whole refresh when forced or 500 ms after the last; true when drawn.
bool UpdateMiniMapTick(bool forced, uint32_t nowMs);
// The time base of the cadence (tests): the last terrain computation and the last full refresh.
void SetMiniMapTimes(uint32_t terrainMs, uint32_t refreshMs);

}  // namespace zk
