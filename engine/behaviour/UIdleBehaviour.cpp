/*
 * Gives units without orders something to do. IdleUnitTick first lets IdleBehaviour look for work
 * beside the unit, such as a target, a crate or a patient, and work that is found becomes the
 * unit's task. Making way for another unit comes next, then Homesickness, which sends a strayed
 * unit back to its hold hex. A unit still without a task may make a small move of its class: a
 * step, a turn or an animation. The hold hex in modeX and modeY ties these together: homesickness
 * walks to it, wandering is weighted by it, and several animals move it along as they roam.
 */
#include "engine/behaviour/UIdleBehaviour.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace idle_step {

// Indexed by the distance to the hold hex and halved with each hex: 128 on the hold itself, 1 at
// seven hexes. Farther hexes count 0.
constexpr int32_t kWanderWeights[8] = {128, 64, 32, 16, 8, 4, 2, 1};
constexpr int32_t kTerrainWater = 4, kTerrainDeepWater = 5;
constexpr uint8_t kMarkBusy = 4;

// The idle choices share one random stream, so adding, dropping or reordering a draw shifts the
// results of those after it.
int32_t R(int32_t n) { return RandomStream6(n); }
// The second modulo brings negative directions into 0 to 5: -1 becomes 5, and 7 becomes 1.
int32_t Dir6(int32_t d) { return ((d % 6) + 6) % 6; }

// Hexes off the map give null, so the neighbour scans can run across the border without a check of
// their own.
pjednotka UnitAt(int32_t x, int32_t y) { return CurrentMap && HexOnMap(x, y) ? HexAt(x, y).unit : nullptr; }
int32_t TerrainAt(int32_t x, int32_t y) { return CurrentMap && HexOnMap(x, y) ? HexAt(x, y).ground : 0; }
bool IsWaterAt(int32_t x, int32_t y) {
  const int32_t t = TerrainAt(x, y);
  return t == kTerrainWater || t == kTerrainDeepWater;
}
bool InsideSomething(const tclovek* u) { return IsPersonUnit(u) && u->person.container; }

void SetHold(pjednotka u, int32_t x, int32_t y) {
  u->modeX = x;
  u->modeY = y;
}

TTaskNode* ReplaceWith(pjednotka u, uint8_t code) {
  TTaskNode* t = ReplaceTasks(u, 0);
  t->code = code;
  return t;
}

void ReplaceWithTravel(pjednotka u, uint8_t code, int32_t x, int32_t y, pjednotka target) {
  TTaskNode* t = ReplaceWith(u, code);
  t->x = x;
  t->y = y;
  t->target = target;
}

void SetTimes(pjednotka u, int32_t time, int32_t second) {
  u->actionTotal = time;
  u->actionDone = second;
}

// Actions 1 to 6 are the steps in directions 0 to 5, hence the "+ 1" wherever a direction becomes
// a request.
bool IsStepAction(const tclovek* u) { return u->action >= 1 && u->action <= 6; }

// Requests the step in a direction (for large bodies the request code itself); with the body
// lifted the unit is off the map while the step is prepared. True when the step started.
bool RequestStep(pjednotka u, int32_t request, bool lifted) {
  u->action = request;
  NoteUnitAction(u);
  if (lifted) RemoveUnitFootprint(u, false);
  StartAction(u);
  if (lifted) PlaceUnitFootprint(u, false);
  // Success is read back from the action, since StartAction need not leave the requested step in
  // place.
  return IsStepAction(u);
}

bool StepInDirection(pjednotka u, int32_t dir, bool lifted, int32_t time, int32_t second) {
  const bool started = RequestStep(u, Dir6(dir) + 1, lifted);
  if (started) SetTimes(u, time, second);
  return started;
}

// The times are written after StartAction, so they replace whatever duration it has set.
void Turn(pjednotka u, int32_t time) {
  u->action = R(2) == 0 ? kActionTurnLeft : kActionTurnRight;
  StartAction(u);
  SetTimes(u, time, 0);
  u->actionFlag = true;
}

