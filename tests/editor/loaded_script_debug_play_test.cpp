// A breakpoint holds in a script the editor read from a current code.bin: the mission compiled in
// one run of the editor is opened in the next, where no compile runs; Run stops at the line.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

namespace zk::test {
namespace {

class LoadedScriptDebugPlay : public TEditorPlayTest {};

TEST_F(LoadedScriptDebugPlay, ABreakpointStopsTheScriptOfACurrentCodeBinWithoutACompile) {
  namespace sfs = std::filesystem;
  MakeMod("Scripts", "Scripts");
  const std::string open = "await LaunchButton\nclick LaunchButton\nawait-text StatusPanel4 Skirmish/main.src\n";
  int code = 0;
  std::string out = Play(open + "show ScriptEdit2\nkey ctrl+f9\nawait-text ErrorBar Compiled.\n", code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const sfs::path folder = game_ / "mods" / "Scripts" / "Missions" / "Skirmish";
  ASSERT_TRUE(sfs::exists(folder / "code.bin")) << out;
  const auto compiled = sfs::last_write_time(folder / "code.bin");
  // The breakpoint on line 138 of the starting block ("wave2 := [];"), by a click in the gutter of
  // that line brought to the top of the view; Run (F9).
  std::string lines = open + "show ScriptEdit2\nkey ctrl+pgup\n";
  for (int i = 1; i < 138; ++i) lines += "key ctrl+down\n";
  lines += "click ScriptEdit2 10 3\nkey ctrl+pgup\nkey f9\nawait-ticks 1\nawait FHEdit\ntree stopped.txt\n"
           "shot stopped.png FHEdit\n";
  out = Play(lines, code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  // No compile wrote code.bin again; the game stopped at the line and edit mode is back.
  EXPECT_EQ(sfs::last_write_time(folder / "code.bin"), compiled);
  const std::string stopped = Read("stopped.txt");
  EXPECT_EQ(stopped.find("GameDisplay"), std::string::npos);
  const size_t at = stopped.find(" StatusPanel1 ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(stopped.substr(at, stopped.find('\n', at) - at).find("\"1:  138 "), std::string::npos);
}

}  // namespace
}  // namespace zk::test
