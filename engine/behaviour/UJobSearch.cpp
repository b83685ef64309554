/*
 * Finds work for a unit by laying its possible jobs as goal marks on one search context, so that
 * the later path search can weigh them against each other. The two choosers collect candidate
 * units, filter them by side, sight, distance and need, mark the goal cells of a job and at once
 * call the matching record function. That order matters: the grid holds only marks, so a job can
 * be credited only while its marks are the newest. JobChoice carries the result out, and hasGoal
 * tells whether there is anything to walk to. The candidate buffers are static and shared between
 * searches, so a chooser must not be entered again while one is running.
 */
#include "engine/behaviour/UJobSearch.h"

#include <algorithm>
#include <vector>

#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UVehicleGoals.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/U_Map.h"

namespace zk {

// While this is null, a careful person finds no target and a vehicle below 500 lives attacks only
// if it is a chassis 31 vehicle.
bool (*CanFireAtUnitHook)(const tclovek* unit, const tclovek* target) = nullptr;
// Zero or less lifts the limit, and then all candidates are marked.
int32_t MarkedFiringTargetsLimit = kMarkedFiringTargets;

namespace {

// The penalty is the base cost of the job, so a lower one makes the unit accept a longer walk for
// it.
struct TJobEntry {
  TTaskCode code;
  int32_t penalty;
};

// Five entries per class type; a blank code is an empty entry.
constexpr TJobEntry kJobTable[7][5] = {
    {},
    {{'A', 0}, {'h', 30}, {' ', 0}, {' ', 0}, {' ', 0}},
    {{'o', 0}, {'h', 10}, {'A', 0}, {'C', 30}, {'<', 30}},
    {{'r', 0}, {'A', 0}, {'h', 30}, {' ', 0}, {' ', 0}},
    {{'l', 0}, {'A', 30}, {'h', 30}, {' ', 0}, {' ', 0}},
    {{'A', 0}, {' ', 0}, {' ', 0}, {' ', 0}, {' ', 0}},
    {{'A', 0}, {'C', 0}, {'o', 0}, {'h', 10}, {'<', 30}},
};

// The penalties of one person's jobs.
struct TJobPenalties {
  // Each field holds the penalty of the code it is named after, with carry standing for '<'. A
  // value of -1 means the job may not be taken, so test for that before adding anything to it.
  int32_t A, h, o, r, l, C, carry;
};

// Accepts null, so callers may pass a table entry untested. A person inside a container is skipped
// because it cannot be dealt with as a separate unit on the map.
bool IsJobSkippedUnit(const tclovek* q, const tclovek* self) {
  return !q || !q->placed || q == self || (q->kind == kKindPerson && q->person.container) ||
         q->action == kActionInvisible;
}

// The first marker of a chooser resets the context.
void EnsurePeopleReset(SearchContext& c) {
  // For persons hasGoal doubles as the sign that the context is already reset. It must be false
  // when a search starts, and resetting later would wipe the marks of earlier jobs.
  if (!c.hasGoal) InitPeopleSearch(c);
}

// Gives the extra penalty for a friend's state, lower when the need is greater, or -1 when its
// lives are full or negative. With a higher maxLives, 600 lives give 20, 300 give 10 and 100 give
// 5, or 0 for a person of class 4.
int32_t FriendNeed(const tclovek* q) {
  if (q->lives >= q->maxLives || q->lives < 0) return -1;
  if (q->lives >= 500) return 20;
  if (q->lives >= 250) return 10;
  return q->kind == kKindPerson && q->person.class_ == 4 ? 0 : 5;
}

// The identifiers a job search visits, kept between the searches for their memory.
std::vector<int32_t>& JobScanIds() {
  // Callers share this one list, so a nested use would overwrite the identifiers that an outer
  // loop is still reading.
  static std::vector<int32_t> ids;
  return ids;
}

// The units a scan for buildings within `radius` hexes of (x, y) visits, in identifier order.
void BuildingIdsToScan(int32_t x, int32_t y, int32_t radius, std::vector<int32_t>& ids) {
  // With the sets ready, the position and radius are ignored and buildings from the whole map come
  // back. Callers therefore have to test the distance themselves.
  if (UnitIdSetsReady()) BuildingUnits().ToIds(ids);
  else UnitIdsToScan(x, y, radius, ids);
}

// The enemies a person's search marks the firing positions of: all of them, or in a crowd the
// kMarkedFiringTargets of the lowest target priority (then the nearest, then the lowest
// identifier), which take the lowest marks.
struct TFiringTargetChoice {
  struct TCandidate {
    int32_t priority, distance, id;
    bool operator<(const TCandidate& o) const {
      // The identifier as last key makes the order total, so equal priority and distance still
      // give the same choice each time.
      if (priority != o.priority) return priority < o.priority;
      if (distance != o.distance) return distance < o.distance;
      return id < o.id;
    }
  };
  std::vector<TCandidate> candidates;
  bool all = true;
  TCandidate last{};  // the last one marked, when not all are
  // Finds the attack candidates among `ids` (`candidate(q, priority, distance)` tells whether q is
  // one); none are chosen for a null person (one that compares targets without marking).
  template <typename F>
  void Choose(const tclovek* person, const std::vector<int32_t>& ids, F&& candidate) {
    // Set before the early return, so that Marks lets everything through when no choice is made.
    all = true;
    if (!person || MarkedFiringTargetsLimit <= 0) return;
    candidates.clear();
    for (const int32_t id : ids) {
      int32_t priority = 0, distance = 0;
      if (const tclovek* q = UnitTable[id]; q && candidate(q, priority, distance)) candidates.push_back({priority, distance, id});
    }
    const size_t limit = static_cast<size_t>(MarkedFiringTargetsLimit);
    if (candidates.size() <= limit) return;
    all = false;
    // A full sort is not needed, only the last accepted candidate. With a limit of 16 the
    // sixteenth smallest lands at index 15, and Marks compares against it.
    std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(limit - 1), candidates.end());
    last = candidates[limit - 1];
  }
  // Whether the candidate of this priority, distance and identifier is marked.
  bool Marks(int32_t priority, int32_t distance, int32_t id) const {
    // Accepts what is not greater than the last one chosen. If that is priority 10, distance 4,
    // identifier 37, then (10, 4, 40) is refused but (9, 12, 99) is accepted. Pass the same
    // priority and distance that Choose saw, or the count no longer holds.
    return all || !(last < TCandidate{priority, distance, id});
  }
};

TFiringTargetChoice& FiringTargetChoice() {
  static TFiringTargetChoice choice;
  return choice;
}

bool IsNonCombatClass(int32_t cls) {
  return cls == 2 || cls == 3 || cls == 4 || cls == 12 || cls == 16 || cls == 17;
}

}  // namespace

