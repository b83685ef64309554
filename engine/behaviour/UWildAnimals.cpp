/*
 * Drives creatures without a nation: apemen, tigers, critters and riderless mounts.
 * WildCreatureStep picks the step for a unit, and most of the work in it waits for that unit's
 * survey tick. A survey step looks at the surroundings, picks a state (0 nothing special, 1 flee,
 * 2 being tamed, 3 attack), queues a move or an attack, and adjusts a tame meter. When the meter
 * reaches kTamedMeter while a tamer is in reach, the creature is taken over. FindTamingTarget and
 * TurnToTame are the tamer's side of this: they set the taming action that the surveys look for.
 */
#include "engine/behaviour/UWildAnimals.h"

#include <algorithm>
#include <cstdlib>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UExperience.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

// Each hook is tested before its call, so an unset one only skips its effect.
// InstallWildAnimalHooks sets turnTo alone; the other two have to be set elsewhere.
TWildAnimalHooks WildAnimalHooks;

void ResetWildAnimalHooks() { WildAnimalHooks = TWildAnimalHooks{}; }

THookSlots WildAnimalHookSlots() {
  const auto& h = WildAnimalHooks;
  return {
      {"recolourUnit", HookSet(h.recolourUnit)},
      {"raiseScriptEvent2", HookSet(h.raiseScriptEvent2)},
      {"turnTo", HookSet(h.turnTo)},
  };
}

void InstallWildAnimalHooks() {
  WildAnimalHooks.turnTo = [](pjednotka u, const tclovek* target, int32_t ticks) { TurnToFaceUnit(u, target, ticks); };
}

namespace {

constexpr uint8_t kWildTaskMove = 'M';
constexpr uint8_t kWildTaskAttack = 'A';
constexpr uint8_t kWildTaskTame = 'T';
// TurnToTame sets this action on a tamer, and the surveys recognise a tamer by it.
constexpr int32_t kWildActionTaming = 35;

// A mount also passes IsVehicleUnit, so code that means real vehicles has to rule mounts out as
// well.
bool WildIsMount(const tclovek* u) { return IsVehicleUnit(u) && u->vehicle.chassis == 31; }

// Gives 0 for a null unit or an empty queue, which matches none of the task codes above, so
// callers need no check of their own.
uint8_t WildHeadCode(const tclovek* u) { return (u && u->tasks) ? u->tasks->code : 0; }

// The weight of a unit at hex distance d: full up to 4 hexes, none from 9 on.
double WildDistanceWeight(int32_t d) {
  if (d <= 4) return 1.0;
  if (d >= 9) return 0.0;
  // Falls by a fifth per hex in between: at 6 hexes the weight is 1 - 2 * 0.2 = 0.6.
  return 1.0 - (d - 4) * 0.2;
}

int32_t WildSign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

void WildClearQueue(pjednotka u) {
  ClearTaskQueue(u);
  if (IsPersonUnit(u)) u->person.taskDelay = 0;
}

// The side and stats change while the apeman is off the map, and it is placed again only once both
// are settled. The pair modeX = -1 and modeY = tamer id is the one FollowUnit writes: modeY then
// holds a unit id instead of a hex row.
void WildTamed(pjednotka apeman, pjednotka tamer) {
  RemoveUnitWithEntrance(apeman, true);
  apeman->side = tamer->side;
  NoteUnitSide(apeman);
  apeman->modeX = -1;
  apeman->modeY = tamer->id;
  apeman->unitMode = true;
  apeman->state = 3;
  apeman->person.tamer = tamer;
  if (WildAnimalHooks.recolourUnit) WildAnimalHooks.recolourUnit(apeman);
  RecomputeHumanStats(apeman);
  PlaceUnitWithEntrance(apeman, true);
  ClearTaskQueue(apeman);
  UnitsChanged = true;
  ShowTextToSide(tamer->side, 461, 3000, 0);
  if (WildAnimalHooks.raiseScriptEvent2) WildAnimalHooks.raiseScriptEvent2(17, apeman->id, tamer->id);
  WorkExclamation(2, tamer, 4);
  WorkSideStatEvent(12, tamer->side, apeman);
  WorkDialogLogEntry(apeman, GetText(386) + u": " + WorkObjectName(apeman), 12, 0);
  AddScientistExperienceX3(tamer, 1000);
}

// Adding the id spreads the surveys over ten ticks, so that not all creatures scan the unit table
// at once. The unit with id 7 surveys on ticks 3, 13, 23 and so on.
bool WildSurveyTick(const tclovek* u) { return (CurrentGameTick() + u->id) % 10 == 0; }

// The steps write -1 into hitBy for "nobody", so the sign is tested before the table is asked.
bool WildUnitExists(int32_t id) { return id > 0 && UnitById(id) != nullptr; }

// The first counted unit that is not a person inside a container; a later person replaces a
// unit that is not one.
void WildNoteInteresting(TCreatureSurvey& s, pjednotka o) {
  if (IsPersonUnit(o) && o->person.container) return;
  if (!s.interesting || (IsPersonUnit(o) && !IsPersonUnit(s.interesting))) s.interesting = o;
}

// Leaves the queue alone while a plan is active, so orders that follow may be appended behind
// existing tasks.
void WildClearInactiveQueue(pjednotka u) {
  if (!u->planActive) ClearTaskQueue(u);
}

void WildFlee(pjednotka c, const std::vector<pjednotka>& units) {
  int32_t x = 0, y = 0;
  FleeTarget(c, units, x, y);
  OrderMove(c, x, y, true);
}

// Unlike an apeman, the tiger keeps its own side. Setting the tamer is what makes TigerStep hand
// over to TamedTigerStep from then on.
void WildTigerTamed(pjednotka tiger, pjednotka tamer) {
  tiger->person.tameMeter = 0;
  tiger->person.tamer = tamer;
  ClearTaskQueue(tiger);
  RemoveUnitWithEntrance(tiger, true);
  tiger->modeX = -1;
  tiger->modeY = tamer->id;
  tiger->unitMode = true;
  tiger->state = 3;
  RecomputeHumanStats(tiger);
  PlaceUnitWithEntrance(tiger, true);
  ShowTextToSide(tamer->side, 461, 3000, 0);
  if (WildAnimalHooks.raiseScriptEvent2) WildAnimalHooks.raiseScriptEvent2(19, tiger->id, tamer->id);
  WorkExclamation(2, tamer, 5);
}

}  // namespace

