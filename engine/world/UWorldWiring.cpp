/*
 * Joins the world rule modules by writing their functions into the global hook tables. The tables
 * are plain global state, so resetting one afterwards undoes its links until this runs again.
 */
#include "engine/world/UWorldWiring.h"

#include "engine/world/UDamage.h"
#include "engine/world/UExperience.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHints.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/USight.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

void InstallWorldModelHooks() {
  InstallSightRuleHooks();
  InstallExperienceCreationHooks();

  DamageHooks.addDamageExperience = [](pjednotka attacker, pjednotka victim, int32_t amount) {
    AddDamageExperience(attacker, victim, amount);
  };
  DamageHooks.scheduleHitFrom = [](int32_t tick, int32_t kind, pjednotka attacker,
                                   const int32_t damage[3], int32_t x, int32_t y, int32_t dir) {
    // The hook passes wider integers; kind and direction are cut to eight bits here, so both must
    // lie within 0 to 255.
    ScheduleHitFrom(tick, static_cast<uint8_t>(kind), attacker, damage, x, y,
                    static_cast<uint8_t>(dir));
  };
  DamageHooks.resolveHit = ResolveHit;

  ExplosionHooks.woundUnit = vyhodnot_zraneni;
  ExplosionHooks.damageUnitLives = DamageUnitLives;

  WorldRuleHooks.showCommonHint = ShowCommonHint;
  WorkEventHooks.translateObjectName = [](const tclovek* u) -> std::u16string {
    // The name tail is valid only for persons, so other units get an empty name.
    return IsPersonUnit(u) ? TranslateObjectName(u->person.name) : std::u16string{};
  };
}

}  // namespace zk
