// The server plays no sound: a game folder without its sound archive still serves, and the log
// says that the sounds are off.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/common/ProgramPaths.h"
#include "tests/common/TempGameFolder.h"

namespace zk {
namespace {

#ifdef ZK_SERVER_PATH
// Reads the log as two-byte units after a two-byte mark and keeps the low byte of each: FF FE 53
// 00 65 00 gives "Se". A file not there yet gives an empty string, and a half-written last unit is
// dropped, so polling during writes works.
std::string NarrowLog(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string b = ss.str(), narrow;
  for (size_t i = 2; i + 1 < b.size(); i += 2) narrow.push_back(b[i]);
  return narrow;
}

TEST(DedicatedProgram, ServesWithoutTheSoundArchive) {
  test::TempGameFolder dir("dedi_nosound");
  const std::string game = (dir.Path() / "game").string();
  test::CopyGameFolder(test::kSampleGamePath, game);
  // The archive is removed from the copy, so the sample game that other tests use keeps its own.
  std::filesystem::remove(std::filesystem::path(game) / "Data2.zkp");
  // The port falls in 30000 to 59999: process 61234 gets 31234.
  const std::string server = (dir.Path() / "server").string(), port = std::to_string(30000 + getpid() % 30000);
  std::filesystem::create_directories(server);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    ::execl(ZK_SERVER_PATH, ZK_SERVER_PATH, "--folder", server.c_str(), "--game", game.c_str(), "--port", port.c_str(),
            "NOLISTING", nullptr);
    ::_exit(127);
  }
  const std::string log = server + "/dedilog0.txt";
  // A steady clock keeps the 60-second limit independent of changes to the system time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (NarrowLog(log).find("Server running") == std::string::npos && std::chrono::steady_clock::now() < until &&
         ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Taken before SIGTERM, so the text checked below comes from startup, not from shutdown.
  const std::string text = NarrowLog(log);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_NE(text.find("Server running"), std::string::npos) << "the server did not come up:\n" << text;
  EXPECT_NE(text.find("No sound archive Data2.zkp"), std::string::npos) << text;
  // A server killed by the signal itself fails here; it must handle SIGTERM and exit with 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

}  // namespace
}  // namespace zk
