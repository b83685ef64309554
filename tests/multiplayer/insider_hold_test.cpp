// A hostile player inside the game who tries to hold it back or to split it without breaking a
// key: a lying queue length, an election answer that claims the last tick of all, a drop request
// while the others load, a flood of orders. The honest players play on equal and nobody freezes.
#include "engine/multiplayer/MGameHooks.h"
#include "tests/multiplayer/InsiderPeer.h"

#include <gtest/gtest.h>

#include <climits>
#include <iostream>

namespace zk::mp::test {
namespace {

bool Dropped(TMultiSession& s, const std::string& name) {
  for (const TServerMessage& m : s.ServerMessages())
    if (m.kind == 5 && m.text == name) return true;
  return false;
}

// From tick 200 player 1's state reports claim a queue of 1000 ticks, which holds the host's
// advance back. After a few seconds the host tells the players it waits for player 1, as for one
// it does not hear, and the hosting player's waiting form drops it; the others play on.
TEST(MultiplayerInsiderHold, ALyingQueueLengthIsTreatedAsASilentPlayer) {
  TVirtualGame g(4);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(200, 60000));
  g.rewriteSent = [&](int32_t peer, const TSockAddr&, PacketRecord& r) {
    return peer == 1 && Edit<TClientState>(r, mtClientState, [](TClientState& s) { return s.queueLength = 1000, true; });
  };
  g.Peer(2).orders.emplace(g.Peer(2).tick + 100, "after the lie");
  const auto waitingForm = HostsWaitingForm(g, 0);
  bool flagged = false;
  ASSERT_TRUE(g.StepUntil(
      [&] {
        waitingForm();
        flagged = flagged || g.Peer(3).session->GameInfo().players[1].noResponse;
        return g.Peer(0).tick > 700 && g.Peer(2).tick > 700 && g.Peer(3).tick > 700;
      },
      120000))
      << "the game froze at tick " << g.Peer(0).tick;
  EXPECT_TRUE(flagged) << "the others were not told whom they wait for";
  EXPECT_TRUE(Dropped(*g.Peer(2).session, "P1"));
  for (int32_t i : {0, 2, 3}) {
    EXPECT_TRUE(RanOn(g.Peer(i), "000000after the lie")) << i;
    EXPECT_EQ(g.Peer(i).error, "") << i;
  }
  ExpectEqualAt(g, 700, {0, 2, 3});
}

// The host is lost; player 1's answers to every candidate claim tick 2147483647. The survivors
// still elect a host and play on equal.
TEST(MultiplayerInsiderHold, AnAnswerClaimingTheLastTickOfAllLeavesTheElectionToTheOthers) {
  TVirtualGame g(4);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(200, 60000));
  size_t lies = 0;
  g.rewriteSent = [&](int32_t peer, const TSockAddr&, PacketRecord& r) {
    return peer == 1 && Edit<TMigrationAnswer>(r, mtMigrationAnswer, [&](TMigrationAnswer& a) {
             a.lastTick = INT32_MAX;
             return ++lies, true;
           });
  };
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  g.Peer(2).orders.emplace(400, "after the loss");
  const auto form2 = HostsWaitingForm(g, 2), form3 = HostsWaitingForm(g, 3);
  ASSERT_TRUE(g.StepUntil(
      [&] {
        form2(), form3();
        return g.Peer(2).tick > 500 && g.Peer(3).tick > 500;
      },
      120000))
      << "the survivors elected no host";
  EXPECT_GT(lies, 0u);
  EXPECT_EQ(g.Peer(2).session->ServerIndex(), g.Peer(3).session->ServerIndex());
  EXPECT_NE(g.Peer(2).session->ServerIndex(), 0);
  for (int32_t i : {2, 3}) {
    EXPECT_FALSE(g.Peer(i).session->LostMode()) << i;
    EXPECT_TRUE(RanOn(g.Peer(i), "000000after the loss")) << i;
  }
  ExpectEqualAt(g, 500, {2, 3});
}

