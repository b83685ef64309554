/*
 * Keeps track of which units the local player has selected and which of them leads. Clicks,
 * rectangles, groups and history all change the flags through SetUnitSelected, which maintains the
 * count and the sole unit, then choose a leader and finish with RefreshSelection. That last step
 * compares the flags with what it saw before and triggers voices, sounds and panel updates, so a
 * change without it stays unannounced. The single state from Selection() is shared by all
 * functions, and the hooks connect it to the screen. Snapshots, groups and formations are built
 * from the same flags and leader.
 */
#include "engine/gameui/USelection.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UCommandIcons.h"
#include "engine/graphics/Geometry.h"
#include "engine/session/UGameOptions.h"

#include <algorithm>

namespace zk {

// Each hook is tested before it is called, so any of them may stay empty.
TSelectionHooks SelectionHooks;

namespace selection {

std::minstd_rand& Generator() {
  // The fixed seed gives the same rolls in every run until SeedInterfaceRandom is called.
  static std::minstd_rand g(20061);
  return g;
}

bool InsideSomething(const tclovek* u) { return IsPersonUnit(u) && u->person.container != nullptr; }
pjednotka ContainerOf(const tclovek* u) { return IsPersonUnit(u) ? u->person.container : nullptr; }
bool Placed(const tclovek* u) { return u && u->placed; }
bool Selected(const tclovek* u) { return u && u->selected; }

void Speak(pjednotka u, int32_t situation) {
  if (SelectionHooks.speak && !Selection().bulkSelection) SelectionHooks.speak(u, situation);
}

// Every record of the table in number order.
template <typename F>
void ForEachUnit(F&& f) {
  // The bound covers both the units in use and the table's size; empty slots are passed over.
  // Several callers rely on the ascending order to settle ties and to list units.
  for (int32_t id = 1; id <= std::min(UnitCount, kMaxUnits); ++id)
    if (pjednotka u = UnitTable[id]) f(u);
}

// Gives the tick at which the unit last became leader, as a reference that callers also write
// through. The times are kept by unit number, so the record pointer beside them tells whether the
// slot has been taken over by another unit; if so, the old time is reset to 0.
int32_t& SelectedAt(const tclovek* u) {
  TSelectionState& s = Selection();
  const size_t id = static_cast<size_t>(std::clamp<int32_t>(u->id, 0, kMaxUnits));
  if (s.stampedRecord[id] != u) {
    s.stampedRecord[id] = u;
    s.selectedAt[id] = 0;
  }
  return s.selectedAt[id];
}

// Sends one order per unit, with the local side as its parameter, when the order text can be
// written.
void SendSelectionOrder(const tclovek* u, bool selected) {
  TCommandRecord r;
  r.tick = CurrentGameTick();
  r.code = selected ? '1' : '0';
  r.count = 1;
  r.units[0] = u->id;
  r.par = LocalSide();
  TCommandString text;
  if (WriteCommandString(r, text)) SendCommandString(text, LocalOrderSender());
}

// The weapons of vehicles that lead a selection only after every other vehicle.
bool IsLowPriorityWeapon(int32_t w) {
  static constexpr int32_t kLow[] = {1, 11, 12, 13, 15, 30, 32, 49, 51, 52, 55};
  return std::find(std::begin(kLow), std::end(kLow), w) != std::end(kLow);
}

// Same-kind weapon groups of vehicles.
int32_t WeaponGroup(int32_t w) {
  static const std::vector<std::vector<int32_t>> kGroups = {
      {3, 5, 6, 9, 23, 27, 44, 46}, {2, 4, 24, 25, 26, 42, 43}, {7, 28, 45, 47}, {12, 32, 51}, {11, 30}, {13, 52},
      {14, 53},                     {8, 48}};
  // Gives the index of the group holding the weapon, or -1. Weapons 5 and 27 both give 0, so their
  // vehicles count as one kind, while weapon 7 gives 2.
  for (size_t g = 0; g < kGroups.size(); ++g)
    if (std::find(kGroups[g].begin(), kGroups[g].end(), w) != kGroups[g].end()) return static_cast<int32_t>(g);
  return -1;
}

bool IsArmedVehicle(const tclovek* v) { return !IsNonCombatWeapon(v->vehicle.weapon); }

bool InsideView(const tclovek* u) {
  // The view's origin and size are the default; the hook may replace all four edges. A unit
  // exactly on an edge counts as outside.
  int32_t l = ViewOrigin.x, t = ViewOrigin.y, r = l + ViewSize.width, b = t + ViewSize.height;
  if (SelectionHooks.viewRect) SelectionHooks.viewRect(l, t, r, b);
  int32_t x = 0, y = 0;
  UnitDrawnPoint(u, x, y);
  return x > l && x < r && y > t && y < b;
}

// Keeps buildings and other units from being mixed in one snapshot or group. Without a leader
// everything fits.
bool SameBuildingness(const tclovek* a, const tclovek* leader) {
  return !leader || IsBuildingUnit(a) == IsBuildingUnit(leader);
}

}  // namespace selection

int32_t InterfaceRandom(int32_t n) {
  // The result lies in 0 to n - 1. For n of 1 or less no number is drawn, so the sequence doesn't
  // advance.
  if (n <= 1) return 0;
  return static_cast<int32_t>(selection::Generator()() % static_cast<uint32_t>(n));
}
void SeedInterfaceRandom(uint32_t seed) { selection::Generator().seed(seed ? seed : 1); }

TSelectionState& Selection() {
  static TSelectionState state;
  return state;
}

// Clears only the shared state; the selected flags on the units themselves stay as they are.
void ResetSelectionState() { Selection() = TSelectionState{}; }

void UnitDrawnPoint(const tclovek* u, int32_t& x, int32_t& y) {
  if (SelectionHooks.drawnPoint) {
    SelectionHooks.drawnPoint(u, x, y);
    return;
  }
  HexToScreen(u->x, u->y, x, y);
}

// The highest value leads. Ordinary vehicles get 10000, people their importance, people of class 6
// without importance -1, vehicles with low-priority weapons -2, and buildings or a null unit -10.
int32_t SelectionPriority(const tclovek* u) {
  if (!u) return -10;
  if (IsPersonUnit(u)) {
    if (u->person.importance == 0 && GetHumanClassType(u) == 6) return -1;
    return u->person.importance;
  }
  if (IsVehicleUnit(u)) return selection::IsLowPriorityWeapon(u->vehicle.weapon) ? -2 : 10000;
  return -10;
}

bool IsSelectableDeadBody(const tclovek* u) { return u && u->deadUnit; }

void SetUnitSelected(pjednotka u, bool selected) {
  // Doing nothing when the flag already matches is what keeps the count right: selecting a unit
  // twice adds it once. It also means that an order is sent only for a real change.
  if (!u || u->selected == selected) return;
  TSelectionState& s = Selection();
  u->selected = selected;
  if (selected) {
    // Set only when the selection goes from none to one. The second unit clears it, and so does
    // any removal: going from two units back to one leaves it null.
    s.sole = s.count == 0 ? u : nullptr;
    ++s.count;
  } else {
    s.sole = nullptr;
    --s.count;
    if (IsBuildingUnit(u) && SelectionHooks.stopUnitSounds) SelectionHooks.stopUnitSounds(u);
  }
  if (SelectionHooks.sendSelectionOrders && SelectionHooks.sendSelectionOrders())
    selection::SendSelectionOrder(u, selected);
}

void SetSelectionLeader(pjednotka u) {
  Selection().leader = u;
  // The stamp makes the most recent leader win ties in PickSelectionLeader. Passing null just
  // clears the leader.
  if (u) selection::SelectedAt(u) = CurrentGameTick();
}

void PickSelectionLeader() {
  using namespace selection;
  TSelectionState& s = Selection();
  s.leader = nullptr;
  pjednotka choice = nullptr;
  // The best priority wins, then the later leader stamp, then the lower number, since only a
  // strictly greater value replaces the choice. With units 4 and 9 of equal priority, stamped at
  // ticks 500 and 720, unit 9 leads. When no selected unit is usable, the leader stays null.
  ForEachUnit([&](pjednotka u) {
    if (!u->placed || !u->selected || !IsUnitUsable(u)) return;
    if (!choice || !IsUnitUsable(choice) || SelectionPriority(u) > SelectionPriority(choice) ||
        (SelectionPriority(u) == SelectionPriority(choice) && SelectedAt(u) > SelectedAt(choice)))
      choice = u;
  });
  if (choice) SetSelectionLeader(choice);
}

void DeselectAllUnits() {
  using namespace selection;
  TSelectionState& s = Selection();
  // Called first, while the old selection is still in place.
  if (SelectionHooks.selectionCleared) SelectionHooks.selectionCleared();
  ForEachUnit([&](pjednotka u) {
    // A unit that is no longer placed is still visited if it is a dead body or has its flag set,
    // so no stale flag survives.
    if (!u->placed && !IsSelectableDeadBody(u) && !u->selected) return;
    SetUnitSelected(u, false);
    // Without this, an earlier leader would still win ties in the next selection.
    SelectedAt(u) = 0;
  });
  s.leader = nullptr;
  s.sole = nullptr;
  s.count = 0;
  for (TSelectionGroup& g : s.groups) g.recalled = false;
  RefreshSelection();
}

void PropagateBuildingSelection(pjednotka building) {
  // Only buildings of kind 3 carry their flag over to the linked extensions.
  if (!IsBuildingUnit(building) || BuildingKindOf(building) != 3) return;
  for (pjednotka e : building->building.linkedExtensions)
    if (e) SetUnitSelected(e, building->selected);
}

// Spreads a selection between a unit and what it is in or holds. ownChange says that the unit's
// own flag was just changed on purpose and should win over its contents.
void PropagateSelection(pjednotka u, bool ownChange, bool shiftHeld) {
  using namespace selection;
  if (!u) return;
  // A vehicle takes over its occupant's flag in both directions. With a building, a selected
  // person selects it, while an unselected person in a selected building is selected too, unless
  // Shift is held.
  if (pjednotka c = ContainerOf(u)) {
    if (u->selected || IsVehicleUnit(c))
      SetUnitSelected(c, u->selected);
    else if (IsBuildingUnit(c) && c->selected && !shiftHeld)
      SetUnitSelected(u, true);
    return;
  }
  if (IsVehicleUnit(u)) {
    // Only selecting reaches the driver; an unselected vehicle leaves the driver's flag alone.
    if (u->selected && u->vehicle.driver) SetUnitSelected(u->vehicle.driver, true);
    return;
  }
  if (!IsBuildingUnit(u) || shiftHeld) return;
  const auto inside = [&] {
    std::vector<pjednotka> v;
    for (int i = 0; i < u->building.insideCount && i < 16; ++i)
      if (u->building.inside[i]) v.push_back(u->building.inside[i]);
    if (u->building.mason) v.push_back(u->building.mason);
    return v;
  }();
  // On the building's own change its flag is first pushed to everyone inside. After that the
  // people decide, as when this runs for a refresh.
  if (ownChange)
    for (pjednotka h : inside) SetUnitSelected(h, u->selected);
  // One selected occupant is enough to select the building. With none selected it is deselected,
  // unless it leads; an empty building keeps its flag.
  bool anyInside = false;
  for (pjednotka h : inside) anyInside = anyInside || h->selected;
  if (anyInside) SetUnitSelected(u, true);
  else if (u != Selection().leader && !inside.empty()) SetUnitSelected(u, false);
  PropagateBuildingSelection(u);
}

void RefreshSelection() {
  using namespace selection;
  TSelectionState& s = Selection();
  // Runs before the comparison below so that flags changed through the leader are noticed in the
  // same pass.
  PropagateSelection(s.leader, false, false);
  bool changed = false;
  ForEachUnit([&](pjednotka u) {
    const size_t id = static_cast<size_t>(u->id);
    const bool now = u->placed && u->selected;
    // lastKnown holds the flags of the previous refresh, so only units that changed go further.
    if (id > kMaxUnits || now == s.lastKnown[id]) return;
    // The roll comes last in the test, so a random number is drawn only for a newly selected
    // person of the local side. Values 0 to 6 of 100 speak, which is 7 percent.
    if (now && u->side == LocalSide() && IsPersonUnit(u) && InterfaceRandom(100) < 7) Speak(u, 0);
    s.lastKnown[id] = now;
    changed = true;
  });
  // Leaders are compared by number, so refreshing with the same leader makes no second sound.
  // People other than class 8 speak in 80 percent of the cases.
  if (s.leader && s.leader->id != s.lastLeaderNumber) {
    if (IsPersonUnit(s.leader)) {
      if (GetHumanClassType(s.leader) != 8 && InterfaceRandom(100) < 80) Speak(s.leader, 0);
    } else if (SelectionHooks.leaderSound) {
      SelectionHooks.leaderSound(s.leader);
    }
    s.lastLeaderNumber = s.leader->id;
  } else if (!s.leader && s.lastLeaderNumber != 0) {
    // The former leader is looked up by number because its record may be gone by now.
    if (pjednotka old = UnitById(s.lastLeaderNumber); old && SelectionHooks.stopUnitSounds) SelectionHooks.stopUnitSounds(old);
    s.lastLeaderNumber = 0;
  }
  if (changed && SelectionHooks.commandPanelChanged) SelectionHooks.commandPanelChanged();
  // Called on every refresh, even when nothing changed. A leader who is inside something is
  // replaced by the container.
  if (SelectionHooks.showFactoryChoices) {
    pjednotka shown = s.leader;
    if (pjednotka c = ContainerOf(s.leader)) shown = c;
    // A factory's extension shows, and orders, its factory's choices.
    if (pjednotka f = ExtensionFactory(shown)) shown = f;
    SelectionHooks.showFactoryChoices(shown);
  }
}

void SelectSameKind(pjednotka u, bool wholeMap, uint8_t shift) {
  using namespace selection;
  TSelectionState& s = Selection();
  if (!u || u->side != LocalSide()) return;
  // A single foreign unit that is being looked at is not mixed with own units.
  if (s.sole && s.sole->side != LocalSide()) return;
  // Speak stays silent while this is set. It is cleared before the refresh below, which may speak
  // again.
  s.bulkSelection = true;
  ForEachUnit([&](pjednotka v) {
    // Units inside something count only when the whole map is searched; otherwise a unit must be
    // drawn within the view.
    if (!v->placed && !InsideSomething(v)) return;
    if (v->side != LocalSide() || !IsSameUnitKind(u, v) || !IsUnitCommandableLocally(v)) return;
    if (!wholeMap && (InsideSomething(v) || !InsideView(v))) return;
    SetUnitSelected(v, true);
    if (IsBuildingUnit(u)) PropagateBuildingSelection(v);
  });
  s.bulkSelection = false;
  // Without Shift the clicked unit joins in any case and leads if it can be commanded. With Shift
  // the present leader is left alone.
  if (!(shift & kShiftBit)) {
    SetUnitSelected(u, true);
    if (IsUnitCommandableLocally(u)) SetSelectionLeader(u);
  }
  RefreshSelection();
}

bool IsSameUnitKind(const tclovek* a, const tclovek* b) {
  using namespace selection;
  if (!a || !b || a->kind != b->kind) return false;
  if (IsPersonUnit(a)) return a->person.class_ == b->person.class_;
  if (IsBuildingUnit(a)) {
    const int32_t k = BuildingKindOf(a);
    // Only kinds 31 to 33 can match; two buildings of any other kind are never the same here.
    return k >= 31 && k <= 33 && BuildingKindOf(b) == k;
  }
  if (!IsVehicleUnit(a)) return false;
  const int32_t w1 = a->vehicle.weapon, w2 = b->vehicle.weapon;
  // Only b is tested, so the order of the arguments matters: a is the model and b the candidate.
  if (!IsUnitUsable(b) || w2 == 8 || w2 == 48) return false;
  // These three weapons match nothing but themselves.
  if (w1 == 10 || w1 == 29 || w1 == 49 || w2 == 10 || w2 == 29 || w2 == 49) return w1 == w2;
  const int32_t g1 = WeaponGroup(w1), g2 = WeaponGroup(w2);
  // If just one of the weapons has a group, the other's -1 makes them differ. Vehicles where
  // neither has one are compared by whether they are armed.
  if (g1 >= 0 || g2 >= 0) return g1 == g2;
  return IsArmedVehicle(a) == IsArmedVehicle(b);
}

void ClickSelectUnit(pjednotka u, uint8_t shift, bool wholeMap) {
  using namespace selection;
  TSelectionState& s = Selection();
  if (!u) return;
  const bool withShift = shift & kShiftBit, withCtrl = shift & kCtrlBit;
  // A dead body is always selected alone and gets no leader, whatever keys are held.
  if (IsSelectableDeadBody(u)) {
    DeselectAllUnits();
    SetUnitSelected(u, true);
    RefreshSelection();
    return;
  }
  if (withShift && s.sole && s.sole->side != LocalSide()) return;
  // A double click needs a leader, which the first click has normally set; without one it is
  // handled as a single click.
  if (s.leader && (shift & kDoubleClickBit)) {
    if (!withShift) DeselectAllUnits();
    SelectSameKind(u, wholeMap, shift);
    return;
  }
  const bool commandable = IsUnitCommandableLocally(u);
  const int32_t kind = BuildingKindOf(u);
  if (withShift && !commandable) return;
  // Ctrl works only on a unit that is already selected, and then makes it the leader without
  // clearing the others.
  if (withCtrl && !u->selected) return;
  if (withShift && IsBuildingUnit(u) && (kind < 31 || kind > 33)) return;
  // Even with Shift or Ctrl the old selection goes when a building leads and the clicked person
  // isn't inside it.
  if ((!withShift && !withCtrl) ||
      (IsBuildingUnit(s.leader) && IsPersonUnit(u) && ContainerOf(u) != s.leader))
    DeselectAllUnits();
  if (commandable) {
    SetUnitSelected(u, withShift ? !u->selected : true);
    if (withShift) {
      // Shift may just have switched the leader off, so another one has to be found.
      if (!s.leader || !s.leader->selected) PickSelectionLeader();
    } else {
      SetSelectionLeader(u);
    }
  } else if (!withShift && !withCtrl) {
    // A unit that can't be commanded is shown as selected but doesn't become leader.
    SetUnitSelected(u, true);
  }
  if (IsFriendOfLocalSide(u)) {
    PropagateSelection(u, true, withShift);
    // Spreading the flags can deselect the leader, so this is checked again after it.
    if (u->side == LocalSide() && (!s.leader || !s.leader->selected)) PickSelectionLeader();
  }
  RefreshSelection();
}

void SelectUnitsInRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  using namespace selection;
  // The corners may come in any order, as a drag can go in any direction.
  const int32_t l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  ForEachUnit([&](pjednotka u) {
    if (!u->placed || IsBuildingUnit(u) || InsideSomething(u) || !IsUnitCommandableLocally(u)) return;
    int32_t x = 0, y = 0;
    UnitDrawnPoint(u, x, y);
    if (x <= l || x >= r || y <= t || y >= b) return;
    // The flag is toggled, not set: a second rectangle over the same units removes them. Nothing
    // is cleared first, so that is left to the caller.
    SetUnitSelected(u, !u->selected);
    if (IsVehicleUnit(u) && u->vehicle.driver) SetUnitSelected(u->vehicle.driver, u->selected);
  });
  PickSelectionLeader();
  RefreshSelection();
}