void Animate(pjednotka u, int32_t kind, int32_t extra) {
  u->action = kActionAnimation;
  u->animState1 = kind;
  SetTimes(u, AnimationTime(kind) + R(extra), 0);
  u->actionFlag = true;
}

// The scan does not stop at the first match: with several fitting neighbours the one in the
// highest direction wins.
template <class Test>
pjednotka LastFriendNear(const tclovek* u, Test test) {
  pjednotka found = nullptr;
  for (int d = 0; d < 6; ++d) {
    pjednotka o = UnitAt(u->x + HexDX[d], u->y + HexDY[d]);
    if (o && o != u && IsFriendSide(u, o) && test(o)) found = o;
  }
  return found;
}

// The distance from a vehicle's centre to the hexes searched around it: bodies of footprint 3 and
// 4 look 2 and 3 hexes out, other units look at their direct neighbours.
int32_t ReachOf(const tclovek* u) {
  if (IsVehicleUnit(u)) {
    if (u->footprintKind == 3) return 2;
    if (u->footprintKind == 4) return 3;
  }
  return 1;
}

// Tests six hexes, one straight out in each direction at the unit's reach, not the whole ring; at
// reach 2 or 3 the hexes between those directions are not looked at.
template <class Test>
pjednotka LastAtReach(const tclovek* u, Test test) {
  const int32_t r = ReachOf(u);
  pjednotka found = nullptr;
  for (int d = 0; d < 6; ++d) {
    pjednotka o = UnitAt(u->x + r * HexDX[d], u->y + r * HexDY[d]);
    if (o && o != u && test(o)) found = o;
  }
  return found;
}

bool IsCargoVehicle(const tclovek* u) {
  if (!IsVehicleUnit(u)) return false;
  const int32_t w = u->vehicle.weapon;
  return w == 12 || w == 32 || w == 51;
}

// The class reactions: the codes tried in order until one finds a target.
const char* ReactionsOfClassType(int32_t type) {
  switch (type) {
    case 1: return "Ah";
    case 2: return "ohAC<";
    case 3: return "rAh";
    case 4: return "lAh";
    case 5: return "A";
    case 6: return "ACoh<";
    default: return "";
  }
}

// One reaction of a person; true when it found a target.
bool TryReaction(pjednotka p, char code) {
  if (code == 'A') {
    if (!p->attackTarget) return false;
    StartAttack(p, p->attackTarget);
    return true;
  }
  // Attack is handled before this test, so a person inside something still answers a target but
  // takes up none of the other work.
  if (InsideSomething(p)) return false;
  switch (code) {
    case 'C':
      if (p->person.cargoKind == 0) {
        pjednotka c = FindCrateNear(p);
        // One crate is considered. If the last one found holds an artifact or carries this
        // person's id in its action field, the reaction fails without trying another.
        if (!c || c->crateType == kMaterialArtifact || c->action == p->id) return false;
        ReplaceWithTravel(p, 'C', c->x, c->y, c);
      } else {
        pjednotka store = FindStoreNear(p);
        if (!store) return false;
        DeliverCarriedMaterial(p, store);
      }
      return true;
    case 'h':
      if (pjednotka b = FindBuildingUnderConstruction(p)) {
        StartHelpConstruct(p, b);
        return true;
      }
      return false;
    case 'l':
      if (pjednotka h = FindHealablePerson(p)) {
        StartHeal(p, h);
        return true;
      }
      return false;
    case 'o':
      if (pjednotka b = FindBuildingToRepair(p)) {
        StartRepairBuilding(p, b);
        return true;
      }
      return false;
    case 'r':
      if (pjednotka v = FindDamagedVehicle(p)) {
        StartRepairVehicle(p, v);
        return true;
      }
      return false;
    default: return false;
  }
}

