// The server messages a host keeps for each player: a bounded list whose oldest messages go. A
// player that fell behind the oldest one the host still keeps goes on from there.
#include "tests/multiplayer/VirtualGame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk::mp::test {
namespace {

bool Heard(TMultiSession& s, const std::string& text) {
  const std::vector<TServerMessage> kept = s.ServerMessages();
  return std::any_of(kept.begin(), kept.end(), [&](const TServerMessage& m) { return m.text == text; });
}

// Player 2 hears none of the host's messages while the hosting player says twenty lines; the
// host keeps six for it. Once player 2 hears the host again it takes the six newest and every
// line after them, and its numbering goes on with the host's.
TEST(MultiplayerServerMessages, APlayerBehindTheHostsOldestKeptMessageGoesOnFromThere) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  TGameHost* host = g.Peer(0).session->HostObject();
  ASSERT_NE(host, nullptr);
  host->messagesKept = 6;
  bool deaf = true;
  g.loseReceived = [&](int32_t peer, uint8_t type) { return deaf && peer == 2 && type == mtServerMessage; };
  const int32_t before = g.Peer(2).session->ServerMessageCount();
  for (int i = 0; i < 20; ++i) g.Peer(0).session->SendChatMessage("line " + std::to_string(i));
  ASSERT_TRUE(g.StepUntil([&] { return Heard(*g.Peer(1).session, "line 19"); }, 20000));
  EXPECT_LE(host->MessagesKept(1), 6);
  EXPECT_LE(host->MessagesKept(2), 6);
  deaf = false;
  ASSERT_TRUE(g.StepUntil([&] { return Heard(*g.Peer(2).session, "line 19"); }, 20000)) << "the player stays behind";
  EXPECT_FALSE(Heard(*g.Peer(2).session, "line 0"));
  for (int i = 14; i < 20; ++i) EXPECT_TRUE(Heard(*g.Peer(2).session, "line " + std::to_string(i))) << i;
  EXPECT_EQ(g.Peer(2).session->ServerMessageCount(), before + 20);
  g.Peer(0).session->SendChatMessage("after them");
  EXPECT_TRUE(g.StepUntil([&] { return Heard(*g.Peer(2).session, "after them"); }, 20000));
  // A reader of the lines gets each once, from where it was.
  int32_t next = 0;
  const std::vector<TServerMessage> first = g.Peer(2).session->ServerMessagesFrom(next);
  EXPECT_EQ(next, g.Peer(2).session->ServerMessageCount());
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(g.Peer(2).session->ServerMessagesFrom(next).empty());
}

}  // namespace
}  // namespace zk::mp::test
