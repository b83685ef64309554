/*
 * Matches hurt people, damaged vehicles and buildings with the repairers of one commander. On
 * every ninth tick it gathers workers, stations and damaged units, plans from the summed needs how
 * many workers of each sort to use, and sorts the damaged units by need. It then hands out workers
 * in that order, each at most once per step, and finally claims the damaged units and sends the
 * usable ones to their healing or repair area. The working state lives for one step only; the
 * side, taken from the workers, stays in the commander's data and decides who counts as a friend.
 */
#include <algorithm>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"

namespace zk {
namespace mcrepair {

constexpr int32_t kNeedListCapacity = 300;

// The working state of one acting step.
struct TStep {
  TUnitIdArray people, cranes, depots, workshops, labs;
  // Gather fills this with the workers at hand; McRepairTick replaces it with the planned numbers,
  // which PickRepairer then counts down.
  TMcrWorkerCounts counts;
  // areaFound holds the units found only by the search of the map areas; they are in neither of
  // the commander's lists of damaged units.
  TUnitIdArray damagedPeople, damagedVehicles, damagedBuildings, areaFound;
  int32_t peopleSum = 0, vehicleSum = 0, buildingSum = 0;
  struct TNeed {
    int32_t unit;
    int32_t need;
    // A finished entry is marked, not erased, so that the positions stay valid while Assign walks
    // the list.
    bool cleared;
  };
  // Sorted by need, largest first.
  std::vector<TNeed> needs;
};

bool Contains(const std::vector<int32_t>& list, int32_t n) { return std::find(list.begin(), list.end(), n) != list.end(); }

bool UnitInMapArea(const tclovek* u, int32_t n) {
  // A negative number stands for no area and gives false, so callers may pass an unset area.
  if (n < 1 || n > AreaCount || !u || !u->placed || !Areas[n] || !Areas[n]->cells) return false;
  return Areas[n]->cells->Contains(u->x, u->y);
}

bool IsCrane(const tclovek* u) { return IsVehicleUnit(u) && (u->vehicle.weapon == 13 || u->vehicle.weapon == 52); }

bool UsableStation(const tclovek* b) {
  return IsBuildingUnit(b) && b->lives > 250 && b->action != kActionUnderConstruction;
}

void FileStation(TStep& s, const tclovek* b) {
  if (!UsableStation(b)) return;
  // A building of another kind is filed nowhere, and one that appears in several of the
  // commander's lists is filed once.
  const int32_t k = BuildingKindOf(b);
  if (k == 0 || k == 1) IntArrayAddUniqueChecked(s.depots, b->id);
  if (k == 2 || k == 3) IntArrayAddUniqueChecked(s.workshops, b->id);
  if (k >= 6 && k <= 8) IntArrayAddUniqueChecked(s.labs, b->id);
}

// Tells whether a repairer may be sent to the unit. Bit 1 of safety refuses a unit hit within the
// last 175 ticks, bit 2 one with a friend within 10 hexes hit in that time, bit 4 one with an
// enemy able to attack within 15 hexes. The bits add up, so 7 makes all three checks and 0 makes
// none.
bool SafeToRepair(const TMcRepairData& r, const tclovek* u) {
  if (IsUnitUsable(u)) return true;
  const int32_t now = CurrentGameTick();
  // At tick 1000 a hit at tick 826 still counts, one at 825 no longer does.
  if ((r.safety & 1) && u->hitTime > now - 175) return false;
  if (r.safety & 6) {
    for (int32_t n = 1; n <= UnitCount; ++n) {
      const pjednotka o = UnitById(n);
      if (!o || o == u || !o->placed) continue;
      if ((r.safety & 2) && SideAttitude(r.side, o->side) == 1 && HexDistanceBetweenUnits(u, o) <= 10 &&
          o->hitTime > now - 175)
        return false;
      if ((r.safety & 4) && IsEnemyOfSide(r.side, o) && HexDistanceBetweenUnits(u, o) <= 15 && CanUnitAttack(o))
        return false;
    }
  }
  return true;
}

void AddDamaged(TUnitIdArray& list, int32_t& sum, const tclovek* u, int32_t need) {
  if (IntArrayAddUniqueChecked(list, u->id)) return;
  if (IntArrayContains(list, u->id)) sum += need;
}

// Collects the workers from list 0 and the damaged units from lists 1 and 2 and from the map
// areas. List 1 is bound by the lives limits and by CanMcTakeUnit; list 2 skips both. Stations may
// come from any of the three lists.
void Gather(TMcRepairData& r, TStep& s) {
  for (int32_t n : r.lists[0]) {
    const pjednotka u = UnitById(n);
    if (!u || !CanMcTakeUnit(r.id, u) || !IsUnitFreeToAct(u)) continue;
    if (IsPersonUnit(u)) {
      const int32_t type = GetHumanClassType(u);
      if (type < 1 || type > 4) continue;
      IntArrayAddUniqueChecked(s.people, n);
      // The needs further down compare sides with this value, so the workers have to be read
      // first. With people of several sides the last one accepted decides.
      r.side = u->side;
      ++s.counts.people;
      const int32_t cls = GetHumanClass(u);
      if (cls == 2) ++s.counts.engineers;
      if (cls == 3) ++s.counts.mechanics;
      if (cls == 4) ++s.counts.scientists;
    } else if (IsCrane(u)) {
      IntArrayAddUniqueChecked(s.cranes, n);
      ++s.counts.cranes;
    } else if (IsBuildingUnit(u)) {
      FileStation(s, u);
    }
  }
  // Without workers the damaged lists stay empty, and the tick then has nothing to assign.
  if (s.people.count == 0 && s.cranes.count == 0) return;
  // When work is allowed only inside an area and no area is set, that sort of unit is skipped
  // altogether.
  const bool noHealing = r.areaOnly && r.healingArea < 0;
  const bool noRepair = r.areaOnly && r.repairArea < 0;
  for (int32_t n : r.lists[1]) {
    const pjednotka u = UnitById(n);
    if (!u || !CanMcTakeUnit(r.id, u)) continue;
    if (IsPersonUnit(u)) {
      if (noHealing) continue;
      const int32_t need = u->lives > r.peopleLimit ? 0 : McrPersonNeed(r, u);
      if (need > 0 && SafeToRepair(r, u)) AddDamaged(s.damagedPeople, s.peopleSum, u, need);
    } else if (IsVehicleUnit(u)) {
      if (noRepair) continue;
      const int32_t need = u->lives > r.vehicleLimit || IsChassis31Vehicle(u) ? 0 : McrVehicleNeed(r, u);
      if (need > 0 && !u->vehicle.outOfFuel && SafeToRepair(r, u)) AddDamaged(s.damagedVehicles, s.vehicleSum, u, need);
    } else if (IsBuildingUnit(u)) {
      const int32_t need = u->lives > r.buildingLimit ? 0 : McrBuildingNeed(r, u);
      if (need > 0 && SafeToRepair(r, u)) AddDamaged(s.damagedBuildings, s.buildingSum, u, need);
      FileStation(s, u);
    }
  }
  for (int32_t n : r.lists[2]) {
    const pjednotka u = UnitById(n);
    if (!u) continue;
    if (IsPersonUnit(u)) {
      if (noHealing) continue;
      const int32_t need = McrPersonNeed(r, u);
      if (need > 0 && SafeToRepair(r, u)) AddDamaged(s.damagedPeople, s.peopleSum, u, need);
    } else if (IsVehicleUnit(u)) {
      if (noRepair) continue;
      const int32_t need = IsChassis31Vehicle(u) ? 0 : McrVehicleNeed(r, u);
      const pjednotka driver = u->vehicle.driver;
      // A vehicle driven by one of the commander's own repairers is left out.
      if (need > 0 && SafeToRepair(r, u) && !(driver && Contains(r.lists[0], driver->id)))
        AddDamaged(s.damagedVehicles, s.vehicleSum, u, need);
    } else if (IsBuildingUnit(u)) {
      const int32_t need = McrBuildingNeed(r, u);
      if (need > 0 && SafeToRepair(r, u)) AddDamaged(s.damagedBuildings, s.buildingSum, u, need);
      FileStation(s, u);
    }
  }
  for (int32_t n = 1; n <= UnitCount; ++n) {
    const pjednotka u = UnitById(n);
    // Listed units were judged above; skipping them here keeps them from being taken in under the
    // rules for areas.
    if (!u || !u->placed || Contains(r.lists[1], n) || Contains(r.lists[2], n)) continue;
    int32_t need = 0;
    TUnitIdArray* list = nullptr;
    int32_t* sum = nullptr;
    if (IsVehicleUnit(u) && u->side == r.side) {
      if (r.vehRepairArea < 0 || !UnitInMapArea(u, r.vehRepairArea) || !CanMcTakeUnit(r.id, u)) continue;
      // Vehicles found in the area use a fixed limit of 250 lives, not vehicleLimit.
      need = u->lives > 250 || IsChassis31Vehicle(u) ? 0 : McrVehicleNeed(r, u);
      if (u->vehicle.outOfFuel) need = 0;
      list = &s.damagedVehicles;
      sum = &s.vehicleSum;
    } else if (IsVehicleUnit(u)) {
      if (r.vehCaptureArea < 0 || !UnitInMapArea(u, r.vehCaptureArea)) continue;
      need = IsChassis31Vehicle(u) ? 0 : McrVehicleNeed(r, u);
      list = &s.damagedVehicles;
      sum = &s.vehicleSum;
    } else if (IsBuildingUnit(u) && u->side == r.side) {
      if (r.bldRepairArea < 0 || !UnitInMapArea(u, r.bldRepairArea) || !CanMcTakeUnit(r.id, u)) continue;
      need = u->lives > r.buildingLimit ? 0 : McrBuildingNeed(r, u);
      list = &s.damagedBuildings;
      sum = &s.buildingSum;
    } else {
      continue;
    }
    if (need > 0 && SafeToRepair(r, u)) {
      AddDamaged(*list, *sum, u, need);
      IntArrayAddUniqueChecked(s.areaFound, n);
    }
  }
  TMcrWorkerCounts& c = s.counts;
  for (int32_t* v : {&c.people, &c.engineers, &c.mechanics, &c.scientists, &c.cranes}) *v = std::min(*v, 200);
  // Where a usable station stands, anyone can change class there, so the whole staff counts: 6
  // people with 1 engineer and a depot make 6 possible engineers. The cap of 200 comes first so
  // that it holds for the copied number too.
  if (s.depots.count > 0) c.engineers = c.people;
  if (s.workshops.count > 0) c.mechanics = c.people;
  if (s.labs.count > 0) c.scientists = c.people;
  // Weights the sums for the plan, people the most: a sum of 400 becomes 700 for people but 450
  // for vehicles or buildings.
  s.peopleSum = s.peopleSum * 140 / 80;
  s.vehicleSum = s.vehicleSum * 90 / 80;
  s.buildingSum = s.buildingSum * 90 / 80;
}

int32_t NeedOf(const TMcRepairData& r, const tclovek* u) {
  if (IsPersonUnit(u)) return McrPersonNeed(r, u);
  if (IsVehicleUnit(u)) return McrVehicleNeed(r, u);
  if (IsBuildingUnit(u)) return McrBuildingNeed(r, u);
  return 0;
}

// Puts the damaged units in order of need. A new entry goes before the first smaller one, so equal
// needs keep the order people, vehicles, buildings. Units beyond the capacity are dropped as they
// come, whatever their need.
void BuildNeedList(const TMcRepairData& r, TStep& s) {
  s.needs.clear();
  for (const TUnitIdArray* list : {&s.damagedPeople, &s.damagedVehicles, &s.damagedBuildings})
    for (int32_t i = 1; i <= list->count; ++i) {
      const pjednotka u = UnitById(list->ids[static_cast<size_t>(i)]);
      if (!u || static_cast<int32_t>(s.needs.size()) >= kNeedListCapacity) continue;
      const int32_t need = NeedOf(r, u);
      const auto at = std::find_if(s.needs.begin(), s.needs.end(), [need](const TStep::TNeed& e) { return e.need < need; });
      s.needs.insert(at, {u->id, need, false});
    }
}

bool TargetCode(TTaskCode c) {
  return c == 'E' || c == 'M' || c == 'e' || c == 'h' || c == 'l' || c == 'o' || c == 'r';
}

pjednotka CurrentTaskTarget(const tclovek* u) {
  return u && u->tasks && TargetCode(u->tasks->code) ? u->tasks->target : nullptr;
}

bool HeadingTo(const tclovek* c, int32_t area) {
  const TTaskNode* t = c->tasks;
  if (!t || area < 0) return false;
  // A move into an area carries no target and x 0; the area is its second parameter.
  if (t->code == 'M' && !t->target && t->x == 0 && t->param2 == area) return true;
  return TargetCode(t->code) && t->target && UnitInMapArea(t->target, area);
}

bool Targeting(const tclovek* c, const tclovek* target) { return CurrentTaskTarget(c) == target; }

// Kinds 1 and 2 are work on people, 3 and 4 on vehicles, 5 on buildings. The odd kinds 1 and 3
// apply when an area is set and the unit is usable, so that it can go there itself.
bool StationKind(int32_t kind, int32_t k) {
  if (kind <= 2) return k >= 6 && k <= 8;
  if (kind <= 4) return k == 2 || k == 3;
  return k == 0 || k == 1 || k == 35;
}

// True for a person already inside a fitting station and for one whose current move has such a
// building as its target.
bool AtStation(const tclovek* c, int32_t kind) {
  if (IsPersonUnit(c) && IsBuildingUnit(c->person.container) && StationKind(kind, BuildingKindOf(c->person.container)))
    return true;
  const TTaskNode* t = c->tasks;
  return t && t->code == 'M' && IsBuildingUnit(t->target) && StationKind(kind, BuildingKindOf(t->target));
}

// Rates a person for a job; 0 means unsuitable. Someone of the right class gets 1500 plus 100 per
// skill point, and 500 more when near the work or already on the way. Others need a station and
// get 1 plus 100 per skill point, and 300 more when at one. With skill 10 such a person reaches
// 1301 before the correction for wounds, less than a fitting one with skill 0.
int32_t PersonScore(const TMcRepairData& r, const TStep& s, const tclovek* c, int32_t kind, const tclovek* target) {
  static constexpr int32_t kFitClass[6] = {0, 4, 4, 3, 3, 2};
  static constexpr int32_t kSkill[6] = {0, 4, 4, 3, 3, 2};
  const int32_t skill = c->person.skill[kSkill[kind]];
  int32_t score = 0;
  if (GetHumanClass(c) == kFitClass[kind]) {
    score = 100 * skill + 1500;
    bool bonus = false;
    switch (kind) {
      case 1: bonus = UnitInMapArea(c, r.healingArea) || HeadingTo(c, r.healingArea); break;
      case 2: bonus = HexDistanceBetweenUnits(c, target) <= 2 || Targeting(c, target); break;
      case 3: bonus = UnitInMapArea(c, r.repairArea) || HeadingTo(c, r.repairArea); break;
      case 4: bonus = HexDistanceBetweenUnits(c, target) <= 3 || Targeting(c, target); break;
      default: bonus = HexDistanceBetweenUnits(c, target) <= 4 || Targeting(c, target); break;
    }
    if (bonus) score += 500;
  } else {
    const TUnitIdArray& stations = kind <= 2 ? s.labs : kind <= 4 ? s.workshops : s.depots;
    if (stations.count == 0) return 0;
    score = 100 * skill + 1 + (AtStation(c, kind) ? 300 : 0);
  }
  // The worker's own wounds raise the score for kind 1 and lower it for the other kinds, for kind
  // 4 by the full need instead of half. The floor of 1 keeps a badly hurt worker eligible, because
  // 0 would rule the worker out.
  const int32_t own = McrPersonNeed(r, c);
  if (kind == 1) return score + own / 2;
  return std::max(score - (kind == 4 ? own : own / 2), 1);
}

int32_t CraneScore(const TMcRepairData& r, const tclovek* c, const tclovek* target) {
  int32_t score = 3000;
  if (HexDistanceBetweenUnits(c, target) <= 5 || Targeting(c, target)) score += 700;
  // A damaged crane loses half its own need but never falls below 1, so it can still be picked.
  return std::max(score - McrVehicleNeed(r, c) / 2, 1);
}

// Takes the best worker out of the list and lowers the planned counts, so nobody gets two jobs in
// one step. While a crane is listed, building work goes to cranes and people aren't rated for it.
// On equal scores the earlier one in the list wins.
pjednotka PickRepairer(const TMcRepairData& r, TStep& s, int32_t kind, const tclovek* target) {
  const bool cranes = kind == 5 && s.cranes.count > 0;
  TUnitIdArray& list = cranes ? s.cranes : s.people;
  int32_t best = 0, bestAt = 0;
  for (int32_t i = 1; i <= list.count; ++i) {
    const pjednotka c = UnitById(list.ids[static_cast<size_t>(i)]);
    if (!c) continue;
    const int32_t score = cranes ? CraneScore(r, c, target) : PersonScore(r, s, c, kind, target);
    if (score > best) {
      best = score;
      bestAt = i;
    }
  }
  if (best == 0) return nullptr;
  const pjednotka winner = UnitById(list.ids[static_cast<size_t>(bestAt)]);
  IntArrayDeleteAt(list, bestAt);
  if (cranes) {
    --s.counts.cranes;
  } else {
    --s.counts.people;
    if (kind <= 2) --s.counts.scientists;
    else if (kind <= 4) --s.counts.mechanics;
    else --s.counts.engineers;
  }
  McClaimUnit(winner);
  return winner;
}

// The tasks a repairer is given, sent as one new queue.
struct TPlanned {
  TTaskCode code;
  const tclovek* target;
  int32_t par;
};

void SendPlanned(const tclovek* u, const std::vector<TPlanned>& tasks) {
  // The first task replaces the old queue and the rest line up behind it; replacing again would
  // wipe out the tasks just given.
  bool add = false;
  for (const TPlanned& t : tasks) {
    McSendTask(u, t.code, add, t.target, 0, 0, t.par);
    add = true;
  }
}

// Plans the way to the nearest station for a worker who must change class. One already inside a
// listed station needs no tasks for it.
void SendToStation(pjednotka rep, const TUnitIdArray& stations, const tclovek* noted, std::vector<TPlanned>& tasks) {
  const pjednotka inside = IsPersonUnit(rep) ? rep->person.container : nullptr;
  if (inside && IntArrayContains(stations, inside->id)) return;
  const tclovek* from = rep;
  if (IsVehicleUnit(inside)) {
    // A worker in a vehicle has both queues emptied, and 'U' goes to the vehicle as its own order,
    // not into the worker's planned tasks.
    ClearTaskQueue(inside);
    ClearTaskQueue(rep);
    McSendTask(inside, 'U', false);
    from = inside;
  } else if (IsBuildingUnit(inside)) {
    tasks.push_back({'u', nullptr, 0});
    from = inside;
  }
  int32_t best = 9999;
  pjednotka station = nullptr;
  for (int32_t i = 1; i <= stations.count; ++i) {
    const pjednotka b = UnitById(stations.ids[static_cast<size_t>(i)]);
    if (!b) continue;
    // The station the worker was already heading for counts as distance 0, so the choice doesn't
    // swing between two stations from step to step.
    const int32_t d = b == noted ? 0 : HexDistanceBetweenUnits(from, b);
    if (d < best) {
      best = d;
      station = b;
    }
  }
  if (station) tasks.push_back({'e', station, 0});
}

void ClearEntriesOf(TStep& s, const tclovek* u) {
  // A unit that now works as a repairer is no longer waited on as a patient, so its own entry is
  // closed.
  for (TStep::TNeed& e : s.needs)
    if (e.unit == u->id) e.cleared = true;
}

// Picks a repairer for the entry of T and gives it its tasks; none when the entry is to be cleared.
pjednotka AssignOne(const TMcRepairData& r, TStep& s, const pjednotka t) {
  // This is a reference, so the checks below see the counts as earlier picks have lowered them.
  const TMcrWorkerCounts& c = s.counts;
  int32_t kind = 5, fitClass = 2;
  const TUnitIdArray* stations = &s.depots;
  if (IsPersonUnit(t)) {
    if (c.scientists == 0 || c.people == 0) return nullptr;
    // A usable patient with a healing area set can be met there; otherwise the healer goes to the
    // patient.
    kind = r.healingArea >= 0 && IsUnitUsable(t) ? 1 : 2;
    fitClass = 4;
    stations = &s.labs;
  } else if (IsVehicleUnit(t)) {
    if (c.mechanics == 0 || c.people == 0) return nullptr;
    kind = r.repairArea >= 0 && IsUnitUsable(t) ? 3 : 4;
    fitClass = 3;
    stations = &s.workshops;
  } else if (!((c.engineers > 0 && c.people > 0) || c.cranes > 0)) {
    return nullptr;
  }
  const pjednotka rep = PickRepairer(r, s, kind, t);
  if (!rep) return nullptr;
  // Read before SendToStation, which may empty the worker's queue and with it the current target.
  const pjednotka noted = CurrentTaskTarget(rep);
  std::vector<TPlanned> tasks;
  const bool fits = kind == 5 ? IsCrane(rep) || GetHumanClass(rep) == 2 : GetHumanClass(rep) == fitClass;
  if (!fits) {
    // The way to the station must come before the change of class in the queue.
    SendToStation(rep, *stations, noted, tasks);
    tasks.push_back({'!', nullptr, fitClass});
  }
  const int32_t d = HexDistanceBetweenUnits(t, rep);
  switch (kind) {
    // Within 5 hexes the healer starts at once; from 6 on a move on the patient is given, with the
    // healing area as parameter. For vehicles the change comes at 10 hexes.
    case 1: tasks.push_back(d < 6 ? TPlanned{'l', t, 0} : TPlanned{'M', t, r.healingArea}); break;
    case 2: tasks.push_back({'l', t, 0}); break;
    case 3: tasks.push_back(d < 10 ? TPlanned{'r', t, 0} : TPlanned{'M', t, r.repairArea}); break;
    case 4: {
      // A combat-ready vehicle of list 2 outside the repair area is boarded instead of repaired
      // where it stands.
      const bool board = r.repairArea >= 0 && !UnitInMapArea(t, r.repairArea) && IsUnitCombatReady(t) &&
                         Contains(r.lists[2], t->id);
      tasks.push_back({static_cast<TTaskCode>(board ? 'E' : 'r'), t, 0});
      break;
    }
    default:
      // A person who still has to become an engineer gets only the change of class in this step.
      if (fits) tasks.push_back({'o', t, 0});
      break;
  }
  SendPlanned(rep, tasks);
  return rep;
}

// Each pass offers the open entries one more worker, so the neediest units can't take a second one
// before the others had their chance. Four passes limit a unit to four workers per step.
void Assign(const TMcRepairData& r, TStep& s) {
  for (int pass = 0; pass < 4; ++pass)
    for (size_t i = 0; i < s.needs.size(); ++i) {
      if (s.needs[i].cleared) continue;
      const pjednotka t = UnitById(s.needs[i].unit);
      const pjednotka rep = t ? AssignOne(r, s, t) : nullptr;
      if (!rep) {
        // Once no worker can be found, the entry is skipped in the later passes.
        s.needs[i].cleared = true;
        continue;
      }
      ClearEntriesOf(s, rep);
    }
}

// Claims the damaged people and vehicles of the commander's own side that come from list 1 or the
// area search. Units known only from list 2 are not claimed here, nor are damaged buildings.
void ClaimDamaged(const TMcRepairData& r, const TStep& s) {
  auto claim = [&r](const TUnitIdArray& list, const std::vector<int32_t>* among, const TUnitIdArray* found) {
    for (int32_t i = 1; i <= list.count; ++i) {
      const int32_t n = list.ids[static_cast<size_t>(i)];
      if (among && !Contains(*among, n)) continue;
      if (found && !IntArrayContains(*found, n)) continue;
      const pjednotka u = UnitById(n);
      if (u && u->side == r.side) McClaimUnit(u);
    }
  };
  claim(s.damagedPeople, &r.lists[1], nullptr);
  claim(s.damagedVehicles, &r.lists[1], nullptr);
  claim(s.damagedPeople, nullptr, &s.areaFound);
  claim(s.damagedVehicles, nullptr, &s.areaFound);
}

void SendToAreas(const TMcRepairData& r, const TStep& s) {
  auto send = [&](const TUnitIdArray& list, int32_t area) {
    if (area < 0) return;
    for (int32_t i = 1; i <= list.count; ++i) {
      const int32_t n = list.ids[static_cast<size_t>(i)];
      const pjednotka u = UnitById(n);
      if (!u || !(Contains(r.lists[1], n) || IntArrayContains(s.areaFound, n)) || !IsUnitUsable(u)) continue;
      // A unit already in its area has its queue emptied so that it waits there; the others get
      // the area order in place of their tasks.
      if (UnitInMapArea(u, area))
        ClearTaskQueue(u);
      else
        McSendToArea(u, area, false);
    }
  };
  send(s.damagedPeople, r.healingArea);
  send(s.damagedVehicles, r.repairArea);
}

}  // namespace mcrepair

// Need grows as lives fall, with steps at 500 and 250: 700 lives give 201, 400 give 650, and 200
// give 1000 for a person who passes IsWoundedButAble and 1100 for one who doesn't. In the last
// case areaOnly demands that the person lies in the healing area, otherwise the need is 0.
int32_t McrPersonNeed(const TMcRepairData& r, const tclovek* p) {
  if (!p || SideAttitude(r.side, p->side) != 1) return 0;
  const int32_t l = p->lives;
  if (l > 1000) return 0;
  if (l > 500) return (1000 - l) * 2 / 3 + 1;
  if (l > 250) return 1050 - l;
  if (IsWoundedButAble(p)) return 1400 - 2 * l;
  return !r.areaOnly || mcrepair::UnitInMapArea(p, r.healingArea) ? 1500 - 2 * l : 0;
}

int32_t McrVehicleNeed(const TMcRepairData& r, const tclovek* v) {
  if (!v) return 0;
  // For a vehicle that isn't a friend's, need means worth fetching: 500 when control is 1 and no
  // driver is set, else 0.
  if (SideAttitude(r.side, v->side) != 1) return v->vehicle.control == 1 && !v->vehicle.driver ? 500 : 0;
  const int32_t l = v->lives;
  if (l >= 1000) return 0;
  if (l > 250) return 1000 - l;
  // At 250 lives or less the need jumps: 251 give 749, 250 give 900. With areaOnly such a vehicle
  // counts only inside the repair area.
  return !r.areaOnly || mcrepair::UnitInMapArea(v, r.repairArea) ? 1400 - 2 * l : 0;
}

int32_t McrBuildingNeed(const TMcRepairData& r, const tclovek* b) {
  if (!b) return 0;
  const int32_t l = b->lives;
  // A building site is measured against its starting lives and returns early, so neither the side
  // nor the doubling below applies.
  if (b->action == kActionUnderConstruction) return (b->building.livesAtStart - l) / 3;
  int32_t need = l >= 1000 ? 0 : l <= 250 ? 1500 - 2 * l : 1000 - l;
  if (b->side != r.side) need = 500;
  const int32_t k = BuildingKindOf(b);
  // These kinds come first: at 600 lives an own building needs 400, one of these 800.
  if (k == 0 || k == 1 || k == 35) need *= 2;
  return need;
}

// Spreads the workers so that the load, need divided by workers, falls below 200 for people, 300
// for vehicles and 400 for buildings. In each round the highest load gets one more worker. With a
// people sum of 700 and five scientists among five people the load goes 700, 350, 233, 175, so
// four are planned.
TMcrWorkerCounts McrPlanWorkerCounts(const TMcrWorkerCounts& max, int32_t ps, int32_t vs, int32_t bs, bool urgent) {
  // A pressing sum gets its first worker before the rounds begin. A smaller one can still get
  // workers there, if any are left.
  auto pressing = [urgent](int32_t sum) { return sum > 500 || (sum > 0 && urgent); };
  // A need without a worker weighs ten times its sum plus 1000, so it normally goes ahead of work
  // that has someone.
  auto load = [](int32_t sum, int32_t n) { return sum <= 0 ? 0 : n > 0 ? sum / n : 10 * sum + 1000; };
  int32_t s = 0, m = 0, e = 0, c = 0, a = 0;
  if (pressing(ps) && max.scientists > 0) s = 1;
  a = s;
  if (pressing(vs) && max.mechanics > 0 && a < max.people) {
    m = 1;
    ++a;
  }
  if (pressing(bs)) {
    if (max.cranes > 0) {
      c = 1;
    } else if (max.engineers > 0 && a < max.people) {
      e = 1;
      ++a;
    }
  }
  for (;;) {
    // A sum whose workers are used up becomes 0. That keeps the counts within their maximum and
    // lets the loop end.
    if (c == max.cranes && e == max.engineers) bs = 0;
    if (m == max.mechanics) vs = 0;
    if (s == max.scientists) ps = 0;
    if (a == max.people) {
      ps = vs = 0;
      // Cranes aren't people, so building work can go on growing after the last person is planned.
      if (c == max.cranes) bs = 0;
    }
    // One crane counts as two engineers.
    const int32_t d = load(ps, s), f1 = load(vs, m), f2 = load(bs, e + 2 * c);
    if (d < 200 && f1 < 300 && f2 < 400) break;
    if (d >= f1 && d >= f2) {
      ++s;
      ++a;
    } else if (f1 >= f2) {
      ++m;
      ++a;
    } else if (c < max.cranes) {
      ++c;
    } else {
      ++e;
      ++a;
    }
  }
  return {a, e, m, s, c};
}

void CreateMcRepair(int slot, const std::vector<int32_t>& repairers, const std::vector<int32_t>& watched) {
  auto r = std::make_shared<TMcRepairData>();
  r->id = McId(slot);
  r->lists[0] = repairers;
  r->lists[1] = watched;
  for (auto& list : r->lists)
    if (list.size() > static_cast<size_t>(kMcListCapacity)) list.resize(kMcListCapacity);
  McTable.slots[slot].repair = r;
}

// Applies the options and returns how many entries were malformed: unknown ones, and ones without
// a value. The area-only switch needs none; its sign turns it on or off, as a plain number or as
// the head of a list.
int32_t SetMcRepairOptions(TMcRepairData& r, const std::vector<TMcArg>& options) {
  int32_t malformed = 0;
  for (const TMcArg& o : options) {
    const int32_t head = o.isList ? (o.items.empty() ? 0 : o.items[0].value) : o.value;
    const bool emptyList = o.isList && o.items.empty();
    if (!emptyList && (head == kMcrAreaOnly || head == -kMcrAreaOnly)) {
      r.areaOnly = head > 0 ? 1 : 0;
      continue;
    }
    if (!o.isList || o.items.size() < 2) {
      ++malformed;
      continue;
    }
    // Values are cut to 16 bits, so 65535 becomes -1, which the area checks read as no area.
    const auto v = static_cast<int16_t>(o.items[1].value);
    switch (head) {
      case kMcrHumArea: r.healingArea = v; break;
      case kMcrVehArea: r.repairArea = v; break;
      case kMcrHumLimit: r.peopleLimit = v; break;
      case kMcrVehLimit: r.vehicleLimit = v; break;
      case kMcrBuiLimit: r.buildingLimit = v; break;
      case kMcrSafety: r.safety = static_cast<uint8_t>(o.items[1].value & 0xFF); break;
      case kMcrRepvArea: r.vehRepairArea = v; break;
      case kMcrCapvArea: r.vehCaptureArea = v; break;
      case kMcrRepbArea: r.bldRepairArea = v; break;
      case kMcrCapbArea: r.bldCaptureArea = v; break;
      default:
        ++malformed;
        break;
    }
  }
  return malformed;
}

void McRepairTick(int slot) {
  using namespace mcrepair;
  TMcRepairData* r = McRepairOf(slot);
  if (!r) return;
  if (++r->stepCounter % 9 != 0) return;
  r->stepCounter = 0;
  // The sweep encloses the whole step, so that the claims made by PickRepairer and ClaimDamaged
  // fall inside it. It is closed below even when there was nothing to do.
  McBeginUnitSweep(slot);
  TStep s;
  Gather(*r, s);
  if (s.people.count > 0 && s.damagedPeople.count + s.damagedVehicles.count + s.damagedBuildings.count > 0) {
    // The plan needs the sums from Gather and must replace the counts before Assign reads them.
    // Any entry in list 2 makes even small sums pressing.
    s.counts = McrPlanWorkerCounts(s.counts, s.peopleSum, s.vehicleSum, s.buildingSum, !r->lists[2].empty());
    BuildNeedList(*r, s);
    Assign(*r, s);
    ClaimDamaged(*r, s);
    SendToAreas(*r, s);
  }
  McEndUnitSweep(slot);
}

void FreeMcRepairData(int slot) { McTable.slots[slot].repair.reset(); }

}  // namespace zk
