// Whole games on a virtual clock: peers that join, start, and play thousands of ticks over a
// network that loses, duplicates and reorders datagrams, with equal check values on every peer;
// a host that vanishes and is replaced; datagrams of strangers and forged orders that change
// nothing.
#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/MainWindow.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SWorldBuiltins.h"
#include "tests/multiplayer/VirtualGame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zk::mp::test {
namespace {

// The recorded orders: each player gives one every few ticks, some at the same tick.
void RecordOrders(TVirtualGame& g, int32_t lastTick) {
  for (int32_t i = 0; i < g.Count(); ++i)
    for (int32_t t = 10 + i; t < lastTick; t += 37 + 5 * i) g.Peer(i).orders.emplace(t, "order " + std::to_string(i) + "@" + std::to_string(t));
}

void ExpectEqualChecks(TVirtualGame& g, int32_t from, int32_t to, const std::vector<int32_t>& peers) {
  int32_t compared = 0;
  for (int32_t t = from; t <= to; t += 20) {
    const auto& first = g.Peer(peers[0]).checks;
    ASSERT_TRUE(first.count(t)) << "peer " << peers[0] << " tick " << t;
    for (int32_t p : peers) {
      ASSERT_TRUE(g.Peer(p).checks.count(t)) << "peer " << p << " tick " << t;
      ASSERT_EQ(g.Peer(p).checks.at(t), first.at(t)) << "peer " << p << " tick " << t;
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

net::TNetFaults Lossy() {
  net::TNetFaults f;
  f.loss = 0.2;
  f.duplicate = 0.05;
  f.delayMinMs = 0;
  f.delayMaxMs = 60;  // datagrams overtake each other
  f.seed = 11;
  return f;
}

TEST(MultiplayerGame, EightPeersOnALossyNetworkStayEqualThroughAHostLoss) {
  TVirtualGame g(8, Lossy());
  ASSERT_TRUE(g.StartGame());
  RecordOrders(g, 3000);
  ASSERT_TRUE(g.RunUntil(1000, 200000));
  for (int32_t i = 0; i < g.Count(); ++i) EXPECT_EQ(g.Peer(i).error, "") << i;
  // Every player's orders, the game's own ones among them, ran on every peer in the same tick.
  ExpectEqualChecks(g, 20, 1000, {0, 1, 2, 3, 4, 5, 6, 7});
  size_t own = 0, players = 0;
  for (const TGameOrder& o : g.Peer(3).executed) (o.sender == 0 ? own : players) += 1;
  EXPECT_GT(own, 100u);
  EXPECT_GT(players, 100u);

  // The hosting player's machine vanishes at tick 1000.
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  ASSERT_TRUE(g.RunUntil(3000, 400000));
  std::vector<int32_t> rest = {1, 2, 3, 4, 5, 6, 7};
  for (int32_t i : rest) {
    EXPECT_EQ(g.Peer(i).error, "") << i;
    EXPECT_FALSE(g.Peer(i).session->LostMode()) << i;
  }
  ExpectEqualChecks(g, 20, 3000, rest);
  // One new host, which every other player follows.
  const int32_t newHost = g.Peer(1).session->ServerIndex();
  EXPECT_NE(newHost, 0);
  int32_t hosts = 0;
  for (int32_t i : rest) {
    EXPECT_EQ(g.Peer(i).session->ServerIndex(), newHost) << i;
    hosts += g.Peer(i).session->HostObject() != nullptr;
  }
  EXPECT_EQ(hosts, 1);
  // Each player's last order was executed after the migration, too.
  for (int32_t i : rest) {
    const std::string last = "000000order " + std::to_string(i) + "@";
    bool late = false;
    for (const TGameOrder& o : g.Peer(1).executed) late = late || (o.text.rfind(last, 0) == 0 && std::stoi(o.text.substr(last.size())) > 2500);
    EXPECT_TRUE(late) << i;
  }
}

// The last seals the lost host sent player 1 (three periods of them) were lost on the way, and
// player 2 missed the last tick data: player 1 holds more ticks than player 2 and more than its
// last seal shows, as a lossy network may leave it. Player 2 still believes it, and both play on
// equal.
TEST(MultiplayerGame, ASurvivorWhoseLastSealsWereLostIsStillBelieved) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(200, 60000));
  TMultiSession& one = *g.Peer(1).session;
  bool sealsLost = true, ticksLost = false;
  g.loseReceived = [&](int32_t peer, uint8_t type) {
    return (peer == 1 && type == mtTickSeal && sealsLost) || (peer == 2 && type == mtTickData && ticksLost);
  };
  const int32_t from = one.LastTickReceived();
  ASSERT_TRUE(g.StepUntil([&] { return one.LastTickReceived() >= from + 45; }, 60000));
  ticksLost = true;
  const int32_t upTo = one.LastTickReceived();
  ASSERT_TRUE(g.StepUntil([&] { return one.LastTickReceived() >= upTo + 5; }, 60000));
  g.Peer(0).session->Crash();
  g.Peer(0).crashed = true;
  ticksLost = sealsLost = false;
  EXPECT_GT(one.LastTickReceived(), g.Peer(2).session->LastTickReceived());
  ASSERT_TRUE(g.RunUntil(600, 120000)) << "the survivors did not agree on a new host";
  for (int32_t i : {1, 2}) {
    EXPECT_EQ(g.Peer(i).error, "") << i;
    EXPECT_EQ(g.Peer(i).session->ServerIndex(), 1) << i;
  }
  ExpectEqualChecks(g, 20, 600, {1, 2});
}

// The game's own orders stay on each machine: the host's history never holds them.
TEST(MultiplayerGame, OrdersOfTheGameItselfAreNeverSent) {
  TVirtualGame g(2);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(200, 60000));
  for (int32_t i = 0; i < 2; ++i)
    for (const TGameOrder& o : g.Peer(i).executed) EXPECT_EQ(o.sender, 0) << o.text;
  EXPECT_EQ(g.Peer(0).checks.at(200), g.Peer(1).checks.at(200));
  EXPECT_EQ(g.Peer(1).session->HostObject(), nullptr);
  // Nothing the players sent carried an order: the host has no command of any player but its
  // signing key order.
  EXPECT_EQ(g.Peer(0).session->GameInfo().players[0].lastCommand, 1);
  EXPECT_EQ(g.Peer(0).session->GameInfo().players[1].lastCommand, 1);
}

PacketRecord Sealed(const std::function<void(PacketRecord&)>& write, uint32_t key = 0) {
  PacketRecord r;
  write(r);
  if (key) WriteClosingKey(r, key);
  NetPacketSeal(r);
  return r;
}

void SendRecord(net::ITransport& t, const TSockAddr& to, const PacketRecord& r) {
  t.Send(to, r.Bytes, static_cast<size_t>(r.Length()) + 8);
}

TEST(MultiplayerGame, DatagramsOfStrangersAndForgedOrdersChangeNothing) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(100, 60000));
  auto stranger = g.Stranger();
  ASSERT_TRUE(stranger->Open(0));
  const TSockAddr hostAddress = TSockAddr::Ipv4(127, 0, 0, 1, net::kGamePort);
  const TSockAddr peer1 = g.Peer(1).session->ClientAddress();

  // Tick data, a lost host and a pause from an address that is no peer's host.
  TTickData forged;
  forged.first = g.Peer(1).session->LastTickReceived() + 1;
  forged.ticks = {{"forged", MakeTag(0, 999), 0, {}}};
  SendRecord(*stranger, peer1, Sealed([&](PacketRecord& r) { forged.Write(r); }));
  SendRecord(*stranger, peer1, Sealed([](PacketRecord& r) { WriteEmptyMessage(r, mtServerLost); }));
  SendRecord(*stranger, peer1, Sealed([](PacketRecord& r) { WriteByteMessage(r, mtPauseState, 1); }));
  // A command to the host without a player's key.
  TCommandMsg cmd{MakeTag(1, g.Peer(1).session->GameInfo().players[1].lastCommand + 1), 0, "stolen"};
  SendRecord(*stranger, hostAddress, Sealed([&](PacketRecord& r) { cmd.Write(r); }, 0x12345678));
  g.Step();
  EXPECT_FALSE(g.Peer(1).session->LostMode());
  EXPECT_FALSE(g.Peer(1).session->PausedByHost());

  // Player 2 sends an order claiming to be player 1's: it arrives as player 2's.
  g.Peer(2).session->QueueCommand("mine");
  ASSERT_TRUE(g.RunUntil(200, 60000));
  for (int32_t i = 0; i < 3; ++i) {
    for (const TGameOrder& o : g.Peer(i).executed) {
      EXPECT_NE(o.text, "000000forged");
      EXPECT_NE(o.text, "000000stolen");
      if (o.text == "000000mine") {
        EXPECT_EQ(o.sender, 3);
      }
    }
  }
  EXPECT_EQ(g.Peer(1).checks.at(200), g.Peer(2).checks.at(200));

  // An unknown sender hears that it is not in this game.
  uint8_t buffer[700];
  TSockAddr from;
  int n = -1;
  for (int i = 0; i < 10 && n < 0; ++i) {
    g.Step();
    n = stranger->Receive(from, buffer, sizeof buffer);
  }
  ASSERT_GT(n, 0);
  PacketRecord reply;
  ASSERT_TRUE(NetPacketReceive(reply, buffer, static_cast<size_t>(n)));
  EXPECT_EQ(reply.Type(), mtServerState);
  EXPECT_EQ(reply.Payload()[0], 0);
  // Closed with the key it answers, so that only the one who sent that key takes it.
  size_t size = static_cast<size_t>(reply.Length());
  uint32_t key = 0;
  ASSERT_TRUE(TakeClosingKey(reply.Payload(), size, key));
  EXPECT_EQ(key, 0x12345678u);
}