// The step-aside rule of the blocked moves: a unit holding a link makes way with ">".
bool ShouldStepAside(const tclovek* u) {
  if (!HeldLink(u) || InsideSomething(u)) return false;
  const TTaskNode* t = u->tasks;
  if (!t || t->code == '4') return true;
  // Any other task than '4' or 'Q' keeps the unit where it is. With 'Q' it makes way when the
  // target is gone, is not exactly 4 hexes off, or has action 24.
  if (t->code != 'Q') return false;
  const tclovek* q = t->target;
  return !q || HexDistanceBetweenUnits(u, q) != 4 || q->action == 24;
}

bool IsOwnAimedTask(const tclovek* u) { return u->tasks && u->tasks->target == u; }

// The counter lives in the unit's taskB1 field and is handed out by reference, so Homesickness
// writes straight into the unit.
int32_t& HomesicknessCounter(pjednotka u) { return u->taskB1; }

pjednotka HomeUnitById(int32_t id) { return id >= 1 && id <= kMaxUnits ? UnitTable[id] : nullptr; }

// With modeX at -1 the hold is no hex and modeY is a unit id, so the ground must not be looked up.
bool HoldHexIsDeepWater(const tclovek* u) { return u->modeX != -1 && TerrainAt(u->modeX, u->modeY) == kTerrainDeepWater; }

// The shared repertoire of the phororhacos and the frog.
void BirdOrFrogIdle(pjednotka p, bool frog) {
  // Each test draws anew and applies to what the earlier ones left over: 30 in 1000 for an
  // animation, then 20 in 1000 for a turn, then 30 in 1000 for a step. The remaining calls look
  // for a hold hex in deep water.
  if (R(1000) < 30) {
    const int32_t k = R(10);
    if (k <= 4)
      Animate(p, frog ? 20 : 17, 20);
    else if (frog)
      Animate(p, 21, 20);
    else if (TerrainAt(p->x, p->y) == kTerrainDeepWater)
      Animate(p, 18, 20);
  } else if (R(1000) < 20) {
    Turn(p, 10);
  } else if (R(1000) >= 30) {
    // One hex at most 6 columns and 6 rows away is tried per call, until the hold lies in deep
    // water. Hexes off the map read as ground 0 and are refused.
    if (!HoldHexIsDeepWater(p)) {
      const int32_t x = p->x + R(13) - 6;
      const int32_t y = p->y + R(13) - 6;
      if (TerrainAt(x, y) == kTerrainDeepWater) SetHold(p, x, y);
    }
  } else {
    StepInDirection(p, p->dir, true, 30, 0);
  }
  // In deep water the hold follows the animal, so homesickness does not pull it back to an earlier
  // place.
  if (TerrainAt(p->x, p->y) == kTerrainDeepWater) SetHold(p, p->x, p->y);
  p->state = kMarkBusy;
}

// A unit of the baggie's fear: another side's unit that is not down.
bool FrightensBaggie(const tclovek* baggie, const tclovek* o) {
  return o->side != baggie->side && !(IsPersonUnit(o) && o->dying != 0);
}

}  // namespace idle_step

// ---- searches ------------------------------------------------------------------------------

pjednotka FindHealablePerson(const tclovek* u) { return idle_step::LastFriendNear(u, CanBeHealed); }
pjednotka FindDamagedVehicle(const tclovek* u) { return idle_step::LastFriendNear(u, IsDamagedVehicle); }
pjednotka FindBuildingToRepair(const tclovek* u) {
  return idle_step::LastFriendNear(u, [u](const tclovek* b) { return BuildingNeedsRepair(b, u); });
}
pjednotka FindBuildingUnderConstruction(const tclovek* u) {
  return idle_step::LastFriendNear(u, IsBuildingUnderConstruction);
}

// The side plays no part here: a crate at reach counts whoever it belongs to.
pjednotka FindCrateNear(const tclovek* u) {
  if (!u) return nullptr;
  return idle_step::LastAtReach(u, [](const tclovek* o) { return o->kind == kKindCrate; });
}

