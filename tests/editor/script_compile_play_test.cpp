// A mission's script in the running editor: its module opens in the script window, an error made
// there is compiled (the box names it and the cursor goes to its line), mended and compiled again,
// which writes the compiled script, its tag and its listing beside the saved module. Then the
// script runs in game mode to a breakpoint, where the debugger shows, changes and steps it; the
// game plays the written code.bin as it plays the mission's sources.
#include "tests/editor/EditorPlay.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace zk::test {
namespace {

class ScriptCompilePlay : public TEditorPlayTest {};

// The line of the sample skirmish's module that declares its variables.
int DeclarationLine() { return SkirmishModuleLine("var mc1, mc2, wave1, wave2, built1, built2;"); }

// The editor opens the sample skirmish in the mod "Scripts"; "bad " typed at the start of the
// line of its module's declarations is compiled (the box is written to box.txt, the windows after
// it to failed.txt), taken away again and the module compiled once more (compiled.txt).
std::string ErrorMendedAndCompiled() {
  std::string lines =
      "await LaunchButton\nclick LaunchButton\n"
      "await-text StatusPanel4 Skirmish/main.src\n"
      "show ScriptEdit2\n"
      "key ctrl+home\n";
  for (int i = 1; i < DeclarationLine(); ++i) lines += "key down\n";
  lines +=
      "text bad \n"
      "key ctrl+f9\nawait CompileErrorBox\ntree box.txt\nanswer OK\nawait-gone CompileErrorBox\n"
      "tree failed.txt\nshow ScriptEdit2\n"
      "key delete\nkey delete\nkey delete\nkey delete\n"
      "key ctrl+f9\nawait-text ErrorBar Compiled.\n"
      "tree compiled.txt\n";
  return lines;
}

// The line of the tree file `tree` that starts with the widget `name` (after its indent).
std::string TreeLine(const std::string& tree, const std::string& name) {
  const size_t at = tree.find(" " + name + " ");
  if (at == std::string::npos) return {};
  return tree.substr(at, tree.find('\n', at) - at);
}

TEST_F(ScriptCompilePlay, AnErrorPutsTheCursorOnItsLineAndTheMendedModuleCompiles) {
  namespace sfs = std::filesystem;
  MakeMod("Scripts", "Scripts");
  int code = 0;
  const std::string out = Play(ErrorMendedAndCompiled(), code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string failed = Read("failed.txt");
  // The module's tab is captioned by its list entry; the status shows the cursor at column 1 of
  // the line of the error.
  EXPECT_NE(failed.find("\"+main\""), std::string::npos) << failed.substr(0, 2000);
  EXPECT_NE(failed.find("StatusPanel1 QLabel"), std::string::npos);
  const std::string line = std::to_string(DeclarationLine());
  EXPECT_NE(failed.find("\"1:  " + line + "   \""), std::string::npos) << failed.substr(0, 3000);
  EXPECT_NE(Read("box.txt").find("Compiling error at main line " + line), std::string::npos) << out;
  const sfs::path folder = game_ / "mods" / "Scripts" / "Missions" / "Skirmish";
  for (const char* name : {"main.src", "code.bin", "crc.bin", "output.txt"})
    EXPECT_TRUE(sfs::exists(folder / name)) << name << "\n" << out;
  EXPECT_EQ(Read("game/mods/Scripts/Missions/Skirmish/crc.bin"), "VESK");
}

// After the mended compile: a breakpoint on the line of the starting block that sets wave2 first
// ("wave2 := [];"), set
// by a click in the gutter of that line brought to the top of the view (the cursor then goes back
// to line 1); Run enters game mode, the first tick stops there and the editor is back in edit
// mode with the script window's cursor at the line.
// The debugger shows the module variables; wave1 becomes the integer 7 in the value editor; a
// Trace runs that line; Run goes on in game mode. Then `zktool sim` plays the mission from the
// code.bin the editor wrote (its source replaced by a broken older one) with the check values of
// the mission compiled from its sources.
TEST_F(ScriptCompilePlay, BreakpointVariableChangedStepAndTheGamePlaysTheWrittenCode) {
  namespace sfs = std::filesystem;
  MakeMod("Scripts", "Scripts");
  const int wave2 = SkirmishModuleLine("  wave2 := [];");
  ASSERT_GT(wave2, 0);
  std::string lines = ErrorMendedAndCompiled() + "show ScriptEdit2\nkey ctrl+pgup\n";
  for (int i = 1; i < wave2; ++i) lines += "key ctrl+down\n";
  lines +=
      "click ScriptEdit2 10 3\nkey ctrl+pgup\n"
      "key f9\nawait-ticks 1\nawait FHEdit\n"
      "tree stopped.txt\nshot stopped.png FHEdit\n"
      "menu Windows|Debug Visible\nawait FDebug\n"
      "tree debug.txt\nshot debug.png FDebug\n"
      "dclick-item LBVars wave1:\nawait FEditValue\n"
      "set RGType Integer\nset SEdInteger 7\nshot value.png FEditValue\nclick ButOk\n"
      "await-text LBVars wave1: 7\ntree edited.txt\n"
      "click ButTrace\nawait-text LBVars wave2: []\ntree stepped.txt\nshot stepped.png FDebug\n"
      "click ButRun\nawait-ticks 300\ntree running.txt\nshot game.png GameDisplay\n"
      "menu Mode|Go to Edit Mode\n";
  int code = 0;
  const std::string out = Play(lines, code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  for (const char* name : {"stopped.png", "debug.png", "value.png", "stepped.png", "game.png"}) {
    ASSERT_TRUE(sfs::exists(dir_ / name)) << name << "\n" << out;
    sfs::copy_file(dir_ / name, kept / (std::string("script_debug_") + name), sfs::copy_options::overwrite_existing);
  }

  // Stopped: the game's display is gone and the script window's cursor is on that line.
  const std::string stopped = Read("stopped.txt");
  EXPECT_EQ(stopped.find("GameDisplay"), std::string::npos);
  EXPECT_NE(TreeLine(stopped, "StatusPanel1").find("\"1:  " + std::to_string(wave2) + " "), std::string::npos)
      << TreeLine(stopped, "StatusPanel1");
  // The debugger at the breakpoint: the line before it ran, that line not yet.
  const std::string vars = TreeLine(Read("debug.txt"), "LBVars");
  EXPECT_NE(vars.find(">>>>> MODULE VARIABLES <<<<<"), std::string::npos) << vars;
  EXPECT_NE(vars.find("wave1: []"), std::string::npos) << vars;
  EXPECT_NE(vars.find("wave2: ---"), std::string::npos) << vars;
  EXPECT_NE(TreeLine(Read("debug.txt"), "ButTrace").find("enabled"), std::string::npos);
  // The value editor wrote 7 into the running script; the step ran that line and kept it.
  const std::string edited = TreeLine(Read("edited.txt"), "LBVars");
  EXPECT_NE(edited.find("wave1: 7"), std::string::npos) << edited;
  EXPECT_NE(edited.find("wave2: ---"), std::string::npos) << edited;
  const std::string stepped = TreeLine(Read("stepped.txt"), "LBVars");
  EXPECT_NE(stepped.find("wave1: 7"), std::string::npos) << stepped;
  EXPECT_NE(stepped.find("wave2: []"), std::string::npos) << stepped;
  // Going on: game mode ran on with its display.
  EXPECT_NE(Read("running.txt").find("GameDisplay"), std::string::npos);

#ifdef ZK_TOOL_PATH
  // The game plays the code.bin written by the editor: the module beside it no longer compiles
  // and is older, so nothing but code.bin can play the mission.
  // The mission folder that stands for the mission's files beside the game folder: the files the
  // editor wrote, with their dates, and the mission's description and lists, dated before them.
  const sfs::path written = game_ / "mods" / "Scripts" / "Missions" / "Skirmish";
  ASSERT_TRUE(sfs::exists(written / "code.bin")) << out;
  const sfs::path folder = dir_ / "played" / "Skirmish";
  sfs::create_directories(folder);
  for (const auto& e : sfs::directory_iterator(written)) {
    sfs::copy_file(e.path(), folder / e.path().filename());
    sfs::last_write_time(folder / e.path().filename(), sfs::last_write_time(e.path()));
  }
  const auto before = sfs::last_write_time(folder / "code.bin") - std::chrono::hours(2);
  for (const char* name : {"description.txt", "sources.txt", "libarysources.txt"}) {
    sfs::copy_file(sfs::path(ZK_SOURCE_DIR) / "data/sample/Data1/Missions/Skirmish" / name, folder / name);
    sfs::last_write_time(folder / name, before);
  }
  const std::string game = " --game " + game_.string() + " --ticks 3000 2>&1";
  const std::string fromSources = RunShellCommand(std::string(ZK_TOOL_PATH) + " sim Skirmish" + game, code);
  ASSERT_EQ(code, 0) << fromSources;
  EXPECT_NE(fromSources.find("tick 3000 check "), std::string::npos) << fromSources;
  std::ofstream(folder / "main.src") << "this is no script\n";
  sfs::last_write_time(folder / "main.src", before);
  const std::string fromCode = RunShellCommand(std::string(ZK_TOOL_PATH) + " sim " + folder.string() + game, code);
  ASSERT_EQ(code, 0) << fromCode;
  EXPECT_EQ(fromCode, fromSources);
#endif
}

}  // namespace
}  // namespace zk::test
