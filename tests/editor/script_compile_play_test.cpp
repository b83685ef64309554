// A mission's script in the running editor: its module opens in the script window, an error made
// there is compiled (the box names it and the cursor goes to its line), mended and compiled again,
// which writes the compiled script, its tag and its listing beside the saved module.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

namespace zk::test {
namespace {

class ScriptCompilePlay : public TEditorPlayTest {};

TEST_F(ScriptCompilePlay, AnErrorPutsTheCursorOnItsLineAndTheMendedModuleCompiles) {
  namespace sfs = std::filesystem;
  MakeMod("Scripts", "Scripts");
  int code = 0;
  std::string lines =
      "wait 100\nclick LaunchButton\nwait 400\n"
      "show ScriptEdit2\nwait 50\n"
      "key ctrl+home\n";
  for (int i = 0; i < 10; ++i) lines += "key down\n";
  lines +=
      "text bad \n"
      "key ctrl+f9\nwait 200\ntree box.txt\nanswer OK\nwait 100\n"
      "tree failed.txt\nshow ScriptEdit2\n"
      "key delete\nkey delete\nkey delete\nkey delete\n"
      "key ctrl+f9\nwait 300\n"
      "tree compiled.txt\n";
  const std::string out = Play(lines, code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string failed = Read("failed.txt");
  // The module's tab is captioned by its list entry; the status shows the cursor at column 1 of
  // the line of the error.
  EXPECT_NE(failed.find("\"+main\""), std::string::npos) << failed.substr(0, 2000);
  EXPECT_NE(failed.find("StatusPanel1 QLabel"), std::string::npos);
  EXPECT_NE(failed.find("\"1:  11   \""), std::string::npos) << failed.substr(0, 3000);
  EXPECT_NE(Read("box.txt").find("Compiling error at main line 11"), std::string::npos) << out;
  const sfs::path folder = game_ / "mods" / "Scripts" / "Missions" / "Skirmish";
  for (const char* name : {"main.src", "code.bin", "crc.bin", "output.txt"})
    EXPECT_TRUE(sfs::exists(folder / name)) << name << "\n" << out;
  EXPECT_EQ(Read("game/mods/Scripts/Missions/Skirmish/crc.bin"), "VESK");
}

}  // namespace
}  // namespace zk::test
