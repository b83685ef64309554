// A hostile player inside the game, with the keys it holds by right: its machine's datagrams are
// rewritten or added to on their way out. It tells the others the host is lost while the host is
// heard, lies about its ticks in the election, or, as the new host, relays an order in another
// player's name. The honest players refuse each and play on equal.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/session/UMessageLines.h"
#include "tests/multiplayer/InsiderPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zk::mp::test {
namespace {

// Player 3 tells every other player, the hosting one too, with the key it shares with each,
// that the host is lost, again and again, while the host is heard by everybody: nobody leaves it.
TEST(MultiplayerInsider, APlayersWordThatTheHostIsLostFreezesNobody) {
  TVirtualGame g(5);
  g.abortSilentHost = false;
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(100, 60000));
  TMultiSession& liar = *g.Peer(3).session;
  for (int round = 0; round < 3; ++round) {
    for (int32_t j = 0; j < g.Count(); ++j) {
      if (j == 3) continue;
      PacketRecord r;
      WriteEmptyMessage(r, mtServerLost);
      WriteClosingKey(r, liar.PeerKey(j));
      NetPacketSeal(r);
      ASSERT_NE(liar.PeerKey(j), 0u);
      g.Net().Inject(liar.ClientAddress(), g.Peer(j).session->ClientAddress(), r.Bytes,
                     static_cast<size_t>(r.Length()) + PacketHeaderSize);
    }
    g.StepUntil([] { return false; }, 500);
  }
  ASSERT_TRUE(g.RunUntil(900, 120000)) << "the game froze";
  for (int32_t i = 0; i < g.Count(); ++i) {
    EXPECT_FALSE(g.Peer(i).session->LostMode()) << i;
    EXPECT_EQ(g.Peer(i).session->ServerIndex(), 0) << i;
    EXPECT_EQ(g.Peer(i).error, "") << i;
  }
  ExpectEqualAt(g, 900, {0, 1, 2, 4});
}

// When the host is really gone, the word of the player that noticed it first is believed by the
// others once they do not hear the host either.
TEST(MultiplayerInsider, AHostLossIsBelievedOnceTheHostIsNotHeard) {
  TVirtualGame g(4);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(100, 60000));
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  ASSERT_TRUE(g.RunUntil(400, 120000)) << "the players did not agree on a new host";
  ExpectEqualAt(g, 400, {1, 2, 3});
}

// Player 1 claims in its offers (and its answers) more ticks than it holds: a few more than any
// other player (within what a lossy network may leave between two players, but more than the
// host ever sent it, as no seal of the lost host shows them), or a hundred thousand. Nobody
// believes it, one of the honest players becomes the host although player 1 backs only itself,
// and they play on equal.
TEST(MultiplayerInsider, AClaimOfMoreTicksThanTheHostSentIsNotBelieved) {
  for (const int32_t more : {150, 100000}) {
    SCOPED_TRACE(more);
    TVirtualGame g(4);
    ASSERT_TRUE(g.StartGame());
    ASSERT_TRUE(g.RunUntil(200, 60000));
    size_t lies = 0;
    g.rewriteSent = [&](int32_t peer, const TSockAddr&, PacketRecord& r) {
      if (peer != 1) return false;
      const bool offer = Edit<TMigrationOffer>(r, mtMigrationOffer, [&](TMigrationOffer& o) {
        o.nextTick += more;
        o.confirmed = 3;
        return true;
      });
      lies += offer ? 1 : 0;
      return offer || Edit<TMigrationAnswer>(r, mtMigrationAnswer, [&](TMigrationAnswer& a) {
               a.lastTick += more;
               a.vote = 1;
               return true;
             });
    };
    g.Peer(0).session->Crash();
    g.Peer(0).crashed = true;
    g.Peer(2).orders.emplace(500, "after the loss");
    // Player 1 follows nobody but itself: the new host's waiting form drops it as a silent player.
    const auto form2 = HostsWaitingForm(g, 2), form3 = HostsWaitingForm(g, 3);
    ASSERT_TRUE(g.StepUntil(
        [&] {
          form2(), form3();
          return g.Peer(2).tick > 600 && g.Peer(3).tick > 600;
        },
        120000))
        << "the honest players did not agree on a new host";
    EXPECT_GT(lies, 0u);
    for (int32_t i : {2, 3}) {
      EXPECT_NE(g.Peer(i).session->ServerIndex(), 1) << i;
      EXPECT_NE(g.Peer(i).session->ServerIndex(), 0) << i;
      EXPECT_FALSE(g.Peer(i).session->LostMode()) << i;
      EXPECT_TRUE(RanOn(g.Peer(i), "000000after the loss")) << i;
    }
    ExpectEqualAt(g, 600, {2, 3});
  }
}

