// The planning pass of the skirmish commander: workers, crate knowledge, base jobs, the strategy
// walk with cost reservation, then the purge, capacity sharing, worker assignment and the tasks.
#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {
namespace mcsplan {

// Rule rows that name each other in a ring are followed at most this far.
constexpr int kMcsMaxChain = 100;
// These numbers index TPass::cat and TMcsJob::allowance, and both sharing loops serve them in
// rising order. Apemen must stay before people: Accepts lets people into the laboratory of an
// apeman technology only after an apeman has been allowed there.
constexpr int kCatCranes = 1, kCatCargo = 2, kCatApemen = 3, kCatPeople = 4;
// The load one unit of the category puts on a job. Capacity is tested before the load is added, so
// a cargo vehicle of weight 5 still fits a job of capacity 1.
constexpr int32_t kCatWeight[5] = {0, 3, 5, 1, 1};
// Despite its name, kActBuilt marks a building still in progress: the planner sizes a crew for it
// and sends helpers.
constexpr int32_t kActIdle = 0, kActBuilt = 18, kActWorking = 23, kActResearch = 26, kActDone = 30;
constexpr int32_t kTechApePsych = 2, kTechMatDet = 7, kTechMatPred = 9, kTechSibDet = 20, kTechAI = 32;

// `remain` counts the pickups still to be handed out for the crate, at first 1 to 5. `dist` is the
// distance from the depot plus the crate's class and is the sort key of TPass::targets.
struct TCrateTarget {
  int16_t x = 0, y = 0, remain = 0, dist = 0;
};

// The working state of a single pass, created and dropped inside McSkirmishTick. It holds raw unit
// pointers, so nothing in it may outlive the pass.
struct TPass {
  int slot = 0;
  TMcSkirmishData* d = nullptr;
  std::vector<int32_t> cat[5];
  int32_t side = 0, nation = 0;
  // Materials not yet spoken for: cans, oil, siberite. Steps that can't be paid reserve their cost
  // too, so the values may go below zero.
  int32_t avail[3] = {};
  pjednotka depot = nullptr;
  int32_t base = 0;
  bool oilMine = false, sibMine = false, apemenAllowed = false;
  // Kept sorted by `dist`, nearest first; RunCrateJob hands them out from the front.
  std::vector<TCrateTarget> targets;
  int32_t neededCrates = 0;
  std::vector<TMcsJob> jobs;
  // The combination and cost found by the last FindFreeJob call that matched a factory. They are
  // stale when that call returned 0, so read them only after a hit and before the next factory
  // search.
  int16_t comb[4] = {};
  int32_t combCost[3] = {};
};

// The job lines of every commander's last pass, for inspection, by commander identifier.
std::map<int32_t, std::vector<std::string>> LastPassLines;

bool IsApemanTech(int32_t t) { return t == 2 || t == 3 || t == 4 || t == 11; }

bool Contains(const std::vector<int32_t>& list, int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The script-side crate lists hold a hex as one integer, which works for x from 0 to 1023 and y
// from 0 up. Hex (5, 3) becomes 3077, and 3077 % 1024 gives 5, 3077 / 1024 gives 3.
int32_t Pack(int32_t x, int32_t y) { return x + 1024 * y; }
int32_t PackedX(int32_t p) { return p % 1024; }
int32_t PackedY(int32_t p) { return p / 1024; }

// 1.25 to the power of (100 - n), multiplied out so that every machine gets the same value.
double StepPriority(int64_t n) {
  // Step 98 gives 1.5625, step 100 gives 1 and step 102 gives 0.64. Each step therefore outweighs
  // the next by a quarter, and about three steps double the priority. The clamp bounds the loops
  // however far blank steps push n.
  int64_t e = std::clamp<int64_t>(100 - n, -4000, 4000);
  double p = 1.0;
  for (; e > 0; --e) p *= 1.25;
  for (; e < 0; ++e) p /= 1.25;
  return p;
}

bool IsCraneUnit(const tclovek* u) {
  return IsVehicleUnit(u) && (u->vehicle.weapon == 13 || u->vehicle.weapon == 52);
}
bool IsCargoUnit(const tclovek* u) {
  return IsVehicleUnit(u) && (u->vehicle.weapon == 12 || u->vehicle.weapon == 32 || u->vehicle.weapon == 51);
}

// A person inside a vehicle or building is measured from that container. With either unit missing
// the answer is 1000, which makes the unit look far away instead of ruling it out.
int32_t UnitDistance(const tclovek* a, const tclovek* b) {
  if (!a || !b) return 1000;
  const tclovek* pa = IsPersonUnit(a) && a->person.container ? a->person.container : a;
  return HexDistance(pa->x, pa->y, b->x, b->y);
}

bool InsideUnit(const tclovek* u, const tclovek* c) { return IsPersonUnit(u) && c && u->person.container == c; }

pjednotka BuildingAt(int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return nullptr;
  pjednotka u = HexAt(x, y).unit;
  return IsBuildingUnit(u) ? u : nullptr;
}

int32_t UpgradeTarget(const tclovek* b) {
  const int32_t t = b->building.btype;
  return defbuildings.buildings.Contains(t) ? defbuildings.buildings[t].upgradedTo : -1;
}

bool HasLabSlot(const tclovek* b, int32_t kind) { return LabHasSlotKind(b, kind); }

// The first type of the kind's upgrade chain for the nation.
int32_t ChainBaseType(int32_t kind, int32_t nation) {
  // Laboratory specialities 9 to 15 are not founded as such: their chain starts from the building
  // of kind 6, which is upgraded later.
  int32_t t = FindBuildingType(kind >= 9 && kind <= 15 ? 6 : kind, nation);
  for (int i = 0; i < kMcsMaxChain && defbuildings.buildings.Contains(t); ++i) {
    const int32_t from = defbuildings.buildings[t].upgradedFrom;
    if (from == -1) break;
    const int32_t earlier = FindBuildingType(from, nation);
    // `upgradedFrom` names a kind, not a type, so it is looked up again for the nation. The walk
    // ends when the nation has no such building or the lookup gives the same type back.
    if (earlier <= 0 || earlier == t) break;
    t = earlier;
  }
  return t;
}

// ---- jobs ----

TMcsJob* AddJob(TPass& p, uint8_t kind, pjednotka place, uint8_t capacity) {
  // Null once the list is full, so callers must expect it. The returned pointer points into the
  // vector and is good only until the next job is added.
  if (static_cast<int>(p.jobs.size()) >= kMcsMaxJobs) return nullptr;
  TMcsJob j;
  j.kind = kind;
  j.place = place;
  j.capacity = capacity;
  p.jobs.push_back(j);
  return &p.jobs.back();
}

void TakeJob(TMcsJob& j, int32_t step, double priority) {
  j.step = step;
  j.priority = priority;
  j.state = 1;
}

// ---- scores of factories and laboratories ----

bool MinesAllow(const TPass& p, const TMaterialAmounts& c) {
  // A cost in oil or siberite is accepted only while the base has a usable mine for it; what is
  // left in the store doesn't count.
  return (c.oil <= 0 || p.oilMine) && (c.siberite <= 0 || p.sibMine);
}

// Takes the first combination the factory can make, so the order of the script's lists is the
// order of preference: weapon first, then chassis, engine and control. The score is 20000 less the
// counter for work already under way, 10000 less the counter for new work, and 0 for none; comb
// and cost are written only with a score.
int32_t BestVehicleCombination(TPass& p, const tclovek* f, const TMcsVehicleEntry& e, int16_t comb[4], int32_t cost[3]) {
  const int32_t act = f->action;
  if (act != kActIdle && act != kActDone && act != kActWorking) return 0;
  int32_t counter = 0;
  for (int32_t w : e.weapon) {
    for (int32_t c : e.chassis) {
      for (int32_t en : e.engine) {
        for (int32_t ctl : e.control) {
          if (act == kActWorking) {
            const int32_t* k = f->building.construct;
            if (k[0] == c && k[1] == en && k[2] == ctl && k[3] == w) {
              comb[0] = static_cast<int16_t>(c), comb[1] = static_cast<int16_t>(en);
              comb[2] = static_cast<int16_t>(ctl), comb[3] = static_cast<int16_t>(w);
              // A combination already in production costs nothing more, so the step reserves
              // nothing for it again.
              cost[0] = cost[1] = cost[2] = 0;
              return 20000 - counter;
            }
          } else if (FactoryCanBuildVehicle(f, c, en, w, ctl)) {
            const TMaterialAmounts m = VehicleCombinationCost(c, en, ctl, w);
            if (MinesAllow(p, m)) {
              comb[0] = static_cast<int16_t>(c), comb[1] = static_cast<int16_t>(en);
              comb[2] = static_cast<int16_t>(ctl), comb[3] = static_cast<int16_t>(w);
              cost[0] = m.cans, cost[1] = m.oil, cost[2] = m.siberite;
              return 10000 - counter;
            }
          }
          ++counter;
        }
        // Counting at every level makes later combinations score lower. With two controls per
        // engine, the first engine's controls count 0 and 1, and the second engine starts at 3,
        // scoring 9997.
        ++counter;
      }
      ++counter;
    }
    ++counter;
  }
  return 0;
}

// Technology 0 means that the weapon needs no research; beyond that the factory must have the
// extension in which the weapon is produced.
bool WeaponUsable(const TPass& p, const tclovek* f, int32_t w) {
  if (!defvehicles.weapons.Contains(w)) return false;
  const tdefweapon& row = defvehicles.weapons[w];
  if (row.technology != 0 && !SideResearched(p.side, row.technology)) return false;
  return FactoryHasExtension(f, row.producedIn);
}

// Scores like BestVehicleCombination, for a weapon without a vehicle. Chassis, engine and control
// of 0 tell such an order from a vehicle that happens to carry the same weapon.
int32_t BestFortWeapon(TPass& p, const tclovek* f, const TMcsFortEntry& e, int16_t comb[4], int32_t cost[3]) {
  const int32_t act = f->action;
  for (size_t i = 0; i < e.weapons.size(); ++i) {
    const int32_t w = e.weapons[i];
    const int32_t counter = static_cast<int32_t>(i);
    if (act == kActWorking) {
      const int32_t* k = f->building.construct;
      if (k[0] == 0 && k[1] == 0 && k[2] == 0 && k[3] == w) {
        comb[0] = comb[1] = comb[2] = 0;
        comb[3] = static_cast<int16_t>(w);
        cost[0] = cost[1] = cost[2] = 0;
        return 20000 - counter;
      }
    } else if (act == kActIdle || act == kActDone) {
      if (!WeaponUsable(p, f, w)) continue;
      const TMaterialAmounts m = VehicleCombinationCost(0, 0, 0, w);
      if (!MinesAllow(p, m)) continue;
      comb[0] = comb[1] = comb[2] = 0;
      comb[3] = static_cast<int16_t>(w);
      cost[0] = m.cans, cost[1] = m.oil, cost[2] = m.siberite;
      return 10000 - counter;
    }
  }
  return 0;
}

int32_t LabScore(const tclovek* lab, int32_t k) {
  int32_t score = 0;
  const int32_t kind = BuildingKindOf(lab);
  // Up to 9 every laboratory will do and the lowest building kind wins: kinds 6, 7 and 8 score 94,
  // 93 and 92, doubled when idle. Above 9 a laboratory without the slot scores 0 and is never
  // chosen.
  if (k <= 9) {
    score = 100 - kind;
  } else if (HasLabSlot(lab, k) && lab->building.base > 0) {
    // Every specialised laboratory of a base weighs alike; a half laboratory counts double.
    score = kind == 7 ? 2 : 1;
  }
  if (lab->action == kActIdle) score *= 2;
  return score;
}

// The number of the free job of the kind that fits best (1-based), or 0.
int FindFreeJob(TPass& p, uint8_t kind, int32_t par) {
  int best = 0;
  int32_t bestScore = 0;
  for (size_t i = 0; i < p.jobs.size(); ++i) {
    TMcsJob& j = p.jobs[i];
    if (j.kind != kind || j.state != 0) continue;
    // Free build jobs are interchangeable and there is one crate job, so the first hit is as good
    // as another.
    if (kind == 0 || kind == 3) return static_cast<int>(i) + 1;
    int32_t score = 0;
    int16_t comb[4] = {};
    int32_t cost[3] = {};
    if (kind == 1) {
      // A positive `par` is a vehicle entry and a negative one a fortification entry: PlanFort
      // passes -3 for entry 3.
      if (par > 0 && par <= kMcsVehicleEntries) score = BestVehicleCombination(p, j.place, p.d->vehicles[par], comb, cost);
      else if (par <= 0 && -par >= 1 && -par <= kMcsFortEntries) score = BestFortWeapon(p, j.place, p.d->forts[-par], comb, cost);
    } else if (kind == 2) {
      score = LabScore(j.place, par);
    }
    // Only a score above 0 counts, and on a tie the earlier job stays.
    if (score > bestScore) {
      bestScore = score;
      best = static_cast<int>(i) + 1;
      if (kind == 1) {
        std::copy(comb, comb + 4, p.comb);
        std::copy(cost, cost + 3, p.combCost);
      }
    }
  }
  return best;
}

// ---- costs ----

bool CostLacking(TPass& p, const int32_t cost[3], int32_t step, double priority) {
  bool lacking = false;
  for (int i = 0; i < 3; ++i)
    if (cost[i] > 0 && cost[i] > p.avail[i]) lacking = true;
  // The first step short of cans lends its own priority to the crate job, which later steps then
  // find taken. This test also fires for a cost of 0 once the reservations have pushed the cans
  // below zero, though such a step isn't reported as lacking.
  if (cost[0] > p.avail[0]) {
    for (TMcsJob& j : p.jobs)
      if (j.kind == 3 && j.state == 0) {
        TakeJob(j, step, priority);
        break;
      }
  }
  return lacking;
}

// Callers reserve even for a step they couldn't start, so that cheaper later steps don't eat up
// its savings. With 50 cans in store, a step of 80 leaves -30, and a following step of 20 has to
// wait.
void Reserve(TPass& p, const int32_t cost[3]) {
  for (int i = 0; i < 3; ++i) p.avail[i] -= cost[i];
}

void CostOfType(int32_t type, int32_t cost[3]) {
  const TMaterialAmounts m = BuildingTypeCost(type);
  cost[0] = m.cans, cost[1] = m.oil, cost[2] = m.siberite;
}

bool CanPlace(const TPass& p, int32_t type, const TMcsPosition& pos) {
  if (type <= 0 || !defbuildings.buildings.Contains(type)) return false;
  const int32_t tech = defbuildings.buildings[type].technology;
  if (tech != 0 && !SideResearched(p.side, tech)) return false;
  TBuildingCreate rec;
  rec.place = true;  // the site itself is tested, not only the type
  rec.type = type;
  rec.x = pos.x;
  rec.y = pos.y;
  rec.dir = static_cast<uint8_t>(pos.dir);
  rec.side = static_cast<uint8_t>(p.side);
  rec.nation = static_cast<uint8_t>(p.nation);
  int32_t code = 0;
  return CanCreateBuilding(rec, false, code, false);
}

// ---- workers ----

int32_t WorkersNeeded(const TPass& p, const tclovek* b) {
  // Counts the border hexes where a worker could stand: those that can be entered, and those
  // blocked only by one of the side's own units, which may move off.
  int32_t count = 0;
  if (b->building.border)
    for (const HexOffset& o : b->building.border->pairs) {
      const int32_t x = b->x + o.x, y = b->y + o.y;
      if (IsHexOutsideMap(x, y)) continue;
      const int cost = HexEntryCost(x, y, 6);
      const pjednotka on = HexAt(x, y).unit;
      if (cost > 0 || (cost == -1 && on && !IsBuildingUnit(on) && on->side == p.side)) ++count;
    }
  // Six hexes give 4 workers, nine give 6. Kinds 0, 1 and 35 then get one more while below 5,
  // others one fewer when above 4: so 4 becomes 5 or stays 4, and 6 stays 6 or becomes 5.
  int32_t n = std::max(1, count * 2 / 3);
  const int32_t k = BuildingKindOf(b);
  if (k == 0 || k == 1 || k == 35) return n < 5 ? n + 1 : n;
  return n > 4 ? n - 1 : n;
}

void CollectWorkers(TPass& p) {
  const TMcRecord& r = McTable.slots[p.slot];
  bool first = true;
  for (int16_t n : r.units) {
    pjednotka u = UnitById(n);
    if (!u) continue;
    int c = 0;
    if (IsCraneUnit(u) && IsUnitUsable(u)) c = kCatCranes;
    else if (IsCargoUnit(u) && IsUnitUsable(u)) c = kCatCargo;
    // A dying person is no worker: it would hold its job's place, the task it is given undone.
    else if (IsPersonUnit(u) && !IsAble(u)) c = 0;
    else if (IsPersonUnit(u) && GetHumanClassType(u) == 6) c = kCatApemen;
    else if (IsPersonUnit(u) && GetHumanClassType(u) >= 1 && GetHumanClassType(u) <= 4) c = kCatPeople;
    if (c == 0) continue;
    p.cat[c].push_back(u->id);
    // The first unit that counts as a worker decides the side and nation of the whole pass.
    // Without any worker the side stays 0, which makes McSkirmishTick give up the pass.
    if (first) {
      p.side = u->side;
      p.nation = u->nation;
      first = false;
    }
  }
  p.d->nation = static_cast<int16_t>(p.nation);
}

// ---- crates ----

void FileCrate(TMcSkirmishData& d, int32_t pos, int32_t cls) {
  // Classes 1 to 5 have a list each and any other class goes to list 6. List 7 is not filled here:
  // it holds the claims.
  IntArrayAddUniqueChecked(d.crates[cls >= 1 && cls <= 5 ? cls : 6], pos);
}

pjednotka CrateAt(int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return nullptr;
  pjednotka u = HexAt(x, y).unit;
  return u && u->kind == kKindCrate ? u : nullptr;
}

// A crate stays claimed (list 7) while a unit of the side holds a collect task for it and the crate
// still lies there; any other claim is let go, so the crate is filed again when the side knows it.
void ReleaseCrateClaims(TPass& p) {
  TUnitIdArray& claimed = p.d->crates[7];
  if (claimed.count == 0) return;
  std::vector<int32_t> held;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u || u->side != p.side) continue;
    for (const TTaskNode* t = u->tasks; t; t = t->next)
      if (t->code == 's') held.push_back(Pack(t->x, t->y));
  }
  // Backwards, because deleting an entry moves the later ones and a forward walk would skip one.
  for (int32_t i = claimed.count; i >= 1; --i) {
    const int32_t pos = claimed.ids[static_cast<size_t>(i)];
    if (!CrateAt(PackedX(pos), PackedY(pos)) || !Contains(held, pos)) IntArrayDeleteAt(claimed, i);
  }
}

