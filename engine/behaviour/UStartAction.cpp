/*
 * Turns the action number set on a unit into a running action with a destination, a direction, a
 * total time and a progress counter. For steps, turns and mode switches the caller writes the
 * action first and then calls StartAction; a step is costed and ends as a free step, a wait behind
 * a unit or a halt at impassable ground. Healing, repairing, entering and firing start through
 * their own functions, which set the action, its time and the unit it is aimed at directly. The
 * last functions deliver cargo and teleport units, keeping the map footprints in step with the
 * unit's position.
 */
#include "engine/behaviour/UStartAction.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace startaction {

// Indexed by animation kind; entry 0 only fills the place, since AnimationTime answers for kinds 1
// to 33 alone.
constexpr int32_t kAnimationTimes[34] = {0,  1,  20, 20, 40, 20, 40, 40, 40, 65, 50, 20, 20, 20, 20, 20, 40,
                                         30, 40, 30, 35, 35, 15, 15, 15, 15, 50, 60, 2,  5,  3,  3,  1,  5};
// One row per building group from EnterRow, one column per skill 0 to 10. The values are added to
// 49, so the -20 entries give 29 where their neighbours give 50.
constexpr int32_t kEnterSkillTable[4][11] = {{5, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2},
                                             {13, 12, 11, 10, 10, 9, 9, 8, 8, 8, 7},
                                             {3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1},
                                             {2, 2, 2, 2, 1, 1, 1, 1, 1, -20, -20}};
constexpr int32_t kCommanderMove = 2;
constexpr int32_t kFishClass = 20;
constexpr int32_t kBaggieClass = 13;
constexpr int32_t kNervousCommanderLine = 100;
constexpr int32_t kNervousGiveUpLine = 400;

// Wraps negative sums too, which a plain remainder would not: -1 becomes 5.
int Dir6(int d) { return ((d % 6) + 6) % 6; }

void Face(pjednotka u, const tclovek* other) {
  if (other && (other->x != u->x || other->y != u->y))
    u->dir = static_cast<uint8_t>(HexDirectionTo(u->x, u->y, other->x, other->y));
}

// Standing on the very hex counts as facing it, so no turn is asked for where there is no
// direction to turn to.
bool Faces(const tclovek* u, int32_t x, int32_t y) {
  return (u->x == x && u->y == y) || HexDirectionTo(u->x, u->y, x, y) == u->dir;
}

void Begin(pjednotka u, int32_t action, int32_t second, int32_t time, pjednotka followed) {
  SetUnitAction(u, action, second, time);
  u->actionTarget = followed;
}

int32_t TurnTime(const tclovek* u) { return IsVehicleUnit(u) ? u->vehicle.vehB : 3; }

// True when the target of the head task stands on the hex. The step costs use it to let an 'E'
// task walk into the hex its own target occupies.
bool HoldsHeadTarget(const tclovek* u, int32_t x, int32_t y) {
  const pjednotka t = u->tasks ? u->tasks->target : nullptr;
  return t && HexOnMap(x, y) && HexAt(x, y).unit == t;
}

// Body kind 1: a person of one hex.
int32_t SmallStepCost(pjednotka u, TTaskCode c, int32_t x, int32_t y) {
  if (c == 'E' && HoldsHeadTarget(u, x, y)) {
    const pjednotka t = u->tasks->target;
    // Stamps the target vehicle with the current tick each time a step into it is costed.
    if (IsVehicleUnit(t)) t->vehicle.driverTick = CurrentGameTick();
    return 25;
  }
  if (IsPersonUnit(u) && u->person.class_ == kFishClass) {
    if (HexOnMap(x, y) && !IsHexOutsideOrUnusable(x, y)) {
      const HexRecord& h = HexAt(x, y);
      if ((h.ground == 4 || h.ground == 5) && !h.unit) return 25;
    }
    // 0 rather than -1 even when another unit holds the water hex, so this class waits as at
    // impassable ground and its nervousness does not grow.
    return 0;
  }
  return HexEntryCost(x, y, u->stepDir);
}