// The check values of players 1 to 3 at tick 600 of a game in which each gives orders; the
// hosting player 0 rewrites the tick data it sends when `forge` is set: into ticks without
// orders it puts an order in player 2's name, signed with the host's own signing key, the best
// any host can do.
std::vector<uint32_t> ChecksOfAGameWhoseHost(bool forge, size_t& forged) {
  TVirtualGame g(4);
  if (!g.StartGame()) return {};
  TMultiSession& host = *g.Peer(0).session;
  const int32_t tag = MakeTag(2, 5000);
  const std::string text = "forged move";
  if (forge)
    g.rewriteSent = [&](int32_t peer, const TSockAddr&, PacketRecord& r) {
      return peer == 0 && Edit<TTickData>(r, mtTickData, [&](TTickData& d) {
               if (d.first < 100 || d.first > 400) return false;
               for (TTickEntry& e : d.ticks) {
                 if (!e.text.empty()) continue;
                 e = {text, tag, 0, {host.SignAsThisPlayer(TagNumber(tag), text)}};
                 return ++forged, true;
               }
               return false;
             });
    };
  for (int32_t i = 1; i < 4; ++i)
    for (int32_t t = 50; t < 550; t += 60) g.Peer(i).orders.emplace(t + i, "order " + std::to_string(t));
  if (!g.RunUntil(600, 120000)) return {};
  std::vector<uint32_t> checks;
  for (int32_t i = 1; i < 4; ++i) {
    EXPECT_FALSE(RanOn(g.Peer(i), "000000" + text)) << i;
    EXPECT_EQ(g.Peer(i).error, "") << i;
    checks.push_back(g.Peer(i).checks.count(600) ? g.Peer(i).checks.at(600) : 0);
  }
  // Every pair of players agreed a key of its own: the host holds none of the others'.
  EXPECT_EQ(g.Peer(1).session->OrderKey(2), g.Peer(2).session->OrderKey(1));
  EXPECT_NE(g.Peer(1).session->OrderKey(2), host.OrderKey(2));
  EXPECT_NE(g.Peer(1).session->OrderKey(2), host.OrderKey(1));
  return checks;
}

// The host that dealt no order key cannot make one player's order look like another's: its
// forgery changes nothing on any honest machine.
TEST(MultiplayerInsider, AHostCannotRelayAnOrderInAnotherPlayersName) {
  size_t forged = 0;
  const std::vector<uint32_t> honest = ChecksOfAGameWhoseHost(false, forged);
  ASSERT_EQ(honest.size(), 3u);
  EXPECT_EQ(forged, 0u);
  EXPECT_EQ(honest[0], honest[1]);
  EXPECT_EQ(honest[0], honest[2]);
  EXPECT_EQ(ChecksOfAGameWhoseHost(true, forged), honest);
  EXPECT_GT(forged, 0u);
}

// Player 1 becomes the new host rightfully (the lowest index of equal claims) and puts into its
// ticks an order in player 2's name: it has no code of player 2's for anybody, so it runs
// nowhere, and player 2's own orders still run everywhere.
TEST(MultiplayerInsider, ANewHostCannotRelayAnOrderInAnotherPlayersName) {
  TVirtualGame g(4);
  g.abortSilentHost = true;
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(200, 60000));
  size_t forged = 0;
  g.rewriteSent = [&](int32_t peer, const TSockAddr&, PacketRecord& r) {
    return peer == 1 && Edit<TTickData>(r, mtTickData, [&](TTickData& d) {
             for (TTickEntry& e : d.ticks) {
               if (!e.text.empty()) continue;
               e = {"forged move", MakeTag(2, 5000), 0, {}};
               return ++forged, true;
             }
             return false;
           });
  };
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  g.Peer(2).orders.emplace(500, "player 2's own");
  ASSERT_TRUE(g.RunUntil(700, 120000)) << "the players did not agree on a new host";
  ASSERT_EQ(g.Peer(2).session->ServerIndex(), 1) << "player 1 did not become the host";
  EXPECT_GT(forged, 0u);
  for (int32_t i : {1, 2, 3}) {
    EXPECT_FALSE(RanOn(g.Peer(i), "000000forged move")) << i;
    EXPECT_TRUE(RanOn(g.Peer(i), "000000player 2's own")) << i;
    EXPECT_EQ(g.Peer(i).error, "") << i;
  }
  ExpectEqualAt(g, 700, {1, 2, 3});
}

