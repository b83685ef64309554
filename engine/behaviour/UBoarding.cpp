/*
 * Moves people into and out of vehicles and buildings, changes the side of captured units, and
 * keeps links between units consistent while that happens. The boarding and leaving functions
 * share one pattern: withdraw sight, rewire container and occupant, let RedirectUnitReferences
 * walk UnitTable, settle the task queue or selection, recompute stats, then apply sight again.
 * Captures go through TransferUnitToSide, which may move the unit to a fresh slot and leave a null
 * one behind. The hex searches at the end change no unit; EjectOccupant relies on one of them
 * before it touches its occupant.
 */
#include "engine/behaviour/UBoarding.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UExperience.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

namespace boarding {

constexpr int32_t kEventVehicleCaptured = 13;
constexpr int32_t kTigerClass = 14;

// A task with one of these codes stays on the old unit even when a successor exists; RedirectTasks
// consults this only on that path, while the caller's keep set matters only when there is no
// successor.
bool KeepsAim(TTaskCode c) { return c == 'E' || c == 'O' || c == 'U' || c == 'X' || c == 'l' || c == 'r'; }

void RedirectTasks(pjednotka u, pjednotka old, pjednotka newUnit, const TTaskKeepSet& keep) {
  if (newUnit) {
    for (TTaskNode* t = u->tasks; t; t = t->next)
      if (t->target == old && !KeepsAim(t->code)) t->target = newUnit;
    return;
  }
  // Each removal changes the list, so the search starts again from the head instead of following a
  // link out of a removed node.
  for (;;) {
    TTaskNode* t = u->tasks;
    while (t && t->target != old) t = t->next;
    if (!t || keep.test(t->code)) return;
    RemoveTask(u, t);
  }
}

void RedirectMaster(pjednotka p, pjednotka old, pjednotka newUnit) {
  // The cases are tried in order: a class 14 person follows the successor, otherwise a living
  // chassis 31 vehicle passes the link to its living driver, and otherwise a dead old unit clears
  // it. When none applies, the link stays as it was.
  if (newUnit && p->person.class_ == kTigerClass)
    p->person.tamer = newUnit;
  else if (IsVehicleUnit(old) && old->vehicle.chassis == 31 && old->vehicle.driver && old->vehicle.driver->lives > 0 &&
           old->lives > 0)
    p->person.tamer = old->vehicle.driver;
  else if (old->lives <= 0) {
    p->person.tamer = nullptr;
    if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(p);
  }
  // With modeX at -1, modeY holds a unit identifier instead of a row. A successor's identifier can
  // replace it directly, but without one the pair must become a real hex again, so the person's
  // present position is stored.
  if (p->modeX == -1 && p->modeY == old->id) {
    if (newUnit) {
      p->modeY = newUnit->id;
    } else {
      p->modeX = p->x;
      p->modeY = p->y;
    }
  }
}

constexpr int32_t kEventEvacuateVehicle = 61;

void SetSelected(pjednotka u, bool on) {
  u->selected = on;
  if (OrderHooks.setUnitSelected) OrderHooks.setUnitSelected(u, on);
}
void SelectionChanged() {
  if (OrderHooks.selectionChanged) OrderHooks.selectionChanged();
}
pjednotka SelectionLeader() { return OrderHooks.selectionLeader ? OrderHooks.selectionLeader() : nullptr; }
void SetSelectionLeader(pjednotka u) {
  if (OrderHooks.setSelectionLeader) OrderHooks.setSelectionLeader(u);
}

// The vehicle leads the selection where the person did, or where nothing leads and the vehicle is
// a selected friend of the local side.
void PassSelectionLead(pjednotka person, pjednotka vehicle) {
  const pjednotka leader = SelectionLeader();
  if (leader == person)
    SetSelectionLeader(vehicle);
  else if (!leader && vehicle->selected && IsFriendOfLocalSide(vehicle))
    SetSelectionLeader(vehicle);
}

void ResetStart(pjednotka p) {
  p->plan = 0;
  p->action = 0;
  p->actionFlag = true;
}

// Who is inside a vehicle or building (a building's first occupant).
pjednotka OccupantOf(const tclovek* v) {
  if (IsVehicleUnit(v)) return v->vehicle.driver;
  if (IsBuildingUnit(v)) return v->building.insideCount > 0 ? v->building.inside[0] : nullptr;
  return nullptr;
}

// The list inside a building stays packed, because OccupantOf takes entry 0 as the first occupant.
// Removing entry 0 of three moves entries 1 and 2 down to 0 and 1, clears entry 2 and leaves a
// count of 2.
void RemoveOccupant(pjednotka v, pjednotka person) {
  if (IsVehicleUnit(v)) {
    if (v->vehicle.driver == person) v->vehicle.driver = nullptr;
    return;
  }
  if (!IsBuildingUnit(v)) return;
  auto& b = v->building;
  for (int i = 0; i < b.insideCount; ++i)
    if (b.inside[i] == person) {
      for (int k = i + 1; k < b.insideCount; ++k) b.inside[k - 1] = b.inside[k];
      b.inside[--b.insideCount] = nullptr;
      return;
    }
}

// The person's tasks move to the vehicle's emptied queue.
void HandOverTasks(pjednotka from, pjednotka to) {
  // The receiver's own tasks are cleared before its head pointer is overwritten, and the giver's
  // pointer is set to null afterwards, so each node belongs to a single queue.
  ClearTaskQueue(to);
  to->tasks = from->tasks;
  from->tasks = nullptr;
}

}  // namespace boarding