void UpdateCrateLists(TPass& p) {
  TMcSkirmishData& d = *p.d;
  // Claims are let go first, so that a released crate the side knows can be filed again further
  // down in the same pass.
  ReleaseCrateClaims(p);
  const int32_t group = SightGroupOf(p.side);
  for (int list = 1; list <= 6; ++list) {
    const int32_t c = list == 6 ? 14 : list;
    for (int32_t i = d.crates[list].count; i >= 1; --i) {
      const int32_t pos = d.crates[list].ids[static_cast<size_t>(i)];
      const int32_t x = PackedX(pos), y = PackedY(pos);
      // An entry is checked only when the side sees its hex now. For an unseen hex the old
      // knowledge stands, even if the crate is long gone.
      if (IsHexOutsideMap(x, y) || group < 0 || group > 8 || HexAt(x, y).sightCount[group] <= 0) continue;
      const pjednotka crate = CrateAt(x, y);
      if (crate && crate->animState2 == c) continue;
      IntArrayDeleteAt(d.crates[list], i);
      if (crate) FileCrate(d, pos, crate->animState2);
    }
  }
  const int32_t now = CurrentGameTick();
  for (TCrateNode* n = CrateList; n; n = n->next) {
    const pjednotka k = n->unit;
    if (!k) continue;
    const int32_t pos = Pack(k->x, k->y);
    const bool known = p.side >= 0 && p.side < 9 && k->seenBy[p.side] != 0;
    if (known) {
      if (!IntArrayContains(d.crates[7], pos)) {
        FileCrate(d, pos, k->animState2);
        IntArrayRemove(d.crates[6], pos);
      }
      continue;
    }
    bool listed = false;
    for (int l = 1; l <= 7; ++l) listed = listed || IntArrayContains(d.crates[l], pos);
    // An unseen crate can be noticed only while fewer than 90 ticks have passed since its
    // animState3. One of the two technologies reveals any such crate, the other only one that is
    // already placed. It goes to list 6 whatever its class, since the side hasn't seen it.
    if (listed || now - k->animState3 >= 90) continue;
    if (SideResearched(p.side, kTechMatPred) || (k->placed && SideResearched(p.side, kTechMatDet)))
      IntArrayAddUniqueChecked(d.crates[6], pos);
  }
}

