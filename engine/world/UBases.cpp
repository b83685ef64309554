/*
 * Groups buildings into bases around depots, lets them pay from material pools, and works out
 * factory, staffing and power state. A building stores only a base number; that number leads to a
 * base record, which points to a pool that several bases of a side may share. Founding or
 * dissolving a base therefore has to keep the numbers, the records and the pools in step before
 * buildings without a base are assigned again. Power is computed per pool: the recomputation asks
 * each building for its demand, switches plants and factory extensions on or off, and leaves a
 * percentage that the later queries read.
 */
#include "engine/foundation/SRound.h"
#include "engine/world/UBases.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"
#include "engine/world/VehicleCombination.h"

namespace zk {

BaseRecord Bases[kMaxBases + 1];
// Owns the pools, each listed once in 1..PoolCount without gaps; base records only borrow the
// pointers.
MaterialPool* Pools[kMaxBases + 1] = {};
int16_t BaseCount = 0;
int16_t PoolCount = 0;
// When set, computing a factory's power also starts and stops its extensions; when clear, only
// extensions already running are counted.
bool ExtensionOption = false;
// When clear, a new base shares the pool its side already has, if there is one.
bool SeparateBasePools = true;
bool MultipleBasesPerSide = true;
int32_t BaseMaterialReserve = 0;
std::string BaseErrorText;

namespace {

// Gives null for a type outside the table instead of raising ERangeError, so callers can treat 0
// or a stale type as "no building".
const tdefbuilding* Row(int32_t type) {
  return (type >= 1 && decltype(defbuildings.buildings)::Contains(type))
             ? &defbuildings.buildings[type]
             : nullptr;
}

// Positive values are consumption and negative ones production; anything that is not a building
// with a known type counts as 0.
int32_t RowPower(const tclovek* b) {
  const tdefbuilding* r = b && b->kind == kKindBuilding ? Row(b->building.btype) : nullptr;
  return r ? r->power : 0;
}

bool IsExtensionKind(int32_t k) { return k >= 16 && k <= 25; }
bool IsPlantKind(int32_t k) { return k >= kBOilPlant && k <= kBSiberitePlant; }
bool IsLabKind(int32_t k) { return k >= kBLab && k <= kBFullLab; }
bool IsFactoryKind(int32_t k) { return k == kBWorkshop || k == kBFactory; }


bool HasInsideOfClassType(const tclovek* b, int32_t classType) {
  for (int i = 0; i < b->building.insideCount && i < 16; ++i) {
    const tclovek* p = b->building.inside[i];
    const tdefclass* c = ClassRowOf(p);
    if (c && c->classType == classType) return true;
  }
  return false;
}

// Visits buildings in ascending id order, including those not placed, so callbacks test placed
// themselves and "first found" means the lowest id.
template <typename F>
void ForEachBuilding(F&& f) {
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    if (u && u->kind == kKindBuilding) f(u);
  }
}

bool SideHasBase(int32_t side) {
  for (int i = 1; i <= BaseCount; ++i)
    if (Bases[i].side == side) return true;
  return false;
}

MaterialPool* SideLastPool(int32_t side) {
  for (int i = PoolCount; i >= 1; --i)
    if (Pools[i] && Pools[i]->side == side) return Pools[i];
  return nullptr;
}

void StopAction(pjednotka u) {
  u->action = 0;
  u->actionFlag = true;
}

// The producedIn of the four parts being produced.
int32_t PartProducedIn(int32_t part, int32_t number) {
  switch (part) {
    case 0:
      return decltype(defvehicles.chassis)::Contains(number) ? defvehicles.chassis[number].producedIn : -1;
    case 1:
      return decltype(defvehicles.engines)::Contains(number) ? defvehicles.engines[number].producedIn : -1;
    case 2:
      return decltype(defvehicles.controls)::Contains(number) ? defvehicles.controls[number].producedIn : -1;
    default:
      return decltype(defvehicles.weapons)::Contains(number) ? defvehicles.weapons[number].producedIn : -1;
  }
}

uint8_t PartTechnology(int32_t part, int32_t number) {
  switch (part) {
    case 0:
      return decltype(defvehicles.chassis)::Contains(number) ? defvehicles.chassis[number].technology : 0;
    case 1:
      return decltype(defvehicles.engines)::Contains(number) ? defvehicles.engines[number].technology : 0;
    case 2:
      return decltype(defvehicles.controls)::Contains(number) ? defvehicles.controls[number].technology : 0;
    default:
      return decltype(defvehicles.weapons)::Contains(number) ? defvehicles.weapons[number].technology : 0;
  }
}

void RefreshTowerOccupants(const tclovek* tower) {
  for (int i = 0; i < tower->building.insideCount && i < 16; ++i) {
    pjednotka p = tower->building.inside[i];
    if (p && p->kind == kKindPerson && p->person.remoteCount > 0) RefreshRemoteVehicles(p);
  }
}

bool HasLapserField(const tclovek* u) { return u->lapserX != 0; }

// Removes the field before placing it again, so the same call serves both a tower that gained
// power and one that lost it.
void RebuildLapserField(pjednotka u) {
  if (WorldRuleHooks.removeLapserField) WorldRuleHooks.removeLapserField(u);
  if (WorldRuleHooks.moveLapserField) WorldRuleHooks.moveLapserField(u);
}

bool IsLapserTower(const tclovek* b) {
  const int32_t k = BuildingKind(b);
  return b->placed && (k == kBBunker || k == kBTurret) && b->building.turretWeapon == 49;
}

}  // namespace

