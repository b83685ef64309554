// Built-ins of the script's own event, whole task queues, skill choices, building states, side
// contact, combat figures, attack marks, teleports, contamination, the selection, experience,
// building names, waypoint matrices, last attackers, display numbers, copying skills and
// clearing a building place.
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UStartAction.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SBuiltinKit.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SFilterBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWaypoints.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCombatValues.h"
#include "engine/world/UExperience.h"
#include "engine/world/UExplosions.h"
#include "engine/world/USideContacts.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UUnitRegions.h"

#include <string>

namespace zk {
namespace taskinfobuiltins {

// Numbers of the built-ins. Pairs such as CopyTasks and AddCopyTasks share a handler, which
// compares call.index with these values.
enum : int32_t {
  kBuildingsInProgress = 345, kRaiseVeskEvent = 427, kUnitsLinked = 432, kFindMaxSkill = 433,
  kFindMaxSkill2 = 434, kGetUnitActivity = 436, kGetTaskList = 437, kFindMinSkill = 443, kCopyTasks = 444,
  kAddCopyTasks = 445, kSetTaskList = 446, kAddTaskList = 447, kBuildingStatus = 461, kContactTime = 462,
  kInBattle = 463, kGetProperties = 464, kImagineProperties = 465, kPriorityAttack = 470, kDoNotAttack = 471,
  kNormalAttack = 472, kTeleportUnit = 483, kSetNoActivity = 487, kContaminate = 489, kSelectUnits = 490,
  kDeselectUnits = 491, kAddExperience = 492, kRemoveTasks = 493, kEffectTeleport = 494,
  kArtContamination = 495, kComForceInvisible = 496, kAddComForceInvisible = 497, kSetBName = 500,
  kAreaToMatrix = 501, kWaypointsFromMatrix = 502, kSideShoot = 503, kUnitShoot = 504,
  kSetUnitDisplayNumber = 505, kCopySkills = 510, kCheckBuildUpArea = 513
};

// Events raised from here: the script's own event, and the one sent when a deposit is
// contaminated.
constexpr int32_t kEventVeskEvent = 23, kEventSibDepositContaminated = 11;
// Order code that both ComForceInvisible variants pass to SendUnitsOrder.
constexpr uint8_t kOrderForceInvisible = 142;
// A target area without a free hex: the unit stays after this many draws.
constexpr int32_t kBuildUpDraws = 100;

// Answers of BuildingStatus. Scripts receive these numbers, so existing values must not be
// renumbered.
enum : int32_t {
  kBsError = 0, kBsBuild = 1, kBsIdle = 2, kBsWorking = 3, kBsPause = 4, kBsSuspend = 5, kBsNeedPeople = 6,
  kBsNeedPower = 7, kBsNeedExtension = 8, kBsWaiting = 9, kBsNeedApe = 10
};

// Stops at the first placed unit of the side with action 18, the action that StatusOfBuilding
// reports as being built. The scan is held within both UnitCount and the table's limit.
void BuildingsInProgressBuiltin(TBuiltinCall& call) {
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id)
    if (const tclovek* u = UnitTable[id]; u && u->placed && u->side == call.I(1) && u->action == 18)
      return kit::Bool(call, true);
  kit::Bool(call, false);
}

// The script's argument becomes the event's single parameter.
void RaiseVeskEventBuiltin(TBuiltinCall& call) { RaiseScriptEvent1(kEventVeskEvent, call.I(1)); }

void UnitsLinkedBuiltin(TBuiltinCall& call) {
  const tclovek* p = kit::ArgUnit(call.I(1));
  kit::Int(call, IsPersonUnit(p) ? p->person.remoteCount : 0);
}

// Breaks ties in ChooseBySkill between people of equal level in the wanted skill.
int32_t SkillSum(const tclovek* p) { return p->person.skill[1] + p->person.skill[2] + p->person.skill[3] + p->person.skill[4]; }

// Returns the id of the best person in the list, or 0 if the skill is not 1 to 4 or nobody
// qualifies. A sign of -1 reverses both comparisons, which turns the search for the highest into
// one for the lowest.
int32_t ChooseBySkill(const TScriptValue& list, int32_t skill, bool placedOnly, int32_t sign) {
  if (skill < 1 || skill > 4) return 0;
  const tclovek* best = nullptr;
  for (int32_t id : ListIntegers(list)) {
    const tclovek* p = kit::ArgUnit(id);
    if (!IsPersonUnit(p) || (placedOnly && !p->placed)) continue;
    if (!best) {
      best = p;
      continue;
    }
    const int32_t level = sign * p->person.skill[skill], bestLevel = sign * best->person.skill[skill];
    // With equal levels the skill sum decides: of two people at level 5 with sums 12 and 15, the
    // maximum takes 15 and the minimum 12. If the sums match too, the earlier one in the list
    // stays.
    if (level > bestLevel || (level == bestLevel && sign * SkillSum(p) > sign * SkillSum(best))) best = p;
  }
  return best ? best->id : 0;
}

void FindSkillBuiltin(TBuiltinCall& call) {
  // FindMaxSkill2 is the one variant that also considers people who are not placed on the map.
  const bool placedOnly = call.index != kFindMaxSkill2;
  kit::Int(call, ChooseBySkill(call.L(1), call.I(2), placedOnly, call.index == kFindMinSkill ? -1 : 1));
}

// A missing unit or one not placed answers 0.
void GetUnitActivityBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  kit::Int(call, u && u->placed ? u->action : 0);
}

