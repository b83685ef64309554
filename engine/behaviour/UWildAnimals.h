// Wild creatures and taming. Every tenth tick a wild apeman weighs the units around it (fear and
// comfort), smooths the result against its last survey and decides whether to stay, flee,
// approach the scientist who tames it or attack; while it tolerates its tamer its taming meter
// fills, and at 30000 it joins the tamer's side. The flee target is the creature's position pushed
// away from what it fears. Every draw is from random stream 6, the tamer approach from stream 16.
//
// Unit fields used: a person's `aggressivity`, `wildState`, `tameMeter`, `fearLevel`,
// `comfortLevel`, `taskDelay`, `tamer`, `crawl`; `hitBy`, `planActive`, `action`,
// `actionTarget`, `modeX`, `modeY`, `unitMode`, `state`, the task queue.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// What taming tells the subsystems above: the uniform of a tamed creature is recoloured and the
// script hears of it. Both default to nothing.
struct TWildAnimalHooks {
  void (*recolourUnit)(pjednotka u) = nullptr;
  void (*raiseScriptEvent2)(int32_t event, int32_t a, int32_t b) = nullptr;
  // The unit step's slow turn towards a unit over the given ticks.
  void (*turnTo)(pjednotka u, const tclovek* target, int32_t ticks) = nullptr;
};
extern TWildAnimalHooks WildAnimalHooks;
void ResetWildAnimalHooks();
THookSlots WildAnimalHookSlots();
// The slow turn goes to the unit step. Called once at start-up.
void InstallWildAnimalHooks();

constexpr int32_t kTamedMeter = 30000;
constexpr size_t kMaxNearbyUnits = 20;

// Up to 20 other placed units nearer than r x 86 + 43 distance units, in table order.
std::vector<pjednotka> NearbyUnits(const tclovek* u, int32_t r);
// The creature the person can tame now (the preferred one when it qualifies), or nullptr.
pjednotka FindTamingTarget(const tclovek* tamer, pjednotka preferred);
// The tamer works on the animal it faces (action 35, 40 ticks, the animal as its target), or
// first turns one direction towards it (action 7 or 8, 5 ticks); progress starts at the value given.
void TurnToTame(pjednotka tamer, pjednotka animal, int32_t progress);

struct TCreatureSurvey {
  std::vector<pjednotka> units;   // the units weighed
  int32_t fear = 0, comfort = 0;
  pjednotka interesting = nullptr;
  pjednotka tamer = nullptr;
};
TCreatureSurvey ApemanSurvey(const tclovek* apeman);
// The survey's fear and comfort smoothed against the apeman's last levels.
void SmoothApemanLevels(const tclovek* apeman, int32_t& fear, int32_t& comfort);
// The next state (0 stay, 1 flee, 2 approach, 3 attack); may draw from stream 6.
int32_t ChooseApemanState(const tclovek* apeman, const TCreatureSurvey& survey);
// The meter after a survey in the state.
int32_t NextApemanMeter(const tclovek* apeman, int32_t state, const TCreatureSurvey& survey);

// The push away from the surveyed units, before and after it is cut to at most 8 a coordinate.
void FleeVector(const tclovek* creature, const std::vector<pjednotka>& units, int32_t& vx,
                int32_t& vy);
void ScaleFleeVector(int32_t& vx, int32_t& vy);
// The hex to flee to; a hex that cannot be entered is shifted at random (stream 6).
void FleeTarget(pjednotka creature, const std::vector<pjednotka>& units, int32_t& x, int32_t& y);

void OrderMove(pjednotka creature, int32_t x, int32_t y, bool remember);
void OrderAttack(pjednotka creature, pjednotka target, uint8_t queueFlag);
// Keeps a distance to the tamer that shrinks from 9 hexes to 0 as the meter fills (stream 16).
void ApproachTamer(pjednotka creature, const tclovek* unit);

void FollowUnit(pjednotka creature, pjednotka unit);

// One tick of a wild apeman (the survey runs when (tick + id) mod 10 is 0).
void ApemanStep(pjednotka apeman);
// Tigers weigh what they fear by distance; a tamed tiger follows its tamer and takes up its fight.
TCreatureSurvey TigerSurvey(const tclovek* tiger);
void TigerStep(pjednotka tiger);
void TamedTigerStep(pjednotka tiger);
// Critters flee from people and driven vehicles.
void CritterStep(pjednotka critter);
// Mounts (chassis-31 vehicles without a rider) weigh strangers, flee, attack or turn to their
// tamer; the taming meter and the being-tamed flag live in the first two cargo slots.
constexpr int32_t kMountMeterSlot = 1, kMountTamingSlot = 2;
TCreatureSurvey MountSurvey(const tclovek* mount);
void MountStep(pjednotka mount);
// The step of a creature without nation, by its kind.
void WildCreatureStep(pjednotka creature);

}  // namespace zk
