// What the tests of a hostile player inside the game share: the rewriting of a datagram its own
// machine sends (with the keys it holds by right), a datagram it adds, and the checks that the
// honest players ran the same game.
#pragma once
#include "tests/multiplayer/VirtualGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zk::mp::test {

inline bool RanOn(const TVirtualPeer& p, const std::string& text) {
  return std::any_of(p.executed.begin(), p.executed.end(), [&](const TGameOrder& o) { return o.text == text; });
}

inline void ExpectEqualAt(TVirtualGame& g, int32_t tick, const std::vector<int32_t>& peers) {
  for (int32_t p : peers) {
    ASSERT_TRUE(g.Peer(p).checks.count(tick)) << "peer " << p << " tick " << tick;
    EXPECT_EQ(g.Peer(p).checks.at(tick), g.Peer(peers[0]).checks.at(tick)) << "peer " << p << " tick " << tick;
  }
}

// Changes a datagram of the message type `TMessage` (as its type says), keeping its closing key:
// false, and nothing changed, for another type or when `edit` leaves it alone.
template <class TMessage>
bool Edit(PacketRecord& r, uint8_t type, const std::function<bool(TMessage&)>& edit) {
  size_t n = static_cast<size_t>(r.Length());
  uint32_t key = 0;
  TMessage m;
  if (r.Type() != type || !TakeClosingKey(r.Payload(), n, key) || !m.Read(r.Payload(), n) || !edit(m)) return false;
  PacketRecord out;
  m.Write(out);
  WriteClosingKey(out, key);
  r = out;
  return true;
}

// Peer `from`'s client sends `r` (closed with its connection key) to its host.
inline void SendFromClient(TVirtualGame& g, int32_t from, PacketRecord& r) {
  TMultiSession& s = *g.Peer(from).session;
  WriteClosingKey(r, s.ConnectionKey());
  NetPacketSeal(r);
  g.Net().Inject(s.ClientAddress(), s.ServerAddress(), r.Bytes, static_cast<size_t>(r.Length()) + PacketHeaderSize);
}

// The hosting player's waiting form: while the game waits for players it presses the button
// that drops them, once a second.
inline std::function<void()> HostsWaitingForm(TVirtualGame& g, int32_t host) {
  auto next = std::make_shared<uint64_t>(0);
  return [&g, host, next] {
    TMultiSession& s = *g.Peer(host).session;
    if (!s.WaitingForSilentPlayer() || s.LostMode() || g.NowMs() < *next) return;
    *next = g.NowMs() + 1000;
    s.StopWaitingForSilent(hsGame);
  };
}

}  // namespace zk::mp::test
