// zktool sim --sounds: the sounds of the sample skirmish's first fights, recorded on the null
// device in the order they start, match the golden list; and the run prints the same lines as a
// run without sound.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zk {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ZkToolSimSounds, TheSkirmishSoundsStartAsTheGoldenListSays) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string args = "sim Skirmish --game " + std::string(test::kSampleGamePath) + " --ticks 1500";
  const std::string list = testing::TempDir() + "skirmish_sounds.txt";
  int code = 0;
  const std::string silent = test::RunZkTool(args, code);
  ASSERT_EQ(code, 0) << silent;
  const std::string heard = test::RunZkTool(args + " --sounds " + list, code);
  ASSERT_EQ(code, 0) << heard;
  EXPECT_EQ(heard, silent);
  const std::string golden = ReadAll(std::string(ZK_SOURCE_DIR) + "/tests/game/fixtures/skirmish_sounds.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadAll(list), golden);
  // Fighting people fire, cry out when hit, and the music follows the war.
  for (const char* part : {"Effects\\People\\Weapons\\", "Dialogs\\AM\\Exclamations\\EX_ow-", "_combat.wav"})
    EXPECT_NE(golden.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Every sound the sample missions ask for is in the sample data: the dialogue lines their scripts
// say, the hint's and the buttons' sounds.
TEST(ZkToolSimSounds, TheSampleMissionsMissNoSound) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  for (const char* mission : {"SampleWorld", "__Am\\01"}) {
    const std::string list = testing::TempDir() + "missing_sounds.txt";
    int code = 0;
    const std::string out = test::RunZkTool(std::string("sim \"") + mission + "\" --game " +
                                                std::string(test::kSampleGamePath) + " --ticks 4000 --sounds " + list,
                                            code);
    ASSERT_EQ(code, 0) << out;
    const std::string heard = ReadAll(list);
    EXPECT_NE(heard.find("Dialogs\\"), std::string::npos) << mission << "\n" << heard;
    EXPECT_EQ(heard.find("missing "), std::string::npos) << mission << "\n" << heard;
  }
}

}  // namespace
}  // namespace zk
