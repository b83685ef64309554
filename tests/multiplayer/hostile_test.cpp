// A hostile player or stranger on the network: datagrams made by the test itself reach the host
// and the players, with another player's orders hidden in a command text, a player's address and
// a wrong key, a migration answer that claims millions of messages, a replayed join. None of them
// changes whose orders run, drops a player or costs memory.
#include "engine/multiplayer/MHost.h"
#include "tests/multiplayer/VirtualGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace zk::mp::test {
namespace {

const TSockAddr kGameHost = TSockAddr::Ipv4(127, 0, 0, 1, net::kGamePort);

PacketRecord WithKey(const std::function<void(PacketRecord&)>& write, uint32_t key) {
  PacketRecord r;
  write(r);
  const uint8_t k[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                        static_cast<uint8_t>(key >> 24)};
  NetPacketWrite(r, k, 4);
  NetPacketSeal(r);
  return r;
}

size_t SizeOf(const PacketRecord& r) { return static_cast<size_t>(r.Length()) + PacketHeaderSize; }

// A player made by hand: its own transport and key, what it received kept by type.
struct THandPlayer {
  std::unique_ptr<net::ITransport> transport;
  uint32_t key = 0;
  std::vector<PacketRecord> received;

  void Send(const TSockAddr& to, const std::function<void(PacketRecord&)>& write) {
    const PacketRecord r = WithKey(write, key);
    transport->Send(to, r.Bytes, SizeOf(r));
  }
  void Drain() {
    uint8_t buffer[700];
    TSockAddr from;
    for (int n; (n = transport->Receive(from, buffer, sizeof buffer)) >= 0;) {
      PacketRecord in;
      if (NetPacketReceive(in, buffer, static_cast<size_t>(n))) received.push_back(in);
    }
  }
  size_t Count(uint8_t type) const {
    size_t n = 0;
    for (const PacketRecord& r : received) n += r.Type() == type ? 1 : 0;
    return n;
  }
};

// A host pumped on a test clock, with players that join it by hand.
struct THandGame {
  TTestClock clock{1000};
  net::TVirtualNet net;
  TGameHost host{net.MakeTransport(), 150, &clock, TGameIdentity()};
  std::vector<THandPlayer> players;

  THandGame() {
    host.ownClientKey = 1001;
    EXPECT_TRUE(host.Open(0));
  }
  TSockAddr Address() const { return host.LocalAddress(); }
  void Join(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      THandPlayer p;
      p.transport = net.MakeTransport();
      EXPECT_TRUE(p.transport->Open(0));
      p.key = 1001 + static_cast<uint32_t>(i);
      TJoin j;
      j.name = "H" + std::to_string(i);
      j.hosting = i == 0;
      j.key = p.key;
      PacketRecord r;
      j.Write(r);
      NetPacketSeal(r);
      p.transport->Send(Address(), r.Bytes, SizeOf(r));
      players.push_back(std::move(p));
      Pump(1);
    }
  }
  void Pump(uint32_t ms) {
    clock.Advance(ms);
    host.Pump();
    for (THandPlayer& p : players) p.Drain();
  }
};

// The host relays a command text unchanged into the tick: a text that holds the separator would
// carry orders under other players' tags, so the host refuses it; the player's next order still
// comes through as its own.
TEST(MultiplayerHostile, ACommandTextWithTheSeparatorIsRefusedByTheHost) {
  THandGame g;
  g.Join(3);
  g.host.SetState(hsGame);
  const std::string hidden = JoinTickText({{0, 0, "mine"}, {MakeTag(0, 7), 0, "move player 0's army"}});
  ASSERT_NE(hidden.find(kCommandSeparator), std::string::npos);
  g.players[2].Send(g.Address(), [&](PacketRecord& r) { TCommandMsg{MakeTag(2, 1), 0, hidden}.Write(r); });
  g.players[2].Send(g.Address(), [&](PacketRecord& r) { TCommandMsg{MakeTag(2, 2), 0, "next"}.Write(r); });
  for (int i = 0; i < 6; ++i) g.Pump(150);

  std::vector<TTickCommand> seen;
  for (const PacketRecord& r : g.players[1].received) {
    TTickData d;
    if (r.Type() != mtTickData || !d.Read(r.Payload(), static_cast<size_t>(r.Length()))) continue;
    for (const TTickEntry& e : d.ticks) {
      std::vector<TTickCommand> pieces;
      ASSERT_TRUE(SplitTickText(e, pieces));
      seen.insert(seen.end(), pieces.begin(), pieces.end());
    }
  }
  bool next = false;
  for (const TTickCommand& c : seen) {
    if (c.text.empty()) continue;
    EXPECT_EQ(TagPlayer(c.tag), 2) << c.text;
    EXPECT_NE(c.text, "move player 0's army");
    EXPECT_NE(c.text, "mine");
    next = next || c.text == "next";
  }
  EXPECT_TRUE(next) << "the player's next order still counts";
}