// Tick data whose tag names no player: that command is dropped, the others of the tick run (here
// the player's own order, just given), and the game goes on.
TEST(MultiplayerGame, ACommandWithABadTagIsDroppedAndTheGameGoesOn) {
  TVirtualGame g(2);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(50, 60000));
  TMultiSession& s = *g.Peer(1).session;
  s.QueueCommand("good");
  TTickData d;
  d.first = s.LastTickReceived() + 1;
  const int32_t number = s.GameInfo().players[1].lastCommand + 1;
  const std::string text =
      JoinTickText({{static_cast<int32_t>(0xF0000001u), 0, "bad"}, {MakeTag(1, number), 0, "good"}});
  d.ticks = {{text, static_cast<int32_t>(0xF0000001u), 0, {TOrderAuth{}, s.SignAsThisPlayer(number, "good")}}};
  const PacketRecord r = Sealed([&](PacketRecord& out) { d.Write(out); }, s.ConnectionKey());
  s.HandleDatagram(s.ServerAddress(), r.Bytes, static_cast<size_t>(r.Length()) + 8);
  ASSERT_TRUE(g.RunUntil(150, 60000));
  EXPECT_EQ(g.Peer(1).error, "");
  bool good = false;
  for (const TGameOrder& o : g.Peer(1).executed) {
    EXPECT_NE(o.text, "000000bad");
    good = good || (o.text == "000000good" && o.sender == 2);
  }
  EXPECT_TRUE(good);
}

