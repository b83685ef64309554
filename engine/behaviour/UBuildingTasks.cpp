// The tasks of a person inside a building (training, leaving, linking a remote vehicle), the end
// of a class change and the release of a vehicle a factory has built.
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UIdleBehaviour.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UHints.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

void RebuildStatusMarkers();

namespace building_tasks {

TTaskNode* PushInFront(pjednotka u, TTaskCode code, pjednotka target = nullptr) {
  TTaskNode* n = PrependTask(u, u->planActive ? 1 : 0);
  n->code = code;
  n->target = target;
  return n;
}

bool IsSpecialistClass(int32_t cls) { return cls == 5 || cls == 8 || cls == 9; }

bool IsGarrisonKind(int32_t kind) { return kind == 4 || kind == 5 || kind == 31 || kind == 35; }

void ReplaceBuilding(pjednotka c) {
  RemoveUnitWithEntrance(c, false);
  RecomputeBuildingStats(c);
  PlaceUnitWithEntrance(c, false);
}

// '!': training into another class.
void ChangeClass(pjednotka p, pjednotka c) {
  TTaskNode* t = p->tasks;
  if (p->person.cargoKind == 4) {
    PushInFront(p, 'e', c);
    PushInFront(p, 'u');
    return;
  }
  int32_t cls = t->param1;
  if (CanTrainAs(p, c, cls)) {
    const int32_t limit = GetSideSpecialSoldierLimit(p->side);
    const int32_t cap = std::abs(limit);
    const int32_t side = p->side <= 8 ? p->side : 0;
    if (!IsSpecialistClass(cls) || SideTickSummary[side].specialists < cap) {
      p->person.otherA = cls;
      SetUnitAction(p, 22, 0, 100);
      if (IsSpecialistClass(cls)) ++SideTickSummary[side].specialists;
    } else {
      const int32_t text = limit < 0 ? 416 : 415;
      if (p->side == LocalSide()) TaskHint(text, cap, p, 10000);
      TaskSideText(p->side, text, cap, 5000);
    }
  }
  FinishHeadTask(p, false);
}

// The free hex of the ring around c nearest to (x, y), the first of the ring on a tie; false when
// the whole ring is taken.
bool FreeBorderHexNear(const tclovek* c, int32_t x, int32_t y, int32_t& bx, int32_t& by) {
  if (!c->building.border) return false;
  int32_t best = INT32_MAX;
  for (const HexOffset& o : c->building.border->pairs) {
    const int32_t hx = c->x + o.x, hy = c->y + o.y;
    if (IsHexOutsideMap(hx, hy) || HexEntryCost(hx, hy, 6) <= 0) continue;
    if (const int32_t d = HexDistance(hx, hy, x, y); d < best) {
      best = d;
      bx = hx;
      by = hy;
    }
  }
  return best != INT32_MAX;
}

// Whether u, standing on an exit of c, will never make way for a person leaving c: a crate, or a
// person waiting there to come into c (who waits for the room the leaving one would make).
bool StaysOnExit(const tclovek* u, const tclovek* c) {
  if (!u) return false;
  if (u->kind == kKindCrate) return true;
  return IsPersonUnit(u) && u->tasks && u->tasks->code == 'e' && u->tasks->target == c;
}

// 'u': out through the first free exit. With every exit taken and one of them by something that
// never makes way (StaysOnExit), the person steps out beside the building next to it instead, so
// that nobody stays shut in for good.
void LeaveBuilding(pjednotka p, pjednotka c) {
  const HexList* exits = c->building.entrance;
  int32_t ex = 0, ey = 0;
  bool found = false;
  bool holdingBlocker = false;
  const tclovek* crate = nullptr;
  if (exits)
    for (const HexOffset& o : exits->pairs) {
      const int32_t x = c->x + o.x, y = c->y + o.y;
      if (IsHexOutsideMap(x, y)) continue;
      if (HexEntryCost(x, y, 6) > 0) {
        ex = x;
        ey = y;
        found = true;
        break;
      }
      const tclovek* other = HexAt(x, y).unit;
      if (other && other->state == 4) holdingBlocker = true;
      if (StaysOnExit(other, c) && !crate) crate = other;
    }
  if (!found && crate) found = FreeBorderHexNear(c, crate->x, crate->y, ex, ey);
  if (!found) {
    ClearBuildingEntrances(p);
    if (!holdingBlocker) LoopExclamation(p, 9, 29, false);
    return;
  }
  p->x = ex;
  p->y = ey;
  NoteUnitHex(p);
  if (p->planActive) {
    p->modeX = ex;
    p->modeY = ey;
  }
  const bool crawled = p->person.crawl;
  p->person.crawl = false;
  p->footprintKind = 1;
  SetUnitAction(p, 0, 0, 0);
  TakeUnitOutOfContainer(c, p);
  FinishHeadTask(p, false);
  ReplaceBuilding(c);
  RecomputeHumanStats(p);
  PutUnitOnMap(p, true);
  if (crawled) {
    p->dir = static_cast<uint8_t>(HexDirectionTo(c->x, c->y, p->x, p->y));
    PushInFront(p, 'c');
  }
  RecountRemoteLinks(p);
  TaskScriptEvent(29, 2, c->id, p->id);
}

}  // namespace building_tasks

