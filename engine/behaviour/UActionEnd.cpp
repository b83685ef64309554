// The end of an action whose progress reached its total: chaining the next action, the results of
// finished work (a building, research, a factory's work, a capture, a hack, a contamination), or
// the return to idle.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UCharges.h"
#include "engine/behaviour/UIdleBehaviour.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UTravelArrivals.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWildAnimals.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExperience.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UHints.h"
#include "engine/world/U_Map.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

namespace {

// Side messages of finished work, and how long they are shown (milliseconds).
constexpr int32_t kTextBuildingFinished = 453, kTextUpgradeFinished = 454;
constexpr int32_t kTextVehicleHacked = 452, kTextResearchFinished = 462;
constexpr int32_t kShortMessageMs = 1500, kLongMessageMs = 3000;


void ReturnToIdle(pjednotka u) {
  u->action = 0;
  u->actionDone = 0;
  u->actionFlag = true;
  u->state = u->unitMode && !IsBuildingUnit(u) && IsUnitUsable(u) ? 3 : 4;
}

void ReplaceOnMap(pjednotka u) {
  RemoveUnitWithEntrance(u, true);
  RecomputeUnitStats(u);
  PlaceUnitWithEntrance(u, true);
}

void RecomputeAllBasePower() {
  for (int32_t b = 1; b <= BaseCount; ++b) RecomputeBasePower(b);
}

void PanelChanged() {
  if (UnitLoopHooks.commandPanelChanged) UnitLoopHooks.commandPanelChanged();
}

void FactoryChoices(pjednotka b) {
  if (UnitLoopHooks.showFactoryChoices && UnitLoopHooks.selectionLeader && UnitLoopHooks.selectionLeader() == b)
    UnitLoopHooks.showFactoryChoices(b);
}

// Occupants waiting inside for the building's work ('[') are done with it.
void ReleaseWaitingOccupants(pjednotka b) {
  for (int i = 0; i < b->building.insideCount && i < 16; ++i)
    if (pjednotka p = b->building.inside[i]; p && HeadTaskIs(p, '[')) FinishHeadTask(p, false);
}

const tdefbuilding* BuildingRow(const tclovek* b) {
  const int32_t t = b->building.btype;
  return t >= 1 && t <= 100 ? &defbuildings.buildings[t] : nullptr;
}

// Actions 1..3: a person pushing the vehicle starts its next push, unless the vehicle has left
// it standing aside; a running animal's sprint ends with the step.
void EndForwardStep(pjednotka u) {
  if (pjednotka pusher = IsVehicleUnit(u) ? FindVehiclePusher(u) : nullptr) {
    pusher->actionDone = 1;
    pusher->actionTotal = 100;
    if (!IsStraightBehindVehicle(pusher, u)) {
      pusher->action = 0;
      pusher->actionFlag = true;
    }
  }
  if ((IsTiger(u) || IsClass21Human(u)) && u->animState2 == 2) u->animState2 = 0;
}

// A rule that started another action (a new one, or the same one from the start) ends the call.
bool StartedAnotherAction(const tclovek* u, int32_t finished) {
  return u->action != finished || u->actionDone < u->actionTotal;
}

// Actions 1..3 of a tiger or class-21 animal without orders: it may run on at once.
bool AnimalRunsOn(pjednotka u, int32_t finished) {
  if (u->tasks) return false;
  bool acted = false;
  if (IsTiger(u)) acted = TigerIdle(u, 50, true);
  else if (IsClass21Human(u)) acted = Class21Idle(u, 50, true);
  return acted && StartedAnotherAction(u, finished);
}

// Action 35 with the taming task: a tamed mount is ridden, a tamed tiger follows; otherwise the
// tamer works on the next animal in reach. True when the tamer goes on with it.
bool TamingGoesOn(pjednotka u) {
  if (!HeadTaskIs(u, 'T')) return false;
  const pjednotka target = u->actionTarget;
  if (IsChassis31Vehicle(target) && target->side == u->side) {
    FinishHeadTask(u, false);
    TTaskNode* ride = AppendTask(u, u->planActive ? 1 : 0);
    ride->code = 'E';
    ride->target = target;
    ride->x = target->x;
    ride->y = target->y;
    return false;
  }
  if (IsTiger(target) && target->person.tamer == u) {
    FinishHeadTask(u, false);
    return false;
  }
  const pjednotka next = FindTamingTarget(u, u->tasks->target);
  if (next && next->side != u->side && IsUnitUsable(u)) {
    TurnToTame(u, next, 1);
    return true;
  }
  if (!next) FinishHeadTask(u, false);
  return false;
}

// Action 41 with the charge task: a remote charge on the task's place (or at its target), or a
// fused charge that sends the friends around running.
void ChargePlanted(pjednotka u) {
  if (!HeadTaskIs(u, 'p') || !IsPersonUnit(u)) return;
  const TTaskNode* t = u->tasks;
  if (t->param1 == 1) {
    if ((t->target || (u->x == t->x && u->y == t->y)) && u->person.charge == 0) PlantRemoteCharge(u);
    FinishHeadTask(u, false);
  } else {
    FinishHeadTask(u, false);
    PlantFusedCharge(u);
    WarnUnitsAround(u, u->x, u->y, 4);
  }
  LoopExclamation(u, 9, 3, false);
}

// Action 43: the unit stays invisible while it is alone, idle and able; true then.
bool StaysInvisible(pjednotka u) {
  bool enemyNear = false;
  for (int d = 0; d < 6 && !enemyNear; ++d) {
    const int32_t x = u->x + HexDX[d], y = u->y + HexDY[d];
    if (!HexOnMap(x, y)) continue;
    const tclovek* o = HexAt(x, y).unit;
    enemyNear = o && o != u && (IsPersonUnit(o) || IsVehicleUnit(o)) && o->nation != 0 && IsHostileUnit(u, o);
  }
  if (!enemyNear && !u->tasks && IsUnitUsable(u) && CanBecomeInvisible(u)) {
    SetUnitAction(u, 43, 0, 10);
    return true;
  }
  LoopScriptEvent(25, {u->id});
  u->actionX = 0;
  return false;
}

// Action 11: the rest of a ridden animal. Lying down (11) turns into resting (12), which goes on
// until the animal has something to do, a rider, or a small chance; then it gets up (13). True
// when another animation follows.
bool AnimationGoesOn(pjednotka u) {
  if (u->animState1 == 11) {
    u->animState1 = 12;
    SetUnitAction(u, 11, 0, AnimationTime(12));
    return true;
  }
  if (u->animState1 != 12) return false;
  const bool driver = IsVehicleUnit(u) && u->vehicle.driver;
  if (HeadTaskIs(u, 'U')) {
    EjectOccupant(u);
    StartClosingAnimation(u);
  } else if (u->tasks || driver || RandomStream6(1000) < 20) {
    StartClosingAnimation(u);
  } else {
    SetUnitAction(u, 11, 1, AnimationTime(12));
  }
  u->actionFlag = true;
  return true;
}

// Technology 20 widens the sight of the side's scientists; those on the map look again.
void RenewScientistSight(int32_t side) {
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka p = UnitTable[id];
    if (!IsPersonUnit(p) || p->side != side || p->person.class_ != 4 || p->person.container || !p->placed) continue;
    ApplyUnitSight(p, false);
    RecomputeHumanStats(p);
    ApplyUnitSight(p, true);
  }
}

