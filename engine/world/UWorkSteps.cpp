/*
 * Applies one tick of work by a person or vehicle to a target. The usual step turns away
 * unsuitable pairs, marks the worker busy, adds its work value to the target's lives or action
 * counter and grants experience. Healing and repairs ask CreditWorkBalance first whether
 * experience is due. Notices go out through the work event functions, and a fallen unit is brought
 * back while it is off the map.
 */
#include "engine/foundation/SRound.h"
#include "engine/world/UWorkSteps.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/PLang.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UExperience.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

namespace {



constexpr int32_t kBBehemoth = 37;
constexpr int32_t kBEon = 38;

// The attitude is read from self towards other, and neutral does not count as friendly. A kBEon
// building is everybody's friend, whatever its side.
bool IsFriendOf(const tclovek* self, const tclovek* other) {
  return RuleAttitude(self->side, other->side) == 1 || BuildingKind(other) == kBEon;
}

// Null when the building's type lies outside the rule table, so callers must test the result.
const tdefbuilding* BuildingRowOf(const tclovek* b) {
  const int32_t t = b->building.btype;
  return decltype(defbuildings.buildings)::Contains(t) ? &defbuildings.buildings[t] : nullptr;
}

// What every step does for its worker.
void WorkerBusy(pjednotka worker) {
  WorkUnitDataChanged();
  worker->idleTicks = 0;
}

// Takes a unit standing on the map off it around a change of its derived values.
template <class Change>
void ChangeOffMap(pjednotka u, Change change) {
  // Remembered before the change, so that a unit that was not on the map is not put there
  // afterwards.
  const bool onMap = u->placed;
  if (onMap) TakeUnitOffMap(u, true);
  change();
  if (onMap) PutUnitOnMap(u, true);
}

// The lives share of a progress counter, in thousandths of the total.
int32_t LivesShare(int32_t done, int32_t total) {
  // The product is formed in double, so a large counter cannot overflow int32_t. The total must
  // not be zero. With done 1 and total 3 the share is 333.
  return RoundHalfEven(static_cast<double>(done) * 1000 / total);
}

}  // namespace

// A friend's negative pool is paid off before work on it earns experience; a non-friend's pool
// grows by d and earns nothing.
bool CreditWorkBalance(const tclovek* worker, pjednotka target, int32_t d) {
  if (IsFriendOf(worker, target)) {
    if (target->pool < 0) {
      // With a pool of -30 and d of 50 the pool becomes 0 and the surplus 20 is lost. This step
      // still returns false; the next one returns true.
      target->pool = std::min(0, target->pool + d);
      return false;
    }
    return true;
  }
  target->pool += d;
  return false;
}

void HealPerson(pjednotka healer, pjednotka person) {
  if (!IsPersonUnit(healer) || !IsPersonUnit(person)) return;
  if (person->dying < 0 || person->lives <= 0 || person->lives >= kLivesFull) return;
  WorkerBusy(healer);
  const int32_t d = healer->person.workValue;
  person->lives += d;
  // Only the lives are capped; the balance and experience below still use the full d.
  if (person->lives >= kLivesFull) {
    person->lives = kLivesFull;
    WorkExclamation(2, healer, 14);
  }
  bool gotUp = false;
  // Rising needs lives above the threshold, not merely equal to it, and happens once, because
  // dying is then cleared.
  if (person->lives > kLivesDying && person->dying > 0) {
    gotUp = true;
    ChangeOffMap(person, [&] {
      person->dying = 0;
      person->actionFlag = true;
      person->actionDone = 1;
      person->action = 0;
      RecomputeUnitAndHostStats(person);
    });
    // Orders from before the fall are dropped once the person is up.
    WorkClearTaskQueue(person);
    person->lastHealer = healer;
  }
  if (CreditWorkBalance(healer, person, d)) AddHealExperience(healer, d, gotUp);
}