// Body kind 2: a crawling person pays three times the cost ahead and half again backwards.
int32_t CrawlStepCost(pjednotka u, TTaskCode c, int32_t relative, int32_t x, int32_t y) {
  if (c == 'E' && HoldsHeadTarget(u, x, y)) return 75;
  int32_t h = HexEntryCost(x, y, u->stepDir);
  // Only positive costs are scaled, so the answers 0 and -1 keep their meaning. relative 1 to 3
  // are the three forward directions: a cost of 25 becomes 75 ahead and 38 backwards.
  if (h > 0 && IsPersonUnit(u) && u->person.crawl)
    h = static_cast<int32_t>(std::nearbyint(h * (relative <= 3 ? 3.0 : 1.5)));
  return h;
}

// Actions 4 to 6 are the backward steps. The division drops the fraction, so 25 becomes 37; 0 and
// -1 pass unchanged.
int32_t BackingUp(int32_t h, int32_t a) { return a > 3 && h > 0 ? h * 3 / 2 : h; }

// Each blocked try raises the nervousness, which FreeStep lowers again by the same amount. Above
// 100 a move commander is told about the unit; above 400 the head task is finished, unless it is
// 'Q', and the nervousness starts again from its base. The wait is written last, so it stands
// whatever finishing the task did to the action.
void BlockedStep(pjednotka u, TTaskCode c) {
  u->nervousness += defmicrologic.nervousnessIncr;
  if (u->mcId > 0 && u->nervousness > kNervousCommanderLine && OrderHooks.commanderKind &&
      OrderHooks.commanderKind(u->mcId) == kCommanderMove && OrderHooks.commanderBlockedUnit)
    OrderHooks.commanderBlockedUnit(u->mcId, u->id);
  if (u->nervousness > kNervousGiveUpLine) {
    if (u->tasks && c != 'Q') FinishHeadTask(u, false);
    u->nervousness = defmicrologic.nervousnessBase;
  }
  u->state = 2;
  u->plan = 0;
  u->action = kActionWait;
  u->actionTotal = defmicrologic.waitSomeone;
  u->actionDone = 0;
}

void PushFireAtPlace(pjednotka u, int32_t x, int32_t y) {
  TTaskNode* t = PrependTask(u, u->planActive ? 1 : 0);
  t->code = 124;
  t->x = x;
  t->y = y;
}

// An element the bulldozer can fell: its definition carries the destroy flag.
bool IsFellableAt(int32_t x, int32_t y) {
  if (!HexOnMap(x, y)) return false;
  const ObstacleRecord* e = HexAt(x, y).environment;
  return e && defenviroments.sets.Contains(e->type) && defenviroments.sets[e->type].destroy;
}

// A bulldozer stopped by an obstacle clears it: a map object two hexes ahead is fired at; else,
// with a chance of 30 in 100 for each, one of the fellable objects on the ring two hexes around.
bool PushClearObstacle(pjednotka u) {
  const int f = u->dir % 6;
  // Each pair is two steps added up, giving the three hexes of the second ring that lie in front:
  // facing 0 these are 0+5, 0+0 and 0+1. Any environment object counts here, while the ring search
  // below asks for the destroy flag.
  const int ahead[3][2] = {{f, Dir6(f - 1)}, {f, f}, {f, Dir6(f + 1)}};
  for (const auto& s : ahead) {
    const int x = u->x + HexDX[s[0]] + HexDX[s[1]], y = u->y + HexDY[s[0]] + HexDY[s[1]];
    if (HexOnMap(x, y) && HexAt(x, y).environment) {
      PushFireAtPlace(u, x, y);
      return true;
    }
  }
  bool found = false;
  int32_t fx = 0, fy = 0;
  ForEachRingHex(u->x, u->y, 2, [&](int x, int y) {
    // The callback cannot end the walk, so found makes the remaining hexes return at once. The
    // test order also means a random number is drawn only for fellable objects before the first
    // hit; the first has a chance of 30 in 100, the second 21.
    if (found || !IsFellableAt(x, y) || RandomStream6(100) >= 30) return;
    found = true;
    fx = x;
    fy = y;
  });
  if (found) PushFireAtPlace(u, fx, fy);
  return found;
}

