#include "engine/commanders/UMcBase.h"

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace mcbase {

constexpr int32_t kKindDepot = 0, kKindWarehouse = 1, kKindFort = 35;
constexpr int32_t kKindLabBasic = 9;
constexpr int32_t kClassEngineer = 2, kClassScientist = 4, kClassApemanEngineer = 16;
constexpr int32_t kWeaponCraneA = 13, kWeaponCraneB = 52;
// Rule rows that name each other in a ring are followed at most this far.
constexpr int kMaxRuleSteps = 100;

bool IsLabKind(int32_t k) { return k >= 6 && k <= 8; }
bool IsLabOrModuleKind(int32_t k) { return k >= 6 && k <= 15; }

bool IsCrane(const tclovek* u) {
  return IsVehicleUnit(u) && (u->vehicle.weapon == kWeaponCraneA || u->vehicle.weapon == kWeaponCraneB);
}
bool IsBuilder(const tclovek* u) { return (IsPersonUnit(u) && u->person.class_ == kClassEngineer) || IsCrane(u); }
bool IsAssistant(const tclovek* u) {
  if (IsCrane(u)) return true;
  if (!IsPersonUnit(u)) return false;
  const int32_t t = GetHumanClassType(u);
  return (t >= 1 && t <= 4) || u->person.class_ == kClassApemanEngineer;
}
bool IsScientist(const tclovek* u) { return IsPersonUnit(u) && u->person.class_ == kClassScientist; }

bool HasModule(const tclovek* lab, int32_t kind) { return LabHasSlotKind(lab, kind); }

// The kind a building's type upgrades to, -1 when it cannot be upgraded.
int32_t UpgradeKindOf(const tclovek* b) {
  const int32_t type = b->building.btype;
  return defbuildings.buildings.Contains(type) ? defbuildings.buildings[type].upgradedTo : -1;
}

bool StandsInAnyTask(const std::vector<TMcBaseTask>& tasks, int32_t id) {
  for (const TMcBaseTask& t : tasks)
    for (int16_t w : t.workers)
      if (w == id) return true;
  return false;
}

bool Held(int16_t place) {
  pjednotka u = UnitById(place);
  return u && IsUnitUsable(u);
}

// The first unit of the commander's list that passes the test and works on no task yet.
template <typename Test>
pjednotka Pick(int slot, Test test) {
  const TMcRecord& r = McTable.slots[slot];
  for (int16_t n : r.units) {
    pjednotka u = McOwnedUnit(slot, n);
    if (u && test(u) && !StandsInAnyTask(r.baseTasks, u->id)) return u;
  }
  return nullptr;
}

// The building type a builder of this nation starts with for the kind: the first row of its
// upgrade chain.
int32_t FirstTypeOfKind(int32_t kind, int32_t nation) {
  int32_t type = LookupBuildingType(kind, nation);
  for (int step = 0; step < kMaxRuleSteps && defbuildings.buildings.Contains(type); ++step) {
    const int32_t from = defbuildings.buildings[type].upgradedFrom;
    if (from < 0) break;
    const int32_t earlier = LookupBuildingType(from, nation);
    if (earlier <= 0) break;
    type = earlier;
  }
  return type;
}

// The first prerequisite of the technology that the side lacks, followed down to the first
// technology that can be researched now.
int32_t FirstMissingPrerequisite(int32_t side, int32_t tech) {
  for (int step = 0; step < kMaxRuleSteps && deftech.Contains(tech); ++step) {
    int32_t next = 0;
    for (int i = 1; i <= 2 && next == 0; ++i) {
      const int32_t req = deftech[tech].requiresTech[i];
      if (req != 0 && deftech.Contains(req) && !SideResearched(side, req)) next = req;
    }
    if (next == 0) break;
    tech = next;
  }
  return tech;
}

bool EntryNeedsWork(const TMcBuildEntry& e) {
  const pjednotka u = HexAt(e.x, e.y).unit;
  if (!u || !IsBuildingUnit(u)) return true;
  const int32_t k = BuildingKindOf(u);
  const bool sameKind = k == e.kind || (IsLabKind(k) && HasModule(u, e.kind));
  return !sameKind || u->lives < kLivesFull;
}

void RebuildTasks(TMcRecord& r, int32_t side) {
  for (const TMcBuildEntry& e : r.build) {
    if (!HexOnMap(e.x, e.y) || !EntryNeedsWork(e)) continue;
    TMcBaseTask t;
    t.type = 0;
    t.kindOrLab = e.kind;
    t.xOrTech = e.x;
    t.y = e.y;
    t.dir = e.dir;
    r.baseTasks.push_back(t);
    // The store comes first: nothing else is built before it stands.
    const pjednotka u = HexAt(e.x, e.y).unit;
    if ((e.kind == kKindDepot || e.kind == kKindWarehouse || e.kind == kKindFort) && !IsBuildingUnit(u)) break;
  }
  for (uint8_t tech : r.techs) {
    if (!McTechToResearch(side, tech)) continue;
    TMcBaseTask t;
    t.type = 1;
    t.xOrTech = tech;
    r.baseTasks.push_back(t);
  }
}

// True to keep the task.
bool CarryOutBuild(int slot, TMcBaseTask& t, int32_t side) {
  if (!HexOnMap(t.xOrTech, t.y)) return false;
  const pjednotka u = HexAt(t.xOrTech, t.y).unit;
  if (!u || (u->side == side && !IsBuildingUnit(u))) {
    if (Held(t.workers[0]) && IsBuilder(UnitById(t.workers[0]))) return UnitById(t.workers[0])->tasks != nullptr;
    pjednotka b = Pick(slot, IsBuilder);
    if (!b) return true;
    t.workers[0] = static_cast<int16_t>(b->id);
    if (IsLabOrModuleKind(t.kindOrLab)) t.kindOrLab = 6;
    const int32_t type = FirstTypeOfKind(t.kindOrLab, b->nation);
    const int32_t dir = t.dir >= 0 ? t.dir : CurrentGameTick() % 6;
    McSendBuild(b, t.xOrTech, t.y, type, dir);
    return true;
  }
  if (!IsBuildingUnit(u)) return false;
  const int32_t k = BuildingKindOf(u);
  const int32_t up = UpgradeKindOf(u);
  const bool matches = k == t.kindOrLab || up == t.kindOrLab || (IsLabOrModuleKind(t.kindOrLab) && IsLabKind(k));
  if (!matches) return false;
  if (u->action == kActionUnderConstruction) {
    for (int16_t& w : t.workers) {
      if (Held(w)) continue;
      w = 0;
      if (pjednotka a = Pick(slot, IsAssistant)) {
        w = static_cast<int16_t>(a->id);
        McSendOnTarget(a, 'r', u);
      }
    }
    return true;
  }
  if (u->lives < kLivesFull) {
    for (int i = 0; i < 2; ++i) {
      if (Held(t.workers[i])) continue;
      t.workers[i] = 0;
      if (pjednotka b = Pick(slot, IsBuilder)) {
        t.workers[i] = static_cast<int16_t>(b->id);
        McSendOnTarget(b, 'r', u);
      }
    }
    for (int i = 2; i < 8; ++i) t.workers[i] = 0;
    return true;
  }
  if (up >= 0) {
    if (up == t.kindOrLab) {
      McSendWithParameter(u, 'b', 0);
      return true;
    }
    if (t.kindOrLab >= 9 && t.kindOrLab <= 15 && (k == 6 || k == 7) && !HasModule(u, t.kindOrLab)) {
      McSendWithParameter(u, 'b', t.kindOrLab);
      return true;
    }
  }
  return false;
}

pjednotka FindIdleLab(const TMcRecord& r, int32_t tech) {
  const int32_t needed = deftech.Contains(tech) ? deftech[tech].lab : kKindLabBasic;
  for (const TMcBuildEntry& e : r.build) {
    if (!IsLabOrModuleKind(e.kind) || !HexOnMap(e.x, e.y)) continue;
    const pjednotka lab = HexAt(e.x, e.y).unit;
    if (!IsBuildingUnit(lab) || !IsLabKind(BuildingKindOf(lab)) || lab->tasks || lab->action != 0) continue;
    if (needed != kKindLabBasic && !BaseHasPower(lab->building.base)) continue;
    if (needed == kKindLabBasic || HasModule(lab, needed)) return lab;
  }
  return nullptr;
}

bool CarryOutResearch(int slot, TMcBaseTask& t, int32_t side) {
  const TMcRecord& r = McTable.slots[slot];
  if (!McTechToResearch(side, t.xOrTech)) return false;
  const pjednotka lab = UnitById(t.kindOrLab);
  if (t.kindOrLab != 0 && lab && IsUnitUsable(lab)) {
    for (int i = 0; i < 3; ++i) {
      // A scientist at work inside the laboratory holds its place too, or it would be sent in
      // again every tick and its work start over.
      const pjednotka w = UnitById(t.workers[i]);
      if (Held(t.workers[i]) || (IsPersonUnit(w) && w->person.container == lab)) continue;
      t.workers[i] = 0;
      if (pjednotka s = Pick(slot, IsScientist)) {
        t.workers[i] = static_cast<int16_t>(s->id);
        McSendOnTarget(s, kOrderEnterBuilding, lab);
      }
    }
    return true;
  }
  t.xOrTech = FirstMissingPrerequisite(side, t.xOrTech);
  pjednotka found = FindIdleLab(r, t.xOrTech);
  if (!found) return false;
  t.kindOrLab = found->id;
  McSendWithParameter(found, 'i', t.xOrTech);
  return true;
}

}  // namespace mcbase

