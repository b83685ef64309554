// A hostile player or stranger on the network: datagrams made by the test itself reach the host
// and the players, with another player's orders hidden in a command text, a player's address and
// a wrong key, a migration answer that claims millions of messages, a host's loss or a migration
// offer told by a stranger, ticks and notices in a host's name, a wrong password, a replayed join.
// None of them changes whose orders run, drops a player, moves the game to another host or costs
// memory.
#include "engine/multiplayer/MHost.h"
#include "tests/multiplayer/VirtualGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace zk::mp::test {
namespace {

const TSockAddr kGameHost = TSockAddr::Ipv4(127, 0, 0, 1, net::kGamePort);

PacketRecord WithKey(const std::function<void(PacketRecord&)>& write, uint32_t key) {
  PacketRecord r;
  write(r);
  WriteClosingKey(r, key);
  NetPacketSeal(r);
  return r;
}

size_t SizeOf(const PacketRecord& r) { return static_cast<size_t>(r.Length()) + PacketHeaderSize; }

// Reads a datagram of the host that closes with `key`.
template <class TMessage>
bool ReadClosed(const PacketRecord& in, uint32_t key, TMessage& m) {
  size_t size = static_cast<size_t>(in.Length());
  uint32_t closing = 0;
  return TakeClosingKey(in.Payload(), size, closing) && closing == key && m.Read(in.Payload(), size);
}

bool Ran(const TVirtualPeer& p, const std::string& text) {
  return std::any_of(p.executed.begin(), p.executed.end(), [&](const TGameOrder& o) { return o.text == text; });
}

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
    if (r.Type() != mtTickData || !ReadClosed(r, g.players[1].key, d)) continue;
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
// repeats a number of that player's already run (a forged copy), and one in a player's name without
// the code that player made for the receiver, run nowhere, and the game goes on equal for
// everybody.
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
    d.ticks = {{text, MakeTag(1, 900), 0, {}}};
    const PacketRecord r = WithKey([&](PacketRecord& out) { d.Write(out); }, s.ConnectionKey());
    s.HandleDatagram(s.ServerAddress(), r.Bytes, SizeOf(r));
  }
  ASSERT_TRUE(g.RunUntil(120, 60000));
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(g.Peer(i).error, "");
    EXPECT_FALSE(Ran(g.Peer(i), "000000forged")) << "peer " << i;
    EXPECT_FALSE(Ran(g.Peer(i), "000000fine")) << "peer " << i << ": a piece without its sender's code";
  }
  EXPECT_EQ(g.Peer(1).checks.at(120), g.Peer(2).checks.at(120));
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