// Returns the lowest matching row, or 0 if there is none; Row(0) is null, so a failed search then
// costs nothing and has no power.
int32_t FindNationBuildingType(int32_t kind, int32_t nation) {
  for (int32_t t = 1; t <= 100; ++t) {
    const tdefbuilding& r = defbuildings.buildings[t];
    if (r.name.empty() && r.ident.empty()) continue;  // a row the rules never defined
    if (r.kind == kind && r.nation == nation) return t;
  }
  return 0;
}

bool IsDepotKind(int32_t kind) { return kind == kBDepot || kind == kBWarehouse || kind == kBFort; }

MaterialPool* BasePool(int32_t base) {
  return (base >= 1 && base <= BaseCount) ? Bases[base].pool : nullptr;
}

// ---- bases and membership --------------------------------------------------------------------

bool CreateBaseForDepot(pjednotka b) {
  if (!b || b->kind != kKindBuilding) return false;
  if (!IsDepotKind(BuildingKind(b)) || (!MultipleBasesPerSide && SideHasBase(b->side))) {
    b->building.base = 0;
    return true;
  }
  const int32_t n = BaseCount + 1;
  if (n < 1 || n > 100) {
    BaseErrorText = "Fatal error in bases!";
    b->building.base = 0;
    return false;
  }
  if (n > kMaxBases) {
    BaseErrorText = "Too many bases!";
    b->building.base = 0;
    return false;
  }
  // Sharing is decided only here, at founding; changing SeparateBasePools later does not split or
  // merge existing pools.
  MaterialPool* pool = SeparateBasePools ? nullptr : SideLastPool(b->side);
  if (!pool) {
    pool = new MaterialPool{};
    pool->side = b->side;
    Pools[++PoolCount] = pool;
  }
  BaseCount = static_cast<int16_t>(n);
  Bases[n] = BaseRecord{b->side, pool, b};
  b->building.base = static_cast<int16_t>(n);
  // Runs after the record and count are in place, because the search for a base reads both; nearby
  // buildings without a base can now join this one.
  AssignBasesToBuildings();
  return true;
}

void AssignBasesToBuildings() {
  ForEachBuilding([](pjednotka b) {
    if (!b->placed) return;
    // Only buildings with base 0 are assigned, so existing memberships survive every call.
    if (b->building.base == 0) {
      if (MultipleBasesPerSide && IsDepotKind(BuildingKind(b))) {
        // A depot without base (its base could not be founded) stays without one.
        BaseErrorText = "Depot with no base.";
      } else {
        b->building.base = static_cast<int16_t>(BaseIndexOfBuilding(b));
      }
    }
    if (BuildingKind(b) == kBControlTower) RefreshTowerOccupants(b);
  });
}

// Returns 999 for a missing or dying depot, and for one in action 18 unless its type is an upgrade
// of another. A kBWarehouse not in action 18 reaches 8 hexes further: at a distance of 34 it
// returns 26, which still passes the limit of 26.
int32_t DepotReach(const tclovek* depot, int32_t x, int32_t y) {
  if (!depot) return 999;
  const tdefbuilding* r = Row(depot->building.btype);
  if (depot->lives <= kLivesDying || (depot->action == 18 && (!r || r->upgradedFrom == -1)))
    return 999;
  int32_t d = HexDistance(depot->x, depot->y, x, y);
  if (BuildingKind(depot) == kBWarehouse && depot->action != 18) d -= 8;
  return d;
}

// Note that y comes before x in the parameters. An extension ignores distance and takes the base
// of the building two hexes ahead in its facing direction; other types compare the depots of their
// side.
int32_t BaseIndexForSite(int32_t type, int32_t dir, int32_t side, int32_t y, int32_t x) {
  if (IsExtensionKind(BuildingTypeKind(type))) {
    // Brings any direction into 0..5, negative ones included: -1 becomes 5.
    const int d = ((dir % 6) + 6) % 6;
    const int32_t fx = x + 2 * HexDX[d], fy = y + 2 * HexDY[d];
    if (!CurrentMap || IsHexOutsideMap(fx, fy)) return 0;
    const tclovek* f = HexAt(fx, fy).unit;
    return (f && f->kind == kKindBuilding) ? f->building.base : 0;
  }
  int32_t best = 0, bestReach = 0;
  for (int32_t i = 1; i <= BaseCount; ++i) {
    if (Bases[i].side != side) continue;
    const int32_t r = DepotReach(Bases[i].depot, x, y);
    // The first base of the side is always taken. A later one must be nearer and, while the
    // current choice is within 26, hold at least as many cans. With base 1 at reach 20 and 50
    // cans, base 2 at reach 10 with 40 cans loses; were base 1 at reach 30, base 2 would win.
    if (best == 0 ||
        (r < bestReach && (bestReach > 26 || Bases[i].pool->cans >= Bases[best].pool->cans))) {
      best = i;
      bestReach = r;
    }
  }
  // With a single base per side there is no distance limit, so a building joins it from anywhere
  // on the map.
  if (MultipleBasesPerSide && best != 0 && bestReach > 26) return 0;
  return best;
}

