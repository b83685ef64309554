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
  WriteOlderTexts(folder / "mods" / "Old" / "Texts" / "texts.bin");
  std::ofstream(folder / "mods" / "Old.ini") << "[Main]\r\nMod=Old texts\r\n";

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
    game.XDo("key --window " + box + " " + c.key);
    const int code = game.WaitForExit();
    EXPECT_EQ(code, c.exitCode) << game.Errors();
    // The terminal keeps the message too.
    EXPECT_NE(game.Errors().find(std::string("[") + c.caption + "] "), std::string::npos) << game.Errors();
  }
}

// Menu places at 800 x 600 (the window at the screen's top left): the menu's frame beside its Mods
// button, the button, the mods list's second row and the dialog's OK.
constexpr int kMenuFrame[2] = {250, 345}, kModsButton[2] = {388, 345}, kSecondMod[2] = {300, 274},
              kModsOk[2] = {316, 457}, kModsList[2] = {300, 300};
const char* const kMenuFrameColour = "#295839";
const char* const kModsListColour = "#103C18";

// A mod whose interface colours are damaged ends the game with the data error of that file and
// that mod, chosen in the Mods dialog as given on the command line: no error log, no bug report.
TEST(MessageBoxesInTheWindow, ADamagedModIsADataErrorOfTheModAndTheFile) {
  test::RealGameWindow game;
  if (const std::string why = game.Unusable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(game.Start());
  const sfs::path folder = game.folder();
  sfs::create_directories(folder / "mods" / "Broken" / "Interface");
  std::ofstream(folder / "mods" / "Broken.ini") << "[Main]\r\nMod=Broken colours\r\n";
  std::ofstream(folder / "mods" / "Broken" / "Interface" / "UIColors.txt") << "1 2 3\r\n";
  for (const bool fromTheDialog : {false, true}) {
    SCOPED_TRACE(fromTheDialog ? "chosen in the Mods dialog" : "given on the command line");
    if (fromTheDialog) {
      game.Launch({"SKIP", "WINDOW"});
      ASSERT_TRUE(game.WaitForPixel(kMenuFrame[0], kMenuFrame[1], kMenuFrameColour)) << game.Errors();
      game.Click(kModsButton[0], kModsButton[1]);
      ASSERT_TRUE(game.WaitForPixel(kModsList[0], kModsList[1], kModsListColour));
      game.Click(kSecondMod[0], kSecondMod[1]);
      game.Click(kModsOk[0], kModsOk[1]);
    } else {
      game.Launch({"SKIP", "WINDOW", "mod", "Broken"});
    }
    const std::string box = game.WaitForWindow("Data Error", {"Error Report"});
    ASSERT_FALSE(box.empty()) << "stderr: " << game.Errors() << "\nwindows: " << game.XDo("search --name .");
    game.Screenshot((folder / "data_error.png").string());
    const std::string errors = game.Errors();
    EXPECT_NE(errors.find("[Data Error] Interface\\UIColors.txt, line 1: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("The data of the mod \"Broken colours\" (folder mods\\Broken) is damaged."),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("bug report"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Unknown Name"), std::string::npos) << errors;
    EXPECT_FALSE(sfs::exists(folder / "Error_Logs"));
    game.XDo("key --window " + box + " Return");
    EXPECT_EQ(game.WaitForExit(), CrashExitCode) << game.Errors();
  }
}

}  // namespace
}  // namespace zk
