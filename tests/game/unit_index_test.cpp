// The units' region index only narrows the searches of the units near a hex: every sample mission,
// and a battle of two armies of 975 soldiers on the skirmish map, prints the same check lines with
// the index and with every search scanning the whole unit table.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zk {
namespace {

struct TIndexCase {
  const char* mission;
  int ticks;
  int leastUnitsPerSide;  // the units each of sides 1 and 2 still has at the end, at least
};

class UnitIndexRuns : public testing::TestWithParam<TIndexCase> {};

TEST_P(UnitIndexRuns, PrintTheSameCheckLinesAsWholeTableScans) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const TIndexCase& c = GetParam();
  const std::string mission = c.mission[0] == '/' ? std::string(ZK_SOURCE_DIR) + c.mission : c.mission;
  const std::string args = "sim " + mission + " --game " + test::kSampleGamePath + " --ticks " +
                           std::to_string(c.ticks) + " --tally";
  int indexedCode = 0, scannedCode = 0;
  const std::string indexed = test::RunZkTool(args, indexedCode);
  const std::string scanned = test::RunZkTool(args + " --no-unit-index", scannedCode);
  ASSERT_EQ(indexedCode, 0) << indexed;
  ASSERT_EQ(scannedCode, 0) << scanned;
  EXPECT_NE(indexed.find("tick 20 check "), std::string::npos) << indexed;
  EXPECT_EQ(indexed, scanned);
  const size_t at = indexed.find("\nunits 1:");
  int side1 = 0, side2 = 0;
  ASSERT_NE(at, std::string::npos) << indexed;
  ASSERT_EQ(std::sscanf(indexed.c_str() + at, "\nunits 1:%d 2:%d", &side1, &side2), 2) << indexed;
  EXPECT_GE(side1, c.leastUnitsPerSide) << indexed;
  EXPECT_GE(side2, c.leastUnitsPerSide) << indexed;
}

INSTANTIATE_TEST_SUITE_P(Missions, UnitIndexRuns,
                         testing::Values(TIndexCase{"SampleWorld", 2000, 1}, TIndexCase{"Skirmish", 4000, 1},
                                         TIndexCase{"__Am/01", 2000, 1}, TIndexCase{"__Am/02", 2000, 1},
                                         TIndexCase{"/bench/armies/Skirmish", 300, 900}));

}  // namespace
}  // namespace zk
