/*
 * Turns key presses and command buttons into orders, pending orders, selection changes and scroll
 * requests. HandleGameKeyDown looks at the mouse mode first: Alt, Escape and the buttons mean
 * different things in normal, pending and formation mode, and what is left goes to OrdinaryKey. A
 * button action tries FirstSwitch, which needs no leader, and then SecondSwitch, which relies on
 * one. An action either sends its order at once or puts the shared mouse state into pending mode,
 * where a later click supplies the target. Scroll requests stay set until the key's release clears
 * them.
 */
#include "engine/gameui/UGameKeys.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UKeys.h"
#include "engine/gameui/UCommandIcons.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UOrderBuilders.h"
#include "engine/gameui/UPlacement.h"
#include "engine/gameui/USelection.h"
#include "engine/world/RuleTables.h"
#include "engine/world/VehicleCombination.h"
#include "platform/clock/Clock.h"

#include <algorithm>
#include <stdexcept>

namespace zk {

TGameKeyHooks GameKeyHooks;

namespace gamekeys {

constexpr int32_t kVkAlt = 18, kVkEscape = 27, kVkX = 88;
// Longest gap between two presses of the same group digit that still centres the view on the
// group.
constexpr uint32_t kDoublePressMs = 500;

uint32_t Now() { return GameKeyHooks.nowMs ? GameKeyHooks.nowMs() : TickCountMs(); }

// Action 239 doubles as the "none" value, so the pseudo key 0xBBEF is not taken for a button.
bool IsButtonKey(int32_t key) { return ActionFromButtonKey(key) != kNoButtonAction; }

// Sends nothing yet: the next click in the view or on a unit's info runs the order, and Escape or
// ResetOrderState drops it.
void Pending(int32_t type) {
  TGameMouseState& m = GameMouse();
  m.mode = kMousePending;
  m.pendingType = type;
}

// An order for the selection: Shift queues it, Ctrl gives it to the leader only.
void KeyOrder(int32_t code, uint8_t shift) { SendKeyOrder(code, shift & kCtrlBit, shift & kShiftBit); }

// Parts out of range never fit.
bool CombinationFits(const int32_t parts[4]) {
  // The check throws on part numbers outside its tables; that is turned into a plain "no", so a
  // button press cannot end in an exception.
  try {
    return CheckVehicleCombination(parts[0], parts[1], parts[2], parts[3]).fits;
  } catch (const std::exception&) {
    return false;
  }
}

// The unit whose factory actions a button means.
pjednotka FactoryUnit() {
  // A person leading from inside a building or vehicle stands for that container; otherwise the
  // leader is meant itself.
  const pjednotka leader = Selection().leader;
  if (IsPersonUnit(leader) && leader->person.container) return leader->person.container;
  return leader;
}

// The factory whose vehicle choices the buttons mean: the factory unit, or the factory an
// extension leading the selection stands at.
pjednotka ChoicesUnit() {
  const pjednotka f = FactoryUnit();
  const pjednotka parent = ExtensionFactory(f);
  return parent ? parent : f;
}

// The building kind of the choices unit when its choices are the ones shown (the chosen parts in
// parts), else -1.
int32_t ShownFactoryKind(int32_t parts[4]) {
  // The shown choices can belong to another factory than the one selected. Comparing the two keeps
  // a button from ordering parts the player picked elsewhere.
  pjednotka shown = nullptr;
  const pjednotka f = ChoicesUnit();
  if (!f || !GameKeyHooks.factoryChoice || !GameKeyHooks.factoryChoice(shown, parts) || shown != f) return -1;
  return BuildingKindOf(f);
}

// Leaves formation mode and drops the preview. False means the mode was not active, which
// HandleGameKeyUp passes on as "not used".
bool EndFormation() {
  TGameMouseState& m = GameMouse();
  if (m.mode != kMouseFormation) return false;
  m.formation.clear();
  m.formationActive = false;
  m.mode = kMouseNormal;
  // One frame of empty text wipes the letter shown by the Alt press; a count of 0 would mean the
  // default of 20 frames.
  if (GameMouseHooks.mouseTexts && GameMouseHooks.mouseTexts()) ShowCursorText("", 1);
  return true;
}

// Walks the unit table in a circle from the unit found last. With 8 units and the last at 5 it
// tries 6, 7, 8, 1 and so on, ending with 5 itself, so a lone idle unit is found again. When none
// qualifies, the selection and the view stay as they are.
void NextIdleUnit() {
  TGameKeyState& k = GameKeys();
  const int32_t local = LocalSide();
  const int32_t n = std::min(UnitCount, kMaxUnits);
  for (int32_t step = 1; step <= n; ++step) {
    const int32_t id = (k.lastIdleIndex + step - 1) % n + 1;
    const pjednotka u = UnitTable[id];
    // Local side 0 accepts units of any side; other sides step through their own units only.
    if (!u || !u->placed || (local != 0 && u->side != local) || GetUnitWarningState(u) == 0) continue;
    k.lastIdleIndex = id;
    ClickSelectUnit(u, 0, false);
    // A person inside something is centred on by way of the container, whose hex is the one on the
    // map.
    const pjednotka at = IsPersonUnit(u) && u->person.container ? u->person.container : u;
    if (GameKeyHooks.centreOnHex) GameKeyHooks.centreOnHex(at->x, at->y);
    return;
  }
}

// Folds key and modifiers into one number, so a combination is one case: E is 69 and Ctrl adds
// 512, which gives 581. A combination without a case of its own is left unused.
bool OrdinaryKey(int32_t vk, uint8_t shift) {
  TGameKeyState& k = GameKeys();
  const int32_t code = vk + (shift & kShiftBit ? KeyShift : 0) + (shift & kCtrlBit ? KeyControl : 0) +
                       (shift & kAltBit ? KeyAlt : 0);
  switch (code) {
    case 33: StepSelectionHistoryForward(); return true;
    case 34: StepSelectionHistoryBack(); return true;
    case 37: case 1061: k.scrollX = -1; return true;
    case 38: case 1062: k.scrollY = -1; return true;
    case 39: case 1063: k.scrollX = 1; return true;
    case 40: case 1064: k.scrollY = 1; return true;
    // Ctrl with an arrow doubles the scroll step.
    case 549: k.scrollX = -2; return true;
    case 550: k.scrollY = -2; return true;
    case 551: k.scrollX = 2; return true;
    case 552: k.scrollY = 2; return true;
    case 190: NextIdleUnit(); return true;
    case 581:
      if (GameKeyHooks.requestEditMode) GameKeyHooks.requestEditMode();
      return true;
    default: break;
  }
  if (code >= 48 && code <= 57) {
    const int32_t digit = code - 48;
    const uint32_t now = Now();
    // Plain digits replace the selection, so it is emptied before the group is recalled.
    DeselectAllUnits();
    RecallSelectionGroup(digit);
    // The unsigned difference stays right when the millisecond clock wraps round to 0.
    if (k.lastGroupDigit == digit && now - k.lastGroupTime < kDoublePressMs) {
      int32_t col = 0, row = 0;
      // The hook is used only when the group has a centre; with no hook or no centre the
      // selection's own centring is tried.
      if (GameKeyHooks.centreOnHex && GroupCentre(digit, col, row)) GameKeyHooks.centreOnHex(col, row);
      else CentreViewOnGroup(digit);
    }
    k.lastGroupDigit = digit;
    k.lastGroupTime = now;
    return true;
  }
  if (code >= 560 && code <= 569) {
    StoreSelectionGroup(code - 560);
    return true;
  }
  // These codes are the digits plus 1024. They toggle a group within the selection: a group
  // already recalled is taken out, another one is added without deselecting first.
  if (code >= 1072 && code <= 1081) {
    const int32_t digit = code - 1072;
    if (Selection().groups[static_cast<size_t>(digit)].recalled) RemoveGroupFromSelection(digit);
    else RecallSelectionGroup(digit);
    return true;
  }
  if (code >= 1584 && code <= 1593) {
    AddSelectionToGroup(code - 1584);
    return true;
  }
  return false;
}

// Actions that run with or without a leader; true when handled.
bool FirstSwitch(int32_t action, uint8_t shift) {
  TSelectionState& s = Selection();
  switch (action) {
    case 7:
    case 8:
      // With a leader these two do nothing; they serve a unit selected alone that does not lead.
      if (!s.leader && s.sole) SendSelectOrder(action == 7 ? '8' : '9', s.sole->id, LocalSide(), shift & kShiftBit);
      return true;
    case 9: KeyOrder('U', shift); return true;
    case 50:
      KeyOrder('K', shift);
      HandleGameKeyUp(CommandButtonKeyCode(action), shift);
      return true;
    case 51:
    case 52: KeyOrder('J', shift); return true;
    case 55: StepSelectionHistoryBack(); return true;
    case 56: StepSelectionHistoryForward(); return true;
    case 211: Pending(9); return true;
    case 212:
      // The order is for the current selection, so it goes out before the leader is cleared.
      KeyOrder('n', shift);
      s.leader = nullptr;
      ResetOrderState();
      return true;
    case 213: Pending(46); return true;
    case 214: Pending(47); return true;
    case 237:
      // The body is buried by an order, so that every machine buries it in the same tick.
      if (IsSelectableDeadBody(s.sole)) {
        SendSelectOrder(kCodeBury, s.sole->id, LocalSide(), false);
        // The body leaves the local selection at once, without waiting for the order to be carried
        // out.
        SetUnitSelected(s.sole, false);
        s.sole = nullptr;
      }
      return true;
    default: return false;
  }
}

// The caller guarantees a leader; case 12 reads it without a check.
void SecondSwitch(int32_t action, uint8_t shift) {
  const pjednotka leader = Selection().leader;
  const bool q = shift & kShiftBit;
  if (action >= 57 && action <= 70) {
    BeginBuildingPlacement(BuildingKindOfAction(action));
    return;
  }
  if (action >= 166 && action <= 175) {
    BeginBuildingPlacement(BuildingKindOfAction(action));
    return;
  }
  if (action >= 74 && action <= 147) {
    if (GameKeyHooks.buttonTechnology) SendResearchOrder(GameKeyHooks.buttonTechnology(action), false, q);
    return;
  }
  if (action >= 160 && action <= 165) {
    SendProduceOrder(BuildingKindOfAction(action), false, q);
    return;
  }
  // Actions 219 to 233 mean artifacts 1 to 15, so 229 picks number 11. The choice is remembered
  // first, because mode 2 sends the order at once while higher modes wait for a click that needs
  // it.
  if (action >= 219 && action <= 233) {
    const int32_t n = action - 218;
    GameMouse().chosenArtifact = n;
    const int32_t state = ArtifactMode(LocalSide(), n);
    if (state == 2) SendToParOrder('7', 0, 0, n, false, false);
    else if (state > 1) Pending(48);
    return;
  }
  switch (action) {
    case 2: Pending(1); return;
    case 3:
    case 4:
      KeyOrder('S', shift);
      HandleGameKeyUp(CommandButtonKeyCode(action), shift);
      return;
    case 5: Pending(2); return;
    case 6: Pending(45); return;
    case 10: KeyOrder('F', shift); return;
    case 11: KeyOrder('H', shift); return;
    case 12:
      // With side option 150 on, the button is a toggle: a leader with a non-zero unitMode gets
      // 'H', one with zero gets 'F'. With the option off it sends 'H' regardless.
      if (SideOptionOn(LocalSide(), 150)) KeyOrder(leader->unitMode ? 'H' : 'F', shift);
      else KeyOrder('H', shift);
      return;
    case 13: Pending(34); return;
    case 16: Pending(16); return;
    case 17: Pending(17); return;
    case 18: KeyOrder('W', shift); return;
    case 19: KeyOrder('C', shift); return;
    case 20: Pending(7); return;
    case 21: Pending(8); return;
    case 22: KeyOrder('*', shift); return;
    case 23: Pending(4); return;
    case 24: Pending(38); return;
    case 25: Pending(37); return;
    case 26: Pending(3); return;
    case 27: Pending(11); return;
    case 28: Pending(25); return;
    case 34: Pending(29); return;
    case 35: Pending(33); return;
    case 36: {
      // An id of 0 means the side has none, which selects pending type 27 instead of 26. The id is
      // stored either way, so an older target cannot linger; case 37 follows the same pattern.
      const int32_t teleport = GetSideTeleportId(LocalSide());
      GameMouse().orderTargetUnit = teleport;
      Pending(teleport ? 26 : 27);
      return;
    }
    case 37: {
      const int32_t scientist = GetSideRussianScientistId(LocalSide());
      GameMouse().orderTargetUnit = scientist;
      Pending(scientist ? 40 : 39);
      return;
    }
    case 38:
    case 39: Pending(6); return;
    case 41: Pending(32); return;
    case 43:
    case 44: {
      const pjednotka f = FactoryUnit();
      // An upgradedTo of -1 marks a building kind without an upgrade, and no order is sent for it.
      if (IsBuildingUnit(f) && defbuildings.buildings[f->building.btype].upgradedTo != -1) SendProduceOrder(0, false, q);
      return;
    }
    case 45: KeyOrder(144, shift); return;
    case 46: KeyOrder('u', shift); return;
    case 47: {
      int32_t parts[4] = {};
      const int32_t kind = ShownFactoryKind(parts);
      // Stops unless the shown factory is of kind 2 or 3 and the four parts go together, so an
      // impossible vehicle is never ordered.
      if ((kind != 2 && kind != 3) || !CombinationFits(parts)) return;
      // An extension would drop a construct order: the order names its factory.
      if (const pjednotka f = ChoicesUnit(); f != FactoryUnit())
        SendCombineOrderTo(f->id, parts[0], parts[1], parts[2], parts[3], q);
      else
        SendCombineOrder(parts[0], parts[1], parts[2], parts[3], false, q);
      return;
    }
    case 48: KeyOrder('z', shift); return;
    case 49: KeyOrder('Z', shift); return;
    case 53: KeyOrder('J', shift); return;
    case 71:
      BeginBuildingPlacement(37);
      // The type is set after the placement has begun, replacing the one in place. Type 41 shares
      // the turning by right click and the cancelling on a changed unit with type 5.
      GameMouse().pendingType = 41;
      return;
    case 72: KeyOrder('2', shift); return;
    case 73: KeyOrder('3', shift); return;
    case 148:
    case 156: SendProfessionOrder(1, false, q); return;
    case 149:
    case 157: SendProfessionOrder(3, false, q); return;
    case 150:
    case 158: SendProfessionOrder(4, false, q); return;
    case 151:
    case 159: SendProfessionOrder(2, false, q); return;
    case 152: SendProfessionOrder(5, false, q); return;
    case 153: SendProfessionOrder(9, false, q); return;
    case 154: SendProfessionOrder(8, false, q); return;
    case 155: SendProfessionOrder(17, false, q); return;
    case 176: Pending(12); return;
    case 177: Pending(13); return;
    case 178: Pending(14); return;
    case 179:
    case 180: Pending(15); return;
    case 181: KeyOrder('y', shift); return;
    case 208:
    // Passes 0 for the modifiers, so Shift does not queue this order and Ctrl does not limit it to
    // the leader.
    case 209: KeyOrder('_', 0); return;
    case 210:
    case 218: KeyOrder('x', shift); return;
    case 215: KeyOrder('I', shift); return;
    case 216:
    case 217: {
      int32_t parts[4] = {};
      const int32_t kind = ShownFactoryKind(parts);
      if (kind == 32 || kind == 33) SendWeaponOrder(parts[3], false, q);
      return;
    }
    case 234:
    case 235: KeyOrder('~', shift); return;
    case 236: Pending(49); return;
    case 238: KeyOrder(141, shift); return;
    default: return;
  }
}

}  // namespace gamekeys

TGameKeyState& GameKeys() {
  static TGameKeyState state;
  return state;
}

// Action 50 is 0x32 and becomes 0xBB32; ActionFromButtonKey takes the same number apart again.
int32_t CommandButtonKeyCode(int32_t action) { return static_cast<uint16_t>(0xBB00 + action); }

// The key is a button's only when its high byte is exactly 0xBB.
int32_t ActionFromButtonKey(int32_t key) { return ((key >> 8) & 0xFF) == 0xBB ? key & 0xFF : kNoButtonAction; }

// Actions 57 to 70 go through the table, as their kinds follow no order: 57 gives 0 and 61 gives
// 36. The two later ranges are a fixed shift, so 160 gives 10 and 166 gives 16.
int32_t BuildingKindOfAction(int32_t action) {
  static constexpr int32_t kBuildings[14] = {0, 2, 4, 6, 36, 34, 27, 26, 28, 29, 30, 31, 32, 33};
  if (action >= 57 && action <= 70) return kBuildings[action - 57];
  if (action >= 160 && action <= 165) return action - 150;
  if (action >= 166 && action <= 175) return action - 150;
  return -1;
}

void RunButtonAction(int32_t action, uint8_t shift) {
  // Drops 239 and anything above it; a pseudo key's low byte can carry values up to 255.
  if (action >= kNoButtonAction) return;
  if (gamekeys::FirstSwitch(action, shift)) return;
  if (Selection().leader) gamekeys::SecondSwitch(action, shift);
}

bool HandleGameKeyDown(int32_t key, uint8_t shift) {
  using namespace gamekeys;
  TGameMouseState& m = GameMouse();
  // A placement belongs to the unit that began it. If another unit would act now, the placement is
  // dropped before the key is looked at.
  if (m.mode == kMousePending && (m.pendingType == 5 || m.pendingType == 41) &&
      ActingUnit(true) != m.placement.startedBy)
    ResetOrderState();
  const bool button = IsButtonKey(key);
  if (m.mode == kMouseNormal) {
    if (key == kVkAlt) {
      if (GameMouseHooks.mouseTexts && GameMouseHooks.mouseTexts()) ShowCursorText("a", 0);
      // Formation mode starts only when a leader exists and at least one place was built;
      // otherwise Alt is used up without effect.
      if (Selection().leader && BuildFormation(m.formation) && !m.formation.empty()) {
        m.mode = kMouseFormation;
        m.formationActive = true;
      }
      return true;
    }
    if (key == kVkX) return true;
    if (button) {
      // Lets the action see the button's modifiers. The next mouse event compares its own buttons
      // with this byte to find presses and releases.
      m.shift = shift;
      RunButtonAction(ActionFromButtonKey(key), shift);
      return true;
    }
  } else if (m.mode == kMousePending) {
    if (key == kVkEscape) {
      ResetOrderState();
      return true;
    }
    if (button) {
      const int32_t action = ActionFromButtonKey(key);
      // Of the buttons only actions 3 and 4 cancel a pending order. The others are swallowed, so a
      // new action cannot start on top of it.
      if (action == 3 || action == 4) ResetOrderState();
      return true;
    }
  }
  // Reached by buttons in the remaining modes, such as formation: they count as used but run
  // nothing.
  if (button) return true;
  return OrdinaryKey(key, shift);
}

bool HandleGameKeyUp(int32_t key, uint8_t shift) {
  (void)shift;
  TGameKeyState& k = GameKeys();
  // Compares the bare key, not the combined code, so releasing an arrow also ends the faster Ctrl
  // scroll, whatever modifiers are held by then.
  switch (key) {
    case 37:
    case 39: k.scrollX = 0; break;
    case 38:
    case 40: k.scrollY = 0; break;
    case gamekeys::kVkAlt: return gamekeys::EndFormation();
    default: break;
  }
  return false;
}

}  // namespace zk