// Action 18: the construction is finished.
void BuildingFinished(pjednotka b) {
  auto& t = b->building;
  b->maxLives = 1000;
  if (pjednotka mason = t.mason) {
    if (t.insideCount < 16) t.inside[t.insideCount++] = mason;
    mason->person.container = b;
    t.mason = nullptr;
    PrependTask(mason, 0)->code = 'u';
  }
  b->action = 0;
  b->actionDone = 0;
  b->actionFlag = true;
  ReplaceOnMap(b);
  const int32_t kind = BuildingKindOf(b);
  if (kind == 37) {
    b->action = 53;
    return;
  }
  if ((kind == 32 || kind == 33) && b->actionDir > 1) ChangeUnitWeapon(b, b->actionDir, true);
  if (kind == 2 || kind == 3 || (kind >= 16 && kind <= 25)) LinkFactoryExtensions(b->side);
  if ((kind >= 26 && kind <= 28) || kind == 29 || kind == 30) {
    const int32_t running = kind <= 28 ? 28 : 27;
    if (b->lives <= 250) {
      SetUnitAction(b, 29, 0, BuildingPowerOutput(b));
      t.suspend = static_cast<uint8_t>(running);
    } else {
      SetUnitAction(b, running, 0, BuildingPowerOutput(b));
    }
  }
  if (kind == 1 && b->lives > 250) {
    AssignBasesToBuildings();
    RecomputeAllBasePower();
  }
  if (kind == 0 && b->lives > 250) RefreshBaseMembers(t.base);
  if (t.base > 0) RecomputeBasePower(t.base);
  const tdefbuilding* row = BuildingRow(b);
  const bool upgrade = row && row->upgradedFrom != -1;
  ShowTextToSide(b->side, upgrade ? kTextUpgradeFinished : kTextBuildingFinished, kShortMessageMs, 0);
  LoopScriptEvent(upgrade ? 9 : 8, {b->id});
  FactoryChoices(b);
}

