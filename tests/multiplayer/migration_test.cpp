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
    if (g.Peer(0).session->HostObject()->HistoryTick(t).text.find("first") != std::string::npos) shared = t;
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

// The peer keys of one player are lost again and again on their way: the game starts only once
// they came, so the player can answer the new host when the old one vanishes right at the start.
TEST(MultiplayerMigration, APlayerWhoseKeysWereLostAtFirstStillAnswersTheNewHost) {
  TVirtualGame g(3);
  int32_t lost = 0;
  g.loseReceived = [&](int32_t peer, uint8_t type) { return peer == 2 && type == mtPeerKeys && lost++ < 6; };
  ASSERT_TRUE(g.StartGame());
  EXPECT_GT(lost, 6) << "the keys came to player 2 before the game started";
  ASSERT_TRUE(g.RunUntil(20, 60000));
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  ASSERT_TRUE(g.RunUntil(300, 120000)) << "the players did not agree on a new host";
  EXPECT_TRUE(g.Peer(1).session->Connected());
  EXPECT_TRUE(g.Peer(2).session->Connected());
  EXPECT_EQ(g.Peer(1).checks.at(300), g.Peer(2).checks.at(300));
}

// The host's loss told once and lost on its way: it is told again until the other player takes
// part in the election.
TEST(MultiplayerMigration, TheHostsLossIsToldAgainUntilThePlayerIsHeard) {
  TVirtualGame g(3);
  int32_t lost = 0;
  g.loseReceived = [&](int32_t peer, uint8_t type) { return peer == 1 && type == mtServerLost && lost++ < 3; };
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(60, 60000));
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  // Only player 2 gives the host up (its waiting form); player 1 waits on.
  ASSERT_TRUE(g.RunUntil(300, 120000)) << "the players did not agree on a new host";
  EXPECT_GE(lost, 3);
  EXPECT_EQ(g.Peer(1).checks.at(300), g.Peer(2).checks.at(300));
}

// Slow machines hold many ticks still to run when the host vanishes: the new host waits for its
// own player to catch up, and that player, which waited for the silent old host, runs them.
TEST(MultiplayerMigration, ANewHostWhosePlayerLagsBehindStillPlaysOn) {
  TVirtualGame g(3);
  for (int32_t i = 0; i < 3; ++i) g.Peer(i).msPerTick = 400;
  ASSERT_TRUE(g.StartGame());
  const auto lagging = [&] { return g.Peer(1).session->QueueLength() >= 70 && g.Peer(2).session->QueueLength() >= 70; };
  ASSERT_TRUE(g.StepUntil(lagging, 120000));
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  const int32_t goal = std::max(g.Peer(1).session->LastTickReceived(), g.Peer(2).session->LastTickReceived()) + 40;
  ASSERT_TRUE(g.RunUntil(goal, 600000)) << "the game stopped after the migration at ticks " << g.Peer(1).tick << " and "
                                        << g.Peer(2).tick;
  const int32_t at = goal / 20 * 20;
  EXPECT_EQ(g.Peer(1).checks.at(at), g.Peer(2).checks.at(at));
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