void ImpassableStep(pjednotka u) {
  u->plan = 0;
  // A clearing vehicle does not wait: it gets a task to fire at an obstacle, or loses its head
  // task when there is none to clear. Other units keep their task and wait.
  if (IsVehicleUnit(u) && HasWeaponClass12(u)) {
    u->action = 0;
    if (!PushClearObstacle(u) && u->tasks) FinishHeadTask(u, false);
    return;
  }
  u->action = kActionWait;
  u->actionTotal = defmicrologic.waitCannot;
  u->actionDone = 0;
}

void FreeStep(pjednotka u, int32_t h) {
  u->nervousness = std::max(defmicrologic.nervousnessBase, u->nervousness - defmicrologic.nervousnessIncr);
  int32_t time = StepDuration(static_cast<uint16_t>(u->speed), static_cast<uint16_t>(h)) & 0xFFFF;
  u->actionDone = 0;
  // An 'E' step may lead into a hex its target occupies; then nothing is reserved, moveFlag is not
  // set here and the time stays unshortened.
  if (HexOnMap(u->moveX, u->moveY) && !HexAt(u->moveX, u->moveY).unit) {
    if (IsPersonUnit(u) && u->person.class_ == kBaggieClass && u->person.fearLevel > 0) time = time * 3 / 4;
    // The destination is held from the start of the step so that nobody else steps in.
    const int32_t x = u->x, y = u->y;
    // PlaceUnitFootprint works from the unit's own position, so the unit is put on the destination
    // for the call and then moved back. The three saved values must be restored before anything
    // else reads the position.
    const uint8_t dir = u->dir;
    u->x = u->moveX;
    u->y = u->moveY;
    u->dir = u->moveDir;
    PlaceUnitFootprint(u, true);
    u->x = x;
    u->y = y;
    u->dir = dir;
    u->moveFlag = true;
    // The reserved hex keeps these two bits clear while the unit itself still stands on its old
    // hex.
    HexAt(u->moveX, u->moveY).occupancy &= static_cast<uint8_t>(~(kBodyRowStart | kBodyUnitHex));
  }
  u->actionTotal = time;
}

void Step(pjednotka u, TTaskCode c) {
  const int32_t a = u->action;
  const int f = u->dir % 6;
  u->actionFlag = true;
  int32_t relative = a;
  switch (u->footprintKind) {
    case 1: case 2:
      // For these bodies the action comes in as a map direction plus one and goes out relative to
      // the facing, with 2 straight ahead and 5 straight back. Facing 4, action 5 gives direction
      // 4 and becomes 2. Running Step again on the result would therefore misread it.
      u->stepDir = u->moveDir = static_cast<uint8_t>(a - 1);
      relative = Dir6(a - 1 - f - 4);
      if (relative == 0) relative = 6;
      u->action = relative;
      break;
    default: {
      // For the other bodies the action is already relative: 2 is straight ahead, 1 and 3 ahead to
      // the sides, 4 to 6 backwards. Backing up, the body keeps its front turned away from the
      // step, so facing 0 with action 4 steps in direction 2 and ends facing 5. Kind 4 backs
      // straight along its axis and only its final facing differs.
      const int e = Dir6(f + a + 4);
      u->stepDir = static_cast<uint8_t>(u->footprintKind == 4 && a > 3 ? Dir6(f + 3) : e);
      u->moveDir = static_cast<uint8_t>(a > 3 ? Dir6(e + 3) : e);
      break;
    }
  }
  const int d = u->stepDir % 6;
  u->moveX = u->x + HexDX[d];
  u->moveY = u->y + HexDY[d];
  const int32_t x = u->moveX, y = u->moveY;
  int32_t h = 0;
  // A vehicle's step costs what entering the destination from its own hex costs, as the path
  // search costed it: the cost of a step from the destination would be that of the hex beyond,
  // and a vehicle whose path runs up to an impassable hex would wait before it for ever, asking
  // for the same path again and again. Backing up, a long vehicle's cost is taken from the
  // destination back to its own hex.
  switch (u->footprintKind) {
    case 1: h = SmallStepCost(u, c, x, y); break;
    case 2: h = CrawlStepCost(u, c, relative, x, y); break;
    case 3: h = BackingUp(UnitStepCost(u, u->x, u->y, d, x, y), a); break;
    case 4:
      h = BackingUp(a > 3 ? HeavyUnitStepCost(u, x, y, Dir6(d + 3), x, y) : HeavyUnitStepCost(u, u->x, u->y, d, x, y), a);
      break;
    case 5: h = BackingUp(BigUnitStepCost(u, u->x, u->y, d, x, y), a); break;
    default: h = 0; break;
  }
  // Without a task there is nothing to wait for: the unit stops, with no wait and no added
  // nervousness.
  if (h < 1 && !u->tasks) {
    u->action = 0;
    return;
  }
  if (h == -1)
    BlockedStep(u, c);
  else if (h > 0)
    FreeStep(u, h);
  else if (h == 0)
    ImpassableStep(u);
}