// Walks the table by ascending id, so the result is in id order and the lowest ids are kept when
// the cap is reached. The "first" unit in the surveys therefore means the lowest id, not the
// nearest. The unit itself and units that are not placed are left out.
std::vector<pjednotka> NearbyUnits(const tclovek* u, int32_t r) {
  std::vector<pjednotka> found;
  if (!u) return found;
  // A radius of 9 gives 9 * 86 + 43 = 817; a unit at exactly that length is already outside.
  const int32_t reach = r * 86 + 43;
  for (int32_t id = 1; id <= UnitCount && found.size() < kMaxNearbyUnits; ++id) {
    pjednotka o = UnitTable[id];
    if (!o || o == u || !o->placed) continue;
    if (HexOffsetPixelLength(o->x - u->x, o->y - u->y) < reach) found.push_back(o);
  }
  return found;
}

// The preferred animal wins whenever it qualifies and is in reach, even if another is nearer.
// Otherwise the nearest one is taken, and on equal lengths the lowest id stays because the
// comparison is strict.
pjednotka FindTamingTarget(const tclovek* tamer, pjednotka preferred) {
  if (!IsPersonUnit(tamer)) return nullptr;
  const int32_t cls = tamer->person.class_;
  auto qualifies = [&](const tclovek* c) {
    if (!c || !c->placed || c == tamer) return false;
    if (cls == 4) return IsPersonUnit(c) && c->side == 0 && GetHumanClassType(c) == 6;
    if (cls == 11) {
      if (WildIsMount(c)) return c->side != tamer->side;
      // The tamer has to be tested as well as the side, because a tamed tiger does not change
      // sides.
      return IsPersonUnit(c) && c->person.class_ == 14 && c->side != tamer->side && !c->person.tamer;
    }
    return false;
  };
  // Sight beyond 9 gives no further reach, so taming starts no farther out than the radius the
  // animal surveys.
  const int32_t reach = std::min<int32_t>(tamer->sight, 9) * 86 + 43;
  auto within = [&](const tclovek* c) {
    return HexOffsetPixelLength(c->x - tamer->x, c->y - tamer->y) < reach;
  };
  if (qualifies(preferred) && within(preferred)) return preferred;
  pjednotka best = nullptr;
  int32_t bestLength = 0;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka c = UnitTable[id];
    if (!qualifies(c) || !within(c)) continue;
    const int32_t length = HexOffsetPixelLength(c->x - tamer->x, c->y - tamer->y);
    if (!best || length < bestLength) {
      best = c;
      bestLength = length;
    }
  }
  return best;
}

