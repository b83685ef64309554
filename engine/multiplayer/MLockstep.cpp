/*
 * Gathers player commands into numbered ticks and packs those into blocks of limited size.
 * AddCommand extends the newest tick until PackTicks marks it sent; later commands open a new one.
 * JoinTickText and SplitTickText are two halves of one text format and must change together.
 */
#include "engine/multiplayer/MLockstep.h"

namespace zk::mp {

// The player is stored plus one, so a tag of 0 belongs to nobody: TagPlayer(0) gives -1.
int32_t MakeTag(int32_t playerIndex, int32_t number) {
  return static_cast<int32_t>(static_cast<uint32_t>(playerIndex + 1) << kTagPlayerShift) | (number & kTagNumberMask);
}

int32_t TagPlayer(int32_t tag) {
  const int32_t player = static_cast<int32_t>(static_cast<uint32_t>(tag) >> kTagPlayerShift) - 1;
  return player >= 0 && player < kMaxPlayers ? player : -1;
}

namespace {

void PutLe32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

int32_t GetLe32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // The cast to uint8_t prevents sign extension, where a byte of 0xFF would set all higher bits.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

// The first command's tag and time are not in the text; they travel in the tick entry itself.
std::string JoinTickText(const std::vector<TTickCommand>& commands) {
  std::string text;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) {
      text += kCommandSeparator;
      PutLe32(text, commands[i].tag);
      PutLe32(text, commands[i].time);
    }
    text += commands[i].text;
  }
  return text;
}

bool SplitTickText(const TTickEntry& entry, std::vector<TTickCommand>& commands) {
  commands.clear();
  if (entry.text.empty()) return true;
  const std::string& s = entry.text;
  TTickCommand current{entry.tag, entry.time, {}};
  size_t at = 0;
  for (;;) {
    const size_t sep = s.find(kCommandSeparator, at);
    current.text = s.substr(at, sep == std::string::npos ? std::string::npos : sep - at);
    const size_t piece = commands.size();
    current.hasAuth = piece < entry.auth.size();
    current.auth = current.hasAuth ? entry.auth[piece] : TOrderAuth{};
    commands.push_back(current);
    if (sep == std::string::npos) return true;
    // A separator needs 8 bytes after it for tag and time. On false, commands keeps the pieces
    // read so far.
    if (s.size() - sep - 1 < 8) return false;
    current.tag = GetLe32(s, sep + 1);
    current.time = GetLe32(s, sep + 5);
    // Skips the separator and both numbers, so a separator byte inside a number does not split the
    // text.
    at = sep + 9;
  }
}

void TTickHistory::Clear(int32_t base) {
  entries_.clear();
  base_ = base;
}

void TTickHistory::Push(const TTickEntry& t) {
  if (entries_.size() >= kCapacity) {
    entries_.pop_front();
    // base_ is the number of the oldest tick, so it moves on when that one is dropped.
    base_ += 1;
  }
  entries_.push_back({t, false});
}

void TTickHistory::AddCommand(const TTickCommand& c) {
  // Every command of a tick keeps its signature (zero when it came without), so that the
  // signatures stay in step with the pieces of the text.
  const TOrderAuth auth = c.hasAuth ? c.auth : TOrderAuth{};
  if (entries_.empty() || entries_.back().sent || !FitsInTick(entries_.back().tick.text.size(), c.text.size()) ||
      entries_.back().tick.auth.size() >= kMaxTickCommands) {
    Push({c.text, c.tag, c.time, {auth}});
    return;
  }
  TTickEntry& t = entries_.back().tick;
  if (t.text.empty()) {
    t = {c.text, c.tag, c.time, {auth}};
    return;
  }
  // The empty first command makes JoinTickText write the separator, tag and time before c.
  std::vector<TTickCommand> one{{0, 0, {}}, c};
  t.text += JoinTickText(one);
  t.auth.push_back(auth);
}

void TTickHistory::Append(const TTickEntry& t) { Push(t); }

void TTickHistory::ExtendTo(int32_t end) {
  while (End() < end) Push({});
}

std::vector<TTickData> PackTicks(TTickHistory& history, int32_t first, int32_t last) {
  std::vector<TTickData> out;
  int32_t t = first;
  while (t <= last) {
    TTickData d;
    d.first = t;
    size_t bytes = 0, signatures = 0;
    for (; t <= last && history.Holds(t); ++t) {
      auto& e = history.At(t);
      // An empty tick counts 1 byte, a text of 20 bytes counts 29.
      const size_t need = e.tick.text.empty() ? 1 : e.tick.text.size() + 9;
      const size_t signaturesNeed = 1 + e.tick.auth.size() * kOrderAuthBytes;
      if (bytes + need > kTickDataEntryBytes || bytes + need + signatures + signaturesNeed > kTickDataPayloadBytes)
        break;
      e.sent = true;
      bytes += need;
      signatures += signaturesNeed;
      d.ticks.push_back(e.tick);
    }
    // Ends the loop when tick t is not held or does not fit even an empty block.
    if (d.ticks.empty()) break;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace zk::mp