// When the loading starts, player 2 asks the host to drop every player that has not loaded yet,
// beside its own state report: nobody is dropped, and all four play on equal.
TEST(MultiplayerInsiderHold, APlayersDropRequestAtTheLoadingDropsNobody) {
  TVirtualGame g(4);
  g.onLoading = [&] {
    g.Peer(2).session->SetLoaded();
    for (int k = 0; k < 3; ++k) {
      PacketRecord r;
      WriteByteMessage(r, mtDropWaiting, hsLoading);
      SendFromClient(g, 2, r);
      g.Step();
    }
  };
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(300, 60000)) << "a peer froze";
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(Dropped(*g.Peer(i).session, "P0") || Dropped(*g.Peer(i).session, "P1") ||
                 Dropped(*g.Peer(i).session, "P3"))
        << i;
    EXPECT_EQ(g.Peer(i).error, "") << i;
  }
  ExpectEqualAt(g, 300, {0, 1, 2, 3});
}

// At tick 300 player 1 sends thousands of orders at once, each signed rightly (after its
// signing key order, number 1). The others' orders still land within a second or two, and nobody freezes.
TEST(MultiplayerInsiderHold, AFloodOfOnePlayersOrdersHoldsNoOtherPlayerBack) {
  for (const int32_t flood : {5000, 20000}) {
    SCOPED_TRACE(flood);
    TVirtualGame g(4);
    ASSERT_TRUE(g.StartGame());
    for (int32_t t = 310; t < 800; t += 30) {
      g.Peer(2).orders.emplace(t, "two " + std::to_string(t));
      g.Peer(3).orders.emplace(t + 5, "three " + std::to_string(t));
    }
    ASSERT_TRUE(g.RunUntil(300, 60000));
    TMultiSession& liar = *g.Peer(1).session;
    for (int32_t k = 2; k <= flood + 1; ++k) {
      TCommandMsg m{MakeTag(1, k), 0, "flood " + std::to_string(k)};
      m.hasAuth = true;
      m.auth = liar.SignAsThisPlayer(k, m.text);
      PacketRecord r;
      m.Write(r);
      SendFromClient(g, 1, r);
      if (k % 200 == 0) g.Step();
    }
    ASSERT_TRUE(g.RunUntil(900, 120000)) << "the game froze at tick " << g.Peer(0).tick;
    for (int32_t i : {2, 3}) {
      ASSERT_FALSE(g.Peer(i).orderDelays.empty()) << i;
      EXPECT_LT(*std::max_element(g.Peer(i).orderDelays.begin(), g.Peer(i).orderDelays.end()), 2000u) << i;
    }
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(RanOn(g.Peer(i), "000000two 790")) << i;
      EXPECT_EQ(g.Peer(i).error, "") << i;
    }
    // The flooder's own machine runs none of the orders it never gave there.
    ExpectEqualAt(g, 900, {0, 2, 3});
  }
}