// A stranger who knows the host's address speaks in its name to a player, with no key or a wrong
// one: an order under another player's tag, "not in this game", the host's leave, a pause, peer
// keys of its own. The player takes none of it. In the migration that follows, ticks in a
// candidate host's name with a wrong key neither move the player to that host nor run there.
TEST(MultiplayerHostile, DatagramsInAHostsNameWithoutThePlayersKeyAreIgnored) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(50, 60000));
  TMultiSession& victim = *g.Peer(1).session;
  auto forgedTicks = [](TMultiSession& s) {
    return [&s](PacketRecord& r) {
      TTickData d;
      d.first = s.LastTickReceived() + 1;
      d.ticks = {{"forged", MakeTag(2, 900), 0, {}}};
      d.Write(r);
    };
  };
  const std::vector<std::function<void(PacketRecord&)>> writes = {
      forgedTicks(victim),
      [](PacketRecord& r) {
        TServerState gone;
        gone.known = 0;
        gone.Write(r);
      },
      [](PacketRecord& r) { WriteEmptyMessage(r, mtServerLeaving); },
      [](PacketRecord& r) { WriteByteMessage(r, mtPauseState, 1); },
      [](PacketRecord& r) { TPeerKeys().Write(r); },
  };
  for (const auto& write : writes) {
    const PacketRecord bare = [&] {
      PacketRecord r;
      write(r);
      NetPacketSeal(r);
      return r;
    }();
    const PacketRecord keyed = WithKey(write, victim.ConnectionKey() ^ 1);
    for (const PacketRecord* r : {&bare, &keyed}) g.Net().Inject(kGameHost, victim.ClientAddress(), r->Bytes, SizeOf(*r));
    g.Step();
  }
  EXPECT_TRUE(victim.Connected());
  EXPECT_FALSE(victim.LostMode());
  EXPECT_FALSE(victim.PausedByHost());
  ASSERT_TRUE(g.RunUntil(200, 60000)) << "the game froze";
  EXPECT_FALSE(Ran(g.Peer(1), "000000forged"));
  EXPECT_EQ(g.Peer(1).checks.at(200), g.Peer(2).checks.at(200));

  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  TMultiSession& player = *g.Peer(2).session;
  ASSERT_TRUE(g.StepUntil([&] { return player.LostMode() && g.Peer(1).session->HostObject(); }, 20000));
  const TSockAddr candidates[] = {g.Peer(1).session->HostObject()->LocalAddress(),
                                  player.HostObject() ? player.HostObject()->LocalAddress() : TSockAddr()};
  ASSERT_TRUE(g.StepUntil(
      [&] {
        const PacketRecord r = WithKey(forgedTicks(player), 0xBAD);
        for (const TSockAddr& c : candidates) g.Net().Inject(c, player.ClientAddress(), r.Bytes, SizeOf(r));
        return !player.LostMode();
      },
      60000));
  ASSERT_TRUE(g.RunUntil(400, 120000)) << "the players did not agree on a new host";
  EXPECT_FALSE(Ran(g.Peer(2), "000000forged"));
  EXPECT_EQ(g.Peer(1).checks.at(400), g.Peer(2).checks.at(400));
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

// A migration host of two players pumped on a test clock: its own (key 5) and one made by hand
// (key 6), which answers from its own transport.
struct THandMigration {
  TTestClock clock{1000};
  net::TVirtualNet net;
  TGameHost host{net.MakeTransport(), 150, &clock, TGameIdentity()};
  std::unique_ptr<net::ITransport> player = net.MakeTransport();

  THandMigration() {
    EXPECT_TRUE(host.Open(0));
    EXPECT_TRUE(player->Open(0));
    std::vector<TGameHost::TMigrationPlayer> players(2);
    players[0].present = players[1].present = true;
    players[0].address = TSockAddr::Ipv4(127, 0, 0, 1, 9);
    players[1].address = player->LocalAddress();
    host.FillMigration(0, {{}}, 1, players, 0, -1, false, {5, 6});
  }
};

// The migration host itself: a wrong key from a player's address is no answer of that player's,
// and the player's answer that claims millions of server messages costs no memory.
TEST(MultiplayerHostile, AMigrationHostTakesOnlyTheKeyItExpectsAndNoFloodOfMessages) {
  THandMigration m;
  TTestClock& clock = m.clock;
  net::TVirtualNet& net = m.net;
  TGameHost& host = m.host;
  auto& player = m.player;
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
    if (NetPacketReceive(in, buffer, static_cast<size_t>(n)) && in.Type() == mtServerMessage && ReadClosed(in, 6, m))
      told = told || (m.index == 20000000 && m.kind == 6);
  }
  EXPECT_TRUE(told);
}

// Sends a join to the hand-made host: the answer's code (21 for a challenge) and the challenge.
std::pair<int, std::array<uint8_t, kChallengeSize>> AskToJoin(THandGame& g, net::ITransport& t, const TJoin& j) {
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
    if (in.Type() == mtJoinChallenge && ch.Read(in.Payload(), static_cast<size_t>(in.Length())))
      nonce = ch.nonce, code = 21;
    if (in.Type() == mtJoinResult && jr.Read(in.Payload(), static_cast<size_t>(in.Length()))) code = jr.code;
  }
  return {code, nonce};
}