// Player 3 gives orders through the whole game and closes them so that what player 2 checks of
// them fails, or withholds its own values from player 2, or sends player 2 values of another
// signing key, or gives a second signing key later, or breaks the signature of its first: every
// honest player runs the same of player 3's orders (all or none) and they end equal.
TEST(MultiplayerInsider, AnOrderGetsOneVerdictFromEveryPlayer) {
  enum TLie {
    BreakWhatPlayer2Checks,
    WithholdValuesFromPlayer2,
    OtherSigningValueToPlayer2,
    AnotherSigningKeyLater,
    BreakTheSigningKeyOrder
  };
  for (const TLie lie : {BreakWhatPlayer2Checks, WithholdValuesFromPlayer2, OtherSigningValueToPlayer2,
                         AnotherSigningKeyLater, BreakTheSigningKeyOrder}) {
    SCOPED_TRACE(static_cast<int>(lie));
    TVirtualGame g(4);
    TPlayerSecrets other;
    ASSERT_TRUE(MakePlayerSecrets(other));
    size_t lies = 0;
    g.rewriteSent = [&](int32_t peer, const TSockAddr& to, PacketRecord& r) {
      if (peer != 3) return false;
      if (lie == BreakWhatPlayer2Checks)
        return Edit<TCommandMsg>(r, mtCommand, [&](TCommandMsg& m) {
          if (!m.hasAuth) return false;
          m.auth[2] ^= 1;
          return ++lies, true;
        });
      if (lie == AnotherSigningKeyLater)
        return Edit<TCommandMsg>(r, mtCommand, [&](TCommandMsg& m) {
          if (m.text != "liar's order 200") return false;
          m.text = SigningKeyOrderText(other.signPublic);
          m.auth = SignOrder(TSigningKey(other.signSecret), TagNumber(m.tag), m.text);
          return ++lies, true;
        });
      if (lie == BreakTheSigningKeyOrder)
        return Edit<TCommandMsg>(r, mtCommand, [&](TCommandMsg& m) {
          if (TagNumber(m.tag) != 1) return false;
          m.auth[0] ^= 1;
          return ++lies, true;
        });
      if (to != g.Peer(2).session->ClientAddress() || r.Type() != mtPlayerValues) return false;
      if (lie == OtherSigningValueToPlayer2)
        return Edit<TPlayerValues>(r, mtPlayerValues, [&](TPlayerValues& v) {
          v.sign = other.signPublic;
          return ++lies, true;
        });
      // A datagram that no longer closes with the key the two share: player 2 takes nothing of it.
      size_t n = static_cast<size_t>(r.Length());
      uint32_t key = 0;
      TPlayerValues v;
      if (!TakeClosingKey(r.Payload(), n, key) || !v.Read(r.Payload(), n)) return false;
      PacketRecord out;
      v.Write(out);
      WriteClosingKey(out, key ^ 1);
      r = out;
      return ++lies, true;
    };
    ASSERT_TRUE(g.StartGame());
    for (int32_t t = 40; t < 560; t += 40) g.Peer(3).orders.emplace(t, "liar's order " + std::to_string(t));
    for (int32_t t = 60; t < 560; t += 90) g.Peer(1).orders.emplace(t, "honest order " + std::to_string(t));
    ASSERT_TRUE(g.RunUntil(600, 120000)) << "the game froze";
    EXPECT_GT(lies, 0u);
    for (int32_t t = 40; t < 560; t += 40) {
      const std::string text = "000000liar's order " + std::to_string(t);
      EXPECT_EQ(RanOn(g.Peer(0), text), RanOn(g.Peer(2), text)) << text;
      EXPECT_EQ(RanOn(g.Peer(1), text), RanOn(g.Peer(2), text)) << text;
      if (lie == BreakTheSigningKeyOrder) {
        EXPECT_FALSE(RanOn(g.Peer(1), text)) << text;
      }
      if (lie == AnotherSigningKeyLater && t > 200) {
        EXPECT_TRUE(RanOn(g.Peer(1), text)) << text << ": the first key still holds";
      }
    }
    for (int32_t i : {0, 1, 2}) {
      EXPECT_TRUE(RanOn(g.Peer(i), "000000honest order 60")) << i;
      EXPECT_EQ(g.Peer(i).error, "") << i;
    }
    ExpectEqualAt(g, 600, {0, 1, 2});
  }
}