// Six honest players each give an order every tick, one more than a tick holds: the orders wait
// no longer as the game goes on, the ones that find no room are refused to their players, and
// the orders that wait are not sent again and again.
TEST(MultiplayerInsiderHold, SixPlayersOrderingEveryTickKeepTheirOrdersOnTime) {
  TVirtualGame g(6);
  ASSERT_TRUE(g.StartGame());
  for (int32_t i = 0; i < 6; ++i)
    for (int32_t t = 100; t < 700; ++t) g.Peer(i).orders.emplace(t, "o" + std::to_string(i) + " " + std::to_string(t));
  uint64_t sends = 0;
  bool counting = false;
  g.loseSent = [&](int32_t, uint8_t type) { return sends += counting && type == mtCommand, false; };
  ASSERT_TRUE(g.RunUntil(500, 120000));
  for (int32_t i = 0; i < 6; ++i) g.Peer(i).orderDelays.clear();
  counting = true;
  const uint64_t start = g.NowMs();
  ASSERT_TRUE(g.RunUntil(700, 120000));
  const double seconds = static_cast<double>(g.NowMs() - start) / 1000.0;
  counting = false;
  for (int32_t i = 0; i < 6; ++i) {
    ASSERT_FALSE(g.Peer(i).orderDelays.empty()) << i;
    EXPECT_LT(*std::max_element(g.Peer(i).orderDelays.begin(), g.Peer(i).orderDelays.end()), 2000u) << i;
    // The game screen tells the player of its refused orders.
    int32_t shown = 0;
    bool told = false;
    for (const TServerMessageLine& line : TakeServerMessageLines(*g.Peer(i).session, shown))
      told = told || line.text.find("refused: too many orders are waiting") != std::string::npos;
    EXPECT_TRUE(told) << i;
  }
  std::cout << "order datagrams a second: " << static_cast<double>(sends) / seconds << "\n";
  // Six players give 33 orders a second each.
  EXPECT_LT(static_cast<double>(sends) / seconds, 6 * 33 * 3) << sends << " order datagrams in " << seconds << " s";
  ASSERT_TRUE(g.RunUntil(760, 60000));
  ExpectEqualAt(g, 760, {0, 1, 2, 3, 4, 5});
}

}  // namespace
}  // namespace zk::mp::test

namespace zk::mp::test {
namespace {

// Every player shows the same short code of all players' public values, already in the lobby;
// when a machine between players 1 and 2 gives player 2 values of its own in player 1's name (as
// a host that lists its relay's address for player 1 could), player 2's code differs from
// everybody else's.
TEST(MultiplayerInsiderHold, TheCodeOfThePublicValuesShowsARelay) {
  for (const bool relay : {false, true}) {
    SCOPED_TRACE(relay);
    TVirtualGame g(4);
    std::vector<std::string> lobbyCodes;
    g.onLobby = [&] {
      const bool shown = g.StepUntil(
          [&] {
            for (int32_t i = 0; i < 4; ++i)
              if (g.Peer(i).session->ValuesCode().empty()) return false;
            return true;
          },
          20000);
      EXPECT_TRUE(shown) << "no code in the lobby";
      for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.Peer(i).session->HostState(), hsLobby);
        lobbyCodes.push_back(g.Peer(i).session->ValuesCode());
      }
    };
    TPlayerSecrets relays;
    ASSERT_TRUE(MakePlayerSecrets(relays));
    size_t relayed = 0;
    if (relay)
      g.rewriteSent = [&](int32_t peer, const TSockAddr& to, PacketRecord& r) {
        return peer == 1 && to == g.Peer(2).session->ClientAddress() &&
               Edit<TPlayerValues>(r, mtPlayerValues, [&](TPlayerValues& v) {
                 v.agree = relays.agreePublic, v.sign = relays.signPublic;
                 return ++relayed, true;
               });
      };
    ASSERT_TRUE(g.StartGame());
    ASSERT_TRUE(g.RunUntil(40, 60000));
    std::vector<std::string> codes;
    for (int32_t i = 0; i < 4; ++i) {
      codes.push_back(g.Peer(i).session->ValuesCode());
      ASSERT_EQ(codes.back().size(), 19u) << i;
      EXPECT_NE(g.Peer(i).session->StatusLine().find("Code: " + codes.back()), std::string::npos) << i;
    }
    ASSERT_EQ(lobbyCodes.size(), 4u);
    EXPECT_EQ(codes[0], codes[1]);
    EXPECT_EQ(codes[0], codes[3]);
    if (relay) {
      EXPECT_GT(relayed, 0u);
      EXPECT_NE(lobbyCodes[2], lobbyCodes[0]) << "the relay is not seen in the lobby";
      EXPECT_NE(codes[2], codes[0]) << "the relay is not seen";
      // The signing key of the tick data is not the one the relay gave player 2.
      for (int32_t i : {0, 1, 3}) EXPECT_EQ(codes[static_cast<size_t>(i)], lobbyCodes[static_cast<size_t>(i)]) << i;
    } else {
      EXPECT_EQ(codes[2], codes[0]);
      EXPECT_EQ(codes, lobbyCodes) << "the code changed at the start";
    }
  }
}