int32_t BaseIndexOfBuilding(const tclovek* b) {
  if (!b || b->kind != kKindBuilding) return 0;
  return BaseIndexForSite(b->building.btype, b->dir, b->side, b->y, b->x);
}

void DissolveBaseOfDepot(pjednotka b) {
  if (!b || b->kind != kKindBuilding) return;
  const int32_t base = b->building.base;
  if (base < 1 || base > BaseCount || Bases[base].depot != b) return;
  // A side limited to one base keeps it, with its number and pool, as long as another placed depot
  // belongs to it; only the depot link moves.
  if (!MultipleBasesPerSide) {
    pjednotka other = nullptr;
    ForEachBuilding([&](pjednotka o) {
      if (!other && o != b && o->placed && o->building.base == base && IsDepotKind(BuildingKind(o)))
        other = o;
    });
    if (other) {
      Bases[base].depot = other;
      return;
    }
  }
  MaterialPool* pool = Bases[base].pool;
  bool shared = false;
  for (int32_t i = 1; i <= BaseCount; ++i)
    if (i != base && Bases[i].pool == pool) shared = true;
  if (!shared) {
    // The index is looked up before the delete, and an unlisted pool raises here while nothing has
    // been changed yet.
    const int32_t p = MaterialPoolIndex(pool);
    delete pool;
    for (int32_t i = p; i < PoolCount; ++i) Pools[i] = Pools[i + 1];
    Pools[PoolCount--] = nullptr;
  }
  // Building numbers are corrected together with the record shift below. Dissolving base 2 of 3
  // sets placed members of 2 to 0 and turns 3 into 2, matching the record that moves down.
  ForEachBuilding([&](pjednotka o) {
    if (o == b) return;
    if (o->building.base == base && o->placed) o->building.base = 0;
    else if (o->building.base > base) --o->building.base;
  });
  for (int32_t i = base; i < BaseCount; ++i) Bases[i] = Bases[i + 1];
  Bases[BaseCount--] = BaseRecord{};
  // Gives the old depot a number just past the last base. BasePool returns null for it, and being
  // non-zero it is skipped by the assignment that follows. With 3 bases reduced to 2, it gets 3.
  b->building.base = static_cast<int16_t>(BaseCount + 1);
  AssignBasesToBuildings();
}

// Only draws buildings in: a building whose best base is another one keeps its current number.
void RefreshBaseMembers(int32_t base) {
  if (base < 1 || base > BaseCount) return;
  const int32_t side = Bases[base].side;
  ForEachBuilding([&](pjednotka o) {
    if (!o->placed || o->side != side || IsDepotKind(BuildingKind(o))) return;
    if (BaseIndexOfBuilding(o) == base) o->building.base = static_cast<int16_t>(base);
    if (BuildingKind(o) == kBControlTower) RefreshTowerOccupants(o);
  });
  // All pools are recomputed, since a building that moved here changes the balance of the pool it
  // left.
  RecomputeBasePower(0);
}

// Members other than the depot choose again at once, so they can end up in the same base if it is
// still their best choice.
void ReleaseBaseMembers(int32_t base) {
  if (base < 1 || base > BaseCount) return;
  ForEachBuilding([&](pjednotka o) {
    if (o->placed && o->building.base == base && o != Bases[base].depot) o->building.base = 0;
  });
  AssignBasesToBuildings();
  RecomputeBasePower(0);
}

bool CanBuildingJoinBase(const tclovek* b, int32_t base) {
  if (base < 1 || base > BaseCount || !b || b->kind != kKindBuilding || !b->placed) return false;
  const int32_t k = BuildingKind(b);
  if (b->side != Bases[base].side || b->building.base == base || IsDepotKind(k) ||
      IsExtensionKind(k))
    return false;
  // Equivalent to the limit of 26 used when a base is chosen automatically.
  return DepotReach(Bases[base].depot, b->x, b->y) < 27;
}

bool BuildingBaseChangeable(const tclovek* b) {
  if (!b || b->kind != kKindBuilding) return false;
  const int32_t base = b->building.base;
  if (base < 1 || base > BaseCount || Bases[base].depot == b) return false;
  bool other = false;
  for (int32_t i = 1; i <= BaseCount; ++i)
    if (i != base && Bases[i].side == b->side) other = true;
  if (!other) return false;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (u && u->side == b->side && CanBuildingJoinBase(u, base)) return true;
  }
  return false;
}

// Plain hex distance to the depot, without the adjustments of DepotReach; 9999 when the side has
// no depot.
int32_t DistanceToNearestBase(int32_t side, int32_t x, int32_t y) {
  int32_t best = 9999;
  for (int32_t i = 1; i <= BaseCount; ++i)
    if (Bases[i].side == side && Bases[i].depot)
      best = std::min(best, HexDistance(x, y, Bases[i].depot->x, Bases[i].depot->y));
  return best;
}