// The player keys go out when a player asks for them (it has not got them yet), not with every
// state report of the game.
TEST(MultiplayerInsider, ThePlayerKeysAreSentOnlyWhenAskedFor) {
  TVirtualGame g(3);
  size_t keys = 0;
  g.loseReceived = [&](int32_t peer, uint8_t type) { return peer == 2 && type == mtPeerKeys && ++keys == 0; };
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(1000, 120000));
  EXPECT_GE(keys, 1u);
  EXPECT_LE(keys, 3u) << "the keys came again and again";
  ExpectEqualAt(g, 1000, {0, 1, 2});
}

// Player 2 floods the chat with thirty thousand lines in the name of player 0: the host takes a
// few lines a second, names their sender as the player who sent them, and keeps nothing of the
// rest; the game goes on equal.
TEST(MultiplayerInsider, AChatFloodIsDroppedAndNamesItsSender) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(50, 60000));
  TMultiSession& flooder = *g.Peer(2).session;
  const uint64_t start = g.NowMs();
  for (int32_t i = 0; i < 30000; ++i) {
    TGameMessage m{i, std::string("012\x01[P0] line ") + std::to_string(i)};
    PacketRecord r;
    m.Write(r);
    WriteClosingKey(r, flooder.ConnectionKey());
    NetPacketSeal(r);
    g.Net().Inject(flooder.ClientAddress(), flooder.ServerAddress(), r.Bytes,
                   static_cast<size_t>(r.Length()) + PacketHeaderSize);
    if (i % 100 == 99) g.Step();
  }
  ASSERT_TRUE(g.RunUntil(g.Peer(0).tick + 200, 120000)) << "the game froze";
  const double seconds = static_cast<double>(g.NowMs() - start) / 1000.0;
  for (int32_t i : {0, 1}) {
    size_t lines = 0;
    for (const TServerMessage& m : g.Peer(i).session->ServerMessages()) {
      if (m.kind != 0) continue;
      lines += 1;
      EXPECT_EQ(m.text.rfind("[P2] line ", 0), 0u) << m.text;
      EXPECT_EQ(m.sender, 2);
    }
    EXPECT_GT(lines, 0u);
    EXPECT_LE(static_cast<double>(lines), 10 + 2 * seconds + 1) << "peer " << i;
  }
  const int32_t at = (g.Peer(0).tick - 1) / 20 * 20;
  ExpectEqualAt(g, at, {0, 1, 2});
}

// The hosting player's own lines (a dedicated server's notices go out so) are the host's word:
// forty at once all reach the other players, in their order, while a player's flood is bounded.
TEST(MultiplayerInsider, TheHostingPlayersOwnLinesAreNeverDropped) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  for (int32_t i = 0; i < 40; ++i) g.Peer(0).session->SendMessageTo({0, 1, 2}, "notice " + std::to_string(i));
  for (int32_t i = 0; i < 40; ++i) g.Peer(2).session->SendMessageTo({0, 1, 2}, "chat " + std::to_string(i));
  auto lines = [&](int32_t peer, const std::string& start) {
    std::vector<std::string> found;
    for (const TServerMessage& m : g.Peer(peer).session->ServerMessages())
      if (m.kind == 0 && m.text.rfind(start, 0) == 0) found.push_back(m.text);
    return found;
  };
  ASSERT_TRUE(g.StepUntil([&] { return lines(1, "notice ").size() == 40 && lines(2, "notice ").size() == 40; }, 30000))
      << lines(1, "notice ").size();
  EXPECT_EQ(lines(1, "notice ").front(), "notice 0");
  EXPECT_EQ(lines(1, "notice ").back(), "notice 39");
  EXPECT_LT(lines(1, "chat ").size(), 40u) << "a player's flood is still bounded";
}

int32_t SyncTestTick = 0;
int32_t SyncTestLost = 0;
int32_t SyncTestDumps = 0;

// Every player of `players` reports its check value (`value` of player and check tick) for the
// checks of ticks 20, 40, ... `last` through the session, a tick after each; the texts given.
std::set<std::string> GiveCheckReports(TVirtualGame& g, int32_t players, int32_t last,
                                       const std::function<uint32_t(int32_t, int32_t)>& value) {
  std::set<std::string> reports;
  for (int32_t check = 20; check <= last; check += 20)
    for (int32_t i = 0; i < players; ++i) {
      TCommandString text;
      EXPECT_TRUE(WriteCheckReport(0, check, i, value(i, check), text));
      g.Peer(i).orders.emplace(check + 1, std::string(text.View()).substr(6));
      reports.insert("000000" + std::string(text.View()).substr(6));
    }
  return reports;
}

