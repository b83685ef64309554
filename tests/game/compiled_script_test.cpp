// The compiled script file in play: zktool vesk compile --write compiles a copy of the sample
// world's mission as the editor does (code.bin, crc.bin, output.txt), and zktool sim of that copy
// then plays from code.bin alone (its main source replaced by an older text that does not compile)
// with the check values of the sample world compiled from its sources.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zk {
namespace {

namespace stdfs = std::filesystem;

TEST(CompiledScript, TheGamePlaysTheWrittenCodeAsItsSources) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const stdfs::path folder = stdfs::path(testing::TempDir()) / ("compiled_" + std::to_string(getpid())) / "SampleWorld";
  stdfs::remove_all(folder.parent_path());
  stdfs::create_directories(folder);
  stdfs::copy(stdfs::path(ZK_SOURCE_DIR) / "data/sample/Data1/Missions/SampleWorld", folder, stdfs::copy_options::recursive);
  const std::string game = std::string(" --game ") + test::kSampleGamePath;
  int code = 0;
  const std::string compiled = test::RunZkTool("vesk compile " + folder.string() + " --write" + game, code);
  ASSERT_EQ(code, 0) << compiled;
  for (const char* name : {"code.bin", "crc.bin", "output.txt"}) ASSERT_TRUE(stdfs::is_regular_file(folder / name)) << name;
  std::ifstream tag(folder / "crc.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(tag), {}), "VESK");

  // The source that code.bin was compiled from is replaced by text that does not compile, dated
  // before code.bin: only code.bin can play the mission now.
  std::ofstream(folder / "main.src") << "this is no script\n";
  stdfs::last_write_time(folder / "main.src", stdfs::last_write_time(folder / "code.bin") - std::chrono::hours(2));
  const std::string ticks = " --ticks 600";
  const std::string fromCode = test::RunZkTool("sim " + folder.string() + game + ticks, code);
  ASSERT_EQ(code, 0) << fromCode;
  const std::string fromSources = test::RunZkTool("sim SampleWorld" + game + ticks, code);
  ASSERT_EQ(code, 0) << fromSources;
  EXPECT_NE(fromSources.find("tick 600 check "), std::string::npos) << fromSources;
  EXPECT_EQ(fromCode, fromSources);

  // A newer source makes code.bin stale: the sources are compiled and the broken one is reported.
  stdfs::last_write_time(folder / "main.src", stdfs::last_write_time(folder / "code.bin") + std::chrono::hours(2));
  const std::string stale = test::RunZkTool("sim " + folder.string() + game + ticks, code);
  EXPECT_NE(stale.find("Compiling error at main line 1: "), std::string::npos) << stale;
  stdfs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace zk
