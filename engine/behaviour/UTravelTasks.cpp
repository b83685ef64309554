// The travelling tasks: asking the path search for the next moves, waiting while the tick's
// search budget is spent, giving up after a while without a path, and the actions on arrival.
#include <iterator>
#include <string>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UIdleBehaviour.h"
#include "engine/behaviour/UJobSearch.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UTravelArrivals.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWildAnimals.h"
#include "engine/behaviour/UWeaponSteps.h"
#include "engine/behaviour/UWeapons.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

bool IsTravellingTaskCode(uint8_t c) {
  switch (c) {
    case '%': case '&': case '+': case ',': case '/': case '5': case '6': case '<': case '>': case 'A': case 'B':
    case 'C': case 'E': case 'G': case 'L': case 'M': case 'N': case 'O': case 'P': case 'Q': case 'T': case 'V':
    case 'X': case 'Y': case '^': case 'a': case 'e': case 'f': case 'g': case 'h': case 'k': case 'l': case 'n':
    case 'o': case 'p': case 'q': case 'r': case 's': case 't': case 'v': case '{': case '|': case '}': case '~':
      return true;
    default: return false;
  }
}

namespace travel_tasks {

TTaskCode TravelHead(const tclovek* u) { return u->tasks ? u->tasks->code : ' '; }
void TravelFinish(pjednotka u) { FinishHeadTask(u, false); }

bool IsAtTargetBuilding(const tclovek* u, const tclovek* b) {
  return IsUnitInBuildingShape(u, b) || IsUnitAdjacent(u, b);
}

void WaitFor(pjednotka u, int32_t total) {
  u->state = 2;
  SetUnitAction(u, 9, 0, total > 0 ? total : 1);
}

// "There is no path there." answers the local player's own orders only: the units of other sides
// and those a commander runs search again without a word, and with no side local (a skirmish of
// computer sides watched, a replay) nobody is told.
bool TellsPlayerOfNoPath(const tclovek* u) {
  const int32_t local = LocalSide();
  return local >= 1 && u->side == local && u->mcId <= 0;
}

void TellNoPath(pjednotka u) {
  if (TellsPlayerOfNoPath(u)) TaskSideText(u->side, 457, 0, 3000);
  LoopExclamation(u, 8, 0, false);
}

// A person goes into the building t (the arrival of 'e').
void EnterBuilding(pjednotka p, pjednotka t) {
  auto& b = t->building;
  const int32_t kind = BuildingKindOf(t);
  const int32_t carried = p->person.cargoKind;
  const bool friendly = t->side == p->side || SideAttitude(p->side, t->side) == 1;
  if (carried >= 1 && carried <= 8 && carried != kMaterialArtifact && (kind == 0 || kind == 1 || kind == 35) &&
      friendly && b.base > 0) {
    DeliverCarriedMaterial(p, t);
    return;
  }
  const int32_t capacity = defbuildings.buildings.Contains(b.btype) ? defbuildings.buildings[b.btype].humans : 0;
  const bool alien = kind == 38;
  if (!alien && (b.insideCount >= capacity || b.insideCount >= 16)) {
    if (b.insideCount > 0) TaskRefusal(p, 456, 2000);
    return;
  }
  if (t->action == 18 || t->lives <= 249) return;
  if (carried == kMaterialArtifact) DropCargo(p);
  ApplyUnitSight(p, false);
  if (alien) {
    // The alien building takes the person in for good: it leaves the map and the selection.
    SetUnitAction(t, 56, 1, 50);
    if (ExplosionHooks.playWeaponSpecialSound) ExplosionHooks.playWeaponSpecialSound(t, 10);
    p->placed = false;
    if (UnitLoopHooks.setUnitSelected) UnitLoopHooks.setUnitSelected(p, false);
    if (UnitLoopHooks.selectionLeader && UnitLoopHooks.selectionLeader() == p && UnitLoopHooks.setSelectionLeader)
      UnitLoopHooks.setSelectionLeader(nullptr);
  } else {
    b.inside[b.insideCount++] = p;
  }
  p->x = t->x;
  p->y = t->y;
  NoteUnitHex(p);
  p->actionFlag = true;
  if (t->planActive) {
    p->modeX = -1;
    p->modeY = t->id;
  }
  // Whoever aimed at the person now aims at the building it went into.
  RedirectUnitReferences(p, t, TTaskKeepSet{});
  if (p->placed) p->person.container = t;
  RecomputeHumanStats(p);
  p->dir = static_cast<uint8_t>((t->dir + 3) % 6);
  RemoveUnitWithEntrance(t, false);
  RecomputeBuildingStats(t);
  PlaceUnitWithEntrance(t, false);
  TaskScriptEvent(28, 2, t->id, p->id);
}

// 'e'; true when handled.
bool ArriveAtBuilding(pjednotka u) {
  pjednotka t = u->tasks->target;
  if (!IsBuildingUnit(t) || !IsPersonUnit(u)) {
    TravelFinish(u);
    return true;
  }
  if (!IsAtTargetBuilding(u, t)) return false;
  if (t->side == u->side || BuildingKindOf(t) == 38) {
    EnterBuilding(u, t);
  } else if (t->building.insideCount == 0 && !t->building.mason) {
    // A building of another side's base stays with it; stores and buildings without a base can
    // be taken over by an engineer.
    const int32_t kind = BuildingKindOf(t);
    const bool store = kind == 0 || kind == 1 || kind == 35;
    if ((t->building.base <= 0 || store) && u->person.class_ == 2) StartEnterBuilding(u, t);
  }
  if (u->action != 36) TravelFinish(u);
  return true;
}

// 'E' beside the vehicle: the last step goes onto its hex, and the step puts the person in the
// driver's seat. A ridden animal must stand still for it (its animation 12) first.
void EnterVehicleOnArrival(pjednotka u) {
  const pjednotka v = u->tasks->target;
  if (!IsVehicleUnit(v) || v->vehicle.driver || CurrentGameTick() + 100 < v->vehicle.driverTick || v->lives <= kLivesDying ||
      !CanVehicleTakeHuman(v, u)) {
    TravelFinish(u);
    return;
  }
  if (IsUnitNextTo(u, v)) {
    if (!IsChassis31Vehicle(v) || (v->action == 11 && v->animState1 == 12)) {
      u->plan = HexDirectionTo(u->x, u->y, v->x, v->y) + 1;
      return;
    }
    if (!v->tasks) StartIdleAnimation(v);
  }
  WaitFor(u, defmicrologic.waitCannot);
}

constexpr int32_t kFuelPerOilUnit = 3334;

void TakeFuel(pjednotka v, int32_t amount) {
  auto& t = v->vehicle;
  t.fuel = std::min(t.fuel + amount, t.fuelMax);
  if (t.outOfFuel) {
    t.outOfFuel = false;
    RecomputeVehicleStats(v);
  }
}

// 'l' beside the patient: a person or an empty vehicle badly hurt, or anyone not yet whole (a
// person only out in the open), is healed; otherwise the task is done.
bool ArriveToHeal(pjednotka u) {
  const pjednotka t = u->tasks->target;
  if (!t || !IsUnitNextTo(u, t)) return false;
  if ((IsHumanOrCrewlessVehicle(t) && t->lives <= kLivesWounded) ||
      (t->lives < kLivesFull && !(IsPersonUnit(t) && t->person.container))) {
    const pjednotka before = u->actionTarget;
    StartHeal(u, t);
    if (before != t) TaskScriptEvent(60, 2, t->id, u->id);
  } else {
    TravelFinish(u);
    u->actionTarget = nullptr;
  }
  return true;
}

// 'o' and 'r' beside a damaged building or vehicle.
bool ArriveToRepair(pjednotka u, bool building) {
  const pjednotka t = u->tasks->target;
  if (!t || !IsUnitNextTo(u, t)) return false;
  if (building && IsBuildingUnit(t) && BuildingNeedsRepair(t, u))
    StartRepairBuilding(u, t);
  else if (!building && IsOrdinaryVehicle(t) && t->lives < kLivesFull)
    StartRepairVehicle(u, t);
  else
    TravelFinish(u);
  return true;
}

// 'k' beside a computer-driven vehicle: the hack starts.
bool ArriveToHack(pjednotka u) {
  const pjednotka t = u->tasks->target;
  if (!t || !IsUnitNextTo(u, t)) return false;
  if (IsVehicleUnit(t) && t->vehicle.control == 3 && t->vehicle.chassisClass != 2) {
    u->noStop = 0;
    u->dir = static_cast<uint8_t>(HexDirectionTo(u->x, u->y, t->x, t->y));
    SetUnitAction(u, 44, 0, 10);
    u->actionTarget = t;
    u->state = 4;
  } else {
    TravelFinish(u);
  }
  return true;
}

// 'O' beside a vehicle: one unit of the carried oil goes into its tank each call.
bool ArriveToRefuel(pjednotka u) {
  const pjednotka t = u->tasks->target;
  if (!t || !IsUnitNextTo(u, t)) return false;
  bool empty = true;
  if (IsVehicleUnit(t)) {
    if (IsPersonUnit(u) && u->person.cargoKind == 2 && u->person.cargoAmount > 0) {
      TakeFuel(t, kFuelPerOilUnit);
      if (u->person.cargoAmount < 2) {
        u->person.cargoKind = 0;
        u->person.cargoAmount = 0;
        u->transport = nullptr;
      } else {
        --u->person.cargoAmount;
        empty = false;
      }
    } else if (IsVehicleUnit(u) && u->vehicle.cargo[2] > 0) {
      TakeFuel(t, kFuelPerOilUnit);
      --u->vehicle.cargo[0];
      --u->vehicle.cargo[2];
      empty = u->vehicle.cargo[2] == 0;
    }
  }
  if (empty || !IsVehicleUnit(t) || t->vehicle.fuel >= t->vehicle.fuelMax) TravelFinish(u);
  return true;
}

// 'T': the next animal to tame near the target; the tamer turns to it, then works on it.
void TameOnArrival(pjednotka u) {
  const pjednotka animal = FindTamingTarget(u, u->tasks->target);
  if (!animal) {
    TaskSideText(u->side, 460, 0, 3000);
    u->action = 0;
    TravelFinish(u);
    return;
  }
  TurnToTame(u, animal, 0);
}

// 'Y' beside the task's hex: the dismantling of the target begins with taking aim at it.
void DismantleOnArrival(pjednotka u) {
  TTaskNode* t = u->tasks;
  const pjednotka target = t->target;
  if (!target || !UnitAdjacentToHex(u, t->x, t->y)) {
    TravelFinish(u);
    return;
  }
  StartAttack(u, target);
  if (u->action == kActionFire) {
    SetUnitAction(u, 50, 0, 30);
    u->actionTarget = target;
    if (IsBuildingUnit(target)) ++target->building.dismantle;
  }
}

// 'g' on or beside a hex with an environment element that can hide a camera.
void PlaceCameraOnArrival(pjednotka u) {
  const TTaskNode* t = u->tasks;
  u->state = 2;
  SetUnitAction(u, 9, 0, defmicrologic.waitCannot > 0 ? defmicrologic.waitCannot : 1);
  bool placed = false;
  if (HexDistance(u->x, u->y, t->x, t->y) <= 1 && HexOnMap(t->x, t->y)) {
    const ObstacleRecord* e = HexAt(t->x, t->y).environment;
    if (e && defenviroments.sets.Contains(e->type) && defenviroments.sets[e->type].camera) {
      AddSightSource(u->side, t->x, t->y, -1, GetTechUpgradedValue(35, u->side));
      placed = true;
    }
  }
  if (!placed) TaskSideText(u->side, 448, 0, 3000);
  TravelFinish(u);
}

// 'B' and 'f': a builder at the site.
void BuildAtSite(pjednotka u) {
  TTaskNode* t = u->tasks;
  const int32_t type = t->param1;
  if (!defbuildings.buildings.Contains(type)) {
    TravelFinish(u);
    return;
  }
  const tdefbuilding& row = defbuildings.buildings[type];
  TBuildingCreate rec;
  rec.place = true;
  rec.x = t->x;
  rec.y = t->y;
  rec.dir = static_cast<uint8_t>(t->param2 & 255);
  rec.side = u->side;
  rec.nation = u->nation;
  rec.lives = 1;
  rec.type = type;
  if (IsPersonUnit(u)) rec.level = static_cast<uint8_t>(ClassWeightedSkill(u, 2) / 2);
  else if (IsVehicleUnit(u)) rec.level = static_cast<uint8_t>(GetTechUpgradedValue(27, u->side) / 2);
  if (row.nation != u->nation) {
    SetUnitAction(u, 54, 0, 20);
    u->actionDir = 0;
    u->state = 4;
    return;
  }
  if (!IsHexOutsideMap(t->x, t->y)) {
    pjednotka there = HexAt(t->x, t->y).unit;
    if (IsBuildingUnit(there) && there->side == u->side) {
      t->code = 'h';
      t->target = there;
      return;
    }
  }
  const bool store = row.kind == 0 || row.kind == 1 || row.kind == 35;
  const int32_t base = BaseIndexForSite(type, rec.dir, u->side, rec.y, rec.x);
  if (store && DistanceToNearestBase(u->side, rec.x, rec.y) < 26) {
    TaskSideText(u->side, 458, 0, 2500);
    TravelFinish(u);
    return;
  }
  if (!store && base == 0) {
    TaskSideText(u->side, row.kind >= 16 && row.kind <= 25 ? 470 : 459, 0, 2500);
    TravelFinish(u);
    return;
  }
  // The building belongs to the base that pays for it; a store founds a base of its own.
  rec.base = static_cast<int16_t>(store ? -1 : base);
  int32_t crates[5] = {};
  CratesUnderBuilding(type, rec.dir, rec.x, rec.y, crates);
  TMaterialAmounts credit{crates[1], crates[2], crates[3]};
  if (IsPersonUnit(u)) {
    const int32_t k = u->person.cargoKind, a = u->person.cargoAmount;
    if (k == 1) credit.cans += a;
    if (k == 2) credit.oil += a;
    if (k == 3) credit.siberite += a;
  }
  // A store founds its own base: it is paid from the crates on its site and the builder's load.
  const TMaterialAmounts cost = BuildingTypeCost(type);
  const bool affordable = store && base == 0 ? credit.cans >= cost.cans && credit.oil >= cost.oil &&
                                                   credit.siberite >= cost.siberite
                                             : BaseCanAffordBuilding(type, base, credit, false);
  if (!affordable) {
    TaskRefusal(u, 455, 2500);
    TravelFinish(u);
    return;
  }
  if ((row.kind == 33 || row.kind == 37) && !IsUnderSideUnitLimit(u->side, 3)) {
    const int32_t limit = GetSideUnitLimit(u->side, 3);
    if (u->side == LocalSide()) TaskHint(limit < 0 ? 412 : 411, limit < 0 ? -limit : limit, u, 10000);
    TaskSideText(u->side, limit < 0 ? 412 : 411, limit < 0 ? -limit : limit, 5000);
    TravelFinish(u);
    return;
  }
  int32_t code = 0;
  if (CanCreateBuilding(rec, false, code, false)) {
    if (store && base == 0) {
      credit.cans -= cost.cans;
      credit.oil -= cost.oil;
      credit.siberite -= cost.siberite;
    } else {
      PayForBuilding(type, base, credit);
    }
    // A builder the script reserved an identifier for erects the building under it.
    const int32_t reserved = IsPersonUnit(u) ? u->person.reservedBuildingId : 0;
    if (reserved >= 1 && reserved <= UnitCount && !UnitTable[reserved]) rec.id = static_cast<int16_t>(reserved);
    pjednotka b = CreateBuilding(rec);
    if (b && reserved != 0 && b->id == reserved) {
      // The next queued building's identifier moves up.
      int16_t* next = u->person.reservedNextIds;
      u->person.reservedBuildingId = next[0];
      for (size_t i = 0; i + 1 < std::size(u->person.reservedNextIds); ++i) next[i] = next[i + 1];
      next[std::size(u->person.reservedNextIds) - 1] = 0;
    }
    if (IsPersonUnit(u) && u->person.cargoKind >= 1 && u->person.cargoKind <= 3) {
      const int32_t k = u->person.cargoKind;
      const int32_t left = k == 1 ? credit.cans : k == 2 ? credit.oil : credit.siberite;
      if (store || left < u->person.cargoAmount) {
        u->person.cargoKind = 0;
        u->person.cargoAmount = 0;
      }
    }
    // What is left of the crates and the load goes into the store's new base.
    if (store && b && b->building.base > 0) AddToBasePool(b->building.base, credit);
    u->noStop = 0;
    if (!b) {
      TravelFinish(u);
      return;
    }
    b->building.mason = nullptr;
    b->buildingChanged = true;
    b->actionDir = 0;
    b->state = 4;
    int32_t total = 20 * row.time;
    const int32_t tech = GetTechUpgradedValue(6, u->side);
    if (tech > 0) total = total * 100 / tech;
    SetUnitAction(b, 18, 1, total);
    b->lives = 1;
    b->maxLives = 1;
    TravelFinish(u);
    TTaskNode* help = PrependTask(u, u->planActive ? 1 : 0);
    help->code = 'h';
    help->target = b;
    if (b->building.base > 0) RecomputeBasePower(b->building.base);
    TaskScriptEvent(39, 2, b->id, u->id);
    return;
  }
  if (rec.siteUsable && CreationErrorText.empty() && u->noStop < kBuildRetries) {
    ClearBuildingSite(u, type, rec.dir, rec.x, rec.y);
    SetUnitAction(u, 9, 0, 10);
    ++u->noStop;
    return;
  }
  u->noStop = 0;
  if (!CreationErrorText.empty()) {
    std::u16string text;
    for (char ch : CreationErrorText) text.push_back(static_cast<unsigned char>(ch));
    if (LocalSide() == 0 || LocalSide() == u->side) ShowMessageToSide(u->side, text, 3000, 0);
  } else {
    TaskSideText(u->side, type == 37 ? 442 : 443, 0, 3000);
  }
  TravelFinish(u);
}

// The arrival tests; true when the head was handled.
bool ArrivalTest(pjednotka u, bool noPath) {
  TTaskNode* t = u->tasks;
  if (!t) return true;
  switch (t->code) {
    case 'A':
      if ((IsTiger(u) || IsClass21Human(u)) && noPath) {
        TravelFinish(u);
        return true;
      }
      return false;
    case 'C': case 'N':
      if (u->planActive && noPath) {
        travel_arrivals::GiveUpPickUp(u);
        return true;
      }
      return false;
    case 'V': case 'v':
      if (u->planActive && noPath) {
        TravelFinish(u);
        return true;
      }
      return false;
    case 'P': case 's':
      return u->planActive && travel_arrivals::PatrolOrCollectGiveUp(u, noPath);
    case ',': case 't': return travel_arrivals::ArriveToPush(u);
    case '<': return travel_arrivals::ArriveToFetch(u);
    case 'X': return travel_arrivals::ArriveToRefuelFrom(u);
    case 'q': return travel_arrivals::ArriveAtTeleport(u);
    case 'e': return ArriveAtBuilding(u);
    case 'l': return ArriveToHeal(u);
    case 'o': return ArriveToRepair(u, true);
    case 'r': return ArriveToRepair(u, false);
    case 'k': return ArriveToHack(u);
    case 'O': return ArriveToRefuel(u);
    case 'h':
      if (!IsUnitNextTo(u, t->target)) return false;
      // Beside a building under construction the helper takes up the work; the task stays
      // until the building stands.
      if (!t->target || t->target->action != 18) TravelFinish(u);
      else if (u->action == 0) StartHelpConstruct(u, t->target);
      return true;
    default: return false;
  }
}

void HandOverCargo(pjednotka u);

void ArrivalAction(pjednotka u) {
  TTaskNode* t = u->tasks;
  if (!t) return;
  switch (t->code) {
    case 'B': case 'f': BuildAtSite(u); return;
    case 'C': case 'N': case 'V': case 's': case 'v': travel_arrivals::CollectOrDeliver(u); return;
    case 'Q': travel_arrivals::DriveIntoFactory(u); return;
    case 'L': travel_arrivals::PlaceTeleportExit(u); return;
    case 'G': travel_arrivals::ContaminateDeposit(u); return;
    case '5': HandOverCargo(u); return;
    case 'E': EnterVehicleOnArrival(u); return;
    case 'T': TameOnArrival(u); return;
    case 'Y': DismantleOnArrival(u); return;
    case 'g': PlaceCameraOnArrival(u); return;
    case 'p':
      if (!IsPersonUnit(u) || GetHumanClassType(u) == 6 || u->person.class_ != 1) {
        u->action = 0;
        TravelFinish(u);
        return;
      }
      u->state = 2;
      SetUnitAction(u, 41, 0, 60);
      u->person.otherFlag = true;
      return;
    case 'M':
      if (t->target) {
        if (t->next || (IsBuildingUnit(t->target) && IsUnitNextTo(u, t->target))) TravelFinish(u);
        else WaitFor(u, defmicrologic.waitFollow);
        return;
      }
      [[fallthrough]];
    case 'a': {
      const bool planned = u->planActive;
      TravelFinish(u);
      const TTaskCode next = TravelHead(u);
      if (planned && next != 'M' && next != 'a') LoopExclamation(u, 2, 16, false);
      return;
    }
    case 'A':
      if (IsPersonUnit(u)) {
        if (t->target && CanFireAtUnit(u, t->target)) StartAttack(u, t->target);
        else WaitFor(u, defmicrologic.waitCannot);
      } else {
        const bool canFire = t->target && CanFireAtUnit(u, t->target);
        WaitFor(u, canFire ? defmicrologic.waitAttack : defmicrologic.waitCannot);
      }
      return;
    case '&': case '%': case 'n': case '|': travel_arrivals::AttackGroundOnArrival(u); return;
    case '>':
      TravelFinish(u);
      ReleaseLink(u);  // the link is counted: dropped without it, nothing would free it
      return;
    default: TravelFinish(u); return;
  }
}

// '5': the carrier hands its load to the target.
void HandOverCargo(pjednotka u) {
  pjednotka target = u->tasks->target;
  int32_t kind = 0, amount = 0;
  if (IsPersonUnit(u)) {
    kind = u->person.cargoKind;
    amount = u->person.cargoAmount;
  } else if (IsVehicleUnit(u)) {
    for (int32_t k = 1; k <= 4 && !kind; ++k)
      if (u->vehicle.cargo[k] > 0) {
        kind = k;
        amount = u->vehicle.cargo[k];
      }
  }
  if (kind > 0 && amount > 0 && target && IsUnitNextTo(u, target) && CanLoadCargo(target, 10)) {
    if (IsPersonUnit(target)) {
      target->person.cargoKind = kind;
      target->person.cargoAmount = amount;
    } else if (IsVehicleUnit(target)) {
      target->vehicle.cargo[kind] += amount;
      target->vehicle.cargo[0] += amount;
    }
    if (IsPersonUnit(u)) {
      u->person.cargoKind = 0;
      u->person.cargoAmount = 0;
    } else {
      for (int32_t& c : u->vehicle.cargo) c = 0;
    }
  }
  TravelFinish(u);
}

// Step 8: the next planned move.
void NextPlannedMove(pjednotka u) {
  if (u->action != 0 || u->plan <= 0) return;
  if (IsVehicleUnit(u) && u->vehicle.movementType == 7 && u->animState3 == 0) {
    SetUnitAction(u, 12, 0, 20);
    return;
  }
  u->taskA1 = 0;
  const int32_t next = (u->plan >> 4) & 15;
  u->action = u->plan & 15;
  u->plan >>= 4;
  StartAction(u);
  if ((IsTiger(u) || IsClass21Human(u)) && u->action >= 1 && u->action <= 6) {
    int32_t& speedState = u->animState2;
    if (speedState == 2) speedState = 0;
    if (speedState == 0 && u->action == 2 && next == 2) {
      speedState = 1;
      u->actionTotal /= 2;
    } else if (speedState == 1) {
      speedState = 2;
      u->actionTotal /= 2;
    }
  }
}

// A fresh plan: the blocked-move counters start again and the held friends on the path are
// asked aside.
void TakeFreshPlan(pjednotka u) {
  u->taskA1 = u->taskA2 = 0;
  AnnouncePlannedPath(u);
}

// A search refused for the tick: the unit waits a tick, and the next tick's loop starts with the
// first unit refused.
void RefuseSearch(pjednotka u) {
  if (ResumeUnitId == 0) ResumeUnitId = u->id;
  SetUnitAction(u, 9, 0, 1);
}

// Set by JobSearch when the job search was refused (see kJobSearchRefused).
bool JobSearchRefused = false;

// Step 5, the job search of the codes '/', '^', 'a' and '~'. False when the call ends.
bool JobSearch(pjednotka u) {
  TTaskNode* t = u->tasks;
  const TTaskCode asked = t->code;
  if (t->code == 'a') t->code = '^';
  JobChoice = TJobChoice{};
  u->plan = PrepareUnitSearch(u, defmicrologic.maxJob);
  if (u->plan == kJobSearchRefused) {
    // Over the tick's fresh firing walks: the unit waits as it does over the path-search budget.
    t->code = asked;
    u->plan = 0;
    JobChoice = TJobChoice{};
    JobSearchRefused = true;
    return false;
  }
  const TJobChoice job = JobChoice;
  if (u->plan > 0 && job.code == '{') t->code = '{';
  if (u->plan == -1 && t->code == '/') {
    TravelFinish(u);
    SetUnitAction(u, 9, 1, 35);
    return true;
  }
  // An attacked driver runs back into the vehicle it came out of rather than away.
  if (job.code == '{' && CanReturnToVehicle(u)) {
    t->code = 'E';
    t->target = UnitById(u->modeY);
    t->x = t->y = 0;
    u->plan = 0;
    return true;
  }
  if (job.target && IsInvisibleNow(job.target)) u->plan = -1;
  if (u->plan > 0) {
    TakeFreshPlan(u);
    return true;
  }
  if (u->plan == 0) {
    if (t->code == '^' && u->planActive) {
      if (job.code == ' ') t->code = 'a';
    } else if (t->code != '/') {
      TravelFinish(u);
    }
    SettleAtGoal(u, job.target);
    // The unit stands at its job: the job becomes what it does.
    if (job.code != ' ' && job.code != '{') DoDefaultAction(u, job.code, job.target);
    if (!u->tasks || u->action != 0 || (TravelHead(u) == '^' && u->planActive)) return false;
    return true;
  }
  if (t->code == '~') {
    TravelFinish(u);
    u->plan = 0;
    ++u->taskCounter;
    return false;
  }
  t->code = 'a';
  u->plan = 0;
  return true;
}

// Step 6, the search of the head's goal; true when it found no path.
bool GoalSearch(pjednotka u) {
  TTaskNode* t = u->tasks;
  const TTaskCode code = t->code;
  if (code == '{' || code == '/' || code == '^' || code == '~') return false;
  if (code == '>') {
    u->plan = RunUnitSearch(u, 250);
    if (u->plan > 0) AnnouncePlannedPath(u);
    else u->plan = 0;
    return false;
  }
  const int32_t tick = CurrentGameTick();
  u->plan = SearchPathForTask(u, 32000);
  if (u->plan > 0 || (u->plan == 0 && code != 'P')) u->expireStop = 0;
  if (u->plan > 0) AnnouncePlannedPath(u);
  const bool failed = u->plan == -1;
  if (failed) {
    if (u->expireStop == 0) u->expireStop = tick;
    if (code != 's') {
      TaskScriptEvent(16, 1, u->id);
      if (u->planActive) TellNoPath(u);
    }
    if (tick > u->expireStop + kGiveUpTicks) {
      if (u->mcId > 0 && TaskInterpreterHooks.notifyCommander) TaskInterpreterHooks.notifyCommander(u);
      TravelFinish(u);
      if (code == 'P' && TravelHead(u) == 's') TravelFinish(u);
      u->expireStop = 0;
      if (u->planActive) TellNoPath(u);
    }
  }
  if (u->plan < 0) u->plan = 0;
  if (IsPersonUnit(u)) MaybeShoutOnTask(u);
  return failed;
}

void PutBackOnMap(pjednotka u) {
  if (u->id >= 1 && u->id <= kMaxUnits && u->placed && !(IsPersonUnit(u) && u->person.container))
    PlaceUnitFootprint(u, false);
}

}  // namespace travel_tasks