pjednotka FindStoreNear(const tclovek* u) {
  if (!u) return nullptr;
  return idle_step::LastAtReach(u, [u](const tclovek* o) {
    return IsStoreBuilding(o) && o->side == u->side && o != u->transport;
  });
}

// ---- the idle step -------------------------------------------------------------------------

void IdleUnitTick(pjednotka u) {
  using namespace idle_step;
  if (!u) return;
  // IdleBehaviour's result is not used; whether it found something shows in the tasks and the
  // action.
  if (!u->tasks) {
    IdleBehaviour(u);
    if (u->tasks || u->action != 0) return;
  }
  if (ShouldStepAside(u)) {
    // The task goes in front of the list, so a '4' or 'Q' that was there stays behind it.
    PrependTask(u, 0)->code = '>';
    return;
  }
  if (HeadTaskIs(u, '4')) {
    IdleBehaviour(u);
    return;
  }
  if (HeadTaskIs(u, '>')) {
    // The way is clear once the held link has no requester. The link is released before the task
    // ends, or ShouldStepAside could send the unit off again for it.
    const TUnitLink* link = HeldLink(u);
    if (link && !link->requester) {
      ReleaseLink(u);
      FinishHeadTask(u, false);
      u->plan = 0;
    }
  }
  if (IsOwnAimedTask(u)) {
    FinishHeadTask(u, false);
    u->plan = 0;
  }
  // Stands before the tick filter below, because its delay is counted in calls: behind the filter
  // a unit would take four times as long to go home.
  Homesickness(u);
  if (u->tasks) return;
  // Spreads the small moves over four ticks by unit id: unit 7 has its turn at ticks 3, 7, 11 and
  // so on. The chances below therefore apply to every fourth tick.
  if (CurrentGameTick() % 4 != u->id % 4) return;
  if (IsPersonUnit(u)) {
    if (!InsideSomething(u)) PersonIdle(u);
  } else if (IsVehicleUnit(u)) {
    if (u->vehicle.chassis == 31) {
      Chassis31Idle(u);
    } else if (u->vehicle.movementType == 7 && u->animState3 > 250) {
      SetUnitAction(u, 13, 0, 20);
    }
  }
}

// Returns false on every path, also when a task was given. Buildings are turned away at the start.
bool IdleBehaviour(pjednotka u) {
  if (!u || IsBuildingUnit(u)) return false;
  if (IsBaggie(u)) {
    BaggieFlee(u);
    return false;
  }
  // A unit counts as free to react when its unit mode is off, when it is inside something or while
  // it has an active healer. The others get a '~' task instead, except time lapsers and wild
  // creatures.
  const bool free = !u->unitMode || idle_step::InsideSomething(u) || HasActiveHealer(u);
  if (!free) {
    if (u->actionDone % 20 == 0 && !u->tasks && !IsTimeLapser(u) && !IsWildCreature(u))
      idle_step::ReplaceWith(u, '~');
  } else if (u->actionDone % 15 == 0) {
    // Counted on actionDone, so the neighbourhood is searched at 0, 15, 30 and so on rather than
    // at each call.
    IdleReaction(u);
  }
  return false;
}

void IdleReaction(pjednotka u) {
  using namespace idle_step;
  if (!u) return;
  if (IsPersonUnit(u)) {
    // The order of the letters is the priority: type 4 with "lAh" looks for someone to heal before
    // it attacks, and attacks before it helps to build.
    for (const char* c = ReactionsOfClassType(GetHumanClassType(u)); *c; ++c)
      if (TryReaction(u, *c)) return;
    return;
  }
  if (IsCargoVehicle(u)) {
    const int32_t total = VehicleCargoTotal(u);
    // A vehicle heads for a store only when completely full. At 90 with no crate at reach it does
    // nothing, even beside a store.
    if (total < 100) {
      if (pjednotka c = FindCrateNear(u)) ReplaceWithTravel(u, 'C', c->x, c->y, c);
    } else if (pjednotka store = FindStoreNear(u)) {
      // Unloading needs the store's base; a store that has none is passed by.
      if (store->action != u->id && store->building.base > 0) UnloadVehicleCargo(u, store);
    }
    return;
  }
  if (IsBuildingUnit(u) && u->building.turretActive && u->attackTarget)
    ReplaceWithTravel(u, 'A', u->attackTarget->x, u->attackTarget->y, u->attackTarget);
}

