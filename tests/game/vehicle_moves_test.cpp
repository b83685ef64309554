// Vehicles driven among one-hex hills by the player's orders, played headless by zktool sim on the
// fixture mission "Hills" (four trucks of side 1 west of a field of hills of height 4): whatever
// the seed and the goals, every truck reaches its goal or gives the order up, and none is left
// waiting for ever short of it with its order still in hand.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

struct THex {
  int x, y;
};

// Goals across the field: beside hills (the hex beyond them impassable for a vehicle), between
// two hills, at the map's edge, on a hill's slope and on a hill itself.
const THex kGoals[] = {{40, 10}, {45, 20}, {50, 30}, {52, 36}, {26, 8},  {31, 9},  {33, 12}, {22, 13},
                       {27, 18}, {30, 22}, {36, 22}, {44, 22}, {31, 26}, {39, 25}, {25, 29}, {40, 29},
                       {29, 31}, {38, 33}, {47, 34}, {21, 3},  {48, 20}, {34, 31}, {26, 21}, {45, 29}};
constexpr int kGoalCount = int(sizeof kGoals / sizeof kGoals[0]);
constexpr int kTrucks = 4;
constexpr int kLastTick = 2600;

std::string Order(int tick, int unit, THex to) {
  char text[96];
  std::snprintf(text, sizeof text, "%d 1 %06d>M0001:%04d to:%04d,%04d \n", tick, tick, unit, to.x, to.y);
  return text;
}

// A truck at the end of the run: its hex and the line of its action and tasks.
struct TTruck {
  int x = -1, y = -1;
  std::string actionLine;
};

std::vector<TTruck> TrucksAtTheEnd(const std::string& output) {
  std::vector<TTruck> trucks(kTrucks + 1);
  const std::string prefix = "state " + std::to_string(kLastTick) + ": ";
  std::istringstream in(output);
  std::string line;
  int current = 0;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string rest = line.substr(prefix.size());
    int id = 0, x = 0, y = 0;
    if (std::sscanf(rest.c_str(), "Vehicle %d (%*d;%*d) /%*d/%*d; XYS:%d,%d", &id, &x, &y) == 3 && id >= 1 &&
        id <= kTrucks) {
      current = id;
      trucks[id].x = x;
      trucks[id].y = y;
    } else if (current != 0 && rest.rfind(" ", 0) == 0) {
      trucks[current].actionLine = rest;
      current = 0;
    } else {
      current = 0;
    }
  }
  return trucks;
}

TEST(VehicleMoves, EveryTruckAmongTheHillsArrivesOrGivesItsOrderUp) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string mission = std::string(ZK_SOURCE_DIR) + "/tests/game/fixtures/Hills";
  const std::string orders = testing::TempDir() + std::to_string(getpid()) + "_hills_orders.txt";
  int arrived = 0;
  for (int seed = 1; seed <= 30; ++seed) {
    // Each truck gets a goal, and later a second one in place of the first: other goals for other
    // seeds.
    THex last[kTrucks + 1];
    {
      std::ofstream out(orders);
      for (int unit = 1; unit <= kTrucks; ++unit) out << Order(20 + unit, unit, kGoals[(seed * 7 + unit * 5) % kGoalCount]);
      for (int unit = 1; unit <= kTrucks; ++unit) {
        last[unit] = kGoals[(seed * 11 + unit * 3 + 1) % kGoalCount];
        out << Order(300 + 40 * unit, unit, last[unit]);
      }
    }
    int code = 0;
    const std::string output =
        test::RunZkTool("sim " + mission + " --game " + test::kSampleGamePath + " --ticks " + std::to_string(kLastTick) +
                            " --orders " + orders + " --seed " + std::to_string(seed) + " --state-lines " +
                            std::to_string(kLastTick),
                        code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find("\norders refused 0\n"), std::string::npos) << output;
    const std::vector<TTruck> trucks = TrucksAtTheEnd(output);
    for (int unit = 1; unit <= kTrucks; ++unit) {
      const TTruck& t = trucks[unit];
      ASSERT_NE(t.x, -1) << "seed " << seed << ": truck " << unit << " is not on the map\n" << output;
      const bool there = t.x == last[unit].x && t.y == last[unit].y;
      if (there) ++arrived;
      // Arrived or not, the truck has no move order left.
      EXPECT_EQ(t.actionLine.find(" M"), std::string::npos)
          << "seed " << seed << ": truck " << unit << " at " << t.x << "," << t.y << " still on its way to "
          << last[unit].x << "," << last[unit].y << ": " << t.actionLine;
    }
  }
  // Most goals can be reached, and are: a blocked truck finds another way.
  EXPECT_GE(arrived, 30 * kTrucks / 2);
}

}  // namespace
}  // namespace zk
