// The multiplayer check value over the deterministic game state, and the ring of state lines
// written to the log when the peers disagree.
//
// The value covers only what every machine simulates alike: the random streams that drawing,
// sound, the faces and the interface draw from are left out, and so is every unit field that the
// drawing, the sound or the local player's selection changes.
#pragma once
#include "engine/foundation/UHookSlots.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct tclovek;

// What the check needs of the session and of unit behaviour; filled at start-up.
struct TSyncLogHooks {
  int32_t (*currentTick)() = nullptr;
  // The path-search budget and the unit loop's two counters ("first", "specs").
  void (*unitLoopValues)(int32_t& budget, int32_t& first, int32_t& specs) = nullptr;
  // The task codes of a unit's queue, in order.
  void (*taskCodes)(const tclovek* unit, std::string& codes) = nullptr;
  // Queues or sends an order text as the given player.
  void (*sendOrder)(std::string_view text, int32_t sender) = nullptr;
};
extern TSyncLogHooks SyncLogHooks;
THookSlots SyncLogHookSlots();

constexpr int32_t kSyncRingLines = 10000;
constexpr int32_t kSyncCheckPeriod = 20;

// The random streams left out of the check value (1..22).
bool SyncExcludedStream(int stream);

// Once a game tick while the multiplayer flag is set: the check report every 20 ticks (at tick
// mod 20 = 5), then this tick's state lines.
void SyncLogTick();
// Reports the check value of this tick to every player.
void SendSyncCheck();
uint32_t SyncCheckValue();
// Writes the ring to log channel 11, oldest line first, and empties it.
void DumpSyncLog();

// The state lines of the current tick (each "tick: ..."), as the ring keeps them.
std::vector<std::string> SyncStateLines();
// Lines in the ring (tests), and emptying it (session start).
int32_t SyncLogLineCount();
void ClearSyncLog();

}  // namespace zk
