// The move commander: leads a group along a list of waypoints, optionally keeping the group
// together, and ends when every unit has reached the last waypoint or no unit is left. Units that
// block its way are asked to make way (friends), attacked (enemies) or boarded (empty vehicles).
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// The option bytes of a move commander.
enum : int {
  kMcMoveWait = 1,
  kMcMoveThrough = 2,
  kMcMoveWaitWp = 3,
  kMcMoveDontShoot = 4,
  kMcMoveDontCapture = 5,
  kMcMoveAggressive = 6,
  kMcMoveOwnStuck = 7,
};

// At creation: option 1 switches on option 3; with units, every unit starts on waypoint 1,
// ready, with an empty queue.
void StartMcMove(int slot);
void McMoveTick(int slot);
// The state of a unit appended at position pos (1-based).
void McMoveInitUnit(int slot, int pos);
// The movement code: the moving unit of a move commander is blocked by another unit.
void McMoveHandleBlocker(int32_t commander, pjednotka mover, pjednotka blocker);
// The movement code: a unit of a move commander is stuck; kept when none is recorded yet.
void McMoveRecordStuck(int32_t commander, int32_t unitId);

}  // namespace zk