// The table has rows for types 1 to 6 only, and higher types get -1. Type 2 asking for 'C' gets
// 30, while type 1 asking for 'C' gets -1.
int32_t JobPenalty(int32_t classType, TTaskCode code) {
  if (classType < 1 || classType > 6) return -1;
  for (const TJobEntry& e : kJobTable[classType])
    if (e.code == code && code != ' ') return e.penalty;
  return -1;
}

// Call this right after marking the goals of the job. The comparison is strict, so a job that did
// not lower the mark under the person changes nothing, and among equal marks the first recorded
// job stays.
void RecordPeopleJob(SearchContext& c, const tclovek* person, TTaskCode code, pjednotka target) {
  if (!IsOnSearchGrid(person->x, person->y)) return;
  const int32_t m = c.goalMarks[SearchCellIndex(person->x, person->y)];
  if (m < JobChoice.mark) JobChoice = TJobChoice{code, target, m};
}

// Vehicle marks are kept per hex and heading, so a vehicle on the right hex but facing the wrong
// way is not yet at its goal.
void RecordVehicleJob(SearchContext& c, const tclovek* vehicle, TTaskCode code, pjednotka target) {
  if (!IsOnSearchGrid(vehicle->x, vehicle->y)) return;
  const int32_t m = c.goalMarks[VehicleStateIndex(vehicle->x, vehicle->y, vehicle->dir % 6)];
  if (m < JobChoice.mark) JobChoice = TJobChoice{code, target, m};
}

bool CanCarryArtefacts(const tclovek* unit) {
  if (!CanCarryCargo(unit)) return false;
  if (unit->kind == kKindPerson) return unit->person.cargoKind != kMaterialArtifact;
  return unit->kind == kKindVehicle && unit->vehicle.cargo[kMaterialArtifact] <= 0;
}

// A modeX of -1 makes modeY a unit identifier instead of a coordinate, which is why it is tested
// before the lookup.
bool CanReturnToVehicle(const tclovek* person) {
  if (!person || person->kind != kKindPerson || person->person.container || person->modeX != -1) return false;
  const tclovek* v = UnitById(person->modeY);
  return v && v->kind == kKindVehicle && v->lives > kLivesAble && v->vehicle.control == 1 && !v->vehicle.driver &&
         HexDistanceBetweenUnits(person, v) <= 5;
}

