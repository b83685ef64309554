#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "server/DedicatedSettings.h"
#include "server/GameList.h"
#include "tests/common/AwaitEvent.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/TempGameFolder.h"
#include "tests/common/ToolRunner.h"

namespace zk {
namespace {

#ifdef ZK_SERVER_PATH
// The port of a run: its own, so that runs of several test programs do not meet.
std::string ServerPort(int run) { return std::to_string(30000 + (getpid() * 7 + run * 211) % 30000); }

// The server's first log file as narrow text.
std::string ReadLog(const test::TempGameFolder& dir) {
  std::ifstream f(dir.Dir() + "dedilog0.txt", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string b = ss.str(), narrow;
  for (size_t i = 2; i + 1 < b.size(); i += 2) narrow.push_back(b[i]);
  return narrow;
}

// Starts the server on the folder; its standard input is the pipe's reading end.
pid_t StartServer(const test::TempGameFolder& dir, const std::string& port, int in[2]) {
  EXPECT_EQ(::pipe(in), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[1]);
    std::freopen("/dev/null", "w", stdout);
    ::execl(ZK_SERVER_PATH, ZK_SERVER_PATH, "--folder", dir.Path().c_str(), "--game", test::kSampleGamePath, "--port",
            port.c_str(), "NOLISTING", nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  return pid;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The server's log holds `count` lines with the text (the failure names it).
::testing::AssertionResult AwaitLog(const test::TempGameFolder& dir, const std::string& text, size_t count = 1) {
  auto result = test::AwaitEvent("the server's log line \"" + text + "\"" + (count > 1 ? " " + std::to_string(count) + " times" : ""),
                                 [&] { return Occurrences(ReadLog(dir), text) >= count; });
  if (!result) result << "\n" << ReadLog(dir);
  return result;
}

// The program started headless stops cleanly on SIGTERM: the log's last line says so.
TEST(DedicatedProgram, StopsCleanlyOnSigterm) {
  test::TempGameFolder dir("dedi_prog");
  int in[2];
  pid_t pid = StartServer(dir, ServerPort(1), in);
  auto read = [&] { return ReadLog(dir); };
  EXPECT_TRUE(AwaitLog(dir, "Server running"));
  ASSERT_EQ(::write(in[1], "talk hi\n", 8), 8);
  EXPECT_TRUE(AwaitLog(dir, "SERVER: hi"));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(in[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string text = read();
  EXPECT_NE(text.find("SERVER: hi"), std::string::npos);
  EXPECT_NE(text.find("Server stopped"), std::string::npos);
  EXPECT_EQ(text.rfind("Server shut down\r\n"), text.size() - 18);
  EXPECT_TRUE(LoadDedicatedSettings(dir.Dir() + "Dedicated.ini").StartOnLaunch);
}

// The server hosts the short sample game; two game clients in processes of their own join it,
// get ready and play it to its end on the same checks; the server then hosts the next game.
TEST(DedicatedProgram, TwoClientsPlayAHostedGameToItsEndAndTheNextIsHosted) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "the programs are not built";
  test::TempGameFolder dir("dedi_full");
  TDedicatedSettings settings;
  settings.ServerName = "FULL RUN";
  ASSERT_TRUE(SaveDedicatedSettings(dir.Dir() + "Dedicated.ini", settings));
  std::filesystem::create_directories(dir.Dir() + "dedigames");
  TGames games;
  for (int i = 0; i < 2; ++i) {
    TGame& g = games.Add();
    g.MapFolder = "Sprint";
    g.GameType = "Duel";
  }
  ASSERT_TRUE(games.SaveToFile(dir.Dir() + "dedigames/default.game"));
  const std::string port = ServerPort(2);
  int in[2];
  pid_t pid = StartServer(dir, port, in);
  ASSERT_TRUE(AwaitLog(dir, "Running Server"));
  int code = 0;
  const std::string out = test::RunZkTool("net lobby Sprint\\\\Duel --server 1 --peers 2 --ticks 5000 --timeout 120 --port " +
                                              port + " --game " + test::kSampleGamePath,
                                          code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("sides equal on 2 peers"), std::string::npos) << out;
  EXPECT_NE(out.find("equal through tick "), std::string::npos) << out;
  EXPECT_TRUE(AwaitLog(dir, "Running Server", 2));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(in[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string log = ReadLog(dir);
  EXPECT_NE(log.find("Peer0 joined the game."), std::string::npos) << log;
  EXPECT_NE(log.find("Welcome to FULL RUN Peer1"), std::string::npos) << log;
  // Under load the players may miss the first game's countdown: any hosted game counts.
  const size_t started = log.find("Starting Game - Game "), ended = log.find("Game Ended - Game ", started);
  ASSERT_NE(started, std::string::npos) << log;
  ASSERT_NE(ended, std::string::npos) << log;
  EXPECT_LT(started, ended);
  EXPECT_NE(log.find("Running Server", ended), std::string::npos) << "the next game is hosted";
}
#endif

}  // namespace
}  // namespace zk