// Makes one step per call: while the animal is not straight ahead the unit turns by one of the six
// directions, and only when facing it does the taming action start with the animal as its target.
void TurnToTame(pjednotka u, pjednotka animal, int32_t progress) {
  if (!u || !animal) return;
  const int32_t d = HexDirectionTo(u->x, u->y, animal->x, animal->y);
  if (d == u->dir) {
    SetUnitAction(u, kWildActionTaming, progress, 40);
    u->actionTarget = animal;
  } else {
    // The difference is brought into 0..5: 1 and 2 turn one way, 3 to 5 the other, so an animal
    // directly behind is turned to by the left. From direction 1 to 5 it is 4, which is left, and
    // the next direction is (1 + 5) % 6 = 0.
    const bool left = (d - u->dir + 6) % 6 > 2;
    SetUnitAction(u, left ? 7 : 8, progress, 5);
    u->stepDir = static_cast<uint8_t>((u->dir + (left ? 5 : 1)) % 6);
  }
}

// Adds up fear and comfort over the units in reach and keeps the unit list, so that fleeing works
// on the same units. Units that do not count still stay in that list.
TCreatureSurvey ApemanSurvey(const tclovek* apeman) {
  TCreatureSurvey s;
  if (!apeman) return s;
  s.units = NearbyUnits(apeman, 9);
  pjednotka firstPerson = nullptr;
  for (pjednotka o : s.units) {
    const int32_t d = HexDistance(apeman->x, apeman->y, o->x, o->y);
    const double w = WildDistanceWeight(d);
    bool counted = false;
    if (IsVehicleUnit(o) && !WildIsMount(o)) {
      // At 6 hexes a vehicle adds 75 * 0.6 = 45.
      s.fear += RoundHalfEven(75 * w);
      counted = true;
    } else if (IsBuildingUnit(o)) {
      s.fear += RoundHalfEven(50 * w);
      counted = true;
    } else if (IsPersonUnit(o)) {
      if (o->action == kWildActionTaming && !s.tamer) s.tamer = o;
      switch (GetHumanClassType(o)) {
        case 1:
          // A crawling soldier is noticed only close by (within four and a half hexes).
          if (!o->person.crawl || d <= 4) {
            s.fear += RoundHalfEven(25 * w);
            counted = true;
          }
          break;
        case 2:
        case 3:
          s.fear += RoundHalfEven(10 * w);
          counted = true;
          break;
        case 4: {
          const double f = SkillPowerFactor(o);
          // A tamer at work counts by skill and not by distance: a factor of 2 gives 20 comfort
          // and takes off 30 fear. With neither a taming nor an attack task at the head of the
          // queue this class does not count at all.
          if (WildHeadCode(o) == kWildTaskTame) {
            s.comfort += RoundHalfEven(10 * f);
            s.fear += RoundHalfEven(-15 * f);
            counted = true;
          } else if (WildHeadCode(o) == kWildTaskAttack) {
            s.fear += RoundHalfEven(25 * w);
            counted = true;
          }
          break;
        }
        case 6:
          counted = true;
          // Other apemen pass on their mood whatever their distance. A dying one frightens;
          // otherwise the state stored at its own last survey decides, and a state outside 0..3
          // makes it not count.
          if (o->lives < kLivesDying) s.fear += 50;
          else if (o->person.wildState == 0) s.fear -= 10;
          else if (o->person.wildState == 1) s.comfort -= 10;
          else if (o->person.wildState == 2) s.comfort += 10;
          else if (o->person.wildState == 3) s.comfort -= 20;
          else counted = false;
          break;
        default:
          break;
      }
    }
    if (!counted) continue;
    if (!s.interesting) s.interesting = o;
    if (IsPersonUnit(o) && !firstPerson) {
      firstPerson = o;
      if (!IsPersonUnit(s.interesting)) s.interesting = o;
    }
  }
  return s;
}

// Damps the new readings against the levels saved at the last survey. Falling fear and comfort in
// both directions move by 1 plus a tenth of the gap: fear going from 100 to 40 becomes 100 - 1 - 6
// = 93. Rising fear is not damped but either taken in full or ignored.
void SmoothApemanLevels(const tclovek* a, int32_t& fear, int32_t& comfort) {
  const TPersonTail& t = a->person;
  if (fear > t.fearLevel) {
    // Progress in taming makes the apeman harder to scare: at a meter of 15000 the deduction is
    // 25, so a fear of 60 counts as 35. If that does not exceed its aggressivity, the old level
    // stays.
    if (t.tameMeter * (-50) / 30000 + fear <= t.aggressivity) fear = t.fearLevel;
  } else if (fear < t.fearLevel) {
    fear = t.fearLevel - 1 - (t.fearLevel - fear) * 10 / 100;
  }
  if (comfort > t.comfortLevel) comfort = t.comfortLevel + 1 + (comfort - t.comfortLevel) * 10 / 100;
  else if (comfort < t.comfortLevel) comfort = t.comfortLevel - 1 - (t.comfortLevel - comfort) * 10 / 100;
}