void SettleAtGoal(pjednotka u, const tclovek* target) {
  if (!u) return;
  u->plan = 0;
  if (!IsPersonUnit(u) || u->person.crawl) return;
  if (target && target != u && target->placed && (target->x != u->x || target->y != u->y))
    u->dir = static_cast<uint8_t>(HexDirectionTo(u->x, u->y, target->x, target->y));
}

void RunArrivalAction(pjednotka u) {
  if (u && u->tasks) travel_tasks::ArrivalAction(u);
}

void MaybeShoutOnTask(pjednotka p) {
  if (!p || p->plan <= 0 || RandomStream7(100) >= 5) return;
  int32_t choice = 0;
  switch (travel_tasks::TravelHead(p)) {
    case 'C': case 'M': case 'a': choice = 1; break;
    case 'A': {
      choice = 2;
      const int32_t score = TheSearchContext.bestGoalScore;
      if (score >= 200 && RandomStream7(500) < score - 200) choice = 1;
      break;
    }
    default: break;
  }
  if (!p->planActive) return;
  if (choice == 1) LoopExclamation(p, 1, 2, false);
  if (choice == 2) LoopExclamation(p, 4, 0, false);
}

void ExecuteTravellingTask(pjednotka u) {
  using namespace travel_tasks;
  if (!u || IsBuildingUnit(u) || !u->tasks) return;
  if (u->plan == 0 && PathSearchBudget < 0) {
    RefuseSearch(u);
    return;
  }
  RemoveUnitFootprint(u, false);
  if (u->plan == 0) {
    bool go = true;
    const TTaskCode code = u->tasks->code;
    if ((code == '/' || code == '^' || code == 'a' || code == '~') && u->weaponKind != 23) {
      go = JobSearch(u);
      if (JobSearchRefused) {
        JobSearchRefused = false;
        PutBackOnMap(u);
        RefuseSearch(u);
        return;
      }
    }
    if (go && u->tasks) {
      if (TravelHead(u) == '>' && !ServedBuildingOf(u)) {
        TravelFinish(u);
        ReleaseLink(u);
        go = false;
      }
    }
    if (go && u->tasks && IsTravellingTaskCode(TravelHead(u))) {
      const bool noPath = GoalSearch(u);
      if (u->tasks && !ArrivalTest(u, noPath) && u->tasks && u->plan == 0 && !noPath && TravelHead(u) != 'P')
        ArrivalAction(u);
    }
  }
  NextPlannedMove(u);
  PutBackOnMap(u);
}

}  // namespace zk
