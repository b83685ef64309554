#include "engine/behaviour/UBoarding.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UExperience.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"

namespace zk {

namespace boarding {

constexpr int32_t kEventVehicleCaptured = 13;
constexpr int32_t kTigerClass = 14;

bool KeepsAim(TTaskCode c) { return c == 'E' || c == 'O' || c == 'U' || c == 'X' || c == 'l' || c == 'r'; }

void RedirectTasks(pjednotka u, pjednotka old, pjednotka newUnit, const TTaskKeepSet& keep) {
  if (newUnit) {
    for (TTaskNode* t = u->tasks; t; t = t->next)
      if (t->target == old && !KeepsAim(t->code)) t->target = newUnit;
    return;
  }
  for (;;) {
    TTaskNode* t = u->tasks;
    while (t && t->target != old) t = t->next;
    if (!t || keep.test(t->code)) return;
    RemoveTask(u, t);
  }
}

void RedirectMaster(pjednotka p, pjednotka old, pjednotka newUnit) {
  if (newUnit && p->person.class_ == kTigerClass)
    p->person.tamer = newUnit;
  else if (IsVehicleUnit(old) && old->vehicle.chassis == 31 && old->vehicle.driver && old->vehicle.driver->lives > 0 &&
           old->lives > 0)
    p->person.tamer = old->vehicle.driver;
  else if (old->lives <= 0) {
    p->person.tamer = nullptr;
    if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(p);
  }
  if (p->modeX == -1 && p->modeY == old->id) {
    if (newUnit) {
      p->modeY = newUnit->id;
    } else {
      p->modeX = p->x;
      p->modeY = p->y;
    }
  }
}

}  // namespace boarding

void RedirectUnitReferences(pjednotka old, pjednotka newUnit, const TTaskKeepSet& keep) {
  if (!old || old == newUnit) return;
  // Units inside others are visited too: their tasks and links must not keep a unit that is gone.
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const pjednotka u = UnitTable[id];
    if (!u) continue;
    if (u->actionTarget == old) u->actionTarget = newUnit;
    if (u->attackTarget == old) {
      u->attackTarget = newUnit;
      u->attackTargetId = newUnit ? newUnit->id : 0;
    }
    if (IsPersonUnit(u) && u->lastHealer == old) u->lastHealer = nullptr;
    if (u->transport == old) u->transport = newUnit;
    if (IsPersonUnit(u) && u->person.tamer == old) boarding::RedirectMaster(u, old, newUnit);
    boarding::RedirectTasks(u, old, newUnit, keep);
    if (IsVehicleUnit(u) && u->vehicle.control == 2)
      for (int i = 1; i <= 9; ++i)
        if (pjednotka s = u->vehicle.parts[i]; s && s->attackTarget == old) s->attackTarget = newUnit;
  }
  if (OrderHooks.replacePictures) OrderHooks.replacePictures(old, newUnit);
}

void TransferUnitToSide(pjednotka captor, pjednotka captured) {
  if (!captor || !captured) return;
  if (captor->side != captured->side) {
    UnitsChanged = true;
    captured->unitMode = true;
    const int32_t oldSide = captured->side;
    captured->side = captor->side;
    const int32_t oldId = MoveUnitToNextIdentifier(captured);
    if (SideAttitude(oldSide, captor->side) == 2 && IsPersonUnit(captor)) AddExperience(captor, 3, 1000 * 3);
    if (OrderHooks.sideStatEvent) {
      OrderHooks.sideStatEvent(2, oldSide, captor->side);
      OrderHooks.sideStatEvent(4, captor->side, oldSide);
    }
    captured->mcId = 0;
    RedirectUnitReferences(captured, nullptr, TTaskKeepSet{});
    ClearTaskQueue(captured);
    OrderScriptEvent(boarding::kEventVehicleCaptured, {captured->id, oldId, oldSide, captor->id});
    for (int16_t& m : captured->unsuitable) m = -1;
    if (captor->mcId > 0 && OrderHooks.commanderCapture) OrderHooks.commanderCapture(captor, captured);
  }
  if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(captured);
}

int32_t MoveUnitToNextIdentifier(pjednotka u) {
  const int32_t oldId = u->id;
  if (oldId > 0 && UnitCount < kMaxUnits && UnitTable[oldId] == u) {
    const int32_t newId = ++UnitCount;
    UnitTable[newId] = u;
    UnitTable[oldId] = nullptr;
    u->id = static_cast<int16_t>(newId);
    UnitsChanged = true;
    if (OrderHooks.movePortrait) OrderHooks.movePortrait(oldId, newId);
  }
  return oldId;
}

bool FindExitHex(const tclovek* v, int32_t& column, int32_t& row) {
  if (!v) return false;
  static constexpr int32_t kByDirection[6] = {3, 2, 1, 0, 1, 2};
  int32_t best = 250;
  bool found = false;
  for (int i = 0; i < 6; ++i) {
    const int a = (v->dir + i) % 6, b = (v->dir + i + 5) % 6;
    const int32_t x = v->x + HexDX[a] + HexDX[b], y = v->y + HexDY[a] + HexDY[b];
    int32_t cost = HexEntryCost(x, y, b);
    if (cost <= 0) continue;
    if (i == 2 || i == 5) cost /= 2;
    cost += kByDirection[a];
    if (cost < best) {
      best = cost;
      column = x;
      row = y;
      found = true;
    }
  }
  return found;
}

bool FindFreeDirection(const tclovek* u, int32_t& direction) {
  if (!u) return false;
  static constexpr int kTurns[6] = {0, -1, 1, -2, 2, 3};
  for (int t : kTurns) {
    const int d = ((u->dir + t) % 6 + 6) % 6;
    direction = d;
    const int32_t x = u->x + HexDX[d], y = u->y + HexDY[d];
    if (IsHexFree(x, y) && UnitHexCost(u, x, y, d) > 0) return true;
  }
  return false;
}

}  // namespace zk
