// The cargo tests of carriers: engineers carry one load of at most 10 in their hands, cargo
// vehicles up to 100 in their bay. Materials: 1 cans, 2 oil, 3 siberite, 4 artifact.
#pragma once
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

constexpr int32_t kMaterialArtifact = 4;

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

}  // namespace zk