void PruneEntryVehicles(TMcSkirmishData& d) {
  for (int e = 1; e <= kMcsVehicleEntries; ++e) {
    TMcsVehicleEntry& v = d.vehicles[e];
    if (!v.inUse) continue;
    // Lost vehicles leave the entry's list, so PlanVehicles finds the entry below its number again
    // and orders a replacement.
    for (int32_t i = v.built.count; i >= 1; --i) {
      const pjednotka u = UnitById(v.built.ids[static_cast<size_t>(i)]);
      if (!u || !u->placed) IntArrayDeleteAt(v.built, i);
    }
  }
}

// The stores of the side's enemies: a crate nearer to one of them than to the commander's depot
// lies in the enemy's base, and the workers sent for it would walk in among its defenders and die
// there, leaving the base without hands for good.
std::vector<const tclovek*> EnemyStores(const TPass& p) {
  std::vector<const tclovek*> stores;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* b = UnitTable[id];
    if (IsBuildingUnit(b) && b->placed && IsStoreBuilding(b) && IsEnemyOfSide(p.side, b)) stores.push_back(b);
  }
  return stores;
}

// `ownDistance` is the crate's distance to the commander's depot. A crate exactly as far from both
// stores is still taken.
bool InEnemyBase(const std::vector<const tclovek*>& stores, int32_t x, int32_t y, int32_t ownDistance) {
  return std::any_of(stores.begin(), stores.end(),
                     [&](const tclovek* b) { return HexDistance(b->x, b->y, x, y) < ownDistance; });
}

void PickCrateTargets(TPass& p, int32_t limit) {
  // The caller passes the number of possible collectors; more than 10 targets are never kept.
  limit = std::min(limit, 10);
  if (limit <= 0 || !p.depot) return;
  const std::vector<const tclovek*> enemyStores = EnemyStores(p);
  for (int list = 1; list <= 6; ++list) {
    const int32_t c = list == 6 ? 14 : list;
    const TUnitIdArray& a = p.d->crates[list];
    for (int32_t i = 1; i <= a.count; ++i) {
      const int32_t pos = a.ids[static_cast<size_t>(i)];
      const int32_t own = HexDistance(p.depot->x, p.depot->y, PackedX(pos), PackedY(pos));
      // The class is added to the distance, so at 10 hexes a crate of class 1 weighs 11 and one of
      // class 5 weighs 15.
      const int32_t dd = own + c;
      if (dd >= 150 || InEnemyBase(enemyStores, PackedX(pos), PackedY(pos), own)) continue;
      // With the list full, a crate must beat the farthest one kept; on a tie the one already
      // there stays.
      if (static_cast<int32_t>(p.targets.size()) >= limit && dd >= p.targets.back().dist) continue;
      TCrateTarget t{static_cast<int16_t>(PackedX(pos)), static_cast<int16_t>(PackedY(pos)),
                     static_cast<int16_t>(std::min(c, 5)), static_cast<int16_t>(dd)};
      auto it = std::find_if(p.targets.begin(), p.targets.end(), [dd](const TCrateTarget& o) { return o.dist >= dd; });
      p.targets.insert(it, t);
      if (static_cast<int32_t>(p.targets.size()) > limit) p.targets.pop_back();
    }
  }
}

void BuildJobs(TPass& p) {
  TMcSkirmishData& d = *p.d;
  p.jobs.clear();
  p.base = 0;
  p.oilMine = p.sibMine = false;
  p.targets.clear();
  p.neededCrates = 0;
  p.depot = UnitById(d.depot);
  // A depot that is gone or has changed sides is forgotten. PlanBuild enters a new one when a step
  // meets a finished store of the side.
  if (!p.depot || p.depot->side != d.side) {
    d.depot = 0;
    p.depot = nullptr;
  }
  const int32_t cranes = static_cast<int32_t>(p.cat[kCatCranes].size());
  const int32_t cargo = static_cast<int32_t>(p.cat[kCatCargo].size());
  const int32_t apemen = static_cast<int32_t>(p.cat[kCatApemen].size());
  const int32_t people = static_cast<int32_t>(p.cat[kCatPeople].size());
  if (p.depot) {
    p.base = p.depot->building.base;
    if (IsUnitUsable(p.depot)) {
      TMcsJob* j = AddJob(p, 3, p.depot, 0);
      PickCrateTargets(p, cargo + apemen + people);
      const int32_t nt = static_cast<int32_t>(p.targets.size());
      // Two cargo vehicles and three targets with 5, 3 and 2 pickups give 2 for the vehicles plus
      // 2 for the third target, 4 in all. The lower bound of 1 keeps one worker on the job even
      // without targets; the upper one fits the byte.
      int32_t cap = std::min(cargo, nt);
      for (int32_t i = cargo; i < nt; ++i) cap += p.targets[static_cast<size_t>(i)].remain;
      j->capacity = static_cast<uint8_t>(std::clamp(cap, 1, 255));
    }
  }
  // Without a depot the workers have one build job between them: the depot comes first.
  const int32_t buildJobs = p.depot ? (3 * cranes + apemen / 2 + people) / 6 : 0;
  // One crane, 4 apemen and 7 people make (3 + 2 + 7) / 6 = 2 jobs here, and the one added after
  // the loop makes 3.
  for (int32_t i = 0; i < buildJobs; ++i)
    if (!AddJob(p, 0, p.depot, 10)) break;
  AddJob(p, 0, p.depot, p.depot ? 10 : 15);
  // Factories and laboratories come after the crate and build jobs, in unit order. The mines get
  // no job; they are only noted, so that MinesAllow can permit oil and siberite costs.
  if (p.base > 0) {
    for (int32_t id = 1; id <= UnitCount && static_cast<int>(p.jobs.size()) < kMcsMaxJobs; ++id) {
      const pjednotka b = UnitTable[id];
      if (!IsBuildingUnit(b) || b->side != d.side || !b->placed || b->building.base != p.base || !IsUnitUsable(b)) continue;
      const int32_t k = BuildingKindOf(b);
      if (k == 2 || k == 3) AddJob(p, 1, b, 6);
      else if (k >= 6 && k <= 8) AddJob(p, 2, b, 6);
      else if (k == 29) p.oilMine = true;
      else if (k == 30) p.sibMine = true;
    }
  }
  // Set here from the bare facts; McSkirmishTick compares it with the value from before the pass
  // to decide on an event.
  d.needCrates = p.depot && p.targets.empty() ? 1 : 0;
}

// ---- the strategy walk ----

// The position of a step, or none (after reporting what is wrong).
void ReportListError(const char* problem, int64_t line) {
  if (McsReportErrorHook) McsReportErrorHook(problem, line);
}