// Action 26: research finished (or a laboratory without a technology goes idle).
void ResearchFinished(pjednotka lab) {
  const int32_t t = lab->building.research;
  const int32_t side = lab->side;
  if (t < 1 || t > 72 || side < 0 || side >= MaxSides) {
    LoopScriptEvent(46, {lab->id});
    lab->actionTarget = nullptr;
    ReturnToIdle(lab);
    if (lab->building.base > 0) RecomputeBasePower(lab->building.base);
    return;
  }
  if (!SideResearched(side, t)) {
    TechStates[t][side].researched = 1;
    TechStates[t][side].flag = 0;
    // The upgrade technologies reach the side's units at once.
    if (t >= 48 && t <= 68) ApplyTechnologyUpgrades(t, side);
    if (t == 5) RecomputeStatsOfKinds(true, false, false, side);
    if (t == 20) RenewScientistSight(side);
    if (t == 24) LoopScriptEvent(40, {lab->id});
    LoopScriptEvent(10, {t, lab->id});
    ShowTextToSide(side, kTextResearchFinished, kShortMessageMs, 0);
    if (OrderHooks.sideStatEvent) OrderHooks.sideStatEvent(13, side, 0);
    const int32_t local = LocalSide();
    if (local == 0 || local == side || SightGroupOf(local) == SightGroupOf(side)) {
      PanelChanged();
      if (UnitLoopHooks.selectionInfoChanged) UnitLoopHooks.selectionInfoChanged();
    }
  }
  lab->action = 0;
  lab->actionFlag = true;
  FactoryChoices(lab);
  if (lab->building.base > 0) RecomputeBasePower(lab->building.base);
  ReleaseWaitingOccupants(lab);
}

// Action 23: a factory's work finished; a new vehicle waits to leave (24), or a refit ends.
bool FactoryWorkFinished(pjednotka f) {
  if (f->building.construct[0] != 0) {
    SetUnitAction(f, 24, 1, 105);
    return true;
  }
  if (pjednotka v = f->actionTarget) {
    v->action = 0;
    f->action = 0;
    ChangeUnitWeapon(v, f->building.construct[3], true);
    if (v->side == LocalSide()) ShowWeaponHint(f->building.construct[3]);
    if (f->building.base > 0) RecomputeBasePower(f->building.base);
    LoopScriptEvent(7, {v->id, f->id});
  }
  ReleaseWaitingOccupants(f);
  return false;
}

