// Placing units and map objects on the hex map: every hex of a body names its occupant, the
// hexes around the body learn on which side a body lies, and the sides that see the body are
// counted. Also the free-place tests, the map-object table and the sight refresh around a hex.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk {

struct ObstacleRecord;

// Body flags (the hex's `occupancy`) and obstacle flags (its `blockFlags`).
enum : uint8_t {
  kBodyRowStart = 1, kBodyUnitHex = 2, kBodyObjectRowStart = 4, kBodyObjectHex = 8,
  kObstacleNear = 2, kObstacleUnder = 8,
};

// One hex of a body and one blocked-side bit written around it.
struct TBodyHex {
  int32_t x, y;
};
struct TRingBit {
  int32_t x, y;
  uint8_t dir;  // the bit of this direction is set on the hex
};
// The body hexes (position first, hexes off the map left out) and the blocked-side bits of a
// unit of the given body kind standing at (x, y) facing dir.
void UnitBodyLayout(const tclovek* u, int32_t x, int32_t y, int32_t dir,
                    std::vector<TBodyHex>& body, std::vector<TRingBit>& ring);

void PlaceUnitFootprint(pjednotka u, bool withSight);
void PlaceUnitWithEntrance(pjednotka u, bool withSight);
void PutUnitOnMap(pjednotka u, bool withSight);
void RemoveUnitFootprint(pjednotka u, bool withSight);
void RemoveUnitWithEntrance(pjednotka u, bool withSight);
void TakeUnitOffMap(pjednotka u, bool withSight);
// Adds or withdraws the unit's sight circle at each position its body is written at, as placing
// and removing it do.
void ApplySightAtEachPosition(pjednotka u, bool add);

bool IsHexFree(int32_t x, int32_t y);
bool IsUnitFootprintFree(const tclovek* u);
// Stream 15 draws the tries.
bool PlaceUnitNearFree(pjednotka u, int32_t radius);

// The map-object table (1-based, at most 1500 objects; an object's index equals its slot).
constexpr int32_t kMaxMapObjects = 1500;
extern ObstacleRecord* MapObjects[kMaxMapObjects + 1];
extern int32_t MapObjectCount;
// The body kind of a map object: 0 the element's own shape, 1 one hex, 3 seven hexes.
int32_t MapObjectBodyKind(const ObstacleRecord* o);
void PlaceMapObjectOnHex(ObstacleRecord* o);
// False when the table is full; the object is then not placed.
bool AddMapObject(ObstacleRecord* o);
void RemoveMapObjectFromHex(ObstacleRecord* o);
void RemoveMapObject(ObstacleRecord* o);

bool CanUnitSeeHex(const tclovek* u, int32_t x, int32_t y, int32_t extra);
void RefreshSightNearHex(const tclovek* u, int32_t x, int32_t y, int32_t extra, bool add);
// A change of what stands on a hex (an environment element made or removed): the sight of every
// placed unit within 30 hexes of it is taken away before `change` and given again after, the same
// units both times, so that each count of seeing units stays balanced.
void ChangeSightAroundHex(int32_t x, int32_t y, const std::function<void()>& change);
pjednotka FindNearestFreeHumanOfSide(int32_t x, int32_t y, int32_t side);
void RefreshClassFourSight(int32_t side);
// The sort stamp := the current tick, for a person less its importance.
void StampUnitTick(pjednotka u);

}  // namespace zk