// Chat and pause are game messages, repeated until the host has them: over a lossy network every
// player sees the chat line once, and a pause holds every game until the unpause.
// A player lags far behind when another falls silent for a while; the host's word that nobody is
// silent any more is lost on its way to the lagging one. The host, which waits for it to catch
// up, tells it again until it runs its ticks.
TEST(MultiplayerGame, ALaggingPlayerThatMissedTheAllClearCatchesUp) {
  TVirtualGame g(3);
  for (int32_t i = 0; i < 3; ++i) g.Peer(i).msPerTick = 400;
  int32_t toLose = 0;
  g.loseReceived = [&](int32_t peer, uint8_t type) { return peer == 2 && type == mtPhaseFlags && toLose > 0 && toLose--; };
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.StepUntil([&] { return g.Peer(2).session->QueueLength() >= 60; }, 120000));
  g.Peer(1).crashed = true;  // the machine stops for a while
  g.StepUntil([] { return false; }, 3500);
  ASSERT_TRUE(g.Peer(2).session->WaitingForSilentPlayer());
  toLose = 3;
  g.Peer(1).crashed = false;
  const int32_t goal = g.Peer(2).session->LastTickReceived() + 20;
  ASSERT_TRUE(g.RunUntil(goal, 600000)) << "player 2 stopped at tick " << g.Peer(2).tick;
  EXPECT_EQ(toLose, 0);
  const int32_t at = goal / 20 * 20;
  EXPECT_EQ(g.Peer(0).checks.at(at), g.Peer(2).checks.at(at));
}

TEST(MultiplayerGame, ChatAndPauseReachEveryPlayerOnce) {
  TVirtualGame g(3, Lossy());
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(50, 60000));
  g.Peer(2).session->SendChatMessage("hello");
  g.Peer(1).session->SendPause();
  ASSERT_TRUE(g.StepUntil(
      [&] {
        for (int32_t i = 0; i < 3; ++i)
          if (!g.Peer(i).session->PausedByHost()) return false;
        return true;
      },
      20000));
  g.StepUntil([] { return false; }, 1000);
  const int32_t held = g.Peer(0).tick;
  g.StepUntil([] { return false; }, 3000);
  EXPECT_LE(g.Peer(0).tick, held + 1) << "no ticks while paused";
  g.Peer(0).session->SendUnpause();
  ASSERT_TRUE(g.RunUntil(held + 100, 60000));
  for (int32_t i = 0; i < 3; ++i) {
    int32_t shown = 0, hellos = 0;
    for (const TServerMessageLine& l : TakeServerMessageLines(*g.Peer(i).session, shown)) {
      if (l.text != "hello") continue;
      hellos += 1;
      EXPECT_EQ(l.textNumber, 0);
      EXPECT_EQ(l.colour, 20);
    }
    EXPECT_EQ(hellos, 1) << i;
  }
}