int32_t MaterialPoolIndex(const MaterialPool* pool) {
  for (int32_t i = 1; i <= PoolCount; ++i)
    if (Pools[i] == pool) return i;
  throw std::runtime_error("Pool error.");
}

// ---- materials -------------------------------------------------------------------------------

TMaterialAmounts VehicleCombinationCost(int32_t chassis, int32_t engine, int32_t control,
                                        int32_t weapon) {
  TMaterialAmounts c;
  auto add = [&](const auto& rows, int32_t n) {
    using Rows = std::decay_t<decltype(rows)>;
    if (n == 0 || !Rows::Contains(n)) return;
    c.cans += rows[n].cans;
    c.oil += rows[n].oil;
    c.siberite += rows[n].siberium;
  };
  add(defvehicles.chassis, chassis);
  add(defvehicles.engines, engine);
  add(defvehicles.controls, control);
  add(defvehicles.weapons, weapon);
  return c;
}

TMaterialAmounts BuildingTypeCost(int32_t type) {
  const tdefbuilding* r = Row(type);
  return r ? TMaterialAmounts{r->cans, r->oil, r->siberium} : TMaterialAmounts{};
}

namespace {

bool PoolCovers(const MaterialPool* p, const TMaterialAmounts& c) {
  return p && p->cans >= c.cans && p->oil >= c.oil && p->siberite >= c.siberite;
}

void PoolSubtract(MaterialPool* p, const TMaterialAmounts& c) {
  p->cans -= c.cans;
  p->oil -= c.oil;
  p->siberite -= c.siberite;
}

}  // namespace

bool BaseCanAffordVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t base,
                          int32_t weapon) {
  return PoolCovers(BasePool(base), VehicleCombinationCost(chassis, engine, control, weapon));
}

bool PayForVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t base,
                   int32_t weapon) {
  const TMaterialAmounts c = VehicleCombinationCost(chassis, engine, control, weapon);
  // All three materials are tested before any is taken, so a refused payment leaves the pool
  // untouched.
  if (!PoolCovers(BasePool(base), c)) return false;
  PoolSubtract(BasePool(base), c);
  return true;
}

bool PayForWeapon(int32_t weapon, int32_t base) { return PayForVehicle(0, 0, 0, base, weapon); }

bool BaseCanAffordBuilding(int32_t type, int32_t base, TMaterialAmounts& extra, bool pay) {
  const TMaterialAmounts c = BuildingTypeCost(type);
  // A free type succeeds before the base is looked up, so it can be built even where there is no
  // pool.
  if (c.cans == 0 && c.oil == 0 && c.siberite == 0) return true;
  MaterialPool* p = BasePool(base);
  if (!p) return false;
  if (p->cans + extra.cans < c.cans || p->oil + extra.oil < c.oil ||
      p->siberite + extra.siberite < c.siberite)
    return false;
  if (pay) {
    // The extra stock is used up first and the pool pays the rest. For a cost of 50, extra 30
    // drops to 0 and the pool loses 20; extra 80 drops to 30 and the pool loses nothing.
    auto take = [](int32_t& store, int32_t& ex, int32_t cost) {
      if (ex < cost) {
        store -= cost - ex;
        ex = 0;
      } else {
        ex -= cost;
      }
    };
    take(p->cans, extra.cans, c.cans);
    take(p->oil, extra.oil, c.oil);
    take(p->siberite, extra.siberite, c.siberite);
  }
  return true;
}

bool PayForBuilding(int32_t type, int32_t base, TMaterialAmounts& extra) {
  return BaseCanAffordBuilding(type, base, extra, true);
}

void AddToBasePool(int32_t base, const TMaterialAmounts& a) {
  MaterialPool* p = BasePool(base);
  if (!p) return;
  p->cans += a.cans;
  p->oil += a.oil;
  p->siberite += a.siberite;
}

TMaterialValue BuildingTotalCost(const tclovek* b, double factor) {
  TMaterialValue v;
  if (!b || b->kind != kKindBuilding) return v;
  TMaterialAmounts c = BuildingTypeCost(b->building.btype);
  const tdefbuilding* r = Row(b->building.btype);
  // A laboratory adds the cans of its two fitted kinds, while another upgraded building adds the
  // cans of the type it was upgraded from, found for the same nation.
  if (IsLabKind(BuildingKind(b))) {
    for (int32_t t : {int32_t{b->building.labKind1}, int32_t{b->building.labKind2}})
      if (BuildingTypeKind(t) >= 10) c.cans += BuildingTypeCost(t).cans;
  } else if (r && r->upgradedFrom != -1) {
    c.cans += BuildingTypeCost(FindNationBuildingType(r->upgradedFrom, b->nation)).cans;
  }
  v.cans = RoundHalfEven(c.cans * factor);
  v.oil = RoundHalfEven(c.oil * factor);
  v.siberite = RoundHalfEven(c.siberite * factor);
  v.total = v.cans + v.oil + v.siberite;
  // Cleared only after being added to total, so the value of oil and siberite is found there
  // alone.
  v.oil = v.siberite = 0;
  return v;
}