// Every player checks every piece of a tick against the player its tag names: a piece that
// repeats a number of that player's already run (a forged copy) runs nowhere, and the game goes on
// equal for everybody.
TEST(MultiplayerHostile, EveryPlayerDropsAPieceThatRepeatsAnotherPlayersNumber) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  g.Peer(0).session->QueueCommand("host's own order");
  ASSERT_TRUE(g.RunUntil(60, 60000));
  const int32_t used = g.Peer(1).session->GameInfo().players[0].lastCommand;
  ASSERT_GE(used, 1);
  for (int32_t i = 1; i <= 2; ++i) {
    TMultiSession& s = *g.Peer(i).session;
    TTickData d;
    d.first = s.LastTickReceived() + 1;
    const std::string text = JoinTickText({{MakeTag(1, 900), 0, "fine"}, {MakeTag(0, used), 0, "forged"}});
    d.ticks = {{text, MakeTag(1, 900), 0}};
    PacketRecord r;
    d.Write(r);
    NetPacketSeal(r);
    s.HandleDatagram(s.ServerAddress(), r.Bytes, SizeOf(r));
  }
  ASSERT_TRUE(g.RunUntil(120, 60000));
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(g.Peer(i).error, "");
    bool fine = false;
    for (const TGameOrder& o : g.Peer(i).executed) {
      EXPECT_NE(o.text, "000000forged") << "peer " << i;
      fine = fine || o.text == "000000fine";
    }
    EXPECT_TRUE(fine) << "peer " << i;
  }
  // A player's own client never sends a text with the separator.
  g.Peer(1).session->QueueCommand(std::string("a") + kCommandSeparator + "b");
  EXPECT_EQ(g.Peer(1).session->StatusLine().find("CmdsToSend: 1"), std::string::npos);
}

// One datagram with a player's address and a wrong key: the host does not answer, so the real
// player stays in the game and the game goes on; an address that holds no player still hears
// that it is not in this game.
TEST(MultiplayerHostile, ASpoofedDatagramWithAWrongKeyDropsNobody) {
  THandGame hand;
  hand.Join(2);
  hand.players[1].received.clear();
  const PacketRecord spoofed = WithKey([](PacketRecord& r) { TClientState().Write(r); }, 0xBAD);
  hand.net.Inject(hand.players[1].transport->LocalAddress(), hand.Address(), spoofed.Bytes, SizeOf(spoofed));
  hand.Pump(1);
  EXPECT_EQ(hand.players[1].Count(mtServerState), 0u) << "no answer to a wrong key";
  auto stranger = hand.net.MakeTransport();
  ASSERT_TRUE(stranger->Open(0));
  stranger->Send(hand.Address(), spoofed.Bytes, SizeOf(spoofed));
  hand.Pump(1);
  uint8_t buffer[700];
  TSockAddr from;
  EXPECT_GT(stranger->Receive(from, buffer, sizeof buffer), 0) << "a stranger hears it is not in the game";

  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(50, 60000));
  g.Net().Inject(g.Peer(1).session->ClientAddress(), kGameHost, spoofed.Bytes, SizeOf(spoofed));
  ASSERT_TRUE(g.RunUntil(200, 60000)) << "the game froze";
  EXPECT_TRUE(g.Peer(1).session->Connected());
  EXPECT_EQ(g.Peer(1).checks.at(200), g.Peer(2).checks.at(200));
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A whole game through the loss of its host with keys the first host gave out: a stranger's
// answer from a player's address with a wrong key and a flood of messages, and the players still
// agree on a new host and play on equal.
TEST(MultiplayerHostile, AStrangersMigrationAnswerLeavesTheElectionToThePlayers) {
  TVirtualGame g(3);
  g.abortSilentHost = true;
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(100, 60000));
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  // As soon as player 1 runs a migration host, a stranger answers it from player 2's address
  // with a wrong key and a flood of messages.
  ASSERT_TRUE(g.StepUntil([&] { return g.Peer(1).session->HostObject() != nullptr; }, 20000));
  const TSockAddr candidate = g.Peer(1).session->HostObject()->LocalAddress();
  const size_t before = ResidentBytes();
  const PacketRecord flood = WithKey([](PacketRecord& r) { TMigrationAnswer{0, 0, 20000000, 2}.Write(r); }, 0xBAD);
  g.Net().Inject(g.Peer(2).session->ClientAddress(), candidate, flood.Bytes, SizeOf(flood));
  ASSERT_TRUE(g.RunUntil(300, 120000)) << "the players did not agree on a new host";
  EXPECT_TRUE(g.Peer(1).session->Connected());
  EXPECT_TRUE(g.Peer(2).session->Connected());
  EXPECT_EQ(g.Peer(1).checks.at(300), g.Peer(2).checks.at(300));
  EXPECT_LT(ResidentBytes(), before + (64u << 20));
}