// Walks the unit's linked task queue from its head and turns each task into a list of seven
// values. A missing unit or an empty queue gives an empty list.
void GetTaskListBuiltin(TBuiltinCall& call) {
  std::vector<TScriptValue> tasks;
  if (const tclovek* u = kit::ArgUnit(call.I(1)))
    for (const TTaskNode* t = u->tasks; t; t = t->next) {
      std::vector<TScriptValue> e;
      // The task code is kept as a one-character string, so code 77 becomes "M".
      e.push_back(TScriptValue::String(std::string(1, static_cast<char>(t->code))));
      // After the code come x, y, the target's id or 0, the two parameters, and 1 or 0 for repeat.
      // This order is what scripts index into.
      for (int32_t v : {t->x, t->y, t->target ? int32_t{t->target->id} : 0, t->param1, t->param2, t->repeat ? 1 : 0})
        e.push_back(TScriptValue::Integer(v));
      tasks.push_back(TScriptValue::List(std::move(e)));
    }
  call.result = TScriptValue::List(std::move(tasks));
}

// The receiver is the first argument and the source the second. A source without tasks answers
// false and leaves the receiver's queue as it was.
void CopyTasksBuiltin(TBuiltinCall& call) {
  pjednotka to = kit::ArgUnit(call.I(1)), from = kit::ArgUnit(call.I(2));
  if (!to || !from || !from->tasks) return kit::Bool(call, false);
  // The last argument is true for CopyTasks and false for AddCopyTasks.
  CopyTaskQueue(from, to, call.index == kCopyTasks);
  kit::Bool(call, true);
}

void SetTaskListBuiltin(TBuiltinCall& call) {
  pjednotka u = kit::ArgUnit(call.I(1));
  if (!u) return kit::Bool(call, false);
  // SetTaskList empties the queue before appending, so the old tasks are gone even if
  // AppendTaskList then answers false. AddTaskList keeps them.
  if (call.index == kSetTaskList) ClearTaskQueue(u);
  kit::Bool(call, AppendTaskList(u, call.L(2)));
}

// Derives the status from the building's action; for actions 23 and 26 it also looks at whether
// the building can work, has power and has people inside. Actions without a case count as idle.
int32_t StatusOfBuilding(const tclovek* b) {
  switch (b->action) {
    case 18: return kBsBuild;
    case 23:
      if (BuildingCanWork(b)) {
        // A shortage counts only for a building that needs power; one with no demand reports
        // working even in a base that lacks it.
        const bool lacks = BuildingPowerDemand(const_cast<pjednotka>(b)) != 0 && BaseLacksPower(b->building.base);
        return lacks ? kBsNeedPower : kBsWorking;
      }
      if (b->building.insideCount != 0) {
        // Asks for an ape only in the first quarter of the action: with a total of 400 that is
        // while less than 100 is done. Later, or with a suitable ape inside, the answer is that an
        // extension is needed.
        const bool apeVehicle = b->building.construct[2] == 5 && b->actionDone < b->actionTotal / 4;
        return apeVehicle && !FindBestApemanInside(b) ? kBsNeedApe : kBsNeedExtension;
      }
      return kBsNeedPeople;
    case 24: case 25: case 49: return kBsWaiting;
    case 26:
      if (BuildingCanWork(b)) {
        // Unlike action 23 this looks at the pool's percentage. A building outside a base has no
        // pool and counts as lacking power if it needs any.
        const MaterialPool* pool = b->building.base >= 1 ? BasePool(b->building.base) : nullptr;
        const bool lacks = BuildingPowerDemand(const_cast<pjednotka>(b)) != 0 && (!pool || pool->percent == 0);
        return lacks ? kBsNeedPower : kBsWorking;
      }
      return b->building.insideCount != 0 ? kBsNeedApe : kBsNeedPeople;
    case 27: case 28: return kBsWorking;
    case 29: return kBsSuspend;
    case 30: return kBsPause;
    default: return kBsIdle;
  }
}

