/*
 * Carries out order strings: each is decoded, checked against what its sender may command, and
 * then changes the world or is passed to a hook. Unit orders go through ApplyUnitOrder, which
 * trims the unit list, resolves the target and has each listed unit's order turned into task nodes
 * or direct changes. Check reports gather in a list of records keyed by tick; one that differs or
 * expires becomes Pending, and further reports are dropped until it is settled or cleared. Hooks
 * may be unset, so they are tested before use.
 */
#include "engine/behaviour/UOrderExecution.h"

#include <string>

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderTypes.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

TOrderHooks OrderHooks;

THookSlots OrderHookSlots() {
  const TOrderHooks& h = OrderHooks;
  return {
      {"raiseScriptEvent", HookSet(h.raiseScriptEvent)},
      {"playExclamation", HookSet(h.playExclamation)},
      {"selectionLeader", HookSet(h.selectionLeader)},
      {"setSelectionLeader", HookSet(h.setSelectionLeader)},
      {"setUnitSelected", HookSet(h.setUnitSelected)},
      {"selectionChanged", HookSet(h.selectionChanged)},
      {"panelRefresh", HookSet(h.panelRefresh)},
      {"addHint", HookSet(h.addHint)},
      {"showTextToSide", HookSet(h.showTextToSide)},
      {"setAlliedVictory", HookSet(h.setAlliedVictory)},
      {"setSideOption", HookSet(h.setSideOption)},
      {"playerSlotActive", HookSet(h.playerSlotActive)},
      {"reapplyColours", HookSet(h.reapplyColours)},
      {"movePortrait", HookSet(h.movePortrait)},
      {"replacePictures", HookSet(h.replacePictures)},
      {"sideStatEvent", HookSet(h.sideStatEvent)},
      {"commanderCapture", HookSet(h.commanderCapture)},
      {"commanderBlocker", HookSet(h.commanderBlocker)},
      {"commanderKind", HookSet(h.commanderKind)},
      {"commanderBlockedUnit", HookSet(h.commanderBlockedUnit)},
      {"warpFlash", HookSet(h.warpFlash)},
      {"dialogueSkipped", HookSet(h.dialogueSkipped)},
      {"queryAnswered", HookSet(h.queryAnswered)},
      {"selectionAnswered", HookSet(h.selectionAnswered)},
      {"selectionClassChanged", HookSet(h.selectionClassChanged)},
      {"selectionCancelled", HookSet(h.selectionCancelled)},
  };
}
// The row is the side (0 to 8), the column the switch number. Order 'o' writes here instead of to
// the unit while the unit's own switch 12 is 1.
uint8_t SideBehaviourSwitches[9][14] = {};

void ResetOrderHooks() { OrderHooks = TOrderHooks{}; }

void OrderScriptEvent(int32_t event, std::initializer_list<int32_t> args) {
  // The argument array lives only as long as the call, so a hook that needs the values later has
  // to copy them.
  if (OrderHooks.raiseScriptEvent)
    OrderHooks.raiseScriptEvent(event, args.begin(), static_cast<int32_t>(args.size()));
}

