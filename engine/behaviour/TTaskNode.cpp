/*
 * Keeps a unit's tasks as a singly linked list that the unit record owns through its head pointer.
 * The adding functions link a blank node and return it for the caller to fill in, while the
 * finishing, removing and clearing functions delete nodes, so pointers to those nodes must not be
 * kept. A loop is not a separate structure: nodes marked with repeat are rotated to the back as
 * they finish. Other modules reach these operations through the hook tables filled here.
 */
#include "engine/behaviour/TTaskNode.h"

#include "engine/world/RuleTables.h"
#include "engine/world/UDamage.h"

#include <vector>

namespace zk {

namespace {

void ClearHeadPathFlag(pjednotka u) {
  if (u->kind == kKindVehicle) u->vehicle.taskFlag = false;
}

// Any non-zero flag counts as set. A set flag leaves noStop as it was.
void StoreQueueFlag(pjednotka u, uint8_t queueFlag) {
  u->planActive = queueFlag != 0;
  if (queueFlag == 0) u->noStop = 0;
}

bool NeverLoops(TTaskCode code) { return code == '^' || code == '_' || code == 'x' || code == '~'; }

bool IsMoveCode(TTaskCode code) { return code == 'M' || code == 'a'; }

TTaskNode* LastNode(TTaskNode* head) {
  while (head && head->next) head = head->next;
  return head;
}

// The tasks of a queue as independent copies, so that a queue can be copied onto itself.
std::vector<TTaskNode> Snapshot(const tclovek* u) {
  // The copied next pointers still refer to the original nodes, which may be deleted before the
  // copies are used, so they must not be followed.
  std::vector<TTaskNode> copy;
  for (const TTaskNode* t = u->tasks; t; t = t->next) copy.push_back(*t);
  return copy;
}

void AppendCopies(pjednotka to, const std::vector<TTaskNode>& tasks, uint8_t queueFlag) {
  for (const TTaskNode& t : tasks) {
    TTaskNode* n = AppendTask(to, queueFlag);
    n->code = t.code;
    n->x = t.x;
    n->y = t.y;
    n->target = t.target;
    n->param1 = t.param1;
    n->param2 = t.param2;
  }
}

void FreeTasksOfRecord(pjednotka u) { ClearTaskQueue(u); }

// The comma expression runs the installation during static initialisation and yields true just to
// initialise the constant.
[[maybe_unused]] const bool kHooksInstalled = (InstallTaskQueueHooks(), true);

}  // namespace

void InstallTaskQueueHooks() {
  UnitRecordHooks.freeTasks = FreeTasksOfRecord;
  // The health tick orders units out and clears the queues of units that fall or go red.
  DamageHooks.taskCode = [](const tclovek* u, int32_t index) -> int32_t {
    const TTaskNode* t = u ? u->tasks : nullptr;
    // Index 0 is the head. Codes are unsigned bytes, so the -1 for a position past the end cannot
    // be mistaken for one.
    for (; t && index > 0; --index) t = t->next;
    return t ? t->code : -1;
  };
  DamageHooks.clearTasks = ClearTaskQueue;
  DamageHooks.replaceTasks = [](pjednotka u, uint8_t code) { ReplaceTasks(u, 0)->code = code; };
  DamageHooks.prependTask = [](pjednotka u, uint8_t code, uint8_t queueFlag) {
    PrependTask(u, queueFlag)->code = code;
  };
  DamageHooks.finishHeadTask = FinishHeadTask;
}

TTaskNode* NewTaskNode() { return new TTaskNode(); }

int32_t TaskCount(const tclovek* u) {
  int32_t n = 0;
  if (u)
    for (const TTaskNode* t = u->tasks; t; t = t->next) ++n;
  return n;
}

void ClearTaskQueue(pjednotka u) {
  if (!u) return;
  TTaskNode* t = u->tasks;
  u->tasks = nullptr;
  while (t) {
    TTaskNode* next = t->next;
    delete t;
    t = next;
  }
  ClearHeadPathFlag(u);
}

TTaskNode* AppendTask(pjednotka u, uint8_t queueFlag) {
  TTaskNode* node = NewTaskNode();
  if (!u->tasks) {
    u->tasks = node;
    // Tasks added behind an existing head leave the state alone.
    if (u->kind != kKindBuilding) u->state = 1;
  } else {
    LastNode(u->tasks)->next = node;
  }
  StoreQueueFlag(u, queueFlag);
  return node;
}

TTaskNode* PrependTask(pjednotka u, uint8_t queueFlag) {
  TTaskNode* node = NewTaskNode();
  node->next = u->tasks;
  u->tasks = node;
  StoreQueueFlag(u, queueFlag);
  ClearHeadPathFlag(u);
  return node;
}

TTaskNode* ReplaceTasks(pjednotka u, uint8_t queueFlag) {
  // Read before the queue is cleared, because clearing deletes the head.
  const TTaskCode oldHead = u->tasks ? u->tasks->code : ' ';
  ClearTaskQueue(u);
  TTaskNode* node = NewTaskNode();
  u->tasks = node;
  u->plan = 0;
  if (u->kind == kKindPerson || u->kind == kKindVehicle) u->state = 1;
  StoreQueueFlag(u, queueFlag);
  if (u->action == 32 || u->action == 33 || u->action == 34) {
    u->action = 0;
    // Leaves progress at 1 of 2, one short of the total.
    u->actionTotal = 2;
    u->actionDone = 1;
    u->actionFlag = true;
    u->attackTarget = nullptr;
  }
  // With c, M queued, the result is c, new. The returned node is then second, so callers must fill
  // in the returned node and not the head.
  if (oldHead == 'c' || oldHead == 'w') PrependTask(u, 1)->code = oldHead;
  ClearHeadPathFlag(u);
  return node;
}

void FinishHeadTask(pjednotka u, bool force) {
  TTaskNode* head = u->tasks;
  if (!head) return;
  // Looping A, B, C becomes B, C, A. A looping task alone in the queue matches neither branch and
  // stays as head, but the resets below still apply.
  if (force || !head->repeat || NeverLoops(head->code)) {
    u->tasks = head->next;
    delete head;
  } else if (head->next) {
    u->tasks = head->next;
    // Without this cut the moved head would still point at the new head, making a ring that list
    // walks never leave.
    head->next = nullptr;
    LastNode(u->tasks)->next = head;
  }
  u->nervousness = defmicrologic.nervousnessBase;
  u->taskA1 = -1;
  u->taskA2 = -1;
  ClearHeadPathFlag(u);
}

void RemoveTask(pjednotka u, TTaskNode* node) {
  // p addresses the link that leads to the node, so the head and later nodes are unlinked the same
  // way.
  for (TTaskNode** p = &u->tasks; *p; p = &(*p)->next) {
    if (*p != node) continue;
    if (p == &u->tasks) ClearHeadPathFlag(u);
    *p = node->next;
    delete node;
    return;
  }
}

void RemoveTaskWithTarget(pjednotka u, pjednotka target, TTaskCode code) {
  for (TTaskNode* t = u->tasks; t; t = t->next) {
    if (t->target == target && t->code == code) {
      RemoveTask(u, t);
      // The node t is deleted by now, so the walk cannot continue from it.
      return;
    }
  }
}

bool HasTaskWithTarget(pjednotka u, pjednotka target, TTaskCode code) {
  for (const TTaskNode* t = u->tasks; t; t = t->next)
    if (t->target == target && t->code == code) return true;
  return false;
}

void ClearRepeatFlags(pjednotka u) {
  for (TTaskNode* t = u->tasks; t; t = t->next) t->repeat = 0;
}

void SetRepeatFlags(pjednotka u) {
  if (u->kind == kKindPerson && u->person.container && u->person.container->kind == kKindBuilding) return;
  for (TTaskNode* t = u->tasks; t; t = t->next) t->repeat = 1;
}

bool CloseTaskLoop(pjednotka u, int32_t x, int32_t y, TTaskCode code, bool skipLast) {
  if (!IsMoveCode(code)) {
    // Only the head's mark is tested, so a loop further back survives a non-move order.
    if (u->tasks && u->tasks->repeat) ClearRepeatFlags(u);
    return false;
  }
  if (TaskCount(u) < 2) return false;

  TTaskNode* previous = nullptr;
  TTaskNode* match = nullptr;
  for (TTaskNode* t = u->tasks; t; t = t->next) {
    // With skipLast the final node is not compared, so a move already queued does not match
    // itself.
    if (skipLast && !t->next) break;
    const bool byTarget = t->target && u->attackTargetId != 0 && t->target->id == u->attackTargetId;
    const bool byPlace = x != 0 && t->x == x && t->y == y;
    const bool sameCode = t->code == code || (IsMoveCode(t->code) && IsMoveCode(code));
    if ((byTarget || byPlace) && sameCode) {
      match = t;
      break;
    }
    previous = t;
  }
  // previous is the node before the match, or the last node examined when nothing matched.
  if (previous && previous->repeat) {
    // A looping node before the match, or last examined without one, means a loop already exists;
    // it is dissolved.
    ClearRepeatFlags(u);
    return false;
  }
  if (!match) return false;

  TTaskNode* last = LastNode(u->tasks);
  const bool lastButOne = match->next == last;
  // For A, B, C, B with skipLast the loop starts at the first B, so A runs once and drops out. For
  // A, B, B the match is directly before the last node, so the whole queue loops.
  TTaskNode* start = (match == last || (skipLast && lastButOne)) ? u->tasks : match;
  for (TTaskNode* t = start; t; t = t->next) {
    if (t->code == 'M') t->code = 'a';
    t->repeat = 1;
  }
  return true;
}

void MoveTaskQueue(pjednotka from, pjednotka to) {
  if (!from) return;
  const std::vector<TTaskNode> tasks = Snapshot(from);
  const uint8_t flag = from->planActive ? 1 : 0;
  // The source is emptied even without a target: its tasks are handed on, not kept.
  ClearTaskQueue(from);
  if (to) AppendCopies(to, tasks, flag);
}

void CopyTaskQueue(pjednotka from, pjednotka to, bool clearFirst) {
  if (!from || !to) return;
  // Taking the snapshot first lets both units be the same: A, B without clearing becomes A, B, A,
  // B, whereas walking the live list while appending to it would never end.
  const std::vector<TTaskNode> tasks = Snapshot(from);
  const uint8_t flag = from->planActive ? 1 : 0;
  if (clearFirst) ClearTaskQueue(to);
  AppendCopies(to, tasks, flag);
}

}  // namespace zk