TMaterialValue VehicleMaterialValue(int32_t chassis, int32_t engine, int32_t control,
                                    double factor, int32_t weapon) {
  const TMaterialAmounts c = VehicleCombinationCost(chassis, engine, control, weapon);
  TMaterialValue v;
  // This total is the full sum before the factor is applied, unlike in BuildingTotalCost, where it
  // adds the scaled amounts.
  v.total = c.cans + c.oil + c.siberite;
  v.cans = RoundHalfEven(c.cans * factor);
  v.oil = c.oil;
  v.siberite = RoundHalfEven(c.siberite * factor);
  return v;
}

// Rotates the footprint of the type to dir and sums the crates standing on it, ten units per step
// of animState2: a value of 3 adds 30. The result is all zeros for an unknown type or without a
// map.
void CratesUnderBuilding(int32_t type, int32_t dir, int32_t x, int32_t y, int32_t amounts[5]) {
  for (int i = 0; i < 5; ++i) amounts[i] = 0;
  const tdefbuilding* r = Row(type);
  if (!r || !CurrentMap) return;
  for (const HexOffset& o : r->shape.pairs) {
    int c = 0, rr = 0;
    RotateHexOffset(o.x, o.y, dir, c, rr);
    const int hx = x + c, hy = y + rr;
    if (IsHexOutsideMap(hx, hy)) continue;
    const tclovek* u = HexAt(hx, hy).unit;
    if (u && u->kind == kKindCrate && u->crateType <= 3) amounts[u->crateType] += 10 * u->animState2;
  }
}

// ---- factories -------------------------------------------------------------------------------

void ExtensionSlotHex(int32_t x, int32_t y, int32_t dir, int32_t place, int32_t& sx,
                      int32_t& sy, int32_t& sdir) {
  // Indexed by place 1..5; entry 0 is filler. The facing is always three directions on from the
  // direction outwards. For dir 5 and place 4 the slot lies 4 steps along direction 4 and faces
  // direction 1.
  static constexpr int kAlong[6] = {0, 2, 4, 1, 5, 3};
  static constexpr int kSteps[6] = {0, 3, 3, 4, 4, 4};
  static constexpr int kFace[6] = {0, 5, 1, 4, 2, 0};
  place = std::clamp(place, 1, 5);
  const int along = (dir + kAlong[place]) % 6;
  sx = x + HexDX[along] * kSteps[place];
  sy = y + HexDY[along] * kSteps[place];
  sdir = (dir + kFace[place]) % 6;
}

// On entry x and y are the wanted hex; on success they and dir become the nearest slot of the
// nearest matching factory. Both the factory and the slot must lie within 10 hexes. On null the
// arguments are unchanged.
pjednotka FindExtensionSlot(int32_t& x, int32_t& y, int32_t& dir, int32_t nation,
                            int32_t side) {
  pjednotka best = nullptr;
  int32_t bestDist = 0;
  ForEachBuilding([&](pjednotka f) {
    if (!f->placed || BuildingKind(f) != kBFactory || f->nation != nation ||
        (side != 0 && f->side != side))
      return;
    const int32_t d = HexDistance(f->x, f->y, x, y);
    if (!best || d < bestDist) {
      best = f;
      bestDist = d;
    }
  });
  if (!best || bestDist > 10) return nullptr;
  int32_t bx = 0, by = 0, bd = 0, placeDist = 0;
  bool found = false;
  for (int32_t place = 1; place <= 5; ++place) {
    int32_t sx, sy, sd;
    ExtensionSlotHex(best->x, best->y, best->dir, place, sx, sy, sd);
    const int32_t d = HexDistance(sx, sy, x, y);
    if (!found || d < placeDist) {
      found = true;
      placeDist = d;
      bx = sx;
      by = sy;
      bd = sd;
    }
  }
  if (placeDist > 10) return nullptr;
  x = bx;
  y = by;
  dir = bd;
  return best;
}

void LinkFactoryExtensions(int32_t side) {
  // Back links are cleared in a pass of their own; clearing them during the second pass could
  // erase links just made. In an extension, entry 0 points to its factory; in a factory, entries 0
  // to 4 stand for places 1 to 5.
  ForEachBuilding([&](pjednotka e) {
    if (e->placed && (side == 0 || e->side == side) && IsExtensionKind(BuildingKind(e)))
      e->building.linkedExtensions[0] = nullptr;
  });
  ForEachBuilding([&](pjednotka f) {
    if (!f->placed || (side != 0 && f->side != side)) return;
    const int32_t k = BuildingKind(f);
    if (k == kBWorkshop) {
      for (auto& l : f->building.linkedExtensions) l = nullptr;
    } else if (k == kBFactory) {
      for (int32_t place = 1; place <= 5; ++place) {
        pjednotka& link = f->building.linkedExtensions[place - 1];
        link = nullptr;
        if (!CurrentMap) continue;
        int32_t sx, sy, sd;
        ExtensionSlotHex(f->x, f->y, f->dir, place, sx, sy, sd);
        if (IsHexOutsideMap(sx, sy)) continue;
        pjednotka e = HexAt(sx, sy).unit;
        if (e && e->kind == kKindBuilding && e->side == f->side && e->nation == f->nation &&
            IsExtensionKind(BuildingKind(e)) && (e->action == 0 || e->action == 23)) {
          link = e;
          e->building.linkedExtensions[0] = f;
        }
      }
    }
  });
}

