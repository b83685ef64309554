// The goals of a person's search: before the search runs, the head task is turned into goal
// marks. Every hex where the task can be carried out gets mark 0, hexes where it can be carried
// out less well a penalty (1..254); the search finds the cheapest by cost + 5 x mark.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/behaviour/USearchContext.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The families of goals a head task code sets up for a person; None for a code without goals.
enum class TPeopleSetUpKind {
  None, FiringPositions, Spread, BehindVehicle, Job, GoTo, Entrance, MakeWay, Build, CrateNeighbours,
  VehicleEntry, Beside, Crate, SingleHex, NearTarget, Delivery, CollectDeliver, Flee,
};
TPeopleSetUpKind PeopleSetUpKind(uint8_t code);

// Resets the context (except for the job codes), marks the goals of the head task, pushes the
// start and sets the goal point. A head code without goals marks nothing and pushes no start.
void SetUpPeopleSearch(SearchContext& c, pjednotka unit);

// Lowers the mark of a cell (people's tables); cells off the grid are ignored.
void LowerCellMark(SearchContext& c, int32_t x, int32_t y, int32_t mark);
// Sets the mark of a cell.
void SetCellMark(SearchContext& c, int32_t x, int32_t y, int32_t mark);
inline uint8_t CellMark(const SearchContext& c, int32_t x, int32_t y) {
  return IsOnSearchGrid(x, y) ? c.goalMarks[SearchCellIndex(x, y)] : kNoGoalMark;
}

// Calls f(x, y) for each hex of the ring of radius r that lies on the map, and for each hex of
// map area n (1..AreaCount) that lies on the map.
template <typename F>
void ForEachMapRingHex(int32_t x, int32_t y, int32_t r, F&& f);
template <typename F>
void ForEachMapAreaHex(int32_t n, F&& f);

// The markers.
void MarkHexGoal(SearchContext& c, const tclovek* unit, int32_t x, int32_t y);
void MarkSingleHexGoal(SearchContext& c, int32_t x, int32_t y);
void MarkAreaGoal(SearchContext& c, int32_t n);
void MarkNeighbourGoals(SearchContext& c, int32_t x, int32_t y, int32_t mark);
void MarkSixNeighbours(SearchContext& c, int32_t x, int32_t y, int32_t mark);
// SUBST_TARGET_COUNT rings around a blocked goal, ring r lowered to r x SUBST_TARGET_INCR.
void MarkSubstituteRings(SearchContext& c, int32_t x, int32_t y);
// The radius of MarkSpreadGoals is kept to 12: the marks are 250 - 20 x ring.
constexpr int32_t kMaxSpreadRadius = 12;
// Cells that the make-way markers grow around a served vehicle's path.
constexpr int32_t kMaxMakeWayCells = 100;

void MarkSpreadGoals(SearchContext& c, int32_t x, int32_t y, int32_t r);
void MarkNearTargetGoals(SearchContext& c, const tclovek* target);
void MarkBuildingBorderGoals(SearchContext& c, const tclovek* building, int32_t mark);
void MarkBuildingEntranceGoals(SearchContext& c, const tclovek* building);
void MarkUnitAdjacentGoals(SearchContext& c, const tclovek* target, int32_t mark);
void MarkTouchGoals(SearchContext& c, const tclovek* target, int32_t x, int32_t y, int32_t mark);
void MarkFiringPositions(SearchContext& c, const tclovek* unit, const tclovek* target, int32_t x, int32_t y,
                         int32_t mark);
// A unit target that the shooter's side cannot see under the fog: the shooter goes up to it.
bool IsFiringTargetUnseen(const tclovek* unit, const tclovek* target);
// The ring walk of the firing positions around (x, y): write(x, y, mark) for each cell in range
// with a line of fire (weapon kinds 1, 2, 3, 5 and 8 need one).
void WalkFiringPositions(const tclovek* unit, const tclovek* target, int32_t x, int32_t y, int32_t mark,
                         const std::function<void(int32_t, int32_t, int32_t)>& write);
