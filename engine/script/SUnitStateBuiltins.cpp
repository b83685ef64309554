/*
 * Lets scripts read and change units: their side, lives, skills, fuel, tasks and place. Handlers
 * turn the ids in a call into pointers through Unit, which gives null for a bad id, and put the
 * answer in call.result. Setters write the field and then recompute what depends on it; where the
 * map's record of a unit is affected, the unit is taken off first and put back afterwards. A
 * change of side can also break up bases, which are rebuilt once after the units are done.
 * ReaderBuiltin and AverageBuiltin serve many indexes each and branch on call.index.
 */
#include "engine/script/SUnitStateBuiltins.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptThreads.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UExperience.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UUnitRegions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zk {
namespace unitstate {

// These indexes do more than register handlers: SetRememberedBuiltin, ReaderBuiltin and
// AverageBuiltin choose their field by them.
enum : int32_t {
  kSetRememberedX = 231, kSetRememberedY = 232, kSetDir = 233, kSetLives = 234, kSetSide = 235, kSetSideBase = 236,
  kSetSkill = 237, kGiveSkillBonus = 238, kSetAttr = 239, kSetFuel = 240, kSetBLevel = 241, kSetMark = 242,
  kTeleportExit = 243, kSetLastMission = 245, kGiveMissionExperience = 246, kGetType = 247, kGetNation = 248,
  kGetIdent = 249, kGetX = 250, kGetY = 251, kGetRememberedX = 252, kGetRememberedY = 253, kGetDir = 254,
  kGetSide = 255, kGetLives = 256, kGetClass = 257, kGetSex = 258, kGetSkill = 259, kGetAttr = 260, kGetFuel = 261,
  kGetEngine = 262, kGetControl = 263, kGetWeapon = 264, kGetChassis = 265, kGetBType = 266, kGetBLevel = 267,
  kGetLabKind = 268, kGetBWeapon = 269, kGetExtPositions = 270, kGetMark = 271, kGetFreeMode = 295, kIsLive = 300,
  kIsDead = 301, kIsOK = 302, kIsDying = 303, kIsConstructed = 304, kIsPlaced = 305, kIsSelected = 306, kIsAt = 307,
  kIsInArea = 308, kInArea = 309, kIsInUnit = 310, kIsDrivenBy = 311, kIsControledBy = 312, kUnitsInside = 313,
  kHasTask = 314, kIsBusy = 315, kIsIdle = 316, kIsTamedBy = 317, kCrawls = 318, kWantsToAttack = 319,
  kAttacks = 320, kSetClass = 336
};

constexpr int32_t kEventUnitGoesFromRed = 59;
constexpr int32_t kTeleportExitHex = 10;

// The range is checked before the lookup, so scripts may pass 0, negative or oversized ids and
// simply get null.
pjednotka Unit(int32_t id) { return id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr; }
// Scripts see 0 where there is no unit.
int32_t IdOf(const tclovek* u) { return u ? u->id : 0; }
// Skills are indexed from 1 to 4; handlers test this before they use the number on the skill
// arrays.
bool Skill(int32_t s) { return s >= 1 && s <= 4; }
bool Attr(int32_t a) { return a == 1 || a == 2; }
// Only engines 1 and 2 count as using fuel. Other vehicles are passed over when fuel is set and
// left out of its average.
bool FuelEngine(const tclovek* v) { return IsVehicleUnit(v) && (v->vehicle.engine == 1 || v->vehicle.engine == 2); }

void Bool(TBuiltinCall& call, bool v) { SetValueBoolean(call.result, v); }
void Int(TBuiltinCall& call, int32_t v) { SetValueInteger(call.result, v); }

void MarkInterfaceRefresh() {
  InfoRefreshPending = true;
  InfoRefreshFull = true;
}

// The experience of a skill is set back to the threshold its level stands for.
void UpdateSkillThreshold(pjednotka p, int32_t s) {
  const int32_t* t = CurrentExpThresholds();
  // The threshold depends on how far the level lies above the basic one: skill 7 with basic 3
  // reads t[4]. The clamp keeps the index at 0 when the skill is below the basic level.
  const int32_t above = std::clamp(p->person.skill[s] - p->person.basicSkill[s], 0, 10);
  p->person.experience[s] = t[above];
}

// ---- setters ----

void SetRememberedBuiltin(TBuiltinCall& call) {
  pjednotka u = Unit(call.I(1));
  // The conditional yields the field itself, not a copy, so the assignment writes whichever
  // coordinate call.index selects.
  if (u) (call.index == kSetRememberedX ? u->rememberedX : u->rememberedY) = call.I(2);
  Bool(call, u != nullptr);
}

void SetDirBuiltin(TBuiltinCall& call) {
  pjednotka u = Unit(call.I(1));
  const int32_t d = call.I(2);
  // Directions below -60 name no direction: refused.
  if (!u || u->placed || d < -60) return Bool(call, false);
  // Adding 60 keeps the dividend from being negative, since the remainder of a negative number
  // would be negative too: -1 becomes 59 % 6 = 5, and 7 becomes 67 % 6 = 1.
  u->dir = static_cast<uint8_t>((d + 60) % 6);
  Bool(call, true);
}

void SetLivesBuiltin(TBuiltinCall& call) {
  const int32_t lives = std::clamp(call.I(2), 0, kLivesFull);
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka u = Unit(id);
    if (!u) continue;
    u->lives = lives;
    if (IsBuildingUnit(u)) u->building.livesAtStart = lives;
    // Brings a dying vehicle back once its new lives exceed the dying limit. Persons and buildings
    // just receive the number.
    if (IsVehicleUnit(u) && u->dying > 0 && lives > kLivesDying) {
      // The footprint is removed while the vehicle still counts as dying and is placed again after
      // the state and stats have changed, so each step sees the matching state.
      RemoveUnitFootprint(u, true);
      u->dying = 0;
      RecomputeUnitAndHostStats(u);
      PlaceUnitFootprint(u, true);
      // Old orders are dropped before the event is raised, so they are already gone when it goes
      // out.
      ClearTaskQueue(u);
      RaiseScriptEvent1(kEventUnitGoesFromRed, u->id);
    }
  }
}

