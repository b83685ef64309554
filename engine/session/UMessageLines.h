// The message lines of the game screen and the settling of a failed multiplayer check.
#pragma once
#include "engine/foundation/PLang.h"
#include "engine/foundation/UHookSlots.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// One element of the script's display_strings: its text and its integer value.
struct TMessageElement {
  std::u16string text;
  int32_t number = 0;
};

// What the message lines and the check settling need of the mission script and the display; the
// script fills its slots at start-up, the display the dump of the state log.
struct TMessageLineHooks {
  // The elements of display_strings, made a list; empty without a script.
  void (*displayStrings)(std::vector<TMessageElement>& out) = nullptr;
  // mission_result := [10, ""], as YouLostInMultiplayer sets it.
  void (*lostInMultiplayer)() = nullptr;
  // Writes the synchronization state log.
  void (*dumpSyncLog)() = nullptr;
};
extern TMessageLineHooks MessageLineHooks;
THookSlots MessageLineHookSlots();

// The templates of "Texts\Counters.wri": a key line followed by its template line.
TUnicodeStringList& CounterTexts();
// Reads "Texts\Counters.wri" into CounterTexts (a missing file leaves the list empty).
void LoadCounterTexts();

// The longest message line; a longer expansion is cut.
constexpr size_t kMaxMessageLineLength = 512;

void UpdateMessageLines();
// Expands the template of key (without its "#") with the elements after cursor as arguments;
// cursor ends on the last element consumed.
std::u16string ExpandMessageLine(const std::u16string& key, const std::vector<TMessageElement>& elements,
                                 size_t& cursor);
void CheckMultiplayerSync();
// The state log was written for the pending check; cleared when a check is settled in the local
// player's favour.
bool& SyncLogWritten();
// The clock text of a tick count at 35 ticks a second ("2:00", "1:00:01", "-0:02").
std::string FormatGameTime(int32_t ticks);

}  // namespace zk
