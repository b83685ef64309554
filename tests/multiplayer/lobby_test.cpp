// The host's lobby: the join answers in the order the host checks them, the password by challenge
// and keyed hash, the hosting player's flag, the bounded join, lobby commands by sequence, and a
// player who leaves while the others load.
#include "engine/multiplayer/MLobby.h"
#include "tests/multiplayer/VirtualGame.h"

#include <gtest/gtest.h>

namespace zk::mp::test {
namespace {

const TSockAddr kHost = TSockAddr::Ipv4(127, 0, 0, 1, net::kGamePort);

// Sends a join from a transport of its own and returns the answer's code (-1 none, 21 a challenge).
int JoinAnswer(TVirtualGame& g, net::ITransport& t, const TJoin& j) {
  PacketRecord r;
  j.Write(r);
  NetPacketSeal(r);
  t.Send(kHost, r.Bytes, static_cast<size_t>(r.Length()) + 8);
  for (int i = 0; i < 20; ++i) {
    g.Step();
    uint8_t buffer[700];
    TSockAddr from;
    const int n = t.Receive(from, buffer, sizeof buffer);
    if (n < 0) continue;
    PacketRecord in;
    if (!NetPacketReceive(in, buffer, static_cast<size_t>(n))) continue;
    if (in.Type() == mtJoinChallenge) return 21;
    TJoinResult jr;
    if (in.Type() == mtJoinResult && jr.Read(in.Payload(), static_cast<size_t>(in.Length()))) return jr.code;
  }
  return -1;
}

TJoin GoodJoin() {
  TJoin j;
  j.name = "Other";
  j.key = 77;
  return j;
}

TEST(MultiplayerLobby, JoinAnswersComeInTheOrderTheHostChecks) {
  TVirtualGame g(1);
  auto t = g.Stranger();
  ASSERT_TRUE(t->Open(0));
  // No answer at all before the hosting player's own client is in, nor to a self-declared host.
  TJoin selfDeclared = GoodJoin();
  selfDeclared.hosting = 1;
  EXPECT_EQ(JoinAnswer(g, *t, selfDeclared), -1);
  TMultiSession& host = *g.Peer(0).session;
  ASSERT_TRUE(host.Host());
  ASSERT_TRUE(g.StepUntil([&] { return host.Connected(); }, 5000));
  EXPECT_TRUE(host.IsHost());

  struct TCase {
    const char* what;
    std::function<void(TJoin&)> change;
    int code;
  };
  const TCase cases[] = {
      {"protocol 36 and another mod", [](TJoin& j) { j.version = 36, j.modName = "x"; }, jrVersion},
      {"build and another mod", [](TJoin& j) { j.build = 1, j.modName = "x"; }, jrBuild},
      {"mod name and mod version", [](TJoin& j) { j.modName = "x", j.modVersion = 2; }, jrModName},
      {"mod version and archive", [](TJoin& j) { j.modVersion = 2, j.modCrc = 5; }, jrModVersion},
      {"archive", [](TJoin& j) { j.modCrc = 5; }, jrModCrc},
      {"accepted", [](TJoin&) {}, jrAccepted},
      {"the same address again", [](TJoin&) {}, jrAccepted},
  };
  for (const TCase& c : cases) {
    TJoin j = GoodJoin();
    c.change(j);
    EXPECT_EQ(JoinAnswer(g, *t, j), c.code) << c.what;
  }
  ASSERT_TRUE(g.StepUntil([&] { return host.GameInfo().playerCount == 2; }, 5000));
  EXPECT_EQ(host.GameInfo().players[1].name, "Other") << "one record for both joins";

  // Closed, then full (computer players count), and no longer in the lobby.
  auto t2 = g.Stranger();
  ASSERT_TRUE(t2->Open(0));
  host.SendLobbyCommand(12, 1, 0, 0, "");
  g.StepUntil([] { return false; }, 500);
  EXPECT_EQ(JoinAnswer(g, *t2, GoodJoin()), jrClosed);
  host.SendLobbyCommand(12, 0, 0, 0, "");
  for (int i = 0; i < 10; ++i) host.SendLobbyCommand(14, 1, 0, 0, "");
  g.StepUntil([] { return false; }, 1000);
  ASSERT_EQ(host.GameInfo().playerCount, 12);
  EXPECT_EQ(host.GameInfo().players[11].name, "COMP9");
  EXPECT_EQ(JoinAnswer(g, *t2, GoodJoin()), jrFull);
}

TEST(MultiplayerLobby, ThePasswordIsProvedNeverSent) {
  TVirtualGame g(3, {}, "open sesame");
  g.Peer(2).session->SetPassword("guess");
  TMultiSession& host = *g.Peer(0).session;
  ASSERT_TRUE(host.Host());
  ASSERT_TRUE(g.StepUntil([&] { return host.Connected(); }, 5000));
  g.Peer(1).session->BeginJoin(kHost, 20);
  g.Peer(2).session->BeginJoin(kHost, 20);
  ASSERT_TRUE(g.StepUntil([&] { return !g.Peer(1).session->Joining() && !g.Peer(2).session->Joining(); }, 10000));
  EXPECT_TRUE(g.Peer(1).session->Connected());
  EXPECT_FALSE(g.Peer(2).session->Connected());
  EXPECT_EQ(g.Peer(2).session->JoinResult(), jrPassword);
  EXPECT_EQ(g.Peer(2).session->ErrorText(), "1039");

  // A join with any proof but for a challenge of its own is refused.
  auto t = g.Stranger();
  ASSERT_TRUE(t->Open(0));
  TJoin j = GoodJoin();
  EXPECT_EQ(JoinAnswer(g, *t, j), 21);
  j.proof = std::string(kPasswordProofSize, 'x');
  EXPECT_EQ(JoinAnswer(g, *t, j), jrPassword);
}

TEST(MultiplayerLobby, AJoinWithoutAnswerEndsAfterItsAttempts) {
  TVirtualGame g(1);
  TMultiSession& s = *g.Peer(0).session;
  s.BeginJoin(TSockAddr::Ipv4(127, 0, 0, 1, 5555), 20);
  const uint64_t start = g.NowMs();
  // An answer from another address than the one joined is no answer.
  auto stranger = g.Stranger();
  ASSERT_TRUE(stranger->Open(0));
  PacketRecord forged;
  TJoinResult{jrAccepted, ""}.Write(forged);
  NetPacketSeal(forged);
  stranger->Send(s.ClientAddress(), forged.Bytes, static_cast<size_t>(forged.Length()) + 8);
  ASSERT_TRUE(g.StepUntil([&] { return !s.Joining(); }, 10000));
  EXPECT_EQ(s.JoinResult(), jrNoAnswer);
  EXPECT_FALSE(s.Connected());
  EXPECT_EQ(s.ErrorText(), "883");
  EXPECT_NEAR(static_cast<double>(g.NowMs() - start), 4000.0, 300.0);
  EXPECT_EQ(g.Net().Datagrams(), 21u) << "20 attempts and the forged answer";
}

TEST(MultiplayerLobby, LobbyCommandsApplyOnceInSequenceAndTheHostsOnlyFromTheHost) {
  TVirtualGame g(2, [] {
    net::TNetFaults f;
    f.loss = 0.3;
    f.duplicate = 0.3;
    f.delayMaxMs = 80;
    return f;
  }());
  TMultiSession& host = *g.Peer(0).session;
  TMultiSession& other = *g.Peer(1).session;
  ASSERT_TRUE(host.Host());
  ASSERT_TRUE(g.StepUntil([&] { return host.Connected(); }, 20000));
  other.BeginJoin(kHost, 150);
  ASSERT_TRUE(g.StepUntil([&] { return other.Connected() && other.GameInfo().playerCount == 2; }, 30000));
  other.SendLobbyCommand(5, 3, 0, 0, "");              // colour 3
  other.SendLobbyCommand(10, 0, 0, 0, "Missions\\X");  // the map: the hosting player's only
  other.SendLobbyCommand(1, 2, 0, 0, "");              // nation 2
  host.SendLobbyCommand(10, 0, 0, 0, "Missions\\Skirmish");
  ASSERT_TRUE(g.StepUntil(
      [&] {
        const auto i = other.GameInfo();
        return i.players[1].colour == 3 && i.players[1].nation == 2 && i.mapName == "Missions\\Skirmish";
      },
      30000));
  // Two players in one team and side slot end with the same values.
  other.SendLobbyCommand(3, 0, 0, 0, "");
  ASSERT_TRUE(g.StepUntil([&] { return host.GameInfo().players[1].sideSlot == 0; }, 30000));
  other.SendLobbyCommand(5, 7, 0, 0, "");
  ASSERT_TRUE(g.StepUntil([&] { return host.GameInfo().players[0].colour == 7; }, 30000));
}

// The hosting player 0 and player 1, joined: both hold the list of the two.
class MultiplayerLobbyPair : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(g.StepUntil([&] { return host.Connected(); }, 20000));
    other.BeginJoin(kHost, 150);
    ASSERT_TRUE(g.StepUntil([&] { return host.GameInfo().playerCount == 2 && other.GameInfo().playerCount == 2; }, 30000));
  }
  TVirtualGame g{2};
  TMultiSession& host = *g.Peer(0).session;
  TMultiSession& other = *g.Peer(1).session;
};