// Stays on its own hex and turns one sixth: 7 and 33 count the direction down, 8 and 34 up, so
// facing 0 with action 7 ends at 5.
void Turn(pjednotka u) {
  const int32_t a = u->action;
  u->actionFlag = true;
  u->moveX = u->x;
  u->moveY = u->y;
  u->stepDir = u->moveDir = static_cast<uint8_t>(Dir6(u->dir + (a == 7 || a == 33 ? -1 : 1)));
  u->state = 1;
  u->actionTotal = IsPersonUnit(u) ? 3 : TurnTime(u);
  u->actionDone = 0;
}

void SwitchMode(pjednotka u) {
  if (IsVehicleUnit(u)) u->vehicle.movementType = u->vehicle.movementType == 6 ? 5 : 6;
  u->actionTotal = 40;
  u->actionDone = 0;
  u->moveX = u->x;
  u->moveY = u->y;
  u->moveDir = u->dir;
  // Direction 6 stands for no step.
  u->stepDir = 6;
  u->actionFlag = true;
}

int32_t EnterRow(int32_t kind) {
  switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 3: case 5: return 2;
    default: return 3;
  }
}

}  // namespace startaction

int32_t AnimationTime(int32_t kind) { return kind >= 1 && kind <= 33 ? startaction::kAnimationTimes[kind] : 0; }

// The skill is clamped to the table's columns. Skill 3 and kind 1 give 10 + 49 = 59; kinds without
// a row of their own use the last one.
int32_t EnterBuildingTime(int32_t skill, int32_t buildingKind) {
  const int32_t s = std::clamp(skill, 0, 10);
  return startaction::kEnterSkillTable[startaction::EnterRow(buildingKind)][s] + 49;
}

// The action must be set beforehand. Numbers other than steps, turns and the mode switch are left
// as they are, so calling it for them changes nothing.
void StartAction(pjednotka u) {
  using namespace startaction;
  if (!u) return;
  const TTaskCode c = u->tasks ? u->tasks->code : '?';
  const int32_t a = u->action;
  if (a >= 1 && a <= 6) Step(u, c);
  else if (a == 7 || a == 8 || a == 33 || a == 34) Turn(u);
  else if (a == kActionSwitchMode) SwitchMode(u);
}

// True only when the unit already faces the other. Otherwise it starts at most one sixth of a turn
// and returns false, so the caller has to ask again: from 0 to direction 4 takes two turns,
// through 5. A busy unit is not disturbed.
bool TurnToFaceUnit(pjednotka u, const tclovek* other, int32_t time) {
  if (!u || !other) return false;
  const int d = HexDirectionTo(u->x, u->y, other->x, other->y);
  if (d == u->dir) return true;
  if (u->action != 0) return false;
  const bool left = startaction::Dir6(d - u->dir) > 2;
  // A tiger turns by taking a step to the neighbouring direction, so its action is a step number
  // from 1 to 6.
  if (IsTiger(u))
    u->action = startaction::Dir6(u->dir + (left ? -1 : 1)) + 1;
  else
    u->action = left ? kActionTurnLeft : kActionTurnRight;
  StartAction(u);
  // Replaces the duration StartAction has just set.
  u->actionTotal = time;
  u->actionDone = 0;
  u->actionFlag = true;
  return false;
}