// A vehicle at full lives is not turned away, since the balance and the change of side below still
// apply to it.
void RepairVehicle(pjednotka mechanic, pjednotka vehicle) {
  if (!IsPersonUnit(mechanic) || !IsVehicleUnit(vehicle)) return;
  if (vehicle->dying < 0 || vehicle->lives <= 0) return;
  const int32_t c = vehicle->vehicle.chassis;
  const int32_t defend =
      decltype(defvehicles.chassis)::Contains(c) ? defvehicles.chassis[c].defend : 0;
  // A chassis without defence takes no repair (and no division by zero).
  if (defend <= 0) return;
  WorkerBusy(mechanic);
  const int32_t work = mechanic->person.workValue;
  // Integer division: work 50 against defence 20 gives 2 lives, and work below the defence gives
  // none. Experience is counted from the undivided work.
  const int32_t d = work / defend;
  vehicle->lives = std::min(kLivesFull, vehicle->lives + d);
  if (vehicle->lives > kLivesDying && vehicle->dying > 0) {
    ChangeOffMap(vehicle, [&] {
      vehicle->dying = 0;
      RecomputeVehicleStats(vehicle);
    });
    WorkClearTaskQueue(vehicle);
    WorkScriptEvent1(59, vehicle->id);
    // This slot has no wrapper, so it is tested here before the call.
    if (mechanic->mcId > 0 && WorkEventHooks.notifyMcRepairSavedVehicle)
      WorkEventHooks.notifyMcRepairSavedVehicle(mechanic, vehicle);
  }
  if (CreditWorkBalance(mechanic, vehicle, d)) AddRepairExperience(mechanic, work);
  // A driverless vehicle of control 1 that is no friend changes side at any repair step, with no
  // threshold of lives.
  if (!IsFriendOf(mechanic, vehicle) && vehicle->vehicle.control == 1 && !vehicle->vehicle.driver &&
      WorkEventHooks.transferUnitToSide) {
    WorkEventHooks.transferUnitToSide(mechanic, vehicle);
    // Recomputed after the transfer, so that the derived values follow from the state the hook
    // left.
    ChangeOffMap(vehicle, [&] { RecomputeVehicleStats(vehicle); });
  }
}

// Progress is counted in actionDone, and lives grow by the matching share of the total. Experience
// is granted for the full work value, even when the last step overshoots.
void ConstructionStep(pjednotka worker, pjednotka building) {
  if (!worker || !IsBuildingUnit(building)) return;
  if (building->lives <= 0 || building->actionDone >= building->actionTotal) return;
  if (building->actionTotal <= 0) return;  // no lives share of an empty total
  const bool behemoth = BuildingKind(building) == kBBehemoth;
  int32_t a = 0;
  if (IsPersonUnit(worker)) a = behemoth ? MechanicBuildValue(worker) : BuildValue(worker);
  else if (IsVehicleUnit(worker)) a = VehicleWorkValue(worker);
  else return;
  WorkerBusy(worker);
  const int32_t total = building->actionTotal;
  // Kept to work out below how many lives this step adds.
  const int32_t before = building->actionDone;
  building->actionDone += a;
  if (!IsPersonUnit(worker)) AddVehicleWorkExperience(worker, a);
  else if (behemoth) AddBehemothBuildExperience(worker, a);
  else AddBuildExperience(worker, a);
  if (building->actionDone >= total) {
    // With the counter exactly at the total, the guard above rejects further steps, so completion
    // is announced once.
    building->actionDone = total;
    WorkExclamation(2, worker, 10);
    WorkSideStatEvent(1, building->side, building);
    WorkDialogLogEntry(building, GetText(453), 4, 1);
  }
  const int32_t share = LivesShare(building->actionDone, total);
  // Only the gain is added, so damage taken during construction remains. For total 300 and
  // progress from 100 to 150, the shares are 333 and 500 and the building gains 167. Differences
  // of rounded shares add up without drift over many steps.
  building->lives += share - LivesShare(before, total);
  const tdefbuilding* row = BuildingRowOf(building);
  int32_t maxLives = building->maxLives;
  // A building that is not an upgrade raises its maximum along with its progress; an upgrade keeps
  // the maximum it had.
  if (row && row->upgradedFrom == -1) maxLives = share;
  maxLives = std::clamp(maxLives, 1, kLivesFull);
  building->maxLives = static_cast<int16_t>(maxLives);
  // The lower bound goes first; maxLives is at least 1 by now, so the result lies between 1 and
  // maxLives.
  building->lives = std::min(std::max(building->lives, 1), maxLives);
  building->building.livesAtStart = building->lives;
}

