// The multiplayer screen searches for games of the local network every second at the address of
// the setting "DiscoveryAddress" (zerk.ini). A test run keeps to this machine (ZK_LOOPBACK_ONLY):
// the sample folder's loopback address passes; the broadcast address a player's game uses when the
// setting is unset is held back and fails the run, naming the address.
#include "tests/common/PlayFolderTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zk {
namespace {

class DiscoveryPlay : public test::TPlayFolderTest {
 protected:
  DiscoveryPlay() : TPlayFolderTest("zk_discovery_") {}
};

TEST_F(DiscoveryPlay, TheSearchForGamesKeepsToTheSetAddressAndATestRunToLoopback) {
  setenv("ZK_LOOPBACK_ONLY", "1", 1);
  const struct {
    const char* setting;  // the line of zerk.ini; empty: the sample folder's own file
    int code;
    const char* wanted;
  } cases[] = {
      {"", 0, ""},
      {"DiscoveryAddress=255.255.255.255", 1, "datagram(s) were held back, the first to 255.255.255.255:"},
      {"DiscoveryAddress=192.168.1.255", 1, "datagram(s) were held back, the first to 192.168.1.255:"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(game_ / "zerk.ini");
    if (*c.setting)
      std::ofstream(game_ / "zerk.ini", std::ios::binary) << "[Main]\r\nDisableMaster=1\r\n" << c.setting << "\r\n";
    else
      std::filesystem::copy_file(std::filesystem::path(test::kSampleGamePath) / "zerk.ini", game_ / "zerk.ini");
    // The main menu's Multiplayer: the entry screen, which searches at once and every second.
    int code = 0;
    const std::string out = RunScript("click 388 305\nwait 2500\ntree " + Out("screen.txt") + "\n", "", code);
    EXPECT_EQ(code, c.code) << c.setting << "\n" << out;
    if (*c.wanted) {
      EXPECT_NE(out.find(c.wanted), std::string::npos) << out;
    }
    EXPECT_NE(test::ReadText(Out("screen.txt")).find("OPSerMulti [TCreateJoinRetunForm] (4,0,792,600) visible"),
              std::string::npos)
        << "the multiplayer entry screen is shown";
  }
}

}  // namespace
}  // namespace zk
