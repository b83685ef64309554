// Editor Preferences in the running editor: the terraforming method and the largest slope chosen
// there are the ones a raised hex is levelled by, as the saved map's heights show.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

namespace zk::test {
namespace {

class EditorPreferencesPlay : public TEditorPlayTest {
 protected:
  // The heights of a saved map by (column, row), as "zktool map info --heights" prints them.
  std::map<std::pair<int, int>, int> Heights(const std::filesystem::path& map) {
    int code = 0;
    const std::string text = RunShellCommand(
        std::string(ZK_TOOL_PATH) + " map info " + map.string() + " --game " + game_.string() + " --heights 2>&1", code);
    EXPECT_EQ(code, 0) << text;
    std::map<std::pair<int, int>, int> heights;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("heights ", 0) != 0) continue;
      std::istringstream words(line.substr(8));
      int row = 0, column = 0;
      char colon = 0;
      words >> row >> column >> colon;
      for (int h; words >> h; ++column) heights[{column, row}] = h;
    }
    return heights;
  }
};

constexpr int kAround[6][2] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}};

TEST_F(EditorPreferencesPlay, TheChosenMethodAndSlopeLevelARaisedHex) {
  namespace sfs = std::filesystem;
  std::string raise20;
  for (int i = 0; i < 20; ++i) raise20 += "hex 40 40\n";
  std::string raise20b;
  for (int i = 0; i < 20; ++i) raise20b += "hex 60 40\n";
  const auto saveAs = [](const std::string& name) {
    return "menu Files|Save As\nset EdDir _test\nset EdName " + name + "\nclick ButOk\nawait-gone FSaveAs\n";
  };
  const auto preferences = [](const std::string& method, int slope) {
    return "menu Files|Editor Preferences\nawait FOptions\nset RGTerraformingMethod " + method +
           "\nset SEdMaxSlopeUnselected " + std::to_string(slope) + "\nclick ButAccept\nawait-gone FOptions\n";
  };
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Levels\nset DirEdit levels\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish\n" +
          saveAs("Original") + "click ToolRaiseHeight\n" + preferences("Raise Low Hexes", 3) + raise20b +
          preferences("Lower High Hexes", 6) + raise20 + saveAs("Raised"),
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const sfs::path missions = game_ / "mods" / "levels" / "Missions" / "_test";
  auto before = Heights(missions / "Original" / "map.bin");
  auto after = Heights(missions / "Raised" / "map.bin");
  const std::pair<int, int> a{40, 40}, b{60, 40};
  ASSERT_TRUE(before.count(a) && before.count(b)) << out;
  // Lower High Hexes: the raised hex comes down to 6 above its lowest neighbour, which stay.
  int lowest = 255;
  for (const auto& d : kAround) {
    const std::pair<int, int> n{40 + d[0], 40 + d[1]};
    lowest = std::min(lowest, before[n]);
    EXPECT_EQ(after[n], before[n]) << "neighbour " << n.first << "," << n.second;
  }
  EXPECT_EQ(after[a], std::max(before[a], lowest + 6));
  // Raise Low Hexes with the slope 3: the hex keeps its 20 steps, its neighbours are pulled up to
  // within 3 of it.
  EXPECT_EQ(after[b], before[b] + 20);
  for (const auto& d : kAround) {
    const std::pair<int, int> n{b.first + d[0], b.second + d[1]};
    EXPECT_GE(after[n], after[b] - 3) << "neighbour " << n.first << "," << n.second;
  }
}

}  // namespace
}  // namespace zk::test
