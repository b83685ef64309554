// The map grid: the header with row and column ranges, the rows of hex cells and the grid of
// corner nodes. Created by the map loader (and by tests) without any drawing; the renderer reads
// the same records.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int kMaxHexRows = 200;
constexpr int kMaxHexCols = 261;
constexpr int kMaxNodeRows = 463;
constexpr int kMaxNodeCols = 724;

struct TRegPic;

// An environment element (tree, rock, obstacle) lying on a hex.
struct ObstacleRecord {
  int32_t x, y;
  uint8_t type;     // row of the environment table
  uint8_t variant;
  uint8_t cls;      // 2 tree, 3 boulder
  TRegPic* pictures[2];
  int32_t index = 0;  // 1-based slot in the map-object table, 0 while not in it
  uint8_t solid = 0;  // 1 when the element blocks its hex
  int32_t state = 0;
};

// One corner node of the node grid. The renderer owns most of it; the world model uses the
// height, the shading, the height offset, the ground-cover bytes and the changed bit.
struct FogNodeRecord {
  uint8_t height;          // twice the terrain height (pixels)
  int8_t shade;            // shading -3..3
  int8_t heightOffset;     // brightness variation, lowered by craters; -3..3
  uint8_t fog[4];
  uint16_t worldValue;
  int8_t groundImage;
  uint8_t fogData[9];
  uint8_t type;            // 1, 2 corners, 4 centre, 8 and 16 corners on the edge
  int32_t fogShape;
  uint8_t cover;           // low nibble: high part of the cover height; high nibble: cover kind
  uint8_t cover2;          // bits 0..2 low part of the cover height; bits 3..7 stiffness 0..31
  uint8_t grassColour;
  uint8_t flags;           // bit 0: changed, the renderer redraws the node
  uint8_t gradient;        // low 8 bits of the shading gradient sum
  // The ground-cover bytes as last drawn (the top two bits of cover2 only).
  uint8_t drawnCover, drawnCover2, drawnFlags;
};

constexpr uint8_t kNodeChanged = 1;

inline int NodeCoverHeight(const FogNodeRecord& n) { return (n.cover & 15) * 8 + (n.cover2 & 7); }
inline int NodeStiffness(const FogNodeRecord& n) { return n.cover2 >> 3; }
inline void SetNodeCoverHeight(FogNodeRecord& n, int h) {
  n.cover = static_cast<uint8_t>((n.cover & 0xF0) | ((h >> 3) & 15));
  n.cover2 = static_cast<uint8_t>((n.cover2 & 0xF8) | (h & 7));
}
inline void SetNodeStiffness(FogNodeRecord& n, int t) {
  n.cover2 = static_cast<uint8_t>((n.cover2 & 7) | ((t & 31) << 3));
}

// One map cell. The fields every unit's tick reads of its own hex (the unit, the time lapser's
// field, the time-shift effects) lie together in the first bytes.
struct HexRecord {
  uint8_t zone;            // 1 inner, 2 second ring, 4 edge ring
  uint8_t ground;          // ground type 1..20
  uint8_t height;
  uint8_t slope;           // bits 0..2 uphill direction (6 = not determined), bits 3..7 steepness
  uint8_t coverHeight;
  uint8_t effectCount;
  int16_t lapserField;
  pjednotka unit;
  uint8_t nearUnitDirs;
  ObstacleRecord* environment;
  uint8_t spotCount;
  uint8_t occupancy;       // bit 0 footprint hex, bit 1 the unit's own hex
  int16_t sightCount[9];
  uint8_t lastSeenKind[9]; // 255 = never seen
  uint8_t blockFlags;      // 2: no vehicle may enter; 8: nobody may enter
  uint8_t grassMix;        // low nibble cover class, high nibble stiffness class; 64 impassable
  uint16_t stepClass[7];   // ground index + 64 x step class; 1216 blocked
  uint8_t explored;
  uint8_t drawnFog;        // 129 visible, 130 explored, 132 unexplored
  uint8_t fogObjectMark;
  uint8_t keptFlag;
  uint8_t areaColour;
  int32_t debugValue;
  int16_t sectorX, sectorY;
  uint8_t sectorMask;
  uint8_t specialHex;
  uint8_t influenceCount;
  int16_t miniMapColour;
  uint8_t blocked;
};

inline int SlopeSteepness(uint8_t slope) { return slope >> 3; }
inline int SlopeDirection(uint8_t slope) { return slope & 7; }

struct TMapRect {
  int32_t Left, Top, Right, Bottom;
};

// The map header.
struct HexGrid {
  int16_t firstCol[kMaxHexRows];
  int16_t lastCol[kMaxHexRows];
  int16_t firstRow, lastRow;
  int16_t nodeRowFirstCol[kMaxNodeRows];
  int16_t nodeRowLastCol[kMaxNodeRows];
  int16_t firstNodeRow, lastNodeRow;
  int16_t nodeColFirstRow[kMaxNodeCols];
  int16_t nodeColLastRow[kMaxNodeCols];
  int16_t firstNodeCol, lastNodeCol;
  FogNodeRecord** nodeRows;  // kMaxNodeRows rows of kMaxNodeCols nodes (used rows only)
  HexRecord** hexRows;       // kMaxHexRows rows of kMaxHexCols cells (used rows only)
  TMapRect pixelBounds;
  TMapRect innerPixelBounds; // the pixel bounds less 56 pixels on the left and on the right
};

// The current map and its tables; nullptr while no map exists.
extern HexGrid* CurrentMap;
// Counts the grids created: a table worked out from a grid's bounds is still good while the
// current map and this count are those it was worked out for.
extern uint32_t HexMapSerial;
// Counts the changes of what may block a line of fire across the map's cells besides the heights:
// a building's footprint placed or taken away, a map object placed, taken away or changed. Work
// kept from the cells (the firing positions around a target) is good while the map's serial and
// this count are those it was worked out for.
extern uint32_t FireBlockerSerial;
inline void NoteFireBlockersChanged() { ++FireBlockerSerial; }
// The rows of the current map's cells. They lie one after another in one block: HexRows[y] is
// HexRows[0] + y * kMaxHexCols for every row of the map, so that a hex's neighbours lie at fixed
// distances from it.
extern HexRecord** HexRows;
extern FogNodeRecord** NodeRows;

// True when a map of that size fits the grid: 1..200 rows and width + (height + 1) div 2 at most
// 261 columns.
bool IsMapSizeAllowed(int width, int height);

// Creates an empty grid for a map of width x height and makes it the current map. A size the
// grid cannot hold raises std::length_error ("Map too large") and leaves the current map as it is.
// The node brightness variations draw from random stream 3.
HexGrid* CreateHexMap(int width, int height);
// Frees a grid (nothing for nullptr). When it is the current map, no map is current afterwards.
void FreeHexMap(HexGrid* grid);
// The reset routine of the map: frees the current map.
void ResetHexMap();

// Membership of the node grid: inside the used node rows and the row's node columns.
bool IsNodeOnMap(int col, int row);
// The node, or nullptr when it is not in the node grid.
FogNodeRecord* NodeAt(int col, int row);

// The hex cell; the hex must be on the map (see IsHexOutsideMap).
inline HexRecord& HexAt(int x, int y) { return HexRows[y][x]; }

// Calls f(x, y) for every hex of the current map, rows first to last, columns left to right.
template <typename F>
void ForEachMapHex(F&& f) {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  for (int y = g->firstRow; y <= g->lastRow; ++y)
    for (int x = g->firstCol[y]; x <= g->lastCol[y]; ++x) f(x, y);
}

}  // namespace zk
