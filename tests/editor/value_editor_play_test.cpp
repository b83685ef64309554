// The value editor's list editing in the running editor: at a breakpoint the debugger's value
// editor takes a list variable; End appends an element and edits it in a second value editor,
// Insert puts one before the selected element, Delete takes the selected one away, and Ok writes
// the list into the running script, which keeps it at the next stop.
#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

class ValueEditorPlay : public TEditorPlayTest {};

// The line of the shown widget `name` in a tree file.
std::string TreeLine(const std::string& tree, const std::string& name) {
  for (size_t at = tree.find(" " + name + " "); at != std::string::npos; at = tree.find(" " + name + " ", at + 1)) {
    const std::string line = tree.substr(at, tree.find('\n', at) - at);
    if (line.find(" visible ") != std::string::npos) return line;
  }
  return {};
}

TEST_F(ValueEditorPlay, AListEditedInTheValueEditorIsTheScriptsAtTheNextStop) {
  MakeMod("Lists", "Lists");
  // A breakpoint on the line of the sample's module that sets wave2 first ("wave2 := [];"); wave1
  // is [] there.
  const int line = SkirmishModuleLine("  wave2 := [];");
  ASSERT_GT(line, 0);
  std::string lines =
      "await LaunchButton\nclick LaunchButton\nawait-text StatusPanel4 Skirmish/main.src\n"
      "show ScriptEdit2\nkey ctrl+pgup\n";
  for (int i = 1; i < line; ++i) lines += "key ctrl+down\n";
  lines +=
      "click ScriptEdit2 10 3\nkey ctrl+pgup\n"
      "key f9\nawait-ticks 1\nawait FHEdit\n"
      "menu Windows|Debug Visible\nawait FDebug\n"
      "dclick-item LBVars wave1:\nawait FEditValue\n"
      // End: 7 appended; End: 9 appended; 5 inserted before the 7, then a 3 before the 5, which
      // Delete takes away again.
      "key end LBList\nset SEdInteger 7\nclick ButOk\n"
      "key end LBList\nset SEdInteger 9\nclick ButOk\n"
      "click-item LBList 7\nkey insert LBList\nset SEdInteger 5\nclick ButOk\n"
      "key insert LBList\nset SEdInteger 3\nclick ButOk\n"
      "tree four.txt\nkey delete LBList\n"
      // A double click edits an element: the 9 becomes 11.
      "dclick-item LBList 9\nset SEdInteger 11\nclick ButOk\n"
      "tree list.txt\nclick ButOk\nawait-gone FEditValue\n"
      "await-text LBVars wave1: [5,7,11]\n"
      // The next stop: a step runs that line; the script kept the list.
      "click ButTrace\nawait-text LBVars wave2: []\ntree stepped.txt\n"
      "click ButRun\nawait-ticks 20\nmenu Mode|Go to Edit Mode\n";
  int code = 0;
  const std::string out = Play(lines, code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string four = TreeLine(Read("four.txt"), "LBList");
  EXPECT_NE(four.find("\"3\\n5\\n7\\n9\""), std::string::npos) << four;
  const std::string stepped = TreeLine(Read("stepped.txt"), "LBVars");
  EXPECT_NE(stepped.find("wave1: [5,7,11]"), std::string::npos) << stepped;
}

}  // namespace
}  // namespace zk::test