// The position of a step (`line` its number in the main list); null, reporting why, when the list
// has none, and silently for a position switched off or beyond the map.
const TMcsPosition* StepPosition(const TPass& p, int32_t list, int32_t number, int64_t line) {
  if (number < 1 || number > kMcsPositionsPerKind) return ReportListError("Totally out of building position list.", line), nullptr;
  if (list < 0) return ReportListError("Unsupported kind of building.", line), nullptr;
  const TMcsPosition& pos = p.d->positions[list][number];
  if (pos.Empty()) return ReportListError("Out of building position list.", line), nullptr;
  if (pos.dir == -99 || IsHexOutsideMap(pos.x, pos.y)) return nullptr;
  return &pos;
}

// A new site takes a single builder, and the null target tells RunBuildJob to found it. Once the
// building stands there unfinished, a later pass sizes its crew through FinishJob.
void BuildJobAt(TPass& p, int free, int32_t step, double prio, const TMcsPosition& pos, int32_t type) {
  TMcsJob& j = p.jobs[static_cast<size_t>(free - 1)];
  TakeJob(j, step, prio);
  j.target = nullptr;
  j.params[0] = pos.x, j.params[1] = pos.y, j.params[2] = pos.dir, j.params[3] = static_cast<int16_t>(type);
  j.capacity = 1;
}

// Nothing is checked or reserved here, as the work has already begun. Without a free build job the
// building waits for another pass.
void FinishJob(TPass& p, pjednotka b, int32_t step, double prio) {
  const int free = FindFreeJob(p, 0, 0);
  if (!free) return;
  TMcsJob& j = p.jobs[static_cast<size_t>(free - 1)];
  TakeJob(j, step, prio);
  j.target = b;
  j.capacity = static_cast<uint8_t>(WorkersNeeded(p, b));
}

// What stands at the position decides what the step means. The wanted building is finished or left
// as it is, an own building one upgrade short is upgraded, any other blocks the step, and an empty
// place gets a new site or, for a mine, a survey.
void PlanBuild(TPass& p, const TMcsStep& s, int32_t step, int64_t n) {
  const double prio = StepPriority(n);
  const int32_t K = s.kind;
  const int32_t list = McsPositionListOfKind(K);
  const TMcsPosition* pos = StepPosition(p, list, s.par16, n);
  if (!pos) return;
  const pjednotka b = BuildingAt(pos->x, pos->y);
  int32_t cost[3] = {};
  if (b && b->side == p.side) {
    const int32_t k = BuildingKindOf(b);
    // A laboratory fulfils the step for a speciality it already has, although its own kind is
    // another.
    if (k == K || (k >= 6 && k <= 8 && HasLabSlot(b, K))) {
      const bool store = k == 0 || k == 1 || k == 35;
      // An unfinished store counts as five steps earlier, which makes its priority about three
      // times as high.
      if (b->action == kActBuilt) FinishJob(p, b, step, StepPriority(store ? n - 5 : n));
      else if (p.d->depot == 0 && (K == 0 || K == 1 || K == 35)) p.d->depot = static_cast<int16_t>(b->id);
      return;
    }
    // Only the direct next kind counts as an upgrade; laboratories of kind 6 or 7 may also take on
    // a speciality.
    const bool upgrade = UpgradeTarget(b) == K || ((k == 6 || k == 7) && K >= 9 && K <= 15);
    if (!upgrade || b->action == kActBuilt) return;
    CostOfType(FindBuildingType(K, b->nation), cost);
    int free = 0;
    // The cost is tested first on purpose of its side effect: a shortage of cans can raise the
    // crate job even when the building is busy. A building at work is not interrupted for an
    // upgrade.
    if (!CostLacking(p, cost, step, prio) && b->action != kActWorking) free = FindFreeJob(p, 0, 0);
    if (free) {
      bool cancelled = false;
      // Jobs placed in the building and still free are blocked, so that no later step orders work
      // there; if an earlier step already took one, the upgrade is dropped for this pass. The
      // depot is also the place of the build and crate jobs, so its upgrade holds those up too.
      // The job found above may be blocked here as well and is taken back below.
      for (TMcsJob& o : p.jobs) {
        if (o.place != b) continue;
        if (o.state == 0) o.state = 2;
        else cancelled = true;
      }
      if (!cancelled) {
        TMcsJob& j = p.jobs[static_cast<size_t>(free - 1)];
        TakeJob(j, step, prio);
        j.target = b;
        j.capacity = static_cast<uint8_t>(WorkersNeeded(p, b));
      }
    }
    // Reserved whether or not the upgrade starts, so that later steps leave the material alone.
    Reserve(p, cost);
    return;
  }
  if (b) return;
  // An empty place gets the first building of the chain, and the step asks for the upgrade once
  // that one stands.
  const int32_t T = ChainBaseType(K, p.nation);
  if (CanPlace(p, T, *pos)) {
    CostOfType(T, cost);
    if (T != 0 && !CostLacking(p, cost, step, prio))
      if (const int free = FindFreeJob(p, 0, 0)) BuildJobAt(p, free, step, prio, *pos, T);
    Reserve(p, cost);
    return;
  }
  // A mine that can't be placed may lack only knowledge of the deposit, so the step then looks for
  // an unknown deposit at exactly this position to survey.
  if (K != 29 && K != 30) return;
  for (int32_t i = 1; i <= SpecialHexCount(); ++i) {
    TSpecialHexView h;
    if (!SpecialHexAt(i, h) || h.x != pos->x || h.y != pos->y) continue;
    const int32_t group = SightGroupOf(p.side);
    const bool known = group >= 0 && group < 9 && h.known[group];
    if ((h.state != 1 && h.state != 2) || known) continue;
    if (h.state == 2 && !SideResearched(p.side, kTechSibDet)) continue;
    const int free = FindFreeJob(p, 0, 0);
    if (!free) return;
    TMcsJob& j = p.jobs[static_cast<size_t>(free - 1)];
    BuildJobAt(p, free, step, prio, *pos, 0);
    // The build job becomes a survey job but keeps the capacity of 1 and the coordinates. Its
    // target is the first laboratory in the list, where RunSurveyJob sends a person who isn't a
    // scientist yet.
    j.kind = 4;
    for (const TMcsJob& lab : p.jobs)
      if (lab.kind == 2) {
        j.target = lab.place;
        break;
      }
    return;
  }
}

// The entry's kinds are tried in their order. Kind 31 needs no weapon; the other two count only if
// a free factory can supply one, unless the caller waives that. The search overwrites p.comb, so
// PlanFort searches again before it uses the combination.
int32_t ChooseFortKind(TPass& p, int32_t entry, bool needsWeapon) {
  if (entry < 1 || entry > kMcsFortEntries) return 0;
  for (int32_t k : p.d->forts[entry].kinds) {
    if (k == 31) return 31;
    if (k != 32 && k != 33) continue;
    if (k == 33 && !SideResearched(p.side, kTechAI)) continue;
    if (!needsWeapon || FindFreeJob(p, 1, -entry) > 0) return k;
  }
  return 0;
}

bool IsFortKind(int32_t k) { return k >= 31 && k <= 33; }

void FortJob(TPass& p, int free, pjednotka target, int32_t step, double prio, int32_t type, const TMcsPosition& pos) {
  TMcsJob& j = p.jobs[static_cast<size_t>(free - 1)];
  TakeJob(j, step, prio);
  j.target = target;
  j.params[0] = pos.x, j.params[1] = pos.y, j.params[2] = pos.dir, j.params[3] = static_cast<int16_t>(type);
  j.capacity = target ? static_cast<uint8_t>(WorkersNeeded(p, target)) : 1;
}

// A plain step is content with any kind and weapon of its entry, while an upgrade step goes on
// towards the entry's earlier choices. Either way it handles one stage per pass: site, kind,
// completion, then weapon.
void PlanFort(TPass& p, const TMcsStep& s, int32_t step, int64_t n, bool upgrade) {
  const double prio = StepPriority(n);
  const int32_t E = s.par32;
  if (E < 1 || E > kMcsFortEntries) return;
  const TMcsFortEntry& entry = p.d->forts[E];
  const TMcsPosition* pos = StepPosition(p, 5, s.par16b, n);
  if (!pos) return;
  const pjednotka b = BuildingAt(pos->x, pos->y);
  int32_t cost[3] = {};
  if (b && b->side != p.side) return;
  if (!b) {
    const int32_t K = ChooseFortKind(p, E, true);
    const int32_t T = K > 0 ? FindBuildingType(K, p.nation) : 0;
    if (!CanPlace(p, T, *pos)) return;
    CostOfType(T, cost);
    if (!CostLacking(p, cost, step, prio))
      if (const int free = FindFreeJob(p, 0, 0)) FortJob(p, free, nullptr, step, prio, T, *pos);
    Reserve(p, cost);
    return;
  }
  const int32_t k = BuildingKindOf(b);
  const bool hasWeapon = b->building.turretWeapon != 0;
  // A fortification that already has a weapon needs no factory to supply one, so kinds 32 and 33
  // are then chosen without that test.
  const bool isFort = upgrade ? k == ChooseFortKind(p, E, !hasWeapon) : Contains(entry.kinds, k);
  if (!isFort) {
    if (!IsFortKind(k) || b->action == kActBuilt) return;
    const int32_t K = ChooseFortKind(p, E, !hasWeapon);
    if (K <= 0) return;
    const int32_t T = FindBuildingType(K, b->nation);
    CostOfType(T, cost);
    if (!CostLacking(p, cost, step, prio))
      if (const int free = FindFreeJob(p, 0, 0)) FortJob(p, free, b, step, prio, T, *pos);
    Reserve(p, cost);
    return;
  }
  if (b->action == kActBuilt) {
    if (const int free = FindFreeJob(p, 0, 0)) FortJob(p, free, b, step, prio, b->building.btype, *pos);
    return;
  }
  if (k != 32 && k != 33) return;
  const int32_t present = b->building.turretWeapon;
  // A plain step stops at any weapon the entry names, though it may not be the first choice.
  if (!upgrade && Contains(entry.weapons, present)) return;
  const int factory = FindFreeJob(p, 1, -E);
  if (upgrade) {
    if (!factory || p.comb[3] == present) return;
    // Better: met first when the entry's weapons are walked.
    for (int32_t w : entry.weapons) {
      // With weapons A, B, C and B mounted, an offer of A ends the loop and goes on to the
      // exchange, while for an offer of C the walk meets B first and gives up. A mounted weapon
      // outside the list is always replaced.
      if (w == present) return;
      if (w == p.comb[3]) break;
    }
  }
  // When no factory can supply the weapon, 10 cans are held back in its place.
  if (factory) std::copy(p.combCost, p.combCost + 3, cost);
  else cost[0] = 10;
  if (!CostLacking(p, cost, step, prio) && factory) {
    TMcsJob& j = p.jobs[static_cast<size_t>(factory - 1)];
    TakeJob(j, step, prio);
    j.target = b;
    std::copy(p.comb, p.comb + 4, j.params);
  }
  // Saved up even when the factory job was not taken.
  Reserve(p, cost);
}

