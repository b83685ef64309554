/*
 * Carries out what a unit does once it has reached the goal of its head task: pushing, fetching,
 * delivering, refuelling, teleporting, entering a factory or attacking a place. A handler checks
 * its conditions again on arrival and then starts an action, puts a follow-up task in front, waits
 * with the task kept, or ends the task with TravelFinish. The ArriveTo handlers that return false
 * leave a unit that is not yet in position to their caller. The queue can change in TravelFinish,
 * so later steps read u->tasks afresh or use values copied beforehand.
 */
#include "engine/behaviour/UTravelArrivals.h"

#include <algorithm>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWeapons.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExperience.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"

namespace zk {

// The special-hex table of the world (its header may not meet the world queries in one file).
bool AddSpecialHex(int32_t x, int32_t y, uint8_t kind, int32_t side);
void RemoveSpecialHex(int32_t x, int32_t y, uint8_t kind);
void RebuildStatusMarkers();

// Walks straight ahead from the vehicle's centre, 5 hexes for footprint kind 4 and 4 for the
// others, and stops at the map's edge. Other units on the way do not block the view.
bool IsTargetInFrontOfVehicle(const tclovek* v, const tclovek* target) {
  if (!IsVehicleUnit(v) || !target) return false;
  const int32_t d = v->dir % 6;
  const int32_t reach = v->footprintKind == 4 ? 5 : 4;
  for (int32_t k = 1; k <= reach; ++k) {
    const int32_t x = v->x + k * HexDX[d], y = v->y + k * HexDY[d];
    if (IsHexOutsideMap(x, y)) return false;
    if (HexAt(x, y).unit == target) return true;
  }
  return false;
}

namespace {

// The sides of the hex straight behind the vehicle at which a person pushes it: the hex itself
// (direction 6) and, unless only straight behind counts, its two neighbours beside the line.
bool IsPusherPlaceBehind(const tclovek* p, const tclovek* v, bool straightOnly) {
  if (!p || !IsVehicleUnit(v) || (v->footprintKind != 3 && v->footprintKind != 4)) return false;
  // By position: the person asking is lifted off the map while it travels.
  const int32_t k = v->footprintKind == 3 ? 2 : 3;
  const int32_t back = (v->dir + 3) % 6;
  // The place lies 2 hexes behind the centre for footprint kind 3 and 3 hexes for kind 4. A
  // vehicle of kind 3 with direction 1 is pushed from two steps along direction 4.
  const int32_t bx = v->x + k * HexDX[back], by = v->y + k * HexDY[back];
  if (straightOnly) return p->x == bx && p->y == by;
  for (const int32_t d : {6, (v->dir + 1) % 6, (v->dir + 5) % 6})
    if (p->x == bx + HexDX[d] && p->y == by + HexDY[d]) return true;
  return false;
}

}  // namespace

bool IsBehindVehicle(const tclovek* p, const tclovek* v) { return IsPusherPlaceBehind(p, v, false); }

bool IsStraightBehindVehicle(const tclovek* p, const tclovek* v) { return IsPusherPlaceBehind(p, v, true); }

void ReleaseCargoJob(pjednotka carrier) {
  // The field also holds buildings, as when ArriveToFetch stores the depot there; only a crate is
  // let go.
  if (carrier && carrier->transport && carrier->transport->kind == kKindCrate) carrier->transport = nullptr;
}

bool HasCollectGoal(const tclovek* u) {
  if (!u || !u->tasks) return false;
  const int32_t kind = u->tasks->param1;
  // The group indexes sightCount, so it is held within 0..8.
  const int32_t g = std::clamp(SightGroupOf(u->side), 0, 8);
  const int32_t tick = CurrentGameTick();
  for (const TCrateNode* n = CrateList; n; n = n->next) {
    const tclovek* c = n->unit;
    // A crate whose animState3 lies in the future does not count yet. Kind 0 in the task accepts
    // crates of every kind.
    if (!c || !c->placed || c->animState3 > tick || (kind != 0 && c->crateType != kind)) continue;
    if (HexOnMap(c->x, c->y) && HexAt(c->x, c->y).sightCount[g] >= 1) return true;
  }
  return false;
}

namespace travel_arrivals {

using travel_tasks::IsAtTargetBuilding;
using travel_tasks::TravelFinish;
using travel_tasks::WaitFor;

constexpr int32_t kArrivalFuelPerOil = 3334;

void SelectInstead(pjednotka from, pjednotka to) {
  // The selection moves only when the unit giving it up is the leader; otherwise the player's
  // selection stays untouched.
  if (!UnitLoopHooks.selectionLeader || UnitLoopHooks.selectionLeader() != from) return;
  if (UnitLoopHooks.setUnitSelected) {
    UnitLoopHooks.setUnitSelected(from, false);
    UnitLoopHooks.setUnitSelected(to, true);
  }
  if (UnitLoopHooks.setSelectionLeader) UnitLoopHooks.setSelectionLeader(to);
}

bool ArriveToPush(pjednotka u) {
  TTaskNode* t = u->tasks;
  const pjednotka v = t->target;
  if (!IsVehicleUnit(v) || !IsPersonUnit(u)) {
    TravelFinish(u);
    return true;
  }
  // A vehicle with fuel needs no push. If it has control 1 and no driver, the task turns into 'E'
  // in place and keeps its target; otherwise it ends.
  if (!v->vehicle.outOfFuel) {
    if (v->vehicle.control == 1 && !v->vehicle.driver) t->code = 'E';
    else TravelFinish(u);
    return true;
  }
  if (IsBehindVehicle(u, v)) {
    StartPushVehicle(u, v);
    // The code has to be tested here, before it is overwritten with ',' below.
    if (t->code == 't') SelectInstead(u, v);
  }
  t->code = ',';
  return true;
}

// Takes up to want of material k from the base pool above the reserve; what was taken.
int32_t TakeFromPool(int32_t base, int32_t k, int32_t want) {
  MaterialPool* pool = BasePool(base);
  if (!pool || want <= 0) return 0;
  int32_t& store = k == 1 ? pool->cans : k == 2 ? pool->oil : pool->siberite;
  // Only what lies above the reserve may go: with 35 in store, a reserve of 30 and a want of 10, 5
  // are taken. A pool at or below its reserve gives nothing.
  const int32_t take = std::min(want, store - MaterialReserve());
  if (take <= 0) return 0;
  store -= take;
  return take;
}

int32_t AboveReserve(int32_t base, int32_t k) {
  const MaterialPool* pool = BasePool(base);
  if (!pool) return 0;
  return (k == 1 ? pool->cans : k == 2 ? pool->oil : pool->siberite) - MaterialReserve();
}

// A person's load is replaced while a vehicle's is added to, so the old load of a person has to be
// delivered before this is called.
void LoadTaken(pjednotka u, int32_t k, int32_t amount) {
  if (amount <= 0) return;
  if (IsPersonUnit(u)) {
    u->person.cargoKind = static_cast<uint8_t>(k);
    u->person.cargoAmount = amount;
  } else if (IsVehicleUnit(u)) {
    u->vehicle.cargo[k] += amount;
    RecountCargo(u);
  }
}

bool ArriveToFetch(pjednotka u) {
  TTaskNode* t = u->tasks;
  const pjednotka d = t->target;
  if (!IsBuildingUnit(d) || !IsAtTargetBuilding(u, d) || d->building.base <= 0 || !CanCarryCargo(u)) return false;
  const int32_t base = d->building.base;
  if (IsPersonUnit(u)) {
    if (u->person.cargoKind != 0 && u->person.cargoKind != kMaterialArtifact) DeliverCarriedMaterial(u, d);
  } else {
    UnloadVehicleCargo(u, d);
  }
  // The kind named in the task comes first; without one, the kind set at the depot counts, but
  // only while the depot has a transport target.
  const int32_t k = t->param1 != 0 ? t->param1 : (d->transport ? d->building.transportKind : 0);
  const int32_t most = IsPersonUnit(u) ? 10 : 100;
  bool took = false;
  if (k >= 1 && k <= 3 && AboveReserve(base, k) >= 10) {
    const int32_t amount = TakeFromPool(base, k, most);
    LoadTaken(u, k, amount);
    took = amount > 0;
  }
  // Kind 5 fills up with materials 1 to 3 in turn. An empty vehicle that finds 40, 30 and 80 above
  // the reserve takes 40, 30 and then the last 30 that fit.
  if (k == 5 || (t->param1 == 5 && !took))
    for (int32_t m = 1; m <= 3 && CanLoadCargo(u, 1); ++m) {
      const int32_t room = IsPersonUnit(u) ? 10 : 100 - VehicleCargoTotal(u);
      LoadTaken(u, m, TakeFromPool(base, m, std::min(room, AboveReserve(base, m))));
    }
  bool deliver = false;
  if (HasCargoToUnload(u, false)) {
    u->transport = d;
    const pjednotka to = d->transport;
    deliver = to && (d->building.transportKind == 5 || HasCargoOfKind(u, d->building.transportKind));
  }
  TravelFinish(u);
  // The delivery is added only when the queue ran empty, so it does not push in front of tasks
  // still waiting.
  if (deliver && !u->tasks) {
    TTaskNode* v = PrependTask(u, u->planActive ? 1 : 0);
    v->code = 'v';
    v->target = d->transport;
  }
  return true;
}

void FillTank(pjednotka v, int32_t units) {
  auto& t = v->vehicle;
  t.fuel = std::min(t.fuel + units * kArrivalFuelPerOil, t.fuelMax);
  // A vehicle that had run dry needs its stats computed again once the flag is cleared.
  if (t.outOfFuel) {
    t.outOfFuel = false;
    RecomputeVehicleStats(v);
  }
}

bool ArriveToRefuelFrom(pjednotka u) {
  const pjednotka s = u->tasks->target;
  const bool source = (IsBuildingUnit(s) && s->building.base > 0) || IsVehicleUnit(s);
  if (!source || !IsVehicleUnit(u)) {
    TravelFinish(u);
    return true;
  }
  if (!IsTargetInFrontOfVehicle(u, s)) return false;
  const int32_t missing = u->vehicle.fuelMax - u->vehicle.fuel;
  // At most one unit of oil goes over per call, and the task stays for the next one. A shortage of
  // 5000 rounds up to 2 units and is cut to 1; a full tank gives 0, which ends the task below, as
  // does an empty source.
  int32_t units = std::min(1, (missing + kArrivalFuelPerOil - 1) / kArrivalFuelPerOil);
  if (IsVehicleUnit(s)) {
    units = std::min(units, s->vehicle.cargo[2]);
    if (units > 0) {
      s->vehicle.cargo[2] -= units;
      RecountCargo(s);
    }
  } else {
    units = TakeFromPool(s->building.base, 2, units);
  }
  if (units > 0) FillTank(u, units);
  else TravelFinish(u);
  return true;
}

bool ArriveAtTeleport(pjednotka u) {
  TTaskNode* t = u->tasks;
  const pjednotka tp = t->target;
  if (!IsTeleport(tp)) return false;
  // While the teleport is busy with action 48 or is dying, the unit keeps its task and nothing
  // else happens.
  if (tp->action == 48 || tp->lives <= kLivesDying) return true;
  const bool there = IsPersonUnit(u) ? IsUnitNextTo(u, tp) : IsTargetInFrontOfVehicle(u, tp);
  if (!there) return false;
  const int32_t ex = tp->building.teleportX, ey = tp->building.teleportY;
  // An exit at (0, 0) means that none has been set.
  if (ex == 0 && ey == 0) {
    TaskRefusal(u, 449, 3000);
    WaitFor(u, defmicrologic.waitCannot);
    return true;
  }
  // The pusher is looked up before the move, while the vehicle still stands where it is being
  // pushed.
  const pjednotka pusher = IsVehicleUnit(u) ? FindVehiclePusher(u) : nullptr;
  if (!TryMoveUnitNear(u, ex, ey, 5)) {
    TaskRefusal(u, 445, 3000);
    WaitFor(u, defmicrologic.waitCannot);
    return true;
  }
  u->action = 46;
  if (ExplosionHooks.playWeaponSpecialSound) ExplosionHooks.playWeaponSpecialSound(u, 1);
  TTaskKeepSet keep;
  if (pusher) {
    // The pusher is held for teleportdelay and then follows through the same teleport with a task
    // of its own.
    SetUnitAction(pusher, 9, 0, defgameconstants.teleportdelay);
    TTaskNode* follow = PrependTask(pusher, pusher->planActive ? 1 : 0);
    follow->code = 'q';
    follow->target = tp;
    keep.set('t');
  }
  RedirectUnitReferences(u, nullptr, keep);
  // The upgraded value lengthens the busy time by 35 per point: a value of 3 and an actionTotal of
  // 20 give 125. The test for action 48 above holds back other units for that long.
  int32_t total = 35 * GetTechUpgradedValue(41, tp->side) + tp->actionTotal;
  SetUnitAction(tp, 48, 1, total > 0 ? total : 1);
  TaskScriptEvent(15, 2, tp->id, u->id);
  TravelFinish(u);
  return true;
}

bool PatrolOrCollectGiveUp(pjednotka u, bool noPath) {
  const TTaskCode code = u->tasks->code;
  if (code == 'P') {
    // The nervousness is saved around TravelFinish, so that ending the patrol leg leaves it
    // unchanged.
    const int32_t nervousness = u->nervousness;
    TravelFinish(u);
    u->nervousness = nervousness;
  }
  const bool full = code == 's' && !CanLoadCargo(u, 10);
  const bool giveUp = code == 'P' ? u->plan == 0 && u->expireStop != 0 : noPath && (full || !HasCollectGoal(u));
  if (!giveUp) return code == 'P';
  if (code == 'P' && u->mcId > 0 && TaskInterpreterHooks.notifyCommander) TaskInterpreterHooks.notifyCommander(u);
  // A full collector keeps its 's' task; the trip to the store goes in front of it and collecting
  // can resume afterwards.
  if (!full && u->tasks) TravelFinish(u);
  const bool canTakeMore = u->tasks && u->tasks->code == 's' && CanLoadCargo(u, 10);
  if (HasCargoToUnload(u, false) == HasCargoToUnload(u, true) && !canTakeMore) {
    if (const pjednotka depot = FindNearestStore(u)) {
      TTaskNode* n = PrependTask(u, u->planActive ? 1 : 0);
      // With something to unload the unit delivers to the store by 'v'; without it the unit merely
      // goes to the store's place by 'M'.
      if (HasCargoToUnload(u, true)) {
        n->code = 'v';
        n->target = depot;
      } else {
        n->code = 'M';
        n->x = depot->x;
        n->y = depot->y;
      }
    }
  }
  return true;
}

void GiveUpPickUp(pjednotka u) {
  TravelFinish(u);
  ReleaseCargoJob(u);
}

// One crate taken up by the carrier; true when the crate is gone afterwards.
bool TakeFromCrate(pjednotka u, pjednotka crate) {
  const int32_t kind = crate->crateType;
  // An artifact is taken whole or not at all: with animState2 at 3 the carrier needs room for 30.
  // Other crates are taken in portions of 10.
  const int32_t amount = kind == kMaterialArtifact ? 10 * crate->animState2 : 10;
  if (!CanLoadCargo(u, amount) || (kind == kMaterialArtifact && !CarriesNoArtifact(u))) return false;
  // The crate's pool counts the takes that still earn experience. Each one lowers it, and at 0 the
  // material can still be taken but earns nothing.
  const bool untouched = crate->pool > 0;
  if (untouched) --crate->pool;
  if (IsPersonUnit(u)) {
    u->person.cargoKind = static_cast<uint8_t>(kind);
    u->person.cargoAmount = 10;
    --crate->animState2;
    if (kind == kMaterialArtifact) TaskScriptEvent(42, 2, u->id, 1);
    if (untouched) AddEngineerExperience(u, 1000);
  } else {
    u->vehicle.cargo[kind] += amount;
    RecountCargo(u);
    crate->animState2 -= amount / 10;
    if (kind == kMaterialArtifact) TaskScriptEvent(42, 2, u->id, amount / 10);
    if (untouched) AddDriverExperience(u, 1000);
  }
  SetUnitAction(u, 9, 0, 10);
  if (crate->animState2 > 0) return false;
  // The crate is destroyed here, so the caller must go by the result and not touch the crate
  // again.
  destroy_unit(crate, true);
  return true;
}

// A carrier with no crate to take at a building: helps build it, repairs it, or unloads there.
void DeliverAtBuilding(pjednotka u) {
  TTaskNode* t = u->tasks;
  pjednotka b = IsBuildingUnit(t->target) && IsAtTargetBuilding(u, t->target) ? t->target : FindBuildingAtUnit(u);
  if (!b) {
    TravelFinish(u);
    return;
  }
  // Helping to build comes first, then repair. Both tasks go in front of the present one, so the
  // carrier still has its load and returns to the delivery afterwards.
  if (b->action == 18 && CanHelpConstruct(u, b)) {
    TTaskNode* h = PrependTask(u, u->planActive ? 1 : 0);
    h->code = 'h';
    h->target = b;
    return;
  }
  if (b->lives <= kLivesDying) {
    TTaskNode* o = PrependTask(u, u->planActive ? 1 : 0);
    o->code = 'o';
    o->target = b;
    return;
  }
  if (!IsStoreBuilding(b) || b->action == 18 || b->side != u->side || b->building.base <= 0) {
    TravelFinish(u);
    return;
  }
  if (IsPersonUnit(u)) DeliverCarriedMaterial(u, b);
  else UnloadVehicleCargo(u, b);
  SetUnitAction(u, 9, 0, 20);
  const TTaskCode code = t->code;
  // A '<' task stays for the next round. An 's' task ends only when another task waits behind it
  // and no crate lies on its own hex.
  if (code != '<' && code != 's') TravelFinish(u);
  else if (code == 's' && t->next) {
    bool crateThere = false;
    if (HexOnMap(t->x, t->y))
      if (const tclovek* c = HexAt(t->x, t->y).unit) crateThere = c->kind == kKindCrate;
    if (!crateThere) TravelFinish(u);
  }
  // The queue is read again because TravelFinish may have changed it. The shuttle then heads for
  // the store's own transport target.
  if (u->tasks && u->tasks->code == '<' && b->transport) u->tasks->target = b->transport;
}

void CollectOrDeliverImpl(pjednotka u) {
  TTaskNode* t = u->tasks;
  const TTaskCode code = t->code;
  if (!CanCarryCargo(u)) {
    TravelFinish(u);
    return;
  }
  const bool pickUp = code == 'C' || code == 'N';
  // A carrier on its way to deliver looks at the crates only while its hands or bay are empty.
  const bool looks = pickUp || code == 's' || !HasCargoToUnload(u, true);
  pjednotka crate = looks ? FindReadyCrateNear(u, t->param1, CurrentGameTick()) : nullptr;
  if (!crate && pickUp) {
    // The repeat flag is cleared first, so that a pick-up with nothing left to take is not
    // repeated.
    t->repeat = false;
    TravelFinish(u);
    return;
  }
  if (!crate) {
    DeliverAtBuilding(u);
    return;
  }
  // The crate's action holds the identifier of the unit that claimed it; the carrier lifts only
  // its own claim.
  if (crate->action == u->id) crate->action = 0;
  const bool gone = TakeFromCrate(u, crate);
  // Without an active plan one take ends the task. With one, a pick-up goes on until the crate is
  // gone or there is no room for another 10, and an 's' task stays.
  if (!u->planActive || (pickUp && (gone || !CanLoadCargo(u, 10)))) TravelFinish(u);
}

void CollectOrDeliver(pjednotka u) {
  CollectOrDeliverImpl(u);
  // The exact-search flag of the search for this task does not carry over to the next one.
  if (IsVehicleUnit(u)) u->vehicle.taskFlag = false;
}

void DriveIntoFactory(pjednotka u) {
  TTaskNode* t = u->tasks;
  const pjednotka f = t->target;
  if (!IsBuildingUnit(f) || !IsVehicleUnit(u)) {
    TravelFinish(u);
    return;
  }
  const int32_t d = HexDirectionTo(f->x, f->y, u->x, u->y);
  // The vehicle must lie on the factory's axis, at either end: with factory direction 4, d may be
  // 4 or 1.
  const bool facing = f->dir % 6 == d || f->dir % 6 == (d + 3) % 6;
  if (f->action != 0 || !IsTargetInFrontOfVehicle(u, f) || !facing) {
    // The task is kept, so the entry is tried again after these 35 ticks.
    SetUnitAction(u, 9, 1, 35);
    return;
  }
  SetUnitAction(u, 51, 0, 150);
  u->actionTarget = f;
  u->state = 2;
  int32_t tx = f->x, ty = f->y;
  // A long vehicle that does not point the factory's way aims one hex further back along the
  // factory's axis: for factory direction 2 the goal moves one step along direction 5.
  if (u->footprintKind == 4 && u->dir % 6 != f->dir % 6) {
    const int32_t back = (f->dir + 3) % 6;
    tx += HexDX[back];
    ty += HexDY[back];
  }
  u->toX = static_cast<int16_t>(tx);
  u->toY = static_cast<int16_t>(ty);
  // The factory is held for the same 150 ticks, so another vehicle finds it busy and waits.
  SetUnitAction(f, 9, 0, 150);
  TravelFinish(u);
  DropCargo(u);
  if (UnitLoopHooks.setUnitSelected) UnitLoopHooks.setUnitSelected(u, false);
  if (OrderHooks.sideStatEvent) OrderHooks.sideStatEvent(7, u->side, 0);
}

void PlaceTeleportExit(pjednotka u) {
  TTaskNode* t = u->tasks;
  u->state = 2;
  SetUnitAction(u, 9, 0, defmicrologic.waitCannot > 0 ? defmicrologic.waitCannot : 1);
  bool placed = false;
  const pjednotka tp = UnitById(t->param1);
  if (u->x == t->x && u->y == t->y && IsTeleport(tp)) {
    auto& b = tp->building;
    // The old exit goes before the new one is entered. If the new one is refused the stored place
    // is cleared, since its hex entry no longer exists.
    if (b.teleportX != 0 || b.teleportY != 0) RemoveSpecialHex(b.teleportX, b.teleportY, 10);
    if (AddSpecialHex(u->x, u->y, 10, u->side)) {
      b.teleportX = u->x;
      b.teleportY = u->y;
      placed = true;
    } else {
      b.teleportX = b.teleportY = 0;
    }
    RebuildStatusMarkers();
  }
  if (!placed) TaskSideText(u->side, 446, 0, 3000);
  TravelFinish(u);
}

bool ContaminationLiesAt(int32_t x, int32_t y) {
  for (const TExplosion* e = ExplosionList; e; e = e->next)
    if (!e->done && e->kind == kExplContamination && e->x == x && e->y == y) return true;
  return false;
}

void ContaminateDeposit(pjednotka u) {
  TTaskNode* t = u->tasks;
  if (HexDistance(u->x, u->y, t->x, t->y) > 2 || !IsMineState2At(t->x, t->y, u->side)) {
    TravelFinish(u);
    return;
  }
  if (ContaminationLiesAt(t->x, t->y)) {
    TaskSideText(u->side, 447, 0, 3000);
    TravelFinish(u);
    return;
  }
  // Someone standing on the deposit itself keeps its direction, as there is none to its own hex.
  if (u->x != t->x || u->y != t->y) u->dir = static_cast<uint8_t>(HexDirectionTo(u->x, u->y, t->x, t->y));
  u->state = 4;
  SetUnitAction(u, 47, 0, 20);
  if (IsPersonUnit(u)) u->person.otherFlag = true;
  u->noStop = 0;
}

void AttackGroundOnArrival(pjednotka u) {
  TTaskNode* t = u->tasks;
  const TTaskCode code = t->code;
  // The wait is set before any shot, so a unit that cannot fire pauses and tries again with its
  // task kept.
  WaitFor(u, defmicrologic.waitCannot);
  if (code == 'n') {
    if (t->target && CanFireAtUnit(u, t->target)) StartAttack(u, t->target);
    return;
  }
  const bool canFire = CanFireAtHex(u, t->x, t->y);
  if (code != '|') {
    if (canFire) StartAttackPlace(u, t->x, t->y);
    return;
  }
  // Unlike the other codes, '|' is given up at once when the place cannot be fired at.
  if (!canFire) {
    TravelFinish(u);
    return;
  }
  u->actionTotal = defmicrologic.waitAttack > 0 ? defmicrologic.waitAttack : 1;
  const int32_t w = u->weaponKind;
  const bool oneShot = w == 1 || w == 2 || w == 3 || w == 5 || w == 8;
  // Whether the hex is empty is read before the attack starts. A weapon kind from the list then
  // ends the task after one attack, while the others keep it and go on.
  const bool nobodyThere = HexOnMap(t->x, t->y) && !HexAt(t->x, t->y).unit;
  if (IsPersonUnit(u)) StartAttackPlace(u, t->x, t->y);
  if (oneShot && nobodyThere) TravelFinish(u);
}

}  // namespace travel_arrivals
}  // namespace zk