namespace orderexec {

int32_t RefusedOrders = 0;
CheckRecord* CheckHead = nullptr;
// Points into the CheckHead list and is no second owner: the record stays linked while it is
// pending, so it has to be unlinked before it is freed.
CheckRecord* Pending = nullptr;

constexpr int32_t kEventCommand = 48;
constexpr int32_t kEventLeaderChange = 31;
constexpr int32_t kCheckExpiryTicks = 2100;
constexpr int32_t kHintCannotAfford = 455;

// First makes sure that one unit of the order speaks, namely the first that can. After that one,
// and under Chance, the roll in Voice decides.
enum class TAck : uint8_t { None, First, Chance };

bool Voice(pjednotka u, int32_t situation, int32_t code, bool forced) {
  if (!IsPersonUnit(u)) return false;
  if (!forced) {
    const pjednotka leader = OrderHooks.selectionLeader ? OrderHooks.selectionLeader() : nullptr;
    // Without a leader a unit speaks on rolls below 40; with one, the leader speaks below 80 and
    // the others below 10. A forced call makes no roll.
    const int32_t below = !leader ? 40 : leader == u ? 80 : 10;
    if (RandomStream7(100) >= below) return false;
  }
  if (OrderHooks.playExclamation) OrderHooks.playExclamation(situation, u, code);
  return true;
}

// The state of one order while it is applied to the units of its list.
struct TOrderRun {
  const TCommandRecord& r;
  pjednotka target = nullptr;   // unit U, when it exists
  bool voiced = false;          // some unit of this order has voiced its acknowledgement
  bool add() const { return r.flag == kCommandAdd; }
};

TTaskNode* Queue(const TOrderRun& run, pjednotka u, TTaskCode code) {
  // An added order goes behind the existing tasks; any other replaces the whole queue. The target
  // is cleared here, and callers fill in coordinates and parameters afterwards.
  TTaskNode* t = run.add() ? AppendTask(u, 1) : ReplaceTasks(u, 1);
  t->code = code;
  t->target = nullptr;
  return t;
}

TTaskNode* QueueInFront(const TOrderRun& run, pjednotka u, TTaskCode code) {
  // Unlike in Queue, an order that is not added keeps the current tasks and goes ahead of them.
  TTaskNode* t = run.add() ? AppendTask(u, 1) : PrependTask(u, 1);
  t->code = code;
  t->target = nullptr;
  return t;
}

void Ack(TOrderRun& run, pjednotka u, const TTaskNode* t, TAck kind) {
  if (!t || kind == TAck::None) return;
  if (kind == TAck::First) {
    // Voice answers false for units that are not people, so the forced call is repeated down the
    // list until a person has spoken.
    if (AcknowledgeOrder(u, t->code, !run.voiced)) run.voiced = true;
  } else {
    AcknowledgeOrder(u, t->code, false);
  }
}

bool InsideSomething(const tclovek* u) { return IsPersonUnit(u) && u->person.container; }

pjednotka CrateOnHex(int32_t x, int32_t y) {
  if (!HexOnMap(x, y)) return nullptr;
  // The hex's own unit is tried first. A crate on a hex whose unit is something else is still
  // found through the crate list.
  if (pjednotka u = HexAt(x, y).unit; u && u->kind == kKindCrate) return u;
  for (TCrateNode* n = CrateList; n; n = n->next)
    if (n->unit && n->unit->placed && n->unit->x == x && n->unit->y == y) return n->unit;
  return nullptr;
}

bool TargetPlaced(const tclovek* t) { return t && t->placed; }

// Codes that need their target unit on the map; without it the whole order has no effect.
bool NeedsPlacedTarget(uint8_t code) {
  // Orders 'r', 'D' and 'm' read the target's fields later without a null test and depend on this
  // list. 'T' and 'p' are absent because they can do without a target.
  switch (code) {
    case 'A': case 'D': case 'L': case 'R': case 'm': case 'r': case 92:
    case '6': case 'E': case 'O': case 'Q': case 'Y': case ']': case 'h': case 'l': case 't': case 'v':
    case 130: case 132: case 134: case 135: case 136: case 137: case 138: case 139: case 143:
      return true;
    default: return false;
  }
}

// Unit lists keep the production buildings (workshops, factories, labs) only for their own orders.
bool KeepsProductionBuildings(uint8_t code) {
  switch (code) {
    case '7': case '8': case '9': case '_': case 'b': case 'i': case 'j': case 'w': case 'x': case '~': case 144:
      return true;
    default: return false;
  }
}

bool IsProductionBuilding(const tclovek* u) {
  const int32_t k = BuildingKindOf(u);
  return k == 2 || k == 3 || k == 6 || k == 7 || k == 8;
}

// Orders and tasks use separate code sets, so the same letter can differ: order 'h' queues task
// 'k', while task 'h' comes from order 134.
TTaskCode UnitOrderTask(uint8_t code) {
  switch (code) {
    case '6': return '8';
    case 'h': return 'k';
    case 'l': return 'd';
    case 't': return 'n';
    case 130: return 'M';
    case 132: return 't';
    case 134: return 'h';
    case 135: return 'e';
    case 136: return 'v';
    case 137: return 'q';
    case 138: return 'X';
    case 139: return '5';
    case 143: return 130;
    default: return code;  // "E", "O", "Q", "Y", "]", "v"
  }
}

// "D" and "m": the first interaction the unit may carry out on U, else a move (or the default
// action of a right click for "D").
void QueueActOnUnit(TOrderRun& run, pjednotka u) {
  const pjednotka target = run.target;
  const bool queued = run.add();
  struct TTry {
    int32_t type;
    TTaskCode code;
  };
  // The order of the pairs is the priority: the first interaction that is allowed wins, and the
  // later ones are not asked.
  static constexpr TTry kTries[] = {{19, 't'}, {42, '5'}, {20, 'E'}, {21, 'h'}, {24, 'v'},
                                    {35, 'X'}, {28, 'q'}, {31, '<'}, {23, 'e'}};
  TTaskCode code = 0;
  for (const TTry& t : kTries)
    if (CanDoActionOn(u, target, t.type, true, queued)) {
      code = t.code;
      // For order 'D' alone, a class 2 person whose own-side target has a transport gets '<' in
      // place of 'e'; order 'm' keeps 'e'.
      if (code == 'e' && target->transport && IsPersonUnit(u) && GetHumanClassType(u) == 2 &&
          u->side == target->side && run.r.code == 'D')
        code = '<';
      break;
    }
  bool atTarget = false;
  if (!code) {
    // Only 'D' asks for the default action. For 'm', or for an answer not listed below, a move
    // with the target attached remains.
    code = 'M';
    if (run.r.code == 'D') switch (ChooseDefaultActionOn(u, target, queued)) {
        case 2: code = 'A'; break;
        case 3: code = 'l'; break;
        case 4: code = 'r'; break;
        case 6: code = 'o'; break;
        case 11: case 25: code = 'T'; atTarget = true; break;
        case 18: code = 'O'; break;
        default: break;
      }
  }
  TTaskNode* t = Queue(run, u, code);
  t->target = target;
  if (atTarget) {
    t->x = target->x;
    t->y = target->y;
  }
  if (queued) CloseTaskLoop(u, 0, 0, code, true);
  Ack(run, u, t, TAck::Chance);
}

void QueueConstruct(TOrderRun& run, pjednotka u) {
  const auto& c = run.r.comb;
  if (IsBuildingUnit(u)) {
    const int32_t kind = BuildingKindOf(u);
    // The cost is tested only for an order that would replace the queue, and refusing it leaves
    // the present tasks alone. An added order is queued without the test.
    if (!run.add() && (kind == 2 || kind == 3) && !BaseCanAffordVehicle(c[0], c[1], c[2], u->building.base, c[3])) {
      // The building's message time is the interface's, kept there by the hint.
      if (u->side == LocalSide()) {
        if (OrderHooks.addHint) OrderHooks.addHint(kHintCannotAfford, 10000, 2, u->id);
        if (OrderHooks.showTextToSide) OrderHooks.showTextToSide(u->side, kHintCannotAfford, 3000);
      }
      return;
    }
    TTaskNode* t = Queue(run, u, 'j');
    // Two values share a parameter, one byte each: 1, 2, 3, 4 become 513 and 1027. ToggleRepeat
    // packs the last combination the same way.
    t->param1 = c[0] + c[1] * 256;
    t->param2 = c[3] * 256 + c[2];
    ClearRepeatFlags(u);
    if (u->selected && OrderHooks.panelRefresh) OrderHooks.panelRefresh(true);
    return;
  }
  Queue(run, u, '[');
}

void ToggleRepeat(pjednotka u) {
  const int32_t* c = u->lastCombination;
  // With an empty queue but action 23 still running there is no task to mark, so the last
  // combination is queued again as the task to repeat.
  if (!u->tasks && u->action == 23 && c[0] != 0) {
    TTaskNode* t = AppendTask(u, 1);
    t->code = 'j';
    t->param1 = c[1] * 256 + c[0];
    t->param2 = c[3] * 256 + c[2];
  }
  if (u->tasks && !InsideSomething(u)) {
    if (u->tasks->repeat)
      ClearRepeatFlags(u);
    else
      SetRepeatFlags(u);
  }
}

void StopUnit(pjednotka u) {
  ClearTaskQueue(u);
  // The unit's own hex becomes its mode position, so no earlier position stays in force after the
  // stop.
  u->modeX = u->x;
  u->modeY = u->y;
  u->unitMode = true;
  if (IsPersonUnit(u) || IsVehicleUnit(u)) u->state = 3;
  RequestUnitInfoRefresh(u, true);
  if (u->action == 36 || u->action == 43) {
    u->action = 0;
    u->actionDone = 1;
    u->actionTotal = 2;
    u->actionFlag = true;
  }
}

// One listed unit (the unit exists).
void ApplyToUnit(TOrderRun& run, pjednotka u) {
  const TCommandRecord& r = run.r;
  const pjednotka U = run.target;
  TTaskNode* t = nullptr;
  // Leaves the new node in t, where the Ack at the end of a case finds it. With clear, the repeat
  // flags go before the node is queued; without it they are not touched here.
  auto queue = [&](TTaskCode code, bool clear) {
    if (clear) ClearRepeatFlags(u);
    t = Queue(run, u, code);
    return t;
  };
  auto at = [&](TTaskNode* n) {
    n->x = r.x;
    n->y = r.y;
  };
  switch (r.code) {
    case '#': {
      queue('M', true);
      // The place and the container were stored by '@'. If the container is found and the person
      // is not in it, the move becomes 'e' for a building or 'E' for a vehicle; otherwise the unit
      // goes to the remembered hex.
      t->x = u->rememberedX;
      t->y = u->rememberedY;
      const pjednotka c = UnitById(u->rememberedContainer);
      if (c && IsPersonUnit(u) && u->person.container != c) {
        if (IsBuildingUnit(c)) t->code = 'e';
        else if (IsVehicleUnit(c)) t->code = 'E';
        if (t->code != 'M') t->target = c;
      }
      Ack(run, u, t, TAck::First);
      break;
    }
    case '%': case '&': case 'G': case 'N': case 'g': {
      at(queue(r.code == 'N' ? 'C' : r.code, true));
      if (r.code == 'G' && HexOnMap(r.x, r.y) && IsBuildingUnit(HexAt(r.x, r.y).unit)) t->target = HexAt(r.x, r.y).unit;
      Ack(run, u, t, TAck::Chance);
      break;
    }
    case '*': Ack(run, u, queue('*', true), TAck::First); break;
    case '-': queue('-', false)->param1 = r.par & 0xFF; break;
    case '/': at(queue('R', false)); break;
    case '0':
      // The counts follow the local side alone, and the floor at 0 keeps an extra deselection from
      // making them negative.
      if (r.par == LocalSide() && u->selectionCount > 0) --u->selectionCount;
      break;
    case '1':
      if (r.par == LocalSide()) ++u->selectionCount;
      break;
    case '8':
      // Toggles between 0, which TargetPriority takes as the best priority, and -1, which asks for
      // the computed one. A barred target (-2) also goes to 0.
      u->unsuitable[r.par] = u->unsuitable[r.par] != 0 ? 0 : -1;
      NoteScriptedPriority(r.par, u->unsuitable[r.par]);
      break;
    // Toggles the bar: -2 excludes the target for this side, and lifting it returns to -1, so an
    // earlier 0 is lost.
    case '9': u->unsuitable[r.par] = u->unsuitable[r.par] == -2 ? -1 : -2; break;
    case '2': case '3': case '4': case 'I': case 'K': case 'Z': case 'u': case 'y': case 'z':
      queue(r.code, true);
      break;
    case 'J': queue('m', true); break;
    case 'n': queue('D', true); break;
    case 141: queue(92, true); break;
    case 142: queue('I', true)->param1 = 1; break;
    case 144: queue(131, true); break;
    case '~': ToggleRepeat(u); break;
    case '5': case '<':
      // A group order may list its own target; that unit is passed over and the rest still act.
      if (u == U) break;
      queue(r.code == '5' ? '7' : '<', true);
      t->target = U;
      t->param1 = r.par;
      Ack(run, u, t, TAck::Chance);
      break;
    case '6': case 'E': case 'O': case 'Q': case 'Y': case ']': case 'h': case 'l': case 't': case 'v':
    case 130: case 132: case 134: case 135: case 136: case 137: case 138: case 139: case 143:
      if (u == U) break;
      queue(UnitOrderTask(r.code), true)->target = U;
      if (run.add() && r.code == 130) CloseTaskLoop(u, 0, 0, 'M', true);
      Ack(run, u, t, TAck::Chance);
      break;
    case '7': case 'V': case 'X': case 'e': case 140: {
      // The codes and the index below must stay in step: '7', 'V', 'X', 'e' and 140, in this
      // order.
      static constexpr TTaskCode kCodes[] = {'9', '6', 'f', 'L', '}'};
      const int i = r.code == '7' ? 0 : r.code == 'V' ? 1 : r.code == 'X' ? 2 : r.code == 'e' ? 3 : 4;
      at(queue(kCodes[i], true));
      t->param1 = r.par;
      // Task 'f' carries a building type in its first parameter, so the order's number moves to
      // the second.
      if (r.code == 'X') {
        t->param1 = LookupBuildingType(37, 3);
        t->param2 = r.par;
      }
      Ack(run, u, t, TAck::Chance);
      break;
    }
    case 'q': {
      // The roles are turned round: par names the unit that gets the task, and the listed unit is
      // its parameter. With several listed units, the last one's task stands unless the order is
      // added.
      const pjednotka p = UnitById(r.par);
      if (!p) break;
      ClearRepeatFlags(p);
      t = Queue(run, p, 'L');
      at(t);
      t->param1 = u->id;
      Ack(run, p, t, TAck::Chance);
      break;
    }
    case ';': queue(';', false)->param1 = r.par & 0xFF; break;
    case '@':
      u->rememberedX = u->x;
      u->rememberedY = u->y;
      u->rememberedContainer = InsideSomething(u) ? u->person.container->id : 0;
      break;
    case 'A':
      if (u == U) break;
      // A person inside a container is not aimed at; the container takes its place as the target.
      queue('A', true)->target = InsideSomething(U) ? U->person.container : U;
      Ack(run, u, t, TAck::Chance);
      break;
    case 'B':
      if (IsPersonUnit(u)) u->idleTicks = 0;
      at(queue('B', true));
      t->param1 = r.kind & 0xFF;
      t->param2 = r.dir & 0xFF;
      Ack(run, u, t, TAck::Chance);
      break;
    case 'C': case 'W':
      ClearRepeatFlags(u);
      QueueInFront(run, u, r.code == 'C' ? 'c' : 'w');
      break;
    case 'D': case 'm': QueueActOnUnit(run, u); break;
    case 'F': case 'H': queue(r.code, true); break;
    case 'L': case 'R':
      if (u == U) break;
      queue(r.code == 'L' ? 'l' : 'r', true)->target = U;
      Ack(run, u, t, TAck::Chance);
      break;
    case 'M': case 'd':
      at(queue('M', false));
      if (run.add()) CloseTaskLoop(u, r.x, r.y, 'M', true);
      if (r.count == 1)
        Ack(run, u, t, TAck::Chance);
      else
        AcknowledgeGroupMove(u, 'M', false);
      break;
    case 'P':
      if (IsBuildingUnit(u) && !run.add()) break;
      queue('!', true)->param1 = r.par & 0xFF;
      break;
    case 'S': ClearRepeatFlags(u); StopUnit(u); break;
    case 'T':
      at(queue('T', true));
      t->target = TargetPlaced(U) ? U : nullptr;
      Ack(run, u, t, TAck::Chance);
      break;
    case 'U':
      ClearRepeatFlags(u);
      // An order given to a passenger goes to the vehicle, whose queue is replaced. An added one
      // stays with the person.
      if (IsPersonUnit(u) && IsVehicleUnit(u->person.container) && !run.add())
        ReplaceTasks(u->person.container, 1)->code = 'U';
      else
        Queue(run, u, 'U');
      break;
    case 92: queue('R', false)->target = U; break;
    case '_':
      if (IsBuildingUnit(u)) QueueInFront(run, u, '_');
      break;
    case 'a':
      at(queue('a', false));
      if (run.add()) CloseTaskLoop(u, r.x, r.y, 'a', true);
      Ack(run, u, t, TAck::Chance);
      break;
    case 'b':
      queue('b', true)->param1 = r.par & 0xFF;
      if (u->selected && OrderHooks.panelRefresh) OrderHooks.panelRefresh(false);
      break;
    case 'c': {
      at(queue('s', true));
      const pjednotka crate = CrateOnHex(r.x, r.y);
      t->param1 = crate ? crate->crateType : 0;
      u->transport = nullptr;
      Ack(run, u, t, TAck::Chance);
      break;
    }
    case 'i':
      if (IsBuildingUnit(u)) {
        queue('i', true)->param1 = r.par & 0xFF;
        if (u->selected && OrderHooks.panelRefresh) OrderHooks.panelRefresh(true);
      } else {
        queue('[', true);
      }
      Ack(run, u, t, TAck::First);
      break;
    case 'j': ClearRepeatFlags(u); QueueConstruct(run, u); break;
    case 'k':
      // For this order r.unit is an area number, not a unit; ApplyUnitOrder has checked that it
      // lies from 1 to AreaCount.
      queue('M', true)->param2 = r.unit;
      Ack(run, u, t, TAck::Chance);
      break;
    case 'o':
      // Switch 12 itself is kept on the unit. While it is 1, changes to the other switches go to
      // the side's row; sides above 8 have no row, so theirs go to the unit.
      if (r.onSwitch == 12)
        u->switches[12] = static_cast<uint8_t>(r.onValue);
      else if (u->switches[12] == 1 && u->side <= 8)
        SideBehaviourSwitches[u->side][r.onSwitch] = static_cast<uint8_t>(r.onValue);
      else
        u->switches[r.onSwitch] = static_cast<uint8_t>(r.onValue);
      break;
    case 'p':
      at(queue('p', true));
      t->target = TargetPlaced(U) ? U : nullptr;
      t->param1 = r.remote ? 1 : 0;
      Ack(run, u, t, TAck::First);
      break;
    case 'r':
      if (u == U) break;
      queue(U->action == kActionUnderConstruction ? 'h' : 'o', true)->target = U;
      Ack(run, u, t, TAck::Chance);
      break;
    case 's': queue('S', true)->param1 = r.par; break;
    case 'w': queue('W', false)->param2 = (r.par & 0xFF) * 256; break;
    case 'x':
      if (IsBuildingUnit(u)) {
        ClearRepeatFlags(u);
        QueueInFront(run, u, 'x');
      }
      break;
    case 124: {
      at(queue(124, true));
      if (const pjednotka crate = CrateOnHex(r.x, r.y)) {
        t->code = 'A';
        t->target = crate;
      }
      Ack(run, u, t, TAck::Chance);
      break;
    }
    default: break;
  }
}

void ApplyFormation(TOrderRun& run) {
  for (int32_t i = 0; i < run.r.count; ++i) {
    // An entry brings its own destination, so the units do not share one hex. A unit that is not
    // found is skipped without upsetting the others.
    const TFormationEntry& e = run.r.formation[static_cast<size_t>(i)];
    const pjednotka u = UnitById(e.id);
    if (!u) continue;
    ClearRepeatFlags(u);
    TTaskNode* t = Queue(run, u, 'M');
    t->x = e.x;
    t->y = e.y;
    if (AcknowledgeGroupMove(u, 'M', !run.voiced)) run.voiced = true;
  }
}

// ---- the system texts ----

bool SlotActive(int32_t slot) {
  if (OrderHooks.playerSlotActive) return OrderHooks.playerSlotActive(slot);
  return slot >= 0 && slot < static_cast<int32_t>(MultiPlayers.size());
}

std::string SlotName(int32_t slot) {
  return slot >= 0 && slot < static_cast<int32_t>(MultiPlayers.size()) ? MultiPlayers[static_cast<size_t>(slot)].name
                                                                        : std::to_string(slot);
}

void Unlink(CheckRecord* rec) {
  // Walks the links rather than the records, so removing the head needs no special case. The
  // record itself is not freed.
  for (CheckRecord** p = &CheckHead; *p; p = &(*p)->next)
    if (*p == rec) {
      *p = rec->next;
      return;
    }
}

// Judges a record at tick `now`: an expired one (a slot that has not reported for 2100 ticks) or
// a complete one with differing values becomes the pending check; a complete equal one is freed.
void JudgeCheckRecord(CheckRecord* rec, int32_t now) {
  bool incomplete = false, expired = false, mismatch = false, haveReference = false;
  uint32_t reference = 0;
  for (int32_t slot = 0; slot < 8; ++slot) {
    // An inactive slot is skipped altogether, so a player who has left neither delays the record
    // nor causes a mismatch.
    if (!SlotActive(slot)) continue;
    if (!rec->reported[slot]) {
      incomplete = true;
      // A record of tick 1000 is still waited for at 3100 and expires at 3101. The sum is taken in
      // 64 bits so that it cannot wrap.
      if (static_cast<int64_t>(rec->checkTick) + kCheckExpiryTicks < now) expired = true;
      continue;
    }
    if (!haveReference) {
      reference = rec->value[slot];
      haveReference = true;
    } else if (rec->value[slot] != reference) {
      mismatch = true;
    }
  }
  // Expiry is tested first, so a record that lacks a report is logged as late even if the values
  // that did come differ.
  if (expired) {
    std::string line = std::to_string(now) + ": Waiting for synchronization tick " + std::to_string(rec->checkTick) + " ";
    for (int32_t slot = 0; slot < 8; ++slot)
      if (SlotActive(slot) && !rec->reported[slot]) line += "(" + SlotName(slot) + ") ";
    LogWrite(LogMulti, line + "expired.");
    Pending = rec;
  } else if (!incomplete && mismatch) {
    std::string line = std::to_string(now) + ": Synchronization from tick " + std::to_string(rec->checkTick) + " failed: ";
    for (int32_t slot = 0; slot < 8; ++slot)
      if (SlotActive(slot) && rec->reported[slot])
        line += SlotName(slot) + "(" + std::to_string(rec->value[slot]) + "); ";
    LogWrite(LogMulti, line);
    Pending = rec;
  } else if (!incomplete) {
    Unlink(rec);
    delete rec;
  }
}

void ProcessCheckReport(const TCommandRecord& r) {
  // One failed check is held at a time; reports that come meanwhile are dropped, not stored.
  if (Pending) return;
  CheckRecord* rec = CheckHead;
  while (rec && rec->checkTick != r.checkTick) rec = rec->next;
  if (!rec) {
    rec = new CheckRecord{};
    rec->checkTick = r.checkTick;
    rec->next = CheckHead;
    CheckHead = rec;
  }
  // For a player's report, SenderMayOrder has tied this number to the sender in a multiplayer
  // game, so a player fills in no slot but its own. A second report overwrites the first while the
  // record exists.
  rec->reported[r.player] = 1;
  rec->value[r.player] = r.checkValue;
  JudgeCheckRecord(rec, CurrentGameTick());
}

void ApplySideRelation(const TCommandRecord& r) {
  // A side paired with itself carries the allied victory setting instead of an attitude.
  if (r.sideA == r.sideB) {
    if (OrderHooks.setAlliedVictory) OrderHooks.setAlliedVictory(r.sideA, r.value != 0);
    return;
  }
  // Changes one direction only: what sideB holds toward sideA stays as it was.
  SideAttitudes[r.sideA][r.sideB] = static_cast<uint8_t>(r.value & 0xFF);
  // In a multiplayer game the script hears of the change where every machine applies it, in the
  // same tick (event 62: side, other side, new attitude).
  if (IsMultiplayerGame() && OrderHooks.raiseScriptEvent) {
    const int32_t args[3] = {r.sideA, r.sideB, r.value};
    OrderHooks.raiseScriptEvent(62, args, 3);
  }
}

void ApplySideOption(const TCommandRecord& r) {
  switch (r.option) {
    case kOptionStandGround: case kOptionRunAwayWounded: case kOptionRunAwayNonCombat: case kOptionRunAwayVehicles:
      if (OrderHooks.setSideOption) OrderHooks.setSideOption(r.sideA, r.option, r.value != 0);
      break;
    default: break;
  }
}

// ---- the sender's rights ----

void Refuse(std::string_view text, int32_t sender, const std::string& why) {
  ++RefusedOrders;
  std::string line = "Order of player " + std::to_string(sender) + " refused (" + why + "): ";
  // Control and non-ASCII characters become '?', so a malformed order cannot split the log entry
  // into extra lines.
  for (char c : text) line.push_back(static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 ? '?' : c);
  LogWrite(LogMulti, line);
}

bool IsSideCode(uint8_t code) { return code == '0' || code == '1' || code == '8' || code == '9' || code == kCodeBury; }

// The dead person's record named by a bury order goes, when it is one of the side's dead.
void BuryDeadBody(const TCommandRecord& r) {
  const pjednotka u = r.count == 1 ? UnitById(r.units[0]) : nullptr;
  if (u && u->deadUnit && u->side == r.par) destroy_unit(u);
}

// Empty when the sender may send the order, else why not.
std::string SenderMayOrder(const TCommandRecord& r, int32_t sender) {
  const int32_t side = SideOfOrderSender(sender);
  // A negative side stands for the game itself, which may send any order.
  if (side < 0) return {};
  // A player without a side (a spectator, the dedicated server) runs the world as well: its check
  // value counts like anybody's, for its own slot.
  if (r.code == kCodeCheckReport) return r.player == sender - 1 ? std::string{} : "a check value for another player";
  if (side == 0) return "the player commands no side";
  // A missing unit is not foreign: it is left to the apply step, which skips it.
  auto foreign = [side](const tclovek* u) { return u && u->side != side; };
  switch (r.code) {
    case kCodeSideRelation:
      return r.sideA == side ? std::string{} : "relation of another side";
    case kCodeSideOption:
      return r.sideA == side ? std::string{} : "option of another side";
    case kCodeSelectionAnswer:
    case kCodeSelectionCancel:
      // The numbers answer a question of the script, which takes only what it offered.
      return {};
    case kCodeLeaderChange:
      // Any unit may lead a selection (another side's too): the text only tells the script.
      return {};
    case kCodeFormation:
      for (int32_t i = 0; i < r.count; ++i)
        if (foreign(UnitById(r.formation[static_cast<size_t>(i)].id))) return "a unit of another side";
      return {};
    default: break;
  }
  if (IsSideCode(r.code)) return r.par == side ? std::string{} : "marks of another side";
  // One foreign unit refuses the whole order. The target r.unit is not tested, since orders such
  // as attacks name units of other sides.
  for (int32_t i = 0; i < r.count; ++i)
    if (foreign(UnitById(r.units[static_cast<size_t>(i)]))) return "a unit of another side";
  if (r.code == 'q' && foreign(UnitById(r.par))) return "a unit of another side";
  return {};
}

void ApplyUnitOrder(TCommandRecord& r) {
  // From the second identifier on, production buildings leave the list of orders not their own.
  if (r.count > 1 && !KeepsProductionBuildings(r.code)) {
    // The first unit stays even if it is a production building, so the order still reaches one
    // that was listed first. The rest are packed in place: a list of three with a factory in the
    // middle ends with a count of 2.
    int32_t kept = 1;
    for (int32_t i = 1; i < r.count; ++i) {
      const int32_t id = r.units[static_cast<size_t>(i)];
      if (IsProductionBuilding(UnitById(id))) continue;
      r.units[static_cast<size_t>(kept++)] = id;
    }
    r.count = kept;
  }
  TOrderRun run{r};
  run.target = UnitById(r.unit);
  // Returning here also skips the script event, whereas an order whose listed units are all gone
  // still raises it.
  if (NeedsPlacedTarget(r.code) && !TargetPlaced(run.target)) return;
  if (r.code == 'k' && (r.unit < 1 || r.unit > AreaCount)) return;
  if (r.code == kCodeFormation) {
    ApplyFormation(run);
  } else {
    for (int32_t i = 0; i < r.count; ++i)
      if (const pjednotka u = UnitById(r.units[static_cast<size_t>(i)])) ApplyToUnit(run, u);
  }
  OrderScriptEvent(kEventCommand, {static_cast<int32_t>(r.code)});
}

}  // namespace orderexec