// Works in stages: set the penalties, scan other units, look for crates or a delivery, take a
// direct shot, and last of all flee. The later stages read hasGoal and JobChoice.mark as the
// earlier ones left them, so their order matters.
void ChoosePeopleJob(SearchContext& c, pjednotka p) {
  const int32_t type = GetHumanClassType(p);
  const TTaskCode head = p->tasks ? p->tasks->code : ' ';
  TJobPenalties pen{JobPenalty(type, 'A'), JobPenalty(type, 'h'), JobPenalty(type, 'o'), JobPenalty(type, 'r'),
                    JobPenalty(type, 'l'), JobPenalty(type, 'C'), JobPenalty(type, '<')};
  // The head task narrows the choice: '^' leaves attack, 'r' and 'l', while '/' leaves only 'r'.
  if (head == '^') pen.carry = pen.C = pen.h = pen.o = -1;
  if (head == '/') pen.A = pen.h = pen.o = pen.l = pen.C = pen.carry = -1;
  c.hasGoal = false;
  JobChoice.mark = 1000;
  int32_t bestAttack = 1000;
  pjednotka bestTarget = nullptr;

  const int32_t cls = GetHumanClass(p);
  const bool nonCombatant = IsNonCombatClass(cls);
  const bool option153 = SideOptionOn(p->side, 153);
  const bool reacts = SideOptionOn(p->side, 152) || (nonCombatant && option153);
  pjednotka attacker = p->hitBy >= 0 ? UnitById(p->hitBy) : nullptr;
  // The attacker must still exist and belong to another side, so a hit from the person's own side
  // causes no flight.
  const bool attacked = reacts && attacker && attacker->side != p->side;
  // A careful person does not walk to firing positions. It only considers targets it can fire at
  // from where it stands.
  const bool careful = (p->lives < 501 || (nonCombatant && option153)) && (IsMultiplayerGame() || p->side == LocalSide());
  if (attacked) {
    // Under attack, work must be almost at hand to compete: a penalty of 30 becomes 3000, while 0
    // stays 0. Jobs at -1 are left alone so that they stay forbidden.
    for (int32_t* v : {&pen.A, &pen.l, &pen.r, &pen.o, &pen.h})
      if (*v >= 0) *v *= 100;
    pen.carry = pen.C = -1;
  }
  const int32_t group = SightGroupOf(p->side);
  // A careful person under attack skips the scan, so hasGoal stays false and the last stage makes
  // it flee.
  if (!(attacked && careful)) {
    // What each kind of job needs of the other unit, tested before the sides are compared: an
    // attack needs a unit in sight, the friendly jobs a building, a unit under construction or a
    // wounded unit. A unit that has none of them is passed over whatever its side.
    const bool mayAttack = pen.A >= 0 && (p->weaponKind != 19 || p->person.aggressivity == 50);
    const bool mayHelp = pen.h >= 0, mayUseBuilding = pen.o >= 0 || pen.carry >= 0, mayTend = pen.l >= 0 || pen.r >= 0;
    // The friendly jobs are all given by friends, an attack only by an enemy: a unit that needs
    // no friendly job is passed over unless it is an enemy in sight.
    const THostilityView sides(p);
    // A cheap first test that may let too much through, since distance and ability are checked
    // later. It must not refuse a unit that a job below would accept.
    auto mayGiveJob = [&](const tclovek* q) {
      if ((mayHelp && q->action == kActionUnderConstruction) || (mayUseBuilding && q->kind == kKindBuilding) ||
          (mayTend && FriendNeed(q) >= 0))
        return true;
      return mayAttack && q->seenBy[group] != 0 && sides.Hostile(q);
    };
    // Every job below needs the unit within the attack or the job distance, and a unit that may
    // give one of the jobs the person may take.
    std::vector<int32_t>& ids = JobScanIds();
    if (UnitIdSetsReady()) {
      TUnitIdSet wanted;
      if (mayAttack) {
        // Intersect before adding the other sets: sight limits only the enemies, and friends are
        // wanted whether or not the group's sight mark is set.
        wanted = UnitsOfSides(sides.HostileSides());
        wanted &= UnitsSeenByGroup(group);
      }
      if (mayHelp) wanted |= UnitsUnderConstruction();
      if (mayUseBuilding || mayTend) wanted |= BuildingUnits();
      if (mayTend) wanted |= UnitsOfSides(sides.FriendSides());
      wanted.ToIds(ids);
    } else {
      // The radius covers the farthest reach used below: the attack distance, or JobDistance + 2
      // for a damaged building.
      UnitIdsToScan(p->x, p->y, std::max(AttackDistance, JobDistance + 2), ids);
    }
    // The enemies whose firing positions are marked: in a crowd only the kMarkedFiringTargets that
    // take the lowest marks (the nearest of the best priority), so that a soldier amid hundreds of
    // enemies does not mark (and walk) the firing positions of every one of them. With as many
    // targets as that or fewer every one is marked, as before.
    const auto mayAttackUnit = [&](const tclovek* q, int32_t d) {
      // Shared by the choice and the marking loop, so both judge a target alike. A person with
      // weaponKind 19 attacks only at aggressivity 50.
      return pen.A >= 0 && (p->weaponKind != 19 || p->person.aggressivity == 50) && q->seenBy[group] != 0 &&
             d <= AttackDistance;
    };
    TFiringTargetChoice& chosen = FiringTargetChoice();
    // A careful person marks no firing positions, so null is passed and the work of choosing is
    // saved.
    chosen.Choose(careful ? nullptr : p, ids, [&](const tclovek* q, int32_t& priority, int32_t& d) {
      if (!q || !mayGiveJob(q) || IsJobSkippedUnit(q, p) || !sides.Hostile(q)) return false;
      d = HexDistanceBetweenUnits(p, q);
      if (!mayAttackUnit(q, d)) return false;
      priority = TargetPriority(p, q);
      return priority >= 0;
    });
    for (size_t i = 0; i < ids.size(); ++i) {
      // The records are far apart in memory: ask for the ones a few places on while testing this one.
      if (i + 8 < ids.size())
        if (const tclovek* ahead = UnitTable[ids[i + 8]]) {
          __builtin_prefetch(&ahead->seenBy);
          __builtin_prefetch(&ahead->action);
        }
      pjednotka q = UnitTable[ids[i]];
      if (!q || !mayGiveJob(q) || IsJobSkippedUnit(q, p)) continue;
      const int32_t d = HexDistanceBetweenUnits(p, q);
      if (sides.Hostile(q)) {
        if (mayAttackUnit(q, d)) {
          if (!careful) {
            const int32_t v = TargetPriority(p, q);
            if (v >= 0 && chosen.Marks(v, d, q->id)) {
              EnsurePeopleReset(c);
              // Five points of target priority weigh as much as one point of penalty: with pen.A
              // at 30 and a priority of 40 the goals are marked with 38.
              MarkFiringPositions(c, p, q, q->x, q->y, pen.A + v / 5);
              // Over the tick's fresh walks: the search is refused, and nothing of it is done.
              if (FreshFiringWalkRefused) return;
              RecordPeopleJob(c, p, 'A', q);
            }
          } else if (!attacked && CanFireAtUnitHook && CanFireAtUnitHook(p, q)) {
            // Nothing is marked here. The lowest sum is remembered and, on a tie, the target met
            // first stays; it competes with the marked jobs after the scan.
            const int32_t v = TargetPriority(p, q);
            if (v >= 0 && pen.A + v < bestAttack) {
              bestAttack = pen.A + v;
              bestTarget = q;
            }
          }
        }
        // An enemy ends here even when no attack was possible, so it cannot reach the friendly
        // jobs below.
        continue;
      }
      // A unit that is neither hostile nor friendly gives no work.
      if (!sides.Friend(q)) continue;
      const int32_t w = FriendNeed(q);
      if (q->action == kActionUnderConstruction) {
        // A building site is only helped, not repaired, even though its lives may be below the
        // maximum.
        if (pen.h >= 0 && CanHelpConstruct(p, q) && d <= JobDistance + 1) {
          EnsurePeopleReset(c);
          MarkBuildingBorderGoals(c, q, pen.h);
          RecordPeopleJob(c, p, 'h', q);
        }
      } else if (w >= 0) {
        if (IsHumanOrCrewlessVehicle(q)) {
          if (d <= JobDistance && pen.l >= 0) {
            EnsurePeopleReset(c);
            // The need is added to the base penalty, so at equal distance a friend with 200 lives
            // is preferred to one with 600.
            MarkUnitAdjacentGoals(c, q, pen.l + w);
            RecordPeopleJob(c, p, 'l', q);
          }
        } else if (IsOrdinaryVehicle(q)) {
          if (d <= JobDistance + 1 && pen.r >= 0) {
            EnsurePeopleReset(c);
            MarkUnitAdjacentGoals(c, q, pen.r + w);
            RecordPeopleJob(c, p, 'r', q);
          }
        } else if (q->kind == kKindBuilding && d <= JobDistance + 2 && pen.o >= 0 && CanRepairBuilding(p, q) &&
                   !q->building.dismantle) {
          EnsurePeopleReset(c);
          MarkBuildingBorderGoals(c, q, pen.o + w);
          RecordPeopleJob(c, p, 'o', q);
        }
      } else if (q->kind == kKindBuilding && pen.o >= 0 && CanRepairBuilding(p, q) && BuildingNeedsRepair(q, p) &&
                 d <= JobDistance) {
        // Reached by buildings without a need by lives that BuildingNeedsRepair still reports.
        // They get no extra penalty but must be nearer than damaged ones, within JobDistance.
        EnsurePeopleReset(c);
        MarkBuildingBorderGoals(c, q, pen.o);
        RecordPeopleJob(c, p, 'o', q);
      }
      // Tested apart from the jobs above, so one building can offer both repair and carrying. The
      // carry penalty acts only as a switch here, because the entrance marker takes no penalty.
      if (pen.carry >= 0 && CanCarryCargo(p) && q->kind == kKindBuilding && q->transport && q->transport != p->transport &&
          d <= JobDistance && BaseHasMaterialToTransport(q)) {
        EnsurePeopleReset(c);
        MarkBuildingEntranceGoals(c, q);
        RecordPeopleJob(c, p, '<', q);
      }
    }
  }
  // Empty hands look for a crate, and carried cargo looks for a store. A person holding an
  // artefact does neither.
  if (!attacked && pen.C >= 0 && p->side != 0 && CanCarryCargo(p)) {
    if (p->person.cargoKind == 0) MarkCrateJob(c, p, nullptr, pen.C, false, 0, p->x, p->y);
    else if (p->person.cargoKind != kMaterialArtifact) MarkDeliveryJob(c, p, nullptr);
  }
  // Takes the remembered shot if it beats the mark under the person. Without caution bestAttack is
  // still 1000 and the test fails. A person of class 4 prefers a marked job to shooting.
  if (!attacked && bestAttack < JobChoice.mark && !(cls == 4 && c.hasGoal)) {
    c.jobTaken = true;
    JobChoice.code = 'A';
    JobChoice.target = bestTarget;
  }
  // Above 500 lives a person with a marked goal carries on with it; otherwise it flees.
  if (attacked && !(p->lives > 500 && c.hasGoal)) {
    if (!c.hasGoal) InitPeopleSearch(c);
    // Returning to the vehicle needs no flight goal, so hasGoal and the goal point are cleared.
    if (CanReturnToVehicle(p)) {
      c.hasGoal = false;
      c.goalX = c.goalY = 0;
    } else {
      MarkFleeGoal(c, p, attacker, attacker->x, attacker->y);
    }
    JobChoice = TJobChoice{'{', nullptr, 0};
    // Forgetting the attacker makes one hit cause one flight, and a new hit is needed for the
    // next.
    p->hitBy = -1;
    p->hitTime = 0;
  }
}

