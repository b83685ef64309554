/*
 * Advances a unit's task queue by one step. ExecuteHeadTask first removes head tasks that
 * CanDoHeadTask refuses, hands a person inside a building to ExecuteTaskInBuilding, gives the idle
 * behaviour its turn, and goes on only if the unit has a task and action 0. PrePass may then
 * rewrite or use up the head; after that, codes that take effect at once go to Immediate and
 * travelling ones to ExecuteTravellingTask. Handlers end a task with Finish or Drop, and a handler
 * that returns without either keeps it at the head to be tried again. Texts, script events and
 * other outside effects pass through optional hooks.
 */
#include "engine/behaviour/UTaskInterpreter.h"

#include <cstdlib>
#include <string>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UIdleBehaviour.h"
#include "engine/behaviour/UOrderTypes.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"

namespace zk {

// The status markers of the special hexes (the world's special-hex module).
void RebuildStatusMarkers();

// The code here tests a slot before calling it, so an unset hook means a skipped effect or a
// fallback: side texts go to ShowMessageToSide, the clock reads 0 and research progress starts at
// 1.
TTaskInterpreterHooks TaskInterpreterHooks;
void ResetTaskInterpreterHooks() { TaskInterpreterHooks = TTaskInterpreterHooks{}; }

// The list is kept by hand, so a hook added to the struct shows up in this report only after it
// gets its own line here.
THookSlots TaskInterpreterHookSlots() {
  const auto& h = TaskInterpreterHooks;
  return {
      {"scriptEvent", HookSet(h.scriptEvent)},
      {"sideText", HookSet(h.sideText)},
      {"hint", HookSet(h.hint)},
      {"notifyCommander", HookSet(h.notifyCommander)},
      {"fireCharge", HookSet(h.fireCharge)},
      {"storedResearch", HookSet(h.storedResearch)},
      {"personClassChanged", HookSet(h.personClassChanged)},
      {"vehicleConstructed", HookSet(h.vehicleConstructed)},
      {"sideRestriction", HookSet(h.sideRestriction)},
      {"nowMs", HookSet(h.nowMs)},
  };
}

// The hook gets a pointer to five slots whatever the event, and argc says how many of them count,
// so argc must not exceed 5.
void TaskScriptEvent(int32_t event, int32_t argc, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  if (!TaskInterpreterHooks.scriptEvent) return;
  const int32_t args[5] = {a, b, c, d, e};
  TaskInterpreterHooks.scriptEvent(event, argc, args);
}

void TaskSideText(int32_t side, int32_t text, int32_t number, int32_t ms) {
  const int32_t local = LocalSide();
  // Local side 0 lets the texts of any side through; otherwise only those meant for the local side
  // go on.
  if (local != 0 && side != local) return;
  if (TaskInterpreterHooks.sideText) {
    TaskInterpreterHooks.sideText(side, text, number, ms);
    return;
  }
  // Number 0 means "no number", so a real zero is not shown. Another number replaces the first
  // "%d" or, if there is none, follows after a space: with 5, both "Limit %d" and "Limit" become
  // "Limit 5".
  std::u16string s = GetText(text, true);
  if (number != 0) {
    std::u16string n;
    // Decimal digits and the minus sign are plain ASCII, so each char widens to exactly one UTF-16
    // unit.
    for (char ch : std::to_string(number)) n.push_back(static_cast<char16_t>(ch));
    const size_t at = s.find(u"%d");
    if (at != std::u16string::npos) s.replace(at, 2, n);
    else s += u" " + n;
  }
  ShowMessageToSide(side, s, ms, 0);
}

// Unlike TaskSideText this has no fallback: without the hook the hint is lost.
void TaskHint(int32_t text, int32_t number, pjednotka u, int32_t ms) {
  if (TaskInterpreterHooks.hint) TaskInterpreterHooks.hint(text, number, u, ms);
}

void TaskRefusal(pjednotka u, int32_t text, int32_t ms) {
  TaskSideText(u->side, text, 0, ms);
  // The mark lies 1000 ms ahead of the hook's clock; without the hook it is just 1000. It is set
  // even when the text itself is not shown to the local side.
  const uint32_t now = TaskInterpreterHooks.nowMs ? TaskInterpreterHooks.nowMs() : 0;
  u->uiTimes[1] = now + 1000;
}

bool IsPersonInBuilding(const tclovek* u) { return IsPersonUnit(u) && IsBuildingUnit(u->person.container); }

namespace task_interp {
// Declared ahead because the public ServedBuildingOf stands before the body, which needs helpers
// of this namespace.
pjednotka ServedBuildingImpl(const tclovek* u);
}  // namespace task_interp

pjednotka ServedBuildingOf(const tclovek* u) { return u ? task_interp::ServedBuildingImpl(u) : nullptr; }

namespace task_interp {

// An empty queue gives a space, so a caller can compare the result with a code without testing for
// a task first.
TTaskCode Head(const tclovek* u) { return u->tasks ? u->tasks->code : ' '; }

int32_t SightGroupOfUnit(const tclovek* u) {
  // A group outside 0..8 falls back to 0, which keeps the result usable as an index into
  // sightCount and seenBy.
  const int32_t g = SightGroupOf(u->side);
  return g >= 0 && g <= 8 ? g : 0;
}

bool HexSeenBy(const tclovek* u, int32_t x, int32_t y) {
  // The map test must come first, since the hex record is read right after it; a hex outside
  // counts as unseen.
  if (IsHexOutsideMap(x, y)) return false;
  return HexAt(x, y).sightCount[SightGroupOfUnit(u)] >= 1;
}

// Null stands both for an empty hex and for one outside the map, so callers need no bounds test of
// their own.
pjednotka UnitOnHex(int32_t x, int32_t y) { return IsHexOutsideMap(x, y) ? nullptr : HexAt(x, y).unit; }

// Weapons that never attack: radars, cargo bays, cranes and the like.
bool IsPeacefulWeapon(int32_t w) {
  switch (w) {
    case 1: case 11: case 12: case 13: case 15: case 30: case 32: case 49: case 51: case 52: case 55: return true;
    default: return false;
  }
}

bool IsUsablePersonOfClass(const tclovek* u, int32_t a, int32_t b) {
  return IsPersonUnit(u) && IsUnitUsable(u) && (u->person.class_ == a || u->person.class_ == b);
}

// Both crane weapons are also in IsPeacefulWeapon, so a vehicle that passes here is refused the
// tasks 'A' and '|'.
bool HasCrane(const tclovek* u) { return IsVehicleUnit(u) && (u->vehicle.weapon == 13 || u->vehicle.weapon == 52); }

bool CanHelpTarget(const tclovek* u, const tclovek* target) {
  // Kind 37 accepts only persons of class 3. For other targets a person is refused when its class
  // type is 6, unless its class is 16, and a vehicle needs a crane and must be usable.
  if (BuildingKindOf(target) == 37) return IsPersonUnit(u) && u->person.class_ == 3;
  if (IsPersonUnit(u)) return GetHumanClassType(u) != 6 || u->person.class_ == 16;
  return HasCrane(u) && IsUnitUsable(u);
}

bool IsStoreKind(int32_t kind) { return kind == 0 || kind == 1 || kind == 35; }

// The unit whose request the unit honours: the requester of its held link while it is in the
// table (a building needing its entrances or exit, a walker needing its path).
pjednotka ServedBuildingImpl(const tclovek* u) {
  // The requester is only compared by address until a table slot matches, because the link may
  // name a unit that is gone and must not be followed before that.
  const TUnitLink* link = HeldLink(u);
  pjednotka r = link ? link->requester : nullptr;
  // The link may outlive its requester: only a unit still in the table counts.
  for (int32_t id = 1; r && id <= UnitCount; ++id)
    if (UnitTable[id] == r) return r;
  return nullptr;
}

bool CrateLiesOn(int32_t x, int32_t y) {
  for (const TCrateNode* n = CrateList; n; n = n->next)
    if (n->unit && n->unit->x == x && n->unit->y == y) return true;
  return false;
}

// The validity of the collect task 's', which also updates its flags.
bool CanCollect(pjednotka u, TTaskNode* t) {
  if (IsBuildingUnit(u)) return false;
  // Remembers that the unit has once been within one hex of the place; the mark stays when it
  // moves off and decides the last test below.
  if (HexDistance(u->x, u->y, t->x, t->y) <= 1) t->param2 = 1;
  // An unseen hex keeps the task valid, because the unit cannot know yet whether the crate is
  // still there.
  if (!HexSeenBy(u, t->x, t->y)) return true;
  if (CrateLiesOn(t->x, t->y)) return true;
  // The hex is in sight and empty. The task survives only if another one follows, the unit has
  // already been close and it still has cargo to unload; a unit three hexes off that was never
  // near gives up at once.
  t->param1 = 0;
  if (t->next && t->param2 == 1) return HasCargoToUnload(u, false);
  return false;
}

}  // namespace task_interp

// Tells whether the head task may still run; no unit or no task counts as yes. It is not a pure
// query: '4' stamps its start tick, '>' may release the held link and 's' updates its flags, so an
// extra call can change the unit.
bool CanDoHeadTask(pjednotka u) {
  using namespace task_interp;
  TTaskNode* t = u ? u->tasks : nullptr;
  if (!t) return true;
  const bool person = IsPersonUnit(u), vehicle = IsVehicleUnit(u), building = IsBuildingUnit(u);
  const int32_t cls = person ? u->person.class_ : 0;
  const int32_t kind = BuildingKindOf(u);
  switch (t->code) {
    case '!': return IsPersonInBuilding(u);
    // A building's own 'u' (everybody out) and 'R' (turn) have effects of their own.
    case 'u': return IsPersonInBuilding(u) || building;
    case 'R': return true;
    case '%': case '&': return person && cls == 9;
    case '2': case '3': return kind == 31 || kind == 32 || kind == 33;
    case '4': {
      // Without a time the wait lasts until another task is queued behind it. With one, the first
      // check stores the current tick: param1 100 first checked at tick 500 holds through 599 and
      // fails at 600.
      if (t->param1 == 0) return t->next == nullptr;
      const int32_t tick = CurrentGameTick();
      if (t->param2 == 0) t->param2 = tick;
      return tick < t->param1 + t->param2;
    }
    // Holds while the hex is out of sight or occupied, and ends once the unit sees it empty.
    case '6': case '}': return !HexSeenBy(u, t->x, t->y) || UnitOnHex(t->x, t->y) != nullptr;
    case '7': case '8': return kind == 36 || (vehicle && u->vehicle.weapon == 31);
    case '9': case 'W': case '_': case 'x': case 'y': case 'b': case 'i': case 'j': return building;
    case '<': {
      const int32_t tk = BuildingKindOf(t->target);
      // The target must be a store in every case; a building that takes this task must be a store
      // as well.
      return (!building || IsStoreKind(kind)) && IsStoreKind(tk);
    }
    case '>': {
      if (!u->serveFor) return false;
      // A building asks while it has work that needs the room; a walker while it exists.
      pjednotka b = ServedBuildingImpl(u);
      if (b && (!IsBuildingUnit(b) || b->tasks || b->action == 24)) return true;
      // The link is let go in the same check that ends the task, so the unit is not left bound to
      // a request that has lapsed.
      ReleaseLink(u);
      return false;
    }
    case 'A': case '|': {
      if (vehicle && IsPeacefulWeapon(u->vehicle.weapon)) return false;
      if (building && IsPeacefulWeapon(u->building.turretWeapon)) return false;
      // 'A' needs no more than a weapon that is not peaceful, while '|' also needs one of the
      // weapon kinds below.
      if (t->code == 'A') return true;
      switch (u->weaponKind) {
        case 4: case 6: case 7: case 12: case 19: case 23: return true;
        default: return false;
      }
    }
    case 'B': return (person && cls == 2) || HasCrane(u);
    case 'C': case 'N': return CanCarryCargo(u);
    case 'D': case 'd': return vehicle && u->vehicle.control == 2;
    case 'G': return person && cls == 4 && u->nation == 2;
    case 'I': return CanBecomeInvisible(u);
    case 'K': return vehicle && u->nation == 2 && u->animState2 == 0;
    case 'L': return IsRussianScientist(u);
    // A person already inside the target has nowhere to go. The test for a container keeps a
    // person outside with a null target from matching, as null would equal null.
    case 'M': return !building && !(person && u->person.container && u->person.container == t->target);
    case 'O': return true;
    case 'Q': return IsOrdinaryVehicle(u);
    case 'T': return person && (cls == 4 || cls == 11);
    case 'Y': return person && (cls == 2 || cls == 16);
    case 'Z': case 'z': return person && cls == 11;
    case '[': {
      if (!IsPersonInBuilding(u)) return false;
      const tclovek* c = u->person.container;
      // The building must be busy, with an action or a task, for a person to work in it; then
      // class 3 fits kinds 2 and 3, and class 4 fits kinds 6 to 8.
      if (c->action == 0 && !c->tasks) return false;
      const int32_t ck = BuildingKindOf(c);
      if (cls == 3) return ck == 2 || ck == 3;
      if (cls == 4) return ck >= 6 && ck <= 8;
      return false;
    }
    case ']': return building && IsBuildingUnit(t->target);
    // Holds only as the last task or in front of a repeating one, so any other order queued behind
    // it ends it.
    case '^': case '~': return !t->next || t->next->repeat;
    case 'c': case 'w': return IsUsablePersonOfClass(u, 1, 7);
    case 'g': return CanPlaceHiddenCamera(u);
    case 'h': case 'o': {
      if (person || vehicle) return CanHelpTarget(u, t->target);
      return false;
    }
    case 'k': return person && cls == 4 && t->target && t->target->side != u->side && SideResearched(u->side, 32);
    case 'l': return IsAbleScientist(u);
    case 'm': return HasCargoToUnload(u, true);
    case 'n': return person && cls == 5;
    case 'r': return IsAbleMechanic(u);
    case 's': return CanCollect(u, t);
    case '{': return t->next != nullptr || u->plan == 0;
    case 130: return person && IsVehicleUnit(t->target);
    case 131: return person;
    // A code without a case is accepted for persons and vehicles and refused for buildings, so a
    // new building task needs its own case here.
    default: return !building;
  }
}

namespace task_interp {

// Finish and Drop differ only in the flag given to FinishHeadTask. For a refused head,
// ExecuteHeadTask picks Drop when the task repeats and Finish when it does not.
void Finish(pjednotka u) { FinishHeadTask(u, false); }
void Drop(pjednotka u) { FinishHeadTask(u, true); }

// The new node goes before the present head, so a sequence has to be pushed in reverse: pushing
// 'E', '/' and then 'U' runs as 'U', '/', 'E'.
TTaskNode* PushFront(pjednotka u, TTaskCode code, pjednotka target = nullptr) {
  TTaskNode* n = PrependTask(u, u->planActive ? 1 : 0);
  n->code = code;
  n->target = target;
  return n;
}

void RecomputePowerOf(const tclovek* b) {
  // A base number of 0 or less means the building belongs to no base, so there is no power to
  // recompute.
  if (IsBuildingUnit(b) && b->building.base > 0) RecomputeBasePower(b->building.base);
}

// The multiplayer limit message for control 2 (remote) or 3 (computer).
void TellControlLimit(pjednotka u, int32_t control) {
  const int32_t limit = GetSideUnitLimit(u->side, control);
  // The sign of the limit picks the text and its absolute value is the number shown: control 3
  // with limit -5 gives text 412 with 5.
  const int32_t text = control == 2 ? (limit < 0 ? 414 : 413) : (limit < 0 ? 412 : 411);
  if (u->side == LocalSide()) TaskHint(text, std::abs(limit), u, 10000);
  TaskSideText(u->side, text, std::abs(limit), 5000);
}

bool CanAddControlledVehicle(const tclovek* u, int32_t control) { return IsUnderSideUnitLimit(u->side, control); }

// '2' and '3': a breastwork, bunker or turret becomes a bunker or a turret.
void RebuildDefence(pjednotka b, TTaskCode code) {
  // Someone is still inside, so the first occupant is told to leave and the task is not finished.
  // It stays at the head and comes back until the building is empty.
  if (b->building.insideCount > 0 && b->building.inside[0]) {
    pjednotka first = b->building.inside[0];
    TTaskNode* n = PrependTask(first, first->planActive ? 1 : 0);
    n->code = 'u';
    return;
  }
  const int32_t newKind = code == '2' ? 32 : 33;
  const int32_t type = LookupBuildingType(newKind, b->nation);
  // The cost of the present building, taken at 0.5, is credited towards the new one. It must be
  // read before RebuildBuildingAs changes the type.
  const TMaterialValue present = BuildingTotalCost(b, 0.5);
  // Only kind 33 counts against the limit of computer-controlled units; kind 32 skips this test.
  if (newKind == 33 && !CanAddControlledVehicle(b, 3)) {
    TellControlLimit(b, 3);
    Finish(b);
    return;
  }
  TMaterialAmounts credit{present.cans, present.oil, present.siberite};
  if (type > 0 && BaseCanAffordBuilding(type, b->building.base, credit, false) &&
      PayForBuilding(type, b->building.base, credit)) {
    RebuildBuildingAs(b, type);
    b->actionFlag = true;
    b->state = 4;
    // The upgrade value is a percentage that shortens the work: time 60 gives 1200 ticks, and a
    // value of 150 turns them into 1200 * 100 / 150 = 800. A value of 0 or less leaves the time
    // alone and avoids the division.
    int32_t total = 20 * defbuildings.buildings[type].time;
    const int32_t tech = GetTechUpgradedValue(6, b->side);
    if (tech > 0) total = total * 100 / tech;
    b->actionTotal = total;
    b->actionDone = 1;
    b->lives = 1;
    b->maxLives = 1;
    RecomputePowerOf(b);
    Finish(b);
    return;
  }
  TaskRefusal(b, 455, 3000);
  Finish(b);
}

int32_t FactoryBuildTime(const tclovek* f, int32_t weaponTime) {
  // Weapon time 10 in a kind 2 building gives 300; upgrade value 250 divides by 250 / 100 = 2,
  // giving 150 and a result of 151. Values below 100 change nothing, and the added 1 keeps the
  // result above zero for a weapon without time.
  int32_t t = weaponTime * (BuildingKindOf(f) == 2 ? 30 : 20);
  const int32_t tech = GetTechUpgradedValue(8, f->side);
  if (tech / 100 > 0) t /= tech / 100;
  return t + 1;
}

// 'j': a workshop or factory builds or refits a vehicle.
void BuildVehicle(pjednotka f) {
  TTaskNode* t = f->tasks;
  // Each parameter packs two bytes: param1 515 is 2 * 256 + 3, so chassis 3 and engine 2. The same
  // split of param2 gives the control and the weapon.
  const int32_t chassis = t->param1 & 255, engine = (t->param1 >> 8) & 255;
  const int32_t control = t->param2 & 255, weapon = (t->param2 >> 8) & 255;
  f->building.construct[0] = chassis;
  f->building.construct[1] = engine;
  f->building.construct[2] = control;
  f->building.construct[3] = weapon;
  const int32_t kind = BuildingKindOf(f);
  if (kind != 2 && kind != 3) {
    Drop(f);
    return;
  }
  if (!CanAddControlledVehicle(f, control)) {
    TellControlLimit(f, control);
    Drop(f);
    return;
  }
  const int32_t base = f->building.base;
  // The table is read only for a weapon it contains; an unknown one adds no time.
  const int32_t weaponTime = defvehicles.weapons.Contains(weapon) ? defvehicles.weapons[weapon].time : 0;
  // A chassis means a whole new vehicle; chassis 0 skips this block and arms the task's target
  // with the weapon alone.
  if (chassis != 0) {
    if (PayForVehicle(chassis, engine, control, base, weapon)) {
      int32_t total = weaponTime;
      // Applied before the other parts are added, so the percentage scales the weapon's share
      // only.
      if (weapon == 8 || weapon == 48) total = total * GetTechUpgradedValue(24, f->side) / 100;
      if (defvehicles.chassis.Contains(chassis)) total += defvehicles.chassis[chassis].time;
      if (defvehicles.engines.Contains(engine)) total += defvehicles.engines[engine].time;
      if (defvehicles.controls.Contains(control)) total += defvehicles.controls[control].time;
      // A sum of 40 gives 1200 ticks in kind 2 and 800 in kind 3. An upgrade value of 200 halves
      // that, and a quotient of 0 is skipped to avoid dividing by zero.
      total *= kind == 2 ? 30 : 20;
      const int32_t tech = GetTechUpgradedValue(8, f->side) / 100;
      if (tech > 0) total /= tech;
      f->actionTarget = nullptr;
      SetUnitAction(f, 23, 1, total + 1);
      // Clears the mark that a shortage was announced, so that a repeated order can announce the
      // next one. It has to happen before Finish, after which the node may be gone.
      t->x = 0;
      Finish(f);
      RecomputePowerOf(f);
      TaskScriptEvent(6, 5, f->id, chassis, engine, control, weapon);
      // The side is checked because it indexes the summary table.
      if (f->side <= 8) {
        if (control == 2) ++SideTickSummary[f->side].remoteUnits;
        if (control == 3) ++SideTickSummary[f->side].computerUnits;
      }
      return;
    }
    // The shortage is announced on the first failed attempt only; x remembers that it was.
    if (t->x == 0) {
      if (f->side == LocalSide()) TaskHint(455, 0, f, t->next || t->repeat ? 20000 : 10000);
      TaskRefusal(f, 455, 3000);
    }
    t->x = 1;
    // Waits 35 ticks with the task still at the head, so the order is tried again until the base
    // can pay.
    SetUnitAction(f, 60, 1, 35);
    return;
  }
  pjednotka vehicle = t->target;
  if (PayForWeapon(weapon, base)) {
    // Aims the work at the unit to be armed; the branch for new vehicles sets this to null
    // instead.
    f->actionTarget = vehicle;
    SetUnitAction(f, 23, 1, FactoryBuildTime(f, weaponTime));
    TaskScriptEvent(6, 5, f->id, 0, 0, 0, weapon);
    Drop(f);
    RecomputePowerOf(f);
    return;
  }
  // Unlike a new vehicle, a refit that cannot be paid for is given up at once.
  if (f->side == LocalSide()) TaskHint(455, 0, f, 10000);
  TaskRefusal(f, 455, 3000);
  Finish(f);
}

// 'W': a building asks a factory to refit it.
void AskForRefit(pjednotka b) {
  TTaskNode* t = b->tasks;
  // A building named as the target is used as it is; otherwise one is looked up in the base by the
  // weapon, the upper byte of param2.
  pjednotka f = IsBuildingUnit(t->target) ? t->target : FindBaseFactory(b, t->param2 / 256);
  if (f) {
    // The order joins the end of the factory's queue with this building as target, so with a
    // chassis byte of 0 BuildVehicle takes its refit branch.
    TTaskNode* j = AppendTask(f, 0);
    j->code = 'j';
    j->param1 = t->param1;
    j->param2 = t->param2;
    j->target = b;
    b->actionTarget = f;
    SetUnitAction(b, 37, 1, 35);
  } else {
    TaskSideText(b->side, 455, 0, 3000);
  }
  Finish(b);
}

// 'b': a building takes its upgrade type.
void UpgradeBuilding(pjednotka b) {
  if (!IsBuildingUnit(b) || !defbuildings.buildings.Contains(b->building.btype)) {
    Finish(b);
    return;
  }
  const tdefbuilding& row = defbuildings.buildings[b->building.btype];
  const int32_t kind = row.kind;
  // Kinds 6 to 8 take the new kind from the task, the others from their table row; a negative kind
  // means there is nothing to upgrade to.
  const int32_t newKind = kind >= 6 && kind <= 8 ? b->tasks->param1 : row.upgradedTo;
  if (newKind < 0) {
    Finish(b);
    return;
  }
  const int32_t type = LookupBuildingType(newKind, b->nation);
  TMaterialAmounts none{};
  if (type > 0 && PayForBuilding(type, b->building.base, none)) {
    UpgradeBuildingType(b, b->tasks->param1);
    b->buildingChanged = true;
    b->actionDir = 0;
    b->state = 4;
    // The building keeps its action code, but the progress restarts at 0 with the time of the new
    // type.
    SetUnitAction(b, b->action, 0, 20 * defbuildings.buildings[type].time);
    Finish(b);
    return;
  }
  if (b->side == LocalSide()) TaskHint(455, 0, b, 10000);
  TaskRefusal(b, 455, 3000);
  Finish(b);
}

// 'i': a laboratory researches a technology.
void StartResearch(pjednotka lab) {
  TTaskNode* t = lab->tasks;
  const int32_t tech = t->param1;
  if (lab->action != 18 && deftech.Contains(tech)) {
    const tdeftech& row = deftech[tech];
    // A technology with lab 9 fits any laboratory; otherwise one of the two kinds of this
    // laboratory must match. A required technology of 0 means no requirement.
    const bool labFits = row.lab == 9 || row.lab == lab->building.labKind1 || row.lab == lab->building.labKind2;
    const bool known = (row.requiresTech[1] == 0 || SideResearched(lab->side, row.requiresTech[1])) &&
                       (row.requiresTech[2] == 0 || SideResearched(lab->side, row.requiresTech[2]));
    if (labFits && known) {
      lab->buildingChanged = true;
      lab->building.research = static_cast<uint8_t>(tech);
      int32_t* stored = TaskInterpreterHooks.storedResearch ? TaskInterpreterHooks.storedResearch(lab->side, tech) : nullptr;
      // Research resumes from the progress stored for the side, but never below 1: a stored 400
      // with a row time of 20 starts at 400 of 1000.
      int32_t progress = stored ? *stored : 1;
      if (progress < 1) progress = 1;
      if (stored) *stored = progress;
      SetUnitAction(lab, 26, progress, 50 * row.time);
      RecomputePowerOf(lab);
      TaskScriptEvent(57, 2, tech, lab->id);
    }
  }
  // Reached on refusal too, so a technology that does not fit is dropped without a message.
  Finish(lab);
}

// 'c': lie down on a free hex beside the body.
void LieDown(pjednotka p) {
  if (!IsUsablePersonOfClass(p, 1, 7) || p->person.crawl) {
    Finish(p);
    return;
  }
  int32_t found = -1;
  for (int32_t i = 0; i < 6 && found < 0; ++i) {
    // The search starts behind the person and goes round: facing 1 tries 4, 5, 0, 1, 2, 3 and
    // takes the first hex with a positive entry cost.
    const int32_t d = (p->dir + 3 + i) % 6;
    if (HexEntryCost(p->x + HexDX[d], p->y + HexDY[d], d) > 0) found = d;
  }
  if (found < 0) {
    // No hex is free, so the person waits 6 ticks and keeps the task for another try.
    SetUnitAction(p, 9, 0, 6);
    return;
  }
  // The person leaves the map under its old position and body and is put back only after both have
  // changed; otherwise the old hexes would stay marked.
  TakeUnitOffMap(p, true);
  SetUnitAction(p, 17, 0, 10);
  // Direction relative to the facing, with 6 added so that the remainder is not negative. For 0, 1
  // or 5 the person moves onto the found hex; otherwise it stays and turns so that the hex lies
  // behind it: found 4 gives facing (4 + 3) % 6 = 1.
  const int32_t rel = (found - p->dir + 6) % 6;
  if (rel == 0 || rel == 1 || rel == 5) {
    p->dir = static_cast<uint8_t>(found);
    p->x += HexDX[found];
    p->y += HexDY[found];
    p->stepDir = static_cast<uint8_t>(found);
  } else {
    p->dir = static_cast<uint8_t>((found + 3) % 6);
    p->stepDir = 6;
  }
  p->footprintKind = 2;
  p->person.crawl = true;
  RecomputeHumanStats(p);
  PutUnitOnMap(p, true);
  Finish(p);
}

// ']': the target building joins the base whose depot this building is.
void JoinBase(pjednotka b) {
  pjednotka target = b->tasks->target;
  const int32_t base = b->building.base;
  if (IsBuildingUnit(target) && base >= 1 && base <= BaseCount && Bases[base].depot == b &&
      CanBuildingJoinBase(target, base) && target->building.base != base) {
    // The old base is kept because both bases need their power recomputed after the move. Linked
    // extensions of a kind 3 building move along with it.
    const int32_t old = target->building.base;
    target->building.base = static_cast<int16_t>(base);
    if (BuildingKindOf(target) == 3)
      for (pjednotka e : target->building.linkedExtensions)
        if (IsBuildingUnit(e)) e->building.base = static_cast<int16_t>(base);
    if (old > 0) RecomputeBasePower(old);
    RecomputeBasePower(base);
  }
  Finish(b);
}

// 'R': a building turns to face its target (or the task's hex) where its body fits.
void TurnBuilding(pjednotka b) {
  TTaskNode* t = b->tasks;
  const int32_t tx = t->target ? t->target->x : t->x, ty = t->target ? t->target->y : t->y;
  // The building must be off the map during the test, or its own body would block the new facing.
  RemoveUnitWithEntrance(b, false);
  const uint8_t old = b->dir;
  // A target on the building's own hex gives no direction, so the facing stays.
  if (tx != b->x || ty != b->y) b->dir = static_cast<uint8_t>(HexDirectionTo(b->x, b->y, tx, ty));
  if (!IsUnitFootprintFree(b)) b->dir = old;
  PlaceUnitWithEntrance(b, false);
  // Without a parameter the task stays, so the building keeps turning to its target when idle.
  if (t->param2 != 0) Finish(b);
}

// '9': a restricted entry of the side's table is announced to the mission script.
void AnnounceRestriction(pjednotka b) {
  TTaskNode* t = b->tasks;
  // The hook is asked only for entries 1 to 15; without it the value is 0, which is outside 2..15
  // and announces nothing.
  const int32_t value = TaskInterpreterHooks.sideRestriction && t->param1 >= 1 && t->param1 <= 15
                            ? TaskInterpreterHooks.sideRestriction(b->side, t->param1)
                            : 0;
  if (value >= 2 && value <= 15) TaskScriptEvent(41, 4, b->side, t->param1, t->x, t->y);
  Finish(b);
}

// 'U': the driver gets out, or a person gets out of its vehicle when the vehicle has nothing
// left to do (or the person is down). A ridden animal closes its resting animation first.
void GetOut(pjednotka u) {
  if (u->action == 45) return;
  // True for a usable vehicle with chassis 31 unless it is already playing animation 12, so the
  // closing animation is not started twice.
  const auto restingAnimal = [](const tclovek* v) {
    return IsChassis31Vehicle(v) && IsUnitUsable(v) && !(v->action == 11 && v->animState1 == 12);
  };
  if (IsDrivenVehicle(u)) {
    if (restingAnimal(u)) {
      StartClosingAnimation(u);
    } else {
      EjectOccupant(u);
      return;
    }
  } else if (IsPersonUnit(u) && IsVehicleUnit(u->person.container)) {
    // A person leaves when the vehicle has no tasks, or when at 249 lives or fewer and not wounded
    // but able. In other cases the request ends without effect.
    const pjednotka v = u->person.container;
    if (restingAnimal(v)) {
      StartClosingAnimation(v);
    } else if (!v->tasks || (u->lives <= 249 && !IsWoundedButAble(u))) {
      EjectOccupant(v);
      return;
    }
  }
  Finish(u);
}

void Immediate(pjednotka u, TTaskCode code) {
  // This pointer must not be used after Finish, so a case that needs a field later copies it
  // first, as ';' does with param1.
  TTaskNode* t = u->tasks;
  switch (code) {
    case '_': case 'x': Finish(u); return;
    case '*': {
      // The charge is stored as the special hex index plus one, so 0 means none and charge 5 reads
      // entry 4. It fires only while the entry's state is 128 to 255, but is cleared either way.
      const int32_t charge = IsPersonUnit(u) ? u->person.charge : 0;
      if (charge > 0) {
        TSpecialHexView entry;
        if (SpecialHexAt(charge - 1, entry) && entry.state >= 128 && entry.state <= 255 &&
            TaskInterpreterHooks.fireCharge)
          TaskInterpreterHooks.fireCharge(charge);
      }
      Finish(u);
      if (IsPersonUnit(u)) u->person.charge = 0;
      return;
    }
    case '-': {
      const int32_t a = t->param1;
      u->animState1 = a;
      // A kind without a known time gets 1 tick, so the action still has a length.
      SetUnitAction(u, 11, 0, AnimationTime(a) > 0 ? AnimationTime(a) : 1);
      Finish(u);
      return;
    }
    case '2': case '3': RebuildDefence(u, code); return;
    case '7': {
      // An id outside 1..kMaxUnits is turned into slot 0, which keeps the table index in range.
      pjednotka v = UnitTable[t->param1 >= 1 && t->param1 <= kMaxUnits ? t->param1 : 0];
      if (v && t->target && CanControlMoreVehicles(t->target) && LinkRemoteVehicle(v, t->target)) RebuildStatusMarkers();
      Finish(u);
      return;
    }
    case '8':
      if (t->target) UnlinkRemoteVehicle(t->target);
      Finish(u);
      RebuildStatusMarkers();
      return;
    case ';': {
      const int32_t p = t->param1;
      Finish(u);
      TaskScriptEvent(23, 1, p);
      return;
    }
    case 'D':
      UnlinkRemoteVehicle(u);
      Finish(u);
      // Checked after the link is cut, so the test sees the vehicle in its new state.
      DropLeaderIfNotCommandable(u);
      RebuildStatusMarkers();
      return;
    case 'F':
      // 'F' and 'H' are opposites in unitMode and the summary flags, but only 'H' stores the
      // present hex in modeX and modeY.
      u->unitMode = true;
      if (IsUnitUsable(u)) u->state = 3;
      Finish(u);
      if (u->side <= 8 && UnitLoopHooks.selectionLeader && UnitLoopHooks.selectionLeader()) {
        SideTickSummary[u->side].selectedMode = true;
        SideTickSummary[u->side].selectedFree = false;
      }
      return;
    case 'H':
      u->unitMode = false;
      u->state = 4;
      u->modeX = u->x;
      u->modeY = u->y;
      Finish(u);
      if (u->side <= 8 && UnitLoopHooks.selectionLeader && UnitLoopHooks.selectionLeader()) {
        SideTickSummary[u->side].selectedMode = false;
        SideTickSummary[u->side].selectedFree = true;
      }
      return;
    case 'I':
      if (CanBecomeInvisible(u)) {
        u->actionX = t->param1;
        SetUnitAction(u, 42, 0, defgameconstants.invisibledelay);
      }
      Finish(u);
      return;
    case 'K':
      if (IsVehicleUnit(u) && u->animState2 == 0) {
        const int32_t damage[3] = {1500, 250, 187};
        ScheduleHitFrom(CurrentGameTick() + 1, 22, u, damage, u->x, u->y, u->dir);
        // Marks the vehicle as spent: CanDoHeadTask refuses 'K' once this is not 0, so the hit is
        // scheduled only once.
        u->animState2 = 1;
      }
      Finish(u);
      return;
    case 'S': SetUnitAction(u, 9, 0, t->param1 < 1 ? 35 : t->param1); Finish(u); return;
    case 'R':
      if (IsBuildingUnit(u)) TurnBuilding(u);
      else Finish(u);
      return;
    case '9': AnnounceRestriction(u); return;
    case ']': JoinBase(u); return;
    case 'W': AskForRefit(u); return;
    case 'Z': case 'z':
      if (IsPersonUnit(u)) SetHumanAttack(u, code == 'Z' ? 2 : 1);
      Finish(u);
      return;
    case 'b': UpgradeBuilding(u); return;
    case 'c': LieDown(u); return;
    case 'm':
      DropCargo(u);
      Finish(u);
      return;
    case 'd': {
      if (t->target && CanControlMoreVehicles(t->target)) LinkRemoteVehicle(u, t->target);
      RebuildStatusMarkers();
      Finish(u);
      return;
    }
    case 'i': StartResearch(u); return;
    case 'j': BuildVehicle(u); return;
    case 'U': GetOut(u); return;
    case 'w':
      if (IsPersonUnit(u) && u->person.crawl) {
        SetUnitAction(u, 16, 0, 15);
        u->stepDir = static_cast<uint8_t>((u->dir + 3) % 6);
      }
      Finish(u);
      return;
    case 'u':
      if (IsBuildingUnit(u))
        for (int32_t i = 0; i < u->building.insideCount && i < 16; ++i) {
          pjednotka p = u->building.inside[i];
          // An occupant already leaving is skipped, so a repeated order does not stack a second
          // 'u' on its queue.
          if (p && !(p->tasks && p->tasks->code == 'u')) PushFront(p, 'u');
        }
      Finish(u);
      return;
    case 'y':
      u->transport = nullptr;
      if (IsBuildingUnit(u)) u->building.transportKind = 0;
      Finish(u);
      return;
    default: Finish(u); return;
  }
}

// Must name the same codes as the cases of Immediate: one missing here would never reach its case,
// and one listed without a case would simply be finished.
bool IsImmediateCode(TTaskCode c) {
  switch (c) {
    case '_': case 'x': case '*': case '-': case '2': case '3': case '7': case '8': case '9': case ';': case 'D':
    case 'F': case 'H': case 'I': case 'K': case 'R': case 'S': case 'U': case 'W': case 'Z': case 'z': case ']':
    case 'b': case 'c': case 'd': case 'i': case 'j': case 'm': case 'u': case 'w': case 'y': return true;
    default: return false;
  }
}

// The pre-pass: tasks that turn into other tasks before the dispatch. False when the call ends.
bool PrePass(pjednotka u) {
  TTaskNode* t = u->tasks;
  switch (t->code) {
    case '6': {
      pjednotka other = UnitOnHex(t->x, t->y);
      // The order becomes an attack only when the unit on the hex is seen by this side's group and
      // has the kind asked for in param1.
      if (other && other->seenBy[SightGroupOfUnit(u)] && other->kind == t->param1) {
        u->plan = 0;
        t->code = 'A';
        t->target = other;
      }
      return true;
    }
    case '<':
      // For a building this is a setting rather than a trip: the destination and cargo kind are
      // stored and the task ends. Other units go on to the dispatch.
      if (!IsBuildingUnit(u)) return true;
      if (t->target && t->param1) {
        u->transport = t->target;
        u->building.transportKind = static_cast<uint8_t>(t->param1);
      } else {
        u->transport = nullptr;
      }
      Finish(u);
      return false;
    case '\\': {
      const bool inVehicle = IsPersonUnit(u) && IsVehicleUnit(u->person.container);
      const bool driven = IsVehicleUnit(u) && u->vehicle.driver;
      if (!inVehicle && !driven) {
        Finish(u);
        return false;
      }
      // Finished before the new tasks are pushed, since Finish acts on the head and would
      // otherwise hit one of them.
      Finish(u);
      pjednotka vehicle = inVehicle ? u->person.container : u;
      // The vehicle has the same order at its head and will queue the steps for its driver, so the
      // person does not queue them as well.
      if (inVehicle && Head(vehicle) == '\\') return false;
      pjednotka who = inVehicle ? u : u->vehicle.driver;
      PushFront(who, 'E', vehicle);
      PushFront(who, '/');
      PushFront(who, 'U');
      return false;
    }
    case 's':
      // With a later '5', 'm' or 'v' in the queue, the collecting is turned into 'C'.
      for (const TTaskNode* n = t->next; n; n = n->next)
        if (n->code == '5' || n->code == 'm' || n->code == 'v') {
          t->code = 'C';
          break;
        }
      return true;
    case '{':
      u->modeX = u->x;
      u->modeY = u->y;
      return true;
    case '}': {
      pjednotka other = UnitOnHex(t->x, t->y);
      if (other && other->seenBy[SightGroupOfUnit(u)]) {
        // An engineer takes a building it may capture; a person goes into its own side's building.
        const bool enter = CanDoActionOn(u, other, kOrderCapture, false, false) ||
                           (IsPersonUnit(u) && IsEnterableBuilding(other) && other->side == u->side);
        // An enterable or capturable building gives 'e'; any other seen unit on the hex is
        // attacked.
        t->code = enter ? 'e' : 'A';
        t->target = other;
      }
      return true;
    }
    case 131:
      if (IsBuildingUnit(u)) {
        for (int32_t i = 0; i < u->building.insideCount && i < 16; ++i)
          if (pjednotka p = u->building.inside[i]) PushFront(p, 'u');
      } else if (IsPersonInBuilding(u)) {
        Finish(u);
        PushFront(u, 'u');
        return false;
      }
      Finish(u);
      return false;
    default: return true;
  }
}

}  // namespace task_interp

void ExecuteHeadTask(pjednotka u) {
  using namespace task_interp;
  if (!u) return;
  // Refused tasks are finished one after another until one may run or the queue is empty. A
  // refused repeating task is dropped and stops the loop, so one call does not go round it again
  // and again.
  while (u->tasks && !CanDoHeadTask(u)) {
    u->plan = 0;
    u->expireStop = 0;
    if (u->tasks->repeat) {
      Drop(u);
      break;
    }
    Finish(u);
  }
  if (IsPersonInBuilding(u)) {
    ExecuteTaskInBuilding(u);
    return;
  }
  // Runs before the tests below, so a task or action started by the idle behaviour already counts
  // in this call.
  IdleUnitTick(u);
  if (!u->tasks || u->action != 0) {
    u->expireStop = 0;
    return;
  }
  if (!PrePass(u) || !u->tasks) return;
  const TTaskCode code = u->tasks->code;
  if (IsImmediateCode(code)) {
    Immediate(u, code);
    return;
  }
  // A code that is neither immediate nor travelling stays at the head untouched until
  // CanDoHeadTask refuses it on a later call.
  if (IsTravellingTaskCode(code)) ExecuteTravellingTask(u);
}

void DropLeaderIfNotCommandable(pjednotka u) {
  // Nothing happens without a leader or while the unit can still be commanded locally. Otherwise
  // the leader is cleared first, so that the pick starts with none set.
  if (!UnitLoopHooks.selectionLeader || !UnitLoopHooks.selectionLeader() || IsUnitCommandableLocally(u)) return;
  if (UnitLoopHooks.setSelectionLeader) UnitLoopHooks.setSelectionLeader(nullptr);
  if (UnitLoopHooks.pickSelectionLeader) UnitLoopHooks.pickSelectionLeader();
}

}  // namespace zk