// Gives -1 for the game, 0 for no side and otherwise the sender's side. Senders count from 1, so
// sender 3 is entry 2 of the player list; outside multiplayer any positive sender stands for the
// local side.
int32_t SideOfOrderSender(int32_t sender) {
  if (sender == kOrderFromGame) return -1;
  if (!IsMultiplayerGame()) return sender > 0 ? LocalSide() : 0;
  if (sender < 1 || sender > static_cast<int32_t>(MultiPlayers.size())) return 0;
  const int32_t side = MultiPlayers[static_cast<size_t>(sender - 1)].side;
  return side >= 1 && side <= 8 ? side : 0;
}

bool AcknowledgeOrder(pjednotka u, int32_t taskCode, bool forced) { return orderexec::Voice(u, 1, taskCode, forced); }
bool AcknowledgeGroupMove(pjednotka u, int32_t taskCode, bool forced) {
  return orderexec::Voice(u, 3, taskCode, forced);
}

void ExecuteCommandString(std::string_view text, int32_t sender) {
  using namespace orderexec;
  TCommandRecord record;
  std::string error;
  if (!DecodeCommandString(text, record, &error)) {
    Refuse(text, sender, error.empty() ? "malformed" : error);
    return;
  }
  // Ignored orders end before the rights check, so they do not count as refused.
  if (record.flag == kCommandIgnore) return;
  const std::string refused = SenderMayOrder(record, sender);
  if (!refused.empty()) {
    Refuse(text, sender, refused);
    return;
  }
  // The cases handled here do not reach ApplyUnitOrder, so they raise no command event and their
  // lists are not trimmed.
  switch (record.code) {
    case kCodeCheckReport: ProcessCheckReport(record); return;
    case kCodeSideRelation: ApplySideRelation(record); return;
    case kCodeSideOption: ApplySideOption(record); return;
    case kCodeDialogueSkip:
      if (OrderHooks.dialogueSkipped) OrderHooks.dialogueSkipped();
      return;
    case kCodeQueryAnswer:
      if (OrderHooks.queryAnswered) OrderHooks.queryAnswered(record.par, record.value);
      return;
    case kCodeSelectionAnswer:
      // The list points into the local record and is valid only during the call.
      if (OrderHooks.selectionAnswered) OrderHooks.selectionAnswered(record.par, record.units.data(), record.count);
      return;
    case kCodeSelectionClass:
      if (OrderHooks.selectionClassChanged)
        OrderHooks.selectionClassChanged(record.par, record.kind, record.units.data(), record.count);
      return;
    case kCodeSelectionCancel:
      if (OrderHooks.selectionCancelled) OrderHooks.selectionCancelled(record.par);
      return;
    case kCodeLeaderChange:
      OrderScriptEvent(kEventLeaderChange, {record.count > 0 ? record.units[0] : 0});
      return;
    case kCodeBury: BuryDeadBody(record); return;
    default: ApplyUnitOrder(record); return;
  }
}

