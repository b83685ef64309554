#include "engine/behaviour/UOrderTypes.h"

#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UBases.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace {

bool IsCrate(const tclovek* u) { return u && u->kind == kKindCrate; }

bool IsPersonOrVehicle(const tclovek* u) { return IsPersonUnit(u) || IsVehicleUnit(u); }
bool UnderConstruction(const tclovek* u) { return u->action == kActionUnderConstruction; }

const ObstacleRecord* EnvironmentAt(int32_t c, int32_t r) {
  return IsHexOutsideMap(c, r) ? nullptr : HexAt(c, r).environment;
}

bool EnvironmentCanBeDestroyed(const ObstacleRecord* e) {
  using Sets = decltype(defenviroments.sets);
  return e && Sets::Contains(e->type) && defenviroments.sets[e->type].destroy;
}

// The hex is on the map and free of environment objects.
bool OpenHex(int32_t c, int32_t r) { return !IsHexOutsideMap(c, r) && !HexAt(c, r).environment; }

// The crate lying on the hex, if any.
const tclovek* CrateAt(int32_t c, int32_t r) {
  if (IsHexOutsideMap(c, r)) return nullptr;
  const tclovek* u = HexAt(c, r).unit;
  return IsCrate(u) ? u : nullptr;
}

bool ShapeHolds(const HexList* shape, int32_t c, int32_t r) {
  if (!shape) return false;
  for (const HexOffset& h : shape->pairs)
    if (h.x == c && h.y == r) return true;
  return false;
}

// Remembered buildings (kind 1) and crates (kind 2) under the fog; see the order types 43, 44, 51.
bool RememberedAt(int32_t& c, int32_t& r, const tclovek* actor, int32_t type) {
  if (IsHexOutsideMap(c, r) || HexAt(c, r).fogObjectMark == 0) return false;
  const int32_t count = FogImageCount();
  for (int32_t i = 0; i < count; ++i) {
    TFogImageView image;
    if (!FogImageAt(i, image)) continue;
    if (type == kOrderCollectRemembered) {
      if (image.kind == 2 && image.x == c && image.y == r) return true;
      continue;
    }
    if (image.kind != 1 || !image.unit || HexDistance(image.x, image.y, c, r) > 3 || !ShapeHolds(image.shape, c, r))
      continue;
    if (type == kOrderAttackRemembered) {
      if (SideAttitude(actor->side, image.unit->side) != 2) continue;
      c = image.x;
      r = image.y;
      return true;
    }
    // Engineer to a remembered building: the first image that holds the hex decides.
    const int32_t kind = BuildingKindOf(image.unit);
    c = image.x;
    r = image.y;
    return image.unit->side != actor->side && kind != 31 && kind != 32;
  }
  return false;
}

// A remembered crate lies on the hex (a right click there picks it up).
bool RememberedCrateAt(int32_t c, int32_t r) {
  const int32_t count = FogImageCount();
  for (int32_t i = 0; i < count; ++i) {
    TFogImageView image;
    if (FogImageAt(i, image) && image.kind == 2 && image.x == c && image.y == r) return true;
  }
  return false;
}

// Transport orders 12..15: material 1..3, or 0 for any.
bool CanTransport(const tclovek* a, const tclovek* t, int32_t c, int32_t r, int32_t material) {
  if (!t) {
    const tclovek* crate = CrateAt(c, r);
    return CanCarryCargo(a) && crate && (material == 0 || crate->crateType == material);
  }
  if (!CanCarryCargo(a) && !IsStoreBuilding(a)) return false;
  if (IsStoreBuilding(t)) return IsFriendSide(a, t) && t != a && !UnderConstruction(t);
  return IsCrate(t) && (material == 0 || t->crateType == material);
}

bool ArtifactAllowed(const tclovek* a, const tclovek* t) {
  const int32_t mode = ArtifactMode(a->side, ChosenArtifactSlot());
  if (!t) return mode == 3;
  if (mode != 4 && (mode < 8 || mode > 15)) return false;
  if (mode >= 8) {
    switch ((mode - 8) % 4) {
      case 1: if (!IsPersonUnit(t)) return false; break;
      case 2: if (!IsVehicleUnit(t)) return false; break;
      case 3: if (!IsBuildingUnit(t)) return false; break;
      default: break;
    }
  }
  if (mode >= 8 && mode <= 11) return IsFriendSide(a, t);
  if (mode >= 12) return IsHostileUnit(a, t);
  return true;
}