// The ladder ids and avatars of a player list come again when their answers were lost, also once
// the list itself has come: the hosting player sees the other's ladder login and avatar.
TEST_F(MultiplayerLobbyPair, LadderIdsAndAvatarsComeAgainAfterALoss) {
  int32_t lost = 0;
  g.loseReceived = [&](int32_t peer, uint8_t type) {
    return peer == 0 && (type == mtLadderIds || type == mtAvatars) && lost++ < 6;
  };
  other.SendLobbyCommand(15, 22, 0, 0, "SID-bob");
  other.SendLobbyCommand(17, 1, 0, 0, "4;5;6");
  ASSERT_TRUE(g.StepUntil(
      [&] {
        const TMultiPlayerInfo p = host.GameInfo().players[1];
        return p.ladderId == "SID-bob" && p.ladderUserId == 22 && p.avatarValues[2] == 6 && p.avatarSex == 1;
      },
      30000))
      << "lost " << lost;
  EXPECT_GE(lost, 6);
}

// A joined player most of whose state reports are lost (five of every six) stays in the lobby: a
// report the host does not answer goes again soon, so the host hears the player well within the
// 5 s after which it gives a silent one up.
TEST_F(MultiplayerLobbyPair, APlayerWhoseReportsAreMostlyLostStaysInTheLobby) {
  int32_t reports = 0;
  g.loseSent = [&](int32_t peer, uint8_t type) { return peer == 1 && type == mtClientState && ++reports % 6 != 0; };
  EXPECT_FALSE(g.StepUntil([&] { return !other.Connected() || host.GameInfo().playerCount != 2; }, 60000))
      << "the player was given up";
  EXPECT_GT(reports, 60);
}

