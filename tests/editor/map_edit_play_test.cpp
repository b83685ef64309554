// Map editing in the running editor: on the sample skirmish a hill is raised, a lake and a road
// are laid on selected hexes, a part is selected and copied elsewhere with the Move Selection
// tool, the last two entries are undone, and the mission is saved; the saved map reads without a
// skipped line and plays in the game's own simulation. The pictures are kept under the build
// folder (editor_shots) to be looked at.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace zk::test {
namespace {

class MapEditPlay : public TEditorPlayTest {};

// Each row's hex heights of a saved map as "zktool map info --heights" prints them (or with
// `what` "grounds", its ground types), in the order of the row's hexes from its first column; the
// output in `info`, the first columns in `first`.
std::map<int, std::vector<int>> RowHeights(const std::string& info, std::map<int, int>* first = nullptr,
                                           const std::string& what = "heights") {
  std::map<int, std::vector<int>> rows;
  std::istringstream in(info);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(what + " ", 0) != 0) continue;
    std::istringstream words(line.substr(what.size() + 1));
    int row = 0, column = 0;
    char colon = 0;
    words >> row >> column >> colon;
    if (first) (*first)[row] = column;
    for (int h; words >> h;) rows[row].push_back(h);
  }
  return rows;
}

TEST_F(MapEditPlay, AHillALakeARoadAndAPasteSaveAMapThatPlays) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Editing\nset DirEdit editing\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Original\nclick ButOk\nawait-gone FSaveAs\n"
      "set ScreenScroll_H 400\nset ScreenScroll_V 560\nshot before.png GameImage\n"
      // A hill: the raise tool pressed on one hex again and again, levelled around it.
      "click ToolRaiseHeight\n"
      "hex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\n"
      // A lake: hexes selected with the hand tool get the fifth ground.
      "click ToolHand\ndrag-hex 30 45 34 45\ndrag-hex 31 46 34 46 shift\nhex 32 47 shift\n"
      "set CBInfoTerrain 4\nclick SpeedButton1\n"
      // A road: a line of hexes longer than half the view, out of the view scrolled to the map's
      // corner, gets the third ground.
      "set ScreenScroll_H 0\nset ScreenScroll_V 0\ndrag-hex 28 50 46 50\nset CBInfoTerrain 2\nclick SpeedButton1\n"
      "shot painted.png GameImage\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Painted\nclick ButOk\nawait-gone FSaveAs\n"
      // The hill's top copied eight rows down with the Move Selection tool and Shift.
      "drag-hex 39 40 41 40\nclick ToolMoveSelection\ndrag-hex 40 40 40 48 shift\n"
      "shot pasted.png GameImage\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Pasted\nclick ButOk\nawait-gone FSaveAs\n"
      "menu Edit|Undo Paste Selection - te\nmenu Edit|Undo Paste Selection - he\n"
      "click ToolHand\nshot undone.png GameImage\ntree undone.txt\n"
      // The grid with the slope marks of the hill's sides.
      "menu View|Grid Visible\nshot grid.png GameImage\nmenu View|Grid Visible\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Edited\nclick ButOk\nawait-gone FSaveAs\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  std::string pictures[5];
  const char* names[] = {"before.png", "painted.png", "pasted.png", "undone.png", "grid.png"};
  for (int i = 0; i < 5; ++i) {
    pictures[i] = Read(names[i]);
    ASSERT_FALSE(pictures[i].empty()) << names[i] << "\n" << out;
    sfs::copy_file(dir_ / names[i], kept / (std::string("map_edit_") + names[i]), sfs::copy_options::overwrite_existing);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_TRUE(pictures[3] != pictures[4]) << "the grid changed nothing";
  // After the undo the Edit menu offers the hand selection's entry again and a redo of the paste.
  const std::string tree = Read("undone.txt");
  EXPECT_NE(tree.find("Redo Paste Selection - he"), std::string::npos) << tree.substr(0, 400);

  const sfs::path mission = game_ / "mods" / "editing" / "Missions" / "_test" / "Edited";
  ASSERT_TRUE(sfs::exists(mission / "map.bin")) << out;
  int infoCode = 0;
  const std::string info = MapInfo(mission / "map.bin", infoCode);
  ASSERT_EQ(infoCode, 0) << info;
  EXPECT_EQ(info.find("skipped"), std::string::npos) << info;
  // The hill stands where the raise tool was pressed, higher than the ground was.
  const auto heightsOf = [&](const sfs::path& map, std::map<int, int>& first, const std::string& what = "heights") {
    int c = 0;
    const std::string text = RunShellCommand(std::string(ZK_TOOL_PATH) + " map info " + map.string() + " --game " +
                                                 game_.string() + " --" + what + " 2>&1",
                                             c);
    EXPECT_EQ(c, 0) << text;
    return RowHeights(text, &first, what);
  };
  std::map<int, int> firstBefore, firstAfter;
  const auto before = heightsOf(mission.parent_path() / "Original" / "map.bin", firstBefore);
  const auto after = heightsOf(mission / "map.bin", firstAfter);
  const auto height = [](const std::map<int, std::vector<int>>& rows, std::map<int, int>& first, int c, int r) {
    auto it = rows.find(r);
    if (it == rows.end() || c < first[r] || size_t(c - first[r]) >= it->second.size()) return -1;
    return it->second[size_t(c - first[r])];
  };
  ASSERT_GE(height(before, firstBefore, 40, 40), 0);
  EXPECT_GT(height(after, firstAfter, 40, 40), height(before, firstBefore, 40, 40));
  // Far from every edit the ground is as it was.
  EXPECT_EQ(height(after, firstAfter, 10, 10), height(before, firstBefore, 10, 10));
  // The lake's hexes, the ones dragged over and the one added with Shift, have one ground; the
  // road's hexes, a line from one end to the other (it zigzags through the rows beside as the
  // hexes lie), another; the hexes beside them keep theirs.
  std::map<int, int> groundsBeforeFirst, groundsAfterFirst;
  const auto groundsBefore = heightsOf(mission.parent_path() / "Original" / "map.bin", groundsBeforeFirst, "grounds");
  const auto groundsAfter = heightsOf(mission / "map.bin", groundsAfterFirst, "grounds");
  const auto groundBefore = [&](int c, int r) { return height(groundsBefore, groundsBeforeFirst, c, r); };
  const auto groundAfter = [&](int c, int r) { return height(groundsAfter, groundsAfterFirst, c, r); };
  const int lake = groundAfter(30, 45), road = groundAfter(28, 50);
  EXPECT_NE(lake, road);
  std::vector<std::pair<int, int>> lakeHexes = {{32, 47}};
  for (int c = 30; c <= 34; ++c) lakeHexes.push_back({c, 45});
  for (int c = 31; c <= 34; ++c) lakeHexes.push_back({c, 46});
  for (const auto& [c, r] : lakeHexes) EXPECT_EQ(groundAfter(c, r), lake) << "lake hex " << c << " " << r;
  int roadHexCount = 0;
  for (int r = 48; r <= 52; ++r)
    for (int c = 26; c <= 48; ++c) roadHexCount += groundAfter(c, r) == road && groundBefore(c, r) != road;
  EXPECT_GE(roadHexCount, 19) << "a line of hexes from column 28 to 46";
  EXPECT_LE(roadHexCount, 28) << "a line of hexes from column 28 to 46";
  EXPECT_EQ(groundAfter(46, 50), road) << "the road reaches the drag's end";
  EXPECT_NE(groundBefore(30, 45), lake);
  EXPECT_NE(groundBefore(28, 50), road);
  for (const auto& [c, r] : {std::pair{29, 45}, std::pair{35, 45}, std::pair{30, 46}, std::pair{31, 47},
                             std::pair{27, 50}, std::pair{47, 50}, std::pair{30, 49}})
    EXPECT_EQ(groundAfter(c, r), groundBefore(c, r)) << "hex " << c << " " << r;
  // The paste raised the hex eight rows below the hill's top (the map saved before the undo,
  // against the one saved before the paste) and nothing far from them.
  std::map<int, int> firstPasted, firstPainted;
  const auto pasted = heightsOf(mission.parent_path() / "Pasted" / "map.bin", firstPasted);
  const auto painted = heightsOf(mission.parent_path() / "Painted" / "map.bin", firstPainted);
  EXPECT_GT(height(pasted, firstPasted, 40, 48), height(painted, firstPainted, 40, 48));
  EXPECT_EQ(height(pasted, firstPasted, 40, 60), height(painted, firstPainted, 40, 60));
  EXPECT_EQ(height(pasted, firstPasted, 10, 10), height(painted, firstPainted, 10, 10));
  int simCode = 0;
  const std::string sim = PackAndSimulate(mission, "Edited", 300, simCode);
  ASSERT_EQ(simCode, 0) << sim;
  EXPECT_NE(sim.find("result 0 tick 300"), std::string::npos) << sim;
}

