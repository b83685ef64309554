// The actions of working buildings in the unit step: a factory producing (23), a laboratory
// researching (26), an oil power plant running (28), suspended work (30) and waiting for material
// (49). The workers inside do the work: each visits its own progress counter from 0 to 24 and
// works once on the 20th tick of it.
#include "engine/behaviour/UUnitStepWork.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorkSteps.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

// The status markers of the special hexes (the world's special-hex module; its header's table
// count shares a name with the behaviour query of the same count).
void RebuildStatusMarkers();

namespace {

constexpr int32_t kWorkTick = 20, kWorkCycle = 24;


void RecomputePowerOf(const tclovek* b) {
  if (b->building.base > 0) RecomputeBasePower(b->building.base);
}

// True on the tick of the worker's cycle on which it works. A worker inside is stepped like every
// placed unit and its idle step counts the cycle on; the building only wraps it.
bool WorkerTurn(pjednotka worker) {
  if (worker->actionDone > kWorkCycle) worker->actionDone = 0;
  return worker->actionDone == kWorkTick;
}

void Suspend(pjednotka b) {
  FinishHeadTask(b, true);
  b->action = 30;
  b->actionFlag = true;
  RecomputePowerOf(b);
}

bool IsFactoryKind(int32_t kind) { return kind == 2 || kind == 3; }
bool IsLabKind(int32_t kind) { return (kind >= 6 && kind <= 8) || kind == 39; }

// The refund of a cancelled production: the whole vehicle scaled by the part not yet built.
void RefundProduction(pjednotka f) {
  const auto& c = f->building.construct;
  const double factor = f->actionTotal > 0 ? 1.0 - 0.5 * f->actionDone / f->actionTotal : 1.0;
  const TMaterialValue v = VehicleMaterialValue(c[0], c[1], c[2], factor, c[3]);
  AddToBasePool(f->building.base, TMaterialAmounts{v.cans, v.oil, v.siberite});
}

void RefundResearch(pjednotka lab) {
  (void)lab;  // a laboratory working without a technology has nothing to give back
}

pjednotka TakeApemanOut(pjednotka f, pjednotka apeman) {
  auto& t = f->building;
  for (int i = 0; i < t.insideCount && i < 16; ++i)
    if (t.inside[i] == apeman) {
      for (int j = i; j + 1 < t.insideCount && j + 1 < 16; ++j) t.inside[j] = t.inside[j + 1];
      --t.insideCount;
      break;
    }
  apeman->person.container = nullptr;
  return apeman;
}

}  // namespace

void FactoryProductionTick(pjednotka f) {
  const int32_t kind = BuildingKindOf(f);
  auto& t = f->building;
  if (!IsFactoryKind(kind)) {
    // An extension works while its factory does.
    pjednotka factory = t.linkedExtensions[0];
    if (!factory || factory->action != 23) {
      f->action = 0;
      RecomputePowerOf(f);
    }
    return;
  }
  pjednotka refitted = f->actionTarget;
  pjednotka apeman = nullptr;
  const bool apemanControl = t.construct[2] == 5;
  if (apemanControl && f->actionDone < f->actionTotal / 4) apeman = FindBestApemanInside(f);
  if (!apemanControl || f->actionDone >= f->actionTotal / 4 || apeman) {
    for (int i = 0; i < t.insideCount && i < 16; ++i) {
      pjednotka w = t.inside[i];
      if (!w || GetHumanClassType(w) != 3) continue;
      if (WorkerTurn(w) && BuildingCanWork(f) && BasePowerRoll(t.base)) ProductionStep(w, f, refitted != nullptr);
      w->idleTicks = 0;
    }
  }
  if (apeman && f->actionDone >= f->actionTotal / 4) {
    TakeApemanOut(f, apeman);
    apeman->placed = false;
    if (UnitLoopHooks.playApemanYell) UnitLoopHooks.playApemanYell(apeman);
    destroy_unit(apeman, false, false);
  }
  if (HeadTaskIs(f, '_')) {
    Suspend(f);
    return;
  }
  const bool refitGone = refitted && refitted->action != 37;
  if (HeadTaskIs(f, 'x') || refitGone || (!refitted && t.construct[0] == 0)) {
    if (refitted && refitted->action == 37) {
      refitted->action = 0;
      const TMaterialValue w = VehicleMaterialValue(0, 0, 0, 1.0, t.construct[3]);
      AddToBasePool(t.base, TMaterialAmounts{w.cans, w.oil, w.siberite});
    } else if (!refitted) {
      RefundProduction(f);
    }
    if (HeadTaskIs(f, 'x')) FinishHeadTask(f, true);
    f->action = 0;
    f->actionDone = 1;
    RecomputePowerOf(f);
  }
}

