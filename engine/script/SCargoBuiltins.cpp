// Built-ins of bases and their material pools, crates on the map, the loads of carriers and
// which sides know a source.
#include "engine/behaviour/UCargo.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SBuiltinKit.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UWorldHooks.h"

#include <algorithm>

namespace zk {
namespace cargobuiltins {

// Handlers that serve several built-ins compare call.index with these values to pick the variant,
// so a number changed here moves both the registration and that choice.
enum : int32_t {
  kGetBase = 274, kGetResourceType = 275, kAddResourceType = 276, kSetResourceType = 277, kGetEnergy = 278,
  kGetResources = 279, kCanCarry = 280, kCarry = 281, kCanCarryNext = 282, kGetResourceTypeXY = 283,
  kGetResourceAmountXY = 284, kChangeResourceAmountXY = 285, kEraseResourceArea = 286, kGetResourceArea = 287,
  kGetCargoType = 288, kGetCargo = 289, kSetCargo = 290, kAddCargo = 291, kGetListOfCratesInArea = 435,
  kGetResourceVisibility = 440, kSetResourceVisibility = 441, kGetListOfResourcesInArea = 442,
  kCanCarryHowMuch = 466
};

// kMatMulti lies just above the storable materials 1 to 4 and stands for mixed or any cargo. A
// person holds at most kCargoUnit, a vehicle at most kVehicleLoad over its materials together.
constexpr int32_t kMatMulti = 5, kCargoUnit = 10, kVehicleLoad = 100;

MaterialPool* PoolOfBase(int32_t base) { return base >= 1 && base <= BaseCount ? BasePool(base) : nullptr; }

// Returns the address inside the pool, so one lookup serves both reading and changing. Material 4
// has no amount in a pool and gives nullptr, like a missing pool.
int32_t* PoolAmount(MaterialPool* pool, int32_t material) {
  if (!pool) return nullptr;
  switch (material) {
    case 1: return &pool->cans;
    case 2: return &pool->oil;
    case 3: return &pool->siberite;
    default: return nullptr;
  }
}

void GetBaseBuiltin(TBuiltinCall& call) {
  const tclovek* b = kit::ArgUnit(call.I(1));
  kit::Int(call, IsBuildingUnit(b) && b->placed ? b->building.base : 0);
}

void GetResourceTypeBuiltin(TBuiltinCall& call) {
  const int32_t* amount = PoolAmount(PoolOfBase(call.I(1)), call.I(2));
  // -1 marks an unknown base or material, since 0 is a valid amount.
  kit::Int(call, amount ? *amount : -1);
}

// With 40 cans in the pool, an argument of 15 leaves 55 for kAddResourceType and 15 for
// kSetResourceType.
void ChangeResourceTypeBuiltin(TBuiltinCall& call) {
  int32_t* amount = PoolAmount(PoolOfBase(call.I(1)), call.I(2));
  if (!amount) return kit::Bool(call, false);
  *amount = call.index == kAddResourceType ? *amount + call.I(3) : call.I(3);
  kit::Bool(call, true);
}

void GetEnergyBuiltin(TBuiltinCall& call) {
  const MaterialPool* p = PoolOfBase(call.I(1));
  call.result = p ? kit::IntList({p->demand, p->need, p->supply, p->capacity}) : TScriptValue::EmptyList();
}

void GetResourcesBuiltin(TBuiltinCall& call) {
  const MaterialPool* p = PoolOfBase(call.I(1));
  // The four places follow the material numbers 1 to 4; the last is a constant 0 because the pool
  // keeps no fourth amount.
  call.result = p ? kit::IntList({p->cans, p->oil, p->siberite, 0}) : TScriptValue::EmptyList();
}

void CanCarryBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  if (!u) return kit::Bool(call, false);
  switch (call.index) {
    case kCanCarry: return kit::Bool(call, CanCarryCargo(u));
    case kCarry: return kit::Bool(call, HasCargoToUnload(u, true));
    default: return kit::Bool(call, CanLoadCargo(u, kCargoUnit));
  }
}

// The crate on the hex; nullptr outside the map or without one.
pjednotka CrateAt(int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return nullptr;
  pjednotka c = HexAt(x, y).unit;
  return c && c->kind == kKindCrate ? c : nullptr;
}

// animState3 of a crate holds the tick from which it counts: a crate with 500 there is left out of
// sums and lists until RuleTick() reaches 500.
bool CrateLanded(const tclovek* c) { return c->animState3 <= RuleTick(); }

// For a crate, animState2 is the amount. When the hex has no crate, the call's result is not
// written here.
void GetResourceXYBuiltin(TBuiltinCall& call) {
  if (const tclovek* c = CrateAt(call.I(1), call.I(2)))
    kit::Int(call, call.index == kGetResourceTypeXY ? c->crateType : c->animState2);
}

void ChangeResourceAmountXYBuiltin(TBuiltinCall& call) {
  pjednotka c = CrateAt(call.I(1), call.I(2));
  if (!c) return;
  c->animState2 = call.I(3);
  if (call.I(3) == 0) destroy_unit(c, true, false);
}

// The crates standing on the area's hexes, row by row.
std::vector<pjednotka> CratesInArea(const TAreaBitmap& a) {
  // Collecting first and acting later lets EraseResourceAreaBuiltin destroy crates without
  // changing hexes while they are being walked.
  std::vector<pjednotka> crates;
  kit::ForEachAreaHex(a, [&](int32_t x, int32_t y) {
    pjednotka c = HexAt(x, y).unit;
    if (c && c->kind == kKindCrate && c->x == x && c->y == y) crates.push_back(c);
  });
  return crates;
}

// Counts the crates it destroys. Those that have not landed yet are erased as well, while
// GetResourceAreaBuiltin leaves them out of its sum.
void EraseResourceAreaBuiltin(TBuiltinCall& call) {
  const TAreaBitmap* a = kit::AreaCells(call.I(1));
  int32_t n = 0;
  if (a)
    for (pjednotka c : CratesInArea(*a))
      if (c->crateType == call.I(2)) {
        destroy_unit(c, true, false);
        ++n;
      }
  kit::Int(call, n);
}

void GetResourceAreaBuiltin(TBuiltinCall& call) {
  const TAreaBitmap* a = kit::AreaCells(call.I(1));
  int32_t sum = 0;
  if (a)
    for (const tclovek* c : CratesInArea(*a))
      if (c->crateType == call.I(2) && CrateLanded(c)) sum += c->animState2;
  kit::Int(call, sum);
}

void GetListOfCratesInAreaBuiltin(TBuiltinCall& call) {
  const TAreaBitmap* a = kit::AreaCells(call.I(1));
  // One flat list of coordinate pairs: crates on (3,4) and (7,4) give 3, 4, 7, 4.
  std::vector<int32_t> xy;
  if (a)
    for (const tclovek* c : CratesInArea(*a))
      if (CrateLanded(c)) {
        xy.push_back(c->x);
        xy.push_back(c->y);
      }
  call.result = kit::IntList(xy);
}

// The carriers named by the list, in order; elements naming no carrier are null.
std::vector<pjednotka> ListedCarriers(const TScriptValue& list) {
  std::vector<pjednotka> carriers;
  for (int32_t id : ListIntegers(list)) {
    pjednotka u = kit::ArgUnit(id);
    carriers.push_back(CanCarryCargo(u) ? u : nullptr);
  }
  return carriers;
}

void GetCargoTypeBuiltin(TBuiltinCall& call) {
  int32_t result = 0;
  // The first load found gives its material, a further one turns the result into kMatMulti: a
  // vehicle with cans and oil contributes 1, then 2, and ends at 5.
  auto contribute = [&](int32_t material) { result = result == 0 ? material : kMatMulti; };
  for (const tclovek* u : ListedCarriers(call.L(1))) {
    if (result == kMatMulti) break;
    if (!u) continue;
    if (IsPersonUnit(u)) {
      if (u->person.cargoKind > 0) contribute(u->person.cargoKind);
    } else if (VehicleCargoTotal(u) > 0) {
      for (int32_t m = 1; m <= 4; ++m)
        if (u->vehicle.cargo[m] > 0) contribute(m);
    }
  }
  kit::Int(call, result);
}

void GetCargoBuiltin(TBuiltinCall& call) {
  const int32_t material = call.I(2);
  int32_t sum = 0;
  if (material != 0)
    for (const tclovek* u : ListedCarriers(call.L(1))) {
      if (!u) continue;
      if (IsPersonUnit(u)) {
        const bool match = material == kMatMulti ? u->person.cargoKind > 0 : u->person.cargoKind == material;
        if (match) sum += u->person.cargoAmount;
      } else if (material == kMatMulti) {
        sum += VehicleCargoTotal(u);
      } else if (material >= 1 && material <= 4) {
        // The range test above matters because the number comes from the script: cargo has its
        // materials at 1 to 4, and index 0 holds the total that LoadCarrier stores.
        sum += u->vehicle.cargo[material];
      }
    }
  kit::Int(call, sum);
}

void RefreshInfo(const tclovek* u) {
  if (u) RequestUnitInfoRefresh(u, true);
}

// One carrier's new load: set to n, or n added. False when the carrier could not take it all.
bool LoadCarrier(pjednotka u, int32_t material, int32_t n, bool add) {
  if (IsPersonUnit(u)) {
    // A person carries one kind at a time. Adding another kind is refused before anything is
    // written, while setting replaces the old kind.
    if (add && u->person.cargoKind > 0 && u->person.cargoKind != material) return false;
    u->person.cargoKind = material;
    u->person.cargoAmount = add ? u->person.cargoAmount + n : n;
    // Cutting counts as failure though the load is kept: a person with 7 who gets 5 more reaches
    // 12, ends with 10 and returns false.
    if (u->person.cargoAmount <= kCargoUnit) return true;
    u->person.cargoAmount = kCargoUnit;
    return false;
  }
  bool ok = true;
  if (add) {
    const int32_t total = VehicleCargoTotal(u);
    if (total + n > kVehicleLoad) {
      // Only the part that fits is added: at a total of 95, adding 10 becomes adding 5, and the
      // result is false.
      n = kVehicleLoad - total;
      ok = false;
    }
    u->vehicle.cargo[material] += n;
  } else {
    for (int32_t m = 1; m <= 4; ++m) u->vehicle.cargo[m] = m == material ? n : 0;
  }
  // Must come after the material slots have changed, or slot 0 would keep the old total.
  u->vehicle.cargo[0] = VehicleCargoTotal(u);
  return ok;
}

// SetCargo and AddCargo: n above a vehicle's load is cut to it and fails the call.
void CargoBuiltin(TBuiltinCall& call) {
  const bool add = call.index == kAddCargo;
  int32_t material = call.I(2), n = call.I(3);
  if (material >= kMatMulti) return kit::Bool(call, false);
  // Nothing to add counts as success. For SetCargo, a material or an amount below 1 means
  // emptying, which LoadCarrier does when both are 0.
  if (material <= 0 || (add ? n == 0 : n < 1)) {
    if (add) return kit::Bool(call, true);
    material = n = 0;  // SetCargo empties the carriers
  }
  // Judged before the cut, otherwise the excess would go unnoticed: 130 set on an empty vehicle
  // stores 100 and still yields false.
  bool ok = n <= kVehicleLoad;
  n = std::min(n, kVehicleLoad);
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka u = kit::ArgUnit(id);
    if (!CanCarryCargo(u)) {
      // Emptying a unit that cannot carry is no failure. One failing unit does not stop the others
      // from being loaded.
      if (add || n > 0) ok = false;
    } else if (!LoadCarrier(u, material, n, add)) {
      ok = false;
    }
    RefreshInfo(u);
  }
  kit::Bool(call, ok);
}

void CanCarryHowMuchBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  if (!CanCarryCargo(u)) return kit::Int(call, 0);
  // Free room by amount alone: a person with 4 has 6 left, a vehicle with 70 has 30. The kind
  // carried is not considered, so AddCargo with another material can still fail for a person.
  kit::Int(call, IsPersonUnit(u) ? kCargoUnit - u->person.cargoAmount : kVehicleLoad - VehicleCargoTotal(u));
}

// Entries start at 1, which leaves 0 free to mean none. With several entries on one hex the lowest
// number wins.
int32_t FirstEntryAt(int32_t x, int32_t y) {
  for (int32_t i = 1; i <= SpecialHexCount; ++i)
    if (SpecialHexes[i].x == x && SpecialHexes[i].y == y) return i;
  return 0;
}

void ResourceVisibilityBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(3);
  const int32_t entry = FirstEntryAt(call.I(1), call.I(2));
  if (!kit::ValidSide(side) || entry == 0) return kit::Bool(call, false);
  // The flag belongs to the side's sight group, so sides for which RuleSightGroup gives the same
  // value share what is known.
  uint8_t& known = SpecialHexes[entry].known[RuleSightGroup(side)];
  if (call.index == kSetResourceVisibility) known = 1;
  kit::Bool(call, known != 0);
}