// Replaces the unit's tasks by the one that belongs to the code, using the same letters as the
// class reactions. The target comes from the caller and is tested for null alone, so its kind and
// distance must already suit the code.
void DoDefaultAction(pjednotka u, uint8_t code, pjednotka target) {
  using namespace idle_step;
  if (!u || !target) return;
  const bool person = IsPersonUnit(u);
  if (!person && !IsVehicleUnit(u)) return;
  switch (code) {
    case '<': {
      TTaskNode* t = ReplaceWith(u, '<');
      t->target = target;
      t->param1 = 0;
      return;
    }
    case 'A': StartAttack(u, target); return;
    case 'C':
      // Hands hold one load, so a person already carrying something delivers it to the target
      // instead of collecting there.
      if (person && u->person.cargoKind != 0)
        DeliverCarriedMaterial(u, target);
      else
        ReplaceWithTravel(u, 'C', target->x, target->y, target);
      return;
    case 'v':
      if (person) {
        DeliverCarriedMaterial(u, target);
      } else {
        ReplaceWith(u, 'v')->target = target;
      }
      return;
    case 'h': StartHelpConstruct(u, target); return;
    case 'o': StartRepairBuilding(u, target); return;
    case 'l':
      if (person) StartHeal(u, target);
      return;
    case 'r':
      if (person) StartRepairVehicle(u, target);
      return;
    default: return;
  }
}

// Counts the calls during which a unit is away from its hold and, once the delay is exceeded,
// gives it a task to return. The hold is a hex, or another unit when modeX is -1.
void Homesickness(pjednotka u) {
  using namespace idle_step;
  if (!u) return;
  int32_t& counter = HomesicknessCounter(u);
  // Unit mode off, a task with an active plan or an action from 9 up starts the count afresh, so
  // interrupted absences do not add up.
  if (!u->unitMode || (u->tasks && u->planActive) || u->action >= 9) {
    counter = 0;
    return;
  }
  const int32_t delay = defmicrologic.homesicknessDelay;
  if (u->modeX == -1) {
    pjednotka home = HomeUnitById(u->modeY);
    // Leaves without touching the counter, so the count goes on from its old value when the home
    // unit is placed again.
    if (!home || !home->placed || !IsPersonUnit(u) || InsideSomething(u)) return;
    if (++counter <= delay) return;
    counter = 0;
    // The task depends on what the home is: 'E' for a vehicle, 'e' for a building and 'M' for
    // anything else.
    const uint8_t code = IsVehicleUnit(home) ? 'E' : IsBuildingUnit(home) ? 'e' : 'M';
    ReplaceWithTravel(u, code, home->x, home->y, home);
    return;
  }
  if (HexDistance(u->x, u->y, u->modeX, u->modeY) <= defmicrologic.homesicknessDistance) {
    counter = 0;
    return;
  }
  if (++counter <= delay) return;
  const tclovek* occupant = UnitAt(u->modeX, u->modeY);
  // The hold hex is taken by a unit whose own hold lies within 2 hexes of it, so it is likely to
  // stay. Halving the counter brings a later retry: with a delay of 100 it falls from 101 to 50,
  // and 51 more calls pass before the next look.
  if (occupant && occupant != u && occupant->unitMode && occupant->modeX != -1 &&
      HexDistance(occupant->modeX, occupant->modeY, u->modeX, u->modeY) <= 2) {
    counter /= 2;
    return;
  }
  counter = 0;
  ReplaceWithTravel(u, 'a', u->modeX, u->modeY, nullptr);
}