// Anything that is not a building answers kBsError, so StatusOfBuilding reads building fields only
// on buildings.
void BuildingStatusBuiltin(TBuiltinCall& call) {
  const tclovek* b = kit::ArgUnit(call.I(1));
  kit::Int(call, IsBuildingUnit(b) ? StatusOfBuilding(b) : kBsError);
}

// The sides of ContactTime and InBattle: false when the list is not valid.
bool ContactSides(const TScriptValue& list, int32_t& a, int32_t& b) {
  const std::vector<int32_t> v = ListIntegers(list);
  if (list.ListCount() == 0 || v.empty()) return false;
  // A single entry leaves b at -1, which the callers take as any other side: {3} gives 3 and -1,
  // {3, 5} gives 3 and 5. Further entries are not used.
  a = v[0];
  b = v.size() > 1 ? v[1] : -1;
  return kit::ValidSide(a) && (b == -1 || kit::ValidSide(b));
}

// -1 marks an invalid list. With one side it measures from that side's last contact with anyone,
// with two from their last contact with each other.
void ContactTimeBuiltin(TBuiltinCall& call) {
  int32_t a = 0, b = 0;
  if (!ContactSides(call.L(1), a, b)) return kit::Int(call, -1);
  const int32_t now = RuleTick();
  kit::Int(call, b < 0 ? TicksSinceAnyContact(a, now) : TicksSinceSideContact(a, b, now));
}

// An invalid list answers false, the same as sides that are not at war.
void InBattleBuiltin(TBuiltinCall& call) {
  int32_t a = 0, b = 0;
  if (!ContactSides(call.L(1), a, b)) return kit::Bool(call, false);
  kit::Bool(call, b < 0 ? SideAtWarWithAny(a) : SidesAtWar(a, b));
}

// Fixes the order of the seven figures for both property built-ins: speed, armour, sight, range,
// then the three effect values.
TScriptValue FiguresValue(const TCombatValues& c) {
  return kit::IntList({c.speed, c.armour, c.sight, c.range, c.eff[0], c.eff[1], c.eff[2]});
}

// A missing unit gives a list of the usual length, filled from a default TCombatValues, so scripts
// can index it without a test.
void GetPropertiesBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  call.result = FiguresValue(u ? GetUnitCombatValues(u) : TCombatValues{});
}

// Gives the figures of a vehicle or building combined with a person, neither of which is changed
// here. The person may be absent if there is a host, and the host if there is a person.
void ImaginePropertiesBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  const tclovek* p = kit::ArgUnit(call.I(2));
  if (!IsPersonUnit(p)) p = nullptr;
  const bool host = IsVehicleUnit(u) || IsBuildingUnit(u);
  // Default figures come back for a first unit that is neither vehicle nor building, and when both
  // host and person are missing.
  if ((u && !host) || (!u && !p)) return void(call.result = FiguresValue(TCombatValues{}));
  call.result = FiguresValue(GetComboCombatValues(u, p, call.I(3)));
}

// The mark is kept on the target, one for each side: 0 for priority, -2 for do not attack, -1 for
// normal. One side's mark leaves the others' alone.
void AttackMarkBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  pjednotka u = kit::ArgUnit(call.I(2));
  if (!kit::ValidSide(side) || !u) return kit::Bool(call, false);
  u->unsuitable[side] = static_cast<int16_t>(call.index == kPriorityAttack ? 0 : call.index == kDoNotAttack ? -2 : -1);
  // Follows the assignment because it passes on the value just stored.
  NoteScriptedPriority(side, u->unsuitable[side]);
  kit::Bool(call, true);
}

// Moves a vehicle, or a person who is not inside a container, and answers whether the move
// succeeded. Shared by TeleportUnit and CheckBuildUpArea.
bool Teleport(pjednotka u, int32_t x, int32_t y, int32_t scatter, bool sound) {
  if (IsHexOutsideMap(x, y) || !u) return false;
  if (!(IsVehicleUnit(u) || (IsPersonUnit(u) && !u->person.container))) return false;
  if (!TryMoveUnitNear(u, x, y, scatter)) return false;
  // Reached only after a successful move, so a refused teleport makes no sound.
  if (sound) {
    if (ExplosionHooks.playWeaponSpecialSound) ExplosionHooks.playWeaponSpecialSound(u, 1);
  }
  return true;
}