namespace {

// Turrets that can fire from any heading and weapons that cannot fight at all.
bool IsNonFightingVehicleWeapon(int32_t w) {
  switch (w) {
    case 1: case 11: case 12: case 13: case 15: case 29: case 30: case 32: case 49: case 51: case 52: case 55:
      return true;
    default: return false;
  }
}

// Both weapons are also in the non-fighting list, so a crane with head task '^' enters the attack
// branch and leaves it without a job.
bool IsCrane(const tclovek* v) { return v->vehicle.weapon == 13 || v->vehicle.weapon == 52; }

}  // namespace

// Takes the first role that fits: flee, carry, fight, or build and repair as a crane. Each role
// returns, so unlike a person's jobs they do not compete in one search.
void ChooseVehicleJob(SearchContext& c, pjednotka v, bool twoMode) {
  const TTaskCode head = v->tasks ? v->tasks->code : ' ';
  JobChoice.mark = 255;
  c.hasGoal = false;
  // The first marker resets the context; every marked job sets has goal.
  bool reset = false;
  // A separate flag is needed because hasGoal is lowered again below, and testing hasGoal would
  // then reset the context a second time and lose marks.
  auto ensureReset = [&] {
    if (!reset) {
      if (twoMode) InitTwoModeSearch(c);
      else InitVehicleSearch(c);
      reset = true;
    }
    c.hasGoal = true;
  };
  if (ShouldVehicleRunAway(v)) {
    ensureReset();
    // The reset has just raised hasGoal with nothing marked yet, so it is lowered until a goal
    // really exists.
    c.hasGoal = false;
    pjednotka attacker = UnitById(v->hitBy);
    MarkFleeGoal(c, v, attacker, attacker->x, attacker->y);
    JobChoice = TJobChoice{'{', nullptr, JobChoice.mark};
    v->hitBy = -1;
    v->hitTime = 0;
    return;
  }
  if (CanCarryCargo(v) && head != '^') {
    ensureReset();
    c.hasGoal = false;
    // The flag of 0 and the vehicle's own position make its own hex a goal when no crate is found.
    MarkCollectDeliverJob(c, v, nullptr, 0, false, 0, v->x, v->y);
    std::vector<int32_t> ids;
    BuildingIdsToScan(v->x, v->y, JobDistance, ids);
    for (const int32_t id : ids) {
      pjednotka q = UnitTable[id];
      if (!q || !q->placed || q->kind != kKindBuilding || !IsFriendSide(v, q) || !q->transport ||
          q->transport == v->transport || HexDistanceBetweenUnits(v, q) > JobDistance || !BaseHasMaterialToTransport(q))
        continue;
      // The context is already reset by now, so this only raises hasGoal and keeps the crate and
      // delivery marks.
      ensureReset();
      if (v->footprintKind == 3 || v->footprintKind == 4) MarkVehicleUnloadGoals(c, v, q);
      RecordVehicleJob(c, v, '<', q);
    }
    // A carrier stops here and does not look for targets, whatever its weapon.
    return;
  }
  if (!IsCrane(v) || head == '^') {
    if (v->range == 0 || IsNonFightingVehicleWeapon(v->vehicle.weapon)) return;
    const int32_t group = SightGroupOf(v->side);
    std::vector<int32_t> ids;
    if (UnitIdSetsReady()) {
      TUnitIdSet wanted = UnitsOfSides(THostilityView(v).HostileSides());
      wanted &= UnitsSeenByGroup(group);
      wanted.ToIds(ids);
    } else {
      UnitIdsToScan(v->x, v->y, AttackDistance, ids);
    }
    for (const int32_t id : ids) {
      pjednotka q = UnitTable[id];
      // The tests are repeated for both kinds of list, because the region scan filters neither
      // side nor sight, and the sets do not filter distance.
      if (IsJobSkippedUnit(q, v) || q->seenBy[group] == 0 || !IsHostileUnit(v, q) ||
          HexDistanceBetweenUnits(v, q) > AttackDistance)
        continue;
      const int32_t pri = TargetPriority(v, q);
      if (pri < 0) continue;
      // Below 500 lives a vehicle takes only targets it can fire at already, so it does not drive
      // towards an enemy. Chassis 31 vehicles are exempt.
      if (!(IsChassis31Vehicle(v) || v->lives >= 500 || (CanFireAtUnitHook && CanFireAtUnitHook(v, q)))) continue;
      ensureReset();
      MarkVehicleFiringPositions(c, v, q, q->x, q->y, pri / 5);
      const tclovek* current = v->attackTargetId > 0 ? UnitById(v->attackTargetId) : nullptr;
      // Once the target under attack is the recorded choice, later candidates do not replace it,
      // even with a lower mark. Their firing positions are still marked.
      if (!(current && current == JobChoice.target)) RecordVehicleJob(c, v, 'A', q);
    }
    return;
  }
  // A crane looks for buildings only while its head task is '~'.
  if (head != '~') return;
  std::vector<int32_t> ids;
  BuildingIdsToScan(v->x, v->y, JobDistance + 2, ids);
  for (const int32_t id : ids) {
    pjednotka q = UnitTable[id];
    if (!q || !q->placed || q->kind != kKindBuilding || !IsFriendSide(v, q) ||
        HexDistanceBetweenUnits(v, q) > JobDistance + 2)
      continue;
    if (q->action == kActionUnderConstruction) {
      if (CanHelpConstruct(v, q)) {
        ensureReset();
        // Helping and repairing both carry penalty 0, so only the way there decides between them.
        MarkVehicleBesideGoals(c, v, q, 0);
        RecordVehicleJob(c, v, 'h', q);
      }
    } else if (q->lives < 1000 && !q->building.dismantle && CanRepairBuilding(v, q)) {
      ensureReset();
      MarkVehicleBesideGoals(c, v, q, 0);
      RecordVehicleJob(c, v, 'o', q);
    }
  }
}

