/*
 * Turns clicks and keys of the local player into command texts and sends them off; no order is
 * carried out here. ExecutePendingOrder checks the order waiting on the cursor, and
 * OrderFromCursor picks its code, its target and the click marker. The Send functions fill a
 * record begun by Head, SendForSelection adds the selected units' numbers, and Send writes and
 * dispatches the text. Shift queues an order and Ctrl limits it to the selection leader, both read
 * from the shared mouse state, which also holds the placement and the remembered target unit.
 */
#include "engine/gameui/UOrderBuilders.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderTypes.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/gameui/UClickMarkers.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UPlacement.h"
#include "engine/graphics/Geometry.h"
#include "engine/session/UGameOptions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

#include <algorithm>

namespace zk {

namespace orderbuild {

// Pads but does not cut: 42 at width 4 gives "0042", while 12345 stays "12345".
std::string Padded(uint64_t v, size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// The common start of the unit orders: the current tick, add or replace, and the code as one byte.
// Codes such as 130 need the unsigned byte.
TCommandRecord Head(int32_t code, bool queued) {
  TCommandRecord r;
  r.tick = CurrentGameTick();
  r.flag = CommandTimeFlag(queued);
  r.code = static_cast<uint8_t>(code);
  return r;
}

void Send(const TCommandRecord& r) {
  TCommandString text;
  // A record that cannot be written as text is dropped without notice to the caller.
  if (WriteCommandString(r, text)) SendCommandString(text, LocalOrderSender());
}

// One text for the first 40 units, or (loop) one text per part of the selection.
void SendForSelection(TCommandRecord r, bool leaderOnly, bool loop) {
  // The 1-based place in the selection where the next text begins; SelectionIdsText moves it on
  // and sets -1 after the last unit. At 40 units a text, 90 units go out as 40, 40 and 10.
  int32_t position = 1;
  do {
    std::vector<int32_t> ids;
    SelectionIdsText(leaderOnly, position, kSelectionUnitsPerText, &ids);
    // Nothing selected, or no leader: no text is sent.
    if (ids.empty()) return;
    r.count = static_cast<int32_t>(ids.size());
    // Numbers of an earlier, longer part may remain behind the new ones, so count alone tells how
    // many are valid.
    std::copy(ids.begin(), ids.end(), r.units.begin());
    Send(r);
  } while (loop && position != -1);
}

bool Queued() { return GameMouse().shift & kShiftBit; }
bool LeaderOnly() { return GameMouse().shift & kCtrlBit; }

void MarkerOnUnit(const tclovek* u, int32_t kind) { AddClickMarker(GameMouse().x, GameMouse().y, u->x, u->y, u, kind); }
void MarkerAtHex(int32_t col, int32_t row, int32_t kind) {
  AddClickMarker(GameMouse().x, GameMouse().y, col, row, nullptr, kind);
}

// The map test comes first because HexAt may be asked just for hexes on the map.
pjednotka HexOccupant(int32_t col, int32_t row) { return IsHexOnMap(col, row) ? HexAt(col, row).unit : nullptr; }
bool IsCrate(const tclovek* u) { return u && u->kind == kKindCrate; }
int32_t Number(const tclovek* u) { return u ? u->id : 0; }

// A unit order on the clicked unit with a marker of its own.
void UnitOrderWithMarker(int32_t code, pjednotka unit, int32_t markerKind, bool onUnit, int32_t col, int32_t row) {
  // Lets the cases of OrderFromCursor pass a null unit on without a test of their own.
  if (!unit) return;
  SendUnitOrder(code, unit->id, LeaderOnly(), Queued());
  if (onUnit) MarkerOnUnit(unit, markerKind);
  else MarkerAtHex(col, row, markerKind);
}

}  // namespace orderbuild

// Keeps the low 16 bits, so four digits come out just for numbers from 0 to 9999.
std::string ZeroPad4(int32_t v) { return orderbuild::Padded(static_cast<uint16_t>(v), 4); }
std::string ZeroPad6(int32_t v) { return orderbuild::Padded(static_cast<uint32_t>(v), 6); }
std::string ZeroPad10(int32_t v) { return orderbuild::Padded(static_cast<uint32_t>(v), 10); }
char CommandTimeFlag(bool queued) { return queued ? kCommandAdd : kCommandReplace; }

// Writes a count and the unit numbers from position on, and moves position to the next part. Units
// 7, 12 and 30 with a limit of 2 give "0002:0007,0012" and position 3, then "0001:0030" and
// position -1.
std::string SelectionIdsText(bool leaderOnly, int32_t& position, int32_t limit, std::vector<int32_t>* ids) {
  if (ids) ids->clear();
  // A call after the last part, with position -1, yields an empty text and an empty ids list.
  if (position < 1) return {};
  const pjednotka leader = Selection().leader;
  if (leaderOnly) {
    // There is one leader, so the loop in SendForSelection must end after this text.
    position = -1;
    if (!leader) return {};
    if (ids) ids->push_back(leader->id);
    return "0001:" + ZeroPad4(leader->id);
  }
  const std::vector<int32_t> all = SelectedUnitsLeaderFirst();
  std::string list;
  int32_t n = 0;
  size_t next = static_cast<size_t>(position - 1);
  // The 4 stands for the count digits put in front at the end. The length is tested before an
  // entry is added, so the last one may reach past the bound.
  while (next < all.size() && n < limit && 4 + list.size() < kSelectionTextClose) {
    list += (n == 0 ? ":" : ",") + ZeroPad4(all[next]);
    if (ids) ids->push_back(all[next]);
    ++n;
    ++next;
  }
  position = next >= all.size() ? -1 : static_cast<int32_t>(next) + 1;
  // An empty part gives an empty text, not "0000".
  return n == 0 ? std::string() : ZeroPad4(n) + list;
}

// Gives the first part and discards the position, so a caller cannot tell from it whether more
// units follow.
std::string SelectionIdsTextFirst(bool leaderOnly, std::vector<int32_t>* ids) {
  int32_t position = 1;
  return SelectionIdsText(leaderOnly, position, kSelectionUnitsPerText, ids);
}

std::string UnitListToCommandText(const std::vector<int32_t>& list) {
  std::string text;
  int32_t n = 0;
  for (int32_t id : list) {
    // Numbers out of range are skipped and not counted: 5, -1 and 8 give "0002:0005,0008".
    if (id < 0 || id > kScriptHighestUnit) continue;
    // One unit too many empties the whole result instead of shortening the list.
    if (++n > kScriptUnitLimit) return {};
    text += (n == 1 ? ":" : ",") + ZeroPad4(id);
  }
  return n == 0 ? std::string() : ZeroPad4(n) + text;
}

void SendKeyOrder(int32_t code, bool leaderOnly, bool queued) {
  // Orders from keys and panels test for a video themselves; clicks are tested in OrderFromCursor.
  if (InGameVideoNow()) return;
  orderbuild::SendForSelection(orderbuild::Head(code, queued), leaderOnly, true);
}

// Sends to each part of the selection, as do the other orders with a unit or hex target below. The
// unit here is the target, not a receiver.
void SendUnitOrder(int32_t code, int32_t unit, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head(code, queued);
  r.unit = unit;
  orderbuild::SendForSelection(r, leaderOnly, true);
}

void SendUnitToOrder(int32_t code, int32_t unit, int32_t x, int32_t y, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head(code, queued);
  r.unit = unit;
  r.x = x;
  r.y = y;
  orderbuild::SendForSelection(r, leaderOnly, true);
}

void SendUnitParOrder(int32_t code, int32_t unit, int32_t par, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head(code, queued);
  r.unit = unit;
  r.par = par;
  orderbuild::SendForSelection(r, leaderOnly, true);
}

void SendToOrder(int32_t code, int32_t x, int32_t y, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head(code, queued);
  r.x = x;
  r.y = y;
  orderbuild::SendForSelection(r, leaderOnly, true);
}

// The par field carries what the code needs besides the hex, for example a target unit for 'e' and
// 'q' or a direction for 'X'.
void SendToParOrder(int32_t code, int32_t x, int32_t y, int32_t par, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head(code, queued);
  r.x = x;
  r.y = y;
  r.par = par;
  orderbuild::SendForSelection(r, leaderOnly, true);
}

void SendMoveOrder(int32_t x, int32_t y, bool leaderOnly, bool queued) { SendToOrder('M', x, y, leaderOnly, queued); }

void SendBuildOrder(int32_t x, int32_t y, int32_t type, int32_t dir, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head('B', queued);
  r.x = x;
  r.y = y;
  r.kind = type;
  r.dir = dir;
  // No loop: one text goes out, so units beyond the first part do not get the order. The produce,
  // profession, combine, research, place, switch and weapon orders do the same.
  orderbuild::SendForSelection(r, leaderOnly, false);
}

void SendProduceOrder(int32_t value, bool leaderOnly, bool queued) {
  if (InGameVideoNow()) return;
  TCommandRecord r = orderbuild::Head('b', queued);
  r.par = value;
  orderbuild::SendForSelection(r, leaderOnly, false);
}

void SendProfessionOrder(int32_t cls, bool leaderOnly, bool queued) {
  if (InGameVideoNow()) return;
  TCommandRecord r = orderbuild::Head('P', queued);
  r.par = cls;
  orderbuild::SendForSelection(r, leaderOnly, false);
}

void SendCombineOrder(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, bool leaderOnly, bool queued) {
  if (InGameVideoNow()) return;
  TCommandRecord r = orderbuild::Head('j', queued);
  r.comb = {chassis, engine, control, weapon};
  orderbuild::SendForSelection(r, leaderOnly, false);
}

// Addresses one given unit whatever is selected, and therefore skips SendForSelection.
void SendCombineOrderTo(int32_t unit, int32_t chassis, int32_t engine, int32_t control, int32_t weapon, bool queued) {
  if (InGameVideoNow() || unit <= 0) return;
  TCommandRecord r = orderbuild::Head('j', queued);
  r.comb = {chassis, engine, control, weapon};
  r.count = 1;
  r.units[0] = unit;
  orderbuild::Send(r);
}

void SendResearchOrder(int32_t tech, bool leaderOnly, bool queued) {
  if (InGameVideoNow()) return;
  TCommandRecord r = orderbuild::Head('i', queued);
  r.par = tech;
  orderbuild::SendForSelection(r, leaderOnly, false);
}

void SendPlaceOrder(bool secondKind, int32_t unit, int32_t x, int32_t y, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head('p', queued);
  r.unit = unit;
  r.x = x;
  r.y = y;
  // Both placing orders share the code 'p'; this flag tells cursor type 8 from type 7.
  r.remote = secondKind;
  orderbuild::SendForSelection(r, leaderOnly, false);
}

void SendOnOrder(int32_t option, int32_t value, bool leaderOnly, bool queued) {
  TCommandRecord r = orderbuild::Head('o', queued);
  r.onSwitch = option;
  r.onValue = value;
  orderbuild::SendForSelection(r, leaderOnly, false);
}

void SendWeaponOrder(int32_t weapon, bool leaderOnly, bool queued) {
  if (InGameVideoNow()) return;
  TCommandRecord r = orderbuild::Head('w', queued);
  r.par = weapon;
  orderbuild::SendForSelection(r, leaderOnly, false);
}

// Here the unit is the receiver itself, so the selection plays no part.
void SendSelectOrder(int32_t code, int32_t unit, int32_t par, bool queued) {
  TCommandRecord r = orderbuild::Head(code, queued);
  r.count = 1;
  r.units[0] = unit;
  r.par = par;
  orderbuild::Send(r);
}

// Gives each member a hex of its own: a click at 50,20 and an offset of -2,3 send that unit to
// 48,23. The entries may need several texts.
void SendFormationOrder(int32_t x, int32_t y, const TFormation& formation, bool queued) {
  std::vector<TFormationEntry> entries;
  for (const TFormationMember& m : formation) {
    const int32_t tx = x + m.dx, ty = y + m.dy;
    // A target off the map cannot be reached and would not fit its field.
    if (!IsHexOnMap(tx, ty)) continue;
    entries.push_back({m.unit, tx, ty});
  }
  for (const TCommandString& text : WriteFormationCommands(CurrentGameTick(), CommandTimeFlag(queued), entries))
    SendCommandString(text, LocalOrderSender());
}

// Speaks for the local side rather than for units, so it carries neither a selection nor a queue
// flag.
void SendSideOptionCommand(int32_t option, int32_t value) {
  TCommandString text;
  if (WriteSideOption(CurrentGameTick(), static_cast<uint8_t>(option), LocalSide(), value, text))
    SendCommandString(text, LocalOrderSender());
}

void SendLeaderChangeOrder(int32_t leader) {
  TCommandString text;
  if (WriteLeaderChange(CurrentGameTick(), leader, text)) SendCommandString(text, LocalOrderSender());
}

// Maps a cursor type to an order code, its target and a marker. Most cases just test the kind of
// the target; whether the acting unit can do it is for ExecutePendingOrder to ask first.
void OrderFromCursor(int32_t type, pjednotka unit, int32_t col, int32_t row) {
  using namespace orderbuild;
  if (InGameVideoNow()) return;
  TGameMouseState& m = GameMouse();
  const bool q = Queued(), lo = LeaderOnly();
  const pjednotka occupant = HexOccupant(col, row);
  const pjednotka leader = Selection().leader;
  switch (type) {
    case 1:
    case 30:
      if (!unit) {
        SendMoveOrder(col, row, lo, q);
        MarkerAtHex(col, row, 1);
      } else if (IsCrate(occupant)) {
        // A crate is addressed by its hex, any other unit by its number with code 130.
        SendToOrder('c', col, row, lo, q);
        MarkerOnUnit(occupant, 3);
      } else {
        UnitOrderWithMarker(130, unit, 3, true, col, row);
      }
      return;
    case 2:
      if (!unit) {
        // No unit was passed, yet the hex can still be occupied; then code 124 goes out instead of
        // 'a'.
        SendToOrder(GetHexOccupantKind(col, row) != 0 ? 124 : 'a', col, row, lo, q);
        MarkerAtHex(col, row, 2);
      } else {
        UnitOrderWithMarker('A', unit, 2, true, col, row);
      }
      return;
    case 3:
      if (IsHumanOrCrewlessVehicle(unit)) UnitOrderWithMarker('L', unit, 3, true, col, row);
      return;
    case 4:
      if (IsOrdinaryVehicle(unit)) UnitOrderWithMarker('R', unit, 3, true, col, row);
      return;
    case 5:
      // Ends the placement. The site comes from the placement record, not from the clicked hex.
      m.placementState = 0;
      SendBuildOrder(m.placement.x, m.placement.y, m.placement.type, m.placement.dir, lo, q);
      MarkerAtHex(m.placement.x, m.placement.y, 2);
      return;
    case 6:
      if (IsBuildingUnit(unit)) UnitOrderWithMarker('r', unit, 3, true, col, row);
      return;
    case 7:
    case 8:
      // A crate on the hex does not count as a unit, so the order then carries 0.
      SendPlaceOrder(type == 8, occupant && !IsCrate(occupant) ? occupant->id : 0, col, row, lo, q);
      MarkerAtHex(col, row, 2);
      return;
    case 9:
      // The order names the controller of the clicked vehicle; without one nothing is sent.
      if (const pjednotka controller = GetRemoteController(unit)) SendUnitOrder('l', controller->id, lo, q);
      return;
    case 11:
    case 25:
      // The order has either a unit with hex 0,0 or unit 0 with a hex, so the receiver can tell
      // the two apart.
      if (IsHumanOrCrewlessVehicle(unit)) {
        SendUnitToOrder('T', unit->id, 0, 0, lo, q);
        MarkerAtHex(col, row, 3);
      } else {
        SendUnitToOrder('T', 0, col, row, lo, q);
        MarkerAtHex(col, row, 1);
      }
      return;
    case 12:
    case 13:
    case 14:
    case 15: {
      // Indexed by type - 12. Type 13 sends 2 to a building, or takes a crate whose crateType is
      // 2; type 15 sends 5 and accepts any crate.
      static constexpr int32_t kPar[4] = {1, 2, 3, 5};
      if (IsBuildingUnit(unit)) {
        SendUnitParOrder('<', unit->id, kPar[type - 12], lo, q);
        MarkerAtHex(col, row, 3);
      } else if (IsHexOnMap(col, row) && IsCrate(occupant) && (type == 15 || occupant->crateType == type - 11)) {
        SendToOrder('N', col, row, lo, q);
        MarkerAtHex(col, row, 3);
      }
      return;
    }
    case 16:
    case 17:
      SendToOrder(type == 16 ? '%' : '&', col, row, lo, q);
      MarkerAtHex(col, row, 2);
      return;
    case 18: UnitOrderWithMarker('O', unit, 3, true, col, row); return;
    case 19: UnitOrderWithMarker(132, unit, 3, true, col, row); return;
    case 20: UnitOrderWithMarker('E', unit, 3, true, col, row); return;
    case 21: UnitOrderWithMarker(134, unit, 3, true, col, row); return;
    case 22:
      SendToOrder('c', col, row, lo, q);
      MarkerAtHex(col, row, 3);
      return;
    case 23: UnitOrderWithMarker(135, unit, 3, true, col, row); return;
    case 24: UnitOrderWithMarker(136, unit, 1, false, col, row); return;
    case 26:
    case 40:
      // The unit was remembered by ExecutePendingOrder on the click before; this click gives the
      // hex.
      SendToParOrder(type == 26 ? 'e' : 'q', col, row, m.orderTargetUnit, lo, q);
      MarkerAtHex(col, row, 2);
      return;
    case 28: UnitOrderWithMarker(137, unit, 3, true, col, row); return;
    case 29:
      if (IsVehicleUnit(unit)) UnitOrderWithMarker('h', unit, 2, false, col, row);
      return;
    case 31:
      if (unit) {
        // A building names its own transport kind; any other unit gets 5, the value type 15 uses.
        SendUnitParOrder('<', unit->id, IsBuildingUnit(unit) ? unit->building.transportKind : 5, lo, q);
        MarkerAtHex(col, row, 3);
      }
      return;
    case 32:
      if (IsHexOnMap(col, row) && HexAt(col, row).environment) {
        SendToOrder('g', col, row, lo, q);
        MarkerAtHex(col, row, 2);
      }
      return;
    case 33: {
      if (!leader) return;
      // Without a building of kind 30 the hex must hold a mine in state 2 for the leader's side.
      // With a unit under the cursor the order goes to that unit's own hex, which may differ from
      // the clicked one.
      const bool kind30 = IsBuildingUnit(unit) && BuildingKindOf(unit) == 30;
      if (!kind30 && !IsMineState2At(col, row, leader->side)) return;
      SendToOrder('G', unit ? unit->x : col, unit ? unit->y : row, lo, q);
      MarkerAtHex(col, row, 2);
      return;
    }
    case 34:
      if (IsPersonUnit(unit) || IsDrivenVehicle(unit)) UnitOrderWithMarker('t', unit, 2, false, col, row);
      return;
    case 35: UnitOrderWithMarker(138, unit, 3, true, col, row); return;
    case 37:
      if (IsBuildingUnit(unit)) UnitOrderWithMarker('Y', unit, 2, false, col, row);
      return;
    case 38:
      if (IsBuildingUnit(unit)) UnitOrderWithMarker('Q', unit, 2, false, col, row);
      return;
    case 41:
      m.placementState = 0;
      SendToParOrder('X', m.placement.x, m.placement.y, m.placement.dir, lo, q);
      MarkerAtHex(m.placement.x, m.placement.y, 2);
      return;
    case 42: UnitOrderWithMarker(139, unit, 3, true, col, row); return;
    case 43:
    case 51: {
      // The test moves the hex to the centre of the remembered building it finds.
      int32_t x = col, y = row;
      if (!leader || !CanDoAction(leader, nullptr, x, y, type, false, q)) return;
      // Uses x and y as the test left them, so order and marker meet at the building's centre.
      SendToParOrder(type == 43 ? 'V' : 140, x, y, 3, lo, q);
      MarkerAtHex(x, y, 2);
      return;
    }
    case 44:
      SendToParOrder('V', col, row, 4, lo, q);
      MarkerAtHex(col, row, 2);
      return;
    case 45:
      SendToOrder(124, col, row, lo, q);
      MarkerAtHex(col, row, 2);
      return;
    case 46:
      if (!IsVehicleUnit(unit)) return;
      // When the leader is the person controlling the acting vehicle, code 143 is sent. Otherwise
      // the leader's own controller, if it has one, goes along with '5'.
      if (IsPersonUnit(leader) && GetRemoteController(ActingUnit(true)) == leader)
        SendUnitOrder(143, unit->id, lo, q);
      else if (const pjednotka controller = GetRemoteController(leader))
        SendUnitParOrder('5', unit->id, controller->id, lo, q);
      return;
    case 47:
      if (IsVehicleUnit(unit)) SendUnitOrder('6', unit->id, lo, q);
      return;
    case 48: {
      const int32_t n = ChosenArtifactSlot();
      const int32_t s = ArtifactMode(LocalSide(), n);
      // Modes 4 and 8 to 15 aim at a unit, whose number then travels in the x field with 0 in y.
      // Mode 3 aims at the hex, and the rest send 0,0.
      if (unit && (s == 4 || (s >= 8 && s <= 15)))
        SendToParOrder('7', unit->id, 0, n, lo, q);
      else if (s == 3)
        SendToParOrder('7', col, row, n, lo, q);
      else
        SendToParOrder('7', 0, 0, n, lo, q);
      MarkerAtHex(col, row, 3);
      return;
    }
    case 49:
      if (IsBuildingUnit(unit)) UnitOrderWithMarker(']', unit, 1, false, col, row);
      return;
    default: return;  // 0, 10, 27, 36, 39, 50 and above 51 send nothing
  }
}

// Returns true when the click was used up and the order state reset, even if OrderFromCursor found
// nothing to send. False leaves an order on the cursor for another click.
bool ExecutePendingOrder(pjednotka unit, int32_t col, int32_t row) {
  TGameMouseState& m = GameMouse();
  const int32_t type = m.pendingType;
  const pjednotka actor = ActingUnit(true);
  const bool q = m.shift & kShiftBit;
  // A null unit fails the test, so these types stay pending when empty ground is clicked.
  const auto possibleOn = [&](bool friendship) { return unit && CanDoActionOn(actor, unit, type, friendship, q); };
  switch (type) {
    case 3:
    case 4:
    case 6:
    case 37:
      if (!possibleOn(false)) return false;
      break;
    case 9:
    case 38:
    case 46:
    case 47:
    case 49:
    case 12:
    case 13:
    case 14:
    case 15:
      if (!possibleOn(true)) return false;
      break;
    case 27:
    case 39:
      // First of two clicks: it stores the unit and turns type 27 into 26, or 39 into 40.
      // Returning false keeps the order waiting for the hex, which the next click supplies.
      if (!possibleOn(true)) return false;
      m.pendingType = type == 27 ? 26 : 40;
      m.orderTargetUnit = unit->id;
      return false;
    case 48: {
      // Copies, because CanDoAction can move the hex it is given; the order still uses the clicked
      // one.
      int32_t x = col, y = row;
      if (unit ? !possibleOn(false) : !CanDoAction(actor, nullptr, x, y, type, false, q)) return false;
      break;
    }
    case 45: {
      int32_t x = col, y = row;
      if (!CanDoAction(actor, nullptr, x, y, type, false, q)) return false;
      break;
    }
    case 5:
    case 41:
      // a site that does not take the building sends nothing; the player reads why, and the
      // placement goes on
      if (!PlacementSiteAccepted()) {
        if (GameMouseHooks.showText) GameMouseHooks.showText(m.placement.refusalText, 200);
        return false;
      }
      break;
    // Other types go on unchecked here and rely on the conditions in OrderFromCursor.
    default: break;
  }
  // A plain click of type 1 takes the remembered type if there is one. The order must go out
  // before the reset, since it reads the placement and target unit from the mouse state.
  OrderFromCursor(type == 1 && m.rememberedType != 0 ? m.rememberedType : type, unit, col, row);
  ResetOrderState();
  return true;
}

}  // namespace zk