// A depot moves its base to the side; any other building of a base leaves it.
bool MoveBuildingBase(pjednotka b, int32_t side) {
  const int32_t base = b->building.base;
  // A building that is not its base's depot only gives up its own membership; the base and its
  // other buildings stay as they were.
  if (base > 0 && base <= BaseCount && Bases[base].depot != b) {
    b->building.base = 0;
    return true;
  }
  // Reached by the depot or by a building without a base. For a depot, the base and its pool take
  // the new side and the other placed buildings of the base are released, to be assigned again by
  // RebuildBases.
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka o = UnitTable[id];
    if (!o) continue;
    if (o == b) {
      if (base > 0 && base <= BaseCount) {
        Bases[base].side = static_cast<uint8_t>(side);
        if (Bases[base].pool) Bases[base].pool->side = static_cast<uint8_t>(side);
      }
    } else if (base > 0 && IsBuildingUnit(o) && o->placed && o->building.base == base) {
      o->building.base = 0;
    }
  }
  return true;
}

// Membership is settled first, because linking extensions and summing power come after it and work
// on the bases it leaves.
void RebuildBases() {
  AssignBasesToBuildings();
  LinkFactoryExtensions(0);
  RecomputeBasePower(0);
}

void SetSideBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(2);
  if (side < 0 || side > 8) return Bool(call, false);
  // The answer depends on the side alone; ids that name no unit are skipped and do not turn it
  // false.
  Bool(call, true);
  MarkInterfaceRefresh();
  bool basesMarked = false, leaderCleared = false;
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka u = Unit(id);
    if (!u) continue;
    // A person in a container does not stand on the map itself, so there is nothing to lift off or
    // put back.
    const bool onMap = u->placed && !(IsPersonUnit(u) && u->person.container);
    // The unit leaves the map under its old side and returns under the new one, so the side must
    // not change before this call.
    if (onMap) RemoveUnitWithEntrance(u, true);
    u->side = static_cast<uint8_t>(side);
    NoteUnitSide(u);
    RecomputeUnitStats(u);
    if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(u);
    if (IsPersonUnit(u)) MarkInterfaceRefresh();
    if (u->selected && UnitLoopHooks.setUnitSelected) UnitLoopHooks.setUnitSelected(u, false);
    // A selection leader that changes side is dropped at once, but a successor is picked only
    // after the loop, when the listed units have their new sides.
    if (UnitLoopHooks.selectionLeader && UnitLoopHooks.selectionLeader() == u) {
      if (UnitLoopHooks.setSelectionLeader) UnitLoopHooks.setSelectionLeader(nullptr);
      leaderCleared = true;
    }
    if (onMap) PlaceUnitWithEntrance(u, true);
    // The call stands left of the || on purpose: with the operands swapped, the first true would
    // stop it from running for later buildings.
    if (onMap && IsBuildingUnit(u)) basesMarked = MoveBuildingBase(u, side) || basesMarked;
    StampUnitTick(u);
  }
  // One rebuild after the loop covers all the moved buildings.
  if (basesMarked) RebuildBases();
  if (leaderCleared && UnitLoopHooks.pickSelectionLeader) UnitLoopHooks.pickSelectionLeader();
}