// The footprint is lifted while the step is costed, so that the unit's own body does not count as
// an obstacle, and put back at the same position, which StartAction leaves unchanged. Small bodies
// need the opposite map direction plus one, the others the relative action 5; both mean straight
// back.
void StartStepBack(pjednotka u) {
  if (!u) return;
  RemoveUnitFootprint(u, false);
  u->action = u->footprintKind <= 2 ? startaction::Dir6(u->dir + 3) + 1 : 5;
  StartAction(u);
  PlaceUnitFootprint(u, false);
}

void FallAside(pjednotka u) {
  if (!IsPersonUnit(u)) return;
  const auto& cls = defhuman.classes[u->person.class_];
  const int32_t nation = std::clamp<int32_t>(u->nation, 0, 3);
  const int32_t sex = std::clamp<int32_t>(u->person.sex, 1, 2);
  // An offset from the facing, chosen by class, nation and sex; 6 means falling on the spot, and
  // then the map is not touched.
  const int32_t f = cls.fallDirections[nation][sex];
  if (f == 6) {
    u->stepDir = 6;
    return;
  }
  TakeUnitOffMap(u, true);
  RecomputeHumanStats(u);
  const uint8_t facing = u->dir;
  const int g = startaction::Dir6(facing + f);
  const int s = RandomStream6(2) == 0 ? -1 : 1;
  // Tries all six directions once, from the wanted one outwards to its opposite; the random sign
  // decides which side comes first.
  const int tries[6] = {g, g - s, g + s, g - 2 * s, g + 2 * s, g - 3 * s};
  u->stepDir = 6;
  for (int t : tries) {
    const int d = startaction::Dir6(t);
    if (HexEntryCost(u->x + HexDX[d], u->y + HexDY[d], d) > 0) {
      u->stepDir = static_cast<uint8_t>(d);
      // Turns the body so that the fall keeps its offset from the facing. Facing 2 with offset 3
      // wants direction 5; if only 4 is free, the person ends facing 1.
      u->dir = static_cast<uint8_t>(startaction::Dir6(d - f));
      break;
    }
  }
  if (u->stepDir != 6) {
    u->x += HexDX[u->stepDir];
    u->y += HexDY[u->stepDir];
  } else {
    u->dir = facing;
  }
  PutUnitOnMap(u, true);
}

// Does nothing while kind 11 or 12 is running, so repeated calls do not restart the animation.
// StartClosingAnimation accepts only those two kinds and goes on to 13.
void StartIdleAnimation(pjednotka v) {
  if (!v || (v->action == kActionAnimation && (v->animState1 == 11 || v->animState1 == 12))) return;
  v->animState1 = 11;
  SetUnitAction(v, kActionAnimation, 1, AnimationTime(11));
}

void StartClosingAnimation(pjednotka v) {
  if (!v || v->action != kActionAnimation || (v->animState1 != 11 && v->animState1 != 12)) return;
  v->animState1 = 13;
  SetUnitAction(v, kActionAnimation, 1, AnimationTime(13));
}

void StartHeal(pjednotka healer, pjednotka patient) {
  if (!healer || !patient) return;
  startaction::Face(healer, patient);
  startaction::Begin(healer, kActionHeal, 0, GetTechUpgradedValue(46, healer->side), patient);
  // Here actionX is a flag, 1 for a patient who is crawling or dying, and not a map column as it
  // is for a teleport.
  healer->actionX = (IsPersonUnit(patient) && patient->person.crawl) || patient->dying != 0 ? 1 : 0;
  healer->state = 4;
}

void StartPushVehicle(pjednotka person, pjednotka vehicle) {
  if (!person || !vehicle) return;
  // The person takes the vehicle's heading instead of turning towards it, and the destination is
  // the next hex that way from the person. That hex is neither tested nor reserved here.
  const int d = vehicle->dir % 6;
  person->dir = static_cast<uint8_t>(d);
  person->moveX = person->x + HexDX[d];
  person->moveY = person->y + HexDY[d];
  person->moveDir = static_cast<uint8_t>(d);
  startaction::Begin(person, kActionPushVehicle, 1, 100, vehicle);
  person->state = 4;
}

void StartRepairVehicle(pjednotka mechanic, pjednotka vehicle) {
  if (!mechanic || !vehicle) return;
  startaction::Face(mechanic, vehicle);
  startaction::Begin(mechanic, kActionRepairVehicle, 0, 40, vehicle);
  mechanic->state = 4;
}