int32_t CountSelectedUnits() {
  int32_t n = 0;
  // Counted from the table, so selected units that aren't placed are left out, unlike in the
  // state's own count.
  selection::ForEachUnit([&](pjednotka u) { n += u->placed && u->selected; });
  return n;
}

std::vector<int32_t> SelectedUnitsLeaderFirst() {
  std::vector<int32_t> ids;
  const pjednotka leader = Selection().leader;
  // The leader is listed without testing its flag or place; the loop skips it so that it appears
  // once.
  if (leader) ids.push_back(leader->id);
  selection::ForEachUnit([&](pjednotka u) {
    if (u != leader && u->placed && u->selected) ids.push_back(u->id);
  });
  return ids;
}

// ---- history ----

bool SelectionDiffersFromHistory() {
  using namespace selection;
  const TSelectionState& s = Selection();
  // Position 0 means that nothing has been recorded yet.
  if (s.historyPosition == 0) return true;
  const TSelectionSnapshot& snap = s.history[static_cast<size_t>(s.historyPosition)];
  if (snap.leader != (s.leader ? s.leader->id : 0)) return true;
  std::vector<bool> in(kMaxUnits + 1, false);
  for (const auto& [id, record] : snap.units) {
    const pjednotka u = UnitById(id);
    // The record must be the same as well as the number, since a number can be given to a new
    // unit.
    if (!u || u != record || !u->placed || !u->selected) return true;
    in[static_cast<size_t>(id)] = true;
  }
  bool differs = false;
  ForEachUnit([&](pjednotka u) {
    // The other direction: a selected unit missing from the snapshot. Units that
    // PushSelectionHistory would leave out for their kind are no difference.
    if (u->placed && u->selected && !in[static_cast<size_t>(u->id)] && SameBuildingness(u, s.leader)) differs = true;
  });
  return differs;
}