// Action 44 completed: a computer-controlled vehicle hacked by u changes side and identifier.
// The identifier is the next one of the table; a full table keeps the old one.
void HackVehicle(pjednotka u, pjednotka v) {
  const int32_t oldSide = v->side;
  RemoveUnitWithEntrance(v, true);
  v->side = u->side;
  NoteUnitSide(v);
  v->unitMode = true;
  v->state = 3;
  const int32_t oldId = MoveUnitToNextIdentifier(v);
  RecomputeUnitStats(v);
  PlaceUnitWithEntrance(v, true);
  ClearTaskQueue(v);
  ShowTextToSide(u->side, kTextVehicleHacked, kLongMessageMs, 0);
  if (HeadTaskIs(u, 'k')) FinishHeadTask(u, false);
  v->mcId = 0;
  LoopScriptEvent(13, {v->id, oldId, oldSide, u->id});
  if (u->mcId != 0 && OrderHooks.commanderCapture) OrderHooks.commanderCapture(u, v);
  LoopExclamation(u, 9, 9, false);
  AddScientistExperienceX9(u, 1000);
  if (OrderHooks.sideStatEvent) {
    OrderHooks.sideStatEvent(2, v->side, oldSide);
    OrderHooks.sideStatEvent(4, oldSide, v->side);
  }
  for (int16_t& s : v->unsuitable) s = -1;
  RedirectUnitReferences(v, nullptr, TTaskKeepSet{});
}

// Action 44: the hacking effort grows while the target stands next to the unit.
bool Hacking(pjednotka u) {
  pjednotka v = u->actionTarget;
  if (IsVehicleUnit(v) && IsUnitNextTo(u, v) && u->dir == HexDirectionTo(u->x, u->y, v->x, v->y)) {
    u->noStop += 10;
    if (u->noStop >= GetTechUpgradedValue(29, u->side) * defgameconstants.hackdelay / 100) {
      HackVehicle(u, v);
      return false;
    }
  }
  if (HeadTaskIs(u, 'k') && IsUnitUsable(u) && u->tasks->target) {
    const pjednotka t = u->tasks->target;
    if (t->x != u->x || t->y != u->y) u->dir = static_cast<uint8_t>(HexDirectionTo(u->x, u->y, t->x, t->y));
    u->actionTarget = t;
    u->state = 4;
    SetUnitAction(u, 44, 0, 10);
    return true;
  }
  return false;
}

// Action 36: an engineer takes over an empty building of another side once the action's total
// has come down to 50. Extensions still linked to a factory stay with their factory's side.
void CaptureBuilding(pjednotka u) {
  pjednotka t = u->actionTarget;
  const int32_t kind = BuildingKindOf(t);
  const bool store = kind == 0 || kind == 1 || kind == 35;
  if (!IsBuildingUnit(t) || t->side == u->side || t->building.insideCount > 0 ||
      (t->building.base > 0 && !store) || u->actionTotal > 50)
    return;
  if (u->tasks && u->tasks->code == 'e' && u->tasks->target == t) FinishHeadTask(u, false);
  LinkFactoryExtensions(u->side);
  const bool linkedExtension = kind >= 16 && kind <= 25 && t->building.linkedExtensions[0] != nullptr;
  if (!linkedExtension) {
    const int32_t oldSide = t->side;
    RemoveUnitWithEntrance(t, true);
    t->side = u->side;
    NoteUnitSide(t);
    if (const int32_t base = t->building.base; base > 0 && base <= BaseCount) {
      if (store) {
        Bases[base].side = static_cast<uint8_t>(u->side);
        if (Bases[base].pool) Bases[base].pool->side = static_cast<uint8_t>(u->side);
        for (int32_t id = 1; id <= UnitCount; ++id)
          if (pjednotka o = UnitTable[id]; IsBuildingUnit(o) && o != t && o->building.base == base) o->building.base = 0;
      } else {
        t->building.base = 0;
      }
    }
    if (kind == 3)
      for (pjednotka e : t->building.linkedExtensions)
        if (IsBuildingUnit(e) && e->side != u->side) {
          RemoveUnitWithEntrance(e, true);
          e->side = u->side;
          RecomputeUnitStats(e);
          PlaceUnitWithEntrance(e, true);
          if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(e);
        }
    ClearTaskQueue(t);
    t->transport = nullptr;
    RecomputeUnitStats(t);
    PlaceUnitWithEntrance(t, true);
    AssignBasesToBuildings();
    if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(t);
    LinkFactoryExtensions(u->side);
    RecomputeAllBasePower();
    if (IsPersonUnit(u) && SideAttitude(oldSide, u->side) == 2) AddEngineerExperienceX5(u, store ? 5000 : 1000);
    LoopScriptEvent(14, {t->id, oldSide, u->id});
    LoopExclamation(u, 9, 8, false);
    if (OrderHooks.sideStatEvent) {
      OrderHooks.sideStatEvent(3, oldSide, u->side);
      OrderHooks.sideStatEvent(5, u->side, oldSide);
    }
    for (int16_t& s : t->unsuitable) s = -1;
    t->building.suspend = 0;
    if (kind == 2 || kind == 3 || (kind >= 6 && kind <= 8)) {
      TTaskNode* cancel = AppendTask(t, 1);
      cancel->code = 'x';
    }
    RedirectUnitReferences(t, nullptr, TTaskKeepSet{});
  }
  u->actionTarget = nullptr;
}