void GetListOfResourcesInAreaBuiltin(TBuiltinCall& call) {
  const TAreaBitmap* a = kit::AreaCells(call.I(1));
  std::vector<int32_t> triples;
  if (a)
    kit::ForEachAreaHex(*a, [&](int32_t x, int32_t y) {
      // Scanning the table anew for each hex keeps the triples in the order of the area walk; a
      // hex with two matching entries yields two triples.
      for (int32_t i = 1; i <= SpecialHexCount; ++i) {
        const SpecialHexEntry& e = SpecialHexes[i];
        if (e.x == x && e.y == y && (e.kind == kSpecialOil || e.kind == kSpecialSiberite))
          triples.insert(triples.end(), {x, y, int32_t{e.kind}});
      }
    });
  call.result = kit::IntList(triples);
}

}  // namespace cargobuiltins

void RegisterCargoBuiltins() {
  using namespace cargobuiltins;
  RegisterBuiltinHandler(kGetBase, GetBaseBuiltin);
  RegisterBuiltinHandler(kGetResourceType, GetResourceTypeBuiltin);
  RegisterBuiltinHandler(kAddResourceType, ChangeResourceTypeBuiltin);
  RegisterBuiltinHandler(kSetResourceType, ChangeResourceTypeBuiltin);
  RegisterBuiltinHandler(kGetEnergy, GetEnergyBuiltin);
  RegisterBuiltinHandler(kGetResources, GetResourcesBuiltin);
  for (int32_t n : {kCanCarry, kCarry, kCanCarryNext}) RegisterBuiltinHandler(n, CanCarryBuiltin);
  RegisterBuiltinHandler(kGetResourceTypeXY, GetResourceXYBuiltin);
  RegisterBuiltinHandler(kGetResourceAmountXY, GetResourceXYBuiltin);
  RegisterBuiltinHandler(kChangeResourceAmountXY, ChangeResourceAmountXYBuiltin);
  RegisterBuiltinHandler(kEraseResourceArea, EraseResourceAreaBuiltin);
  RegisterBuiltinHandler(kGetResourceArea, GetResourceAreaBuiltin);
  RegisterBuiltinHandler(kGetCargoType, GetCargoTypeBuiltin);
  RegisterBuiltinHandler(kGetCargo, GetCargoBuiltin);
  RegisterBuiltinHandler(kSetCargo, CargoBuiltin);
  RegisterBuiltinHandler(kAddCargo, CargoBuiltin);
  RegisterBuiltinHandler(kGetListOfCratesInArea, GetListOfCratesInAreaBuiltin);
  RegisterBuiltinHandler(kGetResourceVisibility, ResourceVisibilityBuiltin);
  RegisterBuiltinHandler(kSetResourceVisibility, ResourceVisibilityBuiltin);
  RegisterBuiltinHandler(kGetListOfResourcesInArea, GetListOfResourcesInAreaBuiltin);
  RegisterBuiltinHandler(kCanCarryHowMuch, CanCarryHowMuchBuiltin);
}

}  // namespace zk
