// zktool vesk run on the sample mission prints the state the script computes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

namespace {

int lastExitCode = -1;

std::string RunTool(const std::string& args) { return zk::test::RunZkTool(args, lastExitCode); }

// A mission folder of one module, "main", with the given source.
struct TMissionFolder {
  std::filesystem::path path;
  explicit TMissionFolder(const std::string& source) {
    path = std::filesystem::temp_directory_path() /
           ("zk_vesk_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    Write("description.txt", "MISSION\nSOURCES \"sources.txt\"\nLIBARYSOURCES \"libarysources.txt\"\nEND_OF_MISSION\n");
    Write("sources.txt", "SOURCE_CODES\nENABLED main\nEND_OF_SOURCE_CODES\n");
    Write("libarysources.txt", "SOURCE_CODES\nEND_OF_SOURCE_CODES\n");
    Write("main.src", source);
  }
  ~TMissionFolder() { std::filesystem::remove_all(path); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
  }
};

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
  EXPECT_EQ(lastExitCode, 0);
}

TEST(VeskRun, ARunTimeErrorThatEndsAThreadGivesExitCodeOne) {
  const TMissionFolder failing(
      "var a; function Deeper(n); begin result := Deeper(n + 1); end;"
      "starting begin a := 1; a := Deeper(1); a := 2; end;");
  std::string out = RunTool("vesk run " + failing.path.string());
  EXPECT_NE(out.find("Runtime error at "), std::string::npos) << out;
  EXPECT_NE(out.find("$main:a\ni1\n"), std::string::npos) << out;  // the state is printed still
  EXPECT_EQ(lastExitCode, 1);
  // The message names the source line of the statement besides the code position.
  const TMissionFolder dividing("var a, z;\nstarting begin\n  a := 1;\n  a := 7 div z;\nend;");
  out = RunTool("vesk run " + dividing.path.string());
  EXPECT_NE(out.find("division by zero (div), result counts as 0! (main line 4)\n"), std::string::npos) << out;
  const TMissionFolder fine("var a; starting a := 1;");
  out = RunTool("vesk run " + fine.path.string());
  EXPECT_EQ(lastExitCode, 0) << out;
}

TEST(VeskRun, TicksMustBeANumberAndACommentMustBeClosed) {
  const TMissionFolder mission("var a; starting a := 1;");
  for (const char* ticks : {"abc", "12x", "-3", ""}) {
    const std::string out = RunTool("vesk run " + mission.path.string() + " --ticks '" + ticks + "'");
    EXPECT_EQ(lastExitCode, 1) << ticks;
    EXPECT_EQ(out.find("NOT_COMPILED"), std::string::npos) << out;
    EXPECT_EQ(out.find("GLOBAL"), std::string::npos) << out;
  }
  const TMissionFolder open("var a; { the rest is lost\nstarting a := 1;");
  const std::string out = RunTool("vesk compile " + open.path.string());
  EXPECT_EQ(lastExitCode, 1);
  EXPECT_NE(out.find("unterminated comment"), std::string::npos) << out;
}

// A value nested deeper than any recursion could walk is printed in the saved form.
TEST(VeskRun, ListsNestedFiftyThousandDeep) {
  const TMissionFolder mission("var l, i; starting for i := 1 to 50000 do l := [l];");
  const std::string out = RunTool("vesk run " + mission.path.string());
  EXPECT_EQ(lastExitCode, 0);
  EXPECT_NE(out.find("END_OF_THREADS"), std::string::npos) << out.substr(0, 200);
}

}  // namespace