// Dry hexes copied onto a lake: the paste lays the dry hexes' water levels there, its undo gives
// the lake's back and its redo lays the dry ones again, with the heights saved each time; the water
// levels are seen in Files > Export Water Height Map.
TEST_F(MapEditPlay, UndoingAPasteGivesBackWhatItCoveredAndRedoLaysItAgain) {
  namespace sfs = std::filesystem;
  const auto exportWater = [&](const std::string& name) {
    return "menu Files|Export Water Height Map\nanswer " + (dir_ / name).string() +
           "\nawait FExpHeight\nclick BtnCancel\nawait-gone FExpHeight\n";
  };
  const auto saveAs = [](const std::string& name) {
    return "menu Files|Save As\nset EdDir _test\nset EdName " + name + "\nclick ButOk\nawait-gone FSaveAs\n";
  };
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Editing\nset DirEdit editing\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish\n"
      "set ScreenScroll_H 400\nset ScreenScroll_V 560\n"
      // A lake on a row of hexes, its water level raised six times above the ground's 4; a hill of
      // four raises beside it.
      "click ToolHand\ndrag-hex 30 44 34 44\nset CBInfoTerrain 4\nclick SpeedButton1\nclick SpeedButton1\n"
      "click SpeedButton1\nclick SpeedButton1\nclick SpeedButton1\nclick SpeedButton1\nclick ToolRaiseHeight\nhex 40 40\nhex 40 40\nhex 40 40\nhex 40 40\n" +
          saveAs("Before") + exportWater("before.bmp") +
          // The hill's top copied onto the lake's middle.
          "click ToolHand\ndrag-hex 39 40 41 40\nclick ToolMoveSelection\ndrag-hex 40 40 32 44 shift\n" + saveAs("Pasted") +
          exportWater("pasted.bmp") +
          "menu Edit|Undo Paste Selection - te\nmenu Edit|Undo Paste Selection - he\n" + saveAs("Undone") +
          exportWater("undone.bmp") +
          "menu Edit|Redo Paste Selection - he\nmenu Edit|Redo Paste Selection - te\n" + saveAs("Redone") +
          exportWater("redone.bmp"),
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const std::string before = Read("before.bmp"), pasted = Read("pasted.bmp");
  ASSERT_FALSE(before.empty()) << out;
  EXPECT_TRUE(pasted != before) << "the paste laid no water level";
  EXPECT_TRUE(Read("undone.bmp") == before) << "the undo left the pasted water levels";
  EXPECT_TRUE(Read("redone.bmp") == pasted) << "the redo laid other water levels";
  const sfs::path missions = game_ / "mods" / "editing" / "Missions" / "_test";
  const auto heights = [&](const std::string& name) {
    int c = 0;
    const std::string text = RunShellCommand(std::string(ZK_TOOL_PATH) + " map info " +
                                                 (missions / name / "map.bin").string() + " --game " + game_.string() +
                                                 " --heights --grounds 2>&1",
                                             c);
    EXPECT_EQ(c, 0) << text;
    return std::make_pair(RowHeights(text), RowHeights(text, nullptr, "grounds"));
  };
  EXPECT_TRUE(heights("Pasted") != heights("Before")) << "the paste changed no height or ground";
  EXPECT_TRUE(heights("Undone") == heights("Before")) << "the undo left pasted heights or grounds";
  EXPECT_TRUE(heights("Redone") == heights("Pasted")) << "the redo laid other heights or grounds";
}

