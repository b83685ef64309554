// Hex geometry: sheared coordinates, neighbour and rotation tables, distances and directions,
// hexes and the corner-node grid, map bounds, straight hex lines and the unit adjacency tests.
// Pure computation over the current map grid and the unit records; no state of its own besides
// the constant length table.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk {

struct HexList;

// Neighbour steps of the directions 0..5 (clockwise from "up"); entry 6 is the hex itself.
inline constexpr int HexDX[7] = {0, 1, 1, 0, -1, -1, 0};
inline constexpr int HexDY[7] = {-1, 0, 1, 1, 0, -1, 0};
// The bit of each direction and the bit of its opposite direction.
inline constexpr uint8_t HexDirBit[7] = {1, 2, 4, 8, 16, 32, 64};
inline constexpr uint8_t HexDirBitMirror[7] = {8, 16, 32, 1, 2, 4, 64};

// Rotation matrices: facing d turns the offset (m, l) given for facing 0 into
// (m * a + l * b, m * c + l * e) with {a, b, c, e} = HexRotation[d].
inline constexpr int HexRotation[6][4] = {{1, 0, 0, 1},   {1, -1, 1, 0}, {0, -1, 1, -1},
                                          {-1, 0, 0, -1}, {-1, 1, -1, 0}, {0, 1, -1, 1}};
inline void RotateHexOffset(int m, int l, int d, int& c, int& r) {
  const int* k = HexRotation[((d % 6) + 6) % 6];
  c = m * k[0] + l * k[1];
  r = m * k[2] + l * k[3];
}

inline constexpr int OppositeDir(int d) { return (d + 3) % 6; }

inline int MaxInt(int a, int b) { return a > b ? a : b; }
inline int MinInt(int a, int b) { return a < b ? a : b; }
int SignOf(int a);
double PowerOf(double base, double exponent);

// Hexes and corner nodes.
void HexToNodeXY(int c, int r, int& nx, int& ny);
void HexCornerToNodeXY(int c, int r, int d, int& nx, int& ny);
void NodeToHexXY(int nx, int ny, int& c, int& r);
void NodeToNearestHexXY(int nx, int ny, int& c, int& r);

// Distances and directions.
int HexDistance(int c1, int r1, int c2, int r2);
int HexDistanceBetweenUnits(const tclovek* a, const tclovek* b);
int HexDirectionTo(int c1, int r1, int c2, int r2);
int HexSector36To(int c1, int r1, int c2, int r2);
int AngleToSector36(double x, double y);
int HexOffsetPixelLength(int dc, int dr);

// HexOffsetPixelLength for every offset -100..100, indexed [dc + 100][dr + 100].
extern uint16_t HexLengthTable[201][201];
void InitHexLengthTable();

// Map bounds.
// True when no map exists or the hex lies outside the rows or its row's columns.
inline bool IsHexOutsideMap(int c, int r) {
  const HexGrid* g = CurrentMap;
  if (!g || static_cast<unsigned>(r) >= static_cast<unsigned>(kMaxHexRows)) return true;
  if (r < g->firstRow || r > g->lastRow) return true;
  return c < g->firstCol[r] || c > g->lastCol[r];
}
inline bool HexOnMap(int c, int r) { return !IsHexOutsideMap(c, r); }
bool IsHexOutsideInnerArea(int nx, int ny);
bool IsHexOutsideOrUnusable(int c, int r);
void ClampHexToMap(int& c, int& r);
int GetHexOccupantKind(int c, int r);
int HexNodeHeightSum(int c, int r);
bool IsHexAreaFreeOfBuildings(int c, int r, int d);

// The inner hexes of the straight line between two hexes (at most 50); `list` is replaced, and
// is nullptr when the line has no inner hex.
void BuildHexLine(int c1, int r1, int c2, int r2, HexList*& list);

// Unit adjacency and footprints.
bool IsUnitAdjacent(const tclovek* u, const tclovek* other);
bool IsUnitInVehicleRing(const tclovek* v, const tclovek* other);
bool IsUnitNextTo(const tclovek* u, const tclovek* other);
// The ready crate next to u (pick-up tick not after `tick`); material 0 = any.
pjednotka FindReadyCrateNear(const tclovek* u, int material, int32_t tick);
bool IsAtVehicleRear(const tclovek* u, const tclovek* v);
bool IsAtVehicleRearCentre(const tclovek* u, const tclovek* v);
bool IsUnitInBuildingShape(const tclovek* u, const tclovek* b);
pjednotka FindBuildingAtUnit(const tclovek* u);

}  // namespace zk
