/*
 * Checks the log channels by writing through them and comparing the exact bytes that reach the
 * disk. The fixture gives each test its own folder, sets the global switch and player number, then
 * opens the channels there; tests change those globals directly and read the files back. Teardown
 * shuts the channels down before it deletes the folder. The last tests cover the warning dialog,
 * through a backend that records requests, and the fatal exit, which runs in a child process.
 */
#include "engine/foundation/ULog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/dialog/Dialog.h"
#include "platform/sysinfo/SysInfo.h"

namespace zk {
namespace {

namespace stdfs = std::filesystem;

class LogChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep test programs running at the same time out of each other's
    // folders.
    dir_ = stdfs::temp_directory_path() /
           ("zk_log_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    stdfs::create_directories(dir_);
    // These are globals, so a value left by an earlier test would change which files appear and
    // how they are named.
    LogEnabled = false;
    PlayerLogNumber = 0;
    InitLogChannels(dir_.string());
  }
  void TearDown() override {
    DoneLogChannels();
    LogEnabled = false;
    stdfs::remove_all(dir_);
  }
  // Covers the plain name form only. Channels with the player number in their name, such as
  // "_vesk.txt_0_.txt", are spelled out in the tests.
  stdfs::path File(const std::string& part) const {
    return dir_ / ("LOG_" + GetComputerName() + "_" + part + ".txt");
  }
  // Binary mode keeps the "\r\n" endings countable. A missing file also reads as "", so a test
  // that expects "" has to check existence first.
  static std::string Read(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  stdfs::path dir_;
};

TEST_F(LogChannels, WithoutLogSwitchOnlyScriptAndCrashChannelsAreWritten) {
  LogWrite(LogUsedFiles, "archive opened");
  LogWrite(LogEngine, "engine line", true);
  EXPECT_FALSE(stdfs::exists(File("UsedFiles")));
  EXPECT_FALSE(stdfs::exists(File("Engine")));
  LogWrite(LogCrash, "crash line");
  EXPECT_EQ(Read(File("Crash")), "crash line\r\n");
  LogWrite(LogVesk, "script line", true);
  EXPECT_EQ(Read(dir_ / ("LOG_" + GetComputerName() + "_vesk.txt_0_.txt")), "script line\r\n");
}

TEST_F(LogChannels, SilentChannelsNeverCreateFiles) {
  LogEnabled = true;
  // Checking that the folder is empty, rather than looking for one name, catches a file created
  // under any name, also for the bare numbers 0 and 17.
  for (int channel : {LogTickStats, LogMulti, LogMulti1, LogMicro, 0, 17}) LogWrite(channel, "x", true);
  EXPECT_TRUE(stdfs::is_empty(dir_));
}

TEST_F(LogChannels, FileNamesFollowTheChannelTable) {
  const std::string pc = GetComputerName();
  EXPECT_EQ(ComputerName, pc);
  EXPECT_EQ(LogFileName(LogUsedFiles), (dir_ / ("LOG_" + pc + "_UsedFiles.txt")).string());
  EXPECT_EQ(LogFileName(LogKorMem), (dir_ / ("LOG_" + pc + "_kor_mem.txt")).string());
  EXPECT_EQ(LogFileName(LogTembPaint), (dir_ / ("LOG_" + pc + "_temb_paint.txt")).string());
  // Changed after InitLogChannels, yet the new number shows up in the name, so the name is worked
  // out from the current value.
  PlayerLogNumber = 3;
  EXPECT_EQ(LogFileName(LogMulti2), (dir_ / ("LOG_" + pc + "_Multi2.txt_3_.txt")).string());
  LogEnabled = true;
  LogWrite(LogMulti2, "order", true);
  EXPECT_EQ(Read(dir_ / ("LOG_" + pc + "_Multi2.txt_3_.txt")), "order\r\n");
}

TEST_F(LogChannels, BufferedChannelWritesPastTheLimitOrOnFlush) {
  LogEnabled = true;
  LogWrite(LogEngine, "first");
  ASSERT_TRUE(stdfs::exists(File("Engine")));  // created on the first line, written later
  EXPECT_EQ(Read(File("Engine")), "");
  FlushAllLogs();
  // "first" with its line end is 7 bytes and the empty line adds 2, which gives the 9 used below.
  EXPECT_EQ(Read(File("Engine")), "first\r\n\r\n");  // the flush ends with an empty line
  FlushAllLogs();  // nothing pending: nothing more
  EXPECT_EQ(Read(File("Engine")).size(), 9u);

  const std::string line(100, 'x');
  size_t lines = 0;
  // The file stays at 9 bytes while lines are only buffered, so the loop ends on the write that
  // pushes the buffer out. The assertion inside keeps it from running forever.
  while (Read(File("Engine")).size() == 9u) {
    LogWrite(LogEngine, line);
    ++lines;
    ASSERT_LT(lines, 100u);
  }
  // 38 lines of 102 bytes are 3876 characters; the 39th passes 3900.
  EXPECT_EQ(lines, 39u);
  // All 39 lines arrive, including the one that crossed the limit, and without the empty line that
  // an explicit flush adds.
  EXPECT_EQ(Read(File("Engine")).size(), 9u + 39u * 102u);
}

TEST_F(LogChannels, DirectXResults) {
  LogEnabled = true;
  LogDXResult(0, "CreateSurface");
  LogDXResult(-1, "plain text");
  // The code does not fit a positive int32_t, hence the cast. In the expected text 450 is 0x01C2,
  // the low 16 bits of the code.
  LogDXResult(static_cast<int32_t>(0x887601C2u), "Blt");
  EXPECT_EQ(Read(File("DX")), "CreateSurface OK.\r\nplain text\r\nBlt887601C2 450\r\n");
}

TEST_F(LogChannels, ObjectRegistries) {
  LogEnabled = true;
  TObjLog empty("surfaces", 1);
  empty.Dump();
  int a = 0, b = 0;
  TObjLog reg("layers", 2);
  reg.Register(&a);
  reg.Register(&b);
  reg.Unregister(&a);
  // The first Unregister removed the address, so a second one finds nothing and must throw. Only
  // &b is left for the dump, which gives the single "unknow object" line.
  EXPECT_THROW(reg.Unregister(&a), std::out_of_range);
  reg.Dump();
  FlushAllLogs();
  EXPECT_EQ(Read(File("prmem")),
            "start of surfaces\r\nend of surfaces\r\n"
            "start of layers\r\nlayers unknow object\r\nend of layers\r\n\r\n");
}

// A channel whose file cannot be made stays off for the rest of the run, even once the folder
// exists; the other channels are not touched by it.
TEST_F(LogChannels, UnwritableFolderDisablesTheChannelQuietly) {
  // SetUp opened the channels on an existing folder, so they are closed and opened again on one
  // that is not there yet.
  DoneLogChannels();
  const stdfs::path missing = dir_ / "missing";
  InitLogChannels(missing.string());
  EXPECT_NO_THROW(LogWrite(LogCrash, "lost"));
  stdfs::create_directories(missing);
  LogWrite(LogCrash, "lost again");
  EXPECT_FALSE(stdfs::exists(missing / ("LOG_" + GetComputerName() + "_Crash.txt")));
  LogWrite(LogVesk, "script line", true);
  EXPECT_TRUE(stdfs::exists(missing / ("LOG_" + GetComputerName() + "_vesk.txt_0_.txt")));
}

// Four threads write 200 lines each, so 800 are expected. The thread number is one digit at index
// 7, which puts " line" at index 8; getline removes "\n" but leaves "\r". Mixed or torn lines
// would break a comparison or the count.
TEST_F(LogChannels, ManyThreadsKeepWholeLines) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) LogWrite(LogCrash, "thread " + std::to_string(t) + " line");
    });
  for (auto& t : threads) t.join();
  std::istringstream in(Read(File("Crash")));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(line.substr(0, 7), "thread ");
    EXPECT_EQ(line.substr(8), " line\r");
    ++count;
  }
  EXPECT_EQ(count, 800);
}

TEST(Warnings, ShowWarningAsksOnlyWhenSet) {
  std::vector<DialogRequest> shown;
  SetDialogBackend([&](const DialogRequest& r) {
    shown.push_back(r);
    return DialogAnswer::Ok;
  });
  EXPECT_FALSE(ShowWarning(false, "quiet"));
  EXPECT_TRUE(ShowWarning(true, "disk full"));
  // The backend refers to the local vector, so it must be removed before the test returns.
  SetDialogBackend(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "Warning");
  EXPECT_EQ(shown[0].Text, "WARNING: disk full");
}

TEST(FatalExit, NeverReportsSuccess) {
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
  // it looks for "broken" in the child's error output.
  EXPECT_EXIT(FatalAppError("broken"), ::testing::ExitedWithCode(FatalExitCode), "broken");
  static_assert(FatalExitCode != 0);
}

}  // namespace
}  // namespace zk
