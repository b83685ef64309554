// The arrivals of the travelling tasks that move material, vehicles and units about: pushing a
// vehicle out of fuel, fetching from a depot, refuelling from a source, teleporting, picking up
// crates and delivering them, driving into a factory, placing a teleport's exit, contaminating a
// deposit, the patrol's and the collector's give-up. Used by the travelling branch of the task
// interpreter only.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

namespace travel_tasks {
void TravelFinish(pjednotka u);
void WaitFor(pjednotka u, int32_t total);
bool IsAtTargetBuilding(const tclovek* u, const tclovek* b);
}  // namespace travel_tasks

namespace travel_arrivals {

// Arrival tests (true when handled).
bool ArriveToPush(pjednotka u);
bool ArriveToFetch(pjednotka u);
bool ArriveToRefuelFrom(pjednotka u);
bool ArriveAtTeleport(pjednotka u);
// 'P' and 's' of a unit the player commands; noPath: the search of this call found no path.
bool PatrolOrCollectGiveUp(pjednotka u, bool noPath);
// 'C' and 'N' of such a unit whose search found no path.
void GiveUpPickUp(pjednotka u);

// Arrival actions.
void CollectOrDeliver(pjednotka u);
void DriveIntoFactory(pjednotka u);
void PlaceTeleportExit(pjednotka u);
void ContaminateDeposit(pjednotka u);
void AttackGroundOnArrival(pjednotka u);

}  // namespace travel_arrivals

// The vehicle's front points at the target within a few hexes (it stands on one of them).
bool IsTargetInFrontOfVehicle(const tclovek* v, const tclovek* target);
// The person stands straight or diagonally behind the vehicle, where it can push it.
bool IsBehindVehicle(const tclovek* p, const tclovek* v);
// Only straight behind it, on the line of its heading.
bool IsStraightBehindVehicle(const tclovek* p, const tclovek* v);
// A carrier giving up a pick-up lets go of the crate it was after.
void ReleaseCargoJob(pjednotka carrier);
// A collector still has a crate of the head task's material that its side can see.
bool HasCollectGoal(const tclovek* u);

}  // namespace zk
