#include "engine/behaviour/UUnitStep.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUnitStepWork.h"
#include "engine/behaviour/UWildAnimals.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UBases.h"
#include "engine/world/UDamage.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorkSteps.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

// The status markers of the special hexes (the world's special-hex module; its header's table
// count shares a name with the behaviour query of the same count).
void RebuildStatusMarkers();

namespace {

// Idle exclamation and its dialogue line.
constexpr int32_t kIdleExclamationTicks = 4200;
// A remote vehicle without a controller forgets its orders after this many ticks.
constexpr int32_t kRemoteOrderTicks = 140;
// One unit of oil in a cargo bay is worth this much fuel.
constexpr int32_t kFuelPerOil = 3334;

TTaskCode HeadCode(const tclovek* u) { return u->tasks ? u->tasks->code : ' '; }

// Which sixth of the action has been done; the turret steps turn once a sixth.
int32_t ActionSixth(const tclovek* u) { return u->actionTotal > 0 ? 6 * u->actionDone / u->actionTotal : 0; }

int8_t TurnedTurret(int32_t dir36, int32_t delta) { return static_cast<int8_t>(((dir36 + delta) % 36 + 36) % 36); }

// A damaged vehicle smokes the more, the less life it has left; below a fifth of its lives it keeps
// the level it had. The drawing owns the smoke itself.
void VehicleSmoke(pjednotka v) {
  if (v->vehicle.chassisClass == 3) return;
  const int32_t n = v->lives + 1 > 0 ? v->maxLives / (v->lives + 1) : 5;
  const int32_t level = n < 2 ? 0 : n == 2 ? 4 : n == 3 ? 2 : n == 4 ? 1 : -1;
  if (level >= 0 && UnitLoopHooks.updateSmokeEmission) UnitLoopHooks.updateSmokeEmission(v, level);
  if (UnitLoopHooks.driftSmokePuffs) UnitLoopHooks.driftSmokePuffs(v);
}

void IdleCounter(pjednotka u) {
  if (u->tasks && u->tasks->code != '[') {
    u->idleTicks = 0;
    return;
  }
  if (IsPersonUnit(u) && u->idleTicks > 10) {
    const pjednotka c = u->person.container;
    const int32_t kind = BuildingKindOf(c);
    if (IsVehicleUnit(c) || kind == 4 || kind == 5 || kind == 31 || kind == 32 || u->person.remoteCount != 0) {
      u->idleTicks = 0;
      return;
    }
  }
  if (IsBuildingUnit(u) && u->idleTicks > 10) {
    const int32_t kind = BuildingKindOf(u);
    if (kind != 2 && kind != 3 && kind != 6 && kind != 7 && kind != 8) {
      u->idleTicks = 0;
      return;
    }
  }
  ++u->idleTicks;
  if (IsPersonUnit(u) && u->idleTicks >= kIdleExclamationTicks) {
    const bool first = u->idleTicks == 100 * u->id + kIdleExclamationTicks;
    LoopExclamation(u, 9, 34, first);
    if (first && UnitLoopHooks.addDialogLogEntry) {
      const std::u16string line = LoopText(380) + u": " + TranslateObjectName(u->person.name);
      UnitLoopHooks.addDialogLogEntry(6, line, u->x, u->y, u);
    }
  }
}

void OilFromCargo(pjednotka v) {
  auto& t = v->vehicle;
  if (t.engine != 1 || (t.weapon != 12 && t.weapon != 32 && t.weapon != 51)) return;
  const int32_t fifth = t.fuelMax / 5;
  if (t.fuel < fifth && t.cargo[2] > 0 && (fifth - t.fuel + 3333) / kFuelPerOil >= 1) {
    t.outOfFuel = false;
    t.fuel += kFuelPerOil;
    --t.cargo[0];
    --t.cargo[2];
    RecomputeVehicleStats(v);
  }
}

// A remote vehicle is taken off and put back so that its entrance and markers follow its control.
void ReplaceRemoteVehicle(pjednotka v) {
  RemoveUnitWithEntrance(v, true);
  RecomputeVehicleStats(v);
  PlaceUnitWithEntrance(v, true);
}

void RemoteControl(pjednotka v) {
  if (HasWorkingRemoteControl(v) || v->action != 0) {
    if (v->animState4 != -1) {
      ReplaceRemoteVehicle(v);
      v->animState4 = -1;
      RebuildStatusMarkers();
    }
    return;
  }
  if (v->animState4 == -1) {
    ReplaceRemoteVehicle(v);
    v->animState4 = 1;
    RebuildStatusMarkers();
  }
  ++v->animState4;
  if (v->animState4 > kRemoteOrderTicks && v->tasks && !HeadTaskIs(v, 'D') && !HeadTaskIs(v, 'd')) ClearTaskQueue(v);
}

void NextAction(pjednotka u) {
  if (IsUnitFreeToAct(u)) {
    ExecuteHeadTask(u);
    return;
  }
  switch (HeadCode(u)) {
    case 'D': case 'K': case 'U': case 'd': case 'm': case 'u':
      ExecuteHeadTask(u);
      return;
    default: break;
  }
  if (IsPersonUnit(u) && u->tasks && IsVehicleUnit(u->person.container)) {
    if (u->person.container->tasks)
      ClearTaskQueue(u);
    else
      MoveTaskQueue(u, u->person.container);
  }
}

void IdleState(pjednotka u) {
  if (IsBuildingUnit(u)) {
    u->state = 4;
    const int32_t kind = BuildingKindOf(u);
    if (kind == 29 || kind == 30) {
      SetUnitAction(u, 27, 1, BuildingPowerOutput(u));
      return;
    }
    const bool credits = kind == 4 || kind == 5 || kind == 31 || kind == 35 ||
                         (kind == 32 && !BaseLacksPower(u->building.base));
    if (credits)
      for (int i = 0; i < u->building.insideCount && i < 16; ++i) {
        pjednotka p = u->building.inside[i];
        if (p && p->action == 0 && (u->actionDone + p->id) % 25 == 0) CreditWorkExperience(p, u);
      }
  } else {
    u->state = u->unitMode && IsUnitUsable(u) ? 3 : 4;
  }
  ++u->actionDone;
}

// Actions 1..6: the step to the prepared neighbour hex; the hex changes past half of the total.
void StepToHex(pjednotka u) {
  u->state = 1;
  const int32_t sixth = ActionSixth(u);
  ++u->actionDone;
  pjednotka pusher = IsVehicleUnit(u) ? FindVehiclePusher(u) : nullptr;
  if (pusher) {
    pusher->actionDone = u->actionDone;
    pusher->actionTotal = u->actionTotal;
  }
  // A free-turning turret keeps its aim while the hull steps aside (1, 3 forward, 4, 6 backward).
  if (IsVehicleUnit(u) && u->fireCooldown == 0 && ActionSixth(u) != sixth) {
    const int32_t kind = u->vehicle.turretKind;
    if (kind == 3 || kind == 4 || kind == 7) {
      if (u->action == 1 || u->action == 4) u->turretDir = TurnedTurret(u->turretDir, -1);
      if (u->action == 3 || u->action == 6) u->turretDir = TurnedTurret(u->turretDir, 1);
    }
  }
  // A person stepping onto an empty vehicle stays on its hex and gets in as the vehicle's driver
  // at the end of the step.
  if (IsPersonUnit(u) && HexOnMap(u->moveX, u->moveY)) {
    const pjednotka v = HexAt(u->moveX, u->moveY).unit;
    if (IsVehicleUnit(v) && v != u && !v->vehicle.driver) {
      if (u->actionDone != u->actionTotal) return;
      if (u->planActive) {
        u->modeX = -1;
        u->modeY = v->id;
      }
      BoardVehicle(u, v);
      LoopExclamation(v, 9, 15, false);
      return;
    }
  }
  if (u->moveFlag && u->actionDone > (u->actionTotal + 1) / 2) {
    // Both the old hex and the new one it held from the step's start lie on the map with the
    // unit's sight: both go, and the unit is laid once at the new hex.
    RemoveUnitWithEntrance(u, true);
    u->x = u->moveX;
    u->y = u->moveY;
    u->dir = u->moveDir;
    if (u->planActive) {
      u->modeX = u->x;
      u->modeY = u->y;
    }
    UpdateMoveDataForUnit(u, u->x, u->y, u->dir);
    PlaceUnitFootprint(u, true);
    u->moveFlag = false;
    NoteUnitHex(u);
    if (pusher && pusher->moveFlag) {
      RemoveUnitWithEntrance(pusher, true);
      pusher->x = pusher->moveX;
      pusher->y = pusher->moveY;
      pusher->dir = pusher->moveDir;
      PlaceUnitFootprint(pusher, true);
      pusher->moveFlag = false;
      NoteUnitHex(pusher);
    }
    if (IsVehicleUnit(u) && u->vehicle.chassisClass == 2 && u->action == 2) ClearObstaclesAroundUnit(u);
  }
}

void Turn(pjednotka u) {
  u->state = 1;
  const int32_t delta = u->action == 7 || u->action == 33 ? -1 : 1;
  const int32_t sixth = ActionSixth(u);
  ++u->actionDone;
  if (IsVehicleUnit(u) && u->vehicle.chassisClass == 2 && u->fireCooldown == 0 && u->actionDone % 6 == 0) {
    u->turretDir = TurnedTurret(u->turretDir, delta);
    u->vehicle.weaponDestDir = TurnedTurret(u->vehicle.weaponDestDir, delta);
  }
  // The rider of an animal looks the way the animal turns.
  if (IsChassis31Vehicle(u) && u->vehicle.driver && ActionSixth(u) != sixth)
    u->vehicle.driver->turretDir = TurnedTurret(u->vehicle.driver->turretDir, delta);
  if (u->actionDone > (u->actionTotal + 1) / 2 && u->dir != u->stepDir) {
    u->dir = u->stepDir;
    UpdateMoveDataForUnit(u, u->x, u->y, u->dir);
  }
}

void LeaveOrTeleport(pjednotka u) {
  ++u->actionDone;
  if (u->actionDone != u->actionTotal / 2) return;
  RemoveUnitWithEntrance(u, true);
  u->x = u->actionX;
  u->y = u->actionY;
  NoteUnitHex(u);
  u->dir = static_cast<uint8_t>(u->actionDir);
  u->modeX = u->x;
  u->modeY = u->y;
  u->moveFlag = false;
  if (IsVehicleUnit(u)) u->turretDir = static_cast<int8_t>(6 * u->dir);
  PlaceUnitWithEntrance(u, true);
}

// Action 37: a vehicle waits while its factory refits it, and shows the factory's progress.
void WaitForRefit(pjednotka u) {
  pjednotka f = u->actionTarget;
  if (IsBuildingUnit(f) && f->action == 23 && f->actionTarget == u) {
    u->actionDone = f->actionDone;
    u->actionTotal = f->actionTotal;
  } else if (!f || (f->action != 30 && !HasTaskWithTarget(f, u, 'j'))) {
    u->action = 0;
    u->actionDone = 0;
    u->actionFlag = true;
  }
  if (HeadTaskIs(u, 'x')) {
    if (f) RemoveTaskWithTarget(f, u, 'j');
    u->action = 0;
    u->actionDone = 0;
    u->actionFlag = true;
    FinishHeadTask(u, false);
  }
}

// Action 38: the push goes on while the vehicle is still out of fuel and not yet driving into a
// factory; between two steps of the vehicle (progress 1) only while the push is still the order.
void PushVehicle(pjednotka u) {
  pjednotka v = u->actionTarget;
  const bool ordered = u->tasks && (u->tasks->code == ',' || u->tasks->code == 't') && u->tasks->target == v;
  const bool goesOn = IsVehicleUnit(v) && v->vehicle.outOfFuel && IsUnitUsable(u) &&
                      !(v->action == 51 && v->actionDone >= 5) && (u->actionDone != 1 || ordered);
  if (goesOn) return;
  u->actionTarget = nullptr;
  u->action = 0;
  u->actionDone = 1;
}

// How the step goes on after the running action's tick.
enum class TAfterAction { Continue, EndStep, UnitGone };

// One tick of the running action.
TAfterAction AdvanceAction(pjednotka u) {
  const bool stop = LoopStopAction();
  switch (u->action) {
    case 0: IdleState(u); break;
    case 1: case 2: case 3: case 4: case 5: case 6: StepToHex(u); break;
    case 7: case 8: case 33: case 34: Turn(u); break;
    case 10: u->state = 1; ++u->actionDone; break;
    case 11:
      ++u->actionDone;
      if (u->animState1 == 10 && u->actionDone == u->actionTotal / 2)
        MarkGroundAhead(u->x + 2 * HexDX[u->dir % 6], u->y + 2 * HexDY[u->dir % 6]);
      break;
    case 14:
      if (u->actionDone == 0 && u->actionTarget) {
        HealPerson(u, u->actionTarget);
        u->actionTarget->lastHealer = u;
        if (!u->actionTarget->tasks && (u->tasks || u->actionTarget->lives <= 500)) u->actionTarget->plan = 0;
      }
      ++u->actionDone;
      break;
    case 15:
      if (u->actionDone == 0 && u->actionTarget) RepairVehicle(u, u->actionTarget);
      ++u->actionDone;
      break;
    case 16:
      ++u->actionDone;
      if (u->actionDone >= u->actionTotal && IsPersonUnit(u)) {
        TakeUnitOffMap(u, true);
        u->footprintKind = 1;
        u->person.crawl = false;
        u->x += HexDX[u->stepDir % 6];
        u->y += HexDY[u->stepDir % 6];
        if (u->planActive) {
          u->modeX = u->x;
          u->modeY = u->y;
        }
        RecomputeHumanStats(u);
        PutUnitOnMap(u, true);
      }
      break;
    case 18:
      if (u->actionDone < u->actionTotal && IsBuildingUnit(u) && u->building.mason) {
        pjednotka mason = u->building.mason;
        if (++mason->actionDone > 24) mason->actionDone = 0;
        if (mason->actionDone == 1) ConstructionStep(mason, u);
      }
      break;
    case 19:
      if (u->actionDone == 0 && u->actionTarget) ConstructionStep(u, u->actionTarget);
      ++u->actionDone;
      break;
    case 20:
      if (u->actionTarget) {
        const bool damaged = u->actionTarget->lives < u->actionTarget->maxLives;
        if ((damaged && u->actionDone == 0) || (!damaged && u->actionDone == u->actionTotal - 2))
          RepairOrUpgradeBuilding(u, u->actionTarget);
      }
      ++u->actionDone;
      break;
    case 21: u->state = 4; ++u->actionDone; break;
    case 24:
      // The finished vehicle waits inside until the factory's exit lets it out.
      if (u->actionDone == u->actionTotal - 2) RebuildStatusMarkers();
      if (u->actionDone < u->actionTotal - 1) ++u->actionDone;
      if (CurrentGameTick() % 10 == 0 && ReleaseBuiltVehicle(u)) {
        u->actionDone = u->actionTotal;
        RebuildStatusMarkers();
      }
      break;
    case 22: case 35: case 44: case 47: case 48: case 56:
      if (!stop) ++u->actionDone;
      break;
    case 23: if (IsBuildingUnit(u)) FactoryProductionTick(u); break;
    case 26: if (IsBuildingUnit(u)) ResearchTick(u); break;
    case 28: if (IsBuildingUnit(u)) OilPlantTick(u); break;
    case 30: if (IsBuildingUnit(u)) SuspendedTick(u); break;
    case 49: if (IsBuildingUnit(u)) WaitingForMaterialTick(u); break;
    case 27:
      ++u->actionDone;
      if (u->actionDone >= u->actionTotal) {
        u->actionDone = 1;
        if (IsBuildingUnit(u) && u->building.base > 0)
          AddToBasePool(u->building.base, BuildingKindOf(u) == 29 ? TMaterialAmounts{0, 1, 0} : TMaterialAmounts{0, 0, 1});
        else
          u->action = 49;
      }
      break;
    case 29:
      if (u->actionTotal < 2) u->actionTotal = 2;
      if (u->actionDone < 1 || u->actionDone > u->actionTotal - 1) u->actionDone = 1;
      break;
    case 31: if (IsBuildingUnit(u)) StandbyTick(u); break;
    case 32: break;
    case 36:
      if (!stop) ++u->actionDone;
      if (u->actionDone >= u->actionTotal && u->actionTotal > 50 && IsUnitUsable(u) && HeadTaskIs(u, 'e')) {
        u->actionDone = 1;
        --u->actionTotal;
      }
      break;
    case 37: WaitForRefit(u); break;
    case 38: PushVehicle(u); break;
    case 45: case 46: LeaveOrTeleport(u); break;
    case 51:
      if (IsVehicleUnit(u)) DriveIntoDismantlingTick(u);
      return TAfterAction::EndStep;
    case 52: if (IsBuildingUnit(u)) DismantleTick(u); break;
    case 53:
      if (!IsBuildingUnit(u)) break;
      BehemothSiteBecomesVehicle(u);
      return TAfterAction::UnitGone;
    case 58:
      if (u->actionDone < 1) u->actionDone = 1;
      if (u->actionDone > u->actionTotal) u->actionDone = u->actionTotal;
      break;
    case 60:
      ++u->actionDone;
      if (HeadTaskIs(u, 'x')) {
        ClearTaskQueue(u);
        u->action = 0;
        u->actionDone = 1;
        if (UnitLoopHooks.commandPanelChanged) UnitLoopHooks.commandPanelChanged();
      }
      break;
    default: ++u->actionDone; break;
  }
  return TAfterAction::Continue;
}

}  // namespace