void ExecuteTaskInBuilding(pjednotka p) {
  using namespace building_tasks;
  if (!IsPersonUnit(p)) return;
  pjednotka c = p->person.container;
  TTaskNode* t = p->tasks;
  if (!t) {
    // A garrison reacts by itself.
    if (IsBuildingUnit(c) && IsGarrisonKind(BuildingKindOf(c))) IdleUnitTick(p);
    return;
  }
  switch (t->code) {
    case '!':
      if (!IsBuildingUnit(c)) {
        FinishHeadTask(p, false);
        return;
      }
      ChangeClass(p, c);
      return;
    case '[': return;
    case 'H': FinishHeadTask(p, false); return;
    case 'u': LeaveBuilding(p, c); return;
    case 130:
      if (CanControlMoreVehicles(p) && LinkRemoteVehicle(t->target, p)) RebuildStatusMarkers();
      FinishHeadTask(p, false);
      return;
    default: break;
  }
  if ((t->code == 'e' && t->target == c) || t->code == '^' || t->code == '~') {
    FinishHeadTask(p, false);
    return;
  }
  if (t->code == '<' && IsBuildingUnit(c) && ((c->tasks && c->tasks->code == '<') || c->transport)) t->target = c;
  PushInFront(p, 'u');
}

void SetHumanClass(pjednotka p, int32_t cls) {
  using namespace building_tasks;
  if (!IsPersonUnit(p)) return;
  p->person.cargoKind = 0;
  p->person.class_ = static_cast<uint8_t>(cls);
  p->person.activeAttack = 1;
  if (TaskInterpreterHooks.personClassChanged) TaskInterpreterHooks.personClassChanged(p);
  pjednotka c = p->person.container;
  if (IsBuildingUnit(c) && c->building.base > 0) RecomputeBasePower(c->building.base);
  if (p->placed && !c) {
    TakeUnitOffMap(p, true);
    RecomputeHumanStats(p);
    PutUnitOnMap(p, true);
  } else {
    RecomputeHumanStats(p);
  }
  if (p->placed && c && c->placed && (IsVehicleUnit(c) || IsGarrisonKind(BuildingKindOf(c)))) {
    RemoveUnitWithEntrance(c, false);
    RecomputeUnitAndHostStats(p);
    PlaceUnitWithEntrance(c, false);
  }
}

