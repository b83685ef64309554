/*
 * Advances the world's units by one game tick. RunUnitsTick clears and refills a summary for each
 * side, lets due crates and people appear, steps the placed units in round-robin order and then
 * runs the weapon and fuel pass. The order matters: crates and arrivals read the lab flags the
 * summary pass has just set, and the beam test of the weapon pass relies on AnyDoubleLaser from
 * that same pass. Sound, effects and selection are reached through UnitLoopHooks, where an empty
 * slot is skipped.
 */
#include "engine/behaviour/UUnitLoop.h"

#include <algorithm>
#include <cstring>

#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UTimeLapser.h"
#include "engine/behaviour/UUnitStep.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWeaponSteps.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/foundation/PLang.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UHints.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

// Indexed by side, 0 to 8, and valid for the current tick: RunUnitsTick zeroes it before the
// summary pass.
TSideTickSummary SideTickSummary[9];
bool AnyDoubleLaser = false;
// Id of the unit that is stepped first; moving it changes who comes first in a tick.
int32_t RoundRobinStart = 1;
// Set to 0 before the units are stepped; a positive value afterwards becomes the next
// RoundRobinStart.
int32_t ResumeUnitId = 0;
TUnitLoopHooks UnitLoopHooks;

void ResetUnitLoopHooks() { UnitLoopHooks = TUnitLoopHooks{}; }

// Lists by name which hooks are filled. The list is kept by hand, so a hook added to
// TUnitLoopHooks needs its own entry here.
THookSlots UnitLoopHookSlots() {
  const auto& h = UnitLoopHooks;
  return {
      {"takeStatSnapshot", HookSet(h.takeStatSnapshot)},
      {"selectionLeader", HookSet(h.selectionLeader)},
      {"leaderCandidate", HookSet(h.leaderCandidate)},
      {"setSelectionLeader", HookSet(h.setSelectionLeader)},
      {"pickSelectionLeader", HookSet(h.pickSelectionLeader)},
      {"setUnitSelected", HookSet(h.setUnitSelected)},
      {"selectionInfoChanged", HookSet(h.selectionInfoChanged)},
      {"addHint", HookSet(h.addHint)},
      {"addDialogLogEntry", HookSet(h.addDialogLogEntry)},
      {"playDetectionSound", HookSet(h.playDetectionSound)},
      {"playExclamation", HookSet(h.playExclamation)},
      {"playApemanYell", HookSet(h.playApemanYell)},
      {"startMaterializationEffect", HookSet(h.startMaterializationEffect)},
      {"fogCrateHex", HookSet(h.fogCrateHex)},
      {"showFactoryChoices", HookSet(h.showFactoryChoices)},
      {"commandPanelChanged", HookSet(h.commandPanelChanged)},
      {"stopAction", HookSet(h.stopAction)},
      {"holdFreeMode", HookSet(h.holdFreeMode)},
      {"updateSmokeEmission", HookSet(h.updateSmokeEmission)},
      {"driftSmokePuffs", HookSet(h.driftSmokePuffs)},
  };
}

namespace {

// Building kinds and technologies the loop reads.
constexpr int32_t kKindWorkshop = 2, kKindFactory = 3, kKindTurret = 33, kKindBunker = 32;
constexpr int32_t kTechMatDet = 7, kTechMatPred = 9;
constexpr int32_t kHintTurretWithoutWeapon = 15;
// A crate or an arriving person is looked at from this many ticks before it appears.
constexpr int32_t kArrivalWindow = 525;

bool IsSpecialistClass(int32_t cls) { return cls == 5 || cls == 8 || cls == 9; }
bool IsBehemothVehicle(const tclovek* u) { return IsVehicleUnit(u) && u->vehicle.chassisClass == 2; }

// Work counts as running while the done and total amounts of action 23 or 24 differ.
bool FactoryBuildsVehicle(const tclovek* b) {
  return (b->action == 23 || b->action == 24) && b->actionDone != b->actionTotal;
}

// A side outside 0 to 8 falls back to slot 0, so callers can write through the reference without a
// range check.
TSideTickSummary& SummaryOf(int32_t side) { return SideTickSummary[side >= 0 && side <= 8 ? side : 0]; }
}  // namespace