void StepUnit(pjednotka u) {
  if (!u) return;
  SteppingUnitId = u->id;
  DeferredDestroyId = 0;
  const int32_t local = LocalSide();
  const int32_t tick = CurrentGameTick();
  if (u->selected && local != 0 && u->side != local && FogIsOn()) {
    const int32_t group = SightGroupOf(local);
    if (group >= 0 && group <= 8 && u->seenBy[group] == 0) {
      if (UnitLoopHooks.setUnitSelected)
        UnitLoopHooks.setUnitSelected(u, false);
      else
        u->selected = false;
    }
  }
  if (u->selected && UnitLoopHooks.selectionLeader && UnitLoopHooks.leaderCandidate && UnitLoopHooks.setSelectionLeader &&
      !UnitLoopHooks.selectionLeader() && !UnitLoopHooks.leaderCandidate() && IsUnitCommandableLocally(u) &&
      IsUnitUsable(u))
    UnitLoopHooks.setSelectionLeader(u);
  if (IsPersonUnit(u) && u->person.stunTicks > 0) --u->person.stunTicks;
  // The wall-clock stamp of the last hit that shows the unit's marks to its attacker goes out
  // after two seconds (the interface's alone: nothing of the game reads it).
  if (u->uiTimes[kHitMarksStamp] != 0 && DamageHooks.wallClockMs &&
      DamageHooks.wallClockMs() - u->uiTimes[kHitMarksStamp] > 2000)
    u->uiTimes[kHitMarksStamp] = 0;
  // A slowed unit sits this tick out entirely; the weapon pass skips it too.
  u->heldThisTick = !TimeShareReady(u, true);
  if (u->heldThisTick) {
    SteppingUnitId = 0;
    DeferredDestroyId = 0;
    return;
  }

  IdleCounter(u);
  if (IsVehicleUnit(u)) OilFromCargo(u);
  if (IsPersonUnit(u) && u->person.class_ == 4 && u->dropDX == 127 && u->lives > 0) --u->lives;
  const int32_t oldX = u->x, oldY = u->y, oldDir = u->dir;
  if (IsVehicleUnit(u) && u->vehicle.movementType == 7 && u->animState3 != 0 && u->action == 0 && !IsUnitUsable(u))
    SetUnitAction(u, 13, 0, 20);
  if (!u->unitMode && u->tasks && u->planActive && !IsBuildingUnit(u) && !HeadTaskIs(u, 'H') &&
      !(UnitLoopHooks.holdFreeMode && UnitLoopHooks.holdFreeMode(u->side))) {
    u->unitMode = true;
    if (IsUnitUsable(u)) u->state = 3;
    if (u->selected && UnitLoopHooks.selectionInfoChanged) UnitLoopHooks.selectionInfoChanged();
  }
  if (IsVehicleUnit(u) && u->vehicle.chassisClass == 2) u->unitMode = false;
  if (u->hitBy > 0 && (u->hitBy > kMaxUnits || !UnitTable[u->hitBy] || tick > u->hitTime + 350)) {
    u->hitBy = 0;
    u->hitTime = 0;
  }
  if (IsVehicleUnit(u)) VehicleSmoke(u);
  if (u->nation == 0) WildCreatureStep(u);
  if (u->action > 0 && u->actionDone == u->actionTotal) FinishUnitAction(u);
  if (IsVehicleUnit(u) && u->vehicle.control == 2) RemoteControl(u);
  if (u->action == 0) NextAction(u);

  TAfterAction after = TAfterAction::Continue;
  if (u->action > 60) {
    u->action = 0;
    u->actionDone = 0;
  } else {
    after = AdvanceAction(u);
  }
  if (after == TAfterAction::UnitGone) {
    SteppingUnitId = 0;
    DeferredDestroyId = 0;
    return;
  }
  if (after == TAfterAction::Continue) {
    if (!(u->action >= 1 && u->action <= 6) && u->animState3 > 0) ++u->animState3;
    const bool moved = u->x != oldX || u->y != oldY;
    if (moved && IsDoubleLaser(u)) UpdateDoubleLaserLinks(u);
    if (moved && IsTimeLapser(u)) UpdateLapserField(u);
    if (IsVehicleUnit(u)) {
      if ((u->vehicle.control == 1 || u->vehicle.control == 4) && u->vehicle.driver) {
        u->vehicle.driver->x = u->x;
        u->vehicle.driver->y = u->y;
        NoteUnitHex(u->vehicle.driver);
      }
      if (u->vehicle.chassisClass == 2 && (moved || u->dir != oldDir)) MoveBehemothParts(u);
    }
  }
  SteppingUnitId = 0;
  if (DeferredDestroyId == u->id) {
    DeferredDestroyId = 0;
    destroy_unit(u, true, false);
  }
  DeferredDestroyId = 0;
}

void MoveBehemothParts(pjednotka v) {
  if (!IsVehicleUnit(v) || v->vehicle.chassisClass != 2) return;
  v->vehicle.weaponDestDir = static_cast<int16_t>(6 * v->dir);
  for (int i = 1; i <= 9; ++i) {
    pjednotka p = v->vehicle.parts[i];
    if (!IsVehicleUnit(p)) continue;
    // The part's two offset bytes count hexes along the heading and along the next direction.
    const int32_t a = static_cast<int8_t>(p->vehicle.partOffsetA), b = static_cast<int8_t>(p->vehicle.partOffsetB);
    const int32_t d = v->dir % 6, e = (d + 1) % 6;
    p->x = v->x + a * HexDX[d] + b * HexDX[e];
    p->y = v->y + a * HexDY[d] + b * HexDY[e];
    NoteUnitHex(p);
    p->drawX = v->drawX;
    p->drawY = v->drawY;
    p->dir = v->dir;
    p->vehicle.weaponDestDir = static_cast<int16_t>(6 * v->dir);
  }
}

}  // namespace zk
