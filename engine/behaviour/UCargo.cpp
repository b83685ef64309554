#include "engine/behaviour/UCargo.h"

#include "engine/behaviour/UUnitPredicates.h"

namespace zk {

bool CanCarryCargo(const tclovek* u) {
  if (!u) return false;
  if (u->kind == kKindPerson) return GetHumanClassType(u) == 2 || u->person.class_ == 16;
  if (u->kind == kKindVehicle) {
    const uint8_t w = u->vehicle.weapon;
    return w == 12 || w == 32 || w == 51;
  }
  return false;
}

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
  return total > 0 && (withArtifact || u->vehicle.cargo[kMaterialArtifact] < total);
}

bool CanLoadCargo(const tclovek* u, int32_t amount) {
  if (!CanCarryCargo(u)) return false;
  if (u->kind == kKindPerson) return u->person.cargoKind == 0 && amount <= 10;
  return VehicleCargoTotal(u) + amount <= 100;
}

}  // namespace zk