// Every selection is recorded, not only a sole selected unit.
void PushSelectionHistory() {
  using namespace selection;
  TSelectionState& s = Selection();
  if (s.count <= 0 && !s.leader) return;
  if (!SelectionDiffersFromHistory()) return;
  // Snapshots use places 1 to 10. When full, 2 moves to 1, 3 to 2 and so on, the position drops to
  // 9, and the increment below brings it back to 10 for the new one.
  if (s.historyPosition == 10) {
    std::rotate(s.history.begin() + 1, s.history.begin() + 2, s.history.end());
    --s.historyPosition;
    --s.historyTop;
  }
  ++s.historyPosition;
  TSelectionSnapshot& snap = s.history[static_cast<size_t>(s.historyPosition)];
  snap = TSelectionSnapshot{};
  ForEachUnit([&](pjednotka u) {
    if (snap.units.size() < 255 && u->placed && u->selected && SameBuildingness(u, s.leader))
      snap.units.emplace_back(u->id, u);
  });
  // Nothing that fits the leader was selected, so the step forward is taken back.
  if (snap.units.empty()) {
    --s.historyPosition;
    return;
  }
  snap.leader = s.leader ? s.leader->id : 0;
  snap.leaderRecord = s.leader;
  // A new snapshot ends the redo chain: anything beyond this position can't be reached any more.
  s.historyTop = s.historyPosition;
  if (snap.leader != s.lastPushedLeader) {
    s.lastPushedLeader = snap.leader;
    if (SelectionHooks.leaderEvent) SelectionHooks.leaderEvent(snap.leader);
  }
}