// Draws a step whose likelihood falls with the distance from the hold. Standing on the hold, all
// six neighbours weigh 64, together 384; a draw of 130 passes the sums 64 and 128 and stops at
// 192, which is direction 2.
void WanderNearHold(pjednotka p) {
  using namespace idle_step;
  if (!p) return;
  int32_t weights[6], total = 0;
  for (int d = 0; d < 6; ++d) {
    const int32_t dist = HexDistance(p->x + HexDX[d], p->y + HexDY[d], p->modeX, p->modeY);
    weights[d] = dist >= 0 && dist < 8 ? kWanderWeights[dist] : 0;
    total += weights[d];
  }
  // All neighbours are 8 or more hexes from the hold, so there is nothing to draw from; bringing
  // the unit back is left to Homesickness.
  if (total == 0) return;
  const int32_t draw = R(total);
  int32_t sum = 0, dir = 0;
  for (; dir < 6; ++dir) {
    sum += weights[dir];
    if (sum > draw) break;
  }
  p->action = dir + 1;
  StartAction(p);
  // Strolling takes half as long again as the normal step: 20 becomes 30.
  p->actionTotal = p->actionTotal * 3 / 2;
}

void PersonIdle(pjednotka p) {
  using namespace idle_step;
  // Crawling persons and those with an active healer keep still, whatever their class.
  if (!IsPersonUnit(p) || p->person.crawl || HasActiveHealer(p)) return;
  switch (p->person.class_) {
    case 12: ApemanIdle(p); return;
    case 14: TigerIdle(p, 20, false); return;
    case 18: PhororhacosIdle(p); return;
    case 19: FrogIdle(p); return;
    case 20: FishIdle(p); return;
    case 21: Class21Idle(p, 10, false); return;
    default: break;
  }
  // Healthy persons in unit mode stroll around their hold; the wounded and those out of unit mode
  // just turn on the spot.
  if (p->unitMode && p->lives > kLivesWounded) {
    if (R(1000) < 20) WanderNearHold(p);
  } else if (R(1000) < 20) {
    Turn(p, 3);
  }
}

// ---- animals -------------------------------------------------------------------------------

void ApemanIdle(pjednotka p) {
  using namespace idle_step;
  if (!p) return;
  if (p->unitMode && R(1000) < 9) {
    if (R(5) <= 3)
      Animate(p, 2, 20);
    else
      Animate(p, 6, 15);
    return;
  }
  // Two draws in a row: about 98 in 100 calls come into this branch, and 2 in 100 of those take a
  // step ahead.
  if (R(1000) > 19) {
    if (R(1000) <= 19) StepInDirection(p, p->dir, true, 30, 0);
  } else {
    Turn(p, 10);
  }
}

bool TigerIdle(pjednotka p, int32_t chance, bool forced) {
  using namespace idle_step;
  if (!p || p->person.tamer) return false;
  // A started taming overrides the caller's chance. As the draw below is then under 5, the animal
  // always tries the step ahead first.
  if (p->person.tameMeter > 0) chance = 5;
  if (R(100) >= chance) return false;
  // With a chance of 20 the draw splits evenly: 0 to 9 goes ahead, 10 to 19 goes aside. Forced
  // means ahead first, but the roll above still applies.
  int32_t b = forced ? 0 : R(chance);
  if (b < 10) {
    const bool started = StepInDirection(p, p->dir, false, 30, 0);
    const int32_t d = p->dir % 6;
    // Near the border even a started step ahead gives way to one aside, so the animal bends off
    // before it reaches the edge.
    if (!started || IsHexOutsideMap(p->x + 2 * HexDX[d], p->y + 2 * HexDY[d])) b = 10;
  }
  if (b >= 10 && b <= 20) {
    // Adding 5 is one direction back without going negative; StepInDirection wraps the sum, so 3 +
    // 5 becomes 2.
    const int32_t side = R(2) == 0 ? p->dir + 5 : p->dir + 1;
    if (!StepInDirection(p, side, false, 30, 0)) {
      StartStepBack(p);
      SetTimes(p, 30, 0);
    }
  }
  // The hold moves along, so a roaming animal does not become homesick for where it started.
  SetHold(p, p->x, p->y);
  p->state = kMarkBusy;
  return true;
}

