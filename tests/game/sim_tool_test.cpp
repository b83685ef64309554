// zktool sim runs the sample mission headless through the real session: two runs print the same
// lines, and so do a run that does the frame work after every tick and a run loaded from a save.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zk {
namespace {

int RunSim(const std::string& arguments, std::string& output) {
  int code = 0;
  output = test::RunZkTool("sim " + arguments, code);
  return code;
}

std::string SimOrdersFile() {
  const std::string path = testing::TempDir() + "sim_orders.txt";
  std::ofstream out(path);
  out << "# the people of side 1 go for a person of side 2\n"
      << "0 0 000000>A0005:0014,0015,0016,0017,0018 unit:0035 \n"
      << "\n"
      << "30 1 000030>M0001:0019 to:0040,0040 \n";
  return path;
}

// A copy of the sample game of this test's own: saving works in the game folder, which other tests
// read (and copy) at the same time.
std::string PrivateGame(const char* name) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / (std::string(name) + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  test::CopyGameFolder(test::kSampleGamePath, folder);
  return folder.string();
}

TEST(ZkToolSim, TwoRunsAndARunWithTheFrameWorkPrintTheSameLines) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string args = "SampleWorld --game " + std::string(test::kSampleGamePath) + " --ticks 400 --orders " +
                           SimOrdersFile() + " --answers 1,0";
  std::string first, second, framed;
  ASSERT_EQ(RunSim(args, first), 0) << first;
  ASSERT_EQ(RunSim(args, second), 0) << second;
  ASSERT_EQ(RunSim(args + " --frame", framed), 0) << framed;
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, framed);
  EXPECT_NE(first.find("tick 20 check "), std::string::npos) << first;
  EXPECT_NE(first.find("tick 400 check "), std::string::npos) << first;
  EXPECT_EQ(first.find("tick 410 check "), std::string::npos) << first;
  // The map's units and the four soldiers the mission's script adds to each side.
  EXPECT_NE(first.find("\nunits 1:25 2:26\nresult 0 tick 400\n"), std::string::npos) << first;

  // A mission folder on disk stands for the mission of that name.
  std::string disk;
  const std::string folder = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld";
  ASSERT_EQ(RunSim(folder + " --game " + test::kSampleGamePath + " --ticks 400 --orders " + SimOrdersFile() +
                       " --answers 1,0",
                   disk),
            0)
      << disk;
  EXPECT_EQ(disk, first);
}

// The east side's computer commanders work in the sample mission: by tick 1000 its base commander
// has put up a building.
TEST(ZkToolSim, TheSampleMissionsBaseCommanderBuilds) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string output;
  ASSERT_EQ(RunSim("SampleWorld --game " + std::string(test::kSampleGamePath) + " --ticks 1000", output), 0) << output;
  EXPECT_NE(output.find("\nunits 1:25 2:27\nresult 0 tick 1000\n"), std::string::npos) << output;
}

// A run loaded from a save taken at tick 500 prints, after 500, the lines of the run that was
// never interrupted; taking the save changes nothing of the run that takes it.
TEST(ZkToolSim, ARunLoadedFromASaveGoesOnAsTheUninterruptedRun) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_save_game");
  const std::string game = " --game " + folder;
  const std::string orders = " --orders " + SimOrdersFile() + " --answers 1,0";
  const std::string save = testing::TempDir() + "sim_save_500.zkp";
  std::remove(save.c_str());
  std::string whole, saving, loaded;
  ASSERT_EQ(RunSim("SampleWorld" + game + " --ticks 1500" + orders, whole), 0) << whole;
  ASSERT_EQ(RunSim("SampleWorld" + game + " --ticks 1500" + orders + " --save-at 500 " + save, saving), 0) << saving;
  EXPECT_EQ(saving, whole);
  ASSERT_EQ(RunSim("--load " + save + game + " --ticks 1000 --answers 1,0", loaded), 0) << loaded;
  const size_t after = whole.find("tick 520 check ");
  ASSERT_NE(after, std::string::npos) << whole;
  EXPECT_EQ(loaded, whole.substr(after));
  EXPECT_NE(loaded.find("\nresult 0 tick 1500\n"), std::string::npos) << loaded;
  std::remove(save.c_str());
  std::filesystem::remove_all(folder);
}

TEST(ZkToolSim, RefusesWhatItCannotRun) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_refusal_game");
  const std::string game = " --game " + folder;
  const std::string bad = testing::TempDir() + "sim_bad_orders.txt";
  std::ofstream(bad) << "ten 0 000000>M0001:0014 to:0040,0040 \n";
  const std::pair<std::string, std::string> cases[] = {
      {"Nowhere" + game, "Missions\\Nowhere\\description.txt is empty or doesn`t exist"},
      {"..\\\\Secret" + game, "Mission name '..\\Secret' leaves the game folder"},
      {"SampleWorld" + game + " --ticks many", "--ticks needs a number of ticks"},
      {"SampleWorld" + game + " --answers 1,x", "--answers needs comma-separated numbers"},
      {"SampleWorld" + game + " --orders " + bad, "line 1: expected TICK PLAYER TEXT"},
      {"SampleWorld --game /nonexistent", "No game archive in /nonexistent/"},
      {"SampleWorld" + game + " --save-at 5", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --save-at five x.zkp", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 /nonexistent/x.zkp", "Cannot save the game: "},
      {"--load /nonexistent/x.zkp" + game, "Cannot open file /nonexistent/x.zkp"},
      {"--ticks 10" + game, "usage: zktool sim"},
  };
  for (const auto& [args, message] : cases) {
    std::string output;
    EXPECT_NE(RunSim(args, output), 0) << args;
    EXPECT_NE(output.find(message), std::string::npos) << args << "\n" << output;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zk