void RestoreSelectionSnapshot(int32_t n) {
  TSelectionState& s = Selection();
  if (n < 1 || n > s.historyTop) return;
  // Copied, so that it stays whole whatever the hooks called by DeselectAllUnits do to the
  // history.
  const TSelectionSnapshot snap = s.history[static_cast<size_t>(n)];
  DeselectAllUnits();
  for (const auto& [id, record] : snap.units) {
    const pjednotka u = UnitById(id);
    if (u && record && u == record && u->placed) SetUnitSelected(u, true);
  }
  const pjednotka leader = UnitById(snap.leader);
  // A snapshot whose leader is missing or replaced restores its units without a leader. One that
  // is there but can't be commanded gives way to the best of the restored units.
  if (leader && snap.leaderRecord && leader == snap.leaderRecord) {
    if (IsUnitCommandableLocally(leader) && leader->side == LocalSide()) SetSelectionLeader(leader);
    else PickSelectionLeader();
  }
  RefreshSelection();
}

void StepSelectionHistoryBack() {
  TSelectionState& s = Selection();
  if (s.historyPosition <= 0) return;
  // The current selection is the snapshot at the position: undo goes one further back.
  if (s.historyPosition > 1 && !SelectionDiffersFromHistory()) --s.historyPosition;
  // If the selection has changed since the snapshot, the position stays and this brings the
  // snapshot itself back. At position 3 the first step then restores 3 and the next one 2.
  RestoreSelectionSnapshot(s.historyPosition);
}