// The order of the tests is the priority: taming, then flight, then attack. The random number is
// drawn only when all the conditions before it hold, so reordering them also changes the random
// stream.
int32_t ChooseApemanState(const tclovek* a, const TCreatureSurvey& s) {
  const int32_t aggr = a->person.aggressivity;
  if (s.tamer && s.fear <= aggr && aggr <= s.comfort) return 2;
  if (s.interesting && s.fear != 0 && aggr < s.fear) return 1;
  // With aggressivity 40, fear 10 and comfort 0 the roll out of 100 must be below 80. More comfort
  // makes an attack less likely.
  if (s.interesting && s.comfort < aggr && s.fear < aggr &&
      RandomStream6(100) < aggr - s.fear - s.comfort + 50)
    return 3;
  return 0;
}

int32_t NextApemanMeter(const tclovek* a, int32_t state, const TCreatureSurvey& s) {
  int32_t meter = a->person.tameMeter;
  switch (state) {
    case 0: meter -= 200; break;
    case 1:
    case 3: meter -= 500; break;
    case 2:
      if (s.tamer) {
        // A side whose taming parameter is 0 makes no progress instead of dividing by zero.
        const int32_t p = GetTechUpgradedValue(42, s.tamer->side);
        // Comfort 40, fear 10 and a parameter of 10 add 30 * 2000 / 10 = 6000; a smaller parameter
        // means faster taming.
        if (p != 0) meter += (s.comfort - s.fear) * 2000 / p;
      } else {
        meter -= 200;
      }
      break;
    default: break;
  }
  // Keeps the meter from going below zero, so a long quiet time builds up no debt that a tamer
  // would have to work off.
  return std::max(meter, 0);
}

// Sums a push away from each unit, weighted by closeness, into an offset in hexes that still has
// to be scaled. Mounts use their own weights and heed only persons and real vehicles. Persons push
// half as hard as vehicles, and crates do not push.
void FleeVector(const tclovek* c, const std::vector<pjednotka>& units, int32_t& vx, int32_t& vy) {
  vx = vy = 0;
  if (!c) return;
  const bool mount = WildIsMount(c);
  const bool apeman = IsPersonUnit(c) && GetHumanClassType(c) == 6;
  for (const tclovek* o : units) {
    if (!o || o->kind == kKindCrate) continue;
    const int32_t b = HexDistance(c->x, c->y, o->x, o->y);
    if (mount) {
      if (b >= 10) continue;
      const int32_t k = 10 - b;
      // A person 4 hexes off along x gives k = 6 and dx = 15 * 6 * 4 / 10 = 36, of which half, 18,
      // is taken off vx.
      const int32_t dx = 15 * k * (o->x - c->x) / 10, dy = 15 * k * (o->y - c->y) / 10;
      if (IsPersonUnit(o)) {
        vx -= dx / 2;
        vy -= dy / 2;
      } else if (IsVehicleUnit(o) && !WildIsMount(o)) {
        vx -= dx;
        vy -= dy;
      }
      continue;
    }
    if (b >= 9) continue;
    const int32_t k = 9 - b;
    const int32_t dx = (o->x - c->x) * k, dy = (o->y - c->y) * k;
    if (IsPersonUnit(o) && apeman && GetHumanClassType(o) == 6) {
      const int32_t st = o->person.wildState;
      // Wild apemen that are calm or being tamed attract, so a fleeing apeman runs towards its
      // group; those fleeing or attacking repel it.
      if (o->side == 0 && (st == 0 || st == 2)) {
        vx += dx;
        vy += dy;
      } else if (st == 1 || st == 3) {
        vx -= dx;
        vy -= dy;
      }
    } else if (IsPersonUnit(o)) {
      vx -= dx / 2;
      vy -= dy / 2;
    } else {
      vx -= dx;
      vy -= dy;
    }
  }
}

void ScaleFleeVector(int32_t& vx, int32_t& vy) {
  const int32_t m = std::max(std::abs(vx), std::abs(vy));
  // Short vectors stay as they are, which also keeps a zero vector away from the division. Longer
  // ones shrink until the larger part is 8, keeping the direction: (20, -10) becomes (8, -4).
  if (m <= 8) return;
  vx = vx * 8 / m;
  vy = vy * 8 / m;
}