void RepairOrUpgradeBuilding(pjednotka worker, pjednotka building) {
  if (!worker || !IsBuildingUnit(building) || building->lives <= 0) return;
  const tdefbuilding* row = BuildingRowOf(building);
  // The defence is a divisor below, so a row without one ends the step before the worker is marked
  // busy.
  if (!row || row->defense <= 0) return;
  if (!IsPersonUnit(worker) && !IsVehicleUnit(worker)) return;
  WorkerBusy(worker);
  TBuildingTail& t = building->building;
  // At full lives an engineer whose skill exceeds the building's level raises it by one. That uses
  // up the step: no repair, no experience.
  if (building->maxLives == building->lives && IsPersonUnit(worker) && t.level < 10 &&
      t.level < worker->person.skill[kSkillEngineering]) {
    ++t.level;
    RecomputeBuildingStats(building);
    WorkBuildingRefresh();
    return;
  }
  if (IsPersonUnit(worker)) {
    const int32_t work = BuildValue(worker);
    // Multiplying before dividing keeps precision: work 20 against defence 100 gives 700 / 100 = 7
    // lives.
    const int32_t d = work * 35 / row->defense;
    building->lives += d;
    if (CreditWorkBalance(worker, building, d)) AddBuildExperience(worker, work);
  } else {
    const int32_t work = VehicleWorkValue(worker);
    const int32_t d = work * 35 / row->defense;
    building->lives += d;
    // Without a driver the test stops early, so the building's pool is left untouched as well.
    if (worker->vehicle.driver && CreditWorkBalance(worker, building, d))
      AddVehicleWorkExperience(worker, work);
  }
  building->lives = std::min(std::max(building->lives, 1), static_cast<int32_t>(building->maxLives));
  // Follows the lives upwards only; a repair never lowers it.
  t.livesAtStart = std::max(t.livesAtStart, building->lives);
}

void ResearchStep(pjednotka scientist, pjednotka lab) {
  if (!IsPersonUnit(scientist) || !lab || lab->actionDone >= lab->actionTotal) return;
  WorkerBusy(scientist);
  const int32_t value = ResearchValue(scientist);
  int32_t a = value;
  // In multiplayer, nation 1 gets a tenth more progress, so 20 becomes 22. Experience is still
  // granted from the value without the bonus.
  if (RuleMultiplayer() && scientist->nation == 1) a = RoundHalfEven(a * 1.1);
  lab->actionDone += a;
  if (lab->actionDone >= lab->actionTotal) {
    lab->actionDone = lab->actionTotal;
    WorkExclamation(2, scientist, 12);
    WorkDialogLogEntry(lab, GetText(462), 3, 1);
  }
  AddResearchExperience(scientist, value);
  scientist->idleTicks = 0;
  lab->idleTicks = 0;
}

void ProductionStep(pjednotka worker, pjednotka factory, bool silent) {
  if (!IsPersonUnit(worker) || !factory || factory->actionDone >= factory->actionTotal) return;
  WorkerBusy(worker);
  const int32_t value = ProductionValue(worker);
  factory->actionDone += value;
  if (factory->actionDone >= factory->actionTotal) {
    factory->actionDone = factory->actionTotal;
    // Silence holds back only the notices; the counter is still capped and the worker still gains
    // experience.
    if (!silent) {
      WorkExclamation(2, worker, 13);
      WorkSideStatEvent(0, factory->side, factory);
      WorkDialogLogEntry(factory, GetText(383), 5, 1);
    }
  }
  AddProductionExperience(worker, value);
  worker->idleTicks = 0;
  factory->idleTicks = 0;
}

void CreditWorkExperience(pjednotka person, pjednotka building) {
  (void)building;
  if (!IsPersonUnit(person)) return;
  // Experience comes only under the multiplayer rules, while the idle counter is reset in either
  // case.
  if (RuleMultiplayerRules()) AddCombatExperienceX10(person, 10);
  person->idleTicks = 0;
}

}  // namespace zk