// Tries the two routes with a single corner. From (2, 3) to (5, 7) it follows row 3 and then
// column 5, or else column 2 and then row 7. One free route is enough, and its end hexes must be
// free too.
bool IsStraightLineFree(const tclovek* unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto free = [&](int32_t x, int32_t y) { return !IsHexOutsideMap(x, y) && UnitHexCost(unit, x, y, 6) > 0; };
  auto rowFree = [&](int32_t y, int32_t from, int32_t to) {
    // Steps towards the end and includes it: from 5 to 2 it tests 5, 4, 3 and 2. Equal ends test a
    // single hex.
    for (int32_t x = from; x != to + (to >= from ? 1 : -1); x += to >= from ? 1 : -1)
      if (!free(x, y)) return false;
    return true;
  };
  auto columnFree = [&](int32_t x, int32_t from, int32_t to) {
    for (int32_t y = from; y != to + (to >= from ? 1 : -1); y += to >= from ? 1 : -1)
      if (!free(x, y)) return false;
    return true;
  };
  if (rowFree(y1, x1, x2) && columnFree(x2, y1, y2)) return true;
  return columnFree(x1, y1, y2) && rowFree(y2, x1, x2);
}

// With a crate given, its own position replaces x and y; with none, the bare point is marked. The
// answer is false when nothing was marked.
bool MarkCrateGoal(SearchContext& c, pjednotka unit, pjednotka crate, int32_t x, int32_t y, int32_t penalty) {
  if (crate) {
    // Without a queue, a crate whose action holds this unit's identifier is refused.
    if (!unit->planActive && crate->action == unit->id) return false;
    if (crate->crateType == kMaterialArtifact && !CanCarryArtefacts(unit)) return false;
    x = crate->x;
    y = crate->y;
  }
  if (IsHexOutsideMap(x, y)) return false;
  const tclovek* lying = HexAt(x, y).unit;
  // An artefact must fit as a whole: with animState2 at 3 the unit needs room for 30.
  if (lying && lying->kind == kKindCrate && lying->crateType == kMaterialArtifact &&
      !CanLoadCargo(unit, 10 * lying->animState2))
    return false;
  // The cap stays below the 255 at which a vehicle's choice starts, so a distant crate can still
  // be recorded. A distance of 20 with base 0 gives 300 and is cut to 250.
  if (penalty > 250) penalty = 250;
  if (unit->kind == kKindPerson) {
    if (!c.hasGoal) InitPeopleSearch(c);
    MarkNeighbourGoals(c, x, y, penalty);
    RecordPeopleJob(c, unit, 'C', crate);
    return true;
  }
  if (unit->kind == kKindVehicle) {
    // No reset happens here for vehicles, so the caller must have prepared the context.
    MarkVehicleSideGoals(c, unit, x, y, penalty);
    RecordVehicleJob(c, unit, 'C', crate);
    return true;
  }
  return false;
}

