/*
 * Answers what cargo a unit can carry or holds, and turns cargo and salvage into crates on the
 * map. A person holds one kind at a time, while a vehicle keeps amounts in slots 1 to 4 and their
 * total in slot 0, which RecountCargo must refresh after a change. DropCargo lists candidate hexes
 * and tries them in turn, either filling a crate already there or making a new one. Crate sizes
 * count tens of cargo units, so amounts are divided by kLoad on the way in.
 */
#include "engine/behaviour/UCargo.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"

#include <algorithm>

namespace zk {

// The queries for holding, unloading and loading ask this first, so a null unit or one of another
// kind is refused before its cargo fields are read.
bool CanCarryCargo(const tclovek* u) {
  if (!u) return false;
  if (u->kind == kKindPerson) return GetHumanClassType(u) == 2 || u->person.class_ == 16;
  if (u->kind == kKindVehicle) {
    const uint8_t w = u->vehicle.weapon;
    return w == 12 || w == 32 || w == 51;
  }
  return false;
}

// Adds up the four slots instead of reading slot 0, so the result is right even before
// RecountCargo has run.
int32_t VehicleCargoTotal(const tclovek* u) {
  if (!u || u->kind != kKindVehicle) return 0;
  return u->vehicle.cargo[1] + u->vehicle.cargo[2] + u->vehicle.cargo[3] + u->vehicle.cargo[4];
}

bool HasCargoOfKind(const tclovek* u, int32_t k) {
  if (!CanCarryCargo(u) || k < 1 || k > 4) return false;
  if (u->kind == kKindPerson) return u->person.cargoKind == k;
  return u->vehicle.cargo[k] > 0;
}

bool HasCargoToUnload(const tclovek* u, bool withArtifact) {
  if (!CanCarryCargo(u)) return false;
  if (u->kind == kKindPerson) {
    const int32_t kind = u->person.cargoKind;
    return kind > 0 && (kind != kMaterialArtifact || withArtifact);
  }
  const int32_t total = VehicleCargoTotal(u);
  // Without artifacts allowed, something else must be aboard: 30 artifacts out of a total of 30
  // gives false, 20 out of 30 gives true.
  return total > 0 && (withArtifact || u->vehicle.cargo[kMaterialArtifact] < total);
}

// A person must be empty-handed and takes at most 10. A vehicle may mix kinds up to 100 in total,
// so 90 aboard accepts 10 more and 95 does not.
bool CanLoadCargo(const tclovek* u, int32_t amount) {
  if (!CanCarryCargo(u)) return false;
  if (u->kind == kKindPerson) return u->person.cargoKind == 0 && amount <= 10;
  return VehicleCargoTotal(u) + amount <= 100;
}

bool CarriesNoArtifact(const tclovek* u) {
  if (IsPersonUnit(u)) return u->person.cargoKind != kMaterialArtifact;
  if (IsVehicleUnit(u)) return u->vehicle.cargo[kMaterialArtifact] == 0;
  return true;
}

void RecountCargo(pjednotka v) {
  if (!IsVehicleUnit(v)) return;
  v->vehicle.cargo[0] = VehicleCargoTotal(v);
  if (WorldRuleHooks.requestUnitInfoRefresh) WorldRuleHooks.requestUnitInfoRefresh(v);
}

namespace cargo_drop {

constexpr int32_t kEventArtifactDropped = 43;
constexpr int32_t kLoad = 10;
constexpr int32_t kMaxCrateAmount = 50;

pjednotka CrateOnHex(int32_t x, int32_t y) {
  pjednotka c = HexOnMap(x, y) ? HexAt(x, y).unit : nullptr;
  return c && c->kind == kKindCrate ? c : nullptr;
}

// A crate that more material may go into.
bool IsFillableCrate(const tclovek* c) {
  // animState2 holds the crate's size in tens. Artifact crates are never topped up.
  return c && c->crateType != kMaterialArtifact && c->animState2 < kMaxCrateSize;
}

bool MayCreateCrateAt(int32_t x, int32_t y) {
  TCrateCreate rec;
  rec.place = true;
  rec.x = x;
  rec.y = y;
  return CanCreateCrate(rec);
}

// A new crate lying at once, its picture drawn from stream 15.
pjednotka NewCrate(int32_t x, int32_t y, int32_t material, int32_t size, int32_t pool) {
  TCrateCreate rec;
  rec.place = true;
  rec.x = x;
  rec.y = y;
  rec.dir = static_cast<uint8_t>(RandomStream15(6));
  rec.amount = size;
  rec.crateType = static_cast<uint8_t>(material);
  pjednotka c = CreateCrate(rec);
  if (c) c->pool = pool;
  return c;
}

bool IsDyingUnit(const tclovek* u) { return u->dying != 0 || u->lives <= 0; }

void PlaceLoad(pjednotka u, pjednotka crate, int32_t x, int32_t y, int32_t material, int32_t amount) {
  if (crate) {
    crate->animState2 = std::min(kMaxCrateSize, crate->animState2 + amount / kLoad);
    return;
  }
  const int32_t size = amount / kLoad;
  pjednotka c = NewCrate(x, y, material, size, size);
  if (!c) return;
  if (material == kMaterialArtifact) OrderScriptEvent(kEventArtifactDropped, {u->id, size});
  // A new crate remembers the identifier of the unit that dropped it, unless that unit is dying.
  if (!IsDyingUnit(u)) c->action = u->id;
}

// A person gets its six neighbours, starting with the one it faces. A vehicle gets five hexes
// around its rear, first the one straight behind, then pairs further along each side; all lie k
// steps from its centre, and k is larger for footprint kind 4.
void CandidateHexes(const tclovek* u, int32_t (&xs)[6], int32_t (&ys)[6], int32_t& n) {
  const int32_t f = u->dir % 6;
  n = 0;
  if (IsPersonUnit(u)) {
    const int32_t order[6] = {0, 1, 5, 2, 3, 4};
    for (int32_t o : order) {
      const int32_t d = (f + o) % 6;
      xs[n] = u->x + HexDX[d];
      ys[n] = u->y + HexDY[d];
      ++n;
    }
    return;
  }
  const int32_t k = u->footprintKind == 4 ? 3 : 2;
  const int32_t back = (f + 3) % 6, left = (f + 1) % 6, right = (f + 5) % 6;
  const int32_t bx = u->x + k * HexDX[back], by = u->y + k * HexDY[back];
  const int32_t side[5][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}};
  for (const auto& s : side) {
    xs[n] = bx + s[0] * HexDX[left] + s[1] * HexDX[right];
    ys[n] = by + s[0] * HexDY[left] + s[1] * HexDY[right];
    ++n;
  }
}

bool HasSomethingToDrop(const tclovek* u) {
  if (IsPersonUnit(u)) return u->person.cargoKind != 0;
  if (IsVehicleUnit(u)) return VehicleCargoTotal(u) > 0;
  return false;
}

// One hex of a person's drop; true when its load was placed.
bool DropPersonLoad(pjednotka u, int32_t x, int32_t y) {
  pjednotka crate = CrateOnHex(x, y);
  // A crate that is full or holds artifacts counts as no crate, which leaves it to
  // MayCreateCrateAt whether the hex can be used.
  if (!IsFillableCrate(crate)) {
    crate = nullptr;
    if (!MayCreateCrateAt(x, y)) return false;
  } else if (crate->crateType != u->person.cargoKind) {
    return false;
  }
  PlaceLoad(u, crate, x, y, u->person.cargoKind, kLoad);
  u->person.cargoKind = 0;
  u->person.cargoAmount = 0;
  return true;
}

// One hex of a vehicle's drop: the first material with at least 10 (into a crate of its own
// material), at most 50 and at most the room left in the crate.
void DropVehicleLoad(pjednotka u, int32_t x, int32_t y) {
  pjednotka crate = CrateOnHex(x, y);
  if (!IsFillableCrate(crate)) {
    crate = nullptr;
    if (!MayCreateCrateAt(x, y)) return;
  }
  int32_t* cargo = u->vehicle.cargo;
  for (int32_t j = 1; j <= 4; ++j) {
    if (cargo[j] < kLoad || (crate && crate->crateType != j)) continue;
    int32_t amount = std::min(cargo[j], kMaxCrateAmount);
    // Two sizes short of full means room for 20, so a vehicle with 50 of that material puts in 20
    // and keeps 30 for the next hex.
    if (crate) amount = std::min(amount, kLoad * (kMaxCrateSize - crate->animState2));
    cargo[j] -= amount;
    PlaceLoad(u, crate, x, y, j, amount);
    return;
  }
}

}  // namespace cargo_drop