void FleeTarget(pjednotka c, const std::vector<pjednotka>& units, int32_t& x, int32_t& y) {
  int32_t vx = 0, vy = 0;
  FleeVector(c, units, vx, vy);
  ScaleFleeVector(vx, vy);
  x = c->x + vx;
  y = c->y + vy;
  const bool wasPlaced = c->placed;
  // The unit is off the map while the entry cost is read and goes back afterwards, but only if it
  // was placed to begin with.
  if (wasPlaced) TakeUnitOffMap(c, false);
  // The outside test has to come first, because HexAt is then asked only for hexes on the map.
  const bool blocked = IsHexOutsideMap(x, y) || HexEntryCost(x, y, HexAt(x, y).slope & 7) < 1;
  if (blocked) {
    x += RandomStream6(25) - 12;
    y += RandomStream6(25) - 12;
  }
  if (wasPlaced) PutUnitOnMap(c, false);
  // Needed last, since the random shift can push the target over the edge of the map.
  ClampHexToMap(x, y);
}

// A target equal to the unit's own hex adds no task, but the mode hex and the task delay are still
// updated.
void OrderMove(pjednotka c, int32_t x, int32_t y, bool remember) {
  if (!c) return;
  if (x != c->x || y != c->y) {
    TTaskNode* t = AppendTask(c, 0);
    t->code = kWildTaskMove;
    t->x = x;
    t->y = y;
  }
  if (remember) {
    c->modeX = x;
    c->modeY = y;
  }
  if (IsPersonUnit(c)) c->person.taskDelay = 0;
}

void OrderAttack(pjednotka c, pjednotka target, uint8_t queueFlag) {
  // Quietly ignores a missing target and a creature that is dying, so the steps can pass on what
  // they found.
  if (!c || !target || c->lives <= kLivesDying) return;
  TTaskNode* t = AppendTask(c, queueFlag);
  t->code = kWildTaskAttack;
  t->target = target;
  t->x = target->x;
  t->y = target->y;
  if (IsPersonUnit(c)) c->person.taskDelay = 0;
}

// Keeps a distance that shrinks as the meter fills. It acts on a lucky roll, or for certain once
// more than 70 ticks have passed since the last order.
void ApproachTamer(pjednotka c, const tclovek* unit) {
  if (!IsPersonUnit(c) || !unit) return;
  const bool chance = RandomStream16(100) <= 9;
  if (!chance && c->person.taskDelay <= 70) return;
  const int32_t a = HexDistance(c->x, c->y, unit->x, unit->y);
  // The wanted distance: 9 hexes at an empty meter, 9 / 2 = 4 at half, 0 when full.
  const int32_t b = (kTamedMeter - c->person.tameMeter) * 9 / kTamedMeter;
  if (a == b) return;
  const int32_t sx = WildSign(unit->x - c->x), sy = WildSign(unit->y - c->y);
  const int32_t k = std::abs(a - b) + 1;
  const int32_t r1 = RandomStream16(k);
  const int32_t r2 = RandomStream16(k);
  // Each axis gets its own roll limited by the gap, so the path wavers instead of running
  // straight. The sign s turns the move away from the unit when the apeman is too close.
  const int32_t s = a < b ? -1 : 1;
  OrderMove(c, c->x + s * r1 * sx, c->y + s * r2 * sy, false);
  c->person.taskDelay = 0;
}

void FollowUnit(pjednotka c, pjednotka unit) {
  if (!c || !unit) return;
  TTaskNode* t = AppendTask(c, 0);
  t->code = kWildTaskMove;
  t->x = unit->x;
  t->y = unit->y;
  // The target on the move task is how TamedTigerStep tells following from an ordinary move.
  t->target = unit;
  c->modeX = -1;
  c->modeY = unit->id;
}