// The hosting player 0 gives everybody, in the tick data, a signing key of its own in player 2's
// name in place of the one player 2 gave, and signs player 2's orders with it, so that they
// still run everywhere (player 2 and the others exchanged their values straight, unrelayed):
// player 2's code differs from everybody else's, and every player is told so in the game.
TEST(MultiplayerInsiderHold, ASigningKeySwappedByTheHostShowsInTheCodeAndIsSaid) {
  for (const bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    TVirtualGame g(4);
    TPlayerSecrets hostile;
    ASSERT_TRUE(MakePlayerSecrets(hostile));
    const TSigningKey hostileKey(hostile.signSecret);
    size_t swapped = 0;
    if (swap)
      g.rewriteSent = [&](int32_t peer, const TSockAddr&, PacketRecord& r) {
        return peer == 0 && Edit<TTickData>(r, mtTickData, [&](TTickData& d) {
                 bool changed = false;
                 for (TTickEntry& e : d.ticks) {
                   std::vector<TTickCommand> pieces;
                   SplitTickText(e, pieces);
                   if (std::none_of(pieces.begin(), pieces.end(), [](const TTickCommand& c) { return TagPlayer(c.tag) == 2; }))
                     continue;
                   std::vector<TOrderAuth> auth;
                   for (TTickCommand& c : pieces) {
                     if (TagPlayer(c.tag) == 2) {
                       if (TagNumber(c.tag) == 1) c.text = SigningKeyOrderText(hostile.signPublic);
                       c.auth = SignOrder(hostileKey, TagNumber(c.tag), c.text);
                     }
                     auth.push_back(c.auth);
                   }
                   e = {JoinTickText(pieces), pieces[0].tag, pieces[0].time, auth};
                   changed = true;
                 }
                 return changed && ++swapped > 0;
               });
      };
    for (int32_t t = 60; t < 260; t += 40) g.Peer(2).orders.emplace(t, "two " + std::to_string(t));
    ASSERT_TRUE(g.StartGame());
    ASSERT_TRUE(g.RunUntil(300, 60000)) << "the game froze at tick " << g.Peer(0).tick;
    std::vector<std::string> codes;
    std::vector<std::vector<std::string>> told(4);
    for (int32_t i = 0; i < 4; ++i) {
      codes.push_back(g.Peer(i).session->ValuesCode());
      ASSERT_EQ(codes.back().size(), 19u) << i;
      EXPECT_NE(g.Peer(i).session->StatusLine().find("Code: " + codes.back()), std::string::npos) << i;
      int32_t shown = 0;
      for (const TServerMessageLine& line : TakeServerMessageLines(*g.Peer(i).session, shown))
        if (line.text.find("signing key") != std::string::npos) told[static_cast<size_t>(i)].push_back(line.text);
      EXPECT_TRUE(RanOn(g.Peer(i), "000000two 220")) << i;
      EXPECT_EQ(g.Peer(i).error, "") << i;
    }
    EXPECT_EQ(codes[0], codes[1]);
    EXPECT_EQ(codes[0], codes[3]);
    if (swap) {
      EXPECT_GT(swapped, 0u);
      EXPECT_NE(codes[2], codes[0]) << "the swapped key is not seen";
      for (int32_t i : {0, 1, 3})
        EXPECT_EQ(told[static_cast<size_t>(i)],
                  std::vector<std::string>{
                      "Warning: the signing key the host relays for P2 is not the one P2 sent you; compare your codes"})
            << i;
      EXPECT_EQ(told[2], std::vector<std::string>{
                             "Warning: the signing key the host relays in your name is not yours; compare your codes"});
    } else {
      EXPECT_EQ(codes[2], codes[0]);
      for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(told[static_cast<size_t>(i)].empty()) << i;
    }
    ExpectEqualAt(g, 300, {0, 1, 2, 3});
  }
}

}  // namespace
}  // namespace zk::mp::test