// A host whose player's program stops in order: the others hear it leave, elect one of them,
// and see the old host's leave and the new host's takeover.
TEST(MultiplayerGame, AnOrderlyLeaveOfTheHostHandsTheGameOver) {
  TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  ASSERT_TRUE(g.RunUntil(300, 60000));
  g.Peer(0).session->SendLeave();
  g.Step();
  g.Peer(0).crashed = true;
  ASSERT_TRUE(g.RunUntil(800, 120000));
  EXPECT_EQ(g.Peer(1).session->ServerIndex(), 1) << "the first in player order with the most ticks";
  EXPECT_EQ(g.Peer(2).session->ServerIndex(), 1);
  EXPECT_EQ(g.Peer(1).checks.at(800), g.Peer(2).checks.at(800));
  // The game screen's lines: the old host left, the new one took over; the joins give none.
  int32_t shown = 0;
  std::vector<std::pair<int32_t, std::string>> lines;
  for (const TServerMessageLine& l : TakeServerMessageLines(*g.Peer(2).session, shown)) lines.push_back({l.textNumber, l.text});
  EXPECT_EQ(lines, (std::vector<std::pair<int32_t, std::string>>{{886, "P0"}, {891, "P1"}}));
  EXPECT_EQ(shown, static_cast<int32_t>(g.Peer(2).session->ServerMessages().size()));
  EXPECT_TRUE(TakeServerMessageLines(*g.Peer(2).session, shown).empty());
}

}  // namespace
}  // namespace zk::mp::test

namespace zk::mp {
namespace {

// While a game runs the game asks the session about its players: the active slots, the host,
// the computer players and the game settings (numbered from 1); the game's end empties the hooks.
TEST(MultiplayerGameHooks, AnswerFromTheRunningSessionAndGoWithIt) {
  test::TVirtualGame g(3);
  ASSERT_TRUE(g.StartGame());
  for (int32_t peer : {0, 1}) {
    InstallMultiplayerGameHooks(g.Peer(peer).session.get());
    EXPECT_EQ(WorldBuiltinHooks().isHost(), peer == 0) << peer;
    for (int32_t slot = -1; slot <= 3; ++slot) EXPECT_EQ(OrderHooks.playerSlotActive(slot), slot >= 0 && slot < 3) << slot;
    EXPECT_FALSE(WorldBuiltinHooks().playerIsComputer(1));
    const TMultiGameInfo info = g.Peer(peer).session->GameInfo();
    int32_t value = -7;
    ASSERT_TRUE(ScriptInterfaceHooks().multiplayerSetting(1, value));
    EXPECT_EQ(value, info.gameOptions[0]);
    ASSERT_TRUE(ScriptInterfaceHooks().multiplayerSetting(30, value));
    EXPECT_EQ(value, info.gameOptions[29]);
    EXPECT_FALSE(ScriptInterfaceHooks().multiplayerSetting(0, value));
    EXPECT_FALSE(ScriptInterfaceHooks().multiplayerSetting(31, value));
    EXPECT_FALSE(DisplayHooks.multiplayerStatus().empty());
  }
  InstallMultiplayerGameHooks(nullptr);
  EXPECT_EQ(WorldBuiltinHooks().isHost, nullptr);
  EXPECT_EQ(OrderHooks.playerSlotActive, nullptr);
  EXPECT_EQ(ScriptInterfaceHooks().multiplayerSetting, nullptr);
  EXPECT_FALSE(DisplayHooks.multiplayerTick);
}

// A team message reaches the players of the local side and of the sides it is allied with, not
// the sides that are merely neutral to it or the ones it is at war with.
TEST(MultiplayerGameHooks, ATeamMessageReachesOwnAndAlliedSides) {
  TMultiGameInfo info;
  info.playerCount = 5;
  TMultiDef def;
  def.mySide = 2;
  const int32_t sideOf[5] = {2, 3, 4, 2, 5};
  for (int32_t k = 0; k < 5; ++k) {
    TMultiSideInfo& s = def.sides[static_cast<size_t>(sideOf[k])];
    s.playerIndex[static_cast<size_t>(s.playerCount++)] = k;
  }
  uint8_t saved[MaxSides][MaxSides];
  std::copy(&SideAttitudes[0][0], &SideAttitudes[0][0] + MaxSides * MaxSides, &saved[0][0]);
  SideAttitudes[2][3] = 1;  // allied
  SideAttitudes[2][4] = 0;  // neutral
  SideAttitudes[2][5] = 2;  // enemy
  std::vector<int32_t> to = TeamMessageRecipients(info, def);
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<int32_t>{0, 1, 3}));
  std::copy(&saved[0][0], &saved[0][0] + MaxSides * MaxSides, &SideAttitudes[0][0]);
}

}  // namespace
}  // namespace zk::mp