bool FactoryHasExtension(const tclovek* b, int32_t kind) {
  const int32_t own = BuildingKind(b);
  if (!IsFactoryKind(own)) return false;
  // A part that names no building needs no extension.
  if (kind < 0 || kind == own || kind == 0 || kind == 2) return true;
  // Only a kBFactory can have extensions, so a workshop makes just the parts accepted above.
  if (own != kBFactory) return false;
  for (const tclovek* e : b->building.linkedExtensions)
    if (e && BuildingKind(e) == kind && e->action != 18) return true;
  return false;
}

bool BaseHasFactoryWithExtension(int32_t base, int32_t kind, int32_t nation) {
  bool found = false;
  ForEachBuilding([&](pjednotka f) {
    if (!found && f->placed && f->building.base == base && f->nation == nation &&
        IsFactoryKind(BuildingKind(f)) && RuleUnitUsable(f) && FactoryHasExtension(f, kind))
      found = true;
  });
  return found;
}

pjednotka FindBaseFactory(const tclovek* b, int32_t weapon) {
  if (!b || b->kind != kKindBuilding || b->building.base == 0) return nullptr;
  const int32_t need = PartProducedIn(3, weapon);
  pjednotka found = nullptr;
  ForEachBuilding([&](pjednotka f) {
    if (!found && f->placed && f->building.base == b->building.base && f->nation == b->nation &&
        IsFactoryKind(BuildingKind(f)) && RuleUnitUsable(f) && FactoryHasExtension(f, need))
      found = f;
  });
  return found;
}

// Note that weapon comes before control here. The range tests come first because the nation tests
// index the tables directly, where a bad number would raise ERangeError.
bool FactoryCanBuildVehicle(const tclovek* f, int32_t chassis, int32_t engine, int32_t weapon,
                            int32_t control) {
  if (!IsFactoryKind(BuildingKind(f))) return false;
  if (!decltype(defvehicles.chassis)::Contains(chassis) ||
      !decltype(defvehicles.weapons)::Contains(weapon) ||
      !decltype(defvehicles.engines)::Contains(engine) ||
      !decltype(defvehicles.controls)::Contains(control))
    return false;
  if (!CheckVehicleCombination(chassis, engine, control, weapon).fits) return false;
  if (defvehicles.chassis[chassis].nation != f->nation ||
      defvehicles.weapons[weapon].nation != f->nation)
    return false;
  const int32_t parts[4] = {chassis, engine, control, weapon};
  for (int part = 0; part < 4; ++part) {
    const uint8_t tech = PartTechnology(part, parts[part]);
    // Technology 0 means the part needs no research.
    if (tech != 0 && !RuleResearched(f->side, tech)) return false;
    if (!FactoryHasExtension(f, PartProducedIn(part, parts[part]))) return false;
  }
  return true;
}

// Returns the factory's own power plus that of its working extensions. With ExtensionOption set it
// also changes their state: one whose kind makes a part of the current vehicle is started, any
// other running one is stopped.
int32_t FactoryWorkPower(pjednotka f) {
  if (f->action != 23) {
    if (ExtensionOption) StopFactoryExtensions(f);
    return 0;
  }
  int32_t power = RowPower(f);
  for (pjednotka e : f->building.linkedExtensions) {
    if (!e || !RuleUnitUsable(e) || BuildingKind(f) != kBFactory) continue;
    if (ExtensionOption) {
      bool needed = false;
      for (int part = 0; part < 4; ++part)
        if (PartProducedIn(part, f->building.construct[part]) == BuildingKind(e)) needed = true;
      if (needed) {
        power += RowPower(e);
        if (e->action != 23) SetUnitAction(e, 23, 5, 10);
      } else if (e->action == 23) {
        StopAction(e);
      }
    } else if (e->action == 23) {
      power += RowPower(e);
    }
  }
  return power;
}

void StopFactoryExtensions(pjednotka f) {
  if (!ExtensionOption || BuildingKind(f) != kBFactory) return;
  for (pjednotka e : f->building.linkedExtensions)
    if (e && e->action == 23) StopAction(e);
}

// ---- power and work --------------------------------------------------------------------------

bool BuildingHasStaff(const tclovek* b) {
  const int32_t k = BuildingKind(b);
  if (IsFactoryKind(k) || k == kBControlTower) return HasInsideOfClassType(b, 3);
  if (IsLabKind(k)) return HasInsideOfClassType(b, 4);
  if (k == kBBunker) return b->building.turretWeapon != 0 && b->building.insideCount > 0;
  if (k == kBTurret) return b->building.turretWeapon != 0;
  return true;
}