void PhororhacosIdle(pjednotka p) {
  if (p) idle_step::BirdOrFrogIdle(p, false);
}

void FrogIdle(pjednotka p) {
  if (p) idle_step::BirdOrFrogIdle(p, true);
}

void FishIdle(pjednotka p) {
  using namespace idle_step;
  if (!p) return;
  const int32_t draw = R(34);
  // The fish mostly swims straight on: draws 0 to 20 keep code 2, and (2 + 4) % 6 adds no turn.
  // Codes 1 and 3 give 5 and 1, the directions next to it, with 5 draws each; code 5 gives 3,
  // straight back, with a single draw.
  int32_t code = 2;
  if (draw >= 21 && draw <= 25) code = 1;
  else if (draw >= 26 && draw <= 30) code = 3;
  else if (draw == 31) code = 5;
  else if (draw == 32) code = 4;
  else if (draw == 33) code = 6;
  const int32_t dir = Dir6(p->dir + (code + 4) % 6);
  const int32_t nx = p->x + HexDX[dir], ny = p->y + HexDY[dir];
  // From water it moves into water only; on land any neighbouring hex on the map will do, so it
  // can find its way back.
  if (HexOnMap(nx, ny) && (IsWaterAt(nx, ny) || !IsWaterAt(p->x, p->y))) {
    if (StepInDirection(p, dir, true, 25, 1) && TerrainAt(p->x, p->y) == kTerrainDeepWater) SetHold(p, p->x, p->y);
  }
  if (!IsWaterAt(p->x, p->y) && p->lives > kLivesAble) {
    p->lives = kLivesAble;
    // A fish on land goes on losing its lives.
    p->pool = -1000;
  }
  p->state = kMarkBusy;
}

bool Class21Idle(pjednotka p, int32_t chance, bool forced) {
  using namespace idle_step;
  if (!p) return false;
  const bool attacked = p->hitBy != -1;
  // Having been hit adds 40: a chance of 10 becomes 50. A failed roll leaves hitBy set, so the
  // raised chance lasts until the animal acts.
  if (R(100) >= chance + (attacked ? 40 : 0)) return false;
  int32_t d;
  // A forced call draws nothing: it takes 0, the animation 27 branch, when that animation is
  // already playing, and otherwise 20, a step ahead.
  if (forced)
    d = p->action == kActionAnimation && p->animState1 == 27 ? 0 : 20;
  else {
    d = R(100);
    // After a hit the low draws move up by 15, mostly out of the range of animation 27: 0 becomes
    // 15 and still plays it, 1 to 4 play animation 26, and 5 to 14 become a step ahead.
    if (d < 15 && attacked) d += 15;
  }
  p->action = 0;
  p->actionFlag = true;
  int32_t e = d;
  const int32_t f = p->dir % 6;
  const int32_t ax = p->x + HexDX[f], ay = p->y + HexDY[f];
  if (d >= 20 && d <= 60) {
    // At the border e stays between 20 and 60, which no branch below takes, so the animal stands
    // still this time.
    if (IsHexOutsideMap(ax, ay)) {
      p->action = 0;
    } else if (!StepInDirection(p, f, false, 30, 0)) {
      const tclovek* ahead = UnitAt(ax, ay);
      // What blocks the way decides: 16 plays animation 26 at a person or vehicle, 61 tries to get
      // round anything else.
      e = ahead && (IsPersonUnit(ahead) || IsVehicleUnit(ahead)) ? 16 : 61;
    }
  }
  if (e >= 61 && e <= 100) {
    const int32_t first = R(2) == 0 ? f + 5 : f + 1;
    const int32_t other = first == f + 5 ? f + 1 : f + 5;
    bool started = RequestStep(p, Dir6(first) + 1, false) || RequestStep(p, Dir6(other) + 1, false);
    // Stepping back is the last resort of an animal that wanted to go ahead; one that drew a step
    // aside stays put when both sides fail.
    if (!started && d >= 20 && d <= 60) {
      StartStepBack(p);
      started = IsStepAction(p);
    }
    if (started) SetTimes(p, p->actionTotal * 2, 0);
  } else if (e < 16) {
    if (HexNodeHeightSum(p->x, p->y) > 0) Animate(p, 27, 20);
  } else if (e <= 19) {
    Animate(p, 26, 15);
  }
  SetHold(p, p->x, p->y);
  p->state = kMarkBusy;
  p->hitBy = -1;
  return true;
}

