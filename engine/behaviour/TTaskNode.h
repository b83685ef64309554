// The task queue of a unit: what it is to do next, in order. Orders and scripts put tasks in;
// the task interpreter works on the head and finishes it. A task may be part of a loop: a
// finished looping head goes back to the end of the queue.
//
// Unit record fields kept here: `tasks` (the head), `planActive` (the queue flag: 1 for tasks of
// orders and scripts, 0 for tasks a unit gives itself), `noStop` (the second queue flag, cleared
// with every own task), `state` (the new-orders mark), `plan` (the path state), `taskA1` and
// `taskA2` (reset to -1 whenever a head finishes), `nervousness`, and a vehicle's `taskFlag`
// (the head-path flag, cleared whenever the head changes).
#pragma once
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

// Task codes are single bytes: printable characters and a few bytes above 127.
using TTaskCode = uint8_t;

struct TTaskNode {
  TTaskCode code = ' ';
  int32_t x = 0;             // hex column of the task's place, 0 when it has none
  int32_t y = 0;             // hex row
  pjednotka target = nullptr;
  int32_t param1 = 0;
  int32_t param2 = 0;
  TTaskNode* next = nullptr;
  uint8_t repeat = 0;        // 1: part of a loop
};

// The unit has a head task of that code.
inline bool HeadTaskIs(const tclovek* u, TTaskCode c) { return u && u->tasks && u->tasks->code == c; }

// A node with code " " and every other field 0.
TTaskNode* NewTaskNode();

// Frees every task of the unit; a vehicle's head-path flag is cleared. Nothing for no unit.
void ClearTaskQueue(pjednotka u);
// A new node at the end. An empty queue of a unit that is not a building sets the new-orders
// mark to 1. The queue flag is stored (0 also clears the second queue flag).
TTaskNode* AppendTask(pjednotka u, uint8_t queueFlag);
// A new node in front of the head; stores the queue flag as AppendTask; clears a vehicle's
// head-path flag.
TTaskNode* PrependTask(pjednotka u, uint8_t queueFlag);
// Clears the queue and makes a new node its only task. A unit whose head was the movement-mode
// task "c" or "w" keeps it in front of the new one. Ends the actions 32, 33 and 34.
TTaskNode* ReplaceTasks(pjednotka u, uint8_t queueFlag);
// Frees the head, or, when it loops (and force is clear), moves it to the end of the queue. The
// codes "^", "_", "x" and "~" never loop. Resets nervousness and the per-task fields.
void FinishHeadTask(pjednotka u, bool force);
// Unlinks and frees the node; nothing when it is not in the unit's queue.
void RemoveTask(pjednotka u, TTaskNode* node);
// Removes the first task with this target and this code.
void RemoveTaskWithTarget(pjednotka u, pjednotka target, TTaskCode code);
bool HasTaskWithTarget(pjednotka u, pjednotka target, TTaskCode code);
void ClearRepeatFlags(pjednotka u);
// Every task loops, except for a person inside a building (its queue is left alone).
void SetRepeatFlags(pjednotka u);
// Turns a queue of added moves into a patrol loop when the move just added (x, y) returns to a
// point of the queue; clears an existing loop instead. True when a loop was made.
bool CloseTaskLoop(pjednotka u, int32_t x, int32_t y, TTaskCode code, bool skipLast);
// Moves every task of from, head first, to the end of to's queue (without repeat flags) and
// empties from's queue.
void MoveTaskQueue(pjednotka from, pjednotka to);
// Appends a copy of every task of from to to's queue (without repeat flags), clearing to's queue
// first when asked. Nothing when either unit is missing.
void CopyTaskQueue(pjednotka from, pjednotka to, bool clearFirst);

// Number of tasks in the queue.
int32_t TaskCount(const tclovek* u);

// Makes the unit table free the task queue of every record it frees, and gives the health tick
// its queue operations. Done once at start-up
// (and by this file's own static registration).
void InstallTaskQueueHooks();

}  // namespace zk
