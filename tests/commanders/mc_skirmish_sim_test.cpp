// The sample skirmish through the real session: the two skirmish commanders put up buildings on
// both sides, the script runs without an error, and two runs print the same lines (in the normal
// build); over a longer run the war costs both sides units.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace zk {
namespace {

int RunSkirmishSim(const std::string& arguments, std::string& output) {
  int code = 0;
  output = test::RunZkTool("sim " + arguments, code);
  return code;
}

// The counts of sides 1 and 2 on the output's line that starts with the name ("units 1:21 2:22").
bool SkirmishSideCounts(const std::string& output, const std::string& name, int& side1, int& side2) {
  const size_t at = output.find("\n" + name + " ");
  return at != std::string::npos &&
         std::sscanf(output.c_str() + at + name.size() + 2, "1:%d 2:%d", &side1, &side2) == 2;
}

TEST(SkirmishSim, BothSidesBuildAndTwoRunsPrintTheSameLines) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string args = "Skirmish --game " + std::string(test::kSampleGamePath) + " --ticks 3000 --tally";
  std::string first, second;
  ASSERT_EQ(RunSkirmishSim(args, first), 0) << first;
  if (!test::kSanitizerBuild) {
    ASSERT_EQ(RunSkirmishSim(args, second), 0) << second;
    EXPECT_EQ(first, second);
  }
  EXPECT_EQ(first.find("script "), std::string::npos) << first;
  // The sides start alike with 22 units each; the buildings they put up count among their units,
  // and the scouts' fight may already have cost some.
  int side1 = 0, side2 = 0, lost1 = 0, lost2 = 0;
  ASSERT_TRUE(SkirmishSideCounts(first, "units", side1, side2)) << first;
  SkirmishSideCounts(first, "lost", lost1, lost2);
  EXPECT_GT(side1 + lost1, 22) << first;
  EXPECT_GT(side2 + lost2, 22) << first;
  EXPECT_NE(first.find("\nresult 0 tick 3000\n"), std::string::npos) << first;

  // The commanders' jobs, shown every 1500 ticks, only add their lines to the run.
  std::string shown;
  ASSERT_EQ(RunSkirmishSim(args + " --jobs 1500", shown), 0) << shown;
  std::istringstream lines(shown);
  std::string rest, jobs;
  for (std::string line; std::getline(lines, line);) (line.rfind("jobs ", 0) == 0 ? jobs : rest) += line + "\n";
  EXPECT_EQ(rest, first);
  for (const char* part : {"jobs 1500 mc ", "jobs 3000 mc ", " side 1: store ", " side 2: store ", ": build place ",
                           ": factory place "})
    EXPECT_NE(jobs.find(part), std::string::npos) << part << "\n" << jobs;
}

// The skirmish is fought to its end within half an hour of game time: a side is beaten, each side
// having built at least ten vehicles, and a second run ends alike (in the normal build).
TEST(SkirmishSim, TheSkirmishEndsWithAWinnerEveryTime) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string args = "Skirmish --game " + std::string(test::kSampleGamePath) + " --ticks 60000 --tally";
  std::string first, second;
  ASSERT_EQ(RunSkirmishSim(args, first), 0) << first;
  if (!test::kSanitizerBuild) {
    ASSERT_EQ(RunSkirmishSim(args, second), 0) << second;
    EXPECT_EQ(first, second);
  }
  int result = 0, built1 = 0, built2 = 0;
  const size_t at = first.find("\nresult ");
  ASSERT_NE(at, std::string::npos) << first;
  std::sscanf(first.c_str() + at + 8, "%d", &result);
  EXPECT_NE(result, 0) << "no side was beaten within 60000 ticks";
  ASSERT_TRUE(SkirmishSideCounts(first, "built", built1, built2)) << first;
  EXPECT_GE(built1, 10);
  EXPECT_GE(built2, 10);
}

// Over 20,000 ticks both sides get their oil going, turn out vehicles that go against the other
// base, lose units in the war and collect the crates that fall into their bases.
TEST(SkirmishSim, BothSidesBuildVehiclesAndLoseUnits) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string output;
  ASSERT_EQ(RunSkirmishSim("Skirmish --game " + std::string(test::kSampleGamePath) + " --ticks 20000 --tally", output), 0)
      << output;
  EXPECT_EQ(output.find("script "), std::string::npos) << output;
  int built1 = 0, built2 = 0, lost1 = 0, lost2 = 0;
  ASSERT_TRUE(SkirmishSideCounts(output, "built", built1, built2)) << output;
  ASSERT_TRUE(SkirmishSideCounts(output, "lost", lost1, lost2)) << output;
  EXPECT_GE(built1, 1) << output;
  EXPECT_GE(built2, 1) << output;
  EXPECT_GE(lost1, 1) << output;
  EXPECT_GE(lost2, 1) << output;
  // The workers bring the crates home: few are left lying in either base.
  int crates1 = 0, crates2 = 0;
  ASSERT_TRUE(SkirmishSideCounts(output, "crates", crates1, crates2)) << output;
  EXPECT_LT(crates1, 10) << output;
  EXPECT_LT(crates2, 10) << output;
  EXPECT_NE(output.find("\nresult 0 tick 20000\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace zk