void ApemanStep(pjednotka a) {
  if (!IsPersonUnit(a)) return;
  if (a->tasks && a->planActive) return;
  TPersonTail& t = a->person;
  ++t.taskDelay;
  // Tasks that have run for more than 104 ticks are given up, unless the head task has code '>'.
  // This runs every tick, before the survey test.
  if (a->tasks && a->tasks->code != '>' && t.taskDelay > 104 && !a->planActive) {
    WildClearQueue(a);
    t.wildState = 0;
  }
  if (!WildSurveyTick(a)) return;

  TCreatureSurvey s = ApemanSurvey(a);
  // Must come before the state is chosen, and the stored levels may be replaced only at the end of
  // the step, because the smoothing compares against the previous survey.
  SmoothApemanLevels(a, s.fear, s.comfort);
  const int32_t state = ChooseApemanState(a, s);
  // A change of state drops the old orders; an unchanged state lets them finish, as new ones are
  // given only to an empty queue.
  if (a->tasks && !a->planActive && state != t.wildState) WildClearQueue(a);
  if (!a->tasks) {
    if (state == 1) {
      int32_t x = 0, y = 0;
      FleeTarget(a, s.units, x, y);
      OrderMove(a, x, y, true);
    } else if (state == 2) {
      ApproachTamer(a, s.interesting);
    } else if (state == 3) {
      OrderAttack(a, s.interesting, 0);
    }
  }
  t.wildState = static_cast<uint8_t>(state);
  t.tameMeter = NextApemanMeter(a, state, s);
  if (t.tameMeter >= kTamedMeter && s.tamer) WildTamed(a, s.tamer);
  t.fearLevel = s.fear;
  t.comfortLevel = s.comfort;
}

// Fear here depends on distance by integer division. Only a class 5 person taming this very tiger
// lowers it, by skill.
TCreatureSurvey TigerSurvey(const tclovek* tiger) {
  TCreatureSurvey s;
  if (!tiger) return s;
  s.units = NearbyUnits(tiger, 9);
  for (pjednotka o : s.units) {
    if (IsPersonUnit(o) && o->action == kWildActionTaming && !s.tamer) s.tamer = o;
    const int32_t d = HexDistance(tiger->x, tiger->y, o->x, o->y);
    // Also protects the division below: at a distance of 10 the inner divisor would be 0.
    if (d < 1 || d > 9) continue;
    int32_t c = 0;
    if (IsVehicleUnit(o) && !WildIsMount(o)) {
      c = 400;
    } else if (IsBuildingUnit(o)) {
      c = 300;
    } else if (IsPersonUnit(o)) {
      switch (GetHumanClassType(o)) {
        case 1: c = 150; break;
        case 2: case 3: case 4: case 6: c = 100; break;
        case 5:
          if (o->action == kWildActionTaming && o->actionTarget == tiger) {
            s.fear -= RoundHalfEven(40 * SkillPowerFactor(o));
            if (WildHeadCode(o) == kWildTaskAttack) c = 150;
          }
          break;
        default: break;
      }
    }
    if (c == 0) continue;
    // A vehicle (400) adds 400 / (90 / 9) = 40 next to the tiger, 400 / 18 = 22 at 5 hexes and 400
    // / 90 = 4 at 9.
    s.fear += c / (90 / (10 - d));
    WildNoteInteresting(s, o);
  }
  return s;
}

void TigerStep(pjednotka tiger) {
  if (!IsPersonUnit(tiger) || (tiger->tasks && tiger->planActive)) return;
  if (tiger->person.tamer) {
    TamedTigerStep(tiger);
    return;
  }
  if (!WildSurveyTick(tiger)) return;
  TPersonTail& t = tiger->person;
  const TCreatureSurvey s = TigerSurvey(tiger);
  const int32_t aggr = t.aggressivity;
  int32_t state = 0;
  pjednotka victim = nullptr;
  // Fear above aggressivity goes before everything else, even before a tamer at work.
  if (aggr < s.fear) {
    state = 1;
  } else if (s.tamer && s.tamer->actionTarget == tiger && !tiger->tasks) {
    state = 2;
  } else {
    // With aggressivity 40 this is 910: a small chance out of 40000 to attack something of
    // interest, but a large one out of 1000 to strike back at whoever hit the tiger.
    const int32_t v = aggr * 10 + 510;
    if (RandomStream6(40000) < v && s.interesting && s.interesting->side != tiger->side &&
        !IsBuildingUnit(s.interesting)) {
      state = 3;
      victim = s.interesting;
    } else if (WildUnitExists(tiger->hitBy) && RandomStream6(1000) < v) {
      state = 3;
      victim = UnitById(tiger->hitBy);
      if (RandomStream6(100) < 30) tiger->hitBy = -1;
    }
  }
  switch (state) {
    case 0:
      t.tameMeter -= 400;
      if (RandomStream6(1000) < 30) {
        tiger->hitBy = -1;
        WildClearInactiveQueue(tiger);
      }
      break;
    case 1:
      t.tameMeter -= 400;
      ClearTaskQueue(tiger);
      if (!tiger->tasks) WildFlee(tiger, s.units);
      break;
    case 2:
      if (WildAnimalHooks.turnTo) WildAnimalHooks.turnTo(tiger, s.tamer, 30);
      // Fear is at most the aggressivity in this state, so the meter cannot fall here:
      // aggressivity 50 and fear 10 give 600 per survey.
      t.tameMeter += (aggr - s.fear) * 15;
      break;
    default:
      t.tameMeter -= 400;
      ClearTaskQueue(tiger);
      if (!tiger->tasks) OrderAttack(tiger, victim, 0);
      break;
  }
  t.tameMeter = std::max(t.tameMeter, 0);
  t.wildState = static_cast<uint8_t>(state);
  if (t.tameMeter >= kTamedMeter && s.tamer) WildTigerTamed(tiger, s.tamer);
}