void StepSelectionHistoryForward() {
  TSelectionState& s = Selection();
  if (s.historyPosition >= s.historyTop) return;
  ++s.historyPosition;
  RestoreSelectionSnapshot(s.historyPosition);
}

// ---- groups ----

void InitSelectionGroups() {
  TSelectionState& s = Selection();
  for (int32_t n = 0; n < 10; ++n) s.groups[static_cast<size_t>(n)] = TSelectionGroup{n, {}, false};
}

void ClearSelectionGroups() {
  InitSelectionGroups();
  Selection().leader = nullptr;
}

void StoreSelectionGroup(int32_t n) {
  using namespace selection;
  if (n < 0 || n > 9) return;
  TSelectionState& s = Selection();
  TSelectionGroup& g = s.groups[static_cast<size_t>(n)];
  g.units.clear();
  g.recalled = true;
  // Without a leader the group ends up empty, so storing then erases it.
  if (!s.leader) return;
  // The leader goes first because RecallSelectionGroup takes the front entry as its candidate for
  // leader.
  g.units.push_back(static_cast<int16_t>(s.leader->id));
  ForEachUnit([&](pjednotka u) {
    if (u != s.leader && u->placed && u->selected && SameBuildingness(u, s.leader))
      g.units.push_back(static_cast<int16_t>(u->id));
  });
}

