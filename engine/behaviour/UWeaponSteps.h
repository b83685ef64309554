// The weapon pass's steps: target choice and the firing step of each kind of unit, run for every
// placed unit after the units have stepped. The rules of firing come with the weapons; until they
// do, no unit chooses a target and the firing steps leave the unit as it is.
#pragma once
#include "engine/world/UUnitTable.h"

namespace zk {

void ChooseTarget(pjednotka u, bool doubleLaser);
bool CanFireAtUnit(const tclovek* u, const tclovek* target);
void PersonWeaponStep(pjednotka u);
void VehicleWeaponStep(pjednotka u);
void BuildingWeaponStep(pjednotka u);
void BehemothWeaponStep(pjednotka u, bool part);

}  // namespace zk