void PlanVehicles(TPass& p, const TMcsStep& s, int32_t step, int64_t n) {
  const int32_t E = s.par32, N = s.par16b;
  if (N < 1 || N > 20 || E < 1 || E > kMcsVehicleEntries) return;
  const TMcsVehicleEntry& e = p.d->vehicles[E];
  // Once the entry has its number the step reserves nothing, and later steps get the material.
  if (!e.inUse || e.built.count >= N) return;
  const double prio = StepPriority(n);
  const int factory = FindFreeJob(p, 1, E);
  // Without a fitting factory 30 cans are held back, so that later steps don't use up what the
  // vehicle will need.
  int32_t cost[3] = {30, 0, 0};
  if (factory) std::copy(p.combCost, p.combCost + 3, cost);
  if (!CostLacking(p, cost, step, prio) && factory) {
    TMcsJob& j = p.jobs[static_cast<size_t>(factory - 1)];
    TakeJob(j, step, prio);
    std::copy(p.comb, p.comb + 4, j.params);
  }
  Reserve(p, cost);
}

void PlanTech(TPass& p, const TMcsStep& s, int32_t step, int64_t n) {
  // `t` may move from the technology the script asked for to one of its unresearched
  // prerequisites, so several passes work through the chain from the bottom.
  int32_t t = s.par16;
  if (!deftech.Contains(t) || SideResearched(p.side, t)) return;
  // Down the prerequisites; a ring in the rule data ends the walk.
  for (int i = 0; i < kMcsMaxChain; ++i) {
    const int32_t a = deftech[t].requiresTech[1], b = deftech[t].requiresTech[2];
    if (a != 0 && deftech.Contains(a) && !SideResearched(p.side, a)) t = a;
    else if (b != 0 && deftech.Contains(b) && !SideResearched(p.side, b)) t = b;
    else break;
  }
  // These technologies need an apeman among the workers; without one the step takes no laboratory
  // and leaves it to later steps.
  if (p.cat[kCatApemen].empty() && IsApemanTech(t)) return;
  const int lab = FindFreeJob(p, 2, deftech[t].lab);
  if (!lab) return;
  TMcsJob& j = p.jobs[static_cast<size_t>(lab - 1)];
  TakeJob(j, step, StepPriority(n));
  j.target = j.place;
  j.params[0] = static_cast<int16_t>(t);
}

void PlanStrategy(TPass& p) {
  // Without a base nothing is available, and every step with a cost counts as lacking.
  for (int i = 0; i < 3; ++i) p.avail[i] = p.base > 0 ? BaseStore(p.base, i + 1) : 0;
  int64_t n = 0;
  for (size_t i = 0; i < p.d->strategy.size(); ++i) {
    const TMcsStep s = p.d->strategy[i];
    const int32_t step = static_cast<int32_t>(i) + 1;
    // `step` is the place in the strategy, while `n` sets the priority and is the line reported.
    // After two steps, a blank of 4 takes n to 7 and the next step gets 8 instead of 4.
    if (s.code == 6) n += s.par32;
    ++n;
    switch (s.code) {
      case 0: PlanBuild(p, s, step, n); break;
      case 1: PlanFort(p, s, step, n, false); break;
      case 2: PlanFort(p, s, step, n, true); break;
      case 3: PlanVehicles(p, s, step, n); break;
      case 4: PlanTech(p, s, step, n); break;
      case 5: {
        // A material step reserves nothing. It only raises the crate job to its priority while
        // fewer cans than its amount are available.
        const int32_t cost[3] = {s.par32, 0, 0};
        CostLacking(p, cost, step, StepPriority(n));
        break;
      }
      default: break;
    }
  }
}

// ---- purge, parking and capacity ----

int32_t ParkingArea(const TMcSkirmishData& d, int32_t vehicle) {
  for (int e = 1; e <= kMcsVehicleEntries; ++e) {
    const TMcsVehicleEntry& v = d.vehicles[e];
    // An entry without a parking area of its own leaves its vehicles to the default one.
    if (v.inUse && IntArrayContains(v.built, vehicle) && v.parking.form == 1) return v.parking.index;
  }
  return d.defaultParking.form == 1 ? d.defaultParking.index : 0;
}

bool InArea(const tclovek* v, int32_t a) {
  // Without a valid area or with a vehicle that isn't on the map there is nothing to be done, so
  // the vehicle counts as parked.
  if (a < 1 || a > AreaCount || !v || !v->placed) return true;
  return UnitInMcArea(v, TMcArea{1, a, 0, 0, 0});
}

void PurgeJobs(TPass& p) {
  std::vector<TMcsJob> kept;
  for (TMcsJob& j : p.jobs) {
    // The crate job outlives the purge even when no step wanted it. At priority 0 it gets only
    // workers that no other job accepts.
    if (j.kind == 3 && j.state != 1) {
      j.priority = 0;
      j.state = 1;
    }
    // Untaken and blocked jobs go, so no worker is allotted to them. Job numbers and pointers from
    // the strategy walk are void from here on.
    if (j.state == 1) kept.push_back(j);
  }
  p.jobs = std::move(kept);
  const TMcSkirmishData& d = *p.d;
  if (d.vehicleList.count == 0) return;
  int32_t cap = 0;
  for (int32_t i = 1; i <= d.vehicleList.count; ++i) {
    const pjednotka v = UnitById(d.vehicleList.ids[static_cast<size_t>(i)]);
    // Only vehicles with control 1 need a driver, so they alone make up the capacity. The job is
    // added even when none does, because RunParkingJob also moves vehicles that drive themselves.
    if (v && v->mcId == 0 && IsVehicleUnit(v) && v->vehicle.control == 1 && !InArea(v, ParkingArea(d, v->id))) ++cap;
  }
  TMcsJob park;
  park.kind = 5;
  park.state = 1;
  park.priority = StepPriority(3);
  park.capacity = static_cast<uint8_t>(std::min(cap, 255));
  p.jobs.push_back(park);
}

bool Accepts(const TPass& p, const TMcsJob& j, int c) {
  switch (j.kind) {
    // Apemen can only help at a building that already stands; founding a new site is closed to
    // them.
    case 0: return c == kCatCranes || c == kCatPeople || (c == kCatApemen && p.apemenAllowed && j.target);
    case 1: return c == kCatPeople;
    case 2:
      // A laboratory on an apeman technology takes one apeman, and people only once that apeman is
      // allotted.
      if (c == kCatApemen) return IsApemanTech(j.params[0]) && j.allowance[kCatApemen] == 0;
      return c == kCatPeople && (!IsApemanTech(j.params[0]) || j.allowance[kCatApemen] > 0);
    case 3: return c == kCatCargo || c == kCatPeople || (c == kCatApemen && p.apemenAllowed);
    case 4: case 5: return c == kCatPeople;
    default: return false;
  }
}

void AllocateCapacity(TPass& p) {
  // First of two rounds: it settles how many workers of each category a job may have, and
  // AssignUnits then picks who they are.
  for (TMcsJob& j : p.jobs) {
    j.load = 0;
    std::fill(std::begin(j.allowance), std::end(j.allowance), 0);
  }
  for (int c = 1; c <= 4; ++c) {
    for (size_t w = 0; w < p.cat[c].size(); ++w) {
      TMcsJob* best = nullptr;
      double bestValue = 0;
      for (TMcsJob& j : p.jobs) {
        if (j.load >= j.capacity || !Accepts(p, j, c)) continue;
        // Priority is divided by the load, so workers spread out. Of two jobs with priorities 2
        // and 1.6 the first gets a person, then the second, as 1.6 beats 2 / 2, then the first
        // again, as 1 beats 0.8.
        double v = j.priority / (j.load + 1);
        if (c == kCatApemen && j.kind == 2) v *= 3;
        if (c == kCatApemen && j.kind == 3) v *= 1.5;
        if (!best || v > bestValue) {
          best = &j;
          bestValue = v;
        }
      }
      // When no job takes this worker, none will take the others of its category either.
      if (!best) break;
      ++best->allowance[c];
      best->load = static_cast<uint8_t>(std::min(255, best->load + kCatWeight[c]));
    }
  }
}

