// zktool net: peers in processes of their own on 127.0.0.1, each with its own world, play the
// sample skirmish over a lossy network and through the loss of their host with equal check
// values; an order for another player's units changes nothing. (scripts/net-soak runs eight
// peers for 3000 ticks.)
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace zk {
namespace {

std::string Orders(const char* name, const std::string& lines) {
  const std::string path = testing::TempDir() + name + "_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << lines;
  return path;
}

// The port of a run: its own, so that runs of several test programs do not meet.
std::string Port(int run) { return std::to_string(30000 + (getpid() * 7 + run * 101) % 30000); }

std::string RunNet(const std::string& args, int run, int& code) {
  return test::RunZkTool("net Skirmish --game " + std::string(test::kSampleGamePath) +
                             " --host-tick 15 --client-tick 10 --timeout 300 --port " + Port(run) + " " + args,
                         code);
}

// The "peer I tick T check V" lines of one peer, its prefix removed.
std::string LinesOf(const std::string& output, int peer) {
  std::string lines, line;
  const std::string prefix = "peer " + std::to_string(peer) + " ";
  for (size_t at = 0; at < output.size();) {
    const size_t end = output.find('\n', at);
    line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? output.size() : end + 1;
    // Whether a peer hosts or joined is its own; the rest of what it prints is the game's.
    if (line.rfind(prefix, 0) == 0 && line != prefix + "hosts" && line != prefix + "joined")
      lines += line.substr(prefix.size()) + "\n";
  }
  return lines;
}

TEST(ZkToolNet, PeersOnALossyNetworkStayEqualThroughTheLossOfTheirHost) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string orders = Orders("net_orders",
                                    "0 1 000000>A0005:0014,0015,0016,0017,0018 unit:0035 \n"
                                    "350 2 000000>A0005:0035,0036,0037 unit:0014 \n");
  int code = 0;
  const std::string out =
      RunNet("--peers 3 --ticks 600 --loss 0.2 --delay 0,30 --duplicate 0.05 --kill-host-at 300 --orders " + orders, 1, code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("equal through tick 600 on 2 peers"), std::string::npos) << out;
  EXPECT_NE(out.find("peer 0 tick 300 check "), std::string::npos) << out;
  EXPECT_EQ(out.find("peer 0 tick 320 check "), std::string::npos) << out;
  EXPECT_EQ(LinesOf(out, 1), LinesOf(out, 2));
  EXPECT_NE(out.find("peer 2 tick 600 check "), std::string::npos) << out;
}

// A player's machine vanishes in the game: the others wait, drop it as the waiting form offers
// and play on with equal checks.
TEST(ZkToolNet, PeersDropAPlayerWhoVanishedAndPlayOnEqual) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  int code = 0;
  const std::string out = RunNet("--peers 3 --ticks 500 --loss 0.1 --kill-peer-at 2,200 --timeout 150", 5, code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("equal through tick 500 on 2 peers"), std::string::npos) << out;
  EXPECT_EQ(out.find("peer 2 tick 220 check "), std::string::npos) << out;
  EXPECT_EQ(LinesOf(out, 0), LinesOf(out, 1));
  EXPECT_NE(out.find("played in "), std::string::npos) << out;
}

TEST(ZkToolNet, AnOrderForAnotherPlayersUnitsChangesNothing) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string own = Orders("net_own", "0 1 000000>A0005:0014,0015,0016,0017,0018 unit:0035 \n");
  const std::string foreign = Orders("net_foreign", "0 2 000000>A0005:0014,0015,0016,0017,0018 unit:0035 \n");
  int code = 0;
  const std::string none = RunNet("--peers 2 --ticks 200 --seed 5", 2, code);
  ASSERT_EQ(code, 0) << none;
  const std::string stolen = RunNet("--peers 2 --ticks 200 --seed 5 --orders " + foreign, 3, code);
  ASSERT_EQ(code, 0) << stolen;
  const std::string given = RunNet("--peers 2 --ticks 200 --seed 5 --orders " + own, 4, code);
  ASSERT_EQ(code, 0) << given;
  ASSERT_NE(LinesOf(none, 1).find("tick 200 check "), std::string::npos) << none;
  EXPECT_EQ(LinesOf(stolen, 1), LinesOf(none, 1));
  EXPECT_NE(LinesOf(given, 1), LinesOf(none, 1)) << "the player's own order does change the world";
}

// The lobby: three programs meet on the map of two teams, the host with a password that refuses a
// wrong one, each takes a side; every peer draws the same sides from the start check and plays
// the same checks.
TEST(ZkToolNet, PeersMeetInTheLobbyAndStartWithTheSameSides) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  int code = 0;
  const std::string out = test::RunZkTool("net lobby TwoRivers\\\\Teams --game " + std::string(test::kSampleGamePath) +
                                              " --password secret --peers 3 --ticks 300 --host-tick 15 --client-tick 10"
                                              " --timeout 60 --port " + Port(5),
                                          code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("peer 1 wrong password refused (10)"), std::string::npos) << out;
  EXPECT_NE(out.find("sides equal on 3 peers"), std::string::npos) << out;
  EXPECT_NE(out.find("equal through tick 300 on 3 peers"), std::string::npos) << out;
  // Peers 0 and 2 share team 1 as two sides; peer 1 is team 2.
  EXPECT_NE(out.find("peer 2 side 1 team 1 "), std::string::npos) << out;
  EXPECT_NE(out.find("peer 2 side 2 team 2 "), std::string::npos) << out;
  EXPECT_NE(out.find("peer 2 side 3 team 1 "), std::string::npos) << out;
  EXPECT_NE(out.find("peer 2 plays side 3"), std::string::npos) << out;
}

}  // namespace
}  // namespace zk
