// Ground cover on the corner nodes: trampling by units, clearing under buildings, burning and
// craters from explosions, the slow regrowth walk, the developer map-data view and two searches
// for environment elements near a vehicle. Every change of cover is followed by a local
// recomputation of the movement data and a redraw of the changed nodes.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk {

struct ObstacleRecord;

void TrampleCoverHeight(int nx, int ny, int amount);
void TrampleStiffness(int nx, int ny, int amount, int limit);
void TrampleCoverAtHex(int x, int y, int amount);
// Crater depth: value in hundredths; the fraction is taken with a draw from random stream 14.
void SetNodeHeightOffset(int nx, int ny, int value);
void LowerNodeHeightOffset(int nx, int ny, int value);
void SetHeightOffsetAtHex(int x, int y, int value);
void LowerHeightOffsetAtHex(int x, int y, int value);
void MarkGroundAhead(int x, int y);

struct TTramplePoint {
  int x, y;
  int weight;  // 1 or 2
};
// The footprint points of a vehicle of that trample kind (1..6) at (x, y) facing dir.
std::vector<TTramplePoint> VehicleTramplePoints(int trampleKind, int x, int y, int dir);
// The same for a vehicle record (its chassis row's trample kind).
std::vector<TTramplePoint> VehicleTramplePoints(const tclovek* vehicle, int x, int y, int dir);

void ClearCoverUnderHex(int x, int y);
void ClearCoverAtEntrance(int x, int y, int bx, int by);
void UpdateMoveDataForUnit(const tclovek* u, int x, int y, int dir);

void RefreshHexNodes(int x, int y, int which);
// Every fifth tick: the regrowth walk over the map (random stream 1).
void TickRandomHexes();

// The developer map-data view: fills debugValue of every hex. mode -1 repeats the last mode.
// Modes whose values belong to other subsystems (path-search marks, sight, visibility) are
// answered through MapDataViewHooks.extraValue, 0 by default.
struct TMapDataViewHooks {
  int32_t (*extraValue)(int mode, int x, int y, int dir) = nullptr;
};
extern TMapDataViewHooks MapDataViewHooks;
extern int MapDataViewMode;
void ShowMapDataView(int mode, int dir);

// The first element on the three hexes two steps ahead of a vehicle, or nullptr.
ObstacleRecord* FindElementAhead(const tclovek* vehicle);
// For rings 2..n around a vehicle: the first element that can be run over and passes a draw
// from random stream 6, or nullptr.
ObstacleRecord* FindElementAround(const tclovek* vehicle, int n);

// The reset routine of this module's state (the remembered view mode).
void ResetGroundCover();

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots MapDataViewHookSlots();
}  // namespace zk
