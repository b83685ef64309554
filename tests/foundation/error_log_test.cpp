/*
 * Writes error logs into temporary folders and searches their text, then exercises the timer that
 * acts when a shutdown takes too long. A log is put together from the program-wide
 * ErrorLogContext, the thread error texts, the game info hook and the system data passed in, so a
 * test fills these first and clears them afterwards. The timer is tested once through a hook
 * inside this process and once for real in a forked child.
 */
#include "engine/foundation/SErrorLog.h"

#include "platform/dialog/Dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

// The process id in the name keeps parallel runs apart.
std::filesystem::path TempFolder(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / (std::string("zk_") + name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ErrorLog, NamesEchoAndCpuSpeed) {
  const auto dir = TempFolder("errlog_names");
  std::filesystem::create_directories(dir / "Error_Logs");
  std::ofstream(dir / "Error_Logs" / "ErrorLog0000.txt");
  std::ofstream(dir / "Error_Logs" / "ErrorLog0001.txt");
  // With 0000 and 0001 taken, the next free number is 0002.
  EXPECT_EQ(std::filesystem::path(NextErrorLogName(dir.string())).filename(), "ErrorLog0002.txt");
  std::filesystem::remove_all(dir);

  EXPECT_EQ(CommandLineEcho({"mod", "MyMod", "/J", "x", "10.0.0.5"}), "MOD MYMOD /j X X.X.X.X");
  // The rating in an AMD name counts when it exceeds the measured speed: 2400+ beats 2000, while
  // 1800+ does not. For the Intel vendor the 9999 is ignored, and an empty name leaves the
  // measured value.
  EXPECT_EQ(ComputeCpuSpeed("AuthenticAMD", "AMD Athlon XP 2400+", 2000), 2400);
  EXPECT_EQ(ComputeCpuSpeed("AuthenticAMD", "AMD Athlon XP 1800+", 2000), 2000);
  EXPECT_EQ(ComputeCpuSpeed("GenuineIntel", "Intel 9999", 2000), 2000);
  EXPECT_EQ(ComputeCpuSpeed("AuthenticAMD", "", 1500), 1500);
}

TEST(ErrorLog, Layout) {
  const auto dir = TempFolder("errlog_layout");
  ErrorLogContext = TErrorLogContext{};
  ErrorLogContext.programFolder = dir.string();
  ErrorLogContext.params = {"LOG"};
  ErrorLogContext.modVer = "1.09";
  ErrorLogContext.modVerNumber = 1.4857;
  // A waiting thread error takes precedence over the text handed to WriteErrorLog, so "ignored"
  // does not become the error text.
  ThreadErrorTexts[ErrSoundThread] = "buffer lost";
  ErrorLogGameInfoHook = [] {
    TErrorLogGameInfo g;
    g.missionNumber = 16;
    g.missionCampaign = 1;
    g.multiGameState = 4;
    return g;
  };
  TErrorLogSystemInfo sys;
  sys.product = "Linux 6.1";
  sys.physicalMemoryMb = 1023;
  const std::string path = WriteErrorLog("ignored", false, &sys);
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  // Searching backwards from position 0 can match just at the start, which makes this a prefix
  // test.
  EXPECT_EQ(log.rfind("General Info\n------------\nApplication            : Brenmark\n", 0), 0u) << log;
  EXPECT_NE(log.find("ErrorType              : Sound thread\nErrorText              : buffer lost\n"), std::string::npos);
  EXPECT_NE(log.find("ModVer                 : 1.09 (1.4857)\n"), std::string::npos);
  EXPECT_NE(log.find("Multi.GameState        : Game\n"), std::string::npos);
  // Mission number 16 is written by its name, 12a, and not as a number.
  EXPECT_NE(log.find("camp_names[mission_campaign] : Am\nmission_names[mission_number] : 12a\n"), std::string::npos);
  // 1023 went in, so the memory figure is not printed as given.
  EXPECT_NE(log.find("Physical Memory        : 1024MB\n"), std::string::npos);
  // The test sets no CPU name, and the log says so instead of leaving the line blank.
  EXPECT_NE(log.find("CPU Name               : Error Obtaining Information\n"), std::string::npos);
  EXPECT_NE(log.find("Multiplayer            : False\n"), std::string::npos);

  // With the thread text and the hook gone, the second log falls back to type Unknown with the
  // passed text, and it has no campaign lines.
  ThreadErrorTexts[ErrSoundThread].clear();
  ErrorLogGameInfoHook = nullptr;
  const std::string second = WriteErrorLog("boom", false, &sys);
  EXPECT_NE(second, path);
  std::ifstream in2(second);
  std::stringstream s2;
  s2 << in2.rdbuf();
  EXPECT_NE(s2.str().find("ErrorType              : Unknown\nErrorText              : boom\n"), std::string::npos);
  EXPECT_EQ(s2.str().find("camp_names"), std::string::npos);
  ErrorLogContext = TErrorLogContext{};
  std::filesystem::remove_all(dir);
}

TEST(AutoShutdown, StoppedInTimeWritesNothing) {
  std::atomic<bool> fired{false};
  // The hook refers to a local variable, so it must be removed before the test ends.
  AutoShutdownFireHook = [&] { fired = true; };
  StartAutoShutdown(5.0);
  StopAutoShutdown();
  EXPECT_FALSE(fired);
  // A short limit fires on its own: waited for, not slept over.
  StartAutoShutdown(0.02);
  // The deadline merely bounds the wait if the timer never fires; normally the loop ends within
  // milliseconds.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fired && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  StopAutoShutdown();
  EXPECT_TRUE(fired);
  AutoShutdownFireHook = nullptr;
}

TEST(AutoShutdown, AHungShutdownDoesNotExitWithSuccess) {
  const auto dir = TempFolder("errlog_watchdog");
  // Firing without a hook ends the whole process, so it happens in a child whose exit code the
  // parent can read.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Changes the child's copy of the context; the parent's stays as it was.
    ErrorLogContext.programFolder = dir.string();
    StartAutoShutdown(0.05);
    // The sleep plays the hung shutdown, far longer than the 0.05 second limit. Reaching _Exit(0)
    // would mean the timer did not act.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code is meaningful only after a normal exit, not after a signal, so this is checked
  // first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), AutoShutdownExitCode);
  EXPECT_TRUE(std::filesystem::exists(dir / "Error_Logs" / "ErrorLog0000.txt"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
