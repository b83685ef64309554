/*
 * Puts extra tasks in front of a unit's queue, so that the unit does them before its present head
 * task. PrependTask makes each node with the unit's planActive as queue flag, and the pusher then
 * fills in the code and the place. PushClearAreaTasks does this for a whole neighbourhood through
 * the helper PushClearTask.
 */
#include "engine/behaviour/UTaskPushers.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

#include <vector>

namespace zk {

namespace {

uint8_t QueueFlagOf(const tclovek* u) { return u->planActive ? 1 : 0; }

void PushClearTask(pjednotka u, int32_t x, int32_t y, int32_t radius) {
  if (u->tasks && (u->tasks->code == 'M' || u->tasks->code == 'p')) return;
  TTaskNode* t = PrependTask(u, QueueFlagOf(u));
  t->code = '+';
  t->x = x;
  t->y = y;
  t->param1 = radius;
}

}  // namespace

bool PushDeliverCargoTask(pjednotka u, bool force) {
  if (!CanCarryCargo(u)) return false;
  const bool mustDeliver =
      force || (u->kind == kKindPerson && u->person.cargoAmount > 0 && u->person.cargoKind != kMaterialArtifact) ||
      (u->kind == kKindVehicle && VehicleCargoTotal(u) >= 100);
  if (!mustDeliver) return false;
  TTaskNode* t = PrependTask(u, QueueFlagOf(u));
  t->code = 'V';
  t->target = nullptr;
  const tclovek* store = FindNearestStore(u);
  // The task goes in before the store is looked for, so a failed search has to take it out again
  // to leave the queue as it was.
  if (!store) {
    RemoveTask(u, t);
    return false;
  }
  t->x = store->x;
  t->y = store->y;
  return true;
}

bool PushApproachTask(pjednotka u) {
  const TTaskNode* head = u->tasks;
  if (!head) return false;
  // The place is read before PrependTask, because afterwards u->tasks is the new node.
  const int32_t x = head->target ? head->target->x : head->x;
  const int32_t y = head->target ? head->target->y : head->y;
  if (HexDistance(u->x, u->y, x, y) <= 2) return false;
  TTaskNode* t = PrependTask(u, QueueFlagOf(u));
  t->code = 'P';
  t->x = x;
  t->y = y;
  return true;
}

void PushClearAreaTasks(pjednotka u, int32_t x, int32_t y, int32_t radius) {
  PushClearTask(u, x, y, radius);
  // Each unit once, however many of its hexes the rings cross.
  std::vector<const tclovek*> done{u};
  // Ring k starts k steps along direction 4 and takes k steps in each of six directions: radius 2
  // visits 6 + 12 hexes. The centre itself is not visited.
  for (int32_t k = 1; k <= radius; ++k) {
    int32_t c = x + k * HexDX[4];
    int32_t r = y + k * HexDY[4];
    for (int d = 0; d < 6; ++d) {
      for (int32_t step = 0; step < k; ++step) {
        c += HexDX[d];
        r += HexDY[d];
        if (IsHexOutsideMap(c, r)) continue;
        pjednotka other = HexAt(c, r).unit;
        if (!other || (other->kind != kKindPerson && other->kind != kKindVehicle) || !other->unitMode ||
            !IsFriendSide(u, other))
          continue;
        bool seen = false;
        for (const tclovek* v : done) seen = seen || v == other;
        if (seen) continue;
        done.push_back(other);
        PushClearTask(other, x, y, radius);
      }
    }
  }
}

}  // namespace zk