// Reads a summary flag by number, in the order of the array below: 0 is hasOptoLab, 4 hasFactory,
// 8 hasEvent24. Reordering the array changes what callers get for a number. An unknown side or
// number gives false.
bool SideSummaryFlag(int32_t side, int32_t n) {
  if (side < 0 || side > 8) return false;
  const TSideTickSummary& s = SideTickSummary[side];
  const bool flags[] = {s.hasOptoLab,   s.hasComputerLab, s.hasSiberiumLab, s.hasBiologicalLab, s.hasFactory,
                        s.selectedFree, s.selectedMode,   s.crateWarning,   s.hasEvent24};
  return n >= 0 && n < int32_t(std::size(flags)) && flags[n];
}

namespace {

void MarkLab(TSideTickSummary& s, int32_t extension) {
  switch (extension) {
    case 15: s.hasOptoLab = true; break;
    case 12: s.hasComputerLab = true; break;
    case 11: s.hasSiberiumLab = true; break;
    case 13: s.hasBiologicalLab = true; break;
    default: break;
  }
}

void SelectionFlags(TSideTickSummary& s, const tclovek* u) {
  if (!u->selected) return;
  // A selected person inside a container sets neither flag.
  if (IsPersonUnit(u) && u->person.container) return;
  if (u->unitMode)
    s.selectedMode = true;
  else
    s.selectedFree = true;
}

// The records lie far apart in memory: a pass over the table asks for the start of the record a
// few slots on while it works on the present one.
constexpr int32_t kRecordsAhead = 4;
// The range check lets passes ask for ids beyond the end of the table, as they do for their last
// few units.
void PrefetchUnitRecord(int32_t id) {
  if (id >= 1 && id <= UnitCount)
    if (const tclovek* u = UnitTable[id]) __builtin_prefetch(u);
}

// Fills the side summaries from the placed units with ids 1 to count. It must run before the crate
// and arrival passes, which read the lab flags. hint15Shown belongs to the caller and limits the
// turret hint to one request per tick.
void SummaryPass(int32_t count, bool& hint15Shown) {
  const int32_t local = LocalSide();
  for (int32_t id = 1; id <= count; ++id) {
    PrefetchUnitRecord(id + kRecordsAhead);
    pjednotka u = UnitTable[id];
    if (!u || !u->placed) continue;
    TSideTickSummary& s = SummaryOf(u->side);
    if (IsPersonUnit(u)) {
      if (IsSpecialistClass(GetHumanClass(u))) ++s.specialists;
      // A person in action 22 is counted for otherA as well as for its present class, so one
      // person can add 2.
      if (u->action == 22 && IsSpecialistClass(u->person.otherA)) ++s.specialists;
      // The nations array is indexed directly, so values from 4 up are left out.
      if (u->nation < 4) s.nations[u->nation] = true;
      SelectionFlags(s, u);
    } else if (IsVehicleUnit(u)) {
      if (u->vehicle.control == 2) ++s.remoteUnits;
      if (u->vehicle.control == 3) ++s.computerUnits;
      SelectionFlags(s, u);
    } else if (IsBuildingUnit(u)) {
      const int32_t kind = BuildingKindOf(u);
      if (IsUnitUsable(u)) {
        if (kind >= 6 && kind <= 8) {
          MarkLab(s, LabSlotKind(u, 1));
          MarkLab(s, LabSlotKind(u, 2));
        }
        if (kind == kKindWorkshop || kind == kKindFactory) {
          s.hasFactory = true;
          if (FactoryBuildsVehicle(u)) {
            // A vehicle still being built already counts, by the control type in construct[2],
            // which uses the same 2 and 3 as vehicle.control above.
            if (u->building.construct[2] == 2) ++s.remoteUnits;
            if (u->building.construct[2] == 3) ++s.computerUnits;
          }
        }
      }
      // Outside the IsUnitUsable test, so a turret counts even while it is not usable.
      if (kind == kKindTurret) ++s.computerUnits;
      if (!hint15Shown && local != 0 && u->side == local && (kind == kKindBunker || kind == kKindTurret) &&
          u->building.turretWeapon == 0 && u->action != 18 && u->action != 29) {
        ShowCommonHint(kHintTurretWithoutWeapon);
        hint15Shown = true;
      }
    }
    if (IsDoubleLaser(u) && s.doubleLaserCount < kSummaryDoubleLasers) {
      s.doubleLasers[s.doubleLaserCount++] = u;
      AnyDoubleLaser = true;
    }
  }
}

bool SeenByLocalSide(const tclovek* u) {
  const int32_t group = SightGroupOf(LocalSide());
  return group >= 0 && group <= 8 && u->seenBy[group] != 0;
}

// Handles crates by the tick in animState3 at which they are due. At tick 1000, crates due from
// 1000 to 1525 are looked at; those due by 1060 are also placed on the map, and the one due at
// 1000 is announced.
void FallingCrates(int32_t tick) {
  const int32_t local = LocalSide();
  TSideTickSummary& mine = SummaryOf(local);
  const bool matDet = local != 0 && SideResearched(local, kTechMatDet) && mine.hasOptoLab;
  const bool matPred = local != 0 && SideResearched(local, kTechMatPred) && mine.hasComputerLab;
  TCrateNode* next = nullptr;
  for (TCrateNode* n = CrateList; n; n = next) {
    // Read before the crate is handled, since destroy_unit below may take its node out of the
    // list.
    next = n->next;
    pjednotka crate = n->unit;
    if (!crate) continue;
    const int32_t t = crate->animState3;
    if (t >= 0 && tick <= t && t <= tick + kArrivalWindow) {
      if (t <= tick + 60) {
        // Worked out again for each crate in its last 60 ticks, so the announcement below depends
        // on this crate and not on an earlier one in the list. The technology in matPred then
        // turns it on regardless.
        mine.crateWarning = matDet || SeenByLocalSide(crate) || !FogIsOn();
        // A crate that finds no free hex nearby is destroyed, and the continue keeps the code
        // below from touching it.
        if (!crate->placed && !PlaceUnitNearFree(crate, 3)) {
          destroy_unit(crate, true, false);
          continue;
        }
        UpdateMoveDataForUnit(crate, crate->x, crate->y, 0);
        // Tested for equality so that the effect starts on a single tick and not on each of the
        // last 60.
        if (t == tick + 60 && UnitLoopHooks.startMaterializationEffect)
          UnitLoopHooks.startMaterializationEffect(crate->x, crate->y, mine.crateWarning);
      }
      if (matPred) {
        mine.crateWarning = true;
        if (t == tick + 520 && UnitLoopHooks.playDetectionSound) UnitLoopHooks.playDetectionSound();
      }
    }
    if (mine.crateWarning && t == tick && local != 0) {
      if (pjednotka h = FindNearestFreeHumanOfSide(crate->x, crate->y, local)) LoopExclamation(h, 9, 26, false);
      if (UnitLoopHooks.addDialogLogEntry) UnitLoopHooks.addDialogLogEntry(2, LoopText(381), crate->x, crate->y, crate);
      // Needed just for a crate known through matDet alone: unseen by the local side while fog is
      // on.
      if (matDet && !SeenByLocalSide(crate) && FogIsOn() && UnitLoopHooks.fogCrateHex) UnitLoopHooks.fogCrateHex(crate);
    }
  }
}

// Works like FallingCrates for persons not yet placed, but they are put on the map at the due tick
// itself, not 60 ticks ahead. The effect still starts 60 ticks before.
void ArrivingPeople(int32_t count, int32_t tick) {
  const int32_t local = LocalSide();
  TSideTickSummary& mine = SummaryOf(local);
  for (int32_t id = 1; id <= count; ++id) {
    PrefetchUnitRecord(id + kRecordsAhead);
    pjednotka u = UnitTable[id];
    if (!u || u->placed || !IsPersonUnit(u)) continue;
    const int32_t t = u->animState3;
    if (t < tick || t > tick + kArrivalWindow) continue;
    if (t == tick && PlaceUnitNearFree(u, 3)) {
      UpdateMoveDataForUnit(u, u->x, u->y, 0);
      // Reached only if a place was found; a person without one stays off the map.
      StampUnitTick(u);
    }
    if (local != 0 && SideResearched(local, kTechMatPred) && mine.hasComputerLab) mine.crateWarning = true;
    if (t == tick + 60 && UnitLoopHooks.startMaterializationEffect)
      UnitLoopHooks.startMaterializationEffect(u->x, u->y, true);
  }
}

bool HasScheduledKind24() {
  for (const TExplosion* e = ExplosionList; e; e = e->next)
    if (e->kind == 24 && !e->done) return true;
  return false;
}

pjednotka Leader() { return UnitLoopHooks.selectionLeader ? UnitLoopHooks.selectionLeader() : nullptr; }

// A unit on the beam of an enemy pair of double lasers is hit by both; the pair then pauses.
void BeamHit(pjednotka u, bool stop) {
  if (stop) return;
  pjednotka a = nullptr, b = nullptr;
  FindDoubleLaserPair(u, a, b);
  FireDoubleLaserBeam(u, a, b);
}

// Chooses targets and runs the weapon step for each placed unit not held this tick. While the game
// is stopped, targets are cleared instead of chosen, and vehicles burn no fuel.
void WeaponPass(int32_t count, int32_t tick) {
  const bool stop = LoopStopAction();
  for (int32_t id = 1; id <= count; ++id) {
    PrefetchUnitRecord(id + kRecordsAhead);
    pjednotka u = UnitTable[id];
    if (!u || !u->placed || u->heldThisTick) continue;
    if (IsBehemothVehicle(u)) {
      BehemothWeaponStep(u, false);
      // Behemoths are finished here: they skip the target choice, the fuel step and the beam test.
      continue;
    }
    // Double lasers look for a target once in 25 ticks, spread by id so they don't all search
    // together: unit 3 does so at tick 22, unit 4 at tick 21.
    if (IsDoubleLaser(u)) {
      if (!stop && CanUnitAttack(u) && u->weaponLoad2 == 0 && (id + tick) % 25 == 0)
        ChooseTarget(u, true);
      else
        u->attackTarget = nullptr;
      if (u->attackTarget && CanFireAtUnit(u, u->attackTarget))
        ResolveHit(u, u->attackTarget, u->attackTarget->x, u->attackTarget->y, true, 28);
      // The hit has been dealt above, so the target is dropped before the ordinary weapon step
      // below can use it.
      u->attackTarget = nullptr;
    } else if (stop || !CanUnitAttack(u)) {
      u->attackTarget = nullptr;
    } else {
      ChooseTarget(u, false);
    }
    // A target may have left the map since it was chosen, so the weapon steps get none instead.
    if (u->attackTarget && !u->attackTarget->placed) u->attackTarget = nullptr;
    if (IsPersonUnit(u)) {
      PersonWeaponStep(u);
    } else if (IsVehicleUnit(u)) {
      VehicleWeaponStep(u);
      if (!stop) TickVehicleFuel(u);
    } else if (IsBuildingUnit(u)) {
      BuildingWeaponStep(u);
    }
    if (AnyDoubleLaser) BeamHit(u, stop);
  }
}

}  // namespace