void Chassis31Idle(pjednotka v) {
  using namespace idle_step;
  if (!IsVehicleUnit(v)) return;
  bool done = false;
  if (v->unitMode && R(1000) < 30) {
    // Set even when the height test below stops the animation, so a turn or step cannot follow in
    // the same call.
    done = true;
    if (R(10) <= 8) {
      if (HexNodeHeightSum(v->x, v->y) > 0) Animate(v, 10, 20);
    } else {
      Animate(v, 9, 15);
    }
  }
  // The turn and the step are left to a vehicle without a driver and with no oil aboard.
  if (!done && !v->vehicle.driver && v->vehicle.cargo[1] == 0) {
    if (R(1000) < 8) {
      Turn(v, 40);
    } else if (v->unitMode && R(1000) < 10) {
      const int32_t f = v->dir % 6;
      if (HexNodeHeightSum(v->x + HexDX[f], v->y + HexDY[f]) > HexNodeHeightSum(v->x, v->y) &&
          RequestStep(v, 2, true))
        SetTimes(v, 40, 0);
    }
  }
  v->state = kMarkBusy;
}

// Rates the six neighbouring hexes by how near frightening units are and steps to the one with the
// lowest sum.
void BaggieFlee(pjednotka p) {
  using namespace idle_step;
  if (!IsPersonUnit(p) || p->person.fearLevel == 0) return;
  int32_t weight[6];
  // The random share settles near ties and gives a direction even when nothing frightening is in
  // sight.
  for (int32_t& w : weight) w = R(3000);
  for (int32_t c = 1; c <= 10; ++c) {
    // Each ring starts c hexes out in direction 4 and goes c hexes along each of the six
    // directions, which visits its 6 * c hexes once; ten rings make 330 hexes.
    int32_t x = p->x + c * HexDX[4], y = p->y + c * HexDY[4];
    for (int i = 0; i < 6; ++i)
      for (int32_t s = 0; s < c; ++s) {
        pjednotka o = UnitAt(x, y);
        if (o && o != p) {
          if (FrightensBaggie(p, o)) {
            // A unit 3 hexes from a neighbouring hex adds 8000 to it, one 5 hexes away 6000. The
            // farthest possible distance is 11, which adds 0, so no term is negative.
            for (int d = 0; d < 6; ++d)
              weight[d] += 11000 - 1000 * HexDistance(o->x, o->y, p->x + HexDX[d], p->y + HexDY[d]);
          } else if (IsBaggie(o) && o->person.fearLevel < p->person.fearLevel / 2) {
            // Fear spreads at half strength to calmer baggies: one with 8 raises another from 3 to
            // 4.
            o->person.fearLevel = p->person.fearLevel / 2;
          }
        }
        x += HexDX[i];
        y += HexDY[i];
      }
  }
  int32_t best = 0;
  for (int d = 1; d < 6; ++d)
    if (weight[d] < weight[best]) best = d;
  RequestStep(p, best + 1, true);
}

}  // namespace zk
