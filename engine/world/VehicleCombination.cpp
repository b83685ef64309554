/*
 * Looks the four parts up in defvehicles and runs a fixed chain of rules that stops at the first
 * failure: unset parts, chassis weight against engine, control and weapon, then the nation rules.
 * Their order decides which text number the caller gets when several rules are broken.
 */
#include "engine/world/VehicleCombination.h"

#include "engine/world/RuleTables.h"

namespace zk {

namespace {
constexpr int32_t kNationArabian = 2;
constexpr int32_t kNationRussian = 3;
constexpr int32_t kControlManual = 1;
constexpr int32_t kControlRemote = 2;
constexpr int32_t kEngineSolar = 2;
constexpr int32_t kWeaponArabianControlTower = 31;

TVehicleCombinationResult Refused(int32_t textNumber) { return {false, textNumber}; }
}  // namespace

TVehicleCombinationResult CheckVehicleCombination(int32_t chassis, int32_t engine, int32_t control,
                                                  int32_t weapon) {
  if (chassis == 0 || engine == 0 || control == 0 || weapon == 0) return Refused(0);
  if (engine < 0) return Refused(472);
  const tdefchassis& c = defvehicles.chassis[chassis];
  const int32_t w = c.weight;
  const tdefengine& e = defvehicles.engines[engine];
  // Both weight limits are inclusive: limits 2 and 3 accept a chassis of weight 3 and refuse
  // weight 4 with 474.
  if (e.weightMin > w) return Refused(473);
  if (e.weightMax < w) return Refused(474);
  const tdefcontrol& k = defvehicles.controls[control];
  if (k.weightMin > w) return Refused(475);
  if (k.weightMax < w) return Refused(476);
  // A negative weapon passes the zero test and skips the weapon table, here and in the nation rule
  // below.
  if (weapon > 0) {
    const tdefweapon& g = defvehicles.weapons[weapon];
    if (g.weightMin > w) return Refused(477);
    if (g.weightMax < w) return Refused(478);
  }
  if (c.nation == kNationArabian && control != kControlManual && weapon == kWeaponArabianControlTower)
    return Refused(479);
  if (c.nation == kNationRussian && control == kControlRemote) return Refused(480);
  if (c.nation == kNationRussian && engine == kEngineSolar) return Refused(481);
  if (weapon > 0 && defvehicles.weapons[weapon].nation != c.nation) return Refused(482);
  return {true, 471};
}

}  // namespace zk