bool ExtensionAttachedToFactory(const tclovek* t) {
  const int32_t k = BuildingKindOf(t);
  return k >= 16 && k <= 25 && t->building.linkedExtensions[0] != nullptr;
}

bool OnHex(const tclovek* a, int32_t& c, int32_t& r, int32_t type) {
  switch (type) {
    case kOrderMove: case kOrderAttack: case kOrderDelayedCharge: case kOrderRemoteCharge:
      return OpenHex(c, r);
    case kOrderRemoteVehicle:
      return IsVehicleUnit(a) && a->vehicle.remoteDriver != nullptr;
    case kOrderTransportCans: return CanTransport(a, nullptr, c, r, 1);
    case kOrderTransportOil: return CanTransport(a, nullptr, c, r, 2);
    case kOrderTransportSiberite: return CanTransport(a, nullptr, c, r, 3);
    case kOrderTransportAny: return CanTransport(a, nullptr, c, r, 0);
    case kOrderSpaceShift: case kOrderTimeShift:
      return true;
    case kOrderTeleportExit:
      return IsPersonUnit(a) && a->person.class_ == 4;
    case kOrderHiddenCamera:
      return EnvironmentCanBeDestroyed(EnvironmentAt(c, r));
    case kOrderContaminate:
      return IsArabianScientist(a) && GetMineStateAt(c, r, a->side) == 2;
    case kOrderAttackRemembered: case kOrderCollectRemembered:
      return RememberedAt(c, r, a, type);
    case kOrderAttackGround:
      return OpenHex(c, r) && HexAt(c, r).sightCount[SightGroupOf(a->side)] >= 0;
    case kOrderUseArtifact:
      return ArtifactAllowed(a, nullptr);
    case kOrderEngineerToRemembered:
      return IsPersonUnit(a) && a->person.class_ == 2 && RememberedAt(c, r, a, type);
    default:
      return false;
  }
}