// ---- unit scores ----

int32_t Skill(const tclovek* u, int i) { return IsPersonUnit(u) ? u->person.skill[i] : 0; }

int32_t CarriedAmount(const tclovek* u) { return IsPersonUnit(u) ? u->person.cargoAmount : 0; }

bool InVehicleList(const TPass& p, const tclovek* v) {
  return v && IntArrayContains(p.d->vehicleList, v->id) && v->mcId == 0;
}

// The higher the score the better the unit suits the job, and a score of 0 or less keeps it out.
// The unit's class weighs most, then skill, distance and what it is doing already.
int32_t UnitScore(const TPass& p, const TMcsJob& j, const tclovek* u) {
  if (IsCraneUnit(u)) return j.kind == 0 ? 1000 : 0;
  if (IsCargoUnit(u)) return j.kind == 3 ? 1000 : 0;
  if (!IsPersonUnit(u)) return 0;
  const int32_t type = GetHumanClassType(u);
  const int32_t cls = u->person.class_;
  const bool human = type >= 1 && type <= 4;
  const pjednotka to = j.target ? j.target : nullptr;
  // Without a target the distance runs to the coordinates in the job's parameters.
  int32_t dist = to ? UnitDistance(u, to) : HexDistance(u->x, u->y, j.params[0], j.params[1]);
  const int32_t m = CarriedAmount(u);
  const TTaskCode task = u->tasks ? u->tasks->code : 0;
  switch (j.kind) {
    case 0:
      // Someone carrying material is held back from building: 3 pieces cost 200 + 60 points, so
      // others go first while the load is brought home.
      if (j.target) return Skill(u, 2) * (cls == 2 ? 20 : 15) + (cls == 2 ? 1000 : 950) - dist - (m > 0 ? 200 + 20 * m : 0);
      if (!human) return 0;
      return (cls == 2 ? 1000 : 600) + 10 * Skill(u, 2) - dist - 20 * m;
    case 1:
      if (!human) return 0;
      // The 300 points for someone already inside keep the crew from being swapped for slightly
      // more skilled people from outside.
      return (cls == 3 ? 1000 : 960) + 20 * Skill(u, 3) + (InsideUnit(u, j.place) ? 300 : -UnitDistance(u, j.place));
    case 2:
      if (human) return (cls == 4 ? 1000 : 960) + 20 * Skill(u, 4) + (InsideUnit(u, j.place) ? 300 : -UnitDistance(u, j.place));
      if (type == 6 && IsApemanTech(j.params[0])) return 1000 - 10 * Skill(u, 2) - 2 * UnitDistance(u, j.place);
      return 0;
    case 3: {
      // All skills are subtracted, so the least skilled go for crates. Those who carry something
      // or are already collecting stay on the job: skills of 6 in total and 2 pieces give class 2
      // a score of 1000 - 6 + 240 = 1234.
      int32_t s = (cls == 2 ? 1000 : 900) - Skill(u, 1) - Skill(u, 2) - Skill(u, 3) - Skill(u, 4);
      if (m > 0) s += 200 + 20 * m;
      if (task == 's') s += 500;
      return s;
    }
    case 4: {
      if (!human) return 0;
      // Among scientists the least skilled and nearest goes, sparing the laboratories: skill 5 at
      // 40 hexes scores 1500 - 150 - 120 = 1230. Others, who would first have to be trained, score
      // 550 at the same skill.
      int32_t s = cls == 4 ? 1500 - 30 * Skill(u, 4) - 3 * dist : 10 * Skill(u, 4) + 500;
      if (task == 'M') s += 50;
      if (u->person.container) s -= 100;
      return s;
    }
    case 5: {
      if (!human) return 0;
      const pjednotka c = u->person.container;
      // Someone already in a vehicle of the list comes first, then people on foot, then those in
      // other vehicles, and last those working in a building.
      int32_t s = !c ? 1000 : IsBuildingUnit(c) ? 800 : InVehicleList(p, c) ? 2000 : 900;
      if (!u->tasks) s += 50;
      else if (task == 'E' && InVehicleList(p, u->tasks->target)) s += 500;
      return s + Skill(u, 3);
    }
    default: return 0;
  }
}

void AssignUnits(TPass& p) {
  // The loads of the first round are cleared and built up again as real units join.
  for (TMcsJob& j : p.jobs) {
    j.load = 0;
    j.units.clear();
  }
  for (int c = 1; c <= 4; ++c) {
    std::vector<int32_t>& workers = p.cat[c];
    while (!workers.empty()) {
      TMcsJob* job = nullptr;
      double bestValue = 0;
      for (TMcsJob& j : p.jobs) {
        if (j.allowance[c] == 0) continue;
        // The small divisor strongly favours a job that has nobody yet: priority 1 without load
        // gives 10, more than the 4.5 of priority 5 with a load of 1.
        const double v = j.priority / (j.load + 0.1);
        if (!job || v > bestValue) {
          job = &j;
          bestValue = v;
        }
      }
      if (!job) break;
      size_t pick = workers.size();
      int32_t bestScore = 0;
      for (size_t i = 0; i < workers.size(); ++i) {
        const int32_t s = UnitScore(p, *job, UnitById(workers[i]));
        if (s > bestScore) {
          bestScore = s;
          pick = i;
        }
      }
      if (pick == workers.size()) {
        // Nobody left suits the job. Clearing the allowance takes it out of the search, without
        // which the loop would never end.
        job->allowance[c] = 0;
        continue;
      }
      --job->allowance[c];
      job->load = static_cast<uint8_t>(std::min(255, job->load + kCatWeight[c]));
      job->units.push_back(workers[pick]);
      // A picked worker leaves the pool, so no unit is in two jobs.
      workers.erase(workers.begin() + static_cast<long>(pick));
    }
  }
}

// ---- tasks ----

TTaskNode* SetTask(TTaskNode* t, TTaskCode code, int32_t x = 0, int32_t y = 0, pjednotka target = nullptr,
                   int32_t p1 = 0, int32_t p2 = 0) {
  // A null node is passed over, so the result of AppendTask or ReplaceTasks can be handed in
  // unchecked.
  if (!t) return nullptr;
  t->code = code;
  t->x = x;
  t->y = y;
  t->target = target;
  t->param1 = p1;
  t->param2 = p2;
  return t;
}

// The strategy step that took the job, none for the base's own jobs.
const TMcsStep* StepOfJob(const TPass& p, const TMcsJob& j) {
  return j.step >= 1 && j.step <= static_cast<int32_t>(p.d->strategy.size()) ? &p.d->strategy[static_cast<size_t>(j.step - 1)]
                                                                               : nullptr;
}

// Where the tasks after leaving go: the vehicle a person drives takes them after 'U'.
pjednotka LeaveContainer(pjednotka u) {
  // Drops the person's old tasks and queues the way out first. Callers must append their tasks to
  // the returned unit, since replacing them would lose the leaving task.
  ClearTaskQueue(u);
  if (!IsPersonUnit(u)) return u;
  const pjednotka c = u->person.container;
  if (IsVehicleUnit(c)) {
    SetTask(ReplaceTasks(c, 1), 'U');
    return c;
  }
  if (IsBuildingUnit(c)) SetTask(AppendTask(u, 1), 'u');
  return u;
}

void SendToBuilding(pjednotka u, pjednotka b, int32_t cls) {
  if (!b) return;
  // Apemen have classes of their own: 1 becomes 15 and 2 becomes 16.
  if (GetHumanClassType(u) == 6) cls = cls == 1 ? 15 : cls == 2 ? 16 : cls;
  ClearTaskQueue(u);
  pjednotka q = u;
  const pjednotka c = IsPersonUnit(u) ? u->person.container : nullptr;
  if (IsVehicleUnit(c)) {
    SetTask(ReplaceTasks(c, 1), 'U');
    q = c;
  } else if (IsBuildingUnit(c) && c != b) {
    SetTask(AppendTask(u, 1), 'u');
  }
  // Someone already inside stays there and only changes class, which is likewise skipped when the
  // class is right.
  if (c != b) SetTask(AppendTask(q, 1), 'e', 0, 0, b);
  if (IsPersonUnit(u) && u->person.class_ != cls && u->action != 22) SetTask(AppendTask(q, 1), '!', 0, 0, nullptr, cls);
}