TEST_F(MapEditPlay, AResizedMapSavesAndReads) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Resizing\nset DirEdit resizing\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish\n"
      // The map as it was, saved first to compare with.
      "menu Files|Save As\nset EdDir _test\nset EdName Original\nclick ButOk\nawait-gone FSaveAs\n"
      "menu Files|Resize map\nset SELeft 5\nset SETop 2\nset SEBottom 2\nshot resize.png FResize\ntree dialog.txt\n"
      "click BtnResize\nawait-gone FResize\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Resized\nclick ButOk\nawait-gone FSaveAs\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  sfs::copy_file(dir_ / "resize.png", kept / "map_resize_dialog.png", sfs::copy_options::overwrite_existing);
  // The odd margin of 5 became 4; the new size counts both margins of each side.
  const std::string tree = Read("dialog.txt");
  const auto shown = [&](const std::string& name) {
    const size_t at = tree.find("\n  " + name + " ");
    if (at == std::string::npos) return std::string("<none>");
    const size_t open = tree.find('"', at), close = tree.find('"', open + 1);
    return open == std::string::npos || close == std::string::npos ? std::string("<none>")
                                                                   : tree.substr(open + 1, close - open - 1);
  };
  EXPECT_EQ(shown("SELeft"), "4");
  EXPECT_EQ(shown("SERight"), "0");
  EXPECT_EQ(shown("SETop"), "2");
  EXPECT_EQ(shown("SEBottom"), "2");
  EXPECT_EQ(shown("LOldSize"), "X: 80  Y: 80");
  EXPECT_EQ(shown("LNewSize"), "X: 84  Y: 84");

  const sfs::path missions = game_ / "mods" / "resizing" / "Missions" / "_test";
  ASSERT_TRUE(sfs::exists(missions / "Resized" / "map.bin")) << out;
  int infoCode = 0;
  const std::string before = RunShellCommand(std::string(ZK_TOOL_PATH) + " map info " +
                                                 (missions / "Original" / "map.bin").string() + " --game " +
                                                 game_.string() + " --heights 2>&1",
                                             infoCode);
  ASSERT_EQ(infoCode, 0) << before;
  const std::string after = RunShellCommand(std::string(ZK_TOOL_PATH) + " map info " +
                                                (missions / "Resized" / "map.bin").string() + " --game " +
                                                game_.string() + " --heights 2>&1",
                                            infoCode);
  ASSERT_EQ(infoCode, 0) << after;
  EXPECT_EQ(after.find("skipped"), std::string::npos) << after;
  EXPECT_NE(before.find("hexes 6400\n"), std::string::npos) << before.substr(0, 300);
  EXPECT_NE(after.find("hexes 7056\n"), std::string::npos) << after.substr(0, 300);
  const std::map<int, std::vector<int>> old = RowHeights(before), resized = RowHeights(after);
  ASSERT_EQ(old.size(), 80u);
  ASSERT_EQ(resized.size(), 84u);
  // Every row is 84 hexes, and the four hexes added at its left are new, flat ground.
  for (const auto& [row, heights] : resized) {
    ASSERT_EQ(heights.size(), 84u) << "row " << row;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(heights[size_t(i)], 0) << "row " << row << " hex " << i;
  }
  // The old ground lies four hexes right and two rows down. The terraforming of the new map may
  // level a step steeper than its limit, so most heights, not all, are the old ones; and no shift
  // but the margins' fits as well.
  const auto fitting = [&](int right, int down) {
    int same = 0;
    for (const auto& [row, heights] : old) {
      auto it = resized.find(row + down);
      if (it == resized.end()) continue;
      for (size_t i = 0; i < heights.size(); ++i)
        if (i + size_t(right) < it->second.size() && it->second[i + size_t(right)] == heights[i]) ++same;
    }
    return same;
  };
  const int atMargins = fitting(4, 2);
  EXPECT_GT(atMargins, 6400 * 9 / 10);
  for (const auto& [right, down] : {std::pair{3, 2}, std::pair{5, 2}, std::pair{4, 1}, std::pair{4, 3}, std::pair{0, 0}})
    EXPECT_LT(fitting(right, down), atMargins) << right << ", " << down;
}

}  // namespace
}  // namespace zk::test
