// zktool vesk run on the sample mission prints the state the script computes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/common/ProgramPaths.h"

namespace {

std::string RunTool(const std::string& args) {
  const std::string command = std::string(zk::test::kZkToolPath) + " " + args + " 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(VeskRun, SampleMissionState) {
  if (!zk::test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string out = RunTool("vesk run " + std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/VeskSample --ticks 400");
  EXPECT_NE(out.find("$main:phase\ni2\n"), std::string::npos) << out;
  // Swap(a, b) on the starting block's locals a = 1, b = 2 writes back: 2 * 10 + 1.
  EXPECT_NE(out.find("score\ni21\n"), std::string::npos);
  EXPECT_NE(out.find("$helpers:counter\ni5\n"), std::string::npos);
  EXPECT_NE(out.find("$main:ratio\nr6.0\n"), std::string::npos);
  EXPECT_NE(out.find("$main:seen\nl3\ni2\ni3\ni4\n]\n"), std::string::npos);
  EXPECT_NE(out.find("waves\nl5\ni5\ni4\ni3\ni2\ni1\n]\n"), std::string::npos);
  EXPECT_NE(out.find("END_OF_THREADS\nTAGS\n0\n"), std::string::npos);
  // The messages show nothing and every thread runs to its end.
  EXPECT_EQ(out.find("Runtime error"), std::string::npos) << out;
}

}  // namespace