void RunBuildJob(TPass& p, TMcsJob& j) {
  const TMcsStep* s = StepOfJob(p, j);
  const int32_t K = s ? s->kind : 0;
  if (!j.target) {
    const pjednotka u = UnitById(j.units[0]);
    if (!u) return;
    // Only a crane or a person of class 2 can found the site. Anyone else is first sent to the
    // depot for that class, and a later pass gives the order to build.
    if (!IsPersonUnit(u) || u->person.class_ == 2) {
      // The type is worked out again for the nation of the chosen builder, as the planned one
      // followed the first worker of the commander.
      int32_t T = s && s->code == 0 ? ChainBaseType(K, u->nation) : j.params[3];
      if (s && s->code != 0 && defbuildings.buildings.Contains(T)) T = ChainBaseType(defbuildings.buildings[T].kind, u->nation);
      const pjednotka q = LeaveContainer(u);
      SetTask(AppendTask(q, 1), 'B', j.params[0], j.params[1], nullptr, T, j.params[2]);
    } else if (j.place) {
      SendToBuilding(u, j.place, 2);
    }
    return;
  }
  const pjednotka b = j.target;
  switch (b->action) {
    case kActIdle: {
      if (!s || s->code == 0) {
        SetTask(ReplaceTasks(b, 1), 'b', 0, 0, nullptr, K);
      } else {
        const int32_t k = defbuildings.buildings.Contains(j.params[3]) ? defbuildings.buildings[j.params[3]].kind : -1;
        if (k == 32) SetTask(ReplaceTasks(b, 1), '2');
        else if (k == 33) SetTask(ReplaceTasks(b, 1), '3');
        else ClearTaskQueue(b);
      }
      // The workers only walk to the building for now; they get their helping task in a pass that
      // finds the work begun.
      for (int32_t id : j.units)
        if (pjednotka u = UnitById(id)) SetTask(ReplaceTasks(u, 1), 'M', 0, 0, b);
      break;
    }
    case kActBuilt: {
      int32_t i = 0;
      for (int32_t id : j.units) {
        ++i;
        pjednotka u = UnitById(id);
        if (!u) continue;
        const int32_t cls = IsPersonUnit(u) ? u->person.class_ : 0;
        bool retrain = false;
        if (IsPersonUnit(u) && cls != 0 && cls != 2 && cls != 16) {
          // Classes 12, 15 and 17 are always retrained. Others need a skill at least equal to
          // their place in the crew, so the third needs 3, and the building must be less than half
          // done with a usable depot at hand; otherwise the detour isn't worth it and they help as
          // they are.
          retrain = cls == 12 || cls == 15 || cls == 17 ||
                    (Skill(u, 2) >= i && b->actionDone < b->actionTotal / 2 && j.place && IsUnitUsable(j.place));
        }
        if (retrain) {
          if (j.place) SendToBuilding(u, j.place, 2);
          else ClearTaskQueue(u);
        } else if (HasTaskWithTarget(u, b, 'h')) {
          continue;  // a helper already on its way keeps its place in the queue
        }
        SetTask(AppendTask(u, 1), 'h', 0, 0, b);
      }
      break;
    }
    case 26: case kActDone: {
      // Research or a finished product must be cleared with 'x' before the building can take the
      // upgrade order.
      SetTask(ReplaceTasks(b, 1), 'x');
      SetTask(AppendTask(b, 1), 'b', 0, 0, nullptr, K);
      for (int32_t id : j.units)
        if (pjednotka u = UnitById(id)) SetTask(ReplaceTasks(u, 1), 'M', 0, 0, b);
      break;
    }
    default: break;
  }
}

void RunFactoryJob(TPass& p, TMcsJob& j) {
  const pjednotka f = j.place;
  bool manned = false;
  for (int32_t id : j.units) {
    pjednotka u = UnitById(id);
    if (!u) continue;
    if (GetHumanClassType(u) == 6) {
      if (!InsideUnit(u, f)) SetTask(AppendTask(LeaveContainer(u), 1), 'e', 0, 0, f);
      continue;
    }
    if (InsideUnit(u, f)) {
      manned = true;
      if (u->person.class_ == 3) continue;  // at work already
    }
    SendToBuilding(u, f, 3);
  }
  ClearTaskQueue(f);
  // Orders are given only with somebody inside, so a pass that merely sends the crew leaves the
  // factory without one; work in progress is left to run.
  if (!manned || f->action == kActWorking) return;
  const TMcsStep* s = StepOfJob(p, j);
  // Two values share each parameter: chassis 2 and engine 1 give 2 + 256 = 258, and the weapon
  // sits above the control in the same way.
  const int32_t p1 = j.params[0] + 256 * j.params[1], p2 = j.params[2] + 256 * j.params[3];
  if (f->action == kActDone) {
    SetTask(AppendTask(f, 1), 'x');
    SetTask(AppendTask(f, 1), 'j', 0, 0, nullptr, p1, p2);
  } else if (s && s->code == 3) {
    SetTask(AppendTask(f, 1), 'j', 0, 0, nullptr, p1, p2);
  } else if (s && j.target) {
    // A weapon for a fortification is ordered from the fortification itself, with the factory as
    // the task's target. Weapon 7 becomes 1792.
    SetTask(ReplaceTasks(j.target, 1), 'W', 0, 0, f, 0, 256 * j.params[3]);
  }
}

void RunLabJob(TMcsJob& j) {
  const pjednotka l = j.place;
  const int32_t t = j.params[0];
  ClearTaskQueue(l);
  // Running research on the same technology is left alone; on another one it is first cancelled
  // with 'x'.
  if (l->action != kActResearch) {
    SetTask(AppendTask(l, 1), 'i', 0, 0, nullptr, t);
  } else if (l->building.research != t) {
    SetTask(AppendTask(l, 1), 'x');
    SetTask(AppendTask(l, 1), 'i', 0, 0, nullptr, t);
  }
  // Everyone but an apeman becomes a scientist, also one already inside.
  for (int32_t id : j.units) {
    pjednotka u = UnitById(id);
    if (!u) continue;
    if (GetHumanClassType(u) != 6) SendToBuilding(u, l, 4);
    else if (!InsideUnit(u, l)) SetTask(AppendTask(LeaveContainer(u), 1), 'e', 0, 0, l);
  }
}

int32_t CargoLoad(const tclovek* v) {
  int32_t load = 0;
  for (int k = 1; k <= 4; ++k) load += v->vehicle.cargo[k];
  return load;
}

void RunCrateJob(TPass& p, TMcsJob& j) {
  // Kept for the event in McSkirmishTick, which names this unit when the crates run out.
  if (p.d->needCrates && !j.units.empty()) p.neededCrates = j.units[0];
  size_t k = 0;
  const size_t nt = p.targets.size();
  auto skipExhausted = [&p, &k, nt] {
    while (k < nt && p.targets[k].remain < 1) ++k;
  };
  bool first = true;
  for (int32_t id : j.units) {
    pjednotka u = UnitById(id);
    if (!u) continue;
    const bool collector = !IsPersonUnit(u) || u->person.class_ == 2 || u->person.class_ == 16;
    if (collector) {
      if (k < nt && CanLoadCargo(u, 10)) {
        // A person books one pickup. A vehicle books all its free space, 70 at a load of 30, which
        // uses up any target at once and so keeps others from following it there.
        const int32_t take = IsVehicleUnit(u) ? 100 - CargoLoad(u) : 1;
        bool kept = false;
        if (u->tasks && (u->tasks->code == 'P' || u->tasks->code == 's'))
          for (size_t t = 0; t < nt && !kept; ++t)
            if (p.targets[t].x == u->tasks->x && p.targets[t].y == u->tasks->y && p.targets[t].remain >= 1) {
              p.targets[t].remain = static_cast<int16_t>(p.targets[t].remain - take);
              if (t == k) skipExhausted();
              kept = true;
            }
        // A collector already on its way to a crate it claimed goes on to it.
        if (!kept && u->tasks && u->tasks->code == 's' &&
            IntArrayContains(p.d->crates[7], Pack(u->tasks->x, u->tasks->y)) && CrateAt(u->tasks->x, u->tasks->y))
          kept = true;
        if (!kept) {
          const pjednotka q = LeaveContainer(u);
          SetTask(AppendTask(q, 1), 's', p.targets[k].x, p.targets[k].y);
          McsNoteCrateTask(p.slot, u);
          p.targets[k].remain = static_cast<int16_t>(p.targets[k].remain - take);
          skipExhausted();
        }
      } else if (HasCargoToUnload(u, false) && j.place &&
                 (IsPersonUnit(u) || !HasTaskWithTarget(u, j.place, 'v'))) {
        // A vehicle's tasks stay: the deliver task goes behind them, once.
        pjednotka q = u;
        if (IsPersonUnit(u)) q = LeaveContainer(u);
        // Fuel is topped up before unloading when the tank is below a third and the base has more
        // than 10 of the material to spare.
        if (IsVehicleUnit(u) && u->vehicle.engine == 1 && u->vehicle.fuel < u->vehicle.fuelMax / 3 &&
            BaseStore(j.place->building.base, 2) > 10)
          SetTask(AppendTask(q, 1), 'X', 0, 0, j.place);
        SetTask(AppendTask(q, 1), 'v', 0, 0, j.place);
      }
    } else if (IsPersonUnit(u) && (first || k < nt) && j.place) {
      // The first unit of the job is trained as a collector even when there are no targets, the
      // others only while a crate is left for them.
      SendToBuilding(u, j.place, 2);
    }
    first = false;
  }
}

void RunSurveyJob(TMcsJob& j) {
  const pjednotka u = UnitById(j.units[0]);
  if (!u) return;
  // Anyone who isn't a scientist yet is sent to the laboratory first, and a later pass sends him
  // to the deposit.
  if (IsPersonUnit(u) && u->person.class_ == 4) {
    SetTask(AppendTask(LeaveContainer(u), 1), 'M', j.params[0], j.params[1]);
  } else if (j.target) {
    SendToBuilding(u, j.target, 4);
  }
}

