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
// Once per world frame: a whole refresh when forced or 500 ms after the last, then the marker
// pass of the game tick (none for a tick below 0); true when anything was drawn.
bool UpdateMiniMapTick(bool forced, uint32_t nowMs, int32_t tick = -1);

// The local side's switches of the minimap, taken from the side's state before every update: the
// arrival markers of crates and people to come and their early pulses, the crates' arrivals seen
// out of sight too, the timed events' circles, and the two detections (siberite: the deposits the
// side does not know and the siberite of units it does not see; units: the people and manned
// vehicles it does not see, and with detection level 2 the manned buildings).
struct TMiniMapOptions {
  bool arrivals = false, earlyArrivals = false;
  bool crateDetection = false;
  bool timedEvents = false;
  bool siberiteDetection = false;
  bool unitDetection = false;
  int32_t detectionLevel = 0;
};
TMiniMapOptions& MiniMapOptions();

// A marker of the marker pass: its hex, colour, radius in tenths of the minimap's ten-hex
// height, and the radius of the area replotted under it.
struct TMiniMapMarker {
  int32_t x = 0, y = 0;
  uint16_t colour = 0;
  double radius = 0;
  int32_t replot = 0;
  bool early = false;
};
// The marker of a crate appearing at tick `appear`, seen at `tick`: the shrinking circle of the
// last 60 ticks (none at radius 0 or from 10 on) or the pulse before (65 to 525 ticks ahead).
bool CrateArrivalMarker(int32_t appear, int32_t tick, TMiniMapMarker& marker);
// A circle around the hex (radius r of the ten-hex height, at least one pixel), plotted only
// inside the picture drawn so far.
void DrawMiniMapCircle(int32_t x, int32_t y, uint16_t colour, double radius);
// The marks of the units the viewing side does not see but detects (their minimap mark 1 red,
// 2 siberite), then the siberite crates; nothing with the fog off.
void DrawMiniMapDetections();
// The circle of a timed event with `remaining` of its `total` ticks left (false: not drawn this
// tick, or grown to its full size).
bool TimedEventMarker(int32_t remaining, int32_t total, bool drawing, TMiniMapMarker& marker);
// The marker pass (every third tick, or when a repaint is already due); true when it drew.
bool DrawMiniMapAlerts(bool repaint, int32_t tick, uint32_t nowMs);
// The time base of the cadence (tests): the last terrain computation and the last full refresh.
void SetMiniMapTimes(uint32_t terrainMs, uint32_t refreshMs);

}  // namespace zk