void SetSideBaseBuiltin(TBuiltinCall& call) {
  const int32_t base = call.I(1), side = call.I(2);
  if (side < 0 || side > 8) return Bool(call, false);
  Bool(call, true);
  // A base number that does not exist changes nothing, yet the answer remains true because the
  // side was valid.
  if (base < 1 || base > BaseCount) return;
  MarkInterfaceRefresh();
  Bases[base].side = static_cast<uint8_t>(side);
  if (Bases[base].pool) Bases[base].pool->side = static_cast<uint8_t>(side);
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka b = UnitTable[id];
    // Only placed buildings of this base change side. Persons and vehicles are not touched.
    if (!IsBuildingUnit(b) || !b->placed || b->building.base != base) continue;
    RemoveUnitWithEntrance(b, true);
    b->side = static_cast<uint8_t>(side);
    NoteUnitSide(b);
    RecomputeUnitAndHostStats(b);
    if (OrderHooks.reapplyColours) OrderHooks.reapplyColours(b);
    PlaceUnitWithEntrance(b, true);
  }
  // Bases are rebuilt only after the whole loop, so the assignment does not see a base with
  // buildings of two sides.
  RebuildBases();
}

void SetSkillBuiltin(TBuiltinCall& call) {
  const int32_t s = call.I(2);
  if (!Skill(s)) return;
  for (int32_t id : ListIntegers(call.L(1)))
    if (pjednotka p = Unit(id); IsPersonUnit(p)) {
      p->person.skill[s] = static_cast<uint8_t>(call.I(3));
      // Needs the new level already stored, because it works out the experience from the gap to
      // the basic level.
      UpdateSkillThreshold(p, s);
      RecomputeHumanStats(p);
    }
}

// A bonus moves the level within 0..10: a negative bonus never wraps the byte round to a high
// level.
uint8_t BonusLevel(uint8_t level, int32_t bonus) {
  // The sum is made in 64 bits, so even a huge bonus cannot overflow before the clamp: level 2
  // with -5 gives 0, level 8 with 5 gives 10.
  return static_cast<uint8_t>(std::clamp<int64_t>(int64_t{level} + bonus, 0, 10));
}

void GiveSkillBonusBuiltin(TBuiltinCall& call) {
  const int32_t s = call.I(2), bonus = call.I(3);
  if (!Skill(s)) return;
  for (int32_t id : ListIntegers(call.L(1)))
    if (pjednotka p = Unit(id); IsPersonUnit(p)) {
      p->person.skill[s] = BonusLevel(p->person.skill[s], bonus);
      // Both levels receive the same bonus, so away from the limits 0 and 10 the gap between them
      // stays as it was. Experience is not changed here.
      p->person.basicSkill[s] = BonusLevel(p->person.basicSkill[s], bonus);
      RecomputeHumanStats(p);
      if (UnitLoopHooks.selectionLeader && UnitLoopHooks.selectionLeader() == p) InfoRefreshPending = true;
    }
}

void SetAttrBuiltin(TBuiltinCall& call) {
  const int32_t a = call.I(2);
  if (!Attr(a)) return;
  for (int32_t id : ListIntegers(call.L(1)))
    if (pjednotka p = Unit(id); IsPersonUnit(p)) p->person.attr[a] = static_cast<int16_t>(call.I(3));
}