bool BuildingCanWork(const tclovek* b) {
  const int32_t k = BuildingKind(b);
  if (IsFactoryKind(k)) {
    if (b->action == 23) {
      for (int part = 0; part < 4; ++part)
        if (!FactoryHasExtension(b, PartProducedIn(part, b->building.construct[part])))
          return false;
      // Control 5 needs the apemanInside hook to agree during the first quarter of the work: with
      // actionTotal 400 the test applies up to actionDone 99 and ends at 100. Without a hook the
      // building cannot work in that phase.
      if (b->building.construct[2] == 5 && b->actionDone * 4 < b->actionTotal &&
          !(WorldRuleHooks.apemanInside && WorldRuleHooks.apemanInside(b)))
        return false;
    }
    return HasInsideOfClassType(b, 3);
  }
  if (IsLabKind(k)) {
    const int32_t r = b->building.research;
    if (b->action == 26 && decltype(deftech)::Contains(r)) {
      const int32_t lab = deftech[r].lab;
      // These laboratories need someone of class type 6 in addition to the class type 4 required
      // below.
      if ((lab == 2 || lab == 3 || lab == 4 || lab == 11) && !HasInsideOfClassType(b, 6))
        return false;
    }
    return HasInsideOfClassType(b, 4);
  }
  if (k == kBBunker) return b->building.turretWeapon != 0 && b->building.insideCount > 0;
  if (k == kBTurret) return b->building.turretWeapon != 0;
  if (k == kBControlTower) return HasInsideOfClassType(b, 3);
  return true;
}

bool BaseLacksPower(int32_t base) {
  const MaterialPool* p = BasePool(base);
  return !p || p->percent == 0;
}

// The demand is asked for only if the building can work. That call can start or stop factory
// extensions when ExtensionOption is set, so this query is not always free of side effects.
bool BuildingIsOperational(pjednotka b) {
  return BuildingCanWork(b) && !(BuildingPowerDemand(b) > 0 && BaseLacksPower(b->building.base));
}

bool IsUnitPowered(const tclovek* u) {
  if (!u) return false;
  if (u->kind != kKindBuilding) return true;
  const MaterialPool* p = BasePool(u->building.base);
  // Tests whether the pool has any plant capacity, not whether supply meets demand.
  return p && p->capacity > 0;
}

// The random stream advances only for 1 to 99 percent; full or absent power is decided without a
// draw, so adding one would shift the later numbers of that stream.
bool BasePowerRoll(int32_t base) {
  const MaterialPool* p = BasePool(base);
  if (!p || p->percent == 0) return false;
  if (p->percent >= 100) return true;
  return RandomStream6(100) < p->percent;
}

// The need at full use, whatever the building is doing now; BuildingPowerDemand gives the present
// figure.
int32_t BuildingPowerNeed(const tclovek* b) {
  const int32_t power = RowPower(b);
  if (power < 1) return 0;
  const int32_t k = BuildingKind(b);
  if (k == kBFactory) {
    int32_t sum = power, linked = 0, smallest = 0;
    for (const tclovek* e : b->building.linkedExtensions) {
      if (!e) continue;
      const int32_t ep = RowPower(e);
      smallest = linked == 0 ? ep : std::min(smallest, ep);
      ++linked;
      sum += ep;
    }
    // A vehicle has four parts, so five extensions of different kinds are never all needed at
    // once. A factory of 10 with extensions 5, 5, 5, 5 and 3 sums to 33 and needs 30.
    if (linked == 5) sum -= smallest;
    return sum;
  }
  if (IsLabKind(k)) {
    auto p = [](int32_t type) {
      const tdefbuilding* r = Row(type);
      return r ? r->power : 0;
    };
    return std::max(p(b->building.labKind1), p(b->building.labKind2));
  }
  return power;
}

int32_t BuildingPowerDemand(pjednotka b) {
  const int32_t k = BuildingKind(b);
  if (k == kBFactory) {
    if (b->action == 23 && BuildingCanWork(b)) return FactoryWorkPower(b);
    StopFactoryExtensions(b);
    return 0;
  }
  if (IsLabKind(k)) {
    if (b->action != 26 || !BuildingCanWork(b)) return 0;
    const int32_t r = b->building.research;
    if (r == 0 || !decltype(deftech)::Contains(r)) return 50;
    const tdefbuilding* lab = Row(FindNationBuildingType(deftech[r].lab, b->nation));
    return lab ? lab->power : 0;
  }
  if (k == kBBunker || k == kBTurret)
    return BuildingHasStaff(b) ? RowPower(b) * b->building.turretActive : 0;
  if (k == kBControlTower) return BuildingHasStaff(b) ? RowPower(b) : 0;
  return b->action == 23 ? RowPower(b) : 0;
}

// The row's negative power marks a producer, but only kBOilPlant uses its size; the other two
// plants take their output from side-dependent rule parameters.
int32_t BuildingPowerSupply(const tclovek* b) {
  const int32_t power = RowPower(b);
  if (power >= 0) return 0;
  switch (BuildingKind(b)) {
    case kBSiberitePlant: return RuleParameter(23, b->side);
    case kBSolarPlant: return RuleParameter(50, b->side);
    case kBOilPlant: return -power;
    default: return 0;
  }
}

