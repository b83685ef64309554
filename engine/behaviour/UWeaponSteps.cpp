#include "engine/behaviour/UWeaponSteps.h"

namespace zk {

void ChooseTarget(pjednotka, bool) {}
bool CanFireAtUnit(const tclovek*, const tclovek*) { return false; }
void PersonWeaponStep(pjednotka) {}
void VehicleWeaponStep(pjednotka) {}
void BuildingWeaponStep(pjednotka) {}
void BehemothWeaponStep(pjednotka, bool) {}

}  // namespace zk