// First keeps the tiger near its tamer, then looks for a fight in order of priority: the tamer's
// own target, whoever hit the tamer, and last, only when idle, whoever hit the tiger.
void TamedTigerStep(pjednotka tiger) {
  pjednotka tamer = IsPersonUnit(tiger) ? tiger->person.tamer : nullptr;
  if (!tamer || !WildSurveyTick(tiger)) return;
  const int32_t d = HexDistance(tiger->x, tiger->y, tamer->x, tamer->y);
  const uint8_t head = WildHeadCode(tiger);
  // An attack is broken off beyond 12 hexes; an idle tamer calls the tiger back from beyond 7
  // whatever it is doing.
  if ((head == kWildTaskAttack && d > 12) || (d > 7 && !tamer->tasks)) {
    ClearTaskQueue(tiger);
    FollowUnit(tiger, tamer);
  } else if (d == 1 && head == kWildTaskMove && tiger->tasks->target == tamer && !tiger->planActive) {
    FinishHeadTask(tiger, true);
  }
  tiger->modeX = -1;
  tiger->modeY = tamer->id;

  pjednotka fight = nullptr;
  if (WildHeadCode(tamer) == kWildTaskAttack) fight = tamer->tasks->target;
  if (!fight) fight = tamer->attackTarget;
  if (fight) {
    WildClearInactiveQueue(tiger);
    OrderAttack(tiger, fight, 0);
    return;
  }
  pjednotka hitter = WildUnitExists(tamer->hitBy) ? UnitById(tamer->hitBy) : nullptr;
  if (hitter && hitter->side != tamer->side) {
    if (tiger->tasks && WildHeadCode(tiger) != kWildTaskAttack) FinishHeadTask(tiger, true);
    OrderAttack(tiger, hitter, 0);
    // Forgetting the hitter makes one hit lead to one order instead of a new one at each survey.
    tamer->hitBy = -1;
    return;
  }
  pjednotka own = WildUnitExists(tiger->hitBy) ? UnitById(tiger->hitBy) : nullptr;
  if (!tiger->tasks && own && own->side != tamer->side) {
    OrderAttack(tiger, own, 0);
    tiger->hitBy = -1;
  }
}

void CritterStep(pjednotka critter) {
  if (!IsPersonUnit(critter) || (critter->tasks && critter->planActive)) return;
  if (!WildSurveyTick(critter)) return;
  const std::vector<pjednotka> units = NearbyUnits(critter, 7);
  int32_t sum = 0;
  for (const tclovek* o : units) {
    if (IsPersonUnit(o)) {
      // Fellow critters count only once they have been hit, so a quiet group does not scare itself
      // but a wounded member does.
      if (o->person.class_ != 18 || o->hitBy > 0) sum += 20;
    } else if (IsVehicleUnit(o) && o->side != 0 && o->vehicle.driver) {
      sum += 50;
    }
  }
  const int32_t aggr = critter->person.aggressivity;
  bool flee = false;
  if (aggr < sum) {
    // With aggressivity 15 the limit is 660 out of 3000. A critter that was hit flees without
    // regard to the roll, but only while the sum exceeds its aggressivity.
    const bool startled = RandomStream6(3000) < aggr * 10 + 510;
    flee = startled || critter->hitBy > 0;
  }
  if (flee) {
    if (!critter->planActive) {
      ClearTaskQueue(critter);
      WildFlee(critter, units);
    }
  } else if (RandomStream6(1000) < 30 && !critter->planActive) {
    ClearTaskQueue(critter);
    critter->hitBy = -1;
  }
}