void SetFuelBuiltin(TBuiltinCall& call) {
  const int32_t percent = std::clamp(call.I(2), 0, 100);
  bool any = false;
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka v = Unit(id);
    if (!FuelEngine(v)) continue;
    // The percentage applies to the vehicle's own tank: 25 percent of 200 gives 50.
    v->vehicle.fuel = static_cast<int32_t>(RoundedQuotient(int64_t{percent} * v->vehicle.fuelMax, 100));
    // The flag follows the stored amount, not the percentage: 1 percent of a tank of 40 rounds to
    // 0 and counts as out of fuel.
    v->vehicle.outOfFuel = v->vehicle.fuel == 0;
    RecomputeVehicleStats(v);
    any = true;
  }
  Bool(call, any);
}

void SetBLevelBuiltin(TBuiltinCall& call) {
  const int32_t level = std::clamp(call.I(2), 0, 10);
  bool ok = true;
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka b = Unit(id);
    if (!IsBuildingUnit(b)) {
      // One id that is not a building makes the answer false, but the remaining buildings still
      // get their level. An empty list gives true.
      ok = false;
      continue;
    }
    b->building.level = static_cast<uint8_t>(level);
    RecomputeBuildingStats(b);
  }
  Bool(call, ok);
}

void SetMarkBuiltin(TBuiltinCall& call) {
  bool ok = true;
  for (int32_t id : ListIntegers(call.L(1))) {
    // Only the low eight bits are kept, so 257 is stored as 1.
    if (pjednotka u = Unit(id)) u->mark = static_cast<uint8_t>(call.I(2) & 0xFF);
    else ok = false;
  }
  Bool(call, ok);
}

void TeleportExitBuiltin(TBuiltinCall& call) {
  pjednotka t = Unit(call.I(1));
  const int32_t x = call.I(2), y = call.I(3);
  Bool(call, false);
  if (!t || !IsTeleport(t) || IsHexOutsideMap(x, y)) return;
  // An x of 0 means that no exit has been set. An earlier exit is removed first, so that the
  // teleport does not keep two.
  if (t->building.teleportX != 0) RemoveSpecialHex(t->building.teleportX, t->building.teleportY, kTeleportExitHex);
  // The coordinates are stored, and the answer turned to true, only when the special hex was
  // added.
  if (AddSpecialHex(x, y, kTeleportExitHex, t->side)) {
    t->building.teleportX = x;
    t->building.teleportY = y;
    Bool(call, true);
  }
}

void SetLastMissionBuiltin(TBuiltinCall& call) {
  for (int32_t id : ListIntegers(call.L(1)))
    if (pjednotka p = Unit(id); IsPersonUnit(p)) p->person.lastMission = static_cast<uint8_t>(call.I(2));
}

void GiveMissionExperienceBuiltin(TBuiltinCall& call) {
  for (int32_t id : ListIntegers(call.L(1)))
    if (pjednotka p = Unit(id); IsPersonUnit(p)) AddEventExperience(p, call.I(2));
}

void SetClassBuiltin(TBuiltinCall& call) {
  const int32_t cls = call.I(2);
  // Classes outside 1 to 21 are refused before the list is read. Within the list, a non-person
  // makes the answer false without stopping the others.
  if (cls < 1 || cls > 21) return Bool(call, false);
  bool ok = true;
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka p = Unit(id);
    if (IsPersonUnit(p)) SetHumanClass(p, cls);
    else ok = false;
  }
  Bool(call, ok);
}

// ---- readers of one unit ----

// The unit's place: its own when placed, its container's for a person inside something.
const tclovek* PlaceOf(const tclovek* u) {
  if (!u) return nullptr;
  // Only one level is followed: a person whose container is not placed has no place, even though
  // the container exists.
  if (IsPersonUnit(u) && u->person.container) return u->person.container->placed ? u->person.container : nullptr;
  return u->placed ? u : nullptr;
}

// A laboratory stores building types, which are translated into kinds here; 0 or less means
// nothing is set and gives -1.
int32_t LabKindOf(int32_t btype) { return btype > 0 ? GetBuildingKind(btype) : -1; }

