// The game's messages in a real window: each is a box on the screen that stays until the player
// answers it, and the answer is the one the player gave.
#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UNetPacket.h"
#include "platform/thread/Thread.h"
#include "tests/common/RealGameWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zk {
namespace {

namespace sfs = std::filesystem;

// A texts file of no texts whose ident list is older than the program's.
void WriteOlderTexts(const sfs::path& file) {
  sfs::create_directories(file.parent_path());
  const std::string version = "30E2100E8AD3FA87";
  std::string bytes;
  bytes += char(version.size()), bytes += '\0';
  bytes += version;
  const uint32_t tableEnd = uint32_t(6 + version.size() + 4);
  for (uint32_t v : {0u, tableEnd})
    for (int i = 0; i < 4; ++i) bytes += char((v >> (8 * i)) & 0xff);
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(MessageBoxesInTheWindow, ShowAndWaitForThePlayersAnswer) {
  test::RealGameWindow game;
  if (const std::string why = game.Unusable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(game.Start());
  const sfs::path folder = game.folder();
  std::ofstream(folder / "mods" / "Old.ini") << "[Main]\r\nMod=Old texts\r\n";
  WriteOlderTexts(folder / "mods" / "Old" / "Texts" / "texts.bin");
  std::ofstream(folder / "mods" / "Broken.ini") << "[Main]\r\nMod=Broken\r\n";
  sfs::create_directories(folder / "mods" / "Broken" / "data" / "gameinit");
  std::ofstream(folder / "mods" / "Broken" / "data" / "gameinit" / "sides.txt")
      << "GAMEINIT\nSIDES\nSIDE 1\nCOLOUR x\nEND_OF_SIDES\nEND_OF_GAMEINIT\n";

  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* caption;
    const char* key;  // the player's answer
    int exitCode;
  } cases[] = {
      {"a second game in the folder", {"WINDOW"}, "ZerkFull", "Return", AlreadyRunningExitCode},
      // Escape answers No: the game does not go on with texts it was told not to trust.
      {"a question about older texts, answered No", {"WINDOW", "mod", "Old"}, "Warning", "Escape",
       IdentListRejectedExitCode},
      {"a damaged mod on the command line", {"WINDOW", "mod", "Broken"}, "Data Error", "Return", CrashExitCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TNamedInstance> first;
    if (c.exitCode == AlreadyRunningExitCode) first = std::make_unique<TNamedInstance>(InstanceName, folder.string() + "/");
    game.Launch(c.args);
    const std::string box = game.WaitForWindow(c.caption);
    ASSERT_FALSE(box.empty()) << "no box came; stderr: " << game.Errors();
    // The box waits: the game is still there while it shows.
    EXPECT_TRUE(game.Running());
    game.Screenshot((folder / "box.png").string());
    game.XDo("windowfocus --sync " + box + " key " + c.key);
    const int code = game.WaitForExit();
    EXPECT_EQ(code, c.exitCode) << game.Errors();
    // The terminal keeps the message too.
    EXPECT_NE(game.Errors().find(std::string("[") + c.caption + "] "), std::string::npos) << game.Errors();
  }
}

}  // namespace
}  // namespace zk