namespace building_tasks {

// Whether a vehicle that cannot drive away by itself (no fuel, no able driver, no working remote
// control, nobody to push it) stands within two hexes of (x, y), where it keeps a new vehicle's
// site taken for good.
bool StrandedVehicleNear(int32_t x, int32_t y) {
  for (int32_t hy = y - 2; hy <= y + 2; ++hy)
    for (int32_t hx = x - 2; hx <= x + 2; ++hx) {
      if (IsHexOutsideMap(hx, hy) || HexDistance(hx, hy, x, y) > 2) continue;
      const tclovek* u = HexAt(hx, hy).unit;
      if (IsVehicleUnit(u) && u->lives > 0 && !IsUnitUsable(u)) return true;
    }
  return false;
}

// The first site within four hexes of the record's, nearest first (row by row, column by column at
// one distance), where the vehicle may be made; the record takes it. False when there is none.
bool VehicleSiteBeside(TVehicleCreate& rec) {
  const int32_t x = rec.x, y = rec.y;
  for (int32_t r = 1; r <= 4; ++r)
    for (int32_t hy = y - r; hy <= y + r; ++hy)
      for (int32_t hx = x - r; hx <= x + r; ++hx) {
        if (IsHexOutsideMap(hx, hy) || HexDistance(hx, hy, x, y) != r) continue;
        rec.x = hx;
        rec.y = hy;
        CreationErrorText.clear();
        if (CanCreateVehicle(rec) && CreationErrorText.empty()) return true;
      }
  rec.x = x;
  rec.y = y;
  return false;
}

}  // namespace building_tasks

bool ReleaseBuiltVehicle(pjednotka f) {
  if (!IsBuildingUnit(f)) return false;
  const int32_t* k4 = f->building.construct;
  TVehicleCreate rec;
  rec.chassis = k4[0];
  rec.engine = k4[1];
  rec.control = k4[2];
  rec.weapon = k4[3];
  rec.side = f->side;
  rec.nation = f->nation;
  rec.dir = f->dir;
  rec.lives = 1000;
  rec.fuel = rec.engine == 2 ? 50 : 100;
  rec.place = true;
  const bool small = defvehicles.chassis.Contains(rec.chassis) && defvehicles.chassis[rec.chassis].unitSize == 3;
  const int32_t steps = small ? 4 : 5;
  const int32_t d = f->dir % 6;
  rec.x = f->x + steps * HexDX[d];
  rec.y = f->y + steps * HexDY[d];
  // Whoever stands in the way is asked to make room, whether or not the vehicle fits now.
  ClearBuildingExit(f, steps);
  CreationErrorText.clear();
  // A vehicle stranded on the exit never makes room: the new one comes out beside it instead.
  if ((!CanCreateVehicle(rec) || !CreationErrorText.empty()) &&
      (!building_tasks::StrandedVehicleNear(rec.x, rec.y) || !building_tasks::VehicleSiteBeside(rec)))
    return false;
  pjednotka v = CreateVehicle(rec);
  if (!v) return false;
  if (rec.control == 1) {
    pjednotka driver = nullptr;
    for (int32_t i = 0; i < f->building.insideCount && i < 16 && !driver; ++i) {
      const int32_t type = GetHumanClassType(f->building.inside[i]);
      if (type == 1 || type == 2 || type == 4) driver = f->building.inside[i];
    }
    for (int32_t i = 0; i < f->building.insideCount && i < 16 && !driver; ++i)
      if (GetHumanClassType(f->building.inside[i]) == 3) driver = f->building.inside[i];
    if (driver) {
      TakeUnitOutOfContainer(f, driver);
      building_tasks::ReplaceBuilding(f);
      driver->x = v->x;
      driver->y = v->y;
      NoteUnitHex(driver);
      SeatDriver(driver, v);
      ClearTaskQueue(driver);
      driver->modeX = -1;
      driver->modeY = v->id;
      if (UnitLoopHooks.commandPanelChanged) UnitLoopHooks.commandPanelChanged();
    }
  }
  RecomputeVehicleStats(v);
  SetUnitAction(v, 25, 1, 150);
  v->fromX = static_cast<int16_t>(f->x);
  v->fromY = static_cast<int16_t>(f->y);
  v->toX = static_cast<int16_t>(v->x);
  v->toY = static_cast<int16_t>(v->y);
  TaskScriptEvent(5, 2, v->id, f->id);
  if (TaskInterpreterHooks.vehicleConstructed) TaskInterpreterHooks.vehicleConstructed(v);
  if (v->side == LocalSide()) ShowWeaponHint(v->vehicle.weapon);
  return true;
}

}  // namespace zk