// With no hook installed the game counts as running.
bool LoopStopAction() { return UnitLoopHooks.stopAction && UnitLoopHooks.stopAction(); }

// Accepts a null unit, so callers can pass on the result of a search without checking it.
void LoopExclamation(pjednotka u, int32_t kind, int32_t situation, bool flag) {
  if (u && UnitLoopHooks.playExclamation) UnitLoopHooks.playExclamation(u, kind, situation, flag);
}

std::u16string LoopText(int32_t number) { return GetText(number); }

void LoopScriptEvent(int32_t event, std::initializer_list<int32_t> args) { OrderScriptEvent(event, args); }

// Unit ids and search results mean nothing in another world, so both ids and the search budget go
// back to their starting values.
void ResetUnitLoopState() {
  ResetPathSearchState();  // what the last search left belongs to the world it ran in
  ForgetFiringWalks();
  PathSearchBudget = 0;
  RoundRobinStart = 1;
  ResumeUnitId = 0;
  ResetWeaponStepState();
}

// Runs one tick for all units. The unit count is taken once, so units added with higher ids during
// the tick are first summarised and stepped in the next one.
void RunUnitsTick() {
  const int32_t tick = CurrentGameTick();
  // The searches of the loop share the firing-position walks of a target (see KeepFiringWalks).
  struct TKeptWalks {
    TKeptWalks() { KeepFiringWalks(true); }
    // The destructor ends the sharing on every way out of the function, an exception included.
    ~TKeptWalks() { KeepFiringWalks(false); }
  } keptWalks;
  SyncUnitRegions();
  RefillPathSearchBudget();
  RefillFreshFiringWalks();
  if (tick % 350 == 0 && UnitLoopHooks.takeStatSnapshot) UnitLoopHooks.takeStatSnapshot(0);
  // The hint is shown once per profile; within one call it is asked for once at most.
  bool hint15Shown = false;
  std::memset(static_cast<void*>(SideTickSummary), 0, sizeof(SideTickSummary));
  AnyDoubleLaser = false;
  const int32_t count = UnitCount;
  SummaryPass(count, hint15Shown);
  FallingCrates(tick);
  ArrivingPeople(count, tick);
  SummaryOf(LocalSide()).hasEvent24 = HasScheduledKind24();
  if (!Leader() && UnitLoopHooks.leaderCandidate && UnitLoopHooks.setSelectionLeader) {
    pjednotka candidate = UnitLoopHooks.leaderCandidate();
    // The leader is filled in before the units are stepped, and only by a candidate the local
    // player can command.
    if (candidate && IsUnitCommandableLocally(candidate)) UnitLoopHooks.setSelectionLeader(candidate);
  }
  if (!LoopStopAction() && count > 0) {
    ResumeUnitId = 0;
    // The saved start may lie beyond the table if units have gone since, in which case the round
    // begins at 1.
    const int32_t start = RoundRobinStart >= 1 && RoundRobinStart <= count ? RoundRobinStart : 1;
    for (int32_t i = 1; i <= count; ++i) {
      // Visits each id from 1 to count once, beginning at start. With count 5 and start 3 the
      // order is 3, 4, 5, 1, 2.
      const int32_t id = ((i + start - 2) % count) + 1;
      // Looks ahead with the same wrap-around: with count 5, id 4 asks for id 3, four places
      // further on.
      PrefetchUnitRecord((id + kRecordsAhead - 1) % count + 1);
      // Read from the table at its turn, as the steps of earlier units may have changed the entry.
      pjednotka u = UnitTable[id];
      if (u && u->placed) StepUnit(u);
    }
    if (ResumeUnitId > 0) RoundRobinStart = ResumeUnitId;
  }
  if (pjednotka leader = Leader()) {
    if (leader->action != 18 && leader->lives <= 250 && !IsWoundedButAble(leader) && UnitLoopHooks.pickSelectionLeader)
      UnitLoopHooks.pickSelectionLeader();
  }
  // The units' steps noted every new scripted priority: the bounds of the start of the tick hold.
  SyncUnitRegions(false);
  // The smaller count is used because the steps above may have shortened the table.
  WeaponPass(UnitCount < count ? UnitCount : count, tick);
}