bool McTechToResearch(int32_t side, int32_t tech) {
  if (side < 0 || side >= MaxSides || tech < 1 || tech > TechCount) return false;
  return TechStates[tech][side].flag != 0 && !SideResearched(side, tech);
}

void ClearBaseTaskUnit(int32_t unitId, std::vector<TMcBaseTask>& tasks) {
  for (TMcBaseTask& t : tasks)
    for (int16_t& w : t.workers)
      if (w == unitId) w = 0;
}

void McBaseTick(int slot) {
  using namespace mcbase;
  TMcRecord& r = McTable.slots[slot];
  if (r.units.empty() && r.remember.empty()) {
    FinishMc(slot, kMcDoneNoPeople);
    return;
  }
  // The base side is its first unit's. A unit that is gone or was captured does not decide it,
  // or the base would stand still for good once its first unit fell.
  pjednotka first = nullptr;
  for (size_t i = 0; i < r.units.size() && !first; ++i) first = McOwnedUnit(slot, r.units[i]);
  if (!first) return;
  const int32_t side = first->side;
  if (r.baseTasks.empty()) RebuildTasks(r, side);
  if (r.baseTasks.empty() && r.options[kMcBaseCont] == 0) {
    FinishMc(slot, kMcDoneNormal);
    return;
  }
  // The tasks are worked on in place, so that a unit picked for one place is seen by the next.
  std::vector<bool> keep(r.baseTasks.size());
  for (size_t i = 0; i < r.baseTasks.size(); ++i) {
    TMcBaseTask& t = r.baseTasks[i];
    keep[i] = t.type == 0 ? CarryOutBuild(slot, t, side) : CarryOutResearch(slot, t, side);
  }
  std::vector<TMcBaseTask> kept;
  for (size_t i = 0; i < r.baseTasks.size(); ++i)
    if (keep[i]) kept.push_back(r.baseTasks[i]);
  r.baseTasks = std::move(kept);
}

}  // namespace zk