// A stranger who knows the players' addresses tells a player the host is lost, from another
// player's address, with no key or a wrong one: nobody leaves the host, the game goes on.
TEST(MultiplayerHostile, ASpoofedServerLostStartsNoMigration) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(50, 60000));
  const TSockAddr victim = g.Peer(1).session->ClientAddress();
  const TSockAddr other = g.Peer(2).session->ClientAddress();
  const PacketRecord bare = [] {
    PacketRecord r;
    WriteEmptyMessage(r, mtServerLost);
    NetPacketSeal(r);
    return r;
  }();
  const PacketRecord keyed = WithKey([](PacketRecord& r) { WriteEmptyMessage(r, mtServerLost); }, 0xBAD);
  for (const PacketRecord* r : {&bare, &keyed}) g.Net().Inject(other, victim, r->Bytes, SizeOf(*r));
  g.Step();
  EXPECT_FALSE(g.Peer(1).session->LostMode());
  ASSERT_TRUE(g.RunUntil(200, 60000)) << "the game froze";
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(g.Peer(i).session->LostMode()) << i;
  EXPECT_EQ(g.Peer(1).session->ServerIndex(), 0);
  EXPECT_EQ(g.Peer(0).checks.at(200), g.Peer(2).checks.at(200));
}

// In a migration a stranger offers itself as a player's new host, with more ticks than anybody
// and a wrong key: the players answer it nothing and agree on one of them.
TEST(MultiplayerHostile, ASpoofedMigrationOfferIsNotAnswered) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(100, 60000));
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  auto stranger = g.Stranger();
  ASSERT_TRUE(stranger->Open(0));
  const PacketRecord offer = WithKey([](PacketRecord& r) { TMigrationOffer{2, 2, 1000000}.Write(r); }, 0xBAD);
  uint64_t next = 0;
  size_t answers = 0;
  const bool agreed = g.StepUntil(
      [&] {
        if (g.NowMs() >= next) {
          next = g.NowMs() + 100;
          for (int32_t i = 1; i < 3; ++i)
            stranger->Send(g.Peer(i).session->ClientAddress(), offer.Bytes, SizeOf(offer));
        }
        uint8_t buffer[700];
        TSockAddr from;
        PacketRecord in;
        for (int n; (n = stranger->Receive(from, buffer, sizeof buffer)) >= 0;)
          if (NetPacketReceive(in, buffer, static_cast<size_t>(n)) && in.Type() == mtMigrationAnswer) answers += 1;
        return g.Peer(1).tick > 300 && g.Peer(2).tick > 300;
      },
      120000);
  ASSERT_TRUE(agreed) << "the players did not agree on a new host";
  EXPECT_EQ(answers, 0u) << "a player answered the stranger's offer";
  EXPECT_NE(g.Peer(1).session->ServerAddress(), stranger->LocalAddress());
  EXPECT_EQ(g.Peer(1).session->ServerIndex(), g.Peer(2).session->ServerIndex());
  EXPECT_EQ(g.Peer(1).checks.at(300), g.Peer(2).checks.at(300));
}

// A migration host's player that is heard only with a key that is not the one they share (its
// keys never came) is not waited for for ever; its first answer with the right key counts again.
TEST(MultiplayerHostile, AMigrationHostStopsWaitingForAPlayerWithAWrongKey) {
  THandMigration m;
  TTestClock& clock = m.clock;
  TGameHost& host = m.host;
  auto& player = m.player;
  const PacketRecord wrong = WithKey([](PacketRecord& r) { TMigrationAnswer{0, 0, 0, 0}.Write(r); }, 0xBAD);
  EXPECT_EQ(host.Electorate(), 2);
  for (int i = 0; i < 80; ++i) {
    player->Send(host.LocalAddress(), wrong.Bytes, SizeOf(wrong));
    clock.Advance(150);
    host.Pump();
  }
  EXPECT_EQ(host.AnsweredCount(), 0);
  EXPECT_EQ(host.Electorate(), 1) << "the player heard only with a wrong key is still waited for";
  const PacketRecord right = WithKey([](PacketRecord& r) { TMigrationAnswer{0, 0, 0, 0}.Write(r); }, 6);
  player->Send(host.LocalAddress(), right.Bytes, SizeOf(right));
  host.Pump();
  EXPECT_EQ(host.Electorate(), 2);
  EXPECT_EQ(host.ConfirmedCount(), 1);
  // Its offers close with the key the two share.
  uint8_t buffer[700];
  TSockAddr from;
  size_t offers = 0;
  for (int n; (n = player->Receive(from, buffer, sizeof buffer)) >= 0;) {
    PacketRecord in;
    if (!NetPacketReceive(in, buffer, static_cast<size_t>(n)) || in.Type() != mtMigrationOffer) continue;
    size_t size = static_cast<size_t>(in.Length());
    uint32_t key = 0;
    TMigrationOffer o;
    ASSERT_TRUE(TakeClosingKey(in.Payload(), size, key));
    EXPECT_EQ(key, 6u);
    EXPECT_TRUE(o.Read(in.Payload(), size));
    offers += 1;
  }
  EXPECT_GT(offers, 0u);
}

