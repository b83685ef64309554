#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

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

// Starts the server on the folder; its standard input is the pipe's reading end, its standard
// output goes to `out`. `game` and `extra` (the game's own switches) as given.
pid_t StartServer(const test::TempGameFolder& dir, const std::string& port, int in[2],
                  const std::string& game = test::kSampleGamePath, const std::vector<std::string>& extra = {},
                  const std::string& out = "/dev/null") {
  EXPECT_EQ(::pipe(in), 0);
  std::vector<std::string> args = {ZK_SERVER_PATH, "--folder", dir.Path().string(), "--game", game, "--port", port,
                                   "NOLISTING"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[1]);
    std::freopen(out.c_str(), "w", stdout);
    ::execv(ZK_SERVER_PATH, argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  return pid;
}

bool WaitForLog(const test::TempGameFolder& dir, const std::function<bool(const std::string&)>& done, int ms) {
  for (int i = 0; i < ms / 10 && !done(ReadLog(dir)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done(ReadLog(dir));
}

// SIGTERM to the server; true when it ended with success.
bool StopsCleanly(pid_t pid, int in[2]) {
  ::kill(pid, SIGTERM);
  int status = 0;
  const bool waited = ::waitpid(pid, &status, 0) == pid;
  ::close(in[1]);
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
  EXPECT_TRUE(StopsCleanly(pid, in));
  std::string text = read();
  EXPECT_NE(text.find("SERVER: hi"), std::string::npos);
  EXPECT_NE(text.find("Server stopped"), std::string::npos);
  EXPECT_EQ(text.rfind("Server shut down\r\n"), text.size() - 18);
  EXPECT_TRUE(LoadDedicatedSettings(dir.Dir() + "Dedicated.ini").StartOnLaunch);
}

// With the control window open the log still reaches the console.
TEST(DedicatedProgram, TheControlWindowLeavesTheLogOnTheConsole) {
  test::TempGameFolder dir("dedi_window");
  const std::string out = dir.Dir() + "console.txt";
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int in[2];
  pid_t pid = StartServer(dir, ServerPort(4), in, test::kSampleGamePath, {"--window"}, out);
  EXPECT_TRUE(AwaitLog(dir, "Server running"));
  ASSERT_EQ(::write(in[1], "talk through the window\n", 24), 24);
  auto console = [&] {
    std::ifstream f(out);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_TRUE(test::AwaitEvent("the talk on the console",
                               [&] { return console().find("SERVER: through the window") != std::string::npos; }))
      << console();
  EXPECT_TRUE(StopsCleanly(pid, in));
}

// A damaged definition file of the game is named in the log as a data error; the server runs on
// without games and stops cleanly.
TEST(DedicatedProgram, ADamagedDefinitionFileOfTheGameIsADataErrorInTheLog) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "the programs are not built";
  test::TempGameFolder dir("dedi_data_error");
  const std::string game = dir.Dir() + "game";
  test::CopyGameFolder(test::kSampleGamePath, game);
  std::filesystem::create_directories(game + "/mods/Broken/Interface");
  std::ofstream(game + "/mods/Broken.ini") << "[Main]\r\nMod=Broken\r\n";
  std::ofstream(game + "/mods/Broken/Interface/UIColors.txt") << "1 2 3\r\n";
  int in[2];
  pid_t pid = StartServer(dir, ServerPort(3), in, game, {"mod", "Broken"});
  EXPECT_TRUE(WaitForLog(dir, [](const std::string& t) { return t.find("Server running") != std::string::npos; }, 30000))
      << "the server did not start: " << ReadLog(dir);
  EXPECT_TRUE(StopsCleanly(pid, in));
  const std::string text = ReadLog(dir);
  EXPECT_NE(text.find("Data Error: Interface\\UIColors.txt, line 1: "), std::string::npos) << text;
  EXPECT_NE(text.find("did not start: no games are hosted"), std::string::npos) << text;
}

// The server's usage, version and unknown switches are answered at once, before the server
// starts or writes anything.
TEST(DedicatedProgram, UsageVersionAndUnknownSwitches) {
  test::TempGameFolder dir("dedi_usage");
  struct Case {
    std::string args;
    int code;
    const char* output;
  };
  const Case cases[] = {
      {"--help", 0, "Usage: ZerkDedicated [--folder DIR]"},
      {"-h", 0, "Commands on standard input: run, stop, reset, kick NAME, talk TEXT, password [TEXT], quit."},
      {"--version", 0, "ZerkDedicated 1.10\n"},
      {"--frobnicate", 2, "ZerkDedicated: unknown switch \"--frobnicate\""},
      {"--port 99999", 2, "--port takes a port from 1 to 65535, not \"99999\""},
      {"--port x12", 2, "not \"x12\""},
      {"--folder", 2, "--folder needs a value"},
      {"NOLISTING LOG stray", 2, "unknown switch \"stray\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string command =
        std::string(ZK_SERVER_PATH) + " --folder " + dir.Dir() + " " + c.args + " </dev/null 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code) << out;
    EXPECT_NE(out.find(c.output), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.Dir() + "Dedicated.ini")) << "the server wrote its files";
  }
}

// A last game list that names a FIFO does not hold the start: the server runs and answers "quit".
TEST(DedicatedProgram, AFifoAsTheGameListDoesNotHoldTheStart) {
  test::TempGameFolder dir("dedi_fifo_prog");
  const std::string fifo = dir.Dir() + "list.game";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TDedicatedSettings settings;
  settings.LastLoadedGames = fifo;
  ASSERT_TRUE(SaveDedicatedSettings(dir.Dir() + "Dedicated.ini", settings));
  int in[2];
  pid_t pid = StartServer(dir, ServerPort(3), in);
  EXPECT_TRUE(WaitForLog(dir, [](const std::string& l) { return l.find("Server running") != std::string::npos; }, 30000))
      << "the server did not start: " << ReadLog(dir);
  ASSERT_EQ(::write(in[1], "quit\n", 5), 5);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 3000 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the server did not end on \"quit\"";
  }
  ::close(in[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string log = ReadLog(dir);
  EXPECT_NE(log.find("cannot be opened: it is not a regular file"), std::string::npos) << log;
  EXPECT_NE(log.find("Server shut down"), std::string::npos) << log;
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
  EXPECT_TRUE(StopsCleanly(pid, in));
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
