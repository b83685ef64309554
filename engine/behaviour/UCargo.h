// The cargo tests of carriers: engineers carry one load of at most 10 in their hands, cargo
// vehicles up to 100 in their bay. Materials: 1 cans, 2 oil, 3 siberite, 4 artifact.
#pragma once
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

constexpr int32_t kMaterialArtifact = 4;
// A crate holds at most 5 tens of one material.
constexpr int32_t kMaxCrateSize = 5;

// A person of class type 2 or of class 16; a vehicle with a cargo bay (weapon 12, 32 or 51).
bool CanCarryCargo(const tclovek* u);
// A person carrying material k; a vehicle with an amount of k above 0.
bool HasCargoOfKind(const tclovek* u, int32_t k);
// A person carrying something (an artifact only with withArtifact); a vehicle whose total is above
// 0 and, without withArtifact, whose artifact amount is below its total.
bool HasCargoToUnload(const tclovek* u, bool withArtifact);
// A person carrying nothing with amount at most 10; a vehicle whose total plus amount is at most 100.
bool CanLoadCargo(const tclovek* u, int32_t amount);
// The sum of a vehicle's four amounts (0 for other units).
int32_t VehicleCargoTotal(const tclovek* u);
// A person not carrying material 4; a vehicle with no material 4.
bool CarriesNoArtifact(const tclovek* u);
// A vehicle's total (`cargo[0]`) := the sum of its four amounts; its info display is refreshed.
void RecountCargo(pjednotka v);

// What a person or vehicle carries is unloaded as crates next to it (a person in front of it, a
// vehicle behind it). Amounts below 10 stay in a vehicle; the part of an amount that is not a
// multiple of 10 leaves the vehicle but goes into no crate.
void DropCargo(pjednotka u);
// A crate of material 4 with the given size, when a crate may be created on the hex.
pjednotka CreateArtifactCrateAt(int32_t column, int32_t row, int32_t size);

// The material amounts a destroyed unit leaves: cans, oil, siberite and artifact at 0..3.
struct TSalvage {
  int32_t amounts[4] = {};
};
// Shrinks the salvage before it is scattered (cans and siberite above 50 halved, oil above 50 a
// fifth; then cans at most 300 and oil at most 110).
void ReduceSalvage(TSalvage& salvage);
// Scatters the salvage as crates of at most 50 on hexes within radius of (column, row): up to 100
// tries drawn from random stream 6, each crate's picture from stream 15.
void ScatterMaterialCrates(TSalvage& salvage, int32_t column, int32_t row, int32_t radius);

}  // namespace zk