void RecallSelectionGroup(int32_t n) {
  if (n < 0 || n > 9) return;
  TSelectionState& s = Selection();
  TSelectionGroup& g = s.groups[static_cast<size_t>(n)];
  if (g.units.empty()) return;
  g.recalled = true;
  for (int16_t id : g.units) {
    const pjednotka u = UnitById(id);
    // Members that are gone or now belong to another side are skipped but stay in the group.
    if (!u || u->side != LocalSide()) continue;
    // Adds to the current selection; clearing it first is up to the caller.
    SetUnitSelected(u, true);
    if (IsFriendOfLocalSide(u)) PropagateSelection(u, true, false);
  }
  // An existing leader is kept. Otherwise the group's first unit leads if it is ready, or else the
  // best of all selected.
  if (!s.leader) {
    const pjednotka first = UnitById(g.units.front());
    if (first && first->side == LocalSide() && IsUnitCombatReady(first)) SetSelectionLeader(first);
    else PickSelectionLeader();
  }
  RefreshSelection();
}

void RemoveGroupFromSelection(int32_t n) {
  if (n < 0 || n > 9) return;
  TSelectionState& s = Selection();
  TSelectionGroup& g = s.groups[static_cast<size_t>(n)];
  if (g.units.empty()) return;
  g.recalled = false;
  for (int16_t id : g.units)
    if (pjednotka u = UnitById(id)) SetUnitSelected(u, false);
  // The leader may have been in the group, in which case another selected unit takes over.
  if (!s.leader || !s.leader->selected) PickSelectionLeader();
  RefreshSelection();
}

