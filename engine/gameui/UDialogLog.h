// The running mission's dialogue log as the interface writes it: every line of dialogue, every
// script question with its answers, every hint text and every message, in order of arrival (the
// session keeps the entries, which a save carries), and the jump from an entry to the unit or
// place it is about.
#pragma once
#include <cstdint>
#include <string>

#include "engine/world/UUnitTable.h"

namespace zk {

// Entry kinds (the message log's colours and filters).
enum TDialogLogKind : uint8_t {
  kLogDialogue = 0,
  kLogHint = 1,
  kLogSighting = 2,
  kLogResearch = 3,
  kLogBuilding = 4,
  kLogVehicle = 5,
  kLogUnitTask = 6,
  kLogExperience = 7,
  kLogQuestion = 8,
  kLogOption = 9,
  kLogChosenOption = 10,
  kLogDestroyed = 11,
  kLogTamed = 12,
};
// What a jump to an entry does: nothing; centre on the unit; centre on the position; select the
// unit alone and centre on it; nothing (the separator line).
enum TDialogJumpKind : uint8_t { kJumpNone = 0, kJumpUnit = 1, kJumpPlace = 2, kJumpSelectUnit = 3, kJumpSeparator = 4 };

// The entries the log keeps at most; when it is full the oldest quarter goes at once.
constexpr size_t kMaxDialogLogEntries = 4000;

// Appends an entry: with a unit it points at the unit (x and y unused), else at (x, y). An entry
// about a unit of another side than the local player's is dropped unless it is a dialogue line.
void AddDialogLogEntry(const tclovek* unit, const std::u16string& text, uint8_t kind, uint8_t jumpKind, int32_t x,
                       int32_t y);
// The last entry is a separator line (a spoken line then gets no separator of its own).
bool DialogLogSeparated();
// Acts on the entry at that position (an index outside the log does nothing): a hint's text is
// shown again in a one-button query; then the view is centred on the entry's unit (selecting it
// alone for a unit's task message) or place, when it still exists on the map.
void JumpToDialogLogEntry(int32_t index);
// The running mission's title, coordinates and briefing as the loading screen showed them, and a
// blank separator.
void AddTitleDialogEntries();

// Fills the world's, behaviour's, the script's and the session's dialogue log slots
// and the message log's jump.
void InstallDialogLogJoins();

}  // namespace zk
