#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "server/DedicatedSettings.h"
#include "tests/common/TempGameFolder.h"

namespace zk {
namespace {

#ifdef ZK_SERVER_PATH
// The program started headless stops cleanly on SIGTERM: the log's last line says so.
TEST(DedicatedProgram, StopsCleanlyOnSigterm) {
  test::TempGameFolder dir("dedi_prog");
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[1]);
    std::freopen("/dev/null", "w", stdout);
    ::execl(ZK_SERVER_PATH, ZK_SERVER_PATH, "--folder", dir.Path().c_str(), nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  std::string log = dir.Dir() + "dedilog0.txt";
  auto read = [&] {
    std::ifstream f(log, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string b = ss.str(), narrow;
    for (size_t i = 2; i + 1 < b.size(); i += 2) narrow.push_back(b[i]);
    return narrow;
  };
  for (int i = 0; i < 200 && read().find("Server running") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(::write(in[1], "talk hi\n", 8), 8);
  for (int i = 0; i < 200 && read().find("SERVER: hi") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
#endif

}  // namespace
}  // namespace zk
