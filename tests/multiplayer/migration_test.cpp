// Host migration: the history a migration host is filled with (every command of every tick), its
// base and next tick, and the choice of the candidate.
#include "tests/multiplayer/VirtualGame.h"

#include <gtest/gtest.h>

namespace zk::mp::test {
namespace {

TEST(MultiplayerMigration, AMigrationHostKeepsEveryCommandOfItsTicks) {
  TVirtualGame g(3);
  g.abortSilentHost = false;
  ASSERT_TRUE(g.StartGame());
  // Two players give an order before the same tick: they share it.
  g.Peer(1).orders.emplace(50, "first");
  g.Peer(2).orders.emplace(50, "second");
  ASSERT_TRUE(g.RunUntil(120, 60000));
  int32_t shared = -1;
  for (int32_t t = 0; t < 120 && shared < 0; ++t)
    if (g.Peer(0).session->HostObject()->HistoryTick(t).text.find(kCommandSeparator) != std::string::npos) shared = t;
  ASSERT_GE(shared, 0) << "both orders in one tick";

  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  // The players that notice the silence tell each other; each starts a candidate of its own.
  g.StepUntil([] { return false; }, 3500);
  g.Peer(1).session->BroadcastAbort();
  ASSERT_TRUE(g.StepUntil([&] { return g.Peer(1).session->LostMode() && g.Peer(2).session->LostMode(); }, 2000));
  for (int32_t i = 1; i < 3; ++i) {
    TGameHost* h = g.Peer(i).session->HostObject();
    ASSERT_NE(h, nullptr) << i;
    const int32_t last = g.Peer(i).session->LastTickReceived();
    EXPECT_EQ(h->NextTick(), last) << i;
    EXPECT_EQ(h->HistoryBase(), 0) << i << ": all ticks are kept while fewer than 2000";
    const TTickEntry t = h->HistoryTick(shared);
    std::vector<TTickCommand> pieces;
    ASSERT_TRUE(SplitTickText(t, pieces));
    ASSERT_EQ(pieces.size(), 2u) << i;
    EXPECT_EQ(pieces[0].text, "first");
    EXPECT_EQ(pieces[1].text, "second");
  }
  ASSERT_TRUE(g.RunUntil(400, 60000));
  EXPECT_EQ(g.Peer(1).checks.at(400), g.Peer(2).checks.at(400));
}

TEST(MultiplayerMigration, TheCandidateWithMostTicksWinsTheLowestIndexOnATie) {
  using TC = TMultiSession::TCandidate;
  std::array<TC, kMaxPlayers> c{};
  EXPECT_EQ(TMultiSession::ChooseCandidate(c, 4, 1000, 3000), -1) << "none heard";
  c[2] = {true, 0, 500, {}, 900};
  c[1] = {true, 0, 500, {}, 900};
  EXPECT_EQ(TMultiSession::ChooseCandidate(c, 4, 1000, 3000), 1) << "a tie: the first in player order";
  c[3] = {true, 0, 501, {}, 900};
  EXPECT_EQ(TMultiSession::ChooseCandidate(c, 4, 1000, 3000), 3) << "more ticks";
  c[1].confirmed = 12;
  EXPECT_EQ(TMultiSession::ChooseCandidate(c, 4, 1000, 3000), 3) << "a count it declares itself decides nothing";
  EXPECT_EQ(TMultiSession::ChooseCandidate(c, 3, 1000, 3000), 1) << "candidates beyond the players are not looked at";
  c[3].lastOffer = 0;
  EXPECT_EQ(TMultiSession::ChooseCandidate(c, 4, 3500, 3000), 1) << "a candidate that fell silent is forgotten";
}

}  // namespace
}  // namespace zk::mp::test