// The migration host itself: a wrong key from a player's address is no answer of that player's,
// and the player's answer that claims millions of server messages costs no memory.
TEST(MultiplayerHostile, AMigrationHostTakesOnlyTheKeyItExpectsAndNoFloodOfMessages) {
  TTestClock clock(1000);
  net::TVirtualNet net;
  TGameHost host(net.MakeTransport(), 150, &clock, TGameIdentity());
  ASSERT_TRUE(host.Open(0));
  auto player = net.MakeTransport();
  ASSERT_TRUE(player->Open(0));
  std::vector<TGameHost::TMigrationPlayer> players(2);
  players[0].present = players[1].present = true;
  players[0].address = TSockAddr::Ipv4(127, 0, 0, 1, 9);
  players[1].address = player->LocalAddress();
  host.FillMigration(0, {{}}, 1, players, 0, -1, false, {5, 6});
  // From the player's address, with a key that is not the one the first host gave it: not its.
  const PacketRecord spoofed = WithKey([](PacketRecord& r) { TMigrationAnswer{0, 0, 5, 1}.Write(r); }, 0xBAD);
  net.Inject(player->LocalAddress(), host.LocalAddress(), spoofed.Bytes, SizeOf(spoofed));
  host.Pump();
  EXPECT_EQ(host.AnsweredCount(), 0);
  const size_t before = ResidentBytes();
  const PacketRecord flood = WithKey([](PacketRecord& r) { TMigrationAnswer{0, 0, 20000000, 0}.Write(r); }, 6);
  player->Send(host.LocalAddress(), flood.Bytes, SizeOf(flood));
  host.Pump();
  EXPECT_EQ(host.AnsweredCount(), 1) << "the player's own key counts";
  EXPECT_EQ(host.ConfirmedCount(), 1);
  EXPECT_LT(ResidentBytes(), before + (64u << 20));
  // The player's numbering goes on from its count: the takeover's message comes as its next.
  host.takeoverPending = true;
  clock.Advance(200);
  host.Pump();
  uint8_t buffer[700];
  TSockAddr from;
  bool told = false;
  for (int n; (n = player->Receive(from, buffer, sizeof buffer)) >= 0;) {
    PacketRecord in;
    TServerMessage m;
    if (NetPacketReceive(in, buffer, static_cast<size_t>(n)) && in.Type() == mtServerMessage &&
        m.Read(in.Payload(), static_cast<size_t>(in.Length())))
      told = told || (m.index == 20000000 && m.kind == 6);
  }
  EXPECT_TRUE(told);
}

// A join overheard on the network and sent again from another address (or again later from the
// same one) proves nothing: its challenge was used up.
TEST(MultiplayerHostile, AReplayedPasswordProofIsRefused) {
  THandGame g;
  g.host.password = "open sesame";
  g.Join(1);
  auto joiner = g.net.MakeTransport();
  ASSERT_TRUE(joiner->Open(0));
  auto ask = [&](net::ITransport& t, const TJoin& j) {
    PacketRecord r;
    j.Write(r);
    NetPacketSeal(r);
    t.Send(g.Address(), r.Bytes, SizeOf(r));
    g.Pump(1);
    uint8_t buffer[700];
    TSockAddr from;
    PacketRecord in;
    std::array<uint8_t, kChallengeSize> nonce{};
    int code = -1;
    for (int n; (n = t.Receive(from, buffer, sizeof buffer)) >= 0;) {
      if (!NetPacketReceive(in, buffer, static_cast<size_t>(n))) continue;
      TJoinChallenge ch;
      TJoinResult jr;
      if (in.Type() == mtJoinChallenge && ch.Read(in.Payload(), static_cast<size_t>(in.Length()))) nonce = ch.nonce, code = 21;
      if (in.Type() == mtJoinResult && jr.Read(in.Payload(), static_cast<size_t>(in.Length()))) code = jr.code;
    }
    return std::make_pair(code, nonce);
  };
  TJoin j;
  j.name = "Joiner";
  j.key = 4242;
  const auto [first, nonce] = ask(*joiner, j);
  ASSERT_EQ(first, 21);
  j.proof = PasswordProof("open sesame", nonce, j.name, j.key);
  EXPECT_EQ(ask(*joiner, j).first, jrAccepted);
  auto thief = g.net.MakeTransport();
  ASSERT_TRUE(thief->Open(0));
  EXPECT_EQ(ask(*thief, j).first, 21) << "another address gets a challenge of its own";
  EXPECT_EQ(ask(*thief, j).first, jrPassword) << "and the old proof does not answer it";
}

}  // namespace
}  // namespace zk::mp::test
