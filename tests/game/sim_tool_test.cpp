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

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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

// A dead person in the unit table is no unit of its side: by tick 1000 of the skirmish side 1 has
// such a record (it appears at tick 815 without lives), which the units line leaves out.
TEST(ZkToolSim, TheDeadCountAsLostNotAsUnits) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string output;
  ASSERT_EQ(RunSim("Skirmish --game " + std::string(test::kSampleGamePath) + " --ticks 1000 --tally", output), 0) << output;
  EXPECT_NE(output.find("\nlost 1:1 2:1\nunits 1:21 2:22\n"), std::string::npos) << output;
}

// Orders the game refuses leave a count at the end: a text that is no order, and an order of the
// player for a unit of the other side (the game itself, player 0, may order any side).
TEST(ZkToolSim, TheRefusedOrdersAreCounted) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string orders = testing::TempDir() + "sim_refused_orders.txt";
  std::ofstream(orders) << "10 1 000010>M0001:0035 to:0040,0040 \n"
                        << "12 1 garbage\n"
                        << "14 0 000014>M0001:0035 to:0040,0040 \n";
  std::string output;
  ASSERT_EQ(RunSim("SampleWorld --game " + std::string(test::kSampleGamePath) + " --ticks 30 --orders " + orders, output), 0)
      << output;
  EXPECT_NE(output.find("\nresult 0 tick 30\norders refused 2\n"), std::string::npos) << output;
}

TEST(ZkToolSim, RefusesWhatItCannotRun) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_refusal_game");
  const std::string game = " --game " + folder;
  const std::string bad = testing::TempDir() + "sim_bad_orders.txt";
  std::ofstream(bad) << "ten 0 000000>M0001:0014 to:0040,0040 \n";
  // A mission folder on disk named as a mission of the archives: its own map.txt is read, not the
  // archives' map.bin.
  const std::string own = folder + "_own/SampleWorld";
  std::filesystem::create_directories(own);
  std::filesystem::copy(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld", own,
                        std::filesystem::copy_options::overwrite_existing);
  std::ofstream(own + "/description.txt") << "MISSION\nMAP \"map.txt\"\nSOURCES \"sources.txt\"\nEND_OF_MISSION\n";
  std::ofstream(own + "/map.txt") << "this is no map\n";
  // The same scripts in a mission whose description names no map.
  const std::string noMap = folder + "_nomap/SampleWorld";
  std::filesystem::create_directories(noMap);
  std::filesystem::copy(own, noMap, std::filesystem::copy_options::overwrite_existing);
  std::ofstream(noMap + "/description.txt") << "MISSION\nSOURCES \"sources.txt\"\nEND_OF_MISSION\n";
  const std::pair<std::string, std::string> cases[] = {
      {"Nowhere" + game, "Missions\\Nowhere\\description.txt is empty or doesn`t exist"},
      {own + game, "Unknown keyword found at line 1"},
      {noMap + game, "undefined identifier 'WestBase'! (Missions\\SampleWorld\\description.txt names no MAP"},
      {"..\\\\Secret" + game, "Mission name '..\\Secret' leaves the game folder"},
      {"SampleWorld" + game + " --ticks many", "--ticks needs a number of ticks"},
      {"SampleWorld" + game + " --answers 1,x", "--answers needs comma-separated numbers"},
      {"SampleWorld" + game + " --orders " + bad, "line 1: expected TICK PLAYER TEXT"},
      {"SampleWorld --game /nonexistent", "No game archive in /nonexistent/"},
      {"SampleWorld" + game + " --save-at 5", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --save-at five x.zkp", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --save-at 5 \"\"", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 /nonexistent/x.zkp",
       "cannot save the game into /nonexistent/x.zkp: the folder /nonexistent does not exist"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder + "/Data1.zkp/x.zkp", folder + "/Data1.zkp is not a folder"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder, "it is a folder"},
      // The game's own files and the run's inputs are never outputs.
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder + "/Data1.zkp", "it lies among the game's own files"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder + "/new.zkp", "it lies among the game's own files"},
      {"SampleWorld" + game + " --ticks 10 --orders " + bad + " --save-at 5 " + bad, "it is also an input"},
      {"SampleWorld" + game + " --ticks 10 --sounds " + folder + "/Data1.zkp",
       "cannot write the sounds into " + folder + "/Data1.zkp: it lies among the game's own files"},
      // A save that never comes: past the run, or after the mission ended.
      {"SampleWorld" + game + " --ticks 10 --save-at 11 " + testing::TempDir() + "never.zkp",
       "the run ended at tick 10 before tick 11 came: nothing saved"},
      {"--load /nonexistent/x.zkp" + game, "Cannot open file /nonexistent/x.zkp"},
      {"--load " + bad + game, "is not a saved game (its name does not end in \".zkp\")"},
      // The tick counter and the answers are 32-bit numbers of the game.
      {"SampleWorld" + game + " --ticks 2147483648", "--ticks 2147483648 is out of range"},
      {"SampleWorld" + game + " --ticks -1", "--ticks -1 is out of range"},
      {"SampleWorld" + game + " --answers 1,4294967297", "--answers 4294967297 is out of range"},
      {"SampleWorld" + game + " --answers -1", "--answers -1 is out of range"},
      {"SampleWorld" + game + " --save-at 4294967296 x.zkp", "--save-at 4294967296 is out of range"},
      {"--ticks 10" + game, "usage: zktool sim"},
  };
  const std::string archive = ReadWhole(folder + "/Data1.zkp");
  for (const auto& [args, message] : cases) {
    std::string output;
    EXPECT_NE(RunSim(args, output), 0) << args;
    EXPECT_NE(output.find(message), std::string::npos) << args << "\n" << output;
  }
  EXPECT_EQ(ReadWhole(folder + "/Data1.zkp"), archive);
  EXPECT_FALSE(std::filesystem::exists(folder + "/new.zkp"));
  EXPECT_FALSE(std::filesystem::exists(testing::TempDir() + "never.zkp"));
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(folder + "_own");
  std::filesystem::remove_all(folder + "_nomap");
}

// Relative save and load files are taken from the current folder, not the game folder, and a load
// only reads: the game folder may be read-only and is left as it was.
TEST(ZkToolSim, RelativeFilesComeFromTheCurrentFolderAndALoadLeavesNothing) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_relative_game");
  const std::string work = folder + "_work";
  std::filesystem::create_directories(work);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  std::string saving, loaded;
  const int saved = RunSim("SampleWorld --game " + folder + " --ticks 30 --save-at 20 Data1.zkp", saving);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write,
                               std::filesystem::perm_options::remove);
  const int load = RunSim("--load Data1.zkp --game " + folder + " --ticks 20", loaded);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  std::filesystem::current_path(before);
  EXPECT_EQ(saved, 0) << saving;
  EXPECT_EQ(load, 0) << loaded;
  EXPECT_NE(loaded.find("\nresult 0 tick 40\n"), std::string::npos) << loaded;
  EXPECT_TRUE(std::filesystem::is_regular_file(work + "/Data1.zkp"));
  EXPECT_EQ(ReadWhole(folder + "/Data1.zkp"), ReadWhole(std::string(test::kSampleGamePath) + "/Data1.zkp"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/UserProfiles"));
  std::filesystem::remove_all(work);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zk
