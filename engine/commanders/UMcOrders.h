// The orders a commander gives its units. Every one is an order text sent to the order queue as
// the game's own order, so that it reaches the units at the same tick on every machine, exactly
// as a player's order would. An order "in front of" a unit's tasks has no text of its own; the
// commanders send it in place of the unit's tasks, and the step that gave the unit its route
// gives the route again once the unit is idle.
#pragma once
#include <cstdint>

#include "engine/behaviour/TTaskNode.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// A move ('M') or attack-move ('a') to x, y behind the unit's tasks.
void McSendMove(const tclovek* u, TTaskCode code, int32_t x, int32_t y);
// The unit's queue holds a task of the move code at x, y ('^' counts as 'a').
bool McQueueHasMove(const tclovek* u, TTaskCode code, int32_t x, int32_t y);
// Halting: when the head of the queue is a move or an attack-move, the queue becomes one "4".
void McHalt(const tclovek* u);
// One task "4" (halt, make way) in place of the unit's tasks.
void McSendMakeWay(const tclovek* u);
// An order on a target unit in place of the unit's tasks: 'A' attack, 'E' get into a vehicle,
// 'r' help or repair a building (help while it is under construction), kOrderEnterBuilding.
constexpr uint8_t kOrderEnterBuilding = 135;
void McSendOnTarget(const tclovek* u, uint8_t code, const tclovek* target);
// 'B' build (x, y, building type, direction).
void McSendBuild(const tclovek* u, int32_t x, int32_t y, int32_t type, int32_t dir);
// 'b' upgrade with the wanted kind, 'i' research a technology.
void McSendWithParameter(const tclovek* u, uint8_t code, int32_t par);

// A task of the fighting and care commanders, behind the unit's tasks (add) or in place of them,
// by its task code: 'M' (to x, y, or on a target), 'a', 'U', 'u', 'e', 'E', '!' (par: the class),
// 'l' heal, 'r' repair a vehicle, 'o' repair a building.
void McSendTask(const tclovek* u, TTaskCode code, bool add, const tclovek* target = nullptr, int32_t x = 0,
                int32_t y = 0, int32_t par = 0);
// 'M' into a map area (the area as the task's second parameter).
void McSendToArea(const tclovek* u, int32_t area, bool add);

// The orders sent since the counter was last reset (tests and the headless runner read it).
int32_t McOrdersSent();
void ResetMcOrdersSent();

}  // namespace zk
