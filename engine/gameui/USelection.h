// Which units the local player has selected: the selection flag of every unit, the selection
// leader (the unit that acts for the selection and whose panels are shown), the sole selected
// unit, the ten selection groups, the ten-step selection history and the formation built from the
// selection. The selection is the local player's own: it changes no simulated value the check
// value covers, and its random chances (the units' acknowledgements) draw from the interface's own
// generator, never from a simulation stream.
#pragma once
#include "engine/world/UUnitTable.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace zk {

// The interface's own random numbers (exclamations, a building's first direction): 0..n-1.
int32_t InterfaceRandom(int32_t n);
void SeedInterfaceRandom(uint32_t seed);

// Shift-state bits of a mouse or key event.
enum : uint8_t {
  kShiftBit = 1,
  kAltBit = 2,
  kCtrlBit = 4,
  kLeftButtonBit = 8,
  kRightButtonBit = 16,
  kDoubleClickBit = 64,
};

struct TSelectionGroup {
  int32_t number = 0;
  std::vector<int16_t> units;  // empty: the group holds no list
  bool recalled = false;
};

struct TSelectionSnapshot {
  std::vector<std::pair<int32_t, const tclovek*>> units;  // number and the record it named
  int32_t leader = 0;
  const tclovek* leaderRecord = nullptr;
};

struct TSelectionState {
  pjednotka leader = nullptr;
  pjednotka sole = nullptr;
  int32_t count = 0;
  // The tick at which each unit last became leader (0 when the selection was cleared), with the
  // record it was stamped on, so that a new unit in the slot starts at 0.
  std::array<int32_t, kMaxUnits + 1> selectedAt{};
  std::array<const tclovek*, kMaxUnits + 1> stampedRecord{};
  std::array<bool, kMaxUnits + 1> lastKnown{};
  int32_t lastLeaderNumber = 0;
  int32_t lastPushedLeader = 0;
  bool bulkSelection = false;
  std::array<TSelectionGroup, 10> groups{};
  std::array<TSelectionSnapshot, 11> history{};  // positions 1..10
  int32_t historyPosition = 0, historyTop = 0;
};
TSelectionState& Selection();
// A clean selection state (tests, session start).
void ResetSelectionState();

// What the selection tells the rest of the interface and the sound; every slot may stay empty.
struct TSelectionHooks {
  // A person speaks (situation 0 on selection, 7 acknowledging a click).
  void (*speak)(pjednotka u, int32_t situation) = nullptr;
  // The selection sounds of a new leader (vehicles and buildings), and stopping them.
  void (*leaderSound)(pjednotka u) = nullptr;
  void (*stopUnitSounds)(pjednotka u) = nullptr;
  // The command panel must be rebuilt; the factory choices of a unit are to be shown.
  void (*commandPanelChanged)() = nullptr;
  void (*showFactoryChoices)(pjednotka u) = nullptr;
  // Script event 31 with the new leader after a history push.
  void (*leaderEvent)(int32_t unit) = nullptr;
  // The point where the unit is drawn in map pixels; empty: its hex's screen point.
  void (*drawnPoint)(const tclovek* u, int32_t& x, int32_t& y) = nullptr;
  // The game view's rectangle in map pixels (left, top, right, bottom).
  void (*viewRect)(int32_t& l, int32_t& t, int32_t& r, int32_t& b) = nullptr;
  // The mouse mode goes back to normal when the selection is cleared.
  void (*selectionCleared)() = nullptr;
  // The game variable mp_selectmsg: every change of a unit's selection is also sent as an order.
  bool (*sendSelectionOrders)() = nullptr;
};
extern TSelectionHooks SelectionHooks;

// The point where the unit is drawn (the hook, else its hex's screen point).
void UnitDrawnPoint(const tclovek* u, int32_t& x, int32_t& y);

int32_t SelectionPriority(const tclovek* u);
bool IsSelectableDeadBody(const tclovek* u);

void SetUnitSelected(pjednotka u, bool selected);
void SetSelectionLeader(pjednotka u);
void PickSelectionLeader();
void ClickSelectUnit(pjednotka u, uint8_t shift, bool wholeMap);
// Toggles the units whose drawn point lies strictly inside the rectangle (corners in any order).
void SelectUnitsInRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SelectSameKind(pjednotka u, bool wholeMap, uint8_t shift);
bool IsSameUnitKind(const tclovek* a, const tclovek* b);
void DeselectAllUnits();
void PropagateSelection(pjednotka u, bool ownChange, bool shiftHeld);
void PropagateBuildingSelection(pjednotka building);
void RefreshSelection();
int32_t CountSelectedUnits();
// The selected units of an order: the leader first, then every other placed selected unit in
// number order.
std::vector<int32_t> SelectedUnitsLeaderFirst();

// History.
void PushSelectionHistory();
bool SelectionDiffersFromHistory();
void RestoreSelectionSnapshot(int32_t n);
void StepSelectionHistoryBack();
void StepSelectionHistoryForward();

// Groups 0..9.
void InitSelectionGroups();
void ClearSelectionGroups();
void StoreSelectionGroup(int32_t n);
void RecallSelectionGroup(int32_t n);
void RemoveGroupFromSelection(int32_t n);
void AddSelectionToGroup(int32_t n);
// The view origin that centres the group's mean hex; false when the group has no existing unit or
// the hex is off the map.
bool GroupCentre(int32_t n, int32_t& col, int32_t& row);
void CentreViewOnGroup(int32_t n);

// The unit left the world: it is no longer selected or leader.
void OnUnitDestroyedSelection(pjednotka u);

// Formation: the leader first at (0, 0), then every other selected unit with its offset.
struct TFormationMember {
  int32_t unit = 0;
  int32_t dx = 0, dy = 0;
};
using TFormation = std::vector<TFormationMember>;
bool BuildFormation(TFormation& out);
void RotateFormation(TFormation& f, int32_t step);

}  // namespace zk
