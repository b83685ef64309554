// The script window driven through the editor program: a script typed with completion, then
// replaced in, searched and undone, with shots of each step.
#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

class ScriptEditorPlay : public TEditorPlayTest {
 protected:
  // The text of the script window's first editor, lines joined by "|", from a widget tree.
  std::string EditorText(const std::string& tree) {
    const size_t at = tree.find("ScriptEdit1 TMyEdit");
    if (at == std::string::npos) return "<no editor>";
    const size_t open = tree.find('"', at), close = tree.rfind('"', tree.find('\n', at));
    return open == std::string::npos || close <= open ? "" : tree.substr(open + 1, close - open - 1);
  }
};

TEST_F(ScriptEditorPlay, TypesCompletesReplacesFindsAndUndoes) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  const std::string out = Play(
      "await LaunchButton\n"
      "click LaunchButton\n"
      "await FEdMain\n"
      "show ScriptEdit1\n"
      "await ScriptEdit1\n"
      "text starting begin\n"
      "key Return\n"
      "text   x := AddComAtt\n"
      "key ctrl+space\n"
      "await InsightForm\n"
      "shot completion.png InsightForm\n"
      "key Down\n"
      "key Return\n"
      "await-gone InsightForm\n"
      "text (1, 2);\n"
      "key Return\n"
      "text { unit one } x := x + 1;\n"
      "key Return\n"
      "text end;\n"
      "tree typed.txt\n"
      "shot typed.png FHEdit\n"
      "key ctrl+pgup\n"
      "key home\n"
      "key ctrl+r\n"
      "await cbFindText\n"
      "set cbFindText x\n"
      "set cbReplaceText unit\n"
      "set chbPromptOnReplace 0\n"
      "set chbWholeWords 1\n"
      "click btReplaceAll\n"
      "await-gone cbReplaceText\n"
      "tree replaced.txt\n"
      "shot replaced.png FHEdit\n"
      "key ctrl+pgup\n"
      "key home\n"
      "key ctrl+f\n"
      "answer missing\n"
      "answer OK\n"
      "key alt+backspace\n"
      "tree undone.txt\n"
      "shot undone.png FHEdit\n",
      code, "--size 1024x768");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("shot completion.png 423x136"), std::string::npos) << out;
  // "AddComAtt" preselects AddComAttackPlace; Down takes the next entry, AddComAttackSoporific.
  EXPECT_EQ(EditorText(Read("typed.txt")),
            "starting begin|  x := AddComAttackSoporific(1, 2);|  { unit one } x := x + 1;|  end;");
  EXPECT_EQ(EditorText(Read("replaced.txt")),
            "starting begin|  unit := AddComAttackSoporific(1, 2);|  { unit one } unit := unit + 1;|  end;");
  EXPECT_EQ(EditorText(Read("undone.txt")),
            "starting begin|  x := AddComAttackSoporific(1, 2);|  { unit one } x := x + 1;|  end;");
  for (const char* shot : {"completion.png", "typed.png", "replaced.png", "undone.png"})
    EXPECT_TRUE(std::filesystem::exists(dir_ / shot)) << shot;
  // The shots are kept under the build folder for a look.
  std::filesystem::create_directories(ZK_BINARY_DIR "/shots/script_editor");
  for (const char* shot : {"completion.png", "typed.png", "replaced.png", "undone.png"})
    std::filesystem::copy_file(dir_ / shot, std::filesystem::path(ZK_BINARY_DIR "/shots/script_editor") / shot,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zk::test