// The three flags are worked out first and guard the person, vehicle and building fields, so each
// case can be read with a null or unsuitable unit. Such a unit mostly yields a neutral 0, -1 or
// false.
void ReaderBuiltin(TBuiltinCall& call) {
  const tclovek* u = Unit(call.I(1));
  const bool person = IsPersonUnit(u), vehicle = IsVehicleUnit(u), building = IsBuildingUnit(u);
  switch (call.index) {
    case kGetType: return Int(call, u ? u->kind : 0);
    case kGetNation: return Int(call, u ? u->nation : 0);
    case kGetIdent: call.result = TScriptValue::String(u ? u->ident : ""); return;
    case kGetX:
    case kGetY: {
      const tclovek* at = PlaceOf(u);
      // A unit that is nowhere gives -1. Through PlaceOf, a person inside something reports the
      // container's position.
      return Int(call, !at ? -1 : call.index == kGetX ? at->x : at->y);
    }
    case kGetRememberedX: return Int(call, u ? u->rememberedX : -1);
    case kGetRememberedY: return Int(call, u ? u->rememberedY : -1);
    case kGetDir: return Int(call, u ? u->dir : -1);
    case kGetSide: return Int(call, u ? u->side : -1);
    case kGetClass: return Int(call, person ? u->person.class_ : 0);
    case kGetSex: return Int(call, person ? u->person.sex : 0);
    case kGetEngine: return Int(call, vehicle ? u->vehicle.engine : 0);
    case kGetControl: return Int(call, vehicle ? u->vehicle.control : 0);
    case kGetWeapon: return Int(call, vehicle ? u->vehicle.weapon : 0);
    case kGetChassis: return Int(call, vehicle ? u->vehicle.chassis : 0);
    case kGetBType: return Int(call, building ? BuildingKindOf(u) : -1);
    case kGetBLevel: return Int(call, building ? u->building.level : -1);
    case kGetBWeapon: return Int(call, building ? u->building.turretWeapon : 0);
    case kGetMark:
      // Without a unit the result is left as it was.
      if (u) Int(call, u->mark);
      return;
    case kGetFreeMode: return Bool(call, u && u->placed && u->unitMode);
    case kIsLive: return Bool(call, u && u->placed && u->lives > 0);
    // Not the opposite of kIsLive: a missing unit counts as dead, while an unplaced unit with
    // lives left is neither live nor dead.
    case kIsDead: return Bool(call, !u || u->lives <= 0);
    case kIsOK: return Bool(call, u && u->placed && (u->lives > kLivesDying || IsWoundedButAble(u)));
    // A placed unit that is wounded but able satisfies both this case and kIsOK, so the two
    // answers can be true together.
    case kIsDying: return Bool(call, u && u->placed && (u->lives <= kLivesDying || IsWoundedButAble(u)));
    case kIsConstructed: return Bool(call, u && u->placed && u->action == 18);
    case kIsPlaced: return Bool(call, u && u->placed);
    case kIsInUnit: return Int(call, person ? IdOf(u->person.container) : 0);
    case kIsDrivenBy:
      // The driver is reported only for control 1 or 4, and kIsControledBy reads the remote driver
      // only for control 2.
      return Int(call, vehicle && (u->vehicle.control == 1 || u->vehicle.control == 4) ? IdOf(u->vehicle.driver) : 0);
    case kIsControledBy: return Int(call, vehicle && u->vehicle.control == 2 ? IdOf(u->vehicle.remoteDriver) : 0);
    // Tasks alone are not enough, the plan must also be active; kIsBusy below is content with
    // tasks.
    case kHasTask: return Bool(call, u && u->tasks && u->planActive);
    case kIsBusy: {
      // These actions make a unit busy even without tasks. Any other nonzero action without tasks
      // leaves it neither busy nor idle.
      static constexpr int32_t kBusyActions[] = {18, 22, 23, 26, 27, 28, 48, 52};
      return Bool(call, u && (u->tasks || std::find(std::begin(kBusyActions), std::end(kBusyActions), u->action) !=
                                               std::end(kBusyActions)));
    }
    case kIsIdle: return Bool(call, u && !u->tasks && u->action == 0);
    case kIsTamedBy: return Int(call, person ? IdOf(u->person.tamer) : 0);
    case kWantsToAttack:
      // Looks only at the task at the head of the list; an attack queued behind another task is
      // not reported.
      return Int(call, u && u->placed && u->tasks && u->tasks->code == 'A' ? IdOf(u->tasks->target) : 0);
    case kAttacks: return Int(call, u && u->placed ? IdOf(u->attackTarget) : 0);
    default: return;
  }
}