// A game with the password "open sesame" and one player, and a joiner that has asked to join and
// holds its challenge.
struct TPasswordJoin {
  THandGame g;
  std::unique_ptr<net::ITransport> joiner;
  TJoin join;
  std::array<uint8_t, kChallengeSize> nonce{};

  TPasswordJoin(const std::string& name, uint32_t key) {
    g.host.password = "open sesame";
    g.Join(1);
    joiner = g.net.MakeTransport();
    EXPECT_TRUE(joiner->Open(0));
    join.name = name;
    join.key = key;
    const auto [code, challenge] = AskToJoin(g, *joiner, join);
    EXPECT_EQ(code, 21);
    nonce = challenge;
  }
};

// A wrong password is refused, and each challenge takes one guess only: a second proof for the
// same challenge, even the right one, gets a new challenge instead of a place in the game.
TEST(MultiplayerHostile, AWrongPasswordIsRefusedAndUsesItsChallengeUp) {
  TPasswordJoin p("Guesser", 777);
  THandGame& g = p.g;
  net::ITransport* joiner = p.joiner.get();
  TJoin& j = p.join;
  const auto nonce = p.nonce;
  j.proof = PasswordProof("open sesame?", nonce, j.name, j.key);
  EXPECT_EQ(AskToJoin(g, *joiner, j).first, jrPassword);
  EXPECT_EQ(g.host.ClientCount(), 1);
  j.proof = PasswordProof("open sesame", nonce, j.name, j.key);
  const auto [again, fresh] = AskToJoin(g, *joiner, j);
  EXPECT_EQ(again, 21) << "the used challenge took a second guess";
  EXPECT_NE(fresh, nonce);
  j.proof = PasswordProof("open sesame", fresh, j.name, j.key);
  EXPECT_EQ(AskToJoin(g, *joiner, j).first, jrAccepted);
  EXPECT_EQ(g.host.ClientCount(), 2);
}

// A join overheard on the network and sent again from another address (or again later from the
// same one) proves nothing: its challenge was used up.
TEST(MultiplayerHostile, AReplayedPasswordProofIsRefused) {
  TPasswordJoin p("Joiner", 4242);
  THandGame& g = p.g;
  net::ITransport* joiner = p.joiner.get();
  TJoin& j = p.join;
  const auto nonce = p.nonce;
  j.proof = PasswordProof("open sesame", nonce, j.name, j.key);
  EXPECT_EQ(AskToJoin(g, *joiner, j).first, jrAccepted);
  auto thief = g.net.MakeTransport();
  ASSERT_TRUE(thief->Open(0));
  EXPECT_EQ(AskToJoin(g, *thief, j).first, 21) << "another address gets a challenge of its own";
  EXPECT_EQ(AskToJoin(g, *thief, j).first, jrPassword) << "and the old proof does not answer it";
  EXPECT_EQ(g.host.ClientCount(), 2);
  // The player leaves; the same join sent again later from its address gets a new challenge.
  const PacketRecord leave = WithKey([](PacketRecord& r) { WriteEmptyMessage(r, mtLeave); }, j.key);
  joiner->Send(g.Address(), leave.Bytes, SizeOf(leave));
  g.Pump(1);
  ASSERT_EQ(g.host.ClientCount(), 1);
  EXPECT_EQ(AskToJoin(g, *joiner, j).first, 21) << "the replayed proof let the player in again";
  EXPECT_EQ(g.host.ClientCount(), 1);
}

}  // namespace
}  // namespace zk::mp::test
