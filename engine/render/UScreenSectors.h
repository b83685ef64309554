// Screen sectors: the map picture cut into 56 x 48 pixel sectors (the grid of the terrain
// sections). For every sector the hexes whose screen rectangle touches it, for every hex the
// sectors it touches. They answer which screen areas a fog change redraws (a queue of sectors),
// which fog levels a screen rectangle holds, and which hex lies under a screen point.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/graphics/Geometry.h"

namespace zk {

constexpr int kSectorWidth = 56;
constexpr int kSectorHeight = 48;
constexpr int kSectorHexLimit = 1001;
constexpr int kSectorQueueSize = 10001;

struct TScreenSector {
  int16_t column = 0, row = 0;
  TRect rect;
  std::vector<std::pair<int16_t, int16_t>> hexes;
  uint8_t fogChanged = 0;
  uint8_t queued = 0;
  uint8_t class4 = 0;
  uint8_t fogBits = 0;  // OR of the drawn fog states; bit 7: changed at the last update
  uint8_t spare = 0;
};

struct TSectorPop {
  TRect rect;
  uint8_t fogBits = 0;
  uint8_t queued = 0;
};

void RebuildScreenSectors();
void FreeScreenSectors();
bool HasScreenSectors();
// Counts the tables built and freed: what was drawn from an older table is out of date.
uint32_t ScreenSectorTableCount();
int SectorColumns();  // -1 without a table
int SectorRows();
const TScreenSector* SectorAt(int column, int row);

void MarkHexSectorsDirty(int x, int y);
void MarkSectorDirty(int column, int row);
bool PopSectorRedraw(TSectorPop& out);
int SectorQueueLength();

uint8_t SectorFogAt(int32_t x, int32_t y);
// The fog levels of the sectors a rectangle touches (16 added where a sector holds a hex of
// zone 4), as last reported: a hex's new drawn fog counts once MarkHexSectorsDirty was told.
uint8_t SectorFogOfRect(const TRect& rect);
bool HexAtScreenPoint(int32_t x, int32_t y, int32_t& hexX, int32_t& hexY);
// The same question asked by the world's rules: the map hex whose screen point (its height
// counted) lies nearest the point, squared distance below 800, the first of equals in row and
// column order. It reads the map alone, never the sector table or a draw switch, so that the
// answer is the same whether or not the world is drawn.
bool HexNearestScreenPoint(double x, double y, int32_t& hexX, int32_t& hexY);

void PointToSector(int32_t x, int32_t y, int& column, int& row);
bool IsSectorIndexValid(int column, int row);
bool IsPointInSectorGrid(int32_t x, int32_t y);
// First sector of (left, top) and, exclusive, the sector after (right - 1, bottom - 1).
TRect RectToSectorRange(const TRect& rect);


}  // namespace zk
