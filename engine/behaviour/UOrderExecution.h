// The order decoder: an order text taken from the lock-step queue becomes entries of the task
// queues of the units it names. The sender is the player who sent the text (or the game itself).
//
// Every machine of a multiplayer game decodes the same texts in the same tick, so the decoder
// reads only the world, the tick and the text; the one random draw (whether a unit voices its
// acknowledgement) comes from the interface stream 7.
//
// A player commands only the units of the player's own side: an order from a player for a unit
// of another side, a side relation or side option for another side, or a check report for
// another player's slot is dropped as a whole and logged. Orders of the game itself (scripts,
// commanders, the session: sender kOrderFromGame) are obeyed for every side.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/world/UUnitTable.h"

namespace zk {

void ExecuteCommandString(std::string_view text, int32_t sender);

// Order texts decoded and refused since the world was cleared: malformed texts and texts a
// player was not entitled to send.
int32_t RefusedCommandCount();
void ResetOrderExecution();

// The side whose units sender commands: -1 for the game itself (every side), 0 when the sender
// commands none. In a single-player game every player sender is the local player; in a
// multiplayer game player n is entry n - 1 of the session's player list.
int32_t SideOfOrderSender(int32_t sender);

// One record of the check values reported for one check tick, newest first.
struct CheckRecord {
  int32_t checkTick = 0;
  uint8_t reported[8] = {};
  uint32_t value[8] = {};
  CheckRecord* next = nullptr;
};

// The records still being collected, and the check that failed or expired (none while all is
// well; the synchronization test settles and clears it).
CheckRecord* CheckRecords();
CheckRecord* PendingCheck();
void ClearPendingCheck();
// Makes the first record that has waited too long for a report the pending check (each tick, so
// that a report that never comes is found without another report of its tick).
void ExpireCheckRecords();
// The pending check is settled: its record is freed, so it cannot expire again.
void SettlePendingCheck();
// Frees every record and the pending check (session start and end).
void ClearCheckRecords();
// Player slot 0..7 takes part in the running game (the hook, else the session's player list).
bool PlayerSlotActive(int32_t slot);

// Per-side behaviour switches 0..13, changed by the order "o" for units that follow their side.
extern uint8_t SideBehaviourSwitches[9][14];

// What the decoder and the unit operations beside it tell the subsystems above; every hook
// defaults to nothing. The session, the script and the interface fill them in at start-up.
struct TOrderHooks {
  // A script event with its integer arguments.
  void (*raiseScriptEvent)(int32_t event, const int32_t* args, int32_t count) = nullptr;
  // The unit voices the exclamation of a situation (1 an order, 3 a group move) for a task code.
  void (*playExclamation)(int32_t situation, pjednotka unit, int32_t taskCode) = nullptr;
  // The selection's leader, none when nobody leads.
  pjednotka (*selectionLeader)() = nullptr;
  void (*setSelectionLeader)(pjednotka unit) = nullptr;
  void (*setUnitSelected)(pjednotka unit, bool selected) = nullptr;
  void (*selectionChanged)() = nullptr;
  // The interface's panel-refresh flags (the first, or both).
  void (*panelRefresh)(bool both) = nullptr;
  // A hint with a text number, its life, kind and unit; a text shown to a side for a time.
  void (*addHint)(int32_t text, int32_t lifeMs, int32_t kind, int32_t unitId) = nullptr;
  void (*showTextToSide)(int32_t side, int32_t text, int32_t ms) = nullptr;
  // Side tables owned by the session: the allied-victory flag, the four side options (150, 152,
  // 153, 154).
  void (*setAlliedVictory)(int32_t side, bool on) = nullptr;
  void (*setSideOption)(int32_t side, int32_t option, bool on) = nullptr;
  // Player slots 0..7 of the running game and their names (for the synchronization log line);
  // without a hook the session's player list decides.
  bool (*playerSlotActive)(int32_t slot) = nullptr;
  // Colours of a unit re-applied after a side change; its portrait set moved to a new identifier;
  // the picture buckets told that one unit stands for another (none: removed).
  void (*reapplyColours)(pjednotka unit) = nullptr;
  void (*movePortrait)(int32_t oldId, int32_t newId) = nullptr;
  void (*replacePictures)(pjednotka oldUnit, pjednotka newUnit) = nullptr;
  // Side statistics: an event of a side with a value (2 lost by capture, 4 captured).
  void (*sideStatEvent)(int32_t kind, int32_t side, int32_t value) = nullptr;
  // The captor's commander is told of a capture; a move commander of a blocking unit.
  void (*commanderCapture)(pjednotka captor, pjednotka captured) = nullptr;
  void (*commanderBlocker)(int32_t commander, pjednotka requester, pjednotka blocker) = nullptr;
  // A move commander's blocked-unit field (kind 2 commanders only): the commander's kind, and
  // setting the field when it is empty.
  int32_t (*commanderKind)(int32_t commander) = nullptr;
  void (*commanderBlockedUnit)(int32_t commander, int32_t unitId) = nullptr;
  // Warp flashes of a teleport (kind 1 at the old hex, 2 at the new one).
  void (*warpFlash)(int32_t x, int32_t y, int32_t kind) = nullptr;
  // A player skipped the dialogue: the script's dialogue_skipped is set and DialogueSkipped raised.
  void (*dialogueSkipped)() = nullptr;
  // A player answered the script's question number `question` with option `option`.
  void (*queryAnswered)(int32_t question, int32_t option) = nullptr;
  // A player's choice of people on the script's selection screen number `question`.
  void (*selectionAnswered)(int32_t question, const int32_t* ids, int32_t count) = nullptr;
  // The people given another class on the open selection screen of a question, and the player
  // leaving the mission from that screen.
  void (*selectionClassChanged)(int32_t question, int32_t cls, const int32_t* ids, int32_t count) = nullptr;
  void (*selectionCancelled)(int32_t question) = nullptr;
};
extern TOrderHooks OrderHooks;
// The slots of the table for the hook listing.
THookSlots OrderHookSlots();
void ResetOrderHooks();

// The calls, doing nothing where no hook is set.
void OrderScriptEvent(int32_t event, std::initializer_list<int32_t> args);

// Acknowledgements of an order: only persons voice; forced voices at once, otherwise one draw
// below 100 from the interface stream decides. True when the unit voiced.
bool AcknowledgeOrder(pjednotka u, int32_t taskCode, bool forced);
bool AcknowledgeGroupMove(pjednotka u, int32_t taskCode, bool forced);

}  // namespace zk