// Burns fuel while a vehicle moves and recharges engine type 2 whether it moves or not. outOfFuel
// is changed together with RecomputeVehicleStats, so that the vehicle's stats match the flag.
void TickVehicleFuel(pjednotka v) {
  if (!IsVehicleUnit(v)) return;
  auto& t = v->vehicle;
  const int32_t tick = CurrentGameTick();
  const bool moving = (v->action >= 1 && v->action <= 8) || v->action == 10 || v->action == 12;
  if (moving && t.fuelMax > 0) {
    // Taken before any fuel is burnt, so the spoken complaint further down starts on the tick
    // after the tank ran dry.
    const bool wasEmpty = t.fuel <= 0;
    if (t.fuel > 0) {
      if (t.engine == 2) t.fuel -= GetTechUpgradedValue(2, v->side);
      else if (t.engine == 1) t.fuel -= GetTechUpgradedValue(3, v->side);
      if (t.fuel < 0) t.fuel = 0;
      if (t.fuel == 0) {
        // The flag is still unset on the tick the fuel runs out, which keeps the hints from
        // repeating.
        if (!t.outOfFuel && v->side == LocalSide()) {
          if (UnitLoopHooks.addHint) UnitLoopHooks.addHint(388, 2, v, 30000);
          ShowCommonHint(10);
        }
        t.outOfFuel = true;
        RecomputeVehicleStats(v);
      }
    }
    if (t.outOfFuel && t.engine == 1 && t.driver) {
      // Prepended in this order, so 'U' (get out) runs first and a mechanic then refuels.
      if (GetHumanClassType(t.driver) == 3) {
        TTaskNode* refuel = PrependTask(v, 0);
        refuel->code = 't';
        refuel->target = v;
      }
      PrependTask(v, 0)->code = 'U';
    }
    if (t.outOfFuel)
      LoopExclamation(v, 9, 33, true);
    else if (t.fuel < t.fuelMax / 4 && t.engine != 2)
      LoopExclamation(v, 9, 32, false);
    if (wasEmpty && t.outOfFuel) {
      pjednotka who = t.driver ? t.driver : FindVehiclePusher(v);
      LoopExclamation(who, 9, 33, false);
    }
  }
  // Adds 10 every fourth tick, shifted by id so that vehicles take turns.
  if (t.engine == 2 && (tick + v->id) % 4 == 0 && t.fuel < t.fuelMax) {
    t.fuel += 10;
    if (t.fuel > t.fuelMax) t.fuel = t.fuelMax;
    // Moving again needs more than 1000, not just any fuel, so the flag doesn't flip back and
    // forth. A standing vehicle at 0 needs 101 additions to reach 1010, about 404 ticks.
    if (t.outOfFuel && t.fuel > 1000) {
      t.outOfFuel = false;
      RecomputeVehicleStats(v);
    }
  }
}

}  // namespace zk