void RedirectUnitReferences(pjednotka old, pjednotka newUnit, const TTaskKeepSet& keep) {
  if (!old || old == newUnit) return;
  // Units inside others are visited too: their tasks and links must not keep a unit that is gone.
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const pjednotka u = UnitTable[id];
    // Gaps are normal here: MoveUnitToNextIdentifier empties the slot a unit leaves.
    if (!u) continue;
    if (u->actionTarget == old) u->actionTarget = newUnit;
    if (u->attackTarget == old) {
      u->attackTarget = newUnit;
      // The identifier is stored beside the pointer and must change with it; 0 stands for no
      // target, since the walk starts at identifier 1.
      u->attackTargetId = newUnit ? newUnit->id : 0;
    }
    // Unlike the other links, this one is dropped even when there is a successor.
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
    // The old side is saved before it is overwritten, because the attitude check, the statistics
    // and the script event below still need it.
    const int32_t oldSide = captured->side;
    captured->side = captor->side;
    NoteUnitSide(captured);
    const int32_t oldId = MoveUnitToNextIdentifier(captured);
    if (SideAttitude(oldSide, captor->side) == 2 && IsPersonUnit(captor)) AddExperience(captor, 3, 1000 * 3);
    if (OrderHooks.sideStatEvent) {
      OrderHooks.sideStatEvent(2, oldSide, captor->side);
      OrderHooks.sideStatEvent(4, captor->side, oldSide);
    }
    captured->mcId = 0;
    // The captured unit remains the same object, so pointers at it would stay valid after the
    // capture. Passing no successor makes the other units drop it as a target, and the empty keep
    // set lets no task aimed at it remain.
    RedirectUnitReferences(captured, nullptr, TTaskKeepSet{});
    ClearTaskQueue(captured);
    OrderScriptEvent(boarding::kEventVehicleCaptured, {captured->id, oldId, oldSide, captor->id});
    for (int16_t& m : captured->unsuitable) m = -1;
    if (captor->mcId > 0 && OrderHooks.commanderCapture) OrderHooks.commanderCapture(captor, captured);
  }
  if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(captured);
}

void BoardVehicle(pjednotka person, pjednotka vehicle) {
  if (!IsPersonUnit(person) || !IsVehicleUnit(vehicle)) return;
  boarding::SelectionChanged();
  ApplyUnitSight(vehicle, false);
  RemoveUnitFootprint(person, true);
  person->person.container = vehicle;
  vehicle->vehicle.driver = person;
  vehicle->vehicle.driverTick = 0;
  // The task that led to boarding ends here, before the queue is handed over; otherwise the
  // vehicle would inherit an order aimed at itself.
  if (person->tasks && (person->tasks->code == 'E' || person->tasks->target == vehicle)) FinishHeadTask(person, false);
  TransferUnitToSide(person, vehicle);
  RedirectUnitReferences(person, vehicle, TTaskKeepSet{});
  boarding::ResetStart(person);
  if (person->selected) boarding::SetSelected(vehicle, true);
  boarding::PassSelectionLead(person, vehicle);
  RecomputeVehicleStats(vehicle);
  if (person->person.remoteCount > 0) RefreshRemoteVehicles(person);
  // This has to follow TransferUnitToSide, which empties the queue of a captured vehicle and would
  // throw the person's tasks away if they had already moved.
  boarding::HandOverTasks(person, vehicle);
  ApplyUnitSight(vehicle, true);
}

// Compared with BoardVehicle, no footprint is removed and the side is set directly, so the vehicle
// keeps its identifier and no capture event is raised. The person's tasks are not handed over
// either.
void SeatDriver(pjednotka person, pjednotka vehicle) {
  if (!IsPersonUnit(person) || !IsVehicleUnit(vehicle)) return;
  boarding::SelectionChanged();
  ApplyUnitSight(vehicle, false);
  person->person.container = vehicle;
  vehicle->vehicle.driver = person;
  RedirectUnitReferences(person, vehicle, TTaskKeepSet{});
  vehicle->side = person->side;
  NoteUnitSide(vehicle);
  if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(vehicle);
  boarding::ResetStart(person);
  if (person->selected) {
    boarding::SetSelected(vehicle, true);
    boarding::SetSelected(person, false);
  }
  boarding::PassSelectionLead(person, vehicle);
  // The vehicle stays selected only when it leads the selection.
  if (vehicle->selected && boarding::SelectionLeader() != vehicle) boarding::SetSelected(vehicle, false);
  RecomputeVehicleStats(vehicle);
  ApplyUnitSight(vehicle, true);
}