void DropCargo(pjednotka u) {
  using namespace cargo_drop;
  if (!u || !HasSomethingToDrop(u) || !CurrentMap) return;
  int32_t xs[6], ys[6], n;
  CandidateHexes(u, xs, ys, n);
  // Each hex takes at most one load. With 100 of one material and free hexes, 50 goes on the first
  // and 50 on the second, and the loop ends; if the hexes run out first, the rest stays aboard.
  for (int32_t i = 0; i < n && HasSomethingToDrop(u); ++i) {
    if (IsPersonUnit(u)) {
      if (DropPersonLoad(u, xs[i], ys[i])) RecountCargo(u);
    } else {
      DropVehicleLoad(u, xs[i], ys[i]);
      RecountCargo(u);
    }
  }
  u->transport = nullptr;
  if (WorldRuleHooks.requestUnitInfoRefresh) WorldRuleHooks.requestUnitInfoRefresh(u);
}

pjednotka CreateArtifactCrateAt(int32_t column, int32_t row, int32_t size) {
  if (!cargo_drop::MayCreateCrateAt(column, row)) return nullptr;
  return cargo_drop::NewCrate(column, row, kMaterialArtifact, size, 0);
}

// The cut comes before the cap, and an amount of exactly 50 is not cut. Amounts of 700, 200 and 60
// become 350, 40 and 30, and the first is then capped at 300. The fourth amount is left alone.
void ReduceSalvage(TSalvage& salvage) {
  int32_t* a = salvage.amounts;
  if (a[0] > 50) a[0] /= 2;
  if (a[1] > 50) a[1] /= 5;
  if (a[2] > 50) a[2] /= 2;
  a[0] = std::min(a[0], 300);
  a[1] = std::min(a[1], 110);
}