// The firing positions of that walk, each packed as (dx + 128) | (dy + 128) << 8 | penalised << 16
// (dx, dy from (x, y); penalised: less than a hex of slack against a target that is no building).
const std::vector<uint32_t>& FiringPositionCells(const tclovek* unit, const tclovek* target, int32_t x, int32_t y);
// The walks an idle unit's job search makes afresh (those not kept) are metered per tick of the
// unit loop, apart from the path-search budget: a tick grants kFreshFiringWalksPerTick of them
// (RefillFreshFiringWalks, at the start of every tick, so nothing of it is carried into the next).
// While MeterFreshFiringWalks is set, a walk asked for when none is left is not made: it marks
// nothing and raises FreshFiringWalkRefused, and the job search is refused like a search over
// the path-search budget (the unit waits and asks again next tick). Kept walks are always free.
constexpr int32_t kFreshFiringWalksPerTick = 400;
extern int32_t FreshFiringWalksLeft;
extern bool MeterFreshFiringWalks;
extern bool FreshFiringWalkRefused;
// How many walks the meter refused since the count was last set to 0 (for the benchmarks; the
// game never reads it).
extern int64_t FreshFiringWalkRefusals;
void RefillFreshFiringWalks();
// While on (the unit loop's stepping pass), a walk is kept for the attackers and ticks after it,
// as long as the map and the buildings and map objects on it stay as they were.
void KeepFiringWalks(bool on);
// Set (the game), a walk over even ground is the one walk of its weapon and target height made
// once; cleared, every walk goes over the hexes (the reference the shortcut is compared with).
extern bool FiringWalksOnEvenGround;
void ForgetFiringWalks();
// Which walks are kept decides which ones a job search makes afresh, and so, over the tick's fresh
// walks, which units wait: a saved game keeps the keys of the kept walks and the tick of the unit
// loop each was last asked for (none while the map or its blockers changed since the walks were
// made, when they would go at their next use). The walks themselves are made again when next asked
// for, free as they were kept.
constexpr size_t kKeptFiringWalks = 8192;  // at most, at once
struct TKeptFiringWalk {
  int32_t x, y, range, minRange, leftOutA, leftOutB, lineOfFire;
  uint32_t used;
};
struct TKeptFiringWalks {
  uint32_t tick = 0;  // the unit loop's count of ticks that the used ticks are read against
  std::vector<TKeptFiringWalk> walks;  // in the order of their keys
};
TKeptFiringWalks KeptFiringWalks();
void RestoreKeptFiringWalks(const TKeptFiringWalks& kept);
void MarkVehicleEntryGoals(SearchContext& c, const tclovek* target);
void MarkBehindVehicleGoals(SearchContext& c, const tclovek* target);
void MarkMakeWayGoals(SearchContext& c, const tclovek* unit);
// The flee goal away from the threat point and from the enemies around; people and vehicles.
void MarkFleeGoal(SearchContext& c, const tclovek* unit, const tclovek* target, int32_t x, int32_t y);
// The cells of a building's relative hex list, absolute.
bool IsInBuildingList(const tclovek* building, const HexList* list, int32_t x, int32_t y);

// The angle slots of ring n, side p, position q covered by a ring cell (slot numbers modulo 120).
int32_t RingSpanLow(int32_t n, int32_t p, int32_t q);
int32_t RingSpanHigh(int32_t n, int32_t p, int32_t q);

// A person cannot stand on the hex: impassable, or held by a unit that does not give way.
bool IsHexBlockedForPerson(const tclovek* unit, int32_t x, int32_t y);

}  // namespace zk

#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"

namespace zk {

template <typename F>
void ForEachMapRingHex(int32_t x, int32_t y, int32_t r, F&& f) {
  ForEachRingHex(x, y, r, [&](int cx, int cy) {
    if (!IsHexOutsideMap(cx, cy)) f(cx, cy);
  });
}

template <typename F>
void ForEachMapAreaHex(int32_t n, F&& f) {
  if (n < 1 || n > AreaCount || !Areas[n] || !Areas[n]->cells) return;
  const TAreaBitmap& a = *Areas[n]->cells;
  for (int32_t j = 0; j < a.height; ++j)
    for (int32_t i = 0; i < a.width; ++i) {
      const int32_t x = a.x0 + i, y = a.y0 + j;
      if ((a.cells[static_cast<size_t>(i + j * a.width)] & 1) && !IsHexOutsideMap(x, y)) f(x, y);
    }
}

}  // namespace zk