pjednotka MarkCrateJob(SearchContext& c, pjednotka unit, pjednotka crate, int32_t base, bool plan, int32_t wanted,
                       int32_t x, int32_t y) {
  const int32_t group = SightGroupOf(unit->side);
  const bool visible = !IsHexOutsideMap(x, y) && HexAt(x, y).sightCount[group] > 0;
  if (!CanCarryCargo(unit)) return nullptr;
  // A wanted type of 0 means anything except an artefact, which has to be asked for by its own
  // type.
  auto typeFits = [](const tclovek* k, int32_t t) {
    return t == 0 ? k->crateType != kMaterialArtifact : k->crateType == t;
  };
  // A suitable named crate ends the search and is returned even if MarkCrateGoal refused it, so
  // the result alone does not prove that a goal was marked.
  if (crate && typeFits(crate, wanted)) {
    MarkCrateGoal(c, unit, crate, x, y, base);
    return crate;
  }
  for (int32_t round = 0; round < 2; ++round) {
    // A ready crate near the unit wins at once, and the rest of the list is not marked.
    pjednotka here = FindReadyCrateNear(unit, 0, CurrentGameTick());
    if (here && (wanted == 0 || here->crateType == wanted)) {
      MarkCrateGoal(c, unit, here, x, y, base);
      return here;
    }
    int32_t marked = 0, nearest = 0;
    pjednotka result = nullptr;
    for (TCrateNode* n = CrateList; n; n = n->next) {
      pjednotka k = n->unit;
      // Crates whose animState3 lies beyond the current tick, or which the side cannot see, are
      // passed over.
      if (!k || k->animState3 > CurrentGameTick() || IsHexOutsideMap(k->x, k->y) || HexAt(k->x, k->y).sightCount[group] <= 0)
        continue;
      if (!typeFits(k, wanted)) continue;
      const int32_t d1 = HexDistance(k->x, k->y, x, y), d2 = HexDistanceBetweenUnits(k, unit);
      bool ok = false;
      if (plan) {
        // Each hex from the ordered point costs 15, so with base 0 a crate 4 hexes away is marked
        // with 60. This keeps the unit near the point instead of at the crate closest to itself.
        if (d1 <= 12 && (visible || wanted == 0)) ok = MarkCrateGoal(c, unit, k, x, y, base + 15 * d1);
        else if (wanted == 0 && d2 <= 8 && IsStraightLineFree(unit, unit->x, unit->y, k->x, k->y))
          ok = MarkCrateGoal(c, unit, k, x, y, base + 15 * d1);
      } else if (k->crateType != kMaterialArtifact && d1 <= 12) {
        // Without a plan the distance from the point adds no penalty, and artefacts are left out
        // even when asked for.
        ok = MarkCrateGoal(c, unit, k, x, y, base);
      }
      if (!ok) continue;
      ++marked;
      if (!result || d1 < nearest) {
        result = k;
        nearest = d1;
      }
    }
    const tclovek* onPoint = IsHexOutsideMap(x, y) ? nullptr : HexAt(x, y).unit;
    // If at most one crate of the wanted type was marked and a crate lies on the visible point,
    // the second round accepts any type but artefacts. Marks from the first round remain.
    if (round == 0 && marked <= 1 && wanted != 0 && visible && onPoint && onPoint->kind == kKindCrate) {
      wanted = 0;
      continue;
    }
    return result;
  }
  return nullptr;
}