// Action 47: a scientist contaminates the task's hex once the effort reaches the constant.
bool Contaminating(pjednotka u) {
  if (!HeadTaskIs(u, 'G') || !(u->lives > 250 || (u->lives > 0 && IsWoundedButAble(u)))) return false;
  u->noStop += 20;
  if (u->noStop >= defgameconstants.contaminatedelay) {
    const int32_t scale = GetTechUpgradedValue(25, u->side);
    int32_t damage[3];
    for (int i = 0; i < 3; ++i) damage[i] = defgameconstants.contamination_damage[i + 1] * scale / 100;
    const int32_t x = u->tasks->x, y = u->tasks->y;
    ScheduleHitFrom(defgameconstants.contamination_duration, 20, u, damage, x, y, 6);
    LoopScriptEvent(11, {u->id, x, y});
    FinishHeadTask(u, false);
    LoopExclamation(u, 9, 3, false);
    u->dropDX = 127;
    return false;
  }
  if (IsUnitUsable(u)) {
    SetUnitAction(u, 47, 0, 20);
    u->state = 4;
    return true;
  }
  return false;
}

// Action 55: the siberite rocket's countdown; above 174 it goes off and leaves its remainder.
bool RocketCountdown(pjednotka u) {
  u->noStop += 20;
  if (u->noStop > 174) {
    ResolveHit(u, nullptr, u->actionX, u->actionY, true, 0);
    if (IsVehicleUnit(u)) u->vehicle.weapon = u->vehicle.weapon == 8 ? 15 : 55;
    return false;
  }
  if (IsUnitUsable(u)) {
    SetUnitAction(u, 55, 1, 20);
    return true;
  }
  return false;
}

// Action 54: waiting for a building site to clear, at most nine more rounds.
bool WaitingForSite(pjednotka u) {
  if (!HeadTaskIs(u, 'B') && !HeadTaskIs(u, 'f')) return false;
  const TTaskNode* t = u->tasks;
  const bool occupied = HexOnMap(t->x, t->y) && IsBuildingUnit(HexAt(t->x, t->y).unit);
  if (u->actionDir < 175 && !occupied) {
    SetUnitAction(u, 54, 1, 20);
    u->actionDir += 20;
    return true;
  }
  FinishHeadTask(u, false);
  u->state = 3;
  return false;
}