void StartRepairBuilding(pjednotka u, pjednotka building) {
  if (!u || !building) return;
  if (IsPersonUnit(u)) startaction::Face(u, building);
  startaction::Begin(u, kActionRepairBuilding, 0, 50, building);
  u->state = 4;
}

void StartHelpConstruct(pjednotka u, pjednotka building) {
  // Refusal is silent: the unit's action and state stay as they were.
  if (!u || !building || !CanHelpConstruct(u, building)) return;
  if (IsPersonUnit(u)) startaction::Face(u, building);
  startaction::Begin(u, kActionHelpConstruct, 0, 50, building);
  u->state = 4;
}

void StartEnterBuilding(pjednotka u, pjednotka building) {
  if (!u || !building) return;
  startaction::Face(u, building);
  const int32_t skill = IsPersonUnit(u) ? u->person.skill[2] : 0;
  startaction::Begin(u, kActionEnterBuilding, 0, EnterBuildingTime(skill, BuildingKindOf(building)), building);
  u->state = 4;
}

// A standing person who does not face the target first gets a turn of 4 and keeps the target;
// state 4 is not set on that path. Crawling persons skip the turn. Tigers get a short wait instead
// of fire, and persons of class type 6 and vehicles matched by IsChassis31Vehicle begin no action
// but still enter state 4.
void StartAttack(pjednotka u, pjednotka target) {
  if (!u || !target) return;
  if (IsTiger(u)) {
    SetUnitAction(u, kActionWait, 1, 2);
  } else if (IsPersonUnit(u) && !startaction::Faces(u, target->x, target->y) && !u->person.crawl) {
    const int d = HexDirectionTo(u->x, u->y, target->x, target->y);
    const int left = startaction::Dir6(u->dir - d);
    u->action = left >= 3 && left <= 5 ? kActionFaceLeft : kActionFaceRight;
    StartAction(u);
    u->actionTarget = target;
    u->actionDone = 1;
    u->actionTotal = 4;
    return;
  } else if (IsPersonUnit(u) ? GetHumanClassType(u) != 6 : !IsChassis31Vehicle(u)) {
    startaction::Begin(u, kActionFire, 1, 2, target);
  }
  u->state = 4;
}

// True only when the fire action has begun. False can mean that a turn was started, so the caller
// asks again later. The place is not stored on the unit, so the caller must keep it.
bool StartAttackPlace(pjednotka u, int32_t column, int32_t row) {
  if (!u) return false;
  if (IsPersonUnit(u) && !startaction::Faces(u, column, row)) {
    const int d = HexDirectionTo(u->x, u->y, column, row);
    const int left = startaction::Dir6(u->dir - d);
    u->action = left >= 3 && left <= 5 ? kActionFaceLeft : kActionFaceRight;
    StartAction(u);
    u->actionTarget = nullptr;
    u->actionDone = 0;
    u->actionTotal = 4;
    return false;
  }
  if (!IsPersonUnit(u) && !IsVehicleUnit(u)) return false;
  startaction::Begin(u, kActionFire, 1, 2, nullptr);
  u->state = 4;
  return true;
}

void DeliverCarriedMaterial(pjednotka person, pjednotka store) {
  if (!IsPersonUnit(person) || !store) return;
  auto& p = person->person;
  // Cargo kind 4 is not added to a base pool: it stays with the person and only the transport link
  // is cleared. For the other kinds a store without a base ends the call with cargo and link kept.
  if (p.cargoKind != 4) {
    const int32_t base = IsBuildingUnit(store) ? store->building.base : 0;
    if (base <= 0) return;
    TMaterialAmounts add;
    if (p.cargoKind == 1) add.cans = p.cargoAmount;
    else if (p.cargoKind == 2) add.oil = p.cargoAmount;
    else if (p.cargoKind == 3) add.siberite = p.cargoAmount;
    AddToBasePool(base, add);
    p.cargoKind = p.cargoAmount = 0;
  }
  person->transport = nullptr;
}