void TeleportUnitBuiltin(TBuiltinCall& call) {
  kit::Bool(call, Teleport(kit::ArgUnit(call.I(1)), call.I(2), call.I(3), call.I(4), call.B(5)));
}

// Applies only to a placed building.
void SetNoActivityBuiltin(TBuiltinCall& call) {
  pjednotka b = kit::ArgUnit(call.I(1));
  if (!IsBuildingUnit(b) || !b->placed) return kit::Bool(call, false);
  SetUnitAction(b, 0, 1, 2);
  // Comes after the change of action, so that the base's power is worked out with the building's
  // new state.
  RecomputeBasePower(b->building.base);
  kit::Bool(call, true);
}

// Shifts from the rule table's indices 1 to 3 to the 0 to 2 of the array that ScheduleHitFrom is
// given.
void Triple(const TDamageTriple& t, int32_t out[3]) {
  for (int32_t i = 0; i < 3; ++i) out[i] = t[i + 1];
}

// Entries already done may still be in the list, so they are passed over and do not block a new
// contamination.
bool ContaminationPending(int32_t x, int32_t y) {
  for (const TExplosion* e = ExplosionList; e; e = e->next)
    if (e->kind == kExplContamination && e->x == x && e->y == y && !e->done) return true;
  return false;
}

// Needs a valid side and a siberite deposit on the hex, with no contamination still running there;
// each failure answers false before anything is scheduled.
void ContaminateBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1), x = call.I(2), y = call.I(3);
  if (!kit::ValidSide(side) || IsHexOutsideMap(x, y)) return kit::Bool(call, false);
  const int32_t entry = HexAt(x, y).specialHex;
  // The hex's entry is checked against 1 to SpecialHexCount before it is used as an index.
  if (entry < 1 || entry > SpecialHexCount || SpecialHexes[entry].kind != kSpecialSiberite) return kit::Bool(call, false);
  if (ContaminationPending(x, y)) return kit::Bool(call, false);
  int32_t damage[3];
  Triple(defgameconstants.contamination_damage, damage);
  // The factor is a percentage, 100 without the hook. A damage of 15 at 150 percent becomes 22, as
  // the division drops the fraction.
  const int32_t factor = WorldRuleHooks.techUpgradedValue ? WorldRuleHooks.techUpgradedValue(25, side) : 100;
  for (int32_t& d : damage) d = d * factor / 100;
  ScheduleHitFrom(defgameconstants.contamination_duration, kExplContamination, nullptr, damage, x, y, 0);
  // Raised only once the contamination is scheduled, with the hex as second and third parameter.
  RaiseScriptEvent3(kEventSibDepositContaminated, 0, x, y);
  kit::Bool(call, true);
}

void SelectUnitsBuiltin(TBuiltinCall& call) {
  const auto& hooks = WorldBuiltinHooks();
  const bool on = call.index == kSelectUnits;
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka u = kit::ArgUnit(id);
    if (!u) continue;
    // Without the hook the flag is set directly on the unit.
    if (hooks.setUnitSelected) hooks.setUnitSelected(id, on);
    else u->selected = on;
  }
  // Runs once after the whole list, when the selection has its final members.
  if (hooks.pickSelectionLeader) hooks.pickSelectionLeader();
}

// Skills are numbered 1 to 4; any other number, or a unit that is not a person, answers false and
// adds nothing.
void AddExperienceBuiltin(TBuiltinCall& call) {
  pjednotka p = kit::ArgUnit(call.I(1));
  const int32_t skill = call.I(2);
  if (!IsPersonUnit(p) || skill < 1 || skill > 4) return kit::Bool(call, false);
  AddScaledExperience(p, skill, call.I(3));
  kit::Bool(call, true);
}

// A number without a unit turns the answer to false, yet the remaining units still lose their
// tasks. An empty list answers true.
void RemoveTasksBuiltin(TBuiltinCall& call) {
  bool all = true;
  for (int32_t id : ListIntegers(call.L(1))) {
    if (pjednotka u = kit::ArgUnit(id)) ClearTaskQueue(u);
    else all = false;
  }
  kit::Bool(call, all);
}