void TakeOutOfJob(TMcsJob& j, int32_t id) {
  const auto it = std::find(j.units.begin(), j.units.end(), id);
  if (it != j.units.end()) j.units.erase(it);
}

void RunParkingJob(TPass& p, TMcsJob& j) {
  const TMcSkirmishData& d = *p.d;
  for (int32_t i = 1; i <= d.vehicleList.count; ++i) {
    const pjednotka v = UnitById(d.vehicleList.ids[static_cast<size_t>(i)]);
    // Vehicles that another commander has taken over are not parked.
    if (!IsVehicleUnit(v) || v->side != p.side || v->mcId != 0) continue;
    const int32_t a = ParkingArea(d, v->id);
    if (a == 0 || InArea(v, a)) continue;
    if (v->vehicle.control == 1) {
      const pjednotka driver = v->vehicle.driver;
      if (driver) {
        // A driver belonging to this job takes the vehicle to its area; any other one is told to
        // get out, so that he is free for his own job and a later pass finds a new driver.
        if (std::find(j.units.begin(), j.units.end(), driver->id) != j.units.end()) {
          TakeOutOfJob(j, driver->id);
          const TTaskNode* t = v->tasks;
          // The same move order isn't given twice, so the drive doesn't start afresh with every
          // pass.
          if (!(t && t->code == 'M' && t->x == 0 && !t->target && t->param2 == a))
            SetTask(ReplaceTasks(v, 1), 'M', 0, 0, nullptr, 0, a);
        } else {
          SetTask(ReplaceTasks(v, 1), 'U');
        }
        continue;
      }
      bool boarding = false;
      // Whoever is already on the way to board this vehicle is left to it and taken out of the
      // pool, so that nobody else is sent after him.
      for (int32_t id : j.units) {
        const pjednotka u = UnitById(id);
        if (u && u->tasks && u->tasks->code == 'E' && u->tasks->target == v) {
          TakeOutOfJob(j, id);
          boarding = true;
          break;
        }
      }
      if (boarding || j.units.empty()) continue;
      const pjednotka u = UnitById(j.units[0]);
      j.units.erase(j.units.begin());
      if (!u) continue;
      const pjednotka q = LeaveContainer(u);
      SetTask(AppendTask(q, 1), 'E', 0, 0, v);
      SetTask(AppendTask(q, 1), 'M', 0, 0, nullptr, 0, a);
    } else if (v->vehicle.control == 3 || v->vehicle.control == 5) {
      // Vehicles with these controls get the move order directly, without using up a person.
      SetTask(ReplaceTasks(v, 1), 'M', 0, 0, nullptr, 0, a);
    }
  }
}

void ExecuteJobs(TPass& p) {
  for (TMcsJob& j : p.jobs) {
    // Parking runs without units too, for the vehicles that need no driver.
    if (j.units.empty() && j.kind != 5) continue;
    switch (j.kind) {
      case 0: RunBuildJob(p, j); break;
      case 1: if (j.place) RunFactoryJob(p, j); break;
      case 2: if (j.place) RunLabJob(j); break;
      case 3: RunCrateJob(p, j); break;
      case 4: RunSurveyJob(j); break;
      case 5: RunParkingJob(p, j); break;
      default: break;
    }
  }
}

const char* JobKindName(uint8_t kind) {
  static const char* const names[] = {"build", "factory", "lab", "crates", "survey", "parking"};
  return kind < 6 ? names[kind] : "?";
}

std::vector<std::string> DescribeJobs(const std::vector<TMcsJob>& jobs) {
  std::vector<std::string> out;
  for (const TMcsJob& j : jobs) {
    char line[200];
    std::snprintf(line, sizeof line, "%s place %d target %d step %d prio %.4g cap %d load %d par %d %d %d %d units",
                  JobKindName(j.kind), j.place ? j.place->id : 0, j.target ? j.target->id : 0, j.step, j.priority,
                  j.capacity, j.load, j.params[0], j.params[1], j.params[2], j.params[3]);
    // The unit numbers are added to the string, not the fixed buffer, so a long crew isn't cut
    // off.
    std::string s = line;
    for (int32_t u : j.units) s += " " + std::to_string(u);
    out.push_back(s);
  }
  return out;
}

}  // namespace mcsplan

void McSkirmishTick(int slot) {
  using namespace mcsplan;
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d) return;
  if (++d->passCounter < kMcsPassSteps) return;
  d->passCounter = 0;
  TPass p;
  p.slot = slot;
  p.d = d;
  CollectWorkers(p);
  if (p.side == 0) {
    LastPassLines.erase(d->id);  // no workers, no jobs: the last pass's lines would tell of a plan long gone
    return;
  }
  d->side = static_cast<int16_t>(p.side);
  const uint8_t before = d->needCrates;
  p.apemenAllowed = SideResearched(p.side, kTechApePsych);
  // The order of these calls matters: crate knowledge feeds the targets in BuildJobs, the strategy
  // takes those jobs, and only the purged list is shared out, manned and carried out.
  UpdateCrateLists(p);
  PruneEntryVehicles(*d);
  BuildJobs(p);
  PlanStrategy(p);
  PurgeJobs(p);
  AllocateCapacity(p);
  AssignUnits(p);
  ExecuteJobs(p);
  LastPassLines[d->id] = DescribeJobs(p.jobs);
  // The script hears only of a change: number 0 when crates are known again, a worker's number
  // when they ran out. With no worker to name, the flag is taken back so that a later pass can
  // still raise the event.
  if (d->needCrates != before) {
    if (before) McEvent(kEventMcSNeedCrates, d->id, 0);
    else if (p.neededCrates != 0) McEvent(kEventMcSNeedCrates, d->id, p.neededCrates);
    else d->needCrates = 0;
  }
}

std::vector<std::string> McsDescribeLastJobs(int slot) {
  const auto it = mcsplan::LastPassLines.find(McId(slot));
  return it == mcsplan::LastPassLines.end() ? std::vector<std::string>{} : it->second;
}

void McsForgetLastJobs(int32_t id) { mcsplan::LastPassLines.erase(id); }

bool McsVehicleMatches(const TMcsVehicleEntry& e, const tclovek* v) {
  return e.inUse && mcsplan::Contains(e.chassis, v->vehicle.chassis) && mcsplan::Contains(e.engine, v->vehicle.engine) &&
         mcsplan::Contains(e.control, v->vehicle.control) && mcsplan::Contains(e.weapon, v->vehicle.weapon);
}

void FindSkirmishForUnit(pjednotka v) {
  if (!IsVehicleUnit(v)) return;
  int best = -1;
  int32_t bestDist = 0;
  for (int s = 0; s < McHighestSlotCount(); ++s) {
    const TMcSkirmishData* d = McKind(s) == kMcSkirmish ? McSkirmishData(s) : nullptr;
    if (!d || d->side != v->side) continue;
    const pjednotka depot = UnitById(d->depot);
    // A commander without a depot counts as 1000 away, so it gets the vehicle only if no other is
    // nearer; on a tie the lower slot wins.
    const int32_t dist = d->depot && depot ? HexDistance(depot->x, depot->y, v->x, v->y) : 1000;
    if (best < 0 || dist < bestDist) {
      best = s;
      bestDist = dist;
    }
  }
  if (best < 0) return;
  TMcSkirmishData& d = *McSkirmishData(best);
  auto take = [&d, v](int32_t e) {
    TMcsVehicleEntry& entry = d.vehicles[e];
    IntArrayAddUnique(entry.built, v->id);
    IntArrayAddUnique(d.vehicleList, v->id);
    // The count is taken after the vehicle was added, so the script sees the new total of the
    // entry.
    const int32_t args[4] = {v->id, d.id, entry.built.count, e};
    if (McHooks.raiseScriptEvent) McHooks.raiseScriptEvent(kEventMcSVehicleAdded, args, 4);
  };
  // Entries of the strategy that are still short of vehicles come first, in step order. If none
  // is, the loop below gives the vehicle to the first entry that matches, even beyond its number.
  for (const TMcsStep& s : d.strategy) {
    if (s.code != 3 || s.par32 < 1 || s.par32 > kMcsVehicleEntries) continue;
    const TMcsVehicleEntry& e = d.vehicles[s.par32];
    if (e.built.count < s.par16b && McsVehicleMatches(e, v)) {
      take(s.par32);
      return;
    }
  }
  for (int e = 1; e <= kMcsVehicleEntries; ++e)
    if (McsVehicleMatches(d.vehicles[e], v)) {
      take(e);
      return;
    }
}

void McsNoteCrateTask(int slot, pjednotka u) {
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d || !u) return;
  const TTaskNode* t = u->tasks;
  // The collect task may sit behind the leaving task of the vehicle or building it is in.
  const pjednotka c = IsPersonUnit(u) ? u->person.container : nullptr;
  // A vehicle's queue takes the place of its driver's, since LeaveContainer has put the collect
  // task there.
  if (c && IsVehicleUnit(c) && c->tasks) t = c->tasks;
  for (; t; t = t->next)
    if (t->code == 's') break;
  if (!t) return;
  const int32_t pos = mcsplan::Pack(t->x, t->y);
  // The claimed crate leaves the other lists, so PickCrateTargets doesn't offer it to anyone else
  // until ReleaseCrateClaims lets the claim go.
  IntArrayAddUnique(d->crates[7], pos);
  for (int l = 1; l <= 6; ++l) IntArrayRemove(d->crates[l], pos);
}

}  // namespace zk