void UnloadVehicleCargo(pjednotka vehicle, pjednotka store) {
  if (!IsVehicleUnit(vehicle) || !store) return;
  const int32_t base = IsBuildingUnit(store) ? store->building.base : 0;
  // Thrown before anything is changed, so the cargo is still complete.
  if (base <= 0) throw std::runtime_error("Base error while drop.");
  auto& cargo = vehicle->vehicle.cargo;
  AddToBasePool(base, TMaterialAmounts{cargo[1], cargo[2], cargo[3]});
  cargo[1] = cargo[2] = cargo[3] = 0;
  vehicle->transport = nullptr;
  // cargo[4] is not delivered, so the total in cargo[0] falls to that remainder.
  cargo[0] = cargo[1] + cargo[2] + cargo[3] + cargo[4];
}

bool TryMoveUnitNear(pjednotka u, int32_t column, int32_t row, int32_t scatter) {
  if (!u || column == 0 || row == 0 || u->lives <= 0) return false;
  const int32_t oldX = u->x, oldY = u->y;
  const uint8_t oldDir = u->dir;
  // The unit leaves the map first so that its own body cannot block a nearby destination; every
  // way out below puts it back.
  RemoveUnitWithEntrance(u, false);
  for (int32_t i = 0;; ++i) {
    // The first try is the exact place with the old facing. With a scatter up to 100 random tries
    // follow, the reach growing with the count: scatter 10 reaches 0 at try 9, 1 at try 10 and 10
    // at try 100.
    if (i > 0 && (scatter == 0 || i > 100)) break;
    int32_t x = column, y = row;
    uint8_t dir = oldDir;
    if (i > 0) {
      const int32_t g = scatter * i / 100;
      x += RandomStream6(2 * g + 1) - g;
      y += RandomStream6(2 * g + 1) - g;
      dir = static_cast<uint8_t>(RandomStream6(6));
    }
    u->x = x;
    u->y = y;
    u->dir = dir;
    if (!HexOnMap(x, y) || !(IsPersonUnit(u) || IsVehicleUnit(u)) || !IsUnitFootprintFree(u)) continue;
    // Holds the destination now, while the unit is returned to its old place below. Both places
    // stay occupied during the teleport, and actionX, actionY and actionDir keep where it will
    // arrive.
    PlaceUnitFootprint(u, false);
    u->action = kActionTeleport;
    u->actionX = x;
    u->actionY = y;
    u->actionDir = dir;
    u->actionFlag = true;
    u->actionDone = 1;
    u->actionTotal = defgameconstants.teleportdelay;
    if (OrderHooks.warpFlash) {
      OrderHooks.warpFlash(oldX, oldY, 1);
      OrderHooks.warpFlash(x, y, 2);
    }
    u->x = oldX;
    u->y = oldY;
    u->dir = oldDir;
    PlaceUnitWithEntrance(u, false);
    return true;
  }
  u->x = oldX;
  u->y = oldY;
  u->dir = oldDir;
  PlaceUnitWithEntrance(u, false);
  return false;
}

void SendUnitAway(pjednotka u, int32_t distance, int32_t direction) {
  if (!u || IsBuildingUnit(u) || (IsPersonUnit(u) && u->person.container) || IsRemoteControlledVehicle(u) ||
      u->action == kActionTeleport)
    return;
  const int k = startaction::Dir6(direction);
  const int fd = startaction::Dir6(k + 1), sd = startaction::Dir6(k + 3);
  const int32_t a = distance;
  for (int32_t i = 0; i <= 40; ++i) {
    // The spread widens with the tries: w is 0 up to try 13, 1 from 14, 2 from 27 and 3 at try 40.
    const int32_t w = i * 3 / 40;
    // The result is dropped, but the draw advances the stream; without it the later numbers from
    // this stream would change.
    RandomStream6(6);
    // s is negative along the opposite direction, so the unit goes the wanted way, and f shifts it
    // sideways. With distance 20 the first try lands 16 to 20 steps away with a shift from -5 to
    // 4. Scatter 0 makes each call test just that one place.
    const int32_t s = RandomStream6(w + a / 4) - a;
    const int32_t f = RandomStream6(w + a / 2) - (w + a / 4);
    if (TryMoveUnitNear(u, u->x + f * HexDX[fd] + s * HexDX[sd], u->y + f * HexDY[fd] + s * HexDY[sd], 0)) return;
  }
}

}  // namespace zk