void GetLabKindBuiltin(TBuiltinCall& call) {
  const tclovek* b = Unit(call.I(1));
  const int32_t kind = IsBuildingUnit(b) ? BuildingKindOf(b) : -1;
  if (kind < 6 || kind > 8) return Int(call, 0);
  // For a laboratory kind, a second argument other than 1 or 2 sets no result.
  if (call.I(2) == 1) Int(call, LabKindOf(b->building.labKind1));
  else if (call.I(2) == 2) Int(call, LabKindOf(b->building.labKind2));
}

void GetExtPositionsBuiltin(TBuiltinCall& call) {
  const tclovek* f = Unit(call.I(1));
  std::vector<TScriptValue> slots;
  // Only buildings of kind 3 have the five slots; anything else gives an empty list.
  if (IsBuildingUnit(f) && BuildingKindOf(f) == 3)
    for (int32_t slot = 1; slot <= 5; ++slot) {
      int32_t x = 0, y = 0, dir = 0;
      // Each hex is worked out from the building's position and direction. Whether something
      // stands there is not checked, and the slot's direction is not passed on.
      ExtensionSlotHex(f->x, f->y, f->dir, slot, x, y, dir);
      slots.push_back(HexPairValue(x, y));
    }
  call.result = TScriptValue::List(std::move(slots));
}

void UnitsInsideBuiltin(TBuiltinCall& call) {
  const tclovek* u = Unit(call.I(1));
  std::vector<TScriptValue> ids;
  // A vehicle reports just its driver, a building each non-null entry among its first insideCount.
  // Other units give an empty list.
  if (IsVehicleUnit(u) && u->vehicle.driver) ids.push_back(TScriptValue::Integer(u->vehicle.driver->id));
  if (IsBuildingUnit(u))
    for (int32_t i = 0; i < u->building.insideCount; ++i)
      if (const tclovek* o = u->building.inside[i]) ids.push_back(TScriptValue::Integer(o->id));
  call.result = TScriptValue::List(std::move(ids));
}

void IsSelectedBuiltin(TBuiltinCall& call) {
  bool any = false;
  for (int32_t id : ListIntegers(call.L(1)))
    if (const tclovek* u = Unit(id); u && u->placed && u->selected) any = true;
  Bool(call, any);
}

void IsAtBuiltin(TBuiltinCall& call) {
  const tclovek* u = Unit(call.I(1));
  // Uses the unit's own position, not PlaceOf, so the container of a person is not consulted as it
  // is for kGetX.
  Bool(call, u && u->placed && u->x == call.I(2) && u->y == call.I(3));
}

void IsInAreaBuiltin(TBuiltinCall& call) { Bool(call, IsUnitInArea(Unit(call.I(1)), call.I(2))); }

void InAreaBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2), n = call.I(3);
  // The order matters: the number is checked before it indexes Areas, and the area and its cells
  // before Contains is called.
  Bool(call, n >= 1 && n <= AreaCount && !IsHexOutsideMap(x, y) && Areas[n] && Areas[n]->cells &&
                 Areas[n]->cells->Contains(x, y));
}

void CrawlsBuiltin(TBuiltinCall& call) {
  int32_t n = 0;
  for (int32_t id : ListIntegers(call.L(1)))
    if (const tclovek* p = Unit(id); IsPersonUnit(p) && p->person.crawl) ++n;
  Int(call, n);
}

// ---- averages over a list ----

