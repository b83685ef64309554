// References between units: when one unit takes the place of another (a captured vehicle with a
// new identifier) or disappears, every pointer at it is moved or cleared in one pass; and the
// capture of a unit by another side.
#pragma once
#include <bitset>

#include "engine/world/UUnitTable.h"

namespace zk {

// Task codes whose tasks stay aimed at a unit that disappears without a successor.
using TTaskKeepSet = std::bitset<256>;

// Every reference to old points to newUnit, or is cleared when newUnit is none.
void RedirectUnitReferences(pjednotka old, pjednotka newUnit, const TTaskKeepSet& keep);
// The captured unit goes over to the captor's side under a new identifier, when one is free
// (identifiers go up to 2000; with none free it keeps its own), loses its tasks and its commander,
// and the script hears of it (event 13: new identifier, old identifier, old side, captor).
void TransferUnitToSide(pjednotka captor, pjednotka captured);
// A captured or hacked unit moves to the next identifier of the table (its portrait with it), only
// while the table has one left; otherwise it keeps its own. Returns the identifier it had.
int32_t MoveUnitToNextIdentifier(pjednotka u);

// A person on the map gets into an empty vehicle, capturing it when it is of another side; the
// vehicle takes over the person's remaining tasks and stands for it in every reference.
void BoardVehicle(pjednotka person, pjednotka vehicle);
// A person already off the map (inside a factory) becomes the driver of a new vehicle, which takes
// the person's side.
void SeatDriver(pjednotka person, pjednotka vehicle);
// The person leaves its vehicle or building onto the hex; it takes the container's tasks with it
// (only its own delivery task when the container was to bring it somewhere).
void LeaveContainer(pjednotka person, int32_t column, int32_t row);
// The occupant of a vehicle (or the first one of a building) leaves onto the best exit hex.
void EjectOccupant(pjednotka v);

// The best hex two steps from a vehicle or building for its occupant to leave onto; false when
// none can be entered.
bool FindExitHex(const tclovek* v, int32_t& column, int32_t& row);
// The first direction whose neighbour the unit can enter, searched facing, left, right, two left,
// two right, back; false (with the back direction) when the unit is boxed in.
bool FindFreeDirection(const tclovek* u, int32_t& direction);

}  // namespace zk