// Shows only the flash and moves no unit. The answer tells whether the hex is on the map, not
// whether a hook drew anything.
void EffectTeleportBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  if (IsHexOutsideMap(x, y)) return kit::Bool(call, false);
  if (OrderHooks.warpFlash) OrderHooks.warpFlash(x, y, 1);
  kit::Bool(call, true);
}

// Unlike Contaminate it needs no side or deposit, does not look for a contamination already
// running, and raises no event.
void ArtContaminationBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  if (IsHexOutsideMap(x, y)) return kit::Bool(call, false);
  int32_t damage[3];
  Triple(defgameconstants.siberiteexplosion_contamination_damage, damage);
  // The third argument is a percentage of the rule's duration: 50 of 400 gives 200. Multiplying
  // before dividing keeps small percentages from being cut to 0.
  const int32_t duration = call.I(3) * defgameconstants.siberiteexplosion_contamination_duration / 100;
  ScheduleHitFrom(duration, kExplBlastContamination, nullptr, damage, x, y, 0);
  kit::Bool(call, true);
}

void ComForceInvisibleBuiltin(TBuiltinCall& call) {
  const std::vector<int32_t> units = ListIntegers(call.L(1));
  if (call.index == kComForceInvisible) return void(SendUnitsOrder(units, kOrderForceInvisible));
  // The Add variant sends the same order with kComQueue set to true, and remembers the earlier
  // value first.
  const TScriptValue before = ReadGameVariable(gamevar::kComQueue);
  WriteGameVariable(gamevar::kComQueue, TScriptValue::Boolean(true));
  SendUnitsOrder(units, kOrderForceInvisible);
  // Restores whatever the script had there; otherwise its later commands would go on with the
  // queue setting switched on.
  WriteGameVariable(gamevar::kComQueue, before);
}

// Keeps at most nine bytes of the name, so "WORKSHOP-12" is stored as "WORKSHOP-". The cut is made
// once for all buildings in the list.
void SetBNameBuiltin(TBuiltinCall& call) {
  const std::string name = call.S(2).substr(0, 9);
  bool ok = true;
  for (int32_t id : ListIntegers(call.L(1))) {
    pjednotka b = kit::ArgUnit(id);
    // A missing unit is skipped without affecting the answer, whereas a unit that is not a
    // building makes it false. Buildings elsewhere in the list are still named.
    if (!b) continue;
    if (!IsBuildingUnit(b)) {
      ok = false;
      continue;
    }
    SetShortString(b->building.advantage, name.c_str());
  }
  kit::Bool(call, ok);
}

void AreaToMatrixBuiltin(TBuiltinCall& call) { call.result = AreaToWaypointMatrix(call.I(1)); }
void WaypointsFromMatrixBuiltin(TBuiltinCall& call) { call.result = RouteThroughWaypoints(call.L(1), call.L(2), &call); }

// -1 stands for a missing unit; otherwise the answer is the side recorded in hitBySide.
void SideShootBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  kit::Int(call, u ? u->hitBySide : -1);
}

// Like SideShoot, but gives the recorded hitBy value.
void UnitShootBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  kit::Int(call, u ? u->hitBy : -1);
}

// The number is stored in 16 bits; a missing unit is ignored.
void SetUnitDisplayNumberBuiltin(TBuiltinCall& call) {
  if (pjednotka u = kit::ArgUnit(call.I(1))) u->displayNumber = static_cast<int16_t>(call.I(2));
}

// Both units must be people. The first is the source and the second the receiver, the reverse of
// CopyTasks.
void CopySkillsBuiltin(TBuiltinCall& call) {
  const tclovek* from = kit::ArgUnit(call.I(1));
  pjednotka to = kit::ArgUnit(call.I(2));
  if (!IsPersonUnit(from) || !IsPersonUnit(to)) return kit::Bool(call, false);
  for (int32_t s = 1; s <= 4; ++s) {
    to->person.skill[s] = from->person.skill[s];
    to->person.basicSkill[s] = from->person.basicSkill[s];
    to->person.experience[s] = from->person.experience[s];
  }
  // The receiver's stats depend on the skills just overwritten, so they are worked out again after
  // the loop.
  RecomputeHumanStats(to);
  kit::Bool(call, true);
}