// Action 52: the factory finished dismantling a vehicle and keeps half its material.
void DismantleFinished(pjednotka f) {
  pjednotka v = f->actionTarget;
  if (!IsVehicleUnit(v)) return;
  const auto& t = v->vehicle;
  const TMaterialValue value = VehicleMaterialValue(t.chassis, t.engine, t.control, 0.5, t.weapon);
  // A combustion engine's oil is what is left in its tank.
  const TMaterialAmounts gain{value.cans, t.engine == 1 ? RoundHalfEven((t.fuel / 3334) * 0.5) : value.oil, value.siberite};
  AddToBasePool(f->building.base, gain);
  f->actionTarget = nullptr;
  if (v->placed) TakeUnitOffMap(v, true);
  destroy_unit(v, false, false);
}

}  // namespace

void FinishUnitAction(pjednotka u) {
  if (!u) return;
  const int32_t a = u->action;
  if (a == 56 && IsBuildingUnit(u)) {
    u->action = 0;
    ReplaceOnMap(u);
    return;
  }
  if (a >= 1 && a <= 3) EndForwardStep(u);
  if (IsVehicleUnit(u) && u->vehicle.movementType == 7) {
    if ((a >= 1 && a <= 6) || a == 12) u->animState3 = 1;
    if (a == 13) u->animState3 = 0;
  }
  if (a == 18 && IsBuildingUnit(u)) {
    BuildingFinished(u);
    return;
  }
  switch (a) {
    case 26:
      if (IsBuildingUnit(u)) {
        ResearchFinished(u);
        return;
      }
      break;
    case 23:
      if (IsBuildingUnit(u) && FactoryWorkFinished(u)) return;
      break;
    case 39:
      if (IsVehicleUnit(u) && u->vehicle.weapon >= 1 && u->vehicle.weapon <= 200) {
        SetUnitAction(u, 40, 1, defvehicles.weapons[u->vehicle.weapon].attack.frequency2);
        return;
      }
      break;
    case 1: case 2: case 3:
      if (AnimalRunsOn(u, a)) return;
      break;
    case 11:
      if (AnimationGoesOn(u)) return;
      break;
    case 33: case 34:
      if (pjednotka target = u->actionTarget) {
        StartAttack(u, target);
        if (StartedAnotherAction(u, a)) return;
      }
      break;
    case 35:
      if (TamingGoesOn(u)) return;
      break;
    case 41: ChargePlanted(u); break;
    case 42:
      if (IsUnitUsable(u)) {
        SetUnitAction(u, 43, 0, 10);
        return;
      }
      break;
    case 43:
      if (StaysInvisible(u)) return;
      break;
    case 44:
      if (Hacking(u)) return;
      break;
    case 22:
      if (IsPersonUnit(u)) SetHumanClass(u, u->person.otherA);
      break;
    case 45: case 46:
      SetUnitAction(u, 9, 1, 10);
      if (a == 46 && IsDoubleLaser(u)) UpdateDoubleLaserLinks(u);
      return;
    case 47:
      if (Contaminating(u)) return;
      break;
    case 36: CaptureBuilding(u); break;
    case 48: PanelChanged(); break;
    case 50:
      if (pjednotka t = u->actionTarget; IsBuildingUnit(t) && t->building.dismantle > 0) --t->building.dismantle;
      if (!HeadTaskIs(u, 'Y')) {
        SetHumanAttack(u, 1);
        PanelChanged();
      }
      break;
    case 52:
      if (IsBuildingUnit(u)) DismantleFinished(u);
      break;
    case 54:
      if (WaitingForSite(u)) return;
      break;
    case 55:
      if (RocketCountdown(u)) return;
      break;
    case 59:
      SetUnitAction(u, 59, 1, 20);
      return;
    case 21:
      if (IsPersonUnit(u) || IsVehicleUnit(u)) LoopExclamation(u, 9, 35, false);
      if (pjednotka h = FindNearestFreeHumanOfSide(u->x, u->y, u->side)) LoopExclamation(h, 9, 28, false);
      break;
    default: break;
  }
  ReturnToIdle(u);
}

}  // namespace zk
