// What a unit without orders does: it steps aside when asked, walks back to its hold position
// when it strayed too far (homesickness), reacts to what lies next to it by its class (soldiers
// fire, engineers collect crates, mechanics repair, scientists heal), and every fourth tick
// behaves in the manner of its class: people turn and wander a little around their hold
// position, and every kind of animal has a small repertoire of its own. Every draw comes from
// random stream 6, in the order written here.
//
// Fields beside the obvious ones: `unitMode`, `modeX`, `modeY` (the hold flag and position;
// modeX -1 names a unit in modeY), `planActive` (the queue flag), `taskB1` (the homesickness
// counter), `state` (the new-orders mark), `actionDone` (the second state), `animState1` (the
// animation kind), `hitBy` (the last attacker, -1 none), `transport` (the cargo partner), a
// person's `fearLevel`, `tamer` (a tamed animal's master) and `tameMeter`, a vehicle's
// `animState3` (its charge), a building's `turretActive` (its armed flag) and `attackTarget`.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

// The idle step the task interpreter gives a unit before its head task.
void IdleUnitTick(pjednotka u);
// The idle look-around; always false.
bool IdleBehaviour(pjednotka u);
// A person's class reactions, a cargo vehicle's crates and stores, an armed building's fire.
void IdleReaction(pjednotka u);
// Starts what the task interpreter chose for a target.
void DoDefaultAction(pjednotka u, uint8_t code, pjednotka target);
// A held unit that strayed returns to its hold position after the rule's delay.
void Homesickness(pjednotka u);
void WanderNearHold(pjednotka p);
void PersonIdle(pjednotka p);

// The last friendly unit on the six neighbouring hexes (direction order 0..5) that passes the test.
pjednotka FindHealablePerson(const tclovek* u);
pjednotka FindDamagedVehicle(const tclovek* u);
pjednotka FindBuildingToRepair(const tclovek* u);
pjednotka FindBuildingUnderConstruction(const tclovek* u);
// The last crate, or store of the unit's side other than its cargo partner, on the six hexes at
// the unit's reach (1; a vehicle of body kind 3 reaches 2 and of body kind 4 reaches 3).
pjednotka FindCrateNear(const tclovek* u);
pjednotka FindStoreNear(const tclovek* u);

// Animals; those with a chance answer whether they acted.
void ApemanIdle(pjednotka p);
bool TigerIdle(pjednotka p, int32_t chance, bool forced);
void PhororhacosIdle(pjednotka p);
void FrogIdle(pjednotka p);
void FishIdle(pjednotka p);
bool Class21Idle(pjednotka p, int32_t chance, bool forced);
void Chassis31Idle(pjednotka v);
void BaggieFlee(pjednotka p);

}  // namespace zk