// Takes the units in the first area that pass the filter in argument 3 and moves each to a random
// free hex of the second area.
void CheckBuildUpAreaBuiltin(TBuiltinCall& call) {
  for (int32_t id : FilterUnitsInArea(call.I(1), call.L(3), &call)) {
    pjednotka u = kit::ArgUnit(id);
    // Units that do not stand on the map by themselves stay where they are.
    if (!kit::StandsByItself(u)) continue;
    // Bounded: a target area without a free hex on the map leaves the unit where it is.
    for (int32_t n = 0; n < kBuildUpDraws; ++n) {
      int32_t x = 0, y = 0;
      RandomHexInArea(call.I(2), x, y);
      // A draw that falls outside the map or on an occupied hex is spent, and the next one is
      // tried.
      if (IsHexOutsideMap(x, y) || HexAt(x, y).unit) continue;
      Teleport(u, x, y, 10, true);
      // The first free hex ends the draws for this unit, whatever Teleport answers.
      break;
    }
  }
  // The answer is 0 however many units were moved.
  kit::Int(call, 0);
}

}  // namespace taskinfobuiltins

// Ties the numbers above to their handlers. Numbers that share a handler need their own
// registration each, since the handler learns from call.index which one was called.
void RegisterTaskInfoBuiltins() {
  using namespace taskinfobuiltins;
  RegisterBuiltinHandler(kBuildingsInProgress, BuildingsInProgressBuiltin);
  RegisterBuiltinHandler(kRaiseVeskEvent, RaiseVeskEventBuiltin);
  RegisterBuiltinHandler(kUnitsLinked, UnitsLinkedBuiltin);
  for (int32_t n : {kFindMaxSkill, kFindMaxSkill2, kFindMinSkill}) RegisterBuiltinHandler(n, FindSkillBuiltin);
  RegisterBuiltinHandler(kGetUnitActivity, GetUnitActivityBuiltin);
  RegisterBuiltinHandler(kGetTaskList, GetTaskListBuiltin);
  RegisterBuiltinHandler(kCopyTasks, CopyTasksBuiltin);
  RegisterBuiltinHandler(kAddCopyTasks, CopyTasksBuiltin);
  RegisterBuiltinHandler(kSetTaskList, SetTaskListBuiltin);
  RegisterBuiltinHandler(kAddTaskList, SetTaskListBuiltin);
  RegisterBuiltinHandler(kBuildingStatus, BuildingStatusBuiltin);
  RegisterBuiltinHandler(kContactTime, ContactTimeBuiltin);
  RegisterBuiltinHandler(kInBattle, InBattleBuiltin);
  RegisterBuiltinHandler(kGetProperties, GetPropertiesBuiltin);
  RegisterBuiltinHandler(kImagineProperties, ImaginePropertiesBuiltin);
  for (int32_t n : {kPriorityAttack, kDoNotAttack, kNormalAttack}) RegisterBuiltinHandler(n, AttackMarkBuiltin);
  RegisterBuiltinHandler(kTeleportUnit, TeleportUnitBuiltin);
  RegisterBuiltinHandler(kSetNoActivity, SetNoActivityBuiltin);
  RegisterBuiltinHandler(kContaminate, ContaminateBuiltin);
  RegisterBuiltinHandler(kSelectUnits, SelectUnitsBuiltin);
  RegisterBuiltinHandler(kDeselectUnits, SelectUnitsBuiltin);
  RegisterBuiltinHandler(kAddExperience, AddExperienceBuiltin);
  RegisterBuiltinHandler(kRemoveTasks, RemoveTasksBuiltin);
  RegisterBuiltinHandler(kEffectTeleport, EffectTeleportBuiltin);
  RegisterBuiltinHandler(kArtContamination, ArtContaminationBuiltin);
  RegisterBuiltinHandler(kComForceInvisible, ComForceInvisibleBuiltin);
  RegisterBuiltinHandler(kAddComForceInvisible, ComForceInvisibleBuiltin);
  RegisterBuiltinHandler(kSetBName, SetBNameBuiltin);
  RegisterBuiltinHandler(kAreaToMatrix, AreaToMatrixBuiltin);
  RegisterBuiltinHandler(kWaypointsFromMatrix, WaypointsFromMatrixBuiltin);
  RegisterBuiltinHandler(kSideShoot, SideShootBuiltin);
  RegisterBuiltinHandler(kUnitShoot, UnitShootBuiltin);
  RegisterBuiltinHandler(kSetUnitDisplayNumber, SetUnitDisplayNumberBuiltin);
  RegisterBuiltinHandler(kCopySkills, CopySkillsBuiltin);
  RegisterBuiltinHandler(kCheckBuildUpArea, CheckBuildUpAreaBuiltin);
}

}  // namespace zk