// The game's tables and hooks for running what each machine ran through the order execution
// and the sync check, as that machine's game does; all reset when it goes.
class TSyncCheckRun {
 public:
  explicit TSyncCheckRun(std::vector<zk::TMultiPlayerInfo> players) {
    IsMultiplayer = true;
    MultiPlayers = std::move(players);
    WorldQueryHooks.currentTick = [] { return SyncTestTick; };
    MessageLineHooks.lostInMultiplayer = [] { ++SyncTestLost; };
    MessageLineHooks.dumpSyncLog = [] { ++SyncTestDumps; };
  }
  ~TSyncCheckRun() {
    ResetOrderExecution();
    MessageLineHooks = TMessageLineHooks{};
    ResetWorldQueryHooks();
    IsMultiplayer = false;
    MultiPlayers.clear();
    ResetMultiplayerTables();
  }
  // The machine of `local` from the start: its reports among what it ran go through the order
  // execution at tick 100; the number of them.
  static size_t RunReports(const TVirtualPeer& p, int32_t local, const std::set<std::string>& reports) {
    ResetOrderExecution();
    SyncLogWritten() = false;
    SyncTestLost = SyncTestDumps = 0;
    MultiplayerTables.localPlayer = local;
    SyncTestTick = 100;
    size_t ran = 0;
    for (const TGameOrder& o : p.executed)
      if (reports.count(o.text)) ExecuteCommandString(o.text, o.sender), ran += 1;
    return ran;
  }
};

// A game that a dedicated server hosts: player 0, "SERVER", has no side. Every player reports its
// check value every 20 ticks through the session, player 2's world differs from tick 40 on. The
// orders each machine ran go through the order execution and the sync check as that machine's
// game runs them: the server's reports count, the check completes, player 2 loses the game and
// player 1 plays on.
TEST(MultiplayerInsider, ADesyncUnderTheServerEndsTheGameOfTheDifferingPlayer) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  const std::set<std::string> reports =
      GiveCheckReports(g, 3, 60, [](int32_t i, int32_t check) { return i == 2 && check >= 40 ? 999u : 5u; });
  ASSERT_TRUE(g.RunUntil(200, 60000));
  TSyncCheckRun run({zk::TMultiPlayerInfo{0, "SERVER"}, zk::TMultiPlayerInfo{1, "P1"}, zk::TMultiPlayerInfo{2, "P2"}});
  bool lost[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    // The reports as this machine ran them, then its sync check well after the last one.
    EXPECT_EQ(run.RunReports(g.Peer(i), i, reports), reports.size()) << i;
    EXPECT_NE(PendingCheck(), nullptr) << "machine " << i << " did not notice the differing value";
    SyncTestTick = 200;
    CheckMultiplayerSync();
    lost[i] = SyncTestLost > 0;
  }
  EXPECT_FALSE(lost[0]) << "the server lost its game";
  EXPECT_FALSE(lost[1]) << "player 1 lost its game";
  EXPECT_TRUE(lost[2]) << "player 2's differing world played on";
}

// Player 3 never reports its check values (its machine drops them), so no check ever completes on
// any machine, and no report of those ticks comes later. Every player runs the same orders; as
// its game goes on tick by tick, each finds the checks at their expiry, writes the
// synchronization log, and the players whose values agree play on, their checks settled.
TEST(MultiplayerInsider, ChecksAPlayerNeverReportsExpireOnEveryMachine) {
  TVirtualGame g(4);
  ASSERT_TRUE(g.StartGame());
  const std::set<std::string> reports = GiveCheckReports(g, 4, 40, [](int32_t, int32_t) { return 5u; });
  g.loseSent = [](int32_t peer, uint8_t type) { return peer == 3 && type == mtCommand; };
  ASSERT_TRUE(g.RunUntil(200, 60000)) << "the game froze";
  TSyncCheckRun run({zk::TMultiPlayerInfo{1, "P0"}, zk::TMultiPlayerInfo{2, "P1"}, zk::TMultiPlayerInfo{3, "P2"},
                     zk::TMultiPlayerInfo{4, "P3"}});
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.RunReports(g.Peer(i), i, reports), 6u) << "player 3's reports came";
    for (SyncTestTick = 101; SyncTestTick <= 2300; ++SyncTestTick) CheckMultiplayerSync();
    EXPECT_EQ(SyncTestDumps, 2) << "the checks that never completed were not found";
    EXPECT_EQ(SyncTestLost, 0);
    EXPECT_EQ(CheckRecords(), nullptr);
    EXPECT_EQ(PendingCheck(), nullptr);
  }
}

}  // namespace
}  // namespace zk::mp::test