// A vehicle whose footprint kind is neither 3 nor 4 gets no delivery goal.
void MarkDeliveryTarget(SearchContext& c, pjednotka unit, pjednotka building) {
  if (unit->kind == kKindPerson) {
    if (!c.hasGoal) InitPeopleSearch(c);
    MarkBuildingEntranceGoals(c, building);
    RecordPeopleJob(c, unit, 'v', building);
  } else if (unit->kind == kKindVehicle && (unit->footprintKind == 3 || unit->footprintKind == 4)) {
    MarkVehicleUnloadGoals(c, unit, building);
    RecordVehicleJob(c, unit, 'v', building);
  }
}

pjednotka MarkDeliveryJob(SearchContext& c, pjednotka unit, pjednotka building) {
  if (building && !IsBuildingUnderConstruction(building)) {
    MarkDeliveryTarget(c, unit, building);
    return building;
  }
  pjednotka result = nullptr;
  int32_t nearest = 0;
  // Identifiers start at 1 and UnitCount itself is included. Only stores of the unit's own side
  // count, not those of allies.
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka q = UnitTable[id];
    if (!q || !q->placed || q->side != unit->side || !IsStoreBuilding(q) || q == unit->transport ||
        q->lives <= kLivesAble || IsBuildingUnderConstruction(q))
      continue;
    bool qualifies = !q->transport;
    // A store that already has a cargo partner qualifies only for a different material: with
    // transportKind 2, a unit holding just kind 2 is refused, but one also holding kind 1 is
    // accepted. A transportKind of 5 rules the store out.
    if (!qualifies && q->building.transportKind != 5)
      for (int32_t k = 1; k <= 3; ++k)
        if (k != q->building.transportKind && HasCargoOfKind(unit, k)) qualifies = true;
    if (!qualifies) continue;
    const int32_t d = HexDistanceBetweenUnits(unit, q);
    // Without a queue the unit does not consider stores more than 50 hexes away.
    if (!unit->planActive && d > 50) continue;
    MarkDeliveryTarget(c, unit, q);
    // The nearest is measured in plain hex distance, so the path search may end at another of the
    // marked stores.
    if (!result || d < nearest) {
      result = q;
      nearest = d;
    }
  }
  return result;
}