bool OnTarget(const tclovek* a, const tclovek* t, int32_t type, bool friendship, bool queued) {
  const bool friendly = IsFriendSide(a, t);
  const bool friendAsked = !friendship || friendly;
  switch (type) {
    case kOrderMove: case kOrderDelayedCharge: case kOrderRemoteCharge: case kOrderAttackGround:
      return true;
    case kOrderAttack:
      return queued || !(IsPersonUnit(t) && t->person.container);
    case kOrderHeal:
      return IsAbleScientist(a) && CanBeHealed(t) && (friendAsked || IsTiger(t) || IsChassis31Vehicle(t));
    case kOrderRepairVehicle:
      return IsAbleMechanic(a) && IsDamagedVehicle(t) && friendAsked;
    case kOrderRepairBuilding:
      return CanRepairBuilding(a, t) && BuildingNeedsRepair(t, a) && friendAsked;
    case kOrderTameApeman:
      return CanTame(a, t) && GetHumanClassType(t) == 6;
    case kOrderTransportCans: return CanTransport(a, t, 0, 0, 1);
    case kOrderTransportOil: return CanTransport(a, t, 0, 0, 2);
    case kOrderTransportSiberite: return CanTransport(a, t, 0, 0, 3);
    case kOrderTransportAny: return CanTransport(a, t, 0, 0, 0);
    case kOrderSpaceShift: case kOrderTimeShift:
      return IsPersonOrVehicle(t);
    case kOrderRefuel:
      return HasCargoOfKind(a, 2) && NeedsRefuel(t) && t != a && friendAsked;
    case kOrderPushVehicle:
      return IsPersonUnit(a) && GetHumanClassType(a) == 3 && IsPushableVehicle(t);
    case kOrderBoardVehicle: {
      if (!IsPersonUnit(a) || !CanVehicleTakeHuman(t, a)) return false;
      const pjednotka c = a->person.container;
      return (!c || IsBuildingUnit(c)) && t->lives >= 251 && !UnderConstruction(t);
    }
    case kOrderHelpConstruct:
      return CanHelpConstruct(a, t) && IsBuildingUnderConstruction(t) && friendAsked;
    case kOrderPickUpCrate:
      return CanCarryCargo(a) && IsCrate(t) && !(IsPersonUnit(a) && t->crateType == kMaterialArtifact && t->animState2 != 1);
    case kOrderEnterBuilding: {
      if (!IsEnterableBuilding(t) || t->lives <= kLivesAble) return false;
      const bool personOutside = IsPersonUnit(a) && a->person.container != t;
      const bool crewedBuilding = IsBuildingUnit(a) && a->building.insideCount > 0 && a != t;
      return (personOutside || crewedBuilding) && (!IsHostileUnit(a, t) || t->building.insideCount == 0);
    }
    case kOrderCapture:
      // Only the stores of a base can be taken; a building outside any base always can.
      return IsBuildingUnit(t) && t->side != a->side && IsPersonUnit(a) && GetHumanClassType(a) == 2 &&
             (t->building.base < 1 || IsStoreBuilding(t)) && t->building.insideCount == 0;
    case kOrderUnloadAtStore:
      return HasCargoToUnload(a, false) && IsStoreBuilding(t) && !UnderConstruction(t) && t->lives > kLivesAble &&
             !(IsVehicleUnit(a) && a->vehicle.outOfFuel) && friendly;
    case kOrderTameBeast:
      return CanTame(a, t) && (IsChassis31Vehicle(t) || IsTiger(t));
    case kOrderChooseTeleport:
      return IsRussianScientist(a) && IsTeleport(t) && friendly;
    case kOrderUseTeleport:
      return (IsPersonUnit(a) || (IsVehicleUnit(a) && a->vehicle.chassisClass != 2)) && IsTeleport(t);
    case kOrderInfect:
      return CanInfect(a) && IsComputerVehicle(t) && a->side != t->side;
    case kOrderFetchFromStore:
      return CanCarryCargo(a) && IsStoreBuilding(t) && t->transport && !(IsVehicleUnit(a) && a->vehicle.outOfFuel) &&
             !UnderConstruction(t) && friendly;
    case kOrderContaminate:
      return IsArabianScientist(a) && BuildingKindOf(t) == 30;
    case kOrderSoporificShot:
      return IsPersonUnit(a) && a->person.class_ == 5 && (IsPersonUnit(t) || IsDrivenVehicle(t));
    case kOrderTakeFuel: {
      if (!NeedsRefuel(a) || a->vehicle.fuelMax - a->vehicle.fuel <= 3333) return false;
      if (IsVehicleUnit(t)) return HasCargoOfKind(t, 2);
      const int32_t k = BuildingKindOf(t);
      const bool supplier = ((k >= 0 && k <= 3) || k == 29) && IsUnitUsable(t);
      return (supplier || ExtensionAttachedToFactory(t)) && !UnderConstruction(t) && friendAsked;
    }
    case kOrderDismantle:
      return IsPersonUnit(a) && a->person.class_ == 2 && IsBuildingUnit(t);
    case kOrderRecycle: {
      const int32_t k = BuildingKindOf(t);
      return IsVehicleUnit(a) && (k == 2 || k == 3) && !UnderConstruction(t);
    }
    case kOrderChooseScientist:
      return IsTeleport(a) && IsRussianScientist(t) && friendly;
    case kOrderGiveCargo:
      return IsPersonUnit(a) && HasCargoToUnload(a, false) && CanLoadCargo(t, 10) && friendly &&
             !(IsPersonUnit(t) && t->side == a->side);
    case kOrderLinkVehicle:
      return GetRemoteController(a) && IsVehicleUnit(t) && t->vehicle.control == 2 && !t->vehicle.remoteDriver &&
             friendAsked;
    case kOrderUnlinkVehicle: {
      if (!IsVehicleUnit(t) || t->vehicle.control != 2) return false;
      const pjednotka r = t->vehicle.remoteDriver;
      const bool controls = IsPersonUnit(a) ? r == a : (r && IsPersonUnit(r) && r->person.container == a);
      return controls && friendAsked;
    }
    case kOrderUseArtifact:
      return ArtifactAllowed(a, t);
    case kOrderLinkToBase:
      return IsBuildingUnit(a) && IsBuildingUnit(t) && CanBuildingJoinBase(t, a->building.base);
    default:
      return false;
  }
}

}  // namespace