void AddSelectionToGroup(int32_t n) {
  using namespace selection;
  if (n < 0 || n > 9) return;
  TSelectionState& s = Selection();
  if (!s.leader) return;
  TSelectionGroup& g = s.groups[static_cast<size_t>(n)];
  if (g.units.empty()) {
    StoreSelectionGroup(n);
    return;
  }
  // The merge marks the group's members beside the selection instead of changing the selection.
  std::vector<bool> member(kMaxUnits + 1, false);
  for (int16_t id : g.units)
    if (id >= 1 && id <= kMaxUnits) member[static_cast<size_t>(id)] = true;
  const pjednotka first = UnitById(g.units.front());
  // The group keeps its own first unit at the front; the present leader replaces it only when that
  // unit is gone.
  const pjednotka head = first ? first : s.leader;
  std::vector<int16_t> merged{static_cast<int16_t>(head->id)};
  // One pass over the table adds each unit once. A group of 7 and 3 merged with a selection of 3
  // and 12 becomes 7, 3, 12. Members that aren't placed drop out here.
  ForEachUnit([&](pjednotka u) {
    if (u != head && u->placed && (member[static_cast<size_t>(u->id)] || u->selected))
      merged.push_back(static_cast<int16_t>(u->id));
  });
  g.units = std::move(merged);
  g.recalled = true;
}