void LeaveContainer(pjednotka person, int32_t column, int32_t row) {
  if (!IsPersonUnit(person) || !person->person.container) return;
  const pjednotka v = person->person.container;
  // Sight is withdrawn while the occupant is still linked, and applied again at the end, once the
  // links and stats have changed.
  ApplyUnitSightAll(v, false);
  person->dir = static_cast<uint8_t>(HexDirectionTo(v->x, v->y, column, row));
  person->x = column;
  person->y = row;
  NoteUnitHex(person);
  person->action = 0;
  person->actionFlag = true;
  person->person.container = nullptr;
  boarding::RemoveOccupant(v, person);
  RecomputeUnitStats(v);
  RecomputeHumanStats(person);
  PlaceUnitFootprint(person, true);
  if (v->tasks) FinishHeadTask(v, false);
  RedirectUnitReferences(v, person, TTaskKeepSet{});
  if (v->tasks && (v->tasks->code == ',' || v->tasks->code == 't') && v->tasks->target == person) {
    // Only the delivery goes with the person, now aimed at the vehicle that brought it.
    TTaskNode* own = v->tasks;
    v->tasks = own->next;
    // Cutting the link leaves the later tasks in the container's queue alone; with it intact, both
    // queues would share the same nodes.
    own->next = nullptr;
    own->target = v;
    ClearTaskQueue(person);
    person->tasks = own;
  } else {
    boarding::HandOverTasks(v, person);
  }
  boarding::SetSelected(person, v->selected);
  boarding::SetSelected(v, false);
  if (boarding::SelectionLeader() == v) boarding::SetSelectionLeader(person);
  if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(v);
  ApplyUnitSightAll(v, true);
}

void EjectOccupant(pjednotka v) {
  const pjednotka p = boarding::OccupantOf(v);
  int32_t column = 0, row = 0;
  // The exit is settled before anything changes, so with no occupant or no exit hex both units
  // stay as they were.
  if (!p || !FindExitHex(v, column, row)) return;
  const bool crawling = p->person.crawl;
  if (crawling) {
    p->person.crawl = false;
    p->footprintKind = 1;
  }
  if (v->planActive || (!IsMultiplayerGame() && v->side != LocalSide())) {
    p->modeX = column;
    p->modeY = row;
  } else {
    p->modeX = -1;
    p->modeY = v->id;
  }
  LeaveContainer(p, column, row);
  // LeaveContainer replaces the person's queue, so a task added before that call would be lost.
  // The crawl flag is remembered above for the same reason: it is already cleared by now.
  if (crawling) PrependTask(p, 1)->code = 'c';
  if (IsChassis31Vehicle(v)) StartClosingAnimation(v);
  if (p->person.remoteCount > 0) RecountRemoteLinks(p);
  if (v->lives <= kLivesDying) OrderScriptEvent(boarding::kEventEvacuateVehicle, {p->id, v->id});
}

int32_t MoveUnitToNextIdentifier(pjednotka u) {
  const int32_t oldId = u->id;
  // The slot must really hold this unit before it is moved. For example, unit 7 with UnitCount at
  // 120 goes to slot 121, slot 7 becomes null, and 7 is returned.
  if (oldId > 0 && UnitCount < kMaxUnits && UnitTable[oldId] == u) {
    const int32_t newId = ++UnitCount;
    UnitTable[newId] = u;
    UnitTable[oldId] = nullptr;
    u->id = static_cast<int16_t>(newId);
    NoteUnitSlot(oldId);
    NoteUnitSlot(newId);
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
    // Directions a and b are neighbours, so one step in each reaches a hex two steps away, lying
    // between two straight lines from the centre.
    const int a = (v->dir + i) % 6, b = (v->dir + i + 5) % 6;
    const int32_t x = v->x + HexDX[a] + HexDX[b], y = v->y + HexDY[a] + HexDY[b];
    int32_t cost = HexEntryCost(x, y, b);
    if (cost <= 0) continue;
    // Cases 2 and 5 lie square to the facing, left and right, and are favoured by halving. Facing
    // 0 with an entry cost of 20 all round, case 2 scores 20 / 2 + 1 = 11, while case 0 scores 20
    // + 3 = 23. A total of 250 or more is never chosen, and the earlier case wins a tie.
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
    // Adding 6 after the first remainder keeps the result in range for left turns: facing 0 with
    // turn -1 gives -1, then 5.
    const int d = ((u->dir + t) % 6 + 6) % 6;
    direction = d;
    const int32_t x = u->x + HexDX[d], y = u->y + HexDY[d];
    if (IsHexFree(x, y) && UnitHexCost(u, x, y, d) > 0) return true;
  }
  return false;
}

}  // namespace zk