void ResearchTick(pjednotka lab) {
  auto& t = lab->building;
  const int32_t tech = t.research;
  const int32_t side = lab->side < MaxSides ? lab->side : 0;
  const bool chosen = tech >= 1 && tech <= 72;
  if (!chosen && lab->actionTarget != lab) return;
  if (chosen) {
    lab->actionDone = TechStates[tech][side].value;
    if (SideResearched(side, tech)) lab->actionDone = lab->actionTotal;
  }
  for (int i = 0; i < t.insideCount && i < 16; ++i) {
    pjednotka s = t.inside[i];
    if (!s || GetHumanClassType(s) != 4) continue;
    const bool basicLab = chosen && deftech[tech].lab == 9;
    if (WorkerTurn(s) && BuildingCanWork(lab) && (basicLab || BasePowerRoll(t.base))) ResearchStep(s, lab);
    if (chosen) s->idleTicks = 0;
  }
  if (lab->actionDone < 1) lab->actionDone = 1;
  if (chosen) TechStates[tech][side].value = lab->actionDone;
  if (HeadTaskIs(lab, '_')) {
    Suspend(lab);
  } else if (HeadTaskIs(lab, 'x')) {
    FinishHeadTask(lab, true);
    lab->action = 0;
    if (chosen)
      LoopScriptEvent(58, {tech, lab->id});
    else
      RefundResearch(lab);
    lab->actionDone = 1;
    RecomputePowerOf(lab);
  }
}

void OilPlantTick(pjednotka p) {
  ++p->actionDone;
  if (p->actionDone >= p->actionTotal) p->actionDone = 1;
  if (HeadTaskIs(p, '_')) {
    Suspend(p);
    return;
  }
  if (p->actionDone == 2 && BuildingKindOf(p) == 26) {
    MaterialPool* pool = BasePool(p->building.base);
    if (pool && pool->oil > MaterialReserve()) {
      --pool->oil;
    } else {
      SetUnitAction(p, 49, 1, p->actionTotal);
      RecomputePowerOf(p);
    }
  }
}

void SuspendedTick(pjednotka b) {
  const int32_t kind = BuildingKindOf(b);
  if (IsFactoryKind(kind)) {
    if (HeadTaskIs(b, '_')) {
      FinishHeadTask(b, true);
      b->action = 23;
    } else if (HeadTaskIs(b, 'x')) {
      if (!b->actionTarget) RefundProduction(b);
      FinishHeadTask(b, true);
      b->action = 0;
      b->actionDone = 1;
      RecomputePowerOf(b);
    }
  } else if (IsLabKind(kind)) {
    const int32_t tech = b->building.research;
    const bool chosen = tech >= 1 && tech <= 72;
    if (HeadTaskIs(b, '_')) {
      FinishHeadTask(b, true);
      b->action = 26;
    } else if (b->actionDone >= b->actionTotal || HeadTaskIs(b, 'x')) {
      const bool complete = b->actionDone >= b->actionTotal;
      b->action = 0;
      if (!complete) {
        FinishHeadTask(b, true);
        if (chosen)
          LoopScriptEvent(58, {tech, b->id});
        else
          RefundResearch(b);
      }
      b->actionDone = 1;
      RecomputePowerOf(b);
    } else if (chosen) {
      b->actionDone = TechStates[tech][b->side < MaxSides ? b->side : 0].value;
    }
  } else if (kind == 26 || kind == 27 || kind == 28) {
    if (HeadTaskIs(b, '_')) {
      FinishHeadTask(b, true);
      MaterialPool* pool = BasePool(b->building.base);
      b->action = kind == 26 && !(pool && pool->oil > MaterialReserve()) ? 49 : 28;
    }
  }
}