bool GroupCentre(int32_t n, int32_t& col, int32_t& row) {
  if (n < 0 || n > 9) return false;
  int64_t sx = 0, sy = 0, count = 0;
  for (int16_t id : Selection().groups[static_cast<size_t>(n)].units)
    if (const pjednotka u = UnitById(id)) {
      sx += u->x;
      sy += u->y;
      ++count;
    }
  // Guards the division when no member exists any more. The means are cut to whole cells: columns
  // 10 and 13 give 11.
  if (count == 0) return false;
  col = static_cast<int32_t>(sx / count);
  row = static_cast<int32_t>(sy / count);
  return IsHexOnMap(col, row);
}

void CentreViewOnGroup(int32_t n) {
  int32_t col = 0, row = 0;
  if (!GroupCentre(n, col, row)) return;
  int sx = 0, sy = 0;
  HexToScreen(col, row, sx, sy);
  // Half the view is taken off so that the cell lands in the middle; near the map's edge
  // ClampViewport may shift it.
  ViewOrigin = {sx - ViewSize.width / 2, sy - ViewSize.height / 2};
  ClampViewport();
}

void OnUnitDestroyedSelection(pjednotka u) {
  if (!u) return;
  TSelectionState& s = Selection();
  const bool wasLeader = s.leader == u;
  if (wasLeader) s.leader = nullptr;
  // The unit is deselected before a new leader is picked, so the dying unit can't be chosen again.
  SetUnitSelected(u, false);
  if (s.sole == u) s.sole = nullptr;
  if (wasLeader) PickSelectionLeader();
  // A record made later in the same slot, even at the same address, is not the one the
  // snapshots named.
  for (TSelectionSnapshot& snap : s.history) {
    // The entries keep their number but lose the record, which no unit can match, so a restore
    // passes over them.
    for (auto& entry : snap.units)
      if (entry.second == u) entry.second = nullptr;
    if (snap.leaderRecord == u) snap.leaderRecord = nullptr;
  }
}

// ---- formation ----

bool BuildFormation(TFormation& out) {
  using namespace selection;
  out.clear();
  const pjednotka leader = Selection().leader;
  if (!leader) return false;
  // The leader is the first entry with offset 0, 0; all other offsets are measured from its cell.
  // Units inside something hold no place of their own and are left out.
  out.push_back({leader->id, 0, 0});
  ForEachUnit([&](pjednotka u) {
    if (u == leader || !u->placed || !u->selected || InsideSomething(u)) return;
    out.push_back({u->id, u->x - leader->x, u->y - leader->y});
  });
  return true;
}

void RotateFormation(TFormation& f, int32_t step) {
  if (f.size() < 2) return;
  // The four tables are the 2 by 2 matrices for turns by sixths on the hex grid. An offset of (1,
  // 0) becomes (1, 1) after one step, (0, 1) after two and (-1, 0) after three.
  static constexpr int32_t kA[6] = {1, 1, 0, -1, -1, 0}, kB[6] = {0, -1, -1, 0, 1, 1};
  static constexpr int32_t kC[6] = {0, 1, 1, 0, -1, -1}, kD[6] = {1, 0, -1, -1, 0, 1};
  // Brings any step into 0 to 5, negative ones too: -1 becomes 5.
  const int32_t k = ((step % 6) + 6) % 6;
  for (size_t i = 1; i < f.size(); ++i) {
    // Both old offsets are saved first, because the second formula still needs the dx that the
    // first one overwrites.
    const int32_t dx = f[i].dx, dy = f[i].dy;
    f[i].dx = kA[k] * dx + kB[k] * dy;
    f[i].dy = kC[k] * dx + kD[k] * dy;
  }
}

}  // namespace zk