// Teams and side slots out of range are not stored; only the host moves another player; a name
// loses the control characters that would end it in the names text or mark a chat line's
// addressees.
TEST(MultiplayerLobby, TeamSlotAndNameChecks) {
  TVirtualGame g(3);
  TMultiSession& host = *g.Peer(0).session;
  ASSERT_TRUE(host.Host());
  ASSERT_TRUE(g.StepUntil([&] { return host.Connected(); }, 5000));
  for (int i = 1; i < 3; ++i) g.Peer(i).session->BeginJoin(kHost, 20);
  ASSERT_TRUE(g.StepUntil([&] { return host.GameInfo().playerCount == 3; }, 10000));
  TMultiSession& one = *g.Peer(1).session;
  const int32_t twoId = host.GameInfo().players[2].playerId;
  const auto settle = [&] { g.StepUntil([] { return false; }, 1500); };
  one.SendLobbyCommand(3, 9, 0, 0, "");       // team 9
  one.SendLobbyCommand(3, -1, 0, 0, "");      // team -1
  one.SendLobbyCommand(3, 1, 12, 0, "");      // slot 12
  one.SendLobbyCommand(3, 2, 0, twoId, "");   // player 2 moved by player 1
  one.SendLobbyCommand(0, 0, 0, 0, "Ev\ril\r\x01il");
  settle();
  TMultiGameInfo info = host.GameInfo();
  EXPECT_EQ(info.players[1].team, 0);
  EXPECT_EQ(info.players[1].sideSlot, 1);
  EXPECT_EQ(info.players[2].team, 0) << "only the host moves another player";
  EXPECT_EQ(info.players[1].name, "Evilil");
  one.SendLobbyCommand(3, 8, 11, 0, "");      // the last team and slot
  host.SendLobbyCommand(3, 2, 0xFF, twoId, "");
  settle();
  info = host.GameInfo();
  EXPECT_EQ(info.players[1].team, 8);
  EXPECT_EQ(info.players[1].sideSlot, 11);
  EXPECT_EQ(info.players[2].team, 2);
  host.QueryNames(kHost);
  ASSERT_TRUE(g.StepUntil([&] { return !host.Names().empty(); }, 5000));
  EXPECT_EQ(host.Names(), "P0\rEvilil\rP2\r");
}