void WaitingForMaterialTick(pjednotka b) {
  const int32_t kind = BuildingKindOf(b);
  if (kind >= 26 && kind <= 28) {
    if (HeadTaskIs(b, '_')) {
      Suspend(b);
      return;
    }
    MaterialPool* pool = BasePool(b->building.base);
    if (pool && pool->oil > MaterialReserve()) b->action = 28;
  } else if ((kind == 29 || kind == 30) && b->building.base > 0) {
    b->action = 27;
    b->actionDone = 1;
  }
}

void StandbyTick(pjednotka b) {
  if (b->actionDone == 0 || b->actionDone >= b->actionTotal) b->actionDone = 1;
  if (HeadTaskIs(b, '_')) Suspend(b);
}

void DriveIntoDismantlingTick(pjednotka v) {
  if (v->actionDone < v->actionTotal - 1) ++v->actionDone;
  if (v->actionDone != v->actionTotal - 1) return;
  pjednotka f = v->actionTarget;
  if (!IsBuildingUnit(f)) {
    // The factory is gone: the vehicle stays where it is.
    v->action = 0;
    v->actionDone = 0;
    v->actionFlag = true;
    return;
  }
  if (pjednotka d = v->vehicle.driver) {
    auto& t = f->building;
    const int32_t room = defbuildings.buildings.Contains(t.btype) ? defbuildings.buildings[t.btype].humans : 0;
    if (t.insideCount < room && t.insideCount < 16) {
      v->vehicle.driver = nullptr;
      d->person.container = f;
      d->x = f->x;
      d->y = f->y;
      NoteUnitHex(d);
      t.inside[t.insideCount++] = d;
      RecomputeHumanStats(d);
    } else {
      EjectOccupant(v);
    }
  }
  f->actionTarget = v;
  SetUnitAction(f, 52, 0, 300);
  // Off the map for good: a vehicle in action 59 is never written on it again.
  TakeUnitOffMap(v, true);
  v->x = v->toX;
  v->y = v->toY;
  NoteUnitHex(v);
  SetUnitAction(v, 59, 1, 20);
  RebuildStatusMarkers();
}

void DismantleTick(pjednotka f) {
  auto& t = f->building;
  for (int i = 0; i < t.insideCount && i < 16; ++i) {
    pjednotka w = t.inside[i];
    // Taking a vehicle apart is no finished vehicle: no announcement.
    if (w && GetHumanClassType(w) == 3 && WorkerTurn(w)) ProductionStep(w, f, true);
  }
}

void BehemothSiteBecomesVehicle(pjednotka b) {
  const int32_t x = b->x, y = b->y, dir = b->dir, side = b->side, id = b->id;
  // The site must leave its hexes before the vehicle can stand on them, so it goes now rather than
  // at the end of its step.
  if (SteppingUnitId == id) SteppingUnitId = 0;
  destroy_unit(b, false, false);
  if (DeferredDestroyId == id) DeferredDestroyId = 0;
  if (pjednotka v = CreateDefaultVehicle(x, y, dir, side)) {
    LoopScriptEvent(44, {v->id});
    SetUnitAction(v, 57, 1, 35);
  }
}

}  // namespace zk
