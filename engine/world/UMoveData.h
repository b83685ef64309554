// Movement data of the hex map: zones, block flags, ground-cover mix and step classes kept in
// every cell, the constant cost tables, and the cost functions that path search, unit actions,
// creation checks and weapons ask. Every cost function answers 0 (impassable) for a position
// off the map and never reads outside the grid.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

struct ObstacleRecord;

// Movement tables, built once by InitMoveTables (also done when the program starts).
extern int32_t GroundSpeed[21];           // 1..20
extern uint8_t SlopeFactor[7][4];
extern int32_t CoverHigh[16], CoverLow[16];
extern int16_t CrossCost[6][56][65];      // [travel direction][slope byte][grass mix]
extern int16_t StepCost[8][1217];         // [movement class 1..7][ground + 64 x step class]
extern int32_t StepPercent[8][19];
constexpr uint16_t kStepBlocked = 1216;
constexpr uint8_t kMixImpassable = 64;

void InitMoveTables();

// Set while a mission or a save is being loaded: CanStandOnHex then skips its cost test.
extern bool MapLoadingFlag;

// Calls into the sight and fog code. Empty by default.
struct TMapRefreshHooks {
  void (*refreshFogDisplay)() = nullptr;               // every node's drawn cover copy
  void (*refreshFogNode)(int nx, int ny) = nullptr;    // one changed node
  void (*refreshFogNodesAroundHex)(int x, int y) = nullptr;
};
extern TMapRefreshHooks MapRefreshHooks;
void RefreshFogDisplay();
void RefreshFogNode(int nx, int ny);
void RefreshFogNodesAroundHex(int x, int y);

// True when vehicles may run the element over (its type's DESTROY flag).
bool ElementCanBeRunOver(const ObstacleRecord* e);

// Recomputation of the cells' movement fields.
void RecomputeMapMoveData();
void RecomputeAllHexCosts();
void RecomputeAllHexMix();
void RecomputeHexMoveData(int x, int y);
void RecomputeMoveDataAround(int x, int y, int r);
void RecomputeBlockFlagsInSquare(int x, int y, int a);
void RecomputeMoveDataInSquare(int x, int y, int a);

// Costs (0 = impassable; -1 only where noted).
// t 0..5, 6 = the hex's slope direction. Inline: the path search asks it for every hex it reaches.
inline int HexMoveCost(int x, int y, int t);
int HexStepCost(int x, int y, int d, int cls);
int ClearingStepCost(const tclovek* u, int x, int y, int cls, int facing, int d);
int HeavyStepCost(const tclovek* u, int x, int y, int cls, int d);
int HexEntryCost(int x, int y, int d);                // -1 when a unit stands on the hex
bool CanStandOnHex(int x, int y);
int UnitStepCost(const tclovek* u, int x, int y, int d, int tx, int ty);      // -1 occupied
int HeavyUnitStepCost(const tclovek* u, int x, int y, int d, int tx, int ty); // -1 occupied
int BigUnitStepCost(const tclovek* u, int x, int y, int d, int tx, int ty);   // -1 occupied
// Ticks a step of that cost takes at that speed; a unit that cannot move (speed 0) gets the
// longest duration, 65535.
int StepDuration(uint16_t speed, uint16_t cost);
int UnitHexCost(const tclovek* u, int x, int y, int d);
// The movement class of a unit for the step costs: a vehicle's movement type, else 0.
int UnitMoveClass(const tclovek* u);

// Walks a ring (radius >= 1) or a disc (centre, then rings 1..r) of hexes, on the map or not.
template <typename F>
void ForEachRingHex(int x, int y, int r, F&& f);
template <typename F>
void ForEachDiscHex(int x, int y, int r, F&& f);

}  // namespace zk

#include "engine/world/UHexGeometry.h"

namespace zk {

inline int HexMoveCost(int x, int y, int t) {
  if (IsHexOutsideMap(x, y)) return 0;
  const HexRecord& h = HexAt(x, y);
  if ((h.blockFlags & 12) != 0 || h.blocked) return 0;
  if (t == 6) t = SlopeDirection(h.slope);
  if (t < 0 || t > 5 || h.slope >= 56 || h.grassMix > kMixImpassable) return 0;
  const int speed = h.ground <= 20 ? GroundSpeed[h.ground] : 0;
  return static_cast<uint16_t>(CrossCost[t][h.slope][h.grassMix] * speed);
}

template <typename F>
void ForEachRingHex(int x, int y, int r, F&& f) {
  int cx = x - r, cy = y;
  for (int d = 0; d < 6; ++d)
    for (int s = 0; s < r; ++s) {
      f(cx, cy);
      cx += HexDX[d];
      cy += HexDY[d];
    }
}

template <typename F>
void ForEachDiscHex(int x, int y, int r, F&& f) {
  f(x, y);
  for (int k = 1; k <= r; ++k) ForEachRingHex(x, y, k, f);
}

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots MapRefreshHookSlots();
}  // namespace zk
