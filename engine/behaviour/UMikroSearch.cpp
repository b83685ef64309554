/*
 * Answers path requests for people and vehicles by running bounded passes over one shared search
 * context and returning the first moves toward the best goal scored. The three entry points follow
 * one order: set the flags and the threshold, run the set-up for the unit's kind, then run passes
 * with a growing cost limit until a goal fits, the open list is empty or the limit is used up. The
 * parity is inverted after each pass, before the loop decides whether to go on. A search that ran
 * its passes is charged to PathSearchBudget. Target priorities are computed here too, apart from
 * the search.
 */
#include "engine/behaviour/UMikroSearch.h"

#include <cstdint>

#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UPeopleSearch.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UVehicleGoals.h"
#include "engine/behaviour/UVehicleSearch.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"

namespace zk {

int32_t PathSearchBudget = 0;
TJobChoice JobChoice;
int32_t JobDistance = 0;
int32_t AttackDistance = 0;
TSearchCommanderHooks SearchCommanderHooks;

void RefillPathSearchBudget() {
  // A debt is carried over, not forgiven: -2500 becomes -500 and searches stay refused for this
  // tick. A balance of 3500 is cut to 2000 first and ends at 4000, the most a refill can leave.
  if (PathSearchBudget > 2000) PathSearchBudget = 2000;
  PathSearchBudget += 2000;
}

void ChargePathSearchBudget(int32_t expansions) { PathSearchBudget -= expansions + 1000; }

void ResetPathSearchState() {
  PathSearchBudget = 0;
  JobChoice = TJobChoice{};
  JobDistance = AttackDistance = 0;
  SearchContext& c = TheSearchContext;
  c.hasGoal = c.groupMove = c.jobTaken = c.clearing = c.abort = c.full = false;
}

namespace {

// The low byte is the slot, so 259 gives 3. Both callers first test for a number above 0, as a
// negative one would give a negative slot.
int32_t CommanderSlot(const tclovek* u) { return u->mcId % 256; }

// Searchers: people of footprint 1 or 2, vehicles of footprint 3 to 5.
bool IsSearchVehicle(const tclovek* u) {
  return u->kind == kKindVehicle && u->footprintKind >= 3 && u->footprintKind <= 5;
}
bool IsSearchPerson(const tclovek* u) {
  return u->kind == kKindPerson && (u->footprintKind == 1 || u->footprintKind == 2);
}
bool IsTwoModeVehicle(const tclovek* u) {
  return u->kind == kKindVehicle && (u->vehicle.movementType == 5 || u->vehicle.movementType == 6);
}

TTaskCode HeadCode(const tclovek* u) { return u->tasks ? u->tasks->code : ' '; }

// Only vehicle records carry the exact-search flag.
void WriteExactFlag(pjednotka u, const SearchContext& c) {
  // WantsExactVehicleSearch reads this flag at the next search, which is how a vehicle stays exact
  // between 13 and 29 hexes.
  if (u->kind == kKindVehicle) u->vehicle.taskFlag = c.movesThreshold == kMovesExact;
}

void RunSetUp(SearchContext& c, pjednotka u) {
  if (IsSearchPerson(u)) SetUpPeopleSearch(c, u);
  else if (IsTwoModeVehicle(u)) SetUpTwoModeSearch(c, u);
  else SetUpVehicleSearch(c, u);
}

// One pass of the driver that fits the unit and the threshold; the far drivers when asked.
void RunSearchPass(SearchContext& c, const tclovek* u, int32_t limit, bool heuristic, bool alwaysFar) {
  if (IsSearchPerson(u)) {
    RunPeoplePass(c, u, limit, heuristic);
    return;
  }
  const bool exact = !alwaysFar && c.movesThreshold == kMovesExact;
  if (IsTwoModeVehicle(u)) {
    if (exact) RunTwoModePass(c, u, limit, heuristic);
    else RunTwoModePassFar(c, u, limit, heuristic);
  } else {
    if (exact) RunVehiclePass(c, u, limit, heuristic);
    else RunVehiclePassFar(c, u, limit, heuristic);
  }
}

// The moves of the best goal (the first four), or `none` when no goal was reached. A search that
// ended early (the expansion cap, a full open list) keeps the best goal it scored.
int32_t BestGoalResult(const SearchContext& c, int32_t none) {
  if (c.bestGoalScore == kNoGoalScore) return none;
  // A move takes four bits, so moves beyond the fourth are cut off: 0x54321 gives 0x4321, which
  // starts with move 1.
  return c.bestGoalMoves & 0xFFFF;
}

// A plain move counts as finished near its goal when the goal hex is held by a unit that has
// settled there or is itself bound for it. People stop within 4 hexes, vehicles within 6, instead
// of searching on for a taken hex.
bool NearArrivalApplies(const tclovek* unit, const SearchContext& c) {
  if (c.groupMove || HeadCode(unit) != 'M') return false;
  const int32_t local = LocalSide();
  if (!(unit->side == local || IsMultiplayerGame() || local == 0)) return false;
  const TTaskNode& t = *unit->tasks;
  if (IsHexOutsideMap(t.x, t.y)) return false;
  const tclovek* other = HexAt(t.x, t.y).unit;
  if (!other) return false;
  const bool settled = other->state == 4 ||
                       (other->tasks && other->tasks->code == 'M' && other->tasks->x == t.x && other->tasks->y == t.y) ||
                       (other->modeX == t.x && other->modeY == t.y);
  if (!settled) return false;
  const int32_t reach = IsSearchPerson(unit) ? 4 : 6;
  return HexDistance(unit->x, unit->y, t.x, t.y) <= reach;
}

}  // namespace

int32_t FirstTaskPassLimit(int32_t distance, int32_t end) {
  // The sum is taken in 64 bits so that a long distance cannot overflow before the cap. Ten hexes
  // at 25 a step give 275.
  const int64_t limit = static_cast<int64_t>(kCheapestStep) * distance + kCheapestStep;
  return limit > end ? end : static_cast<int32_t>(limit);
}

int32_t JobPassLimit(int32_t budget, int32_t pass) {
  // Multiplying before dividing makes pass 5 land exactly on the budget, which ends the caller's
  // loop: 750 gives 150, 300, 450, 600 and 750.
  return static_cast<int32_t>(static_cast<int64_t>(budget) * pass / 5);
}

int32_t MakeWayPassLimit(int32_t limit, int32_t pass) {
  return static_cast<int32_t>(static_cast<int64_t>(limit) * pass / 3);
}

bool IsInMoveCommander(const tclovek* u) {
  return u && u->mcId > 0 && SearchCommanderHooks.slotKind && SearchCommanderHooks.slotKind(CommanderSlot(u)) == 2;
}

bool WantsExactVehicleSearch(const tclovek* unit, int32_t distance) {
  if (!unit || unit->kind != kKindVehicle) return false;
  return unit->vehicle.taskFlag ? distance < 30 : distance <= 12;
}

bool WantsExactVehicleSearchTo(const tclovek* unit, const tclovek* other) {
  if (!unit || !other) return false;
  return WantsExactVehicleSearch(unit, HexDistanceBetweenUnits(unit, other));
}

int32_t SearchPathForTask(pjednotka unit, int32_t end) {
  if (!unit || !unit->tasks || !(IsSearchPerson(unit) || IsSearchVehicle(unit))) return -1;
  SearchContext& c = TheSearchContext;
  c.hasGoal = false;
  c.groupMove = false;
  c.jobTaken = false;
  c.movesThreshold = kMovesHeadingFree;
  c.clearing = unit->kind == kKindVehicle && unit->weaponKind == 12;
  c.groupMove = IsInMoveCommander(unit);
  RunSetUp(c, unit);
  if (IsSearchVehicle(unit) && c.clearing) c.movesThreshold = kMovesExact;

  const TTaskCode code = HeadCode(unit);
  const TTaskNode* t = unit->tasks;
  int32_t gx = c.goalX, gy = c.goalY;
  // The set-up leaves a goal in the context. For these codes the hex of the target or of the task
  // replaces it, so the distance and the first limit are measured to that hex.
  if ((code == 'A' || code == 'E') && t->target) {
    gx = t->target->x;
    gy = t->target->y;
  } else if (code == 'Q' || code == 's' || code == '|') {
    gx = t->x;
    gy = t->y;
  } else if (code == '{') {
    end = 750;
    // No threat point to run from: nothing to move.
    if (gx == 0 && gy == 0) return 0;
  }
  c.goalX = gx;
  c.goalY = gy;
  const int32_t distance = HexDistance(unit->x, unit->y, gx, gy);
  if (c.groupMove && WantsExactVehicleSearch(unit, distance)) c.movesThreshold = kMovesExact;
  // The map test comes first because HexAt is read with the same coordinates. These exits leave
  // the budget uncharged and the exact flag as it was.
  if (IsHexOutsideMap(gx, gy) || HexAt(gx, gy).blocked) return -1;
  if (!c.hasGoal && (code == 'C' || code == 'N' || code == 's')) return -1;

  int32_t limit = FirstTaskPassLimit(distance, end);
  for (;;) {
    RunSearchPass(c, unit, limit, true, false);
    InvertSearchParity(c);
    // A goal within the limit ends the loop; otherwise the limit grows before it is compared with
    // end. From 275 with an end of 750, the last pass runs at 725, since 800 is past the end.
    if (c.bestGoalScore <= limit) break;
    limit += 75;
    if (IsOpenListEmpty(c) || limit >= end || c.abort) break;
  }
  int32_t result = BestGoalResult(c, -1);
  ChargePathSearchBudget(c.expansions);
  // This also turns -1 into 0, so a unit that finds no way but is close enough stays put instead
  // of reporting failure.
  if (result != 0 && NearArrivalApplies(unit, c)) result = 0;
  WriteExactFlag(unit, c);
  return result;
}

int32_t PrepareUnitSearch(pjednotka unit, int32_t budget) {
  if (!unit || !unit->tasks || !(IsSearchPerson(unit) || IsSearchVehicle(unit))) return -1;
  SearchContext& c = TheSearchContext;
  c.hasGoal = false;
  c.clearing = false;
  c.jobTaken = false;
  c.movesThreshold = kMovesHeadingFree;
  // The flag of the last task search would otherwise be read for this unit, and the job of the
  // last idle unit handed to this one.
  c.groupMove = IsInMoveCommander(unit);
  JobChoice.code = ' ';
  JobChoice.target = nullptr;
  JobDistance = budget / 25;
  AttackDistance = unit->range + budget / 25;
  // Height adds reach in whole hexes for units with a range above 1: height 0 adds 222 / 86 = 2,
  // height 10 adds 462 / 86 = 5.
  if (unit->range > 1 && !IsHexOutsideMap(unit->x, unit->y))
    AttackDistance += ((HexAt(unit->x, unit->y).height + 8) * 24 + 30) / 86;
  // Cleared before the set-up so that an earlier refusal is not taken for this unit's. Walks are
  // metered during the set-up alone.
  FreshFiringWalkRefused = false;
  MeterFreshFiringWalks = true;
  RunSetUp(c, unit);
  MeterFreshFiringWalks = false;
  if (c.jobTaken) {
    c.jobTaken = false;
    return 0;
  }
  if (FreshFiringWalkRefused) {
    // Its set-up is charged as a search that expanded nothing: the searches after it in the tick
    // are refused as they are after any search.
    ChargePathSearchBudget(0);
    return kJobSearchRefused;
  }
  if (!c.hasGoal) return -1;
  // This changes the passes only; JobDistance and AttackDistance keep the values derived from the
  // caller's budget.
  if (JobChoice.code == '{') budget = 750;
  bool found = false;
  for (int32_t pass = 1;; ++pass) {
    const int32_t limit = JobPassLimit(budget, pass);
    RunSearchPass(c, unit, limit, false, false);
    InvertSearchParity(c);
    // Unlike in the task search, a goal scored above the last limit is not accepted unless the
    // open list was full.
    found = c.bestGoalScore <= limit;
    // A full open list ends the search with the best goal scored so far.
    if (c.full) found = c.bestGoalScore != kNoGoalScore;
    if (IsOpenListEmpty(c) || limit >= budget || c.full) break;
  }
  const int32_t result = found ? (c.bestGoalMoves & 0xFFFF) : -1;
  ChargePathSearchBudget(c.expansions);
  WriteExactFlag(unit, c);
  return result;
}

int32_t RunUnitSearch(pjednotka unit, int32_t limit) {
  // The largest vehicles have no make-way search: they stay.
  if (!unit || !unit->tasks || !(IsSearchPerson(unit) || IsSearchVehicle(unit)) || unit->footprintKind == 5) return 0;
  SearchContext& c = TheSearchContext;
  c.movesThreshold = kMovesHeadingFree;
  c.jobTaken = false;
  c.groupMove = IsInMoveCommander(unit);
  c.clearing = unit->kind == kKindVehicle && unit->weaponKind == 12;
  RunSetUp(c, unit);
  for (int32_t pass = 1;; ++pass) {
    const int32_t passLimit = MakeWayPassLimit(limit, pass);
    RunSearchPass(c, unit, passLimit, false, true);
    InvertSearchParity(c);
    if (c.bestGoalScore <= passLimit || IsOpenListEmpty(c) || passLimit >= limit) break;
  }
  // No goal gives 0 here, so the unit stays rather than reporting that there is no way. The exact
  // flag is not written, since vehicles used the far drivers whatever the threshold.
  const int32_t result = BestGoalResult(c, 0);
  ChargePathSearchBudget(c.expansions);
  return result;
}

namespace {

bool HoldsDefenders(int32_t buildingKind) {
  switch (buildingKind) {
    case kBArmoury: case kBBarracks: case kBBreastwork: case kBBunker: case kBTurret: case kBFort:
    case kBControlTower: return true;
    default: return false;
  }
}

// Lower is preferred: a vehicle with a ranged weapon gives 70, an occupied defence building 120,
// another occupied building 200, any other vehicle 220. Dying or stunned people get 250 on top of
// their importance and so come after able ones of equal importance.
int32_t ComputedTargetPriority(const tclovek* target) {
  switch (target->kind) {
    case kKindPerson: {
      const bool dying = target->lives <= kLivesDying && !IsWoundedButAble(target);
      return target->person.importance + ((dying || target->person.stunTicks > 0) ? 250 : 0);
    }
    case kKindVehicle: {
      if (target->lives <= kLivesDying) return -1;
      const int32_t w = target->vehicle.weapon;
      const bool ranged = defvehicles.weapons.Contains(w) && defvehicles.weapons[w].attack.range > 0;
      return ranged ? 70 : 220;
    }
    case kKindBuilding: {
      const int32_t kind = BuildingKindOf(target);
      const bool able = target->lives > kLivesDying;
      if (HoldsDefenders(kind))
        return able && (target->building.insideCount > 0 || (kind == kBTurret && target->building.base > 0)) ? 120 : -1;
      return able && target->building.insideCount > 0 ? 200 : -1;
    }
    default: return -1;
  }
}

// Decides whether a commander's unit skips the unsuitable marks for a dying target: for any target
// when the people-sparing byte is 0, for targets other than people when it is 1.
bool DyingTargetException(const tclovek* attacker, const tclovek* target) {
  if (attacker->mcId <= 0 || target->lives > kLivesDying || IsWoundedButAble(target)) return false;
  if (!SearchCommanderHooks.attackSparesPeople) return false;
  const int32_t spares = SearchCommanderHooks.attackSparesPeople(CommanderSlot(attacker));
  if (spares < 0) return false;
  return spares == 0 || target->kind != kKindPerson;
}

}  // namespace

int32_t TargetPriority(const tclovek* attacker, const tclovek* target) {
  if (!attacker || !target) return -1;
  if (!DyingTargetException(attacker, target)) {
    const int32_t side = attacker->side <= 8 ? attacker->side : 0;
    const int32_t u = target->unsuitable[side];
    // Below -1 the target is barred, -1 asks for the computed priority, and 0 or more is the
    // priority itself, without the distance added.
    if (u < -1) return -1;
    if (u >= 0) return u;
  }
  const int32_t v = ComputedTargetPriority(target);
  if (v < 0) return -1;
  const int32_t sum = v + HexDistanceBetweenUnits(attacker, target);
  return sum < 0 ? 0 : sum;
}

}  // namespace zk
