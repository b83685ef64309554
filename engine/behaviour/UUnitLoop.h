// The per-tick unit loop: the one entry through which the simulation advances every unit by one
// tick. It refills the path-search budget, rebuilds the per-side summary of the units, lets
// announced crates fall and arriving people appear, steps every placed unit in a rotating order,
// and runs the weapon pass. Everything here depends only on the world and the tick counter.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int32_t kSummaryDoubleLasers = 50;

// What the panels, the unit limits and the task interpreter read of a side's units, rebuilt at
// the start of every tick.
struct TSideTickSummary {
  bool hasOptoLab;
  bool hasComputerLab;
  bool hasSiberiumLab;
  bool hasBiologicalLab;
  bool hasFactory;
  bool selectedFree;
  bool selectedMode;
  bool crateWarning;   // local side only
  bool hasEvent24;     // local side only
  int32_t computerUnits;
  int32_t remoteUnits;
  int32_t specialists;
  bool nations[4];
  int32_t doubleLaserCount;
  pjednotka doubleLasers[kSummaryDoubleLasers];
};

extern TSideTickSummary SideTickSummary[9];
extern bool AnyDoubleLaser;
// The summary's flags by number, as the side's record gives them to the rules and the panels:
// 0 an opto laboratory (invisibility permitted), 1 computer, 2 siberite and 3 biological
// laboratories, 4 a workshop or factory (recycling and weapon changes permitted), 5 a selected
// unit free and 6 one holding, 7 a falling crate and 8 a scheduled hit of kind 24 known to the
// local side. False for a side outside 0..8 or a number outside 0..8.
bool SideSummaryFlag(int32_t side, int32_t n);
// The unit stepped first in the next tick, and the first unit of this tick's pass that wanted a
// path search while the budget was negative (0 none).
extern int32_t RoundRobinStart;
extern int32_t ResumeUnitId;

// What the loop tells the interface, the sound and the drawing; all of it optional. Script events,
// side statistics, portraits and commanders go the way of the order decoder's (`OrderHooks`).
struct TUnitLoopHooks {
  void (*takeStatSnapshot)(int32_t arg) = nullptr;
  // The selection leader and the remembered candidate of the interface.
  pjednotka (*selectionLeader)() = nullptr;
  pjednotka (*leaderCandidate)() = nullptr;
  void (*setSelectionLeader)(pjednotka u) = nullptr;
  void (*pickSelectionLeader)() = nullptr;
  void (*setUnitSelected)(pjednotka u, bool selected) = nullptr;
  void (*selectionInfoChanged)() = nullptr;
  void (*addHint)(int32_t text, int32_t kind, pjednotka u, int32_t lifeMs) = nullptr;
  void (*addDialogLogEntry)(int32_t kind, const std::u16string& text, int32_t x, int32_t y, pjednotka u) = nullptr;
  void (*playDetectionSound)() = nullptr;
  void (*playExclamation)(pjednotka u, int32_t kind, int32_t situation, bool flag) = nullptr;
  void (*playApemanYell)(pjednotka apeman) = nullptr;
  void (*startMaterializationEffect)(int32_t x, int32_t y, bool visible) = nullptr;
  void (*fogCrateHex)(pjednotka crate) = nullptr;
  void (*showFactoryChoices)(pjednotka building) = nullptr;
  void (*commandPanelChanged)() = nullptr;
  // Session: the script's stop_action and the hold-free mode of a side.
  bool (*stopAction)() = nullptr;
  bool (*holdFreeMode)(int32_t side) = nullptr;
  // The drawing's smoke of a damaged vehicle: the emission level (0 none, 1 light .. 4 heavy) and
  // the drift of the puffs already given off, once a step.
  void (*updateSmokeEmission)(pjednotka vehicle, int32_t level) = nullptr;
  void (*driftSmokePuffs)(pjednotka vehicle) = nullptr;
};
extern TUnitLoopHooks UnitLoopHooks;
void ResetUnitLoopHooks();
THookSlots UnitLoopHookSlots();

void RunUnitsTick();
// A new or loaded session: budget 0, the rotation from unit 1, turret buildings at rest.
void ResetUnitLoopState();
// Fuel use and solar recharge of one vehicle for one tick.
void TickVehicleFuel(pjednotka v);

// Small services of the loop used by the unit step as well.
bool LoopStopAction();
void LoopExclamation(pjednotka u, int32_t kind, int32_t situation, bool flag);
// The language text with that number, empty without a text table.
std::u16string LoopText(int32_t number);
void LoopScriptEvent(int32_t event, std::initializer_list<int32_t> args);

}  // namespace zk