void ScatterMaterialCrates(TSalvage& salvage, int32_t column, int32_t row, int32_t radius) {
  using namespace cargo_drop;
  if (!CurrentMap || radius < 0) return;
  // The limit on attempts ends the search on crowded ground; what was not placed stays in salvage
  // for the caller.
  for (int32_t attempt = 0; attempt < 100; ++attempt) {
    const int32_t x = column + RandomStream6(2 * radius + 1) - radius;
    const int32_t y = row + RandomStream6(2 * radius + 1) - radius;
    // The draws cover a square block of columns and rows, so hexes beyond the radius are rejected
    // here, at the cost of an attempt.
    if (HexDistance(column, row, x, y) > radius || !MayCreateCrateAt(x, y)) continue;
    // Takes the first material with at least 10 left, so one is used up before the next: 120
    // becomes crates of size 5, 5 and 2. Index j counts from 0 and materials from 1, hence j + 1
    // below.
    int32_t j = 0;
    while (j < 4 && salvage.amounts[j] < kLoad) ++j;
    if (j == 4) return;
    const int32_t amount = std::min(salvage.amounts[j], kMaxCrateAmount);
    NewCrate(x, y, j + 1, amount / kLoad, 0);
    salvage.amounts[j] -= amount;
  }
}

}  // namespace zk