// Units of the mount's own side are skipped, and distance plays no part within the radius.
TCreatureSurvey MountSurvey(const tclovek* mount) {
  TCreatureSurvey s;
  if (!mount) return s;
  s.units = NearbyUnits(mount, 9);
  for (pjednotka o : s.units) {
    if (o->side == mount->side) continue;
    const bool tamingThis = IsPersonUnit(o) && o->action == kWildActionTaming && o->actionTarget == mount;
    if (tamingThis && !s.tamer) s.tamer = o;
    int32_t add = 0;
    if (IsVehicleUnit(o) && !WildIsMount(o)) {
      add = 50;
    } else if (IsBuildingUnit(o)) {
      add = 20;
    } else if (IsPersonUnit(o)) {
      switch (GetHumanClassType(o)) {
        case 1: add = 15; break;
        case 2: case 3: case 4: add = 10; break;
        case 5:
          if (tamingThis) {
            s.fear -= RoundHalfEven(40 * SkillPowerFactor(o));
            if (WildHeadCode(o) == kWildTaskAttack) add = 15;
          }
          break;
        default: break;
      }
    }
    if (add == 0) continue;
    s.fear += add;
    WildNoteInteresting(s, o);
  }
  return s;
}

void MountStep(pjednotka mount) {
  if (!WildIsMount(mount) || mount->vehicle.driver || (mount->tasks && mount->planActive)) return;
  if (!WildSurveyTick(mount)) return;
  // Mounts have no person fields, so the meter and the taming mark live in two cargo slots. Both
  // are references: writing to them changes the vehicle itself.
  int32_t& meter = mount->vehicle.cargo[kMountMeterSlot];
  int32_t& beingTamed = mount->vehicle.cargo[kMountTamingSlot];
  const TCreatureSurvey s = MountSurvey(mount);
  int32_t state = 0;
  pjednotka victim = nullptr;
  // A mount of side 0 flees at once, while one that belongs to a side does so only on a roll below
  // 20 out of 100 and may otherwise go on to the later cases.
  if (s.fear > 15 && (mount->side == 0 || RandomStream6(100) < 20)) {
    state = 1;
  } else if (s.tamer && !mount->tasks) {
    state = 2;
  } else if (RandomStream6(50000) < 660) {
    victim = s.interesting;
    state = victim ? 3 : 0;
  } else if (WildUnitExists(mount->hitBy) && RandomStream6(5000) < 660) {
    state = 3;
    victim = UnitById(mount->hitBy);
    if (RandomStream6(100) < 30) mount->hitBy = -1;
  }
  // The survey already leaves out the own side, so this catches a hitter from the same side.
  if (state == 3 && victim && victim->side == mount->side) state = 0;
  switch (state) {
    case 0:
      meter -= 400;
      if (RandomStream6(1000) < 30) WildClearInactiveQueue(mount);
      break;
    case 1:
      meter -= 400;
      ClearTaskQueue(mount);
      WildFlee(mount, s.units);
      break;
    case 2:
      if (WildAnimalHooks.turnTo) WildAnimalHooks.turnTo(mount, s.tamer, 40);
      // Fear -25 from a skilled tamer gives (15 + 25) * 10 = 400 per survey, while fear above 15
      // takes progress away.
      meter += (15 - s.fear) * 10;
      beingTamed = 1;
      break;
    default:
      meter -= 400;
      ClearTaskQueue(mount);
      OrderAttack(mount, victim, 0);
      break;
  }
  meter = std::max(meter, 0);
  if (meter >= kTamedMeter && s.tamer) {
    pjednotka tamer = s.tamer;
    meter = 0;
    beingTamed = 0;
    RemoveUnitWithEntrance(mount, true);
    mount->side = tamer->side;
    NoteUnitSide(mount);
    // A tamed mount is given its present hex as mode position, not the id of a unit to follow.
    mount->modeX = mount->x;
    mount->modeY = mount->y;
    mount->unitMode = true;
    mount->state = 3;
    if (WildAnimalHooks.recolourUnit) WildAnimalHooks.recolourUnit(mount);
    RecomputeVehicleStats(mount);
    PlaceUnitWithEntrance(mount, true);
    ClearTaskQueue(mount);
    ShowTextToSide(tamer->side, 461, 3000, 0);
    if (WildAnimalHooks.raiseScriptEvent2) WildAnimalHooks.raiseScriptEvent2(18, mount->id, tamer->id);
    WorkExclamation(2, tamer, 6);
  }
}

void WildCreatureStep(pjednotka u) {
  if (!u || u->nation != 0) return;
  if (IsVehicleUnit(u)) {
    if (!u->vehicle.driver) MountStep(u);
    return;
  }
  if (!IsPersonUnit(u)) return;
  switch (u->person.class_) {
    case 12:
      // An apeman that has gone over to another side drops out here, while tigers are stepped on
      // after taming because TamedTigerStep makes them follow.
      if (u->side == 0) ApemanStep(u);
      break;
    case 14: TigerStep(u); break;
    case 18: CritterStep(u); break;
    default: break;
  }
}

}  // namespace zk
