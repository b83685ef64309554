// The editor program driven by its scripts.
#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

class EditorPlay : public TEditorPlayTest {};

TEST_F(EditorPlay, WritesTheWidgetTreeAndAShotOfTheMainWindow) {
  int code = 0;
  const std::string out = Play("wait 50\ntree tree.txt\nshot main.png\n", code, "--size 1024x768");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("shot main.png 1024x768"), std::string::npos) << out;
  const std::string tree = Read("tree.txt");
  EXPECT_NE(tree.find("FEdMain TFEdMain"), std::string::npos) << tree;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "main.png"));
}

TEST_F(EditorPlay, ReportsABadLineWithItsNumber) {
  int code = 0;
  const std::string out = Play("wait 10\nfly away\nclick\n", code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find(":2: unknown line \"fly\""), std::string::npos) << out;
  EXPECT_NE(out.find(":3: \"click\" takes"), std::string::npos) << out;
}

}  // namespace
}  // namespace zk::test
