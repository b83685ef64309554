// The pieces of the lock-step exchange that both ends share: the tag of a command, the text of a
// tick that holds several commands, the host's tick history and the packing of ticks into tick
// data datagrams.
#pragma once
#include "engine/multiplayer/MProtocol.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zk::mp {

// Tag: bits 28..31 the giving player's index + 1, bits 0..27 that player's command number.
constexpr int32_t kTagPlayerShift = 28;
constexpr int32_t kTagNumberMask = 0x0FFFFFFF;
int32_t MakeTag(int32_t playerIndex, int32_t number);
// The player index of a tag: -1 for a tag without a player (0) or with one outside 0..11.
int32_t TagPlayer(int32_t tag);
inline int32_t TagNumber(int32_t tag) { return tag & kTagNumberMask; }

// One command of a tick.
struct TTickCommand {
  int32_t tag = 0, time = 0;
  std::string text;
  bool hasAuth = false;
  TOrderAuth auth{};
};

// The character that separates the commands of a tick's text.
constexpr char kCommandSeparator = '\x01';
// A tick's text: the first command's text, then for each further one the separator, its tag and
// time (4 bytes each, little-endian) and its text.
std::string JoinTickText(const std::vector<TTickCommand>& commands);
// The commands of a tick entry, each with its signature when the entry has them; false when
// the text is damaged (a separator without the 8 bytes behind it). The pieces before the damage
// are still returned.
bool SplitTickText(const TTickEntry& entry, std::vector<TTickCommand>& commands);
// Whether a command of `length` characters still fits behind a tick text of `current` characters.
inline bool FitsInTick(size_t current, size_t length) { return current + 9 + length < 255; }
// The commands one tick holds at most: their signatures must fit into one datagram beside the
// longest text.
constexpr size_t kMaxTickCommands = (kTickDataPayloadBytes - 255 - 9 - 1) / (kOrderAuthBytes + 1);

// The orders of one player that may wait at once: for room in a tick at the host, and for their
// tick at the player (so an honest player's orders never find the host's room for them full).
constexpr size_t kMaxPendingOrders = 32;

// The host's tick history: a ring of 2000 ticks; entry i holds tick base + i.
class TTickHistory {
 public:
  static constexpr size_t kCapacity = 2000;
  struct TEntry {
    TTickEntry tick;
    bool sent = false;
  };
  void Clear(int32_t base = 0);
  bool Empty() const { return entries_.empty(); }
  int32_t Base() const { return base_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // The first tick behind the newest entry.
  int32_t End() const { return base_ + Count(); }
  bool Holds(int32_t tick) const { return tick >= base_ && tick < End(); }
  TEntry& At(int32_t tick) { return entries_[static_cast<size_t>(tick - base_)]; }
  // Puts a command into the earliest tick not yet sent that has room (a new one when needed).
  void AddCommand(const TTickCommand& c);
  // Appends a whole tick (a migration host rebuilding its history).
  void Append(const TTickEntry& t);
  // Adds empty ticks until `end` is the first tick behind the newest.
  void ExtendTo(int32_t end);

 private:
  void Push(const TTickEntry& t);
  std::deque<TEntry> entries_;
  int32_t base_ = 0;
};

// The tick data datagrams that carry ticks first..last of the history (marked sent), each with
// at most 350 bytes of entries.
std::vector<TTickData> PackTicks(TTickHistory& history, int32_t first, int32_t last);

}  // namespace zk::mp
