// Jobs of idle units: an idle person or vehicle looks for work by itself. Every job the unit
// could take is marked as goals of one search, each with its own penalty, so the job whose goal
// is cheapest to reach wins; when the unit already stands on a goal of a job, the job is named
// in JobChoice. The crate, delivery and collect-and-deliver markers also serve the explicit tasks.
#pragma once
#include <cstdint>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The penalty of a job code for a person's class type (1..10), -1 when the class has no such job.
int32_t JobPenalty(int32_t classType, TTaskCode code);

void ChoosePeopleJob(SearchContext& c, pjednotka person);
void ChooseVehicleJob(SearchContext& c, pjednotka vehicle, bool twoMode);
// When the goal mark of the unit's own state is below the JobChoice mark, the job is chosen.
void RecordPeopleJob(SearchContext& c, const tclovek* person, TTaskCode code, pjednotka target);
void RecordVehicleJob(SearchContext& c, const tclovek* vehicle, TTaskCode code, pjednotka target);

// Marks crates the unit can fetch; returns the marked crate nearest to (x, y), or none.
pjednotka MarkCrateJob(SearchContext& c, pjednotka unit, pjednotka crate, int32_t base, bool plan, int32_t wanted,
                       int32_t x, int32_t y);
bool MarkCrateGoal(SearchContext& c, pjednotka unit, pjednotka crate, int32_t x, int32_t y, int32_t penalty);
// Marks buildings the unit can deliver into; returns the nearest, or none.
pjednotka MarkDeliveryJob(SearchContext& c, pjednotka unit, pjednotka building);
void MarkDeliveryTarget(SearchContext& c, pjednotka unit, pjednotka building);
// Crates while the unit can load, deliveries while it carries something.
void MarkCollectDeliverJob(SearchContext& c, pjednotka unit, pjednotka crate, int32_t flag, bool plan,
                           int32_t wanted, int32_t x, int32_t y);
bool IsStraightLineFree(const tclovek* unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// A carrier person not carrying an artefact, or a carrier vehicle holding none.
bool CanCarryArtefacts(const tclovek* unit);
// A person can get back into the vehicle it left: a free manual vehicle within 5 hexes.
bool CanReturnToVehicle(const tclovek* person);
// A person's search marks the firing positions of at most this many enemies: those of the lowest
// target priority, then the nearest (0: of every enemy, the reference for the tests).
inline constexpr int32_t kMarkedFiringTargets = 16;
extern int32_t MarkedFiringTargetsLimit;

// Whether a unit can fire at another now; the weapons fill it in. Without it: false.
extern bool (*CanFireAtUnitHook)(const tclovek* unit, const tclovek* target);

}  // namespace zk