bool CanDoAction(const tclovek* actor, const tclovek* target, int32_t& column, int32_t& row, int32_t type,
                 bool friendship, bool queued) {
  bool linkable = false;
  if (type == kOrderLinkToController)
    linkable = target && GetRemoteController(target) &&
               (!actor || (IsVehicleUnit(actor) && (!friendship || IsFriendSide(actor, target))));
  if (!actor || !actor->placed || (target && (target->id == actor->id || !target->placed))) return linkable;
  if (type == kOrderLinkToController) return linkable;
  return target ? OnTarget(actor, target, type, friendship, queued) : OnHex(actor, column, row, type);
}

bool CanDoActionOn(const tclovek* actor, const tclovek* target, int32_t type, bool friendship, bool queued) {
  int32_t column = 0, row = 0;
  return CanDoAction(actor, target, column, row, type, friendship, queued);
}

int32_t ChooseDefaultAction(const tclovek* actor, const tclovek* target, int32_t& column, int32_t& row, bool queued) {
  if (!actor || !actor->placed) return kOrderNone;
  if (!target) {
    if (!IsHexOutsideMap(column, row) && CanCarryCargo(actor) && RememberedCrateAt(column, row)) return kOrderPickUpCrate;
    if (IsVehicleUnit(actor) && HasWeaponClass12(actor) && !IsHexOutsideOrUnusable(column, row) &&
        EnvironmentCanBeDestroyed(EnvironmentAt(column, row)))
      return kOrderAttack;
    for (int32_t type : {kOrderEngineerToRemembered, kOrderAttackRemembered})
      if (CanDoAction(actor, nullptr, column, row, type, true, queued)) return type;
  }
  if (!target || !target->placed) return (IsBuildingUnit(actor) && actor->building.insideCount == 0) ? 0 : kOrderMove;
  if (target->id == actor->id) return kOrderNone;
  if (IsInvisibleNow(target) && target->side != actor->side) return kOrderApproachInvisible;

  auto allowed = [&](int32_t type) { return CanDoActionOn(actor, target, type, true, queued); };
  for (int32_t type : {kOrderRefuel, kOrderPushVehicle, kOrderHeal, kOrderGiveCargo, kOrderBoardVehicle,
                       kOrderRepairVehicle, kOrderHelpConstruct, kOrderPickUpCrate, kOrderTameApeman, kOrderTameBeast,
                       kOrderUnloadAtStore, kOrderTakeFuel, kOrderFetchFromStore})
    if (allowed(type)) return type;
  if (allowed(kOrderRepairBuilding) && (target->lives < 250 || !allowed(kOrderEnterBuilding)))
    return kOrderRepairBuilding;
  if (allowed(kOrderCapture)) return kOrderEnterBuilding;
  if (allowed(kOrderUseTeleport)) return kOrderUseTeleport;
  if (IsHostileUnit(actor, target)) {
    if (target->lives <= kLivesAble && allowed(kOrderInfect)) return kOrderInfect;
    if (CanUnitAttack(actor)) return kOrderAttack;
    return IsBuildingUnit(actor) ? kOrderNone : kOrderMove;
  }
  if (allowed(kOrderEnterBuilding)) return kOrderEnterBuilding;
  if (CanUnitAttack(actor) && !IsCrate(target) && (target->side == 0 || IsNeutralTo(actor, target))) return kOrderAttack;
  if (SideAttitude(actor->side, target->side) == 2 && IsAbleMechanic(actor) && IsDamagedVehicle(target) &&
      target->vehicle.control == 1 && !target->vehicle.driver)
    return kOrderRepairVehicle;
  return (IsPersonUnit(target) && target->person.container) ? kOrderNone : kOrderMove;
}

int32_t ChooseDefaultActionOn(const tclovek* actor, const tclovek* target, bool queued) {
  int32_t column = 0, row = 0;
  return ChooseDefaultAction(actor, target, column, row, queued);
}

}  // namespace zk