void MarkCollectDeliverJob(SearchContext& c, pjednotka unit, pjednotka crate, int32_t flag, bool plan,
                           int32_t wanted, int32_t x, int32_t y) {
  bool found = false;
  const bool canLoad = CanLoadCargo(unit, 10);
  if (canLoad) {
    pjednotka k = MarkCrateJob(c, unit, crate, 0, plan, wanted, x, y);
    if (k) {
      c.goalX = k->x;
      c.goalY = k->y;
      found = true;
    } else {
      c.goalX = x;
      c.goalY = y;
      // A flag other than 0 forbids the bare point as a goal, which leaves found false and lets a
      // partly loaded unit deliver.
      found = !IsHexOutsideMap(x, y) && flag == 0;
      if (found) {
        // The point itself is a place to go.
        if (unit->kind == kKindVehicle) MarkVehicleHexGoal(c, unit, x, y);
        else MarkHexGoal(c, unit, x, y);
        c.hasGoal = true;
      }
    }
  }
  // Delivery is the second choice: it needs cargo, and either no room for another 10 or nothing to
  // go to. With flag 0 and a point on the map, a unit with room left goes to the point instead.
  if (HasCargoToUnload(unit, false) && (!found || !canLoad)) {
    pjednotka b = MarkDeliveryJob(c, unit, nullptr);
    if (b) {
      c.goalX = b->x;
      c.goalY = b->y;
    }
  }
}

}  // namespace zk
