// The edit-mode pass's view statistics: the status line's text from what the world frames drew,
// and the running editor showing it in its status line.
#include <gtest/gtest.h>

#include <regex>

#include "editor/map/EdGameMode.h"
#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

TEST(ViewStatistics, TheLineGivesRatesPerSecondAndCountsPerFrame) {
  struct TCase {
    editor::TViewStatistics s;
    const char* line;
  } cases[] = {
      // 2 seconds, 20 frames of 3 rectangles, a quarter of the view drawn, 70 game steps
      {{2000, 20, 60, 40, 25 * 20, 100 * 20, 70}, "10 fps, 3 drect pf, 2 opt steps,25%, 35 pps"},
      // nothing drawn in the window: no division by zero
      {{1000, 0, 0, 0, 0, 0, 0}, "0 fps, 0 drect pf, 0 opt steps,0%, 0 pps"},
      // a window of no length reads as one millisecond; the whole view redrawn
      {{0, 1, 1, 0, 64, 64, 0}, "1000 fps, 1 drect pf, 0 opt steps,100%, 0 pps"},
  };
  for (const TCase& c : cases) EXPECT_EQ(editor::ViewStatisticsLine(c.s), c.line);
}

class ViewStatisticsPlay : public TEditorPlayTest {};

TEST_F(ViewStatisticsPlay, TheStatusLineShowsTheViewStatisticsOfTheMap) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Playing\nset DirEdit playing\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish\nawait-match StatusBar1 \\b[1-9][0-9]* fps, \\d+ drect pf\ntree status.txt\nshot status.png\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string tree = Read("status.txt");
  std::smatch m;
  const std::regex line(R"(StatusBar1[^\n]*?(\d+) fps, (\d+) drect pf, (\d+) opt steps,(\d+)%, (\d+) pps)");
  ASSERT_TRUE(std::regex_search(tree, m, line)) << tree;
  // The map view draws its frames while the map is shown; no game steps run in edit mode.
  EXPECT_GT(std::stoi(m[1]), 0);
  EXPECT_LE(std::stoi(m[4]), 100);
  EXPECT_EQ(m[5], "0");
  const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "shots-107b";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file(dir_ / "status.png", kept / "view_statistics.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zk::test