// The join waits in its dialog, which the session's attempts never hold up: 20 attempts for a game
// of a list, 150 for an address typed in, and the player can give it up.
TEST(MultiplayerLobby, AJoinWaitsInItsDialogCountsItsAttemptsAndCanBeCancelled) {
  TVirtualGame g(1);
  TMultiSession& s = *g.Peer(0).session;
  const TSockAddr nobody = TSockAddr::Ipv4(127, 0, 0, 1, 5555);
  std::vector<std::u16string> shown;
  uint64_t cancelAfterMs = 0;
  TLobbyHooks hooks;
  hooks.waitForJoin = [&](const std::u16string& text) {
    shown.push_back(text);
    const uint64_t start = g.NowMs();
    while (s.Joining()) {
      if (cancelAfterMs && g.NowMs() - start >= cancelAfterMs) return false;
      g.Step(10);
    }
    return true;
  };
  TLobby lobby(s, {}, hooks);
  struct TCase {
    bool typed;
    uint64_t datagrams;
  };
  for (const TCase c : {TCase{false, 20}, TCase{true, 150}}) {
    const uint64_t before = g.Net().Datagrams();
    JoinAddressGiven = c.typed;
    JoinAddressValue = nobody;
    EXPECT_FALSE(lobby.JoinServer(nobody));
    EXPECT_EQ(g.Net().Datagrams() - before, c.datagrams) << (c.typed ? "typed" : "listed");
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), u"Connecting to: 127.0.0.***");
  // Given up after a second: no attempt follows.
  cancelAfterMs = 1000;
  JoinAddressGiven = true;
  JoinAddressValue = nobody;
  EXPECT_FALSE(lobby.JoinServer(nobody));
  EXPECT_FALSE(s.Joining());
  const uint64_t after = g.Net().Datagrams();
  g.StepUntil([] { return false; }, 2000);
  EXPECT_EQ(g.Net().Datagrams(), after);
}

TEST(MultiplayerLobby, APlayerWhoLeavesWhileTheOthersLoadIsDropped) {
  TVirtualGame g(3);
  TMultiSession& host = *g.Peer(0).session;
  ASSERT_TRUE(host.Host());
  ASSERT_TRUE(g.StepUntil([&] { return host.Connected(); }, 5000));
  for (int i = 1; i < 3; ++i) g.Peer(i).session->BeginJoin(kHost, 20);
  ASSERT_TRUE(g.StepUntil([&] { return g.Peer(2).session->GameInfo().playerCount == 3; }, 10000));
  g.StepUntil([] { return false; }, 2000);
  for (int i = 0; i < 3; ++i) g.Peer(i).session->ConfirmPlayers();
  g.StepUntil([] { return false; }, 2000);
  host.RequestStart(0);
  ASSERT_TRUE(g.StepUntil([&] { return g.Peer(2).session->HostState() == hsLoading; }, 10000));
  g.Peer(2).session->SendLeave();
  g.Peer(0).session->SetLoaded();
  g.Peer(1).session->SetLoaded();
  EXPECT_TRUE(g.StepUntil([&] { return g.Peer(1).session->HostState() == hsGame; }, 10000));
}

}  // namespace
}  // namespace zk::mp::test
