// The end of an action whose progress reached its total: chaining the next action, the results of
// finished work (a building, research, a factory's work, a capture, a hack, a contamination), or
// the return to idle.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExperience.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"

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

// Actions 1..3: a person pushing the vehicle starts its next push.
void EndForwardStep(pjednotka u) {
  if (!IsVehicleUnit(u)) return;
  if (pjednotka pusher = FindVehiclePusher(u)) {
    pusher->actionDone = 1;
    pusher->actionTotal = 100;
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
  if (v && IsVehicleUnit(v) && HexDistance(u->x, u->y, v->x, v->y) <= 1) {
    u->noStop += 10;
    if (u->noStop >= GetTechUpgradedValue(29, u->side) * defgameconstants.hackdelay / 100) {
      HackVehicle(u, v);
      return false;
    }
  }
  if (HeadTaskIs(u, 'k') && IsUnitUsable(u) && u->tasks->target) {
    u->actionTarget = u->tasks->target;
    u->state = 4;
    SetUnitAction(u, 44, 0, 10);
    return true;
  }
  return false;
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
    case 42:
      if (IsUnitUsable(u)) {
        SetUnitAction(u, 43, 0, 10);
        return;
      }
      break;
    case 44:
      if (Hacking(u)) return;
      break;
    case 22:
      if (IsPersonUnit(u)) SetHumanClass(u, u->person.otherA);
      break;
    case 45: case 46:
      SetUnitAction(u, 9, 1, 10);
      return;
    case 47:
      if (Contaminating(u)) return;
      break;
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