void AverageBuiltin(TBuiltinCall& call) {
  int64_t sum = 0, count = 0;
  // Lives and fuel take no second argument, so it is read only for the other two indexes.
  const int32_t field = call.index == kGetLives || call.index == kGetFuel ? 0 : call.I(2);
  for (int32_t id : ListIntegers(call.L(1))) {
    const tclovek* u = Unit(id);
    switch (call.index) {
      case kGetLives:
        // Every element counts in the divisor, also one that names no unit.
        ++count;
        if (u) sum += u->lives;
        break;
      case kGetSkill:
        // Anything but a person stays out of both the sum and the divisor.
        if (!IsPersonUnit(u)) break;
        ++count;
        // A person still counts when the skill number is invalid but adds nothing, so the average
        // becomes 0 and no bad index is read.
        if (Skill(field)) sum += u->person.skill[field];
        break;
      case kGetAttr:
        if (!IsPersonUnit(u)) break;
        ++count;
        if (Attr(field)) sum += u->person.attr[field];
        break;
      case kGetFuel:
        if (!FuelEngine(u)) break;
        ++count;
        // A vehicle without a tank counts as empty.
        if (u->vehicle.fuelMax > 0) sum += int64_t{u->vehicle.fuel} * 100 / u->vehicle.fuelMax;
        break;
      default: break;
    }
  }
  // The average is cut to a whole number, and a list in which nothing counts gives 0 instead of
  // dividing by zero.
  Int(call, count == 0 ? 0 : static_cast<int32_t>(sum / count));
}

}  // namespace unitstate

void RegisterUnitStateBuiltins() {
  using namespace unitstate;
  RegisterBuiltinHandler(kSetRememberedX, SetRememberedBuiltin);
  RegisterBuiltinHandler(kSetRememberedY, SetRememberedBuiltin);
  RegisterBuiltinHandler(kSetDir, SetDirBuiltin);
  RegisterBuiltinHandler(kSetLives, SetLivesBuiltin);
  RegisterBuiltinHandler(kSetSide, SetSideBuiltin);
  RegisterBuiltinHandler(kSetSideBase, SetSideBaseBuiltin);
  RegisterBuiltinHandler(kSetSkill, SetSkillBuiltin);
  RegisterBuiltinHandler(kGiveSkillBonus, GiveSkillBonusBuiltin);
  RegisterBuiltinHandler(kSetAttr, SetAttrBuiltin);
  RegisterBuiltinHandler(kSetFuel, SetFuelBuiltin);
  RegisterBuiltinHandler(kSetBLevel, SetBLevelBuiltin);
  RegisterBuiltinHandler(kSetMark, SetMarkBuiltin);
  RegisterBuiltinHandler(kTeleportExit, TeleportExitBuiltin);
  RegisterBuiltinHandler(kSetLastMission, SetLastMissionBuiltin);
  RegisterBuiltinHandler(kGiveMissionExperience, GiveMissionExperienceBuiltin);
  RegisterBuiltinHandler(kSetClass, SetClassBuiltin);
  // This list has to match the cases in ReaderBuiltin: an index without a case would reach its
  // default and leave the result unset.
  for (int32_t i : {kGetType, kGetNation, kGetIdent, kGetX, kGetY, kGetRememberedX, kGetRememberedY, kGetDir,
                    kGetSide, kGetClass, kGetSex, kGetEngine, kGetControl, kGetWeapon, kGetChassis, kGetBType,
                    kGetBLevel, kGetBWeapon, kGetMark, kGetFreeMode, kIsLive, kIsDead, kIsOK, kIsDying,
                    kIsConstructed, kIsPlaced, kIsInUnit, kIsDrivenBy, kIsControledBy, kHasTask, kIsBusy, kIsIdle,
                    kIsTamedBy, kWantsToAttack, kAttacks})
    RegisterBuiltinHandler(i, ReaderBuiltin);
  // Only these four indexes suit AverageBuiltin; for any other its switch counts nothing and the
  // answer is 0.
  for (int32_t i : {kGetLives, kGetSkill, kGetAttr, kGetFuel}) RegisterBuiltinHandler(i, AverageBuiltin);
  RegisterBuiltinHandler(kGetLabKind, GetLabKindBuiltin);
  RegisterBuiltinHandler(kGetExtPositions, GetExtPositionsBuiltin);
  RegisterBuiltinHandler(kUnitsInside, UnitsInsideBuiltin);
  RegisterBuiltinHandler(kIsSelected, IsSelectedBuiltin);
  RegisterBuiltinHandler(kIsAt, IsAtBuiltin);
  RegisterBuiltinHandler(kIsInArea, IsInAreaBuiltin);
  RegisterBuiltinHandler(kInArea, InAreaBuiltin);
  RegisterBuiltinHandler(kCrawls, CrawlsBuiltin);
}

}  // namespace zk