int32_t BuildingPowerSupplyNow(const tclovek* b) {
  return b && b->action == 28 ? BuildingPowerSupply(b) : 0;
}

// Works in two passes: the first totals capacity and demand and puts oil and solar plants on
// standby (action 31), the second turns them back to action 28 as far as demand requires.
void RecomputePoolPower(MaterialPool* pool) {
  if (!pool) return;
  const int32_t oldCapacity = pool->capacity;
  pool->demand = pool->need = pool->supply = pool->capacity = 0;
  int32_t solar = 0;
  bool lapser = false, tower = false;
  auto inPool = [&](const tclovek* b) { return BasePool(b->building.base) == pool; };
  ForEachBuilding([&](pjednotka b) {
    if (!b->placed || b->lives <= kLivesDying || !inPool(b)) return;
    const int32_t k = BuildingKind(b);
    if (IsPlantKind(k)) {
      if (b->action == 0) SetUnitAction(b, 28, 1, (b->building.level + 10) * 4);
      if (b->action != 28 && b->action != 31) return;
      const int32_t value = BuildingPowerSupply(b);
      // Standby plants count towards capacity too, so it shows what the pool could supply, while
      // supply holds what is running.
      pool->capacity += value;
      if (k == kBOilPlant) {
        b->action = 31;
      } else if (k == kBSolarPlant) {
        b->action = 31;
        solar += value;
      } else {
        pool->supply += value;
      }
    } else if (RowPower(b) > 0 && b->action != 18 && b->action != 29 && !IsExtensionKind(k)) {
      pool->need += BuildingPowerNeed(b);
      // Switched on for this one call so that factories start and stop their extensions, then put
      // back to the caller's setting.
      const bool option = ExtensionOption;
      ExtensionOption = true;
      pool->demand += BuildingPowerDemand(b);
      ExtensionOption = option;
      if (b->building.turretWeapon == 49 || RuleTimeLapser(b)) lapser = true;
      if (k == kBControlTower) tower = true;
    }
  });
  // What oil plants must cover once all solar output is counted. With demand 100, supply 40 and
  // solar 30 it is 30, so two oil plants of 20 are started and a third stays on standby, whichever
  // order the ids have.
  int32_t shortfall = std::max(0, pool->demand - (pool->supply + solar));
  for (int32_t id = 1; id <= UnitCount && pool->supply < pool->demand; ++id) {
    pjednotka b = UnitTable[id];
    if (!b || b->kind != kKindBuilding || !b->placed || !inPool(b) || b->action != 31) continue;
    const int32_t k = BuildingKind(b);
    if (!IsPlantKind(k)) continue;
    const int32_t value = BuildingPowerSupply(b);
    if (k == kBOilPlant) {
      if (shortfall <= 0) continue;
      b->action = 28;
      pool->supply += value;
      shortfall -= value;
    } else {
      b->action = 28;
      pool->supply += value;
    }
  }
  // Rounded down, so any shortage stays below 100: 45 of 60 gives 75, and 199 of 200 gives 99.
  // With supply and demand both 0 no division takes place and the result is 100.
  pool->percent = pool->supply < pool->demand
                      ? static_cast<uint8_t>(pool->supply * 100 / pool->demand)
                      : 100;
  // Fields are rebuilt only when capacity changes between zero and non-zero.
  if (lapser && ((oldCapacity == 0) != (pool->capacity == 0))) {
    ForEachBuilding([&](pjednotka b) {
      if (IsLapserTower(b) && inPool(b)) RebuildLapserField(b);
    });
  }
  if (tower) {
    ForEachBuilding([&](pjednotka b) {
      if (BuildingKind(b) == kBControlTower && inPool(b)) RefreshTowerOccupants(b);
    });
  }
}

// Base 0 means all bases. Nothing is done while a map is loading.
void RecomputeBasePower(int32_t base) {
  if (MapLoadingFlag || base < 0 || base > BaseCount) return;
  if (base > 0) {
    RecomputePoolPower(Bases[base].pool);
  } else {
    for (int32_t i = 1; i <= BaseCount; ++i) RecomputePoolPower(Bases[i].pool);
  }
  // Catches towers whose field disagrees with their power, such as one that has just lost its base
  // and so belongs to no pool. It has to follow the pool pass because it reads the new capacity.
  ForEachBuilding([](pjednotka b) {
    if (!IsLapserTower(b)) return;
    const MaterialPool* p = BasePool(b->building.base);
    const bool field = HasLapserField(b);
    if ((!p && field) || (p && p->capacity == 0 && field) || (p && p->capacity > 0 && !field))
      RebuildLapserField(b);
  });
  RebuildStatusMarkers();
}

void ResetBases() {
  for (int32_t i = 1; i <= kMaxBases; ++i) {
    // Pools are freed through their own table, where each appears once; going through the base
    // records would delete a shared pool twice.
    delete Pools[i];
    Pools[i] = nullptr;
    Bases[i] = BaseRecord{};
  }
  BaseCount = 0;
  PoolCount = 0;
  ExtensionOption = false;
  SeparateBasePools = true;
  MultipleBasesPerSide = true;
  BaseErrorText.clear();
}

}  // namespace zk
