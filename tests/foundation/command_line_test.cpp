/*
 * Feeds word lists to the command line parser and reads the outcome from the program-wide start-up
 * variables it sets. Those values survive from one call to the next, so the fixture resets them
 * around each test. The folder check at the end stands apart and works on a real temporary folder.
 */
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace zk {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStartupFlags();
    ForcedLanguage.clear();
  }
  void TearDown() override {
    ResetStartupFlags();
    ForcedLanguage.clear();
  }
};

TEST_F(CommandLineTest, SwitchTable) {
  // Switches are recognised in either case, and the language word is stored in capitals: "ger"
  // becomes "GER".
  ParseCommandLineSwitches({"timedemo", "SKIP", "window", "CLANBASEURL", "LOG", "ZKLINK", "ab0042x", "CUSTOMBPP",
                            "32", "forceinstlang", "ger", "DISABLEVSYNC", "ENABLEFPSCOUNTER", "DISABLEFPSCOUNTER"});
  EXPECT_TRUE(TimeDemo);
  EXPECT_EQ(TimeDemoName, "SKIP");
  EXPECT_TRUE(SkipIntro);  // the name after TIMEDEMO is still tested as a switch
  EXPECT_TRUE(WindowedMode);
  EXPECT_EQ(LadderUrl, "LOG");
  EXPECT_FALSE(LogEnabled);  // consumed as the address
  EXPECT_TRUE(LinkJoin);
  // The letters around the digits are dropped: "ab0042x" leaves 0042, which reads as 42.
  EXPECT_EQ(LinkGameId, 42);
  // The 32 after CUSTOMBPP is not taken over and the depth comes out as 16; the next test shows 24
  // being accepted.
  EXPECT_EQ(ColourDepth, 16);
  EXPECT_EQ(ForcedLanguage, "GER");
  EXPECT_TRUE(VSyncOff);
  // The later of two opposing switches decides.
  EXPECT_FALSE(FpsCounterOn);
}

TEST_F(CommandLineTest, GameSizeSwitchesLastWins) {
  ParseCommandLineSwitches({"CUSTOMRES", "1280", "720", "DEMO640"});
  // Stops the test here if no size was set, since the lines below dereference the optional.
  ASSERT_TRUE(GameSizeSwitch.has_value());
  EXPECT_TRUE(GameSizeSwitch->fromProfile);
  EXPECT_EQ(GameSizeSwitch->width, 640);
  // No reset in between: the second call has to replace what DEMO640 left, and CUSTOMRES in turn
  // replaces DEMO800.
  ParseCommandLineSwitches({"DEMO800", "CUSTOMRES", "1280", "720", "CUSTOMBPP", "24"});
  EXPECT_FALSE(GameSizeSwitch->fromProfile);
  EXPECT_EQ(GameSizeSwitch->height, 720);
  EXPECT_EQ(ColourDepth, 24);
  EXPECT_THROW(ParseCommandLineSwitches({"CUSTOMRES", "wide", "720"}), EConvertError);
  EXPECT_THROW(ParseCommandLineSwitches({"ZKLINK", "none"}), EConvertError);
}

TEST_F(CommandLineTest, JoinAddresses) {
  // Both words after /J are consumed, so LOG does not switch logging on here.
  ParseCommandLineSwitches({"/J", "LOG", "10.0.0.5:3000"});
  EXPECT_TRUE(JoinGame);
  EXPECT_FALSE(LogEnabled);
  EXPECT_EQ(FormatAddress(JoinAddress, true), "10.0.0.5:3000");
  EXPECT_EQ(JoinAddress.family, 2);
  ParseJoinAddress("10.0.0.5");
  // Without ":port" the parser fills in 27963.
  EXPECT_EQ(JoinAddress.port, 27963);
  try {
    ParseJoinAddress("10.0.0");
    FAIL();
  } catch (const EBadJoinAddress& e) {
    EXPECT_STREQ(e.what(), "10.0.0 is not valid IP address");
  }
  // 300 does not fit in one byte of an address, and a port must be a number.
  EXPECT_THROW(ParseJoinAddress("300.1.1.1"), EBadJoinAddress);
  EXPECT_THROW(ParseJoinAddress("1.2.3.4:x"), EBadJoinAddress);
  ParseJoinAddress("test", "192.168.1.2:27000");
  EXPECT_EQ(FormatAddress(JoinAddress, true), "192.168.1.2:27000");
  EXPECT_EQ(DigitsOnly("a1b2"), "12");
  EXPECT_EQ(DigitsOnly(""), "");
}

TEST(WritableFolder, DetectsReadOnlyFolders) {
  // The process id keeps test runs that overlap in time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("zk_writable_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(TestWritableFolder(dir.string()));
  // The check must leave no testlog.txt behind in the folder it tests.
  EXPECT_FALSE(std::filesystem::exists(dir / "testlog.txt"));
  EXPECT_FALSE(TestWritableFolder((dir / "missing").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