int32_t RefusedCommandCount() { return orderexec::RefusedOrders; }

bool PlayerSlotActive(int32_t slot) { return orderexec::SlotActive(slot); }

CheckRecord* CheckRecords() { return orderexec::CheckHead; }
CheckRecord* PendingCheck() { return orderexec::Pending; }
// Drops the mark alone: reports are accepted again, but the record stays linked and allocated.
// SettlePendingCheck is the call that also frees it.
void ClearPendingCheck() { orderexec::Pending = nullptr; }

void ExpireCheckRecords() {
  using namespace orderexec;
  // Only an expiry can be new here: every report already judged its record when it came.
  const int32_t now = CurrentGameTick();
  for (CheckRecord* rec = CheckHead; rec && !Pending; rec = rec->next)
    if (static_cast<int64_t>(rec->checkTick) + kCheckExpiryTicks < now) {
      JudgeCheckRecord(rec, now);
      if (Pending) return;
    }
}

void SettlePendingCheck() {
  using namespace orderexec;
  if (!Pending) return;
  Unlink(Pending);
  delete Pending;
  Pending = nullptr;
}

void ClearCheckRecords() {
  using namespace orderexec;
  // The pending record is in the list as well. Taking it out first keeps the loop below from
  // freeing it a second time.
  if (Pending) {
    Unlink(Pending);
    delete Pending;
    Pending = nullptr;
  }
  while (CheckHead) {
    CheckRecord* next = CheckHead->next;
    delete CheckHead;
    CheckHead = next;
  }
}

void ResetOrderExecution() {
  orderexec::RefusedOrders = 0;
  ClearCheckRecords();
  for (auto& side : SideBehaviourSwitches)
    for (uint8_t& s : side) s = 0;
}

}  // namespace zk
